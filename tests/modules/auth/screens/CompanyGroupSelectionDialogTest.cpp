/*
 * Checks the company group chooser from its static helpers up to its painted window. The first two
 * tests call the filter, the title and the subtitle directly on one fixed list of groups; the
 * third drives the same list through a shown dialog with key and mouse events. A choice is read
 * from the dialog's result and chosen(), while a cancel also runs the callback given at
 * construction. The last test paints the dialog in both themes and inspects its pixels, so the
 * application-wide style and theme are set before the dialog is built.
 */
#include "modules/auth/screens/CompanyGroupSelectionDialog.h"
#include "providers/ThemeProvider.h"
#include "shared/theme/AppTheme.h"
#include "support/AuthTestPrinters.h"
#include "support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Each group has its own gap: the first has a store without a document, the second has no stores
// or tenant but digits in its name, and the third has no name and a document with spaces around
// it.
const QList<CompanyGroupAccess> kGroups = {
    {"10",
     "Distribuidora Norte",
     "t-norte",
     {{"1", "Matriz", "1", "12.345.678/0001-90"}, {"2", "Filial Sul", "2", ""}}},
    {"20", "Comercial 12.345 Ltda", "", {}},
    {"30", "", "t-x", {{"3", "Loja Centro", "", " 98.765.432/0001-10 "}}},
};

// Returns the ids, not the names, in list order, so a case fails on a wrong order as well as on a
// wrong group.
QStringList names(const QList<CompanyGroupAccess> &groups) {
    QStringList ids;
    for (const CompanyGroupAccess &g : groups)
        ids << g.id;
    return ids;
}

TEST(CompanyGroupSelectionDialogTest, FiltersByNamesIdsAndStoreDocuments) {
    // “12.345” finds group 10 by a document and group 20 by its name. “98765432” finds group 30
    // although its document is written 98.765.432, so punctuation does not matter there. Outer
    // spaces and letter case are ignored, a blank query keeps the whole list, and the tenant is
    // not searched: “t-norte” finds nothing.
    const struct {
        const char *query;
        QStringList ids;
    } cases[] = {
        {"", {"10", "20", "30"}},
        {"   ", {"10", "20", "30"}},
        {"norte", {"10"}},
        {"  FILIAL sul ", {"10"}},
        {"12.345", {"10", "20"}},
        {"98765432", {"30"}},
        {"3", {"10", "20", "30"}},
        {"t-norte", {}},
        {"xyz", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(names(CompanyGroupSelectionDialog::filteredGroups(kGroups, c.query)), c.ids) << c.query;
}

TEST(CompanyGroupSelectionDialogTest, TitlesAndSubtitles) {
    EXPECT_EQ(CompanyGroupSelectionDialog::subtitle(kGroups[0]),
              "2 lojas - 12.345.678/0001-90 - Tenant t-norte");
    EXPECT_EQ(CompanyGroupSelectionDialog::subtitle(kGroups[1]), "0 lojas");
    EXPECT_EQ(CompanyGroupSelectionDialog::subtitle(kGroups[2]), "1 loja - 98.765.432/0001-10 - Tenant t-x");
    // The first store has no document, so the subtitle takes the next one that has: 123. The empty
    // tenant leaves no trailing part.
    EXPECT_EQ(CompanyGroupSelectionDialog::subtitle({"1", "", "", {{"a", "", "", ""}, {"b", "", "", "123"}}}),
              "2 lojas - 123");
    // Without a name the title falls back to the id.
    EXPECT_EQ(CompanyGroupSelectionDialog::title(kGroups[2]), "Grupo 30");
    EXPECT_EQ(CompanyGroupSelectionDialog::title(kGroups[0]), "Distribuidora Norte");
}

TEST(CompanyGroupSelectionDialogTest, SearchingClearingChoosingAndCancelling) {
    int cancels = 0;
    // The counter is shared with the second dialog below, so it must still be 0 after the choice
    // and 1 after the cancel.
    CompanyGroupSelectionDialog dialog(kGroups, [&cancels] { ++cancels; });
    dialog.show();
    auto *search = dialog.findChild<QLineEdit *>("groupSearch");
    auto *list = dialog.findChild<QListWidget *>("groupList");
    auto *empty = dialog.findChild<QLabel *>("groupEmpty");
    // The clear action belongs to the search field, not to the dialog, and shows only while there
    // is text to clear.
    auto *clear = search->findChild<QAction *>("clearSearch");
    ASSERT_TRUE(search && list && empty && clear);
    EXPECT_EQ(search->placeholderText(), "Buscar por nome ou CNPJ");
    EXPECT_EQ(dialog.windowTitle(), "Escolha o grupo empresarial");
    EXPECT_EQ(list->count(), 3);
    EXPECT_FALSE(clear->isVisible());

    QTest::keyClicks(search, "nada disso");
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), "Nenhum grupo empresarial encontrado para esta busca.");
    EXPECT_TRUE(clear->isVisible());
    EXPECT_EQ(clear->toolTip(), "Limpar busca");
    clear->trigger();
    EXPECT_EQ(search->text(), "");
    EXPECT_EQ(list->count(), 3);

    // “centro” matches only the store's name, yet the row shows the title of its group, here the
    // fallback.
    QTest::keyClicks(search, "centro");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "Grupo 30");
    // visualItemRect answers in the viewport's coordinates, so the click goes to the viewport and
    // not to the list itself. One click is enough to accept.
    const QRect row = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosen(), kGroups[2]);
    EXPECT_EQ(cancels, 0);

    CompanyGroupSelectionDialog cancelled(kGroups, [&cancels] { ++cancels; });
    cancelled.show();
    cancelled.findChild<QPushButton *>("cancelButton")->click();
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(cancelled.chosen());
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

