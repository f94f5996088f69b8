/*
 * Escapes only the text that Qt would guess to be markup.
 */
#include "widgets/PlainToolTip.h"

#include <QTextDocument>

QString plainToolTip(const QString &text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text) : text;
}
