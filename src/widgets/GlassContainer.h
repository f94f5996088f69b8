#pragma once

#include "shared/theme/AppTheme.h"

#include <QWidget>

#include <optional>

// A frosted-glass panel around one child: translucent fill, thin border, soft shadow.
//
// Qt Widgets has no cheap backdrop blur, so the frost is approximated by stacking the outer
// translucent fill and the inner box's whiter fill; the shadow is drawn as a few widening
// translucent outlines inside margins the panel keeps around itself for it.
class GlassContainer : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int padding = 16;
        qreal radius = 16;
        std::optional<QColor> background;
        qreal borderWidth = 1;
        std::optional<QColor> borderColor;
    };

    GlassContainer(QWidget *child, const Options &options, QWidget *parent = nullptr);

    QWidget *child() const { return child_; }
    const AppTheme::GlassDecoration &decoration() const { return decoration_; }
    // The panel's own rectangle, without the room kept for the shadow.
    QRectF panelRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Follows a change of the application's look.
    void changeEvent(QEvent *event) override;

private:
    void refreshDecoration();

    QMargins shadowMargins() const;

    QWidget *child_;
    Options options_;
    AppTheme::GlassDecoration decoration_;
    QColor innerFill_;
};
