/*
 * Turns each get, post, postJson, put or del call into HTTP exchanges: the verbs only shape the
 * body, and send() loops over building the address and headers, sending, and judging the outcome.
 * An outcome that calls for no repetition goes to handleResponse(), which gives back the decoded
 * object or throws. Tokens, time-outs and the pinned address are shared between threads under one
 * mutex, held for short reads and writes but not across calls to the database, the token service
 * or the network. After a token refresh, carregarTokens(true) has to run before the next headers
 * are built.
 */
#include "services/DrevantApiService.h"

#include "BuildSettings.h"
#include "database/DatabaseHelper.h"
#include "platform/StopFlag.h"
#include "services/DrevantAuthService.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/ErpAnswerError.h"
#include "shared/errors/PayloadTooLargeException.h"
#include "shared/errors/PlainError.h"
#include "shared/errors/RateLimitException.h"
#include "utils/JsonValues.h"
#include "utils/LogText.h"

#include <QDebug>
#include <QJsonDocument>

namespace {

const QString kAppSuffix = QStringLiteral("/api/v1/app");
const QString kSemEndereco = QStringLiteral("Drevant nao definido pelo Pivra. Faca login novamente.");
const QString kPrecisaSenha =
    QStringLiteral("Conexão com o servidor precisa de usuário e senha. Informe abaixo.");
const QString kSessaoExpirada = QStringLiteral("Sessão expirada. Informe usuário e senha para continuar.");
// Must stay a part of kMuitasRequisicoesTexto: handleResponse() throws the longer text, and send()
// recognises it in a GET's failure by this shorter one.
const QString kMuitasRequisicoes = QStringLiteral("Muitas requisições");
const QString kMuitasRequisicoesTexto = QStringLiteral("Muitas requisições. Tente novamente mais tarde.");

// Texts of a refused token, looked for case-sensitively in the server's message.
const QStringList kTokenTexts{QStringLiteral("Token inválido"), QStringLiteral("expirado"),
                              QStringLiteral("Unauthorized")};

bool containsAny(const QString &text, const QStringList &parts) {
    return std::any_of(parts.begin(), parts.end(), [&](const QString &part) { return text.contains(part); });
}

// Takes off one occurrence at most, and returns the text unchanged when it does not end with the
// suffix.
QString chopSuffix(QString text, const QString &suffix) {
    if (text.endsWith(suffix))
        text.chop(suffix.size());
    return text;
}

// What a body that is not JSON was, in a sentence: a proxy's error page or a redirect would
// otherwise be stored on a record and shown whole. An empty 2xx body says nothing more.
QString naoJson(const HttpResponse &response) {
    // A body of white space alone counts as empty.
    const QByteArray corpo = response.body.trimmed();
    if (corpo.isEmpty())
        return response.status >= 200 && response.status <= 299
                   ? QString()
                   : QStringLiteral("O servidor respondeu sem conteúdo (HTTP %1).").arg(response.status);
    const QByteArray tipo = response.headers.value("Content-Type").value_or(QByteArray()).toLower();
    // The first character is looked at as well, so an HTML page sent without a matching
    // Content-Type is still recognised.
    if (tipo.contains("html") || corpo.startsWith('<'))
        return QStringLiteral("O servidor respondeu com uma página HTML (HTTP %1).").arg(response.status);
    return QStringLiteral("O servidor respondeu com um texto que não é JSON (HTTP %1).").arg(response.status);
}

// Doubles with each wait already made: 0 gives 2000 ms, 1 gives 4000 ms, 2 gives 8000 ms. The 8 s
// wait is reached only by a GET whose failure text, not its 429 status, reports the limit.
std::chrono::milliseconds backOff(int retryCount) {
    return std::chrono::milliseconds(2000LL << retryCount);
}

} // namespace

DrevantApiService &DrevantApiService::instance() {
    // Built on the first call, which C++ makes safe when several threads arrive together.
    static DrevantApiService service(HttpClient::instance(), Clock::system(), Sleeper::system(),
                                     SecureStore::instance());
    return service;
}

DrevantApiService::DrevantApiService(HttpClient &http, Clock &clock, Sleeper &sleeper,
                                     SecureStore &secureStore)
    : http_(http)
    , clock_(clock)
    , sleeper_(sleeper)
    , endpoints_(secureStore) {}

QByteArray DrevantApiService::methodName(Method method) {
    switch (method) {
    case Method::Get:
        return "GET";
    case Method::Post:
        return "POST";
    case Method::Put:
        return "PUT";
    // Delete leaves the switch for the final return, so there is a value on every path without a
    // default label, which could silence a compiler warning about a method added later.
    case Method::Delete:
        break;
    }
    return "DELETE";
}

