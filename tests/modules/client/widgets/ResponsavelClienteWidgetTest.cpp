/*
 * Tests the form section for a client's responsible person: marital status, address lookup by
 * postal code, and city suggestions from the local database. The fixture seeds the cities, builds
 * one section pointed at a local fake postal code server and shows it, and tests then act through
 * fields and buttons found by object name. A lookup test scripts the server's reply first, clicks
 * search, waits for the signal that the search has ended, and only then reads the fields and the
 * message history. Failure cases build further sections with another time limit or address,
 * sharing the same database and state service.
 */
#include "modules/client/widgets/ResponsavelClienteWidget.h"
#include "modules/client/services/UfService.h"
#include "modules/client/widgets/CidadesSeed.h"
#include "providers/ThemeProvider.h"
#include "shared/theme/AppTheme.h"
#include "support/MessageHistory.h"
#include "support/Screenshots.h"
#include "support/lookup/FakeCepServer.h"
#include "widgets/MessageBar.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Holds one shown section, `aba`, used by most helpers. Its members, the fake server among them,
// are constructed before SetUp() runs, so the server's address can be asked for there.
class ResponsavelClienteWidgetTest : public testing::Test {
protected:
    void SetUp() override {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        AppTheme::apply(
            *qApp, AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary));
        DatabaseHelper::instance().resetLocalDatabase();
        // Must follow the reset, which would otherwise drop the seeded cities.
        semearCidades(*DatabaseHelper::instance().database());
        MessageBar::clearHistory();
        window.resize(480, 980);
        // Passing the window to the constructor also installs the layout on it.
        auto *layout = new QVBoxLayout(&window);
        aba = outraAba(cep.baseUrl(), 60s);
        layout->addWidget(aba);
        window.show();
    }
    // A section of its own on the window, asking `url` with that limit.
    ResponsavelClienteWidget *outraAba(const QString &url, std::chrono::milliseconds limite) {
        // The new section belongs to the window, but only SetUp() puts its own into the layout and
        // shows it. Sections made later stay hidden, which is enough for setting texts and
        // clicking by code.
        return new ResponsavelClienteWidget({.database = &DatabaseHelper::instance(),
                                             .ufService = &ufs,
                                             .cepBaseUrl = url,
                                             .cepTempoLimite = limite},
                                            &window);
    }
    // Searches in `aba` only; tests on another section call findChild() on that section
    // themselves.
    template <typename T> T *in(const char *name) {
        T *widget = aba->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString texto(const char *name) { return in<QLineEdit>(name)->text(); }
    void buscarCep(const QString &digitos) { buscarCep(aba, digitos); }
    // Runs one search from typing to its end. An ASSERT in here leaves just this helper, so the
    // calling test goes on after a timeout.
    static void buscarCep(ResponsavelClienteWidget *secao, const QString &digitos) {
        secao->findChild<QLineEdit *>("responsavelCepEdit")->setText(digitos);
        // Attached before the click. The wait counts only signals that arrive once it has begun,
        // so the search has to end through the event loop and not within click().
        QSignalSpy concluida(secao, &ResponsavelClienteWidget::buscaCepConcluida);
        secao->findChild<QToolButton *>("buscarCepRespButton")->click();
        ASSERT_TRUE(concluida.wait(60000));
    }

    QWidget window;
    ResponsavelClienteWidget *aba = nullptr;
    UfService ufs{DatabaseHelper::instance()};
    FakeCepServer cep;
};

TEST_F(ResponsavelClienteWidgetTest, MaritalStatusKeepsAnUnknownStoredText) {
    ClienteFormDados::ResponsavelForm r;
    r.estadoCivil = "Amasiado";
    aba->setDados(r, std::nullopt);
    QComboBox *combo = in<QComboBox>("estadoCivilCombo");
    // No entry matches the stored text, so nothing is selected, yet dados() still returns the
    // text. Opening and saving a client thus does not lose a status the list does not know.
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(aba->dados().estadoCivil, "Amasiado");
    combo->setCurrentIndex(combo->findText("Viúvo(a)"));
    // Emitted by hand, since a change of index made by code does not count as a choice by the
    // user.
    emit combo->activated(combo->currentIndex());
    // The list shows "Viúvo(a)" but the stored form is in capitals; loading "CASADO(A)" below goes
    // the other way and selects "Casado(a)".
    EXPECT_EQ(aba->dados().estadoCivil, "VIÚVO(A)");
    // The first entry means no choice and is stored as an empty text.
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    EXPECT_EQ(aba->dados().estadoCivil, "");
    r.estadoCivil = "CASADO(A)";
    aba->setDados(r, std::nullopt);
    EXPECT_EQ(combo->currentText(), "Casado(a)");
}

