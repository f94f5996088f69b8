/*
 * Imports a file of clients, links, stock, prices, orders, routes and history into a prepared
 * local database and checks what was added, merged, kept or left out. The fixture adds local rows
 * on top of the base ones, and movimento() adds file rows that meet them or break one rule each,
 * so the expected counters can be traced row by row. Later tests reuse that same file with small
 * changes: another status, a second run, a refused statement, a full disk or a missing table. A
 * changed row in movimento() therefore shifts the numbers in several tests at once.
 */
#include "services/V1BackupImportFixture.h"
#include "support/QtTestPrinters.h"

#include <sqlite3.h>

namespace {

using V = QVariantMap;
using Counters = QMap<QString, int>;

// Differs from the local rows' kCriado, so a date in a merged row tells which side it came from.
const QString kData = "2024-05-02T09:30:00";

// Steps 9 to 14 over the reference fixture: local clients, an order and a route that the
// file's rows meet, and one file row per rule.
class V1BackupImportMovimentoTest : public V1BackupImportFixture {
protected:
    // The base SetUp has to run first: it opens db and fills matriz, joao and the product ids
    // bound below.
    void SetUp() override {
        V1BackupImportFixture::SetUp();
        // The ERP person id 501, the sync flag and the e-mail are values the import must not
        // overwrite. The file's row brings person id 999 and no e-mail.
        clienteA = db->insert(
            "INSERT INTO clientes (razao_social, cnpj, email, id_pessoa, sincronizado, data_criacao) "
            "VALUES ('Cliente A', '11.111.111/0001-11', 'a@local', 501, 1, ?)",
            {kCriado});
        // Has a CPF and no CNPJ, so file client 2 can reach it only through the CPF.
        clienteB = db->insert("INSERT INTO clientes (razao_social, cpf, data_criacao) VALUES ('Cliente B', "
                              "'123.456.789-09', ?)",
                              {kCriado});
        // Holds the CPF that file client 3 carries next to its own CNPJ. It shows that the CNPJ
        // alone decides there, and later serves to provoke the unique index on CPF.
        db->execute(
            "INSERT INTO clientes (razao_social, cpf, data_criacao) VALUES ('Cliente D', '55566677788', ?)",
            {kCriado});
        // Inactive here and active in the file, so an updated link can be told from an untouched
        // one.
        db->execute(
            "INSERT INTO clientes_lojas (id_cliente, id_loja, data_vinculacao, ativo) VALUES (?, ?, ?, 0)",
            {clienteA, matriz, kCriado});
        db->execute("INSERT INTO emails_cliente (id_cliente, email) VALUES (?, 'a@local')", {clienteA});
        // The file brings a balance of 99 for this product; 5 must survive.
        db->execute("INSERT INTO produtos_estoque (id_produto, cod_filial, saldo_atual, data_criacao) "
                    "VALUES (?, 1, 5, ?)",
                    {produtoP1, kCriado});
        // The literal 1 is the id of the price table inserted by the base SetUp.
        db->execute("INSERT INTO produtos_tabelas_preco (id_produto, id_tabela_preco, preco, data_criacao) "
                    "VALUES (?, 1, 10, ?)",
                    {produtoP1, kCriado});
        // The file's " Rota B " has the same seller and store once its ids are mapped, so it must
        // meet this route and not add another.
        rotaB = db->insert(
            "INSERT INTO rotas (nome, id_vendedor, id_loja, data_criacao) VALUES ('Rota B', ?, ?, ?)",
            {joao, matriz, kCriado});
        db->execute(
            "INSERT INTO rotas_clientes (id_rota, id_cliente, ordem, data_criacao) VALUES (?, ?, 1, ?)",
            {rotaB, clienteA, kCriado});
        // The leading space here and the trailing one in the file's "PED-1 " make the codes equal
        // only after trimming. The ERP id and the sync flag mark the order as already sent, which
        // protects its status.
        pedidoLocal = db->insert("INSERT INTO pedidos (codigo, id_vendedor, id_loja, id_cliente, id_rota, "
                                 "data_pedido, valor_total, "
                                 "status, data_criacao, id_ped_venda_hadrel, sincronizado, observacoes) "
                                 "VALUES (' PED-1', ?, ?, ?, ?, ?, 50, 'enviado', ?, 9001, 1, 'nota local')",
                                 {joao, matriz, clienteA, rotaB, kCriado, kCriado});
        // The item is on P2, while both file items for this order map to P1, so a leftover local
        // item would be easy to see.
        db->execute(
            "INSERT INTO pedidos_itens (id_pedido, id_produto, quantidade, preco_unitario, valor_total) "
            "VALUES (?, ?, 5, 10, 50)",
            {pedidoLocal, produtoP2});
        db->execute("INSERT INTO historico_pedidos (id_pedido, data_alteracao, tipo_alteracao, origem) "
                    "VALUES (?, ?, 'local', 'app')",
                    {pedidoLocal, kCriado});
    }

