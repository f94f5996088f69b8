#include "database/DatabaseLogCopier.h"
#include "database/Database.h"
#include "database/DatabaseJournal.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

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
    const std::shared_ptr<Database> other = Database::open(dir.filePath("u.db"));
    other->executeScript("CREATE TABLE t (id INTEGER PRIMARY KEY, data BLOB)");
    DatabaseJournal::useWriteAheadLog(*other);
    other->copyLogPast(kPages);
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

} // namespace
