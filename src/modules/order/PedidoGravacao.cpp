#include "modules/order/PedidoGravacao.h"

#include "database/DatabaseHelper.h"
#include "modules/order/PedidoAcaoDoVendedor.h"
#include "modules/order/PedidoConteudo.h"
#include "modules/sync/services/SyncPedidosEnviarComum.h"
#include "modules/sync/services/SyncPedidosLado.h"
#include "modules/sync/services/SyncPedidosMescla.h"
#include "shared/errors/PlainError.h"

#include <QDebug>
#include <QHash>

#include <algorithm>
#include <tuple>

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

// The order's place in the queue as stored: its state, reason and last run.
void comEstadoDoArmazenado(Pedido &gravar, const Pedido &armazenado) {
    gravar.status = armazenado.status;
    gravar.sincronizado = armazenado.sincronizado;
    gravar.erroEnvio = armazenado.erroEnvio;
    gravar.erroTipo = armazenado.erroTipo;
    gravar.ultimaSincronizacao = armazenado.ultimaSincronizacao;
}

// `conteudoArmazenado`: what the stored order's update carries, when already known.
Pedido comoGravar(const Pedido &pedido, const QList<PedidoItem> &itens, const Pedido &armazenado,
                  const QList<PedidoItem> &itensArmazenados,
                  const std::optional<PedidoConteudo> &conteudoArmazenado = std::nullopt) {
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
    if (!talvezEnviado(armazenado))
        return gravar;
    // A price table only the ERP names, which the order shows none of, given up for none: the
    // update carries none.
    const bool semTabelaMudou = pedido.semTabelaPreco != armazenado.semTabelaPreco;
    if (semTabelaMudou ||
        PedidoConteudo::de(pedido, itens) !=
            (conteudoArmazenado ? *conteudoArmazenado : PedidoConteudo::de(armazenado, itensArmazenados))) {
        gravar.alteradoAposEnvio = true;
        // An order an earlier version sent: what it stood as, before this change, is what was sent.
        if (const auto registro = PedidoEnviado::deVersaoAnterior(armazenado, itensArmazenados))
            gravar.conteudoEnviado = registro;
        return gravar;
    }
    comEstadoDoArmazenado(gravar, armazenado);
    gravar.alteradoAposEnvio = armazenado.alteradoAposEnvio;
    return gravar;
}

// What the seller changed in the form (`pedido`, `itens` against `carregado`, the load's side)
// over what is stored now: each value the seller left as loaded is the stored one, which a run may
// have changed. Where the run changed one the seller changed too, the seller's goes and the run's
// is told.
std::pair<Pedido, QList<PedidoItem>> sobreOArmazenado(DatabaseHelper &database, const Pedido &pedido,
                                                      const QList<PedidoItem> &itens,
                                                      const PedidoEnviado &carregado,
                                                      const Pedido &armazenado,
                                                      const QList<PedidoItem> &itensArmazenados) {
    SyncPedidosRegistro::Consultas consultas(database);
    const PedidoEnviado doFormulario = SyncPedidosLado::doPedido(consultas, pedido, itens, std::nullopt);
    const PedidoEnviado atual =
        SyncPedidosLado::doPedido(consultas, armazenado, itensArmazenados, std::nullopt);
    const SyncPedidosMescla::Resultado r =
        SyncPedidosMescla::mesclar(database, carregado, std::nullopt, doFormulario, atual);
    using Quem = ValorAlterado::Quem;
    Pedido mesclado = r.pedido.pedido;
    // A value the seller's save replaced is told as the office's, no longer as the ERP's: the
    // order shows the seller's.
    mesclado.alteracoesErp = ValorAlterado::texto(
        ValorAlterado::com(ValorAlterado::ler(armazenado.alteracoesErp, Quem::erp), {}, r.substituidos));
    mesclado.avisoEscritorio = ValorAlterado::texto(
        ValorAlterado::com(ValorAlterado::ler(armazenado.avisoEscritorio, Quem::escritorio), r.substituidos));
    return {mesclado, SyncPedidosLado::itensLocais(r.pedido)};
}

