/*
 * Exercises the provider that holds the logged-in user, the chosen seller and the chosen store,
 * using the local database, an in-memory preference store and a manual clock. The tests log users
 * in and out, set or load selections, and then compare what the provider returns, which id is
 * stored under the preference key, and how many change notifications were given. That key is
 * scoped by the tenant row in the database and by the login, so a test that needs the tenant in
 * its keys writes that row first. Database rows are reset before each test, because the helper is
 * one shared instance.
 */
#include "providers/AppStateProvider.h"

#include "database/DatabaseHelper.h"
#include "platform/Clock.h"
#include "platform/InMemoryPreferenceStore.h"

#include <gtest/gtest.h>

namespace {

// Digits only, since this is the form that ends up in the preference keys. A key for this tenant
// and login ana ends in .12345678000190.ana.
const QString kTenant = QStringLiteral("12345678000190");
const QString kVendedorKey = QString::fromLatin1(AppStateProvider::kVendedorKey);
const QString kLojaKey = QString::fromLatin1(AppStateProvider::kLojaKey);
// Creation time of the rows the tests insert. It differs from the fixture clock, which starts in
// 2025, so a row created by the provider can be told apart from these.
const QDateTime kCriacao(QDate(2024, 3, 5), QTime(14, 7, 9));

class AppStateProviderTest : public testing::Test {
protected:
    void SetUp() override {
        helper().resetLocalDatabase();
        db = helper().database();
        // The counter grows by one for each signal. The lambda runs inside the emitting call, so
        // the count is complete when an operation returns.
        QObject::connect(&state, &AppStateProvider::changed, [this] { ++notifications; });
    }

    static DatabaseHelper &helper() { return DatabaseHelper::instance(); }

    // Replaces the tenant instead of adding one: the old rows go first, so exactly one row is left
    // to take the scope from.
    void setTenant(const QString &cnpj) {
        db->execute("DELETE FROM config_postgres");
        helper().insertConfigPostgres({.host = "erp", .port = 443, .cnpj = cnpj, .dataCriacao = kCriacao});
    }
    // Inserts a store and returns it with its new id, ready to compare with a selection. The code
    // is the last character of the name, so "Loja 1" gets "1".
    Loja loja(const QString &nome, const std::optional<QString> &tenant = kTenant) {
        Loja l{.nome = nome, .codigo = nome.right(1), .tenantCnpj = tenant, .dataCriacao = kCriacao};
        l.id = helper().insertLoja(l);
        return l;
    }
    // Inserts a seller and returns it with its new id. Person id and code may each be absent,
    // since the lookup tests depend on which of the two is there.
    Vendedor vendedor(const QString &nome, std::optional<qint64> idPessoa, std::optional<QString> codigo) {
        Vendedor v{.idPessoa = idPessoa, .nome = nome, .codigo = codigo, .dataCriacao = kCriacao};
        v.id = helper().insertVendedor(v);
        return v;
    }
    // Builds a user without writing a row. The person id decides whether a login looks for a
    // seller at all.
    static Usuario usuario(const QString &login, const QString &nome, std::optional<qint64> idPessoa) {
        return {.nome = nome,
                .usuario = login,
                .senhaHash = "x",
                .idPessoa = idPessoa,
                .dataCriacao = kCriacao,
                .ativo = true};
    }
    int count(const QString &table) { return db->scalar("SELECT COUNT(*) FROM " + table).toInt(); }
    std::optional<qint64> pref(const QString &key) const { return preferences.getInt(key); }
    // Runs one operation and tells how many notifications it gave.
    int notified(const std::function<void()> &operation) {
        // Reset here, so signals from the test's preparation do not count towards the operation.
        notifications = 0;
        operation();
        return notifications;
    }

