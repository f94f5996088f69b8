/*
 * Checks the city search and the dialog built on it, from the database query to the text shown on
 * screen. CidadeBusca::pesquisar() filters in the database first and falls back to an accent-free
 * comparison; CidadeSearchSheet runs it on opening, after a typing pause and when the field is
 * cleared. The chosen city is read from the sheet or returned by escolher(). State labels come
 * from a map of known state ids, or else from the IBGE prefix. Each test starts from a freshly
 * seeded database, and widgets are found by object name, so renaming one breaks these tests.
 */
#include "modules/client/widgets/CidadeSearchSheet.h"
#include "modules/client/services/CidadeBusca.h"
#include "modules/client/widgets/CidadesSeed.h"
#include "providers/ThemeProvider.h"
#include "shared/theme/AppTheme.h"
#include "support/QtTestPrinters.h"
#include "support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

QStringList nomes(const QList<Cidade> &cidades) {
    QStringList result;
    for (const Cidade &c : cidades)
        result << c.descCidade;
    return result;
}

class CidadeSearchSheetTest : public testing::Test {
protected:
    void SetUp() override {
        // A fixed style and theme keep the rendering independent of the desktop, and undo the dark
        // theme that the last test leaves on the application.
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        AppTheme::apply(
            *qApp, AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary));
        DatabaseHelper::instance().resetLocalDatabase();
        db = DatabaseHelper::instance().database();
        semearCidades(*db);
    }
    QList<Cidade> buscar(const QString &texto) {
        return CidadeBusca::pesquisar(DatabaseHelper::instance(), texto);
    }

    std::shared_ptr<Database> db;
    QHash<qint64, QString> ufs;
};

TEST_F(CidadeSearchSheetTest, FilterFirstThenTheAccentFreeFallback) {
    // An empty search lists active cities by name and stops at 80.
    const QList<Cidade> todas = buscar("");
    ASSERT_EQ(todas.size(), 80);
    EXPECT_EQ(nomes(todas).mid(0, 4),
              (QStringList{"Campinas", "Campo Grande", "Campo Limpo Paulista", "Campos do Jordão"}));
    EXPECT_FALSE(nomes(todas).contains("Cidade Desativada"));

    EXPECT_EQ(nomes(buscar("3550308")), QStringList{"São Paulo"}) << "IBGE code";
    EXPECT_EQ(nomes(buscar("87654")), QStringList{"Jundiaí"}) << "city code";
    EXPECT_TRUE(nomes(buscar("  campo ")).contains("Campo Grande")) << "trimmed, LIKE ignores ASCII case";
    // The database filter finds nothing for "sao paulo", and only then does the fallback compare
    // names with accents and case removed.
    EXPECT_EQ(nomes(buscar("sao paulo")), QStringList{"São Paulo"}) << "only the fallback folds accents";
    EXPECT_EQ(nomes(buscar("SÃO PAULO")), QStringList{"São Paulo"}) << "nor does LIKE fold accented capitals";
    EXPECT_EQ(nomes(buscar("jundiai")), QStringList{"Jundiaí"});
    EXPECT_TRUE(buscar("xyz").isEmpty());

    // The new names carry accents, so "vila cao" can match them only through the fallback, whose
    // own limit of 40 is lower than the 80 of the plain list.
    db->execute(
        "UPDATE cidades SET desc_cidade = 'Vila Ção ' || id WHERE desc_cidade LIKE 'Lugar %' AND id <= 70");
    const QList<Cidade> vilas = buscar("vila cao");
    EXPECT_EQ(vilas.size(), 40) << "the fallback keeps 40 of 60";
    // The order is that of plain text, so "Vila Ção 10" comes before "Vila Ção 9".
    EXPECT_TRUE(std::is_sorted(vilas.begin(), vilas.end(),
                               [](const Cidade &a, const Cidade &b) { return a.descCidade < b.descCidade; }));

    // A failing query gives an empty list, just as a search without matches does.
    db->execute("DROP TABLE cidades");
    EXPECT_TRUE(buscar("").isEmpty());
}

