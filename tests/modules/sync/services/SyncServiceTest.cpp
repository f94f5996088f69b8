/*
 * Runs the synchronisation service from its entry checks to its result, with the steps replaced by
 * small lambdas and the ERP by a fake server. A test sets up ops, update, refreshAnswer or the
 * fake's routes first, then calls runBlocking(), which builds a new service from them and gives
 * back either the result or the error as text. The checks then read the progress reports, the
 * counters, the log, the completion record and the planned rerun. Tests of background runs call
 * iniciar() instead and wait with the event loop turning, because progress and the end are
 * reported to a receiver object. Whether a run is under way is shared by all service instances, so
 * such a test has to let its run end before it finishes.
 */
#include "modules/sync/services/SyncService.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "providers/AppStateProvider.h"
#include "providers/SyncRateLimitProvider.h"
#include "services/AppUpdateRequiredException.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/PlainError.h"
#include "shared/errors/RateLimitException.h"
#include "support/LogFileCapture.h"
#include "support/erp/ErpClientRig.h"

#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace std::chrono_literals;

namespace {

using Dir = SyncProgressDirection;

// What ended a run, as "Type: text".
QString describe(std::exception_ptr error) {
    // An exception_ptr can only be looked into by throwing it again. It must not be null, so
    // callers with an outcome test o.error first. Handlers are tried from the top, which is why
    // the general one comes last; its "outro: " prefix makes an unexpected type fail the text
    // comparison visibly.
    try {
        std::rethrow_exception(error);
    } catch (const RateLimitException &e) {
        return "RateLimitException: " + e.mensagem();
    } catch (const DrevantReauthRequiredException &e) {
        return "DrevantReauthRequiredException: " + e.message();
    } catch (const AppUpdateRequiredException &e) {
        // Text and download address are joined so that one expected string can check both.
        return "AppUpdateRequiredException: " + e.message() + " | " + e.downloadUrl();
    } catch (const PlainError &e) {
        return "PlainError: " + e.message();
    } catch (const std::exception &e) {
        return QString("outro: ") + e.what();
    }
}

// Without a package the update is still marked as forced but latest stays empty, a combination
// that must not stop a run.
PivraManagedAppUpdateDecision forcedUpdate(bool withPackage) {
    PivraManagedAppUpdateDecision decision;
    decision.forceUpdate = true;
    if (withPackage)
        decision.latest =
            PivraManagedAppUpdatePackage{.version = "2.1.0", .downloadUrl = "https://dl/app.msi"};
    return decision;
}

class SyncServiceTest : public testing::Test {
public:
    // Signing in stores the tokens a run needs to pass its session check; without them it ends
    // with DrevantReauthRequiredException.
    SyncServiceTest() { rig.signIn(); }

    std::unique_ptr<SyncService> makeService() {
        // The callbacks read the fixture's members when they are called, so the service must not
        // outlive the fixture. Tests finish setting ops before they build the service.
        return std::make_unique<SyncService>(
            SyncService::Services{DatabaseHelper::instance(), rig.api, rig.auth, rateLimit, rig.clock,
                                  [this] {
                                      // Counts how often the service asks for a new server
                                      // address. The answer true means the address was updated,
                                      // and the service then checks the connection a second time.
                                      ++refreshCalls;
                                      return refreshAnswer;
                                  },
                                  [this] {
                                      // An empty update plays an update check that fails, which is
                                      // different from a check that finds nothing to install.
                                      if (!update)
                                          throw std::runtime_error("Configure a API do Pivra.");
                                      return *update;
                                  },
                                  ops});
    }

    // A blocking run: its result, or what ended it.
    std::variant<SyncResult, QString> runBlocking(const SyncRunArgs &args = {}) {
        // Starts the list afresh, so progress holds the reports of the latest blocking run only,
        // and a test may run twice and compare each list from its start.
        progress.clear();
        try {
            // The service is a temporary that lives until sincronizar() returns, which is long
            // enough because this call does the whole run before returning.
            return makeService()->sincronizar(args, [this](const SyncProgress &p) { progress.append(p); });
        } catch (...) {
            return describe(std::current_exception());
        }
    }

    std::optional<QDateTime> completa() {
        return DatabaseHelper::instance().getUltimaSincronizacao(SyncControlKeys::sincronizacaoCompleta);
    }
    // The stored retry time stands for a planned rerun: present after a rate limit in a step, gone
    // once the rerun has completed.
    bool retryKeys() const { return rig.preferences.contains(SyncRateLimitService::retryAfterKey()); }

