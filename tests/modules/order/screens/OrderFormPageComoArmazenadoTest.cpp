// The order form judges what the seller does on the order as stored when the seller acts, through
// the real window against the fake ERP: an order the ERP cancels or closes, or the seller cancels
// from the order list, while its form is open takes no save; the refusal is told in its words, the
// form then shows the order as stored, read-only, and no success is told. "Salvar e sair" so refused
// tells the refusal alone and leaves. "Últimos produtos" of an order that can only be looked at opens
// for reading only; on one that became so with the form open, it adds nothing and tells no success.

#include "modules/order/screens/OrderFormPage.h"
#include "modules/order/screens/OrderListPage.h"

#include "app/Navigator.h"
#include "app/NavigatorOrderFormLauncher.h"
#include "modules/order/screens/PedidoHistoricoProdutosPage.h"
#include "support/MessageHistory.h"
#include "support/QtTestPrinters.h"
#include "support/Screenshots.h"
#include "support/TriggerClock.h"
#include "support/route/ScriptedOrderFormLauncher.h"
#include "support/sync/SyncPedidoEnviadoRun.h"
#include "widgets/Animations.h"
#include "widgets/MessageBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace uploadsrun;

enum class Evento { erpCancela, erpFecha, vendedorCancelaNaLista };

struct Caso {
    Evento evento;
    const char *nome;
    const char *recusa;
    const char *banner;
    const char *statusNoServidor;
};

const Caso kCasos[] = {
    {Evento::erpCancela, "TheErpCancels",
     "Pedido não salvo: este pedido foi cancelado no Hadrel e agora é apenas para consulta.",
     "Este pedido foi cancelado no Hadrel e nao pode ser editado.", "cancelado"},
    {Evento::erpFecha, "TheErpCloses",
     "Pedido não salvo: este pedido foi fechado no Hadrel e agora é apenas para consulta.",
     "Este pedido foi fechado no Hadrel e esta disponivel apenas para consulta.", "fechado"},
    {Evento::vendedorCancelaNaLista, "TheSellerCancelsFromTheList",
     "Pedido não salvo: este pedido foi cancelado neste computador; o cancelamento vai para o Hadrel na "
     "próxima sincronização.",
     "Este pedido foi cancelado neste computador e não pode ser editado.\nO cancelamento vai para o Hadrel "
     "na próxima sincronização.",
     "cancelado"},
};

class OrderFormPageComoArmazenado : public SyncPedidoEnviadoRun {
protected:
    void SetUp() override {
        Animations::setEnabled(false);
        MessageBar::clearHistory();
    }
    void TearDown() override {
        page.reset();
        lista.reset();
    }

    OrderFormPage &abrir(qint64 id) {
        page = std::make_unique<OrderFormPage>(OrderFormController::Argumentos{.pedido = db.getPedido(id)},
                                               OrderFormPage::Contexto{appState, db, rig.clock});
        QObject::connect(page.get(), &OrderFormPage::fechar, [this](const QVariant &) { fechou = true; });
        page->resize(760, 1100);
        page->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->controller().carregando(); }, 10000));
        QApplication::processEvents();
        return *page;
    }
    // "Cancelar" from the order list, answered "Sim, Cancelar", as the seller does it.
    void cancelarNaLista(qint64 id) {
        lista = std::make_unique<OrderListPage>(
            OrderListPage::Contexto{appState, db, rig.clock, &formulario, nullptr, {}});
        lista->resize(720, 1000);
        lista->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !lista->carregando(); }, 10000));
        lista->cancelarPedido(*db.getPedido(id));
        QDialog *d = lista->dialogoAberto();
        ASSERT_NE(d, nullptr);
        clicar(*d, QString::fromUtf8("Sim, Cancelar"));
        ASSERT_EQ(db.getPedido(id)->status, "cancelado");
    }
    void acontecer(Evento evento, qint64 id, qint64 servidor) {
        switch (evento) {
        case Evento::erpCancela:
            pedidos.cancel(servidor, depois());
            rodarPedidos();
            break;
        case Evento::erpFecha:
            pedidos.close(servidor, depois());
            rodarPedidos();
            break;
        case Evento::vendedorCancelaNaLista:
            cancelarNaLista(id);
            break;
        }
        QApplication::processEvents();
    }
    static void clicar(QWidget &onde, const QString &texto) {
        for (QPushButton *b : onde.findChildren<QPushButton *>())
            if (b->text() == texto) {
                b->click();
                QApplication::processEvents();
                return;
            }
        ADD_FAILURE() << "no button " << texto.toStdString();
    }
    template <typename T = QWidget> T *w(const char *nome) const {
        T *widget = page->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_NE(widget, nullptr) << nome;
        return widget;
    }
    QString texto(const char *nome) const { return w<QLabel>(nome)->text(); }
    static QStringList mensagens() {
        QStringList textos;
        for (const MessageBar::Shown &m : MessageBar::history())
            textos << m.text;
        return textos;
    }
    // The client's last products, a card ticked and handed to the order.
    void adicionarDosUltimosProdutos(qint64 produto) {
        w<QToolButton>("actHistoricoProdutos")->click();
        QApplication::processEvents();
        ASSERT_EQ(page->controller().paginaAtual(), 1);
        auto *historico = page->findChild<PedidoHistoricoProdutosPage *>();
        ASSERT_NE(historico, nullptr);
        QWidget *card = historico->findChild<QWidget *>(QStringLiteral("historicoItem_%1").arg(produto));
        ASSERT_NE(card, nullptr) << "the product is among the client's last products";
        card->findChild<QCheckBox *>("chkSelecionar")->click();
        historico->findChild<QPushButton *>("btnAdicionarSelecionados")->click();
        QApplication::processEvents();
    }

    ScriptedOrderFormLauncher formulario;
    std::unique_ptr<OrderListPage> lista;
    std::unique_ptr<OrderFormPage> page;
    bool fechou = false;
};

