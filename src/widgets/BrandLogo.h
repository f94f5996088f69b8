#pragma once

#include <QWidget>

// The maker's mark drawn in code: an emblem in the brand colours above the word "Corvenne". It
// scales to its size and follows the theme.
class BrandLogo : public QWidget {
    Q_OBJECT
public:
    explicit BrandLogo(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {220, 145}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
