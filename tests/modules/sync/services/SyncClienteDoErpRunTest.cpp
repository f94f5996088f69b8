// A client the ERP names is kept by one rule whatever brings it to this computer (the order
// download, the upload's look-up of a copy, the confirmation pass, the upload's repair of an order
// whose client row is gone, the client download): the client download's match and merge. At run
// level against the fake ERP, whose complete-data route takes at most 50 ids a request: the
// requests, the clients kept, the store links they keep, what the run reports when a client
// cannot be brought, and what the next run does.

#include "database/modules/DatabaseSyncControl.h"
#include "modules/sync/services/SyncClientesApi.h"
#include "modules/sync/services/SyncService.h"
#include "support/LogFileCapture.h"
#include "support/QtTestPrinters.h"
#include "support/erp/FakeErpDadosCompletos.h"
#include "support/sync/SyncPedidoEnviadoRun.h"
#include "utils/DateTimeCodec.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace uploadsrun;
using O = SyncOperations;

constexpr qint64 kPessoaSoNoServidor = 7999;

class SyncClienteDoErp : public SyncPedidoEnviadoRun {
public:
    SyncResult rodar(const SyncOperations &ops) {
        rig.erp.http().clearLog();
        return syncRunResult(rig, rateLimit, ops,
                             {.idPessoa = OrderSeed::kPessoaVendedor, .nomeUsuario = QStringLiteral("ana")});
    }
    // Record i of the fake's clients, known to the server under `pessoa`.
    static QJsonObject clienteDoServidor(int i, qint64 pessoa) {
        QJsonObject c = fakeerp::cliente(i);
        c.remove("id_pessoa_hadrel");
        c["idPessoaHadrel"] = pessoa;
        return c;
    }
    // A client the server knows and this computer does not have at all ("Cliente 00007 Ltda").
    void clienteSoNoServidor() { pedidos.addCliente(clienteDoServidor(7, kPessoaSoNoServidor)); }
    // The order's client here, by its person id; 0 when this computer has no such client.
    qint64 clienteLocal(qint64 pessoa) {
        const std::optional<Cliente> c = db.getClienteByIdPessoa(pessoa);
        return c && c->id ? *c->id : 0;
    }
    QList<LoggedRequest> pedidosDeClientes() { return rig.erp.appRequests("clientes/dados-completos-batch"); }
    // How many ids each request for clients asked, in order.
    QList<qsizetype> tamanhos() {
        QList<qsizetype> lista;
        for (const LoggedRequest &r : pedidosDeClientes())
            lista << r.jsonBody().value("idPessoas").toArray().size();
        return lista;
    }
    int clientesComRazao(const QString &razao) {
        return db.database()->scalar("SELECT COUNT(*) FROM clientes WHERE razao_social = ?", {razao}).toInt();
    }
    // The clients the order form of the store offers the seller for a new order.
    QList<qint64> clientesDoFormulario() {
        OrderFormController form({}, appState, db, rig.clock);
        form.carregarDados();
        QList<qint64> ids;
        for (const Cliente &c : form.clientes())
            ids << c.id.value_or(0);
        return ids;
    }
    // An order of the seller whose client row is gone; the order keeps the client's person id.
    qint64 pedidoSemCliente(const QString &codigo, qint64 pessoa) {
        const qint64 id = pedidoDeDoisItens(codigo);
        // As an earlier version or a restore may leave it: the row it named is not here.
        db.database()->execute("PRAGMA foreign_keys = OFF");
        sql("UPDATE pedidos SET id_cliente = 9999, id_pessoa_cliente = ? WHERE id = ?", {pessoa, id});
        db.database()->execute("PRAGMA foreign_keys = ON");
        return id;
    }
    static ScriptedReply resposta(const QJsonArray &clientes) {
        return FakeErpServer::okReply(QJsonObject{{"clientes", clientes}});
    }
    ScriptedLoopbackServer::Route &rotaDosClientes() {
        return rig.erp.appRoute("POST", "clientes/dados-completos-batch");
    }
};