// Looked up at each use, so a service given to setAuthService() counts from the next call on. The
// pointer is not owned and must outlive its use here.
DrevantAuthService &DrevantApiService::auth() {
    return auth_ ? *auth_ : DrevantAuthService::instance();
}

void DrevantApiService::setTimeouts(const Timeouts &timeouts) {
    std::lock_guard lock(mutex_);
    timeouts_ = timeouts;
}

DrevantApiService::Timeouts DrevantApiService::timeouts() const {
    // Answers a copy, so the caller reads it without the lock. send() asks again on each turn, and
    // a change therefore reaches the next repetition too.
    std::lock_guard lock(mutex_);
    return timeouts_;
}

// ---- Addresses ----

QString DrevantApiService::drevantAppApiUrl(const QString &address) {
    QString url = address.trimmed();
    // The application base typed with a trailing "/" is still the base, not a server root.
    if (url.endsWith(kAppSuffix + QLatin1Char('/')))
        url.chop(1);
    if (url.endsWith(kAppSuffix))
        return url;
    // The counts are the lengths of the two endings, 8 with the last slash and 7 without; they
    // must change together with the texts.
    if (url.endsWith(QLatin1String("/api/v1/")))
        url.chop(8);
    else if (url.endsWith(QLatin1String("/api/v1")))
        url.chop(7);
    url = chopSuffix(url, QStringLiteral("/"));
    return url + kAppSuffix;
}

QString DrevantApiService::drevantRootUrl(const QString &address) {
    QString url = address.trimmed();
    if (url.endsWith(kAppSuffix))
        url.chop(kAppSuffix.size());
    else if (url.endsWith(kAppSuffix + QLatin1Char('/')))
        url.chop(kAppSuffix.size() + 1);
    if (url.endsWith(QLatin1String("/api/v1")))
        url.chop(7);
    else if (url.endsWith(QLatin1String("/api/v1/")))
        url.chop(8);
    return chopSuffix(url, QStringLiteral("/"));
}

QString DrevantApiService::legacyDrevantBaseUrl(const ConfigPostgres &row) {
    const QString host = row.host.trimmed();
    if (host.startsWith(QLatin1String("http://")) || host.startsWith(QLatin1String("https://")))
        return host;
    if (host.compare(QString::fromLatin1(BuildSettings::kDrevantProductionHost), Qt::CaseInsensitive) == 0)
        return QStringLiteral("https://") + host;
    if (row.port == 443)
        return QStringLiteral("https://") + host;
    if (row.port == 80)
        return QStringLiteral("http://") + host;
    return QStringLiteral("http://%1:%2").arg(host).arg(row.port);
}

QString DrevantApiService::getBaseUrl() {
    {
        // The lock ends with this block, before the settings and the database are read: a slow
        // read there must not hold up threads that only want a token.
        std::lock_guard lock(mutex_);
        if (pinned_)
            return pinned_->baseUrl;
    }
    const EndpointConfig config = endpoints_.load();
    // Test mode with a blank test address falls through to the database row.
    if (config.drevantTestMode && !config.drevantTestBaseUrl.trimmed().isEmpty())
        return drevantAppApiUrl(config.drevantTestBaseUrl);
    const std::optional<ConfigPostgres> row = DatabaseHelper::instance().getConfigPostgres();
    if (!row || row->host.trimmed().isEmpty())
        throw PlainError(kSemEndereco);
    return drevantAppApiUrl(legacyDrevantBaseUrl(*row));
}

DrevantApiService::PinnedAddress::PinnedAddress(DrevantApiService &api)
    : api_(api) {
    {
        std::lock_guard lock(api_.mutex_);
        // A pin already exists, so this object only joins the count and reads neither settings nor
        // database.
        if (api_.pinDepth_ > 0) {
            ++api_.pinDepth_;
            pinned_ = true;
            return;
        }
    }
    // Read without the lock, because getBaseUrl() and jsonAndTenantHeaders() take the same mutex,
    // which is not recursive; holding it here would block this thread on itself.
    Pinned pinned;
    try {
        pinned.baseUrl = api_.getBaseUrl();
    } catch (const std::exception &) {
        return; // each request reads it again and fails as usual
    }
    pinned.headers = api_.jsonAndTenantHeaders();
    std::lock_guard lock(api_.mutex_);
    // The depth is tested again because another thread may have pinned between the two locks. The
    // depth is then already 1: this reading is dropped, the first one stays, and the count becomes
    // 2.
    if (api_.pinDepth_++ == 0)
        api_.pinned_ = std::move(pinned);
    pinned_ = true;
}

