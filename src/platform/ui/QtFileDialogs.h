#pragma once

#include "platform/DocumentsLocation.h"
#include "platform/FileDialogs.h"

#include <QPointer>
#include <QWidget>

// The desktop's own open and save dialogs (QFileDialog), parented to a window. Called from a
// worker thread, the dialog runs on the UI thread and the worker waits for the answer. Every
// dialog starts in the documents folder (made when missing), else in the home folder: never in
// the process's working folder, where Qt would start one without a folder that exists.
class QtFileDialogs : public FileDialogs {
public:
    explicit QtFileDialogs(QWidget *parent = nullptr,
                           DocumentsLocation &documents = DocumentsLocation::system());

    std::optional<QString> saveFile(const SaveFileRequest &request) override;
    std::optional<PickedFile> openFile(const OpenFileRequest &request) override;

    // "Banco de dados (*.db)" lines joined as QFileDialog expects ("(*)" for a filter without
    // extensions); empty for any file.
    static QString filterText(const QList<FileDialogFilter> &filters);
    // Where the dialogs start.
    QString startFolder() const;

private:
    QPointer<QWidget> parent_;
    DocumentsLocation &documents_;
};
