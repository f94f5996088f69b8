/*
 * Runs the single shared DatabaseHelper against a real SQLite file and checks what an open, a
 * reset and a failed open leave behind, in memory and on disk. Recorder supplies the create,
 * upgrade and startup-pass steps, so a test can count which ones an open ran and make the upgrade
 * or the pass fail. The fixture installs those steps and removes the database file before each
 * test, then puts the standard steps back. Most tests prepare a file or a failure first and then
 * call database(), since that call is what triggers the steps.
 */
#include "database/DatabaseHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

// Stand-in steps that record what the open ran.
struct Recorder {
    // The counters are atomic because the steps run on whichever thread opens the database, and
    // one test opens from two threads.
    std::atomic<int> creates = 0;
    std::atomic<int> upgrades = 0;
    std::atomic<int> passes = 0;
    // Stays -1 until an upgrade has run, and afterwards keeps the last starting version until the
    // next upgrade overwrites it.
    std::atomic<int> lastUpgradeFrom = -1;
    bool failUpgrade = false;
    bool failPass = false;

    // The lambdas capture this, so the Recorder must outlive the time its lifecycle is installed
    // in the helper.
    DatabaseLifecycle lifecycle() {
        return {
            [this](Database &db) {
                ++creates;
                // The child table references parent so that a test can see foreign keys being
                // enforced, not just switched on.
                db.executeScript("CREATE TABLE config_postgres (id INTEGER PRIMARY KEY, cnpj TEXT);"
                                 "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
                                 "CREATE TABLE child (id INTEGER PRIMARY KEY,"
                                 " parent_id INTEGER REFERENCES parent(id))");
            },
            [this](Database &db, int from, int) {
                ++upgrades;
                lastUpgradeFrom = from;
                // The table is created before the possible throw, so a failed upgrade has a real
                // change to undo. A test then looks for this table to see whether it was rolled
                // back.
                db.executeScript("CREATE TABLE added_by_upgrade (id INTEGER PRIMARY KEY)");
                if (failUpgrade)
                    throw DatabaseError("upgrade step failed", 1);
            },
            [this](Database &) {
                // Counted before the throw, so a pass that fails still shows up as having been
                // run.
                ++passes;
                if (failPass)
                    throw std::runtime_error("pass failed");
            },
        };
    }
};

// The helper is one instance for the whole process while the recorder belongs to a single test, so
// both the file and the installed steps have to be set up again each time.
class DatabaseHelperTest : public testing::Test {
protected:
    void SetUp() override {
        helper().setLifecycle(recorder.lifecycle());
        QFile::remove(helper().getDatabaseFilePath());
    }
    // The helper outlives this fixture. Without this, its lifecycle would keep lambdas pointing at
    // a destroyed recorder.
    void TearDown() override { helper().setLifecycle(DatabaseLifecycle::standard()); }

    static DatabaseHelper &helper() { return DatabaseHelper::instance(); }

    // Writes a file at the given version, bypassing the helper.
    void writeFileAtVersion(int version, const QString &script = {}) {
        // The helper may not have opened anything yet, so the folder is made here.
        QDir().mkpath(QFileInfo(helper().getDatabaseFilePath()).absolutePath());
        auto db = Database::open(helper().getDatabaseFilePath());
        if (!script.isEmpty())
            db->executeScript(script);
        db->setUserVersion(version);
        // Closed so that the helper's own open is the one that meets the stored version.
        db->close();
    }

    Recorder recorder;
};

TEST_F(DatabaseHelperTest, NewFileIsCreatedAtCurrentVersionWithForeignKeysOn) {
    const QString path = helper().getDatabaseFilePath();
    EXPECT_TRUE(path.endsWith("/databases/tarnelo.db"));
    EXPECT_TRUE(path.startsWith(qEnvironmentVariable("TARNELO_DATA_DIR")));

    auto db = helper().database();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(db->userVersion(), 53);
    // SQLite keeps this setting per connection, not in the file, so it has to be read on the
    // connection the helper returned.
    EXPECT_EQ(db->scalar("PRAGMA foreign_keys").toInt(), 1);
    EXPECT_EQ(recorder.creates, 1);
    EXPECT_EQ(recorder.upgrades, 0);
    EXPECT_EQ(recorder.passes, 1);
    EXPECT_EQ(helper().database().get(), db.get()) << "later uses get the same connection";
    EXPECT_EQ(recorder.passes, 1);

    db->insert("INSERT INTO parent (id) VALUES (1)");
    db->insert("INSERT INTO child (parent_id) VALUES (1)");
    // Child 1 still refers to parent 1, so the delete breaks the reference and must be refused.
    EXPECT_THROW(db->remove("DELETE FROM parent WHERE id = 1"), DatabaseError);
}

