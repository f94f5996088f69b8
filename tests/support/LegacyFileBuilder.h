#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Writes small database files of the previous product generation for the legacy import's
// tests. Tables are made without column types, so every value keeps the type it is given
// (an id as the text "12", a real 12.0); rows keep the order they were added in. The five
// tables the import requires exist from the start with the columns the import reads; a row
// with other columns adds them, and a table or column can be left out.
class LegacyFileBuilder {
public:
    LegacyFileBuilder();

    LegacyFileBuilder &row(const QString &table, const QVariantMap &values);
    // Makes sure the table exists with at least these columns.
    LegacyFileBuilder &table(const QString &table, const QStringList &columns = {});
    LegacyFileBuilder &withoutTable(const QString &table);
    LegacyFileBuilder &withoutColumn(const QString &table, const QString &column);
    // A config_postgres row naming the company the file was set up for.
    LegacyFileBuilder &companyCnpj(const QVariant &cnpj);
    // Extra SQL run after the tables are written.
    LegacyFileBuilder &sql(const QString &script);
    LegacyFileBuilder &userVersion(int version);

    // Writes the file (replacing one at that path) and returns the path.
    QString write(const QString &path) const;

private:
    struct Table {
        QString name;
        QStringList columns;
        QList<QVariantMap> rows;
    };
    Table &tableNamed(const QString &name);

    QList<Table> tables_;
    QStringList scripts_;
    int userVersion_ = 1;
};
