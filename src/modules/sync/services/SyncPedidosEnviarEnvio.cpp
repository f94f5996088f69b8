#include "modules/sync/services/SyncPedidosEnviarApi.h"

#include "database/DatabaseHelper.h"
#include "models/RegistroRecusado.h"
#include "modules/order/PedidoEnviado.h"
#include "modules/sync/services/SyncPedidosClientesDoErp.h"
#include "modules/sync/services/SyncPedidosCopia.h"
#include "modules/sync/services/SyncPedidosDesfecho.h"
#include "modules/sync/services/SyncPedidosEnviarComum.h"
#include "modules/sync/services/SyncPedidosLado.h"
#include "modules/sync/services/SyncPedidosMescla.h"
#include "modules/sync/services/SyncPedidosUtils.h"
#include "modules/sync/services/SyncRecusas.h"
#include "services/DrevantApiService.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/PlainError.h"
#include "shared/errors/RateLimitException.h"
#include "utils/ErrorText.h"
#include "utils/LogText.h"

// Sending one ready order: found, created or updated on the server, and the result or the
// failure recorded on the order.

using Api = SyncPedidosEnviarApi;

namespace pedidosenviar {

QList<QVariantMap> itensDe(DatabaseHelper &db, qint64 idPedido) {
    QList<QVariantMap> itens;
    for (const PedidoItem &item : db.getPedidoItensByPedido(idPedido))
        itens.append(item.toMap());
    return itens;
}

Snapshot tirarSnapshot(DatabaseHelper &db, const Pedido &pedido) {
    Snapshot snapshot{pedido, pedido.toMap(), {}};
    if (pedido.id) {
        if (const auto stored = db.getPedido(*pedido.id))
            snapshot.row = stored->toMap();
        snapshot.itens = itensDe(db, *pedido.id);
    }
    return snapshot;
}

QString textoFalha(const std::exception &e) {
    if (const auto *rate = dynamic_cast<const RateLimitException *>(&e))
        return rate->mensagem();
    return errorText(e);
}

QString nomeNoLog(const Pedido &pedido) {
    return QStringLiteral("Pedido %1 (código %2)")
        .arg(pedido.id.value_or(0))
        .arg(pedido.codigo.value_or(QString()).trimmed());
}

QString nomeParaVendedor(DatabaseHelper &db, const Pedido &pedido, bool cancelamento) {
    QString cliente;
    try {
        if (const std::optional<Cliente> lido = db.getCliente(pedido.idCliente))
            cliente = lido->razaoSocial;
    } catch (const std::exception &e) {
        qWarning("pedido %lld: cliente não lido para a mensagem: %s",
                 static_cast<long long>(pedido.id.value_or(0)), qUtf8Printable(LogText::failure(e)));
    }
    const qint64 id = pedido.id.value_or(0);
    return cancelamento ? RegistroRecusado::cancelamento(pedido.codigo, id, cliente)
                        : RegistroRecusado::pedido(pedido.codigo, id, cliente);
}

} // namespace pedidosenviar

using namespace pedidosenviar;

