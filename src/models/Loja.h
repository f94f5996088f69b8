#pragma once

#include "models/RowSchema.h"

// A store: one branch of the tenant company.
struct Loja {
    std::optional<qint64> id{};
    QString nome{};
    std::optional<QString> codigo{};     // ERP branch code, as text (see codigoNumerico)
    std::optional<QString> cnpj{};       // the store's own CNPJ, possibly formatted
    std::optional<QString> tenantCnpj{}; // digits of the CNPJ of the company the store belongs to
    QDateTime dataCriacao{};
    std::optional<QDateTime> ultimaSincronizacao{};

    // The store's code as a plain whole number, the one reading of the client-store links, the
    // home screen's granted stores and the client and catalogue screens: decimal digits, blanks
    // around and leading zeros allowed ("007" is 7); a sign, a fraction, "0x", a letter, an empty
    // or missing code is no number. Orders take their branch code by a rule of their own
    // (SyncPedidosUtils::codFilialFromLojaCodigo).
    static std::optional<qint64> codigoNumerico(const std::optional<QString> &codigo);

    static const RowSchema<Loja> &schema();
    static Loja fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
