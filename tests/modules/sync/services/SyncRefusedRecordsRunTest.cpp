// Whole synchronisation runs that leave records behind: the ERP refusing several records (the
// run names them as the seller knows them, with the server's words, and the records keep their
// reasons until they are sent), the contacts of a client the server's list of clients does
// not give (they wait, the run says so, the log names the client), and the ERP's own contacts of
// a client whose contact waits refused.

#include "database/modules/DatabaseRecusados.h"
#include "database/modules/DatabaseSyncControl.h"
#include "modules/order/PedidoLista.h"
#include "modules/order/widgets/PedidoStatusVisual.h"
#include "support/LogFileCapture.h"
#include "support/QtTestPrinters.h"
#include "support/erp/FakeErpDadosCompletos.h"
#include "support/sync/SyncUploadsRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace uploadsrun;
using Refusal = FakeErpServer::Refusal;
using Fault = FakeErpPagedList::Fault;

class SyncRefusedRecordsRun : public SyncUploadsRun {
public:
    std::optional<QString> motivo(const QString &tabela, qint64 id) {
        const QVariant valor =
            db.database()->scalar(QStringLiteral("SELECT erro_envio FROM %1 WHERE id = ?").arg(tabela), {id});
        return valor.isNull() ? std::nullopt : std::optional(valor.toString());
    }
};

TEST_F(SyncRefusedRecordsRun, TheRunCountsTheRefusedRecordsAndNamesEachWithTheServersWords) {
    const qint64 cliente = db.insertCliente({.razaoSocial = QStringLiteral("Padaria Nova"),
                                             .cpf = QStringLiteral("98765432100"),
                                             .dataCriacao = rig.clock.now(),
                                             .novoCliente = true});
    const qint64 telefone = db.insertTelefoneCliente(
        {.idCliente = seed.cliente1, .telefone = QStringLiteral("(19) 99876-5432")}, rig.clock);
    QList<qint64> ids;
    for (const char *codigo : {"PED1", "PED2", "PED3"})
        ids << seed.pedidoFinalizado(QString::fromLatin1(codigo), rig.clock.now());
    clientes.refuseNext("POST", Refusal::successFalse, QStringLiteral("CPF já cadastrado em outra filial."));
    clientes.refuseNext("POST", Refusal::status400, QStringLiteral("Telefone inválido."), "telefones");
    rig.erp.appRoute("POST", "pedidos")
        .then(FakeErpServer::failureReply(400, "VALIDATION_ERROR", "Dados inválidos: acrescimoPercentual",
                                          QJsonObject{{"acrescimoPercentual", "máximo 100"}}));
    pedidos.refuseNext("POST", Refusal::successFalse, kMotivo);
    pedidos.refuseNext("POST", Refusal::successFalse, kMotivo);

    const SyncResult primeira = rodar();
    // The message says what happened and how many, in short; the records, each in the server's
    // own words on one line without what we add around them ("Exception: ", "Erro ao criar
    // pedido na API: "), go with the result, in the order the run met them (the newest order
    // first), for the home screen's notice.
    EXPECT_EQ(primeira.mensagem,
              "Sincronização com recusas. O servidor recusou 5 registros (Envio de clientes: 1, Envio de "
              "telefones: 1, Envio de pedidos: 3).")
        << primeira.mensagem.toStdString();
    QStringList nomeados;
    for (const RegistroRecusado &r : primeira.recusas)
        nomeados << RegistroRecusado::linha(r);
    EXPECT_EQ(
        nomeados.mid(0, 3),
        (QStringList{"Cliente Padaria Nova — recusado pelo servidor: “CPF já cadastrado em outra filial”. "
                     "Corrija e sincronize novamente.",
                     "Telefone (19) 99876-5432 de Mercado Central Ltda — recusado pelo servidor: "
                     "“Telefone inválido”. Corrija e sincronize novamente.",
                     "Pedido PED3 de Mercado Central Ltda — recusado pelo servidor: “Dados inválidos: "
                     "acrescimoPercentual Detalhes: {acrescimoPercentual: máximo 100}”. Corrija e "
                     "sincronize novamente."}));
    EXPECT_EQ(primeira.recusas.size(), 5);
    EXPECT_TRUE(completa()) << "every step ran: the refusals wait for the seller, not for a run";

    // Each record keeps its reason in the form its upload stores it.
    EXPECT_EQ(db.getCliente(cliente)->erroEnvio, "CPF já cadastrado em outra filial.");
    EXPECT_EQ(motivo("telefones_cliente", telefone), "Exception: Telefone inválido.");
    EXPECT_TRUE(
        db.getPedido(ids[2])->erroEnvio->startsWith("Exception: Dados inválidos: acrescimoPercentual\n"));
    EXPECT_EQ(db.getPedido(ids[0])->erroEnvio,
              "Exception: Erro ao criar pedido na API: Cliente sem limite de crédito disponível.");

    // What waits for a correction is read back from those reasons, named as the run named them.
    QStringList aguardando;
    for (const RegistroRecusado &r : db.getRegistrosRecusados(seed.loja, seed.vendedor))
        aguardando << r.registro;
    EXPECT_EQ(aguardando,
              (QStringList{"Cliente Padaria Nova", "Telefone (19) 99876-5432 de Mercado Central Ltda",
                           "Pedido PED3 de Mercado Central Ltda", "Pedido PED2 de Mercado Central Ltda",
                           "Pedido PED1 de Mercado Central Ltda"}));

    // The next run sends each once; nothing waits and no reason is left.
    rig.erp.http().clearLog();
    EXPECT_EQ(rodar().mensagem, "Sincronização concluída");
    EXPECT_EQ(escritas("POST", "clientes"), 1);
    EXPECT_EQ(escritas("POST", QStringLiteral("clientes/%1/telefones").arg(kRemotoCliente)), 1);
    EXPECT_EQ(escritas("POST", "pedidos"), 3);
    EXPECT_FALSE(db.getCliente(cliente)->erroEnvio);
    EXPECT_FALSE(motivo("telefones_cliente", telefone));
    EXPECT_TRUE(db.getRegistrosRecusados(seed.loja, seed.vendedor).isEmpty());
}

