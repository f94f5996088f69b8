/*
 * Runs the two ways into the application: with e-mail and password, and with the login remembered
 * from an earlier start. The password path authenticates, settles the company group, finds the
 * company's CNPJ and checks the version before it stores the connection and tokens, links the
 * local user and verifies that the user may work. The remembered path rebuilds that state from the
 * database and the saved tokens, and checks the version last. Both turn exceptions into a
 * LoginResult, so failures reach the caller as data. Questions to the user go through
 * LoginInteraction, and the application state is changed on its own thread.
 */
#include "modules/auth/services/LoginFlow.h"

#include "core/network/ApiException.h"
#include "database/DatabaseHelper.h"
#include "modules/auth/services/ErpUserLinker.h"
#include "modules/auth/services/LoginInteraction.h"
#include "modules/auth/services/RememberedPivraLoginService.h"
#include "platform/Clock.h"
#include "providers/AppStateProvider.h"
#include "services/AppUpdateRequiredException.h"
#include "services/DrevantAuthService.h"
#include "utils/ErrorText.h"
#include "utils/LogText.h"
#include "utils/ThreadCalls.h"
#include "utils/UserMessageSanitizer.h"

#include <QDebug>
#include <QUrl>

namespace {

// Must stay equal to the beginning of the refusals thrown by
// ErpUserLinker::validarUsuarioOperacional; a reworded text there would no longer be recognised.
const QString kIncompleteAccessPrefix = QStringLiteral("Login autorizado no Pivra,");
// Begins the two refusals that entrarComSessaoLembrada throws itself and recognises again in its
// catch block.
const QString kLocalSessionPrefix = QStringLiteral("Sessao local sem ");

QString digits(const QString &text) {
    return ConfigPostgres::somenteDigitos(text);
}

} // namespace

// An update demand is tested first, so that its download address is kept along with the text. An
// ApiException already carries text for the user; other errors are translated first, and both then
// pass through the sanitizer.
LoginFailure LoginFailure::from(const std::exception &error) {
    if (const auto *update = dynamic_cast<const AppUpdateRequiredException *>(&error))
        return LoginFailure{
            .text = update->message(), .updateRequired = true, .downloadUrl = update->downloadUrl()};
    const auto *api = dynamic_cast<const ApiException *>(&error);
    const QString text = api ? api->message() : DrevantAuthService::mensagemErroParaUsuario(error);
    return LoginFailure{.text = UserMessageSanitizer::clean(text)};
}

// Works on the text after UserMessageSanitizer::clean, so it relies on the sanitizer leaving the
// beginning of these messages alone.
bool LoginFailure::isIncompleteAccess() const {
    return !updateRequired && text.startsWith(kIncompleteAccessPrefix);
}

LoginFlow::LoginFlow(Services services, AppStateProvider &appState, LoginInteraction &ui)
    : services_(services)
    , appState_(appState)
    , ui_(ui) {}

// ---- Login with e-mail and password

LoginResult LoginFlow::fazerLogin(const QString &email, const QString &senha) {
    try {
        PivraSession session = autenticarNoPivra(email, senha);
        // Choosing a group gives a new session; the steps below must use that one, not the session
        // of the first answer.
        session = garantirGrupoEmpresarialSelecionado(session);
        const std::optional<QString> cnpj = cnpjTenantDaSessaoPivra(session);
        if (!cnpj)
            throw ApiException(
                QStringLiteral("O Pivra nao retornou o CNPJ (14 digitos) desta empresa. Verifique o "
                               "cadastro da empresa no Pivra."));
        // Comes before aplicarSessao, so an application that may not go on leaves the stored
        // connection, tokens and local user unchanged.
        const UpdateCheck update = garantirVersaoAtualizada();
        if (!update.proceed)
            return LoginResult{.failure = update.failure};

        // Host and tokens have to be in place before the linker sends its ERP requests.
        aplicarSessao(session, *cnpj);
        const Usuario usuario = services_.linker.garantirUsuarioLocal(session, email);
        services_.remembered.save(*cnpj, session.isStaff, usuario.usuario);
        // Loads the seller that validarUsuarioOperacional reads next; in the other order the check
        // would see the state from before this login.
        setUsuarioNoApp(usuario, session.isStaff);
        services_.linker.validarUsuarioOperacional(usuario, appState_, session);
        // Who came in, for support: the login and the company, never a password or token.
        qInfo().noquote() << QStringLiteral("🔑 [LOGIN] Login de %1%2 na empresa %3")
                                 .arg(usuario.usuario,
                                      session.isStaff ? QStringLiteral(" (suporte)") : QString(), *cnpj);
        // When the window was closed meanwhile, the result holds neither a failure nor permission
        // to enter.
        return LoginResult{.enterHome = ui_.isShown()};
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [LOGIN] Login não concluído:" << LogText::failure(e);
        return LoginResult{.failure = LoginFailure::from(e)};
    }
}

