/*
 * Signs in to the ERP API server over HTTP, renews the session, and keeps both tokens sealed in a
 * one-row table and the login sealed in the preferences. Login and the adoption of an existing
 * session replace the row when a refresh token came with the access token, and otherwise write
 * only the access token, as a renewal without a new refresh token does. Token reads go through
 * obterToken, which turns a failure into "no token". The table and the API client each hold
 * tokens, so a path that changes one has to update the other. Failures end as user texts chosen by
 * server code, HTTP status or exception type.
 */
#include "services/DrevantAuthService.h"

#include "database/DatabaseHelper.h"
#include "database/DatabaseTables.h"
#include "platform/StopFlag.h"
#include "services/DrevantApiService.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/PlainError.h"
#include "shared/errors/RateLimitException.h"
#include "utils/DateTimeCodec.h"
#include "utils/JsonValues.h"
#include "utils/LogText.h"
#include "utils/UserMessageSanitizer.h"

#include <QDebug>
#include <QJsonDocument>

namespace {

const QString kTable = QStringLiteral("drevant_tokens");
const QString kAccessColumn = QStringLiteral("access_token");
const QString kRefreshColumn = QStringLiteral("refresh_token");

const QString kTextoTempoEsgotado = QStringLiteral("O servidor não respondeu a tempo. Verifique o endereço "
                                                   "nas configurações, a rede e se o serviço está no ar.");
const QString kTextoLoginIncompleto =
    QStringLiteral("Não foi possível concluir o login. Verifique usuário e senha e tente novamente.");

// A token as diagnostics may show it: its length and at most its first 4 characters.
QString preview(const std::optional<QString> &token) {
    if (!token)
        return QStringLiteral("N/A");
    // Printing 4 characters of a token this short would show half of it or more, so it is masked
    // whole. A token of 8 characters gives "***"; one of 9 gives its first 4 and "...".
    if (token->size() <= 8)
        return QStringLiteral("***");
    return token->left(4) + QStringLiteral("...");
}

// Callers that run several statements keep the returned pointer in a local variable, so the
// connection object stays alive and is the same one from the first statement to the last.
std::shared_ptr<Database> database() {
    return DatabaseHelper::instance().database();
}

// Runs before each save and again after a read that found no table, so the statement must tolerate
// a table that already exists.
void createTableIfMissing(Database &db) {
    db.execute(DatabaseTables::createStatement(kTable));
}

// Treats an empty text from the server like a missing field. Without this, an answer with
// "refreshToken": "" would count as a rotation and overwrite the stored refresh token with
// nothing.
std::optional<QString> nonEmpty(const std::optional<QString> &text) {
    return text && !text->isEmpty() ? text : std::nullopt;
}

} // namespace

DrevantAuthService &DrevantAuthService::instance() {
    // Built on the first call, and the language makes that initialization happen once even when
    // several threads arrive together. The service keeps references to the other singletons, so
    // they are created first, as its constructor arguments.
    static DrevantAuthService service(DrevantApiService::instance(), HttpClient::instance(), Clock::system(),
                                      PreferenceStore::instance(), SecureStore::instance());
    return service;
}

DrevantAuthService::DrevantAuthService(DrevantApiService &api, HttpClient &http, Clock &clock,
                                       PreferenceStore &preferences, SecureStore &secureStore)
    : api_(api)
    , http_(http)
    , clock_(clock)
    , preferences_(preferences)
    , encryption_(secureStore) {}

// ---- The token row ----

