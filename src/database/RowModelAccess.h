#pragma once

#include "database/Database.h"
#include "database/MultiRowInsert.h"

#include <QList>

#include <optional>

// The few moves every data-access module makes with row models: rows to models, and a
// model's map inserted or written back by id. The table name comes from the model's schema,
// never from outside input.
class RowModelAccess {
public:
    template <typename Model> static QList<Model> list(const DbRows &rows) {
        QList<Model> models;
        models.reserve(rows.size());
        for (const DbRow &row : rows)
            models.append(Model::fromMap(row));
        return models;
    }

    // The same from positional rows: each column is found by name once for the whole list.
    template <typename Model> static QList<Model> list(const DbTable &table) {
        const auto &schema = Model::schema();
        const QList<qsizetype> &positions = positionsOf<Model>(table.columns);
        QList<Model> models;
        models.reserve(table.rows.size());
        for (const QVariantList &row : table.rows)
            models.append(schema.fromValues(positions, row));
        return models;
    }

    // A model with the values its row held when read, in the schema's column order (empty when
    // not known): enough to tell that writing the model back would change nothing.
    template <typename Model> struct Read {
        Model model;
        QVariantList stored;
    };

    // byIds, each model with its row's values. The schema's columns are read by name, in its
    // order, so that the row read is already those values.
    template <typename Model> static QList<Read<Model>> readsByIds(Database &db, const QList<qint64> &ids) {
        if (ids.isEmpty())
            return {};
        DbTable table = selectByIds(db, Model::schema().table(), ids, wholeRow<Model>().columns);
        const auto &schema = Model::schema();
        const QList<qsizetype> &positions = positionsOf<Model>(table.columns);
        QList<Read<Model>> reads;
        reads.reserve(table.rows.size());
        for (QVariantList &row : table.rows) {
            Model model = schema.fromValues(positions, row);
            reads.append(Read<Model>{std::move(model), std::move(row)});
        }
        return reads;
    }

    // Whether updateById would write only what the row already holds: every column of the same
    // kind and value (an integer is not the same as its text, nor NULL as an empty text).
    template <typename Model> static bool holds(const QVariantList &stored, const Model &model) {
        return Model::schema().holds(stored, model);
    }

    template <typename Model> static std::optional<Model> first(const std::optional<DbRow> &row) {
        if (!row)
            return std::nullopt;
        return Model::fromMap(*row);
    }

    template <typename Model> static std::optional<Model> byId(Database &db, qint64 id) {
        const QList<Model> rows = list<Model>(db.queryTable(
            QStringLiteral("SELECT * FROM %1 WHERE id = ? LIMIT 1").arg(Model::schema().table()), {id}));
        if (rows.isEmpty())
            return std::nullopt;
        return rows.first();
    }

    // The rows with these ids, in the table's order; one bound parameter per id.
    template <typename Model> static QList<Model> byIds(Database &db, const QList<qint64> &ids) {
        if (ids.isEmpty())
            return {};
        return list<Model>(selectByIds(db, Model::schema().table(), ids, QStringLiteral("*")));
    }

    template <typename Model>
    static qint64 insert(Database &db, const Model &model,
                         ConflictAlgorithm conflict = ConflictAlgorithm::None) {
        const WholeRow &row = wholeRow<Model>();
        QVariantList values = Model::schema().toValues(model);
        if (row.idAt >= 0 && values.at(row.idAt).isNull()) {
            // SQLite assigns the id.
            values.removeAt(row.idAt);
            return db.insert(Database::insertPrefix(conflict) + row.insertWithoutId, values);
        }
        return db.insert(Database::insertPrefix(conflict) + row.insertWithId, values);
    }

    // New models inserted many to a statement, SQLite assigning their ids: the inserter, and what
    // add() takes of each model. The model's id, if any, is not written.
    template <typename Model> static MultiRowInsert newRows(Database &db) {
        const WholeRow &row = wholeRow<Model>();
        return MultiRowInsert(db, QStringLiteral("INSERT INTO ") + row.headWithoutId, row.valuesWithoutId);
    }
    template <typename Model> static QVariantList newRowValues(const Model &model) {
        QVariantList values = Model::schema().toValues(model);
        if (const qsizetype idAt = wholeRow<Model>().idAt; idAt >= 0)
            values.removeAt(idAt);
        return values;
    }

    // Writes every column of the model (none as NULL) to the row with the model's id; a model
    // without id changes nothing.
    template <typename Model> static int updateById(Database &db, const Model &model) {
        if (!model.id)
            return 0;
        const WholeRow &row = wholeRow<Model>();
        QVariantList values = Model::schema().toValues(model);
        if (row.idAt >= 0)
            values.removeAt(row.idAt);
        values.append(*model.id);
        return db.update(row.updateById, values);
    }

private:
    // The statements that write a whole row, made once per model: a download writes tens of
    // thousands of rows, and building the text and a map of every column for each of them cost
    // more than the statement's own work. Values are bound in the schema's column order.
    struct WholeRow {
        QString insertWithId;    // "<table> (<columns>) VALUES (?, ...)" after "INSERT ... INTO "
        QString insertWithoutId; // the same without the id column
        QString headWithoutId;   // "<table> (<columns but id>)"
        QString valuesWithoutId; // "(?, ...)", one mark per column but id
        QString updateById;      // "UPDATE <table> SET <column> = ?, ... WHERE id = ?", id not set
        QString columns;         // "<column>,...", every column in the schema's order
        qsizetype idAt = -1;     // the id column's place
    };

    template <typename Model> static const WholeRow &wholeRow() {
        static const WholeRow row = makeWholeRow(Model::schema().table(), Model::schema().columnNames());
        return row;
    }

    static WholeRow makeWholeRow(const QString &table, const QStringList &columns);

    // "SELECT <columns> FROM <table> WHERE id IN (...)", one bound parameter per id (ids not
    // empty); columns is "*" or the schema's own list.
    static DbTable selectByIds(Database &db, const QString &table, const QList<qint64> &ids,
                               const QString &columns);

    // Each schema column's place among a query's columns. Found by name once per thread and
    // model while the query's columns stay the same: reading rows one at a time by id would
    // otherwise match every column against every name.
    template <typename Model> static const QList<qsizetype> &positionsOf(const QStringList &columns) {
        thread_local QStringList lastColumns;
        thread_local QList<qsizetype> positions;
        if (positions.isEmpty() || columns != lastColumns) {
            positions = Model::schema().positionsIn(columns);
            lastColumns = columns;
        }
        return positions;
    }
};
