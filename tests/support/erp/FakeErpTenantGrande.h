#pragma once

// A large tenant for the master-data benchmark: every list the synchronisation downloads, the
// long ones generated page by page on request (nothing is kept, so the server stays small
// whatever the sizes) with the catalogue's generators; the short ones are the small data sets.
//
//   FakeErpServer erp;
//   fakeerp::serveTenantGrande(erp, {});

#include "support/erp/FakeErpServer.h"

#include <functional>

namespace fakeerp {

struct TenantGrande {
    int produtos = 50000;
    int embalagens = 50000;
    int tabelas = 10;
    int precos = 500000;
    int estoque = 100000; // over two branches
    int cidades = 5570;
};

// A generated list: `total` rows, row i (from 1) made by make(i).
struct ListaGerada {
    QString path;
    QString listKey;
    int total = 0;
    int limit = 0;
    std::function<QJsonObject(int)> make;
};

// The lists of the tenant, in the order the run asks for them (stock is served in cursor mode,
// the others by page).
QList<ListaGerada> listasTenantGrande(const TenantGrande &sizes);
void serveTenantGrande(FakeErpServer &erp, const TenantGrande &sizes);
// The answer's data object of one numbered page (page from 1): the rows under the list key and
// {page, limit, total, totalPages}.
QJsonObject paginaGerada(const ListaGerada &lista, int page);

} // namespace fakeerp
