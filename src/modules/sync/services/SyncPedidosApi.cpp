#include "modules/sync/services/SyncPedidosApi.h"

#include "database/DatabaseHelper.h"
#include "modules/order/FinancialPrecision.h"
#include "modules/order/PedidoClienteSnapshot.h"
#include "modules/sync/services/SyncPageLoop.h"
#include "modules/sync/services/SyncPedidosCopia.h"
#include "modules/sync/services/SyncPedidosEnviarApi.h"
#include "modules/sync/services/SyncPedidosUtils.h"
#include "services/DrevantApiService.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/PlainError.h"
#include "utils/LogText.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace {

using Api = SyncPedidosApi;
using Records = SyncPedidosEnviarApi;

constexpr int kPagina = 100;
constexpr int kLote = 50;
const QString kPedidos = QStringLiteral("pedidos");

std::optional<QString> ou(const std::optional<QString> &a, const std::optional<QString> &b) {
    return a ? a : b;
}

// Ends the download quietly with the count so far (no rate-limit mark in its text).
class ListaInvalida : public std::runtime_error {
public:
    ListaInvalida()
        : std::runtime_error("lista de pedidos com id que não é inteiro") {}
};

// Reads of the local data a mapping needs, each asked once per run: clients, sellers and
// products do not change while orders come down.
class Consultas {
public:
    explicit Consultas(DatabaseHelper &db)
        : db_(db) {}

    std::optional<Cliente> clientePorPessoa(qint64 idPessoa) {
        if (!clientes_.contains(idPessoa))
            clientes_.insert(idPessoa, db_.getClienteByIdPessoa(idPessoa));
        return clientes_.value(idPessoa);
    }
    std::optional<qint64> vendedorPorPessoa(qint64 idPessoa) {
        if (!vendedores_.contains(idPessoa)) {
            const auto v = db_.getVendedorByPessoa(idPessoa);
            vendedores_.insert(idPessoa, v ? v->id : std::nullopt);
        }
        return vendedores_.value(idPessoa);
    }
    // The ERP person id of a local seller: its id_pessoa, else its code read as an integer.
    std::optional<qint64> pessoaDoVendedor(qint64 idVendedor) {
        if (!pessoas_.contains(idVendedor)) {
            std::optional<qint64> pessoa;
            if (const auto v = db_.getVendedor(idVendedor)) {
                pessoa = v->idPessoa;
                if (!pessoa && v->codigo) {
                    bool ok = false;
                    const qint64 n = v->codigo->trimmed().toLongLong(&ok);
                    if (ok)
                        pessoa = n;
                }
            }
            pessoas_.insert(idVendedor, pessoa);
        }
        return pessoas_.value(idVendedor);
    }
    // The first store (in getAllLojas order) whose branch code is codFilial. The list is the
    // current company's stores, as the store download writes them.
    std::optional<qint64> lojaDaFilial(qint64 codFilial) {
        if (!lojas_) {
            lojas_.emplace();
            for (const Loja &loja : db_.getAllLojas())
                if (const auto cod = SyncPedidosUtils::codFilialFromLojaCodigo(loja.codigo); cod && loja.id)
                    lojas_->append({*cod, *loja.id});
        }
        for (const auto &[cod, id] : *lojas_)
            if (cod == codFilial)
                return id;
        return std::nullopt;
    }
    std::optional<qint64> produtoPorHadrel(qint64 idHadrel) {
        if (!produtos_.contains(idHadrel)) {
            const auto p = db_.getProdutoByIdHadrel(idHadrel);
            produtos_.insert(idHadrel, p ? p->id : std::nullopt);
        }
        return produtos_.value(idHadrel);
    }

private:
    DatabaseHelper &db_;
    QHash<qint64, std::optional<Cliente>> clientes_;
    QHash<qint64, std::optional<qint64>> vendedores_;
    QHash<qint64, std::optional<qint64>> pessoas_;
    std::optional<QList<std::pair<qint64, qint64>>> lojas_;
    QHash<qint64, std::optional<qint64>> produtos_;
};

