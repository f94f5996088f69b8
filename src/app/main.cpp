#include "app/AppLocale.h"
#include "app/MainWindow.h"
#include "modules/route/controllers/ExecuteRouteController.h"
#include "platform/AppPaths.h"
#include "utils/AppVersion.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    AppPaths::setApplicationIdentity();
    AppVersion::initialize();
    AppLocale::install(app);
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
    return codigo;
}
