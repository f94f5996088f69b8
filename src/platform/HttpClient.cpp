/*
 * Forwards requests made through instance() to whichever client is installed at the moment of the
 * call, so callers may keep that reference while setInstance() swaps the client behind it.
 */
#include "platform/HttpClient.h"

#include "platform/CurlHttpClient.h"
#include "platform/ReplaceableDefault.h"

namespace {

ReplaceableDefault<HttpClient> &installed() {
    static ReplaceableDefault<HttpClient> client([] { return std::make_shared<CurlHttpClient>(); });
    return client;
}

class DefaultHttpClient final : public HttpClient {
public:
    HttpResponse send(const HttpRequest &request) override { return installed().get()->send(request); }
};

} // namespace

HttpClient &HttpClient::instance() {
    static DefaultHttpClient forwarder;
    return forwarder;
}

void HttpClient::setInstance(std::shared_ptr<HttpClient> client) {
    installed().set(std::move(client));
}