Pedido mapearPedido(Consultas &consultas, const QJsonObject &r, const std::optional<Pedido> &local,
                    const Clock &clock) {
    const QDateTime agora = clock.now();
    Pedido p;
    p.tipo = Api::_stringValue(r, "tipo").value_or(QString()).toUpper() == QStringLiteral("BONIFICACAO")
                 ? TipoPedido::bonificacao
                 : TipoPedido::venda;

    QString status = Api::_stringValue(r, "status").value_or(QStringLiteral("rascunho")).toLower();
    const QString syncStatus =
        Api::_stringValue(r, "syncStatus", "sync_status").value_or(QString()).toLower();
    if (Api::_isCancelStatus(status))
        status = QStringLiteral("cancelado");
    else if (Api::_isClosedStatus(status))
        status = QStringLiteral("fechado");
    else if (syncStatus == QStringLiteral("synced") || status == QStringLiteral("synced"))
        status = QStringLiteral("sincronizado");
    p.status = status;

    const QJsonValue data = Records::_apiValue(r, {"dataPedido", "data_pedido"});
    p.dataPedido = Records::_parseDateTimeApi(data).value_or(agora);

    const auto pessoaCliente = Api::_intValue(r, "idCliente", "id_cliente");
    const std::optional<Cliente> cliente =
        pessoaCliente ? consultas.clientePorPessoa(*pessoaCliente) : std::nullopt;
    p.idCliente = cliente && cliente->id ? *cliente->id : 0;
    if (p.idCliente == 0 && local)
        p.idCliente = local->idCliente;

    p.codFilial = Api::_intValue(r, "codFilial", "cod_filial");
    std::optional<qint64> loja;
    if (p.codFilial)
        loja = consultas.lojaDaFilial(*p.codFilial);
    else if (local)
        p.codFilial = local->codFilial;
    p.idLoja = loja ? *loja : (local ? local->idLoja : 0);

    const auto pessoaVendedor = Api::_intValue(r, "idVendedor", "id_vendedor");
    const std::optional<qint64> vendedor =
        pessoaVendedor ? consultas.vendedorPorPessoa(*pessoaVendedor) : std::nullopt;
    p.idVendedor = vendedor ? *vendedor : (local ? local->idVendedor : 0);

    std::optional<QString> snapshot = cliente ? PedidoClienteSnapshot::fromCliente(*cliente) : std::nullopt;
    if (!snapshot && local)
        snapshot = local->clienteSnapshot;
    p.clienteSnapshot = snapshot;

    p.codigo = local ? local->codigo : Api::_stringValue(r, "idPedidoApp", "id_pedido_app");
    p.id = local ? local->id : std::nullopt;
    p.idTabelaPreco = Api::_intValue(r, "idTabelaPreco", "id_tabela_preco");
    if (local) {
        p.idRota = local->idRota;
        p.idForma = local->idForma;
        p.idCondicao = local->idCondicao;
    }

    const auto money = [&](const QString &key, const QString &key2 = {}) {
        return Api::_doubleValue(r, key, key2).value_or(0);
    };
    p.valorTotal = money("valorTotal", "valor_total");
    p.subtotal = money("subtotal");
    p.desconto = money("desconto");
    p.descontoPercentual = money("descontoPercentual", "desconto_percentual");
    p.acrescimo = money("acrescimo");
    p.acrescimoPercentual = money("acrescimoPercentual", "acrescimo_percentual");
    p.frete = money("frete");
    p.seguro = money("seguro");
    p.outrasDespesas = money("outrasDespesas", "outras_despesas");
    p.observacoes = Api::_stringValue(r, "observacoes", "observacao");

    p.dataCriacao = local ? local->dataCriacao : agora;
    p.ultimaSincronizacao = agora;
    p.sincronizado = true;
    p.idPedVendaHadrel = Api::_intValue(r, "idPedVendaHadrel", "id_ped_venda_hadrel");
    p.codPedVendaHadrel = Api::_stringValue(r, "codPedVendaHadrel", "cod_ped_venda_hadrel");
    p.idPessoaCliente = pessoaCliente ? pessoaCliente : (local ? local->idPessoaCliente : std::nullopt);
    p.semMotivo();
    p.servidorUpdatedAt = Api::_parseUpdatedAtIso(r, "updatedAt", "updated_at");
    p.alteradoViaErp = false;
    return p;
}

