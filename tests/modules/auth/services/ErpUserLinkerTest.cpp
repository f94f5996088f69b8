/*
 * Checks how a signed-in platform session becomes a local user row, and whether that user may then
 * work, against a fake ERP server and the local database. garantirUsuarioLocal looks the user up
 * in the ERP and returns the stored row; validarUsuarioOperacional takes that row with the app
 * state and throws an ApiException to refuse. For a seller the row must first be set as the
 * logged-in user, or the seller check fails. Staff sessions take another path, which copies the
 * platform's stores and picks the current one. The database is a singleton, so the fixture resets
 * it before a test.
 */
#include "modules/auth/services/ErpUserLinker.h"

#include "core/network/ApiException.h"
#include "database/DatabaseHelper.h"
#include "providers/AppStateProvider.h"
#include "services/UsuarioPermissaoService.h"
#include "support/erp/ErpClientRig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// A literal that does not parse to an object marks the test as failed and prints the text, but the
// test goes on with an empty object, because EXPECT does not stop it.
QJsonObject obj(const char *json) {
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    EXPECT_TRUE(doc.isObject()) << json;
    return doc.object();
}

// Turns a refusal into a string, so that tables can compare success and failure in the same way: a
// call that returns normally gives the sentinel "no ApiException". Exceptions of other types are
// not caught here and reach the test framework.
template <typename Call> QString failureText(Call call) {
    try {
        call();
    } catch (const ApiException &e) {
        return e.message();
    }
    return "no ApiException";
}

const QString kNoPerson =
    "O usuario do Pivra nao esta vinculado a uma pessoa/vendedor do Hadrel. Vincule o usuario "
    "ao vendedor correto antes de usar o Tarnelo.";

class ErpUserLinkerTest : public testing::Test {
protected:
    // The reset comes first because rows of an earlier test would still be in the singleton
    // database. The rig must exist before the rest, since the services are built from its api,
    // clock and preferences.
    void SetUp() override {
        helper().resetLocalDatabase();
        rig = std::make_unique<ErpClientRig>();
        rig->signIn();
        permissoes = std::make_unique<UsuarioPermissaoService>(rig->api);
        linker = std::make_unique<ErpUserLinker>(rig->api, helper(), *permissoes, rig->clock);
        appState = std::make_unique<AppStateProvider>(rig->preferences, helper(), rig->clock);
    }
    static DatabaseHelper &helper() { return DatabaseHelper::instance(); }

    // Answers GET users by its query: the search and person queries from the maps, the full
    // list from `all`.
    void serveUsers(const QJsonArray &byPerson, const QJsonArray &bySearch, const QJsonArray &all) {
        // The lists are captured by value, so the handler can answer long after serveUsers has
        // returned. The person parameter is tested before the search text, and a request with
        // neither gets the full list.
        rig->erp.appRoute("GET", "users").handle([=](const LoggedRequest &r) {
            const QJsonArray rows = r.queryValue("id_pessoa") ? byPerson
                                    : r.queryValue("search")  ? bySearch
                                                              : all;
            return FakeErpServer::okReply(QJsonObject{{"usuarios", rows}});
        });
    }
    // Keeps the queries undecoded and in the order of arrival, so a test can pin the
    // percent-encoding, the parameter order and the sequence of lookups at once.
    QStringList userQueries() const {
        QStringList queries;
        for (const LoggedRequest &r : rig->erp.appRequests("users"))
            queries << r.rawQuery;
        return queries;
    }
    // The default e-mail has capitals while the ERP rows in these tests write it in lower or upper
    // case. A match therefore needs a comparison that ignores case.
    static PivraSession session(std::optional<qint64> personId = std::nullopt,
                                const QString &email = "Ana@X.com") {
        return PivraSession{
            .accessToken = "t", .userName = "Ana Pivra", .email = email, .hadrelPersonId = personId};
    }
    // Needs the upd_log table, which the calling test must create together with its trigger before
    // the first call.
    int userUpdates() const {
        return helper().database()->queryFirst("SELECT COUNT(*) AS n FROM upd_log")->value("n").toInt();
    }

