#pragma once

#include "models/RowSchema.h"

// The link of a client to a store (clientes_lojas). Screens build it with ativo 1 and
// pendenteSync 0; the link operations of DatabaseClientes set ativo, pendente_sync and
// edited_at themselves. Links are read back as row maps, so the model only writes.
struct ClienteLoja {
    std::optional<qint64> id{};
    qint64 idCliente = 0;
    qint64 idLoja = 0;
    QDateTime dataVinculacao{};        // when the link was made (local time)
    int ativo = 1;                     // 1 linked, 0 unlinked (an unlinked pair keeps its row until sent)
    int pendenteSync = 0;              // 1 while a local change waits to be sent
    std::optional<QString> editedAt{}; // time of the last change, as stored text
    std::optional<QString> updatedAtRemoto{}; // server time of the last applied server change

    static const RowSchema<ClienteLoja> &schema();
    QVariantMap toMap() const;
};
