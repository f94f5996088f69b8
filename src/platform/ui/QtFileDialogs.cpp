#include "platform/ui/QtFileDialogs.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QThread>
#include <QTreeView>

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

// The file list's column of modification dates (QFileSystemModel's fourth).
constexpr int kColunaData = 3;

// Qt's own file dialog (where the system offers none) writes file dates in the system's locale,
// English month names on an English system; the application shows every date in Brazilian
// Portuguese, as dd/MM/yyyy HH:mm. A native dialog ignores the proxy and speaks the system's
// language itself.
class DatasBrasileiras final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override {
        if (role == Qt::DisplayRole && index.column() == kColunaData)
            if (const auto *arquivos = qobject_cast<const QFileSystemModel *>(sourceModel()))
                return arquivos->lastModified(mapToSource(index))
                    .toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        return QIdentityProxyModel::data(index, role);
    }
};

// The chosen path, or empty when the dialog was cancelled.
QString executar(QFileDialog &dialog) {
    dialog.setProxyModel(new DatasBrasileiras(&dialog));
    // Every column shows whole (Qt's own dialog; a native one has no such list and sizes itself):
    // backups differ only at the end of their names ("backup_tarnelo_20251215_082019.db"), which
    // a narrow column cuts out of the middle.
    dialog.setMinimumSize(820, 460);
    if (auto *lista = dialog.findChild<QTreeView *>(QStringLiteral("treeView")))
        lista->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace

QtFileDialogs::QtFileDialogs(QWidget *parent, DocumentsLocation &documents)
    : parent_(parent)
    , documents_(documents) {}

QString QtFileDialogs::startFolder() const {
    try {
        return documents_.path();
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [ARQUIVOS] Seletor aberto na pasta pessoal:" << e.what();
        return QDir::homePath();
    }
}

QString QtFileDialogs::filterText(const QList<FileDialogFilter> &filters) {
    QStringList lines;
    for (const FileDialogFilter &filter : filters) {
        QStringList patterns;
        for (const QString &extension : filter.extensions)
            patterns << QStringLiteral("*.") + extension;
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        lines << QStringLiteral("%1 (%2)").arg(filter.label, patterns.join(QLatin1Char(' ')));
    }
    return lines.join(QStringLiteral(";;"));
}

std::optional<QString> QtFileDialogs::saveFile(const SaveFileRequest &request) {
    const QString path = onUiThread<QString>([&] {
        const QString start = QDir(startFolder()).filePath(request.suggestedName);
        QFileDialog dialog(parent_, request.title, start, filterText(request.filters));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        return executar(dialog);
    });
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<PickedFile> QtFileDialogs::openFile(const OpenFileRequest &request) {
    // A desktop always hands out a path, so the bytes are never needed here.
    const QString path = onUiThread<QString>([&] {
        QFileDialog dialog(parent_, request.title, startFolder(), filterText(request.filters));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        return executar(dialog);
    });
    if (path.isEmpty())
        return std::nullopt;
    return PickedFile{QFileInfo(path).fileName(), path, std::nullopt};
}
