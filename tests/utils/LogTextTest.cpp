/*
 * Checks the text that is logged for input from outside and for caught exceptions. Outside text
 * has its line breaks and runs of blanks folded into single spaces and is cut at
 * LogText::kMaxLength, with its length noted at the end. Exceptions are really thrown and caught,
 * and the text made from each is compared with a table.
 */
#include "utils/LogText.h"

#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/PlainError.h"
#include "shared/errors/RateLimitException.h"
#include "support/QtTestPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(LogTextTest, AServersPageBecomesOneShortLine) {
    QString page = QStringLiteral("<html>\r\n<head><title>502 Bad Gateway</title></head>\n<body>");
    // Each repeat brings a newline, several blanks and a tab, so the folding and the cut are both
    // put to work.
    while (page.size() < 200000)
        page += QStringLiteral("\n  <p>erro interno do servidor</p>\t");
    const QString line = LogText::outside(page);
    EXPECT_FALSE(line.contains('\n') || line.contains('\r') || line.contains('\t'));
    EXPECT_TRUE(line.startsWith("<html> <head><title>502 Bad Gateway</title></head> <body>"))
        << line.toStdString();
    // The spare 30 characters hold the closing note on the length: with a six-digit count, "… (N
    // caracteres)" takes 21.
    EXPECT_LE(line.size(), LogText::kMaxLength + 30);
    EXPECT_TRUE(line.endsWith(QStringLiteral(" caracteres)"))) << line.right(40).toStdString();

    EXPECT_EQ(LogText::outside(" Cliente  sem limite\nde crédito. "), "Cliente sem limite de crédito.")
        << "a short text keeps all its words";
}

// The longest text a line carries is kept whole; one character more is cut there, and the line
// says how long the text was.
TEST(LogTextTest, ATextIsCutOnlyPastTheLongestALineCarries) {
    const QString longest(LogText::kMaxLength, QLatin1Char('a'));
    EXPECT_EQ(LogText::outside(longest), longest);
    EXPECT_EQ(LogText::outside(longest + QLatin1Char('b')),
              longest + QStringLiteral("… (%1 caracteres)").arg(LogText::kMaxLength + 1));
}

TEST(LogTextTest, AFailureShowsItsMessageNeverItsTypeName) {
    // Of these four, only PlainError gets the "Exception: " prefix; the others give just the
    // message they were built with.
    const struct {
        const char *name;
        std::function<void()> raise;
        QString text;
    } cases[] = {
        {"session ended", [] { throw DrevantReauthRequiredException("Sessão expirada. Faça login."); },
         "Sessão expirada. Faça login."},
        {"rate limit", [] { throw RateLimitException("Muitas requisições.", QDateTime()); },
         "Muitas requisições."},
        {"the application's own", [] { throw PlainError("Erro na requisição: 500"); },
         "Exception: Erro na requisição: 500"},
        {"any other", [] { throw std::runtime_error("disco cheio"); }, "disco cheio"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.raise();
        } catch (const std::exception &e) {
            // The static type here is std::exception, so the differing texts have to come from the
            // object's real type.
            EXPECT_EQ(LogText::failure(e), c.text);
        }
    }
}

} // namespace
