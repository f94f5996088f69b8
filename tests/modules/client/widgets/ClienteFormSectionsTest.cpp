/*
 * Tests the smaller sections of the client form: the situation card, the tax regime with its
 * public body flag, the notes with their position tag, and the opening hours. Tests build the
 * sections they need, set values or work the child widgets by object name, and compare the shown
 * text with what the callbacks recorded. The hours are tried first with a scripted picker and then
 * with the real modal dialog. The last test stacks all sections on one page and reads texts and
 * pixels from it in both looks.
 */
#include "modules/client/widgets/ClienteObservacoesWidget.h"
#include "modules/client/widgets/ClienteRegimeTributarioWidget.h"
#include "modules/client/widgets/ClienteSituacaoCard.h"
#include "modules/client/widgets/HorarioAtendimentoWidget.h"
#include "providers/ThemeProvider.h"
#include "shared/theme/AppTheme.h"
#include "support/Screenshots.h"
#include "widgets/TimePickerDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// This uses EXPECT because gtest's ASSERT macros can only return from void functions. A missing
// child therefore fails the test and still yields a null pointer.
template <typename T> T *find(const QWidget &parent, const char *name) {
    T *widget = parent.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Qt emits activated() only for a choice made by the user, so setting the index from code is not
// enough and the signal is sent by hand. A text missing from the list fails here and ends this
// helper only; the calling test goes on.
void choose(QComboBox *combo, const QString &text) {
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

class ClienteFormSectionsTest : public testing::Test {
protected:
    // Only the application's look is shared between the tests; each one builds its own widgets.
    void SetUp() override {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        AppTheme::apply(
            *qApp, AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary));
    }
};

TEST_F(ClienteFormSectionsTest, SituationCardShowsTheTextLiterallyInItsTone) {
    QWidget tab;
    ClienteSituacaoCard &card = *new ClienteSituacaoCard(&tab);
    // isVisible() is true only when every parent is shown too, so the tab must be on screen before
    // the card can be judged.
    tab.show();
    EXPECT_FALSE(card.isVisible()) << "no situation, no card";

    Cliente cliente;
    cliente.descricaoSituacao = "<b>x</b>";
    // The flag picks the tone: blocked gives "error" with red text, not blocked gives "info" with
    // blue text, whatever the words say.
    cliente.bloqueado = true;
    card.setCliente(cliente);
    EXPECT_TRUE(card.isVisible());
    QLabel *texto = find<QLabel>(card, "situacaoTexto");
    EXPECT_EQ(texto->text(), "<b>x</b>");
    EXPECT_EQ(texto->textFormat(), Qt::PlainText);
    EXPECT_EQ(find<QLabel>(card, "situacaoCaption")->text(), "Situação do Cliente");
    EXPECT_EQ(card.property("tone").toString(), "error");
    EXPECT_EQ(texto->palette().color(QPalette::WindowText), QColor(0xC6, 0x28, 0x28)) << "red text";

    card.setSituacao("Ativo", false);
    EXPECT_EQ(card.property("tone").toString(), "info");
    EXPECT_EQ(texto->palette().color(QPalette::WindowText), QColor(0x15, 0x65, 0xC0)) << "blue text";

    // Empty and absent are different states: an empty text keeps the card on screen, a missing one
    // hides it.
    card.setSituacao(QString(""), false);
    EXPECT_TRUE(card.isVisible()) << "an empty text still shows the card";
    card.setCliente(Cliente{});
    EXPECT_FALSE(card.isVisible()) << "a client without situation";
    // The card is already hidden at this point, so it is shown again first. Otherwise the last
    // check would pass even if nullopt did nothing.
    card.setSituacao("x", true);
    card.setCliente(std::nullopt);
    EXPECT_FALSE(card.isVisible()) << "a new client";
}

TEST_F(ClienteFormSectionsTest, RegimeAndPublicBodyReportEachChoice) {
    // The callbacks write into these by reference, so they are declared before the widget and
    // outlive it.
    std::vector<std::optional<QString>> regimes;
    std::vector<bool> flags;
    ClienteRegimeTributarioWidget widget([&](const std::optional<QString> &r) { regimes.push_back(r); },
                                         [&](bool f) { flags.push_back(f); });
    QComboBox *combo = find<QComboBox>(widget, "regimeCombo");
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    EXPECT_EQ(entries, (QStringList{"Selecione...", "Simples Nacional", "Regime Normal"}));

    // Pairs a stored regime with the entry shown for it. The match is exact: "simples nacional"
    // differs only in case and still falls back to "Selecione...", as do an unknown regime and a
    // missing one.
    const struct {
        std::optional<QString> stored;
        const char *shown;
    } opening[] = {{"Regime Normal", "Regime Normal"},
                   {"Simples Nacional", "Simples Nacional"},
                   {"simples nacional", "Selecione..."},
                   {"Lucro Real", "Selecione..."},
                   {std::nullopt, "Selecione..."}};
    for (const auto &c : opening) {
        widget.setValores(c.stored, false);
        EXPECT_EQ(combo->currentText(), c.shown) << c.stored.value_or("<none>").toStdString();
    }
    EXPECT_TRUE(regimes.empty()) << "showing a value reports nothing";

    // Going back to the placeholder is reported as no value, not as the text "Selecione...".
    choose(combo, "Regime Normal");
    choose(combo, "Selecione...");
    EXPECT_EQ(regimes, (std::vector<std::optional<QString>>{"Regime Normal", std::nullopt}));

    QCheckBox *check = find<QCheckBox>(widget, "orgaoPublicoCheck");
    EXPECT_EQ(check->text(), "Órgão Público");
    check->click();
    check->click();
    EXPECT_EQ(flags, (std::vector<bool>{true, false}));
    widget.setValores(std::nullopt, true);
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(find<QFrame>(widget, "orgaoPublicoCard")->property("tone").toString(), "error");
    // The count stays at the two clicks, so setValores() ticked the box without calling back. A
    // form loading a client is therefore not told of a change the user never made.
    EXPECT_EQ(flags.size(), 2u);
}

TEST_F(ClienteFormSectionsTest, NotesShowTheTaggedPositionAndRemoveIt) {
    // The widget edits this document directly instead of a copy, so the document is declared first
    // and lives longer than the widget.
    QTextDocument notas;
    int capturas = 0;
    std::vector<std::pair<double, double>> mapas;
    ClienteObservacoesWidget widget(
        &notas, [&] { ++capturas; }, [&](double lat, double lon) { mapas.emplace_back(lat, lon); });
    widget.show();
    QToolButton *capturar = find<QToolButton>(widget, "capturarGeolocButton");
    EXPECT_EQ(capturar->toolTip(), "Capturar geolocalização atual");
    EXPECT_FALSE(find<QWidget>(widget, "geolocBox")->isVisible());
    EXPECT_FALSE(find<QWidget>(widget, "mapaCard")->isVisible());
    capturar->click();
    EXPECT_EQ(capturas, 1);

    QPlainTextEdit *edit = find<QPlainTextEdit>(widget, "observacoesEdit");
    // Inserting through the editor changes the shared document. The widget finds the tag there and
    // shows the position box and the map card; -23.5 appears padded to six decimals as
    // "-23.500000".
    edit->insertPlainText("x\n[GEOLOC:-23.5,-46.25]");
    EXPECT_EQ(notas.toPlainText(), "x\n[GEOLOC:-23.5,-46.25]") << "the form's own text holder";
    EXPECT_EQ(capturar->toolTip(), "Geolocalização capturada. Toque para atualizar.");
    EXPECT_TRUE(find<QWidget>(widget, "geolocBox")->isVisible());
    EXPECT_EQ(find<QLabel>(widget, "geolocTexto")->text(), "Lat: -23.500000, Lon: -46.250000");
    ASSERT_TRUE(find<QWidget>(widget, "mapaCard")->isVisible());
    QPushButton *mapa = find<QPushButton>(widget, "abrirMapaButton");
    EXPECT_EQ(mapa->text(), "Abrir no Google Maps");
    mapa->click();
    // The exact comparison of doubles is sound because -23.5 and -46.25 both have an exact binary
    // form.
    EXPECT_EQ(mapas, (std::vector<std::pair<double, double>>{{-23.5, -46.25}}));

    QToolButton *remover = find<QToolButton>(widget, "removerGeolocButton");
    EXPECT_EQ(remover->toolTip(), "Remover geolocalização");
    // The line break before the tag goes with it, so "x\n[GEOLOC:-23.5,-46.25]" becomes "x" and no
    // empty line stays behind.
    remover->click();
    EXPECT_EQ(notas.toPlainText(), "x");
    EXPECT_FALSE(find<QWidget>(widget, "mapaCard")->isVisible());
    EXPECT_EQ(capturar->toolTip(), "Capturar geolocalização atual");

    // The text is now set on the document, past the editor, and the widget still follows. A tag
    // counts as captured for the tooltip even when its numbers cannot be used, while the map link
    // needs a valid position.
    notas.setPlainText("y [GEOLOC:nan,1]");
    EXPECT_FALSE(find<QWidget>(widget, "mapaCard")->isVisible()) << "a malformed tag gives no map link";
    EXPECT_EQ(capturar->toolTip(), "Geolocalização capturada. Toque para atualizar.");
}

// Answers the pickers in order, recording where each opened.
struct ScriptedPicker {
    // Each opened picker takes one answer off the front, and nullopt stands for a cancelled one.
    // There must be at least one answer per opening, because front() on an empty vector is
    // undefined.
    std::vector<std::optional<QTime>> answers;
    std::vector<QTime> openedAt;
    // The returned function keeps a pointer to this object, so the script has to stay alive and in
    // place for as long as the widget may open a picker.
    HorarioAtendimentoWidget::Picker picker() {
        return [this](QWidget *, QTime initial) {
            openedAt.push_back(initial);
            const std::optional<QTime> answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
    }
};

TEST_F(ClienteFormSectionsTest, HoursReportBothTimesOnceBothArePicked) {
    std::vector<std::optional<QString>> reported;
    HorarioAtendimentoWidget widget(std::nullopt,
                                    [&](const std::optional<QString> &v) { reported.push_back(v); });
    // In order: the start at 08:00, the end at 17:30, a cancelled end, and an end at 07:00.
    ScriptedPicker script{{QTime(8, 0), QTime(17, 30), std::nullopt, QTime(7, 0)}, {}};
    widget.setPicker(script.picker());
    QLabel *inicio = find<QLabel>(widget, "horaInicioBoxValor");
    QLabel *fim = find<QLabel>(widget, "horaFimBoxValor");
    EXPECT_EQ(inicio->text(), "Não definido");

    find<QPushButton>(widget, "horaInicioBox")->click();
    // A start without an end is not a complete value, so the callback runs but gets nullopt.
    EXPECT_EQ(reported, (std::vector<std::optional<QString>>{std::nullopt})) << "start only";
    EXPECT_EQ(inicio->text(), "08:00");
    EXPECT_EQ(fim->text(), "Não definido");
    find<QPushButton>(widget, "horaFimBox")->click();
    EXPECT_EQ(reported.back(), "08:00-17:30");
    find<QPushButton>(widget, "horaFimBox")->click(); // cancelled
    EXPECT_EQ(reported.size(), 2u);
    EXPECT_EQ(fim->text(), "17:30");
    find<QPushButton>(widget, "horaFimBox")->click();
    EXPECT_EQ(reported.back(), "08:00-07:00") << "an end before the start is kept";
    // An unset box opens on a default, 08:00 for the start and 18:00 for the end. A set box opens
    // on its own time, and 17:30 appears twice because the cancelled pick left it unchanged.
    EXPECT_EQ(script.openedAt, (std::vector<QTime>{QTime(8, 0), QTime(18, 0), QTime(17, 30), QTime(17, 30)}));
}

TEST_F(ClienteFormSectionsTest, HoursShowTheStoredValue) {
    HorarioAtendimentoWidget widget("8:0-17:30", {});
    QLabel *inicio = find<QLabel>(widget, "horaInicioBoxValor");
    QLabel *fim = find<QLabel>(widget, "horaFimBoxValor");
    EXPECT_EQ(inicio->text(), "08:00");
    EXPECT_EQ(fim->text(), "17:30");
    // These lack colons, lack the second time, or have a part too many. One bad half clears both
    // boxes: "4:5" alone would be readable, but its partner "1:2:3" is not.
    for (const char *malformed : {"8h-17h", "08:00", "1:2:3-4:5"}) {
        widget.setValor(QString(malformed));
        EXPECT_EQ(inicio->text(), "Não definido") << malformed;
        EXPECT_EQ(fim->text(), "Não definido") << malformed;
    }
    widget.setValor(QString(" 08:00 - 17:30 "));
    EXPECT_EQ(fim->text(), "17:30");
}

TEST_F(ClienteFormSectionsTest, ACancelledTimePickerChangesNothing) {
    int reports = 0;
    HorarioAtendimentoWidget widget("09:15-18:00", [&](const std::optional<QString> &) { ++reports; });
    // The click below opens a modal dialog and returns only when that closes, so the steps inside
    // it are queued first. The timer then fires in the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TimePickerDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->time(), QTime(9, 15)) << "opens on the box's time";
        // The hour is changed before cancelling, so a value that leaked out of the dialog would
        // show up as 11:15.
        dialog->findChild<QSpinBox *>("hourSpin")->setValue(11);
        dialog->findChild<QPushButton *>("cancelButton")->click();
    });
    find<QPushButton>(widget, "horaInicioBox")->click();
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(widget.inicio(), QTime(9, 15));

    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TimePickerDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // This time the choice is accepted; 23 and 5 must come back padded as "23:05" and be
        // reported once, the end completing a pair whose start is already set.
        dialog->findChild<QSpinBox *>("hourSpin")->setValue(23);
        dialog->findChild<QSpinBox *>("minuteSpin")->setValue(5);
        dialog->findChild<QPushButton *>("okButton")->click();
    });
    find<QPushButton>(widget, "horaFimBox")->click();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(find<QLabel>(widget, "horaFimBoxValor")->text(), "23:05");
}