    // The ids are the file's own and mean nothing locally until mapped. Table, form, condition and
    // route are left out, so each caller inserts just the references its case is about.
    static V pedido(int id, const QVariant &codigo, int loja, int vendedor, const QVariant &cliente) {
        return V{{"id", id},
                 {"codigo", codigo},
                 {"id_loja", loja},
                 {"id_vendedor", vendedor},
                 {"id_cliente", cliente},
                 {"data_pedido", kData},
                 {"valor_total", 30.0},
                 {"status", "finalizado"},
                 {"data_criacao", kData}};
    }
    // The line total is worked out from the quantity at a price of 10, so 3 units give 30.
    static V item(int pedidoId, int produto, double quantidade) {
        return V{{"id_pedido", pedidoId},
                 {"id_produto", produto},
                 {"quantidade", quantidade},
                 {"preco_unitario", 10.0},
                 {"valor_total", 10.0 * quantidade}};
    }
    static V historico(int pedidoId, const QString &tipo) {
        return V{
            {"id_pedido", pedidoId}, {"data_alteracao", kData}, {"tipo_alteracao", tipo}, {"origem", "v1"}};
    }

    // The reference fixture, plus one row per rule of steps 9 to 14.
    LegacyFileBuilder movimento() {
        // Built on the base file because these rows refer to its stores, sellers, products, tables
        // and payment ids.
        LegacyFileBuilder file = cadastros();
        const auto cliente = [](const QVariant &id, const QVariant &cnpj, const QVariant &cpf,
                                const QVariant &razao, const QVariant &fantasia) {
            return V{{"id", id},
                     {"cnpj", cnpj},
                     {"cpf", cpf},
                     {"razao_social", razao},
                     {"nome_fantasia", fantasia},
                     {"data_criacao", kData}};
        };
        // This row hides the member of the same name: inside this function clienteA is the file's
        // client, not the local id.
        V clienteA = cliente(1, "11111111000111", QVariant(), "A do arquivo", QVariant());
        clienteA.insert("id_pessoa", 999);
        // The names cover each fallback. Client 2 has an empty razao_social and takes its
        // nome_fantasia; client 3 has neither and is named by its CNPJ digits; client 4 has only a
        // CPF and is named by those digits. Client 5 has no document, and the last row has a CNPJ
        // but no readable id.
        file.row("clientes", clienteA) // client A, other punctuation
            .row("clientes", cliente(2, QVariant(), "123.456.789-09", "", "Fantasia B")) // client B by CPF
            .row("clientes", cliente(3, "22.222.222/0001-22", "555.666.777-88", QVariant(), " ")) // CNPJ only
            .row("clientes", cliente(4, QVariant(), "321.654.987-00", QVariant(), QVariant()))
            .row("clientes", cliente(5, " ", "", "Sem documento", QVariant()))
            .row("clientes", cliente("abc", "33333333000133", QVariant(), "Sem id", QVariant()));
        const auto vinculo = [](int cliente, int loja) {
            return V{{"id_cliente", cliente}, {"id_loja", loja}, {"data_vinculacao", kData}, {"ativo", 1}};
        };
        // The first link meets the local one and the second joins a new client to a new store. The
        // third fails on client 5, which was left out, and the fourth on store 5, whose chosen
        // local store has no CNPJ and gives no mapping.
        file.row("clientes_lojas", vinculo(1, 1))
            .row("clientes_lojas", vinculo(3, 2))
            .row("clientes_lojas", vinculo(5, 1))
            .row("clientes_lojas", vinculo(1, 5));
        file.row("emails_cliente", V{{"id_cliente", 1}, {"email", "novo@a"}})
            .row("emails_cliente", V{{"id_cliente", 1}, {"email", " A@LOCAL "}}) // left out by the local rule
            .row("emails_cliente", V{{"id_cliente", 5}, {"email", "x@x"}})
            .row("emails_cliente", V{{"id_cliente", 3}, {"email", "recusado@x"}}) // refused: undone alone
            .row("emails_cliente", V{{"id_cliente", 3}, {"email", "c@c"}});
        file.row("responsaveis", V{{"id_cliente", 3}, {"nome", "Responsável"}})
            .row("enderecos_cliente", V{{"id_cliente", 4}, {"endereco", "Rua Um"}, {"numero", "1"}});
        const auto estoque = [](int produto, double saldo) {
            return V{
                {"id_produto", produto}, {"cod_filial", 1}, {"saldo_atual", saldo}, {"data_criacao", kData}};
        };
        // Product 1 has a local balance already, product 8 is new and product 5 has no key to be
        // mapped by.
        file.row("produtos_estoque", estoque(1, 99))
            .row("produtos_estoque", estoque(8, 3))
            .row("produtos_estoque", estoque(5, 1))
            .row("produto_embalagens", V{{"id_produto", 2}, {"embalagem", 12}, {"cod_barra", "CX12"}});
        const auto preco = [](int produto, int tabela, double valor) {
            return V{{"id_produto", produto},
                     {"id_tabela_preco", tabela},
                     {"preco", valor},
                     {"data_criacao", kData}};
        };
        // One price for an existing pair, one for a new product in a new table, then one row with
        // an unmapped product and one with a table the file does not hold.
        file.row("produtos_tabelas_preco", preco(1, 1, 11))
            .row("produtos_tabelas_preco", preco(8, 2, 7))
            .row("produtos_tabelas_preco", preco(5, 1, 1))
            .row("produtos_tabelas_preco", preco(1, 99, 1));

        // File table 2, form 3 and condition 2 map to "tabela  promo", the local card form and
        // condition 60, so the order proves that each reference is re-pointed through its own
        // mapping.
        V atualizado = pedido(1, "PED-1 ", 1, 1, 1);
        atualizado.insert("id_tabela_preco", 2);
        atualizado.insert("id_forma", 3);
        atualizado.insert("id_condicao", 2);
        atualizado.insert("id_rota", 1);
        atualizado.insert("observacoes", QVariant()); // a NULL never erases the local note
        // Three ways for a reference to lead nowhere: an id not in the file, a NULL and a text
        // that is no id. All of them must end up NULL without holding the order back.
        V novo = pedido(2, "NOVO-1", 2, 2, 3);
        novo.insert("id_tabela_preco", 99);
        novo.insert("id_forma", QVariant());
        novo.insert("id_condicao", "abc");
        novo.insert("id_rota", 1);
        // Goes to the local store through the manual choice for store 3, and names a route that
        // does not exist locally when the orders are imported.
        V outraRota = pedido(6, "NOVO-3", 3, 1, 2);
        outraRota.insert("id_rota", 2);
        // Orders 1, 2 and 6 get in. Order 3 fails on an item, order 4 on its blank code and order
        // 5 on its unmapped store.
        file.row("pedidos", atualizado)
            .row("pedidos", novo)
            .row("pedidos", pedido(3, "NOVO-2", 1, 1, 1)) // one item's product is unmapped
            .row("pedidos", pedido(4, "  ", 1, 1, 1))
            .row("pedidos", pedido(5, "X-5", 5, 1, 1))
            .row("pedidos", outraRota);
        // Order 3 has one good item and one on the unmapped product 5; neither may be stored, as
        // the order is left out whole. The item of order 6 uses product 9, which maps to the row
        // inserted for product 8.
        file.row("pedidos_itens", item(1, 1, 2))
            .row("pedidos_itens", item(1, 10, 1))
            .row("pedidos_itens", item(2, 8, 3))
            .row("pedidos_itens", item(3, 1, 1))
            .row("pedidos_itens", item(3, 5, 1))
            .row("pedidos_itens", item(6, 9, 4));
        const auto rota = [](int id, const QVariant &nome, int vendedor, int loja) {
            return V{{"id", id},
                     {"nome", nome},
                     {"id_vendedor", vendedor},
                     {"id_loja", loja},
                     {"data_criacao", kData}};
        };
        // Route 1 meets the local one, route 2 is new under the chosen store, and route 3 names
        // the seller with the blank name, who has no mapping.
        file.row("rotas", rota(1, " Rota B ", 1, 1))
            .row("rotas", rota(2, "Rota Nova", 2, 3))
            .row("rotas", rota(3, "Sem vendedor", 3, 1));
        const auto rotaCliente = [](int rotaId, int cliente) {
            return V{{"id_rota", rotaId}, {"id_cliente", cliente}, {"ordem", 1}, {"data_criacao", kData}};
        };
        // Client 1 is on the local route already, client 2 is added to it, client 3 goes on the
        // new route and the last row belongs to the route left out.
        file.row("rotas_clientes", rotaCliente(1, 1))
            .row("rotas_clientes", rotaCliente(1, 2))
            .row("rotas_clientes", rotaCliente(2, 3))
            .row("rotas_clientes", rotaCliente(3, 1));
        // History follows its order: that of order 3 is left out with it, and order 99 does not
        // exist.
        file.row("historico_pedidos", historico(1, "criado"))
            .row("historico_pedidos", historico(2, "criado"))
            .row("historico_pedidos", historico(3, "criado"))
            .row("historico_pedidos", historico(99, "criado"));
        return file;
    }