// The seller registers a client here; the ERP has had it for a while, and the office sets it on one
// of the seller's orders. The run's client upload does not reach the server (its search fails on the
// way), so the order step is the one that meets the client: the order takes the client made here,
// which is settled then and there (the ERP's ids, no longer new, no error), with what the seller
// typed kept to be sent. The next run sends that as a change, once, and never posts the client as
// new; the run after sends nothing.
TEST_F(SyncClienteDoErp, AClientMadeHereThatTheErpHasIsSettledOnceAndNeverPosted) {
    const qint64 id = pedidoTomado(QStringLiteral("NOV1"));
    const qint64 servidor = this->servidor(QStringLiteral("NOV1"));
    const qint64 feitoAqui = seed.cliente("Empório Bom Preço", {{"cnpj", "11222333000181"},
                                                                {"telefone", "(19) 3222-1100"},
                                                                {"novo_cliente", 1},
                                                                {"sincronizado", 0}});
    const QJsonObject noErp{{"id", 177},
                            {"idPessoaHadrel", kPessoaSoNoServidor},
                            {"razaoSocial", "EMPORIO BOM PRECO LTDA"},
                            {"cnpj", "11.222.333/0001-81"},
                            {"codFilial", 2}};
    clientes.add(noErp);
    fakeerp::FakeErpDadosCompletos dados(rig.erp);
    dados.setRaw(kPessoaSoNoServidor, noErp);
    pedidos.change(servidor, {{"idCliente", kPessoaSoNoServidor}, {"updatedAt", depois()}});
    const SyncOperations comClientes =
        syncOnly(&O::enviarNovosClientes, &O::enviarAlteracoesClientes, &O::sincronizarPedidos,
                 &O::enviarPedidos, &O::atualizarPedidosComDadosHadrel, &O::enviarCancelamentos);

    const int clientesAntes = db.database()->scalar("SELECT COUNT(*) FROM clientes").toInt();
    clientes.refuseNext("GET", FakeErpServer::Refusal::status500, "Falha");
    const SyncResult a = rodar(comClientes);
    EXPECT_EQ(a.incompletos, QStringList{"Envio de clientes"}) << "the client upload failed on the way";
    EXPECT_EQ(db.getPedido(id)->idCliente, feitoAqui) << "the order took the client made here";
    const Cliente acertado = *db.getCliente(feitoAqui);
    EXPECT_EQ(acertado.idPessoa, kPessoaSoNoServidor);
    EXPECT_EQ(acertado.idRemoto, 177);
    EXPECT_FALSE(acertado.novoCliente) << "the ERP has it: it is no longer a client to create";
    EXPECT_FALSE(acertado.erroEnvio) << "nor a client whose creation failed";
    EXPECT_FALSE(acertado.sincronizado) << "what the seller typed still goes";
    EXPECT_EQ(acertado.razaoSocial, "Empório Bom Preço");
    EXPECT_EQ(acertado.telefone, "(19) 3222-1100");
    EXPECT_EQ(db.database()->scalar("SELECT COUNT(*) FROM clientes").toInt(), clientesAntes)
        << "no second row for it";
    EXPECT_TRUE(DatabaseSyncControl::getDadosCompletosPendentes(*db.database()).contains(kPessoaSoNoServidor))
        << "its complete data comes as any client's the download keeps";

    const SyncResult b = rodar(comClientes);
    EXPECT_TRUE(b.incompletos.isEmpty()) << b.incompletos.join('\n').toStdString();
    EXPECT_EQ(escritas("POST", "clientes"), 0) << "never posted as new";
    ASSERT_EQ(escritas("PUT", "clientes/177"), 1) << "the seller's data goes once, as a change";
    EXPECT_EQ(clientes.record(177)->value("razaoSocial"), "Empório Bom Preço");
    EXPECT_TRUE(db.getCliente(feitoAqui)->sincronizado);
    EXPECT_FALSE(db.getCliente(feitoAqui)->novoCliente);

    rodar(comClientes);
    EXPECT_EQ(escritas("POST", "clientes") + escritas("PUT", ""), 0) << "settled: nothing goes again";
}

// Sixty orders kept here whose copies the office moved, each to a client this computer lacks. The
// server takes at most 50 ids a request (413 beyond): the run asks 50 and then 10, and a server
// that refuses 50 as too large is asked again 10 at a time. Every client comes, every order takes
// its client, and the run ends.
struct Limite {
    const char *nome;
    int limite;
    QList<qsizetype> pedidos;
};
void PrintTo(const Limite &c, std::ostream *os) {
    *os << c.nome;
}

class SyncClientesDoErpEmLotes : public SyncClienteDoErp, public testing::WithParamInterface<Limite> {};

TEST_P(SyncClientesDoErpEmLotes, SixtyOrdersBringTheirClientsInRequestsTheServerTakes) {
    pedidos.setClientesBatchLimit(GetParam().limite);
    QList<qint64> ids;
    QStringList codigos;
    for (int i = 1; i <= 60; ++i) {
        codigos << QStringLiteral("L%1").arg(i, 2, 10, QLatin1Char('0'));
        ids << pedidoDeDoisItens(codigos.last());
    }
    rodarPedidos();
    for (const QString &codigo : std::as_const(codigos))
        pedidos.confirm(servidor(codigo), 54.55);
    for (const QString &codigo : std::as_const(codigos))
        pedidos.change(servidor(codigo), {{"updatedAt", depois()}});
    rodarPedidos();
    for (const qint64 id : std::as_const(ids))
        ASSERT_EQ(db.getPedido(id)->status, "sincronizado");
    for (int i = 1; i <= 60; ++i) {
        pedidos.addCliente(clienteDoServidor(100 + i, 8000 + i));
        pedidos.change(servidor(codigos[i - 1]), {{"idCliente", 8000 + i}, {"updatedAt", depois()}});
    }

    rig.clock.advanceSecs(60);
    const SyncResult r = rodarPedidos();
    EXPECT_TRUE(r.incompletos.isEmpty()) << r.incompletos.join('\n').toStdString();
    EXPECT_EQ(tamanhos(), GetParam().pedidos);
    for (int i = 1; i <= 60; ++i) {
        SCOPED_TRACE(codigos[i - 1].toStdString());
        const qint64 cliente = clienteLocal(8000 + i);
        ASSERT_NE(cliente, 0) << "the client came";
        EXPECT_EQ(db.getPedido(ids[i - 1])->idCliente, cliente) << "and the order took it";
    }
    EXPECT_EQ(pedidosEscritos("PUT"), 0);

    rodarPedidos();
    EXPECT_TRUE(pedidosDeClientes().isEmpty()) << "every client is here now";
}

