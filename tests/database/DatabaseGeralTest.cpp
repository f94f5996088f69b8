/*
 * Runs the queries for stores, sellers, users, configuration, cities, payment forms and
 * conditions, price tables and address or phone types against a real database rather than mocks. A
 * typical test puts rows in with raw inserts through the fixture's handle, calls the
 * DatabaseHelper singleton, and compares the models returned, or plain SQL results, with
 * written-out values. The two paths must reach the same database, so the fixture resets it first
 * and takes its handle afterwards. The tenant filter is steered by the single row of
 * config_postgres, which tests delete and rewrite between cases. The last part checks duplicate
 * grouping on random rows against a second, row-by-row statement of the rules.
 */
#include "database/modules/DatabaseGeral.h"
#include "database/DatabaseHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

namespace {

// Filler creation time in ISO form with milliseconds, for rows where the date is not what is being
// tested.
const QString kCriacao = QStringLiteral("2024-03-05T14:07:09.120");
// Digits only. Tests configure the punctuated form 12.345.678/0001-90 as well, to show that both
// name the same tenant.
const QString kTenant = QStringLiteral("12345678000190");

// A new database file per test, opened through the facade as the application opens it.
class DatabaseGeralTest : public testing::Test {
protected:
    // The reset has to come before database(): the helper outlives a single test, and a handle
    // taken earlier would not belong to the new database.
    void SetUp() override {
        helper().resetLocalDatabase();
        db = helper().database();
        completeStartupShape(*db);
    }

    // Store columns and tenant unique indexes that the start-up pass adds; created here only
    // while that pass does not yet make them.
    static void completeStartupShape(Database &db) {
        // SQLite has no "ADD COLUMN IF NOT EXISTS", so the column is looked up first; adding an
        // existing one would be an error and stop the set-up.
        for (const char *column : {"cnpj", "tenant_cnpj"})
            if (!db.columnExists("lojas", column))
                db.execute(QStringLiteral("ALTER TABLE lojas ADD COLUMN %1 TEXT").arg(column));
        // A partial index: rows with a blank tenant or no id_forma stay outside it. SQLite also
        // treats NULLs in a unique index as distinct, so two rows with the same tenant and id but
        // a NULL cod_filial are both accepted. Tests that need duplicates to exist rely on these
        // gaps.
        if (!db.indexExists("ux_formas_pagamento_tenant_filial_id"))
            db.execute("CREATE UNIQUE INDEX ux_formas_pagamento_tenant_filial_id ON formas_pagamento "
                       "(tenant_cnpj, cod_filial, id_forma) "
                       "WHERE trim(coalesce(tenant_cnpj, '')) <> '' AND id_forma IS NOT NULL");
    }

    // One instance shared by the whole process, so anything left in its database would reach the
    // next test without the reset in SetUp.
    static DatabaseHelper &helper() { return DatabaseHelper::instance(); }

    // Inserts straight into the table, past the models, so a test can store NULLs, odd types or
    // columns that a model lacks. The map is taken by value because a creation date may be added
    // to it. Returns what insertRow gives, which the tests use as the local id.
    qint64 row(const QString &table, QVariantMap values) {
        // A date passed by the test wins, even a bad one such as "ontem"; tables without the
        // column are left alone so the insert does not name an unknown column.
        if (!values.contains("data_criacao") && db->columnExists(table, "data_criacao"))
            values.insert("data_criacao", kCriacao);
        return db->insertRow(table, values);
    }

    // Leaves exactly one configuration row. An invalid QVariant stores a NULL cnpj, which is a
    // different case from having no row: for that, tests delete the row and do not call this.
    void setTenant(const QVariant &cnpj) {
        db->execute("DELETE FROM config_postgres");
        row("config_postgres", {{"host", "erp"}, {"port", 443}, {"cnpj", cnpj}});
    }

    // Reads one value by plain SQL, so that a check on what was stored does not depend on the
    // model code under test.
    QVariant value(const QString &sql, const QVariantList &args = {}) { return db->scalar(sql, args); }

