#include "app/AppLocale.h"
#include "app/DesktopRules.h"
#include "app/MainWindow.h"
#include "modules/route/controllers/ExecuteRouteController.h"
#include "platform/AppLog.h"
#include "platform/AppPaths.h"
#include "utils/AppVersion.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    AppPaths::setApplicationIdentity();
    AppVersion::initialize();
    AppLog::install(AppPaths::dataDirectory());
    qInfo().noquote() << "[APP] Tarnelo" << AppVersion::getFullVersion() << "iniciado";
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