    ErpClientRig rig;
    // The short delay lets a test wait for a real rerun. The text shown to the user does not
    // follow it and still speaks of 15 minutes.
    SyncRateLimitService rateLimit{rig.preferences, rig.clock, 60ms};
    // A step left unset still reports its progress and counts 0, so a test only fills in the steps
    // it is about.
    SyncOperations ops;
    bool refreshAnswer = false;
    int refreshCalls = 0;
    // The default decision lets a run through; a test replaces it with a forced update or empties
    // it to make the check fail.
    std::optional<PivraManagedAppUpdateDecision> update = PivraManagedAppUpdateDecision{};
    QList<SyncProgress> progress;
};

// Each case breaks one condition and states how the run ends. The request counts prove the order:
// a missing configuration ends the run before any health check, while the session and update cases
// have passed exactly one.
TEST_F(SyncServiceTest, GatesRunInOrderWithTheirTexts) {
    const QString semConexao = "PlainError: " + SyncService::mensagemSemConexao();
    const struct {
        const char *name;
        std::function<void(SyncServiceTest &)> setUp;
        QString ended; // empty: the steps ran
        int healthChecks;
        // Calls of the address callback, not token renewals: the case with a refused renewal
        // expects 0 here.
        int refreshes;
    } cases[] = {
        {"sem configuracao",
         [](SyncServiceTest &) {
             // The next case gets its configuration back from pointAtFake() at the top of the
             // loop.
             DatabaseHelper::instance().database()->execute("DELETE FROM config_postgres");
         },
         "PlainError: Drevant nao definido pelo Pivra. Faca login novamente.", 0, 0},
        {"sem conexao, endereco nao atualizado",
         [](SyncServiceTest &t) { t.rig.erp.healthRoute().reply(ScriptedReply::json(500, "{}")); },
         semConexao, 1, 1},
        {"endereco atualizado, segunda verificacao falha",
         [](SyncServiceTest &t) {
             // This reply stands for every health check, so the one made after the address update
             // fails too, giving two checks and one refresh.
             t.rig.erp.healthRoute().reply(ScriptedReply::json(500, "{}"));
             t.refreshAnswer = true;
         },
         semConexao, 2, 1},
        {"endereco atualizado, servidor responde",
         [](SyncServiceTest &t) {
             // Queued for one request only: the first check gets the 500, the second gets the
             // standing 200 set before the case, and the run goes on.
             t.rig.erp.healthRoute().then(ScriptedReply::json(500, "{}"));
             t.refreshAnswer = true;
         },
         "", 2, 1},
        {"verificacao com 429",
         [](SyncServiceTest &t) { t.rig.erp.healthRoute().reply(ScriptedReply::json(429, "{}")); },
         "RateLimitException: " + RateLimitException::standardMessage(), 1, 0},
        {"sem tokens e sem login salvo",
         [](SyncServiceTest &) {
             // With no tokens and no saved login there is nothing to reconnect with, so the run
             // asks for the password again.
             DatabaseHelper::instance().database()->execute("DELETE FROM drevant_tokens");
         },
         "DrevantReauthRequiredException: " + SyncService::mensagemReconexaoFalhou(), 1, 0},
        {"renovacao recusada",
         [](SyncServiceTest &t) {
             // A refusal of the refresh token ends the run. The next case answers the same route
             // with a 500 and the run continues, so not every failed renewal counts as an ended
             // session.
             t.rig.erp.refreshRoute().reply(
                 FakeErpServer::failureReply(401, "REFRESH_TOKEN_EXPIRED", "Refresh token expirado"));
         },
         "DrevantReauthRequiredException: " + SyncService::mensagemSessaoExpirada(), 1, 0},
        {"renovacao com outra falha",
         [](SyncServiceTest &t) {
             t.rig.erp.refreshRoute().reply(FakeErpServer::failureReply(500, "X", "Erro interno"));
         },
         "", 1, 0},
        {"atualizacao obrigatoria", [](SyncServiceTest &t) { t.update = forcedUpdate(true); },
         "AppUpdateRequiredException: O app continua funcionando normalmente. Para sincronizar, é necessário "
         "atualizar para a versão 2.1.0. Baixe e instale a atualização para poder sincronizar. | "
         "https://dl/app.msi",
         1, 0},
        {"obrigatoria sem pacote", [](SyncServiceTest &t) { t.update = forcedUpdate(false); }, "", 1, 0},
        {"verificacao de atualizacao falha", [](SyncServiceTest &t) { t.update.reset(); }, "", 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SyncServiceTest &t = *this;
        // Puts back everything a case may have changed (configuration, tokens, routes, callback
        // answers, counters) before the next one is set up. This has to come before c.setUp(),
        // which would otherwise be undone.
        t.rig.pointAtFake();
        t.rig.signIn();
        t.rig.erp.healthRoute().reply(ScriptedReply::json(200, QJsonObject{{"status", "ok"}}));
        t.rig.erp.refreshRoute().handle(
            [](const LoggedRequest &) { return FakeErpServer::okReply(QJsonObject{}); });
        // Cleared after the setup of the server, so the request counts below belong to this case's
        // run alone.
        t.rig.erp.http().clearLog();
        t.refreshAnswer = false;
        t.refreshCalls = 0;
        t.update = PivraManagedAppUpdateDecision{};
        c.setUp(t);

        const auto outcome = runBlocking();
        if (c.ended.isEmpty())
            EXPECT_TRUE(std::holds_alternative<SyncResult>(outcome))
                << std::get<QString>(outcome).toStdString();
        else
            EXPECT_EQ(std::get_if<QString>(&outcome) ? *std::get_if<QString>(&outcome) : "concluída",
                      c.ended);
        // One check is normal, and a second one follows only an updated address: a 500 with
        // refreshAnswer false gives 1, with true it gives 2.
        EXPECT_EQ(rig.erp.http().requestsTo("/health").size(), c.healthChecks);
        EXPECT_EQ(refreshCalls, c.refreshes);
        // Holds for the 429 case as well: a rate limit met at the health check ends the run
        // without planning a rerun, unlike one met inside a step.
        EXPECT_FALSE(retryKeys());
        // Without a configuration the run must not contact the server at all, not even to renew
        // tokens.
        if (c.healthChecks == 0) {
            EXPECT_TRUE(rig.erp.requests().isEmpty());
        }
    }
}

TEST_F(SyncServiceTest, ReportsEveryStepInOrder) {
    QList<SyncProgress> expected;
    const QStringList labels{"Sincronizando usuários...",
                             "Sincronizando vendedores...",
                             "Sincronizando lojas...",
                             "Enviando novos clientes e alterações...",
                             "Sincronizando clientes...",
                             "Enviando endereços de clientes...",
                             "Enviando e-mails de clientes...",
                             "Enviando telefones de clientes...",
                             "Sincronizando produtos...",
                             "Sincronizando fotos de produtos...",
                             "Sincronizando embalagens de produtos...",
                             "Sincronizando formas de pagamento...",
                             "Sincronizando condições de pagamento...",
                             "Sincronizando tabelas de preço...",
                             "Sincronizando preços de produtos nas tabelas...",
                             "Sincronizando estoque...",
                             "Sincronizando vínculos cliente-loja...",
                             "Sincronizando cidades...",
                             "Sincronizando tipos de endereço...",
                             "Sincronizando tipos de telefone..."};
    // Step numbers as reported, counted from 1, so the loop below compares them with i + 1: 17 is
    // the client and store links, at index 16.
    const QList<int> uploads{4, 6, 7, 8, 17};
    // The 20 labels fill steps 1 to 20 of 22. The orders' step and the client batch are added by
    // hand because the orders' step reports several times under one number.
    for (int i = 0; i < labels.size(); ++i)
        expected.append({labels[i], i + 1, 22, uploads.contains(i + 1) ? Dir::upload : Dir::download});
    const QString pedidos = "Sincronizando pedidos...";
    const SyncProgress batch{"Sincronizando dados completos de clientes (batch)...", 22, 22, Dir::download};

    bool confirmed = false;
    // Becomes true only if this part is called and sees the run's person id, which proves both
    // that it ran and that the arguments reached it.
    ops.atualizarPedidosComDadosHadrel = [&](const SyncStepContext &c) {
        confirmed = c.args.idPessoa == 7;
        return SyncCount{};
    };

    const auto without = runBlocking({});
    ASSERT_TRUE(std::holds_alternative<SyncResult>(without));
    // Without a person the orders' step reports three times, one download and two uploads, which
    // makes 24 reports in all.
    EXPECT_EQ(progress, (expected + QList<SyncProgress>{{pedidos, 21, 22, Dir::download},
                                                        {pedidos, 21, 22, Dir::upload},
                                                        {pedidos, 21, 22, Dir::upload},
                                                        batch}));
    EXPECT_FALSE(confirmed);

    runBlocking({.idPessoa = 7});
    // With a person id the fourth part adds a download between the two uploads, so the run makes
    // 25 reports. The rerun test further down relies on this number.
    EXPECT_EQ(progress, (expected + QList<SyncProgress>{{pedidos, 21, 22, Dir::download},
                                                        {pedidos, 21, 22, Dir::upload},
                                                        {pedidos, 21, 22, Dir::download},
                                                        {pedidos, 21, 22, Dir::upload},
                                                        batch}));
    EXPECT_TRUE(confirmed);
}

// The steps return different numbers so that a counter filled from the wrong step shows up in the
// checks.
TEST_F(SyncServiceTest, CountersComeInTableOrderWithTheirRules) {
    ops.sincronizarUsuarios = [](const SyncStepContext &) { return 1; };
    ops.enviarNovosClientes = [](const SyncStepContext &) { return 2; };
    ops.enviarAlteracoesClientes = [](const SyncStepContext &) { return 3; };
    // The first value is the count received, the set holds the ids of changed clients, which the
    // last step needs.
    ops.sincronizarClientes = [](const SyncStepContext &) { return SyncClientesRecebidos{5, {41, 42}}; };
    // The pair is sent, then received; the check on clientesLojasRecebidos expects the second
    // value, 7.
    ops.sincronizarClientesLojas = [](const SyncStepContext &) { return std::pair{6, 7}; };
    ops.sincronizarPedidos = [](const SyncStepContext &) { return 8; };
    ops.enviarPedidos = [](const SyncStepContext &) { return 9; };
    QSet<qint64> modificados;
    // The ids are copied out so that the test can compare them with those the clients' step
    // returned.
    ops.sincronizarDadosCompletos = [&](const SyncStepContext &, const QSet<qint64> &ids) {
        modificados = ids;
        // The keys here are shorter than the counters they end up in: "fotos" is shown as
        // fotosClientes. The missing key has to appear as 0.
        return SyncDadosCompletosRecebidos{{{"fotos", 11}, {"tabelasPreco", 12}}}; // no "responsaveis"
    };

    const auto outcome = runBlocking();
    ASSERT_TRUE(std::holds_alternative<SyncResult>(outcome));
    const SyncResult &result = std::get<SyncResult>(outcome);
    EXPECT_TRUE(result.sucesso);
    EXPECT_EQ(result.mensagem, "Sincronização concluída");
    // Order matters as well as content, and counters of steps that did nothing are listed too.
    EXPECT_EQ(result.detalhes.keys(), (QStringList{"usuarios",
                                                   "vendedores",
                                                   "lojas",
                                                   "clientesEnviados",
                                                   "clientesRecebidos",
                                                   "clientes",
                                                   "enderecosEnviados",
                                                   "emailsEnviados",
                                                   "telefonesEnviados",
                                                   "produtos",
                                                   "fotosProdutos",
                                                   "produtosEmbalagens",
                                                   "formasPagamento",
                                                   "condicoesPagamento",
                                                   "tabelasPreco",
                                                   "produtosTabelasPreco",
                                                   "estoque",
                                                   "clientesLojasEnviados",
                                                   "clientesLojasRecebidos",
                                                   "cidades",
                                                   "tiposEndereco",
                                                   "tiposTelefone",
                                                   "pedidosRecebidos",
                                                   "pedidosEnviados",
                                                   "pedidos",
                                                   "cancelamentosEnviados",
                                                   "fotosClientes",
                                                   "enderecosClientes",
                                                   "telefonesClientes",
                                                   "emailsClientes",
                                                   "responsaveisClientes",
                                                   "formasPagamentoAutorizadas",
                                                   "condicoesPagamentoAutorizadas",
                                                   "tabelasPrecoAutorizadas"}));
    const SyncCounters &d = result.detalhes;
    EXPECT_EQ(d.value("usuarios"), 1);
    // Two operations feed this one counter: 2 new clients plus 3 changed ones make 5.
    EXPECT_EQ(d.value("clientesEnviados"), 5);
    EXPECT_EQ(d.value("clientesRecebidos"), 5);
    // A total of both directions: 5 sent and 5 received make 10. The orders follow the same rule,
    // 8 received and 9 sent giving 17.
    EXPECT_EQ(d.value("clientes"), 10);
    EXPECT_EQ(d.value("clientesLojasRecebidos"), 7);
    EXPECT_EQ(d.value("pedidos"), 17);
    EXPECT_EQ(d.value("fotosClientes"), 11);
    EXPECT_EQ(d.value("responsaveisClientes"), 0);
    // A lookup of a missing key could also give 0, so presence is checked separately.
    EXPECT_TRUE(d.contains("responsaveisClientes"));
    EXPECT_EQ(modificados, (QSet<qint64>{41, 42}));
    // The completion carries the time of the rig's clock, which makes an exact comparison
    // possible.
    EXPECT_EQ(completa(), rig.clock.now());
}

TEST_F(SyncServiceTest, StepsThatStoppedEarlyAreNamedAndTheRunIsNotCompleted) {
    // An old completion record would hide that this run writes none.
    DatabaseHelper::instance().database()->execute("DELETE FROM sync_control");
    LogFileCapture log;
    ops.sincronizarUsuarios = [](const SyncStepContext &) { return 1; };
    // Three ways for a step to say it stopped early: the completo flag here, the second value of
    // SyncCount in the stock step, and a number of pending items in the last step.
    ops.sincronizarClientes = [](const SyncStepContext &) {
        return SyncClientesRecebidos{.count = 2, .completo = false};
    };
    ops.sincronizarEstoque = [](const SyncStepContext &) { return SyncCount{3, false}; };
    ops.sincronizarDadosCompletos = [](const SyncStepContext &, const QSet<qint64> &) {
        return SyncDadosCompletosRecebidos{.contadores = {{"fotos", 4}}, .pendentes = 1};
    };

    const auto outcome = runBlocking();
    ASSERT_TRUE(std::holds_alternative<SyncResult>(outcome));
    const SyncResult &result = std::get<SyncResult>(outcome);
    EXPECT_FALSE(result.sucesso);
    EXPECT_EQ(result.mensagem, "Sincronização incompleta: Clientes, Estoque, Dados completos de clientes.");
    // The names follow the order of the steps, and the users' step, which finished, is not among
    // them.
    EXPECT_EQ(result.incompletos, (QStringList{"Clientes", "Estoque", "Dados completos de clientes"}));
    // What a step received before it stopped is still counted.
    EXPECT_EQ(result.detalhes.value("estoque"), 3);
    EXPECT_EQ(result.detalhes.value("fotosClientes"), 4);
    EXPECT_FALSE(completa());

    // One line per step with its counts, and the run's end; never a token.
    const QStringList lines = log.finish();
    // One line for each of the 22 steps, although the orders' step reports its progress several
    // times.
    EXPECT_EQ(lines.filter("[SYNC] Etapa ").size(), 22) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("[SYNC] Etapa 16/22 Estoque incompleta: estoque=3 (").size(), 1);
    EXPECT_EQ(lines.filter("[SYNC] Etapa 1/22 Usuários: usuarios=1 (").size(), 1);
    EXPECT_TRUE(lines.last().contains(result.mensagem)) << lines.last().toStdString();
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains("access-0") || line.contains("refresh-0")) << line.toStdString();

