#pragma once

#include <QWidget>

// The login screen's backdrop: a soft gradient in the theme's surface colours with two painted
// ribbons in the brand colours and a glow behind the form. It draws only; it takes no input.
class LoginBackground : public QWidget {
    Q_OBJECT
public:
    explicit LoginBackground(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