namespace {

const QString kFalhaAtualizar = RegistroRecusado::prefixoFalhaAtualizar();

// The server refused an update of an order the seller changed since it was sent: the change did
// not reach the ERP. The text is the one the order keeps; palavrasDoServidor the server's own. The
// copy's ERP id and code, when it has them, go on the order: the ERP took it in all the same.
class AlteracaoRecusada : public RecusaDoServidor {
public:
    AlteracaoRecusada(const QString &texto, const QString &palavrasDoServidor, const QJsonObject &copia)
        : RecusaDoServidor(texto, palavrasDoServidor)
        , erpId(Api::_apiIdPedVendaHadrel(copia))
        , erpCodigo(Api::_apiCodPedVendaHadrel(copia)) {}
    std::optional<qint64> erpId;
    std::optional<QString> erpCodigo;
};

QList<PedidoItem> itensDoSnapshot(const Snapshot &snapshot) {
    QList<PedidoItem> itens;
    for (const QVariantMap &item : snapshot.itens)
        itens.append(PedidoItem::fromMap(item));
    return itens;
}

// Stores `resultado` (and the items, when given: the copy's, taken whole) through the one writer,
// when the order is still as it was sent, and answers so. An order edited or removed meanwhile
// keeps the edit, and the edit stays pending (with its mark) and reaches the server at the next
// run; of an accepted send (`aceito`) the ERP id and code it lacked and what the server now holds
// are written all the same.
bool gravarResultado(DatabaseHelper &db, const Snapshot &snapshot, const Pedido &resultado,
                     const std::optional<QList<PedidoItem>> &itens = std::nullopt, bool aceito = false) {
    SyncPedidosDesfecho::Desfecho desfecho;
    desfecho.acao = SyncPedidosDesfecho::Desfecho::Acao::gravar;
    desfecho.pedido = resultado;
    desfecho.itens = itens;
    desfecho.aceito = aceito;
    return SyncPedidosDesfecho::gravar(db, Pedido::fromMap(snapshot.row), itensDoSnapshot(snapshot),
                                       desfecho);
}

QList<QVariantMap> semIds(QList<QVariantMap> itens) {
    for (QVariantMap &item : itens)
        item.remove(QStringLiteral("id"));
    return itens;
}

// What is about to go (`vai`) is kept with the order before the request goes, with what the server
// is known to hold (`conhecido`), the office's values the seller's change replaces and the values of
// the copy's the order takes with it (`alteracoes`, told as the ERP's until read); the order shows
// what goes, as the server will. Only while the order still reads as in the snapshot, which then
// reads as stored; answers whether it wrote.
bool guardarEmEnvio(DatabaseHelper &db, Snapshot &snapshot, const PedidoEnviado &vai,
                    const std::optional<PedidoEnviado> &conhecido, const ValorAlterado::Lista &substituidos,
                    const ValorAlterado::Lista &alteracoes) {
    using Quem = ValorAlterado::Quem;
    Pedido guardado = vai.pedido;
    guardado.alteracoesErp = ValorAlterado::texto(
        ValorAlterado::com(ValorAlterado::ler(guardado.alteracoesErp, Quem::erp), alteracoes, substituidos));
    guardado.conteudoEmEnvio = vai.texto();
    if (conhecido)
        guardado.conteudoEnviado = conhecido->texto();
    // The office's values replaced, each told once however often the change goes.
    guardado.avisoEscritorio = ValorAlterado::texto(
        ValorAlterado::com(ValorAlterado::ler(guardado.avisoEscritorio, Quem::escritorio), substituidos));
    const QList<PedidoItem> itens = SyncPedidosLado::itensLocais(vai);
    QList<QVariantMap> mapas;
    for (const PedidoItem &item : itens)
        mapas.append(item.toMap());
    const bool mesmosItens = semIds(mapas) == semIds(snapshot.itens);
    if (!gravarResultado(db, snapshot, guardado, mesmosItens ? std::nullopt : std::optional(itens)))
        return false;
    snapshot = tirarSnapshot(db, guardado);
    return true;
}

// A server copy that waits for the ERP: not synchronised (held before the ERP took it in, or
// queued again after an update), and neither closed nor cancelled there.
bool aguardaNoServidor(const QJsonObject &record) {
    return !sincronizado(record) && !SyncPedidosCopia::statusEncerrado(record);
}

// The order as the run names it, as the home screen's notice lists it now (none when the notice
// does not list it); `gravado`: this run wrote it (SyncPedidosDesfecho::registros).
void nomear(DatabaseHelper &db, qint64 id, SyncCount &contagem, bool gravado = true) {
    try {
        if (const std::optional<Pedido> pedido = db.getPedido(id))
            contagem.recusas.append(SyncPedidosDesfecho::registros(db, *pedido, gravado));
    } catch (const std::exception &e) {
        qWarning("pedido %lld: situação não lida para a mensagem: %s", static_cast<long long>(id),
                 qUtf8Printable(LogText::failure(e)));
    }
}

// A create or update the server accepted: what was sent (`enviadoLado`, which the order reads as
// since it was kept before the request) is on the server, so the order's mark ends and what the
// server holds is known; what the copy read back tells (`copia`, whole where it could be read)
// decides the rest as on every path that finds a copy (SyncPedidosDesfecho): the copy waits on the
// server, or is taken whole when the ERP took it in with the total sent. Without a copy to read,
// the order reads as `enviado` says. The order is named in the run as the notice lists it.
void gravarAceito(DatabaseHelper &db, const Snapshot &snapshot, Pedido enviado,
                  const PedidoEnviado &enviadoLado, const std::optional<QJsonObject> &copia,
                  SyncCount &contagem, const Clock &clock) {
    const QList<PedidoItem> itensEnviados = itensDoSnapshot(snapshot);
    enviado.alteradoAposEnvio = false;
    enviado.ultimaSincronizacao = clock.now();
    enviado.alteradoViaErp = false;
    // What the server now holds from here: a later change of the seller's is met with it.
    PedidoEnviado conteudo = enviadoLado;
    conteudo.pedido = enviado;
    enviado.conteudoEnviado = conteudo.texto();
    enviado.conteudoEmEnvio.reset();
    std::optional<QList<PedidoItem>> itens;
    if (copia) {
        try {
            SyncPedidosRegistro::Consultas consultas(db);
            const SyncPedidosDesfecho::Desfecho desfecho =
                SyncPedidosDesfecho::decidir(db, consultas, enviado, itensEnviados, *copia, true, clock);
            enviado = desfecho.pedido;
            itens = desfecho.itens;
        } catch (const CopiaIlegivel &e) {
            // What was sent is on the server all the same; the copy read back tells nothing more.
            qWarning().noquote() << "[SYNC API]" << nomeNoLog(enviado) << LogText::failure(e);
        }
    }
    if (!gravarResultado(db, snapshot, enviado, itens, true))
        return;
    nomear(db, *snapshot.pedido.id, contagem);
    if (enviado.tipoMotivo() == TipoMotivo::aguardaErp)
        qInfo().noquote() << "[SYNC API]" << nomeNoLog(enviado)
                          << "está no servidor e aguarda a entrada no ERP";
}

// The ERP took in the copy whose update it refused: the order shows the ERP's id and code all the
// same, while the refusal stays told. Only what the order lacks, and only while it keeps that
// refusal.
void mostrarNumeroDoErp(DatabaseHelper &db, qint64 id, const std::optional<qint64> &erpId,
                        const std::optional<QString> &erpCodigo) {
    const QString recusada = tipomotivo::texto(TipoMotivo::alteracaoRecusada);
    if (erpId)
        db.database()->update(QStringLiteral("UPDATE pedidos SET id_ped_venda_hadrel = ? WHERE id = ? AND "
                                             "id_ped_venda_hadrel IS NULL AND erro_tipo = ?"),
                              {*erpId, id, recusada});
    if (erpCodigo)
        db.database()->update(
            QStringLiteral("UPDATE pedidos SET cod_ped_venda_hadrel = ? WHERE id = ? AND "
                           "trim(coalesce(cod_ped_venda_hadrel, '')) = '' AND erro_tipo = ?"),
            {*erpCodigo, id, recusada});
}

// Whether the order only waits for the ERP with its copy on the server (held before the ERP took
// it in, queued again, or taken in with another total), with nothing of the seller's to send.
bool soAguardaOErp(const Pedido &pedido) {
    const std::optional<RegistroRecusado::Situacao> situacao = RegistroRecusado::situacaoDoPedido(pedido);
    return situacao && RegistroRecusado::espera(*situacao) && !pedido.alteracaoPorEnviar();
}

// A failure is recorded against the row the send started from, so that a save made while the
// order was on its way is never overwritten by the error, with its kind (SyncRecusas::tipo): the
// server refusing the order counts as a refusal, an answer the next run will not change is
// named, and anything else failed on the way and leaves the upload incomplete. A refused change
// keeps the seller's order as saved, with the server's answer: for the office. Either way the
// order (and its mark) stays a candidate of the next run. An order that only waits for the ERP
// had nothing to send: a failure on the way (its look-up, say) leaves it waiting as it was, told
// as such, and the upload incomplete.
void registrarFalha(DatabaseHelper &db, const Snapshot &snapshot, const std::exception &e,
                    SyncCount &contagem, const Clock &clock) {
    const QString texto = textoFalha(e);
    const auto *alteracao = dynamic_cast<const AlteracaoRecusada *>(&e);
    const TipoMotivo tipo = alteracao ? TipoMotivo::alteracaoRecusada : SyncRecusas::tipo(e);
    if (!alteracao && tipo == TipoMotivo::falha && soAguardaOErp(Pedido::fromMap(snapshot.row))) {
        contagem.complete = false;
        SyncRecusas::logPendente(nomeNoLog(snapshot.pedido), SyncRecusas::texto(e));
        nomear(db, *snapshot.pedido.id, contagem, false);
        return;
    }
    try {
        SyncPedidosUtils::registrarErroSincronizacao(db, Pedido::fromMap(snapshot.row), texto, {}, clock,
                                                     tipo);
        if (alteracao && snapshot.pedido.id)
            mostrarNumeroDoErp(db, *snapshot.pedido.id, alteracao->erpId, alteracao->erpCodigo);
    } catch (const std::exception &erro) {
        qWarning("pedido %lld: erro não gravado: %s", static_cast<long long>(snapshot.pedido.id.value_or(0)),
                 qUtf8Printable(LogText::failure(erro)));
    }
    if (!alteracao) {
        SyncRecusas::contarFalha(e, nomeNoLog(snapshot.pedido), contagem,
                                 nomeParaVendedor(db, snapshot.pedido), false, snapshot.pedido.id);
        return;
    }
    ++contagem.recusados;
    RegistroRecusado recusada{nomeParaVendedor(db, snapshot.pedido), SyncRecusas::palavrasDoServidor(e),
                              RegistroRecusado::situacaoDe(tipo)};
    recusada.pedidoNomeado = snapshot.pedido.id;
    contagem.recusas.append(recusada);
    SyncRecusas::logRecusa(nomeNoLog(snapshot.pedido), SyncRecusas::texto(e));
}

// The look-up by app code of the sending steps: the second key only when the first found
// nothing. Throws when either request fails or is not answered with "success" true.
std::optional<QJsonObject> buscarPorCodigo(DrevantApiService &api, const QString &codigo,
                                           bool primeiraSoObjeto = false) {
    const QJsonObject primeira = api.get(kPedidos, consulta(QStringLiteral("idPedidoApp"), codigo));
    exigirSucesso(primeira, kFalhaBusca);
    QJsonArray lista = listaPedidos(primeira, primeiraSoObjeto);
    if (lista.isEmpty()) {
        const QJsonObject segunda = api.get(kPedidos, consulta(QStringLiteral("id_pedido_app"), codigo));
        exigirSucesso(segunda, kFalhaBusca);
        lista = listaPedidos(segunda);
    }
    if (lista.isEmpty() || !lista.first().isObject())
        return std::nullopt;
    return lista.first().toObject();
}

bool duplicidadeCodigoApp(const QString &text) {
    const QString t = text.toLower();
    const bool chave = (t.contains(QLatin1String("duplicate")) && t.contains(QLatin1String("key"))) ||
                       t.contains(QLatin1String("unique constraint"));
    const bool codigoApp =
        t.contains(QLatin1String("id_pedido_app")) ||
        (t.contains(QLatin1String("app_pedidos")) && t.contains(QLatin1String("pedido_app")));
    return chave && codigoApp;
}

// The server answered that the order is synchronised in the ERP already.
bool jaSincronizado(const QString &texto) {
    return texto.contains(QStringLiteral("já sincronizado")) ||
           texto.contains(QStringLiteral("SYNCED_ORDER"));
}

// The result of an update read back from the server. `retidaAntes`: the copy updated was held
// for the ERP when it was found, which stands when the read-back tells nothing. The snapshot is the
// order as it went (`vai`, kept before the request).
void gravarAposAtualizar(DrevantApiService &api, DatabaseHelper &db, const Snapshot &snapshot, qint64 alvo,
                         bool retidaAntes, const PedidoEnviado &vai, SyncCount &contagem,
                         const Clock &clock) {
    Pedido enviado = Pedido::fromMap(snapshot.row);
    enviado.status = QStringLiteral("enviado");
    enviado.sincronizado = false;
    // Until the read-back tells otherwise: a copy held for the ERP still is, and a refusal of an
    // earlier try of the change no longer holds now that the server took it.
    if (retidaAntes)
        enviado.comMotivo(SyncPedidosDesfecho::motivoRetida(std::nullopt, alvo, enviado.codPedVendaHadrel),
                          TipoMotivo::aguardaErp);
    else
        enviado.semMotivo();
    std::optional<QJsonObject> copia;
    std::exception_ptr fimDaSessao;
    try {
        copia = dataObjeto(api.get(caminhoPedido(alvo)));
    } catch (const std::exception &e) {
        // The update was sent: it is stored as such before a session that ended ends the run.
        if (dynamic_cast<const DrevantReauthRequiredException *>(&e))
            fimDaSessao = std::current_exception();
        qWarning("pedido %lld: leitura após atualizar falhou: %s",
                 static_cast<long long>(*snapshot.pedido.id), qUtf8Printable(LogText::failure(e)));
    }
    gravarAceito(db, snapshot, enviado, vai, copia, contagem, clock);
    if (fimDaSessao)
        std::rethrow_exception(fimDaSessao);
}

// PUT "pedidos/<alvo>" with the order, which carries a change the seller saved (only such an order
// is ever written again). A refusal is the change refused (AlteracaoRecusada: its own error,
// "SYNCED_ORDER", "já sincronizado", a 4xx), with what the copy it was meant for shows; the API
// answering that the copy does not exist is no refusal (the caller may look the order up again),
// nor is a failure on the way. Which it is comes from the answer's status and code, never from
// its words: a refusal may well quote a 404 (an amount, an id).
void enviarAtualizacao(DrevantApiService &api, qint64 alvo, const QJsonObject &payload,
                       const QJsonObject &copia) {
    SyncPedidosCopia::esquecer(alvo); // whatever the answer, the copy read before may be gone
    try {
        exigirAceite(api.put(caminhoPedido(alvo), payload), kFalhaAtualizar);
    } catch (const std::exception &e) {
        DrevantReauthRequiredException::rethrowIfReauth(e);
        if (naoEncontrado(e))
            throw;
        const TipoMotivo tipo = SyncRecusas::tipo(e);
        if (tipo == TipoMotivo::recusa || tipo == TipoMotivo::resposta || jaSincronizado(textoFalha(e)))
            throw AlteracaoRecusada(SyncRecusas::texto(e), SyncRecusas::palavrasDoServidor(e), copia);
        throw;
    }
}

// The order as an update of the server's copy `alvo`, and its result read back. What goes is the
// seller's change met with the office's edits (`mescla`), or, for an order an earlier version sent
// (nothing known of what was sent), the order as stored. It is kept with the order before the
// request goes; an order saved meanwhile waits for the next run.
void atualizar(DrevantApiService &api, DatabaseHelper &db, Snapshot &snapshot, qint64 alvo,
               const QJsonObject &payload, const QJsonObject &copia,
               const std::optional<SyncPedidosMescla::Resultado> &mescla, SyncCount &contagem,
               const Clock &clock) {
    const Pedido visto = Pedido::fromMap(snapshot.row);
    SyncPedidosRegistro::Consultas consultas(db);
    const PedidoEnviado vai =
        mescla ? mescla->pedido
               : SyncPedidosLado::doPedido(consultas, visto, itensDoSnapshot(snapshot), std::nullopt);
    // The body the preparation made of the order as stored, unless what goes carries something of
    // the copy's: the office's values, or one this computer has no row for.
    QJsonObject corpo = payload;
    if (mescla && (mescla->doEscritorio || SyncPedidosLado::temValorSoDoErp(vai))) {
        const std::optional<QJsonObject> doLado = payloadDoLado(db, vai, payload);
        if (!doLado)
            throw PlainError(QStringLiteral("O pedido não pôde ser montado para envio: o cliente ou a filial "
                                            "não tem código do Hadrel neste computador."));
        corpo = *doLado;
    }
    if (!guardarEmEnvio(db, snapshot, vai, mescla ? std::optional(mescla->conhecido) : std::nullopt,
                        mescla ? mescla->substituidos : ValorAlterado::Lista{},
                        mescla ? mescla->alteracoes : ValorAlterado::Lista{})) {
        contagem.complete = false;
        SyncRecusas::logPendente(nomeNoLog(visto), QStringLiteral("o pedido mudou enquanto era enviado"));
        return;
    }
    if (mescla && !mescla->substituidos.isEmpty())
        qInfo().noquote() << "[SYNC API]" << nomeNoLog(visto) << "enviado com a alteração do vendedor;"
                          << ValorAlterado::palavras(mescla->substituidos);
    enviarAtualizacao(api, alvo, corpo, copia);
    gravarAposAtualizar(api, db, snapshot, alvo, aguardaNoServidor(copia), vai, contagem, clock);
}

// The server holds a copy of the order (`alvo` its id there), read whole. What it leads to is
// SyncPedidosDesfecho's, as on every path that finds a copy: a change the copy lacks goes as an
// update; otherwise nothing is sent, and the order reads its state from the copy. Answers whether
// the order counts as sent in this run.
bool tratarCopia(DrevantApiService &api, DatabaseHelper &db, Snapshot &snapshot, const QJsonObject &record,
                 qint64 alvo, const QJsonObject &payload, SyncCount &contagem, const Clock &clock) {
    const Pedido visto = Pedido::fromMap(snapshot.row);
    // The entry shows the copy this computer last read, and the order has nothing to judge against
    // it: it already reads as the copy leaves it, and the copy is not read again.
    if (SyncPedidosCopia::emDia(visto, record)) {
        nomear(db, *visto.id, contagem, false);
        return false;
    }
    const QJsonObject copia = SyncPedidosCopia::inteira(api, record);
    const QList<PedidoItem> itens = itensDoSnapshot(snapshot);
    SyncPedidosRegistro::Consultas consultas(db);
    if (!SyncPedidosClientesDoErp::trazerDaCopia(db, api, consultas, copia, clock))
        contagem.complete = false;
    const SyncPedidosDesfecho::Desfecho desfecho =
        SyncPedidosDesfecho::decidir(db, consultas, visto, itens, copia, true, clock);
    if (desfecho.acao == SyncPedidosDesfecho::Desfecho::Acao::enviar) {
        atualizar(api, db, snapshot, alvo, payload, copia, desfecho.mescla, contagem, clock);
        return true;
    }
    const bool gravado = SyncPedidosDesfecho::gravar(db, visto, itens, desfecho);
    if (gravado || desfecho.acao == SyncPedidosDesfecho::Desfecho::Acao::nada)
        nomear(db, *visto.id, contagem, gravado);
    if (gravado && desfecho.pedido.tipoMotivo() == TipoMotivo::encerradoAntesDaAlteracao)
        qInfo().noquote() << "[SYNC API]" << nomeNoLog(desfecho.pedido) << "foi" << desfecho.pedido.status
                          << "no ERP antes de receber a alteração salva neste computador";
    return gravado && desfecho.novo;
}

bool criar(DrevantApiService &api, DatabaseHelper &db, Snapshot &snapshot, const QJsonObject &payload,
           SyncCount &contagem, const Clock &clock);

// After a "not found" answer to an update: the copy under the app code is the one to judge (and
// update, when it lacks the change), or the order is created.
bool fallbackNaoEncontrado(DrevantApiService &api, DatabaseHelper &db, Snapshot &snapshot,
                           const QString &codigo, const QJsonObject &payload, SyncCount &contagem,
                           const Clock &clock) {
    const auto record = buscarPorCodigo(api, codigo, true);
    if (const auto id = record ? idInteiro(*record) : std::nullopt)
        return tratarCopia(api, db, snapshot, *record, *id, payload, contagem, clock);
    return criar(api, db, snapshot, payload, contagem, clock);
}

// A create the server answered as a duplicate of the order's code: the server holds the order,
// whose copy the look-up did not bring. It waits for the ERP as such an order does: one that
// waited already keeps its reason, one the ERP numbered is told by its number, any other has the
// words every such wait has. Answers whether this is news (the order counts as sent).
bool gravarRetidoSemCopia(DatabaseHelper &db, const Snapshot &snapshot, SyncCount &contagem,
                          const Clock &clock) {
    const bool jaAguardava = snapshot.pedido.status == QStringLiteral("enviado") &&
                             snapshot.pedido.tipoMotivo() == TipoMotivo::aguardaErp;
    Pedido resultado = Pedido::fromMap(snapshot.row);
    resultado.status = QStringLiteral("enviado");
    resultado.sincronizado = false;
    const QString erpCodigo = resultado.codPedVendaHadrel.value_or(QString()).trimmed();
    if (!jaAguardava)
        resultado.comMotivo(
            erpCodigo.isEmpty()
                ? SyncPedidosDesfecho::motivoRetida(std::nullopt, std::nullopt, std::nullopt)
                : QStringLiteral("Pedido %1 no ERP, já recebido pelo servidor.").arg(erpCodigo),
            TipoMotivo::aguardaErp);
    resultado.ultimaSincronizacao = clock.now();
    resultado.alteradoViaErp = false;
    if (!gravarResultado(db, snapshot, resultado))
        return false;
    nomear(db, *snapshot.pedido.id, contagem);
    return !jaAguardava;
}

// POST "pedidos" and the result read back. Answers whether the order counts as sent: always,
// unless the server held it already (a refused duplicate of its code) and nothing was sent.
bool criar(DrevantApiService &api, DatabaseHelper &db, Snapshot &snapshot, const QJsonObject &payload,
           SyncCount &contagem, const Clock &clock) {
    const Pedido pedido = snapshot.pedido;
    // What goes is kept before the request: a copy found after a lost answer shows this computer's
    // own values.
    SyncPedidosRegistro::Consultas consultas(db);
    const PedidoEnviado vai = SyncPedidosLado::doPedido(consultas, Pedido::fromMap(snapshot.row),
                                                        itensDoSnapshot(snapshot), std::nullopt);
    if (!guardarEmEnvio(db, snapshot, vai, std::nullopt, {}, {})) {
        contagem.complete = false;
        SyncRecusas::logPendente(nomeNoLog(pedido), QStringLiteral("o pedido mudou enquanto era enviado"));
        return false;
    }
    std::exception_ptr fimDaSessao;
    try {
        const QJsonObject answer = api.post(kPedidos, payload);
        exigirAceite(answer, RegistroRecusado::prefixoFalhaCriar());

        // What the server told of its copy: its number in the answer's record, and the copy read
        // back whole, which decides the rest. When the read-back fails, the answer's record tells
        // only what a copy held for the ERP waits for; an answer without a record tells nothing,
        // and the order keeps its state and reason until a run finds its copy.
        const QJsonValue dataValue = answer.value(QStringLiteral("data"));
        const std::optional<QJsonObject> data =
            dataValue.isObject() ? std::optional(dataValue.toObject()) : std::nullopt;
        const std::optional<qint64> servidorId =
            data ? Api::_parseIntApi(data->value(QStringLiteral("id"))) : std::nullopt;
        std::optional<QJsonObject> copia = servidorId ? std::nullopt : data;
        if (servidorId) {
            try {
                copia = dataObjeto(api.get(caminhoPedido(*servidorId)));
            } catch (const std::exception &e) {
                // The order is on the server; only its confirmation is unknown. A session that
                // ended here ends the run once the order is stored as sent.
                if (dynamic_cast<const DrevantReauthRequiredException *>(&e))
                    fimDaSessao = std::current_exception();
                qWarning("pedido %lld: leitura após criar falhou: %s",
                         static_cast<long long>(pedido.id.value_or(0)), qUtf8Printable(LogText::failure(e)));
                if (aguardaNoServidor(*data))
                    copia = data;
            }
        }
        Pedido enviado = Pedido::fromMap(snapshot.row);
        if (data) {
            enviado.status = QStringLiteral("enviado");
            enviado.sincronizado = false;
            enviado.semMotivo();
            if (const auto erpId = Api::_apiIdPedVendaHadrel(*data))
                enviado.idPedVendaHadrel = erpId;
            if (const auto erpCodigo = Api::_apiCodPedVendaHadrel(*data))
                enviado.codPedVendaHadrel = erpCodigo;
        }
        enviado.servidorUpdatedAt.reset();
        gravarAceito(db, snapshot, enviado, vai, copia, contagem, clock);
        if (fimDaSessao)
            std::rethrow_exception(fimDaSessao);
        return true;
    } catch (const std::exception &e) {
        DrevantReauthRequiredException::rethrowIfReauth(e);
        // A refused duplicate of the app code: the server holds the order already, and its copy
        // is taken, or updated with the order (tratarCopia); anything else (the look-up failing
        // included) is the refusal.
        const std::exception_ptr recusa = std::current_exception();
        const QString codigoApp = payload.value(QStringLiteral("idPedidoApp")).toString().trimmed();
        if (!duplicidadeCodigoApp(textoFalha(e)) || codigoApp.isEmpty())
            std::rethrow_exception(recusa);
        // The server holds the order, but its copy cannot be found to be judged or taken: the order
        // waits for the ERP as one the server holds, and the next run looks again (the upload is
        // incomplete). The server's own database words are no reason to show.
        std::optional<QJsonObject> record;
        try {
            record = buscarPorCodigo(api, codigoApp);
        } catch (const std::exception &busca) {
            DrevantReauthRequiredException::rethrowIfReauth(busca);
            qWarning().noquote() << "[SYNC API]" << nomeNoLog(pedido)
                                 << "já está no servidor; a busca da cópia falhou:"
                                 << LogText::failure(busca);
        }
        if (!record || !mesmoCodigo(*record, codigoApp) || !idInteiro(*record)) {
            contagem.complete = false;
            return gravarRetidoSemCopia(db, snapshot, contagem, clock);
        }
        return tratarCopia(api, db, snapshot, *record, *idInteiro(*record), payload, contagem, clock);
    }
}

} // namespace