// Records left behind for different reasons are worded by what the seller can do, the same in
// the run's message and in what the home screen's notice reads: the server's refusals (a client,
// an order, a cancellation) first and counted as refused; an order held back for its refused
// client names that client; an order that failed on the way, and a new client that cannot be
// sent, are no refusals. A refused cancellation, dismissed, no longer makes a run "com recusas";
// once the client is taken, its order waits only for the ERP, then goes, and the client that
// cannot be sent still keeps every run "com pendências".
TEST_F(SyncRefusedRecordsRun, EachRecordIsWordedByWhatTheSellerCanDoAlikeInTheRunAndTheNotice) {
    using S = RegistroRecusado::Situacao;
    const qint64 padaria = db.insertCliente({.razaoSocial = QStringLiteral("Padaria Nova"),
                                             .cpf = QStringLiteral("98765432100"),
                                             .dataCriacao = rig.clock.now(),
                                             .novoCliente = true});
    db.insertCliente({.razaoSocial = QStringLiteral(" "),
                      .cpf = QStringLiteral("123"),
                      .dataCriacao = rig.clock.now(),
                      .novoCliente = true});
    const qint64 aguarda = seed.pedidoFinalizado(QStringLiteral("PEDA"), rig.clock.now().addSecs(-300));
    sql("UPDATE pedidos SET id_cliente = ? WHERE id = ?", {padaria, aguarda});
    seed.pedidoFinalizado(QStringLiteral("PEDF"), rig.clock.now().addSecs(-200));
    seed.pedidoFinalizado(QStringLiteral("PEDB"), rig.clock.now().addSecs(-100));
    pedidos.put(QJsonObject{{"idPedidoApp", "CAN1"},
                            {"idVendedor", OrderSeed::kPessoaVendedor},
                            {"idPedVendaHadrel", 880},
                            {"codPedVendaHadrel", "PV880"},
                            {"syncStatus", "synced"},
                            {"status", "finalizado"}});
    const qint64 cancelado = seed.pedidoFinalizado(QStringLiteral("CAN1"), rig.clock.now().addSecs(-400));
    sql("UPDATE pedidos SET status = 'cancelado', sincronizado = 0, id_ped_venda_hadrel = 880 WHERE id = ?",
        {cancelado});
    clientes.refuseNext("POST", Refusal::successFalse, QStringLiteral("CPF já cadastrado em outra filial."));
    pedidos.refuseNext("POST", Refusal::successFalse, kMotivo);
    pedidos.refuseNext("POST", Refusal::status500, kMotivo);
    pedidos.refuseNext("DELETE", Refusal::status400, QStringLiteral("Pedido já faturado."));

    const SyncResult primeira = rodar();
    EXPECT_EQ(
        primeira.mensagem,
        "Sincronização incompleta: Envio de pedidos. O servidor recusou 3 registros (Envio de clientes: "
        "1, Envio de pedidos: 1, Cancelamentos de pedidos: 1).")
        << primeira.mensagem.toStdString();

    // The notice reads the same records back, worded alike, with those the run did not name.
    const QList<RegistroRecusado> aviso =
        RegistroRecusado::ordenados(db.getRegistrosRecusados(seed.loja, seed.vendedor));
    QList<std::pair<QString, S>> lidos;
    for (const RegistroRecusado &r : aviso)
        lidos.append({r.registro, r.situacao});
    EXPECT_EQ(lidos, (QList<std::pair<QString, S>>{
                         {"Cliente Padaria Nova", S::recusado},
                         {"Pedido PEDB de Mercado Central Ltda", S::recusado},
                         {"Cancelamento do pedido CAN1 de Mercado Central Ltda", S::cancelamentoRecusado},
                         {"Cliente sem nome", S::corrigir},
                         {"Pedido PEDF de Mercado Central Ltda", S::falhou},
                         {"Pedido PEDA de Padaria Nova", S::aguardaCorrecao},
                     }));
    QStringList linhasDoAviso;
    for (const RegistroRecusado &r : aviso)
        linhasDoAviso << RegistroRecusado::linha(r);
    for (const RegistroRecusado &r : primeira.recusas)
        EXPECT_TRUE(linhasDoAviso.contains(RegistroRecusado::linha(r)))
            << "the run names it as the notice does: " << RegistroRecusado::linha(r).toStdString();
    EXPECT_EQ(RegistroRecusado::linha(aviso.at(5)),
              "Pedido PEDA de Padaria Nova — aguarda a correção do cliente Padaria Nova. Nada a corrigir no "
              "pedido.");

    // Settled with the office, and the client corrected: the ERP has not given it its person id
    // yet, so its order waits for nothing but the ERP.
    EXPECT_TRUE(db.dispensarCancelamentoRecusado(cancelado, *db.getPedido(cancelado)->erroEnvio));
    clientes.setPersonIdOnCreate(false);
    rig.erp.http().clearLog();
    const SyncResult segunda = rodar();
    const QString semNome =
        "Cliente sem nome — não pode ser enviado: Razão social em branco. Corrija-o neste computador.";
    EXPECT_EQ(segunda.mensagem, "Sincronização com pendências.") << segunda.mensagem.toStdString();
    QStringList nomeados;
    for (const RegistroRecusado &r : segunda.recusas)
        nomeados << RegistroRecusado::linha(r);
    EXPECT_EQ(nomeados,
              (QStringList{semNome, "Pedido PEDA de Padaria Nova — aguarda o ERP cadastrar o cliente "
                                    "Padaria Nova. Nada a corrigir: será enviado em seguida."}));
    EXPECT_EQ(escritas("DELETE", QString()), 0) << "a dismissed cancellation is not sent again";
    EXPECT_EQ(escritas("POST", "pedidos"), 2);
    const std::optional<RegistroRecusado> retido = DatabaseRecusados::doPedido(*db.database(), aguarda);
    ASSERT_TRUE(retido);
    EXPECT_EQ(retido->situacao, S::aguardaErp);

    // Taken in by the ERP: the order goes. The client that cannot be sent is the one record left
    // open: the run says so as the notice does, and completes all the same (the record waits for
    // the seller's correction). The dismissed cancellation only waits for the ERP's state, apart.
    clientes.assignPersonId(*db.getCliente(padaria)->idRemoto, 500900);
    const SyncResult terceira = rodar();
    EXPECT_EQ(terceira.mensagem, "Sincronização com pendências.");
    ASSERT_EQ(terceira.recusas.size(), 1);
    EXPECT_EQ(RegistroRecusado::linha(terceira.recusas.first()), semNome);
    EXPECT_TRUE(completa());
    EXPECT_TRUE(db.getPedido(aguarda)->sincronizado);
    QList<S> resta;
    for (const RegistroRecusado &r : db.getRegistrosRecusados(seed.loja, seed.vendedor))
        resta << r.situacao;
    EXPECT_EQ(resta, (QList<S>{S::corrigir, S::dispensadoAguardaSituacao}));
}

