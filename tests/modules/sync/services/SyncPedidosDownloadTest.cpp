// The download of the seller's orders from the ERP and their merge into the local orders.

#include "modules/sync/services/SyncPedidosApi.h"
#include "modules/sync/services/SyncPedidosMescla.h"

#include "database/DatabaseHelper.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/RateLimitException.h"
#include "support/StatementTrace.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpPedidos.h"
#include "support/order/OrderSeed.h"
#include "utils/DateTimeCodec.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

using Api = SyncPedidosApi;
using namespace std::chrono_literals;

// The columns whose values differ, with both values: readable where a map comparison is not.
QStringList diferencas(const QVariantMap &a, const QVariantMap &b) {
    QStringList out;
    for (auto it = a.begin(); it != a.end(); ++it)
        if (b.value(it.key()) != it.value())
            out << it.key() + ": " + it.value().toString() + " / " + b.value(it.key()).toString();
    return out;
}

constexpr qint64 kPessoa = OrderSeed::kPessoaVendedor;
constexpr qint64 kPessoaCliente = 7001;
constexpr qint64 kHadrelArroz = 80100;
constexpr qint64 kHadrelOleo = 80200;

// Server times around the rig's clock (2024-03-05 10:00 in São Paulo, 13:00 UTC).
const QString kAntes = QStringLiteral("2024-03-05T10:00:00.000Z");
const QString kAgora = QStringLiteral("2024-03-05T13:00:00.000Z");
const QString kDepois = QStringLiteral("2024-03-05T16:00:00.000Z");