    std::shared_ptr<Database> db;
};

// Keeps the order of the list, so comparing the result checks the sorting of a query as well as
// which rows it returned.
template <typename Model> QStringList names(const QList<Model> &models, QString Model::*member) {
    QStringList result;
    for (const Model &m : models)
        result << m.*member;
    return result;
}

// Goes one way only: a model column missing from the table fails, while a table column unknown to
// the model passes. The latter is legitimate, as with tenant_cnpj in vendedores. EXPECT rather
// than ASSERT lets one run report all the missing columns.
TEST_F(DatabaseGeralTest, EveryModelColumnExistsInItsTable) {
    const QList<std::pair<QString, QStringList>> schemas = {
        {Loja::schema().table(), Loja::schema().columnNames()},
        {Vendedor::schema().table(), Vendedor::schema().columnNames()},
        {Usuario::schema().table(), Usuario::schema().columnNames()},
        {ConfigPostgres::schema().table(), ConfigPostgres::schema().columnNames()},
        {Cidade::schema().table(), Cidade::schema().columnNames()},
        {FormaPagamento::schema().table(), FormaPagamento::schema().columnNames()},
        {CondicaoPagamento::schema().table(), CondicaoPagamento::schema().columnNames()},
        {CondicaoPagamentoDetalhe::schema().table(), CondicaoPagamentoDetalhe::schema().columnNames()},
        {TabelaPreco::schema().table(), TabelaPreco::schema().columnNames()},
        {TipoEndereco::schema().table(), TipoEndereco::schema().columnNames()},
        {TipoTelefone::schema().table(), TipoTelefone::schema().columnNames()},
    };
    for (const auto &[table, columns] : schemas)
        for (const QString &column : columns)
            EXPECT_TRUE(db->columnExists(table, column)) << (table + "." + column).toStdString();
}

// A store belongs to the tenant if its tenant_cnpj matches or, where that is NULL, if its own cnpj
// matches once the punctuation is taken out.
TEST_F(DatabaseGeralTest, StoresAreFilteredByTheTenantOfTheConfigurationRow) {
    row("lojas", {{"nome", "A própria"}, {"tenant_cnpj", kTenant}});
    row("lojas", {{"nome", "B antiga formatada"}, {"cnpj", "12.345.678/0001-90"}});
    // Our CNPJ's digits, written otherwise: the unique index on the text lets both stores be.
    row("lojas", {{"nome", "C outro tenant"}, {"tenant_cnpj", "99"}, {"cnpj", "12.345.678/000190"}});
    // An empty tenant_cnpj is not the same as NULL: there is no fallback to cnpj, so this store is
    // left out although its cnpj is ours.
    row("lojas", {{"nome", "D tenant vazio"}, {"tenant_cnpj", ""}, {"cnpj", kTenant}});
    // Dots, slash and dash are ignored in a stored cnpj, but blanks are not, so this one does not
    // match.
    row("lojas", {{"nome", "E com espaços"}, {"cnpj", "12 345 678 0001 90"}});
    row("lojas", {{"nome", "F sem cnpj"}});
    const QStringList all = {"A própria",      "B antiga formatada", "C outro tenant",
                             "D tenant vazio", "E com espaços",      "F sem cnpj"};

    struct Case {
        std::optional<QVariant> configCnpj; // none: no configuration row
        QStringList expected;
    };
    // The last three cases, no row, a NULL cnpj and a cnpj without digits, all mean that no tenant
    // is known, and then the list is not filtered.
    const Case cases[] = {
        {QVariant("12.345.678/0001-90"), {"A própria", "B antiga formatada"}},
        {QVariant(kTenant), {"A própria", "B antiga formatada"}},
        {std::nullopt, all},
        {QVariant(), all},
        {QVariant("sem dígitos"), all},
    };
    for (const Case &c : cases) {
        // Clears the row of the previous case; without this the case with no configuration row
        // would still see the tenant set before it.
        db->execute("DELETE FROM config_postgres");
        if (c.configCnpj)
            setTenant(*c.configCnpj);
        EXPECT_EQ(names(helper().getAllLojas(), &Loja::nome), c.expected)
            << (c.configCnpj ? c.configCnpj->toString().toStdString() : "no row");
    }
}

// The second argument of getLoja asks for the tenant filter; left out, a store of another tenant
// is found by its id.
TEST_F(DatabaseGeralTest, StoreByIdIgnoresTheTenantUnlessScoped) {
    const qint64 propria = row("lojas", {{"nome", "Própria"}, {"tenant_cnpj", kTenant}});
    const qint64 outra = row("lojas", {{"nome", "Outra"}, {"tenant_cnpj", "99"}});
    setTenant(kTenant);
    EXPECT_TRUE(helper().getLoja(outra).has_value());
    EXPECT_FALSE(helper().getLoja(outra, true).has_value());
    EXPECT_EQ(helper().getLoja(propria, true)->nome, "Própria");
    // An id that no row has gives an empty optional, not an error.
    EXPECT_FALSE(helper().getLoja(outra + 100).has_value());
    db->execute("DELETE FROM config_postgres");
    EXPECT_TRUE(helper().getLoja(outra, true).has_value()) << "with no tenant known the id alone decides";
}

TEST_F(DatabaseGeralTest, StoreWrittenAndReadBackThroughTheModel) {
    Loja loja{.nome = "Centro",
              .codigo = "2",
              .cnpj = "1",
              .dataCriacao = QDateTime(QDate(2024, 3, 5), QTime(9, 30))};
    // The new id is kept in the model because the update below needs it to find the row.
    loja.id = helper().insertLoja(loja);
    loja.nome = "Centro novo";
    // An emptied optional must reach the database as NULL. If the update skipped unset fields, the
    // old code "2" would remain and the comparison of the maps would fail.
    loja.codigo = std::nullopt;
    EXPECT_EQ(helper().updateLoja(loja), 1);
    const auto lido = helper().getLoja(*loja.id);
    ASSERT_TRUE(lido.has_value());
    EXPECT_EQ(lido->toMap(), loja.toMap()) << "an update writes every column, none clearing it";
}

// SQLite accepts text in a column of another type, so the bad date gets in and is noticed only
// when the row is converted to a model.
TEST_F(DatabaseGeralTest, RowOfAnotherKindFailsTheReadNamingTableAndColumn) {
    row("lojas", {{"nome", "Boa"}});
    row("lojas", {{"nome", "Ruim"}, {"data_criacao", "ontem"}});
    try {
        helper().getAllLojas();
        // FAIL records the failure and returns from the test; it throws nothing, so the catch
        // below does not see it.
        FAIL() << "a bad row must fail the whole list";
    } catch (const RowConversionError &e) {
        EXPECT_EQ(e.table(), "lojas");
        EXPECT_EQ(e.column(), "data_criacao");
    }
}

// The tenant is written by raw insert because Vendedor has no such field. The update must
// therefore change the model's own columns and leave the rest; deleting and reinserting the row
// from the model would lose the tenant.
TEST_F(DatabaseGeralTest, SellerUpdateKeepsTheTenantColumnTheModelDoesNotCarry) {
    const qint64 id = row("vendedores", {{"nome", "Ana"}, {"id_pessoa", 7}, {"tenant_cnpj", kTenant}});
    Vendedor vendedor = *helper().getVendedorByPessoa(7);
    vendedor.nome = "Ana Maria";
    EXPECT_EQ(helper().updateVendedor(vendedor), 1);
    EXPECT_EQ(value("SELECT tenant_cnpj FROM vendedores WHERE id = ?", {id}).toString(), kTenant);
    EXPECT_EQ(helper().getVendedor(id)->nome, "Ana Maria");
    EXPECT_FALSE(helper().getVendedorByPessoa(8).has_value());
}

// Two lookups with different rules: getUsuarioByUsuario wants an active user, getUsuarioByLogin
// takes an inactive one too. Both are case-sensitive, so "ANA" does not find "ana".
TEST_F(DatabaseGeralTest, UserLoginMatchesExactlyAndOnlyActiveUsers) {
    row("usuarios", {{"nome", "Ana"}, {"usuario", "ana"}, {"senha_hash", "h"}, {"ativo", 1}});
    row("usuarios", {{"nome", "Bia"}, {"usuario", "bia"}, {"senha_hash", "h"}, {"ativo", 0}});
    EXPECT_TRUE(helper().getUsuarioByUsuario("ana").has_value());
    EXPECT_FALSE(helper().getUsuarioByUsuario("ANA").has_value());
    EXPECT_FALSE(helper().getUsuarioByUsuario("bia").has_value());
    // The quotes belong to the text being compared: no user has this login, so nothing is found.
    EXPECT_FALSE(helper().getUsuarioByUsuario("ana' OR '1'='1").has_value());
    // The login lookup of the login flow finds an inactive user too, so it can be reactivated.
    EXPECT_EQ(helper().getUsuarioByLogin("bia")->nome, "Bia");
    EXPECT_FALSE(helper().getUsuarioByLogin("BIA").has_value());
}

// Inserting a configuration replaces the one before it. Removal and insert must take effect
// together, or a refused insert would leave the application without a configuration.
TEST_F(DatabaseGeralTest, ConfigurationRowIsReplacedAndKeptWhenTheNewOneFails) {
    const auto config = [](const QString &host) {
        return ConfigPostgres{.host = host,
                              .port = 8443,
                              .cnpj = "12.345.678/0001-90",
                              .dataCriacao = QDateTime::currentDateTime()};
    };
    helper().insertConfigPostgres(config("primeiro"));
    const qint64 id = helper().insertConfigPostgres(config("segundo"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM config_postgres").toInt(), 1);
    EXPECT_EQ(helper().getConfigPostgres()->host, "segundo");
    // The id returned is that of the row now stored, not of the one replaced.
    EXPECT_EQ(helper().getConfigPostgres()->id, id);

    ConfigPostgres semData = config("terceiro");
    semData.dataCriacao = QDateTime(); // written as NULL: the NOT NULL column refuses the row
    // The failure is passed on to the caller as an exception, and by then the earlier row must be
    // back in place.
    EXPECT_THROW(helper().insertConfigPostgres(semData), DatabaseError);
    EXPECT_EQ(helper().getConfigPostgres()->host, "segundo") << "the ERP address and tenant survive";
    // The row was stored with punctuation; the tenant comes back as digits only.
    EXPECT_EQ(helper().getTenantCnpjAtual(), kTenant);
}

// Setting the hash a second time replaces the first, so there is one row to read and one to
// remove.
TEST_F(DatabaseGeralTest, LockPinIsOneRowThatCanBeRemoved) {
    EXPECT_FALSE(helper().getSenhaBloqueioHash().has_value());
    helper().setSenhaBloqueio("h1");
    helper().setSenhaBloqueio("h2");
    EXPECT_EQ(value("SELECT COUNT(*) FROM config_senha_bloqueio").toInt(), 1);
    EXPECT_EQ(helper().getSenhaBloqueioHash(), "h2");
    helper().removerSenhaBloqueio();
    EXPECT_FALSE(helper().getSenhaBloqueioHash().has_value());
}

// The cities are inserted out of alphabetical order, so the expected lists also show that the
// result is sorted by name.
TEST_F(DatabaseGeralTest, CitySearchFiltersActiveCitiesAndLimits) {
    row("cidades", {{"desc_cidade", "Santos"},
                    {"ibge", "3548500"},
                    {"cod_cidade", 48},
                    {"id_cidade", 3},
                    {"situacao", "A"}});
    row("cidades", {{"desc_cidade", "São Paulo"},
                    {"ibge", "3550308"},
                    {"cod_cidade", 50},
                    {"id_cidade", 1},
                    {"situacao", "A"}});
    row("cidades", {{"desc_cidade", "Campinas"},
                    {"ibge", "3509502"},
                    {"cod_cidade", 9},
                    {"id_cidade", 2},
                    {"situacao", "A"}});
    // A NULL situacao does not count as active here, so this city stays out of the lists just like
    // Bauru with "I".
    row("cidades", {{"desc_cidade", "Avaré"}, {"ibge", "3504503"}, {"situacao", QVariant()}});
    row("cidades", {{"desc_cidade", "Bauru"}, {"ibge", "3506003"}, {"situacao", "I"}});

    // An empty limit or filter means the argument was not given; both are optional in
    // getAllCidades.
    struct Case {
        std::optional<QString> filtro;
        std::optional<int> limit;
        QStringList expected;
    };
    const QStringList ativas = {"Campinas", "Santos", "São Paulo"};
    // A limit of zero or less means no limit, and a filter of blanks means no filter. The limit
    // applies after sorting: 2 gives Campinas and Santos. The digits 48 are Santos's city code and
    // also occur in its IBGE number 3548500. Bauru and Avaré exist but are not active, so
    // searching for them by name finds nothing.
    const Case cases[] = {
        {std::nullopt, std::nullopt, ativas},
        {std::nullopt, 0, ativas},
        {std::nullopt, -3, ativas},
        {std::nullopt, 2, {"Campinas", "Santos"}},
        {QString("   "), std::nullopt, ativas},
        {QString(""), 1, {"Campinas"}},
        {QString(" SAN "), std::nullopt, {"Santos"}},   // trimmed; LIKE ignores ASCII case
        {QString("3550"), std::nullopt, {"São Paulo"}}, // IBGE
        {QString("48"), std::nullopt, {"Santos"}},      // city code
        {QString("2"), std::nullopt, {"Campinas"}},     // ERP id (and IBGE)
        {QString("%"), std::nullopt, ativas},           // wildcards act as typed
        {QString("Bauru"), std::nullopt, {}},
        {QString("Avaré"), std::nullopt, {}},
        {QString("x' OR '1'='1"), std::nullopt, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(names(helper().getAllCidades(c.filtro, c.limit), &Cidade::descCidade), c.expected)
            << c.filtro.value_or("none").toStdString() << " / " << c.limit.value_or(-99);
}

// Unlike the store list, which throws on a row it cannot convert, the city reads turn errors into
// an empty result. Callers cannot tell an empty table from a failed read.
TEST_F(DatabaseGeralTest, CityReadsNeverFail) {
    row("cidades", {{"desc_cidade", "Inativa"}, {"ibge", "1"}, {"id_uf", 35}, {"situacao", "I"}});
    EXPECT_EQ(helper().getCidadeByIbge("1")->descCidade, "Inativa") << "any situacao";
    EXPECT_FALSE(helper().getCidadeByIbge(" 1").has_value()) << "compared without trimming";
    // The state lookup lists active cities, so the inactive one with id_uf 35 is missing, although
    // the lookup by IBGE finds it.
    EXPECT_TRUE(helper().getCidadesByUf(35).isEmpty());

    // The text in id_uf is stored as it is and fails on conversion; one such row empties the whole
    // list.
    row("cidades", {{"desc_cidade", "Quebrada"}, {"id_uf", "trinta e cinco"}, {"situacao", "A"}});
    EXPECT_TRUE(helper().getAllCidades().isEmpty()) << "a row that does not convert gives an empty list";
    // From here each query fails in SQL itself, not in conversion. This stays last because the
    // table is gone for the rest of the test.
    db->execute("DROP TABLE cidades");
    EXPECT_TRUE(helper().getAllCidades("x", 5).isEmpty());
    EXPECT_TRUE(helper().getCidadesByUf(35).isEmpty());
    EXPECT_FALSE(helper().getCidadeByIbge("1").has_value());
}

// The row is sought by local id, by ERP id or by IBGE code, depending on which key the model
// carries. The stored IBGE has blanks around it, so the match has to trim it.
TEST_F(DatabaseGeralTest, CityUpdateFindsItsRowByIdErpIdOrIbge) {
    const qint64 sp =
        helper().insertCidade(Cidade{.idCidade = 1, .descCidade = "Sao Paulo", .ibge = " 3550308 "});
    // The model was given no creation date, so the insert supplies one.
    EXPECT_FALSE(value("SELECT data_criacao FROM cidades WHERE id = ?", {sp}).isNull());

    struct Case {
        Cidade cidade;
        int expectedChanges;
    };
    // A blank IBGE is no key: "Sem chave" must change nothing, with "  " as with no IBGE at all,
    // and must not insert a new city either.
    const Case cases[] = {
        {Cidade{.id = sp, .descCidade = "Por id"}, 1},
        {Cidade{.idCidade = 1, .descCidade = "Por id ERP"}, 1},
        {Cidade{.descCidade = "Por IBGE", .ibge = "3550308"}, 1},
        {Cidade{.descCidade = "Sem chave", .ibge = "  "}, 0},
        {Cidade{.descCidade = "Sem chave"}, 0},
    };
    for (const Case &c : cases) {
        // An update writes every column, so the keys are put back before each case.
        db->execute(
            "UPDATE cidades SET id_cidade = 1, ibge = ' 3550308 ', desc_cidade = 'antes' WHERE id = ?", {sp});
        EXPECT_EQ(helper().updateCidade(c.cidade), c.expectedChanges) << c.cidade.descCidade.toStdString();
        // With no change expected, the name must still be the "antes" set just before the update.
        EXPECT_EQ(value("SELECT desc_cidade FROM cidades WHERE id = ?", {sp}).toString(),
                  c.expectedChanges ? c.cidade.descCidade : "antes");
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM cidades").toInt(), 1) << "the row kept its id";
    // No sync time is given anywhere in this test, so a value here was filled in while writing the
    // city.
    EXPECT_FALSE(value("SELECT ultima_sincronizacao FROM cidades").isNull());
}

// Duplicates are sought within one tenant and one branch, by ERP id, else by trimmed code, else by
// trimmed description ignoring ASCII case. The row with the lowest display order stays, then the
// lowest id.
TEST_F(DatabaseGeralTest, PaymentFormListKeepsOneRowPerDuplicateGroup) {
    // The defaults give a row without code for the configured tenant; the other tenants are passed
    // explicitly.
    const auto forma = [&](const QString &descricao, QVariant idForma, QVariant filial, int ordem,
                           QVariant codigo = {}, QVariant tenant = kTenant) {
        return row("formas_pagamento", {{"descricao", descricao},
                                        {"id_forma", idForma},
                                        {"cod_filial", filial},
                                        {"ordem_exibicao", ordem},
                                        {"codigo", codigo},
                                        {"tenant_cnpj", tenant}});
    };
    forma("Boleto filial 1", 1, 1, 1);
    forma("Boleto filial 2", 1, 2, 0);
    // A row without branch serves all branches, so it appears when branch 1 is asked for and when
    // no branch is.
    forma("Todas as filiais", 2, QVariant(), 2);
    forma("Cheque", QVariant(), 1, 5);
    // With no ERP id or code, the description decides: trimmed and upper-cased it equals "Cheque".
    // The order is 5 in both, so the earlier row stays.
    forma(" CHEQUE ", QVariant(), 1, 5);
    forma("Outro tenant", 1, 1, 0, QVariant(), "99");
    // Rows without tenant escape the tenant unique indexes, so they carry the duplicate keys.
    const QVariant semTenant;
    forma("Sem tenant A", 7, 1, 1, QVariant(), semTenant);
    // Same ERP id 7 as the row above, but order 0 beats 1, so this later row is the one listed.
    forma("Sem tenant B", 7, 1, 0, QVariant(), semTenant);
    forma("pix", QVariant(), 1, 3, " PX ", semTenant);
    // The descriptions differ, but the codes are both "PX" once trimmed; "pix" has order 3 against
    // 4 and stays.
    forma("Pix cópia", QVariant(), 1, 4, "PX", semTenant);

    struct Case {
        std::optional<QVariant> tenant;
        std::optional<qint64> filial;
        QStringList expected;
    };
    // In the second case ERP id 1 appears twice because branches 1 and 2 are separate groups. In
    // the third, with no tenant known, it again appears twice for branch 1, once for each tenant.
    const Case cases[] = {
        {QVariant(kTenant), 1, {"Boleto filial 1", "Todas as filiais", "Cheque"}},
        {QVariant("12.345.678/0001-90"),
         std::nullopt,
         {"Boleto filial 2", "Boleto filial 1", "Todas as filiais", "Cheque"}},
        {std::nullopt,
         1,
         {"Outro tenant", "Sem tenant B", "Boleto filial 1", "Todas as filiais", "pix", "Cheque"}},
    };
    for (const Case &c : cases) {
        db->execute("DELETE FROM config_postgres");
        if (c.tenant)
            setTenant(*c.tenant);
        EXPECT_EQ(names(helper().getAllFormasPagamento(c.filial), &FormaPagamento::descricao), c.expected)
            << (c.tenant ? c.tenant->toString().toStdString() : "no tenant") << " / "
            << c.filial.value_or(-1);
    }
}

// A row that hits the unique key of tenant, branch and id_forma is skipped without an error. The
// caller learns of it from the return value 0, where a real insert gives a positive id.
TEST_F(DatabaseGeralTest, DuplicatePaymentFormIsIgnoredOnInsert) {
    const FormaPagamento forma{.idForma = 5,
                               .codFilial = 1,
                               .tenantCnpj = kTenant,
                               .descricao = "Boleto",
                               .dataCriacao = QDateTime::currentDateTime()};
    EXPECT_GT(helper().insertFormaPagamento(forma), 0);
    FormaPagamento copia = forma;
    // Another description does not make it another form: the key decides, and the stored text is
    // not overwritten.
    copia.descricao = "Boleto de novo";
    EXPECT_EQ(helper().insertFormaPagamento(copia), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM formas_pagamento").toInt(), 1);
    EXPECT_EQ(value("SELECT descricao FROM formas_pagamento").toString(), "Boleto");
}

// Payment forms and payment conditions must follow the same lookup rules, so one list of cases
// runs over both tables.
TEST_F(DatabaseGeralTest, PaymentFormAndConditionByErpIdHonourTenantAndBranch) {
    using Lookup = std::function<std::optional<QString>(qint64 id, std::optional<qint64> filial)>;
    // Hides the two model types behind one call that gives the description found, or nothing.
    struct Kind {
        QString table;
        QString idColumn;
        Lookup descricao;
    };
    const Kind kinds[] = {
        {"formas_pagamento", "id_forma",
         [&](qint64 id, std::optional<qint64> filial) {
             const auto forma = helper().getFormaPagamentoByIdForma(id, filial);
             return forma ? std::optional(forma->descricao) : std::nullopt;
         }},
        {"condicoes_pagamento", "id_condicao",
         [&](qint64 id, std::optional<qint64> filial) {
             const auto condicao = helper().getCondicaoPagamentoByIdCondicao(id, filial);
             return condicao ? std::optional(condicao->descricao) : std::nullopt;
         }},
    };
    struct Case {
        QVariant tenant; // of the configuration row; invalid: no row
        qint64 id;
        std::optional<qint64> filial;
        std::optional<QString> expected;
    };
    // In the third case no branch is given and "Outro tenant", inserted first, also has id 5; the
    // tenant filter is what leads to "Filial 2". Id 7 exists for branch 1, but with an empty
    // tenant, and such a row is not given to a configured tenant.
    const Case cases[] = {
        {kTenant, 5, 1, std::nullopt}, // branch 1 holds id 5 only for another tenant
        {kTenant, 5, 2, "Filial 2"},
        {kTenant, 5, std::nullopt, "Filial 2"},
        {"12.345.678/0001-90", 5, 2, "Filial 2"}, // the tenant is compared by its digits
        {kTenant, 6, 3, "Todas as filiais"},      // a row without branch serves every branch
        {kTenant, 7, 1, std::nullopt},
        {QVariant(), 5, 1, "Outro tenant"}, // without a configured tenant, every tenant's rows
    };
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.table.toStdString());
        // Fills the table of the current kind once; the cases below read and change nothing in it
        // but only switch the configuration row.
        const auto add = [&](const QString &descricao, qint64 id, QVariant filial, const QString &tenant) {
            row(kind.table, {{"descricao", descricao},
                             {kind.idColumn, id},
                             {"cod_filial", filial},
                             {"tenant_cnpj", tenant}});
        };
        add("Outro tenant", 5, 1, "99");
        add("Filial 2", 5, 2, kTenant);
        add("Todas as filiais", 6, QVariant(), kTenant);
        add("Sem tenant", 7, 1, "");
        for (const Case &c : cases) {
            SCOPED_TRACE(c.tenant.toString().toStdString() + " / " + std::to_string(c.id) + " / " +
                         std::to_string(c.filial.value_or(-1)));
            db->execute("DELETE FROM config_postgres");
            if (c.tenant.isValid())
                setTenant(c.tenant);
            EXPECT_EQ(kind.descricao(c.id, c.filial), c.expected);
        }
    }
}

// Two conditions of the same tenant and branch are duplicates if they share any one of three
// things: description with instalments, ERP id, or code. The lowest order stays; at equal order a
// row with an ERP id goes first.
TEST_F(DatabaseGeralTest, PaymentConditionListKeepsOneRowPerDuplicateGroup) {
    const auto condicao = [&](const QString &descricao, QVariant parcelas, QVariant idCondicao, int ordem,
                              QVariant filial = 1, QVariant codigo = {}) {
        return row("condicoes_pagamento", {{"descricao", descricao},
                                           {"parcelas", parcelas},
                                           {"id_condicao", idCondicao},
                                           {"ordem_exibicao", ordem},
                                           {"cod_filial", filial},
                                           {"codigo", codigo}});
    };
    // No tenant on these rows, so no tenant unique index stands between them.
    condicao("30 dias", 1, QVariant(), 0);
    condicao(" 30 DIAS ", QVariant(), QVariant(), 0); // NULL instalments count as 1
    condicao("30 dias", 2, QVariant(), 1);            // other instalments: another group
    condicao("À vista", 1, QVariant(), 2);
    condicao("a vista ERP", 1, 9, 2); // shares nothing with "À vista"
    condicao("Boleto", 1, QVariant(), 3);
    condicao("BOLETO", 1, 4, 3);               // equal order: the one with an ERP id wins
    condicao("Filial 2 com id 4", 1, 4, 0, 2); // same ERP id in another branch
    condicao("Código", 1, QVariant(), 4, 1, "C1");
    condicao("Código dup", 1, QVariant(), 4, 1, " C1 ");

    // The first in the list is the "30 dias" with order 0, which has no ERP id. The details below
    // therefore hang on the local id, despite their column being called id_condicao.
    const qint64 id = helper().getAllCondicoesPagamento(1).first().id.value();
    // Instalment 2 goes in before 1 so that the check below shows sorting by instalment and not by
    // insertion.
    row("condicoes_pagamento_detalhe", {{"id_condicao", id}, {"parcela", 2}, {"dias", 60}});
    row("condicoes_pagamento_detalhe", {{"id_condicao", id}, {"parcela", 1}, {"dias", 30}});

    EXPECT_EQ(names(helper().getAllCondicoesPagamento(1), &CondicaoPagamento::descricao),
              QStringList({"30 dias", "30 dias", "a vista ERP", "À vista", "BOLETO", "Código"}));
    EXPECT_EQ(names(helper().getAllCondicoesPagamento(2), &CondicaoPagamento::descricao),
              QStringList({"Filial 2 com id 4"}));

    const auto detalhes = DatabaseGeral::getCondicaoPagamentoDetalhes(*db, id);
    ASSERT_EQ(detalhes.size(), 2);
    EXPECT_EQ(detalhes[0].parcela, 1);
    EXPECT_EQ(detalhes[1].dias, 60);

    helper().deleteCondicaoPagamentoDetalhes(id);
    EXPECT_TRUE(DatabaseGeral::getCondicaoPagamentoDetalhes(*db, id).isEmpty());
    // Puts a detail back, so that deleting all conditions has something to clear in both tables.
    row("condicoes_pagamento_detalhe", {{"id_condicao", id}, {"parcela", 1}, {"dias", 30}});
    helper().deleteAllCondicoesPagamento();
    // Counts cannot be negative, so a sum of 0 means that both tables are empty.
    EXPECT_EQ(value("SELECT COUNT(*) FROM condicoes_pagamento").toInt() +
                  value("SELECT COUNT(*) FROM condicoes_pagamento_detalhe").toInt(),
              0);
}

TEST_F(DatabaseGeralTest, DisplayOrderIsReadAndWrittenInBatches) {
    EXPECT_EQ(helper().getMaxOrdemTabelaPreco(), -1) << "an empty table places the next row at 0";
    for (int i = 0; i < 5; ++i)
        row("tabelas_preco", {{"nome", QString("T%1").arg(i)}, {"ordem_exibicao", i}});
    EXPECT_EQ(helper().getMaxOrdemTabelaPreco(), 4);
    // SQLite keeps the 6.8 as a real even where whole numbers are expected, so the maximum has to
    // be converted.
    row("tabelas_preco", {{"nome", "Real"}, {"ordem_exibicao", 6.8}});
    EXPECT_EQ(helper().getMaxOrdemTabelaPreco(), 6) << "a real is truncated";

    for (int i = 1; i <= 8; ++i)
        row("formas_pagamento", {{"descricao", QString("F%1").arg(i)}, {"ordem_exibicao", 9}});
    // A form's position in the list becomes its order: 7 gets 0, 3 gets 1, 5 gets 2. No row has id
    // 999, which is passed over without an error. Forms not in the list keep their 9.
    helper().updateFormasPagamentoOrdem({7, 3, 5, 999});
    // Sorted by id, so position n of the result is form n+1 in a table filled from empty.
    const DbRows ordem = db->query("SELECT id, ordem_exibicao FROM formas_pagamento ORDER BY id");
    QList<qint64> obtida;
    for (const DbRow &r : ordem)
        obtida << r.value("ordem_exibicao").toLongLong();
    EXPECT_EQ(obtida, QList<qint64>({9, 9, 1, 9, 2, 9, 0, 9}));
    EXPECT_EQ(helper().getMaxOrdemFormaPagamento(), 9);
    EXPECT_EQ(helper().getMaxOrdemCondicaoPagamento(), -1);
}

// Equal display orders are settled by name: "Alfa" comes before "beta" although it was inserted
// later.
TEST_F(DatabaseGeralTest, PriceTablesListInDisplayOrderAndFindByTrimmedCode) {
    row("tabelas_preco", {{"nome", "beta"}, {"codigo", "AT"}, {"ordem_exibicao", 1}});
    // Codes equal once trimmed can't coexist (ux_tabelas_preco_codigo), so the stored leading
    // space is shown on another code.
    row("tabelas_preco", {{"nome", "Alfa"}, {"codigo", " BT"}, {"ordem_exibicao", 1}});
    row("tabelas_preco", {{"nome", "Zeta"}, {"ordem_exibicao", 0}});
    EXPECT_EQ(names(helper().getAllTabelasPreco(), &TabelaPreco::nome),
              QStringList({"Zeta", "Alfa", "beta"}));
    // Blanks are trimmed from the code asked for, not from the stored one: "  AT  " finds "AT",
    // while "BT" below does not find " BT".
    EXPECT_EQ(helper().getTabelaPrecoByCodigo("  AT  ")->nome, "beta");
    // A blank code matches nothing, not even "Zeta", which has no code.
    EXPECT_FALSE(helper().getTabelaPrecoByCodigo("   ").has_value());
    EXPECT_FALSE(helper().getTabelaPrecoByCodigo("at").has_value());
    EXPECT_FALSE(helper().getTabelaPrecoByCodigo("BT").has_value());
}

TEST_F(DatabaseGeralTest, AddressAndPhoneTypesOfABranch) {
    // Builds a distinct ERP id from type and branch, for example 31 for type 3 in branch 1 and 12
    // for type 1 in branch 2.
    const auto tipo = [&](int codTipo, int filial, const QString &descricao, QVariant situacao) {
        return row("tipos_endereco", {{"id_tipo_end", codTipo * 10 + filial},
                                      {"cod_filial", filial},
                                      {"cod_tipo_end", codTipo},
                                      {"desc_endereco", descricao},
                                      {"situacao", situacao}});
    };
    // A NULL situacao counts as active for address types, unlike for cities. It is inserted first
    // yet listed last, because the list does not follow insertion order.
    tipo(3, 1, "Comercial", QVariant());
    tipo(1, 1, "PADRAO", "A");
    tipo(2, 1, "Padrão", "A");
    tipo(4, 1, "PADRÃO", "I");
    tipo(1, 2, "PADRÃO", "A");
    EXPECT_EQ(names(helper().getAllTiposEndereco(1), &TipoEndereco::descEndereco),
              QStringList({"PADRAO", "Padrão", "Comercial"}));
    // Without a branch, the types of both branches are listed, less the one with situacao "I".
    EXPECT_EQ(helper().getAllTiposEndereco().size(), 4);

    struct Case {
        qint64 filial;
        std::optional<qint64> expectedCodTipo;
    };
    // In branch 1, "PADRAO" and "Padrão" are passed over for the exact "PADRÃO" of type 4,
    // although that one is inactive. Branch 3 has no types, so it has no default.
    const Case cases[] = {{1, 4}, {2, 1}, {3, std::nullopt}}; // exact text, whatever its situacao
    for (const Case &c : cases) {
        const auto padrao = helper().getTipoEnderecoPadrao(c.filial);
        EXPECT_EQ(padrao ? std::optional(padrao->codTipoEnd) : std::nullopt, c.expectedCodTipo) << c.filial;
    }

    TipoTelefone telefone{.idTipoTelefone = 1, .codFilial = 1, .codTipTel = 2, .nomTipTel = "Celular"};
    telefone.id = helper().insertTipoTelefone(telefone);
    telefone.sglTipTel = "CEL";
    EXPECT_EQ(helper().updateTipoTelefone(telefone), 1);
    EXPECT_EQ(helper().getAllTiposTelefone(1).first().sglTipTel, "CEL");
}

// These updates go by the local id alone. The address type is stored with the same ERP keys, yet
// updating it without that id is an error, whereas a city can be found by its other keys.
TEST_F(DatabaseGeralTest, TypeWithoutLocalIdCannotBeUpdated) {
    const TipoEndereco endereco{.idTipoEnd = 1, .codFilial = 1, .codTipoEnd = 1, .descEndereco = "X"};
    const TipoTelefone telefone{.idTipoTelefone = 1, .codFilial = 1, .codTipTel = 1, .nomTipTel = "X"};
    helper().insertTipoEndereco(endereco);
    struct Case {
        std::function<void()> update;
        std::string message;
    };
    const Case cases[] = {
        {[&] { helper().updateTipoEndereco(endereco); }, "Não é possível atualizar tipo de endereço sem ID"},
        {[&] { helper().updateTipoTelefone(telefone); }, "Não é possível atualizar tipo de telefone sem ID"},
    };
    for (const Case &c : cases) {
        try {
            c.update();
            // Records the failure without leaving the test, so the second case still runs.
            ADD_FAILURE() << "no error for: " << c.message;
        } catch (const std::exception &e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// The duplicate rules written out plainly, row against row, to check the list queries on
// many mixed rows: SQLite's trim (blanks only), upper and NOCASE (ASCII only).
struct Linha {
    qint64 id;
    // Holds id_forma or id_condicao, depending on the table read.
    std::optional<qint64> idErp;
    QString codigo; // trimmed, NULL as empty
    std::optional<qint64> filial;
    QString tenant; // NULL as empty
    // Kept as stored; trimming and upper-casing happen when two rows are compared.
    QString descricao;
    qint64 parcelas;
    qint64 ordem;
};

// Changes a to z and nothing else: "Cartão" becomes "CARTãO", which differs from "CARTÃO", so the
// two stay separate as they do in SQLite. QString::toUpper would merge them and give wrong
// expectations.
QString asciiUpper(const QString &text) {
    QString result = text;
    for (QChar &c : result)
        if (c >= 'a' && c <= 'z')
            c = QChar(c.unicode() - 32);
    return result;
}

// QString::trimmed would also take off tabs and line breaks, which SQLite's trim leaves in place.
QString trimBlanks(QString text) {
    while (text.startsWith(' '))
        text.remove(0, 1);
    while (text.endsWith(' '))
        text.chop(1);
    return text;
}

// Reads the rows back from the table rather than keeping the generated ones, since inserts that
// hit a unique index are skipped. The third argument is the name of the ERP id column.
QList<Linha> lerLinhas(Database &db, const QString &table, const QString &idErp) {
    QList<Linha> linhas;
    for (const DbRow &r : db.query(QStringLiteral("SELECT * FROM %1").arg(table))) {
        const QVariant erp = r.value(idErp);
        const QVariant filial = r.value("cod_filial");
        const QVariant parcelas = r.value("parcelas");
        linhas.append(
            {r.value("id").toLongLong(), erp.isNull() ? std::nullopt : std::optional(erp.toLongLong()),
             trimBlanks(r.value("codigo").toString()),
             filial.isNull() ? std::nullopt : std::optional(filial.toLongLong()),
             r.value("tenant_cnpj").toString(), r.value("descricao").toString(),
             parcelas.isNull() ? 1 : parcelas.toLongLong(), r.value("ordem_exibicao").toLongLong()});
    }
    return linhas;
}

// Gives the ids that a list should contain. A row stays if no row paired with it has a smaller
// key. Pairs are not followed further: if B loses to A by description and C shares its ERP id with
// B alone, C still loses to B whenever B has the smaller key, even though B itself is not listed.
QList<qint64> esperado(const QList<Linha> &linhas, const std::optional<QString> &tenant,
                       std::optional<qint64> filial, bool condicoes) {
    QList<qint64> ids;
    for (const Linha &r : linhas) {
        // A row without branch passes any branch filter. The tenant must be equal, so rows with no
        // tenant drop out once one is given.
        if ((tenant && r.tenant != *tenant) || (filial && r.filial && *r.filial != *filial))
            continue;
        // A pair has the same tenant and branch, so a row that beats a visible one would pass the
        // filter too. NULL and empty tenants are equal here, and a missing branch equals only
        // another missing branch.
        const auto mesmoGrupo = [&](const Linha &p) { return p.tenant == r.tenant && p.filial == r.filial; };
        const auto mesmaDescricao = [&](const Linha &p) {
            return asciiUpper(trimBlanks(p.descricao)) == asciiUpper(trimBlanks(r.descricao));
        };
        // Tells whether p competes with r. For forms this depends on the direction: a row without
        // ERP id or code can lose to one with an ERP id and the same description, but not the
        // reverse, as a row with an ERP id is compared by that id alone.
        const auto par = [&](const Linha &p) {
            if (!mesmoGrupo(p))
                return false;
            if (condicoes)
                return (mesmaDescricao(p) && p.parcelas == r.parcelas) || (r.idErp && p.idErp == r.idErp) ||
                       (!r.codigo.isEmpty() && p.codigo == r.codigo);
            // For forms the first key that r has decides, and the later ones are not looked at.
            if (r.idErp)
                return p.idErp == r.idErp;
            if (!r.codigo.isEmpty())
                return p.codigo == r.codigo;
            return p.codigo.isEmpty() && mesmaDescricao(p);
        };
        // Smaller wins. False sorts before true, so having an ERP id or a code comes first: at
        // order 3, "BOLETO" with an ERP id beats "Boleto" without one despite its higher id. For
        // forms the constants leave order and id to decide, while giving both branches the same
        // tuple type.
        const auto chave = [&](const Linha &p) {
            return condicoes ? std::tuple(p.ordem, !p.idErp, p.codigo.isEmpty(), p.id)
                             : std::tuple(p.ordem, false, false, p.id);
        };
        // Starting from the row itself means that a row without pairs stays. The id ends each key,
        // so two different rows do not tie.
        const Linha *primeiro = &r;
        for (const Linha &p : linhas)
            if (par(p) && chave(p) < chave(*primeiro))
                primeiro = &p;
        if (primeiro->id == r.id)
            ids << r.id;
    }
    // Sorted by id because only the choice of rows is compared, not their display order.
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST_F(DatabaseGeralTest, DuplicateGroupingMatchesThePlainRulesOnMixedRows) {
    // A fixed seed gives the same rows on each run, so a failure can be repeated.
    std::mt19937 random(20240305);
    const auto pick = [&](const QVariantList &values) { return values.at(int(random() % values.size())); };
    // Rows with a NULL or empty tenant escape the partial unique index, so many duplicates remain
    // for the queries to sort out.
    const QVariantList tenants = {QVariant(), "", kTenant, "99"};
    const QVariantList filiais = {QVariant(), 1, 2};
    // NULL is listed twice so that about two rows in five have no ERP id and fall through to the
    // code and description rules.
    const QVariantList ids = {QVariant(), QVariant(), 1, 2, 3};
    // Trimmed, these six are just three values: empty, "A" and "B".
    const QVariantList codigos = {QVariant(), "", " ", "A", " A", "B"};
    // Mixes case, outer blanks, an inner blank that must not be removed, and accented letters that
    // must not be folded.
    const QVariantList descricoes = {"Boleto", " boleto", "BOLETO ", "Pix",
                                     "pix",    "Cartão",  "CARTÃO",  "b oleto"};
    const QVariantList parcelas = {QVariant(), 1, 2};
    // One transaction for 600 inserts; SQLite would otherwise commit each of them on its own,
    // which is much slower.
    db->transaction([&] {
        for (int i = 0; i < 300; ++i) {
            QVariantMap values = {{"tenant_cnpj", pick(tenants)},      {"cod_filial", pick(filiais)},
                                  {"codigo", pick(codigos)},           {"descricao", pick(descricoes)},
                                  {"ordem_exibicao", pick({0, 1, 2})}, {"data_criacao", kCriacao}};
            // Copied before id_condicao and parcelas are added to the shared map, so that the
            // insert into formas_pagamento does not receive them.
            QVariantMap forma = values;
            forma.insert("id_forma", pick(ids));
            // Random rows will repeat a tenant, branch and ERP id; Ignore skips those instead of
            // aborting the transaction.
            db->insertRow("formas_pagamento", forma, ConflictAlgorithm::Ignore);
            values.insert("id_condicao", pick(ids));
            values.insert("parcelas", pick(parcelas));
            db->insertRow("condicoes_pagamento", values, ConflictAlgorithm::Ignore);
        }
    });
    const QList<Linha> formas = lerLinhas(*db, "formas_pagamento", "id_forma");
    const QList<Linha> condicoes = lerLinhas(*db, "condicoes_pagamento", "id_condicao");
    // Guards against a hollow pass: if most inserts were skipped, the comparison would run over
    // too few rows to say anything.
    ASSERT_GT(formas.size(), 100);
    ASSERT_GT(condicoes.size(), 100);

    const auto sortedIds = [](const auto &models) {
        QList<qint64> result;
        for (const auto &m : models)
            result << *m.id;
        std::sort(result.begin(), result.end());
        return result;
    };
    for (const std::optional<QString> &tenant : {std::optional<QString>(), std::optional<QString>(kTenant)})
        for (const std::optional<qint64> filial : {std::optional<qint64>(), std::optional<qint64>(1)}) {
            const std::string where =
                tenant.value_or("none").toStdString() + " / " + std::to_string(filial.value_or(-1));
            // Branch and tenant go in directly, past the facade, so no configuration row is
            // needed; an empty tenant means the rows of all tenants.
            const auto listaFormas = DatabaseGeral::getAllFormasPagamento(*db, filial, tenant);
            EXPECT_EQ(sortedIds(listaFormas), esperado(formas, tenant, filial, false)) << where;
            const auto listaCondicoes = DatabaseGeral::getAllCondicoesPagamento(*db, filial, tenant);
            EXPECT_EQ(sortedIds(listaCondicoes), esperado(condicoes, tenant, filial, true)) << where;
            // Comparing sorted ids says nothing about the order of the list, so that is checked
            // here, pair by pair, for the payment forms.
            for (qsizetype i = 1; i < listaFormas.size(); ++i)
                EXPECT_LE(listaFormas[i - 1].ordemExibicao, listaFormas[i].ordemExibicao);
        }
}

} // namespace
