/*
 * Checks that preferences keep their type and value across store objects, and what happens when
 * the file is damaged or cannot be written. Most tests write through one FilePreferenceStore and
 * read through a second one on the same path, so the result comes from disk and not from the first
 * store's memory. A separate test swaps the default store behind a reference taken earlier. The
 * fixture gives each test its own temporary directory and finds files moved aside by their name
 * pattern.
 */
#include "platform/FilePreferenceStore.h"
#include "platform/InMemoryPreferenceStore.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FilePreferenceStoreTest : public testing::Test {
protected:
    QString path() const { return dir.filePath("preferences.json"); }
    // The wildcard covers the varying suffix. With no entry filter, directories are listed too,
    // which the test with a directory in the file's place relies on.
    QStringList asideFiles() const { return QDir(dir.path()).entryList({"preferences.json.corrupt-*"}); }
    QByteArray readRaw() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeRaw(const QByteArray &bytes) const {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QTemporaryDir dir;
};

TEST_F(FilePreferenceStoreTest, TypedValuesSurviveReopen) {
    {
        FilePreferenceStore store(path());
        store.setInt("cor", 0xFFFB8C00LL); // above 2^31: needs 64 bits
        // 2^53 + 1 = 9007199254740993 is the first whole number a double cannot hold; passing
        // through one would give back 9007199254740992.
        store.setInt("grande", (1LL << 53) + 1);
        store.setInt("negativo", -7);
        store.setBool("flag", false);
        store.setString("vazio", "");
        store.setString("texto", "São Paulo 🚚");
    }
    FilePreferenceStore reopened(path());
    EXPECT_EQ(reopened.getInt("cor"), 0xFFFB8C00LL);
    EXPECT_EQ(reopened.getInt("grande"), (1LL << 53) + 1);
    EXPECT_EQ(reopened.getInt("negativo"), -7);
    EXPECT_EQ(reopened.getBool("flag"), false);
    EXPECT_EQ(reopened.getString("vazio"), QString(""));
    EXPECT_EQ(reopened.getString("texto"), QString("São Paulo 🚚"));
    EXPECT_FALSE(reopened.getString("ausente").has_value()) << "absent is not the same as empty";
}

// Services keep the default store's reference for their whole life (the theme, the rerun plan).
TEST(DefaultPreferenceStoreTest, AKeptReferenceReachesTheStoreInstalledNow) {
    // Taken before any setInstance call, so the later checks show that this reference forwards to
    // whichever store is current.
    PreferenceStore &kept = PreferenceStore::instance();
    auto first = std::make_shared<InMemoryPreferenceStore>();
    PreferenceStore::setInstance(first);
    kept.setString("app_theme_mode", "dark");
    EXPECT_EQ(first->getString("app_theme_mode"), QString("dark"));

    PreferenceStore::setInstance(std::make_shared<InMemoryPreferenceStore>());
    // The test gives up its own share too, so a reference tied to the replaced store could be left
    // dangling.
    first.reset();
    EXPECT_FALSE(kept.contains("app_theme_mode")) << "the replaced store is no longer read";

    PreferenceStore::setInstance(nullptr);
    kept.setBool("lembrar", true);
    // A fresh store on the default path proves that the value reached the file.
    EXPECT_EQ(FilePreferenceStore(FilePreferenceStore::defaultPath()).getBool("lembrar"), true)
        << "back to the file in the data directory";
}

TEST_F(FilePreferenceStoreTest, ReadingAsAnotherTypeGivesNothing) {
    FilePreferenceStore store(path());
    // The text "1" could easily be converted to the number 1 or to true; the store must give
    // nothing for either.
    store.setString("modo", "1");
    store.setBool("flag", true);
    EXPECT_FALSE(store.getInt("modo").has_value());
    EXPECT_FALSE(store.getBool("modo").has_value());
    EXPECT_FALSE(store.getInt("flag").has_value());
}

