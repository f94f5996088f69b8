#include "modules/sync/services/SyncPedidosDesfecho.h"

#include "database/DatabaseHelper.h"
#include "database/modules/DatabaseRecusados.h"
#include "modules/order/PedidoCalculosHelper.h"
#include "modules/order/PedidoEnviado.h"
#include "modules/sync/services/SyncPedidosCopia.h"
#include "modules/sync/services/SyncPedidosEnviarApi.h"
#include "modules/sync/services/SyncPedidosEnviarComum.h"
#include "modules/sync/services/SyncPedidosLado.h"
#include "shared/errors/PlainError.h"
#include "utils/DateTimeCodec.h"

using Desfecho = SyncPedidosDesfecho::Desfecho;
using Records = SyncPedidosEnviarApi;

namespace {

QList<QVariantMap> mapasSemId(const QList<PedidoItem> &itens) {
    QList<QVariantMap> mapas;
    mapas.reserve(itens.size());
    for (const PedidoItem &item : itens) {
        QVariantMap mapa = item.toMap();
        mapa.remove(QStringLiteral("id"));
        mapas.append(mapa);
    }
    return mapas;
}

// The order as it reads to the seller and to the runs, without the bookkeeping every write moves
// (the time of the run, the server's change time, the ERP-edit flag): two orders alike here need
// no write.
QVariantMap semRegistroDeTempo(const Pedido &pedido) {
    QVariantMap mapa = pedido.toMap();
    for (const char *coluna : {"ultima_sincronizacao", "servidor_updated_at", "alterado_via_erp"})
        mapa.remove(QLatin1StringView(coluna));
    return mapa;
}

// The outcome `novo` (with `itens`, when the copy's are taken), written only when it changes
// what the order reads.
Desfecho seMudou(const Pedido &local, const QList<PedidoItem> &itensLocais, const Pedido &novo,
                 const std::optional<QList<PedidoItem>> &itens = std::nullopt) {
    Desfecho d;
    d.pedido = novo;
    d.itens = itens;
    const bool mesmosItens = !itens || mapasSemId(*itens) == mapasSemId(itensLocais);
    d.acao = semRegistroDeTempo(novo) == semRegistroDeTempo(local) && mesmosItens ? Desfecho::Acao::nada
                                                                                  : Desfecho::Acao::gravar;
    d.novo = local.status != novo.status || local.tipoMotivo() != novo.tipoMotivo();
    return d;
}

// The ERP took the copy in: it is synchronised there, with the ERP's id and code.
bool confirmada(const QJsonObject &copia) {
    return SyncPedidosRegistro::statusLocal(copia) == QStringLiteral("sincronizado") &&
           Records::_apiIdPedVendaHadrel(copia) && Records::_apiCodPedVendaHadrel(copia);
}

// The totals sent from here that the ERP's may agree with: the order as its upload carries it,
// and as stored (an earlier version sent its amounts as stored, not to the cent).
bool paridade(const Pedido &local, const QList<PedidoItem> &itens, const QJsonObject &copia) {
    const std::optional<double> total = Records::_apiValorTotal(copia);
    return Records::temParidade(PedidoCalculosHelper::valoresEnviados(local, itens).valorTotal, total) ||
           Records::temParidade(local.valorTotal, total);
}

// The ERP's id and code, when the copy has them.
void comNumeroDoErp(Pedido &p, const QJsonObject &copia) {
    if (const auto erpId = Records::_apiIdPedVendaHadrel(copia))
        p.idPedVendaHadrel = erpId;
    if (const auto erpCodigo = Records::_apiCodPedVendaHadrel(copia))
        p.codPedVendaHadrel = erpCodigo;
}

// The copy waits on the server: so does the order, with the ERP's id and code where the copy has
// them, and nothing else of it.
Pedido aguardando(const Pedido &local, const QJsonObject &copia, const Clock &clock) {
    Pedido p = local;
    p.status = QStringLiteral("enviado");
    p.sincronizado = false;
    comNumeroDoErp(p, copia);
    p.comMotivo(
        SyncPedidosDesfecho::motivoRetida(copia, pedidosenviar::idInteiro(copia), p.codPedVendaHadrel),
        TipoMotivo::aguardaErp);
    p.ultimaSincronizacao = clock.now();
    return p;
}

// The ERP took the order in with another total: what was sent stays, and waits for the totals to
// agree.
Pedido aguardandoParidade(const Pedido &local, const QJsonObject &copia, const Clock &clock) {
    Pedido p = local;
    p.status = QStringLiteral("enviado");
    p.sincronizado = false;
    comNumeroDoErp(p, copia);
    const std::optional<double> total = Records::_apiValorTotal(copia);
    p.comMotivo(QStringLiteral("Aguardando paridade com Hadrel: TN R$ %1 x Hadrel R$ %2.")
                    .arg(QString::number(local.valorTotal, 'f', 2),
                         total ? QString::number(*total, 'f', 2) : QStringLiteral("N/D")),
                TipoMotivo::aguardaParidade);
    p.ultimaSincronizacao = clock.now();
    if (const auto tempo = pedidosenviar::servidorTempo(copia))
        p.servidorUpdatedAt = tempo;
    return p;
}

// The copy's values over the order kept here; its items when it has a list of them. An item that
// does not read makes the copy one this computer cannot read.
std::optional<SyncPedidosLado::Copia> lerCopia(SyncPedidosRegistro::Consultas &consultas,
                                               const QJsonObject &copia, const Pedido &local,
                                               const Clock &clock) {
    try {
        return SyncPedidosLado::daCopia(consultas, copia, local, clock);
    } catch (const PlainError &e) {
        throw CopiaIlegivel(e.message());
    }
}

// What an earlier version kept (a record without the server's ids, or none at all) names no price
// table, payment form or condition where that version stored none (the version before the last
// stored orders without a payment form): there the copy's stands, as what was sent, and as the
// order's own where the seller has chosen none since. It is no change of anyone's.
bool deVersaoAnterior(const Pedido &local) {
    const std::optional<PedidoEnviado> guardado = PedidoEnviado::ler(local);
    return !PedidoEnviado::emEnvio(local) && !(guardado && guardado->erp);
}

void semOQueNaoGuardou(PedidoEnviado &lado, const PedidoEnviado &guardado, const PedidoEnviado &copia) {
    Pedido &p = lado.pedido;
    if (!guardado.pedido.idTabelaPreco && !p.idTabelaPreco) {
        p.idTabelaPreco = copia.pedido.idTabelaPreco;
        lado.erp->tabelaPreco = copia.erp->tabelaPreco;
    }
    if (!guardado.pedido.idForma && !p.idForma) {
        p.idForma = copia.pedido.idForma;
        lado.erp->forma = copia.erp->forma;
    }
    if (!guardado.pedido.idCondicao && !p.idCondicao) {
        p.idCondicao = copia.pedido.idCondicao;
        lado.erp->condicao = copia.erp->condicao;
    }
}

// The copy as the ERP's changes are told of it: read whole (`lida`), or, for a copy without a list
// of items, its header over the items that were sent (it tells nothing of them).
PedidoEnviado copiaParaContar(const std::optional<SyncPedidosLado::Copia> &lida,
                              const SyncPedidosRegistro::Lido &lido, const PedidoEnviado &enviado) {
    if (lida)
        return lida->lado;
    IdsErp erp = lido.erp;
    erp.produtos = enviado.erp->produtos;
    return {lido.pedido, enviado.itens, erp};
}

// The ERP's changes of `copia` (SyncPedidosMescla::alteracoesDoErp, the one detector): each value
// the copy holds other than what this computer last sent or took (the order itself, for one an
// earlier version sent), a price table, payment form or condition or product this computer lacks
// included ("código 55 do ERP").
ValorAlterado::Lista alteracoesDoErp(SyncPedidosRegistro::Consultas &consultas, const Pedido &local,
                                     const QList<PedidoItem> &itensLocais,
                                     const std::optional<SyncPedidosLado::Copia> &lida,
                                     const SyncPedidosRegistro::Lido &lido) {
    const auto [enviado, emEnvio] = SyncPedidosLado::guardados(consultas, local);
    PedidoEnviado base = enviado   ? *enviado
                         : emEnvio ? *emEnvio
                                   : SyncPedidosLado::doPedido(consultas, local, itensLocais, std::nullopt);
    const PedidoEnviado copia = copiaParaContar(lida, lido, emEnvio ? *emEnvio : base);
    if (deVersaoAnterior(local))
        semOQueNaoGuardou(base, base, copia);
    const PedidoEnviado vendedor = SyncPedidosLado::doPedido(consultas, local, itensLocais, base);
    return SyncPedidosMescla::alteracoesDoErp(consultas.db(), base, emEnvio, vendedor, copia);
}

// What the order tells of the ERP's changes once `novas` are added.
std::optional<QString> comAlteracoes(const Pedido &local, const ValorAlterado::Lista &novas) {
    return ValorAlterado::texto(
        ValorAlterado::com(ValorAlterado::ler(local.alteracoesErp, ValorAlterado::Quem::erp), novas));
}

// Whether the ERP changed the order, as alterado_via_erp keeps it: one rule, the order download's.
// A copy that changed values of the order (`novas`: the ERP's changes this take told) or that the
// ERP cancelled, found by the ERP's id (a copy found by the order's code alone tells nothing of an
// ERP edit by its time), whose change time is later than the one last read. Every other write of
// an order leaves it unset.
bool alteradoViaErp(const ValorAlterado::Lista &novas, bool cancelada, bool porCodigo, const Pedido &local,
                    const std::optional<QDateTime> &tempo) {
    return (!novas.isEmpty() || cancelada) && !porCodigo && tempo &&
           (!local.servidorUpdatedAt || *local.servidorUpdatedAt < *tempo);
}

// The order taking the ERP's copy whole, in the state the copy tells: closed or cancelled,
// synchronised there ("sincronizado"), or waiting on the server.
// `doServidor`: the order came from the ERP or the ERP already had it at rest, and takes the
// copy's own status (synchronised there); otherwise it is an order sent from here, which waits
// while its copy waits on the server.
Desfecho tomar(SyncPedidosRegistro::Consultas &consultas, const Pedido &visto, const Pedido &local,
               const QList<PedidoItem> &itensLocais, const QJsonObject &copia, bool porCodigo,
               bool doServidor, const Clock &clock) {
    // A copy without a list of items tells nothing of them: the order's stay.
    const std::optional<SyncPedidosLado::Copia> lida = lerCopia(consultas, copia, local, clock);
    const SyncPedidosRegistro::Lido lido =
        lida ? SyncPedidosRegistro::Lido{} : SyncPedidosRegistro::lerPedido(consultas, copia, local, clock);
    const Pedido &server = lida ? lida->lado.pedido : lido.pedido;
    const std::optional<QList<PedidoItem>> itens =
        lida ? std::optional(SyncPedidosLado::itensLocais(lida->lado)) : std::nullopt;
    const QStringList semCorrespondencia = lida ? lida->semCorrespondencia : lido.semCorrespondencia;
    Pedido m = local; // its id, code, route and creation time stay
    m.idVendedor = server.idVendedor;
    m.idLoja = server.idLoja;
    m.codFilial = server.codFilial;
    m.idCliente = server.idCliente;
    m.dataPedido = server.dataPedido;
    m.tipo = server.tipo;
    m.idTabelaPreco = server.idTabelaPreco;
    m.idForma = server.idForma;
    m.idCondicao = server.idCondicao;
    m.observacoes = server.observacoes;
    m.valorTotal = server.valorTotal;
    m.subtotal = server.subtotal;
    m.desconto = server.desconto;
    m.descontoPercentual = server.descontoPercentual;
    m.acrescimo = server.acrescimo;
    m.acrescimoPercentual = server.acrescimoPercentual;
    m.frete = server.frete;
    m.seguro = server.seguro;
    m.outrasDespesas = server.outrasDespesas;
    if (server.idPedVendaHadrel)
        m.idPedVendaHadrel = server.idPedVendaHadrel;
    if (server.codPedVendaHadrel)
        m.codPedVendaHadrel = server.codPedVendaHadrel;
    if (server.idPessoaCliente)
        m.idPessoaCliente = server.idPessoaCliente;
    m.clienteSnapshot = server.clienteSnapshot;
    m.semTabelaPreco = false; // the copy's table is the order's now

    const std::optional<QString> encerrada = SyncPedidosCopia::statusEncerrado(copia);
    if (doServidor || encerrada || confirmada(copia)) {
        m.status = server.status;
        m.sincronizado = true;
        // What the server notes on the copy is its own text, of no kind of ours; a cancelled order
        // has nothing left to note.
        m.comMotivo(m.status == QStringLiteral("cancelado") ? std::nullopt : Records::_apiSyncError(copia),
                    {});
    } else {
        m = aguardando(m, copia, clock);
    }
    // A price table, payment form or condition or product the copy names that this computer lacks
    // rides as the ERP gave it and is told as the ERP's, with its changes (below): the order keeps
    // the state the copy leaves it in, waiting for the ERP while the copy does. A client or branch
    // it lacks leaves the order on its own: that is the order's reason until a run brings it.
    QStringList semLinha;
    for (const QString &valor : semCorrespondencia)
        if (valor.startsWith(QStringLiteral("o cliente ")) || valor.startsWith(QStringLiteral("a filial ")))
            semLinha.append(valor);
    if (!semLinha.isEmpty())
        m.comMotivo(semLinha.join(QStringLiteral(", ")), TipoMotivo::semCorrespondencia);
    m.alteradoAposEnvio = false;
    // What the order now holds is the ERP's, the ids this computer lacks included: a later change
    // of the seller's is told apart from it, and nothing is being sent any more.
    if (lida) {
        PedidoEnviado tomado = lida->lado;
        tomado.pedido = m;
        m.conteudoEnviado = tomado.texto();
    } else {
        m.conteudoEnviado = SyncPedidosLado::doPedido(consultas, m, itensLocais, std::nullopt).texto();
    }
    m.conteudoEmEnvio.reset();
    m.ultimaSincronizacao = clock.now();
    const std::optional<QDateTime> tempo = server.servidorUpdatedAt;
    m.servidorUpdatedAt = tempo ? tempo : local.servidorUpdatedAt;
    // Every value the ERP changed since this computer last sent or took the order is told, from
    // what was sent to what the copy holds, until the seller has read it; for each value only the
    // latest stands.
    const ValorAlterado::Lista novas = alteracoesDoErp(consultas, local, itensLocais, lida, lido);
    // The ERP closing or cancelling the order is what happened to it, told with its other changes;
    // a cancellation made here that the ERP took is the seller's own.
    ValorAlterado::Lista contadas = novas;
    if (encerrada && local.status != *encerrada)
        contadas.prepend(ValorAlterado::situacaoDoErp(*encerrada));
    m.alteracoesErp = comAlteracoes(local, contadas);
    m.alteradoViaErp =
        alteradoViaErp(novas, encerrada == QStringLiteral("cancelado"), porCodigo, local, tempo);
    return seMudou(visto, itensLocais, m, itens);
}

// What a change the seller saved meets in the copy, judged on the same footing as the update
// would carry it: the seller's values met with the office's edits since this computer last sent
// or took the order.
enum class Alteracao {
    naCopia,   // the copy holds all of it: the mark ends, with no request
    encerrada, // the ERP closed or cancelled the copy without it: no update can carry it
    porEnviar, // it goes as an update (`mescla`, or as stored for an order an earlier version sent)
};
struct Juizo {
    Alteracao alteracao = Alteracao::porEnviar;
    std::optional<SyncPedidosMescla::Resultado> mescla;
};

Juizo julgar(DatabaseHelper &db, SyncPedidosRegistro::Consultas &consultas, const Pedido &local,
             const QList<PedidoItem> &itensLocais, const QJsonObject &copia, const Clock &clock) {
    const auto [enviado, emEnvio] = SyncPedidosLado::guardados(consultas, local);
    const std::optional<PedidoEnviado> &base = emEnvio ? emEnvio : enviado;
    // A key the copy lacks says nothing of that value: it reads as the server was last known to
    // hold it, never as the seller's value.
    const Pedido &conhecido = enviado ? enviado->pedido : emEnvio ? emEnvio->pedido : local;
    const std::optional<SyncPedidosLado::Copia> lida = lerCopia(consultas, copia, conhecido, clock);
    if (!lida) // a copy without its items holds nothing of them
        return {SyncPedidosCopia::statusEncerrado(copia) ? Alteracao::encerrada : Alteracao::porEnviar, {}};
    PedidoEnviado vendedor = SyncPedidosLado::doPedido(consultas, local, itensLocais, base);
    // What the save that first marked an order of an earlier version kept of it names none of what
    // that version never stored; the copy's stands there on both sides, as on a copy taken whole.
    std::optional<PedidoEnviado> registro = enviado ? enviado : emEnvio;
    if (registro && deVersaoAnterior(local)) {
        const PedidoEnviado guardado = *registro;
        semOQueNaoGuardou(*registro, guardado, lida->lado);
        semOQueNaoGuardou(vendedor, guardado, lida->lado);
    }
    const std::optional<PedidoConteudo> naCopia = SyncPedidosCopia::conteudo(copia);
    if (naCopia && *naCopia == SyncPedidosLado::conteudo(consultas, vendedor))
        return {Alteracao::naCopia, {}};
    const Alteracao semCopia =
        SyncPedidosCopia::statusEncerrado(copia) ? Alteracao::encerrada : Alteracao::porEnviar;
    if (!registro)
        return {semCopia, {}}; // sent by an earlier version: as stored
    SyncPedidosMescla::Resultado mescla =
        SyncPedidosMescla::mesclar(db, *registro, emEnvio, vendedor, lida->lado);
    // The copy shows all of it, the office's edits since aside. A copy that lacks a value (a key it
    // does not hold, read here as the server was last known to hold it) lacks the order's: the
    // merge goes, carrying it, unless the ERP closed or cancelled the copy, or the copy is the
    // answer to what was sent without one (the same update is not sent again for a key the server
    // does not keep).
    if (!mescla.doVendedor && (naCopia || emEnvio || semCopia == Alteracao::encerrada))
        return {Alteracao::naCopia, {}};
    if (semCopia == Alteracao::encerrada)
        return {Alteracao::encerrada, {}};
    // The office gave the order a client this computer does not have: the update would carry the
    // seller's client over it. The change waits until a run brings that client, unless the seller
    // chose another client too: then the seller's goes, and the office's is told as any other.
    if (lida->clienteSemCorrespondencia)
        for (const QString &valor : lida->semCorrespondencia)
            if (valor.startsWith(QStringLiteral("o cliente "))) {
                if (vendedor.pedido.idCliente == base->pedido.idCliente)
                    throw SemCorrespondencia(valor);
                mescla.substituidos.append({QStringLiteral("cliente"), QStringLiteral("Cliente"),
                                            std::nullopt, valor, ValorAlterado::Quem::escritorio});
            }
    return {Alteracao::porEnviar, std::move(mescla)};
}

} // namespace

