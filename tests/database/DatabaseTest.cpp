#include "database/Database.h"
#include "database/DatabaseJournal.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

class DatabaseTest : public testing::Test {
protected:
    void SetUp() override {
        db = Database::open(dir.filePath("t.db"));
        db->executeScript(
            "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT UNIQUE, value REAL, data BLOB);"
            "CREATE TABLE child (id INTEGER PRIMARY KEY, t_id INTEGER REFERENCES t(id))");
        db->execute("PRAGMA foreign_keys = ON");
    }
    QTemporaryDir dir;
    std::shared_ptr<Database> db;
};

TEST_F(DatabaseTest, ValuesRoundTripWithTheirKinds) {
    const QByteArray blob("\x00\x01\xff", 3);
    db->insert("INSERT INTO t (name, value, data) VALUES (?, ?, ?)", {QString("São Paulo ✓"), 1.25, blob});
    db->insert("INSERT INTO t (name, value, data) VALUES (?, ?, ?)",
               {QVariant(), QVariant(), QVariant(true)});

    const DbRows rows = db->query("SELECT * FROM t ORDER BY id");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]["name"].toString(), QString("São Paulo ✓"));
    EXPECT_EQ(rows[0]["value"].typeId(), QMetaType::Double);
    EXPECT_EQ(rows[0]["data"].toByteArray(), blob);
    EXPECT_FALSE(rows[1]["name"].isValid()) << "NULL reads as an invalid QVariant";
    EXPECT_EQ(rows[1]["data"].typeId(), QMetaType::LongLong) << "booleans are stored as integers";
    EXPECT_EQ(rows[1]["data"].toLongLong(), 1);
}

// Bound text is read in place while its statement runs: statements run inside another one's row
// loop, with texts of their own, must leave the outer one's text as it was bound. The outer one
// compares its text with a column at every row; an IN list would not tell, since SQLite copies
// its values at the first step.
TEST_F(DatabaseTest, BoundTextHoldsWhileAnotherStatementRunsInsideTheRowLoop) {
    const QString group("Região de São Paulo ✓");
    const QStringList names{"", "a", "São Paulo ✓", "𝄞 clave", QString(300, QChar(0x00e9))};
    db->execute("CREATE TABLE member (grp TEXT, name TEXT)");
    for (const QString &name : names) {
        db->insert("INSERT INTO t (name, value) VALUES (?, ?)", {name, double(name.size())});
        db->insert("INSERT INTO member (grp, name) VALUES (?, ?)", {group, name});
    }

    QStringList seen;
    db->forEachRow("SELECT name FROM member WHERE grp = ? ORDER BY rowid", {group}, [&](const DbRow &row) {
        // Other texts, shorter and longer, bound while the outer loop still runs.
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM t WHERE name = ?", {QString("zz")}), 0);
        db->execute("UPDATE t SET value = value + 1 WHERE name = ? OR name = ?",
                    {QString(500, QChar('x')), row["name"].toString()});
        seen.append(row["name"].toString());
    });
    EXPECT_EQ(seen, names);
    // A cached statement run again with new values binds them, not the last run's.
    for (const QString &name : names)
        EXPECT_EQ(db->scalar("SELECT value FROM t WHERE name = ?", {name}).toDouble(), name.size() + 1)
            << name.toStdString();
}

TEST_F(DatabaseTest, CachedSelectSeesTheColumnsOfTheCurrentSchema) {
    db->insert("INSERT INTO t (name, value, data) VALUES ('a', 1.5, x'01')");
    ASSERT_EQ(db->query("SELECT * FROM t").first().size(), 4);
    db->execute("ALTER TABLE t DROP COLUMN value");
    db->execute("ALTER TABLE t ADD COLUMN extra TEXT DEFAULT 'x'");
    const DbRow row = db->query("SELECT * FROM t").first();
    EXPECT_EQ(row.keys(), QStringList({"data", "extra", "id", "name"}));
    EXPECT_EQ(row.value("data"), QByteArray("\x01")) << "each value under its own column";
    EXPECT_EQ(row.value("extra"), "x");
}

