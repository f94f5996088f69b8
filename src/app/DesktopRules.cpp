#include "app/DesktopRules.h"

#include "widgets/WindowBounds.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QScrollBar>
#include <QTabBar>
#include <QWheelEvent>

namespace {

// Controls whose value a wheel notch changes (a tab bar's is its current tab). A scroll bar is a
// slider too, but scrolling is what its wheel is for.
bool changesValueOnWheel(const QWidget &widget) {
    return qobject_cast<const QComboBox *>(&widget) || qobject_cast<const QAbstractSpinBox *>(&widget) ||
           (qobject_cast<const QAbstractSlider *>(&widget) && !qobject_cast<const QScrollBar *>(&widget)) ||
           qobject_cast<const QTabBar *>(&widget);
}

bool insideAScrollArea(const QWidget &widget) {
    for (const QWidget *p = widget.parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(p))
            return true;
    return false;
}

// The scrolling page a tab bar heads, which Qt's handing on to the parents never reaches: the
// tab bar sits above it, not in it. Looked for among the tab bar's parent's shown parts, then its
// grandparent's and so on: the outermost scroll area below the tab bar and across from it,
// nearest first.
QAbstractScrollArea *pageUnder(const QTabBar &bar) {
    for (QWidget *level = bar.parentWidget(); level; level = level->parentWidget()) {
        const QRect barArea(bar.mapTo(level, QPoint()), bar.size());
        QAbstractScrollArea *page = nullptr;
        int pageTop = 0;
        for (QAbstractScrollArea *area : level->findChildren<QAbstractScrollArea *>()) {
            const QRect areaRect(area->mapTo(level, QPoint()), area->size());
            if (!area->isVisibleTo(level) || areaRect.top() < barArea.bottom() ||
                areaRect.right() < barArea.left() || areaRect.left() > barArea.right())
                continue;
            bool nested = false;
            for (QWidget *p = area->parentWidget(); p && p != level && !nested; p = p->parentWidget())
                nested = qobject_cast<QAbstractScrollArea *>(p) != nullptr;
            if (!nested && (!page || areaRect.top() < pageTop)) {
                page = area;
                pageTop = areaRect.top();
            }
        }
        if (page || level->isWindow())
            return page;
    }
    return nullptr;
}

void scrollPageUnder(const QTabBar &bar, const QWheelEvent &wheel) {
    QAbstractScrollArea *page = pageUnder(bar);
    if (!page)
        return;
    QWidget *viewport = page->viewport();
    QWheelEvent copy(viewport->mapFromGlobal(wheel.globalPosition()), wheel.globalPosition(),
                     wheel.pixelDelta(), wheel.angleDelta(), wheel.buttons(), wheel.modifiers(),
                     wheel.phase(), wheel.inverted(), wheel.source(), wheel.pointingDevice());
    QCoreApplication::sendEvent(viewport, &copy);
}

void keepInsideItsWindow(QMenu &menu) {
    QWidget *owner = menu.parentWidget() ? menu.parentWidget()->window() : nullptr;
    // A submenu follows its menu; a menu of no window has only the screen, which Qt keeps.
    if (!owner || owner == &menu || qobject_cast<QMenu *>(owner) || !owner->isVisible())
        return;
    const QRect placed = inside(menu.geometry(), windowBounds(*owner));
    if (placed.topLeft() != menu.pos())
        menu.move(placed.topLeft());
}

class DesktopRulesFilter final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::Polish:
            // Qt's default for these lets a wheel notch over them take the focus, and then the
            // value, on the way down a page.
            if (widget->focusPolicy() == Qt::WheelFocus && changesValueOnWheel(*widget))
                widget->setFocusPolicy(Qt::StrongFocus);
            break;
        case QEvent::Wheel:
            if (!widget->hasFocus() && changesValueOnWheel(*widget)) {
                auto *bar = qobject_cast<QTabBar *>(widget);
                if (bar && !insideAScrollArea(*bar)) {
                    scrollPageUnder(*bar, *static_cast<QWheelEvent *>(event));
                    return true;
                }
                // Left unaccepted, Qt hands the wheel on to the parents: the page scrolls.
                event->ignore();
                return true;
            }
            break;
        case QEvent::Show:
            if (auto *menu = qobject_cast<QMenu *>(widget); menu && menu->isWindow())
                keepInsideItsWindow(*menu);
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

void DesktopRules::install(QApplication &app) {
    const QString name = QStringLiteral("desktopRules");
    if (app.findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new DesktopRulesFilter(&app);
    filter->setObjectName(name);
    app.installEventFilter(filter);
}
