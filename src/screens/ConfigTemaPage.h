#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class AppBar;
class ColorDot;
class QButtonGroup;
class QPushButton;
class QRadioButton;
class ThemeProvider;
class ToggleSwitch;

// The theme screen: mode (brand, light, dark) and, optionally, the user's own primary and
// secondary colours. Every choice goes straight to the ThemeProvider; the screen follows the
// provider's notifications.
class ConfigTemaPage : public QWidget {
    Q_OBJECT
public:
    explicit ConfigTemaPage(ThemeProvider &theme, QWidget *parent = nullptr);

signals:
    // The app bar's back button; whoever opened the page closes it.
    void backRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildModeCard();
    QWidget *buildColorsCard();
    QWidget *buildColorSection(bool primary);
    void refresh();
    void refreshIcons();
    void pickCustomColor(bool primary);
    // Theme writes are not awaited here: a failed write is logged, the change stays in effect.
    void change(const std::function<void()> &setter);

    ThemeProvider &theme_;
    AppBar *appBar_ = nullptr;
    QButtonGroup *modeGroup_ = nullptr;
    QList<QRadioButton *> modeButtons_;
    ToggleSwitch *customSwitch_ = nullptr;
    QWidget *colorSections_ = nullptr;
    QList<ColorDot *> primaryDots_;
    QList<ColorDot *> secondaryDots_;
    QList<QPushButton *> customButtons_;
};
