#include "app/AlreadyOpenNotice.h"
#include "app/AppLocale.h"
#include "app/DesktopRules.h"
#include "app/MainWindow.h"
#include "modules/route/controllers/ExecuteRouteController.h"
#include "platform/AppLog.h"
#include "platform/AppPaths.h"
#include "platform/DataDirectoryLock.h"
#include "platform/ProcessTempFolder.h"
#include "platform/StopSignals.h"
#include "utils/AppVersion.h"

#include <QApplication>
#include <QDir>
#include <QStyleFactory>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    AppPaths::setApplicationIdentity();
    // Decided before anything of the data directory is touched, its log included.
    DataDirectoryLock dataDirectoryLock(AppPaths::dataDirectory());
    switch (dataDirectoryLock.acquire(DataDirectoryLock::waitAtStart())) {
    case DataDirectoryLock::Outcome::Taken:
        break;
    case DataDirectoryLock::Outcome::Held: {
        const std::optional<qint64> holder = dataDirectoryLock.holder();
        qWarning().noquote() << "[APP] Tarnelo já está aberto com a pasta de dados"
                             << AppPaths::dataDirectory()
                             << (holder ? QStringLiteral("(processo %1)").arg(*holder) : QString())
                             << "- esta cópia termina sem abrir o banco.";
        AppLocale::install(app);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        AlreadyOpenNotice::show(app, AppPaths::dataDirectory());
        return 1;
    }
    case DataDirectoryLock::Outcome::Unavailable:
        // Nothing can be kept there either; the screens say what fails.
        qWarning().noquote() << "⚠️ [APP] A pasta de dados não pôde ser reservada:"
                             << dataDirectoryLock.path();
        break;
    }
    AppVersion::initialize();
    AppLog::install(AppPaths::dataDirectory());
    for (const QString &folder : ProcessTempFolder::removeStale(QDir::tempPath()))
        qInfo().noquote() << "[APP] Pasta temporária de uma execução interrompida removida:" << folder;
    qInfo().noquote() << "[APP] Tarnelo" << AppVersion::getFullVersion() << "iniciado";
    StopSignals::install();
    AppLocale::install(app);
    DesktopRules::install(app);
    // One style on every desktop, so the themes' palettes look the same everywhere.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    int codigo = 0;
    {
        MainWindow window;
        window.show();
        codigo = app.exec();
    }
    // Pages closed with the window save their state on a worker; the database must outlive it.
    ExecuteRouteController::aguardarGravacoes();
    qInfo().noquote() << "[APP] Tarnelo encerrado";
    AppLog::uninstall();
    return codigo;
}
