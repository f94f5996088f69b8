#include "support/erp/FakeErpTenantGrande.h"

#include "support/erp/FakeErpCatalogo.h"
#include "support/erp/FakeErpLocalidades.h"
#include "support/erp/FakeErpReferenceData.h"

namespace fakeerp {

namespace {

int totalPages(const ListaGerada &lista) {
    return qMax(1, (lista.total + lista.limit - 1) / lista.limit);
}

QJsonArray rowsFrom(const ListaGerada &lista, int first, int count) {
    QJsonArray rows;
    for (int i = first; i < first + count && i <= lista.total; ++i)
        rows.append(lista.make(i));
    return rows;
}

} // namespace

QList<ListaGerada> listasTenantGrande(const TenantGrande &s) {
    return {
        {QStringLiteral("produtos"), QStringLiteral("produtos"), s.produtos, 500, produto},
        {QStringLiteral("produtos/embalagens"), QStringLiteral("embalagens"), s.embalagens, 1000, embalagem},
        {QStringLiteral("tabelas-preco/produtos"), QStringLiteral("produtos"), s.precos, 1000,
         [s](int i) { return precoTabela(i, s.produtos, s.tabelas); }},
        {QStringLiteral("produtos/estoque"), QStringLiteral("estoque"), s.estoque, 1000,
         [s](int i) { return estoque(i, s.produtos); }},
        {QStringLiteral("cidades"), QStringLiteral("cidades"), s.cidades, 500, cidade},
    };
}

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
    serveFotos(erp, {});
    serveTiposEndereco(erp, FakeErpServer::generate(4, tipoEndereco));
    serveTiposTelefone(erp, FakeErpServer::generate(4, tipoTelefone));

    for (const ListaGerada &lista : listasTenantGrande(sizes)) {
        const bool cursor = lista.path == QLatin1String("produtos/estoque");
        erp.appRoute("GET", lista.path).handle([lista, cursor](const LoggedRequest &request) {
            const std::optional<QString> after = request.queryValue(QStringLiteral("after_id"));
            if (cursor && after) {
                // Stock row i has id i: the batch after an id starts at the next row.
                const int first = after->toInt() + 1;
                const QJsonArray rows = rowsFrom(lista, first, lista.limit);
                const int last = first + int(rows.size()) - 1;
                return FakeErpServer::okReply(
                    QJsonObject{{lista.listKey, rows},
                                {"pagination", QJsonObject{{"cursorMode", true},
                                                           {"hasMore", last < lista.total},
                                                           {"nextAfterId", last}}}});
            }
            const int page =
                qMax(1, request.queryValue(QStringLiteral("page")).value_or(QStringLiteral("1")).toInt());
            return FakeErpServer::okReply(paginaGerada(lista, page));
        });
    }
}

} // namespace fakeerp