class OrderFormPageAbertoAoEncerrar : public OrderFormPageComoArmazenado,
                                      public testing::WithParamInterface<Caso> {};

// The form is open on an order the ERP took in; it happens; the seller changes a quantity and presses
// "Salvar Pedido": the save is refused in its words, in orange, with no success; the form stays, and
// shows the order as stored, read-only, in the banner's words of its state. Nothing of the order was
// written, and after two runs the server holds what it held.
TEST_P(OrderFormPageAbertoAoEncerrar, TheSaveIsRefusedAndTheFormShowsTheOrderAsStored) {
    const Caso &caso = GetParam();
    const qint64 id = pedidoTomado(QStringLiteral("JAN1"));
    const qint64 servidor = this->servidor(QStringLiteral("JAN1"));
    abrir(id);
    ASSERT_EQ(texto("tituloPedido"), "Editar Pedido");
    ASSERT_FALSE(w("bannerSomenteLeitura")->isVisibleTo(page.get()));

    acontecer(caso.evento, id, servidor);
    const QList<QVariantMap> antes = armazenado(id);
    const double quantidade = quantidadeDoPrimeiro(id);
    SyncPedidoAlteradoRun::mudarQuantidade(page->controller(), quantidade + 1);
    MessageBar::clearHistory();
    auto *salvar = w<QPushButton>("btnSalvarPedido");
    ASSERT_TRUE(salvar->isEnabled()) << "the form does not know yet";
    salvar->click();
    QApplication::processEvents();

    EXPECT_EQ(mensagens(), QStringList{QString::fromUtf8(caso.recusa)}) << "only the refusal is told";
    ASSERT_FALSE(MessageBar::history().isEmpty());
    EXPECT_EQ(MessageHistory::last().background, MessageBar::warningColor());
    EXPECT_FALSE(fechou) << "the form stays, showing the order";
    EXPECT_EQ(texto("tituloPedido"), "Visualizar Pedido");
    EXPECT_TRUE(w("bannerSomenteLeitura")->isVisibleTo(page.get()));
    EXPECT_EQ(texto("bannerTexto"), QString::fromUtf8(caso.banner));
    EXPECT_FALSE(salvar->isEnabled());
    ASSERT_FALSE(page->controller().itens().isEmpty());
    EXPECT_EQ(page->controller().itens().first().quantidade, quantidade) << "the order as stored";
    EXPECT_EQ(armazenado(id), antes) << "nothing of the order was written";
    Screenshots::renderLightAndDark(*page, QStringLiteral("pedido-form-recusa-%1").arg(caso.nome));

    rig.clock.advanceSecs(60);
    rodarPedidos();
    EXPECT_EQ(pedidosEscritos("PUT"), 0) << "no update goes";
    rig.clock.advanceSecs(60);
    rodarPedidos();
    EXPECT_EQ(pedidosEscritos("PUT") + pedidosEscritos("DELETE"), 0) << "nothing goes again";
    EXPECT_EQ(pedidos.record(servidor)->value("status").toString(), caso.statusNoServidor);
    EXPECT_EQ(copia(QStringLiteral("JAN1")).first, quantidade) << "what the server holds";
    EXPECT_EQ(quantidadeDoPrimeiro(id), quantidade);
    EXPECT_EQ(db.getPedido(id)->status, caso.statusNoServidor);
}

