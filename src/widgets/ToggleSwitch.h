#pragma once

#include <QAbstractButton>

class QPainter;

// An on/off switch (checkable button) drawn as a track with a thumb, in the theme's accent.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // Draws a switch of sizeHint() size with its top-left at `origin` (item views draw their
    // switches without a widget per row).
    static void paint(QPainter &painter, const QPointF &origin, const QPalette &palette, bool checked,
                      bool enabled);

protected:
    void paintEvent(QPaintEvent *event) override;
};
