#pragma once

#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/PreferenceStore.h"
#include "platform/SecureStore.h"
#include "shared/EncryptionService.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <exception>
#include <optional>

class Database;
class DrevantApiService;

// The credentials with which the application talks to the ERP API server: the access and
// refresh tokens (table drevant_tokens, one row), their renewal, the ERP login with user name and
// password, the saved login for an automatic login later, the adoption of the identity
// platform's tokens, and the user texts for the failures of these calls.
//
// Secrets at rest: both tokens are sealed with EncryptionService before they reach the table (a
// value that does not open, such as a token stored in clear by an older version, reads as no
// token, so the user logs in again); the saved user name and password are sealed the same way
// in the preferences. No token or password is ever logged; diagnostics show lengths and at most
// the first 4 characters.
//
// Blocking; call it from a worker.
class DrevantAuthService {
public:
    static DrevantAuthService &instance();

    DrevantAuthService(DrevantApiService &api, HttpClient &http, Clock &clock, PreferenceStore &preferences,
                       SecureStore &secureStore);

    // Copies each saved token that is not empty into the API client; a failure is only logged.
    void carregarTokens();
    bool temTokensSalvos();
    std::optional<QString> getAccessToken();
    // "hasAccessToken", "hasRefreshToken", "accessTokenLength", "refreshTokenLength",
    // "accessTokenPreview", "refreshTokenPreview" ("N/A" when absent).
    QVariantMap getTokenInfo();

    // Renews the access token with the saved refresh token; true only when a new access token
    // was stored. Never given up at a stop: a rotated token the server sent, dropped, would end
    // the session. Throws RateLimitException on 429, and DrevantReauthRequiredException (after
    // deleting the tokens) when the server refuses the refresh token; any other failure is false.
    bool refreshAccessToken();

    // ERP login; never throws, but for StopFlag::Stopped when the calling thread's work is asked
    // to stop meanwhile (the login is then given up). "sucesso", "mensagem", and on success
    // "accessToken", "refreshToken" (when one came), "user", "tenant"; "rateLimit" on 429;
    // "tenantNaoConfigurado" when the company check failed.
    QVariantMap login(const QString &usuario, const QString &senha);
    // Adopts the identity platform's tokens as the ERP API's. Throws PlainError
    // "Token do Pivra ausente." for an empty access token, and when the tokens cannot be stored.
    void usarSessaoPivra(const QString &accessToken, const QString &refreshToken);
    // Login with the saved credentials; anything but success removes them, but a login given up
    // at a stop (StopFlag::Stopped passes on), which refused nothing.
    bool tentarLoginAutomatico();
    std::optional<QString> obterUsuarioSalvoParaReautenticacao();

    // The user text for any failure of these calls (accents repaired).
    static QString mensagemErroParaUsuario(const std::exception &error);
    // Nothing when the stored company CNPJ is usable, else the text that says why not.
    std::optional<QString> mensagemSeCnpjEmpresaAusenteOuInvalido();

    // The preference keys of the saved login.
    static QString keyUsuario() { return QStringLiteral("drevant_usuario"); }
    static QString keySenha() { return QStringLiteral("drevant_senha"); }

private:
    struct Credentials {
        QString usuario;
        QString senha;
    };

    std::optional<QString> obterToken(const QString &column);
    void salvarTokens(const QString &access, const QString &refresh);
    // The access token, and the refresh token when given, into the one row (made when missing).
    void salvarNaLinha(const QString &access, const std::optional<QString> &refresh);
    void limparTokens();
    QString seal(const QString &token) const;

    void salvarCredenciaisCriptografadas(const QString &usuario, const QString &senha);
    std::optional<Credentials> obterCredenciaisCriptografadas();
    void limparCredenciaisCriptografadas();

    static QString mensagemParaExcecao(const std::exception &error);
    static QString mensagemErroHttp(int status, const std::optional<QJsonObject> &error);
    static std::optional<QString> mensagemPorCodigoErroApi(const QString &code);
    static bool pareceMensagemTecnica(const QString &text);

    DrevantApiService &api_;
    HttpClient &http_;
    Clock &clock_;
    PreferenceStore &preferences_;
    EncryptionService encryption_;
};
