/*
 * Sends HTTP requests through libcurl, blocking the calling thread until the answer is complete.
 * Each thread has its own easy handle, which send() resets and configures from the request;
 * callbacks then fill the response's body and headers while curl_easy_perform() runs. A raised
 * stop flag ends in StopFlag::Stopped and a failed transfer in HttpError, while an HTTP error
 * status is an ordinary response.
 */
#include "platform/CurlHttpClient.h"

#include "platform/StopFlag.h"

#include <QDebug>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {

void initialiseCurlOnce() {
    static std::once_flag once;
    // The global setup must precede the first easy handle; the constructor calls this, and
    // call_once makes simultaneous constructions wait for the one that runs it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
};

// The calling thread's handle; reset before every request, which keeps its connection cache.
CURL *threadHandle() {
    // An easy handle must not be used by two threads at once, hence one per thread, freed with its
    // connections when the thread ends.
    thread_local std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    return handle.get();
}

struct SlistDeleter {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

size_t appendBody(char *data, size_t size, size_t count, void *target) {
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    // Returning any other number than the bytes received would make libcurl abort the transfer.
    return size * count;
}

size_t appendHeader(char *data, size_t size, size_t count, void *target) {
    auto *headers = static_cast<HttpHeaders *>(target);
    // libcurl passes the line without a terminating zero, so the length must be given; trimming
    // removes the line break.
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (line.startsWith("HTTP/")) {
        *headers = HttpHeaders(); // a new status line (after an interim 1xx) starts over
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        headers->add(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    return size * count;
}

// Sorts libcurl's codes into the kinds callers can tell apart. An answer cut off halfway
// (CURLE_PARTIAL_FILE) counts as Connection, an expired certificate
// (CURLE_PEER_FAILED_VERIFICATION) as Tls, and a code not listed as Other.
HttpFailureKind kindOf(CURLcode code) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return HttpFailureKind::Timeout;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return HttpFailureKind::Connection;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
        return HttpFailureKind::Tls;
    default:
        return HttpFailureKind::Other;
    }
}

// libcurl calls it many times a second while data moves, and about once a second while the
// server keeps it waiting: a stop gives the transfer up within about a second.
int abortWhenStopped(void *flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero return makes curl_easy_perform() end with CURLE_ABORTED_BY_CALLBACK, which send()
    // turns into Stopped.
    return static_cast<const StopFlag *>(flag)->raised() ? 1 : 0;
}

// libcurl may by itself repeat a request when a kept connection turns out to be dead. For methods
// outside this list, such as POST, send() opens a new connection, where that case does not arise.
// The comparison expects upper case, which send() provides.
bool mayReuseConnection(const QByteArray &method) {
    return method == "GET" || method == "HEAD" || method == "DELETE" || method == "OPTIONS";
}

} // namespace

CurlHttpClient::CurlHttpClient(QByteArray trustedCertificatesPem)
    : trustedCertificatesPem_(std::move(trustedCertificatesPem)) {
    initialiseCurlOnce();
}

HttpResponse CurlHttpClient::send(const HttpRequest &request) {
    if (request.stop && request.stop->raised())
        throw StopFlag::Stopped{};
    CURL *curl = threadHandle();
    if (!curl)
        throw HttpError(HttpFailureKind::Other, QStringLiteral("curl_easy_init failed"));
    // Also drops the options of the thread's previous request, among them pointers to that call's
    // local variables.
    curl_easy_reset(curl);

    HttpResponse response;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray url = request.url.toUtf8();
    const QByteArray method = request.method.toUpper();

    Slist headerList;
    for (const auto &[name, value] : request.headers.fields()) {
        // "Name;" is libcurl's way of sending a header with an empty value.
        const QByteArray line = value.isEmpty() ? name + ';' : name + ": " + value;
        // curl_slist_append() returns the head of the list, usually the same pointer, so ownership
        // is released first; otherwise reset() would free the list still in use.
        headerList.reset(curl_slist_append(headerList.release(), line.constData()));
    }
    // No "Expect: 100-continue" round trip before bodies.
    headerList.reset(curl_slist_append(headerList.release(), "Expect:"));

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its timeouts, which is needed with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A redirect is not followed: the caller receives the 3xx status and its headers.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes libcurl check that the certificate matches the host name.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, ""); // every encoding libcurl can decode
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, appendHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response.headers);

    curl_blob trusted{};
    if (!trustedCertificatesPem_.isEmpty()) {
        trusted.data = const_cast<char *>(trustedCertificatesPem_.constData());
        trusted.len = size_t(trustedCertificatesPem_.size());
        // libcurl reads the member's bytes in place, so they must stay unchanged until the
        // transfer ends. Given certificates replace the default CA bundle; with none given,
        // libcurl's default stays.
        trusted.flags = CURL_BLOB_NOCOPY;
        curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &trusted);
    }

    const HttpTimeouts &timeouts = request.timeouts;
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(timeouts.connect.count()));
    // A transfer slower than this limit for the whole window ends as a timeout, even when no total
    // time is set.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, timeouts.lowSpeedBytesPerSecond);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(timeouts.lowSpeedWindow.count()));
    if (timeouts.total)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(timeouts.total->count()));

    if (method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        // Tells libcurl not to wait for a body, which a HEAD answer lacks even when it states a
        // length.
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        // This replaces just the method word. Without POSTFIELDS, a DELETE with no body is sent
        // like a GET under another name.
        if (method != "POST")
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
        if (!request.body.isEmpty() || method == "POST" || method == "PUT" || method == "PATCH") {
            // libcurl does not copy the body, so the request must outlive the transfer. The
            // explicit size lets a body contain zero bytes, and an empty POST, PUT or PATCH is
            // sent with length 0.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        }
    }
    if (!mayReuseConnection(method)) {
        curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
        // Never used again, the connection is closed after the request instead of sitting idle
        // in the cache, where it would hold one of the server's connections.
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    }

    if (request.stop) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortWhenStopped);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, request.stop.get());
        // Progress calls are off by default; without this line abortWhenStopped() would not run.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode code = curl_easy_perform(curl);
    // Checked before the general failure below, so that a requested stop is not reported as an
    // HttpError.
    if (code == CURLE_ABORTED_BY_CALLBACK && request.stop && request.stop->raised())
        throw StopFlag::Stopped{};
    if (code != CURLE_OK) {
        const QString detail = QStringLiteral("%1 (%2)").arg(
            QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code)),
            QString::number(code));
        throw HttpError(kindOf(code), detail);
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.status = int(status);
    return response;
}
