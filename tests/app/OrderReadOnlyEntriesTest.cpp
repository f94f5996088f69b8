// An order the ERP closed or cancelled opens for reading only from every place that opens it, with
// or without the ERP's number: the order list (its menu's "Consultar", a tap on its card) and a
// route visit ("Consultar Pedido"), each opening the real order form on the navigator. The form
// takes no edit and refuses a save: the row stays as the ERP left it.

#include "app/Navigator.h"
#include "app/NavigatorOrderFormLauncher.h"
#include "database/Database.h"
#include "modules/order/screens/OrderFormPage.h"
#include "modules/order/screens/OrderListPage.h"
#include "modules/order/widgets/PedidoCardDelegate.h"
#include "modules/order/widgets/PedidoListaModel.h"
#include "modules/route/controllers/ExecuteRouteController.h"
#include "modules/route/screens/ExecuteRoutePage.h"
#include "modules/route/widgets/BotoesAcaoWidget.h"
#include "platform/InMemoryPreferenceStore.h"
#include "platform/RecordingUrlOpener.h"
#include "providers/AppStateProvider.h"
#include "support/QtTestPrinters.h"
#include "support/order/OrderSeed.h"
#include "support/route/ScriptedExecuteRouteDialogs.h"
#include "widgets/Animations.h"
#include "widgets/MessageBar.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

// What the ERP did to the order, without ever giving it a number, and how the form says so.
struct Encerrado {
    const char *nome;
    const char *status;
    const char *banner;
    const char *recusa; // the save's refusal
};

const Encerrado kEncerrados[] = {
    {"closed by the ERP", "fechado",
     "Este pedido foi fechado no Hadrel e esta disponivel apenas para consulta.",
     "Pedido fechado no Hadrel. Apenas consulta."},
    {"cancelled by the ERP", "cancelado", "Este pedido foi cancelado no Hadrel e nao pode ser editado.",
     "Pedido cancelado no Hadrel. Apenas consulta."},
};

