/*
 * Offers an order to the mail application first and falls back to saving a copy of its file.
 * compartilhar builds the link with mailLink and stops if abrirLink_ reports it taken. Otherwise
 * the dialog picks a destination, and the file is read whole before DurableFiles writes it there.
 */
#include "platform/MailShareSheet.h"

#include "platform/DurableFiles.h"
#include "platform/FileDialogs.h"
#include "platform/UrlEncoding.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

MailShareSheet::MailShareSheet(std::function<bool(const QUrl &)> abrirLink, FileDialogs &dialogs)
    : abrirLink_(std::move(abrirLink))
    , dialogs_(dialogs) {}

QUrl MailShareSheet::mailLink(const ShareRequest &request) {
    // For example, "a\r\nb\nc" first becomes "a\nb\nc", then "a\r\nb\r\nc".
    QString corpo = request.texto + QLatin1Char('\n') + QStringLiteral("Arquivo PDF: ") + request.arquivo;
    // Mail links carry line breaks as CRLF; a lone LF is normalised first so none doubles.
    corpo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QString link =
        QStringLiteral("mailto:?") + UrlEncoding::encodeQuery({{QStringLiteral("subject"), request.assunto},
                                                               {QStringLiteral("body"), corpo}});
    // The values are percent-encoded by now, so the text is parsed as encoded rather than escaped
    // a second time.
    return QUrl::fromEncoded(link.toLatin1(), QUrl::StrictMode);
}

void MailShareSheet::compartilhar(const ShareRequest &request) {
    if (abrirLink_(mailLink(request)))
        return;
    const std::optional<QString> destino =
        dialogs_.saveFile({QStringLiteral("Salvar PDF do pedido"),
                           QFileInfo(request.arquivo).fileName(),
                           {{QStringLiteral("PDF"), {QStringLiteral("pdf")}}}});
    // A cancelled dialog ends the sharing without an error.
    if (!destino)
        return;
    // Choosing the source itself needs no copy. The comparison is of absolute paths as text,
    // without resolving links.
    if (QFileInfo(*destino).absoluteFilePath() == QFileInfo(request.arquivo).absoluteFilePath())
        return;
    QFile origem(request.arquivo);
    if (!origem.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("não foi possível ler %1").arg(request.arquivo).toStdString());
    const QByteArray bytes = origem.readAll();
    // readAll returns whatever it got before an error, so this check keeps a partial copy from
    // being written.
    if (origem.error() != QFileDevice::NoError)
        throw std::runtime_error(
            QStringLiteral("não foi possível ler %1").arg(request.arquivo).toStdString());
    DurableFiles::writeAll(*destino, bytes, FileAccess::Usual);
}
