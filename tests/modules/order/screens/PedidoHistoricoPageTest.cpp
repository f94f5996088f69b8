/*
 * Checks an order's change-history page against rows written to a seeded database. The fixture
 * stores one finished order. A test then adds history rows, opens the page and releases the held
 * executor, and only after that looks for loaded entries by widget object name. Until the release
 * the page is still loading, so the order of these steps matters. The colour test needs no page
 * and calls the static lookups directly, while the last test reaches the page through the order
 * form and a navigator instead of the fixture's own page.
 */
#include "modules/order/screens/PedidoHistoricoPage.h"
#include "app/Navigator.h"
#include "modules/order/screens/OrderFormPage.h"
#include "platform/InMemoryPreferenceStore.h"
#include "providers/AppStateProvider.h"
#include "support/ManualExecutor.h"
#include "support/Screenshots.h"
#include "support/order/OrderSeed.h"
#include "widgets/Animations.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

class PedidoHistoricoPageTest : public testing::Test {
protected:
    void SetUp() override {
        seed.prepararPedidos();
        // The returned id is kept because both the history rows and the page under test are tied
        // to this order.
        pedido = seed.row("pedidos", {{"id_vendedor", seed.vendedor},
                                      {"id_loja", seed.loja},
                                      {"id_cliente", seed.cliente1},
                                      {"data_pedido", "2025-03-05T09:00:00.000"},
                                      {"status", "finalizado"}});
    }
    // Adds one history row for the fixture's order. The map is taken by value, so the id and the
    // default origin can be filled in without touching the caller's data. A test that needs
    // another origin passes its own "origem".
    void historico(QVariantMap valores) {
        valores.insert("id_pedido", pedido);
        if (!valores.contains("origem"))
            valores.insert("origem", "app");
        seed.row("historico_pedidos", valores);
    }
    // Builds and shows the page with the manual executor, so the load stays pending until the test
    // calls liberarTodas(). Rows are seeded before this call, and entries are looked up after the
    // release.
    PedidoHistoricoPage &abrir() {
        page = std::make_unique<PedidoHistoricoPage>(OrderSeed::helper(), pedido, executor.executor());
        page->resize(480, 760);
        page->show();
        return *page;
    }
    // The index is the position on screen, 0 being the newest entry, not the order of insertion.
    // Gives null when there is no such entry.
    QWidget *entrada(int i) const {
        return page->findChild<QWidget *>(QStringLiteral("historico_%1").arg(i));
    }
    static QString texto(QWidget *w, const char *nome) {
        auto *label = w->findChild<QLabel *>(QString::fromLatin1(nome));
        return label ? label->text() : QStringLiteral("<none>");
    }
    // False both for a widget that doesn't exist and for one that is hidden. Visibility is
    // measured relative to the page, so a collapsed parent inside it counts as hidden.
    bool visivel(const char *nome) const {
        auto *w = page->findChild<QWidget *>(QString::fromLatin1(nome));
        return w && w->isVisibleTo(page.get());
    }
    // Clicks the entry's header, which is what opens its details. A real mouse event is sent, so
    // the header's own event handling is exercised.
    static void tocar(QWidget *w) { QTest::mouseClick(w->findChild<QWidget *>("cabecalho"), Qt::LeftButton); }

    OrderSeed seed;
    qint64 pedido = 0;
    ManualExecutor executor;
    // Declared last so that it is destroyed first, while the executor and the seeded data it was
    // built with still exist.
    std::unique_ptr<PedidoHistoricoPage> page;
};

TEST_F(PedidoHistoricoPageTest, NoRowsShowTheEmptyNotice) {
    PedidoHistoricoPage &p = abrir();
    EXPECT_FALSE(visivel("lblVazio")) << "a spinner first";
    executor.liberarTodas();
    EXPECT_TRUE(visivel("lblVazio"));
    EXPECT_EQ(p.findChild<QLabel *>("lblVazio")->text(), "Nenhuma alteração registrada");
    Screenshots::renderLightAndDark(p, QStringLiteral("order-history-empty"));
    // ElementsAre demands exactly these texts in this order, so any extra text left on the page
    // would fail here.
    EXPECT_THAT(Screenshots::shownTexts(p),
                testing::ElementsAre("Histórico de Alterações", "Nenhuma alteração registrada"));
}

