#pragma once

#include "database/modules/DatabaseRotas.h"
#include "models/Rota.h"

#include <QDate>
#include <QList>
#include <QObject>

#include <optional>

class AppStateProvider;
class Clock;
class DatabaseHelper;

// The active routes of the selected seller and store as the route list shows them, with the
// optional period filter. Holds no widget; database reads run on the calling (UI) thread.
class RouteListController : public QObject {
    Q_OBJECT
public:
    // What the server copy of the routes is sent or fetched with.
    struct ParametrosServidor {
        qint64 codFilial = 0;
        qint64 idLoja = 0;
        qint64 idPessoaVendedor = 0;
        qint64 idVendedor = 0;
    };

    RouteListController(DatabaseHelper &database, AppStateProvider &appState, const Clock &clock,
                        QObject *parent = nullptr);

    bool temSelecao() const;
    void carregarRotas();
    void aplicarFiltro();
    // Whether a route has a date in the period, both ends included (dates only). Routes without
    // a calendar (nenhuma, diaSemana) and routes missing what their type needs always show.
    static bool rotaDeveAparecerNoPeriodo(const Rota &rota, const QDate &inicio, const QDate &fim);

    const QList<Rota> &rotas() const { return rotas_; }
    const QList<Rota> &rotasFiltradas() const { return rotasFiltradas_; }
    bool carregando() const { return carregando_; }
    bool filtroAtivo() const { return filtroAtivo_; }
    void setFiltroAtivo(bool ativo);
    const QDate &dataInicial() const { return dataInicial_; }
    const QDate &dataFinal() const { return dataFinal_; }
    void setDataInicial(const QDate &dia);
    void setDataFinal(const QDate &dia);

    // Read each time a row is drawn, so a row always shows the state after a run.
    StatusRota statusRota(qint64 idRota) const;
    std::optional<RotaExecucao> execucaoHoje(qint64 idRota) const;
    std::optional<int> numeroClientes(qint64 idRota) const;

    // Deletes the route (or makes it inactive when runs or orders refer to it) and reloads.
    // Throws what the database throws.
    DatabaseRotas::Exclusao excluirRota(qint64 idRota);

    // The send and fetch checks. None without a seller or store (nothing to do, `erro` stays
    // empty) or with the text to show in `erro`.
    std::optional<ParametrosServidor> parametrosServidor(QString *erro) const;

signals:
    void changed();

private:
    DatabaseHelper &database_;
    AppStateProvider &appState_;
    const Clock &clock_;
    QList<Rota> rotas_;
    QList<Rota> rotasFiltradas_;
    bool carregando_ = true;
    bool filtroAtivo_ = false;
    QDate dataInicial_;
    QDate dataFinal_;
};
