#pragma once

#include "models/Pedido.h"

// What the order screens ask of the order documents: a saved order as a PDF in one of two
// layouts, saved, saved and opened, shared, printed, or sent by e-mail (the order list). The document service
// implements it; tests record the calls. An operation reports its own successes and failures and throws only
// what the form must show as an export error.
class PedidoExportador {
public:
    enum class Layout { padrao, comFotos };
    enum class Acao { salvarPdf, abrirPdf, compartilhar, imprimir, email };

    virtual ~PedidoExportador() = default;
    virtual void exportar(const Pedido &pedido, Acao acao, Layout layout) = 0;
};
