/*
 * Runs the login from typed credentials, or from a remembered login, up to entering home, against
 * a fake platform server and a fake ERP server. A typed login passes the platform's answer, a
 * possible second factor and the choice of a company group; the update check comes before anything
 * is stored. Then the ERP address, the tokens and the remembered login are saved, and the user is
 * linked and checked. A remembered login skips the platform's login and checks the update last.
 * The tests script the server routes first, then call the flow and inspect the result, the
 * database, the preferences and the recorded questions.
 */
#include "modules/auth/services/LoginFlow.h"

#include "database/DatabaseHelper.h"
#include "modules/auth/services/ErpUserLinker.h"
#include "modules/auth/services/LoginInteraction.h"
#include "modules/auth/services/RememberedPivraLoginService.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "platform/AppPaths.h"
#include "platform/FilePreferenceStore.h"
#include "platform/FileSecureStore.h"
#include "platform/ScriptedFileDialogs.h"
#include "providers/AppStateProvider.h"
#include "services/BackupRestoreService.h"
#include "services/UsuarioPermissaoService.h"
#include "support/FileModes.h"
#include "support/LogFileCapture.h"
#include "support/QtTestPrinters.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpReferenceData.h"
#include "support/pivra/FakePivraServer.h"
#include "support/sync/SyncRunOutcome.h"
#include "utils/DateTimeCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Remembered = RememberedPivraLoginService;

// Answers the login's questions from a script and records them.
class ScriptedInteraction : public LoginInteraction {
public:
    // Without a scripted code this plays a user who cancels. With one it calls verify once and
    // returns the session of that answer, which is empty when the platform replies with another
    // challenge.
    std::optional<PivraSession> twoFactorSession(const TwoFactorChallenge &challenge,
                                                 const Verify &verify) override {
        challenges << challenge;
        if (!code)
            return std::nullopt;
        return verify(*code).session;
    }
    // Records the groups before deciding, so a test can see what was offered even when the choice
    // is cancelled. An index outside the list yields a default-constructed group, because
    // QList::value does not fail.
    std::optional<CompanyGroupAccess> chooseCompanyGroup(const QList<CompanyGroupAccess> &groups) override {
        offered = groups;
        if (!groupIndex)
            return std::nullopt;
        return groups.value(*groupIndex);
    }
    bool confirmUpdate(const PivraManagedAppUpdateDecision &decision) override {
        updates << decision;
        return acceptUpdate;
    }
    void setStatus(const QString &status) override { statuses << status; }
    bool isShown() const override { return shown; }

    // The defaults let a login through: a code is given, the first group chosen and an update
    // accepted. Resetting code or groupIndex plays a cancel at that step.
    std::optional<QString> code = QString("123456");
    std::optional<int> groupIndex = 0;
    bool acceptUpdate = true;
    bool shown = true;
    QList<TwoFactorChallenge> challenges;
    QList<CompanyGroupAccess> offered;
    QList<PivraManagedAppUpdateDecision> updates;
    QStringList statuses;
};

class LoginFlowTest : public testing::Test {
protected:
    // The endpoint is saved so that the platform services, which are built on the repository,
    // reach the fake server. The ERP fake must accept the account's access token, because the
    // login uses the platform's token for the ERP too. Person 321 has to be the same in the
    // account and in the ERP rows.
    void SetUp() override {
        helper().resetLocalDatabase();
        repository.save(EndpointConfig{.pivraApiBaseUrl = pivra.baseUrl()});
        account.drevantUrl = rig.erp.rootUrl();
        account.hadrelPersonId = 321;
        rig.erp.acceptAccessToken(account.accessToken);
        serveSeller(321);
    }
    static DatabaseHelper &helper() { return DatabaseHelper::instance(); }