// An item value: a number, or none when missing, null or an empty text. Anything else fails
// the record.
std::optional<double> numeroItem(const QJsonObject &item, const QString &key) {
    const QJsonValue v = item.value(key);
    if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().trimmed().isEmpty()))
        return std::nullopt;
    if (!v.isDouble())
        throw PlainError(QStringLiteral("Item do pedido com \"%1\" que não é número.").arg(key));
    return v.toDouble();
}

PedidoItem mapearItem(Consultas &consultas, const QJsonObject &item, qint64 idPedido) {
    PedidoItem i;
    const std::optional<double> produto = numeroItem(item, "idProduto");
    if (produto && std::trunc(*produto) != *produto)
        throw PlainError(QStringLiteral("Item do pedido com \"idProduto\" que não é inteiro."));
    i.idProduto = produto ? static_cast<qint64>(*produto) : 0;
    if (const auto hadrel = Api::_intValue(item, "idProdutoHadrel", "id_produto_hadrel"))
        if (const auto local = consultas.produtoPorHadrel(*hadrel))
            i.idProduto = *local;
    i.quantidade = numeroItem(item, "quantidade").value_or(0);
    i.precoUnitario = FinancialPrecision::roundTo(numeroItem(item, "precoUnitario").value_or(0));
    if (const auto negociado = numeroItem(item, "precoNegociado"))
        i.precoNegociado = FinancialPrecision::roundTo(*negociado);
    i.descontoPercentual = numeroItem(item, "descontoPercentual").value_or(0);
    i.descontoValor = numeroItem(item, "descontoValor").value_or(0);
    i.acrescimoPercentual = numeroItem(item, "acrescimoPercentual").value_or(0);
    i.acrescimoValor = numeroItem(item, "acrescimoValor").value_or(0);
    i.valorTotal = numeroItem(item, "valorTotal").value_or(0);
    i.idPedido = idPedido;
    return i;
}

// Every element of "itens" mapped; one that is not an object fails the record. None when the
// record has no list of items.
std::optional<QList<PedidoItem>> mapearItens(Consultas &consultas, const QJsonObject &record,
                                             qint64 idPedido) {
    const QJsonValue itens = record.value(QStringLiteral("itens"));
    if (!itens.isArray())
        return std::nullopt;
    QList<PedidoItem> mapeados;
    for (const QJsonValue &item : itens.toArray()) {
        if (!item.isObject())
            throw PlainError(QStringLiteral("Item do pedido que não é objeto."));
        mapeados.append(mapearItem(consultas, item.toObject(), idPedido));
    }
    return mapeados;
}

QList<QVariantMap> mapas(const QList<PedidoItem> &itens) {
    QList<QVariantMap> out;
    out.reserve(itens.size());
    for (const PedidoItem &i : itens)
        out.append(i.toMap());
    return out;
}

QString chaveCodigo(const std::optional<QString> &codigo) {
    return codigo.value_or(QString()).trimmed().toLower();
}

// The local orders by ERP id and by app code (trimmed, lower-cased); the first order in the
// newest-first listing wins, as a scan of that listing would find it.
class IndicePedidos {
public:
    explicit IndicePedidos(DatabaseHelper &db) {
        for (const Pedido &p : db.getAllPedidos())
            registrar(p);
    }
    void registrar(const Pedido &p) {
        if (!p.id)
            return;
        if (p.idPedVendaHadrel && !porErp_.contains(*p.idPedVendaHadrel))
            porErp_.insert(*p.idPedVendaHadrel, *p.id);
        if (const QString c = chaveCodigo(p.codigo); !c.isEmpty() && !porCodigo_.contains(c))
            porCodigo_.insert(c, *p.id);
    }
    // After an update whose ERP id changed: the old id no longer leads to this order.
    void atualizar(const Pedido &antes, const Pedido &depois) {
        if (antes.idPedVendaHadrel != depois.idPedVendaHadrel && antes.idPedVendaHadrel &&
            porErp_.value(*antes.idPedVendaHadrel) == antes.id.value_or(-1))
            porErp_.remove(*antes.idPedVendaHadrel);
        registrar(depois);
    }
    std::optional<qint64> porErp(qint64 erpId) const {
        return porErp_.contains(erpId) ? std::optional(porErp_.value(erpId)) : std::nullopt;
    }
    std::optional<qint64> porCodigo(const QString &codigo) const {
        const QString c = chaveCodigo(codigo);
        return porCodigo_.contains(c) ? std::optional(porCodigo_.value(c)) : std::nullopt;
    }
    void esquecer(qint64 idLocal) {
        for (auto it = porErp_.begin(); it != porErp_.end();)
            it = it.value() == idLocal ? porErp_.erase(it) : std::next(it);
        for (auto it = porCodigo_.begin(); it != porCodigo_.end();)
            it = it.value() == idLocal ? porCodigo_.erase(it) : std::next(it);
    }

private:
    QHash<qint64, qint64> porErp_;
    QHash<QString, qint64> porCodigo_;
};

