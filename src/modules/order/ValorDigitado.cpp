#include "modules/order/ValorDigitado.h"

#include "modules/order/OrderNumberText.h"

#include <QCoreApplication>

namespace {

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

QString ValorDigitado::motivoRecusa(Tipo tipo, const QString &texto, bool percentualDoItem) {
    if (texto.trimmed().isEmpty())
        return {};
    const std::optional<double> valor = OrderNumberText::parseDecimal(texto);
    if (!valor)
        return naoNumero(tipo);
    const bool desconto = tipo == Tipo::desconto;
    if (!desconto && tipo != Tipo::acrescimo)
        return {};
    if (*valor < 0)
        return desconto ? tr("O desconto não pode ser negativo.") : tr("O acréscimo não pode ser negativo.");
    if (percentualDoItem && *valor > 100)
        return desconto ? tr("O desconto não pode passar de 100%.")
                        : tr("O acréscimo não pode passar de 100%.");
    return {};
}
