/*
 * Checks the pass that aplicarMigracoesManuais makes over a local SQLite file at start-up: it adds
 * missing tables, columns and indexes, removes duplicates so that unique indexes can stand, and
 * fills in derived values. A typical test takes the file the fixture made, bends it with plain SQL
 * into the shape of an older one, runs the pass on the same connection and reads the outcome back
 * as text. Clean-ups and backfills are lists of cases, each list worked through by one loop.
 * Warnings are gathered in one list shared by the process, so two logs must not overlap.
 */
#include "database/DatabaseHelper.h"
#include "database/DatabaseMigrations.h"
#include "database/modules/DatabaseRecusados.h"
#include "models/RegistroRecusado.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Collects the warning lines written while it lives.
class WarningLog {
public:
    // Starts from an empty list, so lines left by an earlier log do not count. A log made while
    // another lives would wipe what the first had gathered.
    WarningLog() {
        lines().clear();
        previous_ = qInstallMessageHandler(&WarningLog::handle);
    }
    // Puts back whatever handler was in force before, also when a failed ASSERT leaves the test
    // early.
    ~WarningLog() { qInstallMessageHandler(previous_); }

    // Static because Qt takes a plain function pointer as its handler, which cannot carry an
    // object. The list outlives the log: its lines stay readable until the next log clears them.
    static QStringList &lines() {
        static QStringList collected;
        return collected;
    }
    // Index of the first line starting with prefix, or -1.
    static qsizetype find(const QString &prefix) {
        // The position matters as well as the presence: comparing two of them tells which warning
        // came first.
        for (qsizetype i = 0; i < lines().size(); ++i)
            if (lines().at(i).startsWith(prefix))
                return i;
        return -1;
    }

private:
    // Messages of other levels are dropped, and nothing is handed on to the previous handler, so
    // warnings do not show in the test output unless an expectation prints them.
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtWarningMsg)
            lines() << message;
    }
    QtMessageHandler previous_;
};

// The value of a one-column query, row by row, joined by "|", NULL spelled out.
std::string values(Database &db, const QString &sql) {
    QStringList values;
    // Only the first value of a row is read, so a query that needs several columns joins them
    // itself with ||. No rows at all gives "", the same as a single row holding empty text; tests
    // that could confuse the two check for it first.
    for (const DbRow &row : db.query(sql))
        values << (row.first().isNull() ? QStringLiteral("NULL") : row.first().toString());
    return values.join('|').toStdString();
}

void run(Database &db, const QStringList &statements) {
    for (const QString &sql : statements)
        db.executeScript(sql);
}

// Every file starts as a new database after its first open (create step and start-up pass).
class StartupChecksTest : public testing::Test {
protected:
    // Called by the test framework before a test, and again by the looping tests for each case, so
    // that cases can reuse the same ids. Seller 1 and store 1 are there for the orders of the
    // cases to refer to; cases about sellers or stores therefore use ids from 10 up and filter on
    // them.
    void SetUp() override {
        DatabaseHelper::instance().resetLocalDatabase();
        db = DatabaseHelper::instance().database();
        db->executeScript(
            "INSERT INTO vendedores (id, nome, data_criacao) VALUES (1, 'Vendedor', 'd');"
            "INSERT INTO lojas (id, nome, codigo, data_criacao) VALUES (1, 'Loja', 'BASE', 'd')");
    }
    // Opens the same file again with its rows, as a restart would, where SetUp begins with a new
    // one. Opening includes the start-up pass, so what that pass has to write for rows added since
    // is written here.
    void reopen() {
        DatabaseHelper::instance().closeAndReset();
        db = DatabaseHelper::instance().database();
    }
    // The connection the helper hands out. It has to be fetched again after a reset, since the old
    // one belongs to the file or session that was closed.
    std::shared_ptr<Database> db;
};

// SetUp has already opened a file, but with no log listening, so the file is made a second time
// under one.
TEST_F(StartupChecksTest, FirstOpenCompletesTheSchemaWithoutAWarning) {
    WarningLog log;
    DatabaseHelper::instance().resetLocalDatabase();
    db = DatabaseHelper::instance().database();
    EXPECT_TRUE(WarningLog::lines().isEmpty()) << WarningLog::lines().join('\n').toStdString();

    // The inner query takes the two highest column numbers and the outer one puts them back in
    // table order. So "rg|tipo_pessoa" says that tipo_pessoa is the very last column of clientes
    // and rg the one before it, which fixes the order in which they are added.
    const auto lastTwoColumns = [&](const QString &table) {
        return values(*db, "SELECT name FROM (SELECT cid, name FROM pragma_table_info('" + table +
                               "') ORDER BY cid DESC LIMIT 2) ORDER BY cid");
    };
    EXPECT_EQ(lastTwoColumns("clientes"), "rg|tipo_pessoa");
    EXPECT_EQ(lastTwoColumns("lojas"), "cnpj|tenant_cnpj");
    EXPECT_TRUE(db->tableExists("clientes_tabelas_preco"));
    EXPECT_TRUE(db->tableExists("historico_pedidos"));

    // Indexes a new file must have once its first open is over. A missing one is named in the
    // failure, and the loop goes on to the rest.
    const QStringList indexes{
        "idx_clientes_tabelas_preco_cliente",
        "idx_historico_pedido",
        "ux_produtos_codigo",
        "ux_produtos_id_produto_hadrel",
        "ux_clientes_id_pessoa",
        "ux_clientes_cnpj",
        "ux_clientes_cpf",
        "ux_tabelas_preco_codigo",
        "ux_cidades_id_cidade",
        "ux_cidades_ibge",
        "ux_vendedores_id_pessoa",
        "ux_condicoes_pagamento_detalhe_parcela",
        "ux_produtos_fotos_codigo",
        "ux_produtos_fotos_padrao",
        "ux_produto_embalagens_produto_embalagem",
        "ux_produto_embalagens_cod_barra",
        "ux_pedidos_id_ped_venda_hadrel",
        "ux_pedidos_codigo",
        "ux_lojas_cnpj",
        "idx_lojas_codigo",
        "ux_lojas_tenant_codigo",
        "ux_formas_pagamento_tenant_filial_codigo",
        "ux_formas_pagamento_tenant_filial_id",
        "ux_condicoes_pagamento_tenant_filial_codigo",
        "ux_condicoes_pagamento_tenant_filial_id",
        "idx_clientes_lojas_sem_cliente_pessoa",
    };
    for (const QString &index : indexes)
        EXPECT_TRUE(db->indexExists(index)) << index.toStdString();
    // tipos_telefone came from the create step, so the pass leaves its indexes alone.
    EXPECT_FALSE(db->indexExists("idx_tipos_telefone_filial"));
    EXPECT_FALSE(db->indexExists("idx_tipos_telefone_id"));
}

// ---- Duplicate clean-up ----------------------------------------------------------------------

struct CleanupCase {
    // Shown by SCOPED_TRACE beside a failed expectation, the only way to tell which case of the
    // loop it came from.
    const char *name;
    // Unique indexes of a new file that would refuse the duplicates in setup. The list is empty
    // where the rows get in with the index in place: SQLite takes NULLs in a unique index as
    // different from each other, so two rows with a NULL branch do not collide.
    QStringList dropIndexes;
    QStringList setup;
    // Must have an ORDER BY, since its rows are compared as one joined text.
    QString survivorsSql;
    std::string survivors;
    // The guard to look for afterwards. It need not be one that was dropped: in the case of
    // payment forms with a NULL branch it was there all along and must still be there.
    QString index;
    // False where duplicates are left on purpose, because SQLite cannot make a unique index over
    // rows that already break it.
    bool indexMade;
    // A second look at a related table, such as the contacts of a removed client or the orders of
    // a removed payment form. Left empty, it is skipped.
    QString otherSql = {};
    std::string other = {};
};

// Stops inside the column list, so a case can add columns before closing it. With ", id_forma)
// VALUES (1, 1, 1, 1, 'd', 'd', 2)" it makes order 1 of seller 1 in store 1 for client 1, paid by
// form 2. The values must follow the order id, seller, store, client, two dates, then the added
// columns.
const QString kOrder = "INSERT INTO pedidos (id, id_vendedor, id_loja, id_cliente, data_pedido, data_criacao";

