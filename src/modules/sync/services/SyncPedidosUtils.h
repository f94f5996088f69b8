#pragma once

#include <QString>

#include <optional>

class SyncPedidosUtils {
public:
    // The ERP branch code of a store, read from the store's code text: an integer
    // (decimal or "0x" hexadecimal, optional sign), or a decimal rounded half away from
    // zero. Empty or non-numeric text gives none.
    static std::optional<qint64> codFilialFromLojaCodigo(const std::optional<QString> &codigo);
};