QJsonObject itemServidor(qint64 hadrel, double quantidade, double preco, QJsonObject extra = {}) {
    QJsonObject item{{"idProduto", hadrel + 5}, // the server's own product id
                     {"idProdutoHadrel", hadrel},       {"quantidade", quantidade},
                     {"precoUnitario", preco},          {"precoNegociado", QJsonValue(QJsonValue::Null)},
                     {"descontoPercentual", 0},         {"descontoValor", 0},
                     {"acrescimoPercentual", 0},        {"acrescimoValor", 0},
                     {"valorTotal", quantidade * preco}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        item[it.key()] = it.value();
    return item;
}

class SyncPedidosDownloadTest : public testing::Test {
protected:
    SyncPedidosDownloadTest() {
        seed.prepararPedidos();
        // As the store download writes it: the company's store, under the company's CNPJ.
        seed.db().update("UPDATE lojas SET tenant_cnpj = ? WHERE id = ?",
                         {ErpClientRig::cnpjDigits(), seed.loja});
        seed.db().update("UPDATE clientes SET id_pessoa = ? WHERE id = ?", {kPessoaCliente, seed.cliente1});
        seed.db().update("UPDATE produtos SET id_produto_hadrel = ? WHERE id = ?",
                         {kHadrelArroz, seed.produtoUnidade});
        seed.db().update("UPDATE produtos SET id_produto_hadrel = ? WHERE id = ?",
                         {kHadrelOleo, seed.produtoCaixa});
        // Another store of the company with another branch, listed first by name.
        seed.db().insertRow("lojas", {{"nome", "Filial Alfa"},
                                      {"codigo", "7"},
                                      {"tenant_cnpj", ErpClientRig::cnpjDigits()},
                                      {"data_criacao", OrderSeed::kCriacao}});
        rig.signIn();
        rig.api.setTimeouts({.request = HttpTimeouts::withTotal(2s)});
    }

    // A server order of the seller, confirmed, for client 7001 in branch 2, with two items.
    QJsonObject registro(const QString &codigo, QJsonObject extra = {}) {
        QJsonObject r{
            {"idPedidoApp", codigo},
            {"idVendedor", kPessoa},
            {"idCliente", kPessoaCliente},
            {"codFilial", 2},
            {"dataPedido", "2024-03-04T09:30:00.000"},
            {"tipo", "VENDA"},
            {"valorTotal", 61.8},
            {"subtotal", 61.8},
            {"status", "finalizado"},
            {"syncStatus", "synced"},
            {"observacoes", "Entregar cedo"},
            {"updatedAt", kAgora},
            {"itens", QJsonArray{itemServidor(kHadrelArroz, 2, 25.9), itemServidor(kHadrelOleo, 4, 2.5)}}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            r[it.key()] = it.value();
        return r;
    }
    // Stored with its ERP id and code derived from its own id unless given.
    qint64 servidor(const QString &codigo, QJsonObject extra = {}) {
        const qint64 id = server.put(registro(codigo, extra));
        QJsonObject ids;
        if (!extra.contains("idPedVendaHadrel"))
            ids["idPedVendaHadrel"] = id;
        if (!extra.contains("codPedVendaHadrel"))
            ids["codPedVendaHadrel"] = QStringLiteral("PV%1").arg(id);
        server.change(id, ids);
        return id;
    }
    // A local order matching registro() (same header, same two items).
    qint64 local(const QString &codigo, QVariantMap values = {}) {
        QVariantMap row{{"codigo", codigo},
                        {"id_vendedor", seed.vendedor},
                        {"id_loja", seed.loja},
                        {"id_cliente", seed.cliente1},
                        {"id_pessoa_cliente", kPessoaCliente},
                        {"cod_filial", 2},
                        {"data_pedido", "2024-03-04T09:30:00.000"},
                        {"valor_total", 61.8},
                        {"subtotal", 61.8},
                        {"observacoes", "Entregar cedo"},
                        {"status", "sincronizado"},
                        {"sincronizado", 1},
                        {"ultima_sincronizacao", "2024-03-05T09:00:00.000"}};
        for (auto it = values.begin(); it != values.end(); ++it)
            row[it.key()] = it.value();
        const qint64 id = seed.row("pedidos", row);
        // Stored in the other order: a list only reordered is not a change.
        seed.row("pedidos_itens", {{"id_pedido", id},
                                   {"id_produto", seed.produtoCaixa},
                                   {"quantidade", 4.0},
                                   {"preco_unitario", 2.5},
                                   {"valor_total", 10.0}});
        seed.row("pedidos_itens", {{"id_pedido", id},
                                   {"id_produto", seed.produtoUnidade},
                                   {"quantidade", 2.0},
                                   {"preco_unitario", 25.9},
                                   {"valor_total", 51.8}});
        return id;
    }
    int baixar() { return Api::sincronizarPedidos(db, rig.api, kPessoa, rig.clock).count; }
    Pedido row(qint64 id) { return *db.getPedido(id); }
    std::optional<Pedido> porCodigo(const QString &codigo) {
        for (const Pedido &p : db.getAllPedidos())
            if (p.codigo == codigo)
                return p;
        return std::nullopt;
    }
    QList<PedidoItem> itens(qint64 id) { return db.getPedidoItensByPedido(id); }
    QStringList paginas() {
        QStringList out;
        for (const LoggedRequest &r : rig.erp.appRequests("pedidos"))
            if (r.queryValue("page"))
                out << r.rawQuery;
        return out;
    }
    QList<int> lotes() {
        QList<int> out;
        for (const LoggedRequest &r : rig.erp.appRequests("pedidos/batch"))
            out << r.jsonBody().value("ids").toArray().size();
        return out;
    }

    OrderSeed seed;
    ErpClientRig rig;
    FakeErpPedidos server{rig.erp};
    DatabaseHelper &db = DatabaseHelper::instance();
};

TEST_F(SyncPedidosDownloadTest, NewOrdersComePageByPageInBatchesOfFifty) {
    const qint64 cancelado = servidor("S1", {{"status", "Cancelled"}});
    const qint64 fechado = servidor("S2", {{"status", " closed "}});
    const qint64 enviado = servidor("S3", {{"status", "enviado"}});
    const qint64 estranho = servidor("S4", {{"status", " Em Análise "}, {"syncStatus", "pending"}});
    const qint64 semCliente = servidor("S5", {{"idCliente", 9999}});
    servidor("S6", {{"tipo", "bonificacao"}, {"codFilial", "7"}});
    for (int i = 7; i <= 120; ++i)
        servidor(QStringLiteral("S%1").arg(i));

    EXPECT_EQ(baixar(), 119) << "the order of an unknown client is neither inserted nor counted";
    EXPECT_EQ(paginas(), QStringList({"page=1&limit=100&idVendedor=501", "page=2&limit=100&idVendedor=501"}));
    EXPECT_EQ(lotes(), QList<int>({50, 50, 20}));

    const Pedido p = *porCodigo("S3");
    EXPECT_EQ(p.status, "sincronizado") << "synced with \"enviado\"";
    EXPECT_TRUE(p.sincronizado);
    EXPECT_EQ(p.idLoja, seed.loja) << "the company's store of branch 2";
    EXPECT_EQ(p.codFilial, 2);
    EXPECT_EQ(p.idVendedor, seed.vendedor);
    EXPECT_EQ(p.idCliente, seed.cliente1);
    EXPECT_EQ(p.idPessoaCliente, kPessoaCliente);
    EXPECT_EQ(p.clienteSnapshot, QString::fromUtf8("12.345.678/0001-90 · Mercado Central Ltda"));
    EXPECT_EQ(p.idPedVendaHadrel, enviado);
    EXPECT_EQ(p.codPedVendaHadrel, QStringLiteral("PV%1").arg(enviado));
    EXPECT_EQ(p.dataPedido, QDateTime(QDate(2024, 3, 4), QTime(9, 30)));
    EXPECT_EQ(p.servidorUpdatedAt, QDateTime::fromString(kAgora, Qt::ISODateWithMs));
    EXPECT_EQ(p.ultimaSincronizacao, rig.clock.now());
    EXPECT_EQ(p.observacoes, "Entregar cedo");
    EXPECT_FALSE(p.alteradoViaErp);
    EXPECT_DOUBLE_EQ(p.valorTotal, 61.8);
    const QList<PedidoItem> linhas = itens(*p.id);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0].idProduto, seed.produtoUnidade) << "the local product of the ERP product id";
    EXPECT_EQ(linhas[1].idProduto, seed.produtoCaixa);
    EXPECT_FALSE(linhas[0].precoNegociado) << "an empty negotiated price stays empty";
    EXPECT_DOUBLE_EQ(linhas[0].quantidade, 2);

    EXPECT_EQ(porCodigo("S1")->status, "cancelado");
    EXPECT_EQ(porCodigo("S2")->status, "fechado");
    EXPECT_EQ(porCodigo("S4")->status, QString::fromUtf8("em análise"));
    EXPECT_FALSE(porCodigo("S5"));
    EXPECT_EQ(porCodigo("S6")->tipo, TipoPedido::bonificacao);
    EXPECT_EQ(porCodigo("S6")->idLoja, db.getAllLojas().first().id.value()) << "branch 7 is the other store";
    Q_UNUSED(cancelado);
    Q_UNUSED(fechado);
    Q_UNUSED(estranho);
    Q_UNUSED(semCliente);

    // Nothing new on the server: nothing written, no second copy.
    rig.clock.advanceSecs(60);
    EXPECT_EQ(baixar(), 0);
    EXPECT_EQ(db.getAllPedidos().size(), 119);
    EXPECT_EQ(porCodigo("S3")->ultimaSincronizacao, rig.clock.now().addSecs(-60));
}