bool emRepouso(const Pedido &p) {
    return p.sincronizado && (p.status == QStringLiteral("sincronizado") || Api::_isClosedStatus(p.status));
}

class Download {
public:
    Download(DatabaseHelper &db, DrevantApiService &api, qint64 idPessoa, const Clock &clock)
        : db_(db)
        , api_(api)
        , idPessoa_(idPessoa)
        , clock_(clock)
        , consultas_(db)
        , indice_(db) {}

    // True when the record was inserted or written.
    bool processar(const QJsonObject &record);
    // The orders the ERP closed or cancelled before taking a change saved here, as the run names
    // them.
    const QList<RegistroRecusado> &encerrados() const { return encerrados_; }

private:
    bool inserir(const QJsonObject &record, Pedido server);
    bool mesclar(const QJsonObject &record, const Pedido &local, const Pedido &server, bool porCodigo);
    // Writes the order (and the items, when given) while the stored order and items still read as
    // `visto` and `itensVistos`; answers whether it wrote.
    bool gravar(const Pedido &visto, const QList<PedidoItem> &itensVistos, const Pedido &novo,
                const std::optional<QList<PedidoItem>> &itens);

    DatabaseHelper &db_;
    DrevantApiService &api_;
    qint64 idPessoa_;
    const Clock &clock_;
    Consultas consultas_;
    IndicePedidos indice_;
    QList<RegistroRecusado> encerrados_;
};

bool Download::processar(const QJsonObject &record) {
    if (const auto vendedor = Api::_intValue(record, "idVendedor", "id_vendedor");
        vendedor && *vendedor != idPessoa_)
        return false;

    std::optional<qint64> idLocal;
    bool porCodigo = false;
    if (const auto erpId = Api::_intValue(record, "idPedVendaHadrel", "id_ped_venda_hadrel"))
        idLocal = indice_.porErp(*erpId);
    if (!idLocal) {
        const auto codigo = Api::_stringValue(record, "idPedidoApp", "id_pedido_app");
        if (codigo && (idLocal = indice_.porCodigo(*codigo)))
            porCodigo = true;
    }
    std::optional<Pedido> local;
    if (idLocal) {
        local = db_.getPedido(*idLocal);
        if (!local) { // removed here since the index was built
            indice_.esquecer(*idLocal);
            porCodigo = false;
        }
    }

    const Pedido server = mapearPedido(consultas_, record, local, clock_);
    if (!local)
        return inserir(record, server);

    const auto pessoa = consultas_.pessoaDoVendedor(local->idVendedor);
    if (pessoa && *pessoa != idPessoa_)
        return false;
    return mesclar(record, *local, server, porCodigo);
}

bool Download::inserir(const QJsonObject &record, Pedido server) {
    if (server.idCliente == 0)
        return false; // the client is not on this device
    if (server.idLoja == 0 || server.idVendedor == 0) {
        qWarning().noquote() << "⚠️ [SYNC PEDIDOS] pedido" << server.codigo.value_or(QString())
                             << "sem loja ou vendedor local; ignorado";
        return false;
    }
    // Items first: a record that fails them writes nothing.
    const QList<PedidoItem> itens = mapearItens(consultas_, record, 0).value_or(QList<PedidoItem>{});
    const qint64 id = db_.database()->transaction([&] {
        const qint64 novo = db_.insertPedido(server);
        for (PedidoItem item : itens) {
            item.idPedido = novo;
            db_.insertPedidoItem(item);
        }
        return novo;
    });
    server.id = id;
    indice_.registrar(server);
    return true;
}