QString SyncPedidosDesfecho::motivoRetida(const std::optional<QJsonObject> &copia,
                                          std::optional<qint64> servidorId,
                                          const std::optional<QString> &codigoErp) {
    std::optional<QString> erpCodigo;
    if (copia) {
        if (const auto nota = Records::_apiSyncError(*copia))
            return *nota;
        erpCodigo = Records::_apiCodPedVendaHadrel(*copia);
    }
    if (!erpCodigo && codigoErp && !codigoErp->trimmed().isEmpty())
        erpCodigo = codigoErp->trimmed();
    if (erpCodigo)
        return QStringLiteral("Pedido %1 no ERP, com uma alteração recebida pelo servidor que o ERP ainda "
                              "não tomou.")
            .arg(*erpCodigo);
    return servidorId ? QStringLiteral("Pedido recebido pelo servidor (id %1), ainda sem número no ERP.")
                            .arg(*servidorId)
                      : QStringLiteral("Pedido recebido pelo servidor, ainda sem número no ERP.");
}

Desfecho SyncPedidosDesfecho::decidir(DatabaseHelper &db, SyncPedidosRegistro::Consultas &consultas,
                                      const Pedido &local, const QList<PedidoItem> &itensLocais,
                                      const QJsonObject &copia, bool porCodigo, const Clock &clock) {
    Pedido base = local;
    if (local.alteracaoPorEnviar()) {
        Juizo juizo = julgar(db, consultas, local, itensLocais, copia, clock);
        switch (juizo.alteracao) {
        case Alteracao::porEnviar: {
            Desfecho d;
            d.acao = Desfecho::Acao::enviar;
            d.pedido = local;
            d.mescla = std::move(juizo.mescla);
            return d;
        }
        case Alteracao::encerrada: {
            Desfecho d =
                seMudou(local, itensLocais, SyncPedidosCopia::encerradoAntesDaAlteracao(local, copia, clock));
            d.novo = false;
            return d;
        }
        case Alteracao::naCopia:
            base.alteradoAposEnvio = false;
            break;
        }
    }
    // The seller reads first that the ERP closed or cancelled the order before the change saved
    // here: the seller's values stay until the notice is dismissed, whatever the copy does since
    // (the copy's change time is kept: the copy read).
    if (base.tipoMotivo() == TipoMotivo::encerradoAntesDaAlteracao) {
        if (const auto tempo = pedidosenviar::servidorTempo(copia))
            base.servidorUpdatedAt = tempo;
        return seMudou(local, itensLocais, base);
    }
    const std::optional<QString> encerrada = SyncPedidosCopia::statusEncerrado(copia);
    // A cancellation made here waits for its sender unless the ERP cancelled the order too.
    if (base.cancelamentoPorEnviar() && !base.dispensado() && encerrada != QStringLiteral("cancelado"))
        return seMudou(local, itensLocais, base);

    // An order the ERP already had at rest takes what the ERP does with it since, as the copy
    // reads. One sent from here (or dismissed) takes its copy once the ERP closed or cancelled it,
    // or took it in with the total sent, or changed it since this computer last stored it;
    // otherwise it waits.
    const bool nosso = !base.sincronizado || base.dispensado();
    const auto tempo = pedidosenviar::servidorTempo(copia);
    const bool maisNova = tempo && base.ultimaSincronizacao && *base.ultimaSincronizacao < *tempo;
    const bool sincronizadaNoErp = SyncPedidosRegistro::statusLocal(copia) == QStringLiteral("sincronizado");
    // A dismissal waits for a copy the ERP took in (or closed or cancelled): one still held on the
    // server has no state of the ERP's to bring back yet.
    if (base.dispensado() && !encerrada && !sincronizadaNoErp)
        return seMudou(local, itensLocais, base);
    const bool aConfirmar = nosso && !base.dispensado();
    if (!nosso || encerrada || base.dispensado() ||
        (confirmada(copia) && (paridade(base, itensLocais, copia) || maisNova))) {
        return tomar(consultas, local, base, itensLocais, copia, porCodigo, !nosso, clock);
    }
    if (aConfirmar && confirmada(copia))
        return seMudou(local, itensLocais, aguardandoParidade(base, copia, clock));
    // The copy waits on the server: so does the order, which takes what the copy holds (the
    // office's edits included), the seller having changed nothing since.
    return tomar(consultas, local, base, itensLocais, copia, porCodigo, false, clock);
}

