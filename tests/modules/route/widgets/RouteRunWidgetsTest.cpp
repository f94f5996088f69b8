/*
 * Checks the widgets and dialogs of a route run by building them directly and reading back their
 * texts, colours, cards and buttons. The early tests compare single widgets and dialogs against
 * exact expected values, with two helpers that flatten a widget tree into string lists. A later
 * test drives the blocking yes/no questions by queuing a click or a close before the call that
 * opens them. The last one renders the pills and dialogs in light and dark, then checks pixels and
 * the order of the shown texts.
 */
#include "modules/route/widgets/ExecuteRouteDialogsUi.h"
#include "modules/route/widgets/InfoRowWidget.h"
#include "modules/route/widgets/ResumoCard.h"
#include "modules/route/widgets/RouteDialog.h"
#include "modules/route/widgets/StatusChipWidget.h"
#include "widgets/PaintedIcons.h"

#include "support/Screenshots.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// The search is recursive and keeps only non-empty labels, so a label left blank never shows up in
// an expected list. Button captions are absent too, because QPushButton is not a QLabel.
QStringList textos(const QWidget &widget) {
    QStringList lista;
    for (const QLabel *label : widget.findChildren<QLabel *>())
        if (!label->text().isEmpty())
            lista << label->text();
    return lista;
}

// Each card is flattened to "title=value", for example "Visitados=3", so one list comparison
// covers which cards exist, their order and their numbers.
QStringList cards(const QWidget &widget) {
    QStringList lista;
    for (const ResumoCard *card : widget.findChildren<ResumoCard *>())
        lista << card->titulo() + "=" + card->valor();
    return lista;
}

class RouteRunWidgetsTest : public testing::Test {
protected:
    // Runs before each test so that sizes and painting don't depend on the desktop's native style.
    // QApplication takes ownership of the style object.
    void SetUp() override { QApplication::setStyle(QStyleFactory::create("Fusion")); }
};

TEST_F(RouteRunWidgetsTest, PillShowsEachOutcomeInItsTones) {
    struct Caso {
        std::optional<StatusVisita> status;
        QString rotulo;
        QColor fundo, borda, texto;
    };
    const QList<Caso> casos = {
        {std::nullopt, "Pendente", QColor(0xF2, 0xF8, 0xF9), QColor(0xD5, 0xE0, 0xE2),
         QColor(0x5A, 0x65, 0x68)},
        {StatusVisita::visitado, "Visitado", QColor::fromRgbF(0, 107 / 255.0, 118 / 255.0, 0.12),
         QColor::fromRgbF(0, 107 / 255.0, 118 / 255.0, 0.28), QColor(0x00, 0x5A, 0x63)},
        {StatusVisita::comPedido, "Com Pedido", QColor(0xE8, 0xF5, 0xE9), QColor(0xC8, 0xE6, 0xC9),
         QColor(0x1B, 0x5E, 0x20)},
        {StatusVisita::semPedido, "Sem Pedido", QColor(0xFF, 0xF3, 0xE0), QColor(0xFF, 0xE0, 0xB2),
         QColor(0xE6, 0x51, 0x00)},
    };
    for (const Caso &caso : casos) {
        // Every status gets the same reason, so the tooltip check below also proves that the other
        // three states drop it.
        StatusChipWidget chip(caso.status, QStringLiteral("Fechado"));
        const StatusChipWidget::Aparencia &a = chip.aparenciaAtual();
        EXPECT_EQ(chip.texto(), caso.rotulo);
        // rgba() compares 8-bit channels including alpha. That matters for the translucent
        // "Visitado" tones, since fromRgbF stores components more finely than the chip's own
        // colour may have been built.
        EXPECT_EQ(a.fundo.rgba(), caso.fundo.rgba()) << caso.rotulo.toStdString();
        EXPECT_EQ(a.borda.rgba(), caso.borda.rgba()) << caso.rotulo.toStdString();
        EXPECT_EQ(a.texto, caso.texto) << caso.rotulo.toStdString();
        // An empty optional compares unequal to any status, so the pending pill is expected to
        // have no tooltip either.
        EXPECT_EQ(chip.toolTip().isEmpty(), caso.status != StatusVisita::semPedido)
            << "only a visit without an order shows its reason";
    }
    EXPECT_EQ(StatusChipWidget(StatusVisita::semPedido, QStringLiteral("Fechado")).toolTip(), "Fechado");
    EXPECT_TRUE(StatusChipWidget(StatusVisita::semPedido).toolTip().isEmpty());
    EXPECT_TRUE(StatusChipWidget(StatusVisita::semPedido, QString()).toolTip().isEmpty());
    // Qt tooltips detect rich text by themselves, so an unescaped reason would be rendered as bold
    // instead of showing its tags.
    const QString marcado = StatusChipWidget(StatusVisita::semPedido, QStringLiteral("<b>x</b>")).toolTip();
    EXPECT_TRUE(marcado.contains("&lt;b&gt;")) << "a reason that looks like markup shows as typed";
}

