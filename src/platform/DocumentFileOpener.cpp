/*
 * Resolves a path on disk before judging it, and hands on the resolved path rather than the one
 * given.
 */
#include "platform/DocumentFileOpener.h"

#include "platform/DocumentsLocation.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

DocumentFileOpener::DocumentFileOpener(DocumentsLocation &documentos)
    : documentos_(documentos) {}

QUrl DocumentFileOpener::permitted(const QString &path) const {
    if (path.isEmpty())
        return {};
    QString pasta;
    try {
        pasta = QFileInfo(documentos_.path()).canonicalFilePath();
    } catch (const std::exception &) {
        return {};
    }
    const QFileInfo arquivo(path);
    const QString real = arquivo.canonicalFilePath(); // empty when missing
    // The added slash keeps a sibling out: with "/d/Docs", "/d/Docs2/a.pdf" fails. An empty folder
    // must be refused first, since "/" alone would match any absolute path.
    if (pasta.isEmpty() || real.isEmpty() || !QFileInfo(real).isFile() ||
        QFileInfo(real).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0 ||
        !real.startsWith(pasta + QLatin1Char('/')))
        return {};
    return QUrl::fromLocalFile(real);
}

bool DocumentFileOpener::open(const QString &path) {
    const QUrl url = permitted(path);
    return url.isValid() && !url.isEmpty() && openExternal(url);
}