// Four rows cover the sort order, an unknown kind, both origins and optional fields. Dates of 5,
// 4, 4 and 1 March give entries 0 to 3, and the two equal times put "reaberto", inserted third,
// ahead of "alterado", inserted second.
TEST_F(PedidoHistoricoPageTest, EntriesNewestFirstWithTheirMarksChipsAndValues) {
    // The markup inside the JSON must reach the screen literally, as must the one in the
    // description.
    const QString json = QStringLiteral(R"({"status":"erro_sync","erro":"<b>timeout</b>","stack_trace":""})");
    historico({{"data_alteracao", "2025-03-05T14:30:12.000"},
               {"tipo_alteracao", "erro_sincronizacao"},
               {"descricao", "Erro na sincronização: <b>timeout</b>"},
               {"campo_alterado", "status"},
               {"valor_anterior", "finalizado"},
               {"valor_novo", json},
               {"usuario_hadrel", ""}});
    historico({{"data_alteracao", "2025-03-04T08:00:00.000"},
               {"tipo_alteracao", "alterado"},
               {"origem", "hadrel"},
               {"usuario_hadrel", "MARIA"}});
    historico({{"data_alteracao", "2025-03-04T08:00:00.000"}, {"tipo_alteracao", "reaberto"}});
    historico({{"data_alteracao", "2025-03-01T10:00:00.000"}, {"tipo_alteracao", "criado"}});
    abrir();
    executor.liberarTodas();

    QWidget *erro = entrada(0);
    ASSERT_NE(erro, nullptr);
    EXPECT_EQ(texto(erro, "lblTitulo"), "Erro na sincronização: <b>timeout</b>");
    // text() returns the raw string whatever the format, so the check above can't tell whether the
    // tags would be rendered. Only PlainText guarantees that they are shown as typed.
    EXPECT_EQ(erro->findChild<QLabel *>("lblTitulo")->textFormat(), Qt::PlainText);
    EXPECT_EQ(erro->findChild<QLabel *>("iconeTipo")->property("cor").value<QColor>(),
              QColor(0xD3, 0x2F, 0x2F));
    EXPECT_EQ(texto(erro, "lblData"), "05/03/2025 14:30:12");
    EXPECT_EQ(texto(erro, "lblOrigem"), "APP");
    EXPECT_EQ(erro->findChild<QLabel *>("lblOrigem")->property("cor").value<QColor>(),
              QColor(0x15, 0x65, 0xC0));
    EXPECT_EQ(erro->findChild<QLabel *>("lblUsuario"), nullptr) << "an empty user shows no \"Por: \"";
    // Details start collapsed. The panel exists already and is merely hidden, so it can be found
    // before the tap.
    EXPECT_FALSE(erro->findChild<QWidget *>("detalhes")->isVisibleTo(erro));
    tocar(erro);
    EXPECT_TRUE(erro->findChild<QWidget *>("detalhes")->isVisibleTo(erro));
    EXPECT_EQ(texto(erro, "lblCampo"), "Campo: status");
    EXPECT_EQ(texto(erro->findChild<QWidget *>("valorAnterior"), "lblValor"), "finalizado");
    EXPECT_EQ(texto(erro->findChild<QWidget *>("valorNovo"), "lblValor"), json);
    EXPECT_EQ(erro->findChild<QWidget *>("valorNovo")->findChild<QLabel *>("lblValor")->textFormat(),
              Qt::PlainText);

    // Same time: the order the database gives (the later row first).
    QWidget *desconhecido = entrada(1);
    EXPECT_EQ(texto(desconhecido, "lblTitulo"), "reaberto");
    EXPECT_EQ(desconhecido->findChild<QLabel *>("iconeTipo")->property("cor").value<QColor>(),
              QColor(0x15, 0x65, 0xC0));
    tocar(desconhecido);
    // This row has no field name or values, so its panel opens without a single label, captions
    // included.
    EXPECT_EQ(desconhecido->findChild<QWidget *>("detalhes")->findChildren<QLabel *>().size(), 0)
        << "nothing to show when expanded";
    QWidget *hadrel = entrada(2);
    EXPECT_EQ(texto(hadrel, "lblTitulo"), "alterado");
    EXPECT_EQ(texto(hadrel, "lblOrigem"), "HADREL");
    EXPECT_EQ(hadrel->findChild<QLabel *>("lblOrigem")->property("cor").value<QColor>(),
              QColor(0x8E, 0x24, 0xAA));
    EXPECT_EQ(texto(hadrel, "lblUsuario"), "Por: MARIA");
    EXPECT_EQ(texto(entrada(3), "lblTitulo"), "criado");
    // In the picture: the error's mark in red, and only the error's details opened.
    for (const auto &r : Screenshots::renderLightAndDark(*page, QStringLiteral("order-history-expanded"))) {
        EXPECT_TRUE(
            Screenshots::anyPixel(r, *page, *erro->findChild<QLabel *>("iconeTipo"), Screenshots::isRed))
            << r.dark;
        EXPECT_FALSE(Screenshots::anyPixel(r, *page, *entrada(3)->findChild<QLabel *>("iconeTipo"),
                                           Screenshots::isRed))
            << r.dark;
    }
    const auto textos = Screenshots::shownTexts(*page);
    EXPECT_THAT(textos, testing::IsSupersetOf(std::vector<std::string>{
                            "Campo: status", "Valor Anterior", "finalizado", "Valor Novo", json.toStdString(),
                            "Por: MARIA", "HADREL"}));
    // Entry 1 was opened too, but it has no values, so the caption comes from entry 0 alone.
    EXPECT_EQ(std::count(textos.begin(), textos.end(), "Valor Novo"), 1);
}