// Rows are grouped by cleaned values, and the cleaning differs by field. For cnpj only the blanks
// around it go: ' 123 ' equals '123', but '12.3' stands apart. For phones the punctuation goes
// too: '+55 11.9999' equals '55119999'. E-mails and streets also ignore case. For cpf, a client
// with a whole CNPJ is left out of the group, while one with a partial '11.222' still counts as a
// person and is removed as client 4.
const std::vector<CleanupCase> &cleanupCases() {
    // Built at the first call, when kOrder at namespace scope has long been set, and kept for the
    // whole run.
    static const std::vector<CleanupCase> cases{
        {"ClientsWhoseCnpjDiffersInBlanksLoseTheHigherIdWithItsContacts",
         {"ux_clientes_cnpj"},
         {"INSERT INTO clientes (id, razao_social, cnpj, data_criacao) VALUES (1, 'A', ' 123 ', 'd'), "
          "(2, 'B', '123', 'd'), (3, 'C', '12.3', 'd')",
          "INSERT INTO telefones_cliente (id_cliente, telefone) VALUES (2, '111')",
          "INSERT INTO emails_cliente (id_cliente, email) VALUES (2, 'b@x')",
          "INSERT INTO enderecos_cliente (id_cliente, endereco) VALUES (2, 'Rua')"},
         "SELECT id FROM clientes ORDER BY id",
         "1|3",
         "ux_clientes_cnpj",
         true,
         "SELECT (SELECT count(*) FROM telefones_cliente) + (SELECT count(*) FROM emails_cliente) + "
         "(SELECT count(*) FROM enderecos_cliente)",
         "0"},
        {"ClientUsedByAnOrderSurvivesOverALowerId",
         {"ux_clientes_cnpj"},
         {"INSERT INTO clientes (id, razao_social, cnpj, data_criacao) VALUES (1, 'A', '123', 'd'), "
          "(2, 'B', '123', 'd')",
          kOrder + ") VALUES (1, 1, 1, 2, 'd', 'd')"},
         "SELECT id FROM clientes ORDER BY id",
         "2",
         "ux_clientes_cnpj",
         true},
        {"ClientsBothUsedByOrdersBothStayAndTheIndexWaits",
         {"ux_clientes_cpf"},
         {"INSERT INTO clientes (id, razao_social, cpf, data_criacao) VALUES (1, 'A', '9', 'd'), (2, 'B', "
          "'9', 'd')",
          kOrder + ") VALUES (1, 1, 1, 1, 'd', 'd'), (2, 1, 1, 2, 'd', 'd')"},
         "SELECT id FROM clientes ORDER BY id",
         "1|2",
         "ux_clientes_cpf",
         false},
        // A CPF names a person: a company holding its owner's CPF is no duplicate of the owner;
        // two persons with one CPF are.
        {"AFirmHoldingItsOwnersCpfIsNoDuplicateOfTheOwner",
         {"ux_clientes_cpf"},
         {"INSERT INTO clientes (id, razao_social, cnpj, cpf, data_criacao) VALUES "
          "(1, 'Firma', '11.222.333/0001-81', '529.982.247-25', 'd'), (2, 'Dono', NULL, '529.982.247-25', "
          "'d'), "
          "(3, 'Dono de novo', '', '529.982.247-25', 'd'), (4, 'Firma sem CNPJ inteiro', '11.222', "
          "'529.982.247-25', 'd')"},
         "SELECT id FROM clientes ORDER BY id",
         "1|2",
         "ux_clientes_cpf",
         true},
        {"ClientLinkedToAStoreMakesTheWholeDeleteFail",
         {"ux_clientes_id_pessoa"},
         {"INSERT INTO clientes (id, razao_social, id_pessoa, data_criacao) VALUES (1, 'A', 7, 'd'), "
          "(2, 'B', 7, 'd'), (3, 'C', 8, 'd'), (4, 'D', 8, 'd')",
          "INSERT INTO clientes_lojas (id_cliente, id_loja, data_vinculacao) VALUES (4, 1, 'd')"},
         "SELECT id FROM clientes ORDER BY id",
         "1|2|3|4",
         "ux_clientes_id_pessoa",
         false},
        {"PhonesPreferErpIdThenSynchronisedThenLowestId",
         {"ux_telefones_cliente_cliente_numero"},
         {"INSERT INTO clientes (id, razao_social, data_criacao) VALUES (1, 'A', 'd'), (2, 'B', 'd'), (3, "
          "'C', 'd')",
          "INSERT INTO telefones_cliente (id, id_cliente, telefone, id_telefone, sincronizado) VALUES "
          "(1, 1, '(11) 9999-0000', NULL, 1), (2, 1, '1199990000', 5, 0), "
          "(3, 2, '+55 11.9999', NULL, 0), (4, 2, '55119999', NULL, 1), "
          "(5, 3, '12-34', NULL, 0), (6, 3, '1234', NULL, 0), (7, 1, '1234', NULL, 0)"},
         "SELECT id FROM telefones_cliente ORDER BY id",
         "2|4|5|7",
         "ux_telefones_cliente_cliente_numero",
         true},
        {"PhonesWithOneErpIdKeepTheLowestIdWhateverTheirState",
         {"ux_telefones_cliente_cliente_id_telefone", "ux_telefones_cliente_cliente_numero"},
         {"INSERT INTO clientes (id, razao_social, data_criacao) VALUES (1, 'A', 'd')",
          "INSERT INTO telefones_cliente (id, id_cliente, telefone, id_telefone, sincronizado) VALUES "
          "(1, 1, '1', 9, 0), (2, 1, '2', 9, 1)"},
         "SELECT id FROM telefones_cliente ORDER BY id",
         "1",
         "ux_telefones_cliente_cliente_id_telefone",
         true},
        {"EmailsDifferingInCaseAndBlanksAreOneGroupAndTheDefaultWins",
         {"ux_emails_cliente_cliente_email"},
         {"INSERT INTO clientes (id, razao_social, data_criacao) VALUES (1, 'A', 'd'), (2, 'B', 'd')",
          "INSERT INTO emails_cliente (id, id_cliente, email, padrao) VALUES (1, 1, ' Ana@X.com ', 0), "
          "(2, 1, 'ana@x.com', 1), (3, 2, 'b@x', 0), (4, 2, 'B@X ', 0), (5, 2, 'ana@x.com', 0)"},
         "SELECT id FROM emails_cliente ORDER BY id",
         "2|3|5",
         "ux_emails_cliente_cliente_email",
         true},
        {"AddressesPreferSynchronisedThenRowsWithAnErpId",
         {"ux_enderecos_cliente_cliente_pes_end", "ux_enderecos_cliente_cliente_composto"},
         {"INSERT INTO clientes (id, razao_social, data_criacao) VALUES (1, 'A', 'd')",
          "INSERT INTO enderecos_cliente (id, id_cliente, id_pes_end, endereco, cep, sincronizado) VALUES "
          "(1, 1, 9, 'Rua A', '1', 0), (2, 1, 9, 'Rua B', '1', 1), "
          "(3, 1, NULL, 'rua c', '2', 1), (4, 1, 10, ' Rua C ', '2', 0)"},
         "SELECT id FROM enderecos_cliente ORDER BY id",
         "2|4",
         "ux_enderecos_cliente_cliente_composto",
         true},
        {"SellersSharingAPersonIdKeepTheLowestIdAndTheOneOnAnOrder",
         {"ux_vendedores_id_pessoa"},
         {"INSERT INTO clientes (id, razao_social, data_criacao) VALUES (1, 'A', 'd')",
          "INSERT INTO vendedores (id, id_pessoa, nome, data_criacao) VALUES (10, 5, 'a', 'd'), "
          "(11, 5, 'b', 'd'), (12, 5, 'c', 'd'), (13, 6, 'd', 'd')",
          kOrder + ") VALUES (1, 12, 1, 1, 'd', 'd')"},
         "SELECT id FROM vendedores WHERE id >= 10 ORDER BY id",
         "10|12|13",
         "ux_vendedores_id_pessoa",
         false},
        {"StoresShareACodeOnlyWithinOneTenantAndNullTenantIsEmpty",
         {"ux_lojas_tenant_codigo"},
         {"INSERT INTO lojas (id, nome, codigo, tenant_cnpj, data_criacao) VALUES (10, 'a', '1', 'A', 'd'), "
          "(11, 'b', '1', 'A', 'd'), (12, 'c', '1', 'B', 'd'), (13, 'd', '2', NULL, 'd'), (14, 'e', ' 2', "
          "'', 'd')"},
         "SELECT id FROM lojas WHERE id >= 10 ORDER BY id",
         "10|12|13",
         "ux_lojas_tenant_codigo",
         true},
        {"StoreUsedByAnOrderIsSpared",
         {"ux_lojas_tenant_codigo"},
         {"INSERT INTO clientes (id, razao_social, data_criacao) VALUES (1, 'A', 'd')",
          "INSERT INTO lojas (id, nome, codigo, tenant_cnpj, data_criacao) VALUES (10, 'a', '5', 'A', 'd'), "
          "(11, 'b', '5', 'A', 'd')",
          kOrder + ") VALUES (1, 1, 11, 1, 'd', 'd')"},
         "SELECT id FROM lojas WHERE id >= 10 ORDER BY id",
         "10|11",
         "ux_lojas_tenant_codigo",
         false},
        {"PaymentFormOrdersMoveToTheSurvivorOfTheirTenantOnly",
         {"ux_formas_pagamento_tenant_filial_codigo"},
         {"INSERT INTO clientes (id, razao_social, data_criacao) VALUES (1, 'A', 'd')",
          "INSERT INTO formas_pagamento (id, codigo, cod_filial, tenant_cnpj, descricao, data_criacao) "
          "VALUES "
          "(1, '10', 1, 'T', 'a', 'd'), (2, '10', 1, 'T', 'b', 'd'), (3, '10', 1, 'U', 'c', 'd'), "
          "(4, '10', 1, 'V', 'd', 'd')",
          kOrder + ", id_forma) VALUES (1, 1, 1, 1, 'd', 'd', 2), (2, 1, 1, 1, 'd', 'd', 4)"},
         "SELECT id FROM formas_pagamento ORDER BY id",
         "1|3|4",
         "ux_formas_pagamento_tenant_filial_codigo",
         true,
         "SELECT id_forma FROM pedidos ORDER BY id",
         "1|4"},
        {"PaymentFormsWithANullBranchAreOneGroup",
         {},
         {"INSERT INTO formas_pagamento (id, codigo, id_forma, cod_filial, tenant_cnpj, descricao, "
          "data_criacao) "
          "VALUES (1, '10', NULL, NULL, 'T', 'a', 'd'), (2, '10', NULL, NULL, 'T', 'b', 'd'), "
          "(3, NULL, 7, NULL, 'T', 'c', 'd'), (4, NULL, 7, NULL, 'T', 'd', 'd'), (5, '10', NULL, 2, 'T', "
          "'e', 'd')"},
         "SELECT id FROM formas_pagamento ORDER BY id",
         "1|3|5",
         "ux_formas_pagamento_tenant_filial_id",
         true},
        {"PaymentConditionsLinkedToAClientAreSparedAndOthersTakeTheirInstalments",
         {"ux_condicoes_pagamento_tenant_filial_codigo"},
         {"INSERT INTO clientes (id, razao_social, data_criacao) VALUES (1, 'A', 'd')",
          "INSERT INTO condicoes_pagamento (id, codigo, cod_filial, tenant_cnpj, descricao, data_criacao) "
          "VALUES "
          "(1, 'C', 1, 'T', 'a', 'd'), (2, 'C', 1, 'T', 'b', 'd'), (3, 'D', 1, 'T', 'c', 'd'), "
          "(4, 'D', 1, 'T', 'd', 'd')",
          "INSERT INTO clientes_condicoes_pagamento (id_cliente, id_condicao, desc_condicao) VALUES (1, 2, "
          "'b')",
          "INSERT INTO condicoes_pagamento_detalhe (id_condicao, parcela, dias, data_criacao) VALUES (4, 1, "
          "30, 'd')"},
         "SELECT id FROM condicoes_pagamento ORDER BY id",
         "1|2|3",
         "ux_condicoes_pagamento_tenant_filial_codigo",
         false,
         "SELECT count(*) FROM condicoes_pagamento_detalhe",
         "0"},
        {"ProductWithPricesMakesTheWholeDeleteFail",
         {"ux_produtos_codigo"},
         {"INSERT INTO produtos (id, descricao, codigo, data_criacao) VALUES (1, 'a', 'P1', 'd'), (2, 'b', ' "
          "P1', 'd')",
          "INSERT INTO tabelas_preco (id, nome, data_criacao) VALUES (1, 'T', 'd')",
          "INSERT INTO produtos_tabelas_preco (id_produto, id_tabela_preco, preco, data_criacao) "
          "VALUES (2, 1, 1.0, 'd')"},
         "SELECT id FROM produtos ORDER BY id",
         "1|2",
         "ux_produtos_codigo",
         false},
        {"ProductOnAnOrderItemSurvivesOverALowerId",
         {"ux_produtos_id_produto_hadrel"},
         {"INSERT INTO clientes (id, razao_social, data_criacao) VALUES (1, 'A', 'd')",
          "INSERT INTO produtos (id, descricao, id_produto_hadrel, data_criacao) VALUES (1, 'a', 5, 'd'), "
          "(2, 'b', 5, 'd')",
          kOrder + ") VALUES (1, 1, 1, 1, 'd', 'd')",
          "INSERT INTO pedidos_itens (id_pedido, id_produto, quantidade, preco_unitario, valor_total) "
          "VALUES (1, 2, 1, 1, 1)"},
         "SELECT id FROM produtos ORDER BY id",
         "2",
         "ux_produtos_id_produto_hadrel",
         true},
        {"PriceTablesAreCleanedWhenOrdersHaveNoTable",
         {"ux_tabelas_preco_codigo"},
         {"INSERT INTO clientes (id, razao_social, data_criacao) VALUES (1, 'A', 'd')",
          "INSERT INTO tabelas_preco (id, nome, codigo, data_criacao) VALUES (1, 'a', 'T1', 'd'), (2, 'b', "
          "'T1', 'd')",
          kOrder + ") VALUES (1, 1, 1, 1, 'd', 'd')"},
         "SELECT id FROM tabelas_preco ORDER BY id",
         "1",
         "ux_tabelas_preco_codigo",
         true},
        {"PriceTableUsedByAnOrderIsSpared",
         {"ux_tabelas_preco_codigo"},
         {"INSERT INTO clientes (id, razao_social, data_criacao) VALUES (1, 'A', 'd')",
          "INSERT INTO tabelas_preco (id, nome, codigo, data_criacao) VALUES (1, 'a', 'T1', 'd'), (2, 'b', "
          "'T1', 'd')",
          kOrder + ", id_tabela_preco) VALUES (1, 1, 1, 1, 'd', 'd', 2)"},
         "SELECT id FROM tabelas_preco ORDER BY id",
         "1|2",
         "ux_tabelas_preco_codigo",
         false},
        {"ThreeDefaultPhotosKeepOnlyTheLowestId",
         {"ux_produtos_fotos_padrao"},
         {"INSERT INTO produtos (id, descricao, data_criacao) VALUES (1, 'a', 'd')",
          "INSERT INTO produtos_fotos (id, id_produto, padrao, data_criacao) VALUES (1, 1, 1, 'd'), (2, 1, "
          "1, 'd'), "
          "(3, 1, 1, 'd'), (4, 1, 0, 'd')"},
         "SELECT id FROM produtos_fotos ORDER BY id",
         "1|4",
         "ux_produtos_fotos_padrao",
         true},
        {"PhotosWithANullBranchAreOneGroup",
         {},
         {"INSERT INTO produtos (id, descricao, data_criacao) VALUES (1, 'a', 'd')",
          "INSERT INTO produtos_fotos (id, id_produto, cod_filial, cod_foto, data_criacao) VALUES "
          "(1, 1, NULL, 7, 'd'), (2, 1, NULL, 7, 'd'), (3, 1, 1, 7, 'd')"},
         "SELECT id FROM produtos_fotos ORDER BY id",
         "1|3",
         "ux_produtos_fotos_codigo",
         true},
        {"PackagingBarCodeIsUniqueAcrossProducts",
         {"ux_produto_embalagens_cod_barra"},
         {"INSERT INTO produtos (id, descricao, data_criacao) VALUES (1, 'a', 'd'), (2, 'b', 'd')",
          "INSERT INTO produto_embalagens (id, id_produto, cod_barra, embalagem) VALUES (1, 1, '789', 1), "
          "(2, 2, ' 789', 6)"},
         "SELECT id FROM produto_embalagens ORDER BY id",
         "1",
         "ux_produto_embalagens_cod_barra",
         true},
    };
    return cases;
}