std::optional<QString> DrevantAuthService::obterToken(const QString &column) {
    // Returns the opened token or nothing, and lets no std::exception out. Callers therefore
    // cannot tell "never saved" from "could not be read"; in both cases they go on as if the user
    // had not logged in.
    try {
        // column is one of our two constants, never outside text.
        const QVariant stored =
            database()->scalar(QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(column, kTable));
        // An SQL NULL and an empty column both turn into an empty text here. That is an ordinary
        // state, such as a row saved without a refresh token, so it ends without a warning.
        const QString sealed = stored.toString();
        if (sealed.isEmpty())
            return std::nullopt;
        const QString token = encryption_.decryptSealed(sealed);
        // A stored value that does not open comes back empty. It is reported as no token, with
        // only the column name in the log, and the row is left in place for the next save to
        // replace.
        if (token.isEmpty()) {
            qWarning().noquote() << "⚠️ [DREVANT AUTH] Token salvo ilegível (" << column
                                 << "); novo login necessário";
            return std::nullopt;
        }
        return token;
    } catch (const DatabaseError &e) {
        // On a database without the tokens table, the first read creates it, so later reads find
        // an empty table instead of failing again. The current call still has no token to give,
        // whether or not the creation worked.
        if (QString::fromUtf8(e.what()).contains(QLatin1String("no such table"))) {
            try {
                createTableIfMissing(*database());
            } catch (const std::exception &create) {
                qWarning().noquote() << "⚠️ [DREVANT AUTH] Tabela de tokens não criada:"
                                     << create.what();
            }
        }
        return std::nullopt;
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [DREVANT AUTH] Token não lido:" << e.what();
        return std::nullopt;
    }
}

// Prepares a token for the table. An empty token stays empty, which obterToken reads as absent; a
// token with content must give a sealed text, because storing an empty result would silently lose
// the token.
QString DrevantAuthService::seal(const QString &token) const {
    if (token.isEmpty())
        return {};
    const QString sealed = encryption_.encrypt(token);
    if (sealed.isEmpty())
        throw PlainError(QStringLiteral("Falha ao salvar tokens no banco de dados"));
    return sealed;
}

// Replaces the whole row, so nothing of the former pair survives. Both tokens must have content:
// the check at the end rejects an empty one, which is why the callers take salvarNaLinha when no
// refresh token came.
void DrevantAuthService::salvarTokens(const QString &access, const QString &refresh) {
    const auto db = database();
    createTableIfMissing(*db);
    // Both tokens are sealed before the transaction starts. If sealing throws, the delete has not
    // run and the former tokens are still in the table.
    const QString sealedAccess = seal(access);
    const QString sealedRefresh = seal(refresh);
    // Replace in one transaction: a failed insert keeps the former tokens.
    const Database::DurableCommits durable;
    db->transaction([&] {
        // The empty condition removes all rows, which keeps the table at one row. The reads use
        // LIMIT 1 without an order, so a second row would make it uncertain which token they
        // return.
        db->deleteRows(kTable, {});
        db->insertRow(kTable, {{kAccessColumn, sealedAccess},
                               {kRefreshColumn, sealedRefresh},
                               {QStringLiteral("data_atualizacao"), DateTimeCodec::toIso(clock_.now())}});
    });
    // Reads the row back after the commit and opens both values, so a token that was written but
    // cannot be opened is reported now and not at the next start. A throw from here on does not
    // bring the former tokens back, as the transaction has already ended.
    const std::optional<DbRow> row =
        db->queryFirst(QStringLiteral("SELECT access_token, refresh_token FROM drevant_tokens LIMIT 1"));
    if (!row)
        throw PlainError(QStringLiteral("Tokens não foram salvos - nenhum registro encontrado"));
    if (encryption_.decryptSealed(row->value(kAccessColumn).toString()).isEmpty() ||
        encryption_.decryptSealed(row->value(kRefreshColumn).toString()).isEmpty())
        throw PlainError(QStringLiteral("Falha ao salvar tokens no banco de dados"));
}

// Changes the row in place instead of replacing it. Without a refresh token, that column is
// missing from the values, so an update leaves the stored one alone. A renewal depends on this:
// when the server sends only a new access token, the refresh token already saved is still needed
// next time.
void DrevantAuthService::salvarNaLinha(const QString &access, const std::optional<QString> &refresh) {
    const auto db = database();
    createTableIfMissing(*db);
    // Sealing happens while the values are gathered, before the transaction, so a token that
    // cannot be sealed throws with the row unchanged.
    QVariantMap values{{kAccessColumn, seal(access)},
                       {QStringLiteral("data_atualizacao"), DateTimeCodec::toIso(clock_.now())}};
    if (refresh)
        values.insert(kRefreshColumn, seal(*refresh));
    // One transaction, at the connection's own level even when a page handler's renewal saves
    // them: a server that rotates the refresh token has forgotten the old one, so losing the
    // new one (a power cut) or keeping only half of the pair means the seller logs in again.
    const Database::DurableCommits durable;
    db->transaction([&] {
        // The look-up is inside the transaction with the write it decides, so the choice between
        // update and insert and the write itself belong to one unit.
        const std::optional<DbRow> row =
            db->queryFirst(QStringLiteral("SELECT id FROM drevant_tokens LIMIT 1"));
        if (row) {
            db->updateRows(kTable, values, QStringLiteral("id = ?"), {row->value(QStringLiteral("id"))});
        } else {
            // A refresh token never saved is the empty text.
            values.insert(kRefreshColumn, values.value(kRefreshColumn, QString()));
            db->insertRow(kTable, values);
        }
    });
}

