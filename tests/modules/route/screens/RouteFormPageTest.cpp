/*
 * Drives the route form page through its real widgets and controller, on a seeded database with
 * today fixed at Wednesday, 5 March 2025. The tests seed their data, open the page with abrir and
 * act on named child widgets. They check that fields and error labels follow the frequency type,
 * that a save without a seller and store fails and leaves the form open, and that the four types
 * render in both themes. The page is a local of the test, so it goes before the fixture's database
 * and clock.
 */
#include "modules/route/screens/RouteFormPage.h"

#include "modules/route/controllers/RouteFormController.h"
#include "modules/route/widgets/ClientesRotaModel.h"
#include "modules/route/widgets/RouteTitleBar.h"
#include "widgets/MessageBar.h"

#include "support/MessageHistory.h"
#include "support/Screenshots.h"
#include "support/route/RotaSeed.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

class RouteFormPageTest : public testing::Test {
protected:
    void SetUp() override {
        // Fusion draws much the same on different platforms, which the pixel checks lean on. The
        // message history is shared by the whole process, so a message from an earlier test would
        // otherwise count in this one.
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        MessageBar::clearHistory();
    }
    std::unique_ptr<RouteFormPage> abrir(std::optional<qint64> idRota = std::nullopt) {
        std::optional<Rota> rota = idRota ? seed.helper().getRota(*idRota) : std::nullopt;
        auto page = std::make_unique<RouteFormPage>(rota, seed.helper(), *seed.state, clock);
        page->resize(480, 1100);
        page->show();
        return page;
    }
    static void escolherTipo(RouteFormPage &page, const QString &rotulo) {
        auto *tipo = page.findChild<QComboBox *>("tipoFrequenciaCombo");
        tipo->setCurrentIndex(tipo->findText(rotulo));
        // Setting the index by code does not emit activated, which Qt keeps for a choice by the
        // user, so the signal is sent by hand for the page to react as it would to a click.
        emit tipo->activated(tipo->currentIndex());
    }
    static QString erro(RouteFormPage &page, const char *nome) {
        auto *label = page.findChild<QLabel *>(nome);
        // A hidden label can still hold an old text; an empty string is given for it, so a test
        // sees just what the user would see.
        return label->isVisibleTo(&page) ? label->text() : QString();
    }

    RotaSeed seed;
    ManualClock clock{QDateTime(QDate(2025, 3, 5), QTime(10, 0))};
};

TEST_F(RouteFormPageTest, FieldsFollowTheTypeAndErrorsShowUnderThem) {
    seed.cliente("A");
    auto page = abrir();
    EXPECT_EQ(page->titleBar()->title(), "Nova Rota");
    EXPECT_FALSE(page->findChild<QWidget *>("previaProximaExecucao")->isVisibleTo(page.get()));
    escolherTipo(*page, "A cada X dias");
    EXPECT_EQ(page->findChild<QLabel *>("dataInicioLabel")->text(), "Data de Início: Não definida");
    page->findChild<QLineEdit *>("intervaloEdit")->setText("abc");
    // The name is empty and the interval is no number: one attempt reports both, so checking does
    // not stop at the first bad field.
    page->titleBar()->action("salvarAction")->click();
    EXPECT_EQ(erro(*page, "nomeErro"), "Informe o nome da rota");
    EXPECT_EQ(erro(*page, "intervaloErro"), "O intervalo deve ser um número maior que zero");
    page->findChild<QLineEdit *>("intervaloEdit")->setText("7");
    // The start lies after today, so the next run is the start itself and the interval of 7 plays
    // no part yet.
    page->controller().setDataInicio(QDate(2025, 3, 22));
    EXPECT_EQ(page->findChild<QLabel *>("dataInicioLabel")->text(), "Data de Início: 22/03/2025");
    EXPECT_EQ(page->findChild<QLabel *>("previaTexto")->text(), "Próxima execução: 22/03/2025");
    escolherTipo(*page, "Todo dia X do mês");
    EXPECT_FALSE(page->findChild<QWidget *>("intervaloEdit")->isVisibleTo(page.get()));
    page->findChild<QLineEdit *>("diaMesEdit")->setText("32");
    page->findChild<QPushButton *>("salvarRotaButton")->click();
    EXPECT_EQ(erro(*page, "diaMesErro"), "O dia deve ser entre 1 e 31");
    EXPECT_EQ(seed.count("rotas"), 0);

    page->findChild<QLineEdit *>("buscaEdit")->setText("zzz");
    EXPECT_EQ(page->findChild<QLabel *>("clientesVazio")->text(), "Nenhum cliente encontrado na busca");
    EXPECT_TRUE(page->findChild<QLabel *>("clientesVazio")->isVisibleTo(page.get()));
}