INSTANTIATE_TEST_SUITE_P(Servidor, SyncClientesDoErpEmLotes,
                         testing::Values(Limite{"TakesFifty", 50, {50, 10}},
                                         Limite{"RefusesFiftyAsTooLarge", 30, {50, 10, 10, 10, 10, 10, 10}}),
                         [](const testing::TestParamInfo<Limite> &i) { return std::string(i.param.nome); });

// The office links a client this computer lacks to the seller's store and moves an order to it. The
// store links come down before the orders, when the client is not here yet: the link waits for it,
// and the client the order step brings takes it. The order form of the store offers the client,
// and nothing of the link goes back to the server.
TEST_F(SyncClienteDoErp, TheStoreLinkTheServerGivesABroughtClientIsKept) {
    const qint64 id = pedidoTomado(QStringLiteral("LOJ1"));
    const qint64 servidor = this->servidor(QStringLiteral("LOJ1"));
    clienteSoNoServidor();
    lojas.setRows({fakeerp::vinculo(kPessoaSoNoServidor, 2, true, depois())}, {.pagination = false});
    pedidos.change(servidor, {{"idCliente", kPessoaSoNoServidor}, {"updatedAt", depois()}});
    const SyncOperations ops =
        syncOnly(&O::sincronizarClientesLojas, &O::sincronizarPedidos, &O::enviarPedidos,
                 &O::atualizarPedidosComDadosHadrel, &O::enviarCancelamentos);

    const SyncResult r = rodar(ops);
    EXPECT_TRUE(r.incompletos.isEmpty()) << r.incompletos.join('\n').toStdString();
    const qint64 trazido = clienteLocal(kPessoaSoNoServidor);
    ASSERT_NE(trazido, 0);
    EXPECT_EQ(db.getPedido(id)->idCliente, trazido);
    EXPECT_TRUE(clientesDoFormulario().contains(trazido)) << "the store's order form offers it";

    rodar(ops);
    EXPECT_EQ(escritas("POST", "clientes-lojas/sync"), 0) << "the server's own link is not sent back";
    EXPECT_TRUE(clientesDoFormulario().contains(trazido));
}

// The same through the client download: a client the ERP registered after this run's client
// download has its store link listed by the same run; the next run's client download brings the
// client, and the client takes the link that waited for it.
TEST_F(SyncClienteDoErp, TheStoreLinkOfAClientTheClientDownloadBringsLaterIsKept) {
    lojas.setRows({fakeerp::vinculo(kPessoaSoNoServidor, 2, true, depois())}, {.pagination = false});
    const SyncResult primeira = rodar(syncOnly(&O::sincronizarClientes, &O::sincronizarClientesLojas));
    EXPECT_TRUE(primeira.incompletos.isEmpty()) << primeira.incompletos.join('\n').toStdString();
    ASSERT_EQ(clienteLocal(kPessoaSoNoServidor), 0);

    clientes.add(clienteDoServidor(7, kPessoaSoNoServidor));
    const SyncResult segunda = rodar(syncOnly(&O::sincronizarClientes, &O::sincronizarClientesLojas));
    EXPECT_TRUE(segunda.incompletos.isEmpty()) << segunda.incompletos.join('\n').toStdString();
    const qint64 trazido = clienteLocal(kPessoaSoNoServidor);
    ASSERT_NE(trazido, 0);
    EXPECT_TRUE(clientesDoFormulario().contains(trazido)) << "the store's order form offers it";
    EXPECT_EQ(escritas("POST", "clientes-lojas/sync"), 0);
}

// Each path that brings a client, alone in its run, and each way the client may fail to come: a
// request that fails on the way, an answer without "success", a client the server gives that the
// database here refuses. Each leaves that path's part of the run incomplete, the order's client as
// it was and nothing sent, and the log tells which; the next run, with the server answering and
// the client kept, brings the client, the order takes it, and the run ends.
struct Falha {
    const char *nome;
    std::function<void(SyncClienteDoErp &)> preparar; // before the run the client does not come in
    std::function<void(SyncClienteDoErp &)> desfazer; // before the next run
    QString noLog;                                    // the log line that tells it
};
void PrintTo(const Falha &c, std::ostream *os) {
    *os << c.nome;
}
const QString kRecusaDoBanco =
    QStringLiteral("CREATE TRIGGER recusa_cliente BEFORE INSERT ON clientes WHEN NEW.id_pessoa = %1 "
                   "BEGIN SELECT RAISE(ABORT, 'UNIQUE constraint failed: clientes.cpf'); END")
        .arg(kPessoaSoNoServidor);
const Falha kFalhas[] = {
    {"FailingOnTheWay",
     [](SyncClienteDoErp &t) { t.rotaDosClientes().then(FakeErpServer::failureReply(500, "X", "Falha")); },
     [](SyncClienteDoErp &t) { t.clienteSoNoServidor(); }, "pedido falhou"},
    {"WithoutSuccess",
     [](SyncClienteDoErp &t) { t.rotaDosClientes().then(ScriptedReply::json(200, R"({"success":false})")); },
     [](SyncClienteDoErp &t) { t.clienteSoNoServidor(); }, "resposta sem sucesso"},
    {"RefusedByTheDatabase",
     [](SyncClienteDoErp &t) {
         t.clienteSoNoServidor();
         t.db.database()->executeScript(kRecusaDoBanco);
     },
     [](SyncClienteDoErp &t) { t.db.database()->executeScript("DROP TRIGGER recusa_cliente"); },
     "não guardado"},
};

