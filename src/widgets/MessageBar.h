#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

// The one way screens show a short message ("snack bar"): a coloured bar at the bottom of the
// window that holds the screen, gone after its duration or replaced by the next message. The
// text is always plain text, so names and server messages can never turn into markup. A window
// with a MessageBarSlot shows it there instead, in its layout.
class MessageBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kDefaultDurationMs = 4000;
    // A duration for a reason the user must not miss: the bar stays until the user's next key
    // press or click in its window.
    static constexpr int kUntilNextAction = 0;

    // The colours screens ask for by name.
    static QColor defaultColor(); // dark grey
    static QColor successColor(); // green
    static QColor warningColor(); // orange
    static QColor errorColor();   // red
    static QColor infoColor();    // blue
    static QColor purpleColor();
    static QColor greyColor();

    // Shows `text` over the window of `context`, replacing a message shown there. With an
    // action text, the bar carries a button that runs `action` and closes the bar.
    static MessageBar *show(QWidget *context, const QString &text, const QColor &background = defaultColor(),
                            int durationMs = kDefaultDurationMs, const QString &actionText = {},
                            std::function<void()> action = {});
    static MessageBar *success(QWidget *context, const QString &text, int durationMs = kDefaultDurationMs);
    static MessageBar *warning(QWidget *context, const QString &text, int durationMs = kDefaultDurationMs);
    static MessageBar *error(QWidget *context, const QString &text, int durationMs = kDefaultDurationMs);
    // Removes the message shown over the window of `context`, if any.
    static void dismiss(QWidget *context);
    // The message shown over the window of `context`, or nullptr.
    static MessageBar *current(QWidget *context);

    // Every message shown in this process, newest last (at most 100): tests read it, since a
    // message may outlive the screen that showed it.
    struct Shown {
        QString text;
        QColor background;
        int durationMs = 0;
        QString actionText;
    };
    static QList<Shown> history();
    static void clearHistory();

    QString text() const;
    QColor background() const { return background_; }
    int durationMs() const { return durationMs_; }
    QString actionText() const;
    // Runs the action as a click on its button would.
    void triggerAction();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A new look may bring another font: the text is measured again.
    void changeEvent(QEvent *event) override;

private:
    MessageBar(QWidget *host, const QString &text, const QColor &background, int durationMs,
               const QString &actionText, std::function<void()> action);
    void place();
    void finish();
    bool isActionInItsWindow(QObject *watched, QEvent *event) const;

    QLabel *label_;
    QPushButton *actionButton_;
    QTimer *timer_;
    bool placing_ = false;
    QColor background_;
    int durationMs_;
    std::function<void()> action_;
    bool finished_ = false;
};

// Where a window's messages show in its layout: a small dialog's bottom edge holds its buttons,
// which a bar laid over them would hide and whose clicks it would take. Empty, the slot takes no
// room.
class MessageBarSlot : public QWidget {
    Q_OBJECT
public:
    explicit MessageBarSlot(QWidget *parent = nullptr);

protected:
    void childEvent(QChildEvent *event) override;
};
