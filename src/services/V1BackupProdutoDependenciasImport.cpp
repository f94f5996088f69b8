/*
 * Copies the rows that depend on products, replacing the file's ids with local ones through
 * ctx.produtos and ctx.tabelasPreco, which must be filled beforehand. Stock, packagings and photos
 * share one generic child copy; prices hang on two parents and so have their own loop, which
 * merges into an existing price or inserts a new one.
 */
#include "services/V1BackupProdutoDependenciasImport.h"

#include "services/V1BackupImportContext.h"
#include "services/V1BackupImportResult.h"

namespace V1BackupProdutoDependenciasImport {

namespace {

const QString kIdProduto = QStringLiteral("id_produto");

void copyProductChildTable(V1BackupImportContext &ctx, const QString &table) {
    ctx.copyChildTable(table, kIdProduto, ctx.produtos, QStringLiteral("_sem_produto_barra"));
}

void importPrecosPorTabela(V1BackupImportContext &ctx) {
    const QString table = QStringLiteral("produtos_tabelas_preco");
    const QString idTabela = QStringLiteral("id_tabela_preco");
    if (!ctx.bothHave(table))
        return;
    ctx.forEachSourceRow(table, [&](const DbRow &row) {
        const std::optional<qint64> produto = ctx.mapped(ctx.produtos, row.value(kIdProduto));
        const std::optional<qint64> tabela = ctx.mapped(ctx.tabelasPreco, row.value(idTabela));
        // A price means nothing without both its product and its price table, so one missing link
        // is enough to skip it.
        if (!produto || !tabela) {
            ctx.result.countSkipped(QStringLiteral("produtos_tabelas_preco_sem_mapeamento"));
            return;
        }
        QVariantMap copy = ctx.filtered(row, table);
        copy.insert(kIdProduto, *produto);
        copy.insert(idTabela, *tabela);
        // Asked for each row, so it also finds prices inserted earlier in this loop: if the file
        // has product 5 with table 2 twice, the first row is inserted and the second merged into
        // it. Among local duplicates the lowest id is taken.
        const QVariant existing = ctx.db.scalar(QStringLiteral("SELECT id FROM produtos_tabelas_preco WHERE "
                                                               "id_produto = ? AND id_tabela_preco = ? "
                                                               "ORDER BY id LIMIT 1"),
                                                {*produto, *tabela});
        // The empty list holds back no column, unlike the merge of orders, which protects the
        // synchronisation's columns.
        if (existing.isValid() && !existing.isNull())
            ctx.mergeInto(table, existing.toLongLong(), copy, {});
        else
            ctx.insert(table, copy);
        ctx.result.countImported(table);
    });
}

} // namespace

void importProdutoDependencias(V1BackupImportContext &ctx) {
    for (const QString &table : {QStringLiteral("produtos_estoque"), QStringLiteral("produto_embalagens"),
                                 QStringLiteral("produtos_fotos")})
        copyProductChildTable(ctx, table);
    importPrecosPorTabela(ctx);
}

} // namespace V1BackupProdutoDependenciasImport
