/*
 * Decodes bytes in one stateless pass, so a sequence cut off at the end is an error.
 */
#include "utils/StrictUtf8.h"

#include <QStringDecoder>

std::optional<QString> decodeStrictUtf8(const QByteArray &bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // Converting to QString runs the decoder; hasError() means something only afterwards.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
