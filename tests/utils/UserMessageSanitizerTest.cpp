/*
 * Checks that text whose UTF-8 bytes were read as Windows-1252 is repaired, and that correct text
 * is left alone. All cases run through one parameterised test that compares the cleaned input with
 * the expected text. mangle() produces the damage, so longer inputs can be written as readable
 * text.
 */
#include "utils/UserMessageSanitizer.h"

#include <gtest/gtest.h>

namespace {

struct SanitizerCase {
    const char *name;
    QString input;
    QString expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SanitizerCase; a failure then prints the case's name and not its raw bytes.
void PrintTo(const SanitizerCase &c, std::ostream *os) {
    *os << c.name;
}

class UserMessageSanitizerTest : public testing::TestWithParam<SanitizerCase> {};

TEST_P(UserMessageSanitizerTest, Cleans) {
    EXPECT_EQ(UserMessageSanitizer::clean(GetParam().input), GetParam().expected);
}

// Mangles correct text once: its UTF-8 bytes read back as Windows-1252.
QString mangle(const QString &text) {
    // Indexed by the byte minus 0x80; some entries, such as 0x81 at index 1, stand for themselves.
    static const char16_t table[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                       0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    QString out;
    for (const char byte : text.toUtf8()) {
        // char may be signed; without the cast a byte such as 0xC3 could be negative and miss the
        // range check.
        const auto b = static_cast<unsigned char>(byte);
        // For example, é is the bytes C3 A9, both outside the table's range, and becomes U+00C3
        // U+00A9, the input of the AcuteE case.
        out.append(b >= 0x80 && b < 0xA0 ? QChar(table[b - 0x80]) : QChar(b));
    }
    return out;
}

// The lambda at the end turns case names into test names, so they must be unique and hold only
// letters, digits and underscores. Three rounds are the limit: text mangled four times comes back
// still mangled once. One character without a Windows-1252 byte, like the truck, leaves the whole
// text unrepaired.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserMessageSanitizerTest,
    testing::Values(
        SanitizerCase{"AcuteE", QString::fromUtf16(u"\u00C3\u00A9"), QString::fromUtf16(u"\u00E9")},
        SanitizerCase{"CedillaAndTilde", QString::fromUtf16(u"\u00C3\u00A7\u00C3\u00A3o"), "ção"},
        SanitizerCase{"CircumflexAIsTheOnlyMark", QString::fromUtf16(u"n\u00C2\u00BA 5"),
                      QString::fromUtf16(u"n\u00BA 5")},
        SanitizerCase{"RightQuoteFromTable", QString::fromUtf16(u"\u00E2\u20AC\u2122"), "’"},
        SanitizerCase{"MangledTwiceNeedsTwoRounds", QString::fromUtf16(u"\u00C3\u0192\u00C2\u00A9"), "é"},
        SanitizerCase{"MangledFourTimesIsRepairedThreeTimes", mangle(mangle(mangle(mangle("Não")))),
                      mangle("Não")},
        SanitizerCase{"SentenceFromServer", mangle("Usuário ou senha inválidos"),
                      "Usuário ou senha inválidos"},
        // Correct text that only looks mangled comes back unchanged, never with U+FFFD.
        SanitizerCase{"SaoPauloInCapitals", "SÃO PAULO", "SÃO PAULO"},
        SanitizerCase{"NaoInCapitals", "NÃO FOI POSSÍVEL", "NÃO FOI POSSÍVEL"},
        SanitizerCase{"CameraInCapitals", "CÂMERA", "CÂMERA"},
        SanitizerCase{"OutsideTheCodePageStaysUnchanged", QString::fromUtf16(u"\u00C3\u00A9 🚚"),
                      QString::fromUtf16(u"\u00C3\u00A9 🚚")},
        SanitizerCase{"TableCharactersEncode", mangle("Não custa € 5 — “ok”"), "Não custa € 5 — “ok”"},
        SanitizerCase{"NoMarkerStaysUnchanged", "Olá ¿ ¥ ✓", "Olá ¿ ¥ ✓"}, SanitizerCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<SanitizerCase> &info) { return std::string(info.param.name); });

} // namespace
