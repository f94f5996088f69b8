/*
 * Builds orders paired with the server's ids for what they name, so that versions from different
 * sources can be compared. The pairing starts from local rows in doPedido, from the server's JSON
 * in daCopia and from the order's stored records in guardados; conteudo then reduces one to server
 * ids. Since erp is optional, completo fills it before doPedido and conteudo dereference a record
 * they were given. Entries of erp->produtos match itens by position, so an item added to one list
 * needs an entry in the other.
 */
#include "modules/sync/services/SyncPedidosLado.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncPedidosEnviarComum.h"

#include <algorithm>

namespace {

// The ids of the order's own rows, as its update sends them.
IdsErp idsDasLinhas(SyncPedidosLado::Consultas &consultas, const Pedido &pedido,
                    const QList<PedidoItem> &itens) {
    DatabaseHelper &db = consultas.db();
    const std::optional<qint64> filial = pedidosenviar::codFilialDoPedido(db, pedido);
    IdsErp erp{.tabelaPreco = pedido.idTabelaPreco,
               .forma = consultas.formaErp(pedido.idForma, filial),
               .condicao = consultas.condicaoErp(pedido.idCondicao, filial),
               .produtos = {}};
    const QHash<qint64, std::optional<qint64>> produtos = pedidosenviar::idsHadrelDosProdutos(db, itens);
    // An item without a local product still takes a slot, keeping positions aligned: products 7,
    // 0, 9 give the id of 7, nullopt, the id of 9.
    for (const PedidoItem &item : itens)
        erp.produtos.append(item.idProduto == 0 ? std::nullopt : produtos.value(item.idProduto));
    return erp;
}

// The branch as the update sends it: the order's own, else its store's code.
void comFilial(SyncPedidosLado::Consultas &consultas, Pedido &pedido) {
    if (!pedido.codFilial)
        pedido.codFilial = pedidosenviar::codFilialDoPedido(consultas.db(), pedido);
}

} // namespace

PedidoEnviado SyncPedidosLado::completo(Consultas &consultas, PedidoEnviado guardado) {
    // Ids already recorded are kept, not resolved again, so they stay as they were when the record
    // was made.
    if (!guardado.erp)
        guardado.erp = idsDasLinhas(consultas, guardado.pedido, guardado.itens);
    comFilial(consultas, guardado.pedido);
    return guardado;
}

SyncPedidosLado::Guardados SyncPedidosLado::guardados(Consultas &consultas, const Pedido &pedido) {
    Guardados g{PedidoEnviado::ler(pedido), PedidoEnviado::emEnvio(pedido)};
    // Iterating over pointers writes the completed records back into g; an absent one stays
    // absent.
    for (std::optional<PedidoEnviado> *guardado : {&g.enviado, &g.emEnvio})
        if (*guardado)
            *guardado = completo(consultas, **guardado);
    return g;
}

PedidoEnviado SyncPedidosLado::doPedido(Consultas &consultas, const Pedido &pedido,
                                        const QList<PedidoItem> &itens,
                                        const std::optional<PedidoEnviado> &base) {
    PedidoEnviado lado{pedido, itens, idsDasLinhas(consultas, pedido, itens)};
    comFilial(consultas, lado.pedido);
    if (!base)
        return lado;
    const PedidoEnviado b = completo(consultas, *base);
    IdsErp &erp = *lado.erp;
    // The base's id is inherited only if neither side has a local one. If the base had table 5 and
    // the order now has none, the table was removed here and must not return; semTabelaPreco
    // likewise blocks inheriting.
    if (!pedido.idTabelaPreco && !b.pedido.idTabelaPreco && !pedido.semTabelaPreco)
        erp.tabelaPreco = b.erp->tabelaPreco;
    if (!pedido.idForma && !b.pedido.idForma)
        erp.forma = b.erp->forma;
    if (!pedido.idCondicao && !b.pedido.idCondicao)
        erp.condicao = b.erp->condicao;
    for (qsizetype i = 0; i < b.itens.size(); ++i) {
        if (b.itens.at(i).idProduto != 0)
            continue;
        PedidoItem item = b.itens.at(i);
        // The row id belongs to the base's record, so the appended item goes without one.
        item.id.reset();
        item.idPedido = pedido.id.value_or(0);
        lado.itens.append(item);
        // Index i still refers to the base's list, while both appends land at the same new
        // position in lado.
        erp.produtos.append(b.erp->produtos.value(i));
    }
    return lado;
}