// One test for the whole list. It uses EXPECT, not ASSERT, so a failing case is reported and the
// next ones still run.
TEST_F(StartupChecksTest, CleanupKeepsTheRightRowsAndRestoresTheGuard) {
    for (const CleanupCase &c : cleanupCases()) {
        SCOPED_TRACE(c.name);
        // A new file for each case; without it the ids of the case before would collide.
        SetUp();
        // Must come before the setup, whose duplicates the index would refuse.
        for (const QString &index : c.dropIndexes)
            db->executeScript("DROP INDEX " + index);
        run(*db, c.setup);

        // A row that cannot be deleted undoes the delete for the whole table. With clients 1 and 2
        // sharing id_pessoa 7, and 3 and 4 sharing 8, the store link of client 4 holds it, and
        // client 2 stays as well although nothing refers to it. The index is then not made, and
        // the failure does not leave the pass.
        DatabaseMigrations::aplicarMigracoesManuais(*db);

        // The lowest id stays unless another row has a better claim. Phone 2 beats phone 1 by its
        // id_telefone, phone 4 beats 3 by being synchronised, and 5 beats 6 by its id alone.
        // Addresses with one id_pes_end go by sincronizado, so 2 beats 1; addresses alike in their
        // text go first by having that id, so 4 beats 3 although 3 is synchronised. Phones with
        // one id_telefone keep the lowest id, whatever their state.
        EXPECT_EQ(values(*db, c.survivorsSql), c.survivors);
        // Use by an order works in two ways. For clients and products the used row becomes the
        // survivor and the lower id goes, so the index can be made. For sellers, stores and price
        // tables the lowest id stays and the used row is spared beside it: of sellers 10, 11 and
        // 12, with 12 on an order, only 11 goes, and the index has to wait.
        EXPECT_EQ(db->indexExists(c.index), c.indexMade);
        if (!c.otherSql.isEmpty()) {
            // Shows what happens to rows that hung on a removed one. Payment form 2 goes in favour
            // of form 1, so order 1 now points to 1, while order 2 keeps form 4 of another tenant.
            // The instalment of payment condition 4 and the contacts of client 2 go with their
            // owners.
            EXPECT_EQ(values(*db, c.otherSql), c.other);
        }
    }
}

// ---- A healthy file ------------------------------------------------------------------------

