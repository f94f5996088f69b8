#pragma once

#include "modules/client/models/CnpjServiceResult.h"
#include "platform/HttpClient.h"

#include <chrono>

// A company's registration data, from the public company-registry lookup service
// (GET <base>/cnpj/<14 digits>). Synchronous: callers run it on a worker.
class CnpjService {
public:
    static constexpr std::chrono::milliseconds kTempoLimite{10000};
    static QString mensagemLimitePadrao();

    // The installation's address of the service (a build setting), normalised.
    static QString baseUrlPadrao();

    // Data on a readable 200; the rate-limit result on a 429 (with the service's "detalhes" or
    // the standard text); a result without data for everything else, a number without exactly
    // 14 digits included (then no request is made).
    static CnpjServiceResult buscarPorCnpj(const QString &cnpj, const QString &baseUrl = baseUrlPadrao(),
                                           std::chrono::milliseconds limite = kTempoLimite,
                                           HttpClient &http = HttpClient::instance());
};