// The four sections as the client tab stacks them, in both looks. With TARNELO_SCREENSHOT_DIR
// set, the pictures are kept there.
TEST_F(ClienteFormSectionsTest, RendersInLightAndDark) {
    // Empty when the variable is not set, and then no picture is written.
    const QString dir = qEnvironmentVariable("TARNELO_SCREENSHOT_DIR");
    QTextDocument notas;
    notas.setPlainText("Entregar pela manhã.\n[GEOLOC:-23.5505,-46.633308]");
    QWidget page;
    page.resize(480, 900);
    auto *layout = new QVBoxLayout(&page);
    // Created without a parent; adding the card to the layout hands it to the page, which destroys
    // it.
    auto *bloqueado = new ClienteSituacaoCard;
    bloqueado->setSituacao("Bloqueado por inadimplência", true);
    auto *ativo = new ClienteSituacaoCard;
    ativo->setSituacao("Cliente ativo", false);
    auto *regime = new ClienteRegimeTributarioWidget({}, {});
    regime->setValores("Simples Nacional", true);
    layout->addWidget(bloqueado);
    layout->addWidget(ativo);
    layout->addWidget(regime);
    layout->addWidget(new ClienteObservacoesWidget(&notas, {}, {}));
    layout->addWidget(new HorarioAtendimentoWidget("08:00-17:30", {}));
    layout->addStretch();
    page.show();

    const struct {
        AppTheme::Theme theme;
        const char *name;
    } looks[] = {
        {AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary), "light"},
        {AppTheme::darkTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary), "dark"}};
    for (const auto &look : looks) {
        AppTheme::apply(*qApp, look.theme);
        // Lets the events caused by the new theme run before the page is grabbed, so the picture
        // does not show the previous look.
        QApplication::processEvents();
        const QImage image = page.grab().toImage();
        // This pixel lies in the page's bare margin at the lower left, so it shows that the theme
        // reached the page itself and not only the sections.
        EXPECT_EQ(image.pixelColor(2, image.height() - 2), look.theme.colors.background) << look.name;
        // A blocked client's state is told in red, an active one's in blue.
        const Screenshots::Rendered shot{look.theme.dark, image};
        // Blue must lead red by more than 60 and be above 150 itself. The info colour 0x1565C0
        // passes with 192 against 21; the error colour 0xC62828 fails with 40 against 198.
        const auto azul = [](const QColor &c) { return c.blue() > c.red() + 60 && c.blue() > 150; };
        // Both colours are checked on both cards, so a blocked text must contain red and no blue,
        // and an active one the reverse.
        for (const auto &[card, bloqueio] : {std::pair{bloqueado, true}, std::pair{ativo, false}}) {
            const QWidget &texto = *card->findChild<QWidget *>("situacaoTexto");
            EXPECT_EQ(Screenshots::anyPixel(shot, page, texto, Screenshots::isRed), bloqueio) << look.name;
            EXPECT_EQ(Screenshots::anyPixel(shot, page, texto, azul), !bloqueio) << look.name;
        }
        EXPECT_THAT(Screenshots::shownTexts(page),
                    testing::IsSupersetOf({"Bloqueado por inadimplência", "Cliente ativo", "Simples Nacional",
                                           "Órgão Público", "Lat: -23.550500, Lon: -46.633308",
                                           "Abrir no Google Maps", "08:00", "17:30"}));
        EXPECT_TRUE(regime->findChild<QCheckBox *>("orgaoPublicoCheck")->isChecked());
        // Opened with show() and not as a modal dialog, so the loop goes on and can read and grab
        // it.
        TimePickerDialog picker(QTime(8, 0));
        picker.show();
        QApplication::processEvents();
        EXPECT_THAT(Screenshots::shownTexts(picker),
                    testing::IsSupersetOf({"Selecionar horário", "08", "00"}));
        // save() does not create folders, so a folder that does not exist fails the test.
        if (!dir.isEmpty()) {
            EXPECT_TRUE(image.save(QDir(dir).filePath(QString("cliente-secoes-%1.png").arg(look.name))));
            EXPECT_TRUE(picker.grab().save(QDir(dir).filePath(QString("time-picker-%1.png").arg(look.name))));
        }
    }
}

} // namespace