// Commits go to the write-ahead log and wait for the disk; the order list's read-only
// connections, opened before or after, see each commit at their next read.
TEST_F(DatabaseHelperTest, CommitsGoThroughTheLogAndEveryReaderSeesThem) {
    auto db = helper().database();
    EXPECT_EQ(db->scalar("PRAGMA journal_mode").toString(), "wal");
    // 2 is SQLite's FULL level, which syncs the log at each commit in this journal mode.
    EXPECT_EQ(db->scalar("PRAGMA synchronous").toInt(), 2);
    auto early = Database::openReadOnly(helper().getDatabaseFilePath());
    // This read happens while the table is empty, so the later counts of 1, 2 and 3 show that an
    // already open reader moves forward with each commit.
    EXPECT_EQ(early->scalar("SELECT COUNT(*) FROM parent").toInt(), 0);
    for (int i = 1; i <= 3; ++i) {
        db->transaction([&] { db->insert("INSERT INTO parent (id) VALUES (?)", {i}); });
        EXPECT_EQ(early->scalar("SELECT COUNT(*) FROM parent").toInt(), i);
        EXPECT_EQ(Database::openReadOnly(helper().getDatabaseFilePath())
                      ->scalar("SELECT COUNT(*) FROM parent")
                      .toInt(),
                  i);
    }
    EXPECT_TRUE(QFile::exists(helper().getDatabaseFilePath() + "-wal"));
}

TEST_F(DatabaseHelperTest, StoredVersionDecidesTheSteps) {
    struct Case {
        int stored;
        int creates, upgrades, versionAfter;
    };
    // With 53 as the current version, stored 1 and 52 each take one upgrade call and end at 53, 53
    // takes none, and 60 takes none and is not lowered.
    const Case cases[] = {
        {1, 0, 1, 53},
        {52, 0, 1, 53},
        {53, 0, 0, 53},
        {60, 0, 0, 60}, // a newer release's file keeps its version
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        // Without the reset, database() would hand back the previous case's connection and never
        // look at the new file.
        helper().closeAndReset();
        QFile::remove(helper().getDatabaseFilePath());
        // One recorder serves all the cases, so its counts are cleared before each of them.
        recorder.creates = recorder.upgrades = recorder.passes = 0;
        writeFileAtVersion(c.stored);

        auto db = helper().database();
        EXPECT_EQ(recorder.creates, c.creates);
        EXPECT_EQ(recorder.upgrades, c.upgrades);
        EXPECT_EQ(recorder.passes, 1);
        EXPECT_EQ(db->userVersion(), c.versionAfter);
        // lastUpgradeFrom is not cleared between cases: at stored 53 it still holds 52 from the
        // case before, so it is compared only when an upgrade was expected.
        if (c.upgrades) {
            EXPECT_EQ(recorder.lastUpgradeFrom, c.stored);
        }

        // The second open finds the version left by the first. For stored 1 that is 53, so
        // upgrades stays at 1 while passes goes from 1 to 2.
        helper().closeAndReset();
        helper().database();
        EXPECT_EQ(recorder.upgrades, c.upgrades) << "the next open upgrades nothing";
        EXPECT_EQ(recorder.passes, 2) << "the pass runs again after closeAndReset";
    }
}

TEST_F(DatabaseHelperTest, FailingUpgradeLeavesTheFileAsItWasAndIsRetried) {
    writeFileAtVersion(20, "CREATE TABLE kept (x TEXT); INSERT INTO kept VALUES ('ação')");
    recorder.failUpgrade = true;

    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROW(helper().database(), DatabaseError);
        // Opened directly, because going through the helper would start the upgrade again instead
        // of showing what the failure left.
        auto raw = Database::open(helper().getDatabaseFilePath());
        EXPECT_EQ(raw->userVersion(), 20);
        EXPECT_FALSE(raw->tableExists("added_by_upgrade"));
        EXPECT_EQ(raw->scalar("SELECT x FROM kept").toString(), QString("ação"));
    }
    EXPECT_EQ(recorder.upgrades, 2) << "every open tries the whole upgrade again";
    // The pass comes after the upgrade, so an open that fails there never reaches it.
    EXPECT_EQ(recorder.passes, 0);

    recorder.failUpgrade = false;
    EXPECT_EQ(helper().database()->userVersion(), 53);
}

TEST_F(DatabaseHelperTest, FailingStartupPassDoesNotReachTheCaller) {
    recorder.failPass = true;
    // Declared outside the macro so that the connection can still be checked after the assertion.
    std::shared_ptr<Database> db;
    EXPECT_NO_THROW(db = helper().database());
    EXPECT_EQ(recorder.passes, 1);
    EXPECT_EQ(db->userVersion(), 53);
}

TEST_F(DatabaseHelperTest, TwoThreadsAskingFirstGetOneOpenAndOnePass) {
    std::shared_ptr<Database> a, b;
    std::thread first([&] { a = helper().database(); });
    std::thread second([&] { b = helper().database(); });
    first.join();
    second.join();
    // Read only after both joins, so neither pointer is still being written.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(recorder.creates, 1);
    EXPECT_EQ(recorder.passes, 1);
}

