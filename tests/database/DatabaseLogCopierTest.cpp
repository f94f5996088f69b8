#include "database/DatabaseLogCopier.h"
#include "database/Database.h"
#include "database/DatabaseJournal.h"
#include "support/LogFileCapture.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include <sqlite3.h>

namespace {

// The log is copied off the committing connection's lock: by a download's thread once its page is
// over, or in the background after anyone else's commit.
class DatabaseLogCopierTest : public testing::Test {
protected:
    void SetUp() override {
        db = Database::open(dir.filePath("t.db"));
        db->executeScript("CREATE TABLE t (id INTEGER PRIMARY KEY, data BLOB)");
        DatabaseJournal::useWriteAheadLog(*db);
        db->copyLogPast(kPages);
    }
    void TearDown() override {
        DatabaseLogCopier::waitForBackgroundCopies();
        DatabaseLogCopier::setWhileCopying({});
        DatabaseLogCopier::setWriteback({});
        db->close();
    }
    // Notes the thread of the first copy, and runs `whileCopying` inside it.
    void watchFirstCopy(std::function<void()> whileCopying = {}) {
        DatabaseLogCopier::setWhileCopying([this, whileCopying] {
            if (copying != std::thread::id())
                return;
            copying = std::this_thread::get_id();
            if (whileCopying)
                whileCopying();
        });
    }

    // One commit of about `pages` pages of 4 kB.
    void commit(int pages) {
        const QByteArray data(pages * 4000, 'x');
        db->transaction([&] { db->insert("INSERT INTO t (data) VALUES (?)", {data}); });
    }
    qint64 fileBytes() const { return QFileInfo(dir.filePath("t.db")).size(); }
    qint64 logBytes() const { return QFileInfo(dir.filePath("t.db-wal")).size(); }
    // A second file like the first, its log copied at the same threshold.
    std::shared_ptr<Database> otherFile() const {
        const std::shared_ptr<Database> other = Database::open(dir.filePath("u.db"));
        other->executeScript("CREATE TABLE t (id INTEGER PRIMARY KEY, data BLOB)");
        DatabaseJournal::useWriteAheadLog(*other);
        other->copyLogPast(kPages);
        return other;
    }

    static constexpr int kPages = 100;
    QTemporaryDir dir;
    std::shared_ptr<Database> db;
    std::thread::id copying; // written inside copies only, which take turns
};

// While a page's log is being copied, a save on another thread commits: the copy holds nothing of
// the shared connection.
TEST_F(DatabaseLogCopierTest, ACommitOnAnotherThreadGoesThroughWhileAPagesLogIsCopied) {
    std::future<void> save;
    std::future_status saved = std::future_status::deferred;
    watchFirstCopy([&] {
        save = std::async(std::launch::async, [&] {
            db->transaction([&] { db->insert("INSERT INTO t (data) VALUES (x'01')"); });
        });
        // Bounded only so that a save held up fails the test instead of hanging it.
        saved = save.wait_for(std::chrono::seconds(20));
    });
    std::thread::id pageThread;
    std::thread page([&] {
        pageThread = std::this_thread::get_id();
        const Database::RelaxedCommits relaxed;
        commit(2 * kPages);
    });
    page.join();
    ASSERT_TRUE(save.valid()) << "the page's log was copied";
    save.get();
    EXPECT_EQ(saved, std::future_status::ready);
    EXPECT_EQ(copying, pageThread) << "by the page's own thread, once the page was over";
    EXPECT_GE(fileBytes(), 2 * kPages * 4000);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), 2);
}

// A save never copies the log itself, however long: a short log stays as it is, a long one is
// copied on another thread after the save returns.
TEST_F(DatabaseLogCopierTest, ASavesLongLogIsCopiedInTheBackground) {
    watchFirstCopy();
    commit(kPages / 2);
    DatabaseLogCopier::waitForBackgroundCopies();
    EXPECT_EQ(copying, std::thread::id()) << "below the threshold";

    commit(kPages);
    DatabaseLogCopier::waitForBackgroundCopies();
    EXPECT_NE(copying, std::thread::id()) << "copied";
    EXPECT_NE(copying, std::this_thread::get_id()) << "not by the save";
    EXPECT_GE(fileBytes(), 3 * kPages / 2 * 4000);
}

