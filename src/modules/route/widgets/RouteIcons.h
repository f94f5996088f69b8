#pragma once

#include <QColor>
#include <QIcon>

// Line icons of the route screens, drawn in code like PaintedIcons (24 x 24 grid, any colour).
class RouteIcons {
public:
    static QIcon route(const QColor &color);       // a winding path between two points
    static QIcon playCircle(const QColor &color);  // play mark in a circle
    static QIcon play(const QColor &color);        // play mark alone
    static QIcon history(const QColor &color);     // clock face with a turning arrow
    static QIcon filter(const QColor &color);      // funnel
    static QIcon filterOff(const QColor &color);   // funnel struck through
    static QIcon summary(const QColor &color);     // sheet with lines
    static QIcon checkCircle(const QColor &color); // check mark in a circle
    static QIcon check(const QColor &color);
    static QIcon skip(const QColor &color);         // skip forward
    static QIcon close(const QColor &color);        // a cross
    static QIcon closeCircle(const QColor &color);  // cross in a circle
    static QIcon removeCircle(const QColor &color); // minus in a circle
    static QIcon cart(const QColor &color);
    static QIcon cartPlus(const QColor &color);
    static QIcon edit(const QColor &color);   // pencil
    static QIcon people(const QColor &color); // two heads
    static QIcon location(const QColor &color);
    static QIcon map(const QColor &color);
    static QIcon block(const QColor &color);   // circle with a bar
    static QIcon pending(const QColor &color); // clock with dots
    static QIcon clock(const QColor &color);
    static QIcon flag(const QColor &color);
    static QIcon calendar(const QColor &color);
    static QIcon save(const QColor &color);
    static QIcon arrowUp(const QColor &color);
    static QIcon arrowDown(const QColor &color);
    static QIcon add(const QColor &color);
    static QIcon moreVert(const QColor &color);
    static QIcon del(const QColor &color); // bin
    static QIcon money(const QColor &color);
    static QIcon dashboard(const QColor &color);
    static QIcon gift(const QColor &color);
    static QIcon chevronRight(const QColor &color);
    static QIcon business(const QColor &color);
    static QIcon phone(const QColor &color);
    static QIcon badge(const QColor &color); // card with a line, for registrations
};
