/*
 * Keeps a list of entries in step with a QStackedWidget, the last entry being the page on show.
 * Opening a page appends its entry and then tells the observer; popping removes the entry, reveals
 * the page below, tells the observer and finally runs the opener's callback.
 */
#include "app/Navigator.h"

#include "app/RouteObserver.h"

#include <QStackedWidget>

Navigator::Navigator(QStackedWidget *stack, RouteObserver *observer, QObject *parent)
    : QObject(parent)
    , stack_(stack)
    , observer_(observer) {}

// Registering a name again replaces its factory.
void Navigator::registerRoute(const QString &name, PageFactory factory) {
    routes_.insert(name, std::move(factory));
}

bool Navigator::hasRoute(const QString &name) const {
    return routes_.contains(name);
}

QWidget *Navigator::currentPage() const {
    return entries_.isEmpty() ? nullptr : entries_.last().page.data();
}

// Pages destroyed elsewhere leave a null pointer and are skipped, so the list can be shorter than
// depth().
QList<QWidget *> Navigator::pages() const {
    QList<QWidget *> lista;
    for (const Entry &entry : entries_)
        if (entry.page)
            lista.append(entry.page);
    return lista;
}

QString Navigator::currentRouteName() const {
    return entries_.isEmpty() ? QString() : entries_.last().routeName;
}

// addWidget makes the stacked widget the page's parent, so the navigator does not own it through
// its entry.
QWidget *Navigator::show(QWidget *page, const QString &routeName, ResultCallback onResult) {
    entries_.append({page, routeName, std::move(onResult)});
    stack_->addWidget(page);
    stack_->setCurrentWidget(page);
    return page;
}

QWidget *Navigator::pushNamed(const QString &name, ResultCallback onResult) {
    const auto factory = routes_.constFind(name);
    if (factory == routes_.constEnd())
        return nullptr;
    QWidget *page = show((*factory)(), name, std::move(onResult));
    if (observer_)
        emit observer_->didPush(page, name);
    return page;
}

QWidget *Navigator::push(QWidget *page, ResultCallback onResult) {
    show(page, QString(), std::move(onResult));
    if (observer_)
        emit observer_->didPush(page, QString());
    return page;
}

QWidget *Navigator::replaceNamed(const QString &name) {
    const auto factory = routes_.constFind(name);
    if (factory == routes_.constEnd())
        return nullptr;
    Entry old = entries_.isEmpty() ? Entry{} : entries_.takeLast();
    QWidget *page = show((*factory)(), name, {});
    // removeWidget does not delete. Deletion is deferred because the old page may be the one whose
    // signal led here, as with the login page.
    if (old.page) {
        stack_->removeWidget(old.page);
        old.page->deleteLater();
    }
    if (observer_)
        emit observer_->didReplace(page, name);
    return page;
}

bool Navigator::pop(const QVariant &result) {
    if (!canPop())
        return false;
    Entry top = entries_.takeLast();
    QWidget *revealed = currentPage();
    stack_->setCurrentWidget(revealed);
    if (top.page) {
        stack_->removeWidget(top.page);
        top.page->deleteLater();
    }
    if (observer_)
        emit observer_->didPop(top.page, revealed);
    // Runs last, when the entry is gone and the page below is current, so the callback can
    // navigate again itself.
    if (top.onResult)
        top.onResult(result);
    return true;
}