// A page that leaves the log short of the threshold sends the log's pages to the disk as the page
// ends, so that a save's wait for the disk is not spent on them; a page that is copied needs no
// more, and a save waits for the disk itself.
TEST_F(DatabaseLogCopierTest, APageShortOfTheThresholdStartsWritingTheLogOutAsItEnds) {
    std::mutex mutex;
    QList<std::pair<std::thread::id, QString>> started;
    DatabaseLogCopier::setWriteback([&](const QString &logPath) {
        std::lock_guard lock(mutex);
        started.append({std::this_thread::get_id(), logPath});
    });
    const auto page = [&](int pages, int commits) {
        std::thread::id id;
        std::thread([&] {
            id = std::this_thread::get_id();
            const Database::RelaxedCommits relaxed;
            for (int i = 0; i < commits; ++i)
                commit(pages);
            std::lock_guard lock(mutex);
            EXPECT_TRUE(started.isEmpty()) << "not before the page ends";
        }).join();
        return id;
    };

    commit(kPages / 4);
    EXPECT_TRUE(started.isEmpty()) << "a save";

    const std::thread::id shortPage = page(kPages / 4, 2);
    ASSERT_EQ(started.size(), 1) << "once for the page's commits";
    EXPECT_EQ(started[0].first, shortPage);
    EXPECT_EQ(started[0].second, dir.filePath("t.db-wal"));
    EXPECT_TRUE(QFileInfo::exists(started[0].second));

    started.clear();
    watchFirstCopy();
    const std::thread::id copiedPage = page(2 * kPages, 1);
    EXPECT_EQ(copying, copiedPage);
    EXPECT_TRUE(started.isEmpty()) << "a copied page";
}

// A page's thread that writes two files past the threshold copies the last one itself; the
// other's copy goes to the background rather than being dropped.
TEST_F(DatabaseLogCopierTest, APageThatWritesTwoFilesHasBothLogsCopied) {
    const std::shared_ptr<Database> other = otherFile();
    const QByteArray data(2 * kPages * 4000, 'x');
    std::thread([&] {
        const Database::RelaxedCommits relaxed;
        db->transaction([&] { db->insert("INSERT INTO t (data) VALUES (?)", {data}); });
        other->transaction([&] { other->insert("INSERT INTO t (data) VALUES (?)", {data}); });
    }).join();
    DatabaseLogCopier::waitForBackgroundCopies();
    EXPECT_GE(fileBytes(), 2 * kPages * 4000) << "the first file's log";
    EXPECT_GE(QFileInfo(dir.filePath("u.db")).size(), 2 * kPages * 4000) << "the last file's log";
    other->close();
}

// A page's thread that moves on to another file starts the writeback of the first one's log
// then, rather than leave it for a save to wait for: the page's end settles only the last file.
TEST_F(DatabaseLogCopierTest, APageThatMovesToAnotherFileStartsTheFirstFilesWritebackThen) {
    const std::shared_ptr<Database> other = otherFile();
    std::mutex mutex;
    QStringList started;
    DatabaseLogCopier::setWriteback([&](const QString &logPath) {
        std::lock_guard lock(mutex);
        started.append(logPath);
    });
    QStringList whenMoved;
    std::thread([&] {
        const Database::RelaxedCommits relaxed;
        commit(kPages / 4);
        other->transaction([&] { other->insert("INSERT INTO t (data) VALUES (x'01')"); });
        std::lock_guard lock(mutex);
        whenMoved = started;
    }).join();
    EXPECT_EQ(whenMoved, QStringList{dir.filePath("t.db-wal")});
    EXPECT_EQ(started, (QStringList{dir.filePath("t.db-wal"), dir.filePath("u.db-wal")}));
    other->close();
}

// A reader on an older state (a database browser, a backup tool on the file) keeps its part of
// the log out of the file, and the log grows past the threshold copy after copy: said once, and
// once more when a copy catches up after the reader is gone.
TEST_F(DatabaseLogCopierTest, ACopyAReaderHoldsBackIsLoggedOnceAndSoIsItsCatchingUp) {
    LogFileCapture log;
    commit(kPages / 2);
    const std::shared_ptr<Database> reader = Database::openReadOnly(dir.filePath("t.db"));
    reader->execute("BEGIN");
    ASSERT_EQ(reader->scalar("SELECT count(*) FROM t").toInt(), 1);
    const auto saves = [&](int count) {
        for (int i = 0; i < count; ++i) {
            commit(kPages);
            DatabaseLogCopier::waitForBackgroundCopies();
        }
    };
    saves(3);
    EXPECT_LT(fileBytes(), 2 * kPages * 4000) << "only what the reader sees is in the file";
    EXPECT_GE(logBytes(), 3 * kPages * 4000);
    reader->execute("COMMIT");
    saves(2);
    EXPECT_GE(fileBytes(), 4 * kPages * 4000) << "copied once the reader is gone";

    const QStringList lines = log.finish().filter("registro de escrita antecipada");
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains("Cópia do registro de escrita antecipada parcial") &&
                lines[0].contains("(limite: 100)"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("Cópia do registro de escrita antecipada em dia outra vez"))
        << lines[1].toStdString();
}