    // Every step complete: the usual text, and the completion is recorded.
    ops = {};
    // The same test goes on with all steps unset, so the missing completion above came from the
    // steps that stopped and not from the setup.
    const auto clean = runBlocking();
    ASSERT_TRUE(std::holds_alternative<SyncResult>(clean));
    EXPECT_TRUE(std::get<SyncResult>(clean).sucesso);
    EXPECT_EQ(std::get<SyncResult>(clean).mensagem, "Sincronização concluída");
    EXPECT_EQ(completa(), rig.clock.now());
}

// Refused records make a run no clean one, counted by part, but only a step that stopped early
// keeps it from completing: a run whose every step reached its end records its completion.
TEST_F(SyncServiceTest,
       RecordsTheServerRefusedAreCountedByPartAndOnlyAStepStoppedEarlyLeavesTheRunIncomplete) {
    const struct {
        const char *nome;
        std::function<void(SyncOperations &)> preparar;
        QString mensagem;
        QStringList incompletos;
        // Pairs of part and number refused, in the order of the steps; the message lists them the
        // same way.
        QList<std::pair<QString, int>> recusados;
        QString linha; // the step's line in the log, as a warning
    } cases[] = {
        {"one refused by a step's count",
         [](SyncOperations &o) {
             // The three values are the count, whether the step reached its end, and the number
             // refused. The step finished, so the run is still recorded as completed.
             o.enviarNovosClientes = [](const SyncStepContext &) { return SyncCount(2, true, 1); };
         },
         "Sincronização com recusas. O servidor recusou 1 registro (Envio de clientes: 1).",
         {},
         {{"Envio de clientes", 1}},
         "⚠️ [SYNC] Etapa 4/22 Envio de clientes: clientesEnviados=2, recusados=1 ("},
        {"the two operations of one step add up, parts of the orders' step are named apart",
         [](SyncOperations &o) {
             // Both operations belong to step 4, so 1 and 2 refused are shown as "Envio de
             // clientes: 3". With the one refused order the message reaches its total of 4.
             o.enviarNovosClientes = [](const SyncStepContext &) { return SyncCount(0, true, 1); };
             o.enviarAlteracoesClientes = [](const SyncStepContext &) { return SyncCount(0, true, 2); };
             o.enviarPedidos = [](const SyncStepContext &) { return SyncCount(1, true, 1); };
             o.enviarCancelamentos = [](const SyncStepContext &c) {
                 // A part can mark itself incomplete through the context and still return a plain
                 // count. Only this part is named in the message, while the log line marks the
                 // whole orders' step.
                 c.marcarIncompleto();
                 return 0;
             };
         },
         "Sincronização incompleta: Cancelamentos de pedidos. O servidor recusou 4 registros (Envio de "
         "clientes: 3, Envio de pedidos: 1).",
         {"Cancelamentos de pedidos"},
         {{"Envio de clientes", 3}, {"Envio de pedidos", 1}},
         "⚠️ [SYNC] Etapa 21/22 Pedidos incompleta: pedidosRecebidos=0, pedidosEnviados=1, pedidos=1, "
         "cancelamentosEnviados=0, recusados=1 ("},
        {"refusals told by the context, beside a download that stopped early",
         [](SyncOperations &o) {
             o.sincronizarEstoque = [](const SyncStepContext &) { return SyncCount(3, false); };
             o.sincronizarClientesLojas = [](const SyncStepContext &c) {
                 // The pair returned has no place for refusals, so the step reports them through
                 // the context.
                 c.registrarRecusados(2);
                 return std::pair{0, 5};
             };
         },
         "Sincronização incompleta: Estoque. O servidor recusou 2 registros (Vínculos cliente-loja: 2).",
         {"Estoque"},
         {{"Vínculos cliente-loja", 2}},
         "⚠️ [SYNC] Etapa 17/22 Vínculos cliente-loja: clientesLojasEnviados=0, "
         "clientesLojasRecebidos=5, "
         "recusados=2 ("},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        DatabaseHelper::instance().database()->execute("DELETE FROM sync_control");
        ops = {};
        c.preparar(ops);
        LogFileCapture log;
        // The person id makes all four parts of the orders' step run.
        const auto outcome = runBlocking({.idPessoa = 501});
        ASSERT_TRUE(std::holds_alternative<SyncResult>(outcome));
        const SyncResult &result = std::get<SyncResult>(outcome);
        // False in every case, even the first, whose completion is recorded: success means neither
        // refusals nor steps stopped early.
        EXPECT_FALSE(result.sucesso);
        EXPECT_EQ(result.mensagem, c.mensagem);
        EXPECT_EQ(result.incompletos, c.incompletos);
        EXPECT_EQ(result.recusados, c.recusados);
        // With an empty list of incomplete parts the completion carries the clock's time;
        // otherwise there must be none.
        EXPECT_EQ(completa(), c.incompletos.isEmpty() ? std::optional(rig.clock.now()) : std::nullopt);
        const QStringList lines = log.finish();
        // The expected text stops at the opening bracket, so what follows the counts in the log
        // line is left unchecked.
        EXPECT_EQ(lines.filter(c.linha).size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.last().contains(result.mensagem)) << lines.last().toStdString();
    }
}