    // Members are destroyed in reverse order, so the rig, declared first, outlives the services
    // built from its parts.
    std::unique_ptr<ErpClientRig> rig;
    std::unique_ptr<UsuarioPermissaoService> permissoes;
    std::unique_ptr<ErpUserLinker> linker;
    std::unique_ptr<AppStateProvider> appState;
};

// The person query is answered with an empty list and the login query with a match, so the third
// lookup must not happen, although the full list also holds a row with this login. The idPessoa
// arrives as the string "321" and has to come out as the number 321.
TEST_F(ErpUserLinkerTest, SearchesByPersonThenLoginThenAllAndStopsAtTheFirstMatch) {
    serveUsers(
        {}, {obj(R"({"email":"ana@x.com","idPessoa":"321","vendedor":"S","nome":"ANA ERP","idUsuario":9})")},
        {obj(R"({"login":"ana@x.com","idPessoa":1})")});

    const Usuario usuario = linker->garantirUsuarioLocal(session(321));

    // Two queries and no third: the "@" is sent as %40 and the capitals of the session's e-mail
    // are kept. The person lookup asks for one row, the search for up to 100.
    EXPECT_EQ(userQueries(),
              (QStringList{"id_pessoa=321&limit=1&ativo=true", "search=Ana%40X.com&limit=100&ativo=true"}));
    EXPECT_TRUE(rig->erp.appRequests("vendedores").isEmpty()) << "the seller flag was enough";
    EXPECT_EQ(usuario.nome, "ANA ERP");
    // The local login keeps the session's spelling, not the lower-case one of the ERP row, and the
    // password column holds a fixed marker instead of a hash.
    EXPECT_EQ(usuario.usuario, "Ana@X.com");
    EXPECT_EQ(usuario.senhaHash, "pivra-auth");
    EXPECT_EQ(usuario.idPessoa, 321);
    EXPECT_EQ(usuario.idUsuarioHadrel, 9);
    EXPECT_TRUE(usuario.ativo);
    EXPECT_EQ(usuario.dataCriacao, rig->clock.now());
    EXPECT_EQ(helper().getUsuarioByUsuario("Ana@X.com")->id, usuario.id);
}

TEST_F(ErpUserLinkerTest, TheSessionsPersonIsTrustedWhenTheErpKnowsNoUser) {
    // A failing users route does not stop the linking: after three failed lookups the ids 321 and
    // 44 and the name are taken from the session itself.
    rig->erp.appRoute("GET", "users").reply(FakeErpServer::failureReply(500, "X", "falhou"));
    PivraSession s = session(321);
    s.hadrelUserId = 44;
    const Usuario usuario = linker->garantirUsuarioLocal(s);
    EXPECT_EQ(userQueries().size(), 3) << "every query is tried";
    EXPECT_EQ(usuario.idPessoa, 321);
    EXPECT_EQ(usuario.idUsuarioHadrel, 44);
    EXPECT_EQ(usuario.nome, "Ana Pivra");
    EXPECT_TRUE(rig->erp.appRequests("vendedores").isEmpty());

    // Next login without a person in the session: the earlier link is kept.
    serveUsers({}, {}, {});
    // The lookups now succeed with empty lists and the session carries no person, so 321 can come
    // from nowhere but the row that the first call stored.
    EXPECT_EQ(linker->garantirUsuarioLocal(session()).idPessoa, 321);
}