// A run whose steps all ran records its completion, whatever records it leaves refused or waiting
// for the office: the last synchronisation's time moves (the home screen's "Última atualização"),
// a copy of the file reads as complete, and the message and the records still name the refusal.
// A failure on the way leaves its step incomplete, and the run records none, as before.
TEST_F(SyncRefusedRecordsRun, ARunWhoseStepsAllRanRecordsItsCompletionWhateverItLeavesRefused) {
    const struct {
        const char *nome;
        std::function<void(SyncRefusedRecordsRun &)> responder;
        QString mensagem;
        QString linha; // the record the run names; empty: none
        bool completa;
    } cases[] = {
        {"refused for good", [](auto &t) { t.pedidos.refuseNext("POST", Refusal::status400, kMotivo); },
         "Sincronização com recusas. O servidor recusou 1 registro (Envio de pedidos: 1).",
         "Pedido REC1 de Mercado Central Ltda — recusado pelo servidor: “Cliente sem limite de crédito "
         "disponível”. Corrija e sincronize novamente.",
         true},
        {"an answer for the office",
         [](auto &t) {
             t.rig.erp.appRoute("POST", "pedidos")
                 .then(FakeErpServer::failureReply(403, "FORBIDDEN", "Vendedor sem acesso à filial 1"));
         },
         "Sincronização com pendências.",
         "Pedido REC2 de Mercado Central Ltda — o servidor respondeu: “Vendedor sem acesso à filial 1”. "
         "Sincronizar de novo não muda a resposta: resolva com o escritório.",
         true},
        {"a failure on the way", [](auto &t) { t.pedidos.refuseNext("POST", Refusal::status500, kMotivo); },
         "Sincronização incompleta: Envio de pedidos.", QString(), false},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        sql("DELETE FROM pedidos");
        sql("DELETE FROM sync_control");
        // The last run that completed, a quarter of an hour ago.
        const QDateTime antes = rig.clock.now();
        db.registrarSincronizacao(SyncControlKeys::sincronizacaoCompleta, FixedClock(antes));
        rig.clock.advanceSecs(900);
        seed.pedidoFinalizado(QStringLiteral("REC%1").arg(++n), rig.clock.now());
        c.responder(*this);

        LogFileCapture log;
        const SyncResult r = rodar();
        const QStringList linhas = log.finish();
        EXPECT_EQ(r.mensagem, c.mensagem) << r.mensagem.toStdString();
        EXPECT_FALSE(r.sucesso) << "a run that leaves records is no clean one";
        QStringList nomeados;
        for (const RegistroRecusado &registro : r.recusas)
            nomeados << RegistroRecusado::linha(registro);
        EXPECT_EQ(nomeados, c.linha.isEmpty() ? QStringList() : QStringList{c.linha});
        EXPECT_EQ(db.getUltimaSincronizacaoGeral(), c.completa ? rig.clock.now() : antes)
            << "the home screen's last update";
        EXPECT_EQ(DatabaseSyncControl::ultimaSincronizacaoIncompleta(*db.database()), !c.completa)
            << "what a backup of the file reads";
        EXPECT_EQ(linhas.filter("[SYNC] " + c.mensagem).size(), 1) << linhas.join('\n').toStdString();
        // The record keeps its reason either way, and the notice reads it back.
        EXPECT_EQ(db.getRegistrosRecusados(seed.loja, std::nullopt).size(), 1);
    }
}

