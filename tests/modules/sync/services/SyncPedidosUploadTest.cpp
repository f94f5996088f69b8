// The order upload: which orders go, the checks that refuse or pass them over, the repairs it
// makes from the server's answers, and the payload it sends.

#include "modules/sync/services/SyncPedidosEnviarApi.h"

#include "database/DatabaseHelper.h"
#include "modules/auth/services/RememberedPivraLoginService.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "modules/sync/services/SyncService.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpClientes.h"
#include "support/erp/FakeErpPedidos.h"
#include "support/order/OrderSeed.h"
#include "utils/DateTimeCodec.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using Api = SyncPedidosEnviarApi;
using namespace std::chrono_literals;

// The seeded seller's person id. It goes out as idVendedor, which PayloadCarriesTheOrderAsStored
// expects to be 501.
constexpr qint64 kPessoa = OrderSeed::kPessoaVendedor;
// Written to cliente1 by the constructor, so orders of that client need no client search. It goes
// out as idClienteHadrel, and also as idCliente when the client has no id_remoto.
constexpr qint64 kPessoaCliente = 7001;

// Each test seeds orders, runs the real upload against the fake ERP, and then compares the local
// rows with the requests the server logged. The clock comes from the rig, so "now" is a fixed
// point to date orders around: a test sets data_pedido earlier or later than it to choose which
// order is handled first.
class SyncPedidosUploadTest : public testing::Test {
protected:
    // Gives the default client and both seeded products their ERP ids, so a plain pedido() can be
    // sent without any lookup. Tests about lookups seed their own clients and products without
    // those ids.
    SyncPedidosUploadTest() {
        seed.prepararPedidos();
        rig.signIn();
        sql("UPDATE clientes SET id_pessoa = ? WHERE id = ?", {kPessoaCliente, seed.cliente1});
        sql("UPDATE produtos SET id_produto_hadrel = 900 WHERE id = ?", {seed.produtoUnidade});
        sql("UPDATE produtos SET id_produto_hadrel = 901 WHERE id = ?", {seed.produtoCaixa});
    }

    void sql(const QString &statement, const QVariantList &values = {}) {
        db.database()->update(statement, values);
    }
    // Rows that point at nothing (older databases hold such orders).
    template <typename F> auto semChaves(F f) {
        db.database()->execute("PRAGMA foreign_keys = OFF");
        auto result = f();
        db.database()->execute("PRAGMA foreign_keys = ON");
        return result;
    }
    // A finished order of cliente1 with one item of the unit product, unless told otherwise.
    qint64 pedido(const QString &codigo, QVariantMap values = {}, QList<qint64> produtos = {}) {
        // Defaults describe an order that is ready to go: finished, dated at the rig's clock, with
        // one store, seller and client that exist. Each test then changes just the field it is
        // about.
        QVariantMap row{{"codigo", codigo},      {"id_vendedor", seed.vendedor},
                        {"id_loja", seed.loja},  {"id_cliente", seed.cliente1},
                        {"cod_filial", 2},       {"data_pedido", DateTimeCodec::toIso(rig.clock.now())},
                        {"valor_total", 20.0},   {"subtotal", 20.0},
                        {"status", "finalizado"}};
        // Overrides replace the default under the same column name. An empty QVariant stores NULL,
        // which is how P6 loses its branch code.
        for (auto it = values.begin(); it != values.end(); ++it)
            row[it.key()] = it.value();
        // Inserted with the keys off because callers pass ids such as 9999 that have no row behind
        // them.
        const qint64 id = semChaves([&] { return seed.row("pedidos", row); });
        // An empty list means the default item, so an order with no items cannot be built here; P8
        // is inserted directly for that reason.
        if (produtos.isEmpty())
            produtos = {seed.produtoUnidade};
        // Each item is 2 x 10 = 20, which matches the default total for one item. With more items
        // the order's total stays at 20 unless the caller overrides it.
        for (const qint64 produto : produtos)
            db.insertPedidoItem({.idPedido = id,
                                 .idProduto = produto,
                                 .quantidade = 2,
                                 .precoUnitario = 10,
                                 .valorTotal = 20});
        return id;
    }
    // Passing std::nullopt leaves the upload to find the seller through lembrado. This returns
    // just the count; a test that needs the refusals calls enviarPedidos itself.
    int enviar(std::optional<qint64> idPessoa = kPessoa) {
        return Api::enviarPedidos(db, rig.api, idPessoa, QStringLiteral("ana"), rig.clock, &lembrado).count;
    }
    // Reads the order afresh on each call, so it can be compared with a copy taken before the run.
    // The id must exist, because the optional is dereferenced unchecked.
    Pedido row(qint64 id) { return *db.getPedido(id); }
    // Keeps just the requests under the app's base path, so an empty list means the run asked the
    // app's API for nothing at all, not merely that no order was posted.
    QList<LoggedRequest> app() {
        QList<LoggedRequest> out;
        for (const LoggedRequest &r : rig.erp.requests())
            if (r.path.startsWith(FakeErpServer::appBase()))
                out << r;
        return out;
    }
    // Codes of the orders created, in the order they were sent. Other methods are skipped, so an
    // order that is updated on the server does not show up here.
    QStringList posted() {
        QStringList codes;
        for (const LoggedRequest &r : rig.erp.appRequests("pedidos"))
            if (r.method == "POST")
                codes << r.jsonBody().value("idPedidoApp").toString();
        return codes;
    }
    // Walks the log backwards to the latest create. With orders sent newest first, that is the
    // oldest order of the run. Without a create it gives an empty object.
    QJsonObject lastPayload() {
        const QList<LoggedRequest> requests = rig.erp.appRequests("pedidos");
        for (auto it = requests.rbegin(); it != requests.rend(); ++it)
            if (it->method == "POST")
                return it->jsonBody();
        return {};
    }
    // Call this between two runs so that posted() and app() describe the second run alone.
    void clearLog() { rig.erp.http().clearLog(); }

