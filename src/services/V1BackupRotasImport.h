#pragma once

class V1BackupImportContext;

// Step 13 of the legacy import: the file's routes, matched to a local route of the same seller
// and store by trimmed name or copied in, and their clients.
namespace V1BackupRotasImport {

void importRotas(V1BackupImportContext &ctx);

} // namespace V1BackupRotasImport
