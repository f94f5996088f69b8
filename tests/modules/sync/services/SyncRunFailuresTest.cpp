// Whole synchronisation runs (catalogue, then the orders' step) against a server that fails in
// the middle: what the run ends with, whether it records a completion, what the seller's orders
// hold afterwards and what the next run sends.

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "modules/sync/services/SyncService.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpCatalogo.h"
#include "support/erp/FakeErpPedidos.h"
#include "support/order/OrderSeed.h"
#include "support/sync/SyncRunOutcome.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Fault = FakeErpPagedList::Fault;

// The part of the orders' step behind atualizarPedidosComDadosHadrel runs only when the run has a
// person id, so rodar() passes this one.
constexpr qint64 kPessoa = OrderSeed::kPessoaVendedor;

class SyncRunFailuresTest : public testing::Test {
public:
    SyncRunFailuresTest() {
        seed.prepararPedidos();
        sql("UPDATE lojas SET tenant_cnpj = ? WHERE id = ?", {ErpClientRig::cnpjDigits(), seed.loja});
        sql("UPDATE clientes SET id_pessoa = 7001 WHERE id = ?", {seed.cliente1});
        sql("UPDATE produtos SET id_produto_hadrel = 900 WHERE id = ?", {seed.produtoUnidade});
        sql("UPDATE produtos SET id_produto_hadrel = 901 WHERE id = ?", {seed.produtoCaixa});
        // Completion records are cleared so that completa() can only answer for runs made by the
        // test itself.
        sql("DELETE FROM sync_control");
        rig.signIn();
        fakeerp::serveEmbalagens(rig.erp, {embalagem("A100", 1), embalagem("B200", 2)});
        fakeerp::serveEstoque(rig.erp, {estoque("A100", 1), estoque("B200", 2)});
    }

    void sql(const QString &statement, const QVariantList &values = {}) {
        db.database()->update(statement, values);
    }
    static QJsonObject embalagem(const QString &codigo, int i) {
        return QJsonObject{{"codProduto", codigo},
                           {"codBarra", QStringLiteral("1789%1").arg(i)},
                           {"embalagem", 6},
                           {"precoPacote", 30}};
    }
    static QJsonObject estoque(const QString &codigo, int i) {
        return QJsonObject{{"id", i}, {"codProduto", codigo}, {"codFilial", 2}, {"saldoAtual", 10}};
    }
    // Adds an order in state "finalizado", the state it must keep when a run ends before trying
    // it, and returns its local row id.
    qint64 finalizado(const QString &codigo) { return seed.pedidoFinalizado(codigo, rig.clock.now()); }
    // Packagings and stock, then the four parts of the orders' step.
    SyncResult rodar() {
        using O = SyncOperations;
        const SyncOperations ops =
            syncOnly(&O::sincronizarProdutosEmbalagens, &O::sincronizarEstoque, &O::sincronizarPedidos,
                     &O::enviarPedidos, &O::atualizarPedidosComDadosHadrel, &O::enviarCancelamentos);
        return syncRunResult(rig, rateLimit, ops,
                             {.idPessoa = kPessoa, .nomeUsuario = QStringLiteral("ana")});
    }
    bool completa() { return db.getUltimaSincronizacao(SyncControlKeys::sincronizacaoCompleta).has_value(); }
    // Only for ids that exist, since the optional is dereferenced directly. The row is read again
    // on each call, so a check after a run sees the new state.
    Pedido row(qint64 id) { return *db.getPedido(id); }
    // Counts the POSTs logged since the last clearLog(), so a test clears the log just before the
    // run it wants to measure.
    int creates() {
        int n = 0;
        for (const LoggedRequest &r : rig.erp.appRequests("pedidos"))
            n += r.method == "POST";
        return n;
    }

    OrderSeed seed;
    // Declared before server and rateLimit, which are built from parts of it; members are
    // initialised in this order.
    ErpClientRig rig;
    FakeErpPedidos server{rig.erp};
    SyncRateLimitService rateLimit{rig.preferences, rig.clock};
    DatabaseHelper &db = DatabaseHelper::instance();
};

