#pragma once

#include <QStringList>
#include <QTemporaryDir>

// The application's log file (AppLog) written under a folder of its own while alive, as the
// application writes it into its data directory; nothing goes to standard error meanwhile.
class LogFileCapture {
public:
    LogFileCapture();
    ~LogFileCapture();

    // Closes the log and gives every line the files hold, oldest first.
    QStringList finish();

private:
    QTemporaryDir dir_;
    bool open_ = true;
};
