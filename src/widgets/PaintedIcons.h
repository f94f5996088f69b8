#pragma once

#include <QColor>
#include <QIcon>

// Small line icons drawn in code, in any colour, so the themes can tint them and no icon font
// or image set is needed.
class PaintedIcons {
public:
    static QIcon palette(const QColor &color);
    static QIcon sun(const QColor &color);
    static QIcon moon(const QColor &color);
    static QIcon back(const QColor &color);
    static QIcon backup(const QColor &color);
    static QIcon save(const QColor &color);
    static QIcon restore(const QColor &color);
    static QIcon upload(const QColor &color);
    static QIcon chevronRight(const QColor &color);
};
