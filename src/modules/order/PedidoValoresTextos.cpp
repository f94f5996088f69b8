/*
 * Keeps each typed text beside the stored value it was loaded from, and turns the texts into
 * numbers or refusal reasons on request. Nothing computed is kept: ajustes and motivoRecusa read
 * the texts as they are at the call, so a listener of changed simply asks again.
 */
#include "modules/order/PedidoValoresTextos.h"

#include "modules/order/OrderNumberText.h"
#include "modules/order/ValorDigitado.h"

PedidoValoresTextos::PedidoValoresTextos(QObject *parent)
    : QObject(parent) {}

void PedidoValoresTextos::setTexto(Campo campo, const QString &texto) {
    QString &atual = textos_[static_cast<int>(campo)];
    if (atual == texto)
        return;
    atual = texto;
    emit changed(campo);
}

void PedidoValoresTextos::carregar(Campo campo, const QString &texto, double armazenado) {
    // Recorded before setTexto, whose changed signal may make a listener ask for the numbers at
    // once: the stored value must be in place by then.
    carregados_[static_cast<int>(campo)] = std::pair(texto, armazenado);
    setTexto(campo, texto);
}

std::optional<double> PedidoValoresTextos::numero(Campo campo) const {
    const auto &carregado = carregados_[static_cast<int>(campo)];
    // A stored 3.3333 shown as "3.33" gives 3.3333 for as long as the text reads "3.33", also
    // after the user typed something else and came back to it. "3.34" is parsed as typed.
    if (carregado && carregado->first == texto(campo))
        return carregado->second;
    return OrderNumberText::parseDecimal(texto(campo));
}

void PedidoValoresTextos::limpar() {
    carregados_ = {};
    bool mudou = false;
    for (QString &texto : textos_) {
        mudou = mudou || !texto.isEmpty();
        texto.clear();
    }
    // Sent after all the texts are empty. It names frete whichever field was filled, so a listener
    // must not refresh just the named one.
    if (mudou)
        emit changed(Campo::frete);
}

PedidoCalculosHelper::AjustesPedido PedidoValoresTextos::ajustes() const {
    return {.descontoPercentual = numero(Campo::descontoPercentual),
            .descontoValor = numero(Campo::descontoValor),
            .acrescimoPercentual = numero(Campo::acrescimoPercentual),
            .acrescimoValor = numero(Campo::acrescimoValor),
            .frete = numero(Campo::frete).value_or(0.0),
            .seguro = numero(Campo::seguro).value_or(0.0),
            .outrasDespesas = numero(Campo::outrasDespesas).value_or(0.0)};
}

QString PedidoValoresTextos::motivoRecusa(Campo campo) const {
    using T = ValorDigitado::Tipo;
    T tipo = T::frete;
    switch (campo) {
    case Campo::frete:
        tipo = T::frete;
        break;
    case Campo::seguro:
        tipo = T::seguro;
        break;
    case Campo::outrasDespesas:
        tipo = T::outrasDespesas;
        break;
    case Campo::descontoPercentual:
    case Campo::descontoValor:
        tipo = T::desconto;
        break;
    case Campo::acrescimoPercentual:
    case Campo::acrescimoValor:
        tipo = T::acrescimo;
        break;
    }
    const bool percentual = campo == Campo::descontoPercentual || campo == Campo::acrescimoPercentual;
    return ValorDigitado::motivoRecusa(tipo, texto(campo), percentual);
}