INSTANTIATE_TEST_SUITE_P(Casos, OrderFormPageAbertoAoEncerrar, testing::ValuesIn(kCasos),
                         [](const testing::TestParamInfo<Caso> &i) { return std::string(i.param.nome); });

// When the ERP's change is taken: with the form open, before the seller asks to leave (the save's
// checks refuse it), or by a run between those checks and the write (the write refuses it).
enum class Quando { comOFormularioAberto, entreAsVerificacoesEAGravacao };

struct CasoSaida {
    Evento evento;
    Quando quando;
    const char *nome;
    const char *recusa;
    const char *status;
};

const CasoSaida kSaidas[] = {
    {Evento::erpCancela, Quando::comOFormularioAberto, "TheErpCancelsWithTheFormOpen",
     "Pedido não salvo: este pedido foi cancelado no Hadrel e agora é apenas para consulta.", "cancelado"},
    {Evento::erpFecha, Quando::comOFormularioAberto, "TheErpClosesWithTheFormOpen",
     "Pedido não salvo: este pedido foi fechado no Hadrel e agora é apenas para consulta.", "fechado"},
    {Evento::erpCancela, Quando::entreAsVerificacoesEAGravacao, "TheErpCancelsBetweenTheChecksAndTheWrite",
     "Pedido não salvo: este pedido foi cancelado no Hadrel e agora é apenas para consulta.", "cancelado"},
};

// The order list with the real form opened over it on the navigator, as the application has them;
// the form reads the time through a clock the test can step into.
class OrderFormPageSalvarESair : public OrderFormPageComoArmazenado,
                                 public testing::WithParamInterface<CasoSaida> {
protected:
    void TearDown() override {
        while (navigator.canPop())
            navigator.pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OrderFormPageComoArmazenado::TearDown();
    }
    bool listaCarregada() {
        return QTest::qWaitFor([&] { return !listaNaPilha->carregando(); }, 60000);
    }

    QStackedWidget pilha;
    Navigator navigator{&pilha, nullptr};
    TriggerClock relogio{rig.clock};
    NavigatorOrderFormLauncher formularioReal{navigator, appState, db, relogio};
    OrderListPage *listaNaPilha = nullptr;
};

