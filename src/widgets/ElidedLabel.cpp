/*
 * Keeps the whole text apart from the shown one and cuts it again whenever the text, width, font
 * or style changes.
 */
#include "widgets/ElidedLabel.h"

#include <QEvent>

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString &text) {
    fullText_ = text;
    elide();
    // The size hint follows the full text, so the parent layout has to ask again.
    updateGeometry();
}

// A width of zero lets a layout squeeze the label below its text.
QSize ElidedLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

QSize ElidedLabel::sizeHint() const {
    return {fontMetrics().horizontalAdvance(fullText_), QLabel::sizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        elide();
}

void ElidedLabel::elide() {
    const QString shown =
        fontMetrics().elidedText(fullText_, Qt::ElideRight, std::max(0, contentsRect().width()));
    // Setting the same text again would only cause needless layout work.
    if (shown != QLabel::text())
        QLabel::setText(shown);
}
