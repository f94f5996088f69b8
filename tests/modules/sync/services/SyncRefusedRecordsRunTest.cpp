// Whole synchronisation runs that leave records behind: the ERP refusing several records (the
// run names them as the seller knows them, with the server's words, and the records keep their
// reasons until they are sent), and the contacts of a client the server's list of clients does
// not give (they wait, the run says so, the log names the client).

#include "support/LogFileCapture.h"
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

TEST_F(SyncRefusedRecordsRun, TheRunNamesTheFirstRefusedRecordsWithTheServersWordsAndCountsTheRest) {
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
    // The server's own words, on one line, without what we add around them ("Exception: ",
    // "Erro ao criar pedido na API: "); three named in the order the run met them (the newest
    // order first), the rest counted.
    EXPECT_EQ(
        primeira.mensagem,
        "Sincronização com recusas. O servidor recusou 5 registros (Envio de clientes: 1, Envio de "
        "telefones: 1, Envio de pedidos: 3). Cliente Padaria Nova: “CPF já cadastrado em outra filial”; "
        "Telefone (19) 99876-5432 de Mercado Central Ltda: “Telefone inválido”; Pedido PED3 de Mercado "
        "Central Ltda: “Dados inválidos: acrescimoPercentual Detalhes: {acrescimoPercentual: máximo 100}” "
        "e mais 2. Corrija-os e sincronize novamente.")
        << primeira.mensagem.toStdString();
    EXPECT_EQ(primeira.recusas.size(), 5);
    EXPECT_FALSE(completa());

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

} // namespace
