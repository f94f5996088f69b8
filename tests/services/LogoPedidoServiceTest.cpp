#include "services/LogoPedidoService.h"

#include "platform/ApplicationCopies.h"
#include "platform/DocumentsLocation.h"
#include "platform/DurableFiles.h"
#include "platform/InMemoryPreferenceStore.h"
#include "support/FileSizeLimit.h"
#include "support/QtTestPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

namespace {

QByteArray bytesOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Every entry of `folder` named as a file being written.
QStringList writingNames(const QString &folder) {
    return QDir(folder).entryList({"*" + DurableFiles::writingMark() + "*"},
                                  QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// A logo change that fails at any step of its write (the copy being written just made, filled, on
// the disk before it takes the name; or the disk full midway) keeps the old logo and its path,
// and leaves nothing under a name of a file being written in the documents folder.
TEST(LogoPedidoServiceTest, AFailedLogoChangeKeepsTheOldLogoAndLeavesNoWritingName) {
    QTemporaryDir dir;
    const QString documents = dir.filePath("Documentos");
    InMemoryPreferenceStore preferences;
    FixedDocumentsLocation location(documents);
    LogoPedidoService service(preferences, location);
    const QString older = dir.filePath("antigo.png");
    const QString newer = dir.filePath("novo.png");
    writeBytes(older, "logo antigo");
    writeBytes(newer, QByteArray(64 * 1024, 'n'));
    ASSERT_TRUE(service.setLogoFromFile(older));
    const QString logo = QDir(documents).filePath(LogoPedidoService::kArquivo);

    using RS = DurableFiles::ReplaceStep;
    const struct {
        const char *what;
        std::optional<RS> failingStep;
    } cases[] = {
        {"made", RS::Created}, {"filled", RS::Filled}, {"on the disk", RS::Synced}, {"disk full midway", {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DurableFiles::setReplaceStepHook([&](RS step, const QString &path) {
            if (step == c.failingStep && path == logo)
                throw std::runtime_error("falha simulada");
        });
        bool changed = true;
        if (c.failingStep) {
            changed = service.setLogoFromFile(newer);
        } else {
            const FileSizeLimit diskFull(16 * 1024);
            changed = service.setLogoFromFile(newer);
        }
        DurableFiles::setReplaceStepHook({});
        EXPECT_FALSE(changed);
        EXPECT_EQ(bytesOf(logo), "logo antigo");
        EXPECT_EQ(service.getLogoPath(), logo);
        const QStringList left = writingNames(documents);
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    }
}

// The order logo's write cut off by a kill at each of its steps (the file being written just made,
// filled, on the disk and not yet renamed over the logo) leaves a name of a file being written in
// the documents folder; the next start removes each, with a line in its log, and keeps the logo.
// Only plain files of this user under the logo's own names go there: the documents folder is the
// seller's, so a link under such a name (never followed), a folder, a file of another user and the
// seller's files named otherwise stay. A start with no documents folder makes none.
TEST(LogoPedidoServiceTest, ACutLogoChangeLeavesNothingAfterTheNextStart) {
    ApplicationCopies copies;
    const QString documents = copies.documentsDir();
    const auto startAndClose = [&copies] {
        // The log of this start alone.
        QFile::remove(QDir(copies.dataDir()).filePath("logs/tarnelo.log"));
        QProcess *app = copies.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return copies.logText().count("iniciado") == 1; }, 60000))
            << app->readAllStandardError().toStdString();
        // Closed, so that nothing of its own is under way.
        app->terminate();
        ASSERT_TRUE(app->waitForFinished(30000));
    };
    startAndClose();
    EXPECT_FALSE(QFileInfo::exists(documents)) << "the start made the documents folder";

    ASSERT_TRUE(QDir().mkpath(documents));
    const QString logo = QDir(documents).filePath(LogoPedidoService::kArquivo);
    writeBytes(logo, "logo em uso");
    const QString picture = copies.dataDir("novo.png");
    writeBytes(picture, QByteArray(64 * 1024, 'n'));
    for (const char *step : {"created", "filled", "synced"}) {
        QProcess probe;
        probe.start(QStringLiteral(TARNELO_TEST_BINARY_DIR "/logo_cut_probe"), {documents, picture, step});
        ASSERT_TRUE(probe.waitForFinished(30000));
        ASSERT_EQ(probe.exitStatus(), QProcess::CrashExit) << step << ": exit code " << probe.exitCode();
    }
    QStringList cut;
    for (const QString &name : writingNames(documents))
        cut << QDir(documents).filePath(name);
    ASSERT_EQ(cut.size(), 3) << cut.join('\n').toStdString();

    // What stays: the seller's.
    const QString sellers = copies.dataDir("fotos/foto.png");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(sellers).absolutePath()));
    writeBytes(sellers, "foto do vendedor");
    const QString mark = LogoPedidoService::kArquivo + DurableFiles::writingMark();
    QStringList staying = {mark + "Atalh0", mark + "Pasta0", mark + "curto",
                           "relatorio.pdf" + DurableFiles::writingMark() + "Xk3p9Q"};
    ASSERT_TRUE(QFile::link(sellers, QDir(documents).filePath(staying[0])));
    ASSERT_TRUE(QDir(documents).mkdir(staying[1]));
    writeBytes(QDir(documents).filePath(staying[2]), "do vendedor");
    writeBytes(QDir(documents).filePath(staying[3]), "do vendedor");
    if (::geteuid() == 0) {
        staying << mark + "Alheio";
        const QString others = QDir(documents).filePath(staying.last());
        writeBytes(others, "de outra conta");
        ASSERT_EQ(::chown(QFile::encodeName(others).constData(), 65534, 65534), 0);
    }

    startAndClose();
    EXPECT_EQ(bytesOf(logo), "logo em uso");
    const QStringList log = copies.logText().split('\n');
    for (const QString &path : cut) {
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_EQ(
            log.filter(QRegularExpression("interrompida removida: " + QRegularExpression::escape(path) + "$"))
                .size(),
            1)
            << path.toStdString() << "\n"
            << copies.logText().toStdString();
    }
    for (const QString &name : staying) {
        const QFileInfo entry(QDir(documents).filePath(name));
        EXPECT_TRUE(entry.exists() || entry.isSymLink()) << name.toStdString() << " went";
    }
    EXPECT_EQ(bytesOf(sellers), "foto do vendedor");
}

} // namespace
