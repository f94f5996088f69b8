#include "platform/DurableFiles.h"

#include "support/LogFileCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// A write the volume has no room for reads as a full disk, whether it fails at once or after
// part of it went out (Qt gives a reason only for a write that writes nothing).
TEST(DurableFilesTest, AWriteWithoutRoomIsAFullDisk) {
    if (!QFileInfo::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    const struct {
        const char *what;
        qint64 bytes;
    } cases[] = {{"larger than Qt's buffer", 1 << 20}, {"held in the buffer until the sync", 10}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile full("/dev/full");
        ASSERT_TRUE(full.open(QIODevice::WriteOnly));
        try {
            DurableFiles::write(full, QByteArray(c.bytes, 'x'));
            DurableFiles::syncToDisk(full);
            ADD_FAILURE() << "no failure";
        } catch (const DiskFullError &e) {
            EXPECT_EQ(e.folder(), QDir::toNativeSeparators("/dev"));
            EXPECT_STREQ(e.what(), "não há espaço livre suficiente em /dev");
        }
    }
}

// Only a plain file of this user goes, through its folder: a link named like it (the file it
// points to stays whole) and a folder of that name are left alone. The folder itself may be a
// link, as the seller's data folder moved to another disk is: the file goes from where it leads.
TEST(DurableFilesTest, RemovesOnlyItsOwnPlainFileWithoutFollowingLinks) {
    QTemporaryDir dir;
    QTemporaryDir seller;
    const QString precious = QDir(seller.path()).filePath("pedidos.db");
    QFile out(precious);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("do vendedor");
    out.close();
    const QDir folder(dir.path());
    ASSERT_TRUE(QFile(precious).link(folder.filePath("link.db")));
    ASSERT_TRUE(folder.mkdir("pasta.db"));
    ASSERT_TRUE(QFile(seller.path()).link(folder.filePath("atalho")));
    QFile own(folder.filePath("copia.db"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();

    EXPECT_TRUE(DurableFiles::removeOwnFile(dir.path(), "copia.db"));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("copia.db")));
    EXPECT_TRUE(DurableFiles::removeOwnFile(dir.path(), "nenhum.db"));
    EXPECT_FALSE(DurableFiles::removeOwnFile(dir.path(), "link.db"));
    EXPECT_TRUE(QFileInfo(folder.filePath("link.db")).isSymLink());
    EXPECT_FALSE(DurableFiles::removeOwnFile(dir.path(), "pasta.db"));
    EXPECT_TRUE(QFileInfo(folder.filePath("pasta.db")).isDir());
    QFile kept(precious);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "do vendedor");
    kept.close();
    EXPECT_TRUE(DurableFiles::removeOwnFile(folder.filePath("atalho"), "pedidos.db"));
    EXPECT_FALSE(QFileInfo::exists(precious));
    EXPECT_TRUE(QFileInfo(folder.filePath("atalho")).isSymLink());
}

// A file of another user in our folder is theirs: it stays, with a log line.
TEST(DurableFilesTest, AnotherUsersFileStays) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("alheio.db");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.close();
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);

    LogFileCapture log;
    EXPECT_FALSE(DurableFiles::removeOwnFile(dir.path(), "alheio.db"));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(log.finish().join('\n').contains("pertence a outro usuário"));
}

} // namespace
