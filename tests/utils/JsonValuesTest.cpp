/*
 * Checks how JSON text is parsed and how single fields are read from it, from strict readers to
 * forgiving ones. The strict readers throw when a present value has the wrong type, while the
 * lenient ones take several spellings of a value and give an empty optional for what they can't
 * read. The readers that take a list of keys choose among several fields of one object. Each test
 * parses its own literals and shares no state with the others, so a case can be added to one table
 * without touching the rest.
 */
#include "utils/JsonValues.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

TEST(JsonValuesTest, ParseObjectTellsMalformedTextFromOtherJson) {
    EXPECT_EQ(JsonValues::parseObject(R"( {"a":1} )").value("a").toInt(), 1);
    // Empty text counts as malformed, and so does a complete array followed by a stray bracket, as
    // in [1]].
    for (const char *notJson : {"", "{", "<html>Erro</html>", "{'a':1}", "[1]]"})
        EXPECT_THROW(JsonValues::parseObject(notJson), JsonFormatError) << notJson;
    // These are well-formed documents whose root isn't an object, hence the other exception type.
    // Bare scalars are valid JSON here, which the parse of a lone string below relies on.
    for (const char *notObject : {"[]", "[{\"a\":1}]", "42", "\"texto\"", "true", "null"})
        EXPECT_THROW(JsonValues::parseObject(notObject), JsonTypeError) << notObject;
    EXPECT_EQ(JsonValues::parse("\"texto\"").toString(), "texto");
}

TEST(JsonValuesTest, FieldReadersStrictAndForgiving) {
    const QJsonObject object = JsonValues::parseObject(R"({"t":"x","n":1,"o":{"k":1},"z":null})");
    EXPECT_EQ(JsonValues::optionalString(object, "t"), QString("x"));
    // An absent key and an explicit null both read as no value; a present value of another type
    // throws instead.
    EXPECT_FALSE(JsonValues::optionalString(object, "ausente").has_value());
    EXPECT_FALSE(JsonValues::optionalString(object, "z").has_value());
    EXPECT_THROW(JsonValues::optionalString(object, "n"), JsonTypeError);
    EXPECT_THROW(JsonValues::optionalObject(object, "t"), JsonTypeError);
    EXPECT_EQ(JsonValues::optionalObject(object, "o")->value("k").toInt(), 1);

    // The same mismatches as above, a number in n and a string in t, give an empty optional here
    // and no exception.
    EXPECT_FALSE(JsonValues::stringOrNothing(object, "n").has_value());
    EXPECT_FALSE(JsonValues::objectOrNothing(object, "t").has_value());
}

