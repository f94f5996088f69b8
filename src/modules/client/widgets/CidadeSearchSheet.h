#pragma once

#include "models/Cidade.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <optional>

class BusyIndicator;
class DatabaseHelper;
class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class QTimer;

// The sheet in which the user picks an address's city from the synchronised cities: a search
// by name, IBGE code, city code or ERP id, tolerant of accents and case. Answers the tapped city,
// or nothing when closed. Reads the address card's state cache for the labels and asks the card
// to fill it; never writes it itself.
class CidadeSearchSheet : public QDialog {
    Q_OBJECT
public:
    using CarregarUfs = std::function<void(const QList<Cidade> &)>;
    static constexpr int kDebounceMs = 250;

    CidadeSearchSheet(DatabaseHelper &database, const QString &textoInicial,
                      const QHash<qint64, QString> &ufsPorIdUf, CarregarUfs onCarregarUfs,
                      QWidget *parent = nullptr);

    // Shows the sheet modally over parent's window.
    static std::optional<Cidade> escolher(QWidget *parent, DatabaseHelper &database,
                                          const QString &textoInicial,
                                          const QHash<qint64, QString> &ufsPorIdUf,
                                          CarregarUfs onCarregarUfs);

    std::optional<Cidade> cidadeEscolhida() const { return escolhida_; }
    QList<Cidade> resultados() const { return resultados_; }
    int pesquisasFeitas() const { return pesquisas_; }
    // The typing pause before a search (tests shorten it).
    void setDebounceInterval(int ms);

    // The state shown beside a city: the cached one for its id_uf, else its IBGE prefix's.
    static std::optional<QString> ufDaCidade(const Cidade &cidade, const QHash<qint64, QString> &ufsPorIdUf);

protected:
    void changeEvent(QEvent *event) override;

private:
    void pesquisar(const QString &texto);
    void agendarPesquisa();
    void limpar();
    void mostrarResultados();
    void escolher(int linha);
    void refreshLook();

    DatabaseHelper &database_;
    const QHash<qint64, QString> &ufsPorIdUf_;
    CarregarUfs onCarregarUfs_;
    QLabel *icon_;
    QLineEdit *busca_;
    QAction *searchAction_;
    QAction *clearAction_;
    QLabel *status_;
    QStackedWidget *conteudo_;
    BusyIndicator *busy_;
    QLabel *vazio_;
    QListWidget *lista_;
    QTimer *debounce_;
    QList<Cidade> resultados_;
    std::optional<Cidade> escolhida_;
    bool carregando_ = true;
    int pesquisas_ = 0;
};
