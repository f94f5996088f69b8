/*
 * Runs the order side of the DatabaseHelper facade against a real SQLite database and checks what
 * ends up in the tables. The fixture resets the database, then creates the seller, store, client
 * and product whose ids the orders need. Tests write in two ways: through the facade with model
 * objects, or straight into a table when they need a state the facade might not produce. Both ways
 * meet in the same database, so a raw row can be read through the facade and a facade write can be
 * checked with plain SQL. The tests cover round trips, column repair, period and text filters,
 * list order, all-or-nothing replacement and deletion, and the counts of orders and cancellations
 * still to be sent.
 */
#include "database/modules/DatabasePedidos.h"
#include "database/DatabaseHelper.h"
#include "utils/DateTimeCodec.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Has no offset, so it reads as local time. It carries milliseconds, as do the order dates given
// as text in these tests.
const QString kCriacao = QStringLiteral("2024-03-05T14:07:09.120");

// Text without an offset becomes local time, which is what the day-based period filter is tested
// with. Text that does not parse gives an invalid QDateTime rather than an error, so a typo here
// shows up later as a wrong value.
QDateTime at(const QString &iso) {
    return QDateTime::fromString(iso, Qt::ISODateWithMs);
}

// A new database file per test with one seller, store, client and product for orders to point to.
class DatabasePedidosTest : public testing::Test {
protected:
    // The handle is fetched after the reset, so that it belongs to the new database. The parent
    // rows come before any order because orders hold their ids. The store's code "3" and the
    // client's id_pessoa 55 are not arbitrary: the column check test expects to find them copied
    // onto an order.
    void SetUp() override {
        helper().resetLocalDatabase();
        db = helper().database();
        vendedor = row("vendedores", {{"nome", "Ana"}});
        loja = row("lojas", {{"nome", "Centro"}, {"codigo", "3"}});
        cliente = row("clientes", {{"razao_social", "Mercado Bom Preço"}, {"id_pessoa", 55}});
        produto = row("produtos", {{"descricao", "Café"}});
    }

    static DatabaseHelper &helper() { return DatabaseHelper::instance(); }

    // Adds a creation date only if the table has that column and the caller gave no value, so one
    // helper serves tables with and without it. The result of the insert is used throughout as the
    // new row's id.
    qint64 row(const QString &table, QVariantMap values) {
        if (!values.contains("data_criacao") && db->columnExists(table, "data_criacao"))
            values.insert("data_criacao", kCriacao);
        return db->insertRow(table, values);
    }
    // A table name cannot be bound as an SQL parameter, so it is joined into the text. Pass fixed
    // names only.
    qint64 count(const QString &table) { return db->scalar("SELECT COUNT(*) FROM " + table).toLongLong(); }

    // Builds the model in memory and writes nothing. The id stays unset, so a test that needs it
    // must take it from insertPedido.
    Pedido novoPedido(const QString &dataPedido, std::optional<QString> codigo = std::nullopt) const {
        return {.codigo = codigo,
                .idVendedor = vendedor,
                .idLoja = loja,
                .idCliente = cliente,
                .dataPedido = at(dataPedido),
                .valorTotal = 10,
                .dataCriacao = at(kCriacao)};
    }
    // An order row written straight to the table (no checks, no model).
    qint64 pedidoRow(const QString &dataPedido, QVariantMap values = {}) {
        // The date argument replaces any data_pedido in the map, while seller, store and client
        // are filled in only when absent. A test therefore names just the columns it cares about,
        // and can still point the order at another store or seller.
        values.insert("data_pedido", dataPedido);
        if (!values.contains("id_vendedor"))
            values.insert("id_vendedor", vendedor);
        if (!values.contains("id_loja"))
            values.insert("id_loja", loja);
        if (!values.contains("id_cliente"))
            values.insert("id_cliente", cliente);
        return row("pedidos", values);
    }
    // The unit price is fixed at 2, so the total follows the quantity: 3 units give 6. The order
    // id is taken as given, even 0, which the replacement test relies on.
    PedidoItem item(qint64 idPedido, qint64 idProduto, double quantidade) const {
        return {.idPedido = idPedido,
                .idProduto = idProduto,
                .quantidade = quantidade,
                .precoUnitario = 2,
                .valorTotal = 2 * quantidade};
    }

