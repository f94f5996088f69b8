#include "utils/JsonValues.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

TEST(JsonValuesTest, ParseObjectTellsMalformedTextFromOtherJson) {
    EXPECT_EQ(JsonValues::parseObject(R"( {"a":1} )").value("a").toInt(), 1);
    for (const char *notJson : {"", "{", "<html>Erro</html>", "{'a':1}", "[1]]"})
        EXPECT_THROW(JsonValues::parseObject(notJson), JsonFormatError) << notJson;
    for (const char *notObject : {"[]", "[{\"a\":1}]", "42", "\"texto\"", "true", "null"})
        EXPECT_THROW(JsonValues::parseObject(notObject), JsonTypeError) << notObject;
    EXPECT_EQ(JsonValues::parse("\"texto\"").toString(), "texto");
}

TEST(JsonValuesTest, FieldReadersStrictAndForgiving) {
    const QJsonObject object = JsonValues::parseObject(R"({"t":"x","n":1,"o":{"k":1},"z":null})");
    EXPECT_EQ(JsonValues::optionalString(object, "t"), QString("x"));
    EXPECT_FALSE(JsonValues::optionalString(object, "ausente").has_value());
    EXPECT_FALSE(JsonValues::optionalString(object, "z").has_value());
    EXPECT_THROW(JsonValues::optionalString(object, "n"), JsonTypeError);
    EXPECT_THROW(JsonValues::optionalObject(object, "t"), JsonTypeError);
    EXPECT_EQ(JsonValues::optionalObject(object, "o")->value("k").toInt(), 1);

    EXPECT_FALSE(JsonValues::stringOrNothing(object, "n").has_value());
    EXPECT_FALSE(JsonValues::objectOrNothing(object, "t").has_value());
}

TEST(JsonValuesTest, DisplayTextOfValues) {
    const struct {
        const char *json;
        QString text;
    } cases[] = {
        {R"("campo obrigatório")", "campo obrigatório"},
        {R"(["nome é obrigatório","cpf inválido"])", "[nome é obrigatório, cpf inválido]"},
        {R"({"campo":"nome","linhas":[1,2]})", "{campo: nome, linhas: [1, 2]}"},
        {R"([1.5,true,null,12345678901234])", "[1.5, true, null, 12345678901234]"},
        {"[]", "[]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JsonValues::toDisplayText(JsonValues::parse(c.json)), c.text) << c.json;
}

TEST(JsonValuesTest, ScalarTextOfLooselyTypedFields) {
    const struct {
        const char *json;
        std::optional<QString> text;
    } cases[] = {
        {"3550308", "3550308"},
        {"3550308.0", "3550308"},
        {"12345678000190", "12345678000190"},
        {"-12.5", "-12.5"},
        {"1e21", "1e+21"},
        {R"(" x ")", " x "},
        {"true", "true"},
        {"false", "false"},
        {"null", std::nullopt},
        {"[1]", std::nullopt},
        {R"({"a":1})", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JsonValues::scalarText(JsonValues::parse(c.json)), c.text) << c.json;
    EXPECT_EQ(JsonValues::scalarText(QJsonValue(QJsonValue::Undefined)), std::nullopt);
}

} // namespace