    // Declaration order matters: server is built on rig.erp and lembrado on rig.preferences and
    // rig.clock, so rig has to come before both.
    OrderSeed seed;
    ErpClientRig rig;
    FakeErpPedidos server{rig.erp};
    RememberedPivraLoginService lembrado{rig.preferences, rig.clock};
    DatabaseHelper &db = DatabaseHelper::instance();
};

// Nine orders cover the status and the sincronizado flag. Those marked finalizado, enviado or
// erro_sync go while the flag is 0; the same status with the flag at 1 stays, as do drafts,
// closed, cancelled and already synchronised orders.
TEST_F(SyncPedidosUploadTest, CandidatesAndWorkingSeller) {
    struct Case {
        const char *status;
        int sincronizado;
        bool enviado;
    };
    const QList<Case> cases = {
        {"finalizado", 0, true},  {"enviado", 0, true},    {"erro_sync", 0, true},
        {"finalizado", 1, false}, {"rascunho", 0, false},  {"sincronizado", 0, false},
        {"fechado", 0, false},    {"cancelado", 0, false}, {"erro_sync", 1, false},
    };
    QStringList esperados;
    int dia = 1;
    for (const Case &c : cases) {
        // The code is built before dia is advanced inside the call below, so K1 is dated 1 March,
        // K2 2 March and so on. The three that go are K1 to K3, expected as K3, K2, K1.
        const QString code = QStringLiteral("K%1").arg(dia);
        pedido(code, {{"status", c.status},
                      {"sincronizado", c.sincronizado},
                      {"data_pedido", DateTimeCodec::toIso(QDateTime(QDate(2024, 3, dia++), QTime(9, 0)))}});
        if (c.enviado)
            esperados.prepend(code); // newest first
    }
    // A copy of the rows before the first run, to prove that a run without a seller writes nothing
    // to them.
    const QList<Pedido> antes = db.getAllPedidos();

    // No seller and no remembered login: nothing at all.
    EXPECT_EQ(enviar(std::nullopt), 0);
    // Stronger than a count of 0: without a seller the upload stops before its first request,
    // rather than trying and failing.
    EXPECT_TRUE(app().isEmpty());
    for (const Pedido &p : antes)
        EXPECT_EQ(row(*p.id).toMap(), p.toMap());

    // The remembered login's user gives the seller.
    lembrado.save(ErpClientRig::cnpjDigits(), false, QStringLiteral("ana"));
    // The same call as before now sends the three candidates, so the remembered login is the one
    // thing that was lacking.
    EXPECT_EQ(enviar(std::nullopt), 3);
    EXPECT_EQ(posted(), esperados);
    EXPECT_EQ(lastPayload().value("idVendedor").toInteger(), kPessoa);
}

// Three orders whose id_cliente has no row but whose id_pessoa_cliente is known. They are handled
// by date, newest first: C3 (6 March), C1 (the rig's now), C2 (4 March).
TEST_F(SyncPedidosUploadTest, MissingClientRowIsFetchedAndLinked) {
    // Received and unknown here: inserted.
    QJsonObject recebido = fakeerp::cliente(3);
    recebido["idPessoaHadrel"] = 8003;
    server.addCliente(recebido);
    // 9999 has no client row; the person id 8003 is what the upload can still ask the server
    // about.
    const qint64 novo = pedido("C1", {{"id_cliente", 9999}, {"id_pessoa_cliente", 8003}});
    const auto dia = [](int d) { return DateTimeCodec::toIso(QDateTime(QDate(2024, 3, d), QTime(9, 0))); };
    // Received, and known here by CNPJ without a person id: given it.
    QJsonObject conhecido = fakeerp::cliente(5);
    conhecido["idPessoaHadrel"] = 8005;
    server.addCliente(conhecido);
    // The same CNPJ as the server's record, stored with punctuation, so the match has to ignore
    // the formatting. Its own name and phone are there to show whether the link overwrites them.
    const qint64 local =
        seed.cliente("Local sem pessoa", {{"cnpj", fakeerp::cnpjPontuado(5)}, {"telefone", "1133334444"}});
    // Dated before C1, so it is the last one sent and the one lastPayload() returns below.
    const qint64 ligado =
        pedido("C2", {{"id_cliente", 9998}, {"id_pessoa_cliente", 8005}, {"data_pedido", dia(4)}});
    // The server does not answer (the newest order, asked first): passed over, untouched.
    const qint64 semResposta =
        pedido("C3", {{"id_cliente", 9997}, {"id_pessoa_cliente", 8005}, {"data_pedido", dia(6)}});
    // One failure is queued, and the first order asked about uses it up. C3 is the newest, so it
    // gets the 500 while C1 and C2 get real answers.
    rig.erp.appRoute("POST", "clientes/dados-completos-batch")
        .then(FakeErpServer::failureReply(500, "X", "Falha"));
    const Pedido antes = row(semResposta);

    EXPECT_EQ(enviar(), 2);
    const std::optional<Cliente> inserido = db.getClienteByIdPessoa(8003);
    ASSERT_TRUE(inserido);
    // The order itself is repointed from 9999 to the row just inserted; sending it without that
    // would leave it tied to no client.
    EXPECT_EQ(row(novo).idCliente, *inserido->id);
    EXPECT_EQ(lastPayload().value("idPedidoApp"), "C2");
    EXPECT_EQ(row(ligado).idCliente, local);
    const Cliente localDepois = *db.getCliente(local);
    EXPECT_EQ(localDepois.idPessoa, 8005);
    EXPECT_EQ(localDepois.telefone, "1133334444") << "only the person id is written";
    EXPECT_EQ(localDepois.razaoSocial, "Local sem pessoa");
    // A server that fails to answer says nothing about the order, so it keeps its status, gets no
    // error text and no history entry, and remains a candidate for the next run.
    EXPECT_EQ(row(semResposta).toMap(), antes.toMap());
    EXPECT_TRUE(db.getHistoricoPedido(semResposta).isEmpty());
    const auto batches = rig.erp.appRequests("clientes/dados-completos-batch");
    ASSERT_EQ(batches.size(), 3);
    // One request goes out per order, in date order, so index 1 is C1's and carries its person id
    // alone.
    EXPECT_EQ(batches[1].jsonBody(), QJsonObject({{"idPessoas", QJsonArray{8003}}}));
}

