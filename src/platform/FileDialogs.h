#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// A file type offered by a dialog: "Banco de dados" with {"db"}. No filter means any file; so
// does a filter without extensions ("Todos os arquivos").
struct FileDialogFilter {
    QString label;
    QStringList extensions; // without the dot
};

struct SaveFileRequest {
    QString title;
    QString suggestedName;
    QList<FileDialogFilter> filters;
};

struct OpenFileRequest {
    QString title;
    QList<FileDialogFilter> filters;
    // The caller can also work from the file's bytes when the platform gives no path.
    bool withBytes = false;
};

// One file chosen in an open dialog: a path on this machine, or only its bytes where the
// platform hands out no path.
struct PickedFile {
    QString name;
    QString path;
    std::optional<QByteArray> bytes;
};

// The dialog itself could not be shown (no file manager, a platform failure). A cancelled
// dialog is not an error.
class FileDialogError : public std::runtime_error {
public:
    FileDialogError(const QString &code, const QString &message);
    QString code() const { return code_; }
    QString message() const { return message_; }

private:
    QString code_;
    QString message_;
};

// The operating system's open and save dialogs. They only choose: the caller reads or writes
// the file itself. May be called from a worker thread; the dialog then runs on the UI thread
// while the caller waits.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // The chosen path, or none when cancelled. Throws FileDialogError.
    virtual std::optional<QString> saveFile(const SaveFileRequest &request) = 0;
    // The chosen file, or none when cancelled. Throws FileDialogError.
    virtual std::optional<PickedFile> openFile(const OpenFileRequest &request) = 0;
};
