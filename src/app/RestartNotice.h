#pragma once

#include "platform/DataDirectoryLock.h"

#include <QString>

#include <chrono>
#include <memory>

class MessageDialog;

// A copy of the application restarted after a restore waits for the copy that restarted it to
// let go of the data directory (DataDirectoryLock). While it waits it says on screen that the
// application is restarting; when that copy never lets go it says what to do; and a copy started
// meanwhile says that the application is restarting, not that a window is open.
class RestartNotice {
public:
    // How long the wait goes unshown: a restart whose old copy closes at once shows nothing.
    static constexpr std::chrono::milliseconds kShowAfter{500};

    // Shown while the restarted copy waits; it has no answer and closes when the wait ends.
    static std::unique_ptr<MessageDialog> waitingDialog();
    // The restarted copy gives up: the copy `holder` still holds `dataDirectory`.
    static std::unique_ptr<MessageDialog> gaveUpDialog(const QString &dataDirectory, qint64 holder);
    // A copy started while another one restarts on `dataDirectory`.
    static std::unique_ptr<MessageDialog> restartingDialog(const QString &dataDirectory);

    // Takes the lock as `wait` says on a worker, while this thread shows the waiting dialog from
    // `showAfter` on, until the wait ends.
    static DataDirectoryLock::Outcome acquire(DataDirectoryLock &lock, const DataDirectoryLock::Wait &wait,
                                              std::chrono::milliseconds showAfter = kShowAfter);
};