PivraSession LoginFlow::autenticarNoPivra(const QString &email, const QString &senha) {
    const PivraLoginResult result = services_.auth.login(email.trimmed(), senha);
    // A session in the first answer means no second factor is due.
    if (result.session)
        return *result.session;
    const TwoFactorChallenge challenge = result.challenge.value_or(TwoFactorChallenge{});
    const PivraAuthService &auth = services_.auth;
    // The lambda runs on a worker while the dialog is open, so it holds its own copy of the
    // challenge; a refused code throws there and can be tried again.
    const std::optional<PivraSession> session =
        ui_.twoFactorSession(challenge, [&auth, challenge](const QString &code) {
            return auth.verifyTwoFactor(challenge.challengeId, code);
        });
    // No session from the dialog counts as cancelled and ends the login with this text.
    if (!session)
        throw ApiException(QStringLiteral("Validacao de 2 fatores cancelada."));
    return *session;
}

PivraSession LoginFlow::garantirGrupoEmpresarialSelecionado(const PivraSession &session) {
    if (!session.needsCompanyGroupSelection())
        return session;
    QList<CompanyGroupAccess> groups = session.companyGroups;
    if (session.isStaff) {
        ui_.setStatus(QStringLiteral("Buscando grupos empresariais..."));
        // For staff the platform's list replaces the session's groups unless it is empty. Errors
        // other than ApiException are not caught here and end the login.
        try {
            const QList<CompanyGroupAccess> listed = services_.auth.loadSelectableCompanyGroups(session);
            if (!listed.isEmpty())
                groups = listed;
        } catch (const ApiException &e) {
            // The session's own groups still serve when the listing fails.
            if (session.companyGroups.isEmpty())
                throw;
            qWarning().noquote() << "⚠️ [LOGIN] Grupos do Pivra não listados; seguem os da sessão:"
                                 << LogText::outside(e.message());
        }
    }
    // The platform's own message, when there is one, explains the missing groups better than the
    // general text.
    if (groups.isEmpty())
        throw ApiException(session.message.trimmed().isEmpty()
                               ? QStringLiteral("O Pivra nao retornou grupos empresariais para selecao.")
                               : session.message);
    const std::optional<CompanyGroupAccess> chosen = ui_.chooseCompanyGroup(groups);
    if (!chosen)
        throw ApiException(QStringLiteral("Selecao de grupo empresarial cancelada."));
    ui_.setStatus(QStringLiteral("Carregando grupo ") + chosen->name + QStringLiteral("..."));
    return services_.auth.selectCompanyGroup(*chosen, session);
}

// Takes the first candidate with exactly 14 digits, trying the session's own fields before its
// groups and stores. "12.345.678/0001-90" gives 12345678000190; a short id such as "415" is passed
// over.
std::optional<QString> LoginFlow::cnpjTenantDaSessaoPivra(const PivraSession &session) {
    QStringList candidates{session.cnpj, session.tenantId};
    for (const CompanyGroupAccess &group : session.companyGroups) {
        candidates << group.id << group.tenantId;
        for (const StoreAccess &store : group.stores)
            candidates << store.document << store.id;
    }
    for (const QString &candidate : std::as_const(candidates)) {
        const QString d = digits(candidate);
        if (d.size() == 14)
            return d;
    }
    return std::nullopt;
}

