/*
 * Checks which paths RecordingDocumentFileOpener hands on to be opened and which it refuses. The
 * test builds a documents folder beside outside files in a temporary directory, opens one valid
 * PDF, then tries paths that each break a different condition. The opener's list of opened URLs
 * shows whether a refusal stopped before the platform step.
 */
#include "platform/RecordingDocumentFileOpener.h"

#include "platform/DocumentsLocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Parent folders are made first because QFile::open creates a file but never its missing
// directories.
void criar(const QString &path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF");
}

TEST(DocumentFileOpenerTest, OpensOnlyPdfFilesInsideTheDocumentsFolder) {
    QTemporaryDir dir;
    FixedDocumentsLocation documentos(dir.filePath("Documentos"));
    RecordingDocumentFileOpener opener(documentos);
    const QString pedido = dir.filePath("Documentos/pedido_42_20250305_140709.pdf");
    criar(pedido);
    criar(dir.filePath("fora.pdf"));
    criar(dir.filePath("Documentos/logo_pedido.png"));
    // This sibling's name starts with "Documentos", so a bare string-prefix check would wrongly
    // take it as inside the folder.
    criar(dir.filePath("Documentos-irmao/pedido.pdf"));
    QDir().mkpath(dir.filePath("Documentos/pasta.pdf"));
    ASSERT_TRUE(QFile::link(dir.filePath("fora.pdf"), dir.filePath("Documentos/atalho.pdf")));

    EXPECT_TRUE(opener.open(pedido));
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened[0], QUrl::fromLocalFile(QFileInfo(pedido).canonicalFilePath()));
    EXPECT_EQ(opener.opened[0].scheme(), "file");

    const char *recusados[] = {"fora.pdf",
                               "Documentos/../fora.pdf",
                               "Documentos/atalho.pdf",
                               "Documentos/logo_pedido.png",
                               "Documentos-irmao/pedido.pdf",
                               "Documentos/pasta.pdf",
                               "Documentos/nao-existe.pdf"};
    for (const char *caminho : recusados)
        EXPECT_FALSE(opener.open(dir.filePath(QString::fromUtf8(caminho)))) << caminho;
    EXPECT_FALSE(opener.open(QString()));
    EXPECT_EQ(opener.opened.size(), 1) << "a refused path reached the platform";

    // The platform's own answer comes back.
    opener.answer = false;
    // The same path was accepted above, so only the changed answer can make this false.
    EXPECT_FALSE(opener.open(pedido));
}

} // namespace