TEST_F(FilePreferenceStoreTest, RemoveIsPersisted) {
    FilePreferenceStore store(path());
    store.setInt("a", 1);
    store.setInt("b", 2);
    store.remove("a");
    // The first store is still alive here, so the removal must already be on disk without waiting
    // for its destructor.
    FilePreferenceStore reopened(path());
    EXPECT_FALSE(reopened.contains("a"));
    EXPECT_EQ(reopened.getInt("b"), 2);
}

TEST_F(FilePreferenceStoreTest, CorruptFileReadsAbsentAndIsMovedAsideBeforeFirstWrite) {
    // The damaged text starts with a readable app_theme_mode entry, so finding the key absent
    // shows that nothing is salvaged from a broken file.
    const QByteArray garbage = QByteArrayLiteral("{\"app_theme_mode\": \"dark\", \xff\xfe trunc");
    writeRaw(garbage);

    FilePreferenceStore store(path());
    EXPECT_FALSE(store.contains("app_theme_mode"));
    EXPECT_TRUE(asideFiles().isEmpty()) << "reading alone must not touch the file";

    store.setString("app_theme_mode", "light");
    const QStringList aside = asideFiles();
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir.filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), garbage) << "the damaged bytes are kept as they were";
    EXPECT_EQ(FilePreferenceStore(path()).getString("app_theme_mode"), QString("light"));
}

// This is valid JSON, but an array at the root has no keys to look up, so parsing without an error
// is not enough.
TEST_F(FilePreferenceStoreTest, JsonThatIsNotAnObjectCountsAsCorrupt) {
    writeRaw("[1, 2, 3]");
    FilePreferenceStore store(path());
    store.setBool("x", true);
    EXPECT_EQ(asideFiles().size(), 1);
}

TEST_F(FilePreferenceStoreTest, UnreadablePathReadsAbsentAndIsMovedAside) {
    // Tests run as root, where file modes do not stop reads; a directory in the file's place
    // cannot be read as a file by anyone.
    ASSERT_TRUE(QDir(dir.path()).mkdir("preferences.json"));
    FilePreferenceStore store(path());
    EXPECT_FALSE(store.contains("k"));
    // The directory occupies the file's name, so it has to move aside before the new file can take
    // its place.
    store.setInt("k", 3);
    EXPECT_EQ(asideFiles().size(), 1);
    EXPECT_EQ(FilePreferenceStore(path()).getInt("k"), 3);
}

TEST_F(FilePreferenceStoreTest, FailedWriteThrowsAndKeepsTheValueInMemory) {
    // A file where the parent directory should be makes every write fail.
    QFile blocker(dir.filePath("not-a-dir"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FilePreferenceStore store(dir.filePath("not-a-dir/preferences.json"));
    EXPECT_THROW(store.setInt("k", 1), PreferenceError);
    // The exception reports only the failed save; the running program still reads the new value.
    EXPECT_EQ(store.getInt("k"), 1);
}

#ifdef Q_OS_UNIX
TEST_F(FilePreferenceStoreTest, WriteThatFailsAfterOpeningThrowsAndKeepsTheOldFile) {
    FilePreferenceStore store(path());
    store.setString("app_theme_mode", "dark");
    const QByteArray before = readRaw();
    // A text that stays in Qt's write buffer fails at the flush, a longer one at the write.
    for (const int length : {5000, 100000}) {
        SCOPED_TRACE(length);
        {
            // The limit equals the current file's size, so the old content would fit but the
            // content with the added text cannot. The inner scope ends the limit before the checks
            // below.
            const FileSizeLimit diskFull(before.size());
            EXPECT_THROW(store.setString("texto", QString(length, u'x')), PreferenceError);
        }
        EXPECT_EQ(readRaw(), before);
        // Hidden entries are included so that a leftover temporary file with a leading dot would
        // be noticed as well.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"preferences.json"})
            << "the unfinished file is gone";
        EXPECT_EQ(FilePreferenceStore(path()).getString("app_theme_mode"), QString("dark"));
    }
}
#endif

} // namespace
