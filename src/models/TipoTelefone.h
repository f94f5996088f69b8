#pragma once

#include "models/RowSchema.h"

// A phone type of a branch.
struct TipoTelefone {
    std::optional<qint64> id{};
    qint64 idTipoTelefone = 0; // ERP id
    qint64 codFilial = 0;
    qint64 codTipTel = 0; // ERP code; the list order
    QString nomTipTel{};
    std::optional<QString> sglTipTel{};
    std::optional<QString> situacao{}; // "A" or none = active

    static const RowSchema<TipoTelefone> &schema();
    static TipoTelefone fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
