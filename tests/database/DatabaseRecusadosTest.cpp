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

// An order whose change saved here did not reach the ERP reads in the notice as what it is, and
// is offered for dismissal while it reads as the dismissal finds it: refused for good while the
// change is marked; closed or cancelled by the ERP first, though synchronised (named as the order,
// never as a cancellation). A dismissed change waits for the ERP's state, as a dismissed
// cancellation does; a kind the ERP closed with no reason, or another status, is no record.
TEST(DatabaseRecusadosTest, AnOrderWhoseChangeDidNotReachTheErpIsReadAsWhatItIs) {
    OrderSeed seed;
    seed.prepararPedidos();
    Database &db = *DatabaseHelper::instance().database();
    using S = RegistroRecusado::Situacao;
    const QString recusa = "Erro ao atualizar pedido na API: Pedido já sincronizado (SYNCED_ORDER)";
    const QString fechado = RegistroRecusado::motivoEncerradoAntesDaAlteracao(false);
    const QString cancelado = RegistroRecusado::motivoEncerradoAntesDaAlteracao(true);
    const struct {
        const char *nome;
        QVariant status, sincronizado, alterado, erro, tipo, idErp;
        std::optional<S> situacao; // none: no record
        bool oferecido = false;
    } cases[] = {
        {"alteração recusada", "erro_sync", 0, 1, recusa, "alteracao_recusada", 880, S::alteracaoRecusada,
         true},
        {"alteração recusada sem a marca", "erro_sync", 0, 0, recusa, "alteracao_recusada", 881,
         S::alteracaoRecusada, false},
        {"fechado antes", "fechado", 1, 0, fechado, "encerrado_antes_da_alteracao", 882,
         S::fechadoAntesDaAlteracao, true},
        {"cancelado antes", "cancelado", 1, 0, cancelado, "encerrado_antes_da_alteracao", 883,
         S::canceladoAntesDaAlteracao, true},
        {"fechado antes, aviso em branco", "fechado", 1, 0, " ", "encerrado_antes_da_alteracao", 884, {}},
        {"sincronizado sem aviso", "sincronizado", 1, 0, fechado, "encerrado_antes_da_alteracao", 885, {}},
        {"alteração dispensada", "enviado", 0, 0, QVariant(), "dispensado", 886,
         S::dispensadoAguardaSituacao},
        {"alteração dispensada sem o ERP", "enviado", 0, 0, QVariant(), "dispensado", QVariant(),
         S::dispensadoAguardaEntrada},
        {"dispensado já sincronizado", "enviado", 1, 0, QVariant(), "dispensado", 887, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        const qint64 id =
            seed.pedidoFinalizado(QStringLiteral("A-%1").arg(c.nome), QDateTime::currentDateTime());
        db.update("UPDATE pedidos SET status = ?, sincronizado = ?, alterado_apos_envio = ?, erro_envio = ?, "
                  "erro_tipo = ?, id_ped_venda_hadrel = ? WHERE id = ?",
                  {c.status, c.sincronizado, c.alterado, c.erro, c.tipo, c.idErp, id});
        const std::optional<RegistroRecusado> lido = DatabaseRecusados::doPedido(db, id);
        EXPECT_EQ(lido.has_value(), c.situacao.has_value());
        if (!lido || !c.situacao)
            continue;
        EXPECT_EQ(lido->situacao, *c.situacao);
        EXPECT_EQ(lido->registro, QStringLiteral("Pedido A-%1 de Mercado Central Ltda").arg(c.nome));
        EXPECT_EQ(lido->idPedido.has_value(), c.oferecido) << "offered for dismissal";
        EXPECT_EQ(lido->dispensa(),
                  c.oferecido ? std::optional(RegistroRecusado::Dispensa::alteracao) : std::nullopt);
        EXPECT_EQ(DatabaseHelper::instance().getPedido(id)->aguardaEstadoErp(), lido->espera());
        EXPECT_FALSE(RegistroRecusado::detalhe(*lido) && lido->situacao != S::alteracaoRecusada)
            << "no server's words but a refusal's";
    }
}

// A change that did not reach the ERP is dismissed only while its order reads as the seller read
// it (its kind, the reason shown, the mark and status the dismissal expects), and each dismissal
// only its own kind: a refused change gives way to the ERP's copy (sent again as "enviado", not
// synchronised, unmarked, kind "dispensado", no reason, no server time; every other value as
// saved), an order the ERP closed or cancelled first loses its reason and kind and nothing else.
// A refused cancellation or a refused new order stays as it was.
TEST(DatabaseRecusadosTest, AChangeThatDidNotReachTheErpIsDismissedOnlyWhileItReadsAsTheSellerReadIt) {
    OrderSeed seed;
    seed.prepararPedidos();
    Database &db = *DatabaseHelper::instance().database();
    using S = RegistroRecusado::Situacao;
    const QString recusa = "Erro ao atualizar pedido na API: Pedido já sincronizado (SYNCED_ORDER)";
    const QString fechado = RegistroRecusado::motivoEncerradoAntesDaAlteracao(false);
    const QVariantMap alteracaoRecusada{{"status", "erro_sync"},
                                        {"sincronizado", 0},
                                        {"alterado_apos_envio", 1},
                                        {"erro_envio", recusa},
                                        {"erro_tipo", "alteracao_recusada"}};
    const QVariantMap fechadoAntes{{"status", "fechado"},
                                   {"sincronizado", 1},
                                   {"alterado_apos_envio", 0},
                                   {"erro_envio", fechado},
                                   {"erro_tipo", "encerrado_antes_da_alteracao"}};
    const QVariantMap canceladoAntes{{"status", "cancelado"},
                                     {"sincronizado", 1},
                                     {"alterado_apos_envio", 0},
                                     {"erro_envio", RegistroRecusado::motivoEncerradoAntesDaAlteracao(true)},
                                     {"erro_tipo", "encerrado_antes_da_alteracao"}};
    const QVariantMap cancelamentoRecusado{{"status", "cancelado"},
                                           {"sincronizado", 0},
                                           {"alterado_apos_envio", 0},
                                           {"erro_envio", "Pedido já faturado."},
                                           {"erro_tipo", "recusa"}};
    const QVariantMap pedidoRecusado{{"status", "erro_sync"},
                                     {"sincronizado", 0},
                                     {"alterado_apos_envio", 1},
                                     {"erro_envio", "Sem limite."},
                                     {"erro_tipo", "recusa"}};
    const QVariantMap dispensada{{"status", "enviado"},       {"sincronizado", 0},
                                 {"alterado_apos_envio", 0},  {"erro_envio", QVariant()},
                                 {"erro_tipo", "dispensado"}, {"servidor_updated_at", QVariant()}};
    // The notice goes; its kind stays as the mark that the next run takes the ERP's copy whole,
    // whatever its change time.
    const QVariantMap semAviso{{"erro_envio", QVariant()}, {"servidor_updated_at", QVariant()}};
    enum Operacao { alteracao, encerrado };
    const struct {
        const char *nome;
        QVariantMap antes;
        Operacao operacao;
        const char *mudaAntes = nullptr;     // run after the seller read it, before the dismissal
        std::optional<QVariantMap> depois{}; // the columns the dismissal writes; none: not dismissed
        std::optional<S> situacao{};         // the record after it
    } cases[] = {
        {"alteração recusada", alteracaoRecusada, alteracao, nullptr, dispensada,
         S::dispensadoAguardaSituacao},
        {"alteração, motivo mudou", alteracaoRecusada, alteracao,
         "UPDATE pedidos SET erro_envio = 'Pedido faturado.' WHERE id = ?"},
        {"alteração, salva de novo", alteracaoRecusada, alteracao,
         "UPDATE pedidos SET status = 'finalizado', erro_envio = NULL, erro_tipo = NULL WHERE id = ?"},
        {"alteração, marca encerrada", alteracaoRecusada, alteracao,
         "UPDATE pedidos SET alterado_apos_envio = 0 WHERE id = ?"},
        {"alteração, sincronizada", alteracaoRecusada, alteracao,
         "UPDATE pedidos SET sincronizado = 1 WHERE id = ?"},
        {"fechado antes", fechadoAntes, encerrado, nullptr, semAviso},
        {"cancelado antes", canceladoAntes, encerrado, nullptr, semAviso},
        {"fechado antes, motivo mudou", fechadoAntes, encerrado,
         "UPDATE pedidos SET erro_envio = 'Outro aviso.' WHERE id = ?"},
        {"fechado antes, reaberto", fechadoAntes, encerrado,
         "UPDATE pedidos SET status = 'enviado', sincronizado = 0 WHERE id = ?"},
        // Each dismissal leaves the other kinds alone.
        {"fechado antes, pela alteração", fechadoAntes, alteracao},
        {"alteração recusada, pelo encerrado", alteracaoRecusada, encerrado},
        {"cancelamento recusado", cancelamentoRecusado, alteracao},
        {"cancelamento recusado, pelo encerrado", cancelamentoRecusado, encerrado},
        {"pedido recusado", pedidoRecusado, alteracao},
        {"pedido recusado, pelo encerrado", pedidoRecusado, encerrado},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        const qint64 id =
            seed.pedidoFinalizado(QStringLiteral("D-%1").arg(c.nome), QDateTime::currentDateTime());
        db.update(
            "UPDATE pedidos SET id_ped_venda_hadrel = ?, cod_ped_venda_hadrel = ?, "
            "servidor_updated_at = '2024-03-05T13:00:00.000', observacoes = 'Entregar cedo' WHERE id = ?",
            {id + 900, QStringLiteral("PV%1").arg(id), id});
        for (auto it = c.antes.cbegin(); it != c.antes.cend(); ++it)
            db.update(QStringLiteral("UPDATE pedidos SET %1 = ? WHERE id = ?").arg(it.key()),
                      {it.value(), id});
        const QString motivo = c.antes.value("erro_envio").toString();
        if (c.mudaAntes)
            db.update(c.mudaAntes, {id});
        const QVariantMap lido = db.query("SELECT * FROM pedidos WHERE id = ?", {id}).value(0);

        const bool dispensado = c.operacao == alteracao
                                    ? DatabaseRecusados::dispensarAlteracaoRecusada(db, id, motivo)
                                    : DatabaseRecusados::dispensarEncerradoAntesDaAlteracao(db, id, motivo);
        EXPECT_EQ(dispensado, c.depois.has_value());
        QVariantMap esperado = lido;
        const QVariantMap escritos = c.depois.value_or(QVariantMap{});
        for (auto it = escritos.cbegin(); it != escritos.cend(); ++it)
            esperado.insert(it.key(), it.value());
        const QVariantMap depois = db.query("SELECT * FROM pedidos WHERE id = ?", {id}).value(0);
        for (auto it = esperado.cbegin(); it != esperado.cend(); ++it)
            EXPECT_EQ(depois.value(it.key()), it.value()) << it.key().toStdString();
        if (!c.depois)
            continue;
        const std::optional<RegistroRecusado> registro = DatabaseRecusados::doPedido(db, id);
        EXPECT_EQ(registro.has_value(), c.situacao.has_value());
        if (registro && c.situacao) {
            EXPECT_EQ(registro->situacao, *c.situacao);
            EXPECT_FALSE(registro->idPedido) << "nothing more to dismiss";
        }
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
