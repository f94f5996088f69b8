#pragma once

#include "models/RowSchema.h"

// A photo of a client (clientes_fotos); padrao marks the default one.
struct ClienteFoto {
    std::optional<qint64> id{};
    qint64 idCliente = 0;
    std::optional<qint64> codFilial{}; // ERP branch of the photo
    std::optional<qint64> codFoto{};   // ERP photo code
    std::optional<QString> descricao{};
    std::optional<QByteArray> foto{}; // the image bytes
    bool padrao = false;
    QDateTime dataCriacao{};
    std::optional<QDateTime> ultimaSincronizacao{};
    bool sincronizado = false;

    static const RowSchema<ClienteFoto> &schema();
    // Strict like every model, except the image: bytes, or a list of integers (one byte each,
    // as photos travel in some maps), read as the image; anything else reads as no image
    // instead of failing.
    static ClienteFoto fromMap(const QVariantMap &row);
    QVariantMap toMap() const;

    // The image held by a row value, or none (see fromMap).
    static std::optional<QByteArray> fotoFromValue(const QVariant &value);
};
