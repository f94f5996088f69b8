/*
 * Checks the e-mail rule against a table of accepted and rejected addresses.
 */
#include "modules/client/services/EmailValidacao.h"

#include <gtest/gtest.h>

namespace {

TEST(EmailValidacaoTest, ThePatternOfAnAddress) {
    // The last part must have two to four letters, so "co" and "info" pass while "c" and "museu"
    // fail. The text is judged as given: surrounding blanks or a final line break make it invalid,
    // so callers must trim first.
    const struct {
        QString email;
        bool valid;
    } cases[] = {
        {"ana@empresa.com", true},
        {"ana@empresa.co", true},
        {"ana@empresa.info", true},
        {"ana@empresa.c", false},
        {"ana@empresa.museu", false},
        {"ana@empresa", false},
        {"ana.maria-silva_2@empresa.com", true},
        {".-@empresa.com", true},
        {"ana@vendas.sp.empresa.com.br", true},
        {"ana@my-host.com", true},
        {"ana+x@empresa.com", false},
        {"ana@empresa+x.com", false},
        {"ana maria@empresa.com", false},
        {" ana@empresa.com", false},
        {"ana@empresa.com ", false},
        {"joão@empresa.com", false},
        {"ana@empresa.çom", false},
        {"ana@empresa.com\n", false},
        {"ana@@empresa.com", false},
        {"@empresa.com", false},
        {"ANA@EMPRESA.COM", true},
        {"", false},
        {QString(10000, QLatin1Char('a')) + "@empresa.com", true},
    };
    // Only the first 40 characters go into the message, which keeps the 10000-letter case
    // readable.
    for (const auto &c : cases)
        EXPECT_EQ(validarEmail(c.email), c.valid) << c.email.left(40).toStdString();
}

} // namespace
