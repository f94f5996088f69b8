#pragma once

#include "modules/client/models/CnpjData.h"

// The outcome of a company-registry lookup: the data, a refusal for too many queries (with the
// text to show), or neither (invalid number, unknown company, any failure).
struct CnpjServiceResult {
    std::optional<CnpjData> data{};
    bool rateLimit = false;
    std::optional<QString> detalhes{};

    bool operator==(const CnpjServiceResult &) const = default;
};