TEST_F(DatabaseTest, InsertReturnsIdOrZeroWhenIgnored) {
    const qint64 first = db->insert("INSERT INTO t (name) VALUES (?)", {"a"});
    EXPECT_GT(first, 0);
    EXPECT_EQ(db->insertRow("t", {{"name", "a"}}, ConflictAlgorithm::Ignore), 0);
    EXPECT_EQ(db->update("UPDATE t SET value = ? WHERE name = ?", {2.0, "a"}), 1);
    EXPECT_EQ(db->update("UPDATE t SET value = ? WHERE name = ?", {2.0, "zzz"}), 0);
    EXPECT_EQ(db->deleteRows("t", "name = ?", {"a"}), 1);
}

TEST_F(DatabaseTest, ValuesNeverBecomeSql) {
    const QString hostile = "x'); DROP TABLE t; --";
    db->insertRow("t", {{"name", hostile}});
    EXPECT_TRUE(db->tableExists("t"));
    EXPECT_EQ(db->scalar("SELECT name FROM t").toString(), hostile);
    EXPECT_THROW(db->insertRow("t; DROP TABLE t", {{"name", "x"}}), DatabaseError);
    EXPECT_THROW(db->insertRow("t", {{"name) VALUES ('x'); --", "x"}}), DatabaseError);
    for (const char *nome : {"t", "_t9", "id_cliente", "A"})
        EXPECT_TRUE(Database::isIdentifier(QString::fromLatin1(nome))) << nome;
    for (const QString &nome : {QString(), QStringLiteral("9t"), QStringLiteral("t\n"), QStringLiteral("t-1"),
                                QStringLiteral("t t"), QStringLiteral("tá"), QStringLiteral("t\"")})
        EXPECT_FALSE(Database::isIdentifier(nome)) << nome.toStdString();
}

TEST_F(DatabaseTest, ErrorsCarryExtendedCodes) {
    db->insert("INSERT INTO t (name) VALUES ('a')");
    try {
        db->insert("INSERT INTO t (name) VALUES ('a')");
        FAIL() << "expected a unique violation";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.code(), SQLITE_CONSTRAINT);
        EXPECT_EQ(e.extendedCode(), SQLITE_CONSTRAINT_UNIQUE);
    }
    try {
        db->insert("INSERT INTO child (t_id) VALUES (999)");
        FAIL() << "expected a foreign-key violation";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.extendedCode(), SQLITE_CONSTRAINT_FOREIGNKEY);
    }
    EXPECT_THROW(db->query("SELECT * FROM missing"), DatabaseError);
    EXPECT_THROW(db->query("SELECT ?", {}), DatabaseError) << "parameter count is checked";
}

TEST_F(DatabaseTest, TransactionsRollBackOnExceptionAndNestAsSavepoints) {
    EXPECT_THROW(db->transaction([&] {
        db->insert("INSERT INTO t (name) VALUES ('outer')");
        throw std::runtime_error("boom");
    }),
                 std::runtime_error);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM t").toInt(), 0);

    db->transaction([&] {
        db->insert("INSERT INTO t (name) VALUES ('kept')");
        EXPECT_THROW(db->transaction([&] {
            db->insert("INSERT INTO t (name) VALUES ('inner')");
            throw std::runtime_error("inner fails");
        }),
                     std::runtime_error);
        const int inside = db->transaction([&] { return db->scalar("SELECT COUNT(*) FROM t").toInt(); });
        EXPECT_EQ(inside, 1);
    });
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(db->query("SELECT name FROM t").size(), 1);
}