// The threshold the application's connection runs with (DatabaseJournal): 2,500 pages, about
// 10 MB of log.
TEST_F(DatabaseLogCopierTest, TheApplicationsLogIsCopiedOnceItHolds2500Pages) {
    DatabaseJournal::useWriteAheadLog(*db);
    const qint64 pageBytes = db->scalar("PRAGMA page_size").toLongLong();
    // The log's header, then each page behind a header of its own.
    const auto pagesInLog = [&] { return (logBytes() - 32) / (pageBytes + 24); };
    qint64 atCopy = -1;
    DatabaseLogCopier::setWhileCopying([&] {
        if (atCopy < 0)
            atCopy = pagesInLog();
    });
    while (atCopy < 0 && pagesInLog() < 3000) {
        commit(50);
        DatabaseLogCopier::waitForBackgroundCopies();
    }
    EXPECT_GE(atCopy, 2500);
    EXPECT_LT(atCopy, 2500 + 60) << "at the first commit past it";
}

// Another connection copying the log (another process on the file) holds SQLite's checkpoint
// lock: the file then does not hold the whole database, and the checkpoint says so.
TEST_F(DatabaseLogCopierTest, ACheckpointIntoTheFileFailsWhileAnotherConnectionCopiesTheLog) {
    commit(kPages / 2);
    // A writer keeps the other connection's full checkpoint waiting, its checkpoint lock held,
    // and the checkpoint into the file is tried meanwhile.
    const std::shared_ptr<Database> writer = Database::open(dir.filePath("t.db"));
    writer->execute("BEGIN IMMEDIATE");
    sqlite3 *other = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(dir.filePath("t.db").toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr),
              SQLITE_OK);
    struct Attempt {
        Database *db = nullptr;
        bool made = false;
        std::optional<int> failure;
    } attempt;
    attempt.db = db.get();
    sqlite3_busy_handler(
        other,
        [](void *arg, int) {
            auto &a = *static_cast<Attempt *>(arg);
            if (!std::exchange(a.made, true)) {
                try {
                    DatabaseJournal::checkpointIntoFile(*a.db);
                } catch (const DatabaseError &error) {
                    a.failure = error.extendedCode();
                }
            }
            return 0;
        },
        &attempt);
    sqlite3_wal_checkpoint_v2(other, "main", SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    sqlite3_close(other);
    writer->execute("ROLLBACK");
    writer->close();

    ASSERT_TRUE(attempt.made);
    EXPECT_EQ(attempt.failure, SQLITE_BUSY);
    EXPECT_NO_THROW(DatabaseJournal::checkpointIntoFile(*db)) << "once the other copy is over";
    EXPECT_EQ(logBytes(), 0);
}

// A copy under way holds SQLite's checkpoint lock: the checkpoint into the file waits for it to
// end rather than meet the lock and fail.
TEST_F(DatabaseLogCopierTest, ACheckpointIntoTheFileWaitsForTheCopyUnderWay) {
    std::future<void> checkpoint;
    std::future_status whileCopying = std::future_status::ready;
    watchFirstCopy([&] {
        checkpoint = std::async(std::launch::async, [&] { DatabaseJournal::checkpointIntoFile(*db); });
        whileCopying = checkpoint.wait_for(std::chrono::milliseconds(300));
    });
    commit(2 * kPages);
    DatabaseLogCopier::waitForBackgroundCopies();
    ASSERT_TRUE(checkpoint.valid()) << "the log was copied";
    EXPECT_EQ(whileCopying, std::future_status::timeout);
    EXPECT_NO_THROW(checkpoint.get());
    EXPECT_EQ(logBytes(), 0) << "the log emptied into the file";
}

// A closed copier (its database closing, or being replaced by a restore) opens the file no more,
// whatever asks for a copy later: a page's end, a background copy that waited its turn.
TEST_F(DatabaseLogCopierTest, ACopyAfterCloseOpensNothing) {
    int opened = 0;
    const auto copier = std::make_shared<DatabaseLogCopier>(
        [&] {
            ++opened;
            return Database::open(dir.filePath("t.db"));
        },
        kPages, dir.filePath("t.db-wal"));
    copier->copy();
    EXPECT_EQ(opened, 1);
    copier->close();
    copier->copy();
    EXPECT_EQ(opened, 1);
}

} // namespace
