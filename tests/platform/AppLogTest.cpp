#include "platform/AppLog.h"
#include "support/FileModes.h"
#include "support/QtTestPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList linesOf(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The log installed under a folder of its own for the test's life.
class AppLogTest : public testing::Test {
protected:
    ~AppLogTest() override { AppLog::uninstall(); }
    QString logFile(const QString &suffix = {}) const {
        return QDir(AppLog::directoryIn(dir.path())).filePath(AppLog::fileName() + suffix);
    }
    QTemporaryDir dir;
};

TEST_F(AppLogTest, EveryLevelTheBuildKeepsReachesTheFileInOrder) {
    AppLog::install(dir.path(), {.toStderr = false});
    qInfo() << "etapa concluída";
    qWarning() << "página ignorada";
    qCritical() << "falha grave";
    AppLog::uninstall();
    qWarning() << "depois de fechado";

    const QStringList lines = linesOf(logFile());
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains(" INFO  etapa concluída"));
    EXPECT_TRUE(lines[1].contains(" WARN  página ignorada"));
    EXPECT_TRUE(lines[2].contains(" ERROR falha grave"));
    // "yyyy-MM-dd HH:mm:ss.zzz" first.
    EXPECT_TRUE(QDateTime::fromString(lines[0].left(23), "yyyy-MM-dd HH:mm:ss.zzz").isValid());
}

TEST_F(AppLogTest, FullFilesMoveUpAndTheOldestBeyondTheLimitGoes) {
    AppLog::install(dir.path(), {.maxBytes = 200, .files = 3, .toStderr = false});
    for (int i = 0; i < 40; ++i)
        qWarning().noquote() << QStringLiteral("linha %1").arg(i, 2, 10, QLatin1Char('0'));
    AppLog::uninstall();

    EXPECT_TRUE(QFile::exists(logFile(".1")));
    EXPECT_TRUE(QFile::exists(logFile(".2")));
    EXPECT_FALSE(QFile::exists(logFile(".3")));
    QStringList kept;
    for (const QString &suffix : {QStringLiteral(".2"), QStringLiteral(".1"), QString()}) {
        EXPECT_LE(QFile(logFile(suffix)).size(), 200);
        kept += linesOf(logFile(suffix));
    }
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_TRUE(kept.last().endsWith("linha 39"));
    // Oldest first and without gaps: rotation never drops a line it keeps.
    const int first = kept.first().right(2).toInt();
    for (int i = 0; i < kept.size(); ++i)
        EXPECT_TRUE(kept[i].endsWith(QStringLiteral("linha %1").arg(first + i, 2, 10, QLatin1Char('0'))));
}

TEST_F(AppLogTest, AReopenedLogAppendsToTheFileOfTheLastRun) {
    AppLog::install(dir.path(), {.toStderr = false});
    qWarning() << "primeira execução";
    AppLog::uninstall();
    AppLog::install(dir.path(), {.toStderr = false});
    qWarning() << "segunda execução";
    AppLog::uninstall();
    EXPECT_EQ(linesOf(logFile()).size(), 2);
}