// The seller opens from the list an order the ERP took in, changes a quantity, and the ERP cancels or
// closes it; the seller leaves and answers "Pedido não salvo" with "Salvar e sair". The save is refused
// in its words, and that is all that is told: no "Erro ao salvar" asks whether to leave anyway, for
// nothing of the seller's can be saved. The form goes, the refusal staying over the list, which shows
// the order as stored. Nothing was written, and the next runs send nothing.
TEST_P(OrderFormPageSalvarESair, ShowsOnlyTheRefusalAndLeaves) {
    const CasoSaida &caso = GetParam();
    const qint64 id = pedidoTomado(QStringLiteral("SES1"));
    const qint64 servidor = this->servidor(QStringLiteral("SES1"));
    pilha.resize(760, 1100);
    pilha.show();
    listaNaPilha =
        new OrderListPage(OrderListPage::Contexto{appState, db, rig.clock, &formularioReal, nullptr, {}});
    navigator.push(listaNaPilha);
    ASSERT_TRUE(listaCarregada());
    listaNaPilha->setDataInicial(db.getPedido(id)->dataPedido.date());
    ASSERT_TRUE(listaCarregada());
    listaNaPilha->abrirPedido(*db.getPedido(id));
    const QPointer<OrderFormPage> form = qobject_cast<OrderFormPage *>(navigator.currentPage());
    ASSERT_FALSE(form.isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->controller().carregando(); }, 10000));
    QApplication::processEvents();
    ASSERT_TRUE(form->controller().podeEditar());

    QList<QVariantMap> antes;
    const auto acontece = [&] {
        if (caso.evento == Evento::erpFecha)
            pedidos.close(servidor, depois());
        else
            pedidos.cancel(servidor, depois());
        rodarPedidos();
        antes = armazenado(id);
    };
    if (caso.quando == Quando::comOFormularioAberto)
        acontece();
    const double quantidade = quantidadeDoPrimeiro(id);
    SyncPedidoAlteradoRun::mudarQuantidade(form->controller(), quantidade + 1);
    form->findChild<QToolButton *>("btnVoltar")->click();
    QApplication::processEvents();
    QDialog *pergunta = form->dialogoAberto();
    ASSERT_NE(pergunta, nullptr);
    ASSERT_EQ(pergunta->objectName(), "dialogoPedidoNaoSalvo");
    if (caso.quando == Quando::entreAsVerificacoesEAGravacao)
        relogio.atNextReading(acontece);
    MessageBar::clearHistory();
    auto *salvarESair = pergunta->findChild<QPushButton *>("btnSalvarESair");
    ASSERT_NE(salvarESair, nullptr);
    salvarESair->click();
    QApplication::processEvents();
    ASSERT_FALSE(antes.isEmpty()) << "the ERP's change was taken";

    EXPECT_EQ(mensagens(), QStringList{QString::fromUtf8(caso.recusa)}) << "the refusal, and nothing else";
    ASSERT_FALSE(MessageBar::history().isEmpty());
    EXPECT_EQ(MessageBar::history().last().background, MessageBar::warningColor());
    for (QWidget *janela : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog *>(janela) && janela->isVisible())
            ADD_FAILURE() << "a dialog is still open: " << janela->windowTitle().toStdString();
    EXPECT_EQ(navigator.currentPage(), listaNaPilha) << "the form left";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(armazenado(id), antes) << "nothing of the order was written";
    ASSERT_TRUE(listaCarregada());
    const PedidoLista::Contadores &contadores = listaNaPilha->contadores();
    EXPECT_EQ(caso.evento == Evento::erpFecha ? contadores.fechado : contadores.cancelado, 1)
        << "the list shows the order as stored";
    Screenshots::renderLightAndDark(pilha, QStringLiteral("pedido-salvar-e-sair-recusa-%1").arg(caso.nome));

    rig.clock.advanceSecs(60);
    rodarPedidos();
    EXPECT_EQ(pedidosEscritos("PUT") + pedidosEscritos("DELETE"), 0) << "nothing goes";
    EXPECT_EQ(pedidos.record(servidor)->value("status").toString(), caso.status);
    EXPECT_EQ(copia(QStringLiteral("SES1")).first, quantidade) << "what the server holds";
    EXPECT_EQ(db.getPedido(id)->status, caso.status);
}

INSTANTIATE_TEST_SUITE_P(Casos, OrderFormPageSalvarESair, testing::ValuesIn(kSaidas),
                         [](const testing::TestParamInfo<CasoSaida> &i) {
                             return std::string(i.param.nome);
                         });