TEST_F(SyncPedidosDownloadTest, AListWithoutPaginationIsOnePageAndOtherSellersAreSkipped) {
    const qint64 meu = servidor("M1");
    const qint64 outro = servidor("M2", {{"idVendedor", 9}});
    rig.erp.appRoute("GET", "pedidos")
        .then(FakeErpServer::okReply(
            QJsonObject{{"pedidos", QJsonArray{QJsonObject{{"id", meu}}, QJsonObject{{"id", outro}},
                                               QJsonObject{{"codigo", "sem id"}}}}}));
    EXPECT_EQ(baixar(), 1);
    EXPECT_EQ(paginas().size(), 1);
    EXPECT_TRUE(porCodigo("M1"));
    EXPECT_FALSE(porCodigo("M2"));
    EXPECT_EQ(Api::sincronizarPedidos(db, rig.api, std::nullopt, rig.clock).count, 0);
    EXPECT_EQ(paginas().size(), 1) << "without the seller nothing is asked";
}

// Each row: the local order, the server's copy, and what the download leaves.
struct Regra {
    const char *nome;
    QVariantMap local;
    QJsonObject servidor;
    bool porCodigo; // the local order lacks the ERP id, so only the app code matches
    bool gravado;
    QString status;
    bool sincronizado;
    bool alterado;
};