// Clients that exist here but have no person id. D1 is dated now, D2 4 March and D3 3 March, so
// the searches are logged in the order D1, D2.
TEST_F(SyncPedidosUploadTest, ClientPersonIdIsSearchedByDocument) {
    // A valid CNPJ: searched by its 14 digits, and the four columns written.
    const qint64 cnpj = seed.cliente("Por CNPJ", {{"cnpj", "11.444.777/0001-61"}, {"id_remoto", 5}});
    server.addCliente(
        {{"id", 321}, {"idPessoaHadrel", 654}, {"cnpj", "11444777000161"}, {"cpf", QJsonValue()}});
    const qint64 a = pedido("D1", {{"id_cliente", cnpj}});
    // A number where the CPF text belongs ends the search: refused as still waiting.
    const qint64 cpf = seed.cliente("Por CPF", {{"cpf", "529.982.247-25"}});
    // Two records answer for the same CPF. The second, 323, holds it as text and would match by
    // itself, so a client left without an id proves that the first record stopped the search.
    server.addCliente({{"id", 322}, {"idPessoaHadrel", 655}, {"cpf", 52998224725LL}});
    server.addCliente({{"id", 323}, {"idPessoaHadrel", 656}, {"cpf", "52998224725"}});
    const qint64 b = pedido("D2", {{"id_cliente", cpf}, {"data_pedido", "2024-03-04T09:00:00.000"}});
    // Ten CPF digits and no CNPJ: refused without asking.
    const qint64 curto = seed.cliente("CPF curto", {{"cpf", "1234567890"}});
    // The oldest order. Its client has neither a CNPJ nor a CPF of 11 digits, so there is nothing
    // to search by.
    const qint64 c = pedido("D3", {{"id_cliente", curto}, {"data_pedido", "2024-03-03T09:00:00.000"}});

    EXPECT_EQ(enviar(), 1);
    const auto searches = rig.erp.appRequests("clientes");
    // Two searches for three orders: D3 was refused without a request.
    ASSERT_EQ(searches.size(), 2);
    EXPECT_EQ(searches[0].rawQuery, "search=11444777000161&limit=5");
    EXPECT_EQ(searches[1].rawQuery, "search=52998224725&limit=5");
    const Cliente achado = *db.getCliente(cnpj);
    EXPECT_EQ(achado.idPessoa, 654);
    // The id_remoto of 5 is replaced by the server's 321 along with the person id.
    EXPECT_EQ(achado.idRemoto, 321);
    EXPECT_TRUE(achado.sincronizado);
    EXPECT_EQ(achado.ultimaSincronizacao, rig.clock.now());
    EXPECT_EQ(row(a).status, "sincronizado");
    EXPECT_EQ(lastPayload().value("idClienteHadrel").toInteger(), 654);
    // The payload already carries 321, not the old 5, so the client is used as it stands after the
    // search.
    EXPECT_EQ(lastPayload().value("idCliente").toInteger(), 321);

    EXPECT_EQ(db.getCliente(cpf)->idPessoa, std::nullopt);
    EXPECT_EQ(row(b).erroEnvio,
              "Exception: Cliente ainda aguardando o codigo do Hadrel. Sincronize novamente; "
              "assim que o cadastro for confirmado, o pedido sera enviado automaticamente.");
    EXPECT_EQ(row(c).status, "erro_sync");
    EXPECT_EQ(row(c).erroEnvio, "Exception: Cliente sem idPessoa e sem CPF/CNPJ valido. Sincronize/corrija o "
                                "cadastro do cliente antes de enviar o pedido.");
    // A refusal leaves one history entry, unlike an order that is passed over.
    EXPECT_EQ(db.getHistoricoPedido(c).size(), 1);
}

