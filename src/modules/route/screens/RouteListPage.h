#pragma once

#include "models/Rota.h"
#include "modules/route/controllers/RouteListController.h"
#include "widgets/BusyDialog.h"

#include "modules/route/widgets/RoutePage.h"
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>

class AppStateProvider;
class Clock;
class DatabaseHelper;
class Navigator;
class OrderFormLauncher;
class QLabel;
class QToolButton;
class UrlOpener;

// "Rotas": the active routes of the selected seller and store with today's state of each, the
// period filter, and the way into the route form (behind the lock PIN), the day's run, the
// history, deletion and the route backups (file and server copy). The screens it opens go on
// the navigator; it reloads when the form or the run closes. Emits `backRequested` to close.
class RouteListPage : public RoutePage {
    Q_OBJECT
public:
    using Operacao = std::function<QVariantMap(const RouteListController::ParametrosServidor &)>;
    using OperacaoBackup = std::function<QVariantMap(qint64 idVendedor, qint64 idLoja)>;

    struct Contexto {
        Navigator &navigator;
        AppStateProvider &appState;
        DatabaseHelper &database;
        Clock &clock;
        std::shared_ptr<UrlOpener> opener;
        std::shared_ptr<OrderFormLauncher> pedidos;
        // The lock PIN before a guarded action: true to go on.
        std::function<bool(QWidget *parent, const QString &titulo)> verificarSenha;
        // The route backup file and the server copy; each blocks and runs on a worker. The server
        // operations may throw (DrevantReauthRequiredException asks for the password again).
        OperacaoBackup salvarBackup;
        OperacaoBackup recuperarBackup;
        Operacao enviar;
        Operacao baixar;
    };

    explicit RouteListPage(Contexto contexto, QWidget *parent = nullptr);

    RouteListController &controller() { return *controller_; }
    bool processando() const { return processando_; }
    // The progress dialog of the running operation, if any.
    BusyDialog *progresso() const { return progresso_; }

    // The controls' actions (also what tests drive).
    void adicionarRota();
    void editarRota(const Rota &rota);
    void excluirRota(const Rota &rota);
    void executarRota(const Rota &rota);
    void abrirHistorico();
    void selecionarDataInicial();
    void selecionarDataFinal();
    void salvarBackup();
    void confirmarRecuperarBackup();
    void enviarRotasServidor();
    void confirmarBaixarRotasServidor();

signals:
    void backRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void redesenhar();
    QWidget *buildFiltro(QWidget *parent);
    QWidget *buildVazio(QWidget *parent);
    QWidget *buildLinha(const Rota &rota, QWidget *parent);
    QWidget *buildStatusChip(StatusRota status, QWidget *parent);
    void abrirFormulario(std::optional<Rota> rota);
    std::optional<QDate> escolherData(const QDate &inicial);
    // Runs `trabalho` on a worker behind the progress dialog, then shows the outcome's message
    // (green on success, red otherwise; orange for a re-login, red for another failure) and
    // reloads after a success when asked. `processando_` is cleared on every path.
    void operar(const QString &textoProgresso, std::function<QVariantMap()> trabalho, int duracaoMs,
                bool recarregarAoSucesso);
    void posicionarBotaoAdicionar();
    // The send and fetch checks; shows why when the copy cannot be sent or fetched.
    std::optional<RouteListController::ParametrosServidor> parametrosServidor();

    Contexto contexto_;
    RouteListController *controller_;
    QToolButton *menuBackup_ = nullptr;
    QToolButton *adicionar_ = nullptr;
    bool processando_ = false;
    QPointer<BusyDialog> progresso_;
};
