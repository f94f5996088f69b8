// The home screen, the order list and the order form over whole runs against the fake ERP: what an
// order tells of a value the ERP changed once the seller replaces it in a form opened after the run
// that took it, on the card, in the home screen's notice and in the whole list of records.

#include "screens/HomePage.h"

#include "modules/order/screens/OrderFormPage.h"
#include "modules/order/screens/OrderListPage.h"
#include "modules/order/widgets/PedidoCardDelegate.h"
#include "modules/order/widgets/PedidoListaModel.h"
#include "modules/sync/services/SyncService.h"
#include "modules/sync/services/SyncServiceRunner.h"
#include "screens/HomePageFixture.h"
#include "screens/RegistrosPendentesDialog.h"
#include "services/PivraManagedAppUpdateService.h"
#include "support/QtTestPrinters.h"
#include "support/Screenshots.h"
#include "support/sync/SyncPedidoEnviadoRun.h"
#include "widgets/Animations.h"
#include "widgets/MessageBar.h"
#include "widgets/MessageDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// The order steps' fake ERP and two orders the ERP took in, in a database of their own.
class Envio : public uploadsrun::SyncPedidoEnviadoRun {
    void TestBody() override {}
};

const QString kNotasEscritorio = QStringLiteral("ESCRITÓRIO: entregar só na sexta");
const QString kNotasVendedor = QStringLiteral("Vendedor: ligar antes de entregar");
constexpr qint64 kTabelaDoErp = 55; // a price table only the ERP names

class HomeAvisoDoPedidoTest : public HomeSyncFixture {
public:
    // A run from the home screen's button, its records read again by the notice.
    QString sincronizar(Envio &envio) {
        clock.advanceSecs(600);
        envio.rig.clock.advanceSecs(600);
        page->tickCooldownManual();
        MessageBar::clearHistory();
        QSignalSpy lidas(page, &HomePage::recusasCarregadas);
        botao()->click();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !page->sincronizando(); }, 60000));
        if (lidas.isEmpty()) {
            EXPECT_TRUE(lidas.wait(60000)) << "the notice reads the records after the run";
        }
        QApplication::processEvents();
        return ultimaMensagem().text;
    }
    static void esperar(OrderListPage *lista) {
        EXPECT_TRUE(QTest::qWaitFor([lista] { return !lista->carregando(); }, 60000));
        QApplication::processEvents();
    }
    static int linhaDe(OrderListPage *lista, qint64 id) { return int(lista->idsMostrados().indexOf(id)); }
    // Clicks a spot of the order's card (the card, or one of its buttons).
    static void clicar(OrderListPage *lista, qint64 id, PedidoCardDelegate::Alvo alvo) {
        const int linha = linhaDe(lista, id);
        ASSERT_GE(linha, 0);
        QListView *cartoes = lista->lista();
        cartoes->scrollTo(lista->model().index(linha));
        QApplication::processEvents();
        const QRect r = cartoes->visualRect(lista->model().index(linha));
        const auto g = PedidoCardDelegate::geometria(r, *lista->model().cartao(linha));
        const QPoint pos = alvo == PedidoCardDelegate::Alvo::erro   ? g.erro.center()
                           : alvo == PedidoCardDelegate::Alvo::menu ? g.menu.center()
                                                                    : g.conteudo.center();
        ASSERT_EQ(PedidoCardDelegate::alvo(lista->model(), linha, r, pos), alvo);
        QTest::mouseClick(cartoes->viewport(), Qt::LeftButton, {}, pos);
        QApplication::processEvents();
    }
    // What the card's "Ver aviso" opens ("title|text"), closed after.
    static QString verAviso(OrderListPage *lista, qint64 id) {
        clicar(lista, id, PedidoCardDelegate::Alvo::erro);
        auto *d = qobject_cast<MessageDialog *>(lista->dialogoAberto());
        if (!d || !d->isVisible())
            return QStringLiteral("<no dialog>");
        const QString texto = d->windowTitle() + "|" + d->text();
        if (auto *fechar = d->findChild<QPushButton *>("btnFechar"))
            fechar->click();
        QApplication::processEvents();
        return texto;
    }
    static QStringList chips(OrderListPage *lista, qint64 id) {
        QStringList textos;
        for (const PedidoCardDelegate::Chip &c :
             PedidoCardDelegate::chips(lista->model().cartao(linhaDe(lista, id))->pedido))
            if (c.texto.startsWith("Alter"))
                textos << c.texto;
        return textos;
    }
    // Opens the order from its card's menu, makes the change and saves: back to the list.
    void alterar(OrderListPage *lista, qint64 id, const std::function<void(OrderFormPage &)> &mudanca) {
        clicar(lista, id, PedidoCardDelegate::Alvo::menu);
        auto *menu = lista->findChild<QMenu *>("menuPedido");
        ASSERT_TRUE(menu && menu->isVisible());
        QAction *editar = menu->findChild<QAction *>("acao_editar");
        ASSERT_NE(editar, nullptr);
        ASSERT_EQ(editar->text(), "Editar");
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(editar).center());
        QApplication::processEvents();
        auto *form = qobject_cast<OrderFormPage *>(navigator.currentPage());
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([form] { return !form->controller().carregando(); }, 60000));
        QApplication::processEvents();
        mudanca(*form);
        form->findChild<QPushButton *>("btnSalvarPedido")->click();
        QApplication::processEvents();
        ASSERT_EQ(navigator.currentPage(), lista) << "the saved form returns to the list";
        esperar(lista);
    }
};