// Kinds are matched exactly: "criado" is green, while "Criado" and the empty string fall through
// to the blue default.
TEST_F(PedidoHistoricoPageTest, ColoursOfEveryKind) {
    const QColor verde(0x2E, 0x7D, 0x32), laranja(0xEF, 0x6C, 0x00), vermelho(0xD3, 0x2F, 0x2F),
        azul(0x15, 0x65, 0xC0);
    const std::pair<const char *, QColor> casos[] = {
        {"criado", verde},          {"alterado", laranja},
        {"item_adicionado", verde}, {"item_removido", vermelho},
        {"item_alterado", laranja}, {"cancelado", vermelho},
        {"excluido", vermelho},     {"erro_sincronizacao", vermelho},
        {"Criado", azul},           {"", azul}};
    for (const auto &[tipo, cor] : casos)
        EXPECT_EQ(PedidoHistoricoPage::aparenciaTipo(QString::fromLatin1(tipo)).cor, cor) << tipo;
    // The stored origin "hadrel" gets purple in the test above. Its upper-case form, which is what
    // the label displays, is not recognised and gets blue, so the colour has to be looked up from
    // the stored value.
    EXPECT_EQ(PedidoHistoricoPage::corOrigem("HADREL"), azul) << "compared exactly";
}

TEST_F(PedidoHistoricoPageTest, AFailedReadKeepsTheRowsShown) {
    historico({{"data_alteracao", "2025-03-05T14:30:12.000"}, {"tipo_alteracao", "criado"}});
    PedidoHistoricoPage &p = abrir();
    executor.liberarTodas();
    ASSERT_EQ(p.historico().size(), 1);
    // Renaming the table makes the next read fail at the database, after a first load that
    // succeeded.
    seed.db().execute(QStringLiteral("ALTER TABLE historico_pedidos RENAME TO historico_fora"));
    p.findChild<QToolButton *>("btnRecarregar")->click();
    // The reload is held by the executor, so the loading state can be seen before the failure
    // arrives. Afterwards loading must end even though the read failed, with the earlier row still
    // in place.
    EXPECT_TRUE(p.carregando());
    executor.liberarTodas();
    EXPECT_FALSE(p.carregando());
    EXPECT_EQ(p.historico().size(), 1);
    EXPECT_NE(entrada(0), nullptr);
    // Gives the table its name back, so the database leaves the test with the schema it had.
    seed.db().execute(QStringLiteral("ALTER TABLE historico_fora RENAME TO historico_pedidos"));
}

// Follows the user's route: form, history button, history page, and back to the same form. The
// fixture's page and executor are not used here.
TEST_F(PedidoHistoricoPageTest, TheOrderFormOpensItForAStoredOrder) {
    Animations::setEnabled(false);
    historico({{"data_alteracao", "2025-03-05T14:30:12.000"}, {"tipo_alteracao", "criado"}});
    // The preferences, clock and app state are declared before the stack, so they outlive it and
    // the pages it holds.
    InMemoryPreferenceStore preferences;
    ManualClock clock{QDateTime(QDate(2025, 3, 5), QTime(14, 30, 12))};
    AppStateProvider appState{preferences, OrderSeed::helper(), clock};
    appState.setLoja(OrderSeed::helper().getLoja(seed.loja));
    QStackedWidget stack;
    Navigator navigator{&stack, nullptr};
    stack.resize(760, 1000);
    stack.show();
    // A plain page goes underneath, so the form is not the bottom of the navigation stack.
    navigator.push(new QWidget);
    OrderFormController::Argumentos args;
    args.pedido = OrderSeed::helper().getPedido(pedido);
    auto *form = new OrderFormPage(std::move(args), {appState, OrderSeed::helper(), clock, &navigator});
    navigator.push(form);
    QApplication::processEvents();
    form->findChild<QToolButton *>("actHistoricoAlteracoes")->click();
    auto *historicoPage = qobject_cast<PedidoHistoricoPage *>(navigator.currentPage());
    // The cast gives null if the click opened some other page or none, and the assertion stops the
    // test before the pointer is used.
    ASSERT_NE(historicoPage, nullptr);
    // No manual executor controls this load, so the check keeps processing events until the row
    // arrives, for at most 60 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(historicoPage->historico().size(), 1, 60000);
    emit historicoPage->backRequested();
    EXPECT_EQ(navigator.currentPage(), form);
}

} // namespace