// An ERP that takes orders in by hand: a sent order stays on the server without an ERP id until
// the office keys it in. The run that sends it and every run meanwhile find it so (later runs
// update the held copy with the order, never create it again). The order is told as what it is,
// alike in the run, the notice and the order list: received by the server, waiting for the ERP,
// nothing to correct and nothing to send again; not "Erro SYNC", no order to send, no failure on
// the way. It is information, no problem: a run that leaves nothing else open reads
// "Sincronização concluída", names the wait, and records its completion. Once the ERP takes it
// in, the next run confirms it and nothing is left.
TEST_F(SyncRefusedRecordsRun, AnOrderTheServerHoldsWaitsForTheErpAndIsNeverToldAsNotSent) {
    pedidos.setAutoConfirm(false); // the ERP takes orders in by hand
    const qint64 id = seed.pedidoFinalizado(QStringLiteral("MAO1"), rig.clock.now());

    const QString linha =
        "Pedido MAO1 de Mercado Central Ltda — recebido pelo servidor, aguarda a entrada no "
        "ERP. Nada a corrigir e nada a reenviar.";
    for (int vez = 0; vez < 3; ++vez) {
        SCOPED_TRACE(vez);
        rig.erp.http().clearLog();
        sql("DELETE FROM sync_control");
        const SyncResult r = rodar();
        EXPECT_EQ(r.mensagem,
                  "Sincronização concluída. Um pedido aguarda a entrada no ERP: nada a corrigir e "
                  "nada a reenviar.")
            << r.mensagem.toStdString();
        EXPECT_TRUE(r.sucesso);
        EXPECT_TRUE(r.incompletos.isEmpty());
        EXPECT_TRUE(r.recusados.isEmpty());
        EXPECT_TRUE(completa()) << "information, not a pending problem";
        EXPECT_EQ(pedidos.count(), 1) << "never a second copy";
        const qint64 servidor = pedidos.recordsWithCode("MAO1").value(0).value("id").toInteger();
        EXPECT_EQ(escritas("POST", "pedidos"), vez == 0 ? 1 : 0) << "created once";
        EXPECT_EQ(escritas("PUT", QStringLiteral("pedidos/%1").arg(servidor)), 0)
            << "the held copy holds the order: never written again";
        const Pedido p = *db.getPedido(id);
        EXPECT_EQ(p.status, "enviado");
        EXPECT_FALSE(p.sincronizado);
        EXPECT_EQ(p.tipoMotivo(), TipoMotivo::aguardaErp);
        EXPECT_EQ(
            p.erroEnvio,
            QStringLiteral("Pedido recebido pelo servidor (id %1), ainda sem número no ERP.").arg(servidor));
        EXPECT_EQ(PedidoStatusVisual::de(p).texto, "Enviado");
        EXPECT_FALSE(PedidoLista::temErroSincronizacao(p.status, PedidoLista::temErroEnvio(p)));
        EXPECT_EQ(db.countPedidosAEnviar(seed.loja, std::nullopt), 0);
        const QList<RegistroRecusado> aviso = db.getRegistrosRecusados(seed.loja, std::nullopt);
        ASSERT_EQ(aviso.size(), 1);
        EXPECT_EQ(RegistroRecusado::linha(aviso.first()), linha);
        EXPECT_TRUE(aviso.first().espera());
    }

    pedidos.confirm(pedidos.recordsWithCode("MAO1").first().value("id").toInteger()); // the office keys it in
    sql("DELETE FROM sync_control");
    EXPECT_EQ(rodar().mensagem, "Sincronização concluída");
    EXPECT_TRUE(completa());
    const Pedido p = *db.getPedido(id);
    EXPECT_EQ(p.status, "sincronizado");
    EXPECT_TRUE(p.sincronizado);
    EXPECT_FALSE(p.erroEnvio);
    EXPECT_FALSE(p.erroTipo);
    EXPECT_EQ(pedidos.count(), 1);
    EXPECT_TRUE(db.getRegistrosRecusados(seed.loja, std::nullopt).isEmpty());
}