// "Últimos produtos" of an order that can only be looked at from the load on (cancelled here, or
// closed by the ERP, before the form opened): the page opens for reading only, each card with its
// values and no check box, a click on a card ticks nothing, and there is nothing to add; nothing is
// told and the order keeps its items.
TEST_F(OrderFormPageComoArmazenado, LastProductsOfAnOrderThatCanOnlyBeLookedAtOpenForReadingOnly) {
    const struct {
        const char *nome;
        std::function<void(qint64 id, qint64 servidor)> antesDeAbrir;
    } casos[] = {
        {"cancelled here",
         [this](qint64 id, qint64) { PedidoLista::escreverStatus(db, *db.getPedido(id), "cancelado"); }},
        {"closed by the ERP",
         [this](qint64, qint64 s) {
             pedidos.close(s, depois());
             rodarPedidos();
         }},
    };
    int n = 0;
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString codigo = QStringLiteral("ULC%1").arg(++n);
        const qint64 id = pedidoTomado(codigo);
        caso.antesDeAbrir(id, servidor(codigo));
        abrir(id);
        ASSERT_FALSE(page->controller().podeEditar());
        const qsizetype itens = page->controller().itens().size();
        MessageBar::clearHistory();

        w<QToolButton>("actHistoricoProdutos")->click();
        QApplication::processEvents();
        ASSERT_EQ(page->controller().paginaAtual(), 1);
        auto *historico = page->findChild<PedidoHistoricoProdutosPage *>();
        ASSERT_NE(historico, nullptr);
        QWidget *card =
            historico->findChild<QWidget *>(QStringLiteral("historicoItem_%1").arg(seed.produtoUnidade));
        ASSERT_NE(card, nullptr) << "the client's last products are shown";
        EXPECT_TRUE(card->isVisibleTo(historico));
        auto *marcar = card->findChild<QCheckBox *>("chkSelecionar");
        ASSERT_NE(marcar, nullptr);
        EXPECT_FALSE(marcar->isVisibleTo(historico)) << "nothing to tick";
        QTest::mouseClick(card, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(card->findChild<QLineEdit *>("txtQuantidade")->isVisibleTo(historico)) << "not ticked";
        EXPECT_FALSE(historico->findChild<QPushButton *>("btnAdicionarSelecionados")->isVisibleTo(historico))
            << "nothing to add";
        EXPECT_EQ(mensagens(), QStringList()) << "nothing is refused, for nothing was offered";
        EXPECT_EQ(page->controller().itens().size(), itens);
        EXPECT_TRUE(w("bannerSomenteLeitura")->isVisibleTo(page.get())) << "the banner says why";
        if (n == 1)
            Screenshots::renderLightAndDark(*page, "pedido-ultimos-produtos-somente-consulta");
        page.reset();
    }
}

// "Últimos produtos" on an order the ERP cancels while its form is open: the add is refused in its
// words, nothing is added, no success is told, and the page then shows the order's last products
// for reading only. On an order that may change, a product already in the order opens its question
// and no success is told either: nothing was added yet.
TEST_F(OrderFormPageComoArmazenado, LastProductsAddNothingToAnOrderThatBecameReadOnlyAndTellNoSuccess) {
    const qint64 id = pedidoTomado(QStringLiteral("ULT1"));
    abrir(id);
    pedidos.cancel(servidor(QStringLiteral("ULT1")), depois());
    rodarPedidos();
    const QList<QVariantMap> antes = armazenado(id);
    const qsizetype itens = page->controller().itens().size();
    MessageBar::clearHistory();

    adicionarDosUltimosProdutos(seed.produtoUnidade);
    EXPECT_EQ(mensagens(), QStringList{QString::fromUtf8(
                               "Nenhum produto adicionado: este pedido foi cancelado no Hadrel e "
                               "agora é apenas para consulta.")})
        << "only the refusal";
    EXPECT_EQ(page->controller().itens().size(), itens) << "nothing was added";
    EXPECT_EQ(page->dialogoAberto(), nullptr) << "no question about a product already there";
    EXPECT_EQ(page->controller().paginaAtual(), 1) << "the seller stays on the page they were on";
    EXPECT_FALSE(page->controller().podeEditar());
    EXPECT_EQ(texto("tituloPedido"), "Visualizar Pedido");
    EXPECT_EQ(armazenado(id), antes);
    auto *historico = page->findChild<PedidoHistoricoProdutosPage *>();
    ASSERT_NE(historico, nullptr);
    EXPECT_TRUE(historico->somenteConsulta()) << "the page is for reading from now on";
    for (QCheckBox *marcar : historico->findChildren<QCheckBox *>("chkSelecionar"))
        EXPECT_FALSE(marcar->isVisibleTo(historico));
    EXPECT_FALSE(historico->findChild<QPushButton *>("btnAdicionarSelecionados")->isVisibleTo(historico));
    Screenshots::renderLightAndDark(*page, "pedido-ultimos-produtos-recusa");
    page.reset();

    // May change: the product is in the order already, so its question opens and nothing is told.
    const qint64 outro = pedidoTomado(QStringLiteral("ULT9"));
    abrir(outro);
    MessageBar::clearHistory();
    adicionarDosUltimosProdutos(seed.produtoUnidade);
    ASSERT_NE(page->dialogoAberto(), nullptr);
    EXPECT_EQ(page->dialogoAberto()->windowTitle(), QString::fromUtf8("Produto já existe"));
    EXPECT_EQ(mensagens(), QStringList()) << "no \"adicionado(s)\" before the seller answers";
}

} // namespace
