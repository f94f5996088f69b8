#include "database/modules/DatabaseRecusados.h"

#include "database/Database.h"
#include "database/DatabaseHelper.h"
#include "support/QtTestPrinters.h"
#include "support/order/OrderSeed.h"

#include <gtest/gtest.h>

namespace {

// A record waits with its reason until it is sent: a sync flag that is not 1 (0, or NULL as an
// older row or an import may leave it) keeps it listed, in every table the notice reads.
TEST(DatabaseRecusadosTest, ARowWithAReasonIsListedUnlessItsSyncFlagIsOne) {
    OrderSeed seed;
    seed.prepararPedidos();
    DatabaseHelper &helper = DatabaseHelper::instance();
    Database &db = *helper.database();
    db.update("UPDATE clientes SET sincronizado = 1");
    const qint64 pedido = seed.pedidoFinalizado("PED1", QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    db.update("UPDATE pedidos SET status = 'erro_sync' WHERE id = ?", {pedido});
    const struct {
        const char *tabela;
        qint64 id;
        QString registro;
    } linhas[] = {
        {"clientes", seed.cliente2, "Cliente Padaria Sol"},
        {"enderecos_cliente",
         helper.insertEnderecoCliente({.idCliente = seed.cliente1, .endereco = "Rua A", .numero = "1"}),
         "Endereço Rua A, 1 de Mercado Central Ltda"},
        {"emails_cliente", helper.insertEmailCliente({.idCliente = seed.cliente1, .email = "a@b.com"}),
         "E-mail a@b.com de Mercado Central Ltda"},
        {"telefones_cliente",
         helper.insertTelefoneCliente({.idCliente = seed.cliente1, .telefone = "1133334444"}),
         "Telefone 1133334444 de Mercado Central Ltda"},
        {"pedidos", pedido, "Pedido PED1 de Mercado Central Ltda"},
    };
    for (const auto &l : linhas) {
        for (const QVariant &flag : {QVariant(0), QVariant(), QVariant(1)}) {
            SCOPED_TRACE(std::string(l.tabela) + " sincronizado " + flag.toString().toStdString());
            db.update(QStringLiteral("UPDATE %1 SET sincronizado = ?, erro_envio = 'Recusado.' WHERE id = ?")
                          .arg(l.tabela),
                      {flag, l.id});
            QStringList listados;
            for (const RegistroRecusado &r : DatabaseRecusados::listar(db, seed.loja, seed.vendedor))
                listados << r.registro;
            const bool enviado = flag == QVariant(1);
            EXPECT_EQ(listados, enviado ? QStringList() : QStringList{l.registro});
            if (QString(l.tabela).endsWith("_cliente")) {
                EXPECT_EQ(DatabaseRecusados::clientesComContatoRecusado(db).contains(seed.cliente1),
                          !enviado);
                EXPECT_EQ(DatabaseRecusados::contatosRecusados(db, seed.cliente1).size(), enviado ? 0 : 1);
            }
            db.update(QStringLiteral("UPDATE %1 SET erro_envio = NULL WHERE id = ?").arg(l.tabela), {l.id});
        }
    }
}

// A refused cancellation the seller settled with the office is dismissed when the notice offers
// it (a refusal, kept with its kind or without one, an answer the next run will not change, an
// order the server holds under an id that is not a number), and only while its reason reads as
// the seller read it; a failure on the way is neither offered nor dismissed. Dismissed, the order
// waits in the notice for the ERP: for its taking the order in while the ERP has not, else for
// its state; there is nothing more to dismiss.
TEST(DatabaseRecusadosTest, ARefusedCancellationIsDismissedOnlyWhileItReadsAsTheSellerReadIt) {
    OrderSeed seed;
    seed.prepararPedidos();
    Database &db = *DatabaseHelper::instance().database();
    using S = RegistroRecusado::Situacao;
    const struct {
        const char *nome;
        QVariant tipo;
        QVariant idErp;
        bool mudaAntes; // the reason changes after the seller read it
        bool dispensa;
        S depois;
    } cases[] = {
        {"recusa", "recusa", 880, false, true, S::dispensadoAguardaSituacao},
        {"recusa sem tipo", QVariant(), 881, false, true, S::dispensadoAguardaSituacao},
        {"resposta", "resposta", 882, false, true, S::dispensadoAguardaSituacao},
        {"id que não é um número", "id_nao_numerico", QVariant(), false, true, S::dispensadoAguardaEntrada},
        {"resposta sem o ERP", "resposta", QVariant(), false, true, S::dispensadoAguardaEntrada},
        {"falha", "falha", 883, false, false, S::falhou},
        {"texto mudou", "recusa", 884, true, false, S::cancelamentoRecusado},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        const qint64 id =
            seed.pedidoFinalizado(QStringLiteral("C-%1").arg(c.nome), QDateTime::currentDateTime());
        db.update("UPDATE pedidos SET status = 'cancelado', sincronizado = 0, id_ped_venda_hadrel = ?, "
                  "erro_envio = 'Pedido já faturado.', erro_tipo = ? WHERE id = ?",
                  {c.idErp, c.tipo, id});
        const std::optional<RegistroRecusado> lido = DatabaseRecusados::doPedido(db, id);
        ASSERT_TRUE(lido);
        EXPECT_EQ(lido->idPedido.has_value(), c.tipo != "falha") << "offered for dismissal";
        if (c.mudaAntes)
            db.update("UPDATE pedidos SET erro_envio = 'Pedido já faturado e entregue.' WHERE id = ?", {id});

        EXPECT_EQ(DatabaseRecusados::dispensarCancelamento(db, id, lido->motivo), c.dispensa);
        const std::optional<RegistroRecusado> depois = DatabaseRecusados::doPedido(db, id);
        ASSERT_TRUE(depois);
        EXPECT_EQ(depois->situacao, c.depois);
        EXPECT_FALSE(c.dispensa && depois->idPedido) << "nothing more to dismiss";
        EXPECT_EQ(DatabaseHelper::instance().getPedido(id)->aguardaEstadoErp(), c.dispensa);
    }
}

// An order kept back here because its client has no ERP person id waits for what its client
// waits for: a client that failed on the way goes first at the next run; one that keeps any other
// reason, a reason kept without a kind (a refusal) included, waits for its correction; one with no
// reason waits for the ERP. An order whose own kind says something of it (a client the ERP
// blocks) keeps its own words.
TEST(DatabaseRecusadosTest, AnOrderKeptBackForItsClientWaitsForWhatItsClientWaitsFor) {
    OrderSeed seed;
    seed.prepararPedidos();
    Database &db = *DatabaseHelper::instance().database();
    using S = RegistroRecusado::Situacao;
    const qint64 pedido = seed.pedidoFinalizado("PED-R", QDateTime::currentDateTime());
    db.update("UPDATE pedidos SET id_cliente = ?, status = 'erro_sync', erro_envio = 'Cliente ainda "
              "aguardando o codigo do Hadrel.', erro_tipo = 'correcao' WHERE id = ?",
              {seed.cliente2, pedido});
    db.update("UPDATE clientes SET id_pessoa = NULL WHERE id = ?", {seed.cliente2});
    const struct {
        const char *nome;
        QVariant motivo, tipo;
        const char *tipoDoPedido;
        S situacao;
    } cases[] = {
        {"sem motivo", QVariant(), QVariant(), "correcao", S::aguardaErp},
        {"motivo sem tipo", "CPF já cadastrado.", QVariant(), "correcao", S::aguardaCorrecao},
        {"recusa", "CPF já cadastrado.", "recusa", "correcao", S::aguardaCorrecao},
        {"correcao", "CPF incompleto.", "correcao", "correcao", S::aguardaCorrecao},
        {"falha", "Falha HTTP 503", "falha", "correcao", S::aguardaEnvioCliente},
        {"pedido bloqueado", "Falha HTTP 503", "falha", "bloqueio", S::clienteBloqueado},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        db.update("UPDATE clientes SET erro_envio = ?, erro_tipo = ? WHERE id = ?",
                  {c.motivo, c.tipo, seed.cliente2});
        db.update("UPDATE pedidos SET erro_tipo = ? WHERE id = ?", {c.tipoDoPedido, pedido});
        const std::optional<RegistroRecusado> lido = DatabaseRecusados::doPedido(db, pedido);
        ASSERT_TRUE(lido);
        EXPECT_EQ(lido->situacao, c.situacao);
    }
}

} // namespace