// The step before the failing one and the step after it both note their names, which shows where
// the run stopped.
TEST_F(SyncServiceTest, ARateLimitInAStepPlansTheRerunAndEndsTheRun) {
    QStringList ran;
    ops.sincronizarCondicoesPagamento = [&](const SyncStepContext &) {
        ran << "condicoes";
        return 1;
    };
    // The return type is written out because a body that only throws would otherwise be deduced as
    // void and not give a count.
    ops.sincronizarTabelasPreco = [&](const SyncStepContext &c) -> int {
        ran << "tabelas";
        throw RateLimitException::standard(c.clock);
    };
    ops.sincronizarProdutosTabelasPreco = [&](const SyncStepContext &) {
        ran << "precos";
        return 1;
    };
    const auto outcome = runBlocking();
    EXPECT_EQ(std::get<QString>(outcome), "RateLimitException: Muitas requisições. A sincronização será "
                                          "retomada automaticamente em 15 minutos.");
    EXPECT_EQ(ran, (QStringList{"condicoes", "tabelas"}));
    // Price tables are step 14; its progress is reported before the step runs, so it is the last
    // report even though the step failed.
    EXPECT_EQ(progress.last().step, 14);
    // Planned from the rig's clock plus the fixture's 60 ms delay, stored in milliseconds since
    // the epoch.
    EXPECT_EQ(rig.preferences.getInt(SyncRateLimitService::retryAfterKey()),
              rig.clock.now().addMSecs(60).toMSecsSinceEpoch());
    EXPECT_TRUE(rateLimit.hasPendingRerun());
    EXPECT_EQ(completa(), std::nullopt);
    // Takes back the planned rerun so that it cannot start after the test's local variables are
    // gone.
    rateLimit.cancelScheduledRetry();
}

