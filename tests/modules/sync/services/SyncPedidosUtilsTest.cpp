/*
 * Checks how a store's code text becomes the whole-number branch code, with no value as the answer
 * for text that is not a number or does not fit in 64 bits.
 */
#include "modules/sync/services/SyncPedidosUtils.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(SyncPedidosUtilsTest, BranchCodeFromStoreCode) {
    struct Case {
        std::optional<QString> codigo;
        std::optional<qint64> expected;
    };
    // 2^63 is one past the largest integer; -2^63 is the smallest.
    const QString twoTo63 = "9223372036854775808";
    const qint64 smallest = std::numeric_limits<qint64>::min();
    // Halves round away from zero: 7.5 gives 8 and -2.5 gives -3. Hexadecimal is accepted with a
    // sign, so -0x1f is -31, but a decimal comma, inner blanks or a bare 0x give no value.
    const Case cases[] = {
        {QString(" 12 "), 12},
        {QString("007"), 7},
        {QString("0x1F"), 31},
        {QString("-0x1f"), -31},
        {QString("+4"), 4},
        {QString("-3"), -3},
        {QString("7.5"), 8},
        {QString("-2.5"), -3},
        {QString("2.4"), 2},
        {QString("1e3"), 1000},
        {QString(".5"), 1},
        {QString("3."), 3},
        {QString("12,5"), {}},
        {QString("A1"), {}},
        {QString(""), {}},
        {QString("   "), {}},
        {std::nullopt, {}},
        {QString("NaN"), {}},
        {QString("Infinity"), {}},
        {QString("1 2"), {}},
        {QString("0x"), {}},
        {QString("99999999999999999999"), {}},
        {twoTo63, {}},
        {"-" + twoTo63, smallest},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codigo.value_or("<none>").toStdString());
        EXPECT_EQ(SyncPedidosUtils::codFilialFromLojaCodigo(c.codigo), c.expected);
    }
}

} // namespace