TEST_F(DatabaseTest, NamedParametersAndAttach) {
    db->insert("INSERT INTO t (name, value) VALUES (?, ?)", {"a", 1.5});
    EXPECT_EQ(db->queryNamed("SELECT * FROM t WHERE name = :n", QVariantMap{{"n", "a"}}).size(), 1);
    EXPECT_THROW(db->queryNamed("SELECT * FROM t WHERE name = :n", QVariantMap{}), DatabaseError);

    {
        auto other = Database::open(dir.filePath("other.db"));
        other->executeScript("CREATE TABLE o (x TEXT); INSERT INTO o VALUES ('from other')");
    }
    db->attach(dir.filePath("other.db"), "legacy");
    EXPECT_EQ(db->scalar("SELECT x FROM legacy.o").toString(), QString("from other"));
    db->detach("legacy");
    EXPECT_THROW(db->query("SELECT x FROM legacy.o"), DatabaseError);
}

TEST_F(DatabaseTest, ClosedConnectionFailsCleanly) {
    db->close();
    EXPECT_FALSE(db->isOpen());
    EXPECT_THROW(db->query("SELECT 1"), DatabaseError);
    EXPECT_NO_THROW(db->close());
}

TEST_F(DatabaseTest, WriteOnASecondConnectionWaitsForTheFirstOnesShortTransaction) {
    // A backup or a tool may hold the file for a moment: waiting beats "database is locked".
    auto other = Database::open(dir.filePath("t.db"));
    std::promise<void> starting;
    std::future<void> started = starting.get_future();
    std::future<qint64> written;
    db->transaction(
        [&] {
            db->insert("INSERT INTO t (name) VALUES ('first')");
            written = std::async(std::launch::async, [&] {
                starting.set_value();
                return other->insert("INSERT INTO t (name) VALUES ('second')");
            });
            started.wait();
            // Long enough for the other write to find the file locked, far below the timeout.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        },
        TransactionMode::Immediate);
    EXPECT_NO_THROW(EXPECT_GT(written.get(), 0));
    EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), 2);
}

