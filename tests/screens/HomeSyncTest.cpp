/*
 * Drives the home page's synchronise button and checks what the user sees after a run: label,
 * message, banner, cooldown and dialogs. In most tests a click adds an entry to `runs`, and the
 * test plays the worker by calling report() and finish() on that entry; the real-run tests put a
 * SyncServiceRunner against the fake ERP in its place. The clock, the preferences and the two
 * rate-limit objects outlive a page, so table-driven tests reset what the previous row left, pop
 * the page and open a new one. The page reads the stored cooldown as it opens, so the key must be
 * set or removed before abrirHome(). Once a page is open, moving the clock is followed by
 * tickCooldownManual() to bring the counter up to date.
 */
#include "screens/HomePage.h"

#include "database/modules/DatabaseSyncControl.h"
#include "modules/sync/services/SyncService.h"
#include "modules/sync/services/SyncServiceRunner.h"
#include "screens/HomePageFixture.h"
#include "services/AppUpdateRequiredException.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/PayloadTooLargeException.h"
#include "shared/errors/PlainError.h"
#include "shared/errors/RateLimitException.h"
#include "shared/theme/AppTheme.h"
#include "support/ModalScript.h"
#include "support/Screenshots.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpReferenceData.h"
#include "utils/DateTimeCodec.h"
#include "widgets/MessageBar.h"
#include "widgets/MessageDialog.h"
#include "widgets/SyncDirectionArrow.h"
#include "widgets/SyncProgressDialog.h"

#include <QSignalSpy>
#include <QTest>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QToolButton>
#include <gmock/gmock.h>

