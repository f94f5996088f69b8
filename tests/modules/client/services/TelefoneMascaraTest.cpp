/*
 * Checks the phone mask in its two uses: formatEditUpdate() reshapes a field after each edit and
 * returns text plus cursor, and mascarar() formats a stored number for display. Editing keeps at
 * most eleven digits and display does not, so a stored twelve-digit number is shown whole until
 * its first edit.
 */
#include "modules/client/services/TelefoneMascara.h"
#include "utils/SomenteDigitos.h"

#include <gtest/gtest.h>

namespace TelefoneMascara {
// GoogleTest finds this through the namespace of Edicao, so it must stay in that namespace to make
// failures show the text and the cursor.
void PrintTo(const Edicao &edicao, std::ostream *os) {
    *os << '"' << edicao.texto.toStdString() << "\" cursor " << edicao.cursor;
}
} // namespace TelefoneMascara

namespace {

using TelefoneMascara::Edicao;
using TelefoneMascara::formatEditUpdate;

TEST(TelefoneMascaraTest, TypingElevenDigitsOneByOne) {
    const char *const shown[] = {
        "(1",          "(11",          "(11) 9",        "(11) 98",        "(11) 987",       "(11) 9876",
        "(11) 9876-5", "(11) 9876-54", "(11) 9876-543", "(11) 9876-5432", "(11) 98765-4321"};
    const QString digits = "11987654321";
    QString text;
    // The masked output of each step is the input of the next, as in a real field. The hyphen
    // moves with the eleventh digit: "(11) 9876-5432" plus 1 becomes "(11) 98765-4321".
    for (int i = 0; i < digits.size(); ++i) {
        const Edicao edit = formatEditUpdate(text, int(text.size()), text + digits[i]);
        EXPECT_EQ(edit, (Edicao{shown[i], int(QString(shown[i]).size())})) << i;
        text = edit.texto;
    }
    EXPECT_EQ(formatEditUpdate(text, int(text.size()), text + "9"), (Edicao{"(11) 98765-4321", 15}))
        << "a twelfth digit is dropped";
    EXPECT_EQ(somenteDigitos(text), "11987654321") << "what is stored";
}

TEST(TelefoneMascaraTest, EditsAndPastes) {
    // If the digits are unchanged the old cursor is kept, as with the deleted hyphen, which is put
    // back. If they change, the cursor goes to the end of the new text. The pasted 5511987654321
    // is cut to its first eleven digits, so 55 takes the area code's place.
    const struct {
        const char *name;
        QString oldText;
        int oldCursor;
        QString newText;
        Edicao expected;
    } cases[] = {
        {"paste with a country code", "", 0, "+55 (11) 98765-4321", {"(55) 11987-6543", 15}},
        {"1,000-digit paste", "", 0, QString(1000, QLatin1Char('7')), {"(77) 77777-7777", 15}},
        {"letters only", "", 0, "abc", {"", 0}},
        {"everything deleted", "(1", 2, "", {"", 0}},
        {"full-width digits", "", 0, "１２", {"", 0}},
        // Cursor just after the hyphen of "(11) 3333-4444" (position 10).
        {"hyphen deleted", "(11) 3333-4444", 10, "(11) 33334444", {"(11) 3333-4444", 10}},
        {"digit after the hyphen deleted", "(11) 3333-4444", 10, "(11) 3333-444", {"(11) 3333-444", 13}},
        {"digit typed in the middle", "(11) 3333-4444", 5, "(11) 93333-4444", {"(11) 93333-4444", 15}},
        {"stored 12 digits cut at the first edit",
         "(11) 98765-43210",
         16,
         "(11) 98765-432109",
         {"(11) 98765-4321", 15}},
        {"mask character of a stored 12-digit number deleted",
         "(11) 98765-43210",
         1,
         "11) 98765-43210",
         {"(11) 98765-4321", 1}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatEditUpdate(c.oldText, c.oldCursor, c.newText), c.expected) << c.name;
}

// Up to ten digits the hyphen follows four digits of the local number, and from eleven on it
// follows five. Input that is already masked comes out the same.
TEST(TelefoneMascaraTest, DisplayMaskOfStoredNumbers) {
    const struct {
        const char *stored;
        const char *shown;
    } cases[] = {{"", ""},
                 {"1", "(1"},
                 {"11", "(11"},
                 {"113", "(11) 3"},
                 {"113333", "(11) 3333"},
                 {"1133334", "(11) 3333-4"},
                 {"1133334444", "(11) 3333-4444"},
                 {"11987654321", "(11) 98765-4321"},
                 {"119876543210", "(11) 98765-43210"},
                 {"(11) 3333-4444", "(11) 3333-4444"}};
    for (const auto &c : cases)
        EXPECT_EQ(TelefoneMascara::mascarar(c.stored), c.shown) << c.stored;
}

} // namespace