TEST_F(DatabaseHelperTest, ResetReplacesTheFileWithAnEmptyOne) {
    auto db = helper().database();
    db->insert("INSERT INTO config_postgres (cnpj) VALUES ('1')");
    // A reader still open keeps the old log and its index on disk after the close; a second
    // name for each tells whether the files there afterwards are new ones.
    auto reader = Database::openReadOnly(helper().getDatabaseFilePath());
    // SQLite attaches a reader to the log at its first read, so opening the connection alone would
    // not hold the log in place.
    EXPECT_EQ(reader->scalar("SELECT COUNT(*) FROM config_postgres").toInt(), 1);
    const std::filesystem::path path = helper().getDatabaseFilePath().toStdString();
    for (const char *suffix : {"-wal", "-shm"})
        std::filesystem::create_hard_link(path.string() + suffix, path.string() + suffix + ".old");
    helper().resetLocalDatabase();
    EXPECT_FALSE(db->isOpen()) << "the old connection was closed";
    auto fresh = helper().database();
    EXPECT_EQ(fresh->scalar("SELECT COUNT(*) FROM config_postgres").toInt(), 0);
    reader->close();
    for (const char *suffix : {"-wal", "-shm"}) {
        // Compares file identity, not content: if the reset had kept the old log, both names would
        // still lead to the same file.
        EXPECT_FALSE(std::filesystem::equivalent(path.string() + suffix, path.string() + suffix + ".old"))
            << suffix;
        std::filesystem::remove(path.string() + suffix + ".old");
    }
    // One create for the first open and one for the open after the reset.
    EXPECT_EQ(recorder.creates, 2);
    EXPECT_EQ(recorder.passes, 2);
}

TEST_F(DatabaseHelperTest, ResetFailsWhenTheFileCannotBeDeleted) {
    auto db = helper().database();
    db->insert("INSERT INTO config_postgres (cnpj) VALUES ('1')");
    // A non-empty directory where a companion file would be cannot be removed, even by root.
    const QString blocker = helper().getDatabaseFilePath() + "-journal";
    QDir().mkpath(blocker + "/inner");

    EXPECT_THROW(helper().resetLocalDatabase(), DatabaseError);
    // Cleared before the helper opens again, since SQLite uses this very name for its rollback
    // journal.
    QDir(blocker).removeRecursively();
    EXPECT_EQ(helper().database()->scalar("SELECT COUNT(*) FROM config_postgres").toInt(), 1)
        << "the data is still there and the failure was reported";
}

TEST_F(DatabaseHelperTest, TenantCnpjIsTheDigitsOfTheStoredValue) {
    struct Case {
        QVariant stored;
        bool hasRow;
        std::optional<QString> expected;
    };
    // Punctuation is dropped, so 12.345.678/0001-90 gives the 14 digits 12345678000190. Length is
    // not checked, so 123 is returned as it is. A null value, text without digits and a missing
    // row all give no value.
    const Case cases[] = {
        {QString("12.345.678/0001-90"), true, QString("12345678000190")},
        {QString("123"), true, QString("123")},
        {QVariant(), true, std::nullopt},
        {QString("sem dígitos"), true, std::nullopt},
        {QVariant(), false, std::nullopt},
    };
    auto db = helper().database();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        // Leaves at most the row of the current case, which also keeps a null value apart from no
        // row at all.
        db->execute("DELETE FROM config_postgres");
        if (c.hasRow)
            db->insert("INSERT INTO config_postgres (cnpj) VALUES (?)", {c.stored});
        EXPECT_EQ(helper().getTenantCnpjAtual(), c.expected);
    }
}

TEST_F(DatabaseHelperTest, FileThatIsNotADatabaseFailsAndIsLeftUntouched) {
    const QString path = helper().getDatabaseFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray garbage(4096, 'x');
    {
        // The inner block closes the file, so the bytes are written out before the helper tries to
        // open it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    try {
        helper().database();
        FAIL() << "expected the open to fail";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().contains("não é um banco de dados SQLite")) << e.what();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A failed open must not recreate or overwrite the file, because it may be the user's only
    // copy.
    EXPECT_EQ(f.readAll(), garbage);
    EXPECT_EQ(recorder.passes, 0);
}

TEST_F(DatabaseHelperTest, UnwritableDataDirectoryGivesAClearErrorAndCachesNothing) {
    const QByteArray original = qgetenv("TARNELO_DATA_DIR");
    // A plain file stands where a folder is needed, so creating a folder below it fails whatever
    // the user's permissions.
    const QString blocker = QString::fromUtf8(original) + "/not-a-dir";
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    qputenv("TARNELO_DATA_DIR", blocker.toUtf8());
    try {
        helper().database();
        FAIL() << "expected the open to fail";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().contains("Não foi possível criar a pasta")) << e.what();
    }
    // The environment belongs to the whole process, so the value is put back before the retry and
    // for the tests that follow.
    qputenv("TARNELO_DATA_DIR", original);
    EXPECT_NO_THROW(helper().database()) << "the next use tries again";
}

} // namespace