TEST_F(CidadeSearchSheetTest, SecondaryLineAndStateLabel) {
    // The city code is preferred to the local id: the first row has both and shows "Codigo 100",
    // while the second has only the id and shows "ID 7". An IBGE code of blanks counts as missing,
    // and a city with none of the three gives an empty line.
    const struct {
        Cidade cidade;
        const char *secundaria;
        std::optional<QString> uf;
    } cases[] = {
        {{.idCidade = 7, .idUf = 25, .codCidade = 100, .ibge = "3550308"}, "IBGE 3550308 - Codigo 100", "SP"},
        {{.idCidade = 7, .idUf = 99, .ibge = " 4106902 "}, "IBGE 4106902 - ID 7", "PR"},
        {{.idCidade = 7}, "ID 7", std::nullopt},
        {{.ibge = "  "}, "", std::nullopt},
        {{.idUf = 25, .codCidade = 5}, "Codigo 5", "XX"},
        {{.ibge = "3518800"}, "IBGE 3518800", "SP"},
    };
    // "XX" is no real state, so an answer from the cache cannot be confused with the "SP" that
    // prefix 35 would give for the same city.
    const QHash<qint64, QString> cache = {{25, "XX"}};
    for (const auto &c : cases) {
        EXPECT_EQ(CidadeBusca::descricaoSecundaria(c.cidade), c.secundaria);
        // The cache wins for a cached state id; otherwise the IBGE prefix.
        const std::optional<QString> esperado = c.cidade.idUf == 25 ? std::optional<QString>("XX") : c.uf;
        EXPECT_EQ(CidadeSearchSheet::ufDaCidade(c.cidade, cache), esperado) << c.secundaria;
    }
    // Letters are lower-cased and lose their accents, while spaces, digits and the hyphen stay.
    EXPECT_EQ(CidadeBusca::normalizar("ÁÉÍÓÚ Çàèìòù ãõ âêîôû äëïöü-1"), "aeiou caeiou ao aeiou aeiou-1");
}

TEST_F(CidadeSearchSheetTest, TypingSearchesOnceAfterThePause) {
    // Counts the calls of the callback that receives each list of cities; opening the sheet
    // already causes the first one.
    int carregamentos = 0;
    CidadeSearchSheet sheet(DatabaseHelper::instance(), "", ufs,
                            [&](const QList<Cidade> &) { ++carregamentos; });
    sheet.show();
    EXPECT_EQ(sheet.findChild<QTimer *>("debounceTimer")->interval(), 250);
    EXPECT_EQ(sheet.resultados().size(), 80);
    EXPECT_EQ(sheet.findChild<QLabel *>("buscaStatus")->text(), "80 cidade(s) encontrada(s)");
    EXPECT_EQ(sheet.findChild<QLineEdit *>("buscaCidadeEdit")->placeholderText(), "Nome, IBGE ou codigo");

    // The shorter pause saves waiting. By default keyClicks() sends the letters without returning
    // to the event loop, so even a 1 ms timer cannot fire before the next check.
    sheet.setDebounceInterval(1);
    QTest::keyClicks(sheet.findChild<QLineEdit *>("buscaCidadeEdit"), "cam");
    EXPECT_EQ(sheet.pesquisasFeitas(), 1) << "nothing yet while typing";
    QTimer *debounce = sheet.findChild<QTimer *>("debounceTimer");
    // The wait ends as soon as the timer stops; the minute is only an upper bound for a very slow
    // machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !debounce->isActive(); }, 60000));
    EXPECT_EQ(sheet.pesquisasFeitas(), 2) << "one search for the three letters";
    EXPECT_EQ(nomes(sheet.resultados()),
              (QStringList{"Campinas", "Campo Grande", "Campo Limpo Paulista", "Campos do Jordão"}));
    EXPECT_EQ(carregamentos, 2) << "the card fills its state cache before each list shows";

    // These letters start the timer again, and clearing must both stop it and search at once. That
    // makes the third search; a fourth would mean the old text was still looked up.
    QTest::keyClicks(sheet.findChild<QLineEdit *>("buscaCidadeEdit"), "pos");
    sheet.findChild<QAction *>("limparBuscaAction")->trigger();
    EXPECT_EQ(sheet.resultados().size(), 80) << "cleared: the first 80 at once";
    EXPECT_FALSE(debounce->isActive());
    // Five milliseconds exceed the 1 ms pause, so a timer that had survived would fire here and
    // raise the count.
    QTest::qWait(5);
    EXPECT_EQ(sheet.pesquisasFeitas(), 3) << "the pending search of the cleared text never ran";
}

