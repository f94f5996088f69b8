/*
 * Loads the order list of one seller, store and period, with its search, status filter and
 * counters, and carries out the actions on listed orders. carregar takes the period's orders from
 * CachePeriodo, matches the search in memory with TermoBusca and returns a Carga of positions into
 * the shared period list. The cache holds one period at one database version; its mutex guards
 * that state and is taken before the connection's. Search texts may be read ahead on a pool
 * thread, and a load that searches waits for that read. Actions that change a stored order check
 * it and write in one transaction.
 */
#include "modules/order/PedidoLista.h"

#include "database/DatabaseHelper.h"
#include "models/PedidoItem.h"
#include "models/RegistroRecusado.h"
#include "modules/order/OrderFormController.h"
#include "modules/order/PedidoAcaoDoVendedor.h"
#include "modules/order/PedidoEnviado.h"
#include "shared/errors/PlainError.h"

#include <QByteArrayMatcher>
#include <QCoreApplication>
#include <QDebug>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QVarLengthArray>

#include <algorithm>
#include <future>

namespace PedidoLista {

namespace {

// These are free functions with no class to supply a translation context, so it is named here.
QString tr(const char *text) {
    return QCoreApplication::translate("PedidoLista", text);
}

} // namespace

// A reason without a type counts as a send error; one whose type is listed in tiposSemErroDeEnvio
// does not, even though its text is filled.
bool temErroEnvio(const Pedido &pedido) {
    return pedido.erroEnvio && !pedido.erroEnvio->isEmpty() &&
           !(pedido.erroTipo && RegistroRecusado::tiposSemErroDeEnvio().contains(*pedido.erroTipo));
}

// True for any of three causes: an order closed before the change arrived, with a reason text,
// changes made by the ERP, or an office notice. Texts of blanks only do not count for the last
// two.
bool temAviso(const Pedido &pedido) {
    const auto tem = [](const std::optional<QString> &texto) { return texto && !texto->trimmed().isEmpty(); };
    return (pedido.erroEnvio && !pedido.erroEnvio->isEmpty() &&
            pedido.erroTipo == TipoMotivo::encerradoAntesDaAlteracao) ||
           tem(pedido.alteracoesErp) || tem(pedido.avisoEscritorio);
}

QString statusNaLista(const Pedido &pedido) {
    return pedido.aguardaEstadoErp() ? QStringLiteral("enviado") : pedido.status;
}

bool temErroSincronizacao(const QString &status, bool erroEnvio) {
    return erroEnvio || status == QLatin1String("erro_sync");
}

// i counts the rows shown, not the period's orders: posicoes turns it into an index of the period
// list. The status is in turn an index into the list's table of status texts.
PedidoListaLinha Carga::linha(qsizetype i) const {
    const PedidosListaPeriodo::Resumo &r = periodo->pedidos.at(posicoes.at(i));
    return {r.id, periodo->status.at(r.status), r.erroEnvio};
}

QList<qint64> Carga::ids() const {
    QList<qint64> ids;
    ids.reserve(posicoes.size());
    for (const qint32 p : posicoes)
        ids.append(periodo->pedidos.at(p).id);
    return ids;
}

// ---- Search

namespace {

// The next character of UTF-8 text as SQLite reads it for LIKE: a lead byte takes every
// continuation byte after it, and what is no character is U+FFFD.
char32_t lerCaractere(const uchar *&z, const uchar *fim) {
    char32_t c = *z++;
    // ASCII is returned as it is, and so is a continuation byte with no lead byte before it.
    if (c < 0xC0)
        return c;
    // Keeps the payload bits of the lead byte, fewer as the announced sequence grows longer; 0xFE
    // and 0xFF carry none.
    c = c < 0xE0   ? c & 0x1F
        : c < 0xF0 ? c & 0x0F
        : c < 0xF8 ? c & 0x07
        : c < 0xFC ? c & 0x03
        : c < 0xFE ? c & 0x01
                   : 0;
    // Each continuation byte adds six bits, however many the lead byte announced. For C3 A7 the
    // lead leaves 3, and 3 * 64 + 39 = 231, which is U+00E7 (ç).
    while (z < fim && (*z & 0xC0) == 0x80)
        c = (c << 6) + (*z++ & 0x3F);
    // Overlong forms, surrogates and the code points ending in FFFE or FFFF are replaced. C1 81,
    // for example, decodes to 65, which is below 0x80, so it does not pass for an 'A'.
    if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE)
        return 0xFFFD;
    return c;
}

// The background reads of the search texts have threads of their own: a load waits for them,
// and loads run on the global pool, which they could fill.
Q_GLOBAL_STATIC(QThreadPool, leiturasDaBusca)

char32_t dobrar(char32_t c) {
    // Folds only the ASCII letters, as LIKE does by default in SQLite: 'A' equals 'a', but 'Ç' and
    // 'ç' stay different.
    return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
}

} // namespace

