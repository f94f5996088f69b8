/*
 * Analyses a legacy database file and imports it, working on the shared local connection with the
 * file attached under an alias. analisar builds a preview; importar makes its checks and then runs
 * every copy step in one transaction, so a failed run leaves no partial data. Both hold the
 * connection's mutex for as long as the file is attached. The steps share one
 * V1BackupImportContext, and the id maps that earlier steps fill for later ones fix their order.
 * Exceptions leave analisar, while importar turns those raised after it takes the lock into an
 * unsuccessful result.
 */
#include "services/V1BackupImportService.h"

#include "database/DatabaseHelper.h"
#include "services/V1BackupCadastrosImport.h"
#include "services/V1BackupClientesImport.h"
#include "services/V1BackupImportContext.h"
#include "services/V1BackupPedidosImport.h"
#include "services/V1BackupProdutoDependenciasImport.h"
#include "services/V1BackupRotasImport.h"
#include "services/V1BackupSource.h"
#include "services/V1BackupValues.h"
#include "shared/errors/PlainError.h"

#include <QFileInfo>
#include <QHash>

namespace {

constexpr int kPedidosAmostra = 6;

using namespace V1BackupValues;

// Builds SQL that strips the mask inside a query: a stored "123.456.789-01" compares as
// "12345678901". The argument is spliced into the statement, so it must be a column expression and
// not a value.
QString docExpression(const QString &column) {
    // The characters clients type into documents; digits and letters stay as stored.
    return QStringLiteral("replace(replace(replace(replace(%1, '.', ''), '-', ''), '/', ''), ' ', '')")
        .arg(column);
}

// Loads client names and order samples into hashes before it reads the stores, so three statements
// are enough whatever the number of stores and orders.
QList<V1BackupLojaPreview> readLojas(V1BackupSource &file) {
    const QString lojas = QStringLiteral("lojas");
    const QString pedidos = QStringLiteral("pedidos");
    const QString clientes = QStringLiteral("clientes");
    Database &db = file.db();

    QHash<qint64, QString> clienteNomes;
    for (const DbRow &row :
         db.query(QStringLiteral("SELECT %1 AS id, %2 AS razao_social, %3 AS nome_fantasia FROM %4")
                      .arg(file.column(clientes, "id"), file.column(clientes, "razao_social"),
                           file.column(clientes, "nome_fantasia"), file.table(clientes)))) {
        const std::optional<qint64> id = asInt(row.value("id"));
        // If an id appears twice, the first row read gives the name.
        if (!id || clienteNomes.contains(*id))
            continue;
        const QString razao = text(row.value("razao_social"));
        clienteNomes.insert(*id, razao.isEmpty() ? text(row.value("nome_fantasia")) : razao);
    }

    // Every order once, newest first as the file's own ordering has it; each store keeps its
    // first six.
    QHash<qint64, QList<V1BackupPedidoPreview>> amostras;
    for (const DbRow &row :
         db.query(QStringLiteral("SELECT %1 AS id, %2 AS codigo, %3 AS data_pedido, %4 AS valor_total, "
                                 "%5 AS id_cliente, %6 AS id_loja FROM %7 ORDER BY 3 DESC, 1 DESC")
                      .arg(file.column(pedidos, "id"), file.column(pedidos, "codigo"),
                           file.column(pedidos, "data_pedido"), file.column(pedidos, "valor_total"),
                           file.column(pedidos, "id_cliente"), file.column(pedidos, "id_loja"),
                           file.table(pedidos)))) {
        const std::optional<qint64> loja = asInt(row.value("id_loja"));
        if (!loja)
            continue;
        // Creates the list the first time a store id is seen. An id that matches no row of the
        // stores table just leaves a list that is not read.
        QList<V1BackupPedidoPreview> &lista = amostras[*loja];
        if (lista.size() >= kPedidosAmostra)
            continue;
        const std::optional<qint64> cliente = asInt(row.value("id_cliente"));
        // The values follow the field order of V1BackupPedidoPreview. Three of them are strings,
        // so reordering the struct would swap them without a compile error.
        lista.append({text(row.value("codigo")), text(row.value("data_pedido")),
                      cliente ? clienteNomes.value(*cliente) : QString(),
                      asNumber(row.value("valor_total"))});
    }

    QList<V1BackupLojaPreview> result;
    for (const DbRow &row : db.query(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                                         .arg(file.table(lojas), file.column(lojas, "id")))) {
        const std::optional<qint64> id = asInt(row.value("id"));
        if (!id)
            continue;
        // value() gives an empty list for a store without orders, so the store is still shown. The
        // field order of V1BackupLojaPreview matters here too.
        result.append({*id, text(row.value("nome")), text(row.value("codigo")), digitsOnly(row.value("cnpj")),
                       amostras.value(*id)});
    }
    return result;
}

// Fills the client totals, then the repeated documents. The second query joins both columns with
// UNION ALL because UNION would merge the repeats that GROUP BY has to count. One client with the
// same document in both columns therefore counts twice and is listed.
void countClientes(V1BackupSource &file, V1BackupImportPreview &preview) {
    const QString clientes = QStringLiteral("clientes");
    const QString cnpj = file.column(clientes, "cnpj");
    const QString cpf = file.column(clientes, "cpf");
    // Each comparison yields 1 or 0, so sum counts the matches; coalesce turns NULL into a blank,
    // without which the comparison would be NULL and drop out of the sum. The groups overlap: of
    // three clients, one with both documents, one with a CPF only and one with none, the results
    // are 3, 1, 2 and 1.
    const auto row = file.db().queryFirst(
        QStringLiteral("SELECT count(*) AS total, "
                       "sum(trim(coalesce(%1, '')) <> '') AS com_cnpj, "
                       "sum(trim(coalesce(%2, '')) <> '') AS com_cpf, "
                       "sum(trim(coalesce(%1, '')) = '' AND trim(coalesce(%2, '')) = '') AS sem_documento "
                       "FROM %3")
            .arg(cnpj, cpf, file.table(clientes)));
    const auto count = [&row](const char *key) {
        // sum over an empty table is NULL, not 0, hence the fallback.
        return int(asInt(row ? row->value(key) : QVariant()).value_or(0));
    };
    preview.clientesTotal = count("total");
    preview.clientesComCnpj = count("com_cnpj");
    preview.clientesComCpf = count("com_cpf");
    preview.clientesSemDocumento = count("sem_documento");

    // A CNPJ and a CPF that reduce to the same characters are one document.
    for (const DbRow &dup : file.db().query(
             QStringLiteral(
                 "SELECT doc FROM ("
                 "SELECT %1 AS doc FROM %3 WHERE trim(coalesce(%4, '')) <> '' "
                 "UNION ALL SELECT %2 AS doc FROM %3 WHERE trim(coalesce(%5, '')) <> '') "
                 "WHERE trim(coalesce(doc, '')) <> '' GROUP BY doc HAVING count(*) > 1 ORDER BY doc")
                 .arg(docExpression(cnpj), docExpression(cpf), file.table(clientes), cnpj, cpf)))
        preview.documentosDuplicados << text(dup.value("doc"));
}

void findBarcodeDuplicates(V1BackupSource &file, V1BackupImportPreview &preview) {
    const QString produtos = QStringLiteral("produtos");
    // The query below names the column directly and would fail on a file without it.
    if (!file.hasColumn(produtos, "codigo_barras"))
        return;
    Database &db = file.db();
    // Grouped on the barcode as stored; the import groups on the normalised one.
    for (const DbRow &group : db.query(QStringLiteral("SELECT codigo_barras FROM %1 "
                                                      "WHERE trim(coalesce(codigo_barras, '')) <> '' "
                                                      "GROUP BY codigo_barras HAVING count(*) > 1 "
                                                      "ORDER BY codigo_barras")
                                           .arg(file.table(produtos)))) {
        // Kept as read, because the inner query compares it with the stored column; the normalised
        // form might match no row.
        const QVariant stored = group.value("codigo_barras");
        V1BackupProdutoDuplicadoPreview duplicado{barcode(stored), {}};
        // Orders the products by description, then by id, so equal descriptions keep a stable
        // order.
        for (const DbRow &row :
             db.query(QStringLiteral("SELECT %1 AS id, %2 AS descricao, %3 AS codigo, "
                                     "codigo_barras, %4 AS unidade, %5 AS preco FROM %6 "
                                     "WHERE codigo_barras = ? ORDER BY 2, 1")
                          .arg(file.column(produtos, "id"), file.column(produtos, "descricao"),
                               file.column(produtos, "codigo"), file.column(produtos, "unidade"),
                               file.column(produtos, "preco"), file.table(produtos)),
                      {stored})) {
            // An unreadable id becomes 0 and is left out with the other non-positive ones, so a
            // group may list fewer products than it has rows.
            const qint64 id = asInt(row.value("id")).value_or(0);
            if (id <= 0)
                continue;
            duplicado.produtos.append({id, text(row.value("descricao")), text(row.value("codigo")),
                                       barcode(row.value("codigo_barras")), text(row.value("unidade")),
                                       asNumber(row.value("preco"))});
        }
        preview.produtosDuplicadosPorBarra.append(duplicado);
    }
}

// The file's stores that have no CNPJ digits and no store chosen for them, as the user knows
// them: the name and code, or the name and the id when there is no code.
QStringList lojasSemMapeamentoManual(V1BackupSource &file, const V1BackupImportOptions &options) {
    const QString lojas = QStringLiteral("lojas");
    QStringList listed;
    for (const DbRow &row : file.db().query(
             QStringLiteral("SELECT %1 AS id, %2 AS nome, %3 AS codigo, %4 AS cnpj FROM %5 ORDER BY 1")
                 .arg(file.column(lojas, "id"), file.column(lojas, "nome"), file.column(lojas, "codigo"),
                      file.column(lojas, "cnpj"), file.table(lojas)))) {
        const std::optional<qint64> id = asInt(row.value("id"));
        // A store is left out of the list for any of three reasons: its id does not read, it has
        // CNPJ digits, or the user has already chosen a local store for it.
        if (!id || !digitsOnly(row.value("cnpj")).isEmpty() || options.mapeamentoManualLojas.contains(*id))
            continue;
        const QString codigo = text(row.value("codigo"));
        // A store "Centro" with code 12 is listed as "Centro/codigo 12"; without a code and with
        // id 7 it is "Centro (id antigo 7)".
        listed << text(row.value("nome")) + (codigo.isEmpty() ? QStringLiteral(" (id antigo %1)").arg(*id)
                                                              : QStringLiteral("/codigo ") + codigo);
    }
    return listed;
}

} // namespace