// The office changes one order's notes and gives another a price table only the ERP names; a run
// from the home screen takes both and tells them as the ERP's. The seller then opens each order from
// the list and replaces the ERP's value: notes of their own, "Sem tabela (preço normal)". From the
// save on, the card, the home screen's notice and the whole list of records tell the ERP's value as
// the office's, replaced, no longer as the ERP's; the run that sends the seller's values keeps
// telling it so.
TEST_F(HomeAvisoDoPedidoTest, AnErpValueTheSellerReplacesInAFormOpenedAfterTheRunIsToldAsReplaced) {
    Animations::setEnabled(false);
    navigator.pop(); // the fixture's screen, over the database the set below replaces
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Envio envio;
    envio.rig.clock.setNow(clock.now());
    const qint64 notas = envio.pedidoTomado(QStringLiteral("OBS1"));
    const qint64 tabela = envio.pedidoTomado(QStringLiteral("TAB1"));
    using O = SyncOperations;
    const SyncOperations ops = syncOnly(&O::sincronizarPedidos, &O::enviarPedidos,
                                        &O::atualizarPedidosComDadosHadrel, &O::enviarCancelamentos);
    fabricaRunner = [&envio, ops, this] {
        return std::make_unique<SyncServiceRunner>(std::make_unique<SyncService>(SyncService::Services{
            helper(), envio.rig.api, envio.rig.auth, rateLimitService, envio.rig.clock, [] { return false; },
            [] { return PivraManagedAppUpdateDecision{}; }, ops}));
    };
    consulta = [](qint64) { return Resposta{filiais(R"([{"codigo": 2}])"), false}; };
    login(OrderSeed::kPessoaVendedor);
    stack.resize(1366, 900);
    page = abrirHome();
    ASSERT_EQ(page->lojaSelecionada()->id, envio.seed.loja);

    envio.pedidos.change(envio.servidor(QStringLiteral("OBS1")),
                         {{"observacoes", kNotasEscritorio}, {"updatedAt", envio.depois()}});
    envio.pedidos.change(envio.servidor(QStringLiteral("TAB1")),
                         {{"idTabelaPreco", kTabelaDoErp}, {"updatedAt", envio.depois()}});
    EXPECT_EQ(
        sincronizar(envio),
        "Sincronização concluída. 2 pedidos foram alterados no ERP: nada a corrigir e nada a reenviar.");

    card(page, "pedidos")->click();
    auto *lista = qobject_cast<OrderListPage *>(navigator.currentPage());
    ASSERT_NE(lista, nullptr);
    esperar(lista);
    ASSERT_GE(linhaDe(lista, notas), 0);
    ASSERT_GE(linhaDe(lista, tabela), 0);
    const QString doErp =
        "Alterado via ERP|Pedido OBS1 de Mercado Central Ltda — o ERP alterou Observações de “" +
        uploadsrun::kObservacoes + "” para “" + kNotasEscritorio + "”. O pedido mostra os valores do ERP.";
    ASSERT_EQ(verAviso(lista, notas), doErp) << "the run told the office's notes as the ERP's";

    alterar(lista, notas, [](OrderFormPage &form) {
        auto *campo = form.findChild<QPlainTextEdit *>("txtObservacoes");
        ASSERT_NE(campo, nullptr);
        ASSERT_EQ(campo->toPlainText(), kNotasEscritorio);
        campo->setPlainText(kNotasVendedor);
    });
    alterar(lista, tabela, [](OrderFormPage &form) {
        auto *combo = form.findChild<QComboBox *>("cmbTabelaPreco");
        ASSERT_NE(combo, nullptr);
        ASSERT_GE(combo->count(), 2);
        ASSERT_EQ(combo->itemText(0), "Tabela de preço 55 do ERP");
        ASSERT_EQ(combo->itemText(1), "Sem tabela (preço normal)");
        emit combo->activated(1);
        ASSERT_EQ(combo->currentText(), "Sem tabela (preço normal)");
    });

    const QString linhaNotas =
        "Pedido OBS1 de Mercado Central Ltda — o escritório tinha alterado Observações "
        "para “" +
        kNotasEscritorio + "”; foi enviada a sua alteração.";
    const QString linhaTabela = "Pedido TAB1 de Mercado Central Ltda — o escritório tinha alterado Tabela de "
                                "preço para “código 55 do ERP”; foi enviada a sua alteração.";
    const QString titulo = "Alteração do escritório substituída pela sua|";
    const auto conferirCartoes = [&] {
        for (const qint64 id : {notas, tabela}) {
            SCOPED_TRACE(id == notas ? "notes" : "price table");
            EXPECT_EQ(chips(lista, id), QStringList{"Alteração do escritório substituída"})
                << "no longer \"Alterado via ERP\"";
            EXPECT_EQ(verAviso(lista, id), titulo + (id == notas ? linhaNotas : linhaTabela));
        }
    };
    conferirCartoes();
    lista->lista()->scrollToTop();
    Screenshots::renderLightAndDark(*lista, "pedidos-valor-do-erp-substituido");

    QMetaObject::invokeMethod(lista, "backRequested");
    ASSERT_EQ(navigator.currentPage(), page);
    // `titulo`: the notice's title; the orders then also wait for the ERP to take the change in.
    const auto conferirAviso = [&](const char *quando, const QString &tituloAviso) {
        SCOPED_TRACE(quando);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return page->findChild<QLabel *>("esperasAvisoTitulo")->text() == tituloAviso; }, 60000))
            << page->findChild<QLabel *>("esperasAvisoTitulo")->text().toStdString();
        const QString texto = page->findChild<QLabel *>("esperasAvisoTexto")->text();
        EXPECT_FALSE(texto.contains("o ERP alterou")) << texto.toStdString();
        if (QLatin1String(quando) == "saved") {
            const QStringList linhas = texto.split('\n');
            EXPECT_EQ(QSet<QString>(linhas.begin(), linhas.end()), (QSet<QString>{linhaNotas, linhaTabela}))
                << texto.toStdString();
        }
        page->findChild<QPushButton *>("esperasAvisoVerTodos")->click();
        RegistrosPendentesDialog *registros = page->listaRegistros();
        ASSERT_TRUE(registros);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(registros));
        const QStringList textos = registros->textos();
        EXPECT_TRUE(textos.contains(linhaNotas)) << textos.join('\n').toStdString();
        EXPECT_TRUE(textos.contains(linhaTabela)) << textos.join('\n').toStdString();
        EXPECT_FALSE(textos.join('\n').contains("o ERP alterou")) << textos.join('\n').toStdString();
        if (QLatin1String(quando) == "saved")
            Screenshots::renderLightAndDark(*registros, "home-registros-valor-do-erp-substituido");
        registros->findChild<QPushButton *>("registrosFechar")->click();
        QApplication::processEvents();
    };
    conferirAviso("saved", "2 alterações do escritório foram substituídas pelas suas");
    Screenshots::renderLightAndDark(*page->window(), "home-valor-do-erp-substituido");

    // The run sends the seller's values and tells the same.
    const QString mensagem = sincronizar(envio);
    EXPECT_EQ(envio.pedidosEscritos("PUT"), 2) << mensagem.toStdString();
    EXPECT_EQ(helper().getPedido(notas)->observacoes, kNotasVendedor);
    EXPECT_FALSE(helper().getPedido(notas)->alteradoAposEnvio);
    EXPECT_FALSE(helper().getPedido(tabela)->alteradoAposEnvio);
    conferirAviso("sent",
                  "2 pedidos aguardam o ERP; 2 alterações do escritório foram substituídas pelas suas");
    card(page, "pedidos")->click();
    lista = qobject_cast<OrderListPage *>(navigator.currentPage());
    ASSERT_NE(lista, nullptr);
    esperar(lista);
    conferirCartoes();
    QMetaObject::invokeMethod(lista, "backRequested");
    navigator.pop(); // its runner holds the fake ERP's client, which goes with this test
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
