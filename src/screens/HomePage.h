#pragma once

#include "models/Loja.h"
#include "models/RegistroRecusado.h"
#include "modules/sync/models/SyncRun.h"
#include "screens/RegistrosPendentesDialog.h"
#include "services/LojasPermitidas.h"
#include "widgets/LeaveCheck.h"
#include "widgets/SyncProgressDialog.h"
#include "widgets/ThemedIcon.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AppStateProvider;
class Clock;
class DatabaseHelper;
class ElidedLabel;
class MenuCard;
class MessageDialog;
class Navigator;
class OrderFormLauncher;
class PedidoExportador;
class PreferenceStore;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class QUrl;
class QVBoxLayout;

class SyncRateLimitProvider;
class SyncRunner;

// What the home screen works with. The application passes the process-wide objects; tests pass
// their own database, clock and a scripted grant source.
struct HomeContext {
    Navigator &navigator;
    AppStateProvider &appState;
    SyncRateLimitProvider &syncRateLimit;
    DatabaseHelper &database;
    const Clock &clock;
    // The branches the ERP grants a person; asked on a worker.
    LojasPermitidas::ConsultaFiliais consultaFiliais;
    // Forgets the remembered login, so the next start shows the login form.
    std::function<void()> esquecerLoginLembrado;
    PreferenceStore &preferences;
    // The synchronisation runs of one home screen; none: the button never starts one.
    std::function<std::unique_ptr<SyncRunner>()> criarSyncRunner;
    // Asks the ERP password of `login` again; true once logged in.
    std::function<bool(QWidget *context, const std::optional<QString> &login)> reloginDrevant;
    // Opens an address in the browser.
    std::function<bool(const QUrl &url)> abrirUrl;
    // Opens the order form from the order list; none: the list opens no form.
    OrderFormLauncher *formularioPedido = nullptr;
    // The order documents of the order list; none: its document actions do nothing.
    PedidoExportador *exportadorPedidos = nullptr;
};

// The hub the login leads to ("/home"): the store to work in (limited to the branches the ERP
// grants), the seller, the last synchronisation, the finished orders still to send, a warning
// while the last synchronisation stayed incomplete, the four work areas, the settings and the
// logout. It follows every change of the application state.
//
// Closing the window while a manual synchronisation shows its progress asks first whether to
// stop it (LeaveCheck); so does the progress dialog's own close button.
class HomePage : public QWidget, public LeaveCheck {
    Q_OBJECT
public:
    static constexpr const char *kLogoResource = ":/assets/images/Corvenne_semfundo.png";
    static constexpr int kLogoHeight = 32;
    static constexpr const char *kCooldownKey = "home_manual_sync_cooldown_until_iso";
    static constexpr int kCooldownSecs = 300;
    static constexpr int kToquesLiberacao = 3;
    static constexpr int kIntervaloToquesMs = 1800;
    // How often the relative time of the last synchronisation is written again while shown.
    static constexpr int kRelogioUltimaSincronizacaoMs = 30000;

    struct MenuEntry {
        const char *id; // object name of its card: "menu_" + id
        IconPainter icon;
        QString title;
        QColor accent;
        // The order list: its closing recounts the orders to send, and its card carries the count.
        bool pedidos = false;
        // Builds the screen; it is pushed on the navigator and closed on its backRequested().
        std::function<QWidget *(const HomeContext &)> page;
    };
    // The menu, in order. Point an entry at its screen here.
    static QList<MenuEntry> menu();

    static QColor badgeColor(int pedidosAEnviar);

    explicit HomePage(HomeContext context, QWidget *parent = nullptr);
    ~HomePage() override;

    // Application state, offered stores and choice, ERP host and orders to send. Also runs after
    // every successful synchronisation. Ends with dadosCarregados(), unless a local read failed
    // (the screen then keeps what it showed) or a newer load took over. `lojaAReparar`: the store
    // chosen before a synchronisation, chosen again should this load lose it while the
    // application state still holds it; only this load does so, never a later one.
    void carregarDados(std::optional<qint64> lojaAReparar = std::nullopt);
    void carregarPedidosAEnviar();
    void carregarUltimaSincronizacao();

    const QList<Loja> &lojas() const { return lojas_; }
    const std::optional<Loja> &lojaSelecionada() const { return lojaSelecionada_; }
    bool temMultiplasLojas() const { return temMultiplasLojas_; }
    int pedidosAEnviar() const { return pedidosAEnviar_; }
    // Cancellations made here that the server has not taken yet; the orders card counts them too.
    int cancelamentosPendentes() const { return cancelamentosPendentes_; }
    const std::optional<QString> &hostDrevant() const { return hostDrevant_; }

    // ---- Records not sent
    // The records that did not reach the ERP and still wait (a correction, the office, the next
    // run, or only the ERP), read from the database on a worker (orders of the store and seller
    // the orders card counts, clients and their contacts); ends with recusasCarregadas(), unless
    // the read failed (the notices stay as they were) or a newer read took over. The notices show
    // while there are any: those not sent, and apart those that only wait for the ERP.
    void carregarRecusas();
    const QList<RegistroRecusado> &recusasPendentes() const { return recusas_; }
    // The whole list of them, over the screen (either notice opens it).
    void abrirListaRegistros();
    RegistrosPendentesDialog *listaRegistros() const { return listaRegistros_; }

