/*
 * Turns an order record of the server's JSON into this computer's order and items, replacing the
 * ERP's ids with local row ids. Consultas does the lookups and remembers most answers, so records
 * read through one object share them. lerPedido reads the header only; lerItens reads the lines,
 * which itensComErp and itensLocais match to local products in two different ways. A header value
 * whose key is absent mostly stays as the local order has it, and ids with no local row can be
 * named in semCorrespondencia. A malformed item throws PlainError instead, which ends the whole
 * read.
 */
#include "modules/sync/services/SyncPedidosRegistro.h"

#include "database/DatabaseHelper.h"
#include "modules/order/FinancialPrecision.h"
#include "modules/order/PedidoClienteSnapshot.h"
#include "modules/sync/services/SyncPedidosApi.h"
#include "modules/sync/services/SyncPedidosEnviarApi.h"
#include "modules/sync/services/SyncPedidosUtils.h"
#include "shared/errors/PlainError.h"

#include <QJsonArray>

#include <cmath>

using Api = SyncPedidosApi;
using Records = SyncPedidosEnviarApi;

// ---- Local reads

std::optional<Cliente> SyncPedidosRegistro::Consultas::clientePorPessoa(qint64 idPessoa) {
    // Tests for the key, not for a value, so that a person with no client here is remembered too
    // and not queried again for the next order.
    if (!clientes_.contains(idPessoa))
        clientes_.insert(idPessoa, db_.getClienteByIdPessoa(idPessoa));
    return clientes_.value(idPessoa);
}

std::optional<qint64> SyncPedidosRegistro::Consultas::vendedorPorPessoa(qint64 idPessoa) {
    if (!vendedores_.contains(idPessoa)) {
        const auto v = db_.getVendedorByPessoa(idPessoa);
        // A row without an id counts as no seller, and is remembered as such.
        vendedores_.insert(idPessoa, v ? v->id : std::nullopt);
    }
    return vendedores_.value(idPessoa);
}

// The opposite way of vendedorPorPessoa: from the local seller to the ERP's person. A seller row
// without a person id falls back to its code when that is a whole number: " 123 " gives 123, "V12"
// gives none.
std::optional<qint64> SyncPedidosRegistro::Consultas::pessoaDoVendedor(qint64 idVendedor) {
    if (!pessoas_.contains(idVendedor)) {
        std::optional<qint64> pessoa;
        if (const auto v = db_.getVendedor(idVendedor)) {
            pessoa = v->idPessoa;
            if (!pessoa && v->codigo) {
                bool ok = false;
                const qint64 n = v->codigo->trimmed().toLongLong(&ok);
                // toLongLong returns 0 on text it cannot read, so without this test a code such as
                // "V12" would become person 0.
                if (ok)
                    pessoa = n;
            }
        }
        pessoas_.insert(idVendedor, pessoa);
    }
    return pessoas_.value(idVendedor);
}

std::optional<qint64> SyncPedidosRegistro::Consultas::lojaDaFilial(qint64 codFilial) {
    // The current company's stores, as the store download writes them.
    if (!lojas_) {
        // Created before the loop, so that a database with no usable store still counts as loaded
        // and is not read again at the next call.
        lojas_.emplace();
        for (const Loja &loja : db_.getAllLojas())
            if (const auto cod = SyncPedidosUtils::codFilialFromLojaCodigo(loja.codigo); cod && loja.id)
                lojas_->append({*cod, *loja.id});
    }
    // The first store in the database's order wins if two carry the same branch code.
    for (const auto &[cod, id] : *lojas_)
        if (cod == codFilial)
            return id;
    return std::nullopt;
}

std::optional<qint64> SyncPedidosRegistro::Consultas::produtoPorHadrel(qint64 idHadrel) {
    if (!produtos_.contains(idHadrel)) {
        const auto p = db_.getProdutoByIdHadrel(idHadrel);
        produtos_.insert(idHadrel, p ? p->id : std::nullopt);
    }
    return produtos_.value(idHadrel);
}

