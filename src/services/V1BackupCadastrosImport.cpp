/*
 * Merges the registration tables of a backup file into the local database without doubling rows
 * that are already there. The usual path is to index the local rows by their natural keys, walk
 * the file's rows, and either reuse the matching local row or insert a copy. Where other rows
 * refer to the table, the context's maps record which local id stands for each file id resolved.
 * New rows also join the index, so repeats within the file meet the first copy. The payment
 * conditions must be imported before their details, which read that map. The skipped counters
 * cover reused rows as well as refused ones.
 */
#include "services/V1BackupCadastrosImport.h"

#include "services/V1BackupImportContext.h"
#include "services/V1BackupImportOptions.h"
#include "services/V1BackupImportResult.h"
#include "services/V1BackupSource.h"
#include "services/V1BackupValues.h"

#include <QSet>

namespace V1BackupCadastrosImport {

using namespace V1BackupValues;

namespace {

const QString kId = QStringLiteral("id");

// Map keys made of several parts.
QString key(const QString &a, const QString &b) {
    // The separator keeps the parts apart: "1" with "23" and "12" with "3" would both read "123"
    // if simply joined. It also means that a key of two empty parts is not an empty string.
    return a + QChar(0x1f) + b;
}

QString keyOf(qint64 a, qint64 b) {
    return key(QString::number(a), QString::number(b));
}

// The stored CNPJ of a store with the punctuation of the usual mask taken out.
QString unmaskedCnpj(const QVariant &value) {
    // "12.345.678/0001-90" becomes "12345678000190", the form in which importLojas looks up the
    // file's value. Only these three characters are taken out.
    return text(value).remove(QLatin1Char('.')).remove(QLatin1Char('-')).remove(QLatin1Char('/'));
}

// Reads `select` (which must give "id" first among its columns) over the local table in id
// order and keeps, for each key that keyOf gives, the first id; an empty key is left out.
QHash<QString, qint64> firstIdByKey(Database &db, const QString &sql,
                                    const std::function<QString(const DbRow &)> &keyOfRow) {
    QHash<QString, qint64> ids;
    for (const DbRow &row : db.query(sql)) {
        const QString k = keyOfRow(row);
        // Refusing a key already present keeps the lowest id only because the caller's SQL orders
        // by id; a new caller must do the same.
        if (!k.isEmpty() && !ids.contains(k))
            ids.insert(k, row.value(kId).toLongLong());
    }
    return ids;
}

// For tables recognised by their own columns instead of a mapped id: a row is copied unless a
// local one has the same values in all of `keys`. No id map is filled, and nothing here translates
// the key values to local ones.
void copyByUniqueColumns(V1BackupImportContext &ctx, const QString &table, const QStringList &keys) {
    if (!ctx.bothHave(table))
        return;
    QStringList conditions;
    // Names cannot be bound as parameters, so the columns are quoted into the text and only the
    // values are bound. For cidades the condition compares id_cidade and then cod_filial, and the
    // values below must be gathered in that same order.
    for (const QString &column : keys)
        conditions << V1BackupSource::quoted(column) + QStringLiteral(" = ?");
    const QString lookup = QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                               .arg(V1BackupSource::quoted(table), conditions.join(QStringLiteral(" AND ")));
    ctx.forEachSourceRow(
        table,
        [&](const DbRow &row) {
            QVariantList values;
            for (const QString &column : keys) {
                // An SQL comparison with NULL is never true, so a row with a null key part could
                // not be found again and would be copied anew by each import. It is left out
                // instead.
                const QVariant value = row.value(column);
                if (!value.isValid() || value.isNull()) {
                    ctx.result.countSkipped(table);
                    return;
                }
                values << value;
            }
            // Compared as stored: the local column's type decides, as SQL compares.
            if (ctx.db.scalar(lookup, values).isValid()) {
                ctx.result.countSkipped(table + QStringLiteral("_existente"));
                return;
            }
            // The row goes in before the next one is read, so a repeat of its key later in the
            // file is found by the lookup.
            ctx.insert(table, ctx.filtered(row, table));
            ctx.result.countImported(table);
        },
        false);
}

// Shared by payment methods and payment conditions; `map` receives file id to local id for both
// reused and inserted rows. A file row with a code and a branch is matched by that pair alone, any
// other by its normalized description. There is no fallback from the first to the second: code
// "10" in branch 2 does not match a local "10" of branch 1, even with equal descriptions, and is
// inserted.
void importCodigoFilialTable(V1BackupImportContext &ctx, const QString &table, QHash<qint64, qint64> &map) {
    if (!ctx.bothHave(table))
        return;
    QHash<QString, qint64> byCodeAndBranch;
    QHash<QString, qint64> byDescription;
    for (const DbRow &row :
         ctx.db.query(QStringLiteral("SELECT id, codigo, cod_filial, descricao FROM %1 ORDER BY id")
                          .arg(V1BackupSource::quoted(table)))) {
        const qint64 id = row.value(kId).toLongLong();
        const QString code = text(row.value(QStringLiteral("codigo")));
        const std::optional<qint64> branch = asInt(row.value(QStringLiteral("cod_filial")));
        if (!code.isEmpty() && branch && !byCodeAndBranch.contains(key(code, QString::number(*branch))))
            byCodeAndBranch.insert(key(code, QString::number(*branch)), id);
        // Local rows are indexed by description even when they have a code, so a file row lacking
        // code or branch can still match them.
        const QString description = normalizeText(row.value(QStringLiteral("descricao")));
        if (!byDescription.contains(description))
            byDescription.insert(description, id);
    }
    // The file's company replaces the tenant in the copies only when it is known and the local
    // table has the column; otherwise the copy keeps what the filter gave.
    const bool withTenant =
        ctx.localHasColumn(table, QStringLiteral("tenant_cnpj")) && !ctx.sourceCompanyCnpj.isEmpty();

    ctx.forEachSourceRow(table, [&](const DbRow &row) {
        const std::optional<qint64> id = asInt(row.value(kId));
        if (!id)
            return;
        const QString code = text(row.value(QStringLiteral("codigo")));
        const std::optional<qint64> branch = asInt(row.value(QStringLiteral("cod_filial")));
        const QString description = normalizeText(row.value(QStringLiteral("descricao")));
        const bool byCode = !code.isEmpty() && branch;
        const QString codeKey = byCode ? key(code, QString::number(*branch)) : QString();
        const auto found = byCode ? byCodeAndBranch.constFind(codeKey) : byDescription.constFind(description);
        // The iterator must be compared with the end of the hash it came from, hence the same
        // choice on both sides.
        if (found != (byCode ? byCodeAndBranch.constEnd() : byDescription.constEnd())) {
            map.insert(*id, *found);
            ctx.result.countSkipped(table + QStringLiteral("_existentes"));
            return;
        }
        QVariantMap copy = ctx.filtered(row, table);
        if (withTenant)
            copy.insert(QStringLiteral("tenant_cnpj"), ctx.sourceCompanyCnpj);
        const qint64 localId = ctx.insert(table, copy);
        map.insert(*id, localId);
        // A later file row with the same code and branch now maps to this new row instead of
        // adding another.
        if (byCode)
            byCodeAndBranch.insert(codeKey, localId);
        byDescription.insert(description, localId);
        ctx.result.countImported(table);
    });
}

} // namespace

// These tables fill no id map, so their place among the other imports does not matter to the maps.
void importReferenceTables(V1BackupImportContext &ctx) {
    copyByUniqueColumns(ctx, QStringLiteral("cidades"),
                        {QStringLiteral("id_cidade"), QStringLiteral("cod_filial")});
    copyByUniqueColumns(ctx, QStringLiteral("tipos_endereco"),
                        {QStringLiteral("id_tipo_end"), QStringLiteral("cod_filial")});
    copyByUniqueColumns(ctx, QStringLiteral("tipos_telefone"),
                        {QStringLiteral("id_tipo_telefone"), QStringLiteral("cod_filial")});
}

// Resolves each file store in a fixed order: a manual mapping first, then the CNPJ, then
// insertion. A store without a CNPJ and without a manual mapping is counted and gets no entry in
// the map, so rows that depend on it cannot be translated.
void importLojas(V1BackupImportContext &ctx) {
    const QString lojas = QStringLiteral("lojas");
    const QString cnpjColumn = QStringLiteral("cnpj");
    QHash<QString, qint64> byCnpj;
    if (ctx.localHasColumn(lojas, cnpjColumn))
        byCnpj = firstIdByKey(ctx.db, QStringLiteral("SELECT id, cnpj FROM lojas ORDER BY id"),
                              [&](const DbRow &row) { return unmaskedCnpj(row.value(cnpjColumn)); });
    const bool withTenant = ctx.localHasColumn(lojas, QStringLiteral("tenant_cnpj"));

    ctx.forEachSourceRow(lojas, [&](const DbRow &row) {
        const std::optional<qint64> id = asInt(row.value(kId));
        if (!id)
            return;
        const QString digits = digitsOnly(row.value(cnpjColumn));
        // A manual choice is final. When its target is missing or has no CNPJ, the store stays
        // unmapped and is not tried by its own CNPJ, which could silently tie it to a store the
        // user did not pick.
        const auto manual = ctx.options.mapeamentoManualLojas.constFind(*id);
        if (manual != ctx.options.mapeamentoManualLojas.constEnd()) {
            // Without a local CNPJ column the query selects NULL under the same name, so the row
            // can be read the same way and the target counts as having no CNPJ.
            const std::optional<DbRow> target = ctx.db.queryFirst(
                QStringLiteral("SELECT id, %1 AS cnpj FROM lojas WHERE id = ?")
                    .arg(ctx.localHasColumn(lojas, cnpjColumn) ? cnpjColumn : QStringLiteral("NULL")),
                {*manual});
            if (!target)
                ctx.result.countSkipped(QStringLiteral("lojas_mapeamento_manual_invalido"));
            else if (digitsOnly(target->value(cnpjColumn)).isEmpty())
                ctx.result.countSkipped(QStringLiteral("lojas_mapeamento_manual_sem_cnpj_destino"));
            else {
                ctx.lojas.insert(*id, *manual);
                ctx.result.countSkipped(QStringLiteral("lojas_mapeadas_manualmente"));
            }
            return;
        }
        if (digits.isEmpty()) {
            ctx.result.countSkipped(QStringLiteral("lojas_sem_cnpj"));
            return;
        }
        if (const auto found = byCnpj.constFind(digits); found != byCnpj.constEnd()) {
            ctx.lojas.insert(*id, *found);
            ctx.result.countSkipped(QStringLiteral("lojas_existentes"));
            return;
        }
        QVariantMap copy = ctx.filtered(row, lojas);
        // When the file's company is unknown, the store's own digits serve as its tenant.
        if (withTenant)
            copy.insert(QStringLiteral("tenant_cnpj"),
                        ctx.sourceCompanyCnpj.isEmpty() ? digits : ctx.sourceCompanyCnpj);
        const qint64 localId = ctx.insert(lojas, copy);
        ctx.lojas.insert(*id, localId);
        // The key is taken from the value actually copied and in the same form as the local index,
        // so a second file store with this CNPJ maps to the new row. If the filter dropped the
        // column, the key is empty and is not indexed.
        const QString insertedKey = unmaskedCnpj(copy.value(cnpjColumn));
        if (!insertedKey.isEmpty() && !byCnpj.contains(insertedKey))
            byCnpj.insert(insertedKey, localId);
        ctx.result.countImported(lojas);
    });
}

// A seller is recognised by name and code together, so the same name under two codes makes two
// sellers. A seller without a code matches only one that has the same name and no code either.
void importVendedores(V1BackupImportContext &ctx) {
    const QString vendedores = QStringLiteral("vendedores");
    if (!ctx.bothHave(vendedores))
        return;
    // Names compare as the file's are read: blanks collapsed, every letter upper-cased.
    QHash<QString, qint64> byNameAndCode = firstIdByKey(
        ctx.db, QStringLiteral("SELECT id, nome, codigo FROM vendedores ORDER BY id"), [](const DbRow &row) {
            return key(normalizeText(row.value(QStringLiteral("nome"))),
                       text(row.value(QStringLiteral("codigo"))));
        });

    ctx.forEachSourceRow(vendedores, [&](const DbRow &row) {
        const std::optional<qint64> id = asInt(row.value(kId));
        if (!id)
            return;
        const QString name = normalizeText(row.value(QStringLiteral("nome")));
        // The joined key is never empty because of its separator, so a missing name has to be
        // caught here; otherwise nameless sellers with equal codes would be merged.
        if (name.isEmpty()) {
            ctx.result.countSkipped(QStringLiteral("vendedores_sem_nome"));
            return;
        }
        // "vendedor  um" with code "7" gives "VENDEDOR UM", the separator and "7", which also
        // finds a local "Vendedor Um" with that code.
        const QString k = key(name, text(row.value(QStringLiteral("codigo"))));
        if (const auto found = byNameAndCode.constFind(k); found != byNameAndCode.constEnd()) {
            ctx.vendedores.insert(*id, *found);
            ctx.result.countSkipped(QStringLiteral("vendedores_existentes"));
            return;
        }
        const qint64 localId = ctx.insert(vendedores, ctx.filtered(row, vendedores));
        ctx.vendedores.insert(*id, localId);
        byNameAndCode.insert(k, localId);
        ctx.result.countImported(vendedores);
    });
}

// Matches a product by id_produto_hadrel, then by code, then by barcode, and moves on to the next
// key when one finds nothing. The barcode is the weakest key and is trusted only when a single
// product carries it, both in the file and locally. Two passes are needed because a repeated
// barcode must be known before its first product is resolved.
void importProdutos(V1BackupImportContext &ctx) {
    const QString produtos = QStringLiteral("produtos");
    const QString hadrelColumn = QStringLiteral("id_produto_hadrel");
    const QString codeColumn = QStringLiteral("codigo");
    const QString barcodeColumn = QStringLiteral("codigo_barras");

    // The file's products, read once: first to find the barcodes several of them share, then
    // product by product.
    QList<DbRow> rows;
    QHash<QString, int> fileBarcodeCount;
    ctx.forEachSourceRow(produtos, [&](const DbRow &row) {
        rows.append(row);
        // Rows without a usable id are counted too, although the second pass leaves them out.
        const QString code = barcode(row.value(barcodeColumn));
        if (!code.isEmpty())
            ++fileBarcodeCount[code];
    });

    QHash<qint64, qint64> byHadrel;
    QHash<QString, qint64> byCode;
    QHash<QString, qint64> byBarcode;
    // Remembers barcodes already struck from the index. If local products 4, 9 and 12 share one, 4
    // enters it, 9 removes it, and without this set 12 would enter it again as if it were unique.
    QSet<QString> ambiguousLocalBarcodes;
    const bool localHadrel = ctx.localHasColumn(produtos, hadrelColumn);
    // The alias gives the column the same name whether it exists locally or NULL stands in for it,
    // so the loop reads both cases alike.
    for (const DbRow &row :
         ctx.db.query(QStringLiteral("SELECT id, %1 AS id_produto_hadrel, codigo, codigo_barras "
                                     "FROM produtos ORDER BY id")
                          .arg(localHadrel ? hadrelColumn : QStringLiteral("NULL")))) {
        const qint64 id = row.value(kId).toLongLong();
        if (const std::optional<qint64> hadrel = asInt(row.value(hadrelColumn));
            hadrel && !byHadrel.contains(*hadrel))
            byHadrel.insert(*hadrel, id);
        if (const QString code = text(row.value(codeColumn)); !code.isEmpty() && !byCode.contains(code))
            byCode.insert(code, id);
        const QString code = barcode(row.value(barcodeColumn));
        if (code.isEmpty() || ambiguousLocalBarcodes.contains(code))
            continue;
        if (byBarcode.contains(code)) {
            // Carried by more than one local product: not a key.
            byBarcode.remove(code);
            ambiguousLocalBarcodes.insert(code);
        } else {
            byBarcode.insert(code, id);
        }
    }

    for (const DbRow &row : std::as_const(rows)) {
        const std::optional<qint64> id = asInt(row.value(kId));
        if (!id)
            continue;
        const std::optional<qint64> hadrel = asInt(row.value(hadrelColumn));
        const QString code = text(row.value(codeColumn));
        const QString bar = barcode(row.value(barcodeColumn));
        // The count includes this product itself, so 1 means unique in the file and 2 or more
        // means shared.
        const bool duplicatedBarcode = !bar.isEmpty() && fileBarcodeCount.value(bar) > 1;

        // The order of the branches is the order of confidence. A product whose id and code both
        // disagree with its barcode's owner follows the id, and its own values are not written to
        // the local product.
        if (hadrel && byHadrel.contains(*hadrel)) {
            ctx.produtos.insert(*id, byHadrel.value(*hadrel));
            ctx.result.countSkipped(QStringLiteral("produtos_existentes_id_hadrel"));
        } else if (!code.isEmpty() && byCode.contains(code)) {
            ctx.produtos.insert(*id, byCode.value(code));
            ctx.result.countSkipped(QStringLiteral("produtos_existentes_codigo"));
        } else if (!bar.isEmpty() && !duplicatedBarcode && byBarcode.contains(bar)) {
            ctx.produtos.insert(*id, byBarcode.value(bar));
            ctx.result.countSkipped(QStringLiteral("produtos_existentes_barra"));
        } else if (!hadrel && code.isEmpty() && bar.isEmpty()) {
            // Nothing identifies this product, so a copy could not be recognised by the next
            // import and would be added again. It gets no map entry.
            ctx.result.countSkipped(QStringLiteral("produtos_sem_chave_confiavel"));
        } else if (!hadrel && code.isEmpty() && duplicatedBarcode) {
            // Two file products that have only the same barcode cannot be told apart, so both are
            // refused. With a code or an id they would reach the insertion below.
            ctx.result.countSkipped(QStringLiteral("produtos_barra_duplicada_sem_codigo_hadrel"));
        } else {
            // Reached by an unmatched product that has an id_produto_hadrel, a code, or a barcode
            // unique in the file.
            const qint64 localId = ctx.insert(produtos, ctx.filtered(row, produtos));
            ctx.produtos.insert(*id, localId);
            if (hadrel)
                byHadrel.insert(*hadrel, localId);
            if (!code.isEmpty())
                byCode.insert(code, localId);
            // A shared barcode stays out of the index for the same reason that it was not used to
            // match.
            if (!bar.isEmpty() && !duplicatedBarcode)
                byBarcode.insert(bar, localId);
            ctx.result.countImported(produtos);
        }
    }
}

// A table with a code is matched by code alone and one without a code by name alone. A file table
// with code "A1" is therefore inserted even if a local table has its name under code "B2", which
// keeps two price tables with equal names apart.
void importTabelasPreco(V1BackupImportContext &ctx) {
    const QString tabelas = QStringLiteral("tabelas_preco");
    if (!ctx.bothHave(tabelas))
        return;
    QHash<QString, qint64> byCode =
        firstIdByKey(ctx.db, QStringLiteral("SELECT id, codigo FROM tabelas_preco ORDER BY id"),
                     [](const DbRow &row) { return text(row.value(QStringLiteral("codigo"))); });
    // Holds the first id of each name, including tables that have a code, so a file table without
    // one can match them.
    QHash<QString, qint64> byName;
    for (const DbRow &row : ctx.db.query(QStringLiteral("SELECT id, nome FROM tabelas_preco ORDER BY id"))) {
        const QString name = normalizeText(row.value(QStringLiteral("nome")));
        if (!byName.contains(name))
            byName.insert(name, row.value(kId).toLongLong());
    }

    ctx.forEachSourceRow(tabelas, [&](const DbRow &row) {
        const std::optional<qint64> id = asInt(row.value(kId));
        if (!id)
            return;
        const QString code = text(row.value(QStringLiteral("codigo")));
        const QString name = normalizeText(row.value(QStringLiteral("nome")));
        const std::optional<qint64> found =
            !code.isEmpty() ? (byCode.contains(code) ? std::optional(byCode.value(code)) : std::nullopt)
                            : (byName.contains(name) ? std::optional(byName.value(name)) : std::nullopt);
        if (found) {
            ctx.tabelasPreco.insert(*id, *found);
            ctx.result.countSkipped(QStringLiteral("tabelas_preco_existentes"));
            return;
        }
        const qint64 localId = ctx.insert(tabelas, ctx.filtered(row, tabelas));
        ctx.tabelasPreco.insert(*id, localId);
        if (!code.isEmpty())
            byCode.insert(code, localId);
        // An older owner of the name keeps it, so a later table without a code still maps to the
        // lowest id and not to this new row.
        if (!byName.contains(name))
            byName.insert(name, localId);
        ctx.result.countImported(tabelas);
    });
}

void importFormasPagamento(V1BackupImportContext &ctx) {
    importCodigoFilialTable(ctx, QStringLiteral("formas_pagamento"), ctx.formas);
}

// Fills the map that importCondicoesDetalhe needs, so it has to run first.
void importCondicoesPagamento(V1BackupImportContext &ctx) {
    importCodigoFilialTable(ctx, QStringLiteral("condicoes_pagamento"), ctx.condicoes);
}

// Copies the instalments of the conditions already in the map, whether those were inserted or
// matched. A matched condition thus gains just the instalments it lacks. Run before
// importCondicoesPagamento, it would find an empty map and skip all the rows.
void importCondicoesDetalhe(V1BackupImportContext &ctx) {
    const QString detalhe = QStringLiteral("condicoes_pagamento_detalhe");
    if (!ctx.bothHave(detalhe))
        return;
    // Keyed by local condition and instalment. Rows missing either value are not indexed, as they
    // could not be compared.
    QSet<QString> existing;
    for (const DbRow &row :
         ctx.db.query(QStringLiteral("SELECT id_condicao, parcela FROM condicoes_pagamento_detalhe"))) {
        const std::optional<qint64> condicao = asInt(row.value(QStringLiteral("id_condicao")));
        const std::optional<qint64> parcela = asInt(row.value(QStringLiteral("parcela")));
        if (condicao && parcela)
            existing.insert(keyOf(*condicao, *parcela));
    }

    ctx.forEachSourceRow(detalhe, [&](const DbRow &row) {
        const std::optional<qint64> fileCondicao = asInt(row.value(QStringLiteral("id_condicao")));
        if (!fileCondicao || !ctx.condicoes.contains(*fileCondicao)) {
            ctx.result.countSkipped(QStringLiteral("condicoes_pagamento_detalhe_sem_condicao"));
            return;
        }
        // From here on the local id is used. If file condition 3 became local 8, its instalment 2
        // is looked up as 8 and 2; looking up 3 would test an unrelated local condition.
        const qint64 condicao = ctx.condicoes.value(*fileCondicao);
        const std::optional<qint64> parcela = asInt(row.value(QStringLiteral("parcela")));
        // A row without an instalment number cannot be compared and is inserted without this
        // check.
        if (parcela && existing.contains(keyOf(condicao, *parcela))) {
            ctx.result.countSkipped(QStringLiteral("condicoes_pagamento_detalhe_existente"));
            return;
        }
        QVariantMap copy = ctx.filtered(row, detalhe);
        // Replaces the file's id in the copy; left as it was, the instalment would hang on
        // whatever local condition happens to have that number.
        copy.insert(QStringLiteral("id_condicao"), condicao);
        ctx.insert(detalhe, copy);
        // Stops a repeat of the instalment later in the file, including one from another file
        // condition that maps to the same local one.
        if (parcela)
            existing.insert(keyOf(condicao, *parcela));
        ctx.result.countImported(detalhe);
    });
}

} // namespace V1BackupCadastrosImport