TEST_F(SyncRunFailuresTest, ASessionThatEndsMidRunEndsItAndTheNextRunSendsWhatWasLeft) {
    // Where the session ends: at the packagings' page, right after the first order's create
    // (its read-back refused), and after that read-back (the other order's look-up refused).
    const struct {
        const char *name;
        std::function<void(SyncRunFailuresTest &)> arm;
        int enviados;
        const char *statusEnviado; // of the order sent before the end
    } cases[] = {
        {"at the first download", [](SyncRunFailuresTest &t) { t.rig.erp.expireSessionAfter(0); }, 0, ""},
        {"before the read-back of a create",
         [](SyncRunFailuresTest &t) {
             // The number is how many more requests are answered. With 0 set while the create is
             // handled, the read-back is refused and the order stays "enviado"; the next case sets
             // 1, so the read-back passes and the order becomes "sincronizado".
             t.server.onCreate([&t](const LoggedRequest &) { t.rig.erp.expireSessionAfter(0); });
         },
         1, "enviado"},
        {"before the next order",
         [](SyncRunFailuresTest &t) {
             t.server.onCreate([&t](const LoggedRequest &) { t.rig.erp.expireSessionAfter(1); });
         },
         1, "sincronizado"},
    };
    int caso = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The case before ended with a complete run, whose record would make the first completa()
        // check below fail.
        sql("DELETE FROM sync_control");
        ++caso;
        // New codes for each case, A1 and B1, then A2 and B2, because the fake server keeps the
        // orders of earlier cases.
        const QStringList codigos{QStringLiteral("A%1").arg(caso), QStringLiteral("B%1").arg(caso)};
        const QList<qint64> pedidos{finalizado(codigos[0]), finalizado(codigos[1])};
        rig.erp.http().clearLog();
        c.arm(*this);

        EXPECT_THROW(rodar(), DrevantReauthRequiredException);
        // Takes the hook away; left in place, it would end the session again at the next run's
        // first create.
        server.onCreate({});
        EXPECT_FALSE(completa());
        // An order sent before the end is stored as sent; one never tried keeps its state. No
        // order gets an error text.
        int enviados = 0;
        for (int i = 0; i < 2; ++i) {
            // Which of the two orders goes first is not assumed: the server's records tell which
            // one was sent, and the expected state follows from that.
            const bool noServidor = !server.recordsWithCode(codigos[i]).isEmpty();
            enviados += noServidor;
            EXPECT_EQ(row(pedidos[i]).status, noServidor ? c.statusEnviado : "finalizado");
            EXPECT_FALSE(row(pedidos[i]).erroEnvio.has_value())
                << row(pedidos[i]).erroEnvio.value_or("").toStdString();
        }
        EXPECT_EQ(enviados, c.enviados);

        // After the password: the next run sends what was left, each order once.
        rig.erp.http().clearLog();
        rig.signIn(QStringLiteral("access-%1").arg(caso), QStringLiteral("refresh-%1x").arg(caso));
        const SyncResult r = rodar();
        EXPECT_EQ(r.mensagem, "Sincronização concluída");
        EXPECT_TRUE(completa());
        // The log was cleared before this run, so only its own creates count: 2 in the first case,
        // 1 in the others. Creating an order left as "enviado" a second time would raise that 1 to
        // 2.
        EXPECT_EQ(creates(), 2 - c.enviados);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(server.recordsWithCode(codigos[i]).size(), 1);
            EXPECT_EQ(row(pedidos[i]).status, "sincronizado");
        }
    }
}

TEST_F(SyncRunFailuresTest, AnOddValueInOnePackagingNeverHoldsBackTheOrders) {
    // B200's price arrives as the array [1] instead of a number, while A100 beside it stays
    // ordinary.
    fakeerp::serveEmbalagens(
        rig.erp,
        {embalagem("A100", 1), fakeerp::withField(embalagem("B200", 2), "precoPacote", QJsonArray{1})});
    const qint64 pedido = finalizado("P1");

    const SyncResult r = rodar();
    EXPECT_EQ(r.mensagem, "Sincronização concluída");
    EXPECT_TRUE(completa());
    EXPECT_EQ(row(pedido).status, "sincronizado");
    EXPECT_EQ(server.recordsWithCode("P1").size(), 1);
    // The packaging with the odd price is kept and its price stored as null, so exactly one row
    // has no price.
    EXPECT_EQ(
        db.database()->scalar("SELECT COUNT(*) FROM produto_embalagens WHERE preco_pacote IS NULL").toInt(),
        1);
}

TEST_F(SyncRunFailuresTest, AStockPageThatStallsLeavesTheRunIncompleteAndTheNextRunCompletesIt) {
    rig.limitRequests();
    // Nothing clears this fault before the second run, which must still complete, so it may only
    // hold back the first.
    fakeerp::serveEstoque(rig.erp, {estoque("A100", 1), estoque("B200", 2)}, fakeerp::EstoqueModo::pagina)
        .failPage(1, Fault::stall());
    const qint64 pedido = finalizado("P1");

    SyncResult r = rodar();
    EXPECT_FALSE(r.sucesso);
    EXPECT_EQ(r.mensagem, "Sincronização incompleta: Estoque.");
    EXPECT_FALSE(completa());
    EXPECT_EQ(row(pedido).status, "sincronizado") << "the later steps still ran";

    r = rodar();
    EXPECT_EQ(r.mensagem, "Sincronização concluída");
    EXPECT_TRUE(completa());
    // Two rows, one per product served, show that the second run filled in the stock without
    // doubling any.
    EXPECT_EQ(db.database()->scalar("SELECT COUNT(*) FROM produtos_estoque").toInt(), 2);
    // The order already reached the server in the first run, so the second must not create it
    // again.
    EXPECT_EQ(server.recordsWithCode("P1").size(), 1);
}

} // namespace