void DrevantAuthService::limparTokens() {
    // A failed delete is only logged. The refused-refresh path relies on that: it must still clear
    // the client and ask for a new login even when the database cannot be written.
    try {
        database()->deleteRows(kTable, {});
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [DREVANT AUTH] Tokens não apagados:" << e.what();
    }
}

void DrevantAuthService::carregarTokens() {
    // Each token is copied on its own, so a missing refresh token does not hold back the access
    // token. A token that is absent leaves the client's current value as it is; this method does
    // not clear anything.
    try {
        if (const std::optional<QString> access = obterToken(kAccessColumn))
            api_.setAccessToken(access);
        if (const std::optional<QString> refresh = obterToken(kRefreshColumn))
            api_.setRefreshToken(refresh);
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [DREVANT AUTH] Tokens não carregados:" << e.what();
    }
}

// Opens the token instead of just looking for a row, so a stored value that can no longer be
// opened counts as not saved.
bool DrevantAuthService::temTokensSalvos() {
    return obterToken(kAccessColumn).has_value();
}

std::optional<QString> DrevantAuthService::getAccessToken() {
    return obterToken(kAccessColumn);
}

QVariantMap DrevantAuthService::getTokenInfo() {
    // Each token is read and opened once, and the flag, length and preview all come from that one
    // reading, so they agree with each other. An absent token gives false, 0 and "N/A".
    const std::optional<QString> access = obterToken(kAccessColumn);
    const std::optional<QString> refresh = obterToken(kRefreshColumn);
    return {{QStringLiteral("hasAccessToken"), access.has_value()},
            {QStringLiteral("hasRefreshToken"), refresh.has_value()},
            {QStringLiteral("accessTokenLength"), access ? access->size() : 0},
            {QStringLiteral("refreshTokenLength"), refresh ? refresh->size() : 0},
            {QStringLiteral("accessTokenPreview"), preview(access)},
            {QStringLiteral("refreshTokenPreview"), preview(refresh)}};
}

// ---- Refresh ----

