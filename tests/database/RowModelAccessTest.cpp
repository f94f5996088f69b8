#include "database/RowModelAccess.h"
#include "models/Loja.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Lists read from positional rows must agree with lists read from maps, whatever the query's
// columns: extra ones, a name given twice, a column left out.
TEST(RowModelAccessTest, PositionalRowsReadLikeMaps) {
    QTemporaryDir dir;
    const auto db = Database::open(dir.filePath("t.db"));
    db->executeScript(
        "CREATE TABLE lojas (id INTEGER PRIMARY KEY, nome TEXT, codigo TEXT, cnpj TEXT, "
        "tenant_cnpj TEXT, data_criacao TEXT, ultima_sincronizacao TEXT);"
        "INSERT INTO lojas (nome, codigo, data_criacao) VALUES ('Centro', '3', '2024-03-05T10:00:00.000');"
        "INSERT INTO lojas (nome, cnpj, data_criacao) VALUES ('Norte', '1', '2024-03-06T10:00:00.000')");
    struct Case {
        const char *sql;
        QList<qint64> ids;
        bool fails = false;
    };
    const Case cases[] = {
        {"SELECT * FROM lojas ORDER BY id", {1, 2}},
        {"SELECT *, 'x' AS extra FROM lojas ORDER BY id", {1, 2}},
        {"SELECT *, id + 10 AS id FROM lojas ORDER BY id", {11, 12}}, // the later one wins
        {"SELECT id, nome, codigo FROM lojas", {}, true},             // data_criacao missing: NULL
        {"SELECT * FROM lojas WHERE id > 5", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        const auto ids = [](const QList<Loja> &lojas) {
            QList<qint64> result;
            for (const Loja &l : lojas)
                result << l.id.value_or(-1);
            return result;
        };
        if (c.fails) {
            EXPECT_THROW(RowModelAccess::list<Loja>(db->queryTable(c.sql)), RowConversionError);
            EXPECT_THROW(RowModelAccess::list<Loja>(db->query(c.sql)), RowConversionError);
            continue;
        }
        const QList<Loja> positional = RowModelAccess::list<Loja>(db->queryTable(c.sql));
        EXPECT_EQ(ids(positional), c.ids);
        const QList<Loja> fromMaps = RowModelAccess::list<Loja>(db->query(c.sql));
        ASSERT_EQ(positional.size(), fromMaps.size());
        for (qsizetype i = 0; i < positional.size(); ++i)
            EXPECT_EQ(positional.at(i).toMap(), fromMaps.at(i).toMap());
    }
}

} // namespace
