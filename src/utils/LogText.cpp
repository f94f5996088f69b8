/*
 * Flattens outside text to one line before measuring it, so the limit and the reported length
 * count simplified characters.
 */
#include "utils/LogText.h"

#include "utils/ErrorText.h"

QString LogText::outside(const QString &text) {
    const QString line = text.simplified();
    if (line.size() <= kMaxLength)
        return line;
    return line.left(kMaxLength) + QStringLiteral("… (%1 caracteres)").arg(line.size());
}

QString LogText::failure(const std::exception &error) {
    return outside(errorText(error));
}
