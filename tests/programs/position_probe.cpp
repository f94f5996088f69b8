// Started by the position layer's tests: asks the process's provider whether the service is on
// and for one reading, and prints both. With "sem-plugins" no Qt plugin can be found. Exit code
// 0 when the reading was answered (read or failed) in time, 3 when it never was.
#include "platform/PositionProvider.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

using namespace std::chrono_literals;

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (app.arguments().value(1) == QStringLiteral("sem-plugins"))
        QCoreApplication::setLibraryPaths({QCoreApplication::applicationDirPath() + QStringLiteral("/nada")});
    PositionProvider &provider = PositionProvider::instance();
    std::printf("ativo=%d\n", provider.servicoAtivo() ? 1 : 0);
    std::fflush(stdout);
    bool respondeu = false;
    QObject contexto;
    provider.pedirPosicao(
        300ms, &contexto,
        [&](const PositionProvider::Posicao &) {
            std::printf("lida\n");
            respondeu = true;
            app.quit();
        },
        [&](const QString &erro) {
            std::printf("falhou: %s\n", erro.toUtf8().constData());
            respondeu = true;
            app.quit();
        });
    if (!respondeu) {
        QTimer::singleShot(10000, &app, &QCoreApplication::quit);
        app.exec();
    }
    return respondeu ? 0 : 3;
}
