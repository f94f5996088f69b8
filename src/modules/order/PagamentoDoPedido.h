#pragma once

#include "models/CondicaoPagamento.h"
#include "models/FormaPagamento.h"

#include <optional>

class DatabaseHelper;

// The payment form and condition an order names. The order form stores the local row ids, but
// orders written by earlier releases (and some imports) hold ERP ids in the same columns, so a
// stored id is read as a local id first and, when no row has it, as the ERP id of the order's
// branch. The document and the upload both read it this way, so what the document prints is
// what the upload sends.
namespace PagamentoDoPedido {

std::optional<FormaPagamento> forma(DatabaseHelper &db, qint64 idForma, std::optional<qint64> codFilial);
std::optional<CondicaoPagamento> condicao(DatabaseHelper &db, qint64 idCondicao,
                                          std::optional<qint64> codFilial);

} // namespace PagamentoDoPedido
