#pragma once

#include <QString>
#include <QUrl>

class DocumentsLocation;

// Opens a PDF that this application wrote into the documents folder, in the application the
// desktop registers for PDF files. The web-address opener refuses file addresses on purpose;
// this one hands the platform nothing but a PDF file that really lies inside the documents
// folder (links are followed first, so one pointing out of the folder is refused too).
class DocumentFileOpener {
public:
    explicit DocumentFileOpener(DocumentsLocation &documentos);
    virtual ~DocumentFileOpener() = default;

    // Whether the platform opened it; false for a refused path, without asking the platform.
    // A platform failure may throw.
    bool open(const QString &path);
    // The file's address when it may be opened, else an empty address.
    QUrl permitted(const QString &path) const;

protected:
    virtual bool openExternal(const QUrl &url) = 0;

private:
    DocumentsLocation &documentos_;
};