TEST_F(RouteFormPageTest, WithoutStoreNothingIsOfferedAndSavingFails) {
    seed.cliente("A");
    seed.semSelecao();
    auto page = abrir();
    EXPECT_EQ(page->findChild<QLabel *>("clientesVazio")->text(), "Nenhum cliente vinculado a esta loja");
    page->findChild<QLineEdit *>("nomeRotaEdit")->setText("R");
    QSignalSpy fechar(page.get(), &RouteFormPage::fechar);
    page->findChild<QPushButton *>("salvarRotaButton")->click();
    EXPECT_EQ(fechar.size(), 0);
    ASSERT_FALSE(MessageBar::history().isEmpty());
    EXPECT_EQ(MessageHistory::last().text,
              "Erro ao salvar rota: Exception: Selecione um vendedor e uma loja");
    EXPECT_EQ(MessageHistory::last().background, MessageBar::errorColor());
    EXPECT_TRUE(page->findChild<QPushButton *>("salvarRotaButton")->isEnabled());
}

TEST_F(RouteFormPageTest, RendersEachFrequencyInLightAndDark) {
    const qint64 a =
        seed.cliente("Mercado Bom Preço", {{"nome_fantasia", "Bom Preço"}, {"cnpj", "12.345.678/0001-90"}});
    const qint64 b = seed.cliente("Padaria Central", {{"nome_fantasia", "Pão Quente"}});
    seed.cliente("Açougue do Zé");
    seed.cliente("Farmácia Vida", {{"cnpj", "98.765.432/0001-10"}});
    // The route holds b before a, so Padaria Central comes first in the list though Mercado Bom
    // Preço sorts before it by name.
    const qint64 rota =
        seed.rota("Rota Centro", {b, a}, {{"tipo_frequencia", "diaSemana"}, {"dia_semana", 5}});
    auto page = abrir(rota);
    EXPECT_EQ(page->titleBar()->title(), "Editar Rota");
    EXPECT_EQ(page->clientesModel()->rowCount(), 4);
    EXPECT_EQ(page->clientesModel()->data(page->clientesModel()->index(0)).toString(), "Padaria Central");
    // Worked from Wednesday, 5 March: the next Friday is the 7th, and day 15 is still ahead in the
    // same month. The weekday case fills in nothing, since Friday comes from the seeded route and
    // must outlive the switch to no frequency in the case before.
    const struct {
        const char *rotulo;
        const char *nome;
        std::function<void(RouteFormPage &)> preencher;
        std::vector<std::string> textos; // what the page shows between the type and the client list
    } tipos[] = {
        {"Sem frequência (manual)", "none", [](RouteFormPage &) {}, {"Clientes"}},
        {"Todo dia da semana",
         "weekday",
         [](RouteFormPage &) {},
         {"Dia da Semana", "Sexta-feira", "Próxima execução: 07/03/2025", "Clientes"}},
        {"A cada X dias",
         "every-n-days",
         [](RouteFormPage &p) {
             // Counting by 3 from 1 March gives the 1st, 4th and 7th; the 7th is the first that is
             // not before today.
             p.findChild<QLineEdit *>("intervaloEdit")->setText("3");
             p.controller().setDataInicio(QDate(2025, 3, 1));
         },
         {"Intervalo (dias)", "3", "Data de Início: 01/03/2025", "Próxima execução: 07/03/2025", "Clientes"}},
        {"Todo dia X do mês",
         "day-of-month",
         [](RouteFormPage &p) { p.findChild<QLineEdit *>("diaMesEdit")->setText("15"); },
         {"Dia do Mês (1-31)", "15", "Próxima execução: 15/03/2025", "Clientes"}},
    };
    // The route's two clients have their switch on (in the primary colour), the others off.
    auto *clientes = page->findChild<QAbstractItemView *>("clientesView");
    // Looks for the primary colour in the last 64 pixels of a row, where the switch is drawn.
    // visualRect answers in viewport coordinates, so the area is handed over with the viewport,
    // not the view.
    const auto ligado = [&](const Screenshots::Rendered &r, int linha) {
        const QRect area = clientes->visualRect(clientes->model()->index(linha, 0));
        return Screenshots::anyPixel(r, *page, *clientes->viewport(), Screenshots::isPrimary,
                                     {area.right() - 64, area.top(), 64, area.height()});
    };
    for (const auto &t : tipos) {
        escolherTipo(*page, t.rotulo);
        t.preencher(*page);
        for (const auto &r :
             Screenshots::renderLightAndDark(*page, QStringLiteral("route-form-%1").arg(t.nome)))
            for (int linha = 0; linha < 4; ++linha)
                EXPECT_EQ(ligado(r, linha), linha < 2) << t.nome << " " << linha << " " << r.dark;
        const auto todos = Screenshots::shownTexts(*page);
        const auto de = std::find(todos.begin(), todos.end(), t.rotulo);
        ASSERT_NE(de, todos.end()) << t.nome;
        const auto ate = std::find(de, todos.end(), "Clientes");
        ASSERT_NE(ate, todos.end()) << t.nome;
        // The slice starts after the type's label and takes in "Clientes" itself, so a field left
        // over from another type would show as an extra text. For the manual type nothing but
        // "Clientes" may remain.
        EXPECT_EQ(std::vector<std::string>(de + 1, ate + 1), t.textos) << t.nome;
    }
}

} // namespace
