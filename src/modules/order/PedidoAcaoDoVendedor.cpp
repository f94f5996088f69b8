/*
 * Decides whether a seller's action may touch a stored order, and words the refusal when it may
 * not. The decision lies in recusa, where an empty text means yes: julgar returns that text
 * together with the order it read, while armazenadoParaEscrever reads the order anew and turns a
 * refusal into an exception. The reasons are tried from the broadest to the narrowest: the order
 * is gone, it is read-only, its menu no longer offers the action.
 */
#include "modules/order/PedidoAcaoDoVendedor.h"

#include "database/DatabaseHelper.h"
#include "modules/order/PedidoLista.h"

namespace {

QString prefixo(PedidoAcaoDoVendedor::Acao acao) {
    using A = PedidoAcaoDoVendedor::Acao;
    switch (acao) {
    case A::salvar:
        return PedidoAcaoDoVendedor::tr("Pedido não salvo");
    case A::adicionarProdutos:
        return PedidoAcaoDoVendedor::tr("Nenhum produto adicionado");
    case A::finalizar:
        return PedidoAcaoDoVendedor::tr("Pedido não finalizado");
    case A::refinalizar:
        return PedidoAcaoDoVendedor::tr("Pedido não re-finalizado");
    case A::cancelar:
        return PedidoAcaoDoVendedor::tr("Pedido não cancelado");
    case A::excluir:
        return PedidoAcaoDoVendedor::tr("Pedido não excluído");
    }
    // Reached only by a value outside the enumerators. With no default case, the compiler can warn
    // about an action added without its text.
    return {};
}

// The list offers these by the order's state: an action the menu would no longer offer for the
// order as stored (a run sent it, say, since the list was shown) is not carried out.
std::optional<QString> chaveDoMenu(PedidoAcaoDoVendedor::Acao acao) {
    using A = PedidoAcaoDoVendedor::Acao;
    switch (acao) {
    case A::finalizar:
        return QStringLiteral("finalizar");
    case A::refinalizar:
        return QStringLiteral("refinalizar");
    case A::cancelar:
        return QStringLiteral("cancelar");
    case A::excluir:
        return QStringLiteral("excluir");
    // These two have no menu key, so recusa skips the menu test for them.
    case A::salvar:
    case A::adicionarProdutos:
        break;
    }
    return std::nullopt;
}

} // namespace

QString PedidoAcaoDoVendedor::porQueSomenteConsulta(const Pedido &p) {
    // The empty text is the answer "may change", so every return below has to give words, or a
    // read-only order would pass as writable.
    if (!p.somenteConsulta())
        return {};
    // The first state that holds gives the words, so the ERP's own closing or cancellation is
    // named before a cancellation made here.
    if (p.fechadoNoErp())
        return tr("este pedido foi fechado no Hadrel e agora é apenas para consulta.");
    if (p.canceladoNoErp())
        return tr("este pedido foi cancelado no Hadrel e agora é apenas para consulta.");
    if (p.cancelamentoPorEnviar())
        return tr("este pedido foi cancelado neste computador; o cancelamento vai para o Hadrel na "
                  "próxima sincronização.");
    return tr("este pedido aguarda a situação do ERP e agora é apenas para consulta.");
}

QString PedidoAcaoDoVendedor::recusa(Acao acao, const std::optional<Pedido> &armazenado) {
    // This has to come first, since the tests below dereference the order.
    if (!armazenado)
        return prefixo(acao) + tr(": este pedido não está mais neste computador.");
    if (const QString porQue = porQueSomenteConsulta(*armazenado); !porQue.isEmpty())
        return prefixo(acao) + QStringLiteral(": ") + porQue;
    // A finalisation saved in the form finalises what the save just wrote; the list's "Finalizar"
    // only what its menu still offers it for.
    if (const std::optional<QString> chave = chaveDoMenu(acao);
        chave && !PedidoLista::entradasMenu(armazenado->status, armazenado->idPedVendaHadrel,
                                            armazenado->aguardaEstadoErp())
                      .contains(*chave))
        return prefixo(acao) + tr(": a situação deste pedido mudou depois que a lista foi mostrada.");
    return {};
}

PedidoAcaoDoVendedor::Juizo PedidoAcaoDoVendedor::julgar(DatabaseHelper &db, qint64 idPedido, Acao acao) {
    Juizo juizo;
    juizo.armazenado = db.getPedido(idPedido);
    juizo.recusa = recusa(acao, juizo.armazenado);
    return juizo;
}

Pedido PedidoAcaoDoVendedor::armazenadoParaEscrever(DatabaseHelper &db, qint64 idPedido, Acao acao) {
    std::optional<Pedido> armazenado = db.getPedido(idPedido);
    if (const QString porQue = recusa(acao, armazenado); !porQue.isEmpty())
        throw AcaoRecusada(porQue, std::move(armazenado));
    // An absent order was already refused above, so there is a value to dereference here.
    return *armazenado;
}
