#pragma once

#include <QAbstractButton>

class QPainter;

// An on/off switch (checkable button) drawn as a track with a thumb, in the theme's accent.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // Draws the switch into `rect` (its natural size is sizeHint()); list delegates draw theirs
    // with it so that every switch looks the same.
    static void paintSwitch(QPainter &painter, const QRectF &rect, bool checked, bool enabled,
                            const QPalette &palette);

protected:
    void paintEvent(QPaintEvent *event) override;
};
