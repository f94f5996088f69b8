#pragma once

#include <QColor>
#include <QIcon>

// Small line icons drawn in code, in any colour, so the themes can tint them and no icon font
// or image set is needed. The application's one icon painter: every icon goes through
// `paintedicons::draw` (PaintedIcons.cpp); the icons themselves are written per family, in
// PaintedIcons<Family>.cpp (Settings, LoginHome, Orders, Clients, Routes).
class PaintedIcons {
public:
    // Theme, backup, settings, administration and ordering screens (PaintedIconsSettings.cpp).
    static QIcon palette(const QColor &color);
    static QIcon sun(const QColor &color);
    static QIcon moon(const QColor &color);
    static QIcon back(const QColor &color);
    // Backup screen.
    static QIcon save(const QColor &color);
    static QIcon restore(const QColor &color);
    static QIcon upload(const QColor &color);

    static QIcon settings(const QColor &color);
    static QIcon chevronRight(const QColor &color);
    static QIcon info(const QColor &color);
    static QIcon warning(const QColor &color);
    static QIcon wrench(const QColor &color);
    static QIcon lock(const QColor &color);
    static QIcon eye(const QColor &color);
    static QIcon eyeOff(const QColor &color);
    static QIcon storage(const QColor &color);
    static QIcon image(const QColor &color);
    static QIcon sort(const QColor &color);
    static QIcon payments(const QColor &color);
    static QIcon creditCard(const QColor &color);
    static QIcon backup(const QColor &color);
    static QIcon adminPanel(const QColor &color);
    static QIcon sweep(const QColor &color);
    static QIcon refresh(const QColor &color);
    static QIcon dragHandle(const QColor &color);

    // Login, endpoint settings and their dialogs; the home screen and its synchronisation
    // (PaintedIconsLoginHome.cpp).
    static QIcon cloud(const QColor &color);
    static QIcon cloudOff(const QColor &color);
    static QIcon search(const QColor &color);
    static QIcon clear(const QColor &color);
    static QIcon business(const QColor &color);
    static QIcon person(const QColor &color);
    static QIcon mail(const QColor &color);
    static QIcon download(const QColor &color);
    static QIcon login(const QColor &color);

    static QIcon cloudFilled(const QColor &color);
    static QIcon cloudSync(const QColor &color);
    static QIcon sync(const QColor &color);
    static QIcon inventory(const QColor &color); // a box with its lid
    static QIcon store(const QColor &color);     // a shop front under an awning
    static QIcon personOff(const QColor &color); // a person struck through
    static QIcon logout(const QColor &color);
    static QIcon timer(const QColor &color); // a stopwatch
    static QIcon arrowUp(const QColor &color);
    static QIcon arrowDown(const QColor &color);

    // Order screens (PaintedIconsOrders.cpp).
    static QIcon cart(const QColor &color);
    static QIcon plusCircle(const QColor &color);
    static QIcon pencil(const QColor &color);
    static QIcon trash(const QColor &color);
    static QIcon tag(const QColor &color);
    static QIcon truck(const QColor &color);
    static QIcon shield(const QColor &color);
    static QIcon receipt(const QColor &color);
    static QIcon trendDown(const QColor &color);
    static QIcon trendUp(const QColor &color);
    static QIcon percent(const QColor &color);
    static QIcon history(const QColor &color);
    static QIcon note(const QColor &color);
    static QIcon people(const QColor &color);
    static QIcon calendar(const QColor &color);
    static QIcon route(const QColor &color);
    static QIcon category(const QColor &color);
    static QIcon table(const QColor &color);
    static QIcon minus(const QColor &color);
    static QIcon plus(const QColor &color);
    static QIcon share(const QColor &color);
    static QIcon print(const QColor &color);
    static QIcon open(const QColor &color);
    // Client form sections and cards (PaintedIconsClients.cpp).
    static QIcon location(const QColor &color);   // map pin
    static QIcon navigation(const QColor &color); // arrow head pointing north-east
    static QIcon map(const QColor &color);        // folded map
    static QIcon block(const QColor &color);      // circle with a bar
    static QIcon close(const QColor &color);
    static QIcon publicBuilding(const QColor &color); // columns under a pediment
    static QIcon clock(const QColor &color);
    static QIcon check(const QColor &color);
    static QIcon chevronUp(const QColor &color);
    static QIcon chevronDown(const QColor &color);
    static QIcon chevronLeft(const QColor &color);
    static QIcon phone(const QColor &color);
    static QIcon smartphone(const QColor &color);  // a mobile phone held upright
    static QIcon error(const QColor &color);       // an exclamation mark in a circle
    static QIcon syncProblem(const QColor &color); // the sync arrows round an exclamation mark
    static QIcon star(const QColor &color);        // outline
    static QIcon starFilled(const QColor &color);
    static QIcon home(const QColor &color);
    static QIcon city(const QColor &color); // buildings of two heights
    // Order list: statuses and per-order actions (PaintedIconsOrders.cpp).
    static QIcon checkCircle(const QColor &color);
    static QIcon cancelCircle(const QColor &color); // a cross in a circle outline
    static QIcon cancelFilled(const QColor &color); // a cross cut out of a filled circle
    static QIcon cloudUpload(const QColor &color);
    static QIcon cloudDone(const QColor &color);
    static QIcon copy(const QColor &color); // two sheets
    static QIcon moreVert(const QColor &color);

    // Route screens (PaintedIconsRoutes.cpp). Those named route... are the route screens' own
    // drawings of an icon other screens draw a little differently.
    static QIcon playCircle(const QColor &color);   // play mark in a circle
    static QIcon play(const QColor &color);         // play mark alone
    static QIcon filter(const QColor &color);       // funnel
    static QIcon filterOff(const QColor &color);    // funnel struck through
    static QIcon summary(const QColor &color);      // sheet with lines
    static QIcon skip(const QColor &color);         // skip forward
    static QIcon removeCircle(const QColor &color); // minus in a circle
    static QIcon pending(const QColor &color);      // circle with three dots
    static QIcon flag(const QColor &color);
    static QIcon money(const QColor &color);     // a note with a coin
    static QIcon dashboard(const QColor &color); // four tiles
    static QIcon gift(const QColor &color);
    static QIcon badge(const QColor &color);        // card with a portrait and lines, for registrations
    static QIcon routeHistory(const QColor &color); // clock face with a turning arrow
    static QIcon routeCheck(const QColor &color);
    static QIcon routeCart(const QColor &color);     // a basket on wheels
    static QIcon routeCartPlus(const QColor &color); // the basket with a mark inside
    static QIcon routeEdit(const QColor &color);     // pencil
    static QIcon routePeople(const QColor &color);   // two heads
    static QIcon routeLocation(const QColor &color);
    static QIcon routeMap(const QColor &color);
    static QIcon routeBlock(const QColor &color); // circle with a bar
    static QIcon routeClock(const QColor &color);
    static QIcon routeCalendar(const QColor &color);
    static QIcon routeMoreVert(const QColor &color); // larger dots
    static QIcon routeTrash(const QColor &color);    // a bin without lines
    static QIcon routeBusiness(const QColor &color); // two buildings with window lines
    static QIcon routePhone(const QColor &color);
};
