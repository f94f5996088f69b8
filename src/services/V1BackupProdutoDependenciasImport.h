#pragma once

class V1BackupImportContext;

// Step 11 of the legacy import: what hangs on the products (stock, packagings, photos, prices
// per price table), re-pointed to the local products and price tables.
namespace V1BackupProdutoDependenciasImport {

void importProdutoDependencias(V1BackupImportContext &ctx);

} // namespace V1BackupProdutoDependenciasImport
