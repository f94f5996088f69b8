/*
 * Provides the dialogs for a restart that has to wait for the data directory, and runs that wait.
 * Two of them can be closed by the user; the waiting one is driven by acquire(), which takes the
 * lock on a worker thread while a local event loop keeps the screen alive.
 */
#include "app/RestartNotice.h"

#include "app/MainWindow.h"
#include "widgets/MessageDialog.h"

#include <QDir>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

std::unique_ptr<MessageDialog> notice(const QString &objectName, const QString &title, const QString &text) {
    auto dialog = std::make_unique<MessageDialog>(title, text);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(QString::fromLatin1(MainWindow::kTitle));
    return dialog;
}

void addCloseButton(MessageDialog &dialog) {
    dialog.addButton(QObject::tr("Fechar"), true, MessageDialog::ButtonStyle::Filled,
                     QStringLiteral("closeButton"));
}

QString restartingTitle() {
    return QObject::tr("O Tarnelo está reiniciando");
}

} // namespace

std::unique_ptr<MessageDialog> RestartNotice::waitingDialog() {
    auto dialog =
        notice(QStringLiteral("restartWaitDialog"), restartingTitle(),
               QObject::tr("Aguarde: o aplicativo abre assim que a janela anterior terminar de fechar."));
    // Nothing to answer: the wait ends by itself, at the latest when it gives up.
    dialog->setDismissible(false);
    return dialog;
}

std::unique_ptr<MessageDialog> RestartNotice::gaveUpDialog(const QString &dataDirectory, qint64 holder) {
    // Each text fills its own %1 before they are joined, so a %1 inside the directory name is not
    // replaced by the process number.
    auto dialog = notice(
        QStringLiteral("restartGaveUpDialog"), QObject::tr("O Tarnelo não conseguiu reiniciar"),
        QObject::tr("A janela anterior do aplicativo não terminou de fechar e continua usando a pasta de "
                    "dados:\n%1")
                .arg(QDir::toNativeSeparators(dataDirectory)) +
            QStringLiteral("\n\n") +
            QObject::tr("Encerre o processo %1 pelo monitor do sistema e abra o Tarnelo de novo.")
                .arg(holder));
    addCloseButton(*dialog);
    return dialog;
}

std::unique_ptr<MessageDialog> RestartNotice::restartingDialog(const QString &dataDirectory) {
    auto dialog = notice(QStringLiteral("restartingDialog"), restartingTitle(),
                         QObject::tr("O aplicativo está reiniciando com a pasta de dados:\n%1")
                                 .arg(QDir::toNativeSeparators(dataDirectory)) +
                             QStringLiteral("\n\n") +
                             QObject::tr("Aguarde: a janela dele abre assim que a anterior terminar de "
                                         "fechar."));
    addCloseButton(*dialog);
    return dialog;
}

// Call it on the GUI thread, since it builds a dialog. With the default delay, a lock obtained
// after 200 ms ends the loop before the 500 ms timer fires and nothing appears; one obtained after
// 3 s shows the dialog for about 2.5 s.
DataDirectoryLock::Outcome RestartNotice::acquire(DataDirectoryLock &lock,
                                                  const DataDirectoryLock::Wait &wait,
                                                  std::chrono::milliseconds showAfter) {
    const std::unique_ptr<MessageDialog> dialog = waitingDialog();
    QEventLoop loop;
    QFutureWatcher<DataDirectoryLock::Outcome> waiting;
    // Connected before setFuture so the end cannot be missed. The watcher delivers finished
    // through this thread's events, so even a wait that is over before exec() starts still quits
    // the loop.
    QObject::connect(&waiting, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QTimer show;
    show.setSingleShot(true);
    // Uses show, not exec, so that the dialog does not start a loop of its own and this one
    // decides when the wait is over.
    QObject::connect(&show, &QTimer::timeout, dialog.get(), &QWidget::show);
    show.start(showAfter);
    // The loop ends only once the worker is done with the lock.
    waiting.setFuture(QtConcurrent::run([&lock, wait] { return lock.acquire(wait); }));
    // The worker uses the caller's lock by reference, so returning earlier could leave it with a
    // lock that is gone.
    loop.exec();
    show.stop();
    dialog->hide();
    return waiting.result();
}
