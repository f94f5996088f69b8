#pragma once

#include <QString>

#include <optional>

// Repairs messages whose UTF-8 bytes were once read as Windows-1252 or Latin-1 ("Ã©" in place
// of "é") before they reach the user. At most three rounds, for texts mangled more than once.
//
// A round only counts when its bytes decode as strict UTF-8; otherwise the text is returned as
// it was. Correct Portuguese capitals such as "SÃO PAULO" look like mojibake but are not, and
// must never come back with replacement characters.
class UserMessageSanitizer {
public:
    static QString clean(const QString &text);

private:
    static bool looksMojibake(const QString &text);
    // One repair round; nothing when the text does not encode to Windows-1252 or its bytes are
    // not valid UTF-8.
    static std::optional<QString> decodeLatin1AsUtf8(const QString &text);
};
