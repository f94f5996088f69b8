/*
 * Converts the order type to and from its stored text.
 */
#include "models/TipoPedido.h"

namespace {
const QString kVenda = QStringLiteral("VENDA");
const QString kBonificacao = QStringLiteral("BONIFICACAO");
} // namespace

namespace rowmodel {

std::optional<TipoPedido> ValueTraits<TipoPedido>::read(const QVariant &value, ReadFlags) {
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    // The comparison is case-sensitive: "bonificacao" reads as venda, and writing that model back
    // stores "VENDA".
    return value.toString() == kBonificacao ? TipoPedido::bonificacao : TipoPedido::venda;
}

QVariant ValueTraits<TipoPedido>::write(TipoPedido value) {
    return value == TipoPedido::bonificacao ? kBonificacao : kVenda;
}

} // namespace rowmodel
