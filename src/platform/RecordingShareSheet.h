#pragma once

#include "platform/ShareSheet.h"

#include <QByteArray>
#include <QList>
#include <QMutex>

// Records what it is asked to share, with the file's bytes at that moment (tests).
class RecordingShareSheet : public ShareSheet {
public:
    struct Compartilhado {
        ShareRequest request;
        QByteArray bytes;
    };

    void compartilhar(const ShareRequest &request) override;
    QList<Compartilhado> compartilhados() const;

private:
    mutable QMutex mutex_;
    QList<Compartilhado> compartilhados_;
};