// Rows in every table, with near-duplicates that are not duplicates (same code in another
// tenant or branch, same phone of another client, and so on).
const QStringList kHealthyRows{
    "INSERT INTO usuarios (nome, usuario, senha_hash, data_criacao) VALUES ('U', 'u', 'h', 'd')",
    "INSERT INTO pessoas (id_pessoa, data_criacao) VALUES (1, 'd')",
    "INSERT INTO vendedores (id, id_pessoa, nome, data_criacao) VALUES (2, 5, 'V2', 'd')",
    "UPDATE lojas SET tenant_cnpj = 'A', cnpj = '1' WHERE id = 1",
    "INSERT INTO lojas (id, nome, codigo, tenant_cnpj, cnpj, data_criacao) VALUES (2, 'L2', 'BASE', 'B', "
    "'2', 'd'), "
    "(3, 'L3', 'X9', NULL, NULL, 'd')",
    "INSERT INTO clientes (id, id_pessoa, razao_social, cnpj, cpf, data_criacao) VALUES "
    "(1, 10, 'C1', '111', NULL, 'd'), (2, NULL, 'C2', NULL, '222', 'd'), (3, 11, 'C3', '', '', 'd')",
    "INSERT INTO clientes_lojas (id_cliente, id_loja, data_vinculacao) VALUES (1, 1, 'd'), (1, 2, 'd')",
    "INSERT INTO responsaveis (id_cliente, nome) VALUES (1, 'R')",
    "INSERT INTO clientes_formas_pagamento (id_cliente, id_forma, desc_forma) VALUES (1, 1, 'F')",
    "INSERT INTO clientes_condicoes_pagamento (id_cliente, id_condicao, desc_condicao) VALUES (1, 1, 'C')",
    "INSERT INTO clientes_tabelas_preco (id_cliente, id_tabela, desc_tabela) VALUES (1, 1, 'T')",
    "INSERT INTO tipos_endereco (id_tipo_end, cod_filial, cod_tipo_end, desc_endereco) VALUES (1, 1, 1, 'E')",
    "INSERT INTO tipos_telefone (id_tipo_telefone, cod_filial, cod_tip_tel, nom_tip_tel) VALUES (1, 1, 1, "
    "'T')",
    "INSERT INTO enderecos_cliente (id_cliente, id_pes_end, endereco, padrao) VALUES (1, 1, 'Rua', 1), "
    "(2, 1, 'Rua', 0), (1, NULL, 'Rua 2', 0)",
    "INSERT INTO emails_cliente (id_cliente, id_email, email) VALUES (1, 1, 'a@x'), (2, 1, 'a@x'), (1, NULL, "
    "' ')",
    "INSERT INTO telefones_cliente (id_cliente, telefone) VALUES (1, '(11) 1111'), (2, '111111'), (1, '2')",
    "INSERT INTO clientes_fotos (id_cliente, foto, data_criacao) VALUES (1, x'00ff', 'd')",
    "INSERT INTO produtos (id, descricao, codigo, id_produto_hadrel, data_criacao) VALUES (1, 'P1', 'P1', 1, "
    "'d'), "
    "(2, 'P2', ' ', NULL, 'd'), (3, 'P3', NULL, NULL, 'd')",
    "INSERT INTO tabelas_preco (id, nome, codigo, ordem_exibicao, data_criacao) VALUES (1, 'b', 'T1', 4, "
    "'d'), "
    "(2, 'a', NULL, 9, 'd')",
    "INSERT INTO produtos_tabelas_preco (id_produto, id_tabela_preco, preco, data_criacao) VALUES (1, 1, "
    "2.5, 'd')",
    "INSERT INTO produtos_estoque (id_produto, cod_filial, saldo_atual, data_criacao) VALUES (1, 1, 3, 'd')",
    "INSERT INTO produtos_fotos (id_produto, cod_filial, cod_foto, padrao, data_criacao) VALUES "
    "(1, 1, 1, 1, 'd'), (1, 2, 1, 0, 'd'), (1, NULL, 2, 0, 'd')",
    "INSERT INTO produto_embalagens (id_produto, cod_barra, embalagem) VALUES (1, '789', 1), (1, NULL, 6), "
    "(2, '', 1)",
    "INSERT INTO formas_pagamento (id, id_forma, codigo, cod_filial, tenant_cnpj, descricao, ordem_exibicao, "
    "data_criacao) VALUES (1, 1, '10', 1, 'A', 'f', 3, 'd'), (2, 1, '10', 1, 'B', 'f', 1, 'd'), "
    "(3, 1, '10', 2, 'A', 'f', 0, 'd')",
    "INSERT INTO condicoes_pagamento (id, id_condicao, codigo, cod_filial, tenant_cnpj, descricao, "
    "data_criacao) "
    "VALUES (1, 1, 'C', 1, 'A', 'c', 'd'), (2, 2, 'D', NULL, 'A', 'c', 'd')",
    "INSERT INTO condicoes_pagamento_detalhe (id_condicao, parcela, dias, data_criacao) VALUES (1, 1, 30, "
    "'d'), "
    "(1, 2, 60, 'd')",
    "INSERT INTO rotas (id, nome, id_vendedor, id_loja, data_criacao) VALUES (1, 'R', 1, 1, 'd')",
    "INSERT INTO rotas_clientes (id_rota, id_cliente, ordem, data_criacao) VALUES (1, 1, 0, 'd')",
    "INSERT INTO pedidos (id, codigo, id_vendedor, id_loja, cod_filial, id_cliente, id_tabela_preco, "
    "id_rota, "
    "data_pedido, data_criacao, id_ped_venda_hadrel, id_pessoa_cliente, cliente_snapshot, id_forma, "
    "id_condicao) "
    "VALUES (1, 'A1', 1, 1, 1, 1, 1, 1, 'd', 'd', 100, 10, '111 · C1', 1, 1), "
    "(2, NULL, 2, 3, NULL, 2, NULL, NULL, 'd', 'd', NULL, NULL, NULL, NULL, NULL)",
    "INSERT INTO pedidos_itens (id_pedido, id_produto, quantidade, preco_unitario, valor_total) "
    "VALUES (1, 1, 2, 2.5, 5)",
    "INSERT INTO historico_pedidos (id_pedido, data_alteracao, tipo_alteracao, origem) VALUES (1, 'd', 't', "
    "'o')",
    "INSERT INTO rota_execucao (id, id_rota, data_execucao, data_ultima_atualizacao) VALUES (1, 1, 'd', 'd')",
    "INSERT INTO rota_execucao_status (id_execucao, id_cliente, status, data_atualizacao) VALUES (1, 1, 's', "
    "'d')",
    "INSERT INTO config_postgres (host, port, cnpj, data_criacao) VALUES ('h', 1, '12.345', 'd')",
    "INSERT INTO config_senha_bloqueio (cod_filial, senha_hash) VALUES ('app', 'h')",
    "INSERT INTO drevant_tokens (access_token, refresh_token, data_atualizacao) VALUES ('a', 'r', 'd')",
    "INSERT INTO sync_control (tipo_sync, ultima_sincronizacao, data_criacao, data_atualizacao) "
    "VALUES ('k', 'd', 'd', 'd')",
    "INSERT INTO cidades (id_cidade, desc_cidade, ibge, data_criacao) VALUES (1, 'X', '1', 'd'), "
    "(2, 'Y', NULL, 'd'), (NULL, 'Z', ' ', 'd')",
    "INSERT INTO clientes_dados_completos_pendentes (id_pessoa) VALUES (77)",
    "INSERT INTO clientes_lojas_sem_cliente (id_pessoa, cod_filial, ativo, updated_at) VALUES (78, 1, 1, "
    "'d')",
};

// Schema and every row of every table, in a comparable form.
QString contents(Database &db) {
    // Two files compare equal only if this text is equal, so the order of objects and rows is
    // fixed by the queries and not left to SQLite.
    QString text;
    // Takes in indexes as well as tables, so an index added, dropped or defined otherwise shows
    // up. Indexes SQLite makes by itself for a constraint have no sql and appear by name alone.
    for (const DbRow &object : db.query("SELECT type, name, sql FROM sqlite_master ORDER BY type, name")) {
        text += object.value("type").toString() + ' ' + object.value("name").toString() + ": " +
                object.value("sql").toString() + '\n';
        // Only tables have rows to read; for an index the definition is all there is.
        if (object.value("type").toString() != "table")
            continue;
        // Ordering by rowid gives rows without a key of their own a steady place. A table made
        // WITHOUT ROWID would make this query fail.
        for (const DbRow &row :
             db.query("SELECT * FROM \"" + object.value("name").toString() + "\" ORDER BY rowid")) {
            // NULL and empty text come out alike here. The test that uses this also compares
            // total_changes and the file's digest, which catch a change from one to the other.
            for (auto it = row.constBegin(); it != row.constEnd(); ++it)
                text += it.key() + '=' + it.value().toString() + ';';
            text += '\n';
        }
    }
    return text;
}