// With TARNELO_SCREENSHOT_DIR set, the pictures are kept there for a person to look at.
TEST(CompanyGroupSelectionDialogTest, RendersInLightAndDark) {
    // A fixed style keeps the look from depending on the platform's own; the application takes
    // ownership of it.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    const QString dir = qEnvironmentVariable("TARNELO_SCREENSHOT_DIR");
    for (const bool dark : {false, true}) {
        const AppTheme::Theme theme =
            dark ? AppTheme::darkTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary)
                 : AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary);
        AppTheme::apply(*qApp, theme);
        CompanyGroupSelectionDialog dialog(kGroups);
        dialog.show();
        QApplication::processEvents();
        const QImage image = dialog.grab().toImage();
        // A pixel near the lower left corner lies outside the widgets and so shows the dialog's
        // own background.
        EXPECT_EQ(image.pixelColor(2, image.height() - 2), theme.colors.surface);
        // Each group has its painted row, and nothing is drawn below the last one.
        const Screenshots::Rendered shot{dark, image};
        const auto *list = dialog.findChild<QListWidget *>("groupList");
        ASSERT_EQ(list->count(), 3);
        for (int i = 0; i < list->count(); ++i)
            EXPECT_TRUE(
                Screenshots::drawsIn(shot, dialog, *list->viewport(), list->visualItemRect(list->item(i))))
                << i << " " << dark;
        // A strip 20 pixels high, starting 2 below the last row, must stay empty.
        const QRect below = list->visualItemRect(list->item(2));
        EXPECT_FALSE(Screenshots::drawsIn(shot, dialog, *list->viewport(),
                                          {0, below.bottom() + 2, list->viewport()->width(), 20}));
        // The rows are painted by the list, so their titles are not among these texts; the pixel
        // checks above cover them.
        EXPECT_THAT(Screenshots::shownTexts(dialog),
                    testing::ElementsAre("Escolha o grupo empresarial", "Cancelar"));
        EXPECT_FALSE(dialog.findChild<QLabel *>("groupEmpty")->isVisible());
        if (!dir.isEmpty()) {
            EXPECT_TRUE(image.save(
                QDir(dir).filePath(dark ? "company-groups-dark.png" : "company-groups-light.png")));
        }
    }
}

} // namespace
