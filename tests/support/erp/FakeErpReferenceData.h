#pragma once

// The ERP API's reference lists as the fake serves them: users, sellers, stores, payment forms,
// payment conditions (with their instalments under "detalhes") and price tables, each a paged
// list at the server's page size, with small data sets in the server's camel- and snake-case
// spellings and generators for longer lists.
//
//   serveUsuarios(erp, usuarios()).failPage(2, FakeErpPagedList::Fault::httpStatus(429), 3);

#include "support/erp/FakeErpServer.h"

namespace fakeerp {

// "users": the list under "usuarios", or "users" when the test asks for it.
FakeErpPagedList &serveUsuarios(FakeErpServer &erp, const QJsonArray &rows,
                                const QString &listKey = QStringLiteral("usuarios"));
FakeErpPagedList &serveVendedores(FakeErpServer &erp, const QJsonArray &rows);
FakeErpPagedList &serveLojas(FakeErpServer &erp, const QJsonArray &rows);
FakeErpPagedList &serveFormasPagamento(FakeErpServer &erp, const QJsonArray &rows);
FakeErpPagedList &serveCondicoesPagamento(FakeErpServer &erp, const QJsonArray &rows);
FakeErpPagedList &serveTabelasPreco(FakeErpServer &erp, const QJsonArray &rows);

// Small data sets, both spellings mixed.
QJsonArray usuarios();
QJsonArray vendedores();
QJsonArray lojas();
QJsonArray formasPagamento();
QJsonArray condicoesPagamento();
QJsonArray tabelasPreco();

// Row i (from 1) of a long list: distinct logins, person ids, codes and CNPJs.
QJsonObject usuario(int i);
QJsonObject vendedor(int i);
QJsonObject loja(int i);
QJsonObject formaPagamento(int i);
QJsonObject condicaoPagamento(int i);
QJsonObject tabelaPreco(int i);

} // namespace fakeerp