TermoBusca::TermoBusca(const QString &limpo) {
    for (const char32_t c : limpo.toUcs4()) {
        termo_.append(dobrar(c));
        // One character that is '_' or not ASCII turns the byte search off for the whole term. '_'
        // stands for one character, which may take several bytes, and ascii_ keeps only the low
        // byte of a wider character, so it is usable only while bytes_ holds.
        bytes_ = bytes_ && c < 0x80 && c != U'_';
        ascii_.append(char(dobrar(c)));
    }
}

bool TermoBusca::encontraEm(QByteArrayView campo) const {
    if (termo_.isEmpty())
        return true;
    // The field is compared here without folding, so its ASCII letters must already be lower case;
    // the slower path below folds them itself.
    if (bytes_)
        return campo.indexOf(ascii_) >= 0;
    QVarLengthArray<char32_t, 64> texto;
    const auto *z = reinterpret_cast<const uchar *>(campo.data());
    const uchar *fim = z + campo.size();
    // Decoded to whole characters first, so that '_' consumes one character and not one byte:
    // "jo_o" finds "joão", where the ã takes two bytes.
    while (z < fim)
        texto.append(dobrar(lerCaractere(z, fim)));
    const qsizetype m = termo_.size();
    // Tries the term at each start where it still fits; a term longer than the text gets no round
    // at all.
    for (qsizetype i = 0; i + m <= texto.size(); ++i) {
        qsizetype j = 0;
        while (j < m && (termo_[j] == U'_' || termo_[j] == texto[i + j]))
            ++j;
        if (j == m)
            return true;
    }
    return false;
}

// Sets one flag per entry, true when any of its fields contains the term. The entries lie one
// after another in a single buffer, inicio must be in ascending order, and each field ends in a
// NUL.
void TermoBusca::marcar(const TextosBusca &textos, QList<bool> &encontradas) const {
    encontradas.fill(false, textos.entradas());
    if (termo_.isEmpty()) {
        // An empty term finds the entries that hold at least one field; an entry of zero bytes
        // stays unmarked.
        for (qsizetype i = 0; i < textos.entradas(); ++i)
            encontradas[i] = textos.fim(i) > textos.inicio.at(i);
        return;
    }
    if (bytes_) {
        // One pass over every text; a NUL never matches, so no match spans two fields.
        const QByteArrayMatcher matcher(ascii_);
        qsizetype pos = 0;
        while ((pos = matcher.indexIn(textos.textos, pos)) >= 0) {
            // The entry of a hit is the last one starting at or before it. With starts 0, 5, 5 and
            // 9, a hit at 6 gives upper_bound index 3 and so entry 2, passing over the empty entry
            // 1.
            const qsizetype i = std::upper_bound(textos.inicio.cbegin(), textos.inicio.cend(), pos) -
                                textos.inicio.cbegin() - 1;
            encontradas[i] = true;
            // One hit settles the entry, so the search resumes at its end.
            pos = textos.fim(i);
        }
        return;
    }
    for (qsizetype i = 0; i < textos.entradas(); ++i) {
        const QByteArrayView entrada(textos.textos.constData() + textos.inicio.at(i),
                                     textos.fim(i) - textos.inicio.at(i));
        for (qsizetype campo = 0; campo < entrada.size() && !encontradas[i];) {
            // Fields are compared one at a time so that '_' cannot match across a boundary. The
            // terminating NUL must be present, since the step to the next field is taken from its
            // position.
            const qsizetype nul = entrada.indexOf('\0', campo);
            encontradas[i] = encontraEm(entrada.sliced(campo, nul - campo));
            campo = nul + 1;
        }
    }
}