bool DrevantAuthService::refreshAccessToken() {
    try {
        // Without a readable access token no renewal is tried, even if a refresh token is stored.
        // Both checks return before any request is sent.
        if (!temTokensSalvos())
            return false;
        const std::optional<QString> refresh = obterToken(kRefreshColumn);
        if (!refresh)
            return false;
        // The length only: the log is a file a support person may be sent.
        qDebug().noquote() << "🔄 [DREVANT AUTH] Renovando token; refresh de" << refresh->size()
                           << "caracteres";

        // The refresh route lies beside the application route, not under it: a base ending in
        // /api/v1/app becomes one ending in /api/v1/auth/refresh. If the base had a final slash,
        // it is still there after the replacement and is cut off.
        QString url =
            api_.getBaseUrl().replace(QStringLiteral("/api/v1/app"), QStringLiteral("/api/v1/auth/refresh"));
        if (url.endsWith(QLatin1Char('/')))
            url.chop(1);
        HttpRequest request;
        request.method = "POST";
        request.url = url;
        request.headers = api_.jsonAndTenantHeaders();
        request.body = QJsonDocument(QJsonObject{{QStringLiteral("refreshToken"), *refresh}})
                           .toJson(QJsonDocument::Compact);
        request.timeouts = HttpTimeouts::withTotal(api_.timeouts().token);
        // No stop flag is set on this request, unlike the one in login. The server may already
        // have exchanged the refresh token, and then the answer holds the only usable one.
        const HttpResponse response = http_.send(request);

        // Tested before the body is parsed, because a 429 answer need not carry JSON. A parse
        // error would end in the general handler and hide the rate limit behind a plain false.
        if (response.status == 429)
            throw RateLimitException::standard(clock_);
        const QJsonObject answer = JsonValues::parseObject(response.text());
        if (response.status == 200) {
            const std::optional<QJsonObject> data =
                JsonValues::objectOrNothing(answer, QStringLiteral("data"));
            // The flag must be the JSON boolean true; the text "true" or the number 1 does not
            // compare equal. A 200 answer that fails this check or lacks the data object returns
            // false and leaves the stored tokens alone.
            if (answer.value(QStringLiteral("success")) != QJsonValue(true) || !data)
                return false;
            const std::optional<QString> access =
                nonEmpty(JsonValues::stringOrNothing(*data, QStringLiteral("accessToken")));
            if (!access)
                return false;
            // Present only when the server rotated the refresh token. Otherwise the row and the
            // client both keep the one they have.
            const std::optional<QString> newRefresh =
                nonEmpty(JsonValues::stringOrNothing(*data, QStringLiteral("refreshToken")));
            api_.setAccessToken(access);
            salvarNaLinha(*access, newRefresh);
            if (newRefresh)
                api_.setRefreshToken(newRefresh);
            qDebug().noquote() << "✅ [DREVANT AUTH] Token renovado," << access->size() << "caracteres";
            return true;
        }

        const QJsonObject error =
            JsonValues::objectOrNothing(answer, QStringLiteral("error")).value_or(QJsonObject());
        const QString code = JsonValues::stringOrNothing(error, QStringLiteral("code")).value_or(QString());
        const QString message =
            JsonValues::stringOrNothing(error, QStringLiteral("message")).value_or(QString());
        // Only these answers count as a final refusal and cost the user the session. The message
        // tests are case-sensitive, so both spellings are covered: "Refresh token expirado"
        // matches the third test, and "O refresh token foi expirado" matches the last group. Any
        // other error, such as a 500 with an unrelated code, returns false and keeps the tokens
        // for another try.
        const bool refused =
            code == QLatin1String("REFRESH_TOKEN_INVALID") ||
            code == QLatin1String("REFRESH_TOKEN_EXPIRED") ||
            message.contains(QStringLiteral("Refresh token expirado")) ||
            message.contains(QStringLiteral("Refresh token inválido")) ||
            (message.contains(QLatin1String("refresh token")) &&
             (message.contains(QLatin1String("expirado")) || message.contains(QStringLiteral("inválido"))));
        if (!refused)
            return false;
        qWarning().noquote() << "⚠️ [DREVANT AUTH] Refresh token recusado; tokens apagados";
        // The table and the client are both cleared before the throw, so a caller that catches it
        // finds no refused token left in the client.
        limparTokens();
        api_.setAccessToken(std::nullopt);
        api_.setRefreshToken(std::nullopt);
        throw DrevantReauthRequiredException(
            QStringLiteral("Sessão expirada. Informe usuário e senha para sincronizar."));
    } catch (const RateLimitException &) {
        // These two outcomes need their own reaction from the caller, to wait or to ask for the
        // password, so they must not end in the general handler below, which answers false.
        throw;
    } catch (const DrevantReauthRequiredException &) {
        throw;
    } catch (const std::exception &e) {
        // Timeouts, lost connections, malformed answers and failed saves all end here. The tokens
        // are not deleted, since none of these says that the server refused them.
        qWarning().noquote() << "⚠️ [DREVANT AUTH] Token não renovado:" << LogText::failure(e);
        return false;
    }
}

// ---- Login ----

