#pragma once

#include "models/LayoutRelatorioPedido.h"
#include "models/Pedido.h"

#include <functional>

class QWidget;

// What the order form asks of the order documents: a finalised order as a PDF in one of two
// layouts, saved, saved and opened, shared or printed. The document delivery implements it;
// tests record the calls. An operation reports its own successes and failures over `tela`
// and runs on after this call returns; what the form must show as an export error comes back
// through `falhou` (or is thrown at once).
class PedidoExportador {
public:
    using Layout = LayoutRelatorioPedido;
    enum class Acao { salvarPdf, abrirPdf, compartilhar, imprimir };

    virtual ~PedidoExportador() = default;
    virtual void exportar(QWidget *tela, const Pedido &pedido, Acao acao, Layout layout,
                          std::function<void(const QString &erro)> falhou) = 0;
};
