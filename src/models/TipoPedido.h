#pragma once

#include "models/RowSchema.h"

// The type of an order: a sale, or a bonus (goods given without charge).
enum class TipoPedido { venda, bonificacao };

namespace rowmodel {
// Stored as "VENDA" or "BONIFICACAO". Any other text reads as a sale (rows written by older
// releases and the ERP's lower-case spellings included); a value that is not text fails.
template <> struct ValueTraits<TipoPedido> {
    static constexpr const char *kind = "texto VENDA/BONIFICACAO";
    static std::optional<TipoPedido> read(const QVariant &value, ReadFlags flags);
    static QVariant write(TipoPedido value);
};
} // namespace rowmodel
