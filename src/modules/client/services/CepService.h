#pragma once

#include "modules/client/models/CepData.h"
#include "platform/HttpClient.h"

#include <chrono>

// The address of a Brazilian postal code, from the public postal-code lookup service
// (GET <base>/ws/<8 digits>/json/). Synchronous: callers run it on a worker.
class CepService {
public:
    static constexpr std::chrono::milliseconds kTempoLimite{10000};

    // The installation's address of the service (a build setting), normalised.
    static QString baseUrlPadrao();

    // None for a code without exactly 8 digits (no request), a code the service does not know,
    // and every failure (time limit, connection, status other than 200, an unreadable answer).
    static std::optional<CepData> buscarPorCep(const QString &cep, const QString &baseUrl = baseUrlPadrao(),
                                               std::chrono::milliseconds limite = kTempoLimite,
                                               HttpClient &http = HttpClient::instance());
};