QVariantMap DrevantAuthService::login(const QString &usuario, const QString &senha) {
    // Every refusal has the same two keys, so a caller can read "sucesso" and "mensagem" without
    // knowing which step failed. Extra flags are added to this map where they apply.
    const auto failure = [](const QString &message) {
        return QVariantMap{{QStringLiteral("sucesso"), false}, {QStringLiteral("mensagem"), message}};
    };
    // The local checks run before any request. A user name of 2 characters or a password of 5 is
    // turned down here, while 3 and 6 pass on to the company check.
    if (usuario.size() < 3)
        return failure(QStringLiteral("Usuário deve ter no mínimo 3 caracteres"));
    if (senha.size() < 6)
        return failure(QStringLiteral("Senha deve ter no mínimo 6 caracteres para autenticação na API"));
    // The request goes out with tenant headers, so a missing or malformed company is reported
    // first, with its own flag, and not as a failed login.
    if (const std::optional<QString> problem = mensagemSeCnpjEmpresaAusenteOuInvalido()) {
        QVariantMap result = failure(*problem);
        result.insert(QStringLiteral("tenantNaoConfigurado"), true);
        return result;
    }

    try {
        HttpRequest request;
        request.method = "POST";
        request.url = api_.getBaseUrl() + QStringLiteral("/auth/login");
        request.headers = api_.jsonAndTenantHeaders();
        request.body =
            QJsonDocument(QJsonObject{{QStringLiteral("usuario"), usuario}, {QStringLiteral("senha"), senha}})
                .toJson(QJsonDocument::Compact);
        request.timeouts = HttpTimeouts::withTotal(api_.timeouts().token);
        // Work asked to stop gives the login up (StopFlag::Stopped passes every handler here):
        // a login whose answer is lost loses nothing, the device holding no token of it yet.
        request.stop = StopFlag::current();
        const HttpResponse response = http_.send(request);

        if (response.status == 429) {
            QVariantMap result = failure(QStringLiteral("Muitas requisições. Tente novamente mais tarde."));
            result.insert(QStringLiteral("rateLimit"), true);
            return result;
        }
        // The error body is optional here. If it does not parse, the error object stays empty and
        // the text is chosen from the status alone.
        if (response.status != 200) {
            std::optional<QJsonObject> error;
            try {
                error = JsonValues::objectOrNothing(JsonValues::parseObject(response.text()),
                                                    QStringLiteral("error"));
            } catch (const std::exception &) {
                error.reset(); // an HTML error page, say: the status decides
            }
            return failure(mensagemErroHttp(response.status, error));
        }

        const QJsonObject answer = JsonValues::parseObject(response.text());
        const std::optional<QJsonObject> data = JsonValues::objectOrNothing(answer, QStringLiteral("data"));
        const std::optional<QString> access =
            data ? nonEmpty(JsonValues::stringOrNothing(*data, QStringLiteral("accessToken"))) : std::nullopt;
        // Success needs three things together: status 200, the boolean true and an access token
        // with content. A 200 answer that lacks one of the last two goes on to the error texts
        // below.
        if (answer.value(QStringLiteral("success")) == QJsonValue(true) && access) {
            const std::optional<QString> refresh =
                nonEmpty(JsonValues::stringOrNothing(*data, QStringLiteral("refreshToken")));
            // The tokens are saved before the client receives them. If a save throws, the handler
            // below reports a failed login and the client has not been given either new token.
            if (refresh) {
                salvarTokens(*access, *refresh);
                api_.setRefreshToken(refresh);
            } else {
                salvarNaLinha(*access, std::nullopt);
            }
            // This method handles its own std::exception failures, so a login that cannot be
            // remembered still succeeds; only the later automatic login is lost.
            salvarCredenciaisCriptografadas(usuario, senha);
            api_.setAccessToken(access);
            api_.setTokensCarregados(false);
            qDebug().noquote() << "✅ [DREVANT AUTH] Login realizado; token de" << access->size()
                               << "caracteres";
            QVariantMap result{{QStringLiteral("sucesso"), true},
                               {QStringLiteral("mensagem"), QStringLiteral("Login realizado com sucesso")},
                               {QStringLiteral("accessToken"), *access},
                               {QStringLiteral("user"), data->value(QStringLiteral("user")).toVariant()},
                               {QStringLiteral("tenant"), data->value(QStringLiteral("tenant")).toVariant()}};
            if (refresh)
                result.insert(QStringLiteral("refreshToken"), *refresh);
            return result;
        }

        const QJsonObject error =
            JsonValues::objectOrNothing(answer, QStringLiteral("error")).value_or(QJsonObject());
        // The known code decides first, then the server's own message if it reads like text for a
        // user, and last the general text. The user thus gets the most specific explanation there
        // is.
        if (const std::optional<QString> text = mensagemPorCodigoErroApi(
                JsonValues::stringOrNothing(error, QStringLiteral("code")).value_or(QString())))
            return failure(*text);
        const QString message =
            JsonValues::stringOrNothing(error, QStringLiteral("message")).value_or(QString());
        if (!message.isEmpty() && !pareceMensagemTecnica(message))
            return failure(message);
        return failure(kTextoLoginIncompleto);
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [DREVANT AUTH] Login falhou:" << LogText::failure(e);
        return failure(mensagemParaExcecao(e));
    }
}