void SyncPedidosEnviarApi::_criarPedidoNaApi(DrevantApiService &api, DatabaseHelper &db, const Pedido &pedido,
                                             const QJsonObject &payload, const Clock &clock) {
    SyncCount contagem;
    Snapshot snapshot = tirarSnapshot(db, pedido);
    criar(api, db, snapshot, payload, contagem, clock);
}

void SyncPedidosEnviarApi::enviarPedidoPronto(DatabaseHelper &db, DrevantApiService &api,
                                              const Pedido &pedido, const QString &codigo,
                                              const QJsonObject &payload, std::optional<qint64> idPessoa,
                                              int &enviados, const Clock &clock) {
    Snapshot snapshot;
    try {
        snapshot = tirarSnapshot(db, pedido);
    } catch (const std::exception &e) {
        SyncPedidosUtils::registrarErroSincronizacao(db, pedido, textoFalha(e), {}, clock);
        return;
    }
    SyncCount contagem;
    enviarComSnapshot(db, api, snapshot, codigo, payload, idPessoa, contagem, clock);
    enviados += contagem.count;
}

namespace pedidosenviar {

void enviarComSnapshot(DatabaseHelper &db, DrevantApiService &api, const Snapshot &inicial,
                       const QString &codigo, const QJsonObject &payload, std::optional<qint64> idPessoa,
                       SyncCount &contagem, const Clock &clock) {
    // The order as it goes: what is kept before a request moves it, and a failure is recorded
    // against it.
    Snapshot snapshot = inicial;
    const Pedido &pedido = inicial.pedido;
    try {
        if (!pedido.idPedVendaHadrel) {
            // A copy of the working seller found under the code is the order's own: judged
            // (tratarCopia), never created again.
            const auto record = buscarPorCodigo(api, codigo);
            if (record && mesmoCodigo(*record, codigo) && idPessoa &&
                Api::_apiIdVendedor(*record) == idPessoa && idInteiro(*record))
                contagem.count +=
                    tratarCopia(api, db, snapshot, *record, *idInteiro(*record), payload, contagem, clock);
            else
                contagem.count += criar(api, db, snapshot, payload, contagem, clock);
            return;
        }

        std::optional<QJsonObject> record = Api::_buscarPedidoApiPorCodigo(api, codigo);
        if (!record)
            record = lerPedido(api, *pedido.idPedVendaHadrel);
        if (!record) {
            contagem.count += criar(api, db, snapshot, payload, contagem, clock);
            return;
        }
        const qint64 alvo = idInteiro(*record).value_or(*pedido.idPedVendaHadrel);
        contagem.count += tratarCopia(api, db, snapshot, *record, alvo, payload, contagem, clock);
    } catch (const std::exception &e) {
        DrevantReauthRequiredException::rethrowIfReauth(e);
        // Of an order with an ERP id whose change went as an update: gone where it was looked
        // for; looked up by its code.
        if (pedido.idPedVendaHadrel && !dynamic_cast<const AlteracaoRecusada *>(&e) && naoEncontrado(e)) {
            try {
                contagem.count += fallbackNaoEncontrado(api, db, snapshot, codigo, payload, contagem, clock);
            } catch (const std::exception &fallback) {
                DrevantReauthRequiredException::rethrowIfReauth(fallback);
                registrarFalha(db, snapshot, fallback, contagem, clock);
            }
            return;
        }
        registrarFalha(db, snapshot, e, contagem, clock);
    }
}

} // namespace pedidosenviar
