#pragma once

#include "models/RowSchema.h"

// A local user of the application.
struct Usuario {
    std::optional<qint64> id{};
    QString nome{};
    QString usuario{}; // login
    QString senhaHash{};
    std::optional<qint64> idPessoa{};        // ERP person id
    std::optional<qint64> idUsuarioHadrel{}; // ERP user id
    std::optional<QString> horai{};          // kept as received
    std::optional<QString> horaf{};          // kept as received
    QDateTime dataCriacao{};
    bool ativo = false;

    static const RowSchema<Usuario> &schema();
    static Usuario fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
