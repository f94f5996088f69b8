#pragma once

class V1BackupImportContext;

// Steps 12 and 14 of the legacy import: the file's orders with their items, matched to local
// orders by code, and the orders' history; and, once the routes are in, the route link of the
// orders this run inserted.
namespace V1BackupPedidosImport {

void importPedidos(V1BackupImportContext &ctx);
// The file's route id of each inserted order, through the route map; unmapped stays NULL.
void linkPedidosInseridosARotas(V1BackupImportContext &ctx);
void importHistoricoPedidos(V1BackupImportContext &ctx);

} // namespace V1BackupPedidosImport