// ---- Loading

bool CachePeriodo::guarda(const PedidosComFiltrosArgs &periodo, const DbDataVersion &versao) const {
    // The search filter is not compared: what is cached is the whole period, and the search runs
    // over it afterwards.
    return leitura_.pedidos && versao_ == versao && periodo_.idVendedor == periodo.idVendedor &&
           periodo_.idLoja == periodo.idLoja && periodo_.dataInicio == periodo.dataInicio &&
           periodo_.dataFim == periodo.dataFim;
}

std::shared_ptr<const CachePeriodo::Busca>
CachePeriodo::montarBusca(PedidosListaBusca pedidos, std::shared_ptr<const ClientesListaBusca> clientes) {
    // Joins each order to its client once, by position, so a search can mark the clients and then
    // look up an order's mark by index. clientes must not be null.
    auto busca = std::make_shared<Busca>(Busca{std::move(pedidos), std::move(clientes), {}});
    const QList<qint64> &ids = busca->clientes->ids;
    busca->clienteDe.reserve(busca->pedidos.ids.size());
    for (qsizetype i = 0; i < busca->pedidos.ids.size(); ++i) {
        const qint64 id = busca->pedidos.idCliente.at(i);
        // The binary search requires the client ids in ascending order. An order without a client,
        // or whose client is not in the list, gets -1 and can be found only by its codes.
        const auto it = std::lower_bound(ids.cbegin(), ids.cend(), id);
        const bool existe = busca->pedidos.temCliente.at(i) && it != ids.cend() && *it == id;
        busca->clienteDe.append(existe ? qint32(it - ids.cbegin()) : -1);
    }
    return busca;
}

CachePeriodo::Leitura CachePeriodo::ler(DatabaseHelper &db, const PedidosComFiltrosArgs &periodo,
                                        bool comBusca) {
    // Held for the whole call except while waiting. prepararBusca takes the two mutexes in this
    // same order; reversing it in either place could deadlock.
    std::unique_lock lock(mutex_);
    const std::shared_ptr<Database> conexao = db.database();
    // Goes round again only after waiting for the background read. That read clears preparando_
    // even when it fails, so the next round either finds its result or reads the texts here.
    for (;;) {
        {
            // No write comes between the version and the reads: all the lists agree.
            std::lock_guard escrita(conexao->mutex());
            const DbDataVersion versao = conexao->dataVersion();
            // The clients do not depend on the period, so they survive a change of period and are
            // dropped only when the database version changes.
            if (!(versao_ == versao))
                clientes_.reset();
            if (!guarda(periodo, versao)) {
                // Replaces the list and empties the search part together, because the search part
                // is addressed by position in that list.
                leitura_ = {std::make_shared<const PedidosListaPeriodo>(db.getPedidosListaPeriodo(periodo)),
                            {}};
                periodo_ = periodo;
                versao_ = versao;
                // What the search compares is read next, in the background on connections of its
                // own, while the list is drawn.
                const std::shared_ptr<CachePeriodo> self = weak_from_this().lock();
                // self is null for a cache not owned by a shared_ptr, such as the local one in
                // carregar, which therefore never starts a background read. A database without a
                // path cannot be opened a second time, and a load that searches reads the texts
                // itself below.
                if (self && !comBusca && !preparando_ && !conexao->path().isEmpty()) {
                    // Set under mutex_ before the task starts, so other loads wait for it and no
                    // second one is started. The captured self keeps the cache alive until the
                    // task ends.
                    preparando_ = true;
                    leiturasDaBusca()->start([self, conexao, periodo, versao, c = clientes_] {
                        self->prepararBusca(conexao, periodo, versao, c);
                    });
                }
            }
            // Still under the connection's lock, so the texts belong to the same version as the
            // list. While a background read is running this is skipped and the call waits.
            if (comBusca && !leitura_.busca && !preparando_) {
                if (!clientes_)
                    clientes_ = std::make_shared<const ClientesListaBusca>(db.getClientesListaBusca());
                leitura_.busca = montarBusca(db.getPedidosListaBusca(periodo), clientes_);
            }
            if (!comBusca || leitura_.busca)
                return leitura_;
        }
        // The search's texts of some period are being read in the background: wait for them
        // rather than read them twice, then look again.
        preparada_.wait(lock, [this] { return !preparando_; });
    }
}