// The cache behind both formaPorErp and condicaoPorErp. `ler` runs only when the key is new, and
// the key alone tells entries apart, so it must hold everything the query depends on.
template <typename Leitura>
std::optional<qint64> SyncPedidosRegistro::Consultas::pagamento(const QString &chave, Leitura ler) {
    if (!pagamentos_.contains(chave)) {
        const auto linha = ler();
        pagamentos_.insert(chave, linha ? linha->id : std::nullopt);
    }
    return pagamentos_.value(chave);
}

std::optional<qint64> SyncPedidosRegistro::Consultas::formaPorErp(qint64 idForma,
                                                                  std::optional<qint64> codFilial) {
    // The letter keeps a form and a condition of the same id apart ("f5/2" and "c5/2"). No branch
    // is written as -1 in the key only ("f5/-1"); the query still gets the empty value.
    return pagamento(QStringLiteral("f%1/%2").arg(idForma).arg(codFilial.value_or(-1)),
                     [&] { return db_.getFormaPagamentoByIdForma(idForma, codFilial); });
}

std::optional<qint64> SyncPedidosRegistro::Consultas::condicaoPorErp(qint64 idCondicao,
                                                                     std::optional<qint64> codFilial) {
    return pagamento(QStringLiteral("c%1/%2").arg(idCondicao).arg(codFilial.value_or(-1)),
                     [&] { return db_.getCondicaoPagamentoByIdCondicao(idCondicao, codFilial); });
}

bool SyncPedidosRegistro::Consultas::temTabelaPreco(qint64 idTabelaPreco) {
    // A table that is not here is remembered as false, so records naming it cost one query between
    // them.
    if (!tabelas_.contains(idTabelaPreco))
        tabelas_.insert(idTabelaPreco, db_.getTabelaPreco(idTabelaPreco).has_value());
    return tabelas_.value(idTabelaPreco);
}

std::optional<qint64> SyncPedidosRegistro::Consultas::formaErp(std::optional<qint64> idForma,
                                                               std::optional<qint64> codFilial) {
    // From the local row to the ERP's id, the reverse of formaPorErp. The answer is not cached
    // here, and a missing branch is passed on as 0.
    return Records::_resolverIdFormaHadrel(db_, idForma, codFilial.value_or(0));
}

std::optional<qint64> SyncPedidosRegistro::Consultas::condicaoErp(std::optional<qint64> idCondicao,
                                                                  std::optional<qint64> codFilial) {
    return Records::_resolverIdCondicaoHadrel(db_, idCondicao, codFilial.value_or(0));
}

// ---- Items

namespace {

// An item value: a number, or none when missing, null or an empty text. Anything else fails the
// record.
std::optional<double> numeroItem(const QJsonObject &item, const QString &key) {
    const QJsonValue v = item.value(key);
    if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().trimmed().isEmpty()))
        return std::nullopt;
    // Strict on purpose of type: a number written as text, "10.5", is refused just as true or an
    // object is, since reading it as none would turn a quantity or price into 0.
    if (!v.isDouble())
        throw PlainError(QStringLiteral("Item do pedido com \"%1\" que não é número.").arg(key));
    return v.toDouble();
}

// Whether the record has one of the keys at all (null included): a key it lacks says nothing of
// the value, which the local order keeps.
bool temChave(const QJsonObject &record, std::initializer_list<const char *> chaves) {
    for (const char *chave : chaves)
        if (record.contains(QLatin1StringView(chave)))
            return true;
    return false;
}

} // namespace

