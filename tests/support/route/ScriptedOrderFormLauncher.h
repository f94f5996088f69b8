#pragma once

#include "modules/order/OrderFormLauncher.h"

#include <QList>

#include <functional>

// Stands in for the order form: records each opening and leaves the form as scripted. By
// default the form is left at once with `resultado`; with `formulario` set, that function plays
// the form instead (it may save orders through the opening's onSaved) and gives the result.
class ScriptedOrderFormLauncher : public OrderFormLauncher {
public:
    Resultado resultado = Resultado::nenhum;
    std::function<Resultado(const Abertura &)> formulario;
    // Keeps the form "open": the result is handed over later by `fechar`.
    bool aguardar = false;

    QList<Abertura> aberturas;

    void abrir(Abertura abertura, std::function<void(Resultado)> concluido) override {
        aberturas << abertura;
        if (aguardar) {
            pendente_ = std::move(concluido);
            return;
        }
        concluido(formulario ? formulario(aberturas.last()) : resultado);
    }
    void fechar(Resultado r) {
        if (auto concluido = std::exchange(pendente_, {}))
            concluido(r);
    }

private:
    std::function<void(Resultado)> pendente_;
};
