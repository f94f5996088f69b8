#include "platform/HttpClient.h"

#include "platform/CurlHttpClient.h"

#include <mutex>

namespace {
std::mutex instanceMutex;
std::shared_ptr<HttpClient> defaultInstance;
} // namespace

HttpClient &HttpClient::instance() {
    std::lock_guard lock(instanceMutex);
    if (!defaultInstance)
        defaultInstance = std::make_shared<CurlHttpClient>();
    return *defaultInstance;
}

void HttpClient::setInstance(std::shared_ptr<HttpClient> client) {
    std::lock_guard lock(instanceMutex);
    defaultInstance = std::move(client);
}