// Orders the upload holds back by its own checks. Each becomes erro_sync with its own text and one
// history entry, and none reaches the server.
TEST_F(SyncPedidosUploadTest, RefusalsAreRecordedWithTheirText) {
    // The situation text has spaces around it; the message below shows it trimmed inside the
    // brackets.
    const qint64 bloqueado = seed.cliente(
        "Bloqueado", {{"id_pessoa", 7101}, {"bloqueado", 1}, {"descricao_situacao", " Inadimplente "}});
    const qint64 semSituacao = seed.cliente("Sem situação", {{"id_pessoa", 7102}, {"bloqueado", 1}});
    // Person id 7, while the run below is made for 9, so E3 belongs to someone else.
    const qint64 outroVendedor = seed.row("vendedores", {{"nome", "Bruno"}, {"id_pessoa", 7}});
    const qint64 a = pedido("E1", {{"id_cliente", bloqueado}});
    const qint64 b = pedido("E2", {{"id_cliente", semSituacao}});
    const qint64 c = pedido("E3", {{"id_vendedor", outroVendedor}});

    // Run for seller 9, who owns none of the three orders. E1 and E2 belong to the seeded seller
    // and would fail the seller check too, yet they are recorded as blocked, so the client's block
    // is judged before the seller.
    const SyncCount contagem =
        Api::enviarPedidos(db, rig.api, 9, QStringLiteral("ana"), rig.clock, &lembrado);
    EXPECT_EQ(contagem.count, 0);
    EXPECT_EQ(contagem.recusados, 0) << "kept back here: the server refused nothing";
    ASSERT_EQ(contagem.recusas.size(), 3) << "named, each waiting for a correction or the office";
    // The wrong seller is something the user can correct; a blocked client waits for the office.
    // The order's code is found at the start of registro, after the word "Pedido".
    for (const RegistroRecusado &r : contagem.recusas)
        EXPECT_EQ(r.situacao, r.registro.startsWith("Pedido E3")
                                  ? RegistroRecusado::Situacao::corrigir
                                  : RegistroRecusado::Situacao::clienteBloqueado)
            << r.registro.toStdString();
    // Refused orders do not make the upload incomplete: it went through them all and reached a
    // decision on each.
    EXPECT_TRUE(contagem.complete);
    EXPECT_EQ(row(a).erroEnvio,
              "Exception: Cliente bloqueado para vendas (Inadimplente). Pedido nao enviado ao Hadrel.");
    EXPECT_EQ(row(b).erroEnvio, "Exception: Cliente bloqueado para vendas. Pedido nao enviado ao Hadrel.");
    EXPECT_EQ(row(c).erroEnvio,
              "Exception: Pedido pertence ao vendedor Hadrel 7, diferente do usuario logado 9. "
              "Reabra o pedido com o usuario/vendedor correto.");
    for (const qint64 id : {a, b, c}) {
        EXPECT_EQ(row(id).status, "erro_sync");
        EXPECT_EQ(db.getHistoricoPedido(id).size(), 1);
    }
    EXPECT_TRUE(posted().isEmpty());
}

// Each order lacks one thing the payload needs. Unlike a refusal, being passed over leaves no
// trace: same row, same status, no history, so the order goes by itself once the gap is filled.
TEST_F(SyncPedidosUploadTest, OrdersThatCannotBeCompletedArePassedOver) {
    // No person id, and a code that is not a number, so no ERP seller id can be had from either
    // column.
    const qint64 semPessoa = seed.row("vendedores", {{"nome", "Sem pessoa"}, {"codigo", "abc"}});
    // P6 uses this store and also clears its own cod_filial, which leaves no source for the branch
    // code.
    const qint64 lojaSemCodigo = seed.row("lojas", {{"nome", "Loja sem código"}});
    // A code of blanks is no code after trimming, so P7's product has nothing to be searched by.
    const qint64 semCodigo = seed.produto("Sem código", {{"codigo", "  "}});
    const qint64 desconhecido = seed.produto("Desconhecido", {{"codigo", "Z900"}});
    QList<qint64> ids{
        pedido("P1", {}, {seed.produtoUnidade, desconhecido, seed.produtoCaixa}),
        pedido("P2", {{"id_cliente", 9999}}),
        pedido("P3", {{"id_vendedor", 9999}}),
        pedido("P4", {{"id_loja", 9999}}),
        pedido("P5", {{"id_vendedor", semPessoa}}),
        pedido("P6", {{"id_loja", lojaSemCodigo}, {"cod_filial", QVariant()}}),
        pedido("P7", {}, {semCodigo}),
    };
    // Written directly because pedido() would add its default item.
    ids << seed.row("pedidos", {{"codigo", "P8"},
                                {"id_vendedor", seed.vendedor},
                                {"id_loja", seed.loja},
                                {"id_cliente", seed.cliente1},
                                {"cod_filial", 2},
                                {"data_pedido", DateTimeCodec::toIso(rig.clock.now())},
                                {"status", "finalizado"}}); // no items
    QList<Pedido> antes;
    for (const qint64 id : ids)
        antes << row(id);

    EXPECT_EQ(enviar(), 0);
    EXPECT_TRUE(posted().isEmpty());
    // Compares whole rows, so a change to any stored column would fail here, not just a change of
    // status.
    for (const Pedido &p : antes) {
        SCOPED_TRACE(p.codigo->toStdString());
        EXPECT_EQ(row(*p.id).toMap(), p.toMap());
        EXPECT_TRUE(db.getHistoricoPedido(*p.id).isEmpty());
    }

    // Once the server knows the product, the three-item order goes.
    server.addProduto("Z900", 950);
    // The other seven orders are tried again in this run and still passed over, so the count is 1.
    EXPECT_EQ(enviar(), 1);
    EXPECT_EQ(posted(), QStringList{"P1"});
    const QJsonArray itens = lastPayload().value("itens").toArray();
    ASSERT_EQ(itens.size(), 3);
    // The product looked up sits between two that already had ids. Finding 950 at index 1 shows
    // that the items keep their order although one was resolved later.
    EXPECT_EQ(itens[1].toObject().value("idProduto").toInteger(), 950);
}

