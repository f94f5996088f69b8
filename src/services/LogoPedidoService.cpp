/*
 * Keeps the logo as a file plus a recorded path. Choosing one copies its bytes into the documents
 * folder and then stores where the copy lies; reading starts from that stored path and loads the
 * file afresh. No image bytes are held between calls, so the preference store and the disk carry
 * all the state. Clearing undoes both halves, while the cleanup of interrupted writes looks only
 * at the folder and leaves the preference alone.
 */
#include "services/LogoPedidoService.h"

#include "platform/DocumentsLocation.h"
#include "platform/DurableFiles.h"
#include "platform/PreferenceStore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

LogoPedidoService::LogoPedidoService(PreferenceStore &preferencias, DocumentsLocation &documentos)
    : preferencias_(preferencias)
    , documentos_(documentos) {}

LogoPedidoService &LogoPedidoService::instance() {
    static LogoPedidoService service(PreferenceStore::instance(), DocumentsLocation::system());
    return service;
}

std::optional<QString> LogoPedidoService::getLogoPath() const {
    return preferencias_.getString(kPreferencia);
}

// The recorded path can outlive its file, so a path without a file counts as no logo. A file that
// exists but is empty gives an empty array, not none.
std::optional<QByteArray> LogoPedidoService::getLogoBytes() {
    const std::optional<QString> path = getLogoPath();
    if (!path || path->isEmpty() || !QFileInfo::exists(*path))
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before a failure, so only this check keeps half an image
    // from passing as the logo.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool LogoPedidoService::setLogoFromFile(const QString &path) {
    try {
        QFile origem(path);
        if (!origem.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = origem.readAll();
        if (origem.error() != QFileDevice::NoError)
            return false;
        const QString destino = QDir(documentos_.path()).filePath(kArquivo);
        // A failed replacement keeps the old logo whole: a truncated copy would fail every
        // document until the logo was chosen again.
        DurableFiles::writeAll(destino, bytes, FileAccess::Usual);
        // Reached only once the copy is written, because a throw above skips it: a failed write
        // never changes the recorded path.
        preferencias_.setString(kPreferencia, destino);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void LogoPedidoService::clearLogo() {
    const std::optional<QString> path = getLogoPath();
    if (path && !path->isEmpty())
        QFile::remove(*path);
    // Runs even when the file could not be deleted, so getLogoBytes() finds no path and gives
    // none.
    preferencias_.remove(kPreferencia);
}

QStringList LogoPedidoService::removeCutWrites() {
    // Looked for where it is written; a documents folder that is not there holds nothing.
    const QString pasta = documentos_.existingPath();
    if (pasta.isEmpty())
        return {};
    const QStringList removidos =
        DurableFiles::removeCutWrites(pasta, {kArquivo}, DurableFiles::FolderOwner::Seller);
    for (const QString &path : removidos)
        qInfo().noquote() << "🖼️ [LOGO] Cópia do logo cuja gravação foi interrompida removida:"
                          << path;
    return removidos;
}