// Covers the bytes themselves, so a write that puts back the same values, or a change that
// total_changes does not count, can still be seen. A file that does not open fails the test
// through EXPECT, and the digest is then that of no bytes.
QByteArray fileDigest(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The pass runs at each start, so on a file in order it must write nothing at all. The rows are
// chosen to tempt it: code 'BASE' in two tenants, e-mail 'a@x' at two clients, blank and NULL
// codes, and bar codes left empty.
TEST_F(StartupChecksTest, HealthyFileIsLeftExactlyAsItWas) {
    run(*db, kHealthyRows);
    // Keeps kHealthyRows complete: a table added to the schema without a row there fails here,
    // where otherwise the test would say nothing about it.
    for (const DbRow &table : db->query("SELECT name FROM sqlite_master WHERE type = 'table'")) {
        const QString name = table.value("name").toString();
        EXPECT_GT(db->scalar("SELECT count(*) FROM \"" + name + "\"").toLongLong(), 0) << name.toStdString();
    }
    // Lets an opening pass finish what it has to do for the new rows before the state is measured.
    // It must also come before total_changes is read, since SQLite counts that per connection.
    reopen();

    const QString before = contents(*db);
    // Read after the reopen and before the loop, so both runs are held against the same state.
    const QByteArray digest = fileDigest(db->path());
    const qint64 changes = db->scalar("SELECT total_changes()").toLongLong();
    // Twice, because a first run could leave behind something that a second would act on.
    for (int runNumber = 1; runNumber <= 2; ++runNumber) {
        SCOPED_TRACE(runNumber);
        // Inside the loop, so a warning is counted for the run that gave it.
        WarningLog log;
        DatabaseMigrations::aplicarMigracoesManuais(*db);
        EXPECT_TRUE(WarningLog::lines().isEmpty()) << WarningLog::lines().join('\n').toStdString();
        // Counts rows inserted, updated or deleted, so it also catches an UPDATE that sets a
        // column to the value it had.
        EXPECT_EQ(db->scalar("SELECT total_changes()").toLongLong(), changes) << "no row written";
        EXPECT_EQ(contents(*db), before);
        EXPECT_EQ(fileDigest(db->path()), digest);
    }
}

TEST_F(StartupChecksTest, AFileWithoutTheOrderListIndexGetsTheNewFilesOne) {
    // The expected definition is read from a new file and not written out here, so the test keeps
    // holding when the index changes.
    const QString sql = "SELECT sql FROM sqlite_master WHERE name = 'idx_pedidos_lista'";
    const std::string made = values(*db, sql);
    // Without this, an index missing both before and after would give "" twice, and the comparison
    // further down would pass.
    ASSERT_NE(made, "") << "a new file has it";
    // A file of the earlier release: its narrower index instead.
    db->executeScript(
        "INSERT INTO clientes (id, razao_social, data_criacao) VALUES (1, 'A', 'd');" + kOrder +
        ") VALUES (1, 1, 1, 1, '2024-06-10T09:00:00.000', 'd');"
        "DROP INDEX idx_pedidos_lista;"
        "CREATE INDEX idx_pedidos_vendedor_loja_data ON pedidos (id_vendedor, id_loja, data_pedido)");

    DatabaseMigrations::aplicarMigracoesManuais(*db);

    EXPECT_EQ(values(*db, sql), made);
    // The index of the earlier release has to go once the new one is there, or each write of an
    // order would keep up both.
    EXPECT_FALSE(db->indexExists("idx_pedidos_vendedor_loja_data"));
    // INDEXED BY makes SQLite raise an error if the index cannot serve the query, so this proves
    // that it fits the filter and not only that it exists. The dates compare as text:
    // '2024-06-10T09:00:00.000' sorts after '2024'.
    EXPECT_EQ(values(*db, "SELECT id FROM pedidos INDEXED BY idx_pedidos_lista "
                          "WHERE id_vendedor = 1 AND id_loja = 1 AND data_pedido > '2024'"),
              "1");
}

// A file of the earlier release told a cancellation's kind by how its reason began, and its
// order list index lacks the kind: the kinds are stored, the words they began with go, the index
// is made anew, and the pass after it writes nothing. Only a reason kept without a kind is read
// so: a kind's own words may begin alike, and stay as they are. An old "não enviado" was a
// failure on the way or a 403, which cannot be told apart: the reason goes and the next run
// tells. An order held under an id that is not a number keeps that id as its reason.
TEST_F(StartupChecksTest, AFileThatToldCancellationsByTheirWordsGetsTheirStoredKind) {
    // The index made below has the same name as the current one, so finding the name is not
    // enough; its stored definition is what has to be compared.
    const QString indice = "SELECT sql FROM sqlite_master WHERE name = 'idx_pedidos_lista'";
    const std::string novo = values(*db, indice);
    db->executeScript(
        "INSERT INTO clientes (id, razao_social, data_criacao) VALUES (1, 'A', 'd');" + kOrder +
        ", status, erro_envio, erro_tipo) VALUES "
        "(1, 1, 1, 1, 'd', 'd', 'cancelado', 'Cancelamento recusado pelo servidor: Pedido já faturado.', "
        "NULL),"
        "(2, 1, 1, 1, 'd', 'd', 'cancelado', 'Cancelamento não enviado: Falha HTTP 503', NULL),"
        "(3, 1, 1, 1, 'd', 'd', 'cancelado', "
        "'Cancelamento não enviado: o servidor informou o pedido com o id “PV-3”, que não é um número', "
        "NULL),"
        "(4, 1, 1, 1, 'd', 'd', 'erro_sync', 'Cancelamento recusado? Não: um texto do servidor', NULL),"
        "(5, 1, 1, 1, 'd', 'd', 'cancelado', 'Cancelamento não enviado: palavras do próprio servidor', "
        "'recusa'),"
        "(6, 1, 1, 1, 'd', 'd', 'cancelado', "
        "'Cancelamento recusado pelo servidor: Cancelamento recusado pelo servidor: dito duas vezes', NULL);"
        "DROP INDEX idx_pedidos_lista;"
        "CREATE INDEX idx_pedidos_lista ON pedidos (id_vendedor, id_loja, data_pedido, id, status, "
        "erro_envio, "
        "valor_total, id_cliente, codigo, cod_ped_venda_hadrel)");
    // coalesce is needed because joining NULL with || gives NULL, which would hide the whole row
    // behind one empty column.
    const QString motivos =
        "SELECT id || '=' || coalesce(erro_tipo, 'NULL') || ':' || coalesce(erro_envio, 'NULL') FROM pedidos "
        "ORDER BY id";

    DatabaseMigrations::aplicarMigracoesManuais(*db);

    // Order 1 loses the opening words and gains recusa. Order 2 loses its reason and gets no kind.
    // From order 3 only the id between the quotes is kept. Order 4 is no cancellation and goes on
    // from "recusado" with a question mark, so it stays. Order 5 already has a kind and is not
    // read. Order 6 said the opening words twice and loses them once.
    EXPECT_EQ(values(*db, motivos), "1=recusa:Pedido já faturado.|2=NULL:NULL|3=id_nao_numerico:PV-3|"
                                    "4=NULL:Cancelamento recusado? Não: um texto do servidor|"
                                    "5=recusa:Cancelamento não enviado: palavras do próprio servidor|"
                                    "6=recusa:Cancelamento recusado pelo servidor: dito duas vezes");
    EXPECT_EQ(values(*db, indice), novo);

    // Read after the first pass, so that only the writes of the second are counted.
    const qint64 changes = db->scalar("SELECT total_changes()").toLongLong();
    DatabaseMigrations::aplicarMigracoesManuais(*db);
    EXPECT_EQ(db->scalar("SELECT total_changes()").toLongLong(), changes) << "nothing left to write";
    // Order 6 is the one at risk: its reason still begins with the words that were taken off, and
    // only its stored kind keeps a second pass from taking them off again.
    EXPECT_EQ(values(*db, motivos), "1=recusa:Pedido já faturado.|2=NULL:NULL|3=id_nao_numerico:PV-3|"
                                    "4=NULL:Cancelamento recusado? Não: um texto do servidor|"
                                    "5=recusa:Cancelamento não enviado: palavras do próprio servidor|"
                                    "6=recusa:Cancelamento recusado pelo servidor: dito duas vezes")
        << "a second start changes nothing";
}

// What an order tells until read was kept as sentences, several joined in one text by "; ": the
// values the ERP changed, and the office's values a change of the seller's replaced. The start-up
// pass keeps each such text as one value holding it whole (never read apart: a value inside may
// hold a "; " or a quote itself), so the notice reads it as it did and the seller dismisses it by
// those words; a blank one goes, a text kept as values stays, and the pass after writes nothing.
TEST_F(StartupChecksTest, AnOrdersStoredWordsBecomeOneValueEachWhole) {
    // The first change has a "; " inside its quotes and another follows it after the same "; ", so
    // a reader that split the text would cut a value in two.
    const QString erp = QString::fromUtf8(
        "Observações de “Entregar de manhã; portão lateral” para “Entregar à tarde”; Frete de “R$ 0.00” "
        "para “R$ 9.00”");
    const QString escritorio = QString::fromUtf8(
        "o escritório tinha alterado Observações para “Só na sexta; portão lateral”; o escritório tinha "
        "alterado Frete para “R$ 12.00”");
    // A text already in the stored form, with its keys in the order the pass writes them; order 3
    // holds it to show that it is not wrapped a second time.
    const QString valores = QString::fromUtf8(
        "[{\"de\":\"R$ 1.00\",\"nome\":\"Seguro\",\"para\":\"R$ 2.00\",\"quem\":\"erp\",\"valor\":"
        "\"seguro\"}]");
    db->executeScript("INSERT INTO clientes (id, razao_social, data_criacao) VALUES (1, 'Mercado', 'd');" +
                      kOrder +
                      ", codigo, alteracoes_erp, aviso_escritorio) VALUES "
                      "(1, 1, 1, 1, '2024-06-10T09:00:00.000', 'd', 'P1', NULL, NULL), "
                      "(2, 1, 1, 1, '2024-06-10T09:00:00.000', 'd', 'P2', '  ', NULL), "
                      "(3, 1, 1, 1, '2024-06-10T09:00:00.000', 'd', 'P3', NULL, NULL)");
    // Bound as parameters, so that the quotes and semicolons in the texts need no escaping in SQL.
    db->update("UPDATE pedidos SET alteracoes_erp = ?, aviso_escritorio = ? WHERE id = 1", {erp, escritorio});
    db->update("UPDATE pedidos SET alteracoes_erp = ? WHERE id = 3", {valores});
    const QString colunas = "SELECT id || '=' || coalesce(alteracoes_erp, 'NULL') || '|' || "
                            "coalesce(aviso_escritorio, 'NULL') FROM pedidos ORDER BY id";
    // The lines that the order's records give, at full length, so that no shortening can hide a
    // difference between before and after.
    const auto linhas = [this](qint64 id) {
        QStringList l;
        for (const RegistroRecusado &r : DatabaseRecusados::registrosDoPedido(*db, id))
            l << RegistroRecusado::linha(r, RegistroRecusado::Extensao::inteira);
        return l.join('\n').toStdString();
    };
    const std::string antes = linhas(1);
    // Makes sure that the old form is read at all; if it gave nothing, the comparison after the
    // pass would be between two empty texts.
    ASSERT_NE(antes.find("Entregar de manhã; portão lateral"), std::string::npos) << antes;

    DatabaseMigrations::aplicarMigracoesManuais(*db);

    // The whole sentence goes into "nome", "de" and "para" are null and "valor" is empty, while
    // "quem" tells which column it came from: erp for alteracoes_erp, escritorio for
    // aviso_escritorio. The comparison is of text, so the order of the keys and the lack of blanks
    // count too.
    const std::string umValor =
        "1=[{\"de\":null,\"nome\":\"" + erp.toStdString() +
        "\",\"para\":null,\"quem\":\"erp\",\"valor\":\"\"}]|[{\"de\":null,\"nome\":\"" +
        escritorio.toStdString() + "\",\"para\":null,\"quem\":\"escritorio\",\"valor\":\"\"}]";
    // The blanks of order 2 become NULL, and the list of order 3 stays as it was to the letter.
    // The bar inside a row comes from the query, the one between rows from values().
    const std::string depois = umValor + "|2=NULL|NULL|3=" + valores.toStdString() + "|NULL";
    EXPECT_EQ(values(*db, colunas), depois) << "each text one value, whole; a blank one gone";
    // Stored form and shown form are separate promises: the text in the column has changed, yet
    // the lines made from it must not.
    EXPECT_EQ(linhas(1), antes) << "the notice reads the same words";

    const qint64 changes = db->scalar("SELECT total_changes()").toLongLong();
    DatabaseMigrations::aplicarMigracoesManuais(*db);
    EXPECT_EQ(db->scalar("SELECT total_changes()").toLongLong(), changes) << "nothing left to write";

    // Dismissed by the words the seller read.
    for (const RegistroRecusado &r : DatabaseRecusados::registrosDoPedido(*db, 1))
        EXPECT_TRUE(DatabaseRecusados::dispensar(*db, r)) << RegistroRecusado::linha(r).toStdString();
    // Once its only value is dismissed the column goes back to NULL, not to an empty list.
    EXPECT_EQ(values(*db, "SELECT coalesce(alteracoes_erp, 'NULL') || coalesce(aviso_escritorio, 'NULL') "
                          "FROM pedidos WHERE id = 1"),
              "NULLNULL");
}

// A file of the release before kept no kind on the contacts, and stored a 403 as a failure on
// the way. Each contact table gains its kind, so the notice reads a refused address again; the
// failures on the way it kept lose their reason rather than promise the next run (a 403 answers
// alike every time), and wait as any record not sent yet; refusals keep theirs.
TEST_F(StartupChecksTest, AnOlderFilesContactsGetTheirKindAndItsFailuresOnTheWayPromiseNothing) {
    // The three contact tables change together, so the same steps are run over each of them.
    const QStringList tabelas{"enderecos_cliente", "emails_cliente", "telefones_cliente"};
    db->executeScript(
        "INSERT INTO clientes (id, razao_social, data_criacao, erro_envio, erro_tipo) VALUES "
        "(1, 'A', 'd', 'Exception: Sem permissão para a filial.', 'falha'),"
        "(2, 'B', 'd', 'CPF já cadastrado.', 'recusa');"
        "INSERT INTO enderecos_cliente (id_cliente, endereco, numero, erro_envio) VALUES "
        "(2, 'Rua A', '1', 'CEP inválido.');" +
        kOrder +
        ", status, erro_envio, erro_tipo) VALUES "
        "(1, 1, 1, 2, 'd', 'd', 'erro_sync', 'Exception: Vendedor sem acesso à filial 1', 'falha'),"
        "(2, 1, 1, 2, 'd', 'd', 'erro_sync', 'Exception: Cliente sem limite.', 'recusa')");
    // Leaving out this column is what makes the file one of the release before. The last part of
    // the test shows the reverse: with the column there, a failure on the way is kept.
    for (const QString &tabela : tabelas)
        db->executeScript("ALTER TABLE " + tabela + " DROP COLUMN erro_tipo");

    DatabaseMigrations::aplicarMigracoesManuais(*db);

    for (const QString &tabela : tabelas)
        EXPECT_EQ(
            values(*db, "SELECT name FROM pragma_table_info('" + tabela + "') WHERE name = 'erro_tipo'"),
            "erro_tipo")
            << tabela.toStdString();
    // Client 1 was a failure on the way, so kind and reason both go; client 2 was refused and
    // keeps both.
    EXPECT_EQ(values(*db, "SELECT id || '=' || coalesce(erro_tipo, 'NULL') || ':' || coalesce(erro_envio, "
                          "'NULL') FROM clientes ORDER BY id"),
              "1=NULL:NULL|2=recusa:CPF já cadastrado.");
    // Orders follow the same rule although their own table had the kind all along: the contact
    // tables tell the age of the file. The reason of order 2 is stored as it came, with
    // "Exception: " in front.
    EXPECT_EQ(values(*db, "SELECT id || '=' || coalesce(erro_tipo, 'NULL') || ':' || coalesce(erro_envio, "
                          "'NULL') FROM pedidos ORDER BY id"),
              "1=NULL:NULL|2=recusa:Exception: Cliente sem limite.");
    QStringList aviso;
    for (const RegistroRecusado &r : DatabaseHelper::instance().getRegistrosRecusados(1, std::nullopt))
        aviso << RegistroRecusado::linha(r);
    // Client 1 and order 1 are absent, having no reason any more. The address had a reason but no
    // column for a kind, and is shown as a refusal. The wording is tidied only when shown: the
    // stored 'Exception: Cliente sem limite.' appears as “Cliente sem limite”, without the opening
    // word and the final stop.
    EXPECT_EQ(aviso,
              (QStringList{"Cliente B — recusado pelo servidor: “CPF já cadastrado”. Corrija e "
                           "sincronize novamente.",
                           "Endereço Rua A, 1 de B — recusado pelo servidor: “CEP inválido”. Corrija e "
                           "sincronize novamente.",
                           "Pedido nº 2 de B — recusado pelo servidor: “Cliente sem limite”. Corrija e "
                           "sincronize novamente."}));

    // A file of this release keeps its failures on the way: their kind is its own.
    db->executeScript("UPDATE clientes SET erro_envio = 'Falha HTTP 503', erro_tipo = 'falha' WHERE id = 1");
    // The contact tables have had the column since the pass above, so this run must leave the new
    // failure alone.
    DatabaseMigrations::aplicarMigracoesManuais(*db);
    EXPECT_EQ(values(*db, "SELECT erro_tipo || ':' || erro_envio FROM clientes WHERE id = 1"),
              "falha:Falha HTTP 503");
}

// A file of the earlier release keeps its contacts, and they gain the place where a refusal's
// reason is kept.
TEST_F(StartupChecksTest, AFileWithoutTheContactReasonColumnsGetsThem) {
    const QStringList tabelas{"enderecos_cliente", "emails_cliente", "telefones_cliente"};
    db->executeScript("INSERT INTO clientes (id, razao_social, data_criacao) VALUES (1, 'A', 'd');"
                      "INSERT INTO telefones_cliente (id_cliente, telefone) VALUES (1, '11 5555-0000')");
    // Only erro_envio is taken away here, so each of the two columns has a test in which it is the
    // one to be added.
    for (const QString &tabela : tabelas)
        db->executeScript("ALTER TABLE " + tabela + " DROP COLUMN erro_envio");

    DatabaseMigrations::aplicarMigracoesManuais(*db);

    for (const QString &tabela : tabelas)
        EXPECT_EQ(
            values(*db, "SELECT name FROM pragma_table_info('" + tabela + "') WHERE name = 'erro_envio'"),
            "erro_envio")
            << tabela.toStdString();
    // The phone keeps its blank and dash: punctuation is ignored when duplicates are compared, not
    // removed from what is stored. The new column starts as NULL, so no contact seems refused.
    EXPECT_EQ(values(*db, "SELECT telefone || '/' || coalesce(erro_envio, 'NULL') FROM telefones_cliente"),
              "11 5555-0000/NULL");
}

TEST_F(StartupChecksTest, AFileWithoutTheCompleteDataListMarksEveryClientTheErpKnows) {
    // The list holds the id_pessoa of clients and not their local id, so the expected values below
    // are ERP ids.
    const QString marcados = "SELECT id_pessoa FROM clientes_dados_completos_pendentes ORDER BY id_pessoa";
    ASSERT_EQ(values(*db, marcados), "") << "a new file has the list, empty";
    // A file of the earlier release, whose first synchronisation may have stopped half-way.
    db->executeScript("INSERT INTO clientes (razao_social, id_pessoa, data_criacao) VALUES ('A', 7, 'd'), "
                      "('B', NULL, 'd'), ('C', 3, 'd');"
                      "DROP TABLE clientes_dados_completos_pendentes");

    DatabaseMigrations::aplicarMigracoesManuais(*db);
    // Clients A and C have an id_pessoa, 7 and 3, and are marked; B has none and is left out. The
    // list is filled because the table had to be made.
    EXPECT_EQ(values(*db, marcados), "3|7");

    // Once there, the list is the synchronisation's: the next start adds nothing to it.
    db->executeScript("DELETE FROM clientes_dados_completos_pendentes WHERE id_pessoa = 3");
    DatabaseMigrations::aplicarMigracoesManuais(*db);
    EXPECT_EQ(values(*db, marcados), "7");
}

// A file from before the list of store links waiting for their client gets it, empty, at its
// next start: without it, a link page naming a client not yet here would fail whole.
TEST_F(StartupChecksTest, AFileWithoutTheWaitingLinksListGetsIt) {
    db->executeScript("DROP TABLE clientes_lojas_sem_cliente");
    DatabaseMigrations::aplicarMigracoesManuais(*db);
    // ASSERT, because the queries that follow would throw on a missing table.
    ASSERT_TRUE(db->tableExists("clientes_lojas_sem_cliente"));
    EXPECT_EQ(values(*db, "SELECT count(*) FROM clientes_lojas_sem_cliente"), "0");
    db->executeScript("INSERT INTO clientes_lojas_sem_cliente (id_pessoa, cod_filial, ativo, updated_at) "
                      "VALUES (5, 2, 1, '2024-03-05T10:00:00Z')");
    // The second pass finds the table there and must neither make it again nor empty it.
    DatabaseMigrations::aplicarMigracoesManuais(*db);
    EXPECT_EQ(values(*db, "SELECT id_pessoa FROM clientes_lojas_sem_cliente"), "5") << "kept once there";
}

// A file whose earlier build keyed every CPF, companies' included, gets the key of persons only:
// the owner of a firm that holds the owner's CPF can then be kept, and two persons with one CPF
// are still refused.
TEST_F(StartupChecksTest, AnEarlierCpfKeyOverCompaniesIsMadeAgainForPersonsOnly) {
    // Same name as the current index but a wider condition: it keys each client whose cpf is not
    // blank. A check by name alone would leave it in place.
    db->executeScript(
        "DROP INDEX ux_clientes_cpf; CREATE UNIQUE INDEX ux_clientes_cpf ON clientes(trim(cpf)) "
        "WHERE trim(coalesce(cpf, '')) <> ''");
    db->executeScript("INSERT INTO clientes (razao_social, cnpj, cpf, data_criacao) VALUES "
                      "('Firma', '11222333000181', '52998224725', 'd')");
    // Kept as a text because it runs three times, with a different outcome expected by turns.
    const QString dono =
        "INSERT INTO clientes (razao_social, cpf, data_criacao) VALUES ('Dono', '52998224725', 'd')";
    // Shows that the earlier index really is in force; without it the success after the pass would
    // prove nothing.
    ASSERT_THROW(db->executeScript(dono), DatabaseError) << "the earlier key refuses the owner";

    DatabaseMigrations::aplicarMigracoesManuais(*db);

    // The firm's CNPJ keeps it out of the new key, so the owner gets in. The same statement again
    // is refused, which shows that the index is still unique and was not merely dropped.
    EXPECT_NO_THROW(db->executeScript(dono));
    EXPECT_THROW(db->executeScript(dono), DatabaseError) << "a second person with that CPF";
    EXPECT_EQ(values(*db, "SELECT razao_social FROM clientes ORDER BY id"), "Firma|Dono");
    // Taken after the remake, to compare with the definition after one more pass.
    const std::string definicao = values(*db, "SELECT sql FROM sqlite_master WHERE name = 'ux_clientes_cpf'");
    DatabaseMigrations::aplicarMigracoesManuais(*db);
    EXPECT_EQ(values(*db, "SELECT sql FROM sqlite_master WHERE name = 'ux_clientes_cpf'"), definicao)
        << "made once";
}

// The links waiting for their client are read by person and branch: a file whose list came
// without the index gets it, and keeps its rows.
TEST_F(StartupChecksTest, AWaitingLinksListWithoutItsIndexGetsIt) {
    // Only the index goes; the table stays, so this covers a check on the index apart from the one
    // that makes the table.
    db->executeScript("DROP INDEX idx_clientes_lojas_sem_cliente_pessoa");
    db->executeScript("INSERT INTO clientes_lojas_sem_cliente (id_pessoa, cod_filial, ativo, updated_at) "
                      "VALUES (5, 2, 1, '2024-03-05T10:00:00Z')");
    DatabaseMigrations::aplicarMigracoesManuais(*db);
    EXPECT_TRUE(db->indexExists("idx_clientes_lojas_sem_cliente_pessoa"));
    // The row from before is still there, so the index was added to the existing table and the
    // table was not made anew.
    EXPECT_EQ(values(*db, "SELECT id_pessoa FROM clientes_lojas_sem_cliente"), "5");
}

// ---- Backfills -----------------------------------------------------------------------------

struct BackfillCase {
    const char *name;
    // Besides rows, some cases drop a column here: several backfills happen only when the pass
    // adds the column, not each time it finds a NULL.
    QStringList setup;
    // Gives one column ordered by id, so the position in the expected text is the id of the row.
    QString resultSql;
    std::string expected;
};

// The branch code comes from the store's code read as a number and rounded, halves away from zero:
// ' 12 ' gives 12, '7.5' gives 8 and '-2.5' gives -3. 'A1', empty and NULL give NULL, and so does
// a store that is gone. Order 6 already holds 3 and keeps it although its store says 9.
const std::vector<BackfillCase> &backfillCases() {
    // Foreign keys are switched off around an order whose store or client does not exist, since
    // the insert would be refused, and on again before the pass so that it runs under the usual
    // rules.
    static const std::vector<BackfillCase> cases{
        {"OrderBranchCodeComesFromTheStoreCodeAndIsNeverOverwritten",
         {"INSERT INTO clientes (id, razao_social, data_criacao) VALUES (1, 'A', 'd')",
          "INSERT INTO lojas (id, nome, codigo, data_criacao) VALUES (10, 'a', ' 12 ', 'd'), (11, 'b', "
          "'7.5', 'd'), "
          "(12, 'c', '-2.5', 'd'), (13, 'd', 'A1', 'd'), (14, 'e', '', 'd'), (15, 'f', '9', 'd'), "
          "(16, 'g', NULL, 'd')",
          kOrder +
              ", cod_filial) VALUES (1, 1, 10, 1, 'd', 'd', NULL), (2, 1, 11, 1, 'd', 'd', NULL), "
              "(3, 1, 12, 1, 'd', 'd', NULL), (4, 1, 13, 1, 'd', 'd', NULL), (5, 1, 14, 1, 'd', 'd', NULL), "
              "(6, 1, 15, 1, 'd', 'd', 3), (7, 1, 16, 1, 'd', 'd', NULL)",
          // An order whose store row is gone.
          "PRAGMA foreign_keys = OFF", kOrder + ") VALUES (8, 1, 99, 1, 'd', 'd')",
          "PRAGMA foreign_keys = ON"},
         "SELECT cod_filial FROM pedidos ORDER BY id",
         "12|8|-3|NULL|NULL|3|NULL|NULL"},
        {"OrderClientErpIdComesFromTheClientAndIsNeverOverwritten",
         {"INSERT INTO clientes (id, razao_social, id_pessoa, data_criacao) VALUES (1, 'A', 55, 'd'), "
          "(2, 'B', NULL, 'd'), (3, 'C', 77, 'd')",
          kOrder + ", id_pessoa_cliente) VALUES (1, 1, 1, 1, 'd', 'd', NULL), (2, 1, 1, 2, 'd', 'd', NULL), "
                   "(3, 1, 1, 3, 'd', 'd', 5)"},
         "SELECT id_pessoa_cliente FROM pedidos ORDER BY id",
         "55|NULL|5"},
        {"OrderSnapshotIsFilledWhenTheColumnArrives",
         {"ALTER TABLE pedidos DROP COLUMN cliente_snapshot",
          "INSERT INTO clientes (id, razao_social, cnpj, cpf, data_criacao) VALUES (1, ' ACME ', ' 12.345 ', "
          "'9', 'd'), "
          "(2, 'Jo', '  ', ' 111 ', 'd'), (3, ' Solo ', NULL, NULL, 'd')",
          kOrder + ") VALUES (1, 1, 1, 1, 'd', 'd'), (2, 1, 1, 2, 'd', 'd'), (3, 1, 1, 3, 'd', 'd')",
          "PRAGMA foreign_keys = OFF", kOrder + ") VALUES (4, 1, 1, 99, 'd', 'd')",
          "PRAGMA foreign_keys = ON"},
         "SELECT cliente_snapshot FROM pedidos ORDER BY id",
         "12.345 · ACME|111 · Jo|Solo|NULL"},
        {"OrderSnapshotIsNotFilledOnceTheColumnExists",
         {"INSERT INTO clientes (id, razao_social, data_criacao) VALUES (1, 'A', 'd')",
          kOrder + ", cliente_snapshot) VALUES (1, 1, 1, 1, 'd', 'd', NULL), (2, 1, 1, 1, 'd', 'd', 'kept')"},
         "SELECT cliente_snapshot FROM pedidos ORDER BY id",
         "NULL|kept"},
        {"PaymentFormsAreNumberedAlphabeticallyWhenTheColumnArrives",
         {"ALTER TABLE formas_pagamento DROP COLUMN ordem_exibicao",
          "INSERT INTO formas_pagamento (id, descricao, data_criacao) VALUES (1, 'beta', 'd'), (2, 'Alfa', "
          "'d'), "
          "(3, 'alfa', 'd')"},
         "SELECT ordem_exibicao FROM formas_pagamento ORDER BY id",
         "2|0|1"},
        {"PaymentConditionsAreNumberedAlphabeticallyWhenTheColumnArrives",
         {"ALTER TABLE condicoes_pagamento DROP COLUMN ordem_exibicao",
          "INSERT INTO condicoes_pagamento (id, descricao, data_criacao) VALUES (1, 'b', 'd'), (2, 'C', "
          "'d'), "
          "(3, 'a', 'd')"},
         "SELECT ordem_exibicao FROM condicoes_pagamento ORDER BY id",
         "1|2|0"},
        {"PriceTablesAreNumberedAlphabeticallyWhenTheColumnArrives",
         {"ALTER TABLE tabelas_preco DROP COLUMN ordem_exibicao",
          "INSERT INTO tabelas_preco (id, nome, data_criacao) VALUES (1, 'b', 'd'), (2, 'A', 'd'), (3, 'a', "
          "'d')"},
         "SELECT ordem_exibicao FROM tabelas_preco ORDER BY id",
         "2|0|1"},
        {"DisplayOrderChosenByTheUserIsKept",
         {"INSERT INTO formas_pagamento (id, descricao, ordem_exibicao, data_criacao) VALUES (1, 'b', 7, "
          "'d'), "
          "(2, 'a', 5, 'd')"},
         "SELECT ordem_exibicao FROM formas_pagamento ORDER BY id",
         "7|5"},
    };
    return cases;
}

// Shows both sides of a backfill: the value is worked out where it is missing, and one that is
// there is left as it is.
TEST_F(StartupChecksTest, BackfillsWriteTheDerivedValuesAndKeepExistingOnes) {
    for (const BackfillCase &c : backfillCases()) {
        SCOPED_TRACE(c.name);
        SetUp();
        run(*db, c.setup);

        DatabaseMigrations::aplicarMigracoesManuais(*db);

        // A snapshot joins document and name, trimmed: client 1 gives '12.345 · ACME', its cnpj
        // going before its cpf; client 2 has a blank cnpj and falls back to '111'; client 3 has
        // neither and gives 'Solo' alone. Display numbers start at 0 and ignore case, with ties
        // going to the lower id: 'beta', 'Alfa', 'alfa' become 2, 0, 1.
        EXPECT_EQ(values(*db, c.resultSql), c.expected);
    }
}

// ---- Failures --------------------------------------------------------------------------------

TEST_F(StartupChecksTest, KillBetweenATableAndItsIndexesLeavesNeitherAndTheNextStartMakesAll) {
    struct Case {
        // Dropped from the file first, so that the pass has to make it.
        QString table;
        QString killedBefore; // the statement making this index never runs
        // What must exist after the next start, including the index whose making was cut off.
        QStringList indexes;
    };
    // The first two tables are cut off before their only listed index, cidades before one of
    // three, so that a stop among several indexes is tried as well.
    const Case cases[] = {
        {"historico_pedidos", "idx_historico_pedido", {"idx_historico_pedido"}},
        {"clientes_tabelas_preco",
         "idx_clientes_tabelas_preco_cliente",
         {"idx_clientes_tabelas_preco_cliente"}},
        {"cidades", "idx_cidades_uf", {"idx_cidades_desc", "idx_cidades_uf", "idx_cidades_id_cidade"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        SetUp();
        db->executeScript("DROP TABLE " + c.table);
        // Taken while the connection is still open; after the reset there is no object left to
        // ask.
        const QString path = db->path();
        // This handle and the helper's own both have to go, so that no connection of this process
        // is open while the other process works on the file.
        db.reset();
        DatabaseHelper::instance().closeAndReset();

        QProcess pass;
        // The pass runs in a program of its own, because it has to end in the middle of its work
        // without any clean-up, and that would end the tests too. It gets the file and the index
        // before which to stop.
        pass.start(QStringLiteral(TARNELO_TEST_BINARY_DIR "/startup_pass_crash"), {path, c.killedBefore});
        // False if the program could not be started or is still running after 60 seconds; its exit
        // code would then mean nothing.
        ASSERT_TRUE(pass.waitForFinished(60000));
        // Its own end with code 9, not a kill by signal 9, which reads as the same code.
        ASSERT_EQ(pass.exitStatus(), QProcess::NormalExit) << "signal " << pass.exitCode();
        // Any other code means that the pass went through or failed elsewhere, and the check below
        // would succeed without a stop having been tried.
        ASSERT_EQ(pass.exitCode(), 9) << "the pass was not stopped before " << c.killedBefore.toStdString();

        // This open is the next start: it runs the pass in full on the file the stopped one left.
        db = DatabaseHelper::instance().database();
        EXPECT_TRUE(db->tableExists(c.table));
        // The telling part: a table left behind without its indexes could pass for finished at the
        // next start, and they would then stay missing.
        for (const QString &index : c.indexes)
            EXPECT_TRUE(db->indexExists(index)) << index.toStdString();
    }
}

// The checks of the pass are independent: one that fails leaves a warning, and work that comes
// under other checks must still be done.
TEST_F(StartupChecksTest, FailingCheckLogsAndTheOthersStillRun) {
    // A file from before erro_envio (and so without the order list's index, which holds it).
    db->executeScript("DROP INDEX idx_pedidos_lista; ALTER TABLE pedidos DROP COLUMN erro_envio;"
                      "DROP TABLE historico_pedidos;"
                      "DROP TABLE rotas_clientes; DROP TABLE rota_execucao_status; DROP TABLE rota_execucao;"
                      "DROP TABLE rotas");
    // Begins after the script, so that only warnings of the pass are gathered.
    WarningLog log;

    DatabaseMigrations::aplicarMigracoesManuais(*db);

    // find gives -1 when there is no such line. Only the fixed beginning is compared, since the
    // text of the error follows it.
    EXPECT_GE(WarningLog::find("❌ Erro ao verificar migração de rotas: "), 0);
    EXPECT_TRUE(db->tableExists("historico_pedidos"));
    EXPECT_TRUE(db->columnExists("pedidos", "erro_envio"));
    EXPECT_TRUE(db->indexExists("idx_pedidos_lista")) << "made after the column it holds";
}

// The same step behaves in two ways: called directly, it lets its error out to the caller; within
// the pass, the error becomes a warning and the remaining checks go on.
TEST_F(StartupChecksTest, TenantColumnFailureReachesTheCallerButNotThePass) {
    // A connection that refuses writes makes the tenant column addition fail.
    db->executeScript("DROP INDEX ux_lojas_tenant_codigo; ALTER TABLE lojas DROP COLUMN tenant_cnpj;"
                      "DROP TABLE produto_embalagens; PRAGMA query_only = ON");

    // query_only makes SQLite refuse writes on this connection while reads still work, so the step
    // sees that the column is missing and fails only when adding it. The dropped column is what
    // gives it something to write.
    EXPECT_THROW(DatabaseMigrations::verificarEaplicarMigracaoTenantCnpjCadastros(*db), DatabaseError);

    WarningLog log;
    DatabaseMigrations::aplicarMigracoesManuais(*db);
    // The table of packagings was dropped as well, to give a later check a write that must fail;
    // its warning is the sign that the pass got that far.
    const qsizetype tenant = WarningLog::find("⚠️ Aviso ao verificar migração: ");
    const qsizetype packaging = WarningLog::find("⚠️ Aviso ao verificar migração produto_embalagens: ");
    EXPECT_GE(tenant, 0);
    // Compares positions in the log, so the packaging warning has to come after the tenant one and
    // not merely be present.
    EXPECT_GT(packaging, tenant) << "the checks after the tenant step still ran";
    // The setting lasts as long as the connection, which the helper still holds, so it is taken
    // back before the test ends.
    db->executeScript("PRAGMA query_only = OFF");
}

} // namespace