V1BackupImportService::V1BackupImportService(DatabaseHelper &database)
    : database_(database) {}

// Prefers the text form a PlainError carries. For other exceptions what() is decoded as UTF-8,
// which matches how V1BackupImportError encodes its message.
QString V1BackupImportService::failureText(const std::exception &e) {
    if (const auto *plain = dynamic_cast<const PlainError *>(&e))
        return plain->textForm();
    return QString::fromUtf8(e.what());
}

V1BackupImportPreview V1BackupImportService::analisar(const QString &path) {
    const std::shared_ptr<Database> db = database_.database();
    // The file stays attached to the shared connection only while this call holds it.
    std::lock_guard lock(db->mutex());
    // Declared after the lock and so destroyed before it: the file is released while the mutex is
    // still held, also when a reader throws.
    V1BackupSource file(*db, path, QString::fromLatin1(kPreviewAlias), database_.getDatabaseFilePath());
    // Comes before the readers, since readLojas and countClientes query their tables without
    // asking whether they exist.
    file.validarTabelasObrigatorias();

    V1BackupImportPreview preview;
    preview.sourceCompanyCnpj = digitsOnly(file.sourceConfigCnpj().value_or(QString()));
    preview.lojas = readLojas(file);
    countClientes(file, preview);
    findBarcodeDuplicates(file, preview);
    return preview;
}