// Reads one line without any lookup: idProduto is still the record's own number here, and the
// callers replace it with the local product. Missing numbers become 0, except the negotiated
// price, which stays empty.
SyncPedidosRegistro::Item SyncPedidosRegistro::lerItem(const QJsonObject &item) {
    Item lido;
    PedidoItem &i = lido.valores;
    const std::optional<double> produto = numeroItem(item, QStringLiteral("idProduto"));
    // JSON numbers arrive as doubles, so 12.0 is taken as 12, while 12.5 is refused rather than
    // cut down to the id of some other product.
    if (produto && std::trunc(*produto) != *produto)
        throw PlainError(QStringLiteral("Item do pedido com \"idProduto\" que não é inteiro."));
    i.idProduto = produto ? static_cast<qint64>(*produto) : 0;
    lido.idProdutoHadrel = Api::_intValue(item, "idProdutoHadrel", "id_produto_hadrel");
    i.quantidade = numeroItem(item, "quantidade").value_or(0);
    i.precoUnitario = FinancialPrecision::roundTo(numeroItem(item, "precoUnitario").value_or(0));
    // Left empty when the record gives none: an empty negotiated price means the unit price
    // applies, while a 0 would read as a price of zero.
    if (const auto negociado = numeroItem(item, "precoNegociado"))
        i.precoNegociado = FinancialPrecision::roundTo(*negociado);
    i.descontoPercentual = numeroItem(item, "descontoPercentual").value_or(0);
    i.descontoValor = numeroItem(item, "descontoValor").value_or(0);
    i.acrescimoPercentual = numeroItem(item, "acrescimoPercentual").value_or(0);
    i.acrescimoValor = numeroItem(item, "acrescimoValor").value_or(0);
    i.valorTotal = numeroItem(item, "valorTotal").value_or(0);
    return lido;
}

std::optional<QList<SyncPedidosRegistro::Item>> SyncPedidosRegistro::lerItens(const QJsonObject &record) {
    const QJsonValue itens = record.value(QStringLiteral("itens"));
    // No list at all is different from an empty one: none tells the caller that the record says
    // nothing of the items, while [] says that the order has no lines.
    if (!itens.isArray())
        return std::nullopt;
    QList<Item> lidos;
    for (const QJsonValue &item : itens.toArray()) {
        if (!item.isObject())
            throw PlainError(QStringLiteral("Item do pedido que não é objeto."));
        lidos.append(lerItem(item.toObject()));
    }
    return lidos;
}

// Keeps every line of the record, those of unknown products included. Product 7 known here as row
// 3 and product 9 unknown give items on products 3 and 0, produtos 7 and 9, and "o produto 9 do
// ERP" in semCorrespondencia.
std::optional<SyncPedidosRegistro::ItensDoErp>
SyncPedidosRegistro::itensComErp(Consultas &consultas, const QJsonObject &record, qint64 idPedido) {
    const std::optional<QList<Item>> lidos = lerItens(record);
    if (!lidos)
        return std::nullopt;
    ItensDoErp itens;
    for (const Item &lido : *lidos) {
        PedidoItem item = lido.valores;
        // The item's product as the ERP names it ("idProdutoHadrel", else the "idProduto" the upload
        // sends, the ERP's id too).
        const std::optional<qint64> local = consultas.produtoPorHadrel(lido.produtoErp());
        // Product 0 marks a line with no local product; which one it was survives only in
        // produtos.
        item.idProduto = local.value_or(0);
        if (!local)
            itens.semCorrespondencia.append(QStringLiteral("o produto %1 do ERP").arg(lido.produtoErp()));
        item.idPedido = idPedido;
        // The two lists run in parallel, the same index being the same line, so an item must not
        // be added, skipped or moved in one without the other.
        itens.itens.append(item);
        itens.produtos.append(lido.produtoErp());
    }
    return itens;
}

