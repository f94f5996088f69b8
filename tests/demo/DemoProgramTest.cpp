#include "core/config/EndpointConfigRepository.h"
#include "platform/DataDirectoryLock.h"
#include "platform/FileSecureStore.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// The demo program run with a shell command standing in for the application: the command
// writes down the environment it was given.
struct Execucao {
    bool terminou = false; // ended by itself (not killed, not crashed)
    int codigo = -1;       // its exit code, when it ended by itself
    QString saida;
    QString erros;

    bool sucesso() const { return terminou && codigo == 0; }
    bool recusou() const { return terminou && codigo != 0; }
};

const QString kAnotaAmbiente =
    R"(printf '%s\n%s\n%s\n%s\n' "$TARNELO_DATA_DIR" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" )"
    R"("$QT_LOGGING_RULES" > "$TARNELO_DATA_DIR/ambiente")";

Execucao rodar(const QString &pasta, const QString &comando = kAnotaAmbiente) {
    QProcess demo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.remove("QT_LOGGING_RULES");
    demo.setProcessEnvironment(ambiente);
    demo.start(QStringLiteral(TARNELO_DEMO_PROGRAM), {"--data-dir", pasta, "--", "/bin/sh", "-c", comando});
    Execucao execucao;
    if (!demo.waitForFinished(120000)) {
        demo.kill();
        demo.waitForFinished();
        execucao.erros = QStringLiteral("(killed: still running after two minutes)\n");
    } else if (demo.exitStatus() != QProcess::NormalExit) {
        execucao.erros = QStringLiteral("(ended by a signal: %1)\n").arg(demo.exitCode());
    } else {
        execucao.terminou = true;
        execucao.codigo = demo.exitCode();
    }
    execucao.saida = QString::fromUtf8(demo.readAllStandardOutput());
    execucao.erros += QString::fromUtf8(demo.readAllStandardError());
    return execucao;
}

QString ler(const QString &caminho) {
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString();
}

void escrever(const QString &caminho, const QByteArray &conteudo) {
    QDir().mkpath(QFileInfo(caminho).path());
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly)) << caminho.toStdString();
    arquivo.write(conteudo);
}

// Every file under a folder with its contents and time of change.
QMap<QString, QString> retrato(const QString &raiz) {
    QMap<QString, QString> arquivos;
    QDirIterator it(raiz, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        arquivos.insert(QDir(raiz).relativeFilePath(caminho),
                        QFileInfo(caminho).lastModified().toString(Qt::ISODateWithMs) + ' ' + ler(caminho));
    }
    return arquivos;
}

// The processes a process started (Linux: /proc, thread by thread).
QList<qint64> filhos(qint64 pid) {
    QList<qint64> lista;
    const QDir tarefas(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &tarefa : tarefas.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString &filho :
             ler(tarefas.filePath(tarefa + "/children")).split(' ', Qt::SkipEmptyParts))
            lista << filho.toLongLong();
    return lista;
}

// The demo starts the application on a data directory of its own, emptied at each start and
// already pointed at the demo servers; a folder it did not make is never emptied.
TEST(DemoProgramTest, EachRunStartsOnAFreshDataDirectoryPointedAtItsServers) {
    QTemporaryDir raiz;
    const QString pasta = QDir(raiz.path()).filePath("demo-data");
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        const Execucao e = rodar(pasta);
        ASSERT_TRUE(e.sucesso()) << e.codigo << ' ' << e.erros.toStdString();
        EXPECT_TRUE(e.saida.contains("marina.costa@serraazul.example / demo1234"));
        EXPECT_FALSE(QFile::exists(QDir(pasta).filePath("sobra-da-vez-anterior")));
        // The application's debug lines stay out of the terminal.
        EXPECT_EQ(ler(QDir(pasta).filePath("ambiente")),
                  pasta + "\n" + pasta + "/xdg/config\n" + pasta + "/xdg/data\ndefault.debug=false\n");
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
    EXPECT_TRUE(recusada.recusou()) << recusada.erros.toStdString();
    EXPECT_TRUE(recusada.erros.contains("was not made by the demo"));
    EXPECT_EQ(QDir(alheia).entryList(QDir::Files | QDir::Hidden), QStringList{"importante.txt"});
}

// An application killed (here by itself) is no clean end: the demo says so and fails, whatever exit
// code the killed process seems to leave.
TEST(DemoProgramTest, AnApplicationKilledEndsTheDemoWithAFailure) {
    QTemporaryDir raiz;
    const Execucao e = rodar(QDir(raiz.path()).filePath("demo-data"), QStringLiteral("kill -KILL $$"));
    EXPECT_TRUE(e.recusou()) << e.codigo << ' ' << e.erros.toStdString();
    EXPECT_TRUE(e.erros.contains("/bin/sh ended by signal 9")) << e.erros.toStdString();
}