    // An order without a code becomes "-" instead of being skipped, so a comparison with the
    // expected list checks the number of orders and their sequence at once.
    static QStringList codigos(const QList<Pedido> &pedidos) {
        QStringList result;
        for (const Pedido &p : pedidos)
            result << p.codigo.value_or("-");
        return result;
    }

    std::shared_ptr<Database> db;
    qint64 vendedor = 0, loja = 0, cliente = 0, produto = 0;
};

// Compares model and table in both directions. A model column missing from the table fails by
// name; a table column unknown to the model fails through the count below.
TEST_F(DatabasePedidosTest, EveryModelColumnExistsInItsTable) {
    const QList<std::pair<QString, QStringList>> schemas = {
        {Pedido::schema().table(), Pedido::schema().columnNames()},
        {PedidoItem::schema().table(), PedidoItem::schema().columnNames()},
        {PedidoHistorico::schema().table(), PedidoHistorico::schema().columnNames()},
    };
    // Exceptions would be listed as "table.column". While the list is empty, a new table column
    // needs a matching model column or this test fails.
    const QStringList foraDoModelo;
    for (const auto &[table, columns] : schemas) {
        for (const QString &column : columns)
            EXPECT_TRUE(db->columnExists(table, column)) << (table + "." + column).toStdString();
        QStringList naTabela;
        for (const QVariantList &row : db->queryTable("SELECT name FROM pragma_table_info(?)", {table}).rows)
            if (!foraDoModelo.contains(table + "." + row.value(0).toString()))
                naTabela << row.value(0).toString();
        // Since each model column was already found in the table, equal counts mean that the table
        // holds no extra ones.
        EXPECT_EQ(naTabela.size(), columns.size()) << table.toStdString();
    }
}

TEST_F(DatabasePedidosTest, OrderWrittenAndReadBackThroughTheFacade) {
    Pedido pedido = novoPedido("2024-03-05T10:00:00.000", "7050301AB");
    pedido.tipo = TipoPedido::bonificacao;
    // Given in UTC while the other dates are local, so the comparison of the two maps covers both
    // kinds of time.
    pedido.servidorUpdatedAt = QDateTime(QDate(2024, 3, 6), QTime(8, 0), QTimeZone::utc());
    // The id goes back into the model before the comparison, because the order read from the
    // database carries one.
    pedido.id = helper().insertPedido(pedido);
    ASSERT_GT(*pedido.id, 0);
    EXPECT_EQ(helper().getPedido(*pedido.id)->toMap(), pedido.toMap());

    pedido.status = "finalizado";
    pedido.observacoes = "entregar cedo";
    pedido.codigo.reset();
    EXPECT_EQ(helper().updatePedido(pedido), 1);
    const Pedido lido = *helper().getPedido(*pedido.id);
    EXPECT_EQ(lido.status, "finalizado");
    EXPECT_EQ(lido.observacoes, "entregar cedo");
    EXPECT_FALSE(lido.codigo) << "none clears the column";

    // Two ways to match no row: a model without an id, and an id that no order has. Both return 0,
    // and the second must not create an order, as the last check shows.
    Pedido semId = pedido;
    semId.id.reset();
    EXPECT_EQ(helper().updatePedido(semId), 0);
    semId.id = *pedido.id + 100;
    EXPECT_EQ(helper().updatePedido(semId), 0);
    EXPECT_FALSE(helper().getPedido(*pedido.id + 100));
}