// Q1 to Q4 run from newest to oldest, which fixes the order of the lookups: F10 for Q1, nothing
// new for Q2, m20 for Q3 and the failing request for Q4.
TEST_F(SyncPedidosUploadTest, ProductIdsAreLookedUpOncePerCodeAndStored) {
    // Stored with blanks around it; the search sends it trimmed as F10.
    const qint64 novo = seed.produto("Feijão", {{"codigo", " F10 "}});
    // Differs from the server's M20 by case alone, to show that the comparison is case sensitive.
    const qint64 caixaAlta = seed.produto("Milho", {{"codigo", "m20"}});
    // Holds characters that mean something in a query string, to test the escaping.
    const qint64 falha = seed.produto("Sal", {{"codigo", "A&B 1+2"}});
    server.addProduto("F10", 810);
    server.addProduto("F100", 811);
    server.addProduto("M20", 820);
    pedido("Q1", {}, {novo});
    // Uses F10 again, so its id must come from Q1's lookup; a second request would take the answer
    // queued for m20.
    pedido("Q2", {{"data_pedido", "2024-03-04T09:00:00.000"}}, {novo, seed.produtoUnidade});
    const qint64 maiuscula = pedido("Q3", {{"data_pedido", "2024-03-03T09:00:00.000"}}, {caixaAlta});
    const qint64 semResposta = pedido("Q4", {{"data_pedido", "2024-03-02T09:00:00.000"}}, {falha});
    // The first answer lists a longer code first and the id as text; the last request fails.
    rig.erp.appRoute("GET", "produtos")
        .then(FakeErpServer::okReply(QJsonObject{
            {"produtos", QJsonArray{QJsonObject{{"codProduto", "F100"}, {"idProdutoHadrel", 811}},
                                    QJsonObject{{"codProduto", " F10 "}, {"idProdutoHadrel", "810"}}}}}))
        .then(FakeErpServer::okReply(QJsonObject{
            {"produtos", QJsonArray{QJsonObject{{"codProduto", "M20"}, {"idProdutoHadrel", 820}}}}}))
        .then(FakeErpServer::failureReply(500, "X", "Falha"));

    // Q1 and Q2 go. Q3 has no exact match and Q4 no answer, so both are passed over.
    EXPECT_EQ(enviar(), 2);
    QStringList queries;
    for (const LoggedRequest &r : rig.erp.appRequests("produtos"))
        queries << r.rawQuery;
    // Four orders name three unresolved codes, and each code is asked for once.
    ASSERT_EQ(queries.size(), 3);
    EXPECT_EQ(queries.mid(0, 2), QStringList({"search=F10&limit=100", "search=m20&limit=100"}));
    // Read back decoded. Unescaped, the & would end the parameter and the + would be read as a
    // space, and the server would be asked for another code.
    EXPECT_EQ(rig.erp.appRequests("produtos").last().queryValue("search"), "A&B 1+2");
    const Produto guardado = *db.getProduto(novo);
    // 810 and not 811: a search also returns longer codes that contain the text, so the first
    // record cannot simply be taken. The matching one has blanks around its code and its id as
    // text, and both are accepted.
    EXPECT_EQ(guardado.idProdutoHadrel, 810);
    EXPECT_EQ(guardado.ultimaSincronizacao, rig.clock.now());
    EXPECT_EQ(guardado.descricao, "Feijão");
    // The answer held M20, not m20, so no id is stored and the order keeps its status.
    EXPECT_EQ(db.getProduto(caixaAlta)->idProdutoHadrel, std::nullopt);
    EXPECT_EQ(row(maiuscula).status, "finalizado");
    EXPECT_EQ(row(semResposta).status, "finalizado");
    EXPECT_TRUE(db.getHistoricoPedido(semResposta).isEmpty());
}