TEST_F(SyncPedidosDownloadTest, ConflictRules) {
    const QJsonArray itensAlterados{itemServidor(kHadrelArroz, 3, 25.9), itemServidor(kHadrelOleo, 4, 2.5)};
    const QJsonArray itensReordenados{itemServidor(kHadrelOleo, 4, 2.5, {{"precoNegociado", ""}}),
                                      itemServidor(kHadrelArroz, 2, 25.9, {{"precoNegociado", 25.9}})};
    const QList<Regra> regras{
        {"cancelada aqui fica",
         {{"status", "cancelado"}, {"sincronizado", 0}},
         {{"updatedAt", kDepois}},
         false,
         false,
         "cancelado",
         false,
         false},
        {"cancelada no servidor vence",
         {{"status", "cancelado"}, {"sincronizado", 0}},
         {{"status", "CANCELADO"}, {"updatedAt", kAntes}},
         false,
         true,
         "cancelado",
         true,
         true},
        // A change the seller saved here, which the copy lacks, goes first as the upload's update.
        {"pendente e editada depois",
         {{"status", "finalizado"},
          {"sincronizado", 0},
          {"alterado_apos_envio", 1},
          {"observacoes", "Editada aqui"}},
         {{"updatedAt", kAntes}},
         false,
         false,
         "finalizado",
         false,
         false},
        // Sent from here and held on the server: it waits too, told so.
        {"pendente e servidor sem confirmar",
         {{"status", "enviado"}, {"sincronizado", 0}, {"ultima_sincronizacao", "2024-03-01T09:00:00.000"}},
         {{"syncStatus", "pending"}, {"updatedAt", kDepois}},
         false,
         true,
         "enviado",
         false,
         false},
        {"pendente e servidor confirmou depois",
         {{"status", "finalizado"},
          {"sincronizado", 0},
          {"ultima_sincronizacao", "2024-03-05T08:00:00.000"},
          {"servidor_updated_at", "2024-03-05T07:00:00.000"},
          {"valor_total", 40.0}},
         {{"updatedAt", kAgora}, {"itens", itensAlterados}, {"valorTotal", 87.7}},
         false,
         true,
         "sincronizado",
         true,
         true},
        {"nada novo no servidor",
         {{"servidor_updated_at", "2024-03-05T10:00:00.000"}},
         {{"updatedAt", kAgora}, {"valorTotal", 99.0}},
         false,
         false,
         "sincronizado",
         true,
         false},
        // Found by its code alone, its change time tells nothing: the total the ERP changed is told,
        // and alterado_via_erp is not set (the one rule: an order found by its ERP id), although
        // the copy is later than the one last read.
        {"achada pelo codigo",
         {{"servidor_updated_at", "2024-03-05T10:00:00.000"}},
         {{"updatedAt", kDepois}, {"valorTotal", 99.0}},
         true,
         true,
         "sincronizado",
         true,
         false},
        {"itens so reordenados",
         {{"servidor_updated_at", "2024-03-05T09:00:00.000"}},
         {{"itens", itensReordenados}},
         false,
         true,
         "sincronizado",
         true,
         false},
        {"fechada no ERP",
         {{"servidor_updated_at", "2024-03-05T09:00:00.000"}},
         {{"status", "Fechado"}},
         false,
         true,
         "fechado",
         true,
         false},
        {"sem data do pedido",
         {{"servidor_updated_at", "2024-03-05T09:00:00.000"}},
         {{"dataPedido", QJsonValue(QJsonValue::Null)}},
         false,
         true,
         "sincronizado",
         true,
         true},
        {"total dentro de 0.02",
         {{"servidor_updated_at", "2024-03-05T09:00:00.000"}, {"valor_total", 61.78}},
         {},
         false,
         true,
         "sincronizado",
         true,
         false},
    };
    QList<qint64> ids;
    for (int i = 0; i < regras.size(); ++i) {
        const Regra &r = regras[i];
        const QString codigo = QStringLiteral("R%1").arg(i);
        const qint64 erpId = 9000 + i;
        QJsonObject extra = r.servidor;
        extra["idPedVendaHadrel"] = erpId;
        servidor(codigo, extra);
        QVariantMap values = r.local;
        if (!r.porCodigo)
            values["id_ped_venda_hadrel"] = erpId;
        ids << local(codigo.toLower(), values); // the code matches in any case
    }
    QList<Pedido> antes;
    for (const qint64 id : ids)
        antes << row(id);

    rig.clock.advanceSecs(3600);
    baixar();
    for (int i = 0; i < regras.size(); ++i) {
        const Regra &r = regras[i];
        SCOPED_TRACE(r.nome);
        const Pedido depois = row(ids[i]);
        EXPECT_EQ(depois.ultimaSincronizacao == rig.clock.now(), r.gravado);
        if (!r.gravado) {
            EXPECT_EQ(diferencas(depois.toMap(), antes[i].toMap()), QStringList());
            continue;
        }
        EXPECT_EQ(depois.status, r.status);
        EXPECT_EQ(depois.sincronizado, r.sincronizado);
        EXPECT_EQ(depois.alteradoViaErp, r.alterado);
        EXPECT_EQ(depois.codigo, antes[i].codigo) << "the local code stays";
        EXPECT_EQ(depois.idPedVendaHadrel, 9000 + i);
        EXPECT_EQ(itens(ids[i]).size(), 2);
    }
    // Found by its code alone: the total the ERP changed is told all the same.
    EXPECT_NE(row(ids[6]).alteracoesErp.value_or("").indexOf("Total"), -1) << "achada pelo codigo";
    // The pending order the server confirmed later takes the server's header and items.
    const Pedido confirmado = row(ids[4]);
    EXPECT_DOUBLE_EQ(confirmado.valorTotal, 87.7);
    EXPECT_FALSE(confirmado.erroEnvio);
    double quantidadeArroz = 0;
    for (const PedidoItem &i : itens(ids[4]))
        if (i.idProduto == seed.produtoUnidade)
            quantidadeArroz = i.quantidade;
    EXPECT_DOUBLE_EQ(quantidadeArroz, 3);
    EXPECT_EQ(row(ids[9]).dataPedido, rig.clock.now()) << "no order date: now";
}