// Three outcomes: go on, stop with a failure to show, or stop silently because the user declined
// or the window is gone. A check that fails stops the login as well.
LoginFlow::UpdateCheck LoginFlow::garantirVersaoAtualizada() {
    PivraManagedAppUpdateDecision decision;
    try {
        decision = services_.updates.check();
    } catch (const ApiException &e) {
        return {false, LoginFailure::from(ApiException(
                           QStringLiteral("Nao foi possivel validar a versao do app: ") + e.message()))};
    } catch (const std::exception &e) {
        // An unexpected error goes to the log in detail, while the user gets the general text
        // alone.
        qWarning().noquote() << "⚠️ [LOGIN] Verificação de versão falhou:" << LogText::failure(e);
        return {false, LoginFailure{.text = QStringLiteral("Nao foi possivel validar a versao do app.")}};
    }
    if (!decision.shouldNotify())
        return {true, std::nullopt};
    if (!ui_.isShown())
        return {false, std::nullopt};
    return {ui_.confirmUpdate(decision), std::nullopt};
}

// ---- Applying the session

void LoginFlow::aplicarSessao(const PivraSession &session, const QString &cnpj) {
    // Goes first because it throws when the session names no host; the tokens are then not handed
    // over.
    salvarCnpjTenantNoDrevant(session.drevantBaseUrl, cnpj);
    services_.drevantAuth.usarSessaoPivra(session.accessToken, session.refreshToken);
    const QString grupo =
        session.companyGroups.isEmpty() ? session.tenantName : session.companyGroups.first().name;
    ui_.setStatus(grupo.isEmpty() ? QString() : QStringLiteral("Bem-vindo ao grupo ") + grupo);
}

void LoginFlow::salvarCnpjTenantNoDrevant(const QString &drevantBaseUrl, const QString &cnpj) {
    // Read for its creation date, which the new record carries on; a missing or invalid date is
    // replaced by the current time.
    const std::optional<ConfigPostgres> atual = services_.database.getConfigPostgres();
    const QString host = drevantBaseUrl.trimmed();
    if (host.isEmpty())
        throw ApiException(QStringLiteral("O Pivra nao retornou o host do Drevant para esta empresa."));
    const QDateTime now = services_.clock.now();
    services_.database.insertConfigPostgres(ConfigPostgres{
        .host = host,
        .port = inferDrevantPort(host),
        .cnpj = digits(cnpj),
        .dataCriacao = atual && atual->dataCriacao.isValid() ? atual->dataCriacao : now,
        .ultimaAtualizacao = now,
    });
    desativarModoTesteLocalSeSessaoForProducao(host);
}

void LoginFlow::desativarModoTesteLocalSeSessaoForProducao(const QString &drevantBaseUrl) {
    // Three things must hold before the test settings are rewritten: test mode is on, its address
    // is local, and the session's host is not. A test server elsewhere, or a local session, leaves
    // them alone.
    const EndpointConfig config = services_.endpoints.load();
    // A local test server left switched on would take every request of a real company.
    if (config.drevantTestMode && isUrlLocal(config.drevantTestBaseUrl) && !isUrlLocal(drevantBaseUrl))
        services_.endpoints.saveDrevantTestConfig();
}

// An explicit port wins: https with port 8443 gives 8443. Without one, https gives 443 and the
// rest, a bare host name included, gives 80.
int LoginFlow::inferDrevantPort(const QString &address) {
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    if (url.isValid() && !url.scheme().isEmpty() && url.port() > 0)
        return url.port();
    return url.scheme().toLower() == QLatin1String("https") ? 443 : 80;
}