// The ids of one order are written together after its items are resolved: an order passed
// over for a later unknown item still leaves the ids found before it stored.
TEST_F(SyncPedidosUploadTest, IdsFoundBeforeAnUnknownItemAreStored) {
    const qint64 achado = seed.produto("Arroz", {{"codigo", "R1"}});
    const qint64 outro = seed.produto("Trigo", {{"codigo", "R2"}});
    const qint64 desconhecido = seed.produto("Desconhecido", {{"codigo", "R9"}});
    server.addProduto("R1", 701);
    server.addProduto("R2", 702);
    // The unknown product comes last, so both known ones have been resolved by the time the order
    // is given up.
    const qint64 id = pedido("S1", {}, {achado, outro, desconhecido});

    EXPECT_EQ(enviar(), 0);
    // One request per item, including the unknown one. The next run need only ask for R9 again.
    EXPECT_EQ(rig.erp.appRequests("produtos").size(), 3);
    EXPECT_EQ(db.getProduto(achado)->idProdutoHadrel, 701);
    EXPECT_EQ(db.getProduto(outro)->idProdutoHadrel, 702);
    EXPECT_EQ(db.getProduto(desconhecido)->idProdutoHadrel, std::nullopt);
    EXPECT_EQ(row(id).status, "finalizado");
}

// Compares the whole payload object, so an added, dropped or renamed field fails as well as a
// wrong value.
TEST_F(SyncPedidosUploadTest, PayloadCarriesTheOrderAsStored) {
    // The order below has no cod_filial, so the branch comes from this store code, trimmed and
    // read as the number 12.
    sql("UPDATE lojas SET codigo = ' 12 ' WHERE id = ?", {seed.loja});
    sql("UPDATE clientes SET id_remoto = 4400, cpf = '529.982.247-25' WHERE id = ?", {seed.cliente1});
    // The row's own id is what the order stores in id_forma; 33 is the ERP's id for it and the one
    // that must be sent.
    const qint64 forma = seed.row("formas_pagamento", {{"id_forma", 33}, {"descricao", "Pix"}});
    // 32.49 - 1.5 + 2.25 = 33.24. The items below add up to 30.37 + 2.01 = 32.38, not 32.49, so
    // matching totals show that the stored figures are sent and not recalculated.
    const qint64 id = seed.row("pedidos", {{"codigo", " G1 "},
                                           {"id_vendedor", seed.vendedor},
                                           {"id_loja", seed.loja},
                                           {"id_cliente", seed.cliente1},
                                           {"id_tabela_preco", seed.tabela10},
                                           {"id_forma", forma},
                                           {"id_condicao", seed.condicao3060},
                                           {"data_pedido", "2024-03-05T10:30:15.250"},
                                           {"data_criacao", "2024-03-05T10:00:00.000"},
                                           {"valor_total", 33.24},
                                           {"subtotal", 32.49},
                                           {"desconto", 1.5},
                                           {"frete", 2.25},
                                           {"observacoes", "Entregar à tarde"},
                                           {"tipo", "BONIFICACAO"},
                                           {"status", "finalizado"}});
    // The price 10.123456 goes out with four decimals as 10.1235. There is no negotiated price, so
    // the unit price is sent in its place.
    db.insertPedidoItem({.idPedido = id,
                         .idProduto = seed.produtoUnidade,
                         .quantidade = 3,
                         .precoUnitario = 10.123456,
                         .valorTotal = 30.37});
    // 2.123449 must become 2.1234. Rounding in two steps would give 2.12345 and then 2.1235, so
    // this value catches that mistake.
    db.insertPedidoItem({.idPedido = id,
                         .idProduto = seed.produtoCaixa,
                         .quantidade = 1,
                         .precoUnitario = 2.5,
                         .precoNegociado = 2.123449,
                         .descontoPercentual = 5.0,
                         .valorTotal = 2.01});

    EXPECT_EQ(enviar(), 1);
    // The price table's id is spliced in because it is a local row id given when the seed is
    // inserted. Object comparison ignores the order of the fields but not that of the items.
    const QJsonObject esperado = QJsonDocument::fromJson(R"({
        "idPedidoApp": "G1", "codFilial": 12, "idVendedor": 501, "idTabelaPreco": )" +
                                                         QByteArray::number(seed.tabela10) + R"(,
        "idFormaPagamento": 33, "idFormaHadrel": 33,
        "idCondicaoPagamento": 10, "idCondicaoHadrel": 10,
        "dataPedido": "2024-03-05T10:30:15.250", "tipo": "BONIFICACAO",
        "subtotal": 32.49, "desconto": 1.5, "descontoPercentual": 0, "acrescimo": 0,
        "acrescimoPercentual": 0, "frete": 2.25, "seguro": 0, "outrasDespesas": 0, "valorTotal": 33.24,
        "observacoes": "Entregar à tarde", "nomeUsuario": "ana", "updatedAt": "2024-03-05T13:00:00.000Z",
        "itens": [
          {"idProduto": 900, "quantidade": 3, "precoUnitario": 10.1235, "precoNegociado": 10.1235,
           "descontoPercentual": 0, "descontoValor": 0, "acrescimoPercentual": 0, "acrescimoValor": 0,
           "valorTotal": 30.37},
          {"idProduto": 901, "quantidade": 1, "precoUnitario": 2.5, "precoNegociado": 2.1234,
           "descontoPercentual": 5, "descontoValor": 0, "acrescimoPercentual": 0, "acrescimoValor": 0,
           "valorTotal": 2.01}],
        "idCliente": 4400, "idClienteHadrel": 7001, "clienteCnpj": "12345678000190",
        "clienteCpf": "52998224725"})")
                                     .object();
    EXPECT_EQ(lastPayload(), esperado) << QJsonDocument(lastPayload()).toJson().toStdString();

    // The order's own branch wins over the store's; absent values go as null.
    const qint64 outro = pedido("G2", {{"cod_filial", 3}});
    // With id_remoto gone, idCliente falls back to the person id, checked below.
    sql("UPDATE clientes SET id_remoto = NULL, cpf = NULL WHERE id = ?", {seed.cliente1});
    EXPECT_EQ(enviar(), 1);
    const QJsonObject p = lastPayload();
    // The store still has code 12, so 3 can come only from the order's cod_filial.
    EXPECT_EQ(p.value("codFilial").toInteger(), 3);
    EXPECT_EQ(p.value("idCliente").toInteger(), kPessoaCliente);
    EXPECT_TRUE(p.value("idFormaPagamento").isNull());
    EXPECT_TRUE(p.value("observacoes").isNull());
    // A missing CPF drops the field altogether, while missing payment terms and notes are sent as
    // null.
    EXPECT_FALSE(p.contains("clienteCpf"));
    EXPECT_EQ(row(outro).status, "sincronizado");

    // The ERP ids of payment terms: the local row's, the given id for a row without one or no row.
    const qint64 semErp = seed.row("formas_pagamento", {{"descricao", "Vale"}});
    // Four cases: the row's ERP id, a row without one (its local id is returned), an id with no
    // row (returned unchanged) and no id at all (stays empty).
    EXPECT_EQ(Api::_resolverIdFormaHadrel(db, forma, 12), 33);
    EXPECT_EQ(Api::_resolverIdFormaHadrel(db, semErp, 12), semErp);
    EXPECT_EQ(Api::_resolverIdCondicaoHadrel(db, 98765, 12), 98765);
    EXPECT_EQ(Api::_resolverIdCondicaoHadrel(db, std::nullopt, 12), std::nullopt);
}