// Unlike itensComErp, looks a product up only by the ERP id of its own key, not by idProduto. What
// happens to a line without a match depends on the caller: with a semCorrespondencia list it is
// named and left out, so the result can be shorter than the record; without one it stays, on the
// idProduto the record gave.
std::optional<QList<PedidoItem>> SyncPedidosRegistro::itensLocais(Consultas &consultas,
                                                                  const QJsonObject &record, qint64 idPedido,
                                                                  QStringList *semCorrespondencia) {
    const std::optional<QList<Item>> lidos = lerItens(record);
    if (!lidos)
        return std::nullopt;
    QList<PedidoItem> itens;
    for (const Item &lido : *lidos) {
        PedidoItem item = lido.valores;
        std::optional<qint64> local;
        if (lido.idProdutoHadrel)
            local = consultas.produtoPorHadrel(*lido.idProdutoHadrel);
        if (local) {
            item.idProduto = *local;
        } else if (semCorrespondencia) {
            // An item of a product this computer does not have cannot be kept: named instead.
            semCorrespondencia->append(QStringLiteral("o produto %1 do ERP").arg(lido.produtoErp()));
            continue;
        }
        item.idPedido = idPedido;
        itens.append(item);
    }
    return itens;
}

// ---- Header

QString SyncPedidosRegistro::statusLocal(const QJsonObject &r) {
    // A record without a status is taken as a draft. The order of the tests below matters:
    // cancelled comes before closed, and both before synced, so a cancelled order with syncStatus
    // "synced" stays "cancelado", while a draft with it becomes "sincronizado".
    const QString status = Api::_stringValue(r, "status").value_or(QStringLiteral("rascunho")).toLower();
    const QString syncStatus =
        Api::_stringValue(r, "syncStatus", "sync_status").value_or(QString()).toLower();
    if (Api::_isCancelStatus(status))
        return QStringLiteral("cancelado");
    if (Api::_isClosedStatus(status))
        return QStringLiteral("fechado");
    if (syncStatus == QStringLiteral("synced") || status == QStringLiteral("synced"))
        return QStringLiteral("sincronizado");
    // Any other status passes through as the server wrote it, in lower case.
    return status;
}

