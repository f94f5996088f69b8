#include "database/modules/DatabaseRecusados.h"

#include "database/Database.h"
#include "database/DatabaseHelper.h"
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

} // namespace