// An error that is not a rate limit passes through with its own text, plans no rerun and records
// no completion.
TEST_F(SyncServiceTest, OtherStepErrorsEndTheRunUnchanged) {
    ops.sincronizarProdutos = [](const SyncStepContext &) -> int {
        throw PlainError("Erro na requisição: 500");
    };
    EXPECT_EQ(std::get<QString>(runBlocking()), "PlainError: Erro na requisição: 500");
    EXPECT_FALSE(retryKeys());
    EXPECT_EQ(completa(), std::nullopt);
}

// A run on a worker whose price-table step meets a rate limit the first time only.
class SyncServiceRetryTest : public SyncServiceTest {
public:
    SyncServiceRetryTest() {
        // Each attempt stores its arguments, and the size of that list decides the outcome: the
        // first call throws, the second returns 0. Clearing calls therefore makes the next run
        // meet the rate limit again.
        ops.sincronizarTabelasPreco = [this](const SyncStepContext &c) -> int {
            calls.append(c.args);
            if (calls.size() == 1)
                throw RateLimitException::standard(c.clock);
            return 0;
        };
        // Built here, once the step is in place, and kept as a member because the rerun happens
        // after start() has returned.
        service = makeService();
    }

    void start(QObject *receiver, const SyncRunArgs &args = {.idPessoa = 7, .nomeUsuario = "Ana"}) {
        // A refused start fails the test here. The end of the run is noted as text, with
        // "concluída" standing for a run without an error.
        ASSERT_TRUE(service->iniciar(
            args, receiver, [this](const SyncProgress &p) { progress.append(p); },
            [this](const SyncOutcome &o) { ended.append(o.error ? describe(o.error) : "concluída"); }));
    }
    // The state is asked of the class and not of one instance, so runs started by any service
    // count.
    bool idle() const { return !SyncService::emAndamento(); }