// Anything but a plain file of the seller's under the log's name (a link to a file of theirs, one
// leading nowhere, a pipe) is removed as a name, never followed nor written: the session keeps its
// log in a new plain file, the seller's alone, whose first line says once what it replaced.
TEST(AppLogEntryTest, AnEntryThatIsNoPlainFileOfOursIsReplacedAndTheSessionKeepsItsLog) {
    QTemporaryDir elsewhere;
    const QString outside = QDir(elsewhere.path()).filePath("notas.txt");
    FileModes::write(outside, 0644, "do vendedor");
    const QString nowhere = QDir(elsewhere.path()).filePath("nada");
    const struct {
        const char *what;
        std::function<bool(const QString &)> plant;
        QString said;
    } cases[] = {
        {"a link to a file of the seller's", [&](const QString &at) { return QFile::link(outside, at); },
         "um atalho"},
        {"a link leading nowhere", [&](const QString &at) { return QFile::link(nowhere, at); }, "um atalho"},
        {"a pipe", [](const QString &at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; },
         "um arquivo especial"},
        // A plain file of the seller's all the same, but lines appended to it would reach its
        // other name.
        {"a second name of a file of the seller's",
         [&](const QString &at) {
             return ::link(QFile::encodeName(outside).constData(), QFile::encodeName(at).constData()) == 0;
         },
         "um arquivo com mais de um nome"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir data;
        const QString log = QDir(AppLog::directoryIn(data.path())).filePath(AppLog::fileName());
        ASSERT_TRUE(QDir().mkpath(AppLog::directoryIn(data.path())));
        ASSERT_TRUE(c.plant(log));

        AppLog::install(data.path(), {.toStderr = false});
        qWarning() << "linha da sessão";
        AppLog::uninstall();

        EXPECT_FALSE(QFileInfo(log).isSymLink());
        EXPECT_TRUE(QFileInfo(log).isFile());
        EXPECT_EQ(FileModes::of(log), 0600);
        const QStringList lines = linesOf(log);
        ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
        EXPECT_TRUE(
            lines[0].contains(" WARN  ⚠️ [LOG] " + c.said + " no lugar do arquivo de log removido"))
            << lines[0].toStdString();
        EXPECT_TRUE(lines[1].endsWith(" WARN  linha da sessão")) << lines[1].toStdString();
        EXPECT_EQ(linesOf(outside), QStringList{"do vendedor"}) << "the link was written through";
        EXPECT_EQ(FileModes::of(outside), 0644);
        EXPECT_FALSE(QFileInfo::exists(nowhere)) << "the dangling link's target was made";
    }
}

// Qt names the whole address it could not open; an order's e-mail carries the client's data in
// its subject and body, which stay out of the file. The address itself is kept.
TEST_F(AppLogTest, AMailAddressIsLoggedWithoutItsSubjectAndBody) {
    AppLog::install(dir.path(), {.toStderr = false});
    qWarning("Unable to detect a launcher for '%s'",
             "mailto:compras@mercado.com.br?subject=Pedido A-12&body=Cliente Mercado Sol, CPF "
             "123.456.789-01, it's here");
    AppLog::uninstall();
    const QStringList lines = linesOf(logFile());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(" WARN  Unable to detect a launcher for 'mailto:compras@mercado.com.br'"))
        << lines[0].toStdString();

    const struct {
        const char *message;
        const char *logged;
    } cases[] = {
        {"abrir \"mailto:a@b.com?body=x y\" falhou", "abrir \"mailto:a@b.com\" falhou"},
        {"sem aspas MAILTO:a@b.com?body=dados do cliente", "sem aspas MAILTO:a@b.com"},
        {"mailto:a@b.com sem corpo? nada a tirar", "mailto:a@b.com sem corpo? nada a tirar"},
        {"'mailto:a@b.com?subject=1' e 'mailto:c@d.com?body=2'", "'mailto:a@b.com'"},
        {"https://x.com/?q=1 fica", "https://x.com/?q=1 fica"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AppLog::withoutMailBodies(QString::fromUtf8(c.message)), QString::fromUtf8(c.logged))
            << c.message;
}

// The README tells a reader what the log's level words mean; each word it names is one the log
// writes.
TEST(AppLogReadmeTest, NamesTheLevelsAsTheLogWritesThem) {
    QStringList written;
    for (const QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg, QtFatalMsg})
        written << AppLog::formatLine(type, QString()).section(QLatin1Char(' '), 2, 2);
    QFile readme(QStringLiteral(TARNELO_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    QStringList named;
    static const QRegularExpression level(QStringLiteral("`(DEBUG|INFO|WARN[A-Z]*|ERROR|FATAL|CRITICAL)`"));
    for (const QRegularExpressionMatch &m : level.globalMatch(text))
        named << m.captured(1);
    ASSERT_FALSE(named.isEmpty());
    for (const QString &word : named)
        EXPECT_TRUE(written.contains(word))
            << word.toStdString() << " is not among " << written.join(' ').toStdString();
}

} // namespace
