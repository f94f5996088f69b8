#include "platform/ProcessTempFolder.h"

#include "platform/ApplicationCopies.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The folders of ours in `temp` that carry their owner's mark.
QStringList marked(const QString &temp) {
    QStringList folders;
    for (const QFileInfo &f : QDir(temp).entryInfoList({"Tarnelo-*"}, QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFile::exists(QDir(f.absoluteFilePath()).filePath(ProcessTempFolder::ownerFileName())))
            folders << f.absoluteFilePath();
    return folders;
}

// The one marked folder of `temp` that is not among `known`, once it shows.
QString newFolder(const QString &temp, const QStringList &known) {
    QString found;
    const bool shown = QTest::qWaitFor(
        [&] {
            for (const QString &f : marked(temp))
                if (!known.contains(f))
                    found = f;
            return !found.isEmpty();
        },
        60000);
    return shown ? found : QString();
}

// A killed copy leaves its temporary folder; the next start removes it, and only it: a running
// copy's folder stays, and so does a folder without the owner's mark (the tests' own share the
// name).
TEST(ProcessTempFolderTest, AStartRemovesOnlyTheFoldersOfCopiesThatAreGone) {
    QTemporaryDir temp;
    ApplicationCopies copies;
    copies.setEnvironment("TMPDIR", temp.path());
    const QString semMarca = QDir(temp.path()).filePath("Tarnelo-AbC123");
    ASSERT_TRUE(QDir().mkpath(semMarca));

    QProcess *primeira = copies.start("a");
    const QString daPrimeira = newFolder(temp.path(), {});
    ASSERT_FALSE(daPrimeira.isEmpty()) << primeira->readAllStandardError().toStdString();
    copies.start("b");
    const QString daSegunda = newFolder(temp.path(), {daPrimeira});
    ASSERT_FALSE(daSegunda.isEmpty());
    EXPECT_TRUE(QFile::exists(daPrimeira)) << "a running copy's folder stays";

    primeira->kill(); // no chance to remove its folder
    ASSERT_TRUE(primeira->waitForFinished());
    ASSERT_TRUE(QFile::exists(daPrimeira));
    copies.start("a");
    const QString daTerceira = newFolder(temp.path(), {daPrimeira, daSegunda});
    ASSERT_FALSE(daTerceira.isEmpty());
    EXPECT_FALSE(QFile::exists(daPrimeira));
    EXPECT_TRUE(QFile::exists(daSegunda));
    EXPECT_TRUE(QFile::exists(semMarca));
    EXPECT_TRUE(copies.logText("a").contains("removida: " + daPrimeira)) << copies.logText("a").toStdString();
}

} // namespace