    // Answers what the linker needs for a seller: a user row whose "vendedor" flag spares a
    // request for the sellers list, and one branch, without which the operational check refuses.
    void serveSeller(qint64 personId) {
        rig.erp.appRoute("GET", "users")
            .reply(FakeErpServer::okReply(
                QJsonObject{{"usuarios", QJsonArray{QJsonObject{{"email", account.email},
                                                                {"idPessoa", personId},
                                                                {"vendedor", "S"},
                                                                {"nome", "Vendedor Hadrel"},
                                                                {"idUsuario", 9}}}}}));
        rig.erp.appRoute("GET", QString("users/%1/filiais").arg(personId))
            .reply(FakeErpServer::okReply(QJsonArray{QJsonObject{{"codFilial", 1}}}));
    }
    void answerLogin(const QJsonObject &answer) {
        pivra.loginRoute().reply(ScriptedReply::json(200, answer));
    }
    // Scripts the answer anew from the current account, so changes made to account between two
    // calls take effect. The spaces around the e-mail make the flow trim it; the request body is
    // compared with the bare address.
    LoginResult login() {
        answerLogin(FakePivraServer::loginAnswer(account));
        return flow.fazerLogin(" " + account.email + " ", "s3nha");
    }
    // Also expects that home was not entered, so a case with the right text but a completed login
    // still fails.
    QString failureOf(const LoginResult &result) const {
        EXPECT_FALSE(result.enterHome);
        return result.failure ? result.failure->text : QString("no failure");
    }
    bool nothingRemembered() const { return !rig.preferences.contains(Remembered::kUserLoginKey); }
    // Looks at the three places a typed login writes to: the ERP connection row, the saved tokens
    // and the remembered login in the preferences.
    bool nothingStored() {
        return !helper().getConfigPostgres() && !rig.auth.temTokensSalvos() && nothingRemembered();
    }

    // Members are initialised in the order of declaration, and the later ones are built from the
    // earlier: repository from the rig's secure store, the services from repository and rig, and
    // flow last from nearly all of them. Moving one up would hand over an object that is not yet
    // constructed.
    FakePivraServer pivra;
    ErpClientRig rig;
    EndpointConfigRepository repository{rig.secureStore};
    PivraAuthService auth{repository};
    PivraManagedAppUpdateService updates{repository};
    Remembered remembered{rig.preferences, rig.clock};
    UsuarioPermissaoService permissoes{rig.api};
    ErpUserLinker linker{rig.api, helper(), permissoes, rig.clock};
    AppStateProvider appState{rig.preferences, helper(), rig.clock};
    ScriptedInteraction ui;
    LoginFlow flow{
        LoginFlow::Services{auth, updates, repository, remembered, linker, rig.auth, helper(), rig.clock},
        appState, ui};
    FakePivraAccount account;
};

TEST_F(LoginFlowTest, ASuccessfulLoginStoresWhereAndWhoAndEntersHome) {
    // A connection row from an earlier login, with its own creation time. The login must overwrite
    // host and port but keep this date.
    const QDateTime created(QDate(2023, 1, 2), QTime(3, 4, 5));
    helper().insertConfigPostgres(ConfigPostgres{.host = "antigo", .port = 1, .dataCriacao = created});

    const LoginResult result = login();

    ASSERT_FALSE(result.failure) << result.failure->text.toStdString();
    EXPECT_TRUE(result.enterHome);
    const ConfigPostgres config = *helper().getConfigPostgres();
    EXPECT_EQ(config.host, rig.erp.rootUrl());
    EXPECT_EQ(config.port, rig.erp.port());
    EXPECT_EQ(config.cnpj, QString("12345678000190"));
    EXPECT_EQ(config.dataCriacao, created) << "the creation time is kept";
    EXPECT_EQ(config.ultimaAtualizacao, rig.clock.now());
    EXPECT_EQ(rig.auth.getAccessToken(), account.accessToken) << "the platform token is the ERP token";
    EXPECT_EQ(rig.preferences.getString(Remembered::kUserLoginKey), account.email);
    EXPECT_EQ(rig.preferences.getString(Remembered::kCnpjKey), QString("12345678000190"));
    // A remembered login lasts seven days, counted from the rig's clock and stored as ISO text.
    EXPECT_EQ(rig.preferences.getString(Remembered::kExpiresAtKey),
              DateTimeCodec::toIso(rig.clock.now().addDays(7)));
    ASSERT_TRUE(appState.usuario());
    EXPECT_EQ(appState.usuario()->nome, "Vendedor Hadrel");
    EXPECT_FALSE(appState.isStaff());
    EXPECT_TRUE(appState.vendedor());
    EXPECT_EQ(ui.statuses.last(), "Bem-vindo ao grupo Empresa Um");
    EXPECT_TRUE(ui.challenges.isEmpty());
    EXPECT_TRUE(ui.offered.isEmpty()) << "one group, nothing to choose";

    const LoggedRequest loginRequest = pivra.requestsTo(FakePivraServer::loginPath()).first();
    EXPECT_EQ(loginRequest.jsonBody(), QJsonObject({{"email", account.email}, {"password", "s3nha"}}));
    EXPECT_EQ(pivra.requestsTo(FakePivraServer::updatesPath()).size(), 1);
    // The ERP is called with the platform's token as bearer, so no separate ERP login takes place
    // here.
    EXPECT_EQ(rig.erp.appRequests("users").first().header("Authorization"),
              "Bearer " + account.accessToken.toUtf8());
}

