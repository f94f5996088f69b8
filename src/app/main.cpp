#include "app/AlreadyOpenNotice.h"
#include "app/AppLocale.h"
#include "app/DesktopRules.h"
#include "app/MainWindow.h"
#include "app/RestartNotice.h"
#include "modules/route/controllers/ExecuteRouteController.h"
#include "platform/AppLog.h"
#include "platform/AppPaths.h"
#include "platform/DataDirectoryAccess.h"
#include "platform/DataDirectoryLock.h"
#include "platform/ProcessTempFolder.h"
#include "platform/StopSignals.h"
#include "services/BackupRestoreService.h"
#include "services/LogoPedidoService.h"
#include "utils/AppVersion.h"
#include "widgets/MessageDialog.h"

#include <QApplication>
#include <QDir>
#include <QStyleFactory>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    AppPaths::setApplicationIdentity();
    AppLocale::install(app);
    // One style on every desktop, so the themes' palettes look the same everywhere.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QString dataDirectory = AppPaths::dataDirectory();
    // Decided before anything of the data directory is touched, its log included.
    DataDirectoryLock dataDirectoryLock(dataDirectory);
    const DataDirectoryLock::Wait wait = DataDirectoryLock::waitAtStart();
    DataDirectoryLock::Outcome outcome;
    if (wait.restartedFrom) {
        // The old copy may take long to close: the wait shows itself meanwhile.
        AlreadyOpenNotice::applyDefaultTheme(app);
        outcome = RestartNotice::acquire(dataDirectoryLock, wait);
    } else {
        outcome = dataDirectoryLock.acquire(wait);
    }
    switch (outcome) {
    case DataDirectoryLock::Outcome::Taken:
        break;
    case DataDirectoryLock::Outcome::Held: {
        const std::optional<qint64> holder = dataDirectoryLock.holder();
        const QString process = holder ? QStringLiteral("(processo %1)").arg(*holder) : QString();
        if (DataDirectoryLock::restartUnderWay(dataDirectory)) {
            qWarning().noquote() << "[APP] Tarnelo está reiniciando com a pasta de dados" << dataDirectory
                                 << process << "- esta cópia termina sem abrir o banco.";
            AlreadyOpenNotice::applyDefaultTheme(app);
            RestartNotice::restartingDialog(dataDirectory)->exec();
        } else {
            qWarning().noquote() << "[APP] Tarnelo já está aberto com a pasta de dados" << dataDirectory
                                 << process << "- esta cópia termina sem abrir o banco.";
            AlreadyOpenNotice::show(app, dataDirectory);
        }
        return 1;
    }
    case DataDirectoryLock::Outcome::RestarterStillHolds:
        qWarning().noquote() << "⚠️ [APP] A cópia anterior (processo" << *wait.restartedFrom
                             << ") não liberou a pasta de dados" << dataDirectory << "- o reinício desistiu.";
        RestartNotice::gaveUpDialog(dataDirectory, *wait.restartedFrom)->exec();
        return 1;
    case DataDirectoryLock::Outcome::Unavailable:
        // Nothing can be kept there either; the screens say what fails.
        qWarning().noquote() << "⚠️ [APP] A pasta de dados não pôde ser reservada:"
                             << dataDirectoryLock.path();
        break;
    }
    AppVersion::initialize();
    AppLog::install(AppPaths::dataDirectory());
    if (const QString left = dataDirectoryLock.takenOver(); !left.isEmpty())
        qInfo().noquote() << QStringLiteral(
                                 "[APP] Trava da pasta de dados que nenhum processo segurava assumida: "
                                 "%1 (era %2)")
                                 .arg(dataDirectoryLock.path(), left);
    if (const QString why = dataDirectoryLock.folderLockError(); !why.isEmpty())
        qWarning().noquote()
            << QStringLiteral("⚠️ [APP] A pasta de dados %1 não aceita a trava do sistema (%2): só o "
                              "arquivo de trava impede uma segunda cópia (pasta de rede?)")
                   .arg(dataDirectory, why);
    BackupRestoreService &backups = BackupRestoreService::instance();
    // What earlier versions left readable by other accounts of the computer.
    if (const QStringList narrowed = DataDirectoryAccess::narrowAtStart(
            dataDirectory, AppPaths::dataDirectoryOverridden(), backups.ownNames());
        !narrowed.isEmpty())
        qInfo().noquote() << QStringLiteral(
                                 "[APP] Acesso de outras contas do computador retirado da pasta de "
                                 "dados %1: %2")
                                 .arg(dataDirectory, narrowed.join(QStringLiteral(", ")));
    // What a crash or a kill cut off mid-write is no file of ours: never read, gone now. Only
    // while this copy holds the folder: another one's writes may be under way. The order logo's
    // too, beside it in the documents folder.
    if (outcome == DataDirectoryLock::Outcome::Taken) {
        for (const QString &path : DataDirectoryAccess::removeCutWrites(dataDirectory))
            qInfo().noquote() << "[APP] Arquivo de uma gravação interrompida removido:" << path;
        backups.removeWhatACutRestoreLeft();
        LogoPedidoService::instance().removeCutWrites();
    }
    for (const QString &folder : ProcessTempFolder::removeStale(QDir::tempPath()))
        qInfo().noquote() << "[APP] Pasta temporária de uma execução interrompida removida:" << folder;
    qInfo().noquote() << "[APP] Tarnelo" << AppVersion::getFullVersion() << "iniciado";
    StopSignals::install();
    DesktopRules::install(app);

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