bool SyncPedidosDesfecho::gravar(DatabaseHelper &db, const Pedido &local,
                                 const QList<PedidoItem> &itensLocais, const Desfecho &desfecho) {
    if (!local.id)
        return false;
    const qint64 id = *local.id;
    const QVariantMap linha = local.toMap();
    if (desfecho.acao == Desfecho::Acao::nada) {
        // Nothing the seller reads changed, but the copy read is a later one: its change time is
        // kept, so that the next run knows it from its header and does not read it again. Only while
        // the order still reads as it was read; this is no write of the order.
        const std::optional<QDateTime> &tempo = desfecho.pedido.servidorUpdatedAt;
        if (tempo && tempo != local.servidorUpdatedAt)
            db.database()->transaction([&] {
                const std::optional<Pedido> atual = db.getPedido(id);
                if (atual && atual->toMap() == linha)
                    db.database()->update(
                        QStringLiteral("UPDATE pedidos SET servidor_updated_at = ? WHERE id = ?"),
                        {DateTimeCodec::toIso(*tempo), id});
            });
        return false;
    }
    if (desfecho.acao != Desfecho::Acao::gravar)
        return false;
    const QList<QVariantMap> itensVistos = mapasSemId(itensLocais);
    return db.database()->transaction([&] {
        const std::optional<Pedido> atual = db.getPedido(id);
        if (!atual)
            return false;
        if (atual->toMap() != linha || mapasSemId(db.getPedidoItensByPedido(id)) != itensVistos) {
            // Changed meanwhile: the next run sees the new state. What an accepted send left on the
            // server is known all the same: its ERP id and code where the order lacks them, and
            // what the server now holds, which the change made meanwhile is met with.
            if (desfecho.aceito)
                db.database()->update(
                    QStringLiteral(
                        "UPDATE pedidos SET id_ped_venda_hadrel = coalesce(id_ped_venda_hadrel, ?), "
                        "cod_ped_venda_hadrel = CASE WHEN trim(coalesce(cod_ped_venda_hadrel, '')) = '' "
                        "THEN ? ELSE cod_ped_venda_hadrel END, conteudo_enviado = ?, conteudo_em_envio = "
                        "NULL WHERE id = ?"),
                    {desfecho.pedido.idPedVendaHadrel ? QVariant(*desfecho.pedido.idPedVendaHadrel)
                                                      : QVariant(),
                     desfecho.pedido.codPedVendaHadrel ? QVariant(*desfecho.pedido.codPedVendaHadrel)
                                                       : QVariant(),
                     desfecho.pedido.conteudoEnviado ? QVariant(*desfecho.pedido.conteudoEnviado)
                                                     : QVariant(),
                     id});
            return false;
        }
        db.updatePedido(desfecho.pedido);
        if (desfecho.itens) {
            db.deletePedidoItensByPedido(id);
            for (PedidoItem item : *desfecho.itens) {
                item.id.reset();
                item.idPedido = id;
                db.insertPedidoItem(item);
            }
        }
        return true;
    });
}