// The pages commit without waiting for the disk; a session renewed inside a page, between its
// list and its records, saves the new pair of tokens in one commit that does wait: the server
// forgot the old refresh token, so a pair lost in a power cut would mean a new login.
TEST_F(SyncPedidosDownloadTest, ARenewalInsideAPageSavesBothTokensInOneDurableCommit) {
    servidor("P1");
    rig.erp.appRoute("POST", "pedidos/batch")
        .then(FakeErpServer::failureReply(401, "TOKEN_INVALID", "Token inválido ou expirado"));
    db.database()->execute("PRAGMA synchronous = FULL");
    const StatementTrace trace(*db.database());

    EXPECT_EQ(baixar(), 1);

    const QList<StatementTrace::Statement> tokens = trace.matching("drevant_tokens");
    QSet<int> transacoes;
    for (const StatementTrace::Statement &s : tokens)
        if (QRegularExpression("^\\s*(INSERT|UPDATE|DELETE)", QRegularExpression::CaseInsensitiveOption)
                .match(s.sql)
                .hasMatch()) {
            transacoes.insert(s.transaction);
            EXPECT_EQ(s.synchronous, 2) << s.sql.toStdString();
        }
    EXPECT_EQ(transacoes.size(), 1) << "both tokens in one transaction";
    EXPECT_FALSE(transacoes.contains(0));
    EXPECT_EQ(rig.auth.getAccessToken(), rig.erp.lastIssuedAccessToken());
    EXPECT_EQ(rig.auth.getTokenInfo().value("refreshTokenLength").toInt(), QString("refresh-1").size());

    const QList<StatementTrace::Statement> pedidos = trace.matching("INSERT INTO pedidos ");
    ASSERT_FALSE(pedidos.isEmpty());
    EXPECT_EQ(pedidos.first().synchronous, 1) << "the page itself still commits without waiting";
}

