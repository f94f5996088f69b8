#include "app/DesktopRules.h"

#include "modules/client/screens/ClientFormPage.h"
#include "modules/order/screens/OrderFormPage.h"
#include "modules/route/screens/RouteExecutionDetailsPage.h"
#include "modules/route/screens/RouteFormPage.h"
#include "platform/InMemoryPreferenceStore.h"
#include "providers/AppStateProvider.h"
#include "support/order/OrderSeed.h"
#include "support/route/RotaSeed.h"
#include "support/route/ScriptedOrderFormLauncher.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

namespace {

bool mudaComARoda(const QWidget *w) {
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           (qobject_cast<const QAbstractSlider *>(w) && !qobject_cast<const QScrollBar *>(w));
}

// One notch as the mouse gives it: to the widget under the pointer, marked as coming from the
// system, so that Qt hands it on to the parents when that widget leaves it.
void rodar(QWidget &janela, QPoint ponto, int passo) {
    QWidget *alvo = janela.childAt(ponto);
    if (!alvo)
        alvo = &janela;
    const QPoint local = alvo->mapFrom(&janela, ponto);
    QWheelEvent roda(local, alvo->mapToGlobal(local), QPoint(), QPoint(0, passo), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&roda);
    QApplication::instance()->notify(alvo, &roda);
}

QList<QWidget *> controlesMostrados(QWidget &janela) {
    QList<QWidget *> controles;
    for (QWidget *w : janela.findChildren<QWidget *>())
        if (w->isVisible() && mudaComARoda(w))
            controles << w;
    return controles;
}

// What every such control of the window shows.
QStringList valores(QWidget &janela) {
    QStringList valores;
    for (QWidget *w : controlesMostrados(janela)) {
        if (auto *combo = qobject_cast<QComboBox *>(w))
            valores << combo->currentText() + QString::number(combo->currentIndex());
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
            valores << spin->text();
        else
            valores << QString::number(qobject_cast<QAbstractSlider *>(w)->value());
    }
    return valores;
}

QList<int> rolagens(QWidget *controle) {
    QList<int> posicoes;
    for (QWidget *p = controle->parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(p))
            posicoes << area->verticalScrollBar()->value();
    return posicoes;
}

QScrollArea *paginaDe(QWidget *controle) {
    QScrollArea *pagina = nullptr;
    for (QWidget *p = controle->parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p))
            pagina = area;
    return pagina;
}

// Over each shown value control of the window in turn, none of them focused: the notch scrolls
// the page (or a part of it that scrolls), leaves every value of the window as it was and gives
// no focus. The controls met, by name, are `esperados`, so that none is left out unnoticed.
void rodaSobreCadaControle(QWidget &janela, const QStringList &esperados) {
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    QStringList nomes;
    for (QWidget *controle : controlesMostrados(janela)) {
        const std::string nome = controle->objectName().toStdString();
        nomes << controle->objectName();
        QScrollArea *pagina = paginaDe(controle);
        ASSERT_NE(pagina, nullptr) << nome;
        QScrollBar *barra = pagina->verticalScrollBar();
        ASSERT_GT(barra->maximum(), 0) << nome << ": the page must be long enough to scroll";
        pagina->ensureWidgetVisible(controle);
        const QPoint meio = controle->mapTo(&janela, controle->rect().center());
        QWidget *sob = janela.childAt(meio);
        ASSERT_TRUE(sob == controle || controle->isAncestorOf(sob)) << nome << ": in view, under the pointer";
        const QStringList antes = valores(janela);
        const QList<int> posicoes = rolagens(controle);
        rodar(janela, meio, barra->value() < barra->maximum() ? -120 : 120);
        EXPECT_EQ(valores(janela), antes) << nome;
        EXPECT_NE(rolagens(controle), posicoes) << nome << ": the page scrolls";
        EXPECT_FALSE(controle->hasFocus()) << nome << ": the wheel gives no focus";
        EXPECT_EQ(controle->focusPolicy(), Qt::StrongFocus) << nome << ": a click or Tab still does";
    }
    EXPECT_EQ(nomes.join(' ').toStdString(), esperados.join(' ').toStdString());
}

