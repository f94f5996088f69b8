#pragma once

#include "platform/UrlOpener.h"

#include <QList>

// Records the addresses it is asked to open and answers as told (tests).
class RecordingUrlOpener : public UrlOpener {
public:
    enum class Answer { opened, notOpened, fails };

    Answer answer = Answer::opened;
    QList<QUrl> opened;

protected:
    bool openExternal(const QUrl &url) override;
};