void DrevantAuthService::usarSessaoPivra(const QString &accessToken, const QString &refreshToken) {
    // Surrounding blanks are removed before the emptiness check, so a token made only of spaces is
    // refused before the table or the client is touched.
    const QString access = accessToken.trimmed();
    if (access.isEmpty())
        throw PlainError(QStringLiteral("Token do Pivra ausente."));
    const QString refresh = refreshToken.trimmed();
    // The save comes before the client is changed, so a throw leaves the client with the tokens it
    // had. Without a refresh token the client's one is cleared, so it does not pair the new access
    // token with one from an earlier session.
    if (!refresh.isEmpty()) {
        salvarTokens(access, refresh);
        api_.setRefreshToken(refresh);
    } else {
        salvarNaLinha(access, std::nullopt);
        api_.setRefreshToken(std::nullopt);
    }
    api_.setAccessToken(access);
    api_.setTokensCarregados(false);
}

// ---- Saved credentials ----

void DrevantAuthService::salvarCredenciaisCriptografadas(const QString &usuario, const QString &senha) {
    // Failures are logged and swallowed because this runs after a login that already worked, and
    // an exception here would make login report a failure.
    try {
        preferences_.setString(keyUsuario(), encryption_.encrypt(usuario));
        preferences_.setString(keySenha(), encryption_.encrypt(senha));
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [DREVANT AUTH] Login não guardado:" << e.what();
    }
}

std::optional<DrevantAuthService::Credentials> DrevantAuthService::obterCredenciaisCriptografadas() {
    try {
        const std::optional<QString> usuario = preferences_.getString(keyUsuario());
        const std::optional<QString> senha = preferences_.getString(keySenha());
        // The login is usable only as a pair. If either preference is missing, or either value
        // opens to an empty text, the result is nothing and no half-filled login reaches a caller.
        if (!usuario || !senha)
            return std::nullopt;
        Credentials credentials{encryption_.decrypt(*usuario), encryption_.decrypt(*senha)};
        if (credentials.usuario.isEmpty() || credentials.senha.isEmpty())
            return std::nullopt;
        return credentials;
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [DREVANT AUTH] Login guardado não lido:" << e.what();
        return std::nullopt;
    }
}

void DrevantAuthService::limparCredenciaisCriptografadas() {
    try {
        preferences_.remove(keyUsuario());
        preferences_.remove(keySenha());
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [DREVANT AUTH] Login guardado não removido:" << e.what();
    }
}

std::optional<QString> DrevantAuthService::obterUsuarioSalvoParaReautenticacao() {
    // Needs the complete saved login: when the password cannot be read, the user name is not
    // offered either.
    const std::optional<Credentials> credentials = obterCredenciaisCriptografadas();
    return credentials ? std::optional(credentials->usuario) : std::nullopt;
}

bool DrevantAuthService::tentarLoginAutomatico() {
    try {
        // With no saved login this returns false without a request. Otherwise login reports its
        // outcome in the map, so the "sucesso" key has to be read; the absence of an exception
        // does not mean success.
        const std::optional<Credentials> credentials = obterCredenciaisCriptografadas();
        if (!credentials)
            return false;
        // A login given up at a stop throws past this: it is no refused login, and the saved
        // one stays for the next run.
        if (login(credentials->usuario, credentials->senha).value(QStringLiteral("sucesso")).toBool())
            return true;
        qWarning().noquote() << "⚠️ [DREVANT AUTH] Login automático falhou; login guardado removido";
        limparCredenciaisCriptografadas();
        return false;
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [DREVANT AUTH] Login automático falhou:" << LogText::failure(e);
        return false;
    }
}

