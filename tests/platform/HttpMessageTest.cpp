#include "platform/HttpMessage.h"

#include <gtest/gtest.h>

namespace {

TEST(HttpResponseTest, TextFollowsTheDeclaredCharset) {
    const QByteArray utf8 = QStringLiteral("São João").toUtf8();
    const QByteArray latin1 = QStringLiteral("São João").toLatin1();
    const struct {
        const char *contentType; // nullptr: no header
        QByteArray body;
        QString text;
        bool utf8Text; // the bytes are the text: JSON is parsed from them as they are
    } cases[] = {
        {"application/json", utf8, "São João", true},
        {"application/json; charset=utf-8", utf8, "São João", true},
        {"Application/JSON;Charset=\"UTF-8\"", utf8, "São João", true},
        {"application/json; charset=ISO-8859-1", latin1, "São João", false},
        {"text/html", latin1, "São João", false},
        {"text/html", utf8, QString::fromLatin1(utf8), false}, // no charset: Latin-1, as declared
        {nullptr, latin1, "São João", false},
        {"application/json", latin1, "São João", false}, // not UTF-8 after all: read as Latin-1
        {"text/plain; charset=utf-16le", QByteArray("S\0\xe3\0o\0", 6), "São", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.contentType ? c.contentType : "(none)");
        HttpResponse response{200, {}, c.body};
        if (c.contentType)
            response.headers.set("content-type", c.contentType);
        EXPECT_EQ(response.text(), c.text);
        EXPECT_EQ(response.isUtf8Text(), c.utf8Text);
    }
}

} // namespace
