#pragma once

#include <QString>

#include <stdexcept>

// A failure that carries only the text to store or show (most ERP API failures). what() is the
// text; textForm() is how it reads once turned into text, as callers store it ("Exception: "
// and the text), and in which the synchronisation looks for rate-limit words.
class PlainError : public std::runtime_error {
public:
    explicit PlainError(const QString &message);

    QString message() const { return QString::fromUtf8(what()); }
    QString textForm() const { return QStringLiteral("Exception: ") + message(); }
};