struct Caminho {
    const char *nome;
    QString parte; // how the run names the part left incomplete
    // Makes the order the path meets; its id.
    std::function<qint64(SyncClienteDoErp &)> preparar;
    SyncOperations ops;
};
void PrintTo(const Caminho &c, std::ostream *os) {
    *os << c.nome;
}

class SyncClienteDoErpFalhaPorCaminho : public SyncClienteDoErp,
                                        public testing::WithParamInterface<std::tuple<Caminho, Falha>> {};

TEST_P(SyncClienteDoErpFalhaPorCaminho, AClientNotBroughtLeavesItsPathIncompleteUntilTheNextRun) {
    const auto &[caminho, falha] = GetParam();
    const qint64 id = caminho.preparar(*this);
    const Pedido antes = *db.getPedido(id);
    falha.preparar(*this);

    rig.clock.advanceSecs(60);
    LogFileCapture log;
    const SyncResult falhou = rodar(caminho.ops);
    const QStringList linhas = log.finish();
    EXPECT_EQ(falhou.incompletos, QStringList{caminho.parte});
    EXPECT_FALSE(falhou.sucesso);
    EXPECT_TRUE(falhou.mensagem.startsWith("Sincronização incompleta: " + caminho.parte))
        << falhou.mensagem.toStdString();
    EXPECT_FALSE(linhas.filter(falha.noLog).isEmpty()) << linhas.join('\n').toStdString();
    ASSERT_EQ(pedidosDeClientes().size(), 1) << "the path asked";
    EXPECT_EQ(clienteLocal(kPessoaSoNoServidor), 0);
    EXPECT_EQ(db.getPedido(id)->idCliente, antes.idCliente) << "the order keeps its client";
    EXPECT_EQ(escritasDoPedido(), 0) << "nothing goes without the office's client";

    falha.desfazer(*this);
    rig.clock.advanceSecs(60);
    const SyncResult seguinte = rodarPedidos();
    EXPECT_EQ(pedidosDeClientes().size(), 1) << "the next run asks again";
    EXPECT_TRUE(seguinte.incompletos.isEmpty()) << seguinte.incompletos.join('\n').toStdString();
    const qint64 trazido = clienteLocal(kPessoaSoNoServidor);
    ASSERT_NE(trazido, 0);
    EXPECT_EQ(db.getPedido(id)->idCliente, trazido);
}

INSTANTIATE_TEST_SUITE_P(
    Caminhos, SyncClienteDoErpFalhaPorCaminho,
    testing::Combine(
        testing::Values(
            // The order download: an order at rest whose copy the office moved.
            Caminho{"TheOrderDownload", "Pedidos",
                    [](SyncClienteDoErp &t) {
                        const qint64 id = t.pedidoTomado(QStringLiteral("CAM1"));
                        t.pedidos.change(t.servidor(QStringLiteral("CAM1")),
                                         {{"idCliente", kPessoaSoNoServidor}, {"updatedAt", t.depois()}});
                        return id;
                    },
                    syncOnly(&O::sincronizarPedidos)},
            // The upload's look-up: the seller's change meets the copy the office moved.
            Caminho{"TheUploadsLookUp", "Envio de pedidos",
                    [](SyncClienteDoErp &t) {
                        const qint64 id = t.pedidoTomado(QStringLiteral("CAM2"));
                        t.alterarCom(
                            id, [](OrderFormController &f) { SyncPedidoAlteradoRun::mudarQuantidade(f, 3); });
                        t.pedidos.change(t.servidor(QStringLiteral("CAM2")),
                                         {{"idCliente", kPessoaSoNoServidor}, {"updatedAt", t.depois()}});
                        return id;
                    },
                    syncOnly(&O::enviarPedidos)},
            // The confirmation pass: the office keys in an order sent from here with that client.
            Caminho{"TheConfirmationPass", "Confirmação de pedidos",
                    [](SyncClienteDoErp &t) {
                        const qint64 id = t.pedidoDeDoisItens(QStringLiteral("CAM3"));
                        t.rodarPedidos();
                        const qint64 servidor = t.servidor(QStringLiteral("CAM3"));
                        t.pedidos.confirm(servidor, 54.55);
                        t.pedidos.change(servidor,
                                         {{"idCliente", kPessoaSoNoServidor}, {"updatedAt", t.depois()}});
                        return id;
                    },
                    syncOnly(&O::atualizarPedidosComDadosHadrel)},
            // The upload's repair: an order whose client row is gone.
            Caminho{"TheUploadsRepair", "Envio de pedidos",
                    [](SyncClienteDoErp &t) {
                        return t.pedidoSemCliente(QStringLiteral("CAM4"), kPessoaSoNoServidor);
                    },
                    syncOnly(&O::enviarPedidos)}),
        testing::ValuesIn(kFalhas)),
    [](const testing::TestParamInfo<std::tuple<Caminho, Falha>> &i) {
        return std::string(std::get<0>(i.param).nome) + std::get<1>(i.param).nome;
    });