TEST_F(LoginFlowTest, ARefusedOrFailedUpdateCheckStoresNothing) {
    pivra.updatesRoute().reply(
        ScriptedReply::json(200, FakePivraServer::updateAnswer(true, false, "2.1.0", "https://x")));
    ui.acceptUpdate = false;
    const LoginResult refused = login();
    EXPECT_FALSE(refused.enterHome);
    // Refusing an update is a choice and not an error, so there is neither a failure text nor an
    // entry to home.
    EXPECT_FALSE(refused.failure) << "a refused update ends the login quietly";
    ASSERT_EQ(ui.updates.size(), 1);
    EXPECT_EQ(ui.updates[0].latest->version, "2.1.0");
    EXPECT_TRUE(nothingStored());

    // A refused request carries the HTTP code in its message. An answer with status 200 that is
    // not JSON, as in the next step, gives the plain text without a reason.
    pivra.updatesRoute().reply(ScriptedReply::json(500, "{}"));
    EXPECT_EQ(failureOf(login()),
              "Nao foi possivel validar a versao do app: A API recusou a requisicao. Codigo HTTP: 500.");
    pivra.updatesRoute().reply(ScriptedReply::bytes(200, "<html>", "text/html"));
    EXPECT_EQ(failureOf(login()), "Nao foi possivel validar a versao do app.");
    EXPECT_TRUE(nothingStored());
    // Still the one question from the refused update: neither failed check got as far as asking
    // the user.
    EXPECT_EQ(ui.updates.size(), 1);

    // acceptUpdate is still false from above, so if this answer led to a question, the login would
    // end there. Entering home proves that nothing was asked.
    pivra.updatesRoute().reply(
        ScriptedReply::json(200, FakePivraServer::updateAnswer(false, true, "", "", "not_configured")));
    EXPECT_TRUE(login().enterHome) << "an update the platform has not configured is not shown";
}

// A case arranges the server answers and the scripted user so that the login stops at one platform
// step. The order of the table roughly follows the login: second factor, group, then the ERP
// address and CNPJ.
TEST_F(LoginFlowTest, RefusalsOfThePlatformStepsCarryTheirTexts) {
    const struct {
        const char *why;
        std::function<void()> arrange;
        QString text;
    } cases[] = {
        {"two-factor cancelled",
         [this] {
             account.email = "suporte@corvenne.example";
             QJsonObject answer = FakePivraServer::loginAnswer(account);
             answer.insert("twoFactor", QJsonObject{{"challengeId", "ch"}});
             answer.insert("user", QJsonObject{{"type", "staff"}});
             answerLogin(answer);
             ui.code.reset();
         },
         "Validacao de 2 fatores cancelada."},
        {"another challenge",
         [this] {
             QJsonObject answer{{"erpContext", QJsonObject{{"isStaff", true}}},
                                {"twoFactor", QJsonObject{{"challengeId", "ch"}}}};
             answerLogin(answer);
             // The verification returns the same answer as the login, which is again a challenge
             // and no session. The flow reports this like a cancelled second factor.
             pivra.verifyRoute("ch").reply(ScriptedReply::json(200, answer));
         },
         "Validacao de 2 fatores cancelada."},
        {"group cancelled",
         [this] {
             QJsonObject answer = FakePivraServer::loginAnswer(account);
             answer.insert("companyGroups", QJsonArray{QJsonObject{{"id", "1"}}, QJsonObject{{"id", "2"}}});
             // toObject returns a copy, so the changed context has to be inserted into the answer
             // again, or the two flags would be lost.
             QJsonObject erp = answer.value("erpContext").toObject();
             erp.insert("operationalAccessAllowed", false);
             erp.insert("requiresTenantSelection", true);
             answer.insert("erpContext", erp);
             answerLogin(answer);
             ui.groupIndex.reset();
         },
         "Selecao de grupo empresarial cancelada."},
        {"staff without groups",
         [this] {
             answerLogin(QJsonObject{{"accessToken", "t"}, {"erpContext", QJsonObject{{"isStaff", true}}}});
             // Both routes that could supply groups answer with an empty list, so nothing is left
             // to choose from.
             pivra.staffGroupsRoute().reply(ScriptedReply::json(200, "[]"));
             pivra.tenantsRoute().reply(ScriptedReply::json(200, "[]"));
         },
         "O Pivra nao retornou grupos empresariais para selecao."},
        {"no ERP address",
         [this] {
             account.drevantUrl.clear();
             answerLogin(FakePivraServer::loginAnswer(account));
         },
         "O Pivra nao retornou o host do Drevant para esta empresa."},
        {"no CNPJ",
         [this] {
             // Three digits instead of 14, so no CNPJ can be taken from the account.
             account.cnpj = "123";
             answerLogin(FakePivraServer::loginAnswer(account));
         },
         "O Pivra nao retornou o CNPJ (14 digitos) desta empresa. Verifique o cadastro da empresa no Pivra."},
    };
    const FakePivraAccount original = account;
    for (const auto &c : cases) {
        // Some cases change the account, so it is restored first. The ui is assigned to in place
        // because flow was built on this very object.
        account = original;
        ui = ScriptedInteraction();
        c.arrange();
        // Calls the flow directly: login() would script a fresh answer from the account and
        // overwrite what the case arranged.
        EXPECT_EQ(failureOf(flow.fazerLogin(account.email, "x")), c.text) << c.why;
        EXPECT_TRUE(nothingRemembered()) << c.why;
    }
}