bool Download::mesclar(const QJsonObject &record, const Pedido &visto, const Pedido &server, bool porCodigo) {
    const bool confirmado =
        (server.status == QStringLiteral("sincronizado") || Api::_isClosedStatus(server.status)) &&
        server.idPedVendaHadrel && !server.codPedVendaHadrel.value_or(QString()).trimmed().isEmpty();
    const bool cancelado = Api::_isCancelStatus(server.status);
    const qint64 id = *visto.id;
    // Read only when something is written: most records of a page leave their order as it is.
    std::optional<QList<PedidoItem>> itensLidos;
    const auto itensLocais = [&]() -> const QList<PedidoItem> & {
        if (!itensLidos)
            itensLidos = db_.getPedidoItensByPedido(id);
        return *itensLidos;
    };

    // A change the seller saved since the order was sent is never merged over: the upload sends
    // it first, as an update. A copy that holds it already ends the mark; one the ERP closed or
    // cancelled without it takes no update, and its state reaches the order all the same.
    Pedido local = visto;
    switch (SyncPedidosCopia::alteracao(db_, api_, visto, record)) {
    case SyncPedidosCopia::Alteracao::porEnviar:
        return false;
    case SyncPedidosCopia::Alteracao::encerrada: {
        const Pedido encerrado = SyncPedidosCopia::encerradoAntesDaAlteracao(visto, record, clock_);
        const bool gravado = gravar(visto, itensLocais(), encerrado, std::nullopt);
        if (gravado) {
            indice_.atualizar(visto, encerrado);
            encerrados_.append(SyncPedidosCopia::registroEncerrado(db_, encerrado));
        }
        return gravado;
    }
    case SyncPedidosCopia::Alteracao::naCopia:
        local.alteradoAposEnvio = false;
        break;
    case SyncPedidosCopia::Alteracao::nenhuma:
        break;
    }
    // Whatever the rules below decide, a mark the copy ended is written.
    const auto semMerge = [&] {
        return local.alteradoAposEnvio != visto.alteradoAposEnvio &&
               gravar(visto, itensLocais(), local, std::nullopt);
    };

    // A cancellation made here waits for its sender unless the server cancelled too.
    if (Api::_isCancelStatus(local.status) && !local.sincronizado && !cancelado)
        return semMerge();
    const bool repouso = emRepouso(local);
    if (!repouso && !confirmado && !cancelado)
        return semMerge();
    const std::optional<QDateTime> tempoServidor = Api::_parseUpdatedAtIso(record, "updatedAt", "updated_at");
    // The local edit is newer: it stays and goes up later. A change the seller dismissed waits for
    // the ERP's copy instead.
    if (!repouso && tempoServidor && local.ultimaSincronizacao &&
        !(*local.ultimaSincronizacao < *tempoServidor) && !cancelado &&
        local.erroTipo != TipoMotivo::dispensado)
        return semMerge();
    // Nothing new on the server.
    if (tempoServidor && local.servidorUpdatedAt && !(*local.servidorUpdatedAt < *tempoServidor) &&
        !porCodigo)
        return semMerge();

    const std::optional<QList<PedidoItem>> itensServidor = mapearItens(consultas_, record, id);
    const bool itensMudaram =
        itensServidor && SyncPedidosApi::_pedidoItensMudaram(itensLocais(), *itensServidor);

    Pedido m = local; // id, codigo, id_rota, id_forma, id_condicao, data_criacao stay
    m.idVendedor = server.idVendedor;
    m.idLoja = server.idLoja;
    m.codFilial = server.codFilial;
    m.idCliente = server.idCliente;
    m.dataPedido = server.dataPedido;
    m.valorTotal = server.valorTotal;
    m.subtotal = server.subtotal;
    m.desconto = server.desconto;
    m.descontoPercentual = server.descontoPercentual;
    m.acrescimo = server.acrescimo;
    m.acrescimoPercentual = server.acrescimoPercentual;
    m.frete = server.frete;
    m.seguro = server.seguro;
    m.outrasDespesas = server.outrasDespesas;
    m.status = server.status;
    m.tipo = server.tipo;
    if (server.idTabelaPreco)
        m.idTabelaPreco = server.idTabelaPreco;
    m.observacoes = ou(server.observacoes, local.observacoes);
    if (server.idPedVendaHadrel)
        m.idPedVendaHadrel = server.idPedVendaHadrel;
    m.codPedVendaHadrel = ou(server.codPedVendaHadrel, local.codPedVendaHadrel);
    if (server.idPessoaCliente)
        m.idPessoaCliente = server.idPessoaCliente;
    m.clienteSnapshot = ou(server.clienteSnapshot, local.clienteSnapshot);
    m.ultimaSincronizacao = clock_.now();
    m.sincronizado = true;
    // A cancelled order has nothing left to send: no reason of an earlier try stays on it.
    if (confirmado || cancelado)
        m.semMotivo();
    SyncPedidosCopia::manterEncerramento(local, m);
    // The ERP's state is back: a dismissed cancellation or change no longer waits for it.
    if (m.erroTipo == TipoMotivo::dispensado)
        m.erroTipo.reset();
    m.servidorUpdatedAt = tempoServidor ? tempoServidor : local.servidorUpdatedAt;
    m.alteradoViaErp = (itensMudaram || SyncPedidosApi::_pedidoHeaderMudou(local, server) || cancelado) &&
                       !porCodigo && tempoServidor &&
                       (!local.servidorUpdatedAt || *local.servidorUpdatedAt < *tempoServidor);

    const bool gravado = gravar(visto, itensLocais(), m, itensServidor);
    if (gravado)
        indice_.atualizar(visto, m);
    return gravado;
}

