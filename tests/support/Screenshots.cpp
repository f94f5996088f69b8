/*
 * Takes pictures of a widget under the light and the dark theme and reads them back, so that tests
 * can check texts and colours. Rendering switches the application-wide theme, runs the event loop
 * and the caller's hook, grabs the widget and ends on the light theme, with message timers stopped
 * meanwhile. The pixel checks go through colourAt, which maps a part's point into the picture, so
 * the layout must still be the one that was grabbed.
 */
#include "support/Screenshots.h"

#include "providers/ThemeProvider.h"
#include "shared/theme/AppTheme.h"
#include "widgets/MessageBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace Screenshots {

namespace {

// Holds the timers of the messages over a window while it lives, and starts each again with the
// time it had left.
class MessagesHeld {
public:
    explicit MessagesHeld(QWidget &widget) {
        for (MessageBar *bar : widget.window()->findChildren<MessageBar *>())
            if (QTimer *timer = bar->findChild<QTimer *>(QStringLiteral("messageBarTimer"));
                timer && timer->isActive()) {
                // An overdue timer is kept with 0 ms left, so it fires once the event loop runs
                // again after the restart.
                held_.append({timer, std::max(0, timer->remainingTime())});
                timer->stop();
            }
    }
    ~MessagesHeld() {
        for (const auto &[timer, left] : held_)
            if (timer)
                timer->start(left);
    }
    MessagesHeld(const MessagesHeld &) = delete;
    MessagesHeld &operator=(const MessagesHeld &) = delete;

private:
    // QPointer, because a timer may be deleted while events are processed; the destructor then
    // finds null and skips it.
    QList<std::pair<QPointer<QTimer>, int>> held_;
};

} // namespace

QList<Rendered> renderLightAndDark(QWidget &widget, const QString &name) {
    return renderLightAndDark(widget, name, {});
}

void keep(const QImage &image, const QString &name) {
    const QString dir = qEnvironmentVariable("TARNELO_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

QList<Rendered> renderLightAndDark(QWidget &widget, const QString &name,
                                   const std::function<void(bool dark)> &inEachLook) {
    const QString dir = qEnvironmentVariable("TARNELO_SCREENSHOT_DIR");
    // Must come before the loop, whose processEvents could let a message time out; it is destroyed
    // on return, after the light theme is back.
    const MessagesHeld messages(widget);
    QList<Rendered> rendered;
    for (const bool dark : {false, true}) {
        AppTheme::apply(
            *qApp,
            dark ? AppTheme::darkTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary)
                 : AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary));
        // Lets queued layout and style events run, so that the size and the picture below belong
        // to the new theme.
        QApplication::processEvents();
        // A dialog takes the size its content asks for in this look, as when it opens.
        if (qobject_cast<QDialog *>(&widget))
            widget.adjustSize();
        if (inEachLook)
            inEachLook(dark);
        const QImage image = widget.grab().toImage();
        if (!dir.isEmpty())
            image.save(QDir(dir).filePath(
                name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"))));
        rendered.append({dark, image});
    }
    AppTheme::apply(*qApp,
                    AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary));
    return rendered;
}

std::vector<std::string> shownTexts(const QWidget &widget) {
    struct Shown {
        QPoint at;
        QString text;
    };
    QList<Shown> shown;
    for (const QWidget *part : widget.findChildren<QWidget *>()) {
        // Asks whether the part would show if the widget did, so the widget itself need not be on
        // screen.
        if (!part->isVisibleTo(&widget))
            continue;
        const auto add = [&](const QString &text) {
            if (!text.trimmed().isEmpty())
                shown.append({part->mapTo(&widget, QPoint(0, 0)), text});
        };
        if (const auto *label = qobject_cast<const QLabel *>(part)) {
            if (label->textFormat() == Qt::RichText ||
                (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
                QTextDocument document;
                document.setHtml(label->text());
                add(document.toPlainText());
            } else {
                add(label->text());
            }
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(part)) {
            add(button->text());
        } else if (const auto *edit = qobject_cast<const QLineEdit *>(part)) {
            add(edit->displayText());
        } else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(part)) {
            add(plain->toPlainText());
        } else if (const auto *combo = qobject_cast<const QComboBox *>(part)) {
            add(combo->currentText());
        } else if (const auto *tabs = qobject_cast<const QTabBar *>(part)) {
            // All the tabs share the bar's position, and the stable sort below keeps them in this
            // order.
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i));
        } else if (const auto *group = qobject_cast<const QGroupBox *>(part)) {
            add(group->title());
        }
    }
    // As read on the screen: top to bottom, then left to right.
    std::stable_sort(shown.begin(), shown.end(), [](const Shown &a, const Shown &b) {
        // Heights are compared exactly: a text at (200, 10) comes before one at (5, 12), even if
        // the two look like one line.
        return a.at.y() != b.at.y() ? a.at.y() < b.at.y() : a.at.x() < b.at.x();
    });
    std::vector<std::string> texts;
    for (const Shown &s : shown)
        texts.push_back(s.text.toStdString());
    return texts;
}

QColor colourAt(const Rendered &shot, const QWidget &widget, const QWidget &part, QPoint point) {
    // Layout points become image pixels: at a ratio of 2, point (10, 20) reads pixel (20, 40).
    const QPoint at = (&part == &widget ? point : part.mapTo(&widget, point)) * shot.image.devicePixelRatio();
    return shot.image.pixelColor(at);
}

QColor fillOf(const Rendered &shot, const QWidget &widget, const QWidget &part, int inset) {
    return colourAt(shot, widget, part, QPoint(inset, part.height() / 2));
}

bool anyPixel(const Rendered &shot, const QWidget &widget, const QWidget &part,
              const std::function<bool(const QColor &)> &match, QRect area) {
    if (area.isNull())
        area = part.rect();
    // QRect's bottom and right are the last row and column inside it, hence the inclusive bounds.
    // One pixel is read per layout point, whatever the picture's pixel ratio.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (match(colourAt(shot, widget, part, {x, y})))
                return true;
    return false;
}

bool drawsIn(const Rendered &shot, const QWidget &widget, const QWidget &part, QRect area) {
    if (area.isNull())
        area = part.rect();
    // The corner pixel is the reference, so a border or a gradient in the area counts as drawing
    // too.
    const QColor first = colourAt(shot, widget, part, area.topLeft());
    return anyPixel(
        shot, widget, part, [&first](const QColor &c) { return c != first; }, area);
}

bool isRed(const QColor &c) {
    // Green and blue alike: the dark look's error red is a pale pink.
    return c.red() > 150 && c.red() > c.green() + 50 && c.red() > c.blue() + 50 &&
           qAbs(c.green() - c.blue()) < 50;
}

// Green must lead blue by more than 60, where isRed wants them less than 50 apart, so no colour is
// both: (239, 108, 0) is orange only.
bool isOrange(const QColor &c) {
    return c.red() > 180 && c.green() >= 60 && c.red() > c.green() + 30 && c.green() > c.blue() + 60;
}

bool isGreen(const QColor &c) {
    return c.green() > c.red() + 40 && c.green() > c.blue() + 40;
}

// Green and blue must both lead red, but not each other: (0, 137, 123) passes here and fails
// isGreen, whose green must also lead blue by over 40.
bool isPrimary(const QColor &c) {
    return c.green() > c.red() + 60 && c.blue() > c.red() + 60;
}

} // namespace Screenshots
