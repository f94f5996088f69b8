#pragma once

class V1BackupImportContext;

// Steps 9 and 10 of the legacy import: the file's clients, matched to local clients by CNPJ
// (else CPF) and updated or copied in, then what hangs on them (store links, the responsible
// person, addresses, e-mails, phones, photos), re-pointed to the local clients.
namespace V1BackupClientesImport {

void importClientes(V1BackupImportContext &ctx);
void importClienteDependencias(V1BackupImportContext &ctx);

} // namespace V1BackupClientesImport
