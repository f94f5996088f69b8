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
    // Backup screen.
    static QIcon save(const QColor &color);
    static QIcon restore(const QColor &color);
    static QIcon upload(const QColor &color);

    // Settings, administration and ordering screens.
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

    // Login, endpoint settings and their dialogs.
    static QIcon cloud(const QColor &color);
    static QIcon cloudOff(const QColor &color);
    static QIcon search(const QColor &color);
    static QIcon clear(const QColor &color);
    static QIcon business(const QColor &color);
    static QIcon person(const QColor &color);
    static QIcon mail(const QColor &color);
    static QIcon download(const QColor &color);
    static QIcon login(const QColor &color);

    // Home screen and its synchronisation.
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

    // Order screens.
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
    // Client form sections and cards.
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
    // Order list: statuses and per-order actions.
    static QIcon checkCircle(const QColor &color);
    static QIcon cancelCircle(const QColor &color); // a cross in a circle outline
    static QIcon cancelFilled(const QColor &color); // a cross cut out of a filled circle
    static QIcon cloudUpload(const QColor &color);
    static QIcon cloudDone(const QColor &color);
    static QIcon copy(const QColor &color); // two sheets
    static QIcon moreVert(const QColor &color);
};
