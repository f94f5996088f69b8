#pragma once

#include <QAbstractButton>

// An on/off switch (checkable button) drawn as a track with a thumb, in the theme's accent.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
