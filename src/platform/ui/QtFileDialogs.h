#pragma once

#include "platform/FileDialogs.h"

#include <QPointer>
#include <QWidget>

// The desktop's own open and save dialogs (QFileDialog), parented to a window. Called from a
// worker thread, the dialog runs on the UI thread and the worker waits for the answer.
class QtFileDialogs : public FileDialogs {
public:
    explicit QtFileDialogs(QWidget *parent = nullptr);

    std::optional<QString> saveFile(const SaveFileRequest &request) override;
    std::optional<PickedFile> openFile(const OpenFileRequest &request) override;

    // "Banco de dados (*.db)" lines joined as QFileDialog expects ("(*)" for a filter without
    // extensions); empty for any file.
    static QString filterText(const QList<FileDialogFilter> &filters);

private:
    QPointer<QWidget> parent_;
};