    std::unique_ptr<SyncService> service;
    QList<SyncRunArgs> calls;
    QStringList ended;
};

TEST_F(SyncServiceRetryTest, TheRerunRepeatsTheRunForTheSameReceiver) {
    QObject receiver;
    start(&receiver);
    // The wait keeps the event loop turning, which the callbacks to the receiver and the planned
    // rerun need.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty(); }, 60000));
    EXPECT_TRUE(ended.first().startsWith("RateLimitException: Muitas requisições. A sincronização"));
    // The first run stopped in step 14, after one report for each step up to it.
    EXPECT_EQ(progress.size(), 14);

    // The rerun reports to the same receiver; its end is only logged.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return calls.size() == 2 && idle() && progress.size() == 14 + 25; }, 60000));
    // The rerun keeps the person and the user name of the first run, but must not ask for planned
    // reruns to be cancelled.
    EXPECT_FALSE(calls[1].cancelarRetry);
    EXPECT_EQ(calls[1].idPessoa, 7);
    EXPECT_EQ(calls[1].nomeUsuario, "Ana");
    // Still the one entry from the first run, so the receiver is not told about the end of the
    // rerun.
    EXPECT_EQ(ended.size(), 1);
    EXPECT_FALSE(retryKeys());
    EXPECT_EQ(completa(), rig.clock.now());
}