TEST_F(LoginFlowTest, StaffChooseAGroupAndAreNeverRemembered) {
    account.email = "suporte@corvenne.example";
    account.staff = true;
    // The account has no person of its own, so person 321 comes from the runtime context of the
    // chosen group.
    account.hadrelPersonId.reset();
    answerLogin(FakePivraServer::loginAnswer(account));
    pivra.staffGroupsRoute().reply(
        ScriptedReply::json(200, R"([{"businessGroupId":"77","businessGroupName":"Grupo 77",
        "tenantId":"t77"}])"));
    // The route belongs to t77, the tenantId of the group offered above. The punctuated CNPJ here
    // is stored as its 14 digits, 11222333000181.
    pivra.runtimeContextRoute("t77").reply(ScriptedReply::json(
        200, QJsonObject{{"loginContext", QJsonObject{{"principalCnpj", "11.222.333/0001-81"},
                                                      {"drevant", QJsonObject{{"url", rig.erp.rootUrl()}}},
                                                      {"user", QJsonObject{{"idPessoa", 321}}}}}}));
    // Plants a remembered login of someone else, so the last check shows that a staff login
    // removes it and does not merely skip saving its own.
    remembered.save("12345678000190", false, "outro@x.com");

    const LoginResult result = flow.fazerLogin(account.email, "x");

    ASSERT_FALSE(result.failure) << result.failure->text.toStdString();
    EXPECT_TRUE(result.enterHome);
    // Staff are asked even when there is one group, whereas a seller with a single group is not.
    ASSERT_EQ(ui.offered.size(), 1);
    EXPECT_EQ(ui.offered[0].name, "Grupo 77");
    EXPECT_EQ(ui.statuses.mid(0, 2),
              (QStringList{"Buscando grupos empresariais...", "Carregando grupo Grupo 77..."}));
    EXPECT_EQ(helper().getConfigPostgres()->cnpj, QString("11222333000181"));
    EXPECT_TRUE(appState.isStaff());
    EXPECT_TRUE(nothingRemembered()) << "a staff login forgets an earlier remembered one";
}