    // ---- Manual synchronisation
    // One run: refused while one runs or, unless armed by the logo or started from the wait for
    // the automatic retry, during the cooldown. Every run that starts ends with a cooldown,
    // except one that went through an accepted re-login (neither it nor its repeat).
    void sincronizar(bool aposReloginRemote = false, bool doEsperaRetry = false);
    bool sincronizando() const { return sincronizando_; }
    bool manualSyncEmCooldown() const;
    bool manualSyncBloqueadoPorCooldown() const;
    const std::optional<QDateTime> &cooldownManualAte() const { return cooldownManualAte_; }
    // "4:59"; none without a cooldown or under one second left.
    std::optional<QString> formatarContadorCooldown() const;
    // When the next manual run can start, for a run's end message: "Nova tentativa disponível em
    // 5 minutos." while a cooldown ends at `ate`, else "Tente novamente.".
    QString textoNovaTentativa(const std::optional<QDateTime> &ate) const;
    // The run ended because the ERP wants the user's password again.
    static bool sincronizacaoExigeReloginDrevant(std::exception_ptr error);
    // The cooldown ticker's second (the timer calls it; tests call it with their clock).
    void tickCooldownManual();
    // Resumes a cooldown stored by an earlier run, even of an earlier start.
    void carregarCooldownManualSyncPrefs();
    // The application is asked to stop (its event loop ends: a system shutdown or logout, the
    // window closed): a run under way is asked to stop, and a manual one's progress dialog closes
    // and the synchronisation counts as incomplete; the run's end, should it still come, is
    // handled as usual.
    void pararSincronizacao();
    // Leaving (the window closed) while a manual run shows its progress: asks whether to stop
    // the run and close. Yes stops it as pararSincronizacao() does; at once without such a run.
    // Should the run end while the question is up, the question says so and asks whether to
    // close now or keep the window.
    void confirmLeave(std::function<void(bool mayLeave)> answer) override;
    // The question of confirmLeave() while it is open (either kind).
    MessageDialog *perguntaParada() const;
    SyncProgressDialog *progressoDialog() const { return progressoDialog_; }
    const SyncProgress &progresso() const { return progresso_; }

signals:
    void dadosCarregados();
    void recusasCarregadas();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void fecharPaginaAberta();

private:
    QWidget *buildTitleBar();
    QWidget *buildBody();
    QWidget *buildStoreCard();
    QWidget *buildMenu();
    QWidget *buildBottomBar();
    // One notice of records: an icon, a title, the first lines and its buttons; shows the whole list
    // when clicked.
    struct AvisoRegistros {
        QFrame *frame = nullptr;
        QLabel *titulo = nullptr;
        QLabel *texto = nullptr;
        QPushButton *verTodos = nullptr;
        QVBoxLayout *botoes = nullptr;
    };
    AvisoRegistros buildAvisoRegistros(const QString &nome, QWidget *icone);
    // The notices of records not sent and of waits for the ERP, added to the screen's column.
    void buildAvisosRegistros(QVBoxLayout *column);

    // Keeps the chosen store in step with the application state.
    void onAppStateChanged();
    void aplicarOferta(int geracao, const LojasPermitidas::Oferta &oferta);
    void escolherLoja(int index);
    void lerHostDrevant();
    void abrir(const MenuEntry &entry);
    void abrirConfiguracoes();
    void sair();

    void aoPressionarSync();
    void aoProgresso(const SyncProgress &progress);
    void aoTerminar(const SyncOutcome &outcome, bool aposReloginRemote, bool aplicaCooldown);
    // True when a repeat after an accepted re-login took over.
    bool tratarFalha(std::exception_ptr error, bool aposReloginRemote);
    void repararLoja(qint64 lojaAntes);
    // Opens the run's progress dialog; the screen under it takes no input while it shows.
    void abrirProgresso();
    void fecharProgresso();
    // Asks whether to stop the manual run and close; a request while the question is open waits
    // for the same answer. `resposta` gets true once the window may close: the run was asked to
    // stop, or had ended and the seller chose to close.
    void perguntarParada(std::function<void(bool fechar)> resposta);
    // The question itself: while the run goes on, or once it ended with the question up.
    void abrirPerguntaParada(bool terminada);
    // The run ended while the question was up: it is asked again in words true of an ended run,
    // "Fechar" or "Manter aberta", for the same requests.
    void perguntarDeNovoAposFim();
    void mostrarDialogoAtualizacao(const QString &mensagem, const QString &downloadUrl);
    void aplicarCooldownAposSyncManual(const QDateTime &ate);
    void agendarTickerCooldownManual();
    void persistirCooldownManualSync(const std::optional<QDateTime> &ate);
    void tocarLogo();
    // Still the screen the user works on (not left by logout or deleted).
    bool ativa() const;