// ---- Company check ----

std::optional<QString> DrevantAuthService::mensagemSeCnpjEmpresaAusenteOuInvalido() {
    // Checks the stored configuration only and sends nothing to the server. The result is reversed
    // from what one may expect: nothing means the company is usable, and a text means it is not.
    try {
        const std::optional<ConfigPostgres> row = DatabaseHelper::instance().getConfigPostgres();
        if (!row)
            return QStringLiteral(
                "Entre novamente pelo Pivra para carregar o Drevant autorizado antes de sincronizar.");
        // A row without a company number ends up as an empty text here, so it gets the advice to
        // sign in again and not the message about an invalid number.
        const QString digits = row->cnpjNormalizado().value_or(QString());
        if (digits.isEmpty())
            return QStringLiteral(
                "Entre novamente pelo Pivra para carregar a empresa autorizada antes de sincronizar.");
        // A CNPJ has 14 characters. Only the length is tested, not the check digits, so a value of
        // 13 gets the invalid text below and any value of 14 passes.
        if (digits.size() == 14)
            return std::nullopt;
        return QStringLiteral("O Pivra retornou uma identificacao de empresa invalida para o Drevant.");
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [DREVANT AUTH] Configuração não lida:" << e.what();
        return QStringLiteral(
            "Não foi possível ler a configuração. Abra Configurações → Drevant e salve novamente.");
    }
}

// ---- User texts ----

QString DrevantAuthService::mensagemErroParaUsuario(const std::exception &error) {
    return UserMessageSanitizer::clean(mensagemParaExcecao(error));
}

QString DrevantAuthService::mensagemParaExcecao(const std::exception &error) {
    // The order goes from the most specific type to the least. The HTTP and JSON types get fixed
    // texts, and what() is only consulted for errors that none of these types describes.
    if (const auto *reauth = dynamic_cast<const DrevantReauthRequiredException *>(&error))
        return reauth->message();
    if (const auto *http = dynamic_cast<const HttpError *>(&error)) {
        switch (http->kind()) {
        case HttpFailureKind::Timeout:
            return kTextoTempoEsgotado;
        case HttpFailureKind::Connection:
            return QStringLiteral(
                "Não foi possível conectar ao servidor. Verifique o endereço, a internet e se o "
                "equipamento está na rede correta.");
        case HttpFailureKind::Tls:
            return QStringLiteral(
                "Falha na conexão segura (HTTPS). Verifique o endereço e o certificado do servidor.");
        // Leaves the switch for the general communication text below it, so an HTTP failure of
        // this kind never reaches the tests on what().
        case HttpFailureKind::Other:
            break;
        }
        return QStringLiteral("Falha na comunicação com o servidor. Verifique o endereço e tente novamente.");
    }
    // An answer of the wrong shape is as malformed as one that does not parse.
    if (dynamic_cast<const JsonFormatError *>(&error) || dynamic_cast<const JsonTypeError *>(&error))
        return QStringLiteral("Resposta inválida do servidor. Tente novamente ou atualize o aplicativo.");
    const QString text = QString::fromUtf8(error.what());
    if (text.contains(QLatin1String("TimeoutException")))
        return kTextoTempoEsgotado;
    if (text.contains(QLatin1String("SocketException")) || text.contains(QLatin1String("Failed host lookup")))
        return QStringLiteral("Não foi possível conectar ao servidor. Verifique o endereço e a rede.");
    // Anything else did not come from the network: its own text says what went wrong (a
    // connection text would send the user after the wrong cause).
    if (const auto *plain = dynamic_cast<const PlainError *>(&error))
        return plain->message();
    // A text of blanks only would give the user an empty message, so it falls through to the
    // general sentence.
    if (!text.trimmed().isEmpty())
        return text;
    return QStringLiteral("Não foi possível conectar ao servidor. Tente novamente em instantes.");
}