namespace {

using Dir = SyncProgressDirection;

class HomeSyncTest : public HomeSyncFixture {
public:
    QString rotuloBotao() const { return page->findChild<QLabel *>("syncButtonLabel")->text(); }
    // A hidden label may still hold old text, so its text counts only while it would show.
    // isVisibleTo(page) asks this relative to the page, whether or not the page itself is on
    // screen. An expected "" therefore means that the second line is hidden or blank.
    QString segundaLinha() const {
        auto *label = page->findChild<QLabel *>("syncButtonSubLabel");
        return label->isVisibleTo(page) ? label->text() : QString();
    }
    // The icon is recognised by its dynamic property "icone", which holds its name. The first
    // child label that has the property gives the answer, and an empty string means none was
    // found.
    QString iconeBotao() const {
        for (QLabel *l : botao()->findChildren<QLabel *>())
            if (l->property("icone").isValid())
                return l->property("icone").toString();
        return {};
    }
    std::optional<QString> chaveCooldown() const { return preferences.getString(HomePage::kCooldownKey); }
    // An outcome holds either a result or an exception. A finished run has the result and a null
    // exception pointer, even when its success flag is false; falha() builds the opposite pair.
    static SyncOutcome sucesso() { return {SyncResult{true, "Sincronização concluída", {}}, nullptr}; }
    // The error is taken by its own type E because make_exception_ptr stores a copy of the static
    // type. Passed as a base class it would be sliced, and the page could no longer tell a rate
    // limit from a re-login request.
    template <typename E> static SyncOutcome falha(E error) {
        return {std::nullopt, std::make_exception_ptr(error)};
    }
};

// Each row brings a fresh page into one state through `preparar`, then the button is compared as a
// whole: both lines, icon, enabled flag and two colours. The rows that combine states settle which
// one wins.
TEST_F(HomeSyncTest, ButtonStates) {
    const QColor primary = AppTheme::current().colors.primary;
    const QColor secondary = AppTheme::current().colors.secondary;
    const struct {
        const char *nome;
        std::function<void(HomeSyncTest &)> preparar;
        QString rotulo, segunda, icone;
        bool habilitado;
        QColor fundo, frente;
    } cases[] = {
        {"idle", [](HomeSyncTest &) {}, "Sincronizar", "", "sync", true, Qt::white, primary},
        {"running", [](HomeSyncTest &t) { t.botao()->click(); }, "Sincronizando...", "", "spinner", false,
         Qt::white, primary},
        {"waiting for the automatic retry",
         [](HomeSyncTest &t) {
             // Scheduling goes through rateLimitService, while the page is judged through
             // syncRateLimit. initialize() comes second so that there is already a scheduled retry
             // for it to find.
             t.rateLimitService.scheduleAutoRetry([] {});
             t.syncRateLimit.initialize();
         },
         "Aguardando retry automático", "Nova tentativa em: 15m 0s", "clock", true, secondary, Qt::white},
        {"blocked by the cooldown",
         [](HomeSyncTest &t) {
             t.botao()->click();
             t.runs->last().finish(sucesso());
             // The cooldown lasts 300 seconds from the end of the run, so 60 seconds later 240 are
             // left, shown as 4:00. The tick makes the open page count again from the moved clock.
             t.clock.advanceSecs(60);
             t.page->tickCooldownManual();
         },
         "Sincronizar", "Disponível em 4:00", "timer", false, Qt::white, primary},
        {"both: the wait wins",
         [](HomeSyncTest &t) {
             // The failure starts a cooldown as well as the wait. The cooldown alone would disable
             // the button, yet the wait's label, colours and enabled state are the ones expected.
             t.botao()->click();
             t.rateLimitService.scheduleAutoRetry([] {}); // as the run plans it
             t.runs->last().finish(falha(RateLimitException::standard(t.clock)));
         },
         "Aguardando retry automático", "Nova tentativa em: 15m 0s", "clock", true, secondary, Qt::white},
        {"cooldown with the override armed",
         [](HomeSyncTest &t) {
             t.botao()->click();
             t.runs->last().finish(sucesso());
             // The clock does not move between the clicks, so the three taps count as quick ones
             // and lift the cooldown that the success has just started.
             for (int i = 0; i < 3; ++i)
                 t.page->findChild<QToolButton *>("logoButton")->click();
         },
         "Sincronizar", "", "sync", true, Qt::white, primary},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        // The retry is cancelled in both objects and the key is removed before the new page opens;
        // otherwise the wait or the cooldown of one row would decide the button of the next.
        rateLimitService.cancelScheduledRetry();
        syncRateLimit.cancelRetry();
        preferences.remove(HomePage::kCooldownKey);
        navigator.pop();
        page = abrirHome();
        c.preparar(*this);
        EXPECT_EQ(rotuloBotao(), c.rotulo);
        EXPECT_EQ(segundaLinha(), c.segunda);
        EXPECT_EQ(iconeBotao(), c.icone);
        EXPECT_EQ(botao()->isEnabled(), c.habilitado);
        EXPECT_EQ(botao()->property("fundo").value<QColor>(), c.fundo);
        EXPECT_EQ(botao()->property("frente").value<QColor>(), c.frente);
        // The "running" row leaves its run open. It is ended here so that the next row does not
        // close a page in mid-run; the cooldown this starts is removed at the top of the loop.
        if (page->progressoDialog())
            runs->last().finish(sucesso());
    }
    rateLimitService.cancelScheduledRetry();
}

TEST_F(HomeSyncTest, ASuccessfulRunReportsProgressThenReloadsAndStartsTheCooldown) {
    // Marked as incomplete beforehand, so that the cleared flag and the hidden banner checked
    // later are the work of the successful run and not the starting state.
    syncRateLimit.marcarSincronizacaoParcial();
    botao()->click();
    ASSERT_EQ(runs->size(), 1);
    EXPECT_EQ(runs->at(0).args.idPessoa, 42);
    EXPECT_EQ(runs->at(0).args.nomeUsuario, "Ana");
    EXPECT_TRUE(runs->at(0).args.cancelarRetry);
    SyncProgressDialog *dialog = page->progressoDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // This is what the dialog shows before any report. The total of 20 is a starting value: the
    // first report below brings its own total, 22, which replaces it.
    EXPECT_EQ(dialog->label(), "Iniciando...");
    EXPECT_EQ(dialog->etapas(), "0 de 20 etapas");
    botao()->click(); // running: a second press starts nothing
    EXPECT_EQ(runs->size(), 1);

    runs->at(0).report({"Sincronizando usuários", 1, 22, Dir::download});
    EXPECT_EQ(dialog->label(), "Sincronizando usuários");
    EXPECT_EQ(dialog->etapas(), "1 de 22 etapas");
    // Escape and close() are separate ways out of a Qt dialog, so both are tried while the run is
    // still going.
    QApplication::sendEvent(dialog, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    dialog->close();
    EXPECT_TRUE(dialog->isVisible()) << "Esc and closing do nothing";

    // The unsent order and the table's sync time are written while the run is open. The badge and
    // the footer can show them only if the page reads the database again when the run ends.
    pedido(centro, vendedor, "finalizado", false);
    helper().registrarSincronizacaoEm("clientes", clock.now().addSecs(-5));
    // The spy is connected before the run ends. The stores are loaded through the event loop, so
    // the signal is still to come when finish() returns, and wait() can catch it.
    QSignalSpy carregado(page, &HomePage::dadosCarregados);
    runs->at(0).finish(sucesso());
    EXPECT_EQ(page->progressoDialog(), nullptr);
    EXPECT_FALSE(syncRateLimit.sincronizacaoParcialPendente());
    EXPECT_FALSE(bannerVisivel());
    EXPECT_EQ(ultimaMensagem().text, "Sincronização concluída");
    EXPECT_EQ(ultimaMensagem().background, MessageBar::successColor());
    EXPECT_EQ(ultimaMensagem().durationMs, 3000);
    // The key stores the moment the cooldown ends, not its length. This is what lets a page opened
    // later work out the time left.
    EXPECT_EQ(chaveCooldown(), DateTimeCodec::toIso(clock.now().addSecs(300)));
    // The footer and the badge are read before the reload signal arrives, so they must already be
    // up to date when finish() returns. The selected store is checked only after the signal.
    EXPECT_EQ(page->findChild<QLabel *>("ultimaSincronizacaoLabel")->text(),
              "Última atualização: há alguns segundos");
    EXPECT_EQ(card(page, "pedidos")->badgeText(), "1 a enviar");
    ASSERT_TRUE(carregado.wait(60000));
    EXPECT_EQ(page->lojaSelecionada()->nome, "Centro");
    EXPECT_FALSE(page->sincronizando());
    EXPECT_EQ(segundaLinha(), "Disponível em 5:00");
}

// When a reload offers no store, the page may put back the one held in the application state, but
// only for the reload that a run itself started. The two halves use the same empty answer and
// differ only in whose load comes to its end.
TEST_F(HomeSyncTest, TheStoreRepairBelongsToTheRunsOwnReload) {
    ASSERT_EQ(page->lojaSelecionada()->id, centro);
    // From now on the ERP grants nothing: a reload offers no store, while the application state
    // still holds the one chosen.
    consulta = [](qint64) { return Resposta{{}, false}; };

    // The run's own reload lost the store: it is chosen again.
    QSignalSpy carregado(page, &HomePage::dadosCarregados);
    botao()->click();
    runs->last().finish(sucesso());
    ASSERT_TRUE(carregado.wait(60000));
    ASSERT_TRUE(page->lojaSelecionada());
    EXPECT_EQ(page->lojaSelecionada()->id, centro);

    // The run's reload stops early (a newer load takes over): the later load, not the run's,
    // repairs nothing.
    clock.advanceSecs(301);
    page->tickCooldownManual();
    botao()->click();
    ASSERT_EQ(runs->size(), 2);
    // Emptied so that the count below covers the second half alone.
    carregado.clear();
    runs->last().finish(sucesso());
    // Called straight after finish(), before the event loop can deliver the run's own reload, so
    // this load takes its place. The single signal counted below shows that the replaced load
    // announces nothing.
    page->carregarDados();
    ASSERT_TRUE(carregado.wait(60000));
    QTest::qWait(50); // the run's dropped answer, should it come last
    EXPECT_EQ(carregado.size(), 1);
    EXPECT_FALSE(page->lojaSelecionada());
    EXPECT_EQ(appState.loja()->id, centro) << "the state keeps it; the screen offers none";
}

// Whatever the failure, the progress dialog goes, the banner shows and a cooldown starts. The rows
// differ in message, colour, duration and whether an automatic retry is awaited.
TEST_F(HomeSyncTest, EachFailureHasItsMessageBannerAndCooldown) {
    const QColor secondary = AppTheme::current().colors.secondary;
    // The first three rows reach the same rate-limit handling by different routes: the exception's
    // type, "429" within a text, and the RATE_LIMIT code at the start of one. The last row carries
    // no exception at all: its result is false and names the unfinished steps, and the page adds
    // when the next attempt is possible.
    const struct {
        const char *nome;
        SyncOutcome desfecho;
        QString texto;
        QColor cor;
        int duracao;
        bool aguardaRetry;
    } cases[] = {
        {"rate limit", falha(RateLimitException::standard(clock)),
         "Muitas requisições. Aguarde o retry automático em 15 minutos.", secondary, 5000, true},
        {"429 in a server text", falha(PlainError("Erro na requisição: 429")),
         "Muitas requisições. Aguarde o retry automático em 15 minutos.", secondary, 5000, true},
        {"RATE_LIMIT code", falha(PlainError("RATE_LIMIT: espere")),
         "Muitas requisições. Aguarde o retry automático em 15 minutos.", secondary, 5000, true},
        {"a step failing", falha(PlainError("Falha ao baixar produtos")),
         "Erro na sincronização: Falha ao baixar produtos", MessageBar::errorColor(), 4000, false},
        {"anything else", falha(std::runtime_error("disco cheio")), "Erro na sincronização: disco cheio",
         MessageBar::errorColor(), 4000, false},
        {"a typed failure shows its message, not its type",
         falha(PayloadTooLargeException("Payload muito grande")),
         "Erro na sincronização: Payload muito grande", MessageBar::errorColor(), 4000, false},
        {"downloads that stopped early",
         {SyncResult{false, "Sincronização incompleta: Estoque, Cidades.", {}, {"Estoque", "Cidades"}},
          nullptr},
         "Sincronização incompleta: Estoque, Cidades. Nova tentativa disponível em 5 minutos.",
         MessageBar::warningColor(),
         5000,
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        // The first rows leave a retry pending, which would make isWaitingForRetry() true for the
        // later rows that expect false. Marking the synchronisation complete likewise makes the
        // banner prove something about its own row.
        syncRateLimit.cancelRetry();
        syncRateLimit.marcarSincronizacaoCompleta();
        preferences.remove(HomePage::kCooldownKey);
        navigator.pop();
        page = abrirHome();
        botao()->click();
        runs->last().finish(c.desfecho);
        EXPECT_EQ(page->progressoDialog(), nullptr);
        EXPECT_EQ(ultimaMensagem().text, c.texto);
        EXPECT_EQ(ultimaMensagem().background, c.cor);
        EXPECT_EQ(ultimaMensagem().durationMs, c.duracao);
        EXPECT_TRUE(bannerVisivel());
        EXPECT_EQ(syncRateLimit.isWaitingForRetry(), c.aguardaRetry);
        EXPECT_TRUE(chaveCooldown());
        EXPECT_FALSE(page->sincronizando());
    }
    syncRateLimit.cancelRetry();
}

// The sentence about the next attempt depends on the cooldown in force when the message is shown,
// not simply on the run having failed. The rows cover a new cooldown, an older one still running,
// none at all, and a case where waiting would not help.
TEST_F(HomeSyncTest, AnUnfinishedRunSaysWhetherAndWhenTheNextCanStart) {
    // Both outcomes have a false flag and no exception; the list that is filled tells them apart.
    // Unfinished steps go in the fourth field, refusals with their counts in the fifth.
    const SyncOutcome incompleta{
        SyncResult{false, SyncService::mensagemNaoConcluida({"Estoque"}), {}, {"Estoque"}}, nullptr};
    const SyncOutcome recusas{SyncResult{false,
                                         SyncService::mensagemNaoConcluida({}, {{"Envio de pedidos", 2}}),
                                         {},
                                         {},
                                         {{"Envio de pedidos", 2}}},
                              nullptr};
    const auto reauth = [] { return falha(DrevantReauthRequiredException("Sessão expirada.")); };
    const struct {
        const char *nome;
        std::function<void(HomeSyncTest &)> rodar; // ends with the run whose message is read
        QString texto;
        bool banner = true; // the incomplete-run notice: syncing again helps
    } cases[] = {
        {"stopped early: the cooldown it starts",
         [&](HomeSyncTest &t) {
             t.botao()->click();
             t.runs->last().finish(incompleta);
         },
         "Sincronização incompleta: Estoque. Nova tentativa disponível em 5 minutos."},
        // Trying again does not help a refused record: nothing is said about when, and the
        // incomplete-run notice stays off (every step was done).
        {"refused records",
         [&](HomeSyncTest &t) {
             t.botao()->click();
             t.runs->last().finish(recusas);
         },
         "Sincronização com recusas. O servidor recusou 2 registros (Envio de pedidos: 2).", false},
        {"the repeat after a re-login, while an earlier cooldown still runs",
         [&](HomeSyncTest &t) {
             t.botao()->click();
             t.runs->last().finish(sucesso());
             // 130 of the 300 seconds have passed, which leaves 170, or 2:50. The message rounds
             // up and says 3 minutes, so that the user is not sent back too early. The taps then
             // lift the block for one run without ending the cooldown.
             t.clock.advanceSecs(130);
             for (int i = 0; i < 3; ++i)
                 t.page->findChild<QToolButton *>("logoButton")->click();
             t.botao()->click();
             t.runs->last().finish(reauth());
             // The accepted re-login has already started the repeat inside the previous finish(),
             // so last() is now the second run. Neither the interrupted run nor its repeat renews
             // the cooldown, hence the old one is what the message reports.
             t.runs->last().finish(incompleta);
         },
         "Sincronização incompleta: Estoque. Nova tentativa disponível em 3 minutos."},
        {"the repeat after a re-login, no cooldown at all",
         [&](HomeSyncTest &t) {
             t.botao()->click();
             // The same sequence with no earlier cooldown: nothing blocks the button afterwards,
             // so the message invites another try without naming a time.
             t.runs->last().finish(reauth());
             t.runs->last().finish(incompleta);
         },
         "Sincronização incompleta: Estoque. Tente novamente."},
    };
    // The last two rows depend on this: with the re-login refused there would be no repeat, and
    // the second finish() would reach the run that had already ended.
    reloginAceito = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        syncRateLimit.marcarSincronizacaoCompleta();
        preferences.remove(HomePage::kCooldownKey);
        navigator.pop();
        page = abrirHome();
        c.rodar(*this);
        EXPECT_EQ(ultimaMensagem().text, c.texto);
        EXPECT_EQ(ultimaMensagem().background, MessageBar::warningColor());
        EXPECT_EQ(bannerVisivel(), c.banner);
        EXPECT_FALSE(page->sincronizando());
    }
}

// One press may lead to one password request and one repeat. With the re-login accepted no
// cooldown starts, whether the repeat succeeds or asks again; with it refused the run counts as an
// ordinary failure and the cooldown starts.
TEST_F(HomeSyncTest, ReloginIsAskedOnceAndItsRepeatSetsNoCooldown) {
    const auto reauth = [] { return falha(DrevantReauthRequiredException("Sessão expirada.")); };
    // Accepted, and the repeat succeeds.
    reloginAceito = true;
    botao()->click();
    runs->last().finish(reauth());
    EXPECT_EQ(relogins, QStringList{"ana"});
    ASSERT_EQ(runs->size(), 2) << "one repeat";
    ASSERT_NE(page->progressoDialog(), nullptr) << "the repeat has its own dialog";
    runs->last().finish(sucesso());
    EXPECT_EQ(ultimaMensagem().text, "Sincronização concluída");
    // Checked in the preferences and in the page's own state, since either one could block the
    // next press.
    EXPECT_FALSE(chaveCooldown());
    EXPECT_FALSE(page->cooldownManualAte());

    // Accepted, and the repeat needs a re-login again: no second password dialog.
    botao()->click();
    // The need for a re-login is also recognised from a plain error's text, not only from the
    // exception type used above.
    runs->last().finish(falha(PlainError("Token de autenticação não fornecido")));
    // Two runs from the first press, then this press and its repeat, make four.
    ASSERT_EQ(runs->size(), 4);
    runs->last().finish(reauth());
    // One request for each of the two presses. The repeat's own demand for a re-login ends in the
    // error message instead of a third request.
    EXPECT_EQ(relogins.size(), 2);
    EXPECT_EQ(ultimaMensagem().text,
              "Ainda não foi possível sincronizar. Verifique usuário, senha e conexão e tente de novo.");
    EXPECT_EQ(ultimaMensagem().background, MessageBar::errorColor());
    EXPECT_EQ(ultimaMensagem().durationMs, 5000);
    EXPECT_FALSE(chaveCooldown());
    EXPECT_TRUE(bannerVisivel());

    // Refused.
    reloginAceito = false;
    botao()->click();
    runs->last().finish(falha(PlainError("Faça login novamente no Drevant")));
    // The refusal adds only the run of this press, so the count goes from four to five.
    EXPECT_EQ(runs->size(), 5);
    EXPECT_EQ(ultimaMensagem().text,
              "Para sincronizar, é necessário conectar ao servidor com usuário e senha.");
    EXPECT_EQ(ultimaMensagem().durationMs, 5000);
    EXPECT_TRUE(chaveCooldown());
}

// The address comes with the exception, so it is checked before it is opened. Pressing the
// download button opens an https address but neither a file: address nor an empty one, and the
// close button opens nothing.
TEST_F(HomeSyncTest, TheUpdateDialogOpensOnlyWebAddresses) {
    const struct {
        QString url;
        bool baixar;
        QStringList abertos;
    } cases[] = {
        {"https://downloads.example.com/app.msi", true, {"https://downloads.example.com/app.msi"}},
        {"file:///C:/Windows/system32/calc.exe", true, {}},
        {"", true, {}},
        {"https://downloads.example.com/app.msi", false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        abertos.clear();
        syncRateLimit.marcarSincronizacaoCompleta();
        preferences.remove(HomePage::kCooldownKey);
        navigator.pop();
        page = abrirHome();
        botao()->click();
        // The dialog opens within finish(), which returns only once it has been answered. The
        // answer must therefore be scripted before the run ends.
        ModalScript dialogo;
        dialogo.then<MessageDialog>("atualizacaoDialog", [&c](MessageDialog *d) {
            EXPECT_EQ(d->windowTitle(), "Atualização necessária para sincronizar");
            EXPECT_EQ(d->text(), "Atualize o aplicativo para a versão 2.1.0.");
            EXPECT_NE(d->findChild<QPushButton *>("fecharButton"), nullptr);
            d->findChild<QPushButton *>(c.baixar ? "baixarButton" : "fecharButton")->click();
        });
        runs->last().finish(
            falha(AppUpdateRequiredException("Atualize o aplicativo para a versão 2.1.0.", c.url)));
        // Without this count a dialog that failed to appear would go unnoticed, because the checks
        // inside the scripted answer would just not run.
        EXPECT_EQ(dialogo.answered(), 1);
        EXPECT_EQ(abertos, c.abertos);
        EXPECT_TRUE(bannerVisivel());
        EXPECT_TRUE(chaveCooldown());
    }
}

TEST_F(HomeSyncTest, CooldownCounterSurvivesARestartAndEnds) {
    // Time left is cut down to whole seconds: 299900 ms gives 299 seconds, or 4:59, and 59500 ms
    // gives 0:59. With 999 ms no whole second is left, so there is no counter rather than 0:00.
    const struct {
        qint64 restanteMs;
        std::optional<QString> contador;
    } contadores[] = {
        {299900, "4:59"}, {61000, "1:01"}, {59500, "0:59"}, {999, std::nullopt}, {-1, std::nullopt}};
    for (const auto &c : contadores) {
        SCOPED_TRACE(c.restanteMs);
        preferences.setString(HomePage::kCooldownKey,
                              DateTimeCodec::toIso(clock.now().addMSecs(c.restanteMs)));
        navigator.pop();
        page = abrirHome();
        EXPECT_EQ(page->formatarContadorCooldown(), c.contador);
    }

    // A run, then a restart two minutes later: the counter resumes near 3:00.
    preferences.remove(HomePage::kCooldownKey);
    navigator.pop();
    page = abrirHome();
    botao()->click();
    runs->last().finish(falha(PlainError("x")));
    // The clock moves on while the stored end stays put, so the new page finds 300 - 120 = 180
    // seconds left.
    clock.advanceSecs(120);
    navigator.pop();
    page = abrirHome();
    EXPECT_EQ(segundaLinha(), "Disponível em 3:00");
    EXPECT_FALSE(botao()->isEnabled());
    // Qt ignores click() on a disabled button, so the count stays at the one run made before the
    // restart.
    botao()->click();
    EXPECT_EQ(runs->size(), 1);
    clock.advanceSecs(179);
    page->tickCooldownManual();
    EXPECT_EQ(segundaLinha(), "Disponível em 0:01");
    // The 180th second. The cooldown is over when exactly nothing is left, not one tick later.
    clock.advanceSecs(1);
    page->tickCooldownManual();
    EXPECT_TRUE(botao()->isEnabled());
    EXPECT_FALSE(chaveCooldown()) << "the key goes when the cooldown ends";

    // Restarted six minutes after a run: the stale key is removed at once.
    preferences.setString(HomePage::kCooldownKey, DateTimeCodec::toIso(clock.now().addSecs(-60)));
    navigator.pop();
    page = abrirHome();
    EXPECT_TRUE(botao()->isEnabled());
    EXPECT_FALSE(chaveCooldown());
    // Unreadable: removed too.
    preferences.setString(HomePage::kCooldownKey, "amanhã");
    navigator.pop();
    page = abrirHome();
    EXPECT_FALSE(chaveCooldown());
    // The clock was set back: never blocked for longer than one cooldown.
    preferences.setString(HomePage::kCooldownKey, DateTimeCodec::toIso(clock.now().addSecs(3600)));
    navigator.pop();
    page = abrirHome();
    EXPECT_EQ(segundaLinha(), "Disponível em 5:00");
}

// Starting from a blocked button, each row taps the logo three times with given gaps. A row that
// lifts the block uses it for one run, whose success blocks the button again for the next row.
TEST_F(HomeSyncTest, ThreeQuickLogoTapsLiftTheCooldownForOneRun) {
    botao()->click();
    runs->last().finish(sucesso());
    ASSERT_FALSE(botao()->isEnabled());
    // The gaps are measured from the tap before, not from the first one: 1800 and 1800 ms work
    // although they add up to 3600, while 1000 and 1900 fail with a smaller sum of 2900.
    const struct {
        qint64 segundoToqueMs, terceiroToqueMs;
        bool libera;
    } cases[] = {{1000, 1700, true}, {1000, 1900, false}, {1800, 1800, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.terceiroToqueMs);
        auto *logo = page->findChild<QToolButton *>("logoButton");
        // Five seconds is longer than the gap allowed, so a tap left over from the previous row
        // cannot count as the first of this one.
        clock.advanceSecs(5);
        logo->click();
        clock.advanceMs(c.segundoToqueMs);
        logo->click();
        clock.advanceMs(c.terceiroToqueMs);
        logo->click();
        EXPECT_EQ(botao()->isEnabled(), c.libera);
        // This row starts no run, and the few seconds that pass leave the earlier cooldown in
        // force, so the next row still begins with a blocked button.
        if (!c.libera)
            continue;
        EXPECT_EQ(segundaLinha(), "");
        const int antes = runs->size();
        botao()->click();
        ASSERT_EQ(runs->size(), antes + 1);
        runs->last().finish(sucesso());
        EXPECT_EQ(chaveCooldown(), DateTimeCodec::toIso(clock.now().addSecs(300))) << "a fresh cooldown";
        EXPECT_FALSE(botao()->isEnabled()) << "the override is used up";
    }
}

// Covers two ways in which a manual run meets the automatic one: a press during the wait takes
// over from the planned retry, and a press while another run is under way is turned down.
TEST_F(HomeSyncTest, APressWhileWaitingCancelsTheRetryAndARefusedRunIsAFailure) {
    botao()->click();
    runs->last().finish(falha(RateLimitException::standard(clock)));
    ASSERT_TRUE(syncRateLimit.isWaitingForRetry());
    ASSERT_TRUE(botao()->isEnabled()) << "cooldown or not";
    botao()->click();
    EXPECT_FALSE(syncRateLimit.isWaitingForRetry());
    EXPECT_EQ(runs->size(), 2);
    runs->last().finish(sucesso());

    // The automatic rerun is under way elsewhere: this run is refused and shown as a failure.
    ScriptedSyncRunner::recusar = true;
    for (int i = 0; i < 3; ++i)
        page->findChild<QToolButton *>("logoButton")->click();
    botao()->click();
    EXPECT_EQ(ultimaMensagem().text, "Erro na sincronização: Uma sincronização já está em andamento.");
    EXPECT_EQ(page->progressoDialog(), nullptr);
    EXPECT_FALSE(page->sincronizando());
    // The flag is static and would otherwise refuse the runs of later tests too.
    ScriptedSyncRunner::recusar = false;
}

TEST_F(HomeSyncTest, APageGoneBeforeTheRunReportsHearsNothing) {
    botao()->click();
    // A copy, so that its handlers can still be called after the page has gone.
    const ScriptedSyncRunner::Run run = runs->last();
    QPointer<SyncProgressDialog> dialog = page->progressoDialog();
    navigator.pop(); // the window closes (or the user left) mid-run
    // Qt carries out deleteLater() only when the deferred deletions are processed. Doing so here
    // destroys the page now, which the empty receiver then confirms.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(run.receiver);
    const int mensagens = MessageBar::history().size();
    // Even handlers called regardless of the receiver touch nothing.
    run.onProgress({"Baixando produtos", 5, 22, Dir::download});
    run.onFinished(sucesso());
    EXPECT_EQ(MessageBar::history().size(), mensagens);
    EXPECT_FALSE(dialog);
}

// The system asks the application to stop (its event loop ends, QCoreApplication::aboutToQuit)
// during a manual run: the run is asked to stop, its dialog closes at once and the
// synchronisation counts as incomplete. The run's end, should it still come, reads as any
// incomplete run's. Idle, the request only reaches the runner.
TEST_F(HomeSyncTest, AStopRequestStopsTheRunAndClosesItsProgressDialog) {
    // The counter is static and may hold stops from earlier tests. From here it adds up: one for
    // the idle request, two after the request made during the run.
    ScriptedSyncRunner::paradas = 0;
    // The signal is raised by name, so the page's handler runs while the application carries on.
    // The returned flag is asserted because a name that did not match would otherwise pass in
    // silence.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
    EXPECT_EQ(ScriptedSyncRunner::paradas, 1);
    EXPECT_FALSE(bannerVisivel());

    botao()->click();
    const QPointer<SyncProgressDialog> dialog = page->progressoDialog();
    ASSERT_TRUE(dialog && dialog->isVisible());
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
    EXPECT_EQ(ScriptedSyncRunner::paradas, 2);
    // Either ending is accepted, a dialog already deleted or one merely hidden; the QPointer makes
    // the first case readable.
    EXPECT_FALSE(dialog && dialog->isVisible());
    EXPECT_EQ(page->progressoDialog(), nullptr);
    EXPECT_TRUE(bannerVisivel());
    EXPECT_TRUE(page->sincronizando()) << "no new run before this one has ended";

    const QStringList incompletos{SyncService::interrompidaPeloSistema()};
    runs->last().finish(
        {SyncResult{false, SyncService::mensagemNaoConcluida(incompletos), {}, incompletos}, nullptr});
    EXPECT_EQ(ultimaMensagem().text,
              "Sincronização incompleta: interrompida pelo sistema. Nova tentativa disponível em 5 minutos.");
    EXPECT_FALSE(page->sincronizando());
    EXPECT_TRUE(bannerVisivel());
}

// A stop request that finds the run already ended on its worker (its end not heard yet) marks
// nothing: that run may have completed. Only a run still under way counts as incomplete.
TEST_F(HomeSyncTest, AStopMarksTheSynchronisationIncompleteOnlyWhileARunIsUnderWay) {
    for (const bool emAndamento : {false, true}) {
        SCOPED_TRACE(emAndamento ? "under way" : "ended on its worker");
        syncRateLimit.marcarSincronizacaoCompleta();
        preferences.remove(HomePage::kCooldownKey);
        navigator.pop();
        page = abrirHome();
        // This is what the scripted runner answers when asked whether the run is still under way.
        // The page believes it is synchronising in both passes, since it has not heard of an end,
        // so its own state cannot settle the question.
        ScriptedSyncRunner::emAndamento = emAndamento;
        botao()->click();
        ASSERT_TRUE(page->sincronizando());
        page->pararSincronizacao();
        EXPECT_EQ(syncRateLimit.sincronizacaoParcialPendente(), emAndamento);
        EXPECT_EQ(bannerVisivel(), emAndamento);
        runs->last().finish(sucesso());
    }
}

// The same with the application's runner against the fake ERP, whose users page never comes:
// the request is given up and the run ends within seconds, recording no completion; a home
// screen closed mid-run takes its dialog away before it waits for the run to end. It takes about
// a second; the bound leaves room for a busy machine and stays far short of the page's wait.
TEST_F(HomeSyncTest, AStoppedRealRunEndsWithinSecondsAndRecordsNoCompletion) {
    constexpr qint64 kLimiteParadaMs = 20000;
    ErpClientRig rig;
    rig.signIn();
    // The first users page stalls, so the run hangs inside a request. This is the hardest moment
    // to stop, because no step boundary is near.
    fakeerp::serveUsuarios(rig.erp, fakeerp::usuarios()).failPage(1, FakeErpPagedList::Fault::stall(), 2);
    SyncOperations ops;
    // The users step is the only one filled in, so the run has no other work that could delay its
    // end or leave requests in the log.
    ops.sincronizarUsuarios = SyncOperations::standard().sincronizarUsuarios;
    fabricaRunner = [&rig, ops, this] {
        return std::make_unique<SyncServiceRunner>(std::make_unique<SyncService>(SyncService::Services{
            helper(), rig.api, rig.auth, rateLimitService, rig.clock, [] { return false; },
            [] { return PivraManagedAppUpdateDecision{}; }, ops}));
    };
    for (const bool fecharTela : {false, true}) {
        SCOPED_TRACE(fecharTela ? "the screen closed" : "a stop request");
        helper().database()->execute("DELETE FROM sync_control");
        preferences.remove(HomePage::kCooldownKey);
        syncRateLimit.marcarSincronizacaoCompleta();
        // Emptied on each pass: the wait below must see this run's request and not the previous
        // one's, and the final count of one depends on it.
        rig.erp.http().clearLog();
        navigator.pop();
        page = abrirHome();
        botao()->click();
        const QPointer<SyncProgressDialog> dialog = page->progressoDialog();
        ASSERT_TRUE(dialog);
        // The stop must find the request already at the server. Sent earlier, it might end the run
        // before anything was asked for, and the abort itself would go untested.
        ASSERT_TRUE(FakeErpServer::waitUntil([&rig] { return !rig.erp.appRequests("users").isEmpty(); }));

        QElapsedTimer relogio;
        relogio.start();
        if (fecharTela) {
            // Closing the screen has to end the run before the page is gone, so the elapsed time
            // is read right after the deletion. A new page is opened afterwards because `page`
            // would still point to the deleted one.
            navigator.pop();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(dialog);
            EXPECT_LT(relogio.elapsed(), kLimiteParadaMs);
            page = abrirHome();
        } else {
            // A stop request hides the dialog at once, but the run's end arrives later through the
            // event loop. The 60-second wait merely guards against a hang; kLimiteParadaMs is the
            // real limit.
            page->pararSincronizacao();
            EXPECT_FALSE(dialog && dialog->isVisible());
            ASSERT_TRUE(QTest::qWaitFor([this] { return !page->sincronizando(); }, 60000));
            EXPECT_LT(relogio.elapsed(), kLimiteParadaMs);
            EXPECT_TRUE(
                ultimaMensagem().text.startsWith("Sincronização incompleta: interrompida pelo sistema."))
                << ultimaMensagem().text.toStdString();
        }
        EXPECT_FALSE(SyncService::emAndamento());
        EXPECT_FALSE(helper().getUltimaSincronizacao(SyncControlKeys::sincronizacaoCompleta));
        EXPECT_EQ(rig.erp.appRequests("users").size(), 1) << "nothing asked for after the stop";
    }
}

TEST_F(HomeSyncTest, SyncDirectionArrowTravelsEasedAcrossAFifthOfItsSize) {
    // A fifth of 52 is 10.4, so the arrow goes from -10.4 to 10.4 when downloading and the other
    // way when uploading. The last row proves the easing: a quarter of the way in time, steady
    // motion would be at -5.2, but the arrow has barely left its start and is at -7.71.
    const struct {
        qreal v;
        Dir d;
        qreal offset;
    } cases[] = {{0, Dir::download, -10.4}, {1, Dir::download, 10.4}, {0.5, Dir::download, 0},
                 {0, Dir::upload, 10.4},    {1, Dir::upload, -10.4},  {0.25, Dir::download, -7.71}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_NEAR(SyncDirectionArrow::offsetAt(c.v, c.d, 52), c.offset, 0.15);
    }
    SyncDirectionArrow arrow(Dir::download);
    EXPECT_EQ(arrow.size(), QSize(52, 52));
    EXPECT_TRUE(arrow.animating());
    arrow.setDirection(Dir::upload);
    EXPECT_TRUE(arrow.animating()) << "a new direction keeps the animation";
}

// Real runs: one that completes, one whose every step ran but left an order the server refused
// for good (it completes too: the footer's last update moves, the message and the notice name the
// refusal), and one a step's failure ends (no completion: the footer keeps the last one).
TEST_F(HomeSyncTest, RealRunsAgainstTheFakeErpServer) {
    ErpClientRig rig;
    rig.signIn();
    // The stores of the company signed in: the screen offers them, and its notice reads their orders.
    helper().database()->update("UPDATE lojas SET tenant_cnpj = ?", {ErpClientRig::cnpjDigits()});
    const struct {
        const char *nome;
        bool falhaNoMeio;
        bool recusa;
        QString mensagem;
    } cases[] = {
        {"complete", false, false, "Sincronização concluída"},
        {"an order refused for good", false, true,
         "Sincronização com recusas. O servidor recusou 1 registro (Envio de pedidos: 1). Um registro não "
         "foi "
         "enviado: o registro e o que fazer estão no aviso da tela inicial."},
        {"a step fails halfway", true, false, "Erro na sincronização: Erro na requisição: 500"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        // The completion times and the orders of the previous row would change the footer and the
        // refusal notice, so both tables start empty.
        helper().database()->execute("DELETE FROM sync_control");
        helper().database()->execute("DELETE FROM pedidos");
        // The last run that completed, a quarter of an hour ago.
        helper().registrarSincronizacao(SyncControlKeys::sincronizacaoCompleta,
                                        FixedClock(clock.now().addSecs(-900)));
        syncRateLimit.marcarSincronizacaoCompleta();
        preferences.remove(HomePage::kCooldownKey);
        SyncOperations ops;
        ops.sincronizarUsuarios = [](const SyncStepContext &ctx) {
            // Dated half an hour back, so this step's row matches neither text expected of the
            // footer, "15 minutos" or "alguns segundos".
            ctx.db.registrarSincronizacaoEm("usuarios", ctx.clock.now().addSecs(-1800));
            return 1;
        };
        if (c.falhaNoMeio)
            ops.sincronizarProdutos = [](const SyncStepContext &) -> int {
                throw PlainError("Erro na requisição: 500");
            };
        if (c.recusa) {
            // The order the server refused keeps its reason, as the upload stores it.
            const qint64 id = pedido(centro, vendedor, "erro_sync", false);
            helper().database()->update(
                "UPDATE pedidos SET codigo = 'PED-1', erro_envio = ?, erro_tipo = 'recusa' WHERE id = ?",
                {"Exception: Erro ao criar pedido na API: Sem limite de crédito.", id});
            ops.enviarPedidos = [](const SyncStepContext &) {
                SyncCount contagem(0, true, 1);
                contagem.recusas = {{"Pedido PED-1 de Mercado Bom Preço", "Sem limite de crédito."}};
                return contagem;
            };
        }
        // `ops` is copied in because it is built anew for each row, while the rig is shared by
        // reference. The runner gets the fixture's clock, which stands still, so the completion
        // time can be compared for equality below.
        fabricaRunner = [&rig, ops, this] {
            return std::make_unique<SyncServiceRunner>(std::make_unique<SyncService>(SyncService::Services{
                helper(), rig.api, rig.auth, rateLimitService, clock, [] { return false; },
                [] { return PivraManagedAppUpdateDecision{}; }, ops}));
        };
        navigator.pop();
        page = abrirHome();
        QLabel *ultima = page->findChild<QLabel *>("ultimaSincronizacaoLabel");
        // The footer is filled in after the page opens. Waiting for the old value first makes sure
        // that a later change comes from the run and not from a late first load.
        ASSERT_TRUE(QTest::qWaitFor(
            [ultima] { return ultima->text() == "Última atualização: há 15 minutos"; }, 60000))
            << ultima->text().toStdString();
        botao()->click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->sincronizando(); }, 60000));
        // The message is waited for separately, as the page may stop synchronising before the
        // message is shown.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ultimaMensagem().text == c.mensagem; }, 60000))
            << ultimaMensagem().text.toStdString();
        EXPECT_TRUE(helper().getUltimaSincronizacao("usuarios")) << "earlier steps' rows stay";
        // Both sides are truth values: the stored completion equals the present moment exactly
        // when no step failed. The row with a refusal therefore counts as completed.
        EXPECT_EQ(helper().getUltimaSincronizacao(SyncControlKeys::sincronizacaoCompleta) == clock.now(),
                  !c.falhaNoMeio);
        EXPECT_EQ(ultima->text(), c.falhaNoMeio ? "Última atualização: há 15 minutos"
                                                : "Última atualização: há alguns segundos");
        EXPECT_EQ(ultimaMensagem().background, c.falhaNoMeio ? MessageBar::errorColor()
                                               : c.recusa    ? MessageBar::warningColor()
                                                             : MessageBar::successColor());
        // The two notices answer different needs: the banner says that syncing again helps and
        // shows for the failed run, while the refusal notice shows for the order that another run
        // would not mend.
        EXPECT_EQ(bannerVisivel(), c.falhaNoMeio);
        EXPECT_EQ(page->findChild<QWidget *>("recusasAviso")->isVisibleTo(page), c.recusa);
        EXPECT_EQ(page->progressoDialog(), nullptr);
    }
}

// A run whose upload refuses one order and whose confirmation pass finds two orders the ERP
// closed and cancelled before the changes saved here reached it: the run's message counts the three
// records the notice lists after it, and points to them there.
TEST_F(HomeSyncTest, TheRunsMessageCountsTheConfirmationPassesRecordsToo) {
    ErpClientRig rig;
    rig.signIn();
    helper().database()->update("UPDATE lojas SET tenant_cnpj = ?", {ErpClientRig::cnpjDigits()});
    helper().database()->execute("DELETE FROM pedidos");
    const qint64 recusado = pedido(centro, vendedor, "erro_sync", false);
    helper().database()->update(
        "UPDATE pedidos SET codigo = 'PED-1', erro_envio = ?, erro_tipo = 'recusa' WHERE id = ?",
        {"Exception: Erro ao criar pedido na API: Sem limite de crédito.", recusado});
    QList<qint64> encerrados;
    // The pairs hold plain C strings, where == would compare addresses. The status is wrapped in
    // QLatin1String below so that its text decides between the cancelled and the closed reason.
    for (const auto &[codigo, status] : {std::pair{"PED-2", "fechado"}, std::pair{"PED-3", "cancelado"}}) {
        const qint64 id = pedido(centro, vendedor, status, true);
        helper().database()->update("UPDATE pedidos SET codigo = ?, id_ped_venda_hadrel = ?, erro_envio = ?, "
                                    "erro_tipo = 'encerrado_antes_da_alteracao' WHERE id = ?",
                                    {codigo, id + 900,
                                     RegistroRecusado::motivoEncerradoAntesDaAlteracao(
                                         QLatin1String(status) == QLatin1String("cancelado")),
                                     id});
        encerrados << id;
    }
    SyncOperations ops;
    ops.enviarPedidos = [](const SyncStepContext &) {
        SyncCount contagem(0, true, 1);
        contagem.recusas = {{"Pedido PED-1 de Mercado Bom Preço", "Sem limite de crédito."}};
        return contagem;
    };
    // The pass names the orders it found as the notice lists them.
    ops.atualizarPedidosComDadosHadrel = [encerrados](const SyncStepContext &ctx) {
        // Only the list of records is filled in, not the count of refusals. The message can then
        // still speak of one refusal by the server while its total covers the records of both
        // steps.
        SyncCount contagem;
        for (const qint64 id : encerrados)
            contagem.recusas.append(*ctx.db.getRegistroDoPedido(id));
        return contagem;
    };
    fabricaRunner = [&rig, ops, this] {
        return std::make_unique<SyncServiceRunner>(std::make_unique<SyncService>(
            SyncService::Services{helper(), rig.api, rig.auth, rateLimitService, clock, [] { return false; },
                                  [] { return PivraManagedAppUpdateDecision{}; }, ops}));
    };
    preferences.remove(HomePage::kCooldownKey);
    navigator.pop();
    page = abrirHome();
    botao()->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !page->sincronizando(); }, 60000));
    // One order refused by the upload plus two found by the confirmation pass make three. The
    // number in brackets stays at 1 because it belongs to the upload step alone.
    const QString mensagem =
        "Sincronização com recusas. O servidor recusou 1 registro (Envio de pedidos: 1). 3 registros não "
        "foram enviados: os registros e o que fazer com cada um estão no aviso da tela inicial.";
    ASSERT_TRUE(QTest::qWaitFor([&] { return ultimaMensagem().text == mensagem; }, 60000))
        << ultimaMensagem().text.toStdString();
    EXPECT_EQ(page->findChild<QLabel *>("recusasAvisoTitulo")->text(), "3 registros não foram enviados")
        << "the notice counts alike";
    Screenshots::renderLightAndDark(*page->window(), "home-sync-mensagem-conta-a-confirmacao");
}

