#pragma once

#include "platform/FileDialogs.h"

#include <QList>
#include <QMutex>

#include <variant>

// File dialogs that answer from a script (tests): each call takes the next answer; a call
// with nothing scripted is a cancel. Every request is recorded.
class ScriptedFileDialogs : public FileDialogs {
public:
    struct Cancel {};
    using SaveAnswer = std::variant<Cancel, QString, FileDialogError>;
    using OpenAnswer = std::variant<Cancel, PickedFile, FileDialogError>;

    void answerSave(SaveAnswer answer);
    void answerOpen(OpenAnswer answer);
    // Shorthand for a file picked by path, its name being the path's last part.
    void answerOpenPath(const QString &path);

    QList<SaveFileRequest> saveRequests() const;
    QList<OpenFileRequest> openRequests() const;

    std::optional<QString> saveFile(const SaveFileRequest &request) override;
    std::optional<PickedFile> openFile(const OpenFileRequest &request) override;

private:
    mutable QMutex mutex_;
    QList<SaveAnswer> saveAnswers_;
    QList<OpenAnswer> openAnswers_;
    QList<SaveFileRequest> saveRequests_;
    QList<OpenFileRequest> openRequests_;
};
