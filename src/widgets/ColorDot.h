#pragma once

#include "providers/ThemeProvider.h"

#include <QAbstractButton>

// A round colour swatch to click. The selected one has a thick black ring, the others a thin
// white one.
class ColorDot : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kDiameter = 32;

    explicit ColorDot(Argb color, QWidget *parent = nullptr);

    Argb color() const { return color_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // Ring width and colour as drawn now.
    qreal ringWidth() const { return selected_ ? 3.0 : 1.5; }
    QColor ringColor() const { return selected_ ? QColor(Qt::black) : QColor(Qt::white); }

    QSize sizeHint() const override { return {kDiameter, kDiameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Argb color_;
    bool selected_ = false;
};
