#pragma once

#include "models/RowSchema.h"
#include "models/TipoMotivo.h"

// An e-mail address of a client (emails_cliente). Written as an upsert by the data access: the
// same address, whatever its case or surrounding blanks, is one row per client.
struct EmailCliente {
    std::optional<qint64> id{};
    qint64 idCliente = 0;
    std::optional<qint64> idEmail{};  // ERP e-mail id
    std::optional<qint64> codEmail{}; // ERP e-mail code
    QString email{};
    bool padrao = false; // the client's default e-mail
    std::optional<QDateTime> dataCriacao{};
    std::optional<QDateTime> ultimaSincronizacao{};
    bool sincronizado = false;
    // Why the ERP refused the row's last upload; none once it is sent or saved again.
    std::optional<QString> erroEnvio{};
    std::optional<TipoMotivo> erroTipo{}; // what erroEnvio is; none without it

    // What copyWith may replace (a member left as none keeps its value); dataCriacao is
    // always kept.
    struct Changes {
        std::optional<qint64> id{};
        std::optional<qint64> idCliente{};
        std::optional<qint64> idEmail{};
        std::optional<qint64> codEmail{};
        std::optional<QString> email{};
        std::optional<bool> padrao{};
        std::optional<bool> sincronizado{};
        std::optional<QDateTime> ultimaSincronizacao{};
    };
    EmailCliente copyWith(const Changes &changes) const;

    static const RowSchema<EmailCliente> &schema();
    static EmailCliente fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
