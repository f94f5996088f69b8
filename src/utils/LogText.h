#pragma once

#include <QString>

#include <exception>

// What a log line may carry of a text from outside (a server's message or answer, a failure
// that quotes one): one line, at most kMaxLength characters. A server that answers with a whole
// HTML page would otherwise write it into the log as one line, and a few such lines fill the
// file a support person is sent.
class LogText {
public:
    static constexpr int kMaxLength = 400;

    // Line breaks and runs of blanks become one blank; a longer text keeps its start and says
    // how long it was.
    static QString outside(const QString &text);
    // A failure as a log line shows it: its message (errorText: never a type's name), cut as
    // outside() cuts.
    static QString failure(const std::exception &error);
};
