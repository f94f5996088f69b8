#include "modules/sync/services/SyncPedidosUtils.h"

#include <gtest/gtest.h>

namespace {

TEST(SyncPedidosUtilsTest, BranchCodeFromStoreCode) {
    struct Case {
        std::optional<QString> codigo;
        std::optional<qint64> expected;
    };
    const Case cases[] = {
        {QString(" 12 "), 12},     {QString("007"), 7},
        {QString("0x1F"), 31},     {QString("-0x1f"), -31},
        {QString("+4"), 4},        {QString("-3"), -3},
        {QString("7.5"), 8},       {QString("-2.5"), -3},
        {QString("2.4"), 2},       {QString("1e3"), 1000},
        {QString(".5"), 1},        {QString("3."), 3},
        {QString("12,5"), {}},     {QString("A1"), {}},
        {QString(""), {}},         {QString("   "), {}},
        {std::nullopt, {}},        {QString("NaN"), {}},
        {QString("Infinity"), {}}, {QString("1 2"), {}},
        {QString("0x"), {}},       {QString("99999999999999999999"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codigo.value_or("<none>").toStdString());
        EXPECT_EQ(SyncPedidosUtils::codFilialFromLojaCodigo(c.codigo), c.expected);
    }
}

} // namespace
