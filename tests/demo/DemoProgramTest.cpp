#include "core/config/EndpointConfigRepository.h"
#include "platform/FileSecureStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The demo program run with a shell command standing in for the application: the command
// writes down the environment it was given.
struct Execucao {
    int codigo = -1;
    QString saida;
    QString erros;
};

Execucao rodar(const QString &pasta) {
    QProcess demo;
    demo.start(
        QStringLiteral(TARNELO_DEMO_PROGRAM),
        {"--data-dir", pasta, "--", "/bin/sh", "-c",
         R"(printf '%s\n%s\n%s\n' "$TARNELO_DATA_DIR" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" > "$TARNELO_DATA_DIR/ambiente")"});
    if (!demo.waitForFinished(60000))
        demo.kill();
    return {demo.exitCode(), QString::fromUtf8(demo.readAllStandardOutput()),
            QString::fromUtf8(demo.readAllStandardError())};
}

QString ler(const QString &caminho) {
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString();
}

// The demo starts the application on a data directory of its own, emptied at each start and
// already pointed at the demo servers; a folder it did not make is never emptied.
TEST(DemoProgramTest, EachRunStartsOnAFreshDataDirectoryPointedAtItsServers) {
    QTemporaryDir raiz;
    const QString pasta = QDir(raiz.path()).filePath("demo-data");
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        const Execucao e = rodar(pasta);
        ASSERT_EQ(e.codigo, 0) << e.erros.toStdString();
        EXPECT_TRUE(e.saida.contains("marina.costa@serraazul.example / demo1234"));
        EXPECT_FALSE(QFile::exists(QDir(pasta).filePath("sobra-da-vez-anterior")));
        EXPECT_EQ(ler(QDir(pasta).filePath("ambiente")),
                  pasta + "\n" + pasta + "/xdg/config\n" + pasta + "/xdg/data\n");
        FileSecureStore segredos(QDir(pasta).filePath("secure-store.json"));
        const QUrl pivra(EndpointConfigRepository(segredos).load().pivraApiBaseUrl);
        EXPECT_EQ(pivra.host(), "127.0.0.1");
        EXPECT_TRUE(e.saida.contains(pivra.toString())) << "the address the demo served";
        QFile sobra(QDir(pasta).filePath("sobra-da-vez-anterior"));
        ASSERT_TRUE(sobra.open(QIODevice::WriteOnly));
    }

    const QString alheia = QDir(raiz.path()).filePath("alheia");
    QDir().mkpath(alheia);
    QFile arquivo(QDir(alheia).filePath("importante.txt"));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    const Execucao recusada = rodar(alheia);
    EXPECT_NE(recusada.codigo, 0);
    EXPECT_TRUE(recusada.erros.contains("was not made by the demo"));
    EXPECT_EQ(QDir(alheia).entryList(QDir::Files | QDir::Hidden), QStringList{"importante.txt"});
}

} // namespace
