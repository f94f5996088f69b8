/*
 * Checks the theme settings page and its colour dialog against a ThemeProvider that writes to an
 * in-memory preference store. A click on the page sets the provider, whose changed signal makes
 * the fixture re-theme the whole application; results are then read from the provider, the store,
 * the palette and the widgets. Colours travel as 0xAARRGGBB integers. Custom colours start
 * switched off, so tests that use the dots or the colour buttons turn them on first.
 */
#include "screens/ConfigTemaPage.h"
#include "platform/InMemoryPreferenceStore.h"
#include "providers/ThemeProvider.h"
#include "shared/theme/AppTheme.h"
#include "support/Screenshots.h"
#include "widgets/AppBar.h"
#include "widgets/ColorDot.h"
#include "widgets/ColorPickerDialog.h"
#include "widgets/ToggleSwitch.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleFactory>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

class ConfigTemaPageTest : public testing::Test {
protected:
    void SetUp() override {
        // A fixed style keeps the drawing independent of the desktop the tests run on, which
        // matters for the pixel checks.
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        // Re-theme on every change, as the application root does.
        QObject::connect(&theme, &ThemeProvider::changed,
                         [this] { AppTheme::apply(*qApp, AppTheme::forActiveTheme(theme.activeTheme())); });
        // Called after the connection above, so that a change signalled while the preferences load
        // also reaches the application palette.
        theme.initialize();
        page.resize(760, 900);
        page.show();
    }