// Reads without holding mutex_, so loads that do not search go on meanwhile; the lock is taken
// only to hand over the result.
void CachePeriodo::prepararBusca(const std::shared_ptr<Database> &conexao,
                                 const PedidosComFiltrosArgs &periodo, const DbDataVersion &versao,
                                 std::shared_ptr<const ClientesListaBusca> clientes) {
    std::shared_ptr<const Busca> busca;
    try {
        // The clients and the orders at once, each on a connection of its own.
        std::future<std::shared_ptr<const ClientesListaBusca>> lendoClientes;
        // Skipped when the caller passed clients already read at this version. The lambda may
        // refer to conexao because a future from std::async waits for its thread on destruction,
        // even if the read of the orders throws first.
        if (!clientes)
            lendoClientes = std::async(std::launch::async, [&conexao] {
                return std::make_shared<const ClientesListaBusca>(
                    DatabasePedidos::getClientesListaBusca(*Database::openReadOnly(conexao->path())));
            });
        PedidosListaBusca pedidos =
            DatabasePedidos::getPedidosListaBusca(*Database::openReadOnly(conexao->path()), periodo);
        // get rethrows a failure of the other thread here, so either read failing leaves busca
        // null.
        if (lendoClientes.valid())
            clientes = lendoClientes.get();
        busca = montarBusca(std::move(pedidos), clientes);
    } catch (const std::exception &e) {
        // Nothing lost: the first search reads them itself.
        qDebug().noquote() << "[PEDIDOS] leitura antecipada da busca:" << e.what();
    }
    std::lock_guard lock(mutex_);
    // Cleared whatever the outcome, before the checks that may reject the result or throw;
    // otherwise a waiting search would never wake to read for itself.
    preparando_ = false;
    try {
        // Kept only when what was read is what this connection sees: nothing written here or
        // committed elsewhere since the version was taken, and the same orders in the same order.
        std::lock_guard escrita(conexao->mutex());
        const PedidosListaPeriodo *pedidos = leitura_.pedidos.get();
        if (busca && !leitura_.busca && conexao->isOpen() && guarda(periodo, versao) &&
            conexao->dataVersion() == versao && busca->pedidos.ids.size() == pedidos->pedidos.size()) {
            bool iguais = true;
            // clienteDe and the codes are looked up by position in the period list, so the ids are
            // compared index by index; the equal sizes checked above keep at(i) in range.
            for (qsizetype i = 0; iguais && i < pedidos->pedidos.size(); ++i)
                iguais = busca->pedidos.ids.at(i) == pedidos->pedidos.at(i).id;
            if (iguais) {
                leitura_.busca = busca;
                clientes_ = busca->clientes;
            }
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << "[PEDIDOS] leitura antecipada da busca:" << e.what();
    }
    // Also reached after a failure or a rejected result. Waiters continue once mutex_ is released
    // at the end of this function.
    preparada_.notify_all();
}

// The counters and the total cover the period and the search but not the status filter, which
// decides only which positions are shown.
Carga carregar(DatabaseHelper &db, qint64 idVendedor, qint64 idLoja, const Filtros &filtros,
               CachePeriodo *cache) {
    const PedidosComFiltrosArgs periodo{idVendedor, idLoja, filtros.dataInicial, filtros.dataFinal};
    const QString busca = filtros.busca.trimmed();
    CachePeriodo local;
    // Without a cache a temporary one serves this call. The reading holds shared pointers, so the
    // returned Carga outlives it.
    const CachePeriodo::Leitura lidos = (cache ? cache : &local)->ler(db, periodo, !busca.isEmpty());
    const PedidosListaPeriodo &pedidos = *lidos.pedidos;

    // What each status read counts as, and whether the status filter shows it.
    enum Contador : quint8 { Rascunho, Finalizado, Enviado, Sincronizado, Fechado, Cancelado, Outro };
    // Must keep the order of Contador, since the index found here is used as the counter.
    static const QString kContadores[] = {QStringLiteral("rascunho"), QStringLiteral("finalizado"),
                                          QStringLiteral("enviado"),  QStringLiteral("sincronizado"),
                                          QStringLiteral("fechado"),  QStringLiteral("cancelado")};
    QList<quint8> contador;
    QList<bool> erroSync;
    QList<bool> mostra;
    // Worked out once per distinct status, then looked up by index for each order. A status
    // outside the six, such as erro_sync, falls under Outro, which no counter reports although its
    // orders still add to the total.
    for (const QString &status : pedidos.status) {
        quint8 k = Outro;
        for (quint8 i = 0; i < Outro; ++i)
            if (status == kContadores[i])
                k = i;
        contador.append(k);
        erroSync.append(temErroSincronizacao(status, false));
        mostra.append(!filtros.status || *filtros.status == status);
    }
    const bool filtroErroSync = filtros.status == kFiltroErroSincronizacao;

    // The search: the order's client, or its own or ERP code.
    QList<bool> clienteAchado;
    QList<bool> codigoAchado;
    if (!busca.isEmpty()) {
        const TermoBusca termo(DatabasePedidos::limparFiltroBusca(busca));
        termo.marcar(lidos.busca->clientes->textos, clienteAchado);
        termo.marcar(lidos.busca->pedidos.codigos, codigoAchado);
    }
    // May be called only with a search text: without one the two mark lists are empty and
    // lidos.busca may be null.
    const auto encontrado = [&](qint32 i) {
        const qint32 cliente = lidos.busca->clienteDe.at(i);
        return (cliente >= 0 && clienteAchado.at(cliente)) || codigoAchado.at(i);
    };

    Carga carga;
    carga.periodo = lidos.pedidos;
    qint64 porContador[Outro + 1] = {};
    Contadores &c = carga.contadores;
    for (qint32 i = 0; i < pedidos.pedidos.size(); ++i) {
        if (!busca.isEmpty() && !encontrado(i))
            continue;
        const PedidosListaPeriodo::Resumo &r = pedidos.pedidos.at(i);
        const quint8 k = contador.at(r.status);
        ++porContador[k];
        // An order with a send error counts here and also under its own status, so the counters
        // can add up to more than the number of orders.
        const bool comErroSync = r.erroEnvio || erroSync.at(r.status);
        if (comErroSync)
            ++c.erroSincronizacao;
        // Cancelled orders are counted, but their value stays out of the total.
        if (k != Cancelado)
            c.total += r.valorTotal;
        if (filtroErroSync ? comErroSync : mostra.at(r.status))
            carga.posicoes.append(i);
    }
    c.rascunho = porContador[Rascunho];
    c.finalizado = porContador[Finalizado];
    c.enviado = porContador[Enviado];
    c.sincronizado = porContador[Sincronizado];
    c.fechado = porContador[Fechado];
    c.cancelado = porContador[Cancelado];
    return carga;
}

namespace {

// Trims the search as carregar does; blanks alone become no filter.
PedidosComFiltrosArgs argumentos(qint64 idVendedor, qint64 idLoja, const Filtros &filtros) {
    const QString busca = filtros.busca.trimmed();
    return {.idVendedor = idVendedor,
            .idLoja = idLoja,
            .dataInicio = filtros.dataInicial,
            .dataFim = filtros.dataFinal,
            .filtro = busca.isEmpty() ? std::nullopt : std::optional<QString>(busca)};
}

// The status filter as a condition on the rows.
QList<PedidoStatusCondicao> condicoes(const Filtros &filtros) {
    if (!filtros.status)
        return {};
    if (*filtros.status == kFiltroErroSincronizacao)
        return {{QStringLiteral("erro_sync"), true}};
    return {{*filtros.status, false}};
}

} // namespace

QList<qint64> rascunhosMostrados(DatabaseHelper &db, qint64 idVendedor, qint64 idLoja,
                                 const Filtros &filtros) {
    // The draft condition is added to that of the status filter, and the query receives both.
    QList<PedidoStatusCondicao> c = condicoes(filtros);
    c.append({QStringLiteral("rascunho"), false});
    QList<qint64> ids;
    for (const PedidoListaLinha &l :
         db.getPedidosListaPagina({.filtros = argumentos(idVendedor, idLoja, filtros), .condicoes = c}))
        ids.append(l.id);
    return ids;
}

QStringList entradasMenu(const QString &status, const std::optional<qint64> &idPedVendaHadrel,
                         bool aguardaEstadoErp) {
    // A draft can be finalised and deleted, a finalised order only finalised again. An "enviado"
    // order with an ERP id gets refinalizar and cancelar, unless it awaits the ERP's state.
    QStringList chaves{QStringLiteral("editar"), QStringLiteral("duplicar")};
    if (status == QLatin1String("rascunho") || status == QLatin1String("finalizado"))
        chaves << QStringLiteral("finalizar");
    if (status == QLatin1String("rascunho"))
        chaves << QStringLiteral("excluir");
    // An order waiting for the ERP's state is only looked at until it comes: re-finalising would
    // send again the change the seller dismissed.
    if ((status == QLatin1String("enviado") || status == QLatin1String("sincronizado")) && idPedVendaHadrel &&
        !aguardaEstadoErp)
        chaves << QStringLiteral("refinalizar") << QStringLiteral("cancelar");
    chaves << QString() << QStringLiteral("salvar_pdf") << QStringLiteral("imprimir")
           << QStringLiteral("compartilhar") << QStringLiteral("email");
    return chaves;
}

void escreverStatus(DatabaseHelper &db, const Pedido &pedido, const QString &status) {
    if (!pedido.id)
        throw PlainError(tr("Pedido sem ID"));
    using A = PedidoAcaoDoVendedor::Acao;
    // Every status other than "cancelado" is checked as a finalisation.
    const A acao = status == QLatin1String("cancelado") ? A::cancelar : A::finalizar;
    db.database()->transaction([&] {
        // Checks the order as stored now, not the caller's copy, of which only the id is used.
        // Sharing a transaction with the write keeps the order from changing between the two.
        PedidoAcaoDoVendedor::armazenadoParaEscrever(db, *pedido.id, acao);
        db.marcarStatusPedido(*pedido.id, status);
    });
}

void excluir(DatabaseHelper &db, const Pedido &pedido) {
    if (!pedido.id)
        throw PlainError(tr("Pedido sem ID"));
    db.database()->transaction([&] {
        // The check must precede the deletion, as there is no stored order left to check
        // afterwards.
        PedidoAcaoDoVendedor::armazenadoParaEscrever(db, *pedido.id, PedidoAcaoDoVendedor::Acao::excluir);
        db.deletePedido(*pedido.id);
    });
}

void refinalizar(DatabaseHelper &db, const Pedido &pedido) {
    if (!pedido.id)
        throw PlainError(tr("Pedido sem ID"));
    const qint64 id = *pedido.id;
    // An order an earlier version sent gets its record of what was sent from the order as it stands
    // now, at rest: the next run tells the office's edits since from the seller's (none).
    db.database()->transaction([&] {
        const Pedido armazenado =
            PedidoAcaoDoVendedor::armazenadoParaEscrever(db, id, PedidoAcaoDoVendedor::Acao::refinalizar);
        // The record is built from the stored order and its stored items, because the pedido
        // passed in may be older than both.
        db.refinalizarPedido(id, PedidoEnviado::deVersaoAnterior(armazenado, db.getPedidoItensByPedido(id)));
    });
}

qint64 duplicar(DatabaseHelper &db, const Pedido &pedido, const QDateTime &agora, QRandomGenerator *random) {
    if (!pedido.id)
        throw PlainError(tr("Pedido sem ID"));
    const QList<PedidoItem> itens = db.getPedidoItensByPedido(*pedido.id);
    const std::optional<Vendedor> vendedor = db.getVendedor(pedido.idVendedor);
    // The code is generated from the seller's person id, or from the seller id when the seller is
    // not found or has none.
    const qint64 numero = vendedor && vendedor->idPessoa ? *vendedor->idPessoa : pedido.idVendedor;

    // Starts as a full copy, so whatever ties the original to the server has to be cleared below.
    // A field of that kind added to Pedido needs its reset here too, or the copy would carry the
    // original's state.
    Pedido copia = pedido;
    copia.id.reset();
    copia.codigo = random ? Pedido::gerarCodigo(numero, agora, *random) : Pedido::gerarCodigo(numero, agora);
    copia.dataPedido = agora;
    copia.observacoes = pedido.observacoes ? tr("Cópia de: ") + *pedido.observacoes : tr("Pedido duplicado");
    copia.status = QStringLiteral("rascunho");
    copia.dataCriacao = agora;
    copia.sincronizado = false;
    copia.alteradoViaErp = false;
    copia.alteradoAposEnvio = false; // a new order: nothing of it was ever sent
    copia.conteudoEnviado.reset();
    copia.avisoEscritorio.reset();
    copia.conteudoEmEnvio.reset();
    copia.alteracoesErp.reset();
    copia.semTabelaPreco = false;
    copia.ultimaSincronizacao.reset();
    copia.idPedVendaHadrel.reset();
    copia.codPedVendaHadrel.reset();
    copia.semMotivo();
    copia.clienteSnapshot.reset();
    copia.servidorUpdatedAt.reset();

    // The order goes in first because its items need the new id; a failing item undoes the order
    // as well.
    return db.database()->transaction([&] {
        const qint64 idCopia = db.insertPedido(copia);
        for (PedidoItem item : itens) {
            item.id.reset();
            item.idPedido = idCopia;
            item.valorFrete.reset();
            item.valorSeguro.reset();
            item.valorOutrasDespesas.reset();
            db.insertPedidoItem(item);
        }
        return idCopia;
    });
}

// Reports only the counts above zero, one per line: 3 finalised, 0 ignored and 1 error give two
// lines, and all zeros give an empty text.
QString ResultadoFinalizarTodos::mensagem() const {
    QStringList partes;
    if (sucesso > 0)
        partes << QString::number(sucesso) + tr(" pedido(s) finalizado(s) com sucesso!");
    if (ignorados > 0)
        partes << QString::number(ignorados) + tr(" pedido(s) ignorado(s) por não terem itens.");
    if (erros > 0)
        partes << QString::number(erros) + tr(" erro(s) ao finalizar.");
    return partes.join(QLatin1Char('\n'));
}

// Each order is written in its own transaction, so a failure is counted and the rest go on. Orders
// that are no longer drafts enter none of the counts.
ResultadoFinalizarTodos finalizarTodos(DatabaseHelper &db, const QList<Pedido> &pedidos) {
    ResultadoFinalizarTodos r;
    for (const Pedido &p : pedidos) {
        if (!p.id) {
            ++r.erros;
            continue;
        }
        // Read when the user confirmed: a draft that a synchronisation sent since the list was
        // shown is no draft any more, and keeps its status.
        if (p.status != QLatin1String("rascunho"))
            continue;
        try {
            // An order without items remains a draft and is reported as ignored, not as an error.
            if (db.getPedidoItensByPedido(*p.id).isEmpty()) {
                ++r.ignorados;
                continue;
            }
            escreverStatus(db, p, QStringLiteral("finalizado"));
            ++r.sucesso;
        } catch (const std::exception &e) {
            qWarning().noquote() << "❌ [PEDIDOS] finalizar" << *p.id << ":" << e.what();
            ++r.erros;
        }
    }
    return r;
}

QList<Vendedor> vendedoresLocaisValidos(DatabaseHelper &db) {
    QList<Vendedor> validos;
    // Applies the order form's own test for who may sign an order and keeps the database's order;
    // the result is empty when nobody passes.
    for (const Vendedor &v : db.getAllVendedores())
        if (OrderFormController::vendedorPodeAssinarPedido(v))
            validos << v;
    return validos;
}

} // namespace PedidoLista