// An answer the next run will not change (an order answered 403 for a branch the seller may not
// use) is no failure on the way: the run promises nothing of it ("com pendências", not
// "incompleta", and it completes), says what the server answered and to settle it with the
// office, and the notice reads the same from the kind the order keeps.
TEST_F(SyncRefusedRecordsRun, AnAnswerTheNextRunWillNotChangeIsToldAsTheServersAnswer) {
    const qint64 id = seed.pedidoFinalizado(QStringLiteral("P403"), rig.clock.now());
    rig.erp.appRoute("POST", "pedidos")
        .then(FakeErpServer::failureReply(403, "FORBIDDEN", "Vendedor sem acesso à filial 1"));

    const SyncResult r = rodar();
    const QString linha =
        "Pedido P403 de Mercado Central Ltda — o servidor respondeu: “Vendedor sem acesso à "
        "filial 1”. Sincronizar de novo não muda a resposta: resolva com o escritório.";
    EXPECT_EQ(r.mensagem, "Sincronização com pendências.") << r.mensagem.toStdString();
    ASSERT_EQ(r.recusas.size(), 1);
    EXPECT_EQ(RegistroRecusado::linha(r.recusas.first()), linha);
    EXPECT_TRUE(r.incompletos.isEmpty());
    EXPECT_TRUE(completa());
    EXPECT_EQ(db.getPedido(id)->tipoMotivo(), TipoMotivo::resposta);
    const QList<RegistroRecusado> aviso = db.getRegistrosRecusados(seed.loja, std::nullopt);
    ASSERT_EQ(aviso.size(), 1);
    EXPECT_EQ(RegistroRecusado::linha(aviso.first()), linha);
}

