/*
 * Keeps each share request together with the file's contents, under a mutex.
 */
#include "platform/RecordingShareSheet.h"

#include <QFile>
#include <QMutexLocker>

void RecordingShareSheet::compartilhar(const ShareRequest &request) {
    QFile arquivo(request.arquivo);
    // Read before locking; a file that cannot be opened is recorded with empty bytes.
    const QByteArray bytes = arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
    QMutexLocker lock(&mutex_);
    compartilhados_.append({request, bytes});
}

QList<RecordingShareSheet::Compartilhado> RecordingShareSheet::compartilhados() const {
    QMutexLocker lock(&mutex_);
    return compartilhados_;
}