// What the server answers for the client the upload's repair asks for, with two orders of that
// client whose rows are gone. Only the client asked for is kept as that client: one answered under
// another person id is not; the one client answered for the one id asked is that client, with its
// person id or without. An answer without "success" is the server's word, not a failure on the way:
// the orders wait for their client, and the run does not ask again for it; after a failure on the
// way, the next order that needs the client asks again.
struct RespostaDoServidor {
    const char *nome;
    ScriptedReply resposta;
    int pedidos;     // requests for the client in the run
    int enviados;    // orders linked to the client and sent (the second one first, when one)
    bool falhaNoLog; // the log tells a request that failed on the way
};
void PrintTo(const RespostaDoServidor &c, std::ostream *os) {
    *os << c.nome;
}

class SyncClienteDoErpResposta : public SyncClienteDoErp,
                                 public testing::WithParamInterface<RespostaDoServidor> {};

TEST_P(SyncClienteDoErpResposta, TheRepairTakesOnlyTheClientAskedForAndTheServersWordServesTheRun) {
    const RespostaDoServidor &c = GetParam();
    clienteSoNoServidor();
    const qint64 primeiro = pedidoSemCliente(QStringLiteral("REP1"), kPessoaSoNoServidor);
    const qint64 segundo = pedidoSemCliente(QStringLiteral("REP2"), kPessoaSoNoServidor);
    sql("UPDATE pedidos SET data_pedido = ? WHERE id = ?",
        {DateTimeCodec::toIso(rig.clock.now().addDays(1)), primeiro}); // the newest goes first
    rotaDosClientes().then(c.resposta);

    LogFileCapture log;
    const SyncResult r = rodar(syncOnly(&O::enviarPedidos));
    const QStringList linhas = log.finish();
    EXPECT_EQ(pedidosDeClientes().size(), c.pedidos);
    EXPECT_EQ(linhas.filter("pedido falhou").isEmpty(), !c.falhaNoLog) << linhas.join('\n').toStdString();
    EXPECT_EQ(clienteLocal(7998), 0) << "a client not asked for is not kept";
    EXPECT_EQ(escritas("POST", "pedidos"), c.enviados);
    const qint64 trazido = clienteLocal(kPessoaSoNoServidor);
    EXPECT_EQ(trazido != 0, c.enviados > 0);
    EXPECT_EQ(db.getPedido(segundo)->idCliente, c.enviados > 0 ? trazido : 9999);
    EXPECT_EQ(db.getPedido(primeiro)->idCliente, c.enviados > 1 ? trazido : 9999);
    EXPECT_EQ(r.incompletos.isEmpty(), c.enviados == 2)
        << "an order waiting for its client is left to the next run";
}

QJsonObject semPessoa() {
    QJsonObject c = SyncClienteDoErp::clienteDoServidor(7, kPessoaSoNoServidor);
    c.remove("idPessoaHadrel");
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Respostas, SyncClienteDoErpResposta,
    testing::Values(
        RespostaDoServidor{"UnderAnotherPersonId",
                           SyncClienteDoErp::resposta({SyncClienteDoErp::clienteDoServidor(7, 7998)}), 1, 0,
                           false},
        RespostaDoServidor{"WithoutAPersonId", SyncClienteDoErp::resposta({semPessoa()}), 1, 2, false},
        RespostaDoServidor{"WithoutSuccess", ScriptedReply::json(200, R"({"success":false})"), 1, 0, false},
        RespostaDoServidor{"FailingOnTheWay", FakeErpServer::failureReply(500, "X", "Falha"), 2, 1, true}),
    [](const testing::TestParamInfo<RespostaDoServidor> &i) { return std::string(i.param.nome); });

// A run asks the server about a client once: the download asks for the client the office set and
// the server knows none; the upload's look-up of the seller's change that meets the same copy, and
// a second order's, ask nothing more. Each order's change waits, told with the client's ERP id.
TEST_F(SyncClienteDoErp, AClientIsAskedForOnceARun) {
    pedidos.addCliente(clienteDoServidor(9, 9001)); // the server knows others, not this one
    QList<qint64> ids;
    for (const QString &codigo : {QStringLiteral("UMA1"), QStringLiteral("UMA2")}) {
        const qint64 id = pedidoTomado(codigo);
        alterarCom(id, [](OrderFormController &f) { SyncPedidoAlteradoRun::mudarQuantidade(f, 3); });
        pedidos.change(servidor(codigo), {{"idCliente", kPessoaSoNoServidor}, {"updatedAt", depois()}});
        ids << id;
    }

    rig.clock.advanceSecs(60);
    const SyncResult r = rodarPedidos();
    EXPECT_EQ(pedidosDeClientes().size(), 1) << "one request for the run";
    EXPECT_TRUE(r.incompletos.isEmpty()) << "the server's word ends the question";
    EXPECT_EQ(pedidosEscritos("PUT"), 0);
    for (const qint64 id : std::as_const(ids)) {
        EXPECT_TRUE(db.getPedido(id)->alteracaoPorEnviar());
        EXPECT_NE(linhaDoPedido(id).find("o cliente 7999 do ERP"), std::string::npos) << linhaDoPedido(id);
    }
}