TEST_F(SyncPedidosDownloadTest, RateLimitsReachTheRun) {
    servidor("L1");
    rig.erp.appRoute("GET", "pedidos")
        .thenEach(
            {ScriptedReply::json(429, "{}"), ScriptedReply::json(429, "{}"), ScriptedReply::json(429, "{}")});
    EXPECT_THROW(baixar(), RateLimitException);
    EXPECT_EQ(rig.sleeper.waitsMs(), QList<qint64>({2000, 4000}));

    rig.erp.appRoute("GET", "pedidos")
        .then(FakeErpServer::failureReply(500, "UPSTREAM", "ERP respondeu 429"));
    try {
        baixar();
        ADD_FAILURE() << "no rate limit";
    } catch (const RateLimitException &e) {
        EXPECT_EQ(e.mensagem(),
                  QString::fromUtf8("Muitas requisições detectadas. A sincronização será retomada "
                                    "automaticamente em 15 minutos."));
        EXPECT_EQ(e.retryAfter(), rig.clock.now().addSecs(900));
    }
    EXPECT_FALSE(porCodigo("L1"));
}

TEST_F(SyncPedidosDownloadTest, FailuresStayWithTheirPageGroupOrRecord) {
    // Page 1: 100 orders in two groups; page 2: 30 orders. Group 1 is refused as too large
    // (413). In group 2 one record holds an item that is not an object: its order stays as it
    // was. Two hold an item of a product unknown here: a new order is not entered (the database
    // refuses the item), and an order kept here takes the copy's other values, the unknown
    // product named on it, never the old items in its place.
    for (int i = 1; i <= 130; ++i)
        servidor(QStringLiteral("F%1").arg(i));
    const qint64 antigo =
        local("f60", {{"id_ped_venda_hadrel", 60}, {"servidor_updated_at", "2024-03-05T09:00:00.000"}});
    server.change(60, {{"itens", QJsonArray{itemServidor(kHadrelArroz, 9, 25.9), 7}}, {"valorTotal", 1.0}});
    const qint64 recusado =
        local("f70", {{"id_ped_venda_hadrel", 70}, {"servidor_updated_at", "2024-03-05T09:00:00.000"}});
    const QJsonArray desconhecido{itemServidor(kHadrelArroz, 9, 25.9), itemServidor(123456, 1, 5.0)};
    server.change(70, {{"itens", desconhecido}, {"valorTotal", 1.0}});
    server.change(80, {{"itens", desconhecido}});
    rig.erp.appRoute("POST", "pedidos/batch")
        .then(FakeErpServer::failureReply(413, "PAYLOAD_TOO_LARGE", "Grande"));
    EXPECT_EQ(baixar(), 48 + 30);
    EXPECT_FALSE(porCodigo("F1"));
    EXPECT_FALSE(porCodigo("F50"));
    EXPECT_TRUE(porCodigo("F51"));
    EXPECT_TRUE(porCodigo("F130")) << "the next page still came";
    EXPECT_DOUBLE_EQ(row(antigo).valorTotal, 61.8) << "the failing record leaves its order as it was";
    EXPECT_EQ(itens(antigo).size(), 2);
    EXPECT_DOUBLE_EQ(row(recusado).valorTotal, 1.0) << "the copy's values";
    ASSERT_EQ(itens(recusado).size(), 1) << "the item of a product this computer has";
    EXPECT_DOUBLE_EQ(itens(recusado).first().quantidade, 9);
    // The product this computer lacks is told as the ERP's change, not as the order's reason.
    EXPECT_FALSE(row(recusado).tipoMotivo()) << row(recusado).erroEnvio.value_or("").toStdString();
    const QString alteracoes =
        ValorAlterado::palavras(ValorAlterado::ler(row(recusado).alteracoesErp, ValorAlterado::Quem::erp));
    EXPECT_TRUE(alteracoes.contains("produto 123456 do ERP")) << alteracoes.toStdString();
    EXPECT_FALSE(porCodigo("F80"));
    EXPECT_TRUE(porCodigo("F81"));

    // A group answered with 500 is skipped the same way.
    db.deleteAllPedidos();
    server.change(60, {{"itens", QJsonArray{itemServidor(kHadrelArroz, 9, 25.9)}}});
    rig.erp.appRoute("POST", "pedidos/batch").then(FakeErpServer::failureReply(500, "INTERNAL", "Falha"));
    EXPECT_EQ(baixar(), 48 + 30);
    EXPECT_FALSE(porCodigo("F50"));
    EXPECT_TRUE(porCodigo("F60"));
}