V1BackupImportResult V1BackupImportService::importar(const QString &path,
                                                     const V1BackupImportOptions &options) {
    // Answers a wrong path before the connection is touched. By default SQLite's ATTACH can create
    // an empty database at a path that does not exist.
    if (!QFileInfo(path).isFile())
        return V1BackupImportResult(false, QStringLiteral("Arquivo de backup nao encontrado."));
    const std::shared_ptr<Database> db = database_.database();
    // Held from the attach to the detach: other callers wait, and none of them runs a statement
    // inside the import's transaction.
    std::lock_guard lock(db->mutex());
    // The lock sits outside this block and the file inside it, so on an exception the file is
    // destroyed before the handler runs, with the mutex still held.
    try {
        // SQLite refuses ATTACH inside a transaction: the checks come first, outside it.
        V1BackupSource file(*db, path, QString::fromLatin1(kImportAlias), database_.getDatabaseFilePath());
        file.validarTabelasObrigatorias();
        const QString sourceCompanyCnpj = digitsOnly(file.sourceConfigCnpj().value_or(QString()));
        // A single undecided store refuses the whole import, and it does so before the transaction
        // begins, so there is nothing to undo.
        if (const QStringList pending = lojasSemMapeamentoManual(file, options); !pending.isEmpty())
            return V1BackupImportResult(
                false,
                QStringLiteral("O backup tem lojas sem CNPJ. Confirme manualmente a loja real antes de "
                               "importar: ") +
                    pending.join(QStringLiteral(", ")) + QLatin1Char('.'));

        // Lives outside the lambda because the counters are needed after the commit. The context
        // only holds a reference to it.
        V1BackupImportResult result;
        // Immediate mode takes SQLite's write lock at the start, so another writer is met here and
        // not halfway through the steps.
        db->transaction(
            [&] {
                V1BackupImportContext ctx(*db, file, options, sourceCompanyCnpj, result);
                ctx.afterChildRowError = childRowErrorHook_;
                // Must precede the steps: with no columns loaded, bothHave would answer false for
                // every table and dependent rows would be passed over without an error.
                ctx.loadTargetColumns();
                V1BackupCadastrosImport::importReferenceTables(ctx);
                // Fills ctx.lojas, which the client store links read later. Run after them, it
                // would raise no error: each link would be counted as
                // "clientes_lojas_sem_mapeamento".
                V1BackupCadastrosImport::importLojas(ctx);
                V1BackupCadastrosImport::importVendedores(ctx);
                V1BackupCadastrosImport::importProdutos(ctx);
                V1BackupCadastrosImport::importTabelasPreco(ctx);
                V1BackupCadastrosImport::importFormasPagamento(ctx);
                V1BackupCadastrosImport::importCondicoesPagamento(ctx);
                V1BackupCadastrosImport::importCondicoesDetalhe(ctx);
                V1BackupClientesImport::importClientes(ctx);
                // Needs the client map from the line above; without it each dependent row would be
                // skipped as having no client.
                V1BackupClientesImport::importClienteDependencias(ctx);
                V1BackupProdutoDependenciasImport::importProdutoDependencias(ctx);
                V1BackupPedidosImport::importPedidos(ctx);
                V1BackupRotasImport::importRotas(ctx);
                // A second pass over the orders, since their routes did not exist locally when
                // they went in. It has to follow both importPedidos and importRotas, when the
                // order and route maps are complete.
                V1BackupPedidosImport::linkPedidosInseridosARotas(ctx);
                V1BackupPedidosImport::importHistoricoPedidos(ctx);
            },
            TransactionMode::Immediate);
        // Reached only once the transaction has returned without throwing, so the success message
        // never describes a run that was rolled back.
        result.message = QStringLiteral(
            "Importacao concluida. Confira os totais e sincronize depois para reconciliar com o servidor.");
        return result;
    } catch (const std::exception &e) {
        // The counters of a failed import are not reported: nothing of it stayed.
        return V1BackupImportResult(false, QStringLiteral("Erro ao importar: ") + failureText(e));
    }
}