SyncPedidosRegistro::Lido SyncPedidosRegistro::lerPedido(Consultas &consultas, const QJsonObject &r,
                                                         const std::optional<Pedido> &local,
                                                         const Clock &clock) {
    // Read once, so that each date filled in below carries the same moment.
    const QDateTime agora = clock.now();
    Lido lido;
    // Starts as a new Pedido, not as a copy of `local`: a field that must outlive the read has to
    // be carried over below, or it falls back to its default. A field added to Pedido needs a line
    // here too.
    Pedido &p = lido.pedido;
    const auto semCorrespondencia = [&](const QString &oQue) { lido.semCorrespondencia.append(oQue); };

    // With the key present, whatever is not BONIFICACAO is a sale, null included; only an absent
    // key keeps the local type.
    if (temChave(r, {"tipo"}) || !local)
        p.tipo = Api::_stringValue(r, "tipo").value_or(QString()).toUpper() == QStringLiteral("BONIFICACAO")
                     ? TipoPedido::bonificacao
                     : TipoPedido::venda;
    else
        p.tipo = local->tipo;
    p.status = statusLocal(r);
    // A record without the date keeps the order's; a date that does not read is now.
    p.dataPedido = !temChave(r, {"dataPedido", "data_pedido"}) && local
                       ? local->dataPedido
                       : Records::_parseDateTimeApi(Records::_apiValue(r, {"dataPedido", "data_pedido"}))
                             .value_or(agora);

    const auto pessoaCliente = Api::_intValue(r, "idCliente", "id_cliente");
    const std::optional<Cliente> cliente =
        pessoaCliente ? consultas.clientePorPessoa(*pessoaCliente) : std::nullopt;
    p.idCliente = cliente && cliente->id ? *cliente->id : 0;
    // idCliente 0 means no client was found. An existing order then keeps its own, and the ERP's
    // is reported only if the record named one, with the reason it is not stored here when that is
    // known.
    if (p.idCliente == 0 && local) {
        p.idCliente = local->idCliente;
        if (pessoaCliente) {
            const QString motivo = consultas.motivoNaoGuardado(*pessoaCliente);
            semCorrespondencia(motivo.isEmpty()
                                   ? QStringLiteral("o cliente %1 do ERP").arg(*pessoaCliente)
                                   : QStringLiteral("o cliente %1 do ERP (não guardado neste computador: %2)")
                                         .arg(QString::number(*pessoaCliente), motivo));
            lido.clienteSemCorrespondencia = true;
        }
    }

    // Must be settled before the payment form and condition, which are looked up by this branch.
    p.codFilial = Api::_intValue(r, "codFilial", "cod_filial");
    std::optional<qint64> loja;
    if (p.codFilial)
        loja = consultas.lojaDaFilial(*p.codFilial);
    else if (local)
        p.codFilial = local->codFilial;
    // An unknown branch leaves the order on its present store, or on 0 when the order is new. It
    // is reported only if it differs from the local order's branch: branch 3 on an order already
    // of branch 3 is nothing new to tell.
    p.idLoja = loja ? *loja : (local ? local->idLoja : 0);
    if (!loja && p.codFilial && local && p.codFilial != local->codFilial)
        semCorrespondencia(QStringLiteral("a filial %1 do ERP").arg(*p.codFilial));

    const auto pessoaVendedor = Api::_intValue(r, "idVendedor", "id_vendedor");
    const std::optional<qint64> vendedor =
        pessoaVendedor ? consultas.vendedorPorPessoa(*pessoaVendedor) : std::nullopt;
    // An unknown seller silently keeps the local one, without an entry in semCorrespondencia.
    p.idVendedor = vendedor ? *vendedor : (local ? local->idVendedor : 0);

    // Made only from the client this record led to. When idCliente falls back to the local
    // order's, the snapshot falls back with it, so the two describe the same client.
    std::optional<QString> snapshot = cliente ? PedidoClienteSnapshot::fromCliente(*cliente) : std::nullopt;
    if (!snapshot && local)
        snapshot = local->clienteSnapshot;
    p.clienteSnapshot = snapshot;

    // The code and row id identify the order on this computer, so an existing order keeps both;
    // only a new one takes its code from the record.
    p.codigo = local ? local->codigo : Api::_stringValue(r, "idPedidoApp", "id_pedido_app");
    p.id = local ? local->id : std::nullopt;
    if (local)
        p.idRota = local->idRota;

    // Values the seller chooses from lists: a key the record lacks keeps the local order's; null
    // is none; an ERP id this computer does not know is none too, and named.
    // A price table is named by the id this computer keeps it under; one it does not have is none.
    if (temChave(r, {"idTabelaPreco", "id_tabela_preco"}) || !local) {
        // The ERP's id is kept in lido.erp even when the order's field is emptied below, so the
        // value can still be compared and carried.
        lido.erp.tabelaPreco = Api::_intValue(r, "idTabelaPreco", "id_tabela_preco");
        p.idTabelaPreco = lido.erp.tabelaPreco;
        if (p.idTabelaPreco && !consultas.temTabelaPreco(*p.idTabelaPreco)) {
            semCorrespondencia(QStringLiteral("a tabela de preço %1 do ERP").arg(*p.idTabelaPreco));
            p.idTabelaPreco.reset();
        }
    } else {
        p.idTabelaPreco = local->idTabelaPreco;
        lido.erp.tabelaPreco = local->idTabelaPreco;
    }
    // Reads the payment form or the condition, giving the local row and leaving the ERP's id in
    // `erp`. `mapear` goes from the ERP's id to the local row, and `doLocalErp` the other way, for
    // when the record lacks the key.
    const auto pagamento = [&](std::initializer_list<const char *> chaves, std::optional<qint64> doLocal,
                               std::optional<qint64> &erp, auto mapear, auto doLocalErp,
                               const char *oQue) -> std::optional<qint64> {
        if (!temChave(r, chaves) && local) {
            erp = doLocalErp(doLocal, p.codFilial);
            return doLocal;
        }
        erp = Records::_parseIntApi(Records::_apiValue(r, QStringList(chaves.begin(), chaves.end())));
        if (!erp)
            return std::nullopt;
        // With ERP form 5 unknown here, `erp` stays 5, the order gets no form, and "a forma de
        // pagamento 5 do ERP" is reported.
        const std::optional<qint64> mapeado = mapear(*erp, p.codFilial);
        if (!mapeado)
            semCorrespondencia(QStringLiteral("%1 %2 do ERP").arg(QString::fromUtf8(oQue)).arg(*erp));
        return mapeado;
    };
    p.idForma = pagamento(
        {"idFormaPagamento", "idFormaHadrel", "id_forma_pagamento"}, local ? local->idForma : std::nullopt,
        lido.erp.forma,
        [&](qint64 id, std::optional<qint64> filial) { return consultas.formaPorErp(id, filial); },
        [&](std::optional<qint64> id, std::optional<qint64> filial) {
            return consultas.formaErp(id, filial);
        },
        "a forma de pagamento");
    p.idCondicao = pagamento(
        {"idCondicaoPagamento", "idCondicaoHadrel", "id_condicao_pagamento"},
        local ? local->idCondicao : std::nullopt, lido.erp.condicao,
        [&](qint64 id, std::optional<qint64> filial) { return consultas.condicaoPorErp(id, filial); },
        [&](std::optional<qint64> id, std::optional<qint64> filial) {
            return consultas.condicaoErp(id, filial);
        },
        "a condição de pagamento");

    // An amount the record lacks (no key at all) is the order's; one that does not read is 0.
    const auto money = [&](const char *key, const char *key2 = nullptr) {
        const bool tem = key2 ? temChave(r, {key, key2}) : temChave(r, {key});
        if (!tem && local)
            return std::optional<double>();
        return std::optional(
            Api::_doubleValue(r, QString::fromLatin1(key), key2 ? QString::fromLatin1(key2) : QString())
                .value_or(0));
    };
    const auto valor = [&](double Pedido::*campo, const char *key, const char *key2 = nullptr) {
        const std::optional<double> v = money(key, key2);
        // money gives none only where a local order exists, which is what allows reading `local`
        // without a test. Changing that condition there would break this line.
        p.*campo = v ? *v : (*local).*campo;
    };
    // Each amount stands alone and nothing is recalculated: a record with only valorTotal 90.00,
    // over an order of 100.00 with a discount of 5.00, gives a total of 90.00 and leaves the
    // discount at 5.00.
    valor(&Pedido::valorTotal, "valorTotal", "valor_total");
    valor(&Pedido::subtotal, "subtotal");
    valor(&Pedido::desconto, "desconto");
    valor(&Pedido::descontoPercentual, "descontoPercentual", "desconto_percentual");
    valor(&Pedido::acrescimo, "acrescimo");
    valor(&Pedido::acrescimoPercentual, "acrescimoPercentual", "acrescimo_percentual");
    valor(&Pedido::frete, "frete");
    valor(&Pedido::seguro, "seguro");
    valor(&Pedido::outrasDespesas, "outrasDespesas", "outras_despesas");
    p.observacoes = temChave(r, {"observacoes", "observacao"}) || !local
                        ? Api::_stringValue(r, "observacoes", "observacao")
                        : local->observacoes;

    p.dataCriacao = local ? local->dataCriacao : agora;
    p.ultimaSincronizacao = agora;
    p.sincronizado = true;
    // The ERP's sale id and code come from the record alone, with no fallback to the local
    // order's.
    p.idPedVendaHadrel = Api::_intValue(r, "idPedVendaHadrel", "id_ped_venda_hadrel");
    p.codPedVendaHadrel = Api::_stringValue(r, "codPedVendaHadrel", "cod_ped_venda_hadrel");
    // Keeps the person the record named even when no client row matches, so it can point to a
    // different client than idCliente, which then is still the local order's.
    p.idPessoaCliente = pessoaCliente ? pessoaCliente : (local ? local->idPessoaCliente : std::nullopt);
    p.semMotivo();
    p.servidorUpdatedAt = Api::_parseUpdatedAtIso(r, "updatedAt", "updated_at");
    p.alteradoViaErp = false;
    return lido;
}