TEST_F(ResponsavelClienteWidgetTest, PostalCodeFillsOnlyEmptyFieldsAndPicksTheLocalCity) {
    cep.serve("01001000", FakeCepServer::se());
    ClienteFormDados::ResponsavelForm r;
    // Street, city and state are filled in beforehand and the district is left empty, so one
    // lookup shows which fields are kept and which are replaced.
    r.endereco = "Minha rua";
    r.cidade = "Outra";
    r.uf = "pr";
    aba->setDados(r, std::nullopt);
    buscarCep("01001000");
    EXPECT_EQ(texto("responsavelEnderecoEdit"), "Minha rua");
    EXPECT_EQ(texto("responsavelBairroEdit"), "Sé");
    // City, IBGE code, country code and state come together from the local city, so they replace
    // "Outra" and "pr" although those fields were not empty. The street, being filled, stays.
    EXPECT_EQ(aba->dados().cidade, "São Paulo") << "the local city replaces the holder";
    EXPECT_EQ(texto("responsavelCidadeEdit"), "São Paulo");
    EXPECT_EQ(texto("responsavelIbgeEdit"), "3550308");
    EXPECT_EQ(texto("responsavelCodPaisEdit"), "1058");
    EXPECT_EQ(texto("responsavelUfEdit"), "SP");
    EXPECT_EQ(MessageHistory::last().text, "Endereço do responsável carregado com sucesso!");
    EXPECT_EQ(MessageHistory::last().durationMs, 2000);

    cep.route("02002000").reply(ScriptedReply::json(404, QJsonObject{}));
    buscarCep("02002000");
    EXPECT_EQ(MessageHistory::last().text, "CEP não encontrado");
    EXPECT_EQ(MessageHistory::last().background, MessageBar::warningColor());

    // Counted after the two real lookups, so that the comparison below concerns the short code
    // alone.
    const qsizetype pedidos = cep.requests().size();
    in<QLineEdit>("responsavelCepEdit")->setText("0100100");
    in<QToolButton>("buscarCepRespButton")->click();
    // No search starts, so there is no signal to wait for; the pause gives a wrongly sent request
    // time to reach the server.
    QTest::qWait(50);
    EXPECT_EQ(cep.requests().size(), pedidos) << "7 digits: no request";
}

TEST_F(ResponsavelClienteWidgetTest, FailedPostalCodeLookupsChangeNothing) {
    ClienteFormDados::ResponsavelForm r;
    r.endereco = "Minha rua";
    // An answer past the section's limit (it comes only when the fake stops), and one that is
    // not JSON.
    ResponsavelClienteWidget *impaciente = outraAba(cep.baseUrl(), 300ms);
    // Each case pairs a section with its reply. The first reply has valid content, so only the 300
    // ms limit can make it fail; the second comes at once with status 200, so only its body can.
    const struct {
        ResponsavelClienteWidget *secao;
        ScriptedReply falha;
    } falhas[] = {{impaciente, ScriptedReply::json(200, FakeCepServer::se()).stalled()},
                  {aba, ScriptedReply::bytes(200, "garbage", "text/plain")}};
    for (const auto &[secao, falha] : falhas) {
        secao->setDados(r, std::nullopt);
        // Cleared in each pass, so that a history of one entry means this lookup reported exactly
        // once.
        MessageBar::clearHistory();
        cep.route("01001000").reply(falha);
        buscarCep(secao, "01001000");
        ASSERT_EQ(MessageBar::history().size(), 1);
        EXPECT_EQ(MessageHistory::last().text, "CEP não encontrado");
        EXPECT_EQ(MessageHistory::last().background, MessageBar::warningColor());
        EXPECT_EQ(secao->findChild<QLineEdit *>("responsavelEnderecoEdit")->text(), "Minha rua");
        // The district was empty and a successful lookup would have filled it, so this shows that
        // nothing from the failed reply was used.
        EXPECT_EQ(secao->findChild<QLineEdit *>("responsavelBairroEdit")->text(), "");
        EXPECT_EQ(secao->findChild<QLineEdit *>("responsavelCidadeEdit")->text(), "");
        EXPECT_FALSE(secao->cidade());
    }

    // The service down.
    MessageBar::clearHistory();
    // Starts a second server just to obtain an address, then destroys it, so that nothing answers
    // there any more. The address has to be copied before the reset.
    std::optional<FakeCepServer> parado(std::in_place);
    const QString url = parado->baseUrl();
    parado.reset();
    ResponsavelClienteWidget *semServidor = outraAba(url, 60s);
    semServidor->findChild<QLineEdit *>("responsavelCepEdit")->setText("01001000");
    QSignalSpy concluida(semServidor, &ResponsavelClienteWidget::buscaCepConcluida);
    semServidor->findChild<QToolButton *>("buscarCepRespButton")->click();
    // The end of the search is signalled after a refused connection too, and the user sees the
    // same message as for an unknown code.
    ASSERT_TRUE(concluida.wait(60000));
    EXPECT_EQ(MessageHistory::last().text, "CEP não encontrado");
    EXPECT_EQ(semServidor->findChild<QLineEdit *>("responsavelEnderecoEdit")->text(), "");
}

