#pragma once

#include "database/Database.h"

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
        const QList<qsizetype> positions = schema.positionsIn(table.columns);
        QList<Model> models;
        models.reserve(table.rows.size());
        for (const QVariantList &row : table.rows)
            models.append(schema.fromValues(positions, row));
        return models;
    }

    template <typename Model> static std::optional<Model> first(const std::optional<DbRow> &row) {
        if (!row)
            return std::nullopt;
        return Model::fromMap(*row);
    }

    template <typename Model> static std::optional<Model> byId(Database &db, qint64 id) {
        return first<Model>(db.queryFirst(
            QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(Model::schema().table()), {id}));
    }

    // The rows with these ids, in the table's order; one bound parameter per id.
    template <typename Model> static QList<Model> byIds(Database &db, const QList<qint64> &ids) {
        if (ids.isEmpty())
            return {};
        QString marks = QStringLiteral("?");
        marks += QStringLiteral(",?").repeated(ids.size() - 1);
        QVariantList params;
        params.reserve(ids.size());
        for (const qint64 id : ids)
            params << id;
        return list<Model>(db.queryTable(
            QStringLiteral("SELECT * FROM %1 WHERE id IN (%2)").arg(Model::schema().table(), marks), params));
    }

    template <typename Model>
    static qint64 insert(Database &db, const Model &model,
                         ConflictAlgorithm conflict = ConflictAlgorithm::None) {
        return db.insertRow(Model::schema().table(), model.toMap(), conflict);
    }

    // Writes every column of the model (none as NULL) to the row with the model's id; a model
    // without id changes nothing.
    template <typename Model> static int updateById(Database &db, const Model &model) {
        if (!model.id)
            return 0;
        return db.updateRows(Model::schema().table(), model.toMap(), QStringLiteral("id = ?"), {*model.id});
    }
};