bool Download::gravar(const Pedido &visto, const QList<PedidoItem> &itensVistos, const Pedido &novo,
                      const std::optional<QList<PedidoItem>> &itens) {
    const qint64 id = *visto.id;
    const QVariantMap linha = visto.toMap();
    const QList<QVariantMap> itensLidos = mapas(itensVistos);
    return db_.database()->transaction([&] {
        const std::optional<Pedido> atual = db_.getPedido(id);
        if (!atual || atual->toMap() != linha || mapas(db_.getPedidoItensByPedido(id)) != itensLidos)
            return false; // changed meanwhile: the next run sees the new state
        db_.updatePedido(novo);
        if (itens) {
            db_.deletePedidoItensByPedido(id);
            for (const PedidoItem &item : *itens)
                db_.insertPedidoItem(item);
        }
        return true;
    });
}

// The listed ids of a page; a listed order whose "id" is not an integer ends the download.
QList<qint64> idsDaPagina(const QJsonArray &lista) {
    QList<qint64> ids;
    for (const QJsonValue &entrada : lista) {
        const QJsonValue id = entrada.toObject().value(QStringLiteral("id"));
        if (id.isUndefined() || id.isNull())
            continue;
        const double d = id.toDouble();
        if (!id.isDouble() || !std::isfinite(d) || std::trunc(d) != d)
            throw ListaInvalida();
        ids.append(static_cast<qint64>(d));
    }
    return ids;
}

// The full records of one group; throws when the group was not answered.
QList<QJsonObject> detalharLote(DrevantApiService &api, const QList<qint64> &grupo) {
    QJsonArray ids;
    for (const qint64 id : grupo)
        ids.append(id);
    const QJsonObject answer = api.post(QStringLiteral("pedidos/batch"), {{QStringLiteral("ids"), ids}});
    QList<QJsonObject> registros;
    const QJsonValue lista = answer.value(QStringLiteral("data")).toObject().value(kPedidos);
    if (answer.value(QStringLiteral("success")) != QJsonValue(true) || !lista.isArray())
        return registros;
    for (const QJsonValue &r : lista.toArray()) {
        if (!r.isObject())
            throw PlainError(QStringLiteral("Lote de pedidos com registro que não é objeto."));
        registros.append(r.toObject());
    }
    return registros;
}

} // namespace