// What the merge gives when the stored order reads as loaded (nothing of a run's to meet): the
// form's values, the branch as the update sends it, the stored notice of the office, and the items
// in the merge's order: each product's lines together, products in the order the form first lists
// them, met by the product's ERP id (the local id, negated, for a product without one). The ERP ids
// are the load's, looked up only for a product the form added.
std::pair<Pedido, QList<PedidoItem>> comoCarregado(DatabaseHelper &database, const Pedido &pedido,
                                                   const QList<PedidoItem> &itens,
                                                   const PedidoEnviado &carregado, const Pedido &armazenado) {
    Pedido p = pedido;
    if (!p.codFilial)
        p.codFilial = pedidosenviar::codFilialDoPedido(database, p);
    p.avisoEscritorio = armazenado.avisoEscritorio;
    // The stored order reads as loaded: no run's edit meets the seller's here. What the ERP changed
    // before the load and the seller's save replaces is judged after, as for a merged save.
    p.alteracoesErp = armazenado.alteracoesErp;
    QHash<qint64, std::optional<qint64>> erp;
    for (qsizetype i = 0; i < carregado.itens.size(); ++i)
        erp.insert(carregado.itens.at(i).idProduto,
                   carregado.erp ? carregado.erp->produtos.value(i) : std::nullopt);
    QList<qint64> faltam;
    for (const PedidoItem &item : itens)
        if (item.idProduto != 0 && !erp.contains(item.idProduto) && !faltam.contains(item.idProduto))
            faltam.append(item.idProduto);
    if (!faltam.isEmpty()) {
        for (const qint64 id : faltam)
            erp.insert(id, std::nullopt);
        for (const Produto &produto : database.getProdutosByIds(faltam))
            erp.insert(produto.id.value_or(0), produto.idProdutoHadrel);
    }
    const auto chave = [&erp](const PedidoItem &item) {
        const std::optional<qint64> id = item.idProduto == 0 ? std::nullopt : erp.value(item.idProduto);
        return id.value_or(-item.idProduto);
    };
    QList<qint64> ordem;
    QHash<qint64, QList<qsizetype>> linhas;
    for (qsizetype i = 0; i < itens.size(); ++i) {
        if (itens.at(i).idProduto == 0) // the order keeps no line of a product this computer lacks
            continue;
        const qint64 k = chave(itens.at(i));
        auto it = linhas.find(k);
        if (it == linhas.end()) {
            ordem.append(k);
            it = linhas.insert(k, {});
        }
        it->append(i);
    }
    QList<PedidoItem> agrupados;
    agrupados.reserve(itens.size());
    for (const qint64 k : std::as_const(ordem))
        for (const qsizetype i : linhas.value(k))
            agrupados.append(itens.at(i));
    return {p, agrupados};
}

// The values of the order the seller's save changes from what the form loaded, named as every
// path names them (SyncPedidosMescla::alteracoesDoErp, the one detector, judging the form's values
// against the load's). Both sides carry what was last sent or taken of what only the ERP names, so a
// price table of the ERP's given up for none ("Sem tabela") is a change too.
ValorAlterado::Lista trocadosPeloVendedor(DatabaseHelper &database, const PedidoGravacao::Carga &carga,
                                          const Pedido &pedido, const QList<PedidoItem> &itens) {
    SyncPedidosRegistro::Consultas consultas(database);
    const std::optional<PedidoEnviado> registro = PedidoEnviado::ler(carga.pedido());
    const PedidoEnviado antes =
        SyncPedidosLado::doPedido(consultas, carga.pedido(), itensGravados(carga.itens()), registro);
    const PedidoEnviado depois = SyncPedidosLado::doPedido(consultas, pedido, itens, registro);
    ValorAlterado::Lista trocados =
        SyncPedidosMescla::alteracoesDoErp(database, antes, std::nullopt, antes, depois);
    // A total the ERP's changes moved is theirs to tell: the seller replaces the values that make it,
    // not the total (a merge over a run replaces only a total of the ERP's own, SyncPedidosMescla).
    // An order-level discount or increase the seller left as it was may be restated by the save (its
    // percentage made again from the amount, or its amount from the percentage as the items move):
    // it is the seller's only when both its percentage and its amount change.
    const auto mesmo = [](double percentualAntes, double percentualDepois, double antes, double depois) {
        return (percentualAntes > 0 && PedidoConteudo::quatroDecimais(percentualAntes) ==
                                           PedidoConteudo::quatroDecimais(percentualDepois)) ||
               (antes > 0 && PedidoConteudo::centavos(antes) == PedidoConteudo::centavos(depois));
    };
    const Pedido &a = antes.pedido;
    const Pedido &d = depois.pedido;
    const bool desconto = mesmo(a.descontoPercentual, d.descontoPercentual, a.desconto, d.desconto);
    const bool acrescimo = mesmo(a.acrescimoPercentual, d.acrescimoPercentual, a.acrescimo, d.acrescimo);
    trocados.removeIf([&](const ValorAlterado &t) {
        return t.valor == QStringLiteral("total") || (desconto && t.valor == QStringLiteral("desconto")) ||
               (acrescimo && t.valor == QStringLiteral("acrescimo"));
    });
    return trocados;
}