// Runs users through the search answer, with the person list and the full list left empty. An
// empty text in the table means that linking succeeds; otherwise it is the exact message of the
// refusal.
TEST_F(ErpUserLinkerTest, MatchesAndRefusals) {
    // Has a person but neither "vendedor" nor "isSeller", so the linker must look for person 50 in
    // the sellers list. The first case finds it as the string "50" under id_pessoa_hadrel; the
    // second finds 51 and is refused.
    const QJsonObject noSellerFlag = obj(R"({"email":"ana@x.com","idPessoa":50,"nome":"Ana"})");
    const struct {
        const char *why;
        QJsonObject user;
        QJsonArray vendedores;
        std::optional<qint64> personId;
        QString text;
    } cases[] = {
        {"a seller among the first 250",
         noSellerFlag,
         QJsonArray{obj(R"({"id_pessoa_hadrel":"50"})")},
         {},
         ""},
        {"no seller",
         noSellerFlag,
         QJsonArray{obj(R"({"idPessoa":51})")},
         {},
         "O funcionario vinculado a este usuario nao esta marcado como Vendedor no Hadrel. Abra o cadastro "
         "da "
         "pessoa/funcionario, va em Emprego/Funcao, marque Vendedor e sincronize novamente."},
        {"user without person",
         obj(R"({"login":"ANA@X.COM","isSeller":true})"),
         {},
         {},
         "O usuario existe no Hadrel, mas nao esta conectado a um funcionario/pessoa. No Hadrel, vincule o "
         "usuario "
         "a um funcionario antes de usar o Tarnelo."},
        {"nobody at all", obj(R"({"login":"outra@x.com","idPessoa":7})"), {}, {}, kNoPerson},
    };
    for (const auto &c : cases) {
        // Without the reset the row stored by the first case would keep its link to person 50, and
        // the last case would find a person where it must find none.
        helper().resetLocalDatabase();
        rig->pointAtFake();
        // The fake returns the row whatever text was searched for. The linker has to compare the
        // login itself, which is why the last case is refused although a user came back.
        serveUsers({}, {c.user}, {});
        rig->erp.appRoute("GET", "vendedores")
            .reply(FakeErpServer::okReply(QJsonObject{{"vendedores", c.vendedores}}));
        const QString text = failureText([&] { linker->garantirUsuarioLocal(session(c.personId)); });
        EXPECT_EQ(text, c.text.isEmpty() ? QString("no ApiException") : c.text) << c.why;
    }
}

// The ERP name is used when the row matched by e-mail and the name is neither an e-mail address
// nor the login. Otherwise the session's user name is shown, as in the last case, where person 5
// matches but the e-mail belongs to someone else.
TEST_F(ErpUserLinkerTest, ChoosesTheDisplayName) {
    const struct {
        const char *why;
        QJsonObject user;
        std::optional<qint64> personId;
        QString nome;
    } cases[] = {
        {"ERP name by e-mail",
         obj(R"({"email":"ana@x.com","idPessoa":5,"vendedor":"S","nome":"Ana Hadrel"})"),
         {},
         "Ana Hadrel"},
        {"ERP name is an e-mail",
         obj(R"({"email":"ana@x.com","idPessoa":5,"vendedor":"S","nome":"a@b.c"})"),
         {},
         "Ana Pivra"},
        {"ERP name is the login",
         obj(R"({"email":"ana@x.com","idPessoa":5,"vendedor":"S","nome":"ANA@X.COM"})"),
         {},
         "Ana Pivra"},
        {"matched by person only",
         obj(R"({"email":"outra@x.com","idPessoa":5,"vendedor":"S","nome":"Outra"})"), 5, "Ana Pivra"},
    };
    for (const auto &c : cases) {
        helper().resetLocalDatabase();
        rig->pointAtFake();
        // The same row answers both the person and the search query, so the personId of the case
        // decides which lookup finds it.
        serveUsers({c.user}, {c.user}, {});
        EXPECT_EQ(linker->garantirUsuarioLocal(session(c.personId)).nome, c.nome) << c.why;
    }
    // With a blank second argument and no third, the login itself remains. When the arguments are
    // all e-mail addresses, the third wins and is trimmed, so a name is still returned and not an
    // empty string.
    EXPECT_EQ(ErpUserLinker::melhorNomeUsuario("a@x.com", "  ", std::nullopt), "a@x.com");
    EXPECT_EQ(ErpUserLinker::melhorNomeUsuario("a@x.com", "b@y.com", QString(" c@z.com ")), "c@z.com");
}