SyncCount SyncPedidosApi::sincronizarPedidos(DatabaseHelper &db, DrevantApiService &api,
                                             std::optional<qint64> idPessoa, const Clock &clock) {
    if (!idPessoa)
        return 0;
    Download download(db, api, *idPessoa, clock);
    int total = 0;
    bool lotesCompletos = true;
    SyncPageLoopConfig config{
        .path = kPedidos,
        .limit = kPagina,
        .extraQuery = {{QStringLiteral("idVendedor"), QString::number(*idPessoa)}},
        .listKeys = {QLatin1StringView("pedidos")},
        .errors = SyncPageErrors::standard,
        .what = QStringLiteral("pedidos"),
    };
    const SyncLoopEnd end =
        SyncPageLoop::run(api, clock, config, [&](const QJsonArray &lista, const QJsonObject &) {
            const QList<qint64> ids = idsDaPagina(lista);
            QList<QJsonObject> detalhes;
            for (qsizetype inicio = 0; inicio < ids.size(); inicio += kLote) {
                try {
                    detalhes.append(detalharLote(api, ids.mid(inicio, kLote)));
                } catch (const std::exception &e) {
                    // A rate limit here too: the group's orders wait for the next run.
                    DrevantReauthRequiredException::rethrowIfReauth(e);
                    lotesCompletos = false;
                    qWarning().noquote()
                        << "⚠️ [SYNC PEDIDOS] lote de pedidos ignorado:" << LogText::failure(e);
                }
            }
            // The page's orders in one transaction, each order in a savepoint of its own: an order is
            // written whole or not at all, and the disk is flushed once a page, not once an order.
            // All requests of the page have ended by now. The page counts once it is committed.
            int gravados = 0;
            const std::shared_ptr<Database> database = db.database();
            database->transaction([&] {
                for (const QJsonObject &record : std::as_const(detalhes)) {
                    try {
                        if (download.processar(record))
                            ++gravados;
                    } catch (const std::exception &e) {
                        // SQLite itself may have ended the page's transaction (a full disk): then
                        // the page fails, rather than write the next orders outside it.
                        if (!database->inTransaction())
                            throw;
                        qWarning().noquote() << "⚠️ [SYNC PEDIDOS] pedido"
                                             << record.value(QStringLiteral("id")).toInteger()
                                             << "ignorado:" << LogText::failure(e);
                    }
                }
            });
            total += gravados;
        });
    SyncCount contagem{total, end == SyncLoopEnd::lastPage && lotesCompletos};
    contagem.recusas = download.encerrados();
    return contagem;
}

// ---- Readers ----

namespace {
template <typename T, typename F>
std::optional<T> lerComSegunda(const QJsonObject &record, const QString &key, const QString &key2,
                               F converter) {
    if (auto v = converter(record.value(key)))
        return v;
    if (!key2.isEmpty())
        return converter(record.value(key2));
    return std::nullopt;
}
} // namespace

std::optional<QString> SyncPedidosApi::_stringValue(const QJsonObject &record, const QString &key,
                                                    const QString &key2) {
    return lerComSegunda<QString>(record, key, key2, &Records::_parseStringApi);
}

std::optional<qint64> SyncPedidosApi::_intValue(const QJsonObject &record, const QString &key,
                                                const QString &key2) {
    return lerComSegunda<qint64>(record, key, key2, &Records::_parseIntApi);
}

std::optional<double> SyncPedidosApi::_doubleValue(const QJsonObject &record, const QString &key,
                                                   const QString &key2) {
    return lerComSegunda<double>(record, key, key2, &Records::_parseDoubleApi);
}

std::optional<QDateTime> SyncPedidosApi::_parseUpdatedAtIso(const QJsonObject &record, const QString &key,
                                                            const QString &key2) {
    return lerComSegunda<QDateTime>(record, key, key2, &Records::_parseDateTimeApi);
}

bool SyncPedidosApi::_isCancelStatus(const QString &status) {
    const QString s = status.trimmed().toLower();
    return s == QStringLiteral("cancelado") || s == QStringLiteral("canceled") ||
           s == QStringLiteral("cancelled");
}

bool SyncPedidosApi::_isClosedStatus(const QString &status) {
    const QString s = status.trimmed().toLower();
    return s == QStringLiteral("fechado") || s == QStringLiteral("closed");
}