TEST_F(RouteRunWidgetsTest, LabelledLineKeepsIconAndLabelWithAnEmptyValue) {
    InfoRowWidget vazio(&PaintedIcons::routeBusiness, "IE", "");
    EXPECT_EQ(vazio.rotulo(), "IE");
    EXPECT_EQ(vazio.valor(), "");
    EXPECT_FALSE(vazio.icone()->pixmap().isNull());
    vazio.resize(300, 40);
    // A positive height means the row keeps its space even though there is no value to lay out.
    EXPECT_GT(vazio.findChild<LabelValueText *>()->heightForWidth(300), 0);

    // Forty unbroken characters followed by the hours are too wide for 120 pixels but have room at
    // 1200, so the narrow height must be the larger one.
    InfoRowWidget longo(&PaintedIcons::routeBusiness, "Horário preferencial",
                        QString(40, QChar('x')) + " 08:00-18:00");
    auto *texto = longo.findChild<LabelValueText *>();
    EXPECT_GT(texto->heightForWidth(120), texto->heightForWidth(1200)) << "a long value wraps";
}

TEST_F(RouteRunWidgetsTest, ResetQuestionNamesTheOrdersOnlyWhenThereAreSome) {
    // With a null parent nothing else deletes the dialog, so the test holds it in a unique_ptr.
    std::unique_ptr<RouteDialog> comPedidos(ExecuteRouteDialogsUi::resetDialog(3, nullptr));
    EXPECT_EQ(comPedidos->titulo(), "Rota já executada");
    EXPECT_EQ(
        textos(*comPedidos),
        (QStringList{"Rota já executada", "Esta rota já foi executada hoje.",
                     "Esta rota possui 3 pedido(s) vinculado(s).",
                     "Deseja mesmo resetar a rota mantendo os pedidos feitos?",
                     "Os pedidos serão preservados, mas o histórico de atendimentos será resetado e você "
                     "poderá iniciar uma nova execução."}));
    // Buttons are found by object name, not caption. The names must stay stable, as findChild
    // returns null for an unknown one and the call through it would crash.
    EXPECT_EQ(comPedidos->findChild<QPushButton *>("cancelButton")->text(), "Cancelar");
    EXPECT_EQ(comPedidos->findChild<QPushButton *>("confirmButton")->text(), "Sim, Resetar");

    std::unique_ptr<RouteDialog> semPedidos(ExecuteRouteDialogsUi::resetDialog(0, nullptr));
    // Comparing the whole list also proves absence: with zero orders both the count line and the
    // note about preserved orders are gone, and the question is shorter.
    EXPECT_EQ(textos(*semPedidos), (QStringList{"Rota já executada", "Esta rota já foi executada hoje.",
                                                "Deseja mesmo resetar a rota?"}));
}

