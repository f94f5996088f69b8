#include "modules/order/PedidoGravacao.h"

#include "database/DatabaseHelper.h"
#include "modules/order/PedidoConteudo.h"
#include "modules/sync/services/SyncPedidosLado.h"
#include "modules/sync/services/SyncPedidosMescla.h"
#include "shared/errors/PlainError.h"

PedidoGravacao::Valores PedidoGravacao::calcularValores(const QList<PedidoItem> &itens,
                                                        const PedidoCalculosHelper::AjustesPedido &ajustes,
                                                        bool descontoPercentualDigitado,
                                                        bool acrescimoPercentualDigitado) {
    const PedidoCalculosHelper::ResumoPedido r = PedidoCalculosHelper::calcularResumo(itens, ajustes);
    // The percentage the total applies. An R$ amount wins over a percentage (both are given once a
    // stored order is loaded): the percentage stored is what the amount is of the subtotal, unless
    // the percentage given comes to the same amount. Above 100 a percentage is ignored.
    const auto percentual = [&](std::optional<double> p, std::optional<double> valor, bool digitado) {
        const bool aceito = digitado && p && *p > 0 && *p <= 100;
        const bool valorVence = valor && *valor > 0 && r.subtotal > 0;
        if (valorVence && !(aceito && PedidoCalculosHelper::ajustePedido(r.subtotal, p, {}) ==
                                          PedidoCalculosHelper::ajustePedido(r.subtotal, {}, valor)))
            return *valor / r.subtotal * 100.0;
        return aceito ? *p : 0.0;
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
    // A cancellation stands, the seller's own until a run sends it as the ERP's after: no save
    // turns the order back into one the upload sends.
    if (armazenado->status == QStringLiteral("cancelado"))
        return armazenado->status;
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
bool talvezEnviado(const Pedido &armazenado) {
    return armazenado.status != QStringLiteral("rascunho") || armazenado.erpTemPedido();
}

Pedido comoGravar(const Pedido &pedido, const QList<PedidoItem> &itens, const Pedido &armazenado,
                  const QList<PedidoItem> &itensArmazenados) {
    Pedido gravar = pedido;
    gravar.alteradoAposEnvio = armazenado.alteradoAposEnvio;
    // What the runs keep of the order's exchanges with the server is theirs, not the form's: a run
    // may have stored them while the form was open.
    gravar.conteudoEnviado = armazenado.conteudoEnviado;
    gravar.conteudoEmEnvio = armazenado.conteudoEmEnvio;
    gravar.avisoEscritorio = armazenado.avisoEscritorio;
    gravar.alteracoesErp = armazenado.alteracoesErp;
    if (armazenado.idPedVendaHadrel)
        gravar.idPedVendaHadrel = armazenado.idPedVendaHadrel;
    if (armazenado.codPedVendaHadrel && !armazenado.codPedVendaHadrel->trimmed().isEmpty())
        gravar.codPedVendaHadrel = armazenado.codPedVendaHadrel;
    gravar.servidorUpdatedAt = armazenado.servidorUpdatedAt;
    // The stored row decides, not the form's copy: a cancellation made since the form loaded keeps
    // its state and its reason, and goes at the next run as it was.
    if (armazenado.status == QStringLiteral("cancelado")) {
        gravar.status = armazenado.status;
        gravar.sincronizado = armazenado.sincronizado;
        gravar.erroEnvio = armazenado.erroEnvio;
        gravar.erroTipo = armazenado.erroTipo;
        gravar.ultimaSincronizacao = armazenado.ultimaSincronizacao;
        return gravar;
    }
    if (!talvezEnviado(armazenado))
        return gravar;
    if (PedidoConteudo::de(pedido, itens) != PedidoConteudo::de(armazenado, itensArmazenados)) {
        gravar.alteradoAposEnvio = true;
        // An order an earlier version sent: what it stood as, before this change, is what was sent.
        if (const auto registro = PedidoEnviado::deVersaoAnterior(armazenado, itensArmazenados))
            gravar.conteudoEnviado = registro;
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

// What the seller changed in the form (`pedido`, `itens` against `carregado`) over what is stored
// now: each value the seller left as loaded is the stored one, which a run may have changed.
// Where the run changed one the seller changed too, the seller's goes and the run's is told.
std::pair<Pedido, QList<PedidoItem>> sobreOArmazenado(DatabaseHelper &database, const Pedido &pedido,
                                                      const QList<PedidoItem> &itens,
                                                      const PedidoEnviado &carregado,
                                                      const Pedido &armazenado,
                                                      const QList<PedidoItem> &itensArmazenados) {
    SyncPedidosRegistro::Consultas consultas(database);
    const PedidoEnviado base =
        SyncPedidosLado::doPedido(consultas, carregado.pedido, itensGravados(carregado.itens), std::nullopt);
    const PedidoEnviado doFormulario = SyncPedidosLado::doPedido(consultas, pedido, itens, std::nullopt);
    const PedidoEnviado atual =
        SyncPedidosLado::doPedido(consultas, armazenado, itensArmazenados, std::nullopt);
    const SyncPedidosMescla::Resultado r =
        SyncPedidosMescla::mesclar(database, base, std::nullopt, doFormulario, atual);
    Pedido mesclado = r.pedido.pedido;
    mesclado.avisoEscritorio = armazenado.avisoEscritorio;
    // A value the seller's save replaced is told as the office's, no longer as the ERP's: the
    // order shows the seller's.
    mesclado.alteracoesErp = SyncPedidosMescla::comAlteracoes(armazenado.alteracoesErp, {}, r.substituidos);
    if (const QString aviso = SyncPedidosMescla::aviso(r.substituidos); !aviso.isEmpty()) {
        const QString antes = armazenado.avisoEscritorio.value_or(QString()).trimmed();
        mesclado.avisoEscritorio = antes.isEmpty() ? aviso : antes + QStringLiteral("; ") + aviso;
    }
    return {mesclado, SyncPedidosLado::itensLocais(r.pedido)};
}

} // namespace

Pedido PedidoGravacao::gravar(DatabaseHelper &database, const Pedido &pedido, const QList<PedidoItem> &itens,
                              const std::optional<PedidoEnviado> &carregado) {
    const QList<PedidoItem> itensDoFormulario = itensGravados(itens);
    return database.database()->transaction([&] {
        QList<PedidoItem> novos = itensDoFormulario;
        Pedido gravado;
        if (!pedido.id) {
            const qint64 id = database.insertPedido(pedido);
            const std::optional<Pedido> lido = database.getPedido(id);
            if (!lido)
                throw PlainError(QStringLiteral("Erro: Pedido inserido mas não encontrado no banco"));
            gravado = *lido;
        } else {
            Pedido alterado = pedido;
            if (const std::optional<Pedido> armazenado = database.getPedido(*pedido.id)) {
                const QList<PedidoItem> itensArmazenados = database.getPedidoItensByPedido(*pedido.id);
                if (carregado && talvezEnviado(*armazenado)) {
                    auto [mesclado, itensMesclados] = sobreOArmazenado(
                        database, pedido, itensDoFormulario, *carregado, *armazenado, itensArmazenados);
                    alterado = mesclado;
                    novos = itensGravados(itensMesclados);
                }
                const QString aviso = alterado.avisoEscritorio.value_or(QString());
                const bool mesclado = carregado && talvezEnviado(*armazenado);
                const std::optional<QString> alteracoes = alterado.alteracoesErp;
                alterado = comoGravar(alterado, novos, *armazenado, itensArmazenados);
                if (!aviso.isEmpty())
                    alterado.avisoEscritorio = aviso;
                if (mesclado && alteracoes != armazenado->alteracoesErp) {
                    alterado.alteracoesErp = alteracoes;
                    alterado.alteradoViaErp = alteracoes.has_value();
                }
            }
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