// A second demo never empties the folder of an application still open on it.
TEST(DemoProgramTest, AFolderAnApplicationHasOpenIsLeftAlone) {
    QTemporaryDir raiz;
    const QString pasta = QDir(raiz.path()).filePath("demo-data");
    const Execucao primeira = rodar(pasta);
    ASSERT_TRUE(primeira.sucesso()) << primeira.erros.toStdString();
    {
        DataDirectoryLock aberta(pasta); // as the application holds it
        ASSERT_EQ(aberta.acquire(std::chrono::milliseconds(0)), DataDirectoryLock::Outcome::Taken);
        const Execucao recusada = rodar(pasta);
        EXPECT_TRUE(recusada.recusou()) << recusada.erros.toStdString();
        EXPECT_TRUE(recusada.erros.contains("still open")) << recusada.erros.toStdString();
        EXPECT_TRUE(QFile::exists(QDir(pasta).filePath("ambiente")));
    }
    const Execucao depois = rodar(pasta);
    EXPECT_TRUE(depois.sucesso()) << depois.erros.toStdString();
}

// `make demo` itself, for someone whose own installation holds data: the application starts on the
// demo's directory with its secrets in that directory's file (the log says so; no session bus
// answers, so no keyring could be reached either), the person's home is left exactly as it was,
// and when the application ends the demo and its servers end with it.
TEST(DemoProgramTest, TheApplicationStaysInTheDemoDirectoryAndTheDemoEndsWithIt) {
    QTemporaryDir raiz;
    const QString home = QDir(raiz.path()).filePath("home");
    const QString pasta = QDir(raiz.path()).filePath("demo-data");
    const struct {
        const char *caminho;
        QByteArray conteudo;
    } proprios[] = {
        {".local/share/Corvenne/Tarnelo/databases/tarnelo.db", "o banco da pessoa"},
        {".local/share/Corvenne/Tarnelo/preferences.json", R"({"tema": "escuro"})"},
        {".local/share/Corvenne/Tarnelo/secure-store.json",
         R"({"pivra_api_base_url": "https://pivra.empresa"})"},
        {".config/Corvenne/Tarnelo.conf", "[geral]\n"},
        {".config/QtProject.conf", "[FileDialog]\n"},
        {".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n"},
        {"Documentos/pedido_1_20250101_080000.pdf", "%PDF-1.4"},
    };
    for (const auto &p : proprios)
        escrever(QDir(home).filePath(p.caminho), p.conteudo);
    const QMap<QString, QString> antes = retrato(home);

    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    for (const char *nome : {"TARNELO_DATA_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                             "XDG_STATE_HOME", "DISPLAY", "WAYLAND_DISPLAY"})
        ambiente.remove(nome);
    ambiente.insert("HOME", home);
    ambiente.insert("QT_QPA_PLATFORM", "offscreen");
    ambiente.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QDir(raiz.path()).filePath("sem-barramento"));
    QProcess demo;
    demo.setProcessEnvironment(ambiente);
    demo.start(QStringLiteral(TARNELO_DEMO_PROGRAM), {"--data-dir", pasta, "--", TARNELO_APP_PROGRAM});
    ASSERT_TRUE(demo.waitForStarted());
    struct Encerrar {
        QProcess &demo;
        ~Encerrar() {
            for (const qint64 pid : filhos(demo.processId()))
                ::kill(static_cast<pid_t>(pid), SIGKILL);
            demo.kill();
            demo.waitForFinished();
        }
    } encerrar{demo};

    // The application has started and chosen where its secrets live.
    const QString log = QDir(pasta).filePath("logs/tarnelo.log");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ler(log).contains("[SECURE STORE]"); }, 60000))
        << demo.readAllStandardError().toStdString();
    EXPECT_TRUE(ler(log).contains("Pasta de dados própria")) << ler(log).toStdString();
    const QList<qint64> aplicacao = filhos(demo.processId());
    ASSERT_EQ(aplicacao.size(), 1);
    ASSERT_EQ(::kill(static_cast<pid_t>(aplicacao.first()), SIGTERM), 0);

    ASSERT_TRUE(demo.waitForFinished(60000)) << "the demo outlived the application";
    EXPECT_EQ(demo.exitStatus(), QProcess::NormalExit)
        << "the demo ended by a signal, not with the application";
    EXPECT_EQ(demo.exitCode(), 0) << "the application's stop request is a clean end";
    EXPECT_EQ(retrato(home), antes);
    EXPECT_TRUE(QFile::exists(QDir(pasta).filePath("secure-store.json")));
}

} // namespace
