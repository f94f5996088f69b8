#pragma once

// The ERP API's product catalogue as the fake serves it: products, packagings, product
// photos, prices per table and stock, each a paged list at the server's page size. The lists honour "since":
// a row is listed when it has no change time or changed at or after it. The generators give a catalogue of
// any size, the spellings alternating between camel and snake case.
//
//   serveProdutos(erp, generate(1200, produto)).failPage(2, FakeErpPagedList::Fault::notJson());

#include "support/erp/FakeErpServer.h"

namespace fakeerp {

// "produtos", list "produtos", 500 a page.
FakeErpPagedList &serveProdutos(FakeErpServer &erp, const QJsonArray &rows);
// "produtos/embalagens", list "embalagens", 1000 a page.
FakeErpPagedList &serveEmbalagens(FakeErpServer &erp, const QJsonArray &rows);
// "produtos/fotos", list "fotos", 100 a page.
FakeErpPagedList &serveFotos(FakeErpServer &erp, const QJsonArray &rows);
// "tabelas-preco/produtos", list "produtos", 1000 a page.
FakeErpPagedList &servePrecosTabela(FakeErpServer &erp, const QJsonArray &rows);

// "produtos/estoque", list "estoque", 1000 a request. In cursor mode a request with "after_id"
// gets the rows whose "id" follows it, with pagination {cursorMode, hasMore, nextAfterId};
// faults scripted for page n hit the n-th batch. In page mode every request gets numbered
// pages (no cursorMode), so the client falls back to them.
enum class EstoqueModo { cursor, pagina };
FakeErpPagedList &serveEstoque(FakeErpServer &erp, const QJsonArray &rows,
                               EstoqueModo modo = EstoqueModo::cursor);

// The change time of generated row i: 2024-05-01T00:00:00Z plus i minutes.
QString changeTime(int i);
// The code of generated product i ("P00001").
QString codigoProduto(int i);

// Product i (from 1): code codigoProduto(i), ERP id 100000 + i, price 1 + i % 100.
QJsonObject produto(int i);
// Packaging i: a box of 6 of product i, its own barcode.
QJsonObject embalagem(int i);
// Photo i: the default photo of product i, a tiny PNG in Base64.
QJsonObject foto(int i);
// Price i: product ((i - 1) % products) + 1 in table "T<n>" (n from 1 to tables, one table per
// run of `products` prices), 10 + i % 50.
QJsonObject precoTabela(int i, int products, int tables);
// Stock row i ("id" i): product ((i - 1) % products) + 1 in branch 1 + (i - 1) / products.
QJsonObject estoque(int i, int products);
// The row with `value` (of any JSON shape) under the field `camelKey`: under its snake-case twin
// when that is the spelling the row uses ("precoVenda" replaces "preco_venda" in an even row).
QJsonObject withField(QJsonObject row, const QString &camelKey, const QJsonValue &value);
// Values a field meant for a number may still arrive as: a list, an object, a word and null.
QList<QJsonValue> oddShapes();

// A 1×1 PNG, its bytes differing by `shade`.
QByteArray tinyPng(int shade = 0);

} // namespace fakeerp
