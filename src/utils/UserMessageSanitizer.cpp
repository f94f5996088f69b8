/*
 * Undoes mojibake by reversing the wrong decoding: the text is turned back into the bytes it was
 * read from, and those bytes are decoded again as UTF-8. clean() drives the rounds,
 * looksMojibake() filters the text before each one, and decodeLatin1AsUtf8() makes the trip
 * through windows1252Encode(). A failed round keeps the text the round before it gave.
 */
#include "utils/UserMessageSanitizer.h"

#include "utils/StrictUtf8.h"

#include <algorithm>

#include <optional>

namespace {

constexpr int kMaxRounds = 3;

// Windows-1252 assigns these characters to the bytes 0x80..0x9F; 0x81, 0x8D, 0x8F, 0x90 and
// 0x9D are unassigned. Everything else up to U+00FF maps to the byte of the same value.
struct Cp1252Entry {
    char32_t codePoint;
    unsigned char byte;
};
constexpr Cp1252Entry kCp1252[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
};

std::optional<QByteArray> windows1252Encode(const QString &text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t cp = text.at(i).unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i).unicode(), text.at(i + 1).unicode());
            ++i;
        }
        // This also passes U+0080..U+009F through unchanged, so text misread as Latin-1, where
        // those bytes became control characters, encodes as well as text misread as Windows-1252.
        if (cp <= 0xFF) {
            bytes.append(static_cast<char>(cp));
            continue;
        }
        const auto *entry = std::find_if(std::begin(kCp1252), std::end(kCp1252),
                                         [cp](const Cp1252Entry &e) { return e.codePoint == cp; });
        if (entry == std::end(kCp1252))
            return std::nullopt; // outside the code page, including lone surrogates
        bytes.append(static_cast<char>(entry->byte));
    }
    return bytes;
}

} // namespace

QString UserMessageSanitizer::clean(const QString &text) {
    QString current = text;
    // Text mangled twice needs two rounds: U+00C3 U+0192 U+00C2 U+00A9 gives the bytes C3 83 C2
    // A9, which decode to "Ã©"; the next round turns C3 A9 into "é", which holds no marker and
    // ends the loop.
    for (int round = 0; round < kMaxRounds; ++round) {
        if (!looksMojibake(current))
            break;
        const std::optional<QString> repaired = decodeLatin1AsUtf8(current);
        if (!repaired || *repaired == current)
            break;
        current = *repaired;
    }
    return current;
}

bool UserMessageSanitizer::looksMojibake(const QString &text) {
    // U+00C3 and U+00C2 are the UTF-8 lead bytes for U+0080..U+00FF seen as characters. A marker
    // alone proves nothing, since "SÃO" has one too; the strict decoding decides.
    static const QString markers[] = {
        QStringLiteral(u"\u00C3"),       QStringLiteral(u"\u00C2"),
        QStringLiteral(u"\u0192"),       QStringLiteral(u"\u00E2\u0080"),
        QStringLiteral(u"\u00E2\u20AC"), QStringLiteral(u"\u00EF\u00BF\u00BD"),
    };
    return std::any_of(std::begin(markers), std::end(markers),
                       [&text](const QString &marker) { return text.contains(marker); });
}

std::optional<QString> UserMessageSanitizer::decodeLatin1AsUtf8(const QString &text) {
    const std::optional<QByteArray> bytes = windows1252Encode(text);
    if (!bytes)
        return std::nullopt;
    // Bytes that are not UTF-8 mean the text was not mojibake after all.
    return decodeStrictUtf8(*bytes);
}