SyncPedidosDesfecho::AlteracoesDoErp
SyncPedidosDesfecho::alteracoesDoErp(SyncPedidosRegistro::Consultas &consultas, const Pedido &local,
                                     const QList<PedidoItem> &itensLocais, const QJsonObject &copia,
                                     const Clock &clock) {
    const std::optional<SyncPedidosLado::Copia> lida = lerCopia(consultas, copia, local, clock);
    const SyncPedidosRegistro::Lido lido =
        lida ? SyncPedidosRegistro::Lido{} : SyncPedidosRegistro::lerPedido(consultas, copia, local, clock);
    AlteracoesDoErp a;
    a.novas = ::alteracoesDoErp(consultas, local, itensLocais, lida, lido);
    a.texto = comAlteracoes(local, a.novas);
    return a;
}

QList<RegistroRecusado> SyncPedidosDesfecho::registros(DatabaseHelper &db, const Pedido &pedido,
                                                       bool gravado) {
    const bool aviso =
        gravado && (!ValorAlterado::ler(pedido.avisoEscritorio, ValorAlterado::Quem::escritorio).isEmpty() ||
                    !ValorAlterado::ler(pedido.alteracoesErp, ValorAlterado::Quem::erp).isEmpty());
    if (!pedido.id || (!RegistroRecusado::situacaoDoPedido(pedido) && !aviso))
        return {};
    return DatabaseRecusados::registrosDoPedido(*db.database(), *pedido.id);
}