TEST_F(ErpUserLinkerTest, TheLocalRowIsWrittenOnlyWhenSomethingChangedAndAnInactiveUserComesBack) {
    // The trigger logs one row for each updated row of usuarios, which makes a needless write
    // visible. The insert of the first login does not fire it, so the count must still be 0 after
    // the second.
    helper().database()->executeScript("CREATE TABLE upd_log (n INTEGER);"
                                       "CREATE TRIGGER log_upd AFTER UPDATE ON usuarios BEGIN "
                                       "INSERT INTO upd_log VALUES (1); END;");
    serveUsers(
        {}, {obj(R"({"email":"ana@x.com","idPessoa":5,"vendedor":"S","nome":"Ana Hadrel","idUsuario":2})")},
        {});
    const Usuario first = linker->garantirUsuarioLocal(session());
    const Usuario again = linker->garantirUsuarioLocal(session());
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(userUpdates(), 0);

    // Deactivated meanwhile (by a users download, say): found again and reactivated.
    helper().database()->execute("UPDATE usuarios SET ativo = 0, horai = '08:00' WHERE id = ?", {*first.id});
    // The lookup has to find the row although ativo is 0; the same id shows that it was
    // reactivated and not inserted again. The values of horai and dataCriacao show that columns
    // the ERP answer does not supply survive the update.
    const Usuario back = linker->garantirUsuarioLocal(session());
    EXPECT_EQ(back.id, first.id);
    EXPECT_TRUE(back.ativo);
    EXPECT_EQ(back.horai, QString("08:00"));
    EXPECT_EQ(back.dataCriacao, first.dataCriacao);
    EXPECT_TRUE(helper().getUsuarioByUsuario("Ana@X.com").has_value());
}

// Adds one missing condition at a time, so the messages also pin the order of the checks: person
// first, then seller, then branches.
TEST_F(ErpUserLinkerTest, OtherUsersNeedAPersonASellerAndABranch) {
    const Usuario semPessoa{.usuario = "a"};
    EXPECT_TRUE(failureText([&] {
                    linker->validarUsuarioOperacional(semPessoa, *appState);
                }).startsWith("Login autorizado no Pivra, mas este usuario ainda nao esta vinculado"));

    // With empty user lists the person comes from the session. The app state has no logged-in user
    // yet, and so no seller for the check to find.
    serveUsers({}, {}, {});
    const Usuario usuario = linker->garantirUsuarioLocal(session(321));
    EXPECT_TRUE(failureText([&] {
                    linker->validarUsuarioOperacional(usuario, *appState);
                }).startsWith("Login autorizado no Pivra, mas nao encontrei vendedor do Hadrel"));

    appState->setUsuarioLogado(usuario, false);
    // An ASSERT, because without a seller the branch checks below would stop at the earlier
    // refusal and say nothing about branches.
    ASSERT_TRUE(appState->vendedor());
    auto &branches = rig->erp.appRoute("GET", "users/321/filiais");
    // An answer with an empty list is a definite "no branches" and refuses the user. The 503 below
    // is no answer at all and lets the user through.
    branches.reply(FakeErpServer::okReply(QJsonArray{}));
    EXPECT_EQ(failureText([&] { linker->validarUsuarioOperacional(usuario, *appState); }),
              "Drevant respondeu zero filiais para a pessoa Hadrel 321. Libere a filial no Hadrel/Drevant e "
              "sincronize novamente; o app nao usa loja do Pivra como fallback para cod_filial.");
    branches.reply(FakeErpServer::failureReply(503, "DOWN", "fora do ar"));
    EXPECT_EQ(failureText([&] { linker->validarUsuarioOperacional(usuario, *appState); }), "no ApiException")
        << "a branch request that fails lets the user work offline";
    // Here the list is wrapped in an object under "filiais", while the empty answer above was a
    // bare array; both forms are read.
    branches.reply(
        FakeErpServer::okReply(QJsonObject{{"filiais", QJsonArray{QJsonObject{{"codFilial", 1}}}}}));
    EXPECT_EQ(failureText([&] { linker->validarUsuarioOperacional(usuario, *appState); }), "no ApiException");
}

