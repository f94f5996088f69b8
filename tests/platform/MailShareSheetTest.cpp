/*
 * Checks how MailShareSheet shares an order PDF: through a mailto link first, and through a save
 * dialog when no application takes the link. The fixture stands in for both outside parties: a
 * lambda records each link and reports whether mail is available, while ScriptedFileDialogs
 * supplies the chosen path. Tests set the flag and the scripted answer before calling
 * compartilhar, then inspect the recorded links, the dialog requests and the files on disk.
 */
#include "platform/MailShareSheet.h"

#include "platform/ScriptedFileDialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

class MailShareSheetTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedFileDialogs dialogs;
    QList<QUrl> links;
    bool temAplicativoDeEmail = true;
    // The lambda reads temAplicativoDeEmail at call time, so a test can change it after the sheet
    // is built. The sheet stays below dialogs, which it receives, because members are constructed
    // in declaration order.
    MailShareSheet sheet{[this](const QUrl &url) {
                             links << url;
                             return temAplicativoDeEmail;
                         },
                         dialogs};
    ShareRequest request;

    void SetUp() override {
        // Subject and body carry #, &, + and ?, which have a meaning of their own in a URL, plus
        // line breaks.
        request = {dir.filePath("pedido_42_20250305_140709.pdf"), QStringLiteral("Pedido #42 - 05/03/2025"),
                   QStringLiteral("PEDIDO #123\nCLIENTE:\nA&B #1 + C?\n")};
        QFile file(request.arquivo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 conteudo");
    }

    static QByteArray ler(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(MailShareSheetTest, TheMailLinkGivesBackSubjectAndBody) {
    sheet.compartilhar(request);
    ASSERT_EQ(links.size(), 1);
    const QUrl &link = links[0];
    EXPECT_EQ(link.scheme(), "mailto");
    // Delimiters of the values never leak into the link's own syntax.
    const QString encoded = link.toString(QUrl::FullyEncoded);
    EXPECT_FALSE(encoded.contains('#'));
    EXPECT_FALSE(encoded.contains('+'));
    // The one & left separates subject from body; the one in "A&B" has to travel as %26.
    EXPECT_EQ(encoded.count('&'), 1);
    const QUrlQuery query(link);
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), request.assunto);
    // Line breaks may come back as CRLF, so they are folded to LF before comparing.
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded).replace("\r\n", "\n"),
              request.texto + "\nArquivo PDF: " + request.arquivo);
    EXPECT_TRUE(dialogs.saveRequests().isEmpty());
}

TEST_F(MailShareSheetTest, WithoutAMailApplicationTheFileIsSavedWhereThePersonChooses) {
    temAplicativoDeEmail = false;
    const QString destino = dir.filePath("copia/escolhido.pdf");
    QDir().mkpath(dir.filePath("copia"));
    dialogs.answerSave(destino);
    sheet.compartilhar(request);
    ASSERT_EQ(dialogs.saveRequests().size(), 1);
    const SaveFileRequest pedido = dialogs.saveRequests()[0];
    EXPECT_EQ(pedido.title, "Salvar PDF do pedido");
    EXPECT_EQ(pedido.suggestedName, "pedido_42_20250305_140709.pdf");
    ASSERT_EQ(pedido.filters.size(), 1);
    EXPECT_EQ(pedido.filters[0].label, "PDF");
    EXPECT_EQ(pedido.filters[0].extensions, QStringList{"pdf"});
    EXPECT_EQ(ler(destino), ler(request.arquivo));

    // Cancelled: nothing written, no failure.
    QFile::remove(destino);
    // No new answer was scripted, so this dialog counts as cancelled. The earlier copy was removed
    // first, so a file written now would show.
    sheet.compartilhar(request);
    EXPECT_FALSE(QFile::exists(destino));

    // The file vanished meanwhile: the failure reaches the caller.
    QFile::remove(request.arquivo);
    // With an answer scripted, the call gets past the dialog and fails on the missing source
    // instead of ending as a cancellation.
    dialogs.answerSave(destino);
    EXPECT_THROW(sheet.compartilhar(request), std::runtime_error);
}

} // namespace