    // RAISE(ABORT) undoes the refused statement but leaves the transaction open, so an importer
    // can drop one row and carry on. The trigger becomes part of the schema, so a test that
    // compares dumps must create it before taking the first one.
    void refuseOneEmail() {
        db->execute(
            "CREATE TRIGGER recusa_email BEFORE INSERT ON emails_cliente WHEN NEW.email = 'recusado@x' "
            "BEGIN SELECT RAISE(ABORT, 'email recusado'); END");
    }
    // Every column the local row shares with the file's row holds the file's value, except
    // the re-pointed ones, which hold the local ids given.
    void expectCopied(const QString &table, qint64 localId, const V &fileRow, const V &repointed) {
        // A failed ASSERT leaves only this helper, and the calling test goes on. Columns the local
        // table lacks are passed over, and values are compared as text because the two databases
        // may store the same value under different types.
        const auto local = db->queryFirst(QString("SELECT * FROM %1 WHERE id = ?").arg(table), {localId});
        ASSERT_TRUE(local) << table.toStdString();
        for (auto it = fileRow.constBegin(); it != fileRow.constEnd(); ++it) {
            if (it.key() == "id" || !local->contains(it.key()))
                continue;
            const QVariant expected = repointed.contains(it.key()) ? repointed.value(it.key()) : it.value();
            EXPECT_EQ(local->value(it.key()).toString(), expected.toString())
                << table.toStdString() << "." << it.key().toStdString();
        }
    }
    // Returns the id of one row, so the condition has to single it out.
    qint64 idOf(const QString &table, const QString &where) {
        return db->scalar(QString("SELECT id FROM %1 WHERE %2").arg(table, where)).toLongLong();
    }

