#pragma once

// A large tenant for the master-data benchmark: every list the synchronisation downloads, the
// long ones generated page by page on request (nothing is kept, so the server stays small
// whatever the sizes) with the catalogue's and the clients' generators; the short ones are the
// small data sets. Besides the catalogue it has product photos of a realistic size, clients
// (each with a store link and complete data: two addresses, a phone, an e-mail, a responsible
// person, payment terms and a price table, all asked for by the first run's batch) and the
// seller's orders.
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
    int fotos = 5000;      // products 1..fotos, one photo each
    int bytesFoto = 12000; // the size of each image
    int clientes = 20000;  // each with a store link and complete data
    int pedidos = 250;     // of seller kVendedorPessoa, 10 items each

    // Every long list scaled (0.1: a tenth of each), none below one row; the price tables and the
    // photos' size as they are.
    static TenantGrande scaled(double scale);
};

// The seller whose orders the tenant holds (the run's idPessoa).
constexpr qint64 kVendedorPessoa = 10;
constexpr int kItensPedido = 10;

// A generated list: `total` rows, row i (from 1) made by make(i).
struct ListaGerada {
    QString path;
    QString listKey;
    int total = 0;
    int limit = 0;
    std::function<QJsonObject(int)> make;
};

// The paged lists of the tenant, in the order the run asks for them (stock is served in cursor
// mode, the others by page).
QList<ListaGerada> listasTenantGrande(const TenantGrande &sizes);
void serveTenantGrande(FakeErpServer &erp, const TenantGrande &sizes);
// The answer's data object of one numbered page (page from 1): the rows under the list key and
// {page, limit, total, totalPages}.
QJsonObject paginaGerada(const ListaGerada &lista, int page);

// Client i's person id, and the generated rows of the tenant that are not paged lists.
qint64 pessoaCliente(int i);
QJsonObject fotoTenant(int i, int bytes);
QJsonObject vinculoTenant(int i);
// The complete-data batch's client object for a person id of the tenant (none for others).
std::optional<QJsonObject> dadosCompletosTenant(qint64 idPessoa, const TenantGrande &sizes);
// Order i (from 1) as the order batch answers it.
QJsonObject pedidoTenant(int i, const TenantGrande &sizes);

} // namespace fakeerp
