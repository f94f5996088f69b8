#include "modules/order/PedidoGravacao.h"

#include "database/DatabaseHelper.h"
#include "modules/order/PedidoConteudo.h"
#include "shared/errors/PlainError.h"

PedidoGravacao::Valores PedidoGravacao::calcularValores(const QList<PedidoItem> &itens,
                                                        const PedidoCalculosHelper::AjustesPedido &ajustes,
                                                        bool descontoPercentualDigitado,
                                                        bool acrescimoPercentualDigitado) {
    const PedidoCalculosHelper::ResumoPedido r = PedidoCalculosHelper::calcularResumo(itens, ajustes);
    const auto percentual = [&](std::optional<double> p, std::optional<double> valor, bool digitado) {
        if (p && *p > 0 && *p <= 100) // above 100 the total ignores it
            return *p;
        if (!digitado && valor && *valor > 0 && r.subtotal > 0)
            return *valor / r.subtotal * 100.0;
        return 0.0;
    };
    Valores v;
    v.subtotal = r.subtotal;
    // The stored discount and increase follow the total's own precedence, so that
    // desconto − item discounts always explains valor_total.
    v.desconto = r.totalDescontos;
    v.acrescimo = r.totalAcrescimos;
    v.descontoPercentual =
        percentual(ajustes.descontoPercentual, ajustes.descontoValor, descontoPercentualDigitado);
    // A discount lowered to keep the total at 0 is stored as applied, its percentage too.
    const double pedido =
        PedidoCalculosHelper::ajustePedido(r.subtotal, ajustes.descontoPercentual, ajustes.descontoValor);
    if (r.descontoPedido < pedido)
        v.descontoPercentual = r.subtotal > 0 ? r.descontoPedido / r.subtotal * 100.0 : 0.0;
    v.acrescimoPercentual =
        percentual(ajustes.acrescimoPercentual, ajustes.acrescimoValor, acrescimoPercentualDigitado);
    v.frete = ajustes.frete;
    v.seguro = ajustes.seguro;
    v.outrasDespesas = ajustes.outrasDespesas;
    v.valorTotal = r.total;
    return v;
}

QString PedidoGravacao::statusAoSalvar(const std::optional<Pedido> &armazenado) {
    if (!armazenado)
        return QStringLiteral("rascunho");
    if (armazenado->idPedVendaHadrel || armazenado->status == QStringLiteral("sincronizado") ||
        armazenado->status == QStringLiteral("enviado"))
        return QStringLiteral("finalizado");
    return armazenado->status;
}

namespace {

// The items as a save writes them: their ids dropped, per-item expenses empty, an R$ discount as
// the item's total applies it (a lowered quantity or price can leave it above the item's worth:
// the card and the totals show what the total takes, so that is what is stored and sent).
QList<PedidoItem> itensGravados(const QList<PedidoItem> &itens) {
    QList<PedidoItem> gravados;
    for (PedidoItem item : itens) {
        item.id.reset();
        item.valorFrete.reset();
        item.valorSeguro.reset();
        item.valorOutrasDespesas.reset();
        item.descontoValor = PedidoCalculosHelper::descontoValorAplicado(item);
        gravados.append(item);
    }
    return gravados;
}

// The stored order as a save writes it. An order a run may have sent (finalised once, or known to
// the ERP) is marked changed when the save changes what its update carries, as stored now: the
// form's copy may be older than what a run stored meanwhile; the mark stays until the server's
// copy holds the change. A save that changes nothing of that leaves the order as the runs left it:
// its state, its reason and its mark.
Pedido comoGravar(const Pedido &pedido, const QList<PedidoItem> &itens, const Pedido &armazenado,
                  const QList<PedidoItem> &itensArmazenados) {
    const bool talvezEnviado = armazenado.status != QStringLiteral("rascunho") || armazenado.erpTemPedido();
    Pedido gravar = pedido;
    gravar.alteradoAposEnvio = armazenado.alteradoAposEnvio;
    // What the runs keep of the order's exchanges with the server is theirs, not the form's.
    gravar.conteudoEnviado = armazenado.conteudoEnviado;
    gravar.avisoEscritorio = armazenado.avisoEscritorio;
    if (!talvezEnviado)
        return gravar;
    if (PedidoConteudo::de(pedido, itens) != PedidoConteudo::de(armazenado, itensArmazenados)) {
        gravar.alteradoAposEnvio = true;
        return gravar;
    }
    gravar.status = armazenado.status;
    gravar.sincronizado = armazenado.sincronizado;
    gravar.erroEnvio = armazenado.erroEnvio;
    gravar.erroTipo = armazenado.erroTipo;
    gravar.ultimaSincronizacao = armazenado.ultimaSincronizacao;
    gravar.servidorUpdatedAt = armazenado.servidorUpdatedAt;
    gravar.alteradoAposEnvio = armazenado.alteradoAposEnvio;
    return gravar;
}

} // namespace

Pedido PedidoGravacao::gravar(DatabaseHelper &database, const Pedido &pedido,
                              const QList<PedidoItem> &itens) {
    const QList<PedidoItem> novos = itensGravados(itens);
    return database.database()->transaction([&] {
        Pedido gravado;
        if (!pedido.id) {
            const qint64 id = database.insertPedido(pedido);
            const std::optional<Pedido> lido = database.getPedido(id);
            if (!lido)
                throw PlainError(QStringLiteral("Erro: Pedido inserido mas não encontrado no banco"));
            gravado = *lido;
        } else {
            Pedido alterado = pedido;
            if (const std::optional<Pedido> armazenado = database.getPedido(*pedido.id))
                alterado =
                    comoGravar(pedido, novos, *armazenado, database.getPedidoItensByPedido(*pedido.id));
            database.updatePedido(alterado);
            gravado = database.getPedido(*pedido.id).value_or(alterado);
            database.deletePedidoItensByPedido(*pedido.id);
        }
        for (PedidoItem item : novos) {
            item.idPedido = *gravado.id;
            database.insertPedidoItem(item);
        }
        return gravado;
    });
}