bool LoginFlow::isUrlLocal(const QString &address) {
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    const QString host = (url.isValid() && !url.host().isEmpty() ? url.host() : address).trimmed().toLower();
    return host == QLatin1String("localhost") || host == QLatin1String("::1") ||
           host == QLatin1String("0.0.0.0") || host.startsWith(QLatin1String("127."));
}

void LoginFlow::setUsuarioNoApp(const Usuario &usuario, bool isStaff) {
    // The user is set before seller and store are loaded, since they belong to that user. The
    // lambda refers to the caller's user, so the call must finish before it returns.
    callOnThreadOf(&appState_, [this, &usuario, isStaff] {
        appState_.setUsuarioLogado(usuario, isStaff);
        appState_.carregarVendedorELoja();
    });
}

// ---- Entering with the remembered login

LoginResult LoginFlow::entrarComSessaoLembrada() {
    std::optional<RememberedPivraLogin> remembered;
    // A remembered login that cannot be read counts as none, and the ordinary form is used.
    try {
        remembered = services_.remembered.loadValid();
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [LOGIN] Sessão lembrada não lida:" << e.what();
    }
    if (!remembered || !ui_.isShown())
        return {};
    ui_.setStatus(QStringLiteral("Restaurando sessao salva..."));
    try {
        const std::optional<Usuario> usuario = services_.database.getUsuarioByUsuario(remembered->userLogin);
        // The local row is gone, so the remembered login is dropped and the form appears without a
        // message.
        if (!usuario) {
            esquecerSessaoLembrada();
            return {};
        }
        if (!usuario->idPessoa) {
            esquecerSessaoLembrada();
            throw ApiException(
                QStringLiteral("Sessao local sem vinculo com vendedor do Hadrel. Faca login novamente "
                               "apos vincular o usuario no Pivra/Drevant."));
        }
        // Without a stored host there is no ERP to ask, so this is settled before tokens and user
        // are loaded.
        const std::optional<ConfigPostgres> config = services_.database.getConfigPostgres();
        if (!config || config->host.trimmed().isEmpty()) {
            esquecerSessaoLembrada();
            throw ApiException(
                QStringLiteral("Sessao local sem host do Drevant. Faca login novamente pelo Pivra."));
        }
        services_.drevantAuth.carregarTokens();
        // Entered as not staff, matching the check below, which gets no session and therefore asks
        // for seller and branches.
        setUsuarioNoApp(*usuario, false);
        services_.linker.validarUsuarioOperacional(*usuario, appState_);
        // Last, so that a refused or failed check leaves the remembered login for the next start.
        const UpdateCheck update = garantirVersaoAtualizada();
        if (!update.proceed)
            return LoginResult{.failure = update.failure, .emailToFill = remembered->userLogin};
        qInfo().noquote() << "🔑 [LOGIN] Login de" << usuario->usuario << "com o login lembrado";
        return LoginResult{.enterHome = ui_.isShown()};
    } catch (const std::exception &e) {
        // An exception from the steps above drops the remembered login, so the next start does not
        // run into the same refusal. Repeating the clearing for the refusals thrown above does no
        // harm.
        esquecerSessaoLembrada();
        const LoginFailure failure = LoginFailure::from(e);
        const auto *api = dynamic_cast<const ApiException *>(&e);
        // These refusals come back without a failure text; the form just gets the login filled in,
        // ready for a password. Other errors bring their text along.
        if (api && (api->message().startsWith(kIncompleteAccessPrefix) ||
                    api->message().startsWith(kLocalSessionPrefix)))
            return LoginResult{.emailToFill = remembered->userLogin};
        return LoginResult{.failure = failure, .emailToFill = remembered->userLogin};
    }
}

void LoginFlow::esquecerSessaoLembrada() {
    // Called from a catch block as well, where an exception from clearing would escape
    // entrarComSessaoLembrada; so it is logged and goes no further.
    try {
        services_.remembered.clear();
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [LOGIN] Sessão lembrada não apagada:" << e.what();
    }
}