// One rule of what a save tells, whichever way it went (as loaded, or merged over a run): a value
// the ERP changed that the seller's save replaces is no longer told as the ERP's (the order shows
// the seller's); the ERP's value is told as the office's, replaced, as an update that goes in place
// of the office's edit tells it.
void semOQueOVendedorSubstituiu(Pedido &gravar, const ValorAlterado::Lista &trocados) {
    using Quem = ValorAlterado::Quem;
    const ValorAlterado::Lista doErp = ValorAlterado::ler(gravar.alteracoesErp, Quem::erp);
    ValorAlterado::Lista substituidos;
    for (const ValorAlterado &v : doErp)
        if (std::any_of(trocados.cbegin(), trocados.cend(),
                        [&v](const ValorAlterado &t) { return v.mesmoValor(t); }))
            substituidos.append({v.valor, v.nome, std::nullopt, v.para, Quem::escritorio});
    if (substituidos.isEmpty())
        return;
    gravar.alteracoesErp = ValorAlterado::texto(ValorAlterado::com(doErp, {}, substituidos));
    gravar.avisoEscritorio = ValorAlterado::texto(
        ValorAlterado::com(ValorAlterado::ler(gravar.avisoEscritorio, Quem::escritorio), substituidos));
}

// Two lines alike in everything a save writes and a merge reads (all but the row's id).
bool mesmaLinha(const PedidoItem &a, const PedidoItem &b) {
    return a.idPedido == b.idPedido && a.idProduto == b.idProduto && a.quantidade == b.quantidade &&
           a.precoUnitario == b.precoUnitario && a.precoNegociado == b.precoNegociado &&
           a.descontoPercentual == b.descontoPercentual && a.descontoValor == b.descontoValor &&
           a.acrescimoPercentual == b.acrescimoPercentual && a.acrescimoValor == b.acrescimoValor &&
           a.valorFrete == b.valorFrete && a.valorSeguro == b.valorSeguro &&
           a.valorOutrasDespesas == b.valorOutrasDespesas && a.valorTotal == b.valorTotal &&
           a.observacoes == b.observacoes;
}

} // namespace

PedidoGravacao::Carga PedidoGravacao::Carga::preparar(DatabaseHelper &database, const Pedido &pedido,
                                                      const QList<PedidoItem> &itens) {
    Carga carga(pedido, itens);
    // A draft the ERP never knew is written as the form holds it; it needs the side only if a run
    // takes it meanwhile.
    // A load that cannot build it still opens the order: the first save builds it again.
    if (talvezEnviado(pedido)) {
        carga.pagamentoEnviado();
        try {
            carga.conteudo(database);
        } catch (const std::exception &e) {
            qWarning().noquote() << "⚠️ [ORDER FORM] lado da carga não montado; a gravação o monta:"
                                 << e.what();
        }
    }
    return carga;
}

PedidoGravacao::Carga PedidoGravacao::Carga::semLado(const Pedido &pedido, const QList<PedidoItem> &itens) {
    return Carga(pedido, itens);
}

