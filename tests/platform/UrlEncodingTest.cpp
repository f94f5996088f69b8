/*
 * Checks the percent-encoding of single texts against a table, then the swapping of a whole
 * address's query for encoded items.
 */
#include "platform/UrlEncoding.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlEncodingTest, EncodesAllButUnreservedCharacters) {
    // Text outside ASCII is escaped byte by byte in UTF-8: "ã" becomes %C3%A3.
    const struct {
        QString text;
        QString encoded;
    } cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"a+b", "a%2Bb"},
        {"vendas@empresa.com", "vendas%40empresa.com"},
        {"2024-03-05T10:00:00.000+00:00", "2024-03-05T10%3A00%3A00.000%2B00%3A00"},
        {"São Paulo", "S%C3%A3o%20Paulo"},
        {"a&b=c/d?e#f%", "a%26b%3Dc%2Fd%3Fe%23f%25"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UrlEncoding::encodeComponent(c.text), c.encoded) << c.text.toStdString();
}

TEST(UrlEncodingTest, QueryItemsReplaceTheAddressQueryOnlyWhenGiven) {
    // The fragment goes along with the old query: neither velho=1 nor #frag is left.
    EXPECT_EQ(UrlEncoding::withQuery("http://h/api/x?velho=1#frag", {{"page", "2"}, {"busca", "a b"}}),
              "http://h/api/x?page=2&busca=a%20b");
    EXPECT_EQ(UrlEncoding::withQuery("http://h/api/x?velho=1", {}), "http://h/api/x?velho=1");
}

} // namespace
