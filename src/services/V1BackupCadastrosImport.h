#pragma once

class V1BackupImportContext;

// Steps 1 to 8 of the legacy import: reference tables, stores, sellers, products, price tables,
// payment forms and conditions, and the conditions' instalments. Each matches a file row to a
// local row by a trusted key and maps it there, or copies it in, or passes over it with a
// counted reason. Local keys are read once per step and kept up to date as rows go in, so a
// later row of the file finds one inserted earlier in the run.
namespace V1BackupCadastrosImport {

void importReferenceTables(V1BackupImportContext &ctx);
void importLojas(V1BackupImportContext &ctx);
void importVendedores(V1BackupImportContext &ctx);
void importProdutos(V1BackupImportContext &ctx);
void importTabelasPreco(V1BackupImportContext &ctx);
void importFormasPagamento(V1BackupImportContext &ctx);
void importCondicoesPagamento(V1BackupImportContext &ctx);
void importCondicoesDetalhe(V1BackupImportContext &ctx);

} // namespace V1BackupCadastrosImport
