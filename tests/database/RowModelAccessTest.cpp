/*
 * Runs RowModelAccess against a throwaway SQLite file, with Loja as the sample model. One test
 * reads the same SQL through queryTable and through query and wants equal lists, or the same
 * exception from both. The other writes whole models with insert and updateById, reads them back
 * with byId and compares the toMap() results, so a value in the wrong column shows up. Both tests
 * create their own lojas table.
 */
#include "database/RowModelAccess.h"
#include "models/Loja.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Lists read from positional rows must agree with lists read from maps, whatever the query's
// columns: extra ones, a name given twice, a column left out.
TEST(RowModelAccessTest, PositionalRowsReadLikeMaps) {
    // Declared before db, so it is destroyed after it: the local database handle is released
    // before the directory is removed.
    QTemporaryDir dir;
    const auto db = Database::open(dir.filePath("t.db"));
    db->executeScript(
        "CREATE TABLE lojas (id INTEGER PRIMARY KEY, nome TEXT, codigo TEXT, cnpj TEXT, "
        "tenant_cnpj TEXT, data_criacao TEXT, ultima_sincronizacao TEXT);"
        "INSERT INTO lojas (nome, codigo, data_criacao) VALUES ('Centro', '3', '2024-03-05T10:00:00.000');"
        "INSERT INTO lojas (nome, cnpj, data_criacao) VALUES ('Norte', '1', '2024-03-06T10:00:00.000')");
    struct Case {
        const char *sql;
        // Expected ids in row order; not looked at when fails is true.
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
            // A row without an id becomes -1, which no case expects, so it cannot pass unnoticed.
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
        // For the query with two id columns, rows 1 and 2 must give 11 and 12; taking the first id
        // column would give 1 and 2.
        EXPECT_EQ(ids(positional), c.ids);
        const QList<Loja> fromMaps = RowModelAccess::list<Loja>(db->query(c.sql));
        // ASSERT, because the loop below indexes both lists by the size of the first.
        ASSERT_EQ(positional.size(), fromMaps.size());
        for (qsizetype i = 0; i < positional.size(); ++i)
            EXPECT_EQ(positional.at(i).toMap(), fromMaps.at(i).toMap());
    }
}

// Whole-row writes bind by position: each column must land in its own place, NULLs included,
// an absent id left to SQLite, a given one kept, and the conflict rule honoured.
TEST(RowModelAccessTest, WholeRowWritesPutEveryColumnInItsPlace) {
    QTemporaryDir dir;
    const auto db = Database::open(dir.filePath("t.db"));
    db->executeScript("CREATE TABLE lojas (id INTEGER PRIMARY KEY, nome TEXT, codigo TEXT UNIQUE, cnpj TEXT, "
                      "tenant_cnpj TEXT, data_criacao TEXT, ultima_sincronizacao TEXT)");
    const QDateTime criada(QDate(2024, 3, 5), QTime(10, 0));
    Loja centro{.nome = "Centro", .codigo = "3", .tenantCnpj = "12345678000199", .dataCriacao = criada};
    const qint64 id = RowModelAccess::insert(*db, centro);
    ASSERT_GT(id, 0);
    // The row read back carries its id, so the model needs it too before the maps can be equal.
    centro.id = id;
    const std::optional<Loja> lida = RowModelAccess::byId<Loja>(*db, id);
    ASSERT_TRUE(lida);
    EXPECT_EQ(lida->toMap(), centro.toMap());
    EXPECT_EQ(
        db->scalar("SELECT count(*) FROM lojas WHERE cnpj IS NULL AND ultima_sincronizacao IS NULL").toInt(),
        1);

    Loja norte{.id = 40, .nome = "Norte", .codigo = "4", .dataCriacao = criada};
    EXPECT_EQ(RowModelAccess::insert(*db, norte), 40);
    // Shares codigo '3' with Centro. The default rule throws, Ignore writes nothing and returns 0,
    // and Replace deletes Centro's row and inserts a new one, whose id comes after Norte's 40.
    Loja repetida{.nome = "Outra", .codigo = "3", .dataCriacao = criada};
    EXPECT_THROW(RowModelAccess::insert(*db, repetida), DatabaseError);
    EXPECT_EQ(RowModelAccess::insert(*db, repetida, ConflictAlgorithm::Ignore), 0);
    EXPECT_GT(RowModelAccess::insert(*db, repetida, ConflictAlgorithm::Replace), 40);
    EXPECT_EQ(db->scalar("SELECT nome FROM lojas WHERE codigo = '3'").toString(), "Outra");

    norte.cnpj = "11.222.333/0001-81";
    // An emptied field must be written as NULL, not skipped, or the old '4' would remain.
    norte.codigo.reset();
    norte.ultimaSincronizacao = criada.addDays(1);
    EXPECT_EQ(RowModelAccess::updateById(*db, norte), 1);
    EXPECT_EQ(RowModelAccess::byId<Loja>(*db, 40)->toMap(), norte.toMap());
    EXPECT_EQ(RowModelAccess::updateById(*db, Loja{.nome = "Sem id"}), 0);
    EXPECT_FALSE(RowModelAccess::byId<Loja>(*db, 999));
}

} // namespace
