#pragma once

#include "database/Database.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class V1BackupSource;
struct V1BackupImportOptions;
struct V1BackupImportResult;

// What the steps of one legacy import share: the connection (inside the import's transaction),
// the attached file, the user's options, the counters, the local schema and the id maps that
// earlier steps fill for later ones (file id -> local id; a row mapped to an existing local row
// and a row inserted are both there, a row passed over is not).
class V1BackupImportContext {
public:
    V1BackupImportContext(Database &db, V1BackupSource &source, const V1BackupImportOptions &options,
                          QString sourceCompanyCnpj, V1BackupImportResult &result);

    Database &db;
    V1BackupSource &source;
    const V1BackupImportOptions &options;
    // Digits of the company CNPJ the file was set up for; "" when it names none.
    const QString sourceCompanyCnpj;
    V1BackupImportResult &result;

    QHash<qint64, qint64> lojas;
    QHash<qint64, qint64> vendedores;
    QHash<qint64, qint64> produtos;
    QHash<qint64, qint64> tabelasPreco;
    QHash<qint64, qint64> formas;
    QHash<qint64, qint64> condicoes;
    QHash<qint64, qint64> clientes;
    QHash<qint64, qint64> pedidos;
    QHash<qint64, qint64> rotas;
    // The file's route id of each order this run inserted, by local order id: the routes come
    // in after the orders.
    QHash<qint64, qint64> rotaDosPedidosInseridos;
    // Runs after a child row was refused and undone (tests end the transaction here).
    std::function<void(Database &)> afterChildRowError;

    // The local id the map gives for the file's value read as an integer; none when it does
    // not read or is not mapped.
    static std::optional<qint64> mapped(const QHash<qint64, qint64> &map, const QVariant &value);

    // Reads the column lists of every local table (names not beginning with "sqlite_").
    void loadTargetColumns();
    bool localHas(const QString &table) const { return columns_.contains(table); }
    bool localHasColumn(const QString &table, const QString &column) const;
    // The file and the local database both have the table.
    bool bothHave(const QString &table) const;

    // Every row of the file's table with all its columns, by ascending id (else in the file's
    // own order), one at a time.
    void forEachSourceRow(const QString &table, const std::function<void(const DbRow &)> &fn,
                          bool byId = true);

    // The row copy: the file row's columns that the local table also has, without "id".
    QVariantMap filtered(const DbRow &row, const QString &table) const;
    // Inserts into a local table; the new id, or 0 when an ignoring insert left the row out.
    qint64 insert(const QString &table, const QVariantMap &values,
                  ConflictAlgorithm conflict = ConflictAlgorithm::None);
    void updateById(const QString &table, qint64 id, const QVariantMap &values);
    // Updates a matched local row from the file's copy, leaving alone the columns in `kept` and
    // every column the copy has as NULL. Returns what was written.
    QVariantMap mergeInto(const QString &table, qint64 id, QVariantMap copy, const QStringList &kept);
    // Copies a table that hangs on clients or products: `parentColumn` re-pointed through
    // `parents` (else skipped table + unmappedSuffix), each row inserted or ignored under the
    // local rules (imported[table]); a row the database refuses is undone alone and counted
    // table + "_duplicado".
    void copyChildTable(const QString &table, const QString &parentColumn,
                        const QHash<qint64, qint64> &parents, const QString &unmappedSuffix);

private:
    QHash<QString, QSet<QString>> columns_;
};
