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

    // Login, endpoint settings and their dialogs.
    static QIcon cloud(const QColor &color);
    static QIcon cloudOff(const QColor &color);
    static QIcon refresh(const QColor &color);
    static QIcon search(const QColor &color);
    static QIcon clear(const QColor &color);
    static QIcon business(const QColor &color);
    static QIcon person(const QColor &color);
    static QIcon mail(const QColor &color);
    static QIcon lock(const QColor &color);
    static QIcon eye(const QColor &color);
    static QIcon eyeOff(const QColor &color);
    static QIcon settings(const QColor &color);
    static QIcon download(const QColor &color);
    static QIcon login(const QColor &color);
};