TEST_F(RouteRunWidgetsTest, FinishDialogShowsPendingOnlyAboveZeroWhileTheSummaryAlwaysDoes) {
    // The numbers add up: 3 visited and 2 pending make 5 clients, and 2 with plus 1 without an
    // order make the 3 visits.
    const ResumoExecucao comPendentes{
        .clientes = 5, .visitados = 3, .comPedido = 2, .semPedido = 1, .pendentes = 2};
    std::unique_ptr<RouteDialog> encerrar(ExecuteRouteDialogsUi::encerrarDialog(comPendentes, nullptr));
    EXPECT_EQ(encerrar->titulo(), "Encerrar Rota");
    EXPECT_TRUE(textos(*encerrar).contains("Deseja encerrar a execução desta rota?"));
    // The exact list shows that only these three totals are cards; the with-order and
    // without-order counts are looked for as plain labels instead.
    EXPECT_EQ(cards(*encerrar), (QStringList{"Total de clientes=5", "Visitados=3", "Pendentes=2"}));
    EXPECT_TRUE(textos(*encerrar).contains("Com pedido"));
    EXPECT_TRUE(textos(*encerrar).contains("Sem pedido"));
    EXPECT_EQ(encerrar->findChild<QPushButton *>("confirmButton")->text(), "Encerrar Rota");
    EXPECT_EQ(encerrar->findChild<QPushButton *>("cancelButton")->text(), "Cancelar");

    // The fields not named here keep their defaults, and the summary below shows the pending count
    // as 0.
    const ResumoExecucao todos{.clientes = 2, .visitados = 2, .comPedido = 2};
    std::unique_ptr<RouteDialog> semPendentes(ExecuteRouteDialogsUi::encerrarDialog(todos, nullptr));
    EXPECT_EQ(cards(*semPendentes), (QStringList{"Total de clientes=2", "Visitados=2"}));

    std::unique_ptr<RouteDialog> resumo(ExecuteRouteDialogsUi::resumoDialog(todos, nullptr));
    EXPECT_EQ(resumo->titulo(), "Resumo da Rota");
    EXPECT_EQ(cards(*resumo), (QStringList{"Total de clientes=2", "Visitados=2", "Pendentes=0"}));
    EXPECT_EQ(resumo->findChild<QPushButton *>("okButton")->text(), "OK");

    std::unique_ptr<RouteDialog> oferta(ExecuteRouteDialogsUi::finalizarDialog(nullptr));
    EXPECT_EQ(oferta->titulo(), "Todos os clientes foram atendidos");
    EXPECT_TRUE(textos(*oferta).contains("Não há mais clientes pendentes. Deseja finalizar a rota?"));
    EXPECT_EQ(oferta->findChild<QPushButton *>("cancelButton")->text(), "Continuar");
    EXPECT_EQ(oferta->findChild<QPushButton *>("confirmButton")->text(), "Finalizar Rota");
}

TEST_F(RouteRunWidgetsTest, DialogsAnswerThroughTheirButtons) {
    QWidget tela;
    ExecuteRouteDialogsUi dialogs(&tela);
    for (const bool confirmar : {true, false}) {
        // The question blocks in its own event loop, so the answer has to be queued first; the
        // timer fires once that loop runs and the dialog is the active modal widget.
        QTimer::singleShot(0, [confirmar] {
            auto *dialog = qobject_cast<RouteDialog *>(QApplication::activeModalWidget());
            // Inside the lambda a failed ASSERT returns from the lambda only; the test itself goes
            // on.
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QPushButton *>(confirmar ? "confirmButton" : "cancelButton")->click();
        });
        EXPECT_EQ(dialogs.confirmarReset(2), confirmar);
    }
    // Closes the dialog without touching either button, the path a user takes with the window's
    // own close control.
    QTimer::singleShot(0, [] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->close();
    });
    EXPECT_FALSE(dialogs.confirmarEncerrar({.clientes = 1, .pendentes = 1})) << "closing answers no";
}