    void refresh();
    void refreshColors();
    void refreshStoreCard();
    void refreshMenu();
    void refreshBottomBar();
    void refreshServerIndicator();
    void refreshSyncButton();
    void refreshRecusas();
    // The records of that kind of dismissal the notice counts (refused cancellations, or changes
    // that did not reach the ERP), which its button (and the list's) dismisses after a question
    // shown over `sobre`.
    using Dispensa = RegistroRecusado::Dispensa;
    QList<RegistroRecusado> dispensaveis(Dispensa dispensa) const;
    void perguntarDispensa(Dispensa dispensa, QWidget *sobre);
    void dispensar(Dispensa dispensa, const QList<RegistroRecusado> &registros);
    // The notices' words (title and lines; empty while hidden), to tell which a run changed.
    QStringList palavrasDosAvisos() const;
    // Once a run's own read of the records has shown them, brings into view each notice the run
    // changed or whose records it named: its message points there, and the seller may have
    // scrolled down to the menu.
    void trazerAvisosAoAlcance();
    // The message of a run that left records, shown once the notice has read them again
    // (`avisoLido`: the read succeeded), so that it sends the seller there only for what is there.
    void mostrarMensagemDaSincronizacao(bool avisoLido);

    HomeContext context_;

    QList<Loja> lojas_;
    std::optional<Loja> lojaSelecionada_;
    bool temMultiplasLojas_ = false;
    int pedidosAEnviar_ = 0;
    int cancelamentosPendentes_ = 0;
    std::optional<QDateTime> ultimaSincronizacao_;
    std::optional<QString> hostDrevant_;
    QList<RegistroRecusado> recusas_;
    int geracaoRecusas_ = 0; // only the latest read of the refused records applies
    bool dispensando_ = false;
    struct MensagemPendente {
        QString texto;
        QList<RegistroRecusado> registros; // the records the run named
        QString posfacio;                  // when the next run can start, for a run that stopped early
        int duracaoMs = 0;
    };
    std::optional<MensagemPendente> mensagemPendente_;
    QStringList avisosAntesDaSincronizacao_; // palavrasDosAvisos() as the run started
    struct AvisosDaSincronizacao {
        int leitura = 0;      // the first read of the records from the run's end (geracaoRecusas_)
        QStringList nomeados; // the records the run named
    };
    std::optional<AvisosDaSincronizacao> avisosDaSincronizacao_;
    int geracaoCarga_ = 0; // only the latest load applies its result
    struct ReparoLoja {
        int geracao = 0; // the load it belongs to
        qint64 loja = 0;
    };
    std::optional<ReparoLoja> reparoLoja_;
    bool encerrada_ = false;

    std::unique_ptr<SyncRunner> syncRunner_;
    bool sincronizando_ = false;
    std::optional<QDateTime> cooldownManualAte_;
    bool cooldownLiberadoUmaVez_ = false;
    int toquesLogo_ = 0;
    std::optional<QDateTime> ultimoToqueLogo_;
    QTimer *tickerCooldownManual_ = nullptr;
    // Runs while the screen shows, so "há 3 minutos" keeps up with the clock.
    QTimer *relogioUltimaSincronizacao_ = nullptr;
    SyncProgress progresso_;
    QPointer<SyncProgressDialog> progressoDialog_;
    QPointer<MessageDialog> perguntaParada_;
    QList<std::function<void(bool)>> aguardandoParada_; // the requests the open question answers

    QFrame *titleBar_ = nullptr;
    QToolButton *logo_ = nullptr;
    QLabel *serverIndicator_ = nullptr;
    QScrollArea *scroll_ = nullptr; // the body, under the title bar and over the bottom bar
    QFrame *banner_ = nullptr;
    AvisoRegistros recusasAviso_;
    AvisoRegistros esperasAviso_;
    QLabel *esperasIcone_ = nullptr;
    QPushButton *recusasDispensar_ = nullptr;    // refused cancellations
    QPushButton *alteracoesDispensar_ = nullptr; // changes that did not reach the ERP
    QPushButton *avisosDispensar_ = nullptr;     // the office's values a change of the seller's replaced
    QPointer<RegistrosPendentesDialog> listaRegistros_;
    ElidedLabel *lojaLabel_ = nullptr;
    QComboBox *lojaSelector_ = nullptr;
    QWidget *vendedorLine_ = nullptr;
    QLabel *vendedorLabel_ = nullptr;
    QFrame *vendedorAviso_ = nullptr;
    QLabel *vendedorAvisoText_ = nullptr;
    QWidget *menu_ = nullptr;
    MenuCard *pedidosCard_ = nullptr;
    QFrame *semAcesso_ = nullptr;
    QLabel *semAcessoIcon_ = nullptr;
    QLabel *semAcessoText_ = nullptr;
    QFrame *bottomBar_ = nullptr;
    QLabel *ultimaSincronizacaoIcon_ = nullptr;
    QLabel *ultimaSincronizacaoLabel_ = nullptr;
    QPushButton *syncButton_ = nullptr;
    QWidget *syncSpinner_ = nullptr;
    QLabel *syncIcon_ = nullptr;
    QLabel *syncLabel_ = nullptr;
    QLabel *syncSubLabel_ = nullptr;
};