std::optional<QString> DrevantAuthService::mensagemPorCodigoErroApi(const QString &code) {
    // Built once, on the first call, and only read afterwards. The look-up is exact and
    // case-sensitive; an unknown or empty code gives nothing, which tells the caller to go on to
    // its next source of text.
    static const QHash<QString, QString> texts{
        {QStringLiteral("TENANT_NOT_FOUND"),
         QStringLiteral(
             "Nao encontramos o cadastro desta empresa no servidor. Verifique se ela esta liberada no "
             "Pivra ou peca ao suporte para liberar o acesso.")},
        {QStringLiteral("TENANT_REQUIRED"),
         QStringLiteral("O Pivra nao informou a empresa autorizada para acessar o Drevant.")},
        {QStringLiteral("TENANT_ERROR"),
         QStringLiteral("Não foi possível acessar os dados da empresa no servidor. "
                        "Tente novamente ou contate o suporte.")},
        {QStringLiteral("INVALID_CREDENTIALS"), QStringLiteral("Usuário ou senha incorretos.")},
        {QStringLiteral("USER_NOT_FOUND"),
         QStringLiteral("Usuário não encontrado no servidor. Sincronize os usuários ou confira o login.")},
        {QStringLiteral("DATABASE_ERROR"),
         QStringLiteral("O servidor não pôde concluir a operação. Tente de novo "
                        "em instantes ou contate o suporte.")},
        {QStringLiteral("CONFIGURATION_ERROR"),
         QStringLiteral("O servidor não pôde concluir a operação. Tente de "
                        "novo em instantes ou contate o suporte.")},
        {QStringLiteral("REFRESH_TOKEN_INVALID"), QStringLiteral("Sessão expirada. Faça login novamente.")},
        {QStringLiteral("REFRESH_TOKEN_EXPIRED"), QStringLiteral("Sessão expirada. Faça login novamente.")},
        {QStringLiteral("TOKEN_INVALID"), QStringLiteral("Sessão inválida. Faça login novamente.")},
    };
    const auto it = texts.constFind(code);
    return it == texts.cend() ? std::nullopt : std::optional(*it);
}

QString DrevantAuthService::mensagemErroHttp(int status, const std::optional<QJsonObject> &error) {
    const QJsonObject fields = error.value_or(QJsonObject());
    // The code goes before the status because it is more precise. A 404 with TENANT_NOT_FOUND
    // speaks of the company's registration, while a 404 without a known code advises checking host
    // and port.
    if (const std::optional<QString> text = mensagemPorCodigoErroApi(
            JsonValues::stringOrNothing(fields, QStringLiteral("code")).value_or(QString())))
        return *text;
    if (status == 401)
        return QStringLiteral("Usuário ou senha incorretos.");
    if (status == 403)
        return QStringLiteral("Acesso negado. Verifique suas permissões.");
    if (status == 404)
        return QStringLiteral(
            "Serviço não encontrado neste endereço. Confira host e porta nas configurações.");
    if (status == 429)
        return QStringLiteral("Muitas tentativas. Aguarde um pouco e tente de novo.");
    // Any server error gets this text even when the body has a message, so internal details of a
    // failing server are not shown. A 503 with a long message still gives just this sentence.
    if (status >= 500)
        return QStringLiteral("O servidor está indisponível no momento. Tente novamente em alguns minutos.");
    const QString message =
        JsonValues::stringOrNothing(fields, QStringLiteral("message")).value_or(QString());
    // Reached by the remaining statuses, such as 400 or 422, where the server's message often says
    // which input it refused. It is shown only when it does not look technical.
    if (!message.isEmpty() && !pareceMensagemTecnica(message))
        return UserMessageSanitizer::clean(message);
    return QStringLiteral("Não foi possível conectar. Verifique o endereço do servidor e tente novamente.");
}

bool DrevantAuthService::pareceMensagemTecnica(const QString &text) {
    // Lower-casing first makes the tests independent of case. "error:" alone is not enough, since
    // a readable message may contain it: "Error: senha curta" passes as user text, while "Error:
    // c++ runtime" counts as technical.
    const QString lower = text.toLower();
    return lower.contains(QLatin1String("exception")) ||
           lower.contains(QLatin1String("future not completed")) ||
           lower.contains(QLatin1String("stacktrace")) ||
           (lower.contains(QLatin1String("error:")) && lower.contains(QLatin1String("c++")));
}
