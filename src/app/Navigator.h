#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>

class QStackedWidget;
class QWidget;
class RouteObserver;

// A stack of pages with named routes. Pushed pages can hand a result back to the page that
// opened them; popped and replaced pages are deleted.
class Navigator : public QObject {
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget *()>;
    using ResultCallback = std::function<void(const QVariant &result)>;

    Navigator(QStackedWidget *stack, RouteObserver *observer, QObject *parent = nullptr);

    void registerRoute(const QString &name, PageFactory factory);
    bool hasRoute(const QString &name) const;

    // Each returns the page now shown (nullptr for an unknown route, which changes nothing).
    QWidget *pushNamed(const QString &name, ResultCallback onResult = {});
    QWidget *push(QWidget *page, ResultCallback onResult = {});
    QWidget *replaceNamed(const QString &name);
    // Closes the top page; the page below gets `result`. The first page is never popped.
    bool pop(const QVariant &result = {});

    bool canPop() const { return entries_.size() > 1; }
    int depth() const { return int(entries_.size()); }
    QWidget *currentPage() const;
    // Every page of the stack, the first one first.
    QList<QWidget *> pages() const;
    QString currentRouteName() const;

private:
    struct Entry {
        QPointer<QWidget> page;
        QString routeName;
        ResultCallback onResult;
    };
    QWidget *show(QWidget *page, const QString &routeName, ResultCallback onResult);

    QStackedWidget *stack_;
    RouteObserver *observer_;
    QHash<QString, PageFactory> routes_;
    QList<Entry> entries_;
};