std::optional<SyncPedidosLado::Copia> SyncPedidosLado::daCopia(Consultas &consultas, const QJsonObject &copia,
                                                               const Pedido &local, const Clock &clock) {
    SyncPedidosRegistro::Lido lido = SyncPedidosRegistro::lerPedido(consultas, copia, local, clock);
    std::optional<SyncPedidosRegistro::ItensDoErp> itens =
        SyncPedidosRegistro::itensComErp(consultas, copia, local.id.value_or(0));
    if (!itens)
        return std::nullopt;
    Copia c;
    // The product ids come from the separate item reading and must be in lido.erp before it is
    // copied into c.lado.
    lido.erp.produtos = itens->produtos;
    c.lado = {lido.pedido, itens->itens, lido.erp};
    c.semCorrespondencia = lido.semCorrespondencia + itens->semCorrespondencia;
    c.clienteSemCorrespondencia = lido.clienteSemCorrespondencia;
    return c;
}

bool SyncPedidosLado::temValorSoDoErp(const PedidoEnviado &lado) {
    if (!lado.erp)
        return false;
    const Pedido &p = lado.pedido;
    const IdsErp &erp = *lado.erp;
    return (!p.idTabelaPreco && erp.tabelaPreco) || (!p.idForma && erp.forma) ||
           (!p.idCondicao && erp.condicao) ||
           std::any_of(lado.itens.cbegin(), lado.itens.cend(),
                       [](const PedidoItem &i) { return i.idProduto == 0; });
}

bool SyncPedidosLado::guardaValorSoDoErp(const Pedido &pedido) {
    // The record is read without completo, so one lacking erp answers false, even with items of
    // product 0.
    const std::optional<PedidoEnviado> guardado = PedidoEnviado::ler(pedido);
    return guardado && temValorSoDoErp(*guardado);
}

QList<PedidoItem> SyncPedidosLado::itensLocais(const PedidoEnviado &lado) {
    QList<PedidoItem> itens;
    // Once an item is dropped, positions in the result no longer match erp->produtos.
    for (const PedidoItem &item : lado.itens)
        if (item.idProduto != 0)
            itens.append(item);
    return itens;
}

PedidoConteudo SyncPedidosLado::conteudo(Consultas &consultas, const PedidoEnviado &lado) {
    const PedidoEnviado inteiro = completo(consultas, lado);
    // Each item on its product's ERP id (0 for a product the ERP does not know).
    QList<PedidoItem> itens = inteiro.itens;
    for (qsizetype i = 0; i < itens.size(); ++i)
        itens[i].idProduto = inteiro.erp->produtos.value(i).value_or(0);
    // The local ids that de takes from the order are overwritten below, so these assignments must
    // follow it. A client not found, or without idPessoa, leaves c.cliente empty.
    PedidoConteudo c = PedidoConteudo::de(inteiro.pedido, itens);
    DatabaseHelper &db = consultas.db();
    const std::optional<Cliente> cliente = db.getCliente(inteiro.pedido.idCliente);
    c.cliente = cliente ? cliente->idPessoa : std::nullopt;
    c.codFilial = pedidosenviar::codFilialDoPedido(db, inteiro.pedido);
    c.tabelaPreco = inteiro.erp->tabelaPreco;
    c.forma = inteiro.erp->forma;
    c.condicao = inteiro.erp->condicao;
    return c;
}
