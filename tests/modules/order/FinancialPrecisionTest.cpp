/*
 * Pins down the arithmetic and the text forms of order amounts: rounding to four places and to
 * cents, the comparison of unit prices, the parsing of typed decimals and the writing of money and
 * quantities. Most tests are tables of input and expected result, compared exactly rather than
 * within a tolerance, because the stored and sent numbers must come out as those very doubles.
 */
#include "modules/order/FinancialPrecision.h"
#include "modules/order/OrderNumberText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FinancialPrecisionTest, RoundToFourPlacesHalvesAwayFromZeroOnTheDoubleProduct) {
    // The value is scaled before it is rounded, so the half is judged on the product: 10.12345
    // times 10000 gives 101234.5, which goes to 101235 and back to 10.1235. Negative halves move
    // away from zero too, as -0.00005 shows.
    const struct {
        double value;
        double expected;
    } cases[] = {
        {10.12345, 10.1235},   {7.33335, 7.3334}, {0.99995, 1.0},    {-0.00005, -0.0001},
        {1.0 / 3.0, 0.3333},   {1.00005, 1.0001}, {0.12345, 0.1235}, {4.999e-05, 0.0},
        {-1.23455, -1.2346},   {-0.00004, 0.0},   {12.5, 12.5},      {1234.5678, 1234.5678},
        {-10.12345, -10.1235}, {0.00005, 0.0001},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FinancialPrecision::roundTo(c.value), c.expected) << c.value;
}

// What leaves the device carries an amount as the seller reads it, without the binary noise of
// the sums behind it.
TEST(FinancialPrecisionTest, RoundToCentsGivesTheAmountAsWrittenOnScreen) {
    const struct {
        double value;
        double expected;
        const char *json; // as the payload's number is written
    } cases[] = {
        {27.9 * 3, 83.7, "83.7"},
        {0.1 + 0.2, 0.3, "0.3"},
        {51.8, 51.8, "51.8"},
        {0.125, 0.13, "0.13"},
        {-0.125, -0.13, "-0.13"},
        {10.0 / 3.0, 3.33, "3.33"},
        {1234567.891, 1234567.89, "1234567.89"},
        {0.004, 0.0, "0"},
    };
    for (const auto &c : cases) {
        const double cents = FinancialPrecision::roundToCents(c.value);
        EXPECT_EQ(cents, c.expected) << c.value;
        // Comparing the JSON as well proves that the rounded double is the one whose shortest text
        // is the amount; 0.1 + 0.2 left unrounded would be written as 0.30000000000000004.
        EXPECT_EQ(QJsonDocument(QJsonArray{cents}).toJson(QJsonDocument::Compact),
                  QByteArray("[") + c.json + "]")
            << c.value;
    }
}

TEST(FinancialPrecisionTest, ValuesOutsideTheIntegerRangeComeBackUnchanged) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(FinancialPrecision::roundTo(std::nan(""))));
    EXPECT_EQ(FinancialPrecision::roundTo(inf), inf);
    EXPECT_EQ(FinancialPrecision::roundTo(-inf), -inf);
    EXPECT_EQ(FinancialPrecision::roundTo(1e300), 1e300);
    EXPECT_EQ(FinancialPrecision::roundTo(-1e300), -1e300);
    EXPECT_EQ(FinancialPrecision::roundTo(1e15), 1e15) << "still inside the range";
}

TEST(FinancialPrecisionTest, FormatsUnitPricesWithFourDecimals) {
    // A tiny negative price must not show a minus sign before zeros, so -0.00004 gives "0.0000".
    const struct {
        double value;
        const char *text;
    } cases[] = {{12.5, "12.5000"}, {0.12345, "0.1235"}, {-0.00004, "0.0000"},         {-0.00001, "0.0000"},
                 {-2.5, "-2.5000"}, {0.0, "0.0000"},     {1234567.891, "1234567.8910"}};
    for (const auto &c : cases)
        EXPECT_EQ(FinancialPrecision::formatUnitPrice(c.value), c.text) << c.value;
    // For values that cannot be rounded only some text is required; its exact form is left open.
    EXPECT_FALSE(FinancialPrecision::formatUnitPrice(std::nan("")).isEmpty());
    EXPECT_FALSE(FinancialPrecision::formatUnitPrice(1e300).isEmpty());
}

TEST(FinancialPrecisionTest, SameUnitPriceComparesTheRoundedDoubleDifference) {
    // Pairs one ten-thousandth apart can go either way: 1.0001 - 1.0 falls just below 0.0001 in
    // binary and counts as the same price, while 2.0001 - 2.0 falls just above it and does not.
    const struct {
        double a;
        double b;
        bool same;
    } cases[] = {{1.0001, 1.0, true},          {2.0001, 2.0, false},     {5.0, 5.00004, true},
                 {1234.5679, 1234.5678, true}, {100.0001, 100.0, false}, {3.0, 3.0, true},
                 {9.5, 10.0, false},           {0.00004, 0.0, true}};
    for (const auto &c : cases)
        EXPECT_EQ(FinancialPrecision::sameUnitPrice(c.a, c.b), c.same) << c.a << " vs " << c.b;
}

TEST(OrderNumberTextTest, ParsesOnlyPlainDecimals) {
    // Outer blanks are dropped but inner ones reject the text, as do a comma, an exponent and the
    // words nan and inf. The twenty-digit number is beyond a 64-bit integer and must still parse
    // as a double.
    const struct {
        const char *text;
        std::optional<double> value;
    } cases[] = {
        {"12", 12.0},
        {"12.5", 12.5},
        {"  7.25  ", 7.25},
        {"-3.5", -3.5},
        {"+2", 2.0},
        {".5", 0.5},
        {"7.", 7.0},
        {"12,5", std::nullopt},
        {"1e3", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"1.2.3", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"12 5", std::nullopt},
        {"12345678901234567890", 12345678901234567890.0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OrderNumberText::parseDecimal(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(OrderNumberTextTest, WritesMoneyQuantitiesAndTheBrazilianCurrency) {
    EXPECT_EQ(OrderNumberText::reais(1234.5), "R$ 1234.50");
    EXPECT_EQ(OrderNumberText::reais(-3.0), "R$ -3.00");
    EXPECT_EQ(OrderNumberText::reais(-0.001), "R$ 0.00");
    EXPECT_EQ(OrderNumberText::reais(50.745), "R$ 50.74") << "the double 50.745 lies just below the half";
    // The currency form groups thousands with a dot, takes a comma for decimals and puts a
    // no-break space after the symbol, so a plain space here would fail the comparison.
    EXPECT_EQ(OrderNumberText::moeda(1234.5), QString::fromUtf8("R$\u00A01.234,50"));
    EXPECT_EQ(OrderNumberText::moeda(0.0), QString::fromUtf8("R$\u00A00,00"));
    EXPECT_EQ(OrderNumberText::quantidade(12), "12.0");
    EXPECT_EQ(OrderNumberText::quantidade(2.5), "2.5");
    // Large quantities keep plain digits instead of an exponent, and whole ones still carry one
    // decimal.
    EXPECT_EQ(OrderNumberText::quantidade(1234567890123.0), "1234567890123.0");
    EXPECT_EQ(OrderNumberText::quantidade(0.1 + 0.2), "0.30000000000000004");
}

} // namespace
