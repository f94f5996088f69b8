/*
 * Two folder sources, the system's and a fixed one, share the same pair of helpers, so both
 * create, fail and report absence alike.
 */
#include "platform/DocumentsLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

namespace {

QString existente(const QString &path) {
    return !path.isEmpty() && QFileInfo(path).isDir() ? path : QString();
}

// mkpath also succeeds when the folder already exists, so repeated calls are harmless.
QString criada(const QString &path) {
    if (path.isEmpty() || !QDir().mkpath(path))
        throw std::runtime_error(
            QStringLiteral("não foi possível criar a pasta de documentos %1").arg(path).toStdString());
    return path;
}

class SystemDocumentsLocation final : public DocumentsLocation {
public:
    QString path() override { return criada(pasta()); }
    QString existingPath() override { return existente(pasta()); }

private:
    // Looked up on each call, not cached. If Qt finds no location the string is empty: path() then
    // throws and existingPath() returns empty.
    static QString pasta() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }
};

} // namespace

DocumentsLocation &DocumentsLocation::system() {
    static SystemDocumentsLocation location;
    return location;
}

QString FixedDocumentsLocation::path() {
    return criada(path_);
}

QString FixedDocumentsLocation::existingPath() {
    return existente(path_);
}
