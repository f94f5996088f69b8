/*
 * Shows one short message at a time per window, as a child of that window or of its slot. Showing
 * logs the message, finishes the bar already there, then builds and places a new one. The timer,
 * the action button, a dismissal or, for a bar without a duration, the next key or click lead to
 * the same finishing step, which hides the bar at once and deletes it later. A window's bar is
 * found by object name, so no pointer to it is kept.
 */
#include "widgets/MessageBar.h"
#include "shared/theme/ThemeMetrics.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kMaxWidth = 640;
constexpr int kHistoryLimit = 100;
const char *const kObjectName = "messageBar";

QList<MessageBar::Shown> &shownMessages() {
    static QList<MessageBar::Shown> list;
    return list;
}

QWidget *hostWindow(QWidget *context) {
    return context ? context->window() : nullptr;
}

// The window's own slot; a dialog parented to the window has its own, which is not the window's.
MessageBarSlot *slotOf(QWidget *window) {
    for (MessageBarSlot *slot : window->findChildren<MessageBarSlot *>())
        if (slot->window() == window)
            return slot;
    return nullptr;
}

} // namespace

QColor MessageBar::defaultColor() {
    return QColor(0x32, 0x32, 0x32);
}
QColor MessageBar::successColor() {
    return QColor(0x4C, 0xAF, 0x50);
}
QColor MessageBar::warningColor() {
    return QColor(0xFF, 0x98, 0x00);
}
QColor MessageBar::errorColor() {
    return QColor(0xF4, 0x43, 0x36);
}
QColor MessageBar::infoColor() {
    return QColor(0x21, 0x96, 0xF3);
}
QColor MessageBar::purpleColor() {
    return QColor(0x9C, 0x27, 0xB0);
}
QColor MessageBar::greyColor() {
    return QColor(0x9E, 0x9E, 0x9E);
}

MessageBar *MessageBar::show(QWidget *context, const QString &text, const QColor &background, int durationMs,
                             const QString &actionText, std::function<void()> action) {
    // Logged before the window is looked up, so a call with a null context still leaves its entry
    // although nothing is shown. The 101st entry pushes out the oldest.
    QList<Shown> &list = shownMessages();
    list.append({text, background, durationMs, actionText});
    if (list.size() > kHistoryLimit)
        list.removeFirst();

    QWidget *window = hostWindow(context);
    if (!window)
        return nullptr;
    // The old bar must give up its object name before the new one exists, or current() could find
    // the old one.
    dismiss(window);
    MessageBarSlot *slot = slotOf(window);
    auto *bar = new MessageBar(slot ? static_cast<QWidget *>(slot) : window, text, background, durationMs,
                               actionText, std::move(action));
    if (slot) {
        slot->layout()->addWidget(bar);
        slot->show();
    } else {
        bar->place();
    }
    // The static show() hides the inherited one of the same name, hence the explicit QFrame.
    bar->QFrame::show();
    bar->raise();
    return bar;
}

MessageBar *MessageBar::success(QWidget *context, const QString &text, int durationMs) {
    return show(context, text, successColor(), durationMs);
}

MessageBar *MessageBar::warning(QWidget *context, const QString &text, int durationMs) {
    return show(context, text, warningColor(), durationMs);
}

MessageBar *MessageBar::error(QWidget *context, const QString &text, int durationMs) {
    return show(context, text, errorColor(), durationMs);
}

void MessageBar::dismiss(QWidget *context) {
    if (MessageBar *bar = current(context))
        bar->finish();
}

MessageBar *MessageBar::current(QWidget *context) {
    QWidget *window = hostWindow(context);
    if (!window)
        return nullptr;
    QWidget *host = slotOf(window);
    // Direct children only: a dialog parented to this window may hold a bar of its own deeper
    // down.
    return (host ? host : window)
        ->findChild<MessageBar *>(QString::fromLatin1(kObjectName), Qt::FindDirectChildrenOnly);
}

QList<MessageBar::Shown> MessageBar::history() {
    return shownMessages();
}

void MessageBar::clearHistory() {
    shownMessages().clear();
}