TEST_F(RouteRunWidgetsTest, RendersInLightAndDark) {
    QWidget pills;
    // The layout is installed on the stack widget, which becomes parent of everything added and
    // deletes it at the end of the test.
    auto *linha = new QHBoxLayout(&pills);
    linha->addWidget(new StatusChipWidget(std::nullopt));
    linha->addWidget(new StatusChipWidget(StatusVisita::visitado));
    linha->addWidget(new StatusChipWidget(StatusVisita::comPedido));
    linha->addWidget(new StatusChipWidget(StatusVisita::semPedido, QStringLiteral("Fechado")));
    linha->addWidget(new InfoRowWidget(&PaintedIcons::routeBusiness, "CNPJ", "12.345.678/0001-90"), 1);
    pills.resize(720, 60);
    pills.show();
    // Each state in its own colours: the text of "Com Pedido" green, of "Sem Pedido" orange.
    const QList<StatusChipWidget *> chips = pills.findChildren<StatusChipWidget *>();
    // Guards the fixed indexes below: the chips come back in the order they were added, so 2 is
    // "Com Pedido" and 3 is "Sem Pedido".
    ASSERT_EQ(chips.size(), 4);
    for (const auto &shot : Screenshots::renderLightAndDark(pills, "route-pills")) {
        for (int i = 0; i < 4; ++i) {
            // Comparing with i == 2 tests both ways: green must appear in that chip and in none of
            // the others. The orange check does the same for index 3.
            EXPECT_EQ(Screenshots::anyPixel(shot, pills, *chips[i], Screenshots::isGreen), i == 2)
                << i << " " << shot.dark;
            EXPECT_EQ(Screenshots::anyPixel(shot, pills, *chips[i], Screenshots::isOrange), i == 3)
                << i << " " << shot.dark;
        }
    }
    QStringList rotulos;
    for (const StatusChipWidget *chip : chips)
        rotulos << chip->texto();
    EXPECT_EQ(rotulos, (QStringList{"Pendente", "Visitado", "Com Pedido", "Sem Pedido"}));

    const ResumoExecucao resumo{
        .clientes = 6, .visitados = 4, .comPedido = 3, .semPedido = 1, .pendentes = 2};
    std::unique_ptr<RouteDialog> reset(ExecuteRouteDialogsUi::resetDialog(3, nullptr));
    std::unique_ptr<RouteDialog> encerrar(ExecuteRouteDialogsUi::encerrarDialog(resumo, nullptr));
    std::unique_ptr<RouteDialog> sumario(ExecuteRouteDialogsUi::resumoDialog(resumo, nullptr));
    const QList<std::pair<RouteDialog *, QString>> dialogos = {{reset.get(), "route-reset-dialog"},
                                                               {encerrar.get(), "route-finish-dialog"},
                                                               {sumario.get(), "route-summary-dialog"}};
    // Each label is directly followed by its number, so a count shown beside the wrong label fails
    // the comparison.
    const std::vector<std::string> contagens = {"Total de clientes", "6", "Visitados", "4", "Com pedido", "3",
                                                "Sem pedido",        "1", "Pendentes", "2"};
    for (const auto &[dialog, nome] : dialogos) {
        dialog->show();
        dialog->adjustSize();
        Screenshots::renderLightAndDark(*dialog, nome);
    }
    // Unlike the label helper above, this list includes the button captions, after the body text.
    EXPECT_THAT(Screenshots::shownTexts(*reset),
                testing::ElementsAre("Rota já executada", "Esta rota já foi executada hoje.",
                                     "Esta rota possui 3 pedido(s) vinculado(s).",
                                     "Deseja mesmo resetar a rota mantendo os pedidos feitos?",
                                     testing::StartsWith("Os pedidos serão preservados"), "Cancelar",
                                     "Sim, Resetar"));
    // Both summaries: a heading, the counts in order, the answers.
    const auto mostraContagens = [&contagens](QWidget &dialog, std::vector<std::string> inicio,
                                              std::vector<std::string> fim) {
        // The expected list is heading, counts, then answers: 2 + 10 + 2 = 14 strings for the
        // finish dialog and 1 + 10 + 1 = 12 for the summary.
        std::vector<std::string> esperado = std::move(inicio);
        esperado.insert(esperado.end(), contagens.begin(), contagens.end());
        esperado.insert(esperado.end(), fim.begin(), fim.end());
        EXPECT_EQ(Screenshots::shownTexts(dialog), esperado);
    };
    mostraContagens(*encerrar, {"Encerrar Rota", "Deseja encerrar a execução desta rota?"},
                    {"Cancelar", "Encerrar Rota"});
    mostraContagens(*sumario, {"Resumo da Rota"}, {"OK"});
}

} // namespace
