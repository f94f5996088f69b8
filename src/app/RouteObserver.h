#pragma once

#include <QObject>
#include <QString>

class QWidget;

// Tells screens when pages are pushed on or popped off the navigation stack, so a screen can
// refresh when the screen above it closes.
class RouteObserver : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void didPush(QWidget *page, const QString &routeName);
    // `revealed` is the page shown again after `page` was closed.
    void didPop(QWidget *page, QWidget *revealed);
    void didReplace(QWidget *newPage, const QString &routeName);
};

// The process-wide observer of the root's navigation stack.
RouteObserver &routeObserver();