// Joins the steps that other tests take one by one: a seller's login, a synchronisation, a backup
// and its restore, then a staff login on the restored database. The stores downloaded for the
// seller must be recognised as those the platform authorises for staff.
TEST_F(LoginFlowTest, AStaffLoginAfterASellersSynchronisationAndARestoreEntersHome) {
    // The seller logs in and synchronises users, sellers and stores.
    ASSERT_TRUE(login().enterHome);
    rig.erp.acceptRefreshToken(account.refreshToken);
    fakeerp::serveUsuarios(
        rig.erp, {QJsonObject{{"login", account.email}, {"idPessoa", 321}, {"nome", "Vendedor Hadrel"}}});
    fakeerp::serveVendedores(rig.erp, {QJsonObject{{"idPessoaHadrel", 321}, {"nome", "Vendedor Hadrel"}}});
    fakeerp::serveLojas(
        rig.erp,
        {QJsonObject{{"nomeFantasia", "Loja Centro"}, {"codFilial", 1}, {"cnpj", "12.345.678/0002-71"}}});
    SyncRateLimitService rateLimit{rig.preferences, rig.clock};
    using O = SyncOperations;
    ASSERT_EQ(
        syncRunOutcome(rig, rateLimit,
                       syncOnly(&O::sincronizarUsuarios, &O::sincronizarVendedores, &O::sincronizarLojas)),
        "");

    // A backup of that state is restored.
    BackupRestoreService backups(helper(), rig.preferences, rig.clock);
    // The directory and the backup in it are deleted at the end of the test, so the restore has to
    // happen while it is in scope.
    QTemporaryDir dir;
    const QString copia = dir.filePath("copia.db");
    ScriptedFileDialogs dialogs;
    dialogs.answerSave(copia);
    ASSERT_TRUE(backups.salvarBackup(dialogs).value("success").toBool());
    ASSERT_TRUE(backups.restaurarBackup(copia).value("success").toBool());

    // Support staff sign in to the same company, the store authorised by the platform.
    account.email = "suporte@corvenne.example";
    account.staff = true;
    account.hadrelPersonId.reset();
    answerLogin(FakePivraServer::loginAnswer(account));
    pivra.staffGroupsRoute().reply(ScriptedReply::json(
        200, R"([{"businessGroupId":"10","businessGroupName":"Empresa Um","tenantId":"t-1"}])"));
    // The same company as the seller's, by account.cnpj, and the same store as the downloaded one:
    // code "1" against 1, and document 12345678000271 against 12.345.678/0002-71.
    pivra.runtimeContextRoute("t-1").reply(ScriptedReply::json(
        200, QJsonObject{{"loginContext",
                          QJsonObject{{"principalCnpj", account.cnpj},
                                      {"drevant", QJsonObject{{"url", rig.erp.rootUrl()}}},
                                      {"user", QJsonObject{{"idPessoa", 321}}},
                                      {"authorizedStores",
                                       QJsonArray{QJsonObject{{"id", "s-1"},
                                                              {"name", "Loja Centro"},
                                                              {"code", "1"},
                                                              {"document", "12345678000271"}}}}}}}));

    const LoginResult result = flow.fazerLogin(account.email, "x");

    ASSERT_FALSE(result.failure) << result.failure->text.toStdString();
    EXPECT_TRUE(result.enterHome);
    EXPECT_TRUE(appState.isStaff());
    // One store means that the platform's store was matched with the downloaded row and not added
    // beside it.
    EXPECT_EQ(helper().getAllLojas().size(), 1);
}

TEST_F(LoginFlowTest, ALocalTestServerIsSwitchedOffForARealCompany) {
    // Test mode is on here, with a local test address. The login may switch it off, depending on
    // whether the ERP address the platform returns is local.
    repository.save(EndpointConfig{pivra.baseUrl(), "", true, "http://127.0.0.1:3999"});
    account.drevantUrl = "http://localhost:" + QString::number(rig.erp.port());
    EXPECT_TRUE(login().enterHome);
    EXPECT_TRUE(repository.load().drevantTestMode) << "a local session keeps the local test server";

    // A name that is not local by the rule, yet reaches the loopback fake (never the internet).
    repository.save(EndpointConfig{pivra.baseUrl(), "", true, rig.erp.rootUrl()});
    account.drevantUrl = "http://erp.localhost:" + QString::number(rig.erp.port());
    EXPECT_TRUE(login().enterHome);
    EXPECT_FALSE(repository.load().drevantTestMode);
    // The test address is cleared along with the mode, so neither is left over for the real
    // company.
    EXPECT_EQ(repository.load().drevantTestBaseUrl, "");
    EXPECT_EQ(helper().getConfigPostgres()->host, account.drevantUrl);
}

TEST_F(LoginFlowTest, ALinkingRefusalAfterTheSessionWasAppliedKeepsTheRememberedLogin) {
    // Replaces the branch that SetUp serves with an empty list. The refusal then comes from the
    // last step, when the connection and the remembered login are already saved, and both must
    // stay. An entry with the remembered login that meets the same refusal forgets it.
    rig.erp.appRoute("GET", "users/321/filiais").reply(FakeErpServer::okReply(QJsonArray{}));
    const LoginResult result = login();
    ASSERT_TRUE(result.failure);
    EXPECT_TRUE(result.failure->text.startsWith("Drevant respondeu zero filiais"));
    EXPECT_FALSE(result.failure->isIncompleteAccess());
    EXPECT_FALSE(nothingRemembered());
    EXPECT_TRUE(helper().getConfigPostgres());
}

