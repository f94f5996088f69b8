// The home screen over whole runs against the fake ERP when an order only waits for the ERP to
// take it in: information, not a problem.

#include "screens/HomePage.h"

#include "database/modules/DatabaseSyncControl.h"
#include "modules/sync/services/SyncService.h"
#include "modules/sync/services/SyncServiceRunner.h"
#include "screens/HomePageFixture.h"
#include "services/PivraManagedAppUpdateService.h"
#include "support/QtTestPrinters.h"
#include "support/Screenshots.h"
#include "support/sync/SyncUploadsRun.h"
#include "utils/DataHoraRelativa.h"
#include "widgets/MessageBar.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <optional>

namespace {

// The upload steps' fake ERP and the order test set, in a database of their own.
class Subida : public uploadsrun::SyncUploadsRun {
    void TestBody() override {}
};

class HomeEsperaErpTest : public HomeSyncFixture {
public:
    QString ultimaAtualizacao() const {
        return page->findChild<QLabel *>("ultimaSincronizacaoLabel")->text();
    }
    bool visivel(const char *nome) const { return page->findChild<QWidget *>(nome)->isVisibleTo(page); }
};

// An ERP that takes orders in by hand: the first run sends the order, which the server keeps
// pending; the next runs find it so and say it waits for the ERP. A run that leaves nothing else
// open is complete, however long the office takes: each records its completion, the home screen's
// "Última atualização" moves, and the wait shows in its calm notice, not as a problem. Taken in by
// the ERP, the next run confirms the order and nothing waits.
TEST_F(HomeEsperaErpTest, AnOrderWaitingForTheErpLeavesEveryRunCompleteAndTheLastUpdateMoves) {
    navigator.pop(); // the fixture's screen, over the database the set below replaces
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Subida subida;
    subida.pedidos.setAutoConfirm(false); // the ERP takes orders in by hand
    const qint64 id = subida.seed.pedidoFinalizado(QStringLiteral("MAO1"), clock.now());
    subida.rig.clock.setNow(clock.now());
    using O = SyncOperations;
    const SyncOperations ops =
        syncOnly(&O::enviarNovosClientes, &O::enviarAlteracoesClientes, &O::enviarEnderecosPendentes,
                 &O::enviarEmailsPendentes, &O::enviarTelefonesPendentes, &O::sincronizarClientesLojas,
                 &O::enviarPedidos, &O::enviarCancelamentos);
    fabricaRunner = [&subida, ops, this] {
        return std::make_unique<SyncServiceRunner>(std::make_unique<SyncService>(SyncService::Services{
            helper(), subida.rig.api, subida.rig.auth, rateLimitService, subida.rig.clock,
            [] { return false; }, [] { return PivraManagedAppUpdateDecision{}; }, ops}));
    };
    consulta = [](qint64) { return Resposta{filiais(R"([{"codigo": 2}])"), false}; };
    login(OrderSeed::kPessoaVendedor);
    page = abrirHome();
    ASSERT_EQ(page->lojaSelecionada()->id, subida.seed.loja);

    const QString espera =
        "Sincronização concluída. Um pedido aguarda a entrada no ERP: nada a corrigir e nada "
        "a reenviar.";
    const struct {
        const char *nome;
        std::function<void()> antes;
        QString mensagem;            // empty: the first run's, which only begins so
        std::optional<bool> aguarda; // the order waits for the ERP after the run (none: not asked)
    } runs[] = {
        {"send", [] {}, {}, std::nullopt},
        {"found waiting", [] {}, espera, true},
        {"still waiting", [] {}, espera, true},
        {"taken in",
         [&] {
             subida.pedidos.confirm(subida.pedidos.recordsWithCode("MAO1").first().value("id").toInteger());
         },
         "Sincronização concluída", false},
    };
    for (const auto &r : runs) {
        SCOPED_TRACE(r.nome);
        // Ten minutes later: the cooldown is over and the last update reads so.
        clock.advanceSecs(600);
        subida.rig.clock.advanceSecs(600);
        page->tickCooldownManual();
        page->carregarUltimaSincronizacao();
        const QString antes = ultimaAtualizacao();
        r.antes();
        MessageBar::clearHistory();
        botao()->click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->sincronizando(); }, 60000));
        // The screen reads the records again after the run (an earlier read may end first).
        if (r.aguarda) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return visivel("esperasAviso") == *r.aguarda; }, 60000));
        }

        if (r.mensagem.isEmpty())
            EXPECT_TRUE(ultimaMensagem().text.startsWith("Sincronização concluída"))
                << ultimaMensagem().text.toStdString();
        else
            EXPECT_EQ(ultimaMensagem().text, r.mensagem);
        EXPECT_EQ(ultimaMensagem().background, MessageBar::successColor());
        EXPECT_EQ(helper().getUltimaSincronizacao(SyncControlKeys::sincronizacaoCompleta),
                  subida.rig.clock.now())
            << "the completion recorded at each run";
        EXPECT_EQ(ultimaAtualizacao(),
                  "Última atualização: " + DataHoraRelativa::formatarDataHora(clock.now(), clock.now()));
        EXPECT_NE(ultimaAtualizacao(), antes) << "the last update moves";
        EXPECT_FALSE(bannerVisivel());
        EXPECT_FALSE(visivel("recusasAviso")) << "nothing to correct";
        if (r.aguarda == true) {
            EXPECT_EQ(page->findChild<QLabel *>("esperasAvisoTitulo")->text(),
                      "Um pedido aguarda a entrada no ERP");
            Screenshots::renderLightAndDark(*page->window(), "home-espera-erp");
        }
    }
    EXPECT_TRUE(helper().getPedido(id)->sincronizado);
    navigator.pop(); // its runner holds the fake ERP's client, which goes with this test
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
