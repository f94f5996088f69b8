/*
 * Tests the address card against the local database, filled with known cities, and a fake postal
 * code server. A lookup starts at the button, runs on a worker thread and comes back to fill the
 * fields, find the city in the table and report the address through onChanged. A typed city is
 * checked when its field loses focus, a stored one as soon as it is loaded. The tests read the
 * fields by object name, the reports from a list, and the messages from the MessageBar history,
 * which is shared and has to be cleared between cases.
 */
#include "modules/client/widgets/EnderecoCardWidget.h"
#include "modules/client/services/UfService.h"
#include "modules/client/widgets/CidadeSearchSheet.h"
#include "modules/client/widgets/CidadesSeed.h"
#include "providers/ThemeProvider.h"
#include "shared/theme/AppTheme.h"
#include "support/MessageHistory.h"
#include "support/QtTestPrinters.h"
#include "support/Screenshots.h"
#include "support/lookup/FakeCepServer.h"
#include "widgets/MessageBar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// One number serves as both the id and the code of the type, so a test can name a type by a single
// value.
TipoEndereco tipo(qint64 id, const QString &desc) {
    return {.idTipoEnd = id, .codFilial = 1, .codTipoEnd = id, .descEndereco = desc};
}

const QList<TipoEndereco> kTipos = {tipo(1, "PADRÃO"), tipo(2, "ENTREGA"), tipo(3, "FATURAMENTO"),
                                    tipo(4, "PRINCIPAL")};

class EnderecoCardWidgetTest : public testing::Test {
protected:
    void SetUp() override {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        AppTheme::apply(
            *qApp, AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary));
        // The order matters: the database is emptied before it is fetched and filled, and the
        // cities are there before any card exists, because a card looks up its stored city while
        // it is being loaded.
        DatabaseHelper::instance().resetLocalDatabase();
        db = DatabaseHelper::instance().database();
        semearCidades(*db);
        // The history is static and outlives a test, so messages from an earlier one would be
        // counted here.
        MessageBar::clearHistory();
        window.resize(480, 900);
        window.setLayout(new QVBoxLayout);
    }

    // A card in the window, reporting into `reported`. Its lookups wait for the fake as long as a
    // busy machine may need, unless a test gives a limit of its own.
    EnderecoCardWidget *card(const EnderecoCliente &endereco, const QList<TipoEndereco> &tipos = kTipos,
                             bool mostrarTipo = false, const QSet<qint64> &bloqueados = {},
                             std::chrono::milliseconds tempoLimite = 60s) {
        // The window owns the card. A test may still delete it earlier, which also takes it out of
        // the layout.
        auto *c = new EnderecoCardWidget(
            EnderecoCardWidget::Dependencias{&DatabaseHelper::instance(), &ufs, fake.baseUrl(), tempoLimite},
            &window);
        // Delays of 1 ms keep the tests from waiting for the pauses that the card makes before
        // suggesting or checking a city.
        c->setTempos({.sugestoesMs = 1, .validacaoMs = 1});
        // Connected before setDados(), so a report made during loading would be recorded as well.
        // The test of stored cities relies on this when it expects none.
        c->onChanged = [this](const EnderecoCliente &e) { reported.append(e); };
        c->setDados(endereco, tipos, true, mostrarTipo, bloqueados);
        window.layout()->addWidget(c);
        window.show();
        return c;
    }
    template <typename T> static T *in(QWidget *parent, const char *name) {
        T *widget = parent->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static QString text(QWidget *c, const char *name) { return in<QLineEdit>(c, name)->text(); }
    // The check mark action is visible only while the card holds a city chosen from the table, so
    // this tells a chosen city from mere text.
    static bool cidadeMarcada(QWidget *c) { return in<QAction>(c, "cidadeCheck")->isVisible(); }
    // Runs the lookup by its button and waits for the worker's answer.
    static void buscarCep(EnderecoCardWidget *c) {
        // The spy listens before the click, so the signal cannot slip by before the wait begins.
        // The 60 seconds are an upper limit; the wait ends with the signal. This only suits clicks
        // that really start a lookup.
        QSignalSpy done(c, &EnderecoCardWidget::buscaCepConcluida);
        in<QToolButton>(c, "buscarCepButton")->click();
        ASSERT_TRUE(done.wait(60000));
    }
    QList<QString> messages() const {
        QList<QString> texts;
        for (const MessageBar::Shown &shown : MessageBar::history())
            texts << shown.text;
        return texts;
    }

    QWidget window;
    std::shared_ptr<Database> db;
    UfService ufs{DatabaseHelper::instance()};
    FakeCepServer fake;
    QList<EnderecoCliente> reported;
};

