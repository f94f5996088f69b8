#pragma once

#include "models/Cidade.h"
#include "modules/client/models/CepData.h"
#include "modules/client/services/ClienteFormDados.h"

#include <QHash>
#include <QWidget>

#include <chrono>
#include <optional>

class BusyIndicator;
class DatabaseHelper;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class UfService;

// The client form's second tab: the client's responsible person or buyer, with a postal-code
// lookup that completes only empty fields and a city chosen from the synchronised cities (which
// give the IBGE code, the country code and the state). Holds the values; the form's save writes
// them.
class ResponsavelClienteWidget : public QWidget {
    Q_OBJECT
public:
    struct Dependencias {
        DatabaseHelper *database = nullptr; // the process's one by default
        UfService *ufService = nullptr;     // the process's one by default
        QString cepBaseUrl;                 // the installation's lookup address by default
        std::chrono::milliseconds cepTempoLimite{10000};
    };

    explicit ResponsavelClienteWidget(const Dependencias &dependencias, QWidget *parent = nullptr);

    void setDados(const ClienteFormDados::ResponsavelForm &dados, const std::optional<Cidade> &cidade);
    ClienteFormDados::ResponsavelForm dados() const;
    std::optional<Cidade> cidade() const { return cidade_; }
    QPushButton *salvarButton() const { return salvar_; }
    void setSalvando(bool salvando, bool habilitado);

    void buscarCepResp();

signals:
    void salvarClicado();
    void buscaCepConcluida();

private:
    void cepRespondido(const std::optional<CepData> &resultado);
    void selecionarCidadePorCep(const CepData &resultado);
    void buscarCidades(const QString &texto);
    void mostrarSugestoes();
    void carregarUfsParaCidades();
    void escolherCidade(const Cidade &cidade);
    void aplicarCidade(const Cidade &cidade);
    void buscarUfPorIdUf(qint64 idUf);
    QString textoSugestao(const Cidade &cidade) const;

    DatabaseHelper &database_;
    UfService &ufService_;
    QString cepBaseUrl_;
    std::chrono::milliseconds cepTempoLimite_;

    QString estadoCivil_;
    QString cidadeValor_; // the Cidade holder (the search field shows suggestion texts)
    std::optional<Cidade> cidade_;
    QList<Cidade> sugestoes_;
    QHash<qint64, QString> ufs_;
    bool buscandoCep_ = false;

    QLineEdit *nome_;
    QComboBox *estadoCivilCombo_;
    QLineEdit *rg_;
    QLineEdit *cpf_;
    QLineEdit *cep_;
    QToolButton *buscarCep_;
    BusyIndicator *cepBusy_;
    QLineEdit *endereco_;
    QLineEdit *numero_;
    QLineEdit *bairro_;
    QLineEdit *cidadeBusca_;
    QListWidget *sugestoesLista_;
    QLineEdit *uf_;
    QLineEdit *ibge_;
    QLineEdit *codPais_;
    QPushButton *salvar_;
    BusyIndicator *salvarBusy_;
};