Pedido SyncPedidosApi::_mapApiPedidoToModel(DatabaseHelper &db, const QJsonObject &record,
                                            const std::optional<Pedido> &local, const Clock &clock) {
    Consultas consultas(db);
    return mapearPedido(consultas, record, local, clock);
}

PedidoItem SyncPedidosApi::_mapApiItemToModel(DatabaseHelper &db, const QJsonObject &item, qint64 idPedido) {
    Consultas consultas(db);
    return mapearItem(consultas, item, idPedido);
}

bool SyncPedidosApi::_numMudou(double a, double b, double tolerance) {
    return FinancialPrecision::roundTo(std::abs(a - b)) > tolerance;
}

bool SyncPedidosApi::_textoMudou(const std::optional<QString> &a, const std::optional<QString> &b) {
    return a.value_or(QString()).trimmed() != b.value_or(QString()).trimmed();
}

bool SyncPedidosApi::_sameDate(const QDateTime &a, const QDateTime &b) {
    return a.toLocalTime().date() == b.toLocalTime().date();
}

bool SyncPedidosApi::_pedidoHeaderMudou(const Pedido &local, const Pedido &server) {
    if (local.idCliente != server.idCliente || local.idVendedor != server.idVendedor ||
        local.idLoja != server.idLoja || local.codFilial != server.codFilial ||
        local.idTabelaPreco != server.idTabelaPreco || !_sameDate(local.dataPedido, server.dataPedido))
        return true;
    const double Pedido::*campos[] = {&Pedido::valorTotal,    &Pedido::subtotal,
                                      &Pedido::desconto,      &Pedido::descontoPercentual,
                                      &Pedido::acrescimo,     &Pedido::acrescimoPercentual,
                                      &Pedido::frete,         &Pedido::seguro,
                                      &Pedido::outrasDespesas};
    for (const auto campo : campos)
        if (_numMudou(local.*campo, server.*campo))
            return true;
    return _textoMudou(local.observacoes, server.observacoes);
}

QString SyncPedidosApi::_itemSortKey(const PedidoItem &item) {
    return QStringLiteral("%1|%2|%3")
        .arg(QString::number(item.idProduto).rightJustified(12, QLatin1Char('0')),
             QString::number(item.quantidade, 'f', 4), QString::number(item.valorTotal, 'f', 2));
}

namespace {
// Unit prices with 4 decimals differ from 0.0001 on; the difference is rounded too, as 1.0001
// - 1.0000 is slightly below 0.0001 in doubles.
bool precoMudou(double a, double b) {
    return FinancialPrecision::roundTo(
               std::abs(FinancialPrecision::roundTo(a) - FinancialPrecision::roundTo(b))) >= 0.0001;
}
} // namespace

bool SyncPedidosApi::_pedidoItensMudaram(const QList<PedidoItem> &local, const QList<PedidoItem> &server) {
    if (local.size() != server.size())
        return true;
    const auto ordenar = [](QList<PedidoItem> itens) {
        std::stable_sort(itens.begin(), itens.end(), [](const PedidoItem &a, const PedidoItem &b) {
            return _itemSortKey(a) < _itemSortKey(b);
        });
        return itens;
    };
    const QList<PedidoItem> a = ordenar(local);
    const QList<PedidoItem> b = ordenar(server);
    for (qsizetype i = 0; i < a.size(); ++i) {
        const PedidoItem &x = a[i];
        const PedidoItem &y = b[i];
        if (x.idProduto != y.idProduto || _numMudou(x.quantidade, y.quantidade, 0.0001) ||
            precoMudou(x.precoUnitario, y.precoUnitario) ||
            precoMudou(x.precoNegociado.value_or(x.precoUnitario),
                       y.precoNegociado.value_or(y.precoUnitario)) ||
            _numMudou(x.descontoPercentual.value_or(0), y.descontoPercentual.value_or(0)) ||
            _numMudou(x.descontoValor.value_or(0), y.descontoValor.value_or(0)) ||
            _numMudou(x.acrescimoPercentual.value_or(0), y.acrescimoPercentual.value_or(0)) ||
            _numMudou(x.acrescimoValor.value_or(0), y.acrescimoValor.value_or(0)) ||
            _numMudou(x.valorTotal, y.valorTotal))
            return true;
    }
    return false;
}
