/*
 * Looks up a stored payment form or condition in the database in two steps, where a hit in the
 * first ends the search.
 */
#include "modules/order/PagamentoDoPedido.h"

#include "database/DatabaseHelper.h"

namespace PagamentoDoPedido {

std::optional<FormaPagamento> forma(DatabaseHelper &db, qint64 idForma, std::optional<qint64> codFilial) {
    if (auto local = db.getFormaPagamento(idForma))
        return local;
    // The branch takes no part in the local lookup; it only goes with the ERP id.
    return db.getFormaPagamentoByIdForma(idForma, codFilial);
}

std::optional<CondicaoPagamento> condicao(DatabaseHelper &db, qint64 idCondicao,
                                          std::optional<qint64> codFilial) {
    if (auto local = db.getCondicaoPagamento(idCondicao))
        return local;
    return db.getCondicaoPagamentoByIdCondicao(idCondicao, codFilial);
}

} // namespace PagamentoDoPedido