class OrderReadOnlyEntriesTest : public testing::Test {
protected:
    void SetUp() override {
        Animations::setEnabled(false);
        MessageBar::clearHistory();
        seed.prepararPedidos();
        appState.setUsuarioLogado(OrderSeed::helper().getUsuarioByUsuario("ana"), false);
        appState.setLoja(OrderSeed::helper().getLoja(seed.loja));
        appState.setVendedor(OrderSeed::helper().getVendedor(seed.vendedor));
        stack.resize(900, 1000);
        stack.show();
        navigator.push(new QWidget);
    }
    void TearDown() override {
        while (navigator.canPop())
            navigator.pop();
        // A route run saves itself as it goes: let the page go and wait for its writes, so none
        // is still writing when the next test empties the database.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (int i = 0; i < 4; ++i) {
            QThreadPool::globalInstance()->waitForDone();
            ExecuteRouteController::aguardarGravacoes();
            QCoreApplication::processEvents();
        }
    }

    // A sale of client 2 that the seller could otherwise save as it stands (client of the store,
    // its authorised payment form and condition, one item), as a run stored it once the ERP
    // closed or cancelled it: synchronised, and no ERP number.
    qint64 pedidoEncerrado(const char *status, std::optional<qint64> idRota = std::nullopt) {
        const qint64 id = seed.row("pedidos", {{"codigo", QStringLiteral("ENC-%1").arg(status)},
                                               {"id_vendedor", seed.vendedor},
                                               {"id_loja", seed.loja},
                                               {"cod_filial", 2},
                                               {"id_cliente", seed.cliente2},
                                               {"id_tabela_preco", seed.tabela10},
                                               {"id_forma", seed.formaBoleto},
                                               {"id_condicao", seed.condicao3060},
                                               {"id_rota", idRota ? QVariant(*idRota) : QVariant()},
                                               {"data_pedido", "2024-06-10T09:15:00.000"},
                                               {"valor_total", 32.69},
                                               {"subtotal", 32.69},
                                               {"observacoes", "Como o ERP deixou"},
                                               {"status", status},
                                               {"sincronizado", 1},
                                               {"ultima_sincronizacao", "2024-06-10T10:00:00.000"}});
        OrderSeed::helper().insertPedidoItem({.idPedido = id,
                                              .idProduto = seed.produtoUnidade,
                                              .quantidade = 1,
                                              .precoUnitario = 32.69,
                                              .valorTotal = 32.69});
        return id;
    }
    // The order's row and items as stored, to compare before and after.
    QString linhas(qint64 id) {
        QString texto;
        for (const QString &sql :
             {QStringLiteral("SELECT * FROM pedidos WHERE id = ?"),
              QStringLiteral("SELECT * FROM pedidos_itens WHERE id_pedido = ? ORDER BY id")})
            for (const DbRow &row : seed.db().query(sql, {id})) {
                for (auto it = row.constBegin(); it != row.constEnd(); ++it)
                    texto += it.key() + QLatin1Char('=') + it.value().toString() + QLatin1Char('|');
                texto += QLatin1Char('\n');
            }
        return texto;
    }
    OrderFormPage *formularioAberto() {
        const bool aberto = QTest::qWaitFor(
            [&] {
                auto *form = qobject_cast<OrderFormPage *>(navigator.currentPage());
                return form && !form->controller().carregando();
            },
            60000);
        EXPECT_TRUE(aberto) << "the order form did not open";
        return aberto ? qobject_cast<OrderFormPage *>(navigator.currentPage()) : nullptr;
    }
    // The form shows the order for reading only, takes no edit, and refuses its save: the row
    // stays as it was.
    void confereSomenteConsulta(OrderFormPage &form, qint64 id, const Encerrado &caso) {
        const QString antes = linhas(id);
        ASSERT_TRUE(form.controller().argumentos().pedido);
        EXPECT_EQ(form.controller().argumentos().pedido->id, id);
        EXPECT_EQ(form.findChild<QLabel *>("tituloPedido")->text(), "Visualizar Pedido");
        EXPECT_TRUE(form.findChild<QWidget *>("bannerSomenteLeitura")->isVisibleTo(&form));
        EXPECT_EQ(form.findChild<QLabel *>("bannerTexto")->text(), QString::fromUtf8(caso.banner));
        auto *salvar = form.findChild<QPushButton *>("btnSalvarPedido");
        EXPECT_FALSE(salvar->isEnabled());

        // What a seller would try: change the notes and a value, then save.
        auto *notas = form.findChild<QPlainTextEdit *>("txtObservacoes");
        notas->setFocus();
        QTest::keyClicks(notas, " e o vendedor mudou");
        for (QLineEdit *valor : form.findChild<QWidget *>("pedidoValores")->findChildren<QLineEdit *>()) {
            valor->setFocus();
            QTest::keyClicks(valor, "5");
        }
        EXPECT_EQ(notas->toPlainText(), "Como o ERP deixou") << "the notes took an edit";
        EXPECT_FALSE(form.controller().temAlteracoesNaoSalvas());
        QTest::mouseClick(salvar, Qt::LeftButton);
        QApplication::processEvents();
        // The form's own save, as the leave question or a finalisation would call it.
        MessageBar::clearHistory();
        form.salvar();
        QApplication::processEvents();
        const auto mensagens = MessageBar::history();
        ASSERT_FALSE(mensagens.isEmpty()) << "the refusal says nothing";
        EXPECT_EQ(mensagens.last().text, QString::fromUtf8(caso.recusa));
        EXPECT_EQ(linhas(id), antes) << "the save wrote the order";
        EXPECT_EQ(navigator.currentPage(), &form) << "the form closed as saved";
    }

    OrderSeed seed;
    InMemoryPreferenceStore preferences;
    ManualClock clock{QDateTime(QDate(2024, 6, 10), QTime(18, 30))};
    AppStateProvider appState{preferences, OrderSeed::helper(), clock};
    QStackedWidget stack;
    Navigator navigator{&stack, nullptr};
    NavigatorOrderFormLauncher launcher{navigator, appState, OrderSeed::helper(), clock};
};

