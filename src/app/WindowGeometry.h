#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>

class PreferenceStore;
class QWidget;

// Where the main window opens and how its size is kept. The first time it opens at its default
// size shrunk to the screen's available area (a 1366x768 laptop is shorter than the default),
// centred there; afterwards at the size and place the user left it. The geometry goes into the
// preferences shortly after every change, so it is already stored when a restore restarts the
// process, and once more when the keeper goes.
class WindowGeometry : public QObject {
    Q_OBJECT
public:
    static constexpr QSize kDefaultSize{1280, 800};
    static constexpr QSize kMinimumSize{960, 640};
    static constexpr int kSaveDelayMs = 500;
    static const QString kPreferenceKey;

    // The content rectangle of a first opening, and the smallest content size, for a screen
    // whose available area is `available`; both leave room for the title bar and borders.
    static QRect defaultGeometry(const QRect &available);
    static QSize minimumSize(const QRect &available);

    // Sizes the window (before it is shown) from the preferences or the defaults, and watches it.
    WindowGeometry(QWidget &window, PreferenceStore &preferences);
    ~WindowGeometry() override;

    // Stores the window's geometry now; a failed write is logged, never thrown.
    void save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restore();

    QWidget &window_;
    PreferenceStore &preferences_;
    QTimer pending_;
};
