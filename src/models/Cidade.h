#pragma once

#include "models/RowSchema.h"

// A city. The table's data_criacao and ultima_sincronizacao are written by the data access,
// not by the model.
struct Cidade {
    std::optional<qint64> id{};
    std::optional<qint64> idCidade{}; // ERP id
    std::optional<qint64> idUf{};     // ERP id of the state
    std::optional<qint64> codFilial{};
    std::optional<qint64> idPais{};
    std::optional<qint64> codCidade{};
    QString descCidade{};
    std::optional<QString> ibge{};
    std::optional<QString> situacao{}; // "A" = active

    static const RowSchema<Cidade> &schema();
    static Cidade fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
