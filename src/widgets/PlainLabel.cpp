/*
 * Builds a wrapped plain-text label; a null role sets no property.
 */
#include "widgets/PlainLabel.h"

PlainLabel::PlainLabel(const QString &text, const char *role, QWidget *parent)
    : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    if (role)
        setProperty("role", role);
}