TEST(LoginFlowRulesTest, CnpjPortAndLocalAddresses) {
    // Builds a session with just the three sources the rule reads: its own CNPJ, the tenant id and
    // the company groups.
    const auto session = [](QString cnpj, QString tenant, QList<CompanyGroupAccess> groups) {
        return PivraSession{.tenantId = tenant, .companyGroups = groups, .cnpj = cnpj};
    };
    // The first source with exactly 14 digits wins, in the order of the table: the session's CNPJ,
    // the tenant id, the group, then a store's document before the store's id. Punctuation is
    // dropped first, so 33.444.555/0001-66 gives 33444555000166. In the fifth case the document
    // "1" is too short and the id is taken. The last has 13 and 15 digits, which are neither
    // padded nor cut, so there is no result.
    const struct {
        PivraSession session;
        std::optional<QString> cnpj;
    } cnpjs[] = {
        {session("12.345.678/0001-90", "11222333000181", {}), QString("12345678000190")},
        {session("", "11222333000181", {{"22333444000155", "", "", {}}}), QString("11222333000181")},
        {session("123", "t", {{"g", "", "33.444.555/0001-66", {}}}), QString("33444555000166")},
        {session("", "", {{"g", "", "t", {{"44555666000177", "", "", "55.666.777/0001-88"}}}}),
         QString("55666777000188")},
        {session("", "", {{"g", "", "t", {{"44555666000177", "", "", "1"}}}}), QString("44555666000177")},
        {session("1234567800019", "123456780001900", {}), std::nullopt},
    };
    for (const auto &c : cnpjs)
        EXPECT_EQ(LoginFlow::cnpjTenantDaSessaoPivra(c.session), c.cnpj);

    const struct {
        const char *address;
        int port;
        bool local;
    } addresses[] = {
        {"https://erp.empresa.com", 443, false}, {"http://erp.empresa.com:8080", 8080, false},
        {"erp.empresa.com", 80, false},          {"erp.empresa.com:8080", 80, false},
        {"http://erp.empresa.com", 80, false},   {"https://erp.empresa.com:8443/api", 8443, false},
        {"http://localhost:3000", 3000, true},   {"127.0.0.1:3000", 80, true},
        {"http://[::1]:3000", 3000, true},       {"0.0.0.0", 80, true},
    };
    for (const auto &a : addresses) {
        EXPECT_EQ(LoginFlow::inferDrevantPort(a.address), a.port) << a.address;
        EXPECT_EQ(LoginFlow::isUrlLocal(a.address), a.local) << a.address;
    }
}

TEST_F(LoginFlowTest, EachLoginIsOneLineOfTheLogNamingWhoNeverASecret) {
    LogFileCapture log;
    ASSERT_TRUE(login().enterHome);
    // Takes the user out of the app state, so the remembered entry below has to bring it back and
    // writes its own log line.
    appState.setUsuarioLogado(std::nullopt);
    ASSERT_TRUE(flow.entrarComSessaoLembrada().enterHome);

    const QStringList lines = log.finish();
    EXPECT_EQ(lines.filter("[LOGIN] Login de " + account.email + " na empresa 12345678000190").size(), 1)
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("[LOGIN] Login de " + account.email + " com o login lembrado").size(), 1);
    // Looks for the typed password and both tokens in the captured lines, not just in the two
    // login lines.
    for (const QString &line : lines)
        for (const QString &secret : {QString("s3nha"), account.accessToken, account.refreshToken})
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
}