// Which local client a brought client is: found by person id, else a company by its CNPJ, else a
// person by its CPF, and given the ERP's person id, as the client download finds it. A company
// holding its owner's CPF is not that person: the person comes as a client of its own.
struct Documento {
    const char *nome;
    QVariantMap local;      // the client already here, without a person id
    QJsonObject doServidor; // the office's client, under kPessoaSoNoServidor
    bool encontrado;        // the local client is the one brought
};
void PrintTo(const Documento &c, std::ostream *os) {
    *os << c.nome;
}

class SyncClienteDoErpPorDocumento : public SyncClienteDoErp,
                                     public testing::WithParamInterface<Documento> {};

TEST_P(SyncClienteDoErpPorDocumento, ABroughtClientIsFoundByItsDocumentAsTheDownloadFindsIt) {
    const Documento &c = GetParam();
    const qint64 id = pedidoTomado(QStringLiteral("DOC1"));
    QVariantMap valores = c.local;
    valores.insert("sincronizado", 1);
    const qint64 aqui = seed.cliente(QStringLiteral("Cliente Aqui"), valores);
    QJsonObject noServidor = c.doServidor;
    noServidor["idPessoaHadrel"] = kPessoaSoNoServidor;
    noServidor["razaoSocial"] = "Cliente do ERP";
    pedidos.addCliente(noServidor);
    pedidos.change(servidor(QStringLiteral("DOC1")),
                   {{"idCliente", kPessoaSoNoServidor}, {"updatedAt", depois()}});

    const SyncResult r = rodarPedidos();
    EXPECT_TRUE(r.incompletos.isEmpty()) << r.incompletos.join('\n').toStdString();
    const qint64 trazido = clienteLocal(kPessoaSoNoServidor);
    ASSERT_NE(trazido, 0);
    EXPECT_EQ(db.getPedido(id)->idCliente, trazido);
    EXPECT_EQ(trazido == aqui, c.encontrado);
    if (c.encontrado) {
        EXPECT_EQ(db.getCliente(aqui)->razaoSocial, "Cliente do ERP") << "merged as the download merges";
        EXPECT_EQ(clientesComRazao("Cliente do ERP"), 1);
    } else {
        EXPECT_FALSE(db.getCliente(aqui)->idPessoa) << "the client here keeps what it was";
        EXPECT_EQ(db.getCliente(aqui)->razaoSocial, "Cliente Aqui");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documentos, SyncClienteDoErpPorDocumento,
    testing::Values(
        Documento{"ACompanyByItsCnpj", {{"cnpj", "11.444.777/0001-61"}}, {{"cnpj", "11444777000161"}}, true},
        Documento{"APersonByItsCpf", {{"cpf", "529.982.247-25"}}, {{"cpf", "52998224725"}}, true},
        Documento{"NotACompanyByItsOwnersCpf",
                  {{"cnpj", "11.444.777/0001-61"}, {"cpf", "529.982.247-25"}},
                  {{"cpf", "52998224725"}},
                  false}),
    [](const testing::TestParamInfo<Documento> &i) { return std::string(i.param.nome); });

// ---- Clients the ERP sends that share a document ----------------------------------------------

constexpr qint64 kFirma = 5001;
constexpr qint64 kDono = 5002;
const QString kCnpj = QStringLiteral("11.222.333/0001-81");
const QString kCpfDoDono = QStringLiteral("529.982.247-25");

// The first full synchronisation of a sole trader's firm, whose ERP record carries the owner's CPF,
// and of the owner as a client of their own: a CPF names a person, so both are kept, the order the
// office moved to the owner takes the owner, and the run ends as concluded.
TEST_F(SyncClienteDoErp, TheFirstFullSyncKeepsAFirmHoldingItsOwnersCpfAndTheOwner) {
    const qint64 id = pedidoTomado(QStringLiteral("DONO1"));
    clientes.add(QJsonObject{{"idPessoaHadrel", kFirma},
                             {"razaoSocial", "Comércio do João Ltda"},
                             {"cnpj", kCnpj},
                             {"cpf", kCpfDoDono}});
    clientes.add(
        QJsonObject{{"idPessoaHadrel", kDono}, {"razaoSocial", "João da Silva"}, {"cpf", kCpfDoDono}});
    pedidos.change(servidor(QStringLiteral("DONO1")), {{"idCliente", kDono}, {"updatedAt", depois()}});
    ASSERT_FALSE(db.getUltimaSincronizacao(SyncClientesApi::kSinceKey)) << "the first client download";

    LogFileCapture log;
    const SyncResult r = rodar(syncOnly(&O::sincronizarClientes, &O::sincronizarPedidos, &O::enviarPedidos,
                                        &O::atualizarPedidosComDadosHadrel, &O::enviarCancelamentos));
    const QStringList linhas = log.finish();
    EXPECT_TRUE(r.sucesso) << r.mensagem.toStdString();
    EXPECT_TRUE(r.mensagem.startsWith(SyncService::mensagemConcluida())) << r.mensagem.toStdString();
    EXPECT_TRUE(std::all_of(r.recusas.cbegin(), r.recusas.cend(), [](const RegistroRecusado &x) {
        return x.espera();
    })) << "only what the order tells of the office's change";
    const qint64 firma = clienteLocal(kFirma);
    const qint64 dono = clienteLocal(kDono);
    ASSERT_NE(firma, 0);
    ASSERT_NE(dono, 0) << linhas.join('\n').toStdString();
    EXPECT_NE(firma, dono);
    EXPECT_EQ(db.getCliente(firma)->cpf, kCpfDoDono);
    EXPECT_EQ(db.getCliente(dono)->cpf, kCpfDoDono);
    EXPECT_EQ(db.getPedido(id)->idCliente, dono) << "the order takes the owner";
    EXPECT_TRUE(linhas.filter("não guardado").isEmpty() && linhas.filter("Cliente ignorado").isEmpty())
        << linhas.join('\n').toStdString();
}

// The ERP holds two persons with one CNPJ (a duplicate registration), and the office puts an order
// on the second. The client download never gives the first client here the second's person id: the
// second is not kept, and the run says so, naming it and why, incomplete; the order that waits for
// it says the same. The next run asks for it again and tells it again; once the office settles the
// duplicate, the next run keeps it and the order takes it.
TEST_F(SyncClienteDoErp, AClientWithTheCnpjOfAnotherPersonHereIsNotKeptAndTheRunSaysSo) {
    const qint64 id = pedidoTomado(QStringLiteral("DUP1"));
    const qint64 aqui =
        seed.cliente("Empório Central", {{"cnpj", kCnpj}, {"id_pessoa", kFirma}, {"sincronizado", 1}});
    clientes.add(
        QJsonObject{{"idPessoaHadrel", kFirma}, {"razaoSocial", "Empório Central"}, {"cnpj", kCnpj}});
    const QJsonObject filial{
        {"idPessoaHadrel", kDono}, {"razaoSocial", "Empório Central Filial"}, {"cnpj", kCnpj}};
    const qint64 duplicado = clientes.add(filial);
    fakeerp::FakeErpDadosCompletos dados(rig.erp);
    dados.setRaw(kDono, filial);
    pedidos.change(servidor(QStringLiteral("DUP1")), {{"idCliente", kDono}, {"updatedAt", depois()}});
    const SyncOperations ops = syncOnly(&O::sincronizarClientes, &O::sincronizarPedidos, &O::enviarPedidos,
                                        &O::atualizarPedidosComDadosHadrel, &O::enviarCancelamentos);

    LogFileCapture log;
    const SyncResult r = rodar(ops);
    const QStringList linhas = log.finish();
    EXPECT_FALSE(r.sucesso);
    EXPECT_EQ(r.incompletos, (QStringList{"Clientes", "Pedidos"}));
    EXPECT_TRUE(r.mensagem.startsWith("Sincronização incompleta: Clientes")) << r.mensagem.toStdString();
    const auto nomeados = [](const SyncResult &x) {
        QStringList l;
        for (const RegistroRecusado &n : x.recusas)
            if (n.situacao == RegistroRecusado::Situacao::naoGuardado)
                l << RegistroRecusado::linha(n);
        return l;
    };
    ASSERT_EQ(nomeados(r).size(), 1) << nomeados(r).join('\n').toStdString();
    EXPECT_TRUE(nomeados(r).first().startsWith("Cliente Empório Central Filial — "))
        << nomeados(r).first().toStdString();
    EXPECT_TRUE(nomeados(r).first().contains("CNPJ " + kCnpj)) << nomeados(r).first().toStdString();
    EXPECT_TRUE(nomeados(r).first().contains("Empório Central, da pessoa 5001 do ERP"))
        << nomeados(r).first().toStdString();
    EXPECT_FALSE(linhas.filter("não guardado").isEmpty()) << linhas.join('\n').toStdString();
    // Received and not kept, never told as a record that was not sent.
    QList<RegistroRecusado> naoGuardados;
    for (const RegistroRecusado &n : r.recusas)
        if (n.situacao == RegistroRecusado::Situacao::naoGuardado)
            naoGuardados.append(n);
    EXPECT_EQ(RegistroRecusado::titulo(naoGuardados), "Um cliente do ERP não foi guardado neste computador");
    EXPECT_FALSE(RegistroRecusado::titulo(r.recusas).contains("enviado"))
        << RegistroRecusado::titulo(r.recusas).toStdString();
    EXPECT_EQ(db.getCliente(aqui)->idPessoa, kFirma) << "the client here keeps its person id";
    EXPECT_EQ(db.getCliente(aqui)->razaoSocial, "Empório Central");
    EXPECT_EQ(clienteLocal(kDono), 0);
    EXPECT_NE(db.getPedido(id)->idCliente, aqui);
    EXPECT_NE(linhaDoPedido(id).find("o cliente 5002 do ERP (não guardado neste computador: o CNPJ"),
              std::string::npos)
        << linhaDoPedido(id);

    const SyncResult seguinte = rodar(ops);
    const QList<LoggedRequest> pedidosDeClientes = rig.erp.appRequests("clientes");
    ASSERT_FALSE(pedidosDeClientes.isEmpty());
    const QDateTime carimbo =
        *SyncClientesApi::parseApiDataAtualizacao(clientes.record(duplicado)->value("dataAtualizacao"));
    const QString since = pedidosDeClientes.first().queryValue("since").value_or(QString());
    EXPECT_TRUE(since.isEmpty() || *DateTimeCodec::fromIso(since) <= carimbo)
        << "the next run asks for it again: " << since.toStdString();
    EXPECT_EQ(nomeados(seguinte).size(), 1) << "and tells it again";
    EXPECT_EQ(seguinte.incompletos, (QStringList{"Clientes", "Pedidos"}));

    // The office settles it.
    clientes.update(duplicado, {{"cnpj", "11.444.777/0001-61"}});
    dados.setRaw(kDono, *clientes.record(duplicado));
    const SyncResult resolvida = rodar(ops);
    EXPECT_TRUE(resolvida.incompletos.isEmpty()) << resolvida.incompletos.join('\n').toStdString();
    ASSERT_NE(clienteLocal(kDono), 0);
    EXPECT_NE(clienteLocal(kDono), aqui);
    EXPECT_EQ(db.getPedido(id)->idCliente, clienteLocal(kDono));
    EXPECT_EQ(db.getCliente(aqui)->idPessoa, kFirma);
}

// The same through the order step alone: the client the copy names comes from the server with the
// CNPJ of a client here of another person. It is not kept (the client here keeps its person id, and
// its orders and store links with it), the order step is incomplete, and the order says why.
TEST_F(SyncClienteDoErp, AClientAnOrderBringsWithTheCnpjOfAnotherPersonHereIsNotKept) {
    const qint64 id = pedidoTomado(QStringLiteral("DUP2"));
    const qint64 aqui =
        seed.cliente("Empório Central", {{"cnpj", kCnpj}, {"id_pessoa", kFirma}, {"sincronizado", 1}});
    pedidos.addCliente(QJsonObject{
        {"idPessoaHadrel", kDono}, {"razaoSocial", "Empório Central Filial"}, {"cnpj", "11222333000181"}});
    pedidos.change(servidor(QStringLiteral("DUP2")), {{"idCliente", kDono}, {"updatedAt", depois()}});

    const SyncResult r = rodarPedidos();
    EXPECT_EQ(r.incompletos, QStringList{"Pedidos"});
    EXPECT_EQ(db.getCliente(aqui)->idPessoa, kFirma);
    EXPECT_EQ(db.getCliente(aqui)->razaoSocial, "Empório Central");
    EXPECT_EQ(clienteLocal(kDono), 0);
    EXPECT_NE(db.getPedido(id)->idCliente, aqui);
    EXPECT_NE(
        linhaDoPedido(id).find("não guardado neste computador: o CNPJ 11222333000181 é, neste computador, "
                               "do cliente Empório Central, da pessoa 5001 do ERP"),
        std::string::npos)
        << linhaDoPedido(id);

    rodarPedidos();
    EXPECT_EQ(pedidosDeClientes().size(), 1) << "the next run asks for it again";
    EXPECT_EQ(db.getCliente(aqui)->idPessoa, kFirma);
}

// Two clients come in one request for the orders that name them, and the database here refuses
// one: that one alone is left out, the other is kept and its order takes it.
TEST_F(SyncClienteDoErp, AClientTheDatabaseRefusesFailsAloneInItsRequest) {
    const qint64 primeiro = pedidoTomado(QStringLiteral("SO1"));
    const qint64 segundo = pedidoTomado(QStringLiteral("SO2"));
    pedidos.addCliente(clienteDoServidor(11, 7101));
    pedidos.addCliente(clienteDoServidor(12, 7102));
    pedidos.change(servidor(QStringLiteral("SO1")), {{"idCliente", 7101}, {"updatedAt", depois()}});
    pedidos.change(servidor(QStringLiteral("SO2")), {{"idCliente", 7102}, {"updatedAt", depois()}});
    db.database()->executeScript(
        "CREATE TRIGGER recusa_cliente BEFORE INSERT ON clientes WHEN NEW.id_pessoa = "
        "7102 BEGIN SELECT RAISE(ABORT, 'UNIQUE constraint failed: clientes.cpf'); END");

    LogFileCapture log;
    const SyncResult r = rodarPedidos();
    const QStringList linhas = log.finish();
    EXPECT_EQ(tamanhos(), QList<qsizetype>{2}) << "one request for both";
    EXPECT_EQ(r.incompletos, QStringList{"Pedidos"});
    ASSERT_NE(clienteLocal(7101), 0) << linhas.join('\n').toStdString();
    EXPECT_EQ(db.getPedido(primeiro)->idCliente, clienteLocal(7101));
    EXPECT_EQ(clienteLocal(7102), 0);
    EXPECT_NE(linhaDoPedido(segundo).find("o banco de dados deste computador recusou o cliente"),
              std::string::npos)
        << linhaDoPedido(segundo);
    EXPECT_FALSE(linhas.filter("não guardado").isEmpty()) << linhas.join('\n').toStdString();

    db.database()->executeScript("DROP TRIGGER recusa_cliente");
    const SyncResult seguinte = rodarPedidos();
    EXPECT_EQ(tamanhos(), QList<qsizetype>{1}) << "the next run asks for the one left out";
    EXPECT_TRUE(seguinte.incompletos.isEmpty()) << seguinte.incompletos.join('\n').toStdString();
    ASSERT_NE(clienteLocal(7102), 0);
    EXPECT_EQ(db.getPedido(segundo)->idCliente, clienteLocal(7102));
}

} // namespace
