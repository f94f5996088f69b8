#pragma once

#include "platform/ShareSheet.h"

#include <QUrl>

#include <functional>

class FileDialogs;

// Sharing on the desktop: a mail link with the subject and, as body, the text, an empty line
// and "Arquivo PDF: <path>" (a mail link cannot carry an attachment). When no mail application
// takes the link, a save dialog lets the person put a copy of the file where they want.
class MailShareSheet : public ShareSheet {
public:
    // `abrirLink` hands a mail link to the platform and tells whether an application took it.
    MailShareSheet(std::function<bool(const QUrl &)> abrirLink, FileDialogs &dialogs);

    void compartilhar(const ShareRequest &request) override;

    // "mailto:?subject=...&body=..." with every value percent-encoded (line breaks as CRLF).
    static QUrl mailLink(const ShareRequest &request);

private:
    std::function<bool(const QUrl &)> abrirLink_;
    FileDialogs &dialogs_;
};
