/*
 * Builds the JSON body of an order from its stored rows. The shorter montarPayload has the amounts
 * worked out from the items and passes them to the longer one, which lays out the fields.
 * payloadDoLado goes straight to the longer one with amounts taken from the order itself, so
 * nothing is recalculated on that path. Product ids travel beside the items in a separate list
 * matched by position, so the two must keep the same order. The _resolver functions settle the
 * payment ids before a body is built, and _mapItemToApi writes each item.
 */
#include "modules/sync/services/SyncPedidosEnviarApi.h"

#include "database/DatabaseHelper.h"
#include "modules/order/FinancialPrecision.h"
#include "modules/order/PagamentoDoPedido.h"
#include "modules/order/PedidoCalculosHelper.h"
#include "modules/sync/services/SyncPedidosEnviarComum.h"
#include "modules/sync/services/SyncPedidosUtils.h"
#include "utils/DateTimeCodec.h"

#include <QHash>

// The body an order is sent with: the order, its client's documents, the payment's ERP ids and
// the items.

namespace {

// An absent value becomes an explicit JSON null, so its key stays in the body instead of
// disappearing.
QJsonValue ouNulo(const std::optional<qint64> &v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}
QJsonValue ouNulo(const std::optional<QString> &v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// Amounts go as the seller reads them, to the cent, and every other number (percentages,
// quantities, unit prices) at the system's 4 decimals: the arithmetic behind a total leaves
// binary noise (83.69999999999999 for R$ 83,70) that the server would store as sent.
double reais(double valor) {
    return FinancialPrecision::roundToCents(valor);
}

} // namespace

namespace pedidosenviar {

// Keeps ASCII digits only: "12.345.678/0001-95" gives "12345678000195". No text and text without
// digits both give an empty string, so callers judge the result by its length.
QString digitos(const std::optional<QString> &text) {
    QString out;
    if (text)
        for (const QChar c : *text)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                out.append(c);
    return out;
}

QJsonObject montarPayload(const Pedido &p, const QList<PedidoItem> &itens, const QList<qint64> &idsProdutos,
                          const Cliente &cliente, const QString &codigo, qint64 codFilial, qint64 idPessoa,
                          const std::optional<qint64> &idForma, const std::optional<qint64> &idCondicao,
                          const std::optional<QString> &nomeUsuario) {
    // The order's totals are the sums of the items as sent, so an ERP that adds up the items
    // finds the order's total to the cent.
    return montarPayload(p, itens, idsProdutos, cliente, codigo, codFilial, idPessoa, idForma, idCondicao,
                         nomeUsuario, PedidoCalculosHelper::valoresEnviados(p, itens));
}

// Writes the order's amounts exactly as given, so the caller must round them first. Only the item
// totals are rounded further on, in _mapItemToApi.
QJsonObject montarPayload(const Pedido &p, const QList<PedidoItem> &itens, const QList<qint64> &idsProdutos,
                          const Cliente &cliente, const QString &codigo, qint64 codFilial, qint64 idPessoa,
                          const std::optional<qint64> &idForma, const std::optional<qint64> &idCondicao,
                          const std::optional<QString> &nomeUsuario,
                          const PedidoCalculosHelper::ValoresEnviados &valores) {
    QJsonArray itensApi;
    // Item, product id and total share the index i. valores.itens is indexed without a bounds
    // check, so it must hold a total for each item visited. The loop ends at the shorter of the
    // other two lists, so callers pass one id per item.
    for (qsizetype i = 0; i < itens.size() && i < idsProdutos.size(); ++i)
        itensApi.append(SyncPedidosEnviarApi::_mapItemToApi(itens[i], idsProdutos[i], valores.itens[i]));
    // The creation date stands in for an order that was never synchronised. This time goes out in
    // UTC, while dataPedido goes out in local time.
    const QDateTime atualizado = p.ultimaSincronizacao.value_or(p.dataCriacao);
    // The payment form and condition each go under two keys with the same id. idCliente prefers
    // the client's idRemoto and falls back on idPessoa, while idClienteHadrel carries idPessoa or
    // null.
    QJsonObject payload{
        {"idPedidoApp", codigo},
        {"codFilial", codFilial},
        {"idVendedor", idPessoa},
        {"idTabelaPreco", ouNulo(p.idTabelaPreco)},
        {"idFormaPagamento", ouNulo(idForma)},
        {"idFormaHadrel", ouNulo(idForma)},
        {"idCondicaoPagamento", ouNulo(idCondicao)},
        {"idCondicaoHadrel", ouNulo(idCondicao)},
        {"dataPedido", p.dataPedido.isValid() ? QJsonValue(DateTimeCodec::toIso(p.dataPedido.toLocalTime()))
                                              : QJsonValue(QJsonValue::Null)},
        {"tipo", p.tipo == TipoPedido::venda ? "VENDA" : "BONIFICACAO"},
        {"subtotal", valores.subtotal},
        {"desconto", valores.desconto},
        {"descontoPercentual", valores.descontoPercentual},
        {"acrescimo", valores.acrescimo},
        {"acrescimoPercentual", valores.acrescimoPercentual},
        {"frete", valores.frete},
        {"seguro", valores.seguro},
        {"outrasDespesas", valores.outrasDespesas},
        {"valorTotal", valores.valorTotal},
        {"observacoes", ouNulo(p.observacoes)},
        {"nomeUsuario", ouNulo(nomeUsuario)},
        {"updatedAt", atualizado.isValid() ? QJsonValue(DateTimeCodec::toIso(atualizado.toUTC()))
                                           : QJsonValue(QJsonValue::Null)},
        {"itens", itensApi},
        {"idCliente", ouNulo(cliente.idRemoto ? cliente.idRemoto : cliente.idPessoa)},
        {"idClienteHadrel", ouNulo(cliente.idPessoa)},
    };
    const QString cnpj = digitos(cliente.cnpj);
    const QString cpf = digitos(cliente.cpf);
    // A document goes only at its full length, 14 digits for a CNPJ and 11 for a CPF. Otherwise
    // its key is left out altogether, unlike the fields above, which go as null.
    if (cnpj.size() == 14)
        payload.insert("clienteCnpj", cnpj);
    if (cpf.size() == 11)
        payload.insert("clienteCpf", cpf);
    return payload;
}

// The branch code stored on the order wins. The store's code is consulted only without one, and a
// store that is not found gives none.
std::optional<qint64> codFilialDoPedido(DatabaseHelper &db, const Pedido &pedido) {
    if (pedido.codFilial)
        return pedido.codFilial;
    const std::optional<Loja> loja = db.getLoja(pedido.idLoja);
    return loja ? SyncPedidosUtils::codFilialFromLojaCodigo(loja->codigo) : std::nullopt;
}

// Keyed by the local product id. A product not found has no entry, while one stored without an ERP
// id has an entry holding none; value() reads both as none, contains() tells them apart.
QHash<qint64, std::optional<qint64>> idsHadrelDosProdutos(DatabaseHelper &db,
                                                          const QList<PedidoItem> &itens) {
    QList<qint64> ids;
    for (const PedidoItem &item : itens)
        ids.append(item.idProduto);
    QHash<qint64, std::optional<qint64>> erp;
    for (const Produto &produto : db.getProdutosByIds(ids))
        erp.insert(produto.id.value_or(0), produto.idProdutoHadrel);
    return erp;
}

// Builds the body for one side of an order, or none when the client, its idPessoa, the side's ERP
// ids, the branch code or a product id is missing. A partial body is never returned.
std::optional<QJsonObject> payloadDoLado(DatabaseHelper &db, const PedidoEnviado &lado,
                                         const QJsonObject &payload) {
    const std::optional<Cliente> cliente = db.getCliente(lado.pedido.idCliente);
    if (!cliente || !cliente->idPessoa || !lado.erp)
        return std::nullopt;
    const std::optional<qint64> codFilial = codFilialDoPedido(db, lado.pedido);
    if (!codFilial)
        return std::nullopt;
    QList<qint64> idsHadrel;
    for (qsizetype i = 0; i < lado.itens.size(); ++i) {
        const std::optional<qint64> id = lado.erp->produtos.value(i);
        // One missing id gives up the whole body. Skipping it would move the later ids onto the
        // wrong items: with ids 10, none, 30, the second item would be sent as product 30.
        if (!id)
            return std::nullopt;
        idsHadrel.append(*id);
    }
    // The money as it stands: the copy's where the merge took it, the seller's, or made again.
    const Pedido &p = lado.pedido;
    // Money is rounded to the cent and percentages to 4 decimals here, because montarPayload does
    // not round the order's amounts.
    PedidoCalculosHelper::ValoresEnviados valores{
        .subtotal = reais(p.subtotal),
        .desconto = reais(p.desconto),
        .descontoPercentual = FinancialPrecision::roundTo(p.descontoPercentual),
        .acrescimo = reais(p.acrescimo),
        .acrescimoPercentual = FinancialPrecision::roundTo(p.acrescimoPercentual),
        .frete = reais(p.frete),
        .seguro = reais(p.seguro),
        .outrasDespesas = reais(p.outrasDespesas),
        .valorTotal = reais(p.valorTotal),
        .itens = {}};
    // Added in item order, since montarPayload reads them by index. They stay unrounded here
    // because _mapItemToApi rounds each one to the cent.
    for (const PedidoItem &item : lado.itens)
        valores.itens.append(item.valorTotal);
    const QJsonValue usuario = payload.value(QStringLiteral("nomeUsuario"));
    // The order code, seller and user name are copied from the given payload, so both bodies
    // identify the order alike. A null user name is read back as none and goes out as null again.
    QJsonObject corpo = montarPayload(
        p, lado.itens, idsHadrel, *cliente, payload.value(QStringLiteral("idPedidoApp")).toString(),
        *codFilial, payload.value(QStringLiteral("idVendedor")).toInteger(), lado.erp->forma,
        lado.erp->condicao, usuario.isString() ? std::optional(usuario.toString()) : std::nullopt, valores);
    // Must come after montarPayload, which has filled this key from the order's own idTabelaPreco.
    // The insert replaces that value, even with null.
    corpo.insert(QStringLiteral("idTabelaPreco"), ouNulo(lado.erp->tabelaPreco));
    return corpo;
}

} // namespace pedidosenviar

// Looks the form up for the given branch. A form that is found supplies its idForma; if it has
// none, or no form is found, the id passed in is returned unchanged. So none comes back only when
// none was given.
std::optional<qint64> SyncPedidosEnviarApi::_resolverIdFormaHadrel(DatabaseHelper &db,
                                                                   std::optional<qint64> idForma,
                                                                   qint64 codFilial) {
    if (!idForma)
        return std::nullopt;
    if (const auto forma = PagamentoDoPedido::forma(db, *idForma, codFilial))
        return forma->idForma.value_or(*idForma);
    return idForma;
}

// Follows the same rules as the payment form: an unknown condition keeps its id rather than being
// dropped.
std::optional<qint64> SyncPedidosEnviarApi::_resolverIdCondicaoHadrel(DatabaseHelper &db,
                                                                      std::optional<qint64> idCondicao,
                                                                      qint64 codFilial) {
    if (!idCondicao)
        return std::nullopt;
    if (const auto condicao = PagamentoDoPedido::condicao(db, *idCondicao, codFilial))
        return condicao->idCondicao.value_or(*idCondicao);
    return idCondicao;
}

// The total is a parameter, not item.valorTotal, because the caller decides between a recalculated
// total and the stored one. Absent discounts and surcharges go as 0, not null.
QJsonObject SyncPedidosEnviarApi::_mapItemToApi(const PedidoItem &item, qint64 idProdutoHadrel,
                                                double valorTotal) {
    // Rounded once and used for both prices, so an item without a negotiated price sends two
    // identical values.
    const double unitario = FinancialPrecision::roundTo(item.precoUnitario);
    return {
        {"idProduto", idProdutoHadrel},
        {"quantidade", FinancialPrecision::roundTo(item.quantidade)},
        {"precoUnitario", unitario},
        {"precoNegociado",
         item.precoNegociado ? FinancialPrecision::roundTo(*item.precoNegociado) : unitario},
        {"descontoPercentual", FinancialPrecision::roundTo(item.descontoPercentual.value_or(0))},
        {"descontoValor", reais(item.descontoValor.value_or(0))},
        {"acrescimoPercentual", FinancialPrecision::roundTo(item.acrescimoPercentual.value_or(0))},
        {"acrescimoValor", reais(item.acrescimoValor.value_or(0))},
        {"valorTotal", reais(valorTotal)},
    };
}