// The order list: its card's menu says "Consultar" with the order as the ERP left it, and both
// the menu and a tap on the card open it read-only.
TEST_F(OrderReadOnlyEntriesTest, TheOrderListOpensAnOrderTheErpClosedOrCancelledForReadingOnly) {
    for (const Encerrado &caso : kEncerrados) {
        SCOPED_TRACE(caso.nome);
        const qint64 id = pedidoEncerrado(caso.status);
        auto *lista = new OrderListPage({appState, OrderSeed::helper(), clock, &launcher, nullptr, {}});
        navigator.push(lista);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !lista->carregando() && lista->model().rowCount() == 1; }, 60000));
        QApplication::processEvents(); // the card reads its order as it is painted

        for (const bool peloMenu : {true, false}) {
            SCOPED_TRACE(peloMenu ? "its menu" : "a tap on its card");
            const QRect linha = lista->lista()->visualRect(lista->model().index(0));
            const CartaoPedido &cartao = *lista->model().cartao(0);
            ASSERT_EQ(cartao.pedido.id, id);
            const auto geometria = PedidoCardDelegate::geometria(linha, cartao);
            QTest::mouseClick(lista->lista()->viewport(), Qt::LeftButton, {},
                              peloMenu ? geometria.menu.center() : geometria.conteudo.center());
            QApplication::processEvents();
            if (peloMenu) {
                auto *menu = lista->findChild<QMenu *>("menuPedido");
                ASSERT_TRUE(menu && menu->isVisible());
                QAction *abrir = menu->findChild<QAction *>("acao_editar");
                ASSERT_TRUE(abrir);
                EXPECT_EQ(abrir->text(), "Consultar");
                abrir->trigger();
                menu->close();
            }
            OrderFormPage *form = formularioAberto();
            ASSERT_TRUE(form);
            confereSomenteConsulta(*form, id, caso);
            navigator.pop();
            ASSERT_EQ(navigator.currentPage(), lista);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !lista->carregando(); }, 60000));
            QApplication::processEvents();
        }
        navigator.pop();
        seed.db().execute("DELETE FROM pedidos");
    }
}

// A route visit to the order's client: its button says "Consultar Pedido" and opens the order
// read-only.
TEST_F(OrderReadOnlyEntriesTest, ARouteVisitOpensAnOrderTheErpClosedOrCancelledForReadingOnly) {
    const qint64 rota = seed.row(
        "rotas",
        {{"nome", "Rota Centro"}, {"id_vendedor", seed.vendedor}, {"id_loja", seed.loja}, {"ativa", 1}});
    seed.row("rotas_clientes", {{"id_rota", rota}, {"id_cliente", seed.cliente2}, {"ordem", 1}});
    RecordingUrlOpener opener;
    ScriptedExecuteRouteDialogs dialogs;
    for (const Encerrado &caso : kEncerrados) {
        SCOPED_TRACE(caso.nome);
        const qint64 id = pedidoEncerrado(caso.status, rota);
        auto *execucao = new ExecuteRoutePage(*OrderSeed::helper().getRota(rota), OrderSeed::helper(),
                                              appState, clock, opener, launcher, &dialogs);
        navigator.push(execucao);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !execucao->controller().carregando(); }, 60000));
        ASSERT_EQ(execucao->apresentacao(), "cartao");
        QPushButton *botao = execucao->findChild<BotoesAcaoWidget *>()->botao("pedidoButton");
        EXPECT_EQ(botao->text(), "Consultar Pedido");
        botao->click();
        OrderFormPage *form = formularioAberto();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->controller().argumentos().idRota, rota);
        confereSomenteConsulta(*form, id, caso);
        navigator.pop();
        navigator.pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThreadPool::globalInstance()->waitForDone();
        ExecuteRouteController::aguardarGravacoes();
        seed.db().execute("DELETE FROM rota_execucao_status");
        seed.db().execute("DELETE FROM rota_execucao");
        seed.db().execute("DELETE FROM pedidos");
    }
}

} // namespace