// What the server notes on the copy a create made ("syncError") is its own text, of no kind of
// ours, even in the very words the order kept: it replaces the order's earlier reason and kind.
// (An answer that tells nothing of the copy leaves both: SyncPedidosEnviarApiTest.)
TEST_F(SyncRefusedRecordsRun, ACreateAnswersNoteReplacesTheOrdersReasonAndKind) {
    const QString nota = QStringLiteral("Aguardando aprovação do crédito.");
    QString notaDaVez;
    pedidos.onCreate([this, &notaDaVez](const LoggedRequest &request) {
        const QString codigo = request.jsonBody().value("idPedidoApp").toString();
        pedidos.change(pedidos.recordsWithCode(codigo).first().value("id").toInteger(),
                       {{"syncError", notaDaVez}});
    });
    const struct {
        const char *codigo;
        QString antes;
        const char *tipoAntes;
        std::optional<TipoMotivo> depois;
    } cases[] = {
        {"NOTA1", "Falha HTTP 503", "falha", std::nullopt},
        {"NOTA2", nota, "resposta", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.codigo);
        const qint64 id = seed.pedidoFinalizado(QString::fromLatin1(c.codigo), rig.clock.now());
        sql("UPDATE pedidos SET status = 'erro_sync', erro_envio = ?, erro_tipo = ? WHERE id = ?",
            {c.antes, c.tipoAntes, id});
        notaDaVez = nota;
        rodar();
        const Pedido p = *db.getPedido(id);
        EXPECT_EQ(pedidos.recordsWithCode(QString::fromLatin1(c.codigo)).size(), 1);
        EXPECT_EQ(p.erroEnvio, nota);
        EXPECT_EQ(p.erroTipo, c.depois);
    }
}

// The run's message and the notice never give counts that contradict each other: the run counts
// only what the server refused in it, and leaves the records themselves to the notice (which
// lists every record still waiting, those of earlier runs too) without a count of its own.
TEST_F(SyncRefusedRecordsRun, TheRunsMessageAndTheNoticeGiveNoCountsThatDisagree) {
    db.insertCliente({.razaoSocial = QStringLiteral(" "),
                      .cpf = QStringLiteral("123"),
                      .dataCriacao = rig.clock.now(),
                      .novoCliente = true});
    for (int i = 1; i <= 5; ++i)
        seed.pedidoFinalizado(QStringLiteral("PC%1").arg(i), rig.clock.now().addSecs(i));
    for (int i = 0; i < 4; ++i)
        pedidos.refuseNext("POST", FakeErpServer::Refusal::successFalse, kMotivo);
    pedidos.refuseNext("POST", FakeErpServer::Refusal::status500, kMotivo);

    const SyncResult r = rodar();
    EXPECT_EQ(r.mensagem, "Sincronização incompleta: Envio de pedidos. O servidor recusou 4 registros (Envio "
                          "de pedidos: 4).");
    const QList<RegistroRecusado> aviso = db.getRegistrosRecusados(seed.loja, std::nullopt);
    EXPECT_EQ(aviso.size(), 6);
    EXPECT_EQ(RegistroRecusado::linhas(aviso, int(aviso.size())).last(), "E mais 3.");
    EXPECT_EQ(RegistroRecusado::titulo(aviso), "6 registros não foram enviados");
}