// The preferences and the secure store a login writes in the data folder, with a link planted
// under each name: one to a private file of the seller's elsewhere (another program's settings),
// one leading nowhere. Neither is written through: the private file stays as it was, nothing is
// made where the dangling link points, and the login's values are in plain files of the data
// folder, the seller's alone.
TEST(LoginFilesTest, ALoginWritesNoStoreThroughALink) {
    QTemporaryDir elsewhere;
    const QString privateFile = QDir(elsewhere.path()).filePath("outro-programa.json");
    const QByteArray privateBytes = R"({"conta": "pessoal"})";
    FileModes::write(privateFile, 0600, privateBytes);
    // This path is not created, so the link made to it below dangles.
    const QString nowhere = QDir(elsewhere.path()).filePath("segredos.json");
    const QDir data(AppPaths::dataDirectory());
    ASSERT_TRUE(data.mkpath("."));
    // Both links are in place before the stores are constructed, so the stores meet them from
    // their first read and write on.
    ASSERT_TRUE(QFile::link(privateFile, data.filePath(FilePreferenceStore::fileName())));
    ASSERT_TRUE(QFile::link(nowhere, data.filePath(FileSecureStore::fileName())));

    DatabaseHelper &helper = DatabaseHelper::instance();
    helper.resetLocalDatabase();
    FakePivraServer pivra;
    ErpClientRig rig;
    FakePivraAccount account;
    account.drevantUrl = rig.erp.rootUrl();
    account.hadrelPersonId = 321;
    rig.erp.acceptAccessToken(account.accessToken);
    rig.erp.appRoute("GET", "users")
        .reply(
            FakeErpServer::okReply(QJsonObject{{"usuarios", QJsonArray{QJsonObject{{"email", account.email},
                                                                                   {"idPessoa", 321},
                                                                                   {"vendedor", "S"},
                                                                                   {"nome", "Vendedor"},
                                                                                   {"idUsuario", 9}}}}}));
    rig.erp.appRoute("GET", "users/321/filiais")
        .reply(FakeErpServer::okReply(QJsonArray{QJsonObject{{"codFilial", 1}}}));
    pivra.loginRoute().reply(ScriptedReply::json(200, FakePivraServer::loginAnswer(account)));

    // The stores of the data folder, as the application has them; the platform's address as the
    // seller set it on the endpoint screen.
    FilePreferenceStore preferences(FilePreferenceStore::defaultPath());
    // The file stores replace the rig's own here, because the test is about what reaches the disk.
    // From the rig come the clock, the sleeper, the answered object and the fake server.
    FileSecureStore secrets(FileSecureStore::defaultPath());
    // The endpoint configuration stays in memory, so what is later found in the secure store file
    // was not put there by saving the platform's address.
    InMemorySecureStore endpoints;
    EndpointConfigRepository repository{endpoints};
    repository.save(EndpointConfig{.pivraApiBaseUrl = pivra.baseUrl()});
    DrevantApiService api(rig.answered, rig.clock, rig.sleeper, secrets);
    DrevantAuthService erpAuth(api, rig.answered, rig.clock, preferences, secrets);
    // The two services need each other: erpAuth is built from api, so api can be told about it
    // only afterwards, and before the login starts.
    api.setAuthService(&erpAuth);
    PivraAuthService auth{repository};
    PivraManagedAppUpdateService updates{repository};
    Remembered remembered{preferences, rig.clock};
    UsuarioPermissaoService permissoes{api};
    ErpUserLinker linker{api, helper, permissoes, rig.clock};
    AppStateProvider appState{preferences, helper, rig.clock};
    ScriptedInteraction ui;
    LoginFlow flow{
        LoginFlow::Services{auth, updates, repository, remembered, linker, erpAuth, helper, rig.clock},
        appState, ui};

    const LoginResult result = flow.fazerLogin(account.email, "s3nha");
    ASSERT_FALSE(result.failure) << result.failure->text.toStdString();
    ASSERT_TRUE(result.enterHome);

    EXPECT_EQ(FileModes::of(privateFile), 0600);
    QFile kept(privateFile);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), privateBytes) << "the private file the link led to was written";
    EXPECT_FALSE(QFileInfo::exists(nowhere)) << "the dangling link's target was made";
    for (const QString &name : {FilePreferenceStore::fileName(), FileSecureStore::fileName()}) {
        SCOPED_TRACE(name.toStdString());
        // The link itself must be gone and a regular file stand under its name, with read and
        // write rights for the owner and none for others.
        EXPECT_FALSE(QFileInfo(data.filePath(name)).isSymLink());
        EXPECT_EQ(FileModes::of(data.filePath(name)), 0600);
    }
    // A newly constructed store reads the values back from the file, so the check does not depend
    // on what the login's own instance holds in memory.
    EXPECT_EQ(FilePreferenceStore(FilePreferenceStore::defaultPath()).getString(Remembered::kUserLoginKey),
              account.email);
    EXPECT_FALSE(FilePreferenceStore(FilePreferenceStore::defaultPath()).contains("conta"))
        << "what the link led to was read as preferences";
    // Shows that the secure store was really written. Without this, a login that stored no secret
    // could pass the link checks above.
    EXPECT_TRUE(FileSecureStore(FileSecureStore::defaultPath()).read("tarnelo_v2.crypto.credentials_key"));
    helper.closeAndReset();
}

