#pragma once

#include "models/Rota.h"
#include "modules/route/controllers/ExecuteRouteController.h"

#include "modules/route/widgets/RoutePage.h"

#include <memory>

class AppStateProvider;
class Clock;
class DatabaseHelper;
class ExecuteRouteDialogs;
class OrderFormLauncher;
class UrlOpener;

// The day's run of one route, drawn from ExecuteRouteController: a spinner while loading, a
// text for a route without clients, one client at a time with its actions (no filter), the
// clients of one footer filter, or the empty result of a filter. Redrawn whenever the run
// changes. Emits `sair` to go back and `voltarAoInicio` once the run is finished.
class ExecuteRoutePage : public RoutePage {
    Q_OBJECT
public:
    // `dialogs` answers the run's questions (modal dialogs over this page when null).
    ExecuteRoutePage(Rota rota, DatabaseHelper &db, AppStateProvider &appState, Clock &clock,
                     UrlOpener &opener, OrderFormLauncher &pedidos, ExecuteRouteDialogs *dialogs = nullptr,
                     QWidget *parent = nullptr);
    ~ExecuteRoutePage() override;

    ExecuteRouteController &controller() { return *controller_; }
    QString titulo() const;
    // What the body shows: "carregando", "vazia", "cartao", "lista" or "filtroVazio".
    QString apresentacao() const { return apresentacao_; }

signals:
    void sair();
    void voltarAoInicio();

private:
    void redesenhar();
    QWidget *buildCarregando();
    QWidget *buildVazia();
    QWidget *buildCartao();
    QWidget *buildLista(const QList<Cliente> &filtrados);
    QWidget *buildFiltroVazio();
    QWidget *buildRodape(bool modoCartao);
    void mostrarMensagem(const QString &texto, ExecuteRouteController::Cor cor, int duracaoMs);

    DatabaseHelper &db_;
    UrlOpener &opener_;
    std::unique_ptr<ExecuteRouteDialogs> dialogsProprios_;
    ExecuteRouteController *controller_;
    QString apresentacao_;
};