// The addresses, e-mails and phones of a client without its server id wait for the server's
// list of clients. A list cut short (a page without success, or failed) or one that does not
// give the client leaves them pending: the run is incomplete and the log names the client by
// its code and name. The next run, with the list whole, sends them once.
TEST_F(SyncRefusedRecordsRun, ContactsOfAClientTheServersListDoesNotGiveWaitAndTheRunSaysSo) {
    constexpr qint64 kPessoa = 9002;
    constexpr qint64 kRemoto = 999;
    // 250 other clients first: the client is on the list's second page of 200.
    clientes.addAll(FakeErpServer::generate(250, [](int i) {
        return QJsonObject{{"id", 99 + i}, {"idPessoaHadrel", 20000 + i}};
    }));
    const QJsonObject noServidor{
        {"id", kRemoto}, {"idPessoaHadrel", kPessoa}, {"razaoSocial", "Padaria Sol"}};
    sql("UPDATE clientes SET id_pessoa = ?, cod_pessoa = 345 WHERE id = ?", {kPessoa, seed.cliente2});

    const struct {
        const char *tipo;
        QString parte;
        QString tabela;
        std::function<qint64(SyncRefusedRecordsRun &, int n)> inserir; // a new row each time
    } tipos[] = {
        {"enderecos", "Envio de endereços", "enderecos_cliente",
         [](SyncRefusedRecordsRun &t, int n) {
             return t.db.insertEnderecoCliente({.idCliente = t.seed.cliente2,
                                                .endereco = QStringLiteral("Rua do Sol"),
                                                .numero = QString::number(n),
                                                .cidade = QStringLiteral("Campinas")},
                                               t.rig.clock);
         }},
        {"emails", "Envio de e-mails", "emails_cliente",
         [](SyncRefusedRecordsRun &t, int n) {
             return t.db.insertEmailCliente(
                 {.idCliente = t.seed.cliente2, .email = QStringLiteral("sol%1@padaria.com.br").arg(n)},
                 t.rig.clock);
         }},
        {"telefones", "Envio de telefones", "telefones_cliente",
         [](SyncRefusedRecordsRun &t, int n) {
             return t.db.insertTelefoneCliente(
                 {.idCliente = t.seed.cliente2,
                  .telefone = QStringLiteral("(19) 3232-10%1").arg(n, 2, 10, QChar('0'))},
                 t.rig.clock);
         }},
    };
    const struct {
        const char *nome;
        std::function<void(SyncRefusedRecordsRun &)> falhar;
    } falhas[] = {
        {"first page without success", [](auto &t) { t.clientes.list().failPage(1, Fault::successFalse()); }},
        {"second page without success",
         [](auto &t) { t.clientes.list().failPage(2, Fault::successFalse()); }},
        {"second page failed", [](auto &t) { t.clientes.list().failPage(2, Fault::httpStatus(500)); }},
        {"the client is not on the list", [](auto &t) { t.clientes.remove(kRemoto); }},
    };
    int n = 0;
    for (const auto &tipo : tipos) {
        for (const auto &falha : falhas) {
            SCOPED_TRACE(std::string(tipo.tipo) + ": " + falha.nome);
            clientes.add(noServidor);
            const qint64 id = tipo.inserir(*this, ++n);
            falha.falhar(*this);
            rig.erp.http().clearLog();

            LogFileCapture log;
            EXPECT_EQ(rodar().mensagem, QStringLiteral("Sincronização incompleta: %1.").arg(tipo.parte));
            const QStringList linhas = log.finish();
            EXPECT_FALSE(completa());
            const QString lista = QStringLiteral("clientes/%1/%2").arg(kRemoto).arg(tipo.tipo);
            EXPECT_EQ(escritas("POST", lista) + escritas("GET", lista), 0);
            EXPECT_NE(contato(tipo.tabela, id), 1);
            if (QString(falha.nome) != "second page failed") { // that one stops the step before any client
                EXPECT_EQ(linhas
                              .filter(QStringLiteral("%1 do cliente %2 (código 345, \"Padaria Sol\") ficam "
                                                     "pendentes: ")
                                          .arg(tipo.tipo)
                                          .arg(seed.cliente2))
                              .size(),
                          1)
                    << linhas.join('\n').toStdString();
            }

            clientes.list().clearFaults();
            clientes.add(noServidor);
            rig.erp.http().clearLog();
            EXPECT_EQ(rodar().mensagem, "Sincronização concluída");
            EXPECT_EQ(escritas("POST", lista), 1);
            EXPECT_EQ(contato(tipo.tabela, id), 1);
            sql("DELETE FROM sync_control");
        }
    }
}

