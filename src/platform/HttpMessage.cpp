/*
 * Decides how a response body becomes text. Both methods parse the Content-Type header the same
 * way and must keep the same charset rules, since isUtf8Text() tells callers whether text() reads
 * the body as UTF-8. Latin-1 is the last resort because it maps every byte to a character and
 * cannot fail.
 */
#include "platform/HttpMessage.h"

#include "utils/StrictUtf8.h"

#include <QStringDecoder>
#include <QUtf8StringView>

namespace {

struct ContentType {
    QByteArray mediaType;
    std::optional<QByteArray> charset;
};

// For example, Text/HTML; Charset="UTF-8" gives text/html and utf-8. If charset is repeated the
// last one wins.
ContentType parseContentType(const QByteArray &header) {
    const QList<QByteArray> parts = header.split(';');
    ContentType result{parts.value(0).trimmed().toLower(), std::nullopt};
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts.at(i).trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray value = parameter.mid(equals + 1).trimmed();
        // A lone quote both starts and ends the value; without the size check mid() would get a
        // length of -1.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        result.charset = value.trimmed().toLower();
    }
    return result;
}

QString utf8OrLatin1(const QByteArray &bytes) {
    if (const std::optional<QString> text = decodeStrictUtf8(bytes))
        return *text;
    return QString::fromLatin1(bytes);
}

} // namespace

QString HttpResponse::text() const {
    const ContentType type = parseContentType(headers.value("Content-Type").value_or(QByteArray()));
    if (!type.charset)
        return type.mediaType == "application/json" ? utf8OrLatin1(body) : QString::fromLatin1(body);

    const QByteArray &charset = *type.charset;
    if (charset == "utf-8" || charset == "utf8")
        return utf8OrLatin1(body);
    if (charset == "iso-8859-1" || charset == "latin1" || charset == "latin-1" || charset == "us-ascii")
        return QString::fromLatin1(body);
    QStringDecoder decoder(charset.constData());
    // A charset name the decoder does not know falls back to Latin-1.
    if (!decoder.isValid())
        return QString::fromLatin1(body);
    const QString text = decoder.decode(body);
    // Errors show only after decoding, and one bad sequence sends the whole body to Latin-1.
    return decoder.hasError() ? QString::fromLatin1(body) : text;
}

bool HttpResponse::isUtf8Text() const {
    const ContentType type = parseContentType(headers.value("Content-Type").value_or(QByteArray()));
    const bool utf8 = type.charset ? (*type.charset == "utf-8" || *type.charset == "utf8")
                                   : type.mediaType == "application/json";
    return utf8 && QUtf8StringView(body).isValidUtf8();
}