TEST_F(EnderecoCardWidgetTest, PostalCodeLookupFillsTheAddressAndChoosesTheCityByIbge) {
    QJsonObject answer = FakeCepServer::se();
    // With the name spelled differently, the city has to be found through its IBGE code, and the
    // field must then show the table's spelling, "São Paulo".
    answer["localidade"] = "Sao Paulo"; // spelled otherwise than the table
    fake.serve("01001000", answer);
    EnderecoCliente endereco;
    // The postal service knows nothing of these three fields, so they are filled beforehand to
    // show that the lookup leaves them as they were.
    endereco.numero = "10";
    endereco.complemento = "ap 1";
    endereco.pontoReferencia = "perto da praça";
    EnderecoCardWidget *c = card(endereco);

    // Nine keys are typed, the hyphen is dropped, and the eight digits that remain are what the
    // request path carries.
    QTest::keyClicks(in<QLineEdit>(c, "cepEdit"), "01001-000");
    EXPECT_EQ(text(c, "cepEdit"), "01001000");
    buscarCep(c);
    ASSERT_EQ(fake.requests().size(), 1);
    EXPECT_EQ(fake.requests().first().path, "/ws/01001000/json/");
    EXPECT_EQ(text(c, "enderecoEdit"), "Praça da Sé");
    EXPECT_EQ(text(c, "bairroEdit"), "Sé");
    EXPECT_EQ(text(c, "cidadeEdit"), "São Paulo");
    EXPECT_EQ(text(c, "ufEdit"), "SP");
    EXPECT_TRUE(cidadeMarcada(c));
    EXPECT_EQ(text(c, "numeroEdit"), "10");
    EXPECT_EQ(text(c, "complementoEdit"), "ap 1");
    EXPECT_EQ(in<QPlainTextEdit>(c, "pontoReferenciaEdit")->toPlainText(), "perto da praça");
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_EQ(reported.last().cidade, "São Paulo");
    EXPECT_EQ(reported.last().ibge, "3550308");
    // The country comes from the chosen row of the table, where the seed gives each city 1058
    // unless told otherwise.
    EXPECT_EQ(reported.last().codPais, "1058");
    EXPECT_FALSE(c->buscandoCep());
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(EnderecoCardWidgetTest, LookedUpCityByNameOrNotAtAll) {
    // Each case gives the answer's city name and what the card must make of it. "Campo" is no
    // city, but several names contain it and "Campo Grande" comes first. "campinas" matches whole,
    // and although its row belongs to São Paulo the card shows MS, the state of the answer. The
    // last two match nothing, so city and state stay empty and a warning quotes the name, markup
    // included.
    const struct {
        const char *localidade;
        QString cidade; // chosen, or empty
        QString uf;
        QString warning;
    } cases[] = {
        {"Campo", "Campo Grande", "MS", ""}, // contained in several: the first by name
        {"campinas", "Campinas", "MS", ""},  // exact, any case; the answer's UF shown
        {"Xique", "", "",
         "Cidade \"Xique\" nao encontrada nas cidades sincronizadas. Selecione a cidade manualmente."},
        {"<i>x</i>", "", "",
         "Cidade \"<i>x</i>\" nao encontrada nas cidades sincronizadas. Selecione a cidade manualmente."},
    };
    for (const auto &c : cases) {
        MessageBar::clearHistory();
        // No seeded city has the IBGE code 9999999, so the card has to fall back to the name. The
        // state is sent in lower case and expected back as "MS".
        fake.serve("79000000", {{"cep", "79000-000"},
                                {"logradouro", "Rua A"},
                                {"bairro", "Centro"},
                                {"localidade", c.localidade},
                                {"uf", "ms"},
                                {"ibge", "9999999"}});
        EnderecoCardWidget *w = card({});
        in<QLineEdit>(w, "cepEdit")->setText("79000000");
        buscarCep(w);
        EXPECT_EQ(text(w, "cidadeEdit"), c.cidade) << c.localidade;
        EXPECT_EQ(text(w, "ufEdit"), c.uf) << c.localidade;
        EXPECT_EQ(cidadeMarcada(w), !c.cidade.isEmpty()) << c.localidade;
        EXPECT_EQ(messages(), c.warning.isEmpty() ? QList<QString>{} : QList<QString>{c.warning})
            << c.localidade;
        if (!c.warning.isEmpty()) {
            EXPECT_EQ(MessageHistory::last().background, MessageBar::warningColor());
            // A city that was not found is reported as absent, so the unmatched name does not end
            // up in the address.
            EXPECT_EQ(reported.last().cidade, std::nullopt);
        }
        // Removes the card before the next case, which starts with empty fields and an empty
        // window.
        delete w;
    }
}

TEST_F(EnderecoCardWidgetTest, FailedLookupsLeaveTheFieldsAlone) {
    EnderecoCliente endereco;
    endereco.endereco = "Rua Velha";
    endereco.cidade = "Campinas";
    endereco.uf = "SP";
    EnderecoCardWidget *c = card(endereco);
    in<QLineEdit>(c, "cepEdit")->setText("0100100");
    // Clicked directly instead of through buscarCep(): seven digits are turned down before any
    // request, so there is no answer to wait for.
    in<QToolButton>(c, "buscarCepButton")->click();
    EXPECT_EQ(messages(), QList<QString>{"CEP deve ter 8 dígitos"});
    EXPECT_EQ(MessageHistory::last().background, MessageBar::warningColor());
    EXPECT_TRUE(fake.requests().isEmpty());

    // The card whose limit (300 ms) passes long before the answer comes (only when the fake stops).
    EnderecoCardWidget *impaciente = card(endereco, kTipos, false, {}, 300ms);
    // An error status, an answer that never arrives in time and a body that is not JSON all end
    // the same way: one error message, and the address as it was before.
    const struct {
        EnderecoCardWidget *card;
        ScriptedReply resposta;
    } failures[] = {{c, ScriptedReply::json(404, QByteArray("{}"))},
                    {impaciente, ScriptedReply::json(200, FakeCepServer::se()).stalled()},
                    {c, ScriptedReply::bytes(200, "garbage", "text/plain")}};
    for (const auto &failure : failures) {
        MessageBar::clearHistory();
        in<QLineEdit>(failure.card, "cepEdit")->setText("01001000");
        fake.route("01001000").reply(failure.resposta);
        buscarCep(failure.card);
        EXPECT_EQ(messages(), QList<QString>{"CEP não encontrado"});
        EXPECT_EQ(MessageHistory::last().background, MessageBar::errorColor());
        EXPECT_EQ(text(failure.card, "enderecoEdit"), "Rua Velha");
        EXPECT_EQ(text(failure.card, "cidadeEdit"), "Campinas");
    }

    MessageBar::clearHistory();
    // This server exists only to give a valid address. Once it is deleted nothing answers there,
    // which tests a failed connection rather than a bad reply.
    auto *stopped = new FakeCepServer;
    const QString url = stopped->baseUrl();
    delete stopped;
    // Built by hand because card() always points at the running fake. It gets no onChanged, so it
    // also shows that the card works without a listener.
    auto *semServidor = new EnderecoCardWidget(
        EnderecoCardWidget::Dependencias{&DatabaseHelper::instance(), &ufs, url, 60s}, &window);
    semServidor->setDados({}, {}, false, false, {});
    in<QLineEdit>(semServidor, "cepEdit")->setText("01001000");
    buscarCep(semServidor);
    EXPECT_EQ(messages(), QList<QString>{"CEP não encontrado"});
}

TEST_F(EnderecoCardWidgetTest, AnAnswerForAClosedCardIsDropped) {
    // The delay keeps the answer on its way while the card is deleted below.
    fake.route("01001000").reply(ScriptedReply::json(200, FakeCepServer::se()).after(150ms));
    EnderecoCardWidget *c = card({});
    in<QLineEdit>(c, "cepEdit")->setText("01001000");
    in<QToolButton>(c, "buscarCepButton")->click();
    EXPECT_TRUE(c->buscandoCep());
    delete c;
    // The worker has to finish before anything is checked; otherwise the empty lists would only
    // show that the answer had not come yet.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(60000)) << "the lookup itself ends";
    // Delivers whatever the worker queued for the main thread. An answer still aimed at the
    // deleted card would surface here.
    QApplication::processEvents();
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(EnderecoCardWidgetTest, TypedCitiesAreCheckedWhenTheFieldLosesFocus) {
    EnderecoCardWidget *c = card({});
    QLineEdit *cidade = in<QLineEdit>(c, "cidadeEdit");
    QLineEdit *numero = in<QLineEdit>(c, "numeroEdit");
    // Widgets get and lose focus only in an active window, and the check of the city hangs on the
    // loss of focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto typeAndLeave = [&](const QString &name) {
        cidade->setFocus();
        cidade->clear();
        QTest::keyClicks(cidade, name);
        // Counted after the typing and before the focus moves, so reports caused by the keys are
        // not taken for the result of the check.
        const qsizetype before = reported.size();
        numero->setFocus();
        // Every name typed here is either chosen or rejected, and both report.
        EXPECT_TRUE(QTest::qWaitFor([&] { return reported.size() > before; }, 60000)) << name.toStdString();
    };

    typeAndLeave("Xiquexique");
    EXPECT_EQ(cidade->text(), "");
    EXPECT_EQ(messages(),
              QList<QString>{"Cidade \"Xiquexique\" não encontrada. Selecione uma cidade da lista."});
    EXPECT_EQ(MessageHistory::last().durationMs, 3000);
    // Differs from the first name only in case and so counts as the same name: the field is
    // cleared again, but the warning is not repeated.
    typeAndLeave("xiquexique");
    EXPECT_EQ(cidade->text(), "");
    EXPECT_EQ(messages().size(), 1) << "once per distinct name";

    QDialog sheet(&window);
    sheet.open(); // a modal sheet on top: cleared, not warned
    typeAndLeave("Outra");
    EXPECT_EQ(cidade->text(), "");
    EXPECT_EQ(messages().size(), 1);
    sheet.reject();
    // With the dialog gone the window must become active again, or the next change of focus would
    // not reach the field.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    typeAndLeave("CAMPINAS");
    // The table's spelling replaces what was typed.
    EXPECT_EQ(cidade->text(), "Campinas");
    EXPECT_EQ(text(c, "ufEdit"), "SP") << "from the state's cities";
    EXPECT_TRUE(cidadeMarcada(c));
    EXPECT_EQ(reported.last().cidade, "Campinas");
}

TEST_F(EnderecoCardWidgetTest, AStoredCityIsResolvedFromTheTable) {
    EnderecoCliente semIbge;
    // The stored name has spaces around it and a small first letter, yet it matches "Jundiaí". The
    // card then shows the table's spelling and fills in the missing state, all before setDados()
    // returns, so no wait is needed.
    semIbge.cidade = " jundiaí ";
    semIbge.uf = "";
    EnderecoCardWidget *c = card(semIbge);
    EXPECT_TRUE(cidadeMarcada(c));
    EXPECT_EQ(text(c, "cidadeEdit"), "Jundiaí");
    EXPECT_EQ(text(c, "ufEdit"), "SP");
    EXPECT_TRUE(reported.isEmpty()) << "resolving reports nothing";

    // A city that the table does not hold stays visible as stored and only lacks the check mark,
    // so opening an old address does not empty it.
    EnderecoCliente foraDaTabela;
    foraDaTabela.cidade = "Cidade Antiga";
    foraDaTabela.uf = "MG";
    foraDaTabela.ibge = "3100000";
    EnderecoCardWidget *d = card(foraDaTabela);
    EXPECT_FALSE(cidadeMarcada(d));
    EXPECT_EQ(text(d, "cidadeEdit"), "Cidade Antiga");
}

TEST_F(EnderecoCardWidgetTest, TheEditedAddress) {
    EnderecoCliente original;
    original.id = 5;
    original.idTipoEnd = 2;
    original.descTipoEndereco = "ENTREGA";
    original.cidade = "Cidade Antiga";
    original.uf = "MG";
    original.ibge = "3100000";
    original.codPais = "1058";
    original.complemento = "fundos";
    EnderecoCardWidget *c = card(original);
    // Longer than any real street, to show that neither the field nor the returned address cuts
    // the text.
    const QString longa(5000, QLatin1Char('r'));

    in<QLineEdit>(c, "cepEdit")->setText(" 01001000 ");
    in<QLineEdit>(c, "enderecoEdit")->setText(longa);
    // Blanks alone count as nothing, so the number comes back absent and not as an empty string.
    in<QLineEdit>(c, "numeroEdit")->setText("   ");
    in<QLineEdit>(c, "complementoEdit")->clear();
    in<QLineEdit>(c, "ufEdit")->setText("mg");
    EnderecoCliente e = c->getEnderecoAtualizado();
    EXPECT_EQ(e.cep, "01001000");
    EXPECT_EQ(e.endereco, longa);
    EXPECT_EQ(e.numero, std::nullopt);
    EXPECT_EQ(e.complemento, std::nullopt) << "a cleared complement is absent";
    EXPECT_EQ(e.uf, "MG");
    // The id and the type have no text field here; they are carried over from the address the card
    // was given.
    EXPECT_EQ(e.id, 5);
    EXPECT_EQ(e.idTipoEnd, 2);
    // "Cidade Antiga" is not in the table, so it cannot be chosen again. While the text still
    // matches the stored name, the card keeps the name with its IBGE code and country, and editing
    // the street does not lose them.
    EXPECT_TRUE(c->podePreservarCidadeOriginal());
    EXPECT_EQ(e.cidade, "Cidade Antiga") << "a stored city kept while its text is unchanged";
    EXPECT_EQ(e.ibge, "3100000");
    EXPECT_EQ(e.codPais, "1058");

    in<QLineEdit>(c, "cidadeEdit")->setText("Outra");
    EXPECT_FALSE(c->podePreservarCidadeOriginal());
    e = c->getEnderecoAtualizado();
    // The new text was never chosen from the table, so the name, the IBGE code and the country go
    // together. Keeping the old code would tie it to another city.
    EXPECT_EQ(e.cidade, std::nullopt);
    EXPECT_EQ(e.ibge, std::nullopt);
    EXPECT_EQ(e.codPais, std::nullopt);

    in<QLineEdit>(c, "cidadeEdit")->setText(" cidade antiga ");
    EXPECT_TRUE(c->podePreservarCidadeOriginal()) << "trimmed, any case";
    in<QLineEdit>(c, "ufEdit")->clear();
    EXPECT_TRUE(c->podePreservarCidadeOriginal()) << "the input's state counts, not the field";
}

TEST_F(EnderecoCardWidgetTest, TypeSelector) {
    EnderecoCliente segundo;
    segundo.idTipoEnd = 2;
    segundo.descTipoEndereco = "ENTREGA";
    segundo.endereco = "Rua B";
    // Types 1 and 2 are both marked as taken, but 2 is this card's own and must stay in the list.
    // That leaves 2, 3 and 4, so "PRINCIPAL" is at index 2 with id 4.
    EnderecoCardWidget *c = card(segundo, kTipos, true, {1, 2});
    QComboBox *combo = in<QComboBox>(c, "tipoEnderecoCombo");
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    EXPECT_EQ(entries, (QStringList{"ENTREGA", "FATURAMENTO", "PRINCIPAL"}))
        << "others' default types hidden";
    EXPECT_EQ(combo->currentText(), "ENTREGA");

    in<QLineEdit>(c, "enderecoEdit")->setText("Rua B, digitada");
    combo->setCurrentIndex(2);
    // Sent by hand, because setting the index from code does not count as a user's choice in Qt.
    emit combo->activated(2);
    ASSERT_EQ(reported.size(), 1);
    // Built from the address given to the card and not from its fields: the street typed above
    // stays in the field but is not part of this report. Choosing "PRINCIPAL" also makes the
    // address the default one, hence padrao.
    EnderecoCliente esperado = segundo;
    esperado.idTipoEnd = 4;
    esperado.descTipoEndereco = "PRINCIPAL";
    esperado.padrao = true;
    // Comparing the maps covers all the values they hold at once, so a field changed by mistake is
    // noticed without being named here.
    EXPECT_EQ(reported.last().toMap(), esperado.toMap()) << "only the type changed";
    EXPECT_EQ(text(c, "enderecoEdit"), "Rua B, digitada");

    EnderecoCardWidget *primeiro = card({}, kTipos, false);
    EXPECT_FALSE(in<QWidget>(primeiro, "tipoEnderecoCombo")->isVisibleTo(primeiro));
    EXPECT_FALSE(in<QLabel>(primeiro, "tiposEnderecoIndisponiveis")->isVisibleTo(primeiro));
    // The selector is wanted but there are no types to offer, so a hint to synchronise appears in
    // its place.
    EnderecoCardWidget *semTipos = card({}, {}, true);
    EXPECT_TRUE(in<QLabel>(semTipos, "tiposEnderecoIndisponiveis")->isVisibleTo(semTipos));
    EXPECT_EQ(in<QLabel>(semTipos, "tiposEnderecoIndisponiveis")->text(),
              "Tipos de endereço não disponíveis. Faça uma sincronização para carregar os tipos.");
}

TEST_F(EnderecoCardWidgetTest, TheSheetChoosesTheCity) {
    EnderecoCardWidget *c = card({});
    // Triggering the action opens a modal sheet and returns only after it closes, so the choice is
    // queued first and runs inside the sheet's event loop.
    QTimer::singleShot(0, [] {
        auto *sheet = qobject_cast<CidadeSearchSheet *>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        QListWidget *lista = sheet->findChild<QListWidget *>("cidadesList");
        // Row i of the list belongs to entry i of resultados(), which is how the row to click is
        // found. The click signal is emitted by hand and makes the choice.
        for (int i = 0; i < lista->count(); ++i)
            if (sheet->resultados()[i].descCidade == "Curitiba")
                emit lista->itemClicked(lista->item(i));
    });
    in<QAction>(c, "buscarCidadeAction")->trigger();
    EXPECT_EQ(text(c, "cidadeEdit"), "Curitiba");
    EXPECT_EQ(text(c, "ufEdit"), "PR");
    EXPECT_EQ(reported.last().ibge, "4106902");
    // The city row holds only the state's id, 41, so the card needs this map to show "PR".
    EXPECT_EQ(c->ufsPorIdUf().value(41), "PR") << "the sheet filled the card's cache";
}

TEST_F(EnderecoCardWidgetTest, RendersInLightAndDark) {
    const QString dir = qEnvironmentVariable("TARNELO_SCREENSHOT_DIR");
    EnderecoCliente padrao;
    padrao.padrao = true;
    padrao.idTipoEnd = 1;
    padrao.descTipoEndereco = "PADRÃO";
    padrao.cep = "01001000";
    padrao.endereco = "Praça da Sé";
    padrao.numero = "100";
    padrao.bairro = "Sé";
    padrao.cidade = "São Paulo";
    padrao.uf = "SP";
    padrao.ibge = "3550308";
    // Only the type is filled in, so the second card shows the selector and none of the marks of a
    // default address.
    EnderecoCliente entrega;
    entrega.idTipoEnd = 2;
    entrega.descTipoEndereco = "ENTREGA";
    QWidget pair;
    pair.resize(860, 820);
    auto *layout = new QHBoxLayout(&pair);
    // No server address is set because this test never starts a lookup.
    EnderecoCardWidget::Dependencias semLookup;
    semLookup.database = &DatabaseHelper::instance();
    semLookup.ufService = &ufs;
    for (const auto &[endereco, mostrarTipo] : {std::pair{padrao, false}, std::pair{entrega, true}}) {
        auto *c = new EnderecoCardWidget(semLookup, &pair);
        c->setDados(endereco, kTipos, true, mostrarTipo, {1});
        layout->addWidget(c);
    }
    pair.show();
    const struct {
        AppTheme::Theme theme;
        const char *name;
    } looks[] = {
        {AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary), "light"},
        {AppTheme::darkTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary), "dark"}};
    for (const auto &look : looks) {
        AppTheme::apply(*qApp, look.theme);
        // Lets the new theme reach the widgets before the picture is taken.
        QApplication::processEvents();
        const QImage image = pair.grab().toImage();
        EXPECT_EQ(image.pixelColor(1, image.height() - 1), look.theme.colors.background);
        // Only the default address has its star filled in orange and its header tinted.
        const Screenshots::Rendered shot{look.theme.dark, image};
        // Children are found in the order in which they were created, so index 0 is the default
        // address and index 1 the delivery one.
        const QList<EnderecoCardWidget *> cards = pair.findChildren<EnderecoCardWidget *>();
        ASSERT_EQ(cards.size(), 2);
        const auto estrela = [&](int i) {
            return Screenshots::anyPixel(shot, pair, *cards[i]->findChild<QWidget *>("definirPadraoButton"),
                                         Screenshots::isOrange);
        };
        EXPECT_TRUE(estrela(0)) << look.name;
        EXPECT_FALSE(estrela(1)) << look.name;
        // Takes the header's background colour. The default card's tint must have green more than
        // 8 above red, which a neutral grey with equal channels would not; for the other card it
        // is enough to differ.
        const auto cabecalho = [&](int i) {
            return Screenshots::fillOf(shot, pair, *cards[i]->findChild<QWidget *>("enderecoHeader"), 6);
        };
        EXPECT_GT(cabecalho(0).green(), cabecalho(0).red() + 8) << look.name;
        EXPECT_NE(cabecalho(0), cabecalho(1)) << look.name;
        const auto padraoTextos = Screenshots::shownTexts(*cards[0]);
        EXPECT_THAT(padraoTextos, testing::IsSupersetOf({"PADRÃO", "Endereço Padrão", "01001000",
                                                         "Praça da Sé", "100", "Sé", "São Paulo", "SP"}));
        EXPECT_THAT(padraoTextos, testing::Not(testing::Contains("Tipo de Endereço")));
        const auto entregaTextos = Screenshots::shownTexts(*cards[1]);
        EXPECT_THAT(entregaTextos,
                    testing::IsSupersetOf({"Tipo de Endereço", "ENTREGA", "Selecione o tipo de endereço"}));
        EXPECT_THAT(entregaTextos, testing::Not(testing::Contains("Endereço Padrão")));
        const QString file = QDir(dir).filePath(QString("endereco-cards-%1.png").arg(look.name));
        // Without the variable the folder is empty and the path would point to the working
        // directory, so nothing is saved then.
        if (!dir.isEmpty()) {
            EXPECT_TRUE(image.save(file));
        }
    }
}

} // namespace
