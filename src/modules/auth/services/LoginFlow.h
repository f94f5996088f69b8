#pragma once

#include "core/config/EndpointConfigRepository.h"
#include "models/Usuario.h"
#include "modules/auth/models/PivraSession.h"
#include "modules/auth/services/PivraAuthService.h"
#include "services/PivraManagedAppUpdateService.h"

#include <QString>

#include <exception>
#include <optional>

class AppStateProvider;
class Clock;
class DatabaseHelper;
class DrevantAuthService;
class ErpUserLinker;
class LoginInteraction;
class RememberedPivraLoginService;

// A failure for the login screen to show: its text (accents repaired), or the notice of a
// required update with its download address.
struct LoginFailure {
    QString text{};
    bool updateRequired = false;
    QString downloadUrl{};

    static LoginFailure from(const std::exception &error);
    // Texts the login shows in the "Acesso incompleto" dialog rather than the message bar.
    bool isIncompleteAccess() const;
};

// How a login attempt ended: into the home screen, or back on the form with a failure to show
// (or quietly), possibly with the remembered login to put in a blank e-mail field.
struct LoginResult {
    bool enterHome = false;
    std::optional<LoginFailure> failure{};
    std::optional<QString> emailToFill{};
};

// The login as the screen runs it, without widgets: the identity platform's sign-in with its
// two-factor code and company group, the update check, the ERP API address and tokens, the
// local user and its ERP link, the remembered login and the application state. The remembered
// entry runs the same checks without the platform.
//
// Blocking: the screen runs it on a worker, one attempt at a time. What a step stored stays
// when a later step fails (config_postgres, tokens, the user row, the remembered login).
class LoginFlow {
public:
    struct Services {
        PivraAuthService &auth;
        PivraManagedAppUpdateService &updates;
        EndpointConfigRepository endpoints;
        RememberedPivraLoginService &remembered;
        ErpUserLinker &linker;
        DrevantAuthService &drevantAuth;
        DatabaseHelper &database;
        const Clock &clock;
    };

    LoginFlow(Services services, AppStateProvider &appState, LoginInteraction &ui);

    LoginResult fazerLogin(const QString &email, const QString &senha);
    // Nothing happens (no failure, no home) when there is no valid remembered login.
    LoginResult entrarComSessaoLembrada();

    // The first of the session's values with exactly 14 digits: its CNPJ, its tenant id, then
    // per group its id, tenant id and each store's document and id.
    static std::optional<QString> cnpjTenantDaSessaoPivra(const PivraSession &session);
    // The port of the ERP API address: an explicit one, else 443 for https, else 80.
    static int inferDrevantPort(const QString &address);
    static bool isUrlLocal(const QString &address);

private:
    struct UpdateCheck {
        bool proceed = false;
        std::optional<LoginFailure> failure;
    };

    PivraSession autenticarNoPivra(const QString &email, const QString &senha);
    PivraSession garantirGrupoEmpresarialSelecionado(const PivraSession &session);
    UpdateCheck garantirVersaoAtualizada();
    void aplicarSessao(const PivraSession &session, const QString &cnpj);
    void salvarCnpjTenantNoDrevant(const QString &drevantBaseUrl, const QString &cnpj);
    void desativarModoTesteLocalSeSessaoForProducao(const QString &drevantBaseUrl);
    void setUsuarioNoApp(const Usuario &usuario, bool isStaff);
    void esquecerSessaoLembrada();

    Services services_;
    AppStateProvider &appState_;
    LoginInteraction &ui_;
};