// Over a tab bar that heads a scrolling page, none of them focused, notches down and back up
// scroll the page and keep the tab; reached by Tab, the tab bar takes the wheel and switches.
void rodaSobreAbas(QWidget &janela, QTabBar &abas, QAbstractScrollArea &pagina) {
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    QScrollBar *barra = pagina.verticalScrollBar();
    ASSERT_GT(barra->maximum(), 0) << "the page must be long enough to scroll";
    const QPoint meio = abas.mapTo(&janela, abas.rect().center());
    ASSERT_EQ(janela.childAt(meio), &abas);
    const int aba = abas.currentIndex();
    // As a user comes to it: the tab clicked first.
    QTest::mouseClick(&abas, Qt::LeftButton, {}, abas.tabRect(aba).center());
    const int primeiro = barra->value() < barra->maximum() ? -120 : 120;
    for (const int passo : {primeiro, -primeiro}) {
        const int antes = barra->value();
        rodar(janela, meio, passo);
        EXPECT_EQ(abas.currentIndex(), aba) << passo;
        EXPECT_NE(barra->value(), antes) << passo << ": the page scrolls";
        EXPECT_FALSE(abas.hasFocus());
    }
    abas.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(abas.hasFocus());
    rodar(janela, meio, -120);
    EXPECT_EQ(abas.currentIndex(), aba + 1);
}

TEST(DesktopRulesTest, TheWheelScrollsTheOrderFormAndChangesNoChoice) {
    OrderSeed seed;
    seed.prepararPedidos();
    InMemoryPreferenceStore preferences;
    ManualClock clock{QDateTime(QDate(2024, 6, 10), QTime(9, 30))};
    AppStateProvider appState{preferences, OrderSeed::helper(), clock};
    appState.setUsuarioLogado(OrderSeed::helper().getUsuarioByUsuario("ana"), true);
    appState.setLoja(OrderSeed::helper().getLoja(seed.loja));
    appState.setVendedor(OrderSeed::helper().getVendedor(seed.vendedor));
    OrderFormPage page(
        {}, OrderFormPage::Contexto{appState, OrderSeed::helper(), clock, nullptr, {}, {}, {}, nullptr});
    page.resize(760, 560);
    page.show();
    QApplication::processEvents(); // the load runs once the page is up
    page.controller().selecionarCliente(*OrderSeed::helper().getCliente(seed.cliente1));
    QApplication::processEvents();
    rodaSobreCadaControle(page, {"cmbVendedor", "cmbTabelaPreco", "cmbTipoPedido", "cmbFormaPagamento",
                                 "cmbCondicaoPagamento"});
}

TEST(DesktopRulesTest, TheWheelScrollsTheClientFormAndChangesNoTypeNorTab) {
    DatabaseHelper &h = DatabaseHelper::instance();
    h.resetLocalDatabase();
    h.insertTipoEndereco(
        {.idTipoEnd = 1, .codFilial = 1, .codTipoEnd = 1, .descEndereco = "PADRÃO", .situacao = "A"});
    h.insertTipoEndereco(
        {.idTipoEnd = 2, .codFilial = 1, .codTipoEnd = 2, .descEndereco = "COBRANÇA", .situacao = "A"});
    int id = 0;
    for (const char *tipo : {"CELULAR", "WHATSAPP", "COMERCIAL"})
        h.insertTipoTelefone(
            {.idTipoTelefone = ++id, .codFilial = 1, .codTipTel = id, .nomTipTel = tipo, .situacao = "A"});
    ClientFormPage::Dependencias d;
    d.pausaCargaMs = 0;
    ClientFormPage page(std::nullopt, d);
    page.resize(520, 640);
    page.show();
    QApplication::processEvents();
    auto *telefones = page.findChild<QWidget *>("telefonesClienteWidget");
    ASSERT_NE(telefones, nullptr);
    telefones->findChild<QToolButton *>("adicionarButton")->click();
    // A second address: only those past the first choose a type.
    page.findChild<QWidget *>("enderecosClienteWidget")->findChild<QToolButton *>("adicionarButton")->click();
    auto *tipoTelefone = page.findChild<QComboBox *>("tipoTelefoneCombo");
    tipoTelefone->setCurrentIndex(1);
    emit tipoTelefone->activated(1); // "CELULAR", as a click would choose it
    QApplication::processEvents();
    rodaSobreCadaControle(page, {"tipoTelefoneCombo", "tipoEnderecoCombo", "regimeCombo"});
    // The tab bar heads the page, outside what scrolls; ends on the second tab.
    rodaSobreAbas(page, *page.findChild<QTabBar *>("clienteAbas"),
                  *page.findChild<QScrollArea *>("dadosClienteScroll"));

    page.findChild<QTabBar *>("clienteAbas")->setCurrentIndex(1);
    QApplication::processEvents();
    rodaSobreCadaControle(page, {"estadoCivilCombo"});
}