DrevantApiService::PinnedAddress::~PinnedAddress() {
    // An object whose address could not be read was never counted, so it must not lower the depth.
    if (!pinned_)
        return;
    std::lock_guard lock(api_.mutex_);
    // The last object to go clears the pin, even when the one that set it was destroyed earlier.
    if (--api_.pinDepth_ == 0)
        api_.pinned_.reset();
}

// ---- Tokens ----

std::optional<QString> DrevantApiService::accessToken() const {
    std::lock_guard lock(mutex_);
    return accessToken_;
}

std::optional<QString> DrevantApiService::refreshToken() const {
    std::lock_guard lock(mutex_);
    return refreshToken_;
}

void DrevantApiService::setAccessToken(const std::optional<QString> &token) {
    // Changes the copy in memory only and leaves the loaded flag alone; an empty optional clears
    // the token.
    std::lock_guard lock(mutex_);
    accessToken_ = token;
}

void DrevantApiService::setRefreshToken(const std::optional<QString> &token) {
    std::lock_guard lock(mutex_);
    refreshToken_ = token;
}

bool DrevantApiService::tokensCarregados() const {
    std::lock_guard lock(mutex_);
    return tokensCarregados_;
}

void DrevantApiService::setTokensCarregados(bool loaded) {
    std::lock_guard lock(mutex_);
    tokensCarregados_ = loaded;
}

void DrevantApiService::carregarTokens(bool force) {
    if (tokensCarregados() && !force)
        return;
    // The flag goes up only after the load returns. If a first load throws, the flag stays down
    // and the next request tries again.
    auth().carregarTokens();
    setTokensCarregados(true);
}

// ---- Requests ----

