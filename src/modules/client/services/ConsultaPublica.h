#pragma once

#include "platform/HttpClient.h"

#include <QString>

#include <chrono>
#include <optional>

// One GET to a public lookup service (postal code, company registry): no credentials, no extra
// headers, a total time limit, no retry and no redirect. Never throws: anything that is not an
// answer gives none.
//
// Only https addresses are asked, and plain http only on this machine's loopback (the tests'
// fake servers), so a misconfigured address cannot send a client's data in the clear. An answer
// larger than kMaxBodyBytes is refused: these answers are a few hundred bytes.
class ConsultaPublica {
public:
    static constexpr qsizetype kMaxBodyBytes = 1024 * 1024;

    // baseUrl is normalised (trimmed, one trailing "/" removed); path begins with "/".
    static std::optional<HttpResponse> get(const QString &baseUrl, const QString &path,
                                           std::chrono::milliseconds limite, HttpClient &http);

    // https, or http to 127.0.0.0/8, ::1 or "localhost".
    static bool enderecoPermitido(const QString &url);
};