// Starts from a finished login and then imitates a restart: the user and the token are gone from
// memory, while the database, the preferences and the saved tokens remain.
class RememberedEntryTest : public LoginFlowTest {
protected:
    void SetUp() override {
        LoginFlowTest::SetUp();
        ASSERT_TRUE(login().enterHome);
        appState.setUsuarioLogado(std::nullopt);
        // Drops the requests of the preparing login, so that a test sees just what the remembered
        // entry sends.
        pivra.http().clearLog();
        // The token is removed and the loaded flag cleared, so the entry has to read the tokens
        // from the store before it can call the ERP.
        rig.api.setAccessToken(std::nullopt);
        rig.api.setTokensCarregados(false);
    }
};

TEST_F(RememberedEntryTest, EntersWithoutThePlatformAndChecksTheUpdateLast) {
    const LoginResult result = flow.entrarComSessaoLembrada();
    EXPECT_TRUE(result.enterHome);
    EXPECT_FALSE(result.failure);
    EXPECT_EQ(ui.statuses.last(), "Restaurando sessao salva...");
    EXPECT_EQ(rig.api.accessToken(), account.accessToken) << "the stored tokens are loaded";
    ASSERT_TRUE(appState.usuario());
    EXPECT_FALSE(appState.isStaff());
    QStringList paths;
    for (const LoggedRequest &r : pivra.requests())
        paths << r.path;
    // The exact list shows that no login request went to the platform, just the update check.
    EXPECT_EQ(paths, QStringList{FakePivraServer::updatesPath()});

    pivra.updatesRoute().reply(ScriptedReply::json(500, "{}"));
    const LoginResult failed = flow.entrarComSessaoLembrada();
    EXPECT_FALSE(failed.enterHome);
    ASSERT_TRUE(failed.failure);
    EXPECT_EQ(failed.emailToFill, account.email);
    EXPECT_FALSE(nothingRemembered()) << "a failed update check keeps the remembered login";
}

// Breaks one thing per case that a remembered entry depends on. An empty failure means that the
// login form comes back without a message. The e-mail is filled in except in the first case, where
// the user's row is inactive.
TEST_F(RememberedEntryTest, AnEntryThatCannotWorkForgetsTheLogin) {
    const QString email = account.email;
    const struct {
        const char *why;
        std::function<void()> arrange;
        std::optional<QString> emailToFill;
        QString failure;
    } cases[] = {
        {"user gone", [] { helper().database()->execute("UPDATE usuarios SET ativo = 0"); }, std::nullopt,
         ""},
        {"user without person", [] { helper().database()->execute("UPDATE usuarios SET id_pessoa = NULL"); },
         email, ""},
        {"no ERP host", [] { helper().database()->execute("UPDATE config_postgres SET host = '  '"); }, email,
         ""},
        {"no seller to be had",
         [] {
             // Deleting the sellers is not enough, since the entry could create the row again; the
             // trigger makes such an insert abort.
             helper().database()->executeScript(
                 "DELETE FROM vendedores; CREATE TRIGGER no_seller BEFORE INSERT ON "
                 "vendedores BEGIN SELECT RAISE(ABORT, 'x'); END;");
         },
         email, ""},
        {"no branch",
         [this] { rig.erp.appRoute("GET", "users/321/filiais").reply(FakeErpServer::okReply(QJsonArray{})); },
         email, "Drevant respondeu zero filiais para a pessoa Hadrel 321."},
    };
    for (const auto &c : cases) {
        // Runs the fixture's preparation again, because the previous case forgot the login and may
        // have changed rows, added the trigger or emptied the branches. This resets the database,
        // restores the routes and logs in anew. A failed ASSERT in SetUp leaves just SetUp, not
        // this loop.
        SetUp();
        c.arrange();
        const LoginResult result = flow.entrarComSessaoLembrada();
        EXPECT_FALSE(result.enterHome) << c.why;
        EXPECT_EQ(result.emailToFill, c.emailToFill) << c.why;
        if (c.failure.isEmpty())
            EXPECT_FALSE(result.failure) << c.why;
        else
            EXPECT_TRUE(result.failure && result.failure->text.startsWith(c.failure)) << c.why;
        // Unlike a failed update check, which keeps the remembered login, these states cannot be
        // cured by trying again, so the entry is removed.
        EXPECT_TRUE(nothingRemembered()) << c.why;
    }
}

} // namespace
