/*
 * Checks a typed value in steps, from blank to unreadable to out of range, and gives the message
 * for the first rule it breaks. Expenses leave after the readability check.
 */
#include "modules/order/ValorDigitado.h"

#include "modules/order/OrderNumberText.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// There is no QObject class here to supply tr, so the translation context is named by hand.
QString tr(const char *texto) {
    return QCoreApplication::translate("ValorDigitado", texto);
}

QString naoNumero(ValorDigitado::Tipo tipo) {
    using T = ValorDigitado::Tipo;
    switch (tipo) {
    case T::desconto:
        return tr("Desconto inválido: digite um número, como 12.50.");
    case T::acrescimo:
        return tr("Acréscimo inválido: digite um número, como 12.50.");
    case T::frete:
        return tr("Frete inválido: digite um número, como 12.50.");
    case T::seguro:
        return tr("Seguro inválido: digite um número, como 12.50.");
    case T::outrasDespesas:
        break;
    }
    return tr("Outras despesas inválidas: digite um número, como 12.50.");
}

} // namespace

QString ValorDigitado::motivoRecusa(Tipo tipo, const QString &texto, bool percentual,
                                    std::optional<double> valorDoItem) {
    if (texto.trimmed().isEmpty())
        return {};
    const std::optional<double> valor = OrderNumberText::parseDecimal(texto);
    if (!valor)
        return naoNumero(tipo);
    const bool desconto = tipo == Tipo::desconto;
    // An expense only has to be a number: -5 passes as freight but is refused below as a discount.
    if (!desconto && tipo != Tipo::acrescimo)
        return {};
    if (*valor < 0)
        return desconto ? tr("O desconto não pode ser negativo.") : tr("O acréscimo não pode ser negativo.");
    // Exactly 100 passes. Without percentual, 150 is an amount in R$, and an increase of that size
    // is accepted.
    if (percentual && *valor > 100)
        return desconto ? tr("O desconto não pode passar de 100%.")
                        : tr("O acréscimo não pode passar de 100%.");
    // Compared in cents, as both show: typing the item's value as shown is taking all of it.
    if (desconto && !percentual && valorDoItem && std::round(*valor * 100) > std::round(*valorDoItem * 100))
        return tr("O desconto não pode passar do valor do item (%1).")
            .arg(OrderNumberText::reais(*valorDoItem));
    return {};
}
