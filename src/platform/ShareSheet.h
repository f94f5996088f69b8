#pragma once

#include <QString>

// What is handed to the share sheet: one file, a subject and a text.
struct ShareRequest {
    QString arquivo;
    QString assunto;
    QString texto;
};

// The system's share sheet. May be called from a worker thread. Its outcome (sent, cancelled)
// is the platform's; a failure to offer it at all throws.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual void compartilhar(const ShareRequest &request) = 0;
};
