#include "platform/ui/QtFileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

namespace {

// Runs fn on the UI thread, waiting for it when called from elsewhere.
template <typename T> T onUiThread(const std::function<T()> &fn) {
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        throw FileDialogError(QStringLiteral("no_ui"), QStringLiteral("sem interface gráfica"));
    if (QThread::currentThread() == app->thread())
        return fn();
    T result{};
    QMetaObject::invokeMethod(
        app, [&] { result = fn(); }, Qt::BlockingQueuedConnection);
    return result;
}

} // namespace

QtFileDialogs::QtFileDialogs(QWidget *parent)
    : parent_(parent) {}

QString QtFileDialogs::filterText(const QList<FileDialogFilter> &filters) {
    QStringList lines;
    for (const FileDialogFilter &filter : filters) {
        QStringList patterns;
        for (const QString &extension : filter.extensions)
            patterns << QStringLiteral("*.") + extension;
        lines << QStringLiteral("%1 (%2)").arg(filter.label, patterns.join(QLatin1Char(' ')));
    }
    return lines.join(QStringLiteral(";;"));
}

std::optional<QString> QtFileDialogs::saveFile(const SaveFileRequest &request) {
    const QString path = onUiThread<QString>([&] {
        const QString start = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                  .filePath(request.suggestedName);
        return QFileDialog::getSaveFileName(parent_, request.title, start, filterText(request.filters));
    });
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<PickedFile> QtFileDialogs::openFile(const OpenFileRequest &request) {
    // A desktop always hands out a path, so the bytes are never needed here.
    const QString path = onUiThread<QString>([&] {
        return QFileDialog::getOpenFileName(parent_, request.title, QString(), filterText(request.filters));
    });
    if (path.isEmpty())
        return std::nullopt;
    return PickedFile{QFileInfo(path).fileName(), path, std::nullopt};
}