// Protects against duplicate orders when the answer to a create is lost. The code has to be on
// disk before the request leaves, since it is what lets the next run recognise the copy on the
// server.
TEST_F(SyncPedidosUploadTest, GeneratedCodeIsStoredBeforeTheCreateAndReused) {
    // pedido() always writes a codigo, so the column is set to NULL afterwards.
    const qint64 id = pedido("", {});
    sql("UPDATE pedidos SET codigo = NULL WHERE id = ?", {id});
    QString guardadoNoPost;
    // Runs while the server is handling the create, so it captures what was already stored at that
    // moment.
    server.onCreate([&](const LoggedRequest &) { guardadoNoPost = row(id).codigo.value_or(""); });
    // Leaves the created record unconfirmed, so the second run finds it still waiting for the ERP.
    server.setAutoConfirm(false);
    // The server keeps the record but its answer never arrives, so the app cannot tell this from a
    // create that failed.
    server.faultNext("POST", FakeErpPedidos::Fault::DropAfterCommit);

    EXPECT_EQ(enviar(), 0);
    // The handler refers to locals of this test while server belongs to the fixture, so it is
    // removed once it has done its work.
    server.onCreate({});
    const QString codigo = row(id).codigo.value_or("");
    // The code begins with the seller's id, 501. Seven of its eleven characters are checked; the
    // last four are left open.
    EXPECT_TRUE(codigo.startsWith("5010503")) << codigo.toStdString();
    EXPECT_EQ(codigo.size(), 11);
    EXPECT_EQ(guardadoNoPost, codigo);
    EXPECT_EQ(posted(), QStringList{codigo});
    EXPECT_EQ(row(id).status, "erro_sync");

    // The next call carries the same code: the copy is found and updated, never created again.
    clearLog();
    // Counted as sent although the server has yet to confirm it: the reason stored is aguardaErp,
    // and the order stays a candidate for the next run.
    EXPECT_EQ(enviar(), 1);
    EXPECT_TRUE(posted().isEmpty());
    EXPECT_EQ(row(id).codigo, codigo);
    EXPECT_EQ(row(id).tipoMotivo(), TipoMotivo::aguardaErp);

    // Confirms the record by the server's own id, after which a third run can close the order.
    server.confirm(server.recordsWithCode(codigo).first().value("id").toInteger());
    clearLog();
    EXPECT_EQ(enviar(), 1);
    EXPECT_TRUE(posted().isEmpty());
    EXPECT_EQ(row(id).status, "sincronizado");
    EXPECT_EQ(server.recordsWithCode(codigo).size(), 1);
    // Three runs, one lost answer, and still one record on the server.
    EXPECT_EQ(server.count(), 1);
}