HttpHeaders DrevantApiService::jsonAndTenantHeaders() {
    {
        // The pinned set holds no token headers. buildHeaders() adds those to its own copy, so a
        // token renewed while a pin lives still reaches the next request.
        std::lock_guard lock(mutex_);
        if (pinned_)
            return pinned_->headers;
    }
    HttpHeaders headers{{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    try {
        const std::optional<QString> cnpj = DatabaseHelper::instance().getTenantCnpjAtual();
        if (cnpj && !cnpj->isEmpty())
            headers.set("X-Tenant-ID", cnpj->toUtf8());
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [DREVANT API] Empresa não lida; requisição sem X-Tenant-ID:"
                             << e.what();
    }
    return headers;
}

HttpHeaders DrevantApiService::buildHeaders() {
    if (!tokensCarregados())
        carregarTokens();
    HttpHeaders headers = jsonAndTenantHeaders();

    // Without an access token one refresh is tried before giving up. The reload must be forced,
    // since the loaded flag is already up, and the token is checked again afterwards because the
    // refresh's answer alone does not prove that one is in memory.
    if (accessToken().value_or(QString()).isEmpty()) {
        if (auth().refreshAccessToken())
            carregarTokens(true);
        if (accessToken().value_or(QString()).isEmpty())
            throw DrevantReauthRequiredException(kPrecisaSenha);
    }
    headers.set("Authorization", "Bearer " + accessToken()->toUtf8());
    const QString refresh = refreshToken().value_or(QString());
    if (!refresh.isEmpty())
        headers.set("X-Refresh-Token", refresh.toUtf8());
    return headers;
}

QJsonObject DrevantApiService::get(const QString &endpoint, const QueryParams &queryParams) {
    return send(Method::Get, endpoint, queryParams, nullptr);
}

QJsonObject DrevantApiService::post(const QString &endpoint, const QJsonObject &body) {
    // An empty object is still sent, as "{}": for send() only a null pointer means no body.
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return send(Method::Post, endpoint, {}, &json);
}

QJsonObject DrevantApiService::postJson(const QString &endpoint, const QByteArray &jsonBody) {
    return send(Method::Post, endpoint, {}, &jsonBody);
}

QJsonObject DrevantApiService::put(const QString &endpoint, const QJsonObject &body) {
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return send(Method::Put, endpoint, {}, &json);
}

QJsonObject DrevantApiService::del(const QString &endpoint) {
    return send(Method::Delete, endpoint, {}, nullptr);
}

QJsonObject DrevantApiService::send(Method method, const QString &endpoint, const QueryParams &queryParams,
                                    const QByteArray *body) {
    enum class Next { RepeatAfterRefresh, WaitAndRepeat };
    // Counts the waits made, not the requests. A GET answered 429 three times waits at 0 and at 1,
    // then throws at 2.
    int retryCount = 0;
    // Never goes back to false, which limits a call to one repetition for a refused token and
    // keeps the loop from renewing without end.
    bool retriedTokenRefresh = false;
    const bool isGet = method == Method::Get;

    // Each turn is one request with its own counts. What a turn decides to do next happens
    // after its failure handling, so a repetition's failure is never handled twice.
    for (;;) {
        // Work asked to stop sends nothing more; a request in flight is given up (HttpRequest).
        StopFlag::throwIfRaised();
        HttpRequest request;
        request.method = methodName(method);
        const QString url = getBaseUrl() + QLatin1Char('/') + endpoint;
        request.url = isGet ? UrlEncoding::withQuery(url, queryParams) : url;
        request.headers = buildHeaders(); // a failure here ends the call at once
        if (body)
            request.body = *body;
        request.timeouts = timeouts().request;
        request.stop = StopFlag::current();

        Next next;
        bool resetRetryCount = false;
        try {
            const HttpResponse response = http_.send(request);
            if (response.status == 401 || response.status == 403) {
                const QJsonObject answer = JsonValues::parseObject(response.text());
                const QJsonObject error =
                    JsonValues::objectOrNothing(answer, QStringLiteral("error")).value_or(QJsonObject());
                const QString message =
                    JsonValues::stringOrNothing(error, QStringLiteral("message")).value_or(QString());
                // The status alone does not trigger a renewal: a 403 with some other message, such
                // as a missing permission, goes to handleResponse() as an ordinary failure.
                const bool tokenText = containsAny(message, kTokenTexts) ||
                                       (isGet && message.contains(QLatin1String("invalid token")));
                // A token refused again after the renewal also ends here. handleResponse() throws
                // for it, and the handler below lets that pass because the renewal is spent.
                if (!tokenText || retriedTokenRefresh)
                    return handleResponse(response);
                qDebug().noquote() << "🔄 [DREVANT API] Token recusado em" << endpoint << "- renovando";
                if (!auth().refreshAccessToken())
                    throw DrevantReauthRequiredException(kSessaoExpirada);
                next = Next::RepeatAfterRefresh;
                // POST and PUT start their waits anew after a renewal: 429, 429, 401 leaves room
                // for two more waits. A GET keeps its count, so one further 429 after that
                // sequence fails at once.
                resetRetryCount = method == Method::Post || method == Method::Put;
            } else if (response.status == 429 && method != Method::Delete) {
                // DELETE does not enter this branch; its 429 reaches handleResponse() and fails
                // without a wait.
                if (retryCount >= 2)
                    throw RateLimitException::standard(clock_);
                next = Next::WaitAndRepeat;
            } else {
                return handleResponse(response);
            }
        } catch (const DrevantReauthRequiredException &) {
            // This failure and the rate limit below are final. They pass ahead of the general
            // handler so that their wording cannot start another renewal or wait.
            throw;
        } catch (const RateLimitException &) {
            throw;
        } catch (const std::exception &e) {
            const QString text = QString::fromUtf8(e.what());
            // Catches refusals reported under other statuses, by their text. The refresh stands
            // last in the condition, so it runs only when the text matches and no renewal was
            // made; if it fails, the original failure is thrown on. The wait count is kept here
            // for every method.
            if (containsAny(text, kTokenTexts) && !retriedTokenRefresh && auth().refreshAccessToken())
                next = Next::RepeatAfterRefresh;
            else if (isGet && text.contains(kMuitasRequisicoes) && retryCount < 3)
                next = Next::WaitAndRepeat;
            else
                throw;
        }

        if (next == Next::RepeatAfterRefresh) {
            // Forced, because buildHeaders() has already raised the loaded flag and would
            // otherwise go on using the refused token.
            carregarTokens(true);
            retriedTokenRefresh = true;
            if (resetRetryCount)
                retryCount = 0;
        } else {
            // One line per wait, in every build: a slow run is then explained by its waits. The
            // path without its query, which may carry what the seller searched for.
            const std::chrono::milliseconds espera = backOff(retryCount);
            qInfo().noquote() << QStringLiteral(
                                     "⏳ [DREVANT API] Muitas requisições (429) em %1 %2: %3ª espera, "
                                     "de %4 s, antes da tentativa %5")
                                     .arg(QString::fromLatin1(methodName(method)),
                                          endpoint.section(u'?', 0, 0))
                                     .arg(retryCount + 1)
                                     .arg(double(espera.count()) / 1000.0)
                                     .arg(retryCount + 2);
            // The count rises only after the sleep, so the wait and its log line use the same
            // value: count 0 is logged as wait 1, of 2 s, before attempt 2.
            sleeper_.sleepFor(espera);
            ++retryCount;
        }
    }
}

QJsonObject DrevantApiService::handleResponse(const HttpResponse &response) {
    // Decided before the body is parsed, so its format does not matter.
    if (response.status == 429)
        throw PlainError(kMuitasRequisicoesTexto);
    // Also judged ahead of the general parsing, since such an answer may come without JSON. An
    // unreadable body gets the text with advice, a readable one the server's message or, lacking
    // that, the short text.
    if (response.status == 413) {
        std::optional<QString> message;
        try {
            const QJsonObject answer = JsonValues::parseObject(response.text());
            if (const std::optional<QJsonObject> error =
                    JsonValues::optionalObject(answer, QStringLiteral("error")))
                message = JsonValues::optionalString(*error, QStringLiteral("message"));
        } catch (const std::exception &) {
            throw PayloadTooLargeException(
                QStringLiteral("Payload muito grande. Reduza o tamanho da requisição."));
        }
        throw PayloadTooLargeException(message.value_or(QStringLiteral("Payload muito grande")));
    }

    // Parsing comes before the status check, so a 2xx answer with an unparsable body fails as
    // well.
    QJsonObject answer;
    try {
        // A page of thousands of rows is parsed from its bytes when they are the text already.
        answer = response.isUtf8Text() ? JsonValues::parseObjectUtf8(response.body)
                                       : JsonValues::parseObject(response.text());
    } catch (const JsonFormatError &) {
        // The false marks the text as this client's own; `failure` below passes true when the
        // server supplied a message.
        throw ErpAnswerError(QStringLiteral("Erro ao processar resposta da API: ") + naoJson(response),
                             response.status, false);
    }
    if (response.status >= 200 && response.status <= 299)
        return answer;

    // Fields of another type than the envelope's count as absent: the user still gets a text.
    const QJsonObject error =
        JsonValues::objectOrNothing(answer, QStringLiteral("error")).value_or(QJsonObject());
    const QString code = JsonValues::stringOrNothing(error, QStringLiteral("code")).value_or(QString());
    const std::optional<QString> serverMessage =
        JsonValues::stringOrNothing(error, QStringLiteral("message"));
    const QString message =
        serverMessage.value_or(QStringLiteral("Erro na requisição: %1").arg(response.status));
    const QJsonValue details = error.value(QStringLiteral("details"));
    // Keeps the status and the code with whichever text is chosen, so callers need not read them
    // out of the message.
    const auto failure = [&](const QString &text) {
        return ErpAnswerError(text, response.status, serverMessage.has_value(), code);
    };

    // A limit reported under another status gets the same fixed text as a 429. This is what lets a
    // GET answered 503 with "RATE_LIMIT" be waited out by send().
    if (message.contains(kMuitasRequisicoes) || message.contains(QLatin1String("RATE_LIMIT")))
        throw PlainError(kMuitasRequisicoesTexto);
    if (code == QLatin1String("PAYLOAD_TOO_LARGE"))
        throw PayloadTooLargeException(message);
    // Tested before the "not found" text, so a validation failure with details shows those and not
    // the advice. Without details it goes on to the checks below.
    if (code == QLatin1String("VALIDATION_ERROR") && !details.isUndefined() && !details.isNull())
        throw failure(message + QStringLiteral("\nDetalhes: ") + JsonValues::toDisplayText(details));
    if (message.contains(QStringLiteral("não encontrado")))
        throw failure(message + QLatin1Char('\n') + ErpAnswerError::conselhoNaoEncontrado());
    throw failure(message);
}

bool DrevantApiService::testConnection() {
    try {
        // Reads the row directly and sends outside send(): no token is needed, nothing is
        // repeated, and a pinned address is not used.
        const std::optional<ConfigPostgres> row = DatabaseHelper::instance().getConfigPostgres();
        if (!row || row->host.trimmed().isEmpty())
            return false;
        HttpRequest request;
        request.url = drevantRootUrl(legacyDrevantBaseUrl(*row)) + QStringLiteral("/health");
        request.headers.set("Accept", "application/json");
        request.timeouts = HttpTimeouts::withTotal(timeouts().health);
        request.stop = StopFlag::current();
        const HttpResponse response = http_.send(request);
        // Thrown, not answered as false, so the caller can tell a server that limits requests from
        // one that does not respond.
        if (response.status == 429)
            throw RateLimitException::standard(clock_);
        return response.status == 200;
    } catch (const RateLimitException &) {
        throw;
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [DREVANT API] Servidor não respondeu ao teste de conexão:"
                             << LogText::failure(e);
        return false;
    }
}