// Each case does one thing between the end of the first run and its planned rerun, then checks
// that the rerun never comes.
TEST_F(SyncServiceRetryTest, NoRerunAfterAManualRunAReceiverGoneOrALogout) {
    const struct {
        const char *name;
        std::function<void(SyncServiceRetryTest &, std::unique_ptr<QObject> &)> after;
    } cases[] = {
        {"execucao manual", [](SyncServiceRetryTest &t, std::unique_ptr<QObject> &) { t.runBlocking(); }},
        {"tela fechada",
         [](SyncServiceRetryTest &, std::unique_ptr<QObject> &receiver) { receiver.reset(); }},
        {"logout",
         [](SyncServiceRetryTest &t, std::unique_ptr<QObject> &) {
             // Both objects live only inside this lambda, so the rerun has to be cancelled during
             // the last call, which takes the user away again. The user is set first so that there
             // is a login to end.
             AppStateProvider appState{t.rig.preferences, DatabaseHelper::instance(), t.rig.clock};
             SyncRateLimitProvider provider{t.rateLimit, t.rig.preferences};
             provider.cancelarAoSair(appState);
             appState.setUsuarioLogado(Usuario{
                 .nome = "Ana", .usuario = "ana", .senhaHash = "x", .dataCriacao = {}, .ativo = true});
             appState.setUsuarioLogado(std::nullopt);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Empty again, so the first run of this case is rate limited like the one before.
        calls.clear();
        ended.clear();
        // Held by pointer so that a case can destroy it while the rerun is still planned.
        auto receiver = std::make_unique<QObject>();
        start(receiver.get());
        // Waits for idle as well as for the end, because a manual run started while the first is
        // still under way would be refused.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty() && idle(); }, 60000));
        c.after(*this, receiver);
        // Taken after the case's action, since the manual run calls the step once more: 2 calls
        // there, 1 in the other cases.
        const qsizetype before = calls.size();
        // More than three times the 60 ms delay, so a rerun that was still planned would have
        // started by now.
        QTest::qWait(200);
        EXPECT_TRUE(idle());
        EXPECT_EQ(calls.size(), before);
        EXPECT_FALSE(rateLimit.hasPendingRerun());
    }
}

TEST_F(SyncServiceTest, ASecondStartIsRefusedWhileARunIsUnderWay) {
    // Holds the first step until the test lets it go, so the run is certainly under way during the
    // checks in between.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Set by the step and read by the waiting test, which may be on different threads, hence
    // atomic.
    std::atomic_bool entered{false};
    ops.sincronizarUsuarios = [&](const SyncStepContext &) {
        entered = true;
        released.wait();
        return 0;
    };
    auto service = makeService();
    QObject receiver;
    QStringList ended;
    ASSERT_TRUE(service->iniciar({}, &receiver, {}, [&](const SyncOutcome &o) {
        ended.append(o.error ? describe(o.error) : "concluída");
    }));
    // Starting is not enough: the second attempt is made only once the first step has been
    // entered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return entered.load(); }, 60000));

    EXPECT_FALSE(service->iniciar({}, &receiver, {}, {}));
    // runBlocking() builds another service, so the refusal also holds between instances; a
    // blocking run gets an error where iniciar() returns false.
    EXPECT_EQ(std::get<QString>(runBlocking()), "PlainError: " + SyncService::mensagemEmAndamento());

    // From here the step can return. The end is awaited before the test finishes, because the step
    // and the end callback refer to its local variables.
    release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty(); }, 60000));
    // The refused attempts left the first run untouched: it ends once, without an error.
    EXPECT_EQ(ended, QStringList{"concluída"});
}

} // namespace
