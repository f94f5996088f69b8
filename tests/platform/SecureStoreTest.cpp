/*
 * Tests the file store for secrets, then how the system store chooses between that file and the
 * keyring. The file tests share one path in a temporary folder and open further stores on it,
 * which proves that a value reached the disk and not just the first object's memory. Failures are
 * provoked with a damaged file, a blocked path and a capped file size. The last test passes in a
 * factory for an in-memory keyring, so whether the factory ran shows which store was chosen.
 */
#include "platform/FileSecureStore.h"
#include "platform/InMemorySecureStore.h"
#include "platform/SystemSecureStore.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so each starts with an empty folder and no store
// file.
class FileSecureStoreTest : public testing::Test {
protected:
    QString path() const { return dir.filePath("secure-store.json"); }
    // The file is closed, and so flushed, when `damaged` goes out of scope, so the bytes are on
    // disk before a store reads them.
    void writeDamagedFile() const {
        QFile damaged(path());
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("not json");
    }
    QTemporaryDir dir;
};

TEST_F(FileSecureStoreTest, ValuesSurviveReopenAndRemove) {
    FileSecureStore store(path());
    EXPECT_FALSE(store.read("tarnelo_v2.config.drevant_test_mode").has_value());
    store.write("tarnelo_v2.config.drevant_test_mode", "true");
    store.write("tarnelo_v2.config.pivra_api_base_url", "");
    // Removing a key that was never written must neither throw nor disturb the values already
    // stored.
    store.remove("nunca-escrita");

    FileSecureStore reopened(path());
    EXPECT_EQ(reopened.read("tarnelo_v2.config.drevant_test_mode"), QString("true"));
    EXPECT_EQ(reopened.read("tarnelo_v2.config.pivra_api_base_url"), QString(""));
    reopened.remove("tarnelo_v2.config.drevant_test_mode");
    // A third store reads the file again, so the removal is proved on disk as well.
    EXPECT_FALSE(FileSecureStore(path()).read("tarnelo_v2.config.drevant_test_mode").has_value());
}

TEST_F(FileSecureStoreTest, FileIsReadableOnlyByItsOwner) {
    FileSecureStore store(path());
    store.write("k", "segredo");
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions permissions = QFileInfo(path()).permissions();
    // The bits are masked rather than compared whole because Qt also reports the current user's
    // permissions, which would break an exact match with the owner's two.
    EXPECT_EQ(permissions & others, QFileDevice::Permissions());
    EXPECT_TRUE(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

TEST_F(FileSecureStoreTest, FailuresReachTheCaller) {
    writeDamagedFile();
    FileSecureStore store(path());
    EXPECT_THROW(store.read("k"), SecureStoreError);

    // A regular file stands where the folder would have to be, so the path cannot be created even
    // by root, whom permission bits would not stop.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    FileSecureStore unwritable(dir.filePath("blocker/secure-store.json"));
    EXPECT_THROW(unwritable.write("k", "v"), SecureStoreError);
}

TEST_F(FileSecureStoreTest, WriteMovesADamagedFileAside) {
    writeDamagedFile();
    FileSecureStore store(path());
    store.write("k", "v");
    // Reading works again because the write started a new file; the damaged one is kept under its
    // own name for inspection.
    EXPECT_EQ(store.read("k"), QString("v"));
    EXPECT_EQ(QDir(dir.path()).entryList({"secure-store.json.corrupt-*"}).size(), 1);
}

#ifdef Q_OS_UNIX
TEST_F(FileSecureStoreTest, WriteThatFailsAfterOpeningThrowsAndKeepsTheOldFile) {
    FileSecureStore store(path());
    store.write("k", "segredo");
    const auto readRaw = [&] {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = readRaw();
    // A text that stays in Qt's write buffer fails at the flush, a longer one at the write.
    for (const int length : {5000, 100000}) {
        SCOPED_TRACE(length);
        {
            // The cap equals the old file's size, so the old contents would fit but not those with
            // the long value added. The inner braces end the cap before the checks below.
            const FileSizeLimit diskFull(before.size());
            EXPECT_THROW(store.write("grande", QString(length, u'x')), SecureStoreError);
        }
        EXPECT_EQ(readRaw(), before);
        // Hidden files are listed too, so a leftover with a dot name would also be found.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"secure-store.json"})
            << "the unfinished file is gone";
        EXPECT_EQ(FileSecureStore(path()).read("k"), QString("segredo"));
    }
}
#endif

// A data directory named with TARNELO_DATA_DIR (a demo, a second installation) keeps its secrets
// in its own file; only the user's own installation uses the desktop keyring.
TEST(SystemSecureStoreTest, ANamedDataDirectoryKeepsItsSecretsOutOfTheKeyring) {
    // Takes the value before the loop changes it and puts it back on leaving the test, even when
    // the `ASSERT_NE` below returns early.
    const struct Restore {
        QByteArray dataDir = qgetenv("TARNELO_DATA_DIR");
        ~Restore() { qputenv("TARNELO_DATA_DIR", dataDir); }
    } restore;
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "data directory named" : "default data directory");
        QTemporaryDir dir;
        if (named)
            qputenv("TARNELO_DATA_DIR", dir.path().toUtf8());
        else
            qunsetenv("TARNELO_DATA_DIR");
        // Stays null unless the factory runs. After that it points to an object whose ownership
        // went to the store, so it is used only while `store` is in scope.
        InMemorySecureStore *keyring = nullptr;
        SystemSecureStore store([&]() -> std::unique_ptr<SecureStore> {
            auto answering = std::make_unique<InMemorySecureStore>();
            keyring = answering.get();
            return answering;
        });
        store.write("tarnelo_v2.config.pivra_api_base_url", "http://127.0.0.1:8080");
        const QString file = QDir(dir.path()).filePath("secure-store.json");
        if (named) {
            EXPECT_EQ(keyring, nullptr) << "the keyring is not even asked";
            EXPECT_EQ(FileSecureStore(file).read("tarnelo_v2.config.pivra_api_base_url"),
                      QString("http://127.0.0.1:8080"));
        } else {
            // An assertion that stops the test, since the next check dereferences the pointer.
            ASSERT_NE(keyring, nullptr);
            EXPECT_EQ(keyring->read("tarnelo_v2.config.pivra_api_base_url"),
                      QString("http://127.0.0.1:8080"));
            EXPECT_FALSE(QFileInfo::exists(file));
        }
    }
}

} // namespace