TEST_F(ResponsavelClienteWidgetTest, CitySuggestions) {
    QLineEdit *cidade = in<QLineEdit>("responsavelCidadeEdit");
    QListWidget *lista = in<QListWidget>("responsavelCidadesSugestoes");
    // The key events below imitate real typing, which, unlike setText(), also counts as editing by
    // the user.
    cidade->setFocus();
    QTest::keyClicks(cidade, "L");
    EXPECT_FALSE(lista->isVisible()) << "one character: no suggestion";
    QTest::keyClicks(cidade, "u");
    EXPECT_TRUE(lista->isVisible());
    EXPECT_EQ(lista->count(), 25);
    EXPECT_EQ(lista->item(0)->text(), "Lugar 001 - PR");
    // Return takes the first suggestion without any arrow key.
    QTest::keyClick(cidade, Qt::Key_Return);
    // The data holds the bare name, while the field shows it with the state, as in "Lugar 001 -
    // PR".
    EXPECT_EQ(aba->dados().cidade, "Lugar 001");
    EXPECT_EQ(cidade->text(), "Lugar 001 - PR");
    EXPECT_EQ(texto("responsavelUfEdit"), "PR");
    EXPECT_EQ(texto("responsavelCodPaisEdit"), "1058");
    EXPECT_FALSE(lista->isVisible());

    // A city whose state has no abbreviation leaves UF as it was.
    cidade->clear();
    QTest::keyClicks(cidade, "Guaru");
    ASSERT_EQ(lista->count(), 1);
    // Stands in for a mouse click on the row, the other way to choose beside Return.
    emit lista->itemClicked(lista->item(0));
    EXPECT_EQ(aba->cidade()->descCidade, "Guarulhos");
    // PR is left over from the first choice, so this check depends on the steps above.
    EXPECT_EQ(texto("responsavelUfEdit"), "PR");
}

TEST_F(ResponsavelClienteWidgetTest, RendersInLightAndDark) {
    QWidget *salvar = in<QWidget>("salvarClienteButton");
    for (const auto &r : Screenshots::renderLightAndDark(window, "responsavel-vazio")) {
        const QColor cheio = Screenshots::fillOf(r, window, *salvar, 12);
        // Tells the primary colour from a grey or white fill by a clear margin: with a red of 10,
        // green has to be at least 51.
        EXPECT_GT(cheio.green(), cheio.red() + 40) << "the save button in the primary colour, " << r.dark;
    }
    // An exact list in order, so a text that appears, vanishes or moves fails the test, as would
    // an open suggestion list.
    EXPECT_THAT(Screenshots::shownTexts(window),
                testing::ElementsAre("Dados do Responsável/Comprador", "Nome", "Estado Civil", "Selecione...",
                                     "RG", "CPF", "CEP", "Endereço", "Número", "Bairro", "Cidade", "UF",
                                     "Preenchido automaticamente ao selecionar a cidade", "IBGE",
                                     "Código País", "Salvar Cliente"));
    auto *sugestoes = in<QListWidget>("responsavelCidadesSugestoes");
    EXPECT_FALSE(sugestoes->isVisible());
    in<QLineEdit>("responsavelNomeEdit")->setText("Ana Souza");
    QLineEdit *cidade = in<QLineEdit>("responsavelCidadeEdit");
    cidade->setFocus();
    // Typed key by key so that the suggestions open; the name above needs no such reaction and is
    // simply set.
    QTest::keyClicks(cidade, "Camp");
    for (const auto &r : Screenshots::renderLightAndDark(window, "responsavel-sugestoes"))
        EXPECT_TRUE(Screenshots::drawsIn(r, window, *sugestoes->viewport())) << r.dark;
    // Still open after both renderings, so changing the theme does not close the list.
    ASSERT_TRUE(sugestoes->isVisible());
    QStringList cidades;
    for (int i = 0; i < sugestoes->count(); ++i)
        cidades << sugestoes->item(i)->text();
    // Only names that begin with the typed text, in alphabetical order, each with its state.
    EXPECT_EQ(cidades, (QStringList{"Campinas - SP", "Campo Grande - MS", "Campo Limpo Paulista - SP",
                                    "Campos do Jordão - SP"}));
    EXPECT_THAT(Screenshots::shownTexts(window), testing::IsSupersetOf({"Ana Souza", "Camp"}));
}

} // namespace
