#pragma once

#include "models/Rota.h"
#include "models/RotaExecucao.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>

#include <optional>

class Clock;
class DatabaseHelper;

// The runs of every route in a date window, newest first, each with its route read once per
// load (a run whose route is gone has none and is not drawn). Without dates the window is the
// last 30 days; with the start only it runs to a year from today, with the end only it starts on
// 1 January 2000 (the calendars' own bounds). Of two overlapping loads only the one started
// last is shown, so an older filter's list never stands under a newer chip.
class RouteHistoryController : public QObject {
    Q_OBJECT
public:
    struct Linha {
        RotaExecucao execucao;
        std::optional<Rota> rota;
    };
    struct Janela {
        QDate inicio;
        QDate fim;
    };

    RouteHistoryController(DatabaseHelper &database, Clock &clock, QObject *parent = nullptr);

    void carregarExecucoes();
    void limparFiltros();
    // The filter dialog's "Aplicar".
    void aplicarFiltros(std::optional<QDate> inicio, std::optional<QDate> fim);

    const QList<Linha> &execucoes() const { return execucoes_; }
    bool carregando() const { return carregando_; }
    const std::optional<QDate> &dataInicio() const { return dataInicio_; }
    const std::optional<QDate> &dataFim() const { return dataFim_; }
    bool temFiltro() const { return dataInicio_ || dataFim_; }
    // "dd/MM/yyyy - dd/MM/yyyy", "Até …", "A partir de …"; empty without dates.
    QString chipTexto() const;

    static Janela janela(const std::optional<QDate> &inicio, const std::optional<QDate> &fim,
                         const QDateTime &agora);
    static QDate limiteInferior() { return QDate(2000, 1, 1); }
    static QDate limiteSuperior(const QDateTime &agora);

    // Test seam: runs on the worker before each load's reads, with the load's number (from 1).
    static void setGanchoCargaParaTeste(std::function<void(int)> gancho);

signals:
    void changed();
    void erro(const QString &texto);

private:
    DatabaseHelper &database_;
    Clock &clock_;
    QList<Linha> execucoes_;
    bool carregando_ = true;
    std::optional<QDate> dataInicio_;
    std::optional<QDate> dataFim_;
    int geracao_ = 0;
};
