#pragma once

#include "platform/HttpMessage.h"

#include <memory>

// The one way out to HTTP servers (identity platform, ERP API, lookup services). Blocking:
// services call it on a worker thread.
//
// Rules every implementation keeps:
// - any status is an answer; only a transport failure throws (HttpError with its kind), and a
//   request whose stop flag was raised (StopFlag::Stopped);
// - TLS certificates and host names are always verified; redirects are never followed (a 3xx
//   comes back as it is);
// - the body goes out as given (callers encode text as UTF-8);
// - a request is sent once: POST and PUT are never repeated after a time-out or a broken
//   connection, whatever the connection reuse; repeating is the caller's decision.
class HttpClient {
public:
    virtual ~HttpClient() = default;

    virtual HttpResponse send(const HttpRequest &request) = 0;

    // The client of the running application (libcurl), made on first use. The reference stays
    // valid for good and always reaches the client installed now.
    static HttpClient &instance();
    // Replaces the default client (tests); nullptr goes back to libcurl.
    static void setInstance(std::shared_ptr<HttpClient> client);
};