TEST_F(DatabasePedidosTest, OrderWriteRunsTheOrderColumnChecksFirst) {
    // A restored older file: a later column missing, and an order written before the
    // client's ERP id and the store's branch code were copied onto orders.
    db->execute("ALTER TABLE pedidos DROP COLUMN alterado_via_erp");
    // With both columns gone, the insert further down can succeed only if they are put back before
    // the order is written.
    db->execute("ALTER TABLE pedidos DROP COLUMN alterado_apos_envio");
    const qint64 antigo = pedidoRow("2024-03-01T09:00:00.000");
    // Proves the starting point: the raw insert leaves the copy NULL, so the 55 found later must
    // come from the facade call.
    ASSERT_TRUE(db->scalar("SELECT id_pessoa_cliente FROM pedidos WHERE id = ?", {antigo}).isNull());

    Pedido pedido = novoPedido("2024-03-05T10:00:00.000");
    // Both flags are set to true so that reading them back shows the restored columns really store
    // the value, and not just a default.
    pedido.alteradoViaErp = true;
    pedido.alteradoAposEnvio = true;
    const qint64 id = helper().insertPedido(pedido);
    EXPECT_TRUE(helper().getPedido(id)->alteradoViaErp);
    EXPECT_TRUE(helper().getPedido(id)->alteradoAposEnvio);
    EXPECT_FALSE(helper().getPedido(antigo)->alteradoAposEnvio) << "an older row starts unmarked";
    // Inserting one order filled the gaps of another: 55 comes from the client row and 3 from the
    // store's code.
    EXPECT_EQ(db->scalar("SELECT id_pessoa_cliente FROM pedidos WHERE id = ?", {antigo}), 55LL);
    EXPECT_EQ(db->scalar("SELECT cod_filial FROM pedidos WHERE id = ?", {antigo}), 3LL);

    // Empties the copies again to show that updating also triggers the fill. The order updated is
    // the new one, yet the older row is the one repaired.
    db->execute("UPDATE pedidos SET id_pessoa_cliente = NULL, cod_filial = NULL WHERE id = ?", {antigo});
    EXPECT_EQ(helper().updatePedido(*helper().getPedido(id)), 1);
    EXPECT_EQ(db->scalar("SELECT id_pessoa_cliente FROM pedidos WHERE id = ?", {antigo}), 55LL);
    EXPECT_EQ(db->scalar("SELECT cod_filial FROM pedidos WHERE id = ?", {antigo}), 3LL);
}