TEST(DesktopRulesTest, TheWheelScrollsTheRouteFormAndAFocusedChoiceTakesIt) {
    RotaSeed seed;
    for (const char *nome : {"Ana", "Bia", "Caio", "Davi", "Eva"})
        seed.cliente(nome);
    ManualClock clock{QDateTime(QDate(2025, 3, 5), QTime(10, 0))};
    RouteFormPage page(std::nullopt, seed.helper(), *seed.state, clock);
    page.resize(480, 420);
    page.show();
    auto *tipo = page.findChild<QComboBox *>("tipoFrequenciaCombo");
    tipo->setCurrentIndex(1);
    emit tipo->activated(1); // "Dia da semana": its day shows too
    QApplication::processEvents();
    rodaSobreCadaControle(page, {"tipoFrequenciaCombo", "diaSemanaCombo"});

    // Reached by Tab, the choice is the user's to turn with the wheel.
    tipo->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tipo->hasFocus());
    const QPoint meio = tipo->mapTo(&page, tipo->rect().center());
    rodar(page, meio, -120);
    EXPECT_EQ(tipo->currentIndex(), 2);
}

TEST(DesktopRulesTest, TheWheelOverARouteExecutionsTabsScrollsItsDashboard) {
    RotaSeed seed;
    const qint64 rota = seed.rota("Rota Norte", {seed.cliente("Ana"), seed.cliente("Bia")});
    const qint64 execucao = seed.execucao(rota, QDate(2025, 3, 5));
    ScriptedOrderFormLauncher pedidos;
    RouteExecutionDetailsPage page(
        RotaExecucao::fromMap(seed.rows("SELECT * FROM rota_execucao WHERE id = ?", {execucao}).value(0)),
        seed.helper(), pedidos);
    page.resize(480, 420);
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&page] { return page.abas() != nullptr; }, 60000));
    QApplication::processEvents();
    auto *dashboard = qobject_cast<QAbstractScrollArea *>(page.abas()->currentWidget());
    ASSERT_NE(dashboard, nullptr);
    rodaSobreAbas(page, *page.abas()->tabBar(), *dashboard);
}

// A card's menu opened by the right edge of a window narrower than the screen opens towards the
// inside: past the edge it would hang outside the window.
TEST(DesktopRulesTest, AMenuOpensInsideItsWindow) {
    const QRect tela = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget janela;
    janela.setGeometry(tela.left() + 40, tela.top() + 40, tela.width() / 2, tela.height() / 2);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    const QRect dentro = janela.geometry();
    QMenu menu(&janela);
    for (const char *acao : {"Editar", "Duplicar", "Enviar por Email"})
        menu.addAction(QString::fromUtf8(acao));
    const struct {
        const char *name;
        QPoint ponto; // in the window
    } cases[] = {{"right edge", {dentro.width() - 4, 10}},
                 {"bottom right corner", {dentro.width() - 4, dentro.height() - 4}},
                 {"middle", {dentro.width() / 4, dentro.height() / 4}}};
    for (const auto &c : cases) {
        const QPoint global = janela.mapToGlobal(c.ponto);
        menu.popup(global);
        ASSERT_TRUE(menu.isVisible()) << c.name;
        EXPECT_TRUE(dentro.contains(menu.geometry())) << c.name;
        EXPECT_TRUE(tela.contains(menu.geometry())) << c.name;
        if (QString::fromLatin1(c.name) == QLatin1String("middle")) {
            EXPECT_EQ(menu.pos(), global) << "a menu that fits opens where it was asked";
        }
        menu.hide();
    }
}

} // namespace