    qint64 clienteA = 0;
    qint64 clienteB = 0;
    qint64 rotaB = 0;
    qint64 pedidoLocal = 0;
};

TEST_F(V1BackupImportMovimentoTest, EachRuleOfTheClientOrderAndRouteStepsCountsUnderItsKey) {
    refuseOneEmail();
    const V1BackupImportResult result = run(movimento().write(path("movimento.db")), cadastrosChoices());
    ASSERT_TRUE(result.success) << result.message.toStdString();
    // Copies, so that keys can be taken out. The loops go over keys(), which returns its own list,
    // and that is why removing entries inside them is sound.
    Counters imported = result.imported;
    Counters skipped = result.skipped;
    // Steps 1 to 8 are the reference test's.
    for (const QString &key : imported.keys())
        if (key.startsWith("cidades") || key.startsWith("tipos_") || key == "lojas" || key == "vendedores" ||
            key == "produtos" || key == "tabelas_preco" || key.startsWith("formas_") ||
            key.startsWith("condicoes_"))
            imported.remove(key);
    // The product keys are spelled out further than the others because a plain "produtos" prefix
    // would also remove the stock and price counters checked below. The "lojas" prefix leaves
    // clientes_lojas alone.
    for (const QString &key : skipped.keys())
        if (key.startsWith("cidades") || key.startsWith("lojas") || key.startsWith("vendedores") ||
            key.startsWith("produtos_existentes") || key.startsWith("produtos_sem") ||
            key.startsWith("produtos_barra") || key.startsWith("tabelas_preco") ||
            key.startsWith("formas_") || key.startsWith("condicoes_"))
            skipped.remove(key);
    // Six file orders split into 2 new, 1 updated and 3 skipped. Six clients split into 2 new, 2
    // updated and 1 without document; the one with the unreadable id appears under no key. Four
    // order items are counted: two for order 1 and one each for orders 2 and 6. The stock counter
    // includes the row for P1 even though the local balance stays.
    EXPECT_EQ(imported, (Counters{{"clientes", 2},
                                  {"clientes_atualizados", 2},
                                  {"clientes_lojas", 2},
                                  {"emails_cliente", 3},
                                  {"responsaveis", 1},
                                  {"enderecos_cliente", 1},
                                  {"produtos_estoque", 2},
                                  {"produto_embalagens", 1},
                                  {"produtos_tabelas_preco", 2},
                                  {"pedidos", 2},
                                  {"pedidos_atualizados", 1},
                                  {"pedidos_itens", 4},
                                  {"rotas", 1},
                                  {"rotas_existentes", 1},
                                  {"rotas_clientes", 2},
                                  {"historico_pedidos", 2}}));
    // Both skipped links and both skipped prices share one key each, whichever side of the pair
    // was missing. The two history rows belong to order 3, which was left out, and to order 99,
    // which is not in the file.
    EXPECT_EQ(skipped, (Counters{{"clientes_sem_documento", 1},
                                 {"clientes_lojas_sem_mapeamento", 2},
                                 {"emails_cliente_sem_cliente", 1},
                                 {"emails_cliente_duplicado", 1},
                                 {"produtos_estoque_sem_produto_barra", 1},
                                 {"produtos_tabelas_preco_sem_mapeamento", 2},
                                 {"pedidos_com_item_sem_produto_por_barra", 1},
                                 {"pedidos_sem_codigo", 1},
                                 {"pedidos_sem_mapeamento", 1},
                                 {"rotas_sem_mapeamento", 1},
                                 {"rotas_clientes_existente", 1},
                                 {"rotas_clientes_sem_mapeamento", 1},
                                 {"historico_pedidos_sem_pedido", 2}}));

    // Client A took the file's values and kept its id, its ERP person id, its sync flag and
    // the e-mail the file's NULL would have erased.
    const auto a = db->queryFirst("SELECT * FROM clientes WHERE id = ?", {clienteA});
    EXPECT_EQ(a->value("razao_social"), "A do arquivo");
    EXPECT_EQ(a->value("cnpj"), "11111111000111");
    EXPECT_EQ(a->value("id_pessoa"), qint64(501));
    EXPECT_EQ(a->value("sincronizado"), qint64(1));
    EXPECT_EQ(a->value("email"), "a@local");
    // An empty razao_social in the file does not blank the name: the nome_fantasia takes its
    // place.
    EXPECT_EQ(db->scalar("SELECT razao_social FROM clientes WHERE id = ?", {clienteB}), "Fantasia B");
    // The client with both documents was looked up by its CNPJ only: a new client.
    const qint64 c3 = idOf("clientes", "cnpj = '22.222.222/0001-22'");
    // With no usable name the document stands in for it, digits only, while the cnpj column keeps
    // the file's punctuation.
    EXPECT_EQ(db->scalar("SELECT razao_social FROM clientes WHERE id = ?", {c3}), "22222222000122");
    EXPECT_EQ(db->scalar("SELECT razao_social FROM clientes WHERE cpf = '321.654.987-00'"), "32165498700");
    // One row, now active: the link was updated in place and not added a second time.
    EXPECT_EQ(count("clientes_lojas", QString("id_cliente = %1 AND ativo = 1").arg(clienteA)), 1);
    EXPECT_EQ(count("emails_cliente", "email = 'recusado@x'"), 0);
    // Stock and price follow opposite rules: the local balance of 5 stays despite the file's 99,
    // while the price of 10 gives way to the file's 11.
    EXPECT_EQ(db->scalar("SELECT saldo_atual FROM produtos_estoque WHERE id_produto = ?", {produtoP1}), 5.0);
    EXPECT_EQ(db->scalar("SELECT preco FROM produtos_tabelas_preco WHERE id_produto = ?", {produtoP1}), 11.0);

    // The order with the local code kept its id, its ERP id, status, route and note, and has
    // the file's items and history in place of its own.
    const qint64 promo = idOf("tabelas_preco", "nome = 'tabela  promo'");
    const qint64 cartao = idOf("formas_pagamento", "descricao = 'Cartão de crédito'");
    const qint64 sessenta = idOf("condicoes_pagamento", "codigo = '60'");
    const auto local = db->queryFirst("SELECT * FROM pedidos WHERE id = ?", {pedidoLocal});
    // The trimmed code is used for matching only; the stored value is the file's, trailing space
    // included.
    EXPECT_EQ(local->value("codigo"), "PED-1 ");
    EXPECT_EQ(local->value("status"), "enviado");
    EXPECT_EQ(local->value("id_ped_venda_hadrel"), qint64(9001));
    EXPECT_EQ(local->value("id_rota"), rotaB);
    EXPECT_EQ(local->value("observacoes"), "nota local");
    EXPECT_EQ(local->value("id_tabela_preco"), promo);
    EXPECT_EQ(local->value("id_forma"), cartao);
    EXPECT_EQ(local->value("id_condicao"), sessenta);
    // Counted twice, for the order and for the order with P1: two equal counts mean that no P2
    // item remained. File products 1 and 10 both map to P1 and still give two separate items.
    EXPECT_EQ(count("pedidos_itens", QString("id_pedido = %1").arg(pedidoLocal)), 2);
    EXPECT_EQ(
        count("pedidos_itens", QString("id_pedido = %1 AND id_produto = %2").arg(pedidoLocal).arg(produtoP1)),
        2);
    // Reads exactly "criado" only if one row is left, so it shows both that the local entry went
    // and that the file's came in once.
    EXPECT_EQ(db->scalar("SELECT group_concat(tipo_alteracao) FROM historico_pedidos WHERE id_pedido = ?",
                         {pedidoLocal}),
              "criado");

    // A new order, column by column: re-pointed ids, unmapped references NULL, the route
    // linked once the routes were in.
    const qint64 loja2 = idOf("lojas", "nome = 'Loja 2'");
    const qint64 maria = idOf("vendedores", "nome = 'Maria'");
    const qint64 novo = idOf("pedidos", "codigo = 'NOVO-1'");
    // Built afresh without the optional references, since those are expected to differ from the
    // file and are checked one by one below.
    V fileNovo = pedido(2, "NOVO-1", 2, 2, 3);
    expectCopied("pedidos", novo, fileNovo,
                 V{{"id_loja", loja2}, {"id_vendedor", maria}, {"id_cliente", c3}});
    const auto novoRow = db->queryFirst("SELECT * FROM pedidos WHERE id = ?", {novo});
    for (const char *column : {"id_tabela_preco", "id_forma", "id_condicao"})
        EXPECT_TRUE(novoRow->value(column).isNull()) << column;
    // The file row has no such column, and the new order must still hold 0 and not NULL.
    EXPECT_EQ(novoRow->value("alterado_via_erp"), qint64(0));
    EXPECT_EQ(novoRow->value("id_rota"), rotaB);
    const qint64 rotaNova = idOf("rotas", "nome = 'Rota Nova'");
    EXPECT_EQ(db->scalar("SELECT id_rota FROM pedidos WHERE codigo = 'NOVO-3'"), rotaNova);
    const qint64 n1 = idOf("produtos", "codigo = 'N1'");
    // The order has a single item, so its id can be looked up by the order alone. File product 8
    // must have become the local product with code N1.
    expectCopied("pedidos_itens", idOf("pedidos_itens", QString("id_pedido = %1").arg(novo)), item(2, 8, 3),
                 V{{"id_pedido", novo}, {"id_produto", n1}});
    EXPECT_EQ(count("pedidos", "codigo = 'NOVO-2'"), 0);
    // File store 3 has no CNPJ; the route lands on matriz through the manual choice.
    expectCopied("rotas", rotaNova, V{{"nome", "Rota Nova"}, {"data_criacao", kData}},
                 V{{"id_vendedor", maria}, {"id_loja", matriz}});
    // Client A was there before and client B was added, which makes two.
    EXPECT_EQ(count("rotas_clientes", QString("id_rota = %1").arg(rotaB)), 2);
    EXPECT_EQ(count("rotas_clientes", QString("id_rota = %1 AND id_cliente = %2").arg(rotaNova).arg(c3)), 1);
}

// The status goes with the synchronisation's columns: a matched order takes the file's status
// only while this device never sent it.
TEST_F(V1BackupImportMovimentoTest, AMatchedOrderTakesTheFilesStatusOnlyWhenNeverSent) {
    struct Case {
        const char *name;
        QVariant erpId;
        int sincronizado;
        const char *local;
        const char *file;
        const char *expected;
    };
    // Either mark is enough to hold the local status: an ERP id without the sync flag, or the flag
    // without an ERP id. Only the first case has neither, and there "rascunho" becomes
    // "cancelado".
    const Case cases[] = {
        {"never sent: the file's status", QVariant(), 0, "rascunho", "cancelado", "cancelado"},
        {"sent and synchronised", 9001, 1, "enviado", "finalizado", "enviado"},
        {"sent, not yet confirmed", 9001, 0, "enviado", "cancelado", "enviado"},
        {"synchronised without an ERP id", QVariant(), 1, "sincronizado", "cancelado", "sincronizado"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round sets all three columns again because the import before it may have changed
        // the order. From the second round on, the rest of the file is already in the database.
        db->execute("UPDATE pedidos SET status = ?, sincronizado = ?, id_ped_venda_hadrel = ? WHERE id = ?",
                    {c.local, c.sincronizado, c.erpId, pedidoLocal});
        // The change is made in the file itself, on the file's id 1, which is the order that meets
        // the local PED-1.
        const QString file = movimento()
                                 .sql(QString("UPDATE pedidos SET status = '%1' WHERE id = 1").arg(c.file))
                                 .write(path("status.db"));
        ASSERT_TRUE(run(file, cadastrosChoices()).success);
        const auto local = db->queryFirst("SELECT * FROM pedidos WHERE id = ?", {pedidoLocal});
        EXPECT_EQ(local->value("status"), c.expected);
        EXPECT_EQ(local->value("sincronizado"), qint64(c.sincronizado));
        // The file names no ERP id, so the local one must come through as it was, set or NULL.
        EXPECT_EQ(local->value("id_ped_venda_hadrel").isNull(), c.erpId.isNull());
    }
}

// A matched client-store link and price per table are merged as clients are: a NULL of the file
// never erases, and a link change still to be sent keeps its state.
TEST_F(V1BackupImportMovimentoTest, AMatchedLinkOrPriceIsMergedNotReplaced) {
    struct Case {
        const char *name;
        int pendente;
        QString esperado; // ativo|pendente_sync|edited_at|updated_at_remoto|data_vinculacao
    };
    const QString editado = "2024-06-01T10:00:00.000Z", remoto = "2024-05-01T08:00:00.000Z";
    // The link date is the file's in both cases, and the two timestamps stay local because the
    // file leaves them NULL. Only ativo and pendente_sync depend on the pending mark: 0 and 1 are
    // kept while a change waits, otherwise the file's 1 and 0 are taken.
    const Case cases[] = {
        {"a pending change keeps its state", 1, QStringList{"0", "1", editado, remoto, kData}.join('|')},
        {"nothing pending: the file's values", 0, QStringList{"1", "0", editado, remoto, kData}.join('|')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the starting state for each round, since the first import has already touched
        // this link and price.
        db->execute(
            "UPDATE clientes_lojas SET ativo = 0, pendente_sync = ?, edited_at = ?, updated_at_remoto = ? "
            "WHERE id_cliente = ?",
            {c.pendente, editado, remoto, clienteA});
        db->execute(
            "UPDATE produtos_tabelas_preco SET preco = 10, ultima_sincronizacao = ? WHERE id_produto = ?",
            {remoto, produtoP1});
        // The file gets the three sync columns so that they take part in the merge. Its
        // pendente_sync of 0 would clear the local mark if copied blindly, and the NULL price
        // would wipe out the 10.
        const QString file = movimento()
                                 .table("clientes_lojas", {"pendente_sync", "edited_at", "updated_at_remoto"})
                                 .sql("UPDATE clientes_lojas SET pendente_sync = 0")
                                 .sql("UPDATE produtos_tabelas_preco SET preco = NULL WHERE id_produto = 1")
                                 .write(path("vinculos.db"));
        const V1BackupImportResult result = run(file, cadastrosChoices());
        ASSERT_TRUE(result.success) << result.message.toStdString();
        const auto link = db->queryFirst("SELECT * FROM clientes_lojas WHERE id_cliente = ?", {clienteA});
        EXPECT_EQ(
            QStringList({link->value("ativo").toString(), link->value("pendente_sync").toString(),
                         link->value("edited_at").toString(), link->value("updated_at_remoto").toString(),
                         link->value("data_vinculacao").toString()})
                .join('|'),
            c.esperado);
        const auto preco =
            db->queryFirst("SELECT * FROM produtos_tabelas_preco WHERE id_produto = ?", {produtoP1});
        EXPECT_EQ(preco->value("preco"), 10.0);
        EXPECT_EQ(preco->value("ultima_sincronizacao"), remoto);
    }
}

TEST_F(V1BackupImportMovimentoTest, RunningTheSameFileAgainAddsNoRows) {
    const QString file = movimento().write(path("duas-vezes.db"));
    const QStringList tables = {"clientes",
                                "clientes_lojas",
                                "emails_cliente",
                                "responsaveis",
                                "enderecos_cliente",
                                "produtos_estoque",
                                "produto_embalagens",
                                "produtos_tabelas_preco",
                                "pedidos",
                                "pedidos_itens",
                                "rotas",
                                "rotas_clientes",
                                "historico_pedidos"};
    // Gives one "table=count" text per table, so a failed comparison names the table that grew.
    const auto rows = [&] {
        QStringList counts;
        for (const QString &table : tables)
            counts << table + "=" + QString::number(count(table));
        return counts;
    };
    ASSERT_TRUE(run(file, cadastrosChoices()).success);
    // The reference is taken after the first run, so the test is about repetition and not about
    // what the first run adds. Items and history are in the list because a matched order has them
    // replaced, which must not make them pile up.
    const QStringList once = rows();
    const V1BackupImportResult again = run(file, cadastrosChoices());
    ASSERT_TRUE(again.success) << again.message.toStdString();
    EXPECT_EQ(rows(), once);
    // These keys count insertions only; rows met again are counted under the keys checked next.
    for (const char *inserted : {"clientes", "pedidos", "rotas", "rotas_clientes"})
        EXPECT_EQ(again.imported.value(inserted), 0) << inserted;
    // The two clients updated in the first run plus the two inserted by it.
    EXPECT_EQ(again.imported.value("clientes_atualizados"), 4);
    // Orders 1, 2 and 6; the other three are skipped on each run.
    EXPECT_EQ(again.imported.value("pedidos_atualizados"), 3);
    EXPECT_EQ(again.imported.value("rotas_existentes"), 2);
    // The one found in the first run and the two it added.
    EXPECT_EQ(again.skipped.value("rotas_clientes_existente"), 3);
}

TEST_F(V1BackupImportMovimentoTest, AnyRefusedStatementLeavesTheDatabaseAsItWas) {
    // Starts from the complete valid file each time, so the added row is the only reason for the
    // import to fail.
    const auto withRows = [&](const QString &name, const QList<QPair<QString, V>> &rows) {
        LegacyFileBuilder file = movimento();
        for (const auto &[table, row] : rows)
            file.row(table, row);
        return file.write(path(name));
    };
    const auto cliente = [](int id, const QVariant &cnpj, const QVariant &cpf, const QVariant &pessoa) {
        return V{{"id", id},
                 {"cnpj", cnpj},
                 {"cpf", cpf},
                 {"razao_social", "X"},
                 {"id_pessoa", pessoa},
                 {"data_criacao", kData}};
    };
    // The failures are spread over the import: the first two strike at the clients, the route
    // without a name after clients and orders are in. The last uses the unchanged file, whose
    // refused e-mail is normally undone alone; its hook ends the transaction at that point, so the
    // import must stop and report the e-mail's error.
    const struct {
        QString name;
        QString file;
        QString message; // its start
        std::function<void(Database &)> hook = {};
    } cases[] = {
        // Not a company (its CNPJ is no whole one), so its CPF names a person, as the local one's.
        {"a new client whose CPF a local client holds",
         withRows("cpf.db", {{"clientes", cliente(10, "4444", "55566677788", QVariant())}}),
         "Erro ao importar: UNIQUE constraint failed: index 'ux_clientes_cpf'"},
        {"a new client with a local client's person id",
         withRows("pessoa.db", {{"clientes", cliente(10, "44444444000144", QVariant(), 501)}}),
         "Erro ao importar: UNIQUE constraint failed: clientes.id_pessoa"},
        {"a route without a name",
         withRows("rota.db", {{"rotas", V{{"id", 9},
                                          {"nome", QVariant()},
                                          {"id_vendedor", 1},
                                          {"id_loja", 1},
                                          {"data_criacao", kData}}}}),
         "Erro ao importar: NOT NULL constraint failed: rotas.nome"},
        {"a refused child row after which the transaction is gone", movimento().write(path("perdida.db")),
         "Erro ao importar: email recusado", [](Database &db) { db.execute("ROLLBACK"); }},
    };
    // Has to come before the dump, which would otherwise lack the trigger and differ after each
    // case.
    refuseOneEmail();
    const QStringList before = DatabaseDump::of(*db);
    // The cases run on one database, so each depends on the one before having left nothing behind.
    for (const auto &c : cases) {
        const V1BackupImportResult result = run(c.file, cadastrosChoices(), c.hook);
        EXPECT_FALSE(result.success) << c.name.toStdString();
        EXPECT_TRUE(result.message.startsWith(c.message))
            << c.name.toStdString() << ": " << result.message.toStdString();
        // A failed import reports no counts, since rows counted before the error were undone.
        EXPECT_TRUE(result.imported.isEmpty() && result.skipped.isEmpty()) << c.name.toStdString();
        // An open transaction here would swallow the statements of whatever uses the connection
        // next.
        EXPECT_FALSE(db->inTransaction()) << c.name.toStdString();
        EXPECT_EQ(DatabaseDump::of(*db), before) << c.name.toStdString();
        EXPECT_EQ(DatabaseDump::attachedSchemas(*db), QStringList{"main"}) << c.name.toStdString();
    }
}

TEST_F(V1BackupImportMovimentoTest, FullDiskDuringTheOrdersUndoesEverything) {
    LegacyFileBuilder file = movimento();
    // The notes alone come to 400 × 900 = 360,000 characters, well over the 40 spare pages allowed
    // below (163,840 bytes at SQLite's default page size of 4096). The ids from 1000 and the
    // numbered codes keep each row a new order, so none is merged with another.
    for (int i = 0; i < 400; ++i) {
        V row = pedido(1000 + i, QString("CHEIO-%1").arg(i), 1, 1, 1);
        row.insert("observacoes", QString(900, QChar('o')));
        file.row("pedidos", row);
    }
    const QString path1 = file.write(path("cheio.db"));
    const QStringList before = DatabaseDump::of(*db);
    const qint64 pages = db->scalar("PRAGMA main.page_count").toLongLong();
    // Capping the page count makes SQLite report a full disk without filling one. It is set after
    // the dump and only for main, so writing the file is not affected.
    db->scalar(QString("PRAGMA main.max_page_count = %1").arg(pages + 40));
    const V1BackupImportResult result = run(path1, cadastrosChoices());
    // Lifted before the checks so that nothing after the import runs into the cap.
    db->scalar("PRAGMA main.max_page_count = 1073741823");
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.message.startsWith("Erro ao importar: database or disk is full"))
        << result.message.toStdString();
    EXPECT_EQ(DatabaseDump::of(*db), before);
}

TEST_F(V1BackupImportMovimentoTest, FileWithoutRoutesImportsNoRouteClients) {
    LegacyFileBuilder file = movimento();
    // Only rotas is dropped: the file still has its rotas_clientes rows and the orders still carry
    // route ids, so both point to routes that are not there.
    file.withoutTable("rotas");
    const V1BackupImportResult result = run(file.write(path("sem-rotas.db")), cadastrosChoices());
    ASSERT_TRUE(result.success) << result.message.toStdString();
    // The prefix also covers rotas_clientes, so the rows of that table must not even be counted as
    // skipped.
    for (const QString &key : result.imported.keys() + result.skipped.keys())
        EXPECT_FALSE(key.startsWith("rotas")) << key.toStdString();
    // The orders' file route ids name nothing here.
    EXPECT_TRUE(db->scalar("SELECT id_rota FROM pedidos WHERE codigo = 'NOVO-1'").isNull());
}

} // namespace
