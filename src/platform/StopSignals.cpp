/*
 * Turns termination signals into a normal exit of the Qt event loop. The handler and the loop
 * share one process-wide pipe, as a signal handler receives no context of its own. Logging and
 * exit() happen on the reading side, in the application's thread.
 */
#include "platform/StopSignals.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

int pipeFds[2] = {-1, -1};

const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onSignal(int signal) {
    // The handler may interrupt code that has just failed a call and not yet read errno, so write
    // must not change it.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a stop request: this one may be dropped.
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &number, 1);
    errno = saved;
}

const char *nameOf(int signal) {
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "?";
    }
}

} // namespace

bool StopSignals::install() {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    // An open read end marks an earlier install, so a second call adds no notifier.
    if (pipeFds[0] >= 0)
        return true;
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning().noquote() << "⚠️ [APP] Sinais de encerramento sem tratamento:" << std::strerror(errno);
        return false;
    }
    auto *notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
        unsigned char number = 0;
        // Takes every waiting byte; on the empty non-blocking pipe read fails and ends the loop
        // instead of stalling the application.
        while (::read(pipeFds[0], &number, 1) == 1) {
            qInfo().noquote() << QStringLiteral("[APP] Pedido de encerramento do sistema (%1): o Tarnelo "
                                                "fecha como num fechamento normal")
                                     .arg(QLatin1StringView(nameOf(number)));
        }
        QCoreApplication::exit(0);
    });
    // The handlers come last, so the pipe they write to is already open.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        if (::sigaction(signal, &action, nullptr) != 0)
            qWarning().noquote() << "⚠️ [APP] Sinal" << nameOf(signal)
                                 << "sem tratamento:" << std::strerror(errno);
    return true;
}
