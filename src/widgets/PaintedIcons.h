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

    // Forms and cards.
    static QIcon location(const QColor &color);   // map pin
    static QIcon navigation(const QColor &color); // arrow head pointing north-east
    static QIcon map(const QColor &color);        // folded map
    static QIcon block(const QColor &color);      // circle with a bar
    static QIcon info(const QColor &color);       // circled "i"
    static QIcon close(const QColor &color);
    static QIcon publicBuilding(const QColor &color); // columns under a pediment
    static QIcon clock(const QColor &color);
    static QIcon check(const QColor &color);
    static QIcon chevronUp(const QColor &color);
    static QIcon chevronDown(const QColor &color);
    static QIcon chevronLeft(const QColor &color);
    static QIcon chevronRight(const QColor &color);
};