// The user can go on editing while the upload is waiting on the network. Both edits are made from
// inside the server's handlers, which places them exactly between two steps of the run.
TEST_F(SyncPedidosUploadTest, SavesDuringTheRunAreSent) {
    // Later than the rig's now, so H1 is handled before H2.
    const qint64 primeiro = pedido("H1", {{"data_pedido", "2024-03-06T09:00:00.000"}});
    const qint64 segundo = pedido("H2");
    // Saved while the first order's create is held: the second goes with the new content.
    server.onCreate([&](const LoggedRequest &request) {
        // Acts on H1's create alone; H2 must not be edited during its own request.
        if (request.jsonBody().value("idPedidoApp") != "H1")
            return;
        Pedido p = row(segundo);
        p.observacoes = QStringLiteral("nova observação");
        // Order and item are changed together: 4 units at 10 give 40.
        p.valorTotal = p.subtotal = 40;
        db.updatePedido(p);
        sql("UPDATE pedidos_itens SET quantidade = 4, valor_total = 40 WHERE id_pedido = ?", {segundo});
    });
    // Saved while a product of the first order is looked up: that order goes with it too.
    const qint64 semId = seed.produto("Café", {{"codigo", "C55"}});
    sql("UPDATE pedidos_itens SET id_produto = ? WHERE id_pedido = ?", {semId, primeiro});
    // Makes the edit happen at the first lookup and not again if another one follows.
    bool editado = false;
    rig.erp.appRoute("GET", "produtos").handle([&](const LoggedRequest &) {
        if (!editado) {
            editado = true;
            sql("UPDATE pedidos SET observacoes = 'durante a busca' WHERE id = ?", {primeiro});
            sql("UPDATE pedidos_itens SET quantidade = 7 WHERE id_pedido = ?", {primeiro});
        }
        return FakeErpServer::okReply(QJsonObject{
            {"produtos", QJsonArray{QJsonObject{{"codProduto", "C55"}, {"idProdutoHadrel", 55}}}}});
    });

    EXPECT_EQ(enviar(), 2);
    // Removed because it captures segundo, a local, by reference.
    server.onCreate({});
    ASSERT_EQ(posted(), QStringList({"H1", "H2"}));
    // Read from the server's records, so this checks what was really received. The old values
    // would be no notes and a quantity of 2.
    const QJsonObject h1 = server.recordsWithCode("H1").first();
    EXPECT_EQ(h1.value("observacoes"), "durante a busca");
    EXPECT_EQ(h1.value("itens").toArray()[0].toObject().value("quantidade").toDouble(), 7);
    const QJsonObject h2 = server.recordsWithCode("H2").first();
    EXPECT_EQ(h2.value("observacoes"), "nova observação");
    EXPECT_EQ(h2.value("valorTotal").toDouble(), 40);
    EXPECT_EQ(h2.value("itens").toArray()[0].toObject().value("quantidade").toDouble(), 4);
    EXPECT_EQ(row(segundo).status, "sincronizado");
}

// A refusal judged on the order as it was read is not written over a cancellation saved while
// the order was being prepared.
TEST_F(SyncPedidosUploadTest, ACancellationSavedDuringThePreparationIsKept) {
    // A valid CPF but no person id, so the upload must ask the server, and the cancellation can be
    // slipped in during that request.
    const qint64 cliente = seed.cliente("Sem código", {{"cpf", "529.982.247-25"}});
    const qint64 id = pedido("J1", {{"id_cliente", cliente}});
    rig.erp.appRoute("GET", "clientes").handle([&](const LoggedRequest &) {
        sql("UPDATE pedidos SET status = 'cancelado' WHERE id = ?", {id});
        // An empty answer would normally end in the refusal for a client still waiting for its
        // code. The order was cancelled just before, so that refusal must not be written.
        return FakeErpServer::okReply(QJsonObject{{"clientes", QJsonArray{}}});
    });
    EXPECT_EQ(enviar(), 0);
    EXPECT_EQ(row(id).status, "cancelado");
    // Neither the status, the error text nor the history may show the refusal.
    EXPECT_FALSE(row(id).erroEnvio);
    EXPECT_TRUE(db.getHistoricoPedido(id).isEmpty());
}

// Drives the upload through SyncService rather than by a direct call, to check the counts the run
// reports and that a finished order is not sent twice.
TEST_F(SyncPedidosUploadTest, SecondRunAfterEverythingIsSynchronisedSendsNothing) {
    pedido("J1");
    pedido("J2", {{"data_pedido", "2024-03-04T09:00:00.000"}});
    SyncRateLimitService rateLimit(rig.preferences, rig.clock);
    SyncOperations ops;
    // Takes just the order upload from the standard operations, so no standard download is added
    // to the run.
    ops.enviarPedidos = SyncOperations::standard().enviarPedidos;
    SyncService service(SyncService::Services{db, rig.api, rig.auth, rateLimit, rig.clock,
                                              [] { return false; },
                                              [] { return PivraManagedAppUpdateDecision{}; }, ops});
    const SyncRunArgs args{.idPessoa = kPessoa, .nomeUsuario = QStringLiteral("ana")};

    const SyncResult primeira = service.sincronizar(args, {});
    EXPECT_EQ(primeira.detalhes.value("pedidosEnviados"), 2);
    EXPECT_EQ(primeira.detalhes.value("pedidos"), 2);
    EXPECT_EQ(posted(), QStringList({"J1", "J2"}));
    clearLog();
    const SyncResult segunda = service.sincronizar(args, {});
    EXPECT_EQ(segunda.detalhes.value("pedidosEnviados"), 0);
    // Reading is still allowed in the second run; a create or an update is not.
    for (const LoggedRequest &r : app())
        EXPECT_TRUE(r.method != "POST" && r.method != "PUT")
            << r.method.toStdString() << r.path.toStdString();
}

} // namespace
