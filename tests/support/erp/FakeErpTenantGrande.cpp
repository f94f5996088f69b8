/*
 * Builds the answers of a big fake tenant from row numbers alone: a row is computed when a request
 * needs it, and the handlers hold only list descriptions and sizes. listasTenantGrande describes
 * the paged lists, paginaGerada cuts one page out of such a list, and serveTenantGrande registers
 * the routes that call them. Store links, complete data and orders all take a client's person id
 * from the same base, so a row in one answer refers to a client found in another. The handlers
 * capture lists and sizes by value because they outlive the call that registers them.
 */
#include "support/erp/FakeErpTenantGrande.h"

#include "support/erp/FakeErpCatalogo.h"
#include "support/erp/FakeErpClientes.h"
#include "support/erp/FakeErpClientesLojas.h"
#include "support/erp/FakeErpDadosCompletos.h"
#include "support/erp/FakeErpLocalidades.h"
#include "support/erp/FakeErpReferenceData.h"

namespace fakeerp {

namespace {

using L = QLatin1StringView;

// Rounds up, so 250 rows at 100 a page give (250 + 99) / 100 = 3 pages. An empty list still counts
// as one page. The limit is the divisor and must not be zero.
int totalPages(const ListaGerada &lista) {
    return qMax(1, (lista.total + lista.limit - 1) / lista.limit);
}

// The range is cut at the list's total: with 250 rows, first 201 and count 100 give rows 201 to
// 250. A start past the end gives an empty array.
QJsonArray rowsFrom(const ListaGerada &lista, int first, int count) {
    QJsonArray rows;
    for (int i = first; i < first + count && i <= lista.total; ++i)
        rows.append(lista.make(i));
    return rows;
}

// The tenant's clients come first in the fake client store's numbering.
constexpr qint64 kPrimeiraPessoa = 500000;

} // namespace

TenantGrande TenantGrande::scaled(double scale) {
    TenantGrande s;
    // The product is truncated, then raised to at least one: at 0.1, 250 orders become 25; at
    // 0.001 they would become 0 and are kept at 1. The minimum matters because pedidoTenant uses
    // the product and client counts as divisors.
    const auto times = [scale](int n) { return qMax(1, int(n * scale)); };
    s.produtos = times(s.produtos);
    s.embalagens = times(s.embalagens);
    s.precos = times(s.precos);
    s.estoque = times(s.estoque);
    s.cidades = times(s.cidades);
    s.fotos = times(s.fotos);
    s.clientes = times(s.clientes);
    s.pedidos = times(s.pedidos);
    return s;
}

// Client 1 is person 500001. dadosCompletosTenant subtracts the same base to get the number back,
// so the two must change together.
qint64 pessoaCliente(int i) {
    return kPrimeiraPessoa + i;
}

// The same i and size give the same image each time. Bytes are only appended, so a size below that
// of the small PNG leaves it whole. Base64 adds a third: 12000 bytes travel as 16000 characters.
QJsonObject fotoTenant(int i, int bytes) {
    QJsonObject row = foto(i);
    // The image bytes after the small PNG vary with i, so no two photos compress alike.
    QByteArray imagem = tinyPng(i % 200);
    // Unsigned arithmetic wraps modulo 2^32, which this generator relies on; signed integers would
    // overflow here.
    quint32 x = 2654435761u * quint32(i);
    while (imagem.size() < bytes) {
        x = x * 1664525u + 1013904223u;
        // The top byte is used because the low bits of a generator of this kind repeat after very
        // short periods.
        imagem.append(char(x >> 24));
    }
    row.insert(QStringLiteral("foto"), QString::fromLatin1(imagem.toBase64()));
    return row;
}

// The second argument alternates: client 1 gets 2, client 2 gets 1. The person id must come from
// pessoaCliente to match the one dadosCompletosTenant accepts.
QJsonObject vinculoTenant(int i) {
    return vinculo(pessoaCliente(i), 1 + i % 2, true, changeTime(i));
}

std::optional<QJsonObject> dadosCompletosTenant(qint64 idPessoa, const TenantGrande &sizes) {
    // The range is checked in 64 bits, before the number is narrowed to int below, so a huge id
    // cannot wrap round into a valid client.
    const qint64 i = idPessoa - kPrimeiraPessoa;
    if (i < 1 || i > sizes.clientes)
        return std::nullopt;
    QJsonObject cliente = dadosCompletos(int(i));
    cliente.remove(QStringLiteral("fotos")); // the run asks without photos
    // Spreads the clients over the price tables, numbered from 1: with 10 tables, client 12 gets 1
    // + 2 = 3, "T3". The result never exceeds the number of tables that serveTenantGrande
    // generates.
    const QString tabela = QStringLiteral("T%1").arg(1 + i % sizes.tabelas);
    cliente.insert(QStringLiteral("tabelasPreco"),
                   QJsonArray{QJsonObject{{"idTabela", 1 + i % sizes.tabelas},
                                          {"descTabela", QStringLiteral("Tabela ") + tabela},
                                          {"codTabela", tabela}}});
    cliente.insert(QStringLiteral("idPessoaHadrel"), idPessoa);
    return cliente;
}

QJsonObject pedidoTenant(int i, const TenantGrande &sizes) {
    QJsonArray itens;
    double total = 0;
    for (int k = 0; k < kItensPedido; ++k) {
        // Consecutive orders take neighbouring blocks of products and wrap at the end of the
        // catalogue: order 1 holds products 11 to 20, order 2 holds 21 to 30. With fewer than ten
        // products an order repeats some.
        const int produto = 1 + (i * kItensPedido + k) % sizes.produtos;
        // Quantities cycle through 1, 2, 3. Ten items add up to 19 units, so at 10.0 each an order
        // totals 190.0, summed from the same values the items carry.
        const double quantidade = 1 + k % 3;
        total += quantidade * 10.0;
        itens.append(QJsonObject{{"idProduto", 100000 + produto},
                                 {"idProdutoHadrel", 100000 + produto},
                                 {"quantidade", quantidade},
                                 {"precoUnitario", 10.0},
                                 {"descontoPercentual", 0},
                                 {"descontoValor", 0},
                                 {"acrescimoPercentual", 0},
                                 {"acrescimoValor", 0},
                                 {"valorTotal", quantidade * 10.0}});
    }
    // Multiplying by 79 scatters the orders over the clients while the remainder keeps them within
    // range: with 20000 clients, order 1 belongs to client 80 and order 2 to client 159.
    return QJsonObject{{"id", i},
                       {"idPedidoApp", QStringLiteral("ERP-%1").arg(i)},
                       {"idVendedor", kVendedorPessoa},
                       {"idCliente", pessoaCliente(1 + (i * 79) % sizes.clientes)},
                       {"codFilial", 1},
                       {"dataPedido", changeTime(i)},
                       {"valorTotal", total},
                       {"subtotal", total},
                       {"status", "finalizado"},
                       {"syncStatus", "synced"},
                       {"idPedVendaHadrel", 900000 + i},
                       {"codPedVendaHadrel", QStringLiteral("PV%1").arg(900000 + i)},
                       {"updatedAt", changeTime(i)},
                       {"itens", itens}};
}

// Clients and store links share one total, which gives each client its link. The page sizes are
// fixed here; the handlers do not read a limit from the request. The stock path is also compared
// in serveTenantGrande to choose cursor mode, so it must stay the same in both places.
QList<ListaGerada> listasTenantGrande(const TenantGrande &s) {
    return {
        {QStringLiteral("clientes"), QStringLiteral("clientes"), s.clientes, 250, cliente},
        {QStringLiteral("produtos"), QStringLiteral("produtos"), s.produtos, 500, produto},
        {QStringLiteral("produtos/fotos"), QStringLiteral("fotos"), s.fotos, 100,
         [s](int i) { return fotoTenant(i, s.bytesFoto); }},
        {QStringLiteral("produtos/embalagens"), QStringLiteral("embalagens"), s.embalagens, 1000, embalagem},
        {QStringLiteral("tabelas-preco/produtos"), QStringLiteral("produtos"), s.precos, 1000,
         [s](int i) { return precoTabela(i, s.produtos, s.tabelas); }},
        {QStringLiteral("produtos/estoque"), QStringLiteral("estoque"), s.estoque, 1000,
         [s](int i) { return estoque(i, s.produtos); }},
        {QStringLiteral("clientes-lojas"), QStringLiteral("vinculos"), s.clientes, 500, vinculoTenant},
        {QStringLiteral("cidades"), QStringLiteral("cidades"), s.cidades, 500, cidade},
    };
}

// Page 3 at 250 rows a page starts at row 501. A page past the last has no rows but still reports
// the real totals.
QJsonObject paginaGerada(const ListaGerada &lista, int page) {
    const int pages = totalPages(lista);
    return QJsonObject{
        {lista.listKey, rowsFrom(lista, (page - 1) * lista.limit + 1, lista.limit)},
        {"pagination",
         QJsonObject{{"page", page}, {"limit", lista.limit}, {"total", lista.total}, {"totalPages", pages}}},
    };
}

void serveTenantGrande(FakeErpServer &erp, const TenantGrande &sizes) {
    serveUsuarios(erp, usuarios());
    serveVendedores(erp, vendedores());
    serveLojas(erp, lojas());
    serveFormasPagamento(erp, formasPagamento());
    serveCondicoesPagamento(erp, condicoesPagamento());
    serveTabelasPreco(erp, FakeErpServer::generate(sizes.tabelas, tabelaPreco));
    serveTiposEndereco(erp, FakeErpServer::generate(4, tipoEndereco));
    serveTiposTelefone(erp, FakeErpServer::generate(4, tipoTelefone));

    for (const ListaGerada &lista : listasTenantGrande(sizes)) {
        const bool cursor = lista.path == QLatin1String("produtos/estoque");
        // The list is copied into the handler because the loop variable refers to a temporary that
        // is gone once the loop ends.
        erp.appRoute("GET", lista.path).handle([lista, cursor](const LoggedRequest &request) {
            const std::optional<QString> after = request.queryValue(QStringLiteral("after_id"));
            // A stock request without "after_id" falls through to the numbered page below, and the
            // other lists ignore that parameter.
            if (cursor && after) {
                // Stock row i has id i: the batch after an id starts at the next row.
                const int first = after->toInt() + 1;
                const QJsonArray rows = rowsFrom(lista, first, lista.limit);
                // After id 1000 with a limit of 1000, the batch is rows 1001 to 2000 and last is
                // 2000. An empty batch leaves last at the id that was asked for, so the cursor
                // does not move.
                const int last = first + int(rows.size()) - 1;
                return FakeErpServer::okReply(
                    QJsonObject{{lista.listKey, rows},
                                {"pagination", QJsonObject{{"cursorMode", true},
                                                           {"hasMore", last < lista.total},
                                                           {"nextAfterId", last}}}});
            }
            // A page that is missing, not a number or below 1 is served as page 1.
            const int page =
                qMax(1, request.queryValue(QStringLiteral("page")).value_or(QStringLiteral("1")).toInt());
            return FakeErpServer::okReply(paginaGerada(lista, page));
        });
    }

    // Ids outside the tenant are left out of the answer without an error, and the clients come in
    // the order of the ids asked for. A body without the id list gets an empty list.
    erp.appRoute("POST", QStringLiteral("clientes/dados-completos-batch"))
        .handle([sizes](const LoggedRequest &request) {
            QJsonArray clientes;
            for (const QJsonValue &id : request.jsonBody().value(L("idPessoas")).toArray())
                if (const std::optional<QJsonObject> dados = dadosCompletosTenant(id.toInteger(), sizes))
                    clientes.append(*dados);
            return FakeErpServer::okReply(QJsonObject{{QStringLiteral("clientes"), clientes}});
        });

    // The seller's orders: ids by page, the records by batch. The confirmation query of the
    // upload finds nothing to confirm.
    const ListaGerada idsPedidos{QStringLiteral("pedidos"), QStringLiteral("pedidos"), sizes.pedidos, 100,
                                 [](int i) {
                                     // Only the id is listed; it is the number pedidoTenant builds
                                     // the full record from when the batch route is asked for it.
                                     return QJsonObject{{"id", i}};
                                 }};
    erp.appRoute("GET", QStringLiteral("pedidos")).handle([idsPedidos](const LoggedRequest &request) {
        const std::optional<QString> page = request.queryValue(QStringLiteral("page"));
        // An absent "idVendedor" also compares unequal, so a query without a page or without this
        // seller gets an empty list and no pagination.
        if (!page || request.queryValue(QStringLiteral("idVendedor")) != QString::number(kVendedorPessoa))
            return FakeErpServer::okReply(QJsonObject{{"pedidos", QJsonArray{}}});
        return FakeErpServer::okReply(paginaGerada(idsPedidos, qMax(1, page->toInt())));
    });
    // As with the clients, ids are checked in 64 bits before narrowing, and unknown ones are
    // skipped.
    erp.appRoute("POST", QStringLiteral("pedidos/batch")).handle([sizes](const LoggedRequest &request) {
        QJsonArray pedidos;
        for (const QJsonValue &id : request.jsonBody().value(L("ids")).toArray())
            if (id.toInteger() >= 1 && id.toInteger() <= sizes.pedidos)
                pedidos.append(pedidoTenant(int(id.toInteger()), sizes));
        return FakeErpServer::okReply(QJsonObject{{"pedidos", pedidos}});
    });
}

} // namespace fakeerp