// A file from outside may carry schema that calls functions: only those free of side effects run
// from it, and SQL cannot rewrite the schema or the pages underneath SQLite.
TEST_F(DatabaseTest, EveryConnectionIsDefensiveAndTrustsNoSchema) {
    db->executeScript("CREATE VIEW chama AS SELECT efeito() AS x");
    const struct {
        const char *kind;
        std::shared_ptr<Database> (*open)(const QString &);
    } cases[] = {{"read-write", &Database::open}, {"read-only", &Database::openReadOnly}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        auto conn = c.open(dir.filePath("t.db"));
        EXPECT_EQ(conn->scalar("PRAGMA trusted_schema").toInt(), 0);
        int defensive = -1;
        sqlite3_db_config(conn->handle(), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
        EXPECT_EQ(defensive, 1);

        // A function of the application's own, with a side effect, called from the file's view.
        int calls = 0;
        ASSERT_EQ(sqlite3_create_function(
                      conn->handle(), "efeito", 0, SQLITE_UTF8, &calls,
                      [](sqlite3_context *ctx, int, sqlite3_value **) {
                          ++*static_cast<int *>(sqlite3_user_data(ctx));
                          sqlite3_result_int(ctx, 1);
                      },
                      nullptr, nullptr),
                  SQLITE_OK);
        EXPECT_EQ(conn->scalar("SELECT efeito()").toInt(), 1) << "called directly it runs";
        try {
            conn->query("SELECT x FROM chama");
            ADD_FAILURE() << "the view ran the function";
        } catch (const DatabaseError &e) {
            EXPECT_TRUE(e.message().contains("unsafe use of")) << e.what();
        }
        EXPECT_EQ(calls, 1);
    }
    db->execute("PRAGMA writable_schema = ON");
    EXPECT_THROW(db->execute("UPDATE sqlite_schema SET sql = 'CREATE TABLE t (x)' WHERE name = 't'"),
                 DatabaseError);
    db->execute("PRAGMA writable_schema = OFF");
    EXPECT_EQ(db->scalar("PRAGMA integrity_check").toString(), "ok");
}

// Downloaded pages may commit without waiting for the disk, never anything else: the level is
// lowered only for the transactions of the thread that asked, and always comes back.
TEST_F(DatabaseTest, RelaxedCommitsLowerOnlyTheirOwnThreadsTransactions) {
    db->execute("PRAGMA synchronous = FULL");
    const auto levelInTransaction = [&] {
        return db->transaction([&] { return db->scalar("PRAGMA synchronous").toInt(); });
    };
    EXPECT_EQ(levelInTransaction(), 2);
    {
        const Database::RelaxedCommits relaxed;
        EXPECT_EQ(levelInTransaction(), 1);
        {
            const Database::RelaxedCommits nested;
            EXPECT_EQ(levelInTransaction(), 1);
        }
        EXPECT_EQ(levelInTransaction(), 1);
        {
            const Database::DurableCommits durable;
            EXPECT_EQ(levelInTransaction(), 2) << "a write no later run brings back";
        }
        EXPECT_EQ(levelInTransaction(), 1);
        EXPECT_EQ(db->scalar("PRAGMA synchronous").toInt(), 2) << "outside a transaction";
        EXPECT_EQ(std::async(std::launch::async, levelInTransaction).get(), 2) << "another thread";
        EXPECT_THROW(db->transaction([&] {
            db->insert("INSERT INTO t (name) VALUES ('x')");
            throw std::runtime_error("page fails");
        }),
                     std::runtime_error);
        EXPECT_EQ(db->scalar("PRAGMA synchronous").toInt(), 2) << "after a rollback";
        // A connection already at a lower level keeps it.
        db->execute("PRAGMA synchronous = OFF");
        EXPECT_EQ(levelInTransaction(), 0);
        db->execute("PRAGMA synchronous = FULL");
    }
    EXPECT_FALSE(Database::RelaxedCommits::active());
    EXPECT_EQ(levelInTransaction(), 2);
}

// A download's pages (relaxed commits) have the log copied into the file once it passes its
// threshold (about 4 MB here), at the end of the page, on their own thread: the commit itself copies
// nothing. A reader on an older state never holds the pages up: they go on, and the first page
// after it ends copies what it kept in the log.
TEST_F(DatabaseTest, PageCommitsCopyTheLogIntoTheFileAsItGrows) {
    DatabaseJournal::useWriteAheadLog(*db);
    db->copyLogPast(1000);
    const QByteArray megabyte(1 << 20, 'x');
    const auto commitPages = [&](int megabytes) {
        for (int i = 0; i < megabytes; ++i) {
            const Database::RelaxedCommits page;
            db->transaction([&] { db->insert("INSERT INTO t (data) VALUES (?)", {megabyte}); });
        }
    };
    const QFileInfo file(dir.filePath("t.db"));
    const QFileInfo log(dir.filePath("t.db-wal"));
    const auto megabytes = [](QFileInfo info) {
        info.refresh();
        return info.size() >> 20;
    };

    {
        const Database::RelaxedCommits page;
        for (int i = 0; i < 5; ++i)
            db->transaction([&] { db->insert("INSERT INTO t (data) VALUES (?)", {megabyte}); });
        EXPECT_EQ(megabytes(file), 0) << "no commit copies the log itself";
    }
    EXPECT_GE(megabytes(file), 5) << "copied when the page ended";
    commitPages(7);
    EXPECT_GE(megabytes(file), 8) << "copied as the log grew";
    EXPECT_LE(megabytes(log), 5) << "the log never held much more than 4 MB";

    DatabaseJournal::checkpointIntoFile(*db);
    const qint64 copied = megabytes(file);
    const auto reader = Database::openReadOnly(dir.filePath("t.db"));
    reader->execute("BEGIN");
    ASSERT_EQ(reader->scalar("SELECT COUNT(*) FROM t").toInt(), 12);
    commitPages(8);
    EXPECT_EQ(megabytes(file), copied) << "what the reader sees stays as it is";
    EXPECT_GE(megabytes(log), 8);
    EXPECT_EQ(reader->scalar("SELECT COUNT(*) FROM t").toInt(), 12);
    reader->execute("COMMIT");
    commitPages(1);
    EXPECT_GE(megabytes(file), copied + 9) << "copied once the reader is gone";
}

} // namespace
