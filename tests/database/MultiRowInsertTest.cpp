#include "database/MultiRowInsert.h"

#include "database/Database.h"

#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class MultiRowInsertTest : public testing::Test {
protected:
    void SetUp() override {
        db = Database::open(dir.filePath("t.db"));
        db->executeScript("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, k INTEGER UNIQUE, v TEXT, "
                          "fixo INTEGER)");
    }

    // k of every row, in id order.
    QList<qint64> keys() {
        QList<qint64> result;
        for (const QVariantList &row : db->queryTable("SELECT k FROM t ORDER BY id").rows)
            result.append(row[0].toLongLong());
        return result;
    }

    QTemporaryDir dir;
    std::shared_ptr<Database> db;
};

// Whatever the number of rows (several statements of the largest size, and a remainder that
// takes statements of every smaller size), every row goes in once, in the order added, with the
// row's constant value.
TEST_F(MultiRowInsertTest, EveryRowGoesInOnceInTheOrderAdded) {
    for (const int rows : {1, 2, 127, 128, 129, 300}) {
        SCOPED_TRACE(rows);
        db->execute("DELETE FROM t");
        MultiRowInsert insert(*db, "INSERT INTO t (k, v, fixo)", "(?, ?, 7)");
        QList<qint64> expected;
        for (int i = 0; i < rows; ++i) {
            insert.add({1000 - i, QStringLiteral("linha %1").arg(i)});
            expected.append(1000 - i);
        }
        EXPECT_EQ(insert.pending(), rows);
        db->transaction([&] { insert.flush([](qsizetype, const std::exception &) { FAIL(); }); });
        EXPECT_EQ(insert.pending(), 0);
        EXPECT_EQ(keys(), expected);
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM t WHERE fixo = 7 AND v = 'linha ' || (1000 - k)").toInt(),
                  rows);
        insert.flush([](qsizetype, const std::exception &) { FAIL(); }); // nothing twice
        EXPECT_EQ(keys().size(), rows);
    }
}

// A row the database refuses fails alone, reported by its position; the rows of its statement
// before and after it go in, and what RETURNING names comes back for each of them alone.
TEST_F(MultiRowInsertTest, ARefusedRowFailsAlone) {
    db->execute("INSERT INTO t (k, v) VALUES (5, 'antes'), (250, 'antes')");
    MultiRowInsert insert(*db, "INSERT INTO t (k, v, fixo)", "(?, ?, 0)", "RETURNING id, k");
    for (int k = 1; k <= 260; ++k)
        insert.add({k, QStringLiteral("nova")});
    QList<qsizetype> refused;
    QMap<qint64, qint64> returned; // k -> id
    db->transaction([&] {
        insert.flush(
            [&](qsizetype row, const std::exception &error) {
                refused.append(row);
                EXPECT_NE(QString::fromUtf8(error.what()).indexOf("UNIQUE"), -1) << error.what();
            },
            [&](const QVariantList &row) { returned.insert(row[1].toLongLong(), row[0].toLongLong()); });
    });
    EXPECT_EQ(refused, (QList<qsizetype>{4, 249}));
    QMap<qint64, qint64> stored;
    for (const QVariantList &row : db->queryTable("SELECT k, id FROM t WHERE v = 'nova'").rows)
        stored.insert(row[0].toLongLong(), row[1].toLongLong());
    EXPECT_EQ(stored.size(), 258);
    EXPECT_EQ(returned, stored);
}

// SQLite may end the whole transaction by itself when a statement fails (a full disk, an I/O
// error; here a trigger's RAISE(ROLLBACK)): the flush then fails with that statement's error and
// writes nothing more, since each row would go in on its own commit, outside the transaction
// its rows belong to. Whether the statement that ends it holds several rows or, after a refusal,
// one.
TEST_F(MultiRowInsertTest, AFailureThatEndsTheTransactionFailsTheFlush) {
    const struct {
        const char *name;
        const char *triggers;
        QList<qsizetype> refused;
    } cases[] = {
        {"several rows",
         "CREATE TRIGGER desfaz BEFORE INSERT ON t WHEN NEW.k = 3 "
         "BEGIN SELECT RAISE(ROLLBACK, 'disco cheio'); END",
         {}},
        {"a row on its own",
         "CREATE TRIGGER recusa BEFORE INSERT ON t WHEN NEW.k = 2 BEGIN SELECT RAISE(ABORT, 'recusada'); "
         "END; "
         "CREATE TRIGGER desfaz BEFORE INSERT ON t WHEN NEW.k = 4 "
         "BEGIN SELECT RAISE(ROLLBACK, 'disco cheio'); END",
         {1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db->executeScript("DROP TRIGGER IF EXISTS recusa; DROP TRIGGER IF EXISTS desfaz");
        db->executeScript(c.triggers);
        MultiRowInsert insert(*db, "INSERT INTO t (k, v, fixo)", "(?, ?, 0)");
        for (int k = 1; k <= 5; ++k)
            insert.add({k, QStringLiteral("nova")});
        QList<qsizetype> refused;
        try {
            db->transaction(
                [&] { insert.flush([&](qsizetype row, const std::exception &) { refused.append(row); }); });
            ADD_FAILURE() << "the flush went on";
        } catch (const DatabaseError &error) {
            EXPECT_TRUE(error.message().startsWith("disco cheio")) << error.what();
        }
        EXPECT_EQ(refused, c.refused);
        EXPECT_FALSE(db->inTransaction());
        EXPECT_TRUE(keys().isEmpty());
    }
}

} // namespace
