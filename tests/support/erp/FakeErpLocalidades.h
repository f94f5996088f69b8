#pragma once

// The ERP API's cities, address types and phone types as the fake serves them, 500 a page.
// "cidades" honours "updatedSince" (rows without "updatedAt" always listed).
//
//   serveCidades(erp, generate(1200, cidade)).failPage(2, FakeErpPagedList::Fault::httpStatus(500));

#include "support/erp/FakeErpServer.h"

namespace fakeerp {

FakeErpPagedList &serveCidades(FakeErpServer &erp, const QJsonArray &rows);
FakeErpPagedList &serveTiposEndereco(FakeErpServer &erp, const QJsonArray &rows);
FakeErpPagedList &serveTiposTelefone(FakeErpServer &erp, const QJsonArray &rows);

// City i (from 1): ERP id i, IBGE code 1100000 + i, state 11 + i % 27.
QJsonObject cidade(int i);
// Type i of branch 1 + (i - 1) % 2 (ERP id i).
QJsonObject tipoEndereco(int i);
QJsonObject tipoTelefone(int i);

} // namespace fakeerp
