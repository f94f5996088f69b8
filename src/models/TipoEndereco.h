#pragma once

#include "models/RowSchema.h"

// An address type of a branch.
struct TipoEndereco {
    std::optional<qint64> id{};
    qint64 idTipoEnd = 0; // ERP id
    qint64 codFilial = 0;
    qint64 codTipoEnd = 0; // ERP code; the list order
    QString descEndereco{};
    std::optional<QString> situacao{}; // "A" or none = active

    // Upper case with the accents of Portuguese letters removed and every other character (spaces,
    // punctuation, other scripts) dropped: "Padrão", " padrao " and "PA-DRÃO" all give "PADRAO".
    static QString normalizarDescricao(const QString &texto);
    // The branch's default address type: described "Padrão" or "Principal" in any spelling.
    bool isPadrao() const;

    static const RowSchema<TipoEndereco> &schema();
    static TipoEndereco fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