MessageBar::MessageBar(QWidget *host, const QString &text, const QColor &background, int durationMs,
                       const QString &actionText, std::function<void()> action)
    : QFrame(host)
    , label_(new QLabel(text, this))
    , actionButton_(new QPushButton(actionText, this))
    , timer_(new QTimer(this))
    , background_(background)
    , durationMs_(durationMs)
    , action_(std::move(action)) {
    setObjectName(QString::fromLatin1(kObjectName));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("MessageBar { background: %1; border-radius: 8px; }"
                                 "QLabel { color: white; background: transparent; }"
                                 "QPushButton { color: white; background: transparent; border: none;"
                                 " font-weight: bold; padding: 4px 8px; }")
                      .arg(background.name(QColor::HexArgb)));
    label_->setObjectName(QStringLiteral("messageBarText"));
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    actionButton_->setObjectName(QStringLiteral("messageBarAction"));
    actionButton_->setVisible(!actionText.isEmpty());
    connect(actionButton_, &QPushButton::clicked, this, &MessageBar::triggerAction);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(ThemeMetrics::kSpaceL, ThemeMetrics::kSpaceM, ThemeMetrics::kSpaceM,
                               ThemeMetrics::kSpaceM);
    layout->setSpacing(ThemeMetrics::kSpaceM);
    layout->addWidget(label_, 1);
    layout->addWidget(actionButton_);

    // Only a bar laid over the window has to follow its size; in a slot the layout does that.
    if (host->isWindow())
        host->installEventFilter(this);
    timer_->setObjectName(QStringLiteral("messageBarTimer"));
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &MessageBar::finish);
    if (durationMs > 0)
        timer_->start(durationMs);
    else // every widget's keys and clicks pass here, to see the user's next action
        QCoreApplication::instance()->installEventFilter(this);
}

QString MessageBar::text() const {
    return label_->text();
}

QString MessageBar::actionText() const {
    return actionButton_->text();
}

void MessageBar::triggerAction() {
    // Taken out first, so a second trigger finds nothing to run. The bar finishes before the
    // action runs, so a message the action shows doesn't meet this one.
    std::function<void()> action = std::move(action_);
    action_ = {};
    finish();
    if (action)
        action();
}

void MessageBar::finish() {
    // Timer, button, dismissal and key press can each get here; only the first counts.
    if (finished_)
        return;
    finished_ = true;
    QCoreApplication::instance()->removeEventFilter(this);
    hide();
    // deleteLater() leaves the object among its parent's children for now; without its name,
    // current() no longer finds it.
    setObjectName(QString());
    // Out of a slot at once, so that the slot gives its room back now.
    if (auto *slot = qobject_cast<MessageBarSlot *>(parentWidget()))
        setParent(slot->window());
    deleteLater();
}

// Only watches: the event goes on to its receiver, so the key or click that closes the bar still
// does its work.
bool MessageBar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    else if (durationMs_ <= 0 && isActionInItsWindow(watched, event))
        finish();
    return QFrame::eventFilter(watched, event);
}

void MessageBar::changeEvent(QEvent *event) {
    QFrame::changeEvent(event);
    // Placing can itself polish the bar and change its style; placing_ keeps that from starting
    // another round.
    if ((event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) && parentWidget() &&
        parentWidget()->isWindow() && !placing_)
        place();
}

bool MessageBar::isActionInItsWindow(QObject *watched, QEvent *event) const {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
        return false;
    // The application filter also sees objects that are not widgets, so the type check must come
    // before the cast. A click in another window leaves the bar up.
    return watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == window();
}

void MessageBar::place() {
    placing_ = true;
    QWidget *window = parentWidget();
    const int margin = ThemeMetrics::kSpaceL;
    // At most 640 wide and at least 120: with a margin of 16, a 500 px window gives 468, a 1000 px
    // one 640 and a 100 px one 120.
    const int width = qMax(qMin(kMaxWidth, window->width() - 2 * margin), 120);
    setFixedWidth(width);
    // The wrapped text's height at this width, in the font the style sheets give (the bar is
    // placed before it is first shown): adjustSize() would take the label's own guess, made at
    // another width, and cut a message of several lines.
    ensurePolished();
    const int height = hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
    // A message too tall for the window is cut to the window's height less both margins.
    resize(width, qMin(height, window->height() - 2 * margin));
    move((window->width() - this->width()) / 2, window->height() - this->height() - margin);
    raise();
    placing_ = false;
}

MessageBarSlot::MessageBarSlot(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("messageBarSlot"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Hidden explicitly, so showing the parent doesn't show the empty slot; MessageBar::show()
    // reveals it.
    hide();
}

void MessageBarSlot::childEvent(QChildEvent *event) {
    QWidget::childEvent(event);
    // Runs when finish() moves the bar out to the window. Checking for another bar keeps the slot
    // open while one remains.
    if (event->removed() && !findChild<MessageBar *>(QString(), Qt::FindDirectChildrenOnly))
        hide();
}