TEST_F(CidadeSearchSheetTest, ATapAnswersTheCityAndClosingAnswersNothing) {
    ufs.insert(25, "SP");
    // The initial text is searched on opening, and "Guarulhos" matches one city, so row 0 is known
    // to be the right one.
    CidadeSearchSheet sheet(DatabaseHelper::instance(), "Guarulhos", ufs, {});
    sheet.show();
    QListWidget *lista = sheet.findChild<QListWidget *>("cidadesList");
    ASSERT_EQ(lista->count(), 1);
    EXPECT_EQ(lista->itemWidget(lista->item(0))->findChild<QLabel *>("cidadeUf")->text(), "SP")
        << "by IBGE prefix";
    // Emitting the signal directly takes the place of a tap and avoids working out the row's
    // position on screen.
    emit lista->itemClicked(lista->item(0));
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    ASSERT_TRUE(sheet.cidadeEscolhida());
    EXPECT_EQ(sheet.cidadeEscolhida()->descCidade, "Guarulhos");

    for (const bool porEsc : {true, false}) {
        // escolher() does not return until the dialog closes, so the closing step is queued
        // beforehand and runs inside the dialog's own event loop. Both ways of closing, the Escape
        // key and the button, must give no city.
        QTimer::singleShot(0, [porEsc] {
            auto *aberto = qobject_cast<CidadeSearchSheet *>(QApplication::activeModalWidget());
            ASSERT_NE(aberto, nullptr);
            if (porEsc)
                QTest::keyClick(aberto, Qt::Key_Escape);
            else
                aberto->findChild<QToolButton *>("fecharButton")->click();
        });
        EXPECT_EQ(CidadeSearchSheet::escolher(nullptr, DatabaseHelper::instance(), "", ufs, {}),
                  std::nullopt);
    }
}

TEST_F(CidadeSearchSheetTest, ABrokenTableShowsTheEmptyNotice) {
    // A missing table must look like a search without matches: the sheet still opens, shows its
    // notice and counts zero.
    db->execute("DROP TABLE cidades");
    CidadeSearchSheet sheet(DatabaseHelper::instance(), "", ufs, {});
    sheet.show();
    EXPECT_TRUE(sheet.findChild<QLabel *>("semCidades")->isVisible());
    EXPECT_EQ(sheet.findChild<QLabel *>("semCidades")->text(),
              "Nenhuma cidade encontrada. Sincronize as cidades ou confira o termo digitado.");
    EXPECT_EQ(sheet.findChild<QLabel *>("buscaStatus")->text(), "0 cidade(s) encontrada(s)");
}

TEST_F(CidadeSearchSheetTest, RendersInLightAndDark) {
    // Without this variable the sheets are still rendered and their texts checked, but no image is
    // written.
    const QString dir = qEnvironmentVariable("TARNELO_SCREENSHOT_DIR");
    ufs.insert(25, "SP");
    const struct {
        AppTheme::Theme theme;
        const char *name;
    } looks[] = {
        {AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary), "light"},
        {AppTheme::darkTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary), "dark"}};
    for (const auto &look : looks) {
        // The theme is applied to the whole application, so it must be set before the sheet is
        // built and shown.
        AppTheme::apply(*qApp, look.theme);
        // One text fills the list and the other finds nothing, so both states of the sheet are
        // drawn in each theme.
        for (const char *texto : {"camp", "xyz"}) {
            CidadeSearchSheet sheet(DatabaseHelper::instance(), texto, ufs, {});
            sheet.resize(440, 560);
            sheet.show();
            // Lets pending layout and paint events run, so that the image shows the finished
            // sheet.
            QApplication::processEvents();
            const QImage image = sheet.grab().toImage();
            const auto textos = Screenshots::shownTexts(sheet);
            // The conversion matters: comparing two char pointers would compare addresses, not the
            // text.
            if (std::string(texto) == "camp") {
                // The map holds only state 25, so "MS" for Campo Grande has to come from its IBGE
                // prefix.
                EXPECT_THAT(textos, testing::IsSupersetOf(
                                        {"Selecionar cidade", "camp", "4 cidade(s) encontrada(s)", "Campinas",
                                         "Campo Grande", "Campo Limpo Paulista", "Campos do Jordão", "MS"}));
            } else {
                EXPECT_THAT(textos,
                            testing::IsSupersetOf({"xyz", "0 cidade(s) encontrada(s)",
                                                   "Nenhuma cidade encontrada. Sincronize as cidades ou "
                                                   "confira o termo digitado."}));
                EXPECT_THAT(textos, testing::Not(testing::Contains("Campinas")));
            }
            // Search text and theme are both part of the name, which gives four separate images,
            // such as "cidade-sheet-camp-light.png".
            const QString file = QDir(dir).filePath(QString("cidade-sheet-%1-%2.png").arg(texto, look.name));
            if (!dir.isEmpty()) {
                EXPECT_TRUE(image.save(file));
            }
        }
    }
}

} // namespace