// Takes one page through the wait for a retry, the update dialog and an incomplete run, and draws
// each in both themes. Every failure starts a cooldown, so the next run needs three logo taps
// first.
TEST_F(HomeSyncTest, RendersInLightAndDark) {
    botao()->click();
    rateLimitService.scheduleAutoRetry([] {}); // as the run plans it
    runs->last().finish(falha(RateLimitException::standard(clock)));
    QWidget *barra = page->findChild<QWidget *>("homeBottomBar");
    const QWidget *sincronizar = page->findChild<QWidget *>("syncButton");
    for (const Screenshots::Rendered &r : Screenshots::renderLightAndDark(*barra, "home-sync-aguardando")) {
        // Waiting for the retry, the button turns to the orange of the secondary colour.
        const QColor fundo = Screenshots::colourAt(r, *barra, *sincronizar, {sincronizar->width() - 12, 8});
        EXPECT_TRUE(fundo.red() > 200 && fundo.green() > 100 && fundo.blue() < 80) << r.dark;
    }
    EXPECT_EQ(segundaLinha(), "Nova tentativa em: 15m 0s");
    // The exact list, in order: nothing else may appear in the bar. The first text is the footer's
    // wording when no synchronisation has been recorded, as the run has only failed.
    EXPECT_THAT(Screenshots::shownTexts(*barra),
                testing::ElementsAre("Nenhuma sincronização realizada", "Aguardando retry automático",
                                     "Nova tentativa em: 15m 0s"));
    // Both lines fit in the button whole, one under the other.
    for (const char *nome : {"syncButtonLabel", "syncButtonSubLabel"}) {
        const QWidget *linha = sincronizar->findChild<QWidget *>(nome);
        // A label lower than its size hint would have its text cut off. geometry() is in the
        // parent's coordinates, so it can be checked directly against the button's own rectangle.
        EXPECT_GE(linha->height(), linha->sizeHint().height()) << nome;
        EXPECT_TRUE(sincronizar->rect().contains(linha->geometry())) << nome;
    }
    // With the wait gone, the cooldown from the same failure blocks the button again, which is why
    // the taps follow.
    syncRateLimit.cancelRetry();

    page->findChild<QToolButton *>("logoButton")->click();
    page->findChild<QToolButton *>("logoButton")->click();
    page->findChild<QToolButton *>("logoButton")->click();
    botao()->click();
    ModalScript dialogo;
    // The drawing is done inside the scripted answer, the one moment when the dialog is open. The
    // close button must be pressed at the end, or finish() would not return.
    dialogo.then<MessageDialog>("atualizacaoDialog", [](MessageDialog *w) {
        for (const Screenshots::Rendered &r : Screenshots::renderLightAndDark(*w, "home-sync-atualizacao"))
            EXPECT_EQ(Screenshots::colourAt(r, *w, *w, {2, 2}).lightness() < 128, r.dark);
        EXPECT_THAT(
            Screenshots::shownTexts(*w),
            testing::ElementsAre("Atualização necessária para sincronizar",
                                 "Atualize o aplicativo para a versão 2.1.0 para continuar sincronizando.",
                                 "Fechar", "Baixar atualização"));
        w->findChild<QPushButton *>("fecharButton")->click();
    });
    runs->last().finish(falha(
        AppUpdateRequiredException("Atualize o aplicativo para a versão 2.1.0 para continuar sincronizando.",
                                   "https://example.com/app.msi")));
    EXPECT_EQ(dialogo.answered(), 1);

    // A run whose downloads stopped early: the notice stays, the message in the warning colour.
    page->findChild<QToolButton *>("logoButton")->click();
    page->findChild<QToolButton *>("logoButton")->click();
    page->findChild<QToolButton *>("logoButton")->click();
    botao()->click();
    runs->last().finish(
        {SyncResult{
             false, SyncService::mensagemNaoConcluida({"Estoque", "Cidades"}), {}, {"Estoque", "Cidades"}},
         nullptr});
    EXPECT_TRUE(bannerVisivel());
    const QWidget *banner = page->findChild<QWidget *>("syncBanner");
    for (const Screenshots::Rendered &r :
         Screenshots::renderLightAndDark(*page->window(), "home-sync-incompleta")) {
        // The notice above the menu is in the warning colours, warm in both looks.
        const QColor aviso = Screenshots::fillOf(r, *page->window(), *banner, 6);
        EXPECT_GT(aviso.red(), aviso.blue()) << r.dark;
    }
    // The whole window holds many other texts, so these two need only be among them, unlike the
    // exact lists used for the bar and the dialog.
    EXPECT_THAT(
        Screenshots::shownTexts(*page->window()),
        testing::IsSupersetOf({"Opa, alguns dados ainda não foram atualizados!",
                               "Sincronização incompleta: Estoque, Cidades. Nova tentativa disponível "
                               "em 5 minutos."}));
}

} // namespace