// Pins where the list is looked for and which name wins. A list that is present but empty still
// counts: "lojas":[] beats "companies" and gives 0, not 1. "companies" is read inside "data" but
// not at the top level. A value that is no array, such as "filiais":"x", is passed over and the
// search goes on to the top-level "stores".
TEST(UsuarioPermissaoServiceTest, FindsTheBranchListOfAnAnswer) {
    const struct {
        const char *json;
        int count;
    } cases[] = {
        {R"({"success":true,"data":[{"a":1},{"b":2}]})", 2},
        {R"({"success":true,"data":{"branches":[{"a":1}]}})", 1},
        {R"({"success":true,"data":{"companies":[{"a":1}],"lojas":[]}})", 0},
        {R"({"success":true,"data":{"companies":[{"a":1}]}})", 1},
        {R"({"success":true,"companies":[{"a":1}]})", 0},
        {R"({"success":true,"authorized_stores":[{"a":1},{"b":2},{"c":3}]})", 3},
        {R"({"success":true,"data":{"filiais":"x"},"stores":[{"a":1}]})", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UsuarioPermissaoService::extrairFiliais(obj(c.json)).size(), c.count) << c.json;
}

// Puts a staff user in the app state, so the tests can call validarUsuarioOperacional with a
// session as third argument. The staff user is built in memory and has no row in usuarios.
class StaffStoresTest : public ErpUserLinkerTest {
protected:
    // The base SetUp must run first, because it creates the appState used here.
    void SetUp() override {
        ErpUserLinkerTest::SetUp();
        staff = Usuario{.id = 1, .nome = "Suporte", .usuario = "s", .idPessoa = 9};
        appState->setUsuarioLogado(staff, true);
    }
    // Wraps the stores in a single company group. In the tests' braces a store is written as id,
    // name, branch code and document.
    PivraSession staffSession(const QList<StoreAccess> &stores) const {
        return PivraSession{.accessToken = "t", .companyGroups = {{"1", "G", "t1", stores}}, .isStaff = true};
    }
    // Inserts a store under the rig's own CNPJ, as the stores copied from the platform are, and
    // returns its row id so that tests can tell an updated row from a new one.
    qint64 loja(const QString &nome, std::optional<QString> codigo,
                std::optional<QString> cnpj = std::nullopt) {
        return helper().insertLoja(Loja{.nome = nome,
                                        .codigo = codigo,
                                        .cnpj = cnpj,
                                        .tenantCnpj = ErpClientRig::cnpjDigits(),
                                        .dataCriacao = rig->clock.now()});
    }
    Usuario staff;
};

TEST_F(StaffStoresTest, PlatformStoresAreCopiedWithTheErpBranchCode) {
    // The ERP row has another name, so the document is what links it to the platform store:
    // 11.222.333/0001-81 and 11222333000181 have the same digits. That gives the store its branch
    // code 3, while the name still comes from the platform, trimmed. The second platform store has
    // a blank name and is not copied.
    rig->erp.appRoute("GET", "lojas")
        .reply(FakeErpServer::okReply(QJsonObject{{"lojas", QJsonArray{obj(R"({"cnpj":"11.222.333/0001-81",
            "nomeFantasia":"Outra","codFilial":"3"})")}}}));
    linker->validarUsuarioOperacional(
        staff, *appState,
        staffSession({{"p-1", " Loja Centro ", "", "11222333000181"}, {"p-2", " ", "", ""}}));

    const QList<Loja> lojas = helper().getAllLojas();
    ASSERT_EQ(lojas.size(), 1);
    EXPECT_EQ(lojas[0].nome, "Loja Centro");
    EXPECT_EQ(lojas[0].codigo, QString("3"));
    EXPECT_EQ(lojas[0].cnpj, QString("11222333000181"));
    EXPECT_EQ(lojas[0].tenantCnpj, ErpClientRig::cnpjDigits());
    ASSERT_TRUE(appState->loja());
    EXPECT_EQ(appState->loja()->id, lojas[0].id) << "the only store is selected";
    EXPECT_EQ(rig->erp.appRequests("lojas").first().rawQuery, "limit=500");
}

TEST_F(StaffStoresTest, AStoredPlatformIdIsNoBranchCode) {
    // The stored code is the platform's own store id with spaces around it. It must be recognised
    // after trimming and cleared, since the ERP list is empty and offers no real code. "Centro"
    // and "CENTRO" count as the same store, so no second row appears.
    const qint64 id = loja("Centro", QString(" p-7 "));
    rig->erp.appRoute("GET", "lojas").reply(FakeErpServer::okReply(QJsonObject{{"lojas", QJsonArray{}}}));
    linker->validarUsuarioOperacional(staff, *appState, staffSession({{"p-7", "CENTRO", "", ""}}));
    EXPECT_EQ(helper().getLoja(id)->codigo, std::nullopt);
    EXPECT_EQ(helper().getAllLojas().size(), 1);
}

TEST_F(StaffStoresTest, ADownloadedStoreIsTheSameStoreHoweverItsDocumentIsWritten) {
    // The platform sends digits; the store download keeps the ERP's writing, or no document.
    // Where both carry a document, the platform gives no branch code, so only the digits can
    // tell it is the same store; without a document here, the branch code does.
    const struct {
        const char *name;
        std::optional<QString> cnpjLocal;
        QString documento;
        QString codigoPlataforma;
    } cases[] = {
        {"punctuated", QString("12.345.678/0002-71"), "12345678000271", ""},
        {"no document here", std::nullopt, "12345678000271", "1"},
        {"a document of another writing elsewhere", QString("12345678000271"), "12.345.678/0002-71", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the store of the previous case, which would otherwise be a second candidate for
        // the match. The signed-in staff user is left as it is.
        helper().database()->execute("DELETE FROM lojas");
        const qint64 id = loja("Loja Centro", QString("1"), c.cnpjLocal);
        linker->validarUsuarioOperacional(
            staff, *appState, staffSession({{"s-1", "Loja Centro", c.codigoPlataforma, c.documento}}));
        const QList<Loja> lojas = helper().getAllLojas();
        ASSERT_EQ(lojas.size(), 1);
        // The same id shows that the existing row was reused, and the code below that an empty
        // platform code does not wipe the stored one.
        EXPECT_EQ(lojas[0].id, id);
        EXPECT_EQ(lojas[0].codigo, QString("1"));
    }
}

TEST_F(StaffStoresTest, SelectionFollowsTheAuthorisedStores) {
    const qint64 a = loja("Alfa", QString("1"));
    const qint64 b = loja("Beta", QString("2"));
    linker->validarUsuarioOperacional(staff, *appState, staffSession({{"x", "Beta", "2", ""}}));
    ASSERT_TRUE(appState->loja());
    EXPECT_EQ(appState->loja()->id, b) << "two stores, none selected, one authorised";

    // Selects Alfa again before the next call, since the call above left Beta selected.
    appState->setLoja(helper().getLoja(a));
    linker->validarUsuarioOperacional(staff, *appState, staffSession({{"x", "Beta", "2", ""}}));
    EXPECT_EQ(appState->loja()->id, b)
        << "an unauthorised selection is cleared, then the authorised one taken";

    // The authorised selection is listed second here, so keeping it cannot be confused with taking
    // the first store of the list.
    appState->setLoja(helper().getLoja(a));
    linker->validarUsuarioOperacional(staff, *appState,
                                      staffSession({{"x", "Beta", "2", ""}, {"y", "Alfa", "1", ""}}));
    EXPECT_EQ(appState->loja()->id, a) << "an authorised selection stays";

    // Beta and Gama are both authorised, so after Alfa is cleared there is no single candidate,
    // and the choice is left open.
    appState->setLoja(helper().getLoja(a));
    linker->validarUsuarioOperacional(staff, *appState,
                                      staffSession({{"x", "Beta", "2", ""}, {"z", "Gama", "3", ""}}));
    EXPECT_FALSE(appState->loja()) << "not authorised, and no single store to fall back to";
}

} // namespace