TEST_F(DatabasePedidosTest, PeriodCoversWholeLocalDays) {
    const qint64 outroVendedor = row("vendedores", {{"nome", "Bia"}});
    const qint64 outraLoja = row("lojas", {{"nome", "Norte"}});
    // Each order's code is its own timestamp, so the expected lists below read directly as dates.
    // The instants sit one millisecond either side of midnight, where an off-by-one limit would
    // show.
    for (const char *data : {"2024-03-04T23:59:59.999", "2024-03-05T00:00:00.000", "2024-03-05T12:00:00.000",
                             "2024-03-05T23:59:59.999", "2024-03-06T00:00:00.000", "2024-03-07T08:00:00.000"})
        pedidoRow(data, {{"codigo", data}});
    // These two fall inside the tested day but differ in seller or in store, so they appear in a
    // result if either filter is ignored.
    pedidoRow("2024-03-05T12:00:00.000", {{"codigo", "outro vendedor"}, {"id_vendedor", outroVendedor}});
    pedidoRow("2024-03-05T12:00:00.000", {{"codigo", "outra loja"}, {"id_loja", outraLoja}});
    // The day the clocks went back (25 hours long) keeps its last hour.
    pedidoRow("2018-02-17T23:30:00.000", {{"codigo", "horario de verao"}});

    struct Case {
        QDate inicio;
        QDate fim;
        QStringList expected;
    };
    // For 5 March to 5 March, 00:00:00.000 and 23:59:59.999 are in, while 23:59:59.999 of the 4th
    // and 00:00:00.000 of the 6th are out. An end date before the start gives an empty list, not
    // an error. In a time zone without the 2018 clock change the last case is an ordinary day and
    // still has to pass.
    const Case cases[] = {
        {QDate(2024, 3, 5),
         QDate(2024, 3, 5),
         {"2024-03-05T23:59:59.999", "2024-03-05T12:00:00.000", "2024-03-05T00:00:00.000"}},
        {QDate(2024, 3, 6), QDate(2024, 3, 7), {"2024-03-07T08:00:00.000", "2024-03-06T00:00:00.000"}},
        {QDate(2024, 3, 6), QDate(2024, 3, 5), {}},
        {QDate(2018, 2, 17), QDate(2018, 2, 17), {"horario de verao"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(codigos(helper().getPedidosComFiltros(
                      {.idVendedor = vendedor, .idLoja = loja, .dataInicio = c.inicio, .dataFim = c.fim})),
                  c.expected)
            << c.inicio.toString(Qt::ISODate).toStdString() << " .. "
            << c.fim.toString(Qt::ISODate).toStdString();
}

TEST_F(DatabasePedidosTest, SearchTextKeepsOnlyAsciiLettersDigitsUnderscoreAndSpaces) {
    // The same number is stored once with punctuation and once as bare digits, because the filter
    // strips the typed text but not the stored column.
    const qint64 formatado = row("clientes", {{"razao_social", "Formatado"}, {"cnpj", "12.345.678/0001-90"}});
    const qint64 digitos = row("clientes", {{"razao_social", "Digitos"}, {"cnpj", "12345678000190"}});
    const qint64 saoJorge = row("clientes", {{"razao_social", "MERCADO SÃO JORGE"}});
    const qint64 sorvetes = row("clientes", {{"razao_social", "Sorvetes"}, {"nome_fantasia", "Gelato"}});
    const qint64 cpf = row("clientes", {{"razao_social", "Fulano"}, {"cpf", "11122233344"}});
    const QString dia = "2024-03-05T10:00:00.000";
    pedidoRow(dia, {{"codigo", "formatado"}, {"id_cliente", formatado}});
    pedidoRow(dia, {{"codigo", "digitos"}, {"id_cliente", digitos}});
    pedidoRow(dia, {{"codigo", "sao jorge"}, {"id_cliente", saoJorge}});
    pedidoRow(dia, {{"codigo", "sorvetes"}, {"id_cliente", sorvetes}});
    pedidoRow(dia, {{"codigo", "cpf"}, {"id_cliente", cpf}});
    pedidoRow(dia, {{"codigo", "ABC9"}, {"cod_ped_venda_hadrel", "PV-77"}});
    // An order whose client row is gone is found through its own codes only.
    db->execute("PRAGMA foreign_keys = OFF");
    // With foreign keys off, the client can be deleted while its order stays behind. They are
    // switched back on afterwards so that the searches run under the usual settings.
    const qint64 orfao = row("clientes", {{"razao_social", "Orfao"}});
    pedidoRow(dia, {{"codigo", "orfao-1"}, {"id_cliente", orfao}});
    db->execute("DELETE FROM clientes WHERE id = ?", {orfao});
    db->execute("PRAGMA foreign_keys = ON");

    // All seven orders have the same date, so this list also fixes the tie-break: the order
    // inserted last comes first.
    const QStringList todos = {"orfao-1", "ABC9", "cpf", "sorvetes", "sao jorge", "digitos", "formatado"};
    struct Case {
        std::optional<QString> filtro;
        QStringList expected;
    };
    // The typed text loses every other character before matching. "12.345.678/0001-90" becomes
    // "12345678000190", which is found in the bare number but not in the punctuated one. "São"
    // becomes "So", which matches "Sorvetes" and not "SÃO". "PV-77" becomes "PV77" and misses the
    // stored "PV-77", whereas the underscore survives and stands for the hyphen. "Orfao 1" keeps
    // its space, which does not match the hyphen in "orfao-1".
    const Case cases[] = {
        {QString("12.345.678/0001-90"), {"digitos"}}, // its digits alone
        {QString("São"), {"sorvetes"}},               // looks for "So"
        {QString("jorge"), {"sao jorge"}},            // ASCII letters fold
        {QString("gelato"), {"sorvetes"}},            // trade name
        {QString("222333"), {"cpf"}},
        {QString("PV77"), {}}, // the hyphen stays in the stored code
        {QString("PV-77"), {}},
        {QString("PV_77"), {"ABC9"}}, // '_' matches any one character
        {QString("orfao"), {"orfao-1"}},
        {QString("Orfao 1"), {}},
        {QString("..."), todos}, // two percent signs: everything with any searchable text
        {QString(""), todos},
        {std::nullopt, todos},
    };
    for (const Case &c : cases)
        EXPECT_EQ(codigos(helper().getPedidosComFiltros({.idVendedor = vendedor,
                                                         .idLoja = loja,
                                                         .dataInicio = QDate(2024, 3, 5),
                                                         .dataFim = QDate(2024, 3, 5),
                                                         .filtro = c.filtro})),
                  c.expected)
            << c.filtro.value_or("none").toStdString();
}

TEST_F(DatabasePedidosTest, ListsComeNewestFirst) {
    const qint64 rota = row("rotas", {{"nome", "Segunda"}, {"id_vendedor", vendedor}, {"id_loja", loja}});
    // Inserted as b, c, a, so neither insertion order nor its reverse gives the expected c, b, a;
    // only sorting by order date does. The cancelled order stays in both lists.
    pedidoRow("2024-03-05T10:00:00.000", {{"codigo", "b"}, {"id_rota", rota}});
    pedidoRow("2024-03-07T10:00:00.000", {{"codigo", "c"}});
    pedidoRow("2023-12-01T10:00:00.000", {{"codigo", "a"}, {"id_rota", rota}, {"status", "cancelado"}});
    EXPECT_EQ(codigos(helper().getAllPedidos()), QStringList({"c", "b", "a"}));
    EXPECT_EQ(codigos(helper().getPedidosByRota(rota)), QStringList({"b", "a"}));
    // An unknown route gives an empty list.
    EXPECT_TRUE(helper().getPedidosByRota(rota + 1).isEmpty());
}

TEST_F(DatabasePedidosTest, ItemsAndChangeLogGoWithTheirOrder) {
    const qint64 id = helper().insertPedido(novoPedido("2024-03-05T10:00:00.000"));
    const qint64 outro = helper().insertPedido(novoPedido("2024-03-05T11:00:00.000"));
    const qint64 primeiro = helper().insertPedidoItem(item(id, produto, 3));
    helper().insertPedidoItem(item(id, produto, 1));
    helper().insertPedidoItem(item(outro, produto, 5));
    // The older entry is written first, so finding the later one at the front proves sorting by
    // date. Each entry stores its own date as the new value, which identifies it.
    for (const char *quando : {"2024-03-05T10:00:00.000", "2024-03-06T10:00:00.000"})
        helper().insertPedidoHistorico({.idPedido = id,
                                        .dataAlteracao = at(quando),
                                        .tipoAlteracao = "status",
                                        .valorNovo = QString(quando),
                                        .origem = "erp"});

    const QList<PedidoItem> itens = helper().getPedidoItensByPedido(id);
    ASSERT_EQ(itens.size(), 2);
    EXPECT_EQ(itens.first().id, primeiro) << "insertion order";
    EXPECT_EQ(itens.first().quantidade, 3.0);
    EXPECT_FALSE(itens.first().descontoValor);
    EXPECT_EQ(helper().getHistoricoPedido(id).first().valorNovo, "2024-03-06T10:00:00.000") << "newest first";

    // The result counts orders, not the two lines and two log entries that go along with it. What
    // remains is the single line of the other order.
    EXPECT_EQ(helper().deletePedido(id), 1);
    EXPECT_EQ(count("pedidos_itens"), 1);
    EXPECT_EQ(count("historico_pedidos"), 0);
    // This one does count lines. The order itself stays, while the order deleted above now gives
    // 0.
    EXPECT_EQ(helper().deletePedidoItensByPedido(outro), 1);
    EXPECT_EQ(helper().deletePedido(id), 0);
}

TEST_F(DatabasePedidosTest, ReplacingItemsSwapsAllLinesOrNone) {
    const qint64 id = helper().insertPedido(novoPedido("2024-03-05T10:00:00.000"));
    const qint64 outro = helper().insertPedido(novoPedido("2024-03-05T11:00:00.000"));
    helper().insertPedidoItem(item(id, produto, 1));
    helper().insertPedidoItem(item(outro, produto, 9));

    const qint64 cha = row("produtos", {{"descricao", "Chá"}});
    // The lines arrive marked with another order's id and with 0, and both must end up under the
    // order named in the call. The returned ids follow the sequence of the lines passed in.
    const QList<qint64> ids = helper().substituirItensPedido(id, {item(outro, cha, 4), item(0, produto, 6)});
    ASSERT_EQ(ids.size(), 2);
    const QList<PedidoItem> itens = helper().getPedidoItensByPedido(id);
    ASSERT_EQ(itens.size(), 2);
    EXPECT_EQ(itens.at(0).id, ids.at(0));
    EXPECT_EQ(itens.at(0).idProduto, cha);
    EXPECT_EQ(itens.at(1).quantidade, 6.0);
    EXPECT_EQ(helper().getPedidoItensByPedido(outro).size(), 1) << "lines land under the order replaced";

    // The last line refers to a product that does not exist: the order keeps its former lines.
    EXPECT_THROW(helper().substituirItensPedido(id, {item(id, produto, 7), item(id, cha + 100, 1)}),
                 DatabaseError);
    // The line with quantity 7 is valid and comes before the failing one, so it must be undone as
    // well. The former first id and the former quantity 6 show that the old rows survived, rather
    // than being written anew.
    const QList<PedidoItem> mantidos = helper().getPedidoItensByPedido(id);
    ASSERT_EQ(mantidos.size(), 2);
    EXPECT_EQ(mantidos.at(0).id, ids.at(0));
    EXPECT_EQ(mantidos.at(1).quantidade, 6.0);

    // An empty list is a valid replacement: it removes all lines of the order instead of being
    // ignored.
    EXPECT_TRUE(helper().substituirItensPedido(id, {}).isEmpty());
    EXPECT_TRUE(helper().getPedidoItensByPedido(id).isEmpty());
}

TEST_F(DatabasePedidosTest, DeleteAllIsAllOrNothing) {
    for (const char *data : {"2024-03-05T10:00:00.000", "2024-03-06T10:00:00.000"}) {
        const qint64 id = pedidoRow(data);
        helper().insertPedidoItem(item(id, produto, 1));
        helper().insertPedidoHistorico(
            {.idPedido = id, .dataAlteracao = at(data), .tipoAlteracao = "criado", .origem = "app"});
    }
    // Refuses the deletion of any order row. A temporary trigger belongs to the connection that
    // created it, so this works because the facade deletes over the same connection as this
    // handle.
    db->execute(
        "CREATE TEMP TRIGGER recusa BEFORE DELETE ON pedidos BEGIN SELECT RAISE(ABORT, 'recusado'); END");
    EXPECT_THROW(helper().deleteAllPedidos(), DatabaseError);
    // Lines and log entries must be back as well, whatever was removed before the refusal: two
    // rows in each table.
    for (const char *table : {"pedidos", "pedidos_itens", "historico_pedidos"})
        EXPECT_EQ(count(table), 2) << table;

    // The same call succeeds once the trigger is gone, so the refusal was the sole cause of the
    // failure and left nothing that blocks a retry.
    db->execute("DROP TRIGGER recusa");
    helper().deleteAllPedidos();
    for (const char *table : {"pedidos", "pedidos_itens", "historico_pedidos"})
        EXPECT_EQ(count(table), 0) << table;
}

TEST_F(DatabasePedidosTest, ClientProductHistoryTakesTheLatestLineOfEachProduct) {
    const qint64 outroCliente = row("clientes", {{"razao_social", "Outro"}});
    QList<qint64> produtos;
    for (int i = 0; i < 60; ++i)
        produtos << row("produtos", {{"descricao", QStringLiteral("P%1").arg(i)}});
    // Product i ordered on day i+1 of 2024 (60 distinct days), each in an order of its own.
    for (int i = 0; i < 60; ++i) {
        // i = 0 gives 1 January and i = 59 gives 29 February, 2024 being a leap year.
        const QString data = DateTimeCodec::toIso(QDate(2024, 1, 1).addDays(i).startOfDay());
        // Statuses alternate between draft and cancelled. The product at index 59 sits on a
        // cancelled order and is still expected in the result, so status does not exclude a line.
        helper().insertPedidoItem(
            item(pedidoRow(data, {{"status", i % 2 ? "cancelado" : "rascunho"}}), produtos[i], 1));
    }
    // The first product again, later and dearer, then in an older order; and in another client's newest
    // order.
    PedidoItem ultimo = item(pedidoRow("2024-06-01T10:00:00.000"), produtos[0], 8);
    // Differs from the helper's price of 2, so the values read back can only come from this line
    // and not from an earlier line of the same product.
    ultimo.precoUnitario = 3.5;
    ultimo.descontoValor = 0.5;
    helper().insertPedidoItem(ultimo);
    helper().insertPedidoItem(item(pedidoRow("2023-06-01T10:00:00.000"), produtos[0], 2));
    helper().insertPedidoItem(
        item(pedidoRow("2025-01-01T10:00:00.000", {{"id_cliente", outroCliente}}), produtos[1], 99));

    // Ordered by date of last order and cut at 50 rows: the product at index 0 leads through its
    // June order, then come indexes 59 down to 11, which makes 1 + 49. Indexes 1 to 10 drop out.
    const DbRows rows = helper().getUltimosItensPedidosByCliente(cliente);
    ASSERT_EQ(rows.size(), 50);
    EXPECT_EQ(rows.first().value("id_produto"), produtos[0]);
    EXPECT_EQ(rows.first().value("quantidade"), 8.0);
    EXPECT_EQ(rows.first().value("preco_unitario"), 3.5);
    EXPECT_EQ(rows.first().value("desconto_valor"), 0.5);
    EXPECT_EQ(rows.first().value("data_ultimo_pedido"), "2024-06-01T10:00:00.000");
    EXPECT_EQ(rows.at(1).value("id_produto"), produtos[59]);
    EXPECT_EQ(rows.last().value("id_produto"), produtos[11]) << "the ten oldest products fall out";
    // The quantity 99 is used solely on the other client's order, so it serves as a marker for a
    // leak between clients.
    for (const DbRow &r : rows)
        EXPECT_NE(r.value("quantidade"), 99.0) << "another client's order";
    EXPECT_TRUE(helper().getUltimosItensPedidosByCliente(outroCliente + 1).isEmpty());
}

TEST_F(DatabasePedidosTest, OrdersAreCountedPerClient) {
    EXPECT_TRUE(helper().countPedidosGroupByCliente().isEmpty());
    const qint64 outro = row("clientes", {{"razao_social", "Outro"}});
    // A client without orders is missing from the map instead of being listed with 0, so callers
    // must handle an absent key.
    row("clientes", {{"razao_social", "Sem pedidos"}});
    for (int i = 0; i < 3; ++i)
        pedidoRow("2024-03-05T10:00:00.000");
    pedidoRow("2024-03-05T10:00:00.000", {{"id_cliente", outro}});
    EXPECT_EQ(helper().countPedidosGroupByCliente(), (QMap<qint64, int>{{cliente, 3}, {outro, 1}}));
}

TEST_F(DatabasePedidosTest, OrdersToSendAreFinishedOrRefusedUnsentOrdersOfTheStoreAndSeller) {
    const qint64 outraLoja = row("lojas", {{"nome", "Norte"}});
    const qint64 outroVendedor = row("vendedores", {{"nome", "Bia"}});
    const QString dia = "2024-03-05T10:00:00.000";
    // For this store and seller three rows count: finished with 0, finished with NULL, and
    // erro_sync. The row already marked 1, the draft, the one with status enviado and the
    // capitalised "Finalizado" do not, as the status comparison is case-sensitive.
    pedidoRow(dia, {{"status", "finalizado"}, {"sincronizado", 0}});
    pedidoRow(dia, {{"status", "finalizado"}, {"sincronizado", QVariant()}}); // never marked: not sent
    pedidoRow(dia, {{"status", "finalizado"}, {"sincronizado", 1}});
    pedidoRow(dia, {{"status", "rascunho"}, {"sincronizado", 0}});
    pedidoRow(dia, {{"status", "enviado"}, {"sincronizado", 0}});
    pedidoRow(dia, {{"status", "erro_sync"}, {"sincronizado", 0}}); // refused: still to be sent
    pedidoRow(dia, {{"status", "Finalizado"}, {"sincronizado", 0}});
    pedidoRow(dia, {{"status", "finalizado"}, {"sincronizado", 0}, {"id_loja", outraLoja}});
    pedidoRow(dia, {{"status", "finalizado"}, {"sincronizado", 0}, {"id_vendedor", outroVendedor}});

    // Without a seller the store's total is 3 plus the other seller's order, hence 4. An unknown
    // store gives 0.
    const struct {
        qint64 idLoja;
        std::optional<qint64> idVendedor;
        int esperado;
    } cases[] = {
        {loja, vendedor, 3},      {loja, std::nullopt, 4}, // staff: every seller of the store
        {loja, outroVendedor, 1}, {outraLoja, vendedor, 1}, {outraLoja + 100, std::nullopt, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.idLoja << "/" << c.idVendedor.value_or(-1));
        EXPECT_EQ(helper().countPedidosAEnviar(c.idLoja, c.idVendedor), c.esperado);
    }
}

TEST_F(DatabasePedidosTest, ACancellationWaitsOnlyForAnOrderTheServerKnows) {
    const QString dia = "2024-03-05T10:00:00.000";
    const qint64 outraLoja = row("lojas", {{"nome", "Norte"}});
    // To count as waiting, an order must be cancelled and unsynchronised and carry a sign that the
    // server has seen it: an ERP id, a non-blank ERP code or a stored refusal reason. A code of
    // spaces or an empty reason is no such sign.
    const struct {
        const char *nome;
        QVariantMap colunas;
        bool pendente;
    } cases[] = {
        {"with an ERP id", {{"status", "cancelado"}, {"sincronizado", 0}, {"id_ped_venda_hadrel", 88}}, true},
        {"with an ERP code only",
         {{"status", "cancelado"}, {"sincronizado", 0}, {"cod_ped_venda_hadrel", "PV9"}},
         true},
        {"refused before",
         {{"status", "cancelado"}, {"sincronizado", 0}, {"erro_envio", "Pedido já faturado"}},
         true},
        {"never sent", {{"status", "cancelado"}, {"sincronizado", 0}}, false},
        {"blank ERP code and empty reason",
         {{"status", "cancelado"}, {"sincronizado", 0}, {"cod_ped_venda_hadrel", "  "}, {"erro_envio", ""}},
         false},
        {"taken by the server",
         {{"status", "cancelado"}, {"sincronizado", 1}, {"id_ped_venda_hadrel", 89}},
         false},
        {"not cancelled",
         {{"status", "finalizado"}, {"sincronizado", 0}, {"id_ped_venda_hadrel", 90}},
         false},
    };
    // The rows pile up in one database, so the count is compared with a running total: it reaches
    // 3 after the first three cases and stays there through the other four.
    int pendentes = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        const qint64 id = pedidoRow(dia, c.colunas);
        // The model's rule and the count's SQL say the same.
        EXPECT_EQ(helper().getPedido(id)->cancelamentoPendente(), c.pendente);
        pendentes += c.pendente;
        EXPECT_EQ(helper().countCancelamentosPendentes(loja, std::nullopt), pendentes);
    }
    pedidoRow(
        dia,
        {{"status", "cancelado"}, {"sincronizado", 0}, {"id_ped_venda_hadrel", 91}, {"id_loja", outraLoja}});
    // The cancellation just added belongs to the other store, so this store's total stays at 3
    // while the other store has 1.
    EXPECT_EQ(helper().countCancelamentosPendentes(loja, vendedor), pendentes);
    EXPECT_EQ(helper().countCancelamentosPendentes(outraLoja, std::nullopt), 1);
    EXPECT_EQ(helper().countCancelamentosPendentes(loja, vendedor + 100), 0);
}

} // namespace
