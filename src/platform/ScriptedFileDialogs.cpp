/*
 * Plays the part of the file dialogs from two independent queues, one for saving and one for
 * opening. Tests queue answers first; each dialog call then records its request and consumes the
 * oldest answer, all under one mutex.
 */
#include "platform/ScriptedFileDialogs.h"

#include <QFileInfo>

void ScriptedFileDialogs::answerSave(SaveAnswer answer) {
    QMutexLocker lock(&mutex_);
    saveAnswers_.append(std::move(answer));
}

void ScriptedFileDialogs::answerOpen(OpenAnswer answer) {
    QMutexLocker lock(&mutex_);
    openAnswers_.append(std::move(answer));
}

void ScriptedFileDialogs::answerOpenPath(const QString &path) {
    // No lock here: answerOpen takes the mutex, which is not recursive.
    answerOpen(PickedFile{QFileInfo(path).fileName(), path, std::nullopt});
}

QList<SaveFileRequest> ScriptedFileDialogs::saveRequests() const {
    QMutexLocker lock(&mutex_);
    return saveRequests_;
}

QList<OpenFileRequest> ScriptedFileDialogs::openRequests() const {
    QMutexLocker lock(&mutex_);
    return openRequests_;
}

std::optional<QString> ScriptedFileDialogs::saveFile(const SaveFileRequest &request) {
    QMutexLocker lock(&mutex_);
    // Recorded before the answer is looked at, so cancelled and failing calls show up as well.
    saveRequests_.append(request);
    if (saveAnswers_.isEmpty())
        return std::nullopt;
    // Taken off the queue before any throw, so an error is given once and the next call moves on.
    const SaveAnswer answer = saveAnswers_.takeFirst();
    if (const auto *error = std::get_if<FileDialogError>(&answer))
        throw *error;
    if (const auto *path = std::get_if<QString>(&answer))
        return *path;
    return std::nullopt;
}

std::optional<PickedFile> ScriptedFileDialogs::openFile(const OpenFileRequest &request) {
    QMutexLocker lock(&mutex_);
    openRequests_.append(request);
    if (openAnswers_.isEmpty())
        return std::nullopt;
    const OpenAnswer answer = openAnswers_.takeFirst();
    if (const auto *error = std::get_if<FileDialogError>(&answer))
        throw *error;
    if (const auto *file = std::get_if<PickedFile>(&answer))
        return *file;
    // Only Cancel is left at this point.
    return std::nullopt;
}
