// The program behind `make demo`: serves the demo tenant (the project's fake identity platform
// and fake ERP API, tests/support/demo) on loopback ports, prepares a throwaway data directory
// whose endpoint settings point at it, and runs the application on that directory. The servers
// stop when the last copy of the application on that directory has closed (restoring a backup
// restarts the application).
//
//   tarnelo_demo --data-dir build/demo-data -- build/src/tarnelo
//   tarnelo_demo --data-dir /tmp/demo        (serves until interrupted; nothing is started)
//
// The application keeps everything in the data directory: with TARNELO_DATA_DIR set it uses
// neither the user's own data directory nor the desktop keyring. The XDG folders of its
// process are moved there too, so that its documents folder (order PDFs, the order logo) and
// Qt's own settings stay out of the user's.

#include "core/config/EndpointConfigRepository.h"
#include "platform/DataDirectoryLock.h"
#include "platform/FileSecureStore.h"
#include "support/demo/DemoTenant.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <QTimer>

#include <unistd.h>

namespace {

const QString kMarca = QStringLiteral(".tarnelo-demo");

QTextStream &out() {
    static QTextStream stream(stdout);
    return stream;
}

int falha(const QString &texto) {
    QTextStream(stderr) << "tarnelo_demo: " << texto << Qt::endl;
    return 1;
}

// Empties the directory for a fresh run: only one this program made before (it holds the mark),
// or one that is missing or empty, so that a mistyped path never loses anybody's files.
bool prepararPasta(const QString &caminho, QString &erro) {
    QDir pasta(caminho);
    if (pasta.exists() && !pasta.isEmpty() && !QFileInfo::exists(pasta.filePath(kMarca))) {
        erro = QStringLiteral("%1 is not empty and was not made by the demo; choose another folder")
                   .arg(caminho);
        return false;
    }
    // An application still open there (an earlier demo) would lose its database under it.
    if (pasta.exists() && DataDirectoryLock(caminho).acquire(std::chrono::milliseconds(0)) ==
                              DataDirectoryLock::Outcome::Held) {
        erro = QStringLiteral("the application is still open on %1; close it first").arg(caminho);
        return false;
    }
    if (pasta.exists() && !pasta.removeRecursively()) {
        erro = QStringLiteral("could not empty %1").arg(caminho);
        return false;
    }
    QFile marca(pasta.filePath(kMarca));
    if (!QDir().mkpath(caminho) || !marca.open(QIODevice::WriteOnly)) {
        erro = QStringLiteral("could not create %1").arg(caminho);
        return false;
    }
    marca.write("Made by tarnelo_demo; emptied at the start of every demo.\n");
    return true;
}

// The environment of the application: its data directory and XDG folders inside the demo's.
QProcessEnvironment ambiente(const QString &pasta) {
    const QDir dir(pasta);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARNELO_DATA_DIR"), pasta);
    // The application's debug lines (a RelWithDebInfo build keeps them) fill the terminal with
    // what reads like failures; a rule of one's own in QT_LOGGING_RULES brings them back.
    if (!env.contains(QStringLiteral("QT_LOGGING_RULES")))
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("default.debug=false"));
    const QString config = dir.filePath(QStringLiteral("xdg/config"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("xdg/data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("xdg/cache")));
    QDir().mkpath(config);
    QDir().mkpath(dir.filePath(QStringLiteral("Documentos")));
    QFile pastas(QDir(config).filePath(QStringLiteral("user-dirs.dirs")));
    if (pastas.open(QIODevice::WriteOnly))
        pastas.write("XDG_DOCUMENTS_DIR=\"" + dir.filePath(QStringLiteral("Documentos")).toUtf8() + "\"\n");
    return env;
}

// Whether a copy of the program still runs on the data directory (Linux: /proc).
bool aindaAberto(const QString &programa, const QString &pasta) {
    const QByteArray marca = "\0TARNELO_DATA_DIR=" + pasta.toUtf8() + '\0';
    const QString alvo = QFileInfo(programa).canonicalFilePath();
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numero = false;
        if (pid.toLongLong(&numero) == getpid() || !numero)
            continue;
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() != alvo)
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly) && ('\0' + environ.readAll()).contains(marca))
            return true;
    }
    return false;
}

void anunciar(const DemoTenant &tenant, const QString &pasta) {
    const DemoTenant::Login vendedor = DemoTenant::vendedor();
    const DemoTenant::Login suporte = DemoTenant::suporte();
    out() << "Tarnelo demo\n"
          << "  identity platform  " << tenant.pivraUrl() << "\n"
          << "  ERP API            " << tenant.erpUrl() << "\n"
          << "  data directory     " << pasta << " (emptied at every start)\n"
          << "  seller             " << vendedor.email << " / " << vendedor.senha << "\n"
          << "  support user       " << suporte.email << " / " << suporte.senha << ", two-factor code "
          << DemoTenant::codigoDoisFatores() << "\n"
          << Qt::endl;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const qsizetype separador = args.indexOf(QStringLiteral("--"));
    const QStringList comando = separador < 0 ? QStringList() : args.mid(separador + 1);
    if (separador >= 0)
        args = args.mid(0, separador);
    if (args.size() != 2 || args.first() != QStringLiteral("--data-dir") ||
        (separador >= 0 && comando.isEmpty()))
        return falha(QStringLiteral("usage: tarnelo_demo --data-dir DIR [-- APPLICATION [ARGS...]]"));

    const QString pasta = QFileInfo(args.at(1)).absoluteFilePath();
    QString erro;
    if (!prepararPasta(pasta, erro))
        return falha(erro);

    DemoTenant tenant;
    // The endpoint settings in the data directory's own secret file, as the application will
    // read them there.
    FileSecureStore segredos(QDir(pasta).filePath(QStringLiteral("secure-store.json")));
    EndpointConfigRepository(segredos).save(EndpointConfig{.pivraApiBaseUrl = tenant.pivraUrl()});
    anunciar(tenant, pasta);
    if (comando.isEmpty())
        return app.exec();

    QProcess aplicacao;
    aplicacao.setProcessEnvironment(ambiente(pasta));
    aplicacao.setProcessChannelMode(QProcess::ForwardedChannels);
    QTimer espera;
    espera.setInterval(500);
    QObject::connect(&espera, &QTimer::timeout, &app, [&] {
        if (aindaAberto(comando.first(), pasta))
            return;
        // A killed or crashed application leaves an exit code that means nothing.
        if (aplicacao.exitStatus() == QProcess::NormalExit)
            app.exit(aplicacao.exitCode());
        else
            app.exit(falha(
                QStringLiteral("%1 ended by signal %2").arg(comando.first()).arg(aplicacao.exitCode())));
    });
    QObject::connect(&aplicacao, &QProcess::finished, &espera, qOverload<>(&QTimer::start));
    aplicacao.start(comando.first(), comando.mid(1));
    if (!aplicacao.waitForStarted())
        return falha(QStringLiteral("could not start %1: %2").arg(comando.first(), aplicacao.errorString()));
    return app.exec();
}
