/*
 * Gathers tables, rows and scripts in memory and touches the disk only in write(), which replays
 * them into a new database. The chained calls find their table through tableNamed(), which adds a
 * missing one, so their order matters: withoutTable() and withoutColumn() undo only what came
 * before them, and a later row() brings the table or column back.
 */
#include "support/LegacyFileBuilder.h"

#include "database/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

LegacyFileBuilder::LegacyFileBuilder() {
    table("lojas", {"id", "nome", "codigo", "cnpj", "data_criacao"});
    table("produtos", {"id", "descricao", "codigo", "codigo_barras", "unidade", "preco", "id_produto_hadrel",
                       "data_criacao"});
    table("clientes", {"id", "razao_social", "nome_fantasia", "cnpj", "cpf", "data_criacao"});
    table("pedidos", {"id", "codigo", "id_vendedor", "id_loja", "id_cliente", "data_pedido", "valor_total",
                      "status", "data_criacao"});
    table("pedidos_itens", {"id", "id_pedido", "id_produto", "quantidade", "preco_unitario", "valor_total"});
}

// The reference points into tables_, so use it before anything is appended to or removed from that
// list.
LegacyFileBuilder::Table &LegacyFileBuilder::tableNamed(const QString &name) {
    for (Table &t : tables_)
        if (t.name == name)
            return t;
    tables_.append({name, {}, {}});
    return tables_.last();
}

LegacyFileBuilder &LegacyFileBuilder::table(const QString &name, const QStringList &columns) {
    Table &t = tableNamed(name);
    for (const QString &column : columns)
        if (!t.columns.contains(column))
            t.columns << column;
    return *this;
}

LegacyFileBuilder &LegacyFileBuilder::row(const QString &name, const QVariantMap &values) {
    // Widens the table first, so that each key of the row has a column: a row with id and "uf"
    // adds "uf" to lojas.
    table(name, values.keys());
    tableNamed(name).rows << values;
    return *this;
}

LegacyFileBuilder &LegacyFileBuilder::withoutTable(const QString &name) {
    tables_.removeIf([&name](const Table &t) { return t.name == name; });
    return *this;
}

LegacyFileBuilder &LegacyFileBuilder::withoutColumn(const QString &name, const QString &column) {
    Table &t = tableNamed(name);
    // The rows must lose the value too, since write() passes each row map whole to insertRow().
    t.columns.removeAll(column);
    for (QVariantMap &r : t.rows)
        r.remove(column);
    return *this;
}

LegacyFileBuilder &LegacyFileBuilder::companyCnpj(const QVariant &cnpj) {
    // Ids follow the rows already there: the first call gives 1, the second 2.
    const int id = int(tableNamed("config_postgres").rows.size()) + 1;
    return row("config_postgres",
               {{"id", id}, {"host", "erp.exemplo.com.br"}, {"port", 443}, {"cnpj", cnpj}});
}

LegacyFileBuilder &LegacyFileBuilder::sql(const QString &script) {
    scripts_ << script;
    return *this;
}

LegacyFileBuilder &LegacyFileBuilder::userVersion(int version) {
    userVersion_ = version;
    return *this;
}

QString LegacyFileBuilder::write(const QString &path) const {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Tables left from an earlier file would make the CREATE TABLE statements fail.
    QFile::remove(path);
    auto db = Database::open(path);
    db->transaction([&] {
        for (const Table &t : tables_) {
            QStringList columns;
            for (const QString &column : t.columns)
                columns << QLatin1Char('"') + column + QLatin1Char('"');
            db->executeScript(QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(t.name, columns.join(", ")));
            for (const QVariantMap &r : t.rows)
                db->insertRow(t.name, r);
        }
        // Scripts run in the order given, when the rows are already in, so they can change them.
        for (const QString &script : scripts_)
            db->executeScript(script);
    });
    db->setUserVersion(userVersion_);
    db->close();
    return path;
}