// An address the server refused waits, as it is, for the seller's correction; it does not keep
// the client's other addresses from coming down: one the office adds in the ERP arrives at the
// next run, beside the refused one.
TEST_F(SyncRefusedRecordsRun, ARefusedAddressKeepsNoNewAddressOfItsClientFromComingDown) {
    fakeerp::FakeErpDadosCompletos dados(rig.erp);
    dados.answerContactsFrom(clientes);
    const QJsonObject rua{{"id", 1},        {"idPesEndHadrel", 70}, {"codPesEnd", 1}, {"endereco", "Rua A"},
                          {"numero", "10"}, {"cidade", "Campinas"}, {"padrao", true}};
    clientes.setContatos(kRemotoCliente, "enderecos", QJsonArray{rua});
    db.insertEnderecoCliente({.idCliente = seed.cliente1,
                              .idPesEnd = 70,
                              .codPesEnd = 1,
                              .endereco = QStringLiteral("Rua A"),
                              .numero = QStringLiteral("10"),
                              .cidade = QStringLiteral("Campinas"),
                              .padrao = true,
                              .sincronizado = true},
                             rig.clock);
    const qint64 recusado = db.insertEnderecoCliente({.idCliente = seed.cliente1,
                                                      .endereco = QStringLiteral("Rua B"),
                                                      .numero = QStringLiteral("20"),
                                                      .cidade = QStringLiteral("Campinas"),
                                                      .cep = QStringLiteral("00000-000")},
                                                     rig.clock);
    using O = SyncOperations;
    const auto rodarComDados = [this] {
        clientes.refuseNext("POST", Refusal::status400, QStringLiteral("CEP inválido."), "enderecos");
        return syncRunResult(
            rig, rateLimit,
            syncOnly(&O::sincronizarClientes, &O::enviarEnderecosPendentes, &O::sincronizarDadosCompletos),
            {.idPessoa = OrderSeed::kPessoaVendedor, .nomeUsuario = QStringLiteral("ana")});
    };
    const auto linhas = [this] {
        QMap<QString, EnderecoCliente> porRua;
        for (const EnderecoCliente &e : db.getEnderecosCliente(seed.cliente1))
            porRua.insert(e.endereco.value_or(QString()), e);
        return porRua;
    };

    rodarComDados();
    ASSERT_EQ(linhas().keys().join(", "), "Rua A, Rua B");
    const EnderecoCliente antes = linhas().value("Rua B");
    ASSERT_EQ(antes.id, recusado);
    ASSERT_FALSE(antes.sincronizado);
    ASSERT_TRUE(antes.erroEnvio.value_or(QString()).contains("CEP inválido."))
        << antes.erroEnvio.value_or(QString()).toStdString();

    // The office adds an address to the client.
    clientes.setContatos(kRemotoCliente, "enderecos",
                         QJsonArray{rua, QJsonObject{{"id", 2},
                                                     {"idPesEndHadrel", 71},
                                                     {"codPesEnd", 2},
                                                     {"endereco", "Rua C"},
                                                     {"numero", "30"},
                                                     {"cidade", "Campinas"},
                                                     {"padrao", false}}});
    clientes.update(kRemotoCliente, {});
    rodarComDados();
    const QMap<QString, EnderecoCliente> depois = linhas();
    ASSERT_EQ(depois.keys().join(", "), "Rua A, Rua B, Rua C");
    EXPECT_EQ(depois.value("Rua B").toMap(), antes.toMap()) << "the refused address as it was";
    const EnderecoCliente nova = depois.value("Rua C");
    EXPECT_EQ(nova.idPesEnd, 71);
    EXPECT_EQ(nova.numero, "30");
    EXPECT_TRUE(nova.sincronizado);
    EXPECT_FALSE(nova.erroEnvio);
    EXPECT_TRUE(depois.value("Rua A").sincronizado);
    EXPECT_EQ(clientes.contatos(kRemotoCliente, "enderecos").size(), 2) << "nothing sent for the refused one";
}

} // namespace