// SQLite may end a page's whole transaction by itself (a full disk, an I/O error; here a
// trigger's RAISE(ROLLBACK) on the second order): the page then fails whole, and the orders after
// the failing one are not written outside it, each on its own commit. The next run brings them.
TEST_F(SyncPedidosDownloadTest, APageSQLiteRollsBackKeepsNoneOfItsOrders) {
    for (int i = 1; i <= 3; ++i)
        servidor(QStringLiteral("R%1").arg(i));
    seed.db().execute("CREATE TRIGGER desfaz BEFORE INSERT ON pedidos WHEN NEW.codigo = 'R2' "
                      "BEGIN SELECT RAISE(ROLLBACK, 'disco cheio'); END");
    SyncCount answer = Api::sincronizarPedidos(db, rig.api, kPessoa, rig.clock);
    EXPECT_EQ(answer.count, 0);
    EXPECT_FALSE(answer.complete);
    EXPECT_TRUE(db.getAllPedidos().isEmpty());

    seed.db().execute("DROP TRIGGER desfaz");
    answer = Api::sincronizarPedidos(db, rig.api, kPessoa, rig.clock);
    EXPECT_EQ(answer.count, 3);
    EXPECT_TRUE(answer.complete);
    EXPECT_EQ(db.getAllPedidos().size(), 3);
}