    std::shared_ptr<Database> db;
    InMemoryPreferenceStore preferences;
    ManualClock clock{QDateTime(QDate(2025, 1, 2), QTime(10, 0))};
    // Declared after the preferences and the clock because it is built from them and goes on using
    // them: later calls such as setFailWrites and advanceSecs change what it sees.
    AppStateProvider state{preferences, helper(), clock};
    int notifications = 0;
};

// Saves and clears a store under different combinations of tenant and login. "12.345.678/0001-90"
// with " JSilva " must give .12345678000190.jsilva, while an absent tenant or a blank login adds
// no part and no stray dot.
TEST_F(AppStateProviderTest, KeysAreScopedByTenantDigitsAndTrimmedLowerCaseLogin) {
    // No cnpj means no tenant row, and no login means nobody is logged in.
    struct Case {
        std::optional<QString> cnpj;
        std::optional<QString> login;
        QString expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, "loja_selecionada_id"},
        {"12.345.678/0001-90", " JSilva ", "loja_selecionada_id.12345678000190.jsilva"},
        {std::nullopt, " JSilva ", "loja_selecionada_id.jsilva"},
        {"12.345.678/0001-90", std::nullopt, "loja_selecionada_id.12345678000190"},
        {"12.345.678/0001-90", "   ", "loja_selecionada_id.12345678000190"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // Removes the previous case's tenant, which would otherwise still scope the keys of a case
        // without one.
        db->execute("DELETE FROM config_postgres");
        if (c.cnpj)
            setTenant(*c.cnpj);
        state.setUsuarioLogado(c.login ? std::optional(usuario(*c.login, "Nome", std::nullopt))
                                       : std::nullopt);
        // An unscoped value is planted so that a scoped save has something to drop.
        preferences.setInt(kLojaKey, 99);
        // In the first case the expected key is the bare key itself, so this takes the 99 away
        // again and the 7 checked below can only come from the save.
        preferences.remove(c.expected);

        EXPECT_EQ(notified([&] { state.setLoja(Loja{.id = 7, .nome = "Centro"}); }), 1);
        EXPECT_EQ(pref(c.expected), 7);
        if (c.expected != kLojaKey) {
            EXPECT_EQ(pref(kLojaKey), std::nullopt) << "a scoped save drops the bare key";
        }

        // Setting no store must remove the stored id too, not merely the selection in memory.
        EXPECT_EQ(notified([&] { state.setLoja(std::nullopt); }), 1);
        EXPECT_EQ(pref(c.expected), std::nullopt);
        EXPECT_EQ(pref(kLojaKey), std::nullopt);
    }
}

// Automatic selection counts the stores of the current tenant, not the rows of the table. It is
// also saved like a choice made by the user.
TEST_F(AppStateProviderTest, OnlyTheTenantsSingleStoreIsSelectedAutomatically) {
    setTenant(kTenant);
    // With this row the table holds two stores but the tenant still has one, so the selection must
    // filter by tenant first.
    loja("Outra empresa", QString("99999999000199"));
    const Loja unica = loja("Loja 1");
    EXPECT_EQ(notified([&] { state.carregarVendedorELoja(); }), 1);
    ASSERT_TRUE(state.loja());
    EXPECT_EQ(state.loja()->id, unica.id);
    // Nobody is logged in, so the key ends with the tenant.
    EXPECT_EQ(pref(kLojaKey + "." + kTenant), unica.id);

    loja("Loja 2");
    // Without this the new provider would find the id of the first store and restore it, and the
    // two-store rule would not be reached.
    preferences.remove(kLojaKey + "." + kTenant);
    AppStateProvider fresh{preferences, helper(), clock};
    fresh.carregarVendedorELoja();
    EXPECT_FALSE(fresh.loja()) << "two stores: the user chooses";
}

// A stored id is just a hint: on load the row must exist and still fit the tenant and the user,
// otherwise both the selection and the stored id go.
TEST_F(AppStateProviderTest, StoredIdsOfGoneRowsOtherTenantsOrOtherPeopleAreDropped) {
    setTenant(kTenant);
    const Loja estrangeira = loja("Outra", QString("99999999000199"));
    // Two stores of the tenant keep the automatic selection out, so the dropped store leaves
    // nothing selected.
    loja("A");
    loja("B");
    const Vendedor alheio = vendedor("Alheio", 555, "555");
    const QString chaveLoja = kLojaKey + "." + kTenant + ".ana";
    const QString chaveVendedor = kVendedorKey + "." + kTenant + ".ana";

    // No user yet: a seller that no longer exists is forgotten.
    state.setUsuarioLogado(usuario("ana", "Ana", std::nullopt));
    // No seller row has this id.
    preferences.setInt(chaveVendedor, 4242);
    preferences.setInt(chaveLoja, *estrangeira.id);
    // Both stored ids are dropped in this one load, yet it notifies once.
    EXPECT_EQ(notified([&] { state.carregarVendedorELoja(); }), 1);
    EXPECT_FALSE(state.vendedor());
    EXPECT_FALSE(state.loja()) << "the store belongs to another tenant";
    EXPECT_EQ(pref(chaveVendedor), std::nullopt);
    EXPECT_EQ(pref(chaveLoja), std::nullopt);

    // Another person's seller is not restored; the user's own seller is looked up instead.
    const Vendedor proprio = vendedor("Ana", 123, "123");
    state.setUsuarioLogado(usuario("ana", "Ana", 123));
    // Written after the login, because the login already looks up the user's own seller and would
    // overwrite this id. The load then meets a seller of person 555 while the user is person 123.
    preferences.setInt(chaveVendedor, *alheio.id);
    state.carregarVendedorELoja();
    ASSERT_TRUE(state.vendedor());
    EXPECT_EQ(state.vendedor()->id, proprio.id);
    EXPECT_EQ(pref(chaveVendedor), proprio.id);
}

// For staff the person id is ignored: neither login nor load finds, restores or creates a seller.
// Only an explicit setVendedor selects one, and then the owner does not matter.
TEST_F(AppStateProviderTest, StaffHasNoOwnSellerAndMayChooseAny) {
    setTenant(kTenant);
    const Vendedor qualquer = vendedor("Qualquer", 777, "777");
    const QString chave = kVendedorKey + "." + kTenant + ".suporte";
    // Both the bare and the scoped key hold an id, to show that the login clears the two of them.
    preferences.setInt(kVendedorKey, 1);
    preferences.setInt(chave, *qualquer.id);

    EXPECT_EQ(notified([&] { state.setUsuarioLogado(usuario("suporte", "Suporte", 123), true); }), 1);
    EXPECT_TRUE(state.isStaff());
    EXPECT_FALSE(state.vendedor());
    EXPECT_EQ(pref(chave), std::nullopt);
    EXPECT_EQ(pref(kVendedorKey), std::nullopt);
    EXPECT_EQ(count("vendedores"), 1) << "no seller is created for staff";

    // The login removed this id, so it is put back to show that a load by itself drops it for
    // staff as well.
    preferences.setInt(chave, *qualquer.id);
    state.carregarVendedorELoja();
    EXPECT_FALSE(state.vendedor());
    EXPECT_EQ(pref(chave), std::nullopt);

    EXPECT_EQ(notified([&] { state.setVendedor(qualquer); }), 1);
    EXPECT_EQ(state.vendedor()->id, qualquer.id) << "staff takes another person's seller";
    EXPECT_EQ(pref(chave), qualquer.id);
}

// A login given without the flag keeps the current value if the login is the same and falls back
// to false if it differs. Logging out clears it in either case.
TEST_F(AppStateProviderTest, StaffFlagFollowsTheLogin) {
    state.setUsuarioLogado(usuario("ana", "Ana", std::nullopt), true);
    // Only the display name changes here; the login, which is what is compared, stays ana.
    state.setUsuarioLogado(usuario("ana", "Ana Maria", std::nullopt));
    EXPECT_TRUE(state.isStaff()) << "same login, no flag: unchanged";
    state.setUsuarioLogado(usuario("bia", "Bia", std::nullopt));
    EXPECT_FALSE(state.isStaff()) << "another login, no flag: false";
    state.setUsuarioLogado(usuario("bia", "Bia", std::nullopt), true);
    state.setUsuarioLogado(std::nullopt);
    EXPECT_FALSE(state.isStaff());
}

// Ownership is decided by person id, or by the trimmed code when the seller has no person id: "
// 123 " belongs to person 123.
TEST_F(AppStateProviderTest, NonStaffSetVendedorTakesOnlyTheUsersOwnSeller) {
    const Vendedor proprioPorCodigo = vendedor("Ana", std::nullopt, " 123 ");
    const Vendedor alheio = vendedor("Outro", 555, "555");
    state.setUsuarioLogado(usuario("ana", "Ana", 123));
    // There is no tenant row in this test, so only the login scopes the key.
    const QString chave = kVendedorKey + ".ana";

    // A refusal is not a no-op. The login had already found the user's own seller by its code, and
    // offering another person's seller clears that selection and its stored id, with one
    // notification.
    EXPECT_EQ(notified([&] { state.setVendedor(alheio); }), 1);
    EXPECT_FALSE(state.vendedor());
    EXPECT_EQ(pref(chave), std::nullopt);

    Vendedor semPessoa = proprioPorCodigo;
    // The copy must have no person id, so that the code is the only thing left to match. The login
    // has filled in the id on the database row, not on this copy.
    semPessoa.idPessoa.reset();
    state.setVendedor(semPessoa);
    ASSERT_TRUE(state.vendedor()) << "a seller without person id belongs by its code";
    EXPECT_EQ(pref(chave), proprioPorCodigo.id);
}

// One starting state of the seller table and the result expected from logging in as person 123.
struct LookupCase {
    const char *name;
    QString userName;
    // The seller rows present before the lookup: name, id_pessoa, codigo.
    QList<std::tuple<QString, std::optional<qint64>, std::optional<QString>>> sellers;
    int expectedRow; // index of the chosen seller in `sellers`, or -1 for a new row
    QString expectedName;
    // Whether the found row is written back because its name or person id had to be corrected.
    bool expectUpdate;
};

// Logs in person 123 against different seller rows. The person id is matched first, then the
// trimmed code, provided that the row is not another person's; if neither fits, a seller is
// created. A found seller takes over the user's name only when it is a usable name that differs by
// more than case: "joao silva" leaves "JOAO SILVA" alone, but "João Silva" replaces it.
TEST_F(AppStateProviderTest, SellerLookupFindsCreatesOrCorrectsTheSeller) {
    const LookupCase cases[] = {
        {"by person id", "Ana", {{"ana", 123, "9"}}, 0, "ana", false},
        {"by trimmed code, person id filled in", "Ana", {{"Ana", std::nullopt, " 123 "}}, 0, "Ana", true},
        {"case alone is no rename", "joao silva", {{"JOAO SILVA", 123, "123"}}, 0, "JOAO SILVA", false},
        {"accents count", "João Silva", {{"JOAO SILVA", 123, "123"}}, 0, "João Silva", true},
        {"no valid user name keeps the seller's", "a@b.c", {{"Ana", 123, "123"}}, 0, "Ana", false},
        {"another person's code is left alone", "Ana", {{"Alheio", 555, "123"}}, -1, "Ana", false},
        {"nothing matches", "Ana", {{"Zeca", std::nullopt, "77"}}, -1, "Ana", false},
    };
    for (const LookupCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The same login comes back in each case, so the seller found for the previous one must
        // not be there to be found again.
        db->execute("DELETE FROM vendedores");
        QList<Vendedor> rows;
        for (const auto &[nome, pessoa, codigo] : c.sellers)
            rows << vendedor(nome, pessoa, codigo);
        // Gives each case its own time, so the creation time of a new seller can only come from
        // this login.
        clock.advanceSecs(60);

        EXPECT_EQ(notified([&] { state.setUsuarioLogado(usuario("ana", c.userName, 123)); }), 1);
        ASSERT_TRUE(state.vendedor());
        const Vendedor chosen = *state.vendedor();
        EXPECT_EQ(chosen.idPessoa, 123);
        EXPECT_EQ(chosen.nome, c.expectedName);
        // Read back from the database, because a correction must reach the row as well as the copy
        // held in memory.
        const Vendedor stored = *helper().getVendedor(*chosen.id);
        EXPECT_EQ(stored.nome, c.expectedName);
        EXPECT_EQ(stored.idPessoa, 123);
        EXPECT_EQ(pref(kVendedorKey + ".ana"), chosen.id);
        if (c.expectedRow >= 0) {
            EXPECT_EQ(chosen.id, rows[c.expectedRow].id);
            // The inserted rows have no synchronisation time, so a value here shows that the
            // provider wrote the row, and its absence that it left the row alone.
            EXPECT_EQ(stored.ultimaSincronizacao.has_value(), c.expectUpdate);
            // The code is trimmed only for comparing: " 123 " stays stored with its spaces.
            EXPECT_EQ(stored.codigo, rows[c.expectedRow].codigo) << "the code is kept";
        } else {
            EXPECT_EQ(count("vendedores"), rows.size() + 1);
            // A new seller gets the person id, written as text, for its code.
            EXPECT_EQ(stored.codigo, "123");
            EXPECT_EQ(stored.dataCriacao, clock.now());
        }
        // Matters most for the row of person 555 with code 123: the code matches but the row must
        // be neither taken over nor renamed.
        for (const Vendedor &before : rows)
            if (before.id != chosen.id) {
                const Vendedor after = *helper().getVendedor(*before.id);
                EXPECT_EQ(after.nome, before.nome) << "other rows are untouched";
                EXPECT_EQ(after.idPessoa, before.idPessoa);
            }
    }
}

// Name sources for a new seller: the local user row, then the name given at login, then the login
// itself, skipping blank texts. Since a usable given name also renames a seller just found or
// created, it is the one left stored when both exist.
TEST_F(AppStateProviderTest, NewSellerTakesTheLocalUsersNameThenTheGivenOne) {
    struct Case {
        QString localName; // empty: no active local row with that login
        QString givenName;
        QString storedAfter;
    };
    const Case cases[] = {
        {"Ana Local", "", "Ana Local"},
        {"Ana Local", "Ana Dada", "Ana Dada"}, // created with the local name, renamed at once
        {"  ", " Ana Dada ", "Ana Dada"},
        {"", "  ", "ana"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.storedAfter.toStdString());
        db->execute("DELETE FROM vendedores");
        // Otherwise a local user from an earlier case would still supply a name to the case that
        // expects none.
        db->execute("DELETE FROM usuarios");
        if (!c.localName.isEmpty())
            helper().insertUsuario(usuario("ana", c.localName, 123));
        // In the last case there is no local row and the given name is blank, so the login ana
        // becomes the name.
        state.setUsuarioLogado(usuario("ana", c.givenName, 123));
        ASSERT_TRUE(state.vendedor());
        EXPECT_EQ(helper().getVendedor(*state.vendedor()->id)->nome, c.storedAfter);
    }
}

// Without a person id there is nothing to match by. The seller with the same name is not taken,
// and ids stored under the bare and the scoped key are both cleared.
TEST_F(AppStateProviderTest, UserWithoutPersonIdHasNoSeller) {
    vendedor("Ana", 123, "123");
    preferences.setInt(kVendedorKey, 1);
    preferences.setInt(kVendedorKey + ".ana", 1);
    state.setUsuarioLogado(usuario("ana", "Ana", std::nullopt));
    EXPECT_FALSE(state.vendedor());
    EXPECT_EQ(pref(kVendedorKey), std::nullopt);
    EXPECT_EQ(pref(kVendedorKey + ".ana"), std::nullopt);
}

// Logging out empties the user, the seller and the staff flag in memory only. The store stays
// selected and both ids stay stored under the user's scoped keys.
TEST_F(AppStateProviderTest, LogoutKeepsTheStoreAndTheStoredIds) {
    setTenant(kTenant);
    const Loja unica = loja("Loja 1");
    state.setUsuarioLogado(usuario("ana", "Ana", 123));
    state.carregarVendedorELoja();
    // Copied before the logout, which leaves no seller to ask.
    const auto vendedorId = state.vendedor()->id;
    const QString escopo = "." + kTenant + ".ana";

    EXPECT_EQ(notified([&] { state.setUsuarioLogado(std::nullopt); }), 1);
    EXPECT_FALSE(state.usuario());
    EXPECT_FALSE(state.vendedor());
    EXPECT_FALSE(state.isStaff());
    EXPECT_EQ(state.loja()->id, unica.id);
    EXPECT_EQ(pref(kVendedorKey + escopo), vendedorId);
    EXPECT_EQ(pref(kLojaKey + escopo), unica.id);
}

TEST_F(AppStateProviderTest, DisplayNameSkipsBlankAndEmailTexts) {
    struct Case {
        std::optional<QString> seller, userName, login;
        QString expected;
    };
    const Case cases[] = {
        {" Vendedor ", "Usuário", "login", "Vendedor"},
        {"a@b.c", "  Usuário ", "login", "Usuário"},
        {std::nullopt, " ", "login", "login"},
        {"v@x.com", " ", "ana@x.com", "Nao identificado"},
        {std::nullopt, std::nullopt, std::nullopt, "Nao identificado"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // A new provider for each case, so a seller or user from the case before cannot supply the
        // name.
        AppStateProvider fresh{preferences, helper(), clock};
        // Logged in as staff, because a user without a person id could not otherwise take the
        // seller set below.
        if (c.login)
            fresh.setUsuarioLogado(usuario(*c.login, c.userName.value_or(""), std::nullopt), true);
        if (c.seller)
            fresh.setVendedor(Vendedor{.id = 1, .nome = *c.seller});
        EXPECT_EQ(fresh.nomeVendedorExibicao(), c.expected);
    }
}

// Failing preferences or queries do not reach the caller. What differs is the state left behind: a
// failed save keeps the new selection, a failed seller lookup clears the seller, and a failed load
// changes nothing.
TEST_F(AppStateProviderTest, FailuresAreSwallowedAsTheSaveAndLoadRoutinesDo) {
    setTenant(kTenant);
    const Loja unica = loja("Loja 1");

    preferences.setFailWrites(true);
    EXPECT_EQ(notified([&] { state.setLoja(unica); }), 1) << "a failed save still notifies";
    EXPECT_EQ(state.loja()->id, unica.id);
    EXPECT_EQ(notified([&] { state.setUsuarioLogado(usuario("ana", "Ana", 123)); }), 1);
    EXPECT_TRUE(state.vendedor()) << "the seller stands although it could not be remembered";
    preferences.setFailWrites(false);

    // Makes the seller queries fail. The same user then logs in again, and the seller still held
    // from the first login must not survive.
    db->execute("DROP TABLE vendedores");
    EXPECT_EQ(notified([&] { state.setUsuarioLogado(usuario("ana", "Ana", 123)); }), 1);
    EXPECT_FALSE(state.vendedor()) << "a failed lookup leaves no seller";

    // The load needs the tenant from this table, so it fails before it can replace the store.
    db->execute("DROP TABLE config_postgres");
    EXPECT_EQ(notified([&] { state.carregarVendedorELoja(); }), 0) << "a failed load notifies nothing";
    EXPECT_EQ(state.loja()->id, unica.id);
}

// Runs a caller's action and forgets the selections only if it succeeds; an exception passes
// through with everything intact.
TEST_F(AppStateProviderTest, ClearingAfterAResetForgetsTheTenantScopedSelections) {
    setTenant(kTenant);
    loja("Loja 1");
    state.setUsuarioLogado(usuario("ana", "Ana", 123));
    state.carregarVendedorELoja();
    const QString escopo = "." + kTenant + ".ana";
    ASSERT_TRUE(pref(kLojaKey + escopo));

    EXPECT_THROW(state.limparSelecoesApos([] { throw std::runtime_error("disco"); }), std::runtime_error);
    EXPECT_TRUE(state.loja()) << "nothing is forgotten when the action fails";
    EXPECT_TRUE(pref(kLojaKey + escopo));

    // The action empties the tenant table too. Keys worked out only afterwards would lack the
    // tenant and miss the stored ids, so the scope from before the action has to count.
    EXPECT_EQ(notified([&] { state.limparSelecoesApos([] { helper().resetLocalDatabase(); }); }), 1);
    EXPECT_FALSE(state.loja());
    EXPECT_FALSE(state.vendedor());
    EXPECT_TRUE(state.usuario()) << "the user stays logged in";
    EXPECT_EQ(pref(kLojaKey + escopo), std::nullopt);
    EXPECT_EQ(pref(kVendedorKey + escopo), std::nullopt);
}

} // namespace
