#pragma once

#include <QString>

// A store (branch) of a company group that the identity platform lets the user enter. Every
// field may be empty.
struct StoreAccess {
    QString id{};
    QString name{};
    QString code{};     // the ERP branch code
    QString document{}; // CNPJ or CPF, digits or formatted

    bool operator==(const StoreAccess &) const = default;
};