    // Hidden labels are left out, so a text in the list is one the page currently shows.
    QStringList labelTexts() const {
        QStringList texts;
        for (const QLabel *label : page.findChildren<QLabel *>())
            if (label->isVisibleTo(&page))
                texts << label->text();
        return texts;
    }
    // A missing widget is reported with its name but does not stop the test; null is returned to
    // the caller.
    template <typename T> T *find(const char *name) const {
        T *widget = page.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // The tests pick colours by position in this list: in the primary row index 0 is 0xFF006B76
    // and index 5 is 0xFF1565C0, and in the secondary row index 7 is 0xFFC62828. Reordering the
    // dots in the page breaks those tests.
    QList<ColorDot *> dots(const char *row) const { return find<QWidget>(row)->findChildren<ColorDot *>(); }

    // Answers the next modal colour dialog: sets red to `red` and applies, or cancels.
    static void answerDialog(std::optional<int> red) {
        // Queued before the button is clicked: the timer fires inside the dialog's own event loop,
        // and without an answer that click would not return.
        QTimer::singleShot(0, [red] {
            auto *dialog = qobject_cast<ColorPickerDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (!red) {
                dialog->findChild<QPushButton *>("cancelButton")->click();
                return;
            }
            // Only red moves; green and blue keep the values the dialog started with.
            dialog->findChild<QSlider *>("redSlider")->setValue(*red);
            dialog->findChild<QPushButton *>("applyButton")->click();
        });
    }

    // The declaration order counts: the provider is built on the store and the page on the
    // provider, and they are destroyed in reverse. The page therefore exists before SetUp
    // initialises the provider, and has to follow the provider's later changes.
    InMemoryPreferenceStore preferences;
    ThemeProvider theme{preferences};
    ConfigTemaPage page{theme};
};

TEST_F(ConfigTemaPageTest, ShowsItsTextsAndTheColoursOnlyWhileCustomised) {
    EXPECT_EQ(find<AppBar>("appBar")->title(), "Tema do aplicativo");
    EXPECT_EQ(find<QRadioButton>("modeSystem")->text(), "Corvenne");
    EXPECT_EQ(find<QRadioButton>("modeLight")->text(), "Tema claro");
    EXPECT_EQ(find<QRadioButton>("modeDark")->text(), "Tema escuro");
    // With nothing stored, the light mode is the one selected.
    EXPECT_TRUE(find<QRadioButton>("modeLight")->isChecked());
    EXPECT_TRUE(labelTexts().contains("Modo de tema"));
    EXPECT_TRUE(labelTexts().contains("Personalizar cores"));
    EXPECT_TRUE(labelTexts().contains("Defina cores principais para AppBar, botões e destaques."));
    EXPECT_FALSE(find<QWidget>("colorSections")->isVisibleTo(&page));

    find<ToggleSwitch>("customColorsSwitch")->click();
    EXPECT_TRUE(theme.useCustomColors());
    // The switch is also written to the store and not just kept in the provider.
    EXPECT_EQ(preferences.getBool(ThemeProvider::kUseCustomColorsKey), true);
    EXPECT_TRUE(find<QWidget>("colorSections")->isVisibleTo(&page));
    for (const char *text : {"Cor primária", "Cor secundária",
                             "Ex.: topo das telas e botões principais (Salvar, Entrar, Sincronizar).",
                             "Ex.: botões alternativos, avisos e destaques menos prioritários."})
        EXPECT_TRUE(labelTexts().contains(text)) << text;
    EXPECT_EQ(find<QPushButton>("customPrimaryButton")->text(), "Cor primária personalizada");
    EXPECT_EQ(find<QPushButton>("customSecondaryButton")->text(), "Cor secundária personalizada");
}

TEST_F(ConfigTemaPageTest, ModeOptionsAndDotsSetTheProvider) {
    find<QRadioButton>("modeDark")->click();
    EXPECT_EQ(theme.mode(), AppThemeMode::dark);
    EXPECT_EQ(preferences.getString(ThemeProvider::kModeKey), "dark");
    EXPECT_EQ(qApp->palette().color(QPalette::Window), QColor(0x0A, 0x18, 0x1C)) << "the app re-themed";

    // Set on the provider and not through the switch, so the page has to react to a change made
    // elsewhere.
    theme.setUseCustomColors(true);
    const QList<ColorDot *> primary = dots("primaryDots");
    ASSERT_EQ(primary.size(), 8);
    EXPECT_TRUE(primary[0]->isSelected()) << "0xFF006B76 is the current primary colour";
    primary[5]->click();
    EXPECT_EQ(theme.primaryColor(), 0xFF1565C0u);
    // The opaque alpha makes this 4279592384, above the 32-bit signed limit of 2147483647, so the
    // stored integer has to be wider to stay positive.
    EXPECT_EQ(preferences.getInt(ThemeProvider::kPrimaryColorKey), 0xFF1565C0LL);
    EXPECT_TRUE(primary[5]->isSelected());
    EXPECT_FALSE(primary[0]->isSelected());
    // The chosen dot has a thick black ring and the others a thin white one, so the selection is
    // visible on the dot itself.
    EXPECT_EQ(primary[5]->ringWidth(), 3.0);
    EXPECT_EQ(primary[5]->ringColor(), QColor(Qt::black));
    EXPECT_EQ(primary[0]->ringWidth(), 1.5);
    EXPECT_EQ(primary[0]->ringColor(), QColor(Qt::white));
    EXPECT_TRUE(dots("secondaryDots")[1]->isSelected()) << "each row follows its own colour";

    dots("secondaryDots")[7]->click();
    EXPECT_EQ(theme.secondaryColor(), 0xFFC62828u);
}

TEST_F(ConfigTemaPageTest, WriteFailureKeepsTheChoiceOnScreen) {
    // Set before the click so that saving the mode fails; the provider and the radio button must
    // still take the new mode.
    preferences.setFailWrites(true);
    find<QRadioButton>("modeSystem")->click();
    EXPECT_EQ(theme.mode(), AppThemeMode::system);
    EXPECT_TRUE(find<QRadioButton>("modeSystem")->isChecked());
}

TEST_F(ConfigTemaPageTest, CustomColourButtonsApplyOrCancelTheDialog) {
    theme.setUseCustomColors(true);
    answerDialog(255);
    find<QPushButton>("customPrimaryButton")->click();
    // The dialog starts at 0xFF006B76, so moving red to 255 (0xFF) gives 0xFFFF6B76. That is no
    // longer the colour of the first dot, which loses its selection.
    EXPECT_EQ(theme.primaryColor(), 0xFFFF6B76u);
    EXPECT_FALSE(dots("primaryDots")[0]->isSelected());

    // Cancelling leaves the secondary colour at its default.
    answerDialog(std::nullopt);
    find<QPushButton>("customSecondaryButton")->click();
    EXPECT_EQ(theme.secondaryColor(), ThemeProvider::kDefaultSecondary);
}

TEST(ColorPickerDialogTest, StartsFromTheColourAndShowsItsCode) {
    ColorPickerDialog dialog("Escolher cor primária", 0xFF006B76);
    EXPECT_EQ(dialog.windowTitle(), "Escolher cor primária");
    EXPECT_EQ(dialog.hexText(), "HEX: #006B76");
    EXPECT_EQ(dialog.findChild<QSlider *>("redSlider")->value(), 0);
    // The sliders hold decimal channel values: 0x6B is 107 and 0x76 is 118.
    EXPECT_EQ(dialog.findChild<QSlider *>("greenSlider")->value(), 107);
    EXPECT_EQ(dialog.findChild<QSlider *>("blueSlider")->value(), 118);

    dialog.findChild<QSlider *>("blueSlider")->setValue(10);
    // A channel below 16 keeps its leading zero: blue 10 is written as 0A, so the code always has
    // six digits.
    EXPECT_EQ(dialog.hexText(), "HEX: #006B0A");
    // An alpha of 0x20 goes in and 0xFF comes out; the other channels are unchanged.
    ColorPickerDialog translucent("x", 0x20FFFFFF);
    EXPECT_EQ(translucent.color(), 0xFFFFFFFFu) << "the result is always opaque";
}

// Renders the page in both looks. With TARNELO_SCREENSHOT_DIR set, the pictures are kept there
// as PNG files for a person to look at.
TEST_F(ConfigTemaPageTest, RendersInLightAndDark) {
    // Switched on so that the colour rows are visible in the pictures and the chosen primary
    // colour has to show in the app bar.
    theme.setUseCustomColors(true);
    const QString dir = qEnvironmentVariable("TARNELO_SCREENSHOT_DIR");
    const struct {
        AppThemeMode mode;
        const char *file;
        QColor background;
        const char *chosen; // the mode's radio button
        bool orangeBar;     // the brand look's bar is orange; the others take the chosen primary
    } looks[] = {
        {AppThemeMode::light, "config-tema-light.png", Qt::white, "modeLight", false},
        {AppThemeMode::system, "config-tema-brand.png", QColor(0xFF, 0xF8, 0xF0), "modeSystem", true},
        {AppThemeMode::dark, "config-tema-dark.png", QColor(0x0A, 0x18, 0x1C), "modeDark", false}};
    for (const auto &look : looks) {
        theme.setMode(look.mode);
        // Lets pending layout and paint events run, so the picture shows the new mode and not the
        // previous one.
        QApplication::processEvents();
        const QImage image = page.grab().toImage();
        EXPECT_EQ(image.pixelColor(4, image.height() - 4), look.background) << look.file;
        // A pixel near the top left corner lies in the app bar. The brand look must stay orange
        // here although custom colours are on.
        const QColor barra = image.pixelColor(4, 4);
        EXPECT_EQ(Screenshots::isOrange(barra), look.orangeBar) << look.file;
        EXPECT_TRUE(find<QRadioButton>(look.chosen)->isChecked()) << look.file;
        EXPECT_THAT(
            Screenshots::shownTexts(page),
            testing::IsSupersetOf({"Tema do aplicativo", "Modo de tema", "Corvenne", "Tema claro",
                                   "Tema escuro", "Personalizar cores", "Cor primária", "Cor secundária"}));
        // Opened with show(), which does not block, so no queued answer is needed and it closes at
        // the end of the loop pass.
        ColorPickerDialog dialog("Escolher cor primária", theme.primaryColor());
        dialog.show();
        QApplication::processEvents();
        const QImage picker = dialog.grab().toImage();
        // The preview is filled with the colour being chosen, and its code is written beside it.
        const QWidget &previa = *dialog.findChild<QWidget *>("colorPreview");
        // Compared without alpha: rgb() makes both sides opaque, leaving red, green and blue to
        // match.
        EXPECT_EQ(Screenshots::colourAt({false, picker}, dialog, previa, previa.rect().center()).rgb(),
                  QColor::fromRgba(theme.primaryColor()).rgb())
            << look.file;
        EXPECT_THAT(Screenshots::shownTexts(dialog),
                    testing::IsSupersetOf(
                        {"Escolher cor primária", "Vermelho", "Verde", "Azul", "Cancelar", "Aplicar"}));
        // Without the environment variable the checks above still run and no file is written.
        if (!dir.isEmpty()) {
            EXPECT_TRUE(image.save(QDir(dir).filePath(look.file)));
            EXPECT_TRUE(picker.save(QDir(dir).filePath(QString("dialog-") + look.file)));
        }
    }
}

} // namespace