const PedidoEnviado &PedidoGravacao::Carga::lado(DatabaseHelper &database) const {
    if (!lado_) {
        SyncPedidosRegistro::Consultas consultas(database);
        lado_ = SyncPedidosLado::doPedido(consultas, pedido_, itensGravados(itens_), std::nullopt);
    }
    return *lado_;
}

const PedidoConteudo &PedidoGravacao::Carga::conteudo(DatabaseHelper &database) const {
    if (!conteudo_)
        conteudo_ = PedidoConteudo::de(pedido_, lado(database).itens);
    return *conteudo_;
}

const PedidoGravacao::Carga::PagamentoEnviado &PedidoGravacao::Carga::pagamentoEnviado() const {
    if (!pagamentoEnviado_) {
        pagamentoEnviado_.emplace();
        if (const std::optional<PedidoEnviado> enviado = PedidoEnviado::ler(pedido_); enviado && enviado->erp)
            pagamentoEnviado_ =
                PagamentoEnviado{enviado->erp->forma, enviado->erp->condicao, enviado->erp->tabelaPreco};
    }
    return *pagamentoEnviado_;
}

bool PedidoGravacao::Carga::comoArmazenado(DatabaseHelper &database, const Pedido &armazenado,
                                           const QList<PedidoItem> &itensArmazenados) const {
    // The stored items against the load's as a save writes them (its side's): then the stored
    // order, on the merge's footing, is the load's side itself.
    const QList<PedidoItem> &carregados = lado(database).itens;
    if (itensArmazenados.size() != carregados.size())
        return false;
    for (qsizetype i = 0; i < carregados.size(); ++i)
        if (!mesmaLinha(itensArmazenados.at(i), carregados.at(i)))
            return false;
    return armazenado.toMap() == pedido_.toMap();
}

Pedido PedidoGravacao::gravar(DatabaseHelper &database, const Pedido &pedido, const QList<PedidoItem> &itens,
                              const std::optional<Carga> &carregado) {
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
            // The order as stored now decides, not the form's copy: one a run closed or cancelled
            // since the form loaded it, or the seller cancelled from the list, takes no save.
            const std::optional<Pedido> armazenado = database.getPedido(*pedido.id);
            if (const QString recusa =
                    PedidoAcaoDoVendedor::recusa(PedidoAcaoDoVendedor::Acao::salvar, armazenado);
                !recusa.isEmpty())
                throw AcaoRecusada(recusa, armazenado);
            const QList<PedidoItem> itensArmazenados = database.getPedidoItensByPedido(*pedido.id);
            // What the stored order's update carries, when it reads as the form loaded it.
            std::optional<PedidoConteudo> conteudoArmazenado;
            if (carregado && talvezEnviado(*armazenado)) {
                const PedidoEnviado &lado = carregado->lado(database);
                if (carregado->comoArmazenado(database, *armazenado, itensArmazenados)) {
                    // The form's items went through itensGravados already; a second pass changes nothing.
                    std::tie(alterado, novos) =
                        comoCarregado(database, pedido, itensDoFormulario, lado, *armazenado);
                    conteudoArmazenado = carregado->conteudo(database);
                } else {
                    auto [mesclado, itensMesclados] = sobreOArmazenado(database, pedido, itensDoFormulario,
                                                                       lado, *armazenado, itensArmazenados);
                    alterado = mesclado;
                    novos = itensGravados(itensMesclados);
                }
            }
            // What the order tells of the ERP's and the office's values, as the merge left it.
            const std::optional<QString> aviso = alterado.avisoEscritorio;
            const std::optional<QString> alteracoes = alterado.alteracoesErp;
            const bool mesclado = carregado && talvezEnviado(*armazenado);
            alterado = comoGravar(alterado, novos, *armazenado, itensArmazenados, conteudoArmazenado);
            if (mesclado) {
                alterado.avisoEscritorio = aviso;
                alterado.alteracoesErp = alteracoes;
                semOQueOVendedorSubstituiu(
                    alterado, trocadosPeloVendedor(database, *carregado, pedido, itensDoFormulario));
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
