#pragma once

#include "models/LayoutRelatorioPedido.h"
#include "models/Pedido.h"

#include <functional>

class QWidget;

// What the order screens ask of the order documents: a finalised order as a PDF in one of two
// layouts, saved, saved and opened, shared, printed or sent by e-mail (the order list). The document delivery
// implements it; tests record the calls. An operation reports its own successes and failures over `tela` and
// runs on after this call returns; what the form must show as an export error comes back through `falhou` (or
// is thrown at once).
class PedidoExportador {
public:
    using Layout = LayoutRelatorioPedido;
    // `compartilhar` (the form) and `email` (the list) hand the file and its summary to the share
    // sheet; `escolherCompartilhamento` (the list) first asks whether to open it or send it.
    enum class Acao { salvarPdf, abrirPdf, compartilhar, imprimir, email, escolherCompartilhamento };

    virtual ~PedidoExportador() = default;
    virtual void exportar(QWidget *tela, const Pedido &pedido, Acao acao, Layout layout,
                          std::function<void(const QString &erro)> falhou) = 0;
};