TEST_F(SyncPedidosDownloadTest, AnEmptyNegotiatedPriceIsTheUnitPrice) {
    // Sent up, an item without a negotiated price carries its unit price; coming back it must
    // not read as a change (an empty price taken as 0 did).
    const PedidoItem aqui{.idProduto = 1, .quantidade = 2, .precoUnitario = 25.9, .valorTotal = 51.8};
    const PedidoItem servidorIgual = Api::_mapApiItemToModel(
        db,
        itemServidor(1, 2, 25.9,
                     {{"idProdutoHadrel", QJsonValue()}, {"idProduto", 1}, {"precoNegociado", 25.9}}),
        0);
    const PedidoItem servidorVazio = Api::_mapApiItemToModel(
        db,
        itemServidor(1, 2, 25.9,
                     {{"idProdutoHadrel", QJsonValue()}, {"idProduto", 1}, {"precoNegociado", ""}}),
        0);
    const PedidoItem servidorOutro = Api::_mapApiItemToModel(
        db,
        itemServidor(1, 2, 25.9,
                     {{"idProdutoHadrel", QJsonValue()}, {"idProduto", 1}, {"precoNegociado", 24.9}}),
        0);
    EXPECT_FALSE(servidorVazio.precoNegociado);
    // What the one detector of the ERP's changes tells of the copy's item.
    const auto lado = [](const PedidoItem &item) {
        IdsErp erp;
        erp.produtos = {1};
        return PedidoEnviado{Pedido{}, {item}, erp};
    };
    const auto muda = [&](const PedidoItem &servidor) {
        return ValorAlterado::palavras(SyncPedidosMescla::alteracoesDoErp(db, lado(aqui), std::nullopt,
                                                                          lado(aqui), lado(servidor)))
            .toStdString();
    };
    EXPECT_EQ(muda(servidorIgual), "");
    EXPECT_EQ(muda(servidorVazio), "");
    EXPECT_NE(muda(servidorOutro).find("de “R$ 25.90” para “R$ 25.90, negociado R$ 24.90”"),
              std::string::npos)
        << muda(servidorOutro);
    // Prices 0.0001 apart differ, although the doubles' difference is a hair below 0.0001.
    PedidoItem vizinho = aqui;
    vizinho.precoUnitario = 25.9001;
    EXPECT_NE(muda(vizinho), "");
    EXPECT_THROW(Api::_mapApiItemToModel(db, QJsonObject{{"quantidade", "2"}}, 0), std::exception);
}

TEST_F(SyncPedidosDownloadTest, APageThatFailsEndsTheDownloadWithTheCountSoFar) {
    for (int i = 1; i <= 150; ++i)
        servidor(QStringLiteral("P%1").arg(i));
    // Page 2 answered with 500, with text that is not JSON, with an id that is not an integer,
    // and last with a refused token whose renewal is refused too: page 1 counts each time, the
    // download says it is incomplete, and a session that ended leaves the download.
    const QList<ScriptedReply> falhas{
        FakeErpServer::failureReply(500, "INTERNAL", "Falha"),
        ScriptedReply::bytes(200, "<html>oops</html>", "text/html"),
        FakeErpServer::okReply(QJsonObject{{"pedidos", QJsonArray{QJsonObject{{"id", 1.5}}}},
                                           {"pagination", QJsonObject{{"page", 2}, {"totalPages", 3}}}}),
        FakeErpServer::failureReply(401, "TOKEN_INVALID", "Token inválido ou expirado"),
    };
    for (const ScriptedReply &falha : falhas) {
        const bool sessaoEncerrada = &falha == &falhas.last();
        if (sessaoEncerrada)
            rig.erp.refreshRoute().then(
                FakeErpServer::failureReply(401, "REFRESH_TOKEN_EXPIRED", "Refresh token expirado"));
        db.deleteAllPedidos();
        rig.erp.http().clearLog();
        QJsonArray ids;
        for (int i = 1; i <= 100; ++i)
            ids.append(QJsonObject{{"id", i}});
        rig.erp.appRoute("GET", "pedidos")
            .then(FakeErpServer::okReply(
                QJsonObject{{"pedidos", ids}, {"pagination", QJsonObject{{"page", 1}, {"totalPages", 3}}}}))
            .then(falha);
        if (sessaoEncerrada) {
            EXPECT_THROW(baixar(), DrevantReauthRequiredException);
            EXPECT_EQ(db.getAllPedidos().size(), 100);
        } else {
            const SyncCount answer = Api::sincronizarPedidos(db, rig.api, kPessoa, rig.clock);
            EXPECT_EQ(answer.count, 100);
            EXPECT_FALSE(answer.complete);
        }
        EXPECT_EQ(paginas().size(), 2) << "no page after the failing one";
    }
}

} // namespace
