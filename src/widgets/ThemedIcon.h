#pragma once

#include "shared/theme/AppTheme.h"

#include <QLabel>
#include <QToolButton>

#include <optional>

// Icons drawn by a PaintedIcons painter, in a colour of the current theme (or a fixed one),
// drawn again whenever the application changes its theme.
using IconPainter = QIcon (*)(const QColor &);
using ThemeColor = QColor AppTheme::Colors::*;

class IconLabel : public QLabel {
    Q_OBJECT
public:
    IconLabel(IconPainter painter, ThemeColor color, int size, QWidget *parent = nullptr);
    IconLabel(IconPainter painter, const QColor &fixedColor, int size, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    IconPainter painter_;
    ThemeColor themeColor_ = nullptr;
    std::optional<QColor> fixedColor_;
    int size_;
};

class IconButton : public QToolButton {
    Q_OBJECT
public:
    IconButton(IconPainter painter, ThemeColor color, QWidget *parent = nullptr);
    void setPainter(IconPainter painter);

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    IconPainter painter_;
    ThemeColor themeColor_;
};
