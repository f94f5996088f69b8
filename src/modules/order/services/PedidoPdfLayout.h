#pragma once

#include "modules/order/services/PdfDocumento.h"

struct DadosPedidoPdf;

// The pages of one order document, laid out from what PedidoPdfService read: the heading, the
// client boxes, the items table (with a photo column when asked), payment and totals, and the
// client footer on every page. Only whole pieces move to the next page, except the items
// table, which breaks between rows. Throws PlainError with the image reader's text when the
// logo bytes cannot be read.
namespace PedidoPdfLayout {

PdfDocumento montar(const DadosPedidoPdf &dados, bool comFotos);

} // namespace PedidoPdfLayout