TEST(JsonValuesTest, DisplayTextOfValues) {
    // Strings lose their quotes at the top level and inside lists and objects alike. QJsonObject
    // keeps its keys sorted, so an expected text has to list them in that order, campo before
    // linhas.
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

TEST(JsonValuesTest, LenientReadersTakeServerFieldsWrittenInSeveralWays) {
    const QJsonObject o = JsonValues::parseObject(R"({
        "t": " 42 ", "neg": -4.9, "real": 3.0, "big": 12345678901234, "dec": "4,5", "nan": "4.5x",
        "blank": "   ", "s": "s", "i": " i ", "b": true, "zero": 0, "num": 2, "yes": "talvez",
        "obj": {"a": 1}, "list": [1], "nul": null, "date": "2024-03-05T10:00:00.000Z", "bad": "ontem"})");
    using J = JsonValues;
    EXPECT_EQ(J::lenientInt(o["t"]), 42);
    EXPECT_EQ(J::lenientInt(o["neg"]), -4); // truncated toward zero
    EXPECT_EQ(J::lenientInt(o["real"]), 3);
    // Too large for 32 bits, so the value has to travel as a 64-bit integer.
    EXPECT_EQ(J::lenientInt(o["big"]), 12345678901234);
    // A decimal comma makes no integer: the text "4,5" is refused and not cut to 4, although the
    // JSON number -4.9 is cut to -4.
    EXPECT_EQ(J::lenientInt(o["dec"]), std::nullopt);
    EXPECT_EQ(J::lenientInt(o["b"]), std::nullopt);
    EXPECT_EQ(J::lenientInt(o["nul"]), std::nullopt);

    EXPECT_EQ(J::lenientDecimal(o["dec"]), 4.5);
    EXPECT_EQ(J::lenientDecimal(o["t"]), 42.0);
    EXPECT_EQ(J::lenientDecimal(o["neg"]), -4.9);
    // The whole text must be a number; the leading 4.5 of "4.5x" isn't taken by itself.
    EXPECT_EQ(J::lenientDecimal(o["nan"]), std::nullopt);

    EXPECT_EQ(J::lenientText(o["t"]), "42");
    EXPECT_EQ(J::lenientText(o["num"]), "2");
    EXPECT_EQ(J::lenientText(o["blank"]), std::nullopt);
    EXPECT_EQ(J::scalarText(o["blank"]), "   "); // as received
    // A list or an object where a scalar belongs is unreadable.
    for (const char *key : {"list", "obj"}) {
        EXPECT_EQ(J::lenientInt(o[key]), std::nullopt) << key;
        EXPECT_EQ(J::lenientDecimal(o[key]), std::nullopt) << key;
        EXPECT_EQ(J::lenientText(o[key]), std::nullopt) << key;
    }

    // The letter s reads as true and i as false, even with blanks around it; the number 0 is false
    // and 2 is true. An unknown word such as talvez gives no value, which callers can tell from
    // false.
    const struct {
        const char *key;
        std::optional<bool> value;
    } booleans[] = {{"s", true},   {"i", false},          {"b", true},           {"zero", false},
                    {"num", true}, {"yes", std::nullopt}, {"obj", std::nullopt}, {"nul", std::nullopt}};
    for (const auto &c : booleans)
        EXPECT_EQ(J::lenientBool(o[c.key]), c.value) << c.key;

    // The Z at the end of the text means UTC, so the expected moment is built in UTC as well.
    EXPECT_EQ(J::lenientDate(o["date"]), QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(J::lenientDate(o["bad"]), std::nullopt);
}

TEST(JsonValuesTest, KeyRulesDecideWhichSpellingCounts) {
    const QJsonObject o = JsonValues::parseObject(
        R"({"camelNull": null, "snake_x": 7, "vazio": "", "outro": "x", "flag": "?", "flag2": "N"})");
    using J = JsonValues;
    // A null camel-case value passes to the snake-case twin; a present one decides, even blank.
    EXPECT_EQ(J::readInt(o, {QLatin1StringView("camelNull"), QLatin1StringView("snake_x")}), 7);
    EXPECT_EQ(J::readText(o, {QLatin1StringView("vazio"), QLatin1StringView("outro")}), std::nullopt);
    // firstExisting stops at the first key that is present, even when it holds null, whereas
    // readInt on the same two keys moves on and finds 7.
    EXPECT_EQ(J::firstExisting(o, {QLatin1StringView("camelNull"), QLatin1StringView("snake_x")}).isNull(),
              true);
    // Booleans move on past a value they cannot read.
    EXPECT_EQ(J::readBool(o, {QLatin1StringView("flag"), QLatin1StringView("flag2")}), false);
    // The text "x" gives no integer, so the search goes on to snake_x: readFirstInt passes over
    // unreadable values, not just null ones.
    EXPECT_EQ(J::readFirstInt(o, {QLatin1StringView("outro"), QLatin1StringView("snake_x")}), 7);
}

TEST(JsonValuesTest, ScalarTextOfLooselyTypedFields) {
    // A whole number is written without a fraction, so 3550308.0 gives 3550308. 1e21 lies beyond
    // the 64-bit integer range, about 9.2e18, and comes out with an exponent.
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
    // QJsonObject gives Undefined for an absent key, so this has to read like null.
    EXPECT_EQ(JsonValues::scalarText(QJsonValue(QJsonValue::Undefined)), std::nullopt);
}

} // namespace
