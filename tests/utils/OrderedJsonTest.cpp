/*
 * Compares the compact output of OrderedJson with that of QJsonDocument for the same array of one
 * string, so Qt's writer is the reference and no expected text is spelled out.
 */
#include "utils/OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Strings are written as Qt's own writer writes them, whether they take the plain ASCII way or not.
TEST(OrderedJsonTest, StringsAreEscapedAsQtEscapesThem) {
    // The cases include both edges of printable ASCII (0x1f and 0x20, 0x7e and 0x7f), a surrogate
    // pair, and a lone high surrogate, which has no valid UTF-8 form.
    const QList<QString> textos = {QString(),
                                   QStringLiteral("Rota 1 - Centro/Sul ~"),
                                   QStringLiteral("aspas \" e barra \\"),
                                   QStringLiteral("linha\nnova\ttab\r\b\f"),
                                   QString(QChar(0x1f)) + QChar(0x20) + QChar(0x7e) + QChar(0x7f),
                                   QStringLiteral("João Açúcar €"),
                                   QStringLiteral("日本 😀"),
                                   QString(QChar(0xd800)) + QStringLiteral("x")};
    for (const QString &texto : textos) {
        OrderedJson lista = OrderedJson::array();
        lista.append(texto);
        EXPECT_EQ(lista.toJson(false).toStdString(),
                  QJsonDocument(QJsonArray{texto}).toJson(QJsonDocument::Compact).toStdString())
            << texto.toStdString();
    }
}

} // namespace
