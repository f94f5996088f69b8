/*
 * Drives the order list page on a seeded database, the way a seller does: rows go in through
 * pedido(), abrir() builds the page and waits for its load, and the tests then click cards, tiles
 * and dialog buttons. The results are read from the page's model and footer, from the history of
 * the message bar and from the database itself. Loads run on a thread pool, so a step that starts
 * one must be followed by esperar() before the list is checked. Rows are written before the page
 * opens, or followed by a reload, since the page shows what its latest load brought. The form and
 * the exporter are scripted doubles that record what the page asks of them.
 */
#include "modules/order/screens/OrderListPage.h"

#include "modules/order/screens/OrderFormPage.h"

#include "database/Database.h"
#include "modules/order/widgets/PedidoCardDelegate.h"
#include "modules/order/widgets/PedidoListaModel.h"
#include "modules/order/widgets/PedidoStatusVisual.h"
#include "platform/InMemoryPreferenceStore.h"
#include "providers/AppStateProvider.h"
#include "support/PopupPlacement.h"
#include "support/QtTestPrinters.h"
#include "support/Screenshots.h"
#include "support/StatementTrace.h"
#include "support/order/OrderSeed.h"
#include "support/route/ScriptedOrderFormLauncher.h"
#include "widgets/Animations.h"
#include "widgets/MessageBar.h"
#include "widgets/MessageDialog.h"
#include "widgets/PaintedIcons.h"
#include "widgets/StatusCounterTile.h"
#include "widgets/pedidos/PedidoAvisoClienteServidorDialog.h"
#include "widgets/pedidos/RodapeStatusPedidosWidget.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Stands in for the real exporter: it keeps what it was asked to do and can be told to fail. It
// works on the caller's thread and returns at once, so a test can read chamadas right after it
// answers the layout question.
class ExportadorGravador : public PedidoExportador {
public:
    // The widget and the callback are ignored. No path or message comes back to the page through
    // the callback, so a message the tests see after an export is one the page gave by itself.
    void exportar(QWidget *, const Pedido &pedido, Acao acao, Layout layout,
                  std::function<void(const QString &)>) override {
        // Recorded before the throw, so a failing call is counted too. An order without an id is
        // kept as 0.
        chamadas.append({pedido.id.value_or(0), acao, layout});
        if (falhar)
            throw std::runtime_error("impressora desligada");
    }
    struct Chamada {
        qint64 idPedido;
        Acao acao;
        Layout layout;
    };
    QList<Chamada> chamadas;
    // While set, exportar throws after recording. The text of the exception is what the page's
    // error messages are expected to end with.
    bool falhar = false;
};

// Holds the page and all that it refers to. A test writes its rows, calls abrir() and then works
// through the helpers, which wait for the loads their own clicks start.
class OrderListPageTest : public testing::Test {
protected:
    // Animations are off so that widgets are in their final state when they are measured or
    // clicked. The message history is shared by the whole process, so it is cleared here or a test
    // would read the messages of the one before. The seeding comes before the three look-ups,
    // which read the user, store and seller out of the database.
    void SetUp() override {
        Animations::setEnabled(false);
        MessageBar::clearHistory();
        seed.prepararPedidos();
        appState.setUsuarioLogado(OrderSeed::helper().getUsuarioByUsuario("ana"), false);
        appState.setLoja(OrderSeed::helper().getLoja(seed.loja));
        appState.setVendedor(OrderSeed::helper().getVendedor(seed.vendedor));
    }
    void TearDown() override {
        // A load still running uses the database and whatever the test's loader captured, so it is
        // waited for before the page goes. A test that opened no page, such as the status table,
        // has a null pointer here, which esperar() would dereference.
        if (page)
            esperar();
        page.reset();
    }

    OrderListPage &abrir(OrderListPage::Carregador carregar = {}) {
        // A test may open the page twice, with another loader or another seller. The old page goes
        // first, so widgets found in it before the call are dangling afterwards and have to be
        // looked up again.
        page.reset();
        // The context takes the fixture's clock and its two doubles by address, so they must
        // outlive the page. An empty loader leaves the page to its own reading of the database; a
        // test passes one to count, hold or fail the loads.
        page = std::make_unique<OrderListPage>(OrderListPage::Contexto{
            appState, OrderSeed::helper(), clock, &formulario, &exportador, std::move(carregar)});
        page->resize(720, 1000);
        page->show();
        esperar();
        return *page;
    }
    // Generous: on a loaded machine a load on the pool can take seconds to be scheduled.
    void esperar() {
        // The wait runs the event loop, without which an answer from the pool could not be
        // delivered to the page. A failure here is reported and the test goes on. The events
        // processed afterwards let the layout and repaints that follow the load happen before
        // anything is measured.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->carregando(); }, 60000)) << "the load never ended";
        QApplication::processEvents();
    }
    // The map is taken by value and completed, so a caller names just the columns its case is
    // about. By default the order is a draft of the second client on 10 June 2024, the day the
    // fixture's clock stands on, so the page's opening date range includes it.
    qint64 pedido(QVariantMap values) {
        // The minute goes up with each call: the first order is dated 09:01, the third 09:03.
        // Later orders are thus newer and stand higher in the list, which the tests rely on when
        // they turn a creation index into a row. The counter advances even when the caller gives
        // its own date, and it makes valid times up to 59 orders in a test.
        for (const auto &[k, v] : std::initializer_list<std::pair<QString, QVariant>>{
                 {"id_vendedor", seed.vendedor},
                 {"id_loja", seed.loja},
                 {"id_cliente", seed.cliente2},
                 {"data_pedido", QString("2024-06-10T09:%1:00.000").arg(++minuto, 2, 10, QChar('0'))},
                 {"status", "rascunho"}})
            if (!values.contains(k))
                values.insert(k, v);
        return seed.row("pedidos", values);
    }
    // An order whose client row is gone (as after a local clean-up that foreign keys did not guard).
    qint64 semClienteRow(QVariantMap values) {
        // Replaces whatever client the caller gave with an id for which no client row exists.
        values.insert("id_cliente", 4242);
        seed.db().execute("PRAGMA foreign_keys = OFF");
        const qint64 id = pedido(values);
        seed.db().execute("PRAGMA foreign_keys = ON");
        return id;
    }
    // One unit at 10.00, enough for the order to count as having items and be finalised. The
    // order's own valor_total is left as it was, so the footer's sum does not change.
    void item(qint64 idPedido) {
        seed.row("pedidos_itens", {{"id_pedido", idPedido},
                                   {"id_produto", seed.produtoUnidade},
                                   {"quantidade", 1.0},
                                   {"preco_unitario", 10.0},
                                   {"valor_total", 10.0}});
    }
    // Reads the order afresh and dereferences the result, so the id must exist. What it returns is
    // a copy: tests keep one, change the row by SQL and hand the old copy to the page to play a
    // list that has gone stale.
    Pedido lido(qint64 id) const { return *OrderSeed::helper().getPedido(id); }
    // Reads the column by SQL instead of through the helper, so a check on what was written does
    // not depend on how orders are mapped.
    QString status(qint64 id) {
        return seed.db().scalar("SELECT status FROM pedidos WHERE id = ?", {id}).toString();
    }
    // Looks in the whole tree of the page for an object of this type and name. A missing widget is
    // reported by name, but null is still returned, and a caller that dereferences it crashes
    // right after the report.
    template <typename T = QWidget> T *w(const char *nome) const {
        T *widget = page->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_NE(widget, nullptr) << nome;
        return widget;
    }
    // Asks whether the widget would show with the page shown: a hidden parent between the two
    // counts as hidden, while the state of the window itself does not matter.
    bool visivel(const char *nome) const { return w(nome)->isVisibleTo(page.get()); }
    // With no message yet, an empty value is returned, so a comparison fails with a readable
    // difference instead of reading the last element of an empty list.
    MessageBar::Shown ultima() const {
        const auto h = MessageBar::history();
        return h.isEmpty() ? MessageBar::Shown{} : h.last();
    }
    // Answers the open dialog as the seller does. An assertion in here ends this helper and not
    // the test that called it, so after a missing dialog or button the test's next checks fail as
    // well.
    void responder(const QString &texto) {
        QDialog *d = page->dialogoAberto();
        ASSERT_NE(d, nullptr) << texto.toStdString();
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (b->text() == texto) {
                // An answer can write to the database and start a reload. Waiting here means that
                // a test can check the list on the line after its answer.
                b->click();
                QApplication::processEvents();
                esperar();
                return;
            }
        FAIL() << "no button " << texto.toStdString();
    }
    QString textoDialogo() const {
        auto *d = qobject_cast<MessageDialog *>(page->dialogoAberto());
        return d && d->isVisible() ? d->windowTitle() + "|" + d->text() : QString("<none>");
    }
    RodapeStatusPedidosWidget *rodape() const { return page->findChild<RodapeStatusPedidosWidget *>(); }
    // Clicks a spot of the card in `row` (the card itself, or one of its buttons).
    void clicar(int row, PedidoCardDelegate::Alvo alvo) {
        // The position is worked out in the coordinates of the viewport, which is also the widget
        // that gets the click. The row has to be scrolled into view first, or the point lies
        // outside what can be clicked.
        QListView *lista = page->lista();
        const QRect r = lista->visualRect(page->model().index(row));
        const CartaoPedido &c = *page->model().cartao(row);
        // The spots come from the delegate's own geometry for this card, so a change of its layout
        // moves the clicks along with the buttons.
        const auto g = PedidoCardDelegate::geometria(r, c);
        const QPoint pos = alvo == PedidoCardDelegate::Alvo::erro    ? g.erro.center()
                           : alvo == PedidoCardDelegate::Alvo::aviso ? g.aviso.center()
                           : alvo == PedidoCardDelegate::Alvo::menu  ? g.menu.center()
                                                                     : g.conteudo.center();
        // The delegate's hit test must name the same spot before the click is sent. A card without
        // the wanted button therefore stops here, instead of the click landing on the card and
        // opening the form.
        ASSERT_EQ(PedidoCardDelegate::alvo(page->model(), row, r, pos), alvo);
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, pos);
        QApplication::processEvents();
    }

    // The order of the fields matters: appState takes the preferences and the clock at
    // construction, and the page refers to everything above it. Destruction runs the other way
    // round, so the page would go first even if TearDown had not dropped it.
    OrderSeed seed;
    InMemoryPreferenceStore preferences;
    // A fixed evening on the day pedido() dates its orders. The page's date buttons start on this
    // day, so the tests do not depend on when they run.
    ManualClock clock{QDateTime(QDate(2024, 6, 10), QTime(18, 30))};
    AppStateProvider appState{preferences, OrderSeed::helper(), clock};
    // Takes the place of the form: it lists what was opened in aberturas. Tests can leave it open
    // until they close it, or give it a function that plays what the seller did in the form.
    ScriptedOrderFormLauncher formulario;
    ExportadorGravador exportador;
    std::unique_ptr<OrderListPage> page;
    // How many orders the test has made so far, used as the minute of the next one's date.
    int minuto = 0;
};

// The error flag outranks the stored status, so a draft with an error reads as a sync error, and
// erro_sync reads the same without the flag. A status the table does not know keeps its raw text
// in grey with the information icon, so it still says something to the seller.
TEST_F(OrderListPageTest, StatusPresentationTable) {
    const struct {
        const char *status;
        bool erro;
        QString texto;
        QRgb cor;
        IconPainter icone;
    } casos[] = {
        {"rascunho", true, "Erro SYNC", 0xFFA000, &PaintedIcons::warning},
        {"erro_sync", false, "Erro SYNC", 0xFFA000, &PaintedIcons::warning},
        {"rascunho", false, "Rascunho", 0xFF9800, &PaintedIcons::pencil},
        {"finalizado", false, "Finalizado", 0x2196F3, &PaintedIcons::checkCircle},
        {"enviado", false, "Enviado", 0x00BCD4, &PaintedIcons::cloudUpload},
        {"sincronizado", false, "Sincronizado", 0x4CAF50, &PaintedIcons::cloudDone},
        {"fechado", false, "Fechado", 0x00796B, &PaintedIcons::lock},
        {"cancelado", false, "Cancelado", 0xF44336, &PaintedIcons::cancelFilled},
        {"pendente_x", false, "pendente_x", 0x9E9E9E, &PaintedIcons::info},
    };
    for (const auto &c : casos) {
        const PedidoStatusVisual v = PedidoStatusVisual::de(c.status, c.erro);
        EXPECT_EQ(v.texto, c.texto) << c.status;
        // The table writes colours without an alpha part. QColor takes such a number as opaque, so
        // the equality holds for a fully opaque colour and fails for a translucent one.
        EXPECT_EQ(v.cor, QColor(c.cor)) << c.status;
        EXPECT_EQ(v.icone, c.icone) << c.status;
    }
}

TEST_F(OrderListPageTest, WithoutSellerOrStoreOnlyTheHintShows) {
    // Counts the calls of the loader. It has to stay at zero: without a seller there is nothing to
    // ask the database for, and the page shows its hint instead of an empty list.
    int consultas = 0;
    appState.setVendedor(std::nullopt);
    abrir([&](qint64, qint64, const PedidoLista::Filtros &) {
        ++consultas;
        return PedidoLista::Carga{};
    });
    EXPECT_TRUE(visivel("semSelecao"));
    EXPECT_EQ(w<QLabel>("semSelecao")->text(), "Selecione um vendedor e uma loja primeiro");
    EXPECT_FALSE(visivel("btnNovoPedido"));
    EXPECT_FALSE(rodape()->isVisibleTo(page.get()));
    EXPECT_FALSE(visivel("btnFinalizarTodos"));
    EXPECT_FALSE(visivel("lojaNome"));
    EXPECT_EQ(consultas, 0);
}

// The footer describes the period and the list describes the period narrowed by a tile. The test
// clicks a tile to see the list alone change, then moves the date to see both change.
TEST_F(OrderListPageTest, FooterCountsTotalsAndFilters) {
    const qint64 r = pedido({{"valor_total", 1000.0}});
    pedido({{"status", "sincronizado"}, {"valor_total", 234.5}, {"erro_envio", "Exception: falhou"}});
    pedido({{"status", "cancelado"}, {"valor_total", 99.0}});
    pedido({{"status", "outro"}, {"valor_total", 0.0}});
    abrir();
    EXPECT_EQ(w<QLabel>("lojaNome")->text(), "Loja Centro");
    EXPECT_EQ(w<QLabel>("lojaCodigo")->text(), "2");
    EXPECT_EQ(w<QLabel>("lojaCnpj")->text(), "11.222.333/0001-81");
    EXPECT_EQ(w<QPushButton>("btnDataInicial")->text(), "10/06/2024");
    EXPECT_EQ(page->idsMostrados().size(), 4);
    // 1000.00 + 234.50 = 1234.50: the cancelled order's 99.00 stays out of the total although the
    // order is listed and counted. The space after the currency sign is a no-break one, so a plain
    // space in the expected text would not match.
    EXPECT_EQ(rodape()->textoTotal(), QString::fromUtf8("Total dos pedidos: R$\u00A01.234,50"));
    const auto contagem = [&](const char *label) { return rodape()->tile(label)->count(); };
    EXPECT_EQ(contagem("SINC"), 1);
    EXPECT_EQ(contagem("ERRO SYNC"), 1);
    EXPECT_EQ(contagem("CANCELADO"), 1);
    EXPECT_EQ(contagem("RASCUNHO"), 1);

    rodape()->tile("RASCUNHO")->click();
    esperar();
    EXPECT_EQ(page->idsMostrados(), QList<qint64>{r});
    EXPECT_TRUE(rodape()->tile("RASCUNHO")->isSelected());
    EXPECT_EQ(contagem("SINC"), 1) << "a tile changes the list, not the footer";
    EXPECT_EQ(rodape()->textoTotal(), QString::fromUtf8("Total dos pedidos: R$\u00A01.234,50"));
    // A second click on the selected tile takes the filter off, which is why the filter is
    // expected to be empty and all four orders are back.
    rodape()->tile("RASCUNHO")->click();
    esperar();
    EXPECT_EQ(page->filtroStatus(), std::nullopt);
    EXPECT_EQ(page->idsMostrados().size(), 4);

    // Starts the period a day after the orders. Unlike a tile, the date narrows what the footer
    // counts too, so both the counter and the total fall to zero.
    page->setDataInicial(QDate(2024, 6, 11));
    esperar();
    EXPECT_TRUE(page->idsMostrados().isEmpty());
    EXPECT_EQ(contagem("RASCUNHO"), 0);
    EXPECT_EQ(rodape()->textoTotal(), QString::fromUtf8("Total dos pedidos: R$\u00A00,00"));
    EXPECT_TRUE(visivel("semPedidos"));
}

TEST_F(OrderListPageTest, CardsShowTheOrderAsStored) {
    // The flag sits on the client and not on the order. The orders made by pedido() belong to this
    // client, so the second card made below gets the notice button.
    seed.db().execute("UPDATE clientes SET aviso_cliente_servidor = 1 WHERE id = ?", {seed.cliente2});
    const qint64 semCliente = semClienteRow({{"codigo", ""}});
    const qint64 erro = pedido({{"status", "sincronizado"},
                                {"erro_envio", "<b>x</b>"},
                                {"tipo", "BONIFICACAO"},
                                {"cod_ped_venda_hadrel", "123"},
                                {"alterado_via_erp", 1},
                                {"valor_total", 1234.5}});
    abrir();
    // Newest first: the order made last is in row 0, and the one without a client is in row 1.
    ASSERT_EQ(page->idsMostrados(), (QList<qint64>{erro, semCliente}));
    // An empty code is shown as it is, which leaves the bare number sign, while an order with no
    // code at all falls back to its id, as with 57 below.
    EXPECT_EQ(page->model().data(page->model().index(1), Qt::DisplayRole).toString(), "Pedido #");
    EXPECT_FALSE(page->model().cartao(1)->cliente);
    EXPECT_EQ(PedidoListaModel::titulo(Pedido{.id = 57}), "Pedido #57");

    clicar(0, PedidoCardDelegate::Alvo::erro);
    EXPECT_EQ(textoDialogo(), "Erro no envio|<b>x</b>");
    // The stored error is text from outside the application. As plain text its tags are shown as
    // characters, and the dialog's text equals the stored words.
    EXPECT_EQ(
        qobject_cast<MessageDialog *>(page->dialogoAberto())->findChild<QLabel *>("dialogText")->textFormat(),
        Qt::PlainText);
    responder("Fechar");
    clicar(0, PedidoCardDelegate::Alvo::aviso);
    EXPECT_EQ(page->dialogoAberto()->objectName(), "dialogoAvisoClienteServidor");
    responder("Entendi");

    // A card whose client row is gone can still be opened: the form gets the order as it is.
    clicar(1, PedidoCardDelegate::Alvo::cartao);
    ASSERT_EQ(formulario.aberturas.size(), 1);
    EXPECT_EQ(formulario.aberturas.last().pedido->id, semCliente);
    esperar();
}

TEST_F(OrderListPageTest, ACancellationTheErpHasNotTakenIsMarkedOnItsCard) {
    const QString recusa = "Pedido já faturado.";
    // The four orders differ in two columns. A cancellation waits when the order has an ERP id and
    // is not marked as synchronised: the refused one and the unsent one do, the third has no ERP
    // id, and the fourth is already synchronised.
    const qint64 recusado = pedido({{"status", "cancelado"},
                                    {"sincronizado", 0},
                                    {"id_ped_venda_hadrel", 880},
                                    {"cod_ped_venda_hadrel", "880"},
                                    {"erro_envio", recusa},
                                    {"erro_tipo", "recusa"}});
    const qint64 aEnviar =
        pedido({{"status", "cancelado"}, {"sincronizado", 0}, {"id_ped_venda_hadrel", 881}});
    const qint64 nuncaEnviado = pedido({{"status", "cancelado"}, {"sincronizado", 0}});
    const qint64 aceito =
        pedido({{"status", "cancelado"}, {"sincronizado", 1}, {"id_ped_venda_hadrel", 882}});
    // Reads the order from the database and asks the delegate for its chips, so the rule is
    // checked without a page; none has been opened yet.
    const auto marcado = [this](qint64 id) {
        for (const PedidoCardDelegate::Chip &chip : PedidoCardDelegate::chips(lido(id)))
            if (chip.texto == "Cancelamento pendente")
                return true;
        return false;
    };
    EXPECT_TRUE(marcado(recusado));
    EXPECT_TRUE(marcado(aEnviar));
    EXPECT_FALSE(marcado(nuncaEnviado)) << "the ERP never had it: nothing waits";
    EXPECT_FALSE(marcado(aceito));

    abrir();
    ASSERT_EQ(page->idsMostrados(), (QList<qint64>{aceito, nuncaEnviado, aEnviar, recusado}));
    Screenshots::renderLightAndDark(*page, "pedidos-cancelamento-pendente");
    // The refusal's reason is where the seller looks for it, told as the notice tells it, then
    // the text the order keeps.
    clicar(3, PedidoCardDelegate::Alvo::erro);
    // The reason appears twice in different forms. Inside the sentence it loses its final full
    // stop, “Pedido já faturado”, because the sentence goes on; the detail keeps the stored text
    // with it. The order has no code, so the notice names it by its id. It was made first, hence
    // its place in the last row.
    EXPECT_EQ(
        textoDialogo(),
        QStringLiteral("Erro no envio|Cancelamento do pedido nº %1 de Padaria Sol — recusado pelo servidor: "
                       "“Pedido já faturado”. Resolva com o escritório.\n\nDetalhe: ")
                .arg(recusado) +
            recusa);
    responder("Fechar");
}

// Orders waiting for the ERP are no upload errors: one the server holds that the ERP has not taken
// in reads "Enviado" with its chip, under ENVIADO; a refused cancellation the seller dismissed
// is sent, neither cancelled nor a sync error, and its chip says what it waits for (the ERP's
// taking the order in, while the ERP has not, else its state): it counts under ENVIADO, so the
// footer counts every order listed, and the ENVIADO tile lists it.
TEST_F(OrderListPageTest, OrdersWaitingForTheErpAreNeitherErrorsNorCancelled) {
    const struct {
        const char *nome;
        QVariantMap linha;
        QStringList chips;
    } cases[] = {
        {"received, waiting for the ERP",
         {{"status", "enviado"},
          {"erro_envio", "duplicate key value (app_pedidos_id_pedido_app_key)"},
          {"erro_tipo", "aguarda_erp"}},
         {"VENDA", "Enviado", "Aguardando entrada no ERP"}},
        {"dismissed, the ERP has it",
         {{"status", "cancelado"},
          {"sincronizado", 1},
          {"id_ped_venda_hadrel", 880},
          {"erro_tipo", "dispensado"}},
         {"VENDA", "Enviado", "Aguardando o ERP"}},
        {"dismissed, the ERP has not taken it in",
         {{"status", "cancelado"}, {"sincronizado", 1}, {"erro_tipo", "dispensado"}},
         {"VENDA", "Enviado", "Aguardando entrada no ERP"}},
    };
    QList<qint64> ids;
    for (const auto &c : cases) {
        // Prepended, so the list of ids ends up in the order the page shows: newest first.
        ids.prepend(pedido(c.linha));
        QStringList chips;
        for (const PedidoCardDelegate::Chip &chip : PedidoCardDelegate::chips(lido(ids.first())))
            chips << chip.texto;
        EXPECT_EQ(chips, c.chips) << c.nome;
    }
    // A cancellation the ERP has accepted, as a contrast: it counts under CANCELADO while the
    // dismissed ones, stored with the same status, do not. It is the newest order and takes row 0,
    // which shifts the three cases to rows 1 to 3.
    pedido({{"status", "cancelado"}, {"sincronizado", 1}, {"id_ped_venda_hadrel", 990}});
    abrir();
    ASSERT_EQ(page->idsMostrados().size(), 4);
    const std::pair<const char *, int> tiles[] = {{"ENVIADO", 3}, {"ERRO SYNC", 0}, {"CANCELADO", 1}};
    // 3 + 0 + 1 makes the four orders listed: none is left out of the footer and none is counted
    // twice.
    for (const auto &[rotulo, quantos] : tiles)
        EXPECT_EQ(rodape()->tile(rotulo)->count(), quantos) << rotulo;
    // Row 1 holds the last case and row 3 the first, hence cases[2 - row] for the row after the
    // accepted cancellation.
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(page->model().temErroEnvio(row + 1)) << cases[2 - row].nome;
    Screenshots::renderLightAndDark(*page, "pedidos-aguardando-erp");
    rodape()->tile("ENVIADO")->click();
    esperar();
    // The accepted cancellation is not among ids, so it must have left the list when the tile was
    // clicked.
    EXPECT_EQ(page->idsMostrados(), ids) << "the ENVIADO tile lists what it counts";
}

// An order the ERP closed or cancelled before a change saved here reached it reads as the ERP left
// it ("Fechado", "Cancelado"), no upload error: its card is not the error's, a chip says the change
// did not reach the ERP, and its button reads the notice's line under the notice's own heading.
// A dismissed change reads "Enviado" with the chip of its wait and offers no status action. The
// footer counts each under its status. Pictured light and dark.
TEST_F(OrderListPageTest, AChangeThatDidNotReachTheErpReadsAsTheOrdersOwnState) {
    // The stored reason is taken from the function that words it, told whether the ERP cancelled
    // or closed the order. The expected dialog texts are written out in the table, so a change of
    // that wording has to be made there as well.
    const auto encerrado = [](const char *codigo, const char *status, qint64 idErp, double valor) {
        return QVariantMap{{"codigo", codigo},
                           {"status", status},
                           {"sincronizado", 1},
                           {"id_ped_venda_hadrel", idErp},
                           {"cod_ped_venda_hadrel", QStringLiteral("PV%1").arg(idErp)},
                           {"valor_total", valor},
                           {"erro_envio", RegistroRecusado::motivoEncerradoAntesDaAlteracao(
                                              QLatin1String(status) == QLatin1String("cancelado"))},
                           {"erro_tipo", "encerrado_antes_da_alteracao"}};
    };
    // Two orders the ERP ended before the change reached it, one order the ERP changed, and one
    // whose change was dismissed. An empty dialogo stands for a card that must have no button, and
    // both the model and the delegate are held to it.
    const struct {
        const char *nome;
        QVariantMap linha;
        QStringList chips;
        QString dialogo; // the button's title|text; empty: no button
    } cases[] = {
        {"fechado-antes",
         encerrado("ENC-1", "fechado", 901, 100),
         {"VENDA", "Fechado", "Alteração não chegou ao ERP", "Hadrel: #PV901"},
         "Fechado no ERP antes da alteração|Pedido ENC-1 de Padaria Sol — o ERP fechou o pedido antes de "
         "receber a alteração salva neste computador; a alteração não chegou ao ERP. Resolva com o "
         "escritório."},
        {"cancelado-antes",
         encerrado("ENC-2", "cancelado", 902, 50),
         {"VENDA", "Cancelado", "Alteração não chegou ao ERP", "Hadrel: #PV902"},
         "Cancelado no ERP antes da alteração|Pedido ENC-2 de Padaria Sol — o ERP cancelou o pedido antes de "
         "receber a alteração salva neste computador; a alteração não chegou ao ERP. Resolva com o "
         "escritório."},
        {"alterado-no-erp",
         {{"codigo", "ALT-1"},
          {"status", "sincronizado"},
          {"sincronizado", 1},
          {"id_ped_venda_hadrel", 904},
          {"cod_ped_venda_hadrel", "PV904"},
          {"valor_total", 70.42},
          {"alterado_via_erp", 1},
          {"alteracoes_erp",
           QString::fromUtf8("Observações de “Entregar cedo” para “Entregar na sexta”; Total "
                             "de “R$ 73.11” para “R$ 70.42”")}},
         {"VENDA", "Sincronizado", "Alterado via ERP", "Hadrel: #PV904"},
         "Alterado via ERP|Pedido ALT-1 de Padaria Sol — o ERP alterou Observações de “Entregar cedo” para "
         "“Entregar na sexta”; Total de “R$ 73.11” para “R$ 70.42”. O pedido mostra os valores do ERP."},
        {"alteracao-dispensada",
         {{"codigo", "DSP-1"},
          {"status", "enviado"},
          {"sincronizado", 0},
          {"id_ped_venda_hadrel", 903},
          {"cod_ped_venda_hadrel", "PV903"},
          {"valor_total", 30},
          {"erro_tipo", "dispensado"}},
         {"VENDA", "Enviado", "Aguardando o ERP", "Hadrel: #PV903"},
         {}},
    };
    for (const auto &c : cases)
        pedido(c.linha);
    abrir();
    ASSERT_EQ(page->model().rowCount(), int(std::size(cases)));
    const std::pair<const char *, int> tiles[] = {
        {"FECHADO", 1}, {"CANCELADO", 1}, {"ENVIADO", 1}, {"SINC", 1}, {"ERRO SYNC", 0}};
    for (const auto &[rotulo, quantos] : tiles) {
        ASSERT_NE(rodape()->tile(rotulo), nullptr) << rotulo;
        EXPECT_EQ(rodape()->tile(rotulo)->count(), quantos) << rotulo;
    }
    // 100 + 70.42 + 30 = 200.42. The order cancelled in the ERP, worth 50, is not in the total.
    EXPECT_EQ(rodape()->textoTotal(), QString::fromUtf8("Total dos pedidos: R$\u00A0200,42"));
    Screenshots::renderLightAndDark(*page, "pedidos-alteracao-nao-chegou");
    for (int row = 0; row < int(std::size(cases)); ++row) {
        // The newest case is in row 0: with four cases, row 0 takes cases[3] and row 3 takes
        // cases[0].
        const auto &c = cases[std::size(cases) - 1 - row]; // newest first
        SCOPED_TRACE(c.nome);
        const Pedido p = *page->model().pedido(row);
        QStringList chips;
        for (const PedidoCardDelegate::Chip &chip : PedidoCardDelegate::chips(p))
            chips << chip.texto;
        EXPECT_EQ(chips, c.chips);
        EXPECT_FALSE(page->model().temErroEnvio(row)) << "no upload error";
        // The model and the delegate answer the same question by different routes. If they
        // disagreed, a card could keep room for a button that does nothing, or lack one it needs.
        EXPECT_EQ(page->model().temBotaoMotivo(row), !c.dialogo.isEmpty());
        EXPECT_EQ(PedidoCardDelegate::comMotivo(p), !c.dialogo.isEmpty());
        // The menu is built but not opened, and it belongs to the caller, so the pointer deletes
        // it at the end of the pass.
        const std::unique_ptr<QMenu> menuDoCartao(page->criarMenu(p));
        QStringList menu;
        // Collected by object name, which does not change when an entry's label does.
        for (QAction *a : menuDoCartao->actions())
            menu << a->objectName();
        // An order the ERP changed reads as any synchronised one; the others are only looked at.
        if (QLatin1String(c.nome) != QLatin1String("alterado-no-erp")) {
            EXPECT_FALSE(menu.contains("acao_refinalizar") || menu.contains("acao_cancelar"))
                << "only looked at";
        }
        if (c.dialogo.isEmpty())
            continue;
        clicar(row, PedidoCardDelegate::Alvo::erro);
        EXPECT_EQ(textoDialogo(), c.dialogo);
        Screenshots::renderLightAndDark(*page->dialogoAberto(),
                                        QStringLiteral("pedidos-aviso-%1").arg(c.nome));
        responder("Fechar");
    }
}

// "Ver motivo do erro" shows first what the home screen's notice says of the order, word for word
// (its kind's words; for an order kept back, those of what its client waits for), then, as the
// detail, the server's own words whole: never the "Exception: " or the "Erro ao criar pedido na
// API: " the order keeps them under, nor the application's own words or advice (a blocked client,
// an order waiting for its client, a failure on the way, an id that is not a number have no detail).
// The stored text stays as it is. Orders of every kind; those that only wait for the ERP have no
// error button, and their chip says what they wait for.
TEST_F(OrderListPageTest, TheCardsReasonReadsAsTheNoticeThenTheServersOwnWords) {
    Database &db = seed.db();
    // With an id in the ERP this client holds no order back, so the orders given to it read by
    // their own error. The other three clients below each lack that id for a different reason.
    db.update("UPDATE clientes SET id_pessoa = 7001 WHERE id = ?", {seed.cliente1});
    // This client was itself refused, so an order kept back for it is told to wait for the
    // client's correction. The next one failed on the way and reads as waiting to be sent; the
    // last has no error and reads as waiting for the ERP to register it.
    db.update("UPDATE clientes SET erro_envio = 'CPF já cadastrado em outra filial.', erro_tipo = 'recusa' "
              "WHERE id = ?",
              {seed.cliente2});
    const qint64 casaAzul =
        seed.cliente("Casa Azul", {{"erro_envio", "Falha HTTP 503"}, {"erro_tipo", "falha"}});
    const qint64 casaVerde = seed.cliente("Casa Verde");
    // The same stored text is used for all three waiting orders. What the seller reads differs by
    // the state of the client alone, which shows that the notice looks at the client and not at
    // these words.
    const QString esperando = "Exception: Cliente ainda aguardando o codigo do Hadrel. Sincronize novamente; "
                              "assim que o cadastro for confirmado, o pedido sera enviado automaticamente.";
    // The three named columns are inserted last, so they win over the extra ones. A null value
    // stores NULL, which is how an order without an error or without a kind is written.
    const auto linha = [](const char *status, const QVariant &erro, const QVariant &tipo,
                          QVariantMap mais = {}) {
        mais.insert("status", status);
        mais.insert("erro_envio", erro);
        mais.insert("erro_tipo", tipo);
        return mais;
    };
    // Each row pairs what is stored with what is read. “Exception: Sem limite.” becomes “Sem
    // limite” inside the notice's sentence and “Sem limite.” as the detail: the prefix goes from
    // both, the full stop from the sentence only. A line break in a server's answer turns into a
    // space in the sentence and is kept in the detail. The rows with a chip have neither text,
    // since they have no button.
    const struct {
        const char *nome;
        QVariantMap linha;
        QString texto;   // the notice's words after the record's name; empty: a wait, with no error button
        QString detalhe; // the server's own words; empty: no detail
        const char *chip = nullptr;
    } cases[] = {
        {"recusado", linha("erro_sync", "Exception: Sem limite.", "recusa"),
         "recusado pelo servidor: “Sem limite”. Corrija e sincronize novamente.", "Sem limite."},
        {"recusado-sem-tipo",
         linha("erro_sync", "Exception: Erro ao criar pedido na API: Tabela de preço inativa.", QVariant()),
         "recusado pelo servidor: “Tabela de preço inativa”. Corrija e sincronize novamente.",
         "Tabela de preço inativa."},
        {"recusado-produto", linha("erro_sync", "Exception: Produto fora de linha.", "recusa"),
         "recusado pelo servidor: “Produto fora de linha”. Corrija e sincronize novamente.",
         "Produto fora de linha."},
        {"recusado-validacao",
         linha("erro_sync",
               "Exception: Erro ao criar pedido na API: Dados inválidos: acrescimoPercentual\nDetalhes: "
               "{acrescimoPercentual: máximo 100}",
               "recusa"),
         "recusado pelo servidor: “Dados inválidos: acrescimoPercentual Detalhes: {acrescimoPercentual: "
         "máximo 100}”. Corrija e sincronize novamente.",
         "Dados inválidos: acrescimoPercentual\nDetalhes: {acrescimoPercentual: máximo 100}"},
        {"recusado-nao-encontrado",
         linha("erro_sync",
               "Exception: Erro ao criar pedido na API: Produto 123 não encontrado\nVerifique se os dados "
               "foram sincronizados corretamente.",
               "recusa"),
         "recusado pelo servidor: “Produto 123 não encontrado”. Corrija e sincronize novamente.",
         "Produto 123 não encontrado"},
        {"resposta", linha("erro_sync", "Vendedor sem acesso à filial 1", "resposta"),
         "o servidor respondeu: “Vendedor sem acesso à filial 1”. Sincronizar de novo não muda a resposta: "
         "resolva com o escritório.",
         "Vendedor sem acesso à filial 1"},
        {"resposta-bonificacao", linha("erro_sync", "Sem permissão para vender bonificação.", "resposta"),
         "o servidor respondeu: “Sem permissão para vender bonificação”. Sincronizar de novo não muda a "
         "resposta: resolva com o escritório.",
         "Sem permissão para vender bonificação."},
        {"alteracao-recusada",
         linha("erro_sync",
               "Exception: Erro ao atualizar pedido na API: Pedido já sincronizado (SYNCED_ORDER)",
               "alteracao_recusada"),
         "a alteração salva neste computador não chegou ao ERP; o servidor respondeu: “Pedido já "
         "sincronizado (SYNCED_ORDER)”. Resolva com o escritório.",
         "Pedido já sincronizado (SYNCED_ORDER)"},
        {"bloqueio",
         linha("erro_sync",
               "Exception: Cliente bloqueado para vendas (Inadimplente). Pedido nao enviado ao "
               "Hadrel.",
               "bloqueio"),
         "não pode ser enviado: Cliente bloqueado para vendas (Inadimplente). Pedido nao enviado ao Hadrel. "
         "Só o escritório pode desbloquear o cliente no ERP; nada a corrigir neste computador.",
         {}},
        {"correcao",
         linha("erro_sync", "Exception: Produto sem código no ERP.", "correcao"),
         "não pode ser enviado: Produto sem código no ERP. Corrija-o neste computador.",
         {}},
        {"falha",
         linha("erro_sync", "Falha HTTP 503", "falha"),
         "não enviado por falha na comunicação (Falha HTTP 503). Será enviado na próxima sincronização.",
         {}},
        {"falha-tempo",
         linha("erro_sync", "Exception: Falha HTTP: tempo de espera esgotado", "falha"),
         "não enviado por falha na comunicação (Falha HTTP: tempo de espera esgotado). Será enviado na "
         "próxima sincronização.",
         {}},
        {"aguarda-correcao-do-cliente",
         linha("erro_sync", esperando, "correcao", {{"id_cliente", seed.cliente2}}),
         "aguarda a correção do cliente Padaria Sol. Nada a corrigir no pedido.",
         {}},
        {"aguarda-envio-do-cliente",
         linha("erro_sync", esperando, "correcao", {{"id_cliente", casaAzul}}),
         "aguarda o envio do cliente Casa Azul, que não chegou ao ERP por falha na comunicação. O cliente "
         "vai primeiro na próxima sincronização; nada a corrigir no pedido.",
         {}},
        {"aguarda-erp-cadastrar-cliente",
         linha("erro_sync", esperando, "correcao", {{"id_cliente", casaVerde}}),
         "aguarda o ERP cadastrar o cliente Casa Verde. Nada a corrigir: será enviado em seguida.",
         {}},
        {"cancelamento-recusado",
         linha("cancelado", "Pedido já faturado.", "recusa", {{"id_ped_venda_hadrel", 880}}),
         "recusado pelo servidor: “Pedido já faturado”. Resolva com o escritório.", "Pedido já faturado."},
        {"cancelamento-resposta",
         linha("cancelado", "Sem permissão para cancelar pedidos da filial 1.", "resposta",
               {{"id_ped_venda_hadrel", 881}}),
         "o servidor respondeu: “Sem permissão para cancelar pedidos da filial 1”. Sincronizar de novo não "
         "muda a resposta: resolva com o escritório.",
         "Sem permissão para cancelar pedidos da filial 1."},
        {"cancelamento-id-nao-numerico",
         linha("cancelado", "PV-000006", "id_nao_numerico"),
         "o aplicativo encontrou o pedido no servidor com o id “PV-000006”, que não é um número, e não tem "
         "como enviar o cancelamento com ele. Sincronizar de novo não muda isso: resolva com o escritório.",
         {}},
        {"cancelamento-falha",
         linha("cancelado", "Falha HTTP 502", "falha", {{"id_ped_venda_hadrel", 883}}),
         "não enviado por falha na comunicação (Falha HTTP 502). Será enviado na próxima sincronização.",
         {}},
        {"recebido",
         linha("enviado", "duplicate key value (app_pedidos_id_pedido_app_key)", "aguarda_erp"),
         {},
         {},
         "Aguardando entrada no ERP"},
        {"recebido-2",
         linha("enviado", "Pedido recebido pelo servidor (id 5), ainda sem número no ERP.", "aguarda_erp"),
         {},
         {},
         "Aguardando entrada no ERP"},
        {"dispensado-entrada",
         linha("cancelado", QVariant(), "dispensado", {{"sincronizado", 1}}),
         {},
         {},
         "Aguardando entrada no ERP"},
        {"dispensado-situacao",
         linha("cancelado", QVariant(), "dispensado", {{"sincronizado", 1}, {"id_ped_venda_hadrel", 884}}),
         {},
         {},
         "Aguardando o ERP"},
    };
    int n = 0;
    for (const auto &c : cases) {
        // Gives each order its own code, R-01, R-02 and so on. The notices are found again by the
        // record's name, and that name contains the code.
        QVariantMap valores = c.linha;
        valores.insert("codigo", QStringLiteral("R-%1").arg(++n, 2, 10, QChar('0')));
        // pedido() would fill in the second client, which is refused here and would turn the row
        // into a waiting one. The client the ERP knows is therefore put in first.
        if (!valores.contains("id_cliente"))
            valores.insert("id_cliente", seed.cliente1);
        pedido(valores);
    }
    abrir();
    ASSERT_EQ(page->model().rowCount(), int(std::size(cases)));
    Screenshots::renderLightAndDark(*page, "pedidos-motivos-todos");
    // What the home screen's notice reads of each order.
    QHash<QString, QString> noAviso;
    // The map is built from the same call the notice reads, keyed by the record's name. The card's
    // text can then be compared with the notice itself and not just with the expected words.
    for (const RegistroRecusado &r : OrderSeed::helper().getRegistrosRecusados(seed.loja, std::nullopt))
        noAviso.insert(r.registro, RegistroRecusado::linha(r));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        // Row 0 is the last case of the table, as the newest order comes first.
        const int indice = int(std::size(cases)) - 1 - i; // newest first
        const auto &c = cases[indice];
        SCOPED_TRACE(c.nome);
        const Pedido p = lido(page->idsMostrados().at(i));
        // The tidied wording must be made when it is shown. If the stored column were rewritten
        // instead, this comparison with the table's raw text would fail; a null there has to come
        // back as no value.
        EXPECT_EQ(p.erroEnvio, c.linha.value("erro_envio").isNull()
                                   ? std::nullopt
                                   : std::optional(c.linha.value("erro_envio").toString()))
            << "the stored text stays as it is";
        // Builds the record's name as the notice writes it, by the order's status, code and
        // client. A cancelled order is named as the cancellation of an order, since that is what
        // failed to be sent.
        const QString nome = (p.status == "cancelado" ? QStringLiteral("Cancelamento do pedido ")
                                                      : QStringLiteral("Pedido ")) +
                             *p.codigo + " de " + OrderSeed::helper().getCliente(p.idCliente)->razaoSocial;
        EXPECT_EQ(page->model().temErroEnvio(i), !c.texto.isEmpty());
        // Orders that only wait have no button to click. Their chip is checked instead, and the
        // rest of the pass, which opens the dialog, is skipped.
        if (c.texto.isEmpty()) {
            QStringList chips;
            for (const PedidoCardDelegate::Chip &chip : PedidoCardDelegate::chips(p))
                chips << chip.texto;
            EXPECT_TRUE(chips.contains(QString::fromUtf8(c.chip))) << chips.join(", ").toStdString();
            continue;
        }
        ASSERT_TRUE(noAviso.contains(nome));
        EXPECT_EQ(noAviso.value(nome), nome + " — " + c.texto);
        // The list is longer than the window, and clicar() sends its click to a position in the
        // viewport, so the card has to be brought into view first.
        page->lista()->scrollTo(page->model().index(i));
        QApplication::processEvents();
        clicar(i, PedidoCardDelegate::Alvo::erro);
        const QString texto = textoDialogo();
        // The detail, with its heading, is there only when the server said something. For the
        // other rows the dialog must end with the notice, so a stray empty detail would fail the
        // comparison.
        EXPECT_EQ(texto, "Erro no envio|" + noAviso.value(nome) +
                             (c.detalhe.isEmpty() ? QString() : "\n\nDetalhe: " + c.detalhe));
        EXPECT_FALSE(texto.contains("Exception: "));
        EXPECT_FALSE(texto.contains("Sincronize novamente;")) << "the application's own advice";
        EXPECT_FALSE(texto.contains("Verifique se os dados")) << "the application's own advice";
        Screenshots::renderLightAndDark(*page->dialogoAberto(),
                                        QStringLiteral("pedidos-motivo-%1").arg(c.nome));
        responder("Fechar");
    }
}

// The new-order button floats over the list's bottom corner: scrolled to its end, the list shows
// its last card whole above the button, so the card's error button can still be clicked.
TEST_F(OrderListPageTest, TheNewOrderButtonNeverCoversTheLastCard) {
    // The ERP knows the client: the order reads as refused.
    seed.db().update("UPDATE clientes SET id_pessoa = 7001 WHERE id = ?", {seed.cliente2});
    for (int i = 0; i < 6; ++i)
        pedido({{"status", "erro_sync"}, {"erro_envio", "Cliente sem limite de crédito disponível."}});
    abrir();
    QListView *lista = page->lista();
    // The end of the list is the position where the last card could lie under the floating button
    // with no way to scroll it free.
    lista->scrollToBottom();
    QApplication::processEvents();
    const int ultima = page->model().rowCount() - 1;
    const QRect linha = lista->visualRect(page->model().index(ultima));
    // The two flags say which buttons the card has: the first the error's, the second the client
    // notice's. They have to match the card, or the rectangles would be those of another layout.
    const auto g = PedidoCardDelegate::geometria(linha, true, false);
    QWidget *botao = w("btnNovoPedido");
    // The card's rectangle is in the viewport's coordinates and the button's geometry in those of
    // its parent. The card is mapped to that parent first; without it the two could seem apart
    // while they overlap.
    const QRect cartao(lista->viewport()->mapTo(botao->parentWidget(), g.cartao.topLeft()), g.cartao.size());
    EXPECT_TRUE(lista->viewport()->rect().contains(g.cartao)) << "the last card shows whole";
    EXPECT_FALSE(cartao.intersects(botao->geometry())) << "the button lies over the last card";
    // The click proves what the rectangles suggest: the button of the last card can be reached and
    // opens its own dialog.
    clicar(ultima, PedidoCardDelegate::Alvo::erro);
    EXPECT_TRUE(textoDialogo().startsWith("Erro no envio|Pedido nº ")) << textoDialogo().toStdString();
    EXPECT_TRUE(textoDialogo().endsWith("\n\nDetalhe: Cliente sem limite de crédito disponível."))
        << textoDialogo().toStdString();
    responder("Fechar");
}

// In the smallest window the application takes (1366×600), the new-order button covers no card's
// buttons or texts wherever the list is scrolled: the cards end before the column it floats in.
TEST_F(OrderListPageTest, InTheSmallestWindowTheNewOrderButtonCoversNoCard) {
    seed.db().update("UPDATE clientes SET id_pessoa = 7001 WHERE id = ?", {seed.cliente2});
    pedido({{"status", "erro_sync"}, {"erro_envio", "Cliente sem limite de crédito disponível."}});
    // These are newer than the refused order, so one of them is the first card, and its notice of
    // the ERP's changes is the button looked at below. Together with the refused order they make
    // nine cards, more than the small window shows.
    for (int i = 0; i < 8; ++i)
        pedido({{"status", "sincronizado"},
                {"sincronizado", 1},
                {"id_ped_venda_hadrel", 8800 + i},
                {"cod_ped_venda_hadrel", QString::number(8800 + i)},
                {"alteracoes_erp", "Observações de “Entregar de manhã” para “Entregar à tarde”"}});
    abrir();
    page->resize(1366, 600);
    QApplication::processEvents();
    QListView *lista = page->lista();
    QWidget *botao = w("btnNovoPedido");
    // Without a scroll range the walk below would look at a single position and show nothing about
    // the others.
    ASSERT_GT(lista->verticalScrollBar()->maximum(), 0) << "the list scrolls in this window";
    // Every card in view, at each step of the scroll, against the button.
    const auto cobertos = [&] {
        QStringList cobertos;
        for (int row = 0; row < page->model().rowCount(); ++row) {
            const QRect linha = lista->visualRect(page->model().index(row));
            // Rows scrolled out of view still have a rectangle, above or below the viewport. They
            // are skipped, since the button cannot cover what is not shown.
            if (!linha.intersects(lista->viewport()->rect()))
                continue;
            const auto g = PedidoCardDelegate::geometria(linha, *page->model().cartao(row));
            const QRect cartao(lista->viewport()->mapTo(botao->parentWidget(), g.cartao.topLeft()),
                               g.cartao.size());
            // The row and the scroll position are noted rather than asserted, so that one failure
            // lists all the places where the button covers a card.
            if (cartao.intersects(botao->geometry()))
                cobertos << QStringLiteral("row %1 at %2").arg(row).arg(lista->verticalScrollBar()->value());
        }
        return cobertos;
    };
    QStringList todos;
    QScrollBar *barra = lista->verticalScrollBar();
    // Steps of 40, cut to the end of the range so that the last position is looked at as well:
    // with a maximum of 100 the positions are 0, 40, 80 and 100. The test for the end comes after
    // the check, and a maximum of 0 would still give one pass.
    for (int valor = 0;; valor = std::min(valor + 40, barra->maximum())) {
        barra->setValue(valor);
        QApplication::processEvents();
        todos << cobertos();
        if (valor == barra->maximum())
            break;
    }
    EXPECT_TRUE(todos.isEmpty()) << todos.join(", ").toStdString();
    barra->setValue(0);
    QApplication::processEvents();
    for (const auto &r : Screenshots::renderLightAndDark(*page, "pedidos-lista-1366x600")) {
        // The first card's "Ver aviso" is drawn whole, left of the button.
        const auto g = PedidoCardDelegate::geometria(lista->visualRect(page->model().index(0)),
                                                     *page->model().cartao(0));
        ASSERT_FALSE(g.erro.isEmpty());
        // Some orange inside the button's rectangle shows that it was painted there. Geometry
        // alone would not tell whether the delegate drew it.
        EXPECT_TRUE(Screenshots::anyPixel(r, *page, *lista->viewport(), Screenshots::isOrange, g.erro))
            << r.dark;
        // Mapped to the page, the one parent the list's viewport and the floating button have in
        // common, so that their horizontal positions can be compared.
        const QRect erro(lista->viewport()->mapTo(page.get(), g.erro.topLeft()), g.erro.size());
        EXPECT_LT(erro.right(), botao->mapTo(page.get(), QPoint(0, 0)).x()) << r.dark;
    }
    clicar(0, PedidoCardDelegate::Alvo::erro);
    EXPECT_TRUE(textoDialogo().contains("Observações de “Entregar de manhã” para “Entregar à tarde”"))
        << textoDialogo().toStdString();
    responder("Fechar");
}

// Every "Alterado via ERP" chip has its "Ver aviso": the chip is drawn from the words its button and
// the home screen's notice show, so it goes with them when the seller dismisses them; a bare flag,
// with no words to read, draws neither.
TEST_F(OrderListPageTest, EveryChipOfTheErpsChangesHasItsNotice) {
    const QString palavras = QStringLiteral("Frete de “R$ 12.50” para “R$ 20.00”");
    struct Caso {
        const char *nome;
        QVariantMap linha;
        bool dispensado;
        bool chip;
    };
    // The flag and the words are set independently, and the dismissal is added on top. The chip is
    // expected for the two rows whose words are still there, whatever the flag says.
    const Caso casos[] = {
        {"bandeira-sem-palavras", {{"alterado_via_erp", 1}}, false, false},
        {"palavras", {{"alteracoes_erp", palavras}}, false, true},
        {"bandeira-e-palavras", {{"alterado_via_erp", 1}, {"alteracoes_erp", palavras}}, false, true},
        {"dispensado", {{"alterado_via_erp", 1}, {"alteracoes_erp", palavras}}, true, false},
    };
    // Points into the table above, which lives as long as the test. Going by id frees the loop
    // below from the order of the list.
    QHash<qint64, const Caso *> porId;
    for (const Caso &c : casos) {
        QVariantMap valores = c.linha;
        valores.insert("status", "sincronizado");
        valores.insert("sincronizado", 1);
        valores.insert("codigo", QString::fromLatin1(c.nome).left(12));
        const qint64 id = pedido(valores);
        porId.insert(id, &c);
        // Dismissed before the page opens, so the first load already finds the order without its
        // words. Only the record about the ERP's changes is taken, in case the order has others.
        if (c.dispensado) {
            for (const RegistroRecusado &r : OrderSeed::helper().getRegistrosDoPedido(id)) {
                if (r.situacao == RegistroRecusado::Situacao::alteradoNoErp) {
                    ASSERT_TRUE(OrderSeed::helper().dispensarRegistro(r));
                }
            }
        }
    }
    abrir();
    ASSERT_EQ(page->model().rowCount(), int(std::size(casos)));
    for (int i = 0; i < page->model().rowCount(); ++i) {
        const Pedido p = lido(page->idsMostrados().at(i));
        const Caso &c = *porId.value(*p.id);
        SCOPED_TRACE(c.nome);
        QStringList chips;
        for (const PedidoCardDelegate::Chip &chip : PedidoCardDelegate::chips(p))
            chips << chip.texto;
        EXPECT_EQ(chips.contains("Alterado via ERP"), c.chip) << chips.join(", ").toStdString();
        EXPECT_EQ(page->model().temBotaoMotivo(i), c.chip) << "the chip and its button agree";
        EXPECT_EQ(PedidoCardDelegate::comMotivo(p), c.chip);
        // Asked again of the database after the dismissal. Chip, button and notice are thereby
        // compared with one expectation, and none can be there without the others.
        bool noAviso = false;
        for (const RegistroRecusado &r : OrderSeed::helper().getRegistrosDoPedido(*p.id))
            noAviso = noAviso || r.situacao == RegistroRecusado::Situacao::alteradoNoErp;
        EXPECT_EQ(noAviso, c.chip) << "the home screen's notice lists what the chip tells";
        if (!c.chip)
            continue;
        page->lista()->scrollTo(page->model().index(i));
        QApplication::processEvents();
        clicar(i, PedidoCardDelegate::Alvo::erro);
        EXPECT_TRUE(textoDialogo().startsWith("Alterado via ERP|")) << textoDialogo().toStdString();
        EXPECT_TRUE(textoDialogo().contains(palavras)) << textoDialogo().toStdString();
        responder("Fechar");
    }
    Screenshots::renderLightAndDark(*page, "pedidos-alterado-via-erp");
}

// The chip "Alteração do escritório substituída" has its "Ver aviso" too: the card's button opens the
// office's values the seller's change replaced, in the words of the home screen's notice, with the
// ERP's changes when the order tells both; once the seller dismisses them, chip and button go.
TEST_F(OrderListPageTest, TheOfficesReplacedValuesChipHasItsNotice) {
    const QString escritorio = QStringLiteral("o escritório tinha alterado Frete para “R$ 12.00”");
    const QString erp =
        QStringLiteral("Observações de “Entregar de manhã; portão lateral” para “Entregar à tarde”");
    struct Caso {
        const char *nome;
        QVariantMap linha;
        bool dispensado;
        QStringList chips;
        QString dialogo; // "" with no button
    };
    const QString linhaEscritorio =
        "o escritório tinha alterado Frete para “R$ 12.00”; foi enviada a sua alteração.";
    const QString linhaErp = "o ERP alterou " + erp + ". O pedido mostra os valores do ERP.";
    // The second order has both texts. Its dialog takes the title of the office's change and sets
    // the two lines one after the other with a blank line between, each starting with the order's
    // name; the third shows nothing once dismissed.
    const Caso casos[] = {
        {"escritorio",
         {{"aviso_escritorio", escritorio}},
         false,
         {"Alteração do escritório substituída"},
         "Alteração do escritório substituída pela sua|Pedido ESC1 de Padaria Sol — " + linhaEscritorio},
        {"escritorio-e-erp",
         {{"aviso_escritorio", escritorio}, {"alteracoes_erp", erp}},
         false,
         {"Alterado via ERP", "Alteração do escritório substituída"},
         "Alteração do escritório substituída pela sua|Pedido ESC2 de Padaria Sol — " + linhaEscritorio +
             "\n\nPedido ESC2 de Padaria Sol — " + linhaErp},
        {"escritorio-dispensado", {{"aviso_escritorio", escritorio}}, true, {}, ""},
    };
    QHash<qint64, const Caso *> porId;
    int n = 0;
    for (const Caso &c : casos) {
        QVariantMap valores = c.linha;
        valores.insert("status", "sincronizado");
        valores.insert("sincronizado", 1);
        // The codes ESC1 and ESC2 appear in the expected dialog texts, so the order of the rows in
        // the table must stay as it is.
        valores.insert("codigo", QStringLiteral("ESC%1").arg(++n));
        const qint64 id = pedido(valores);
        porId.insert(id, &c);
        if (c.dispensado) {
            // Every record of the order is dismissed here, whatever its kind, so nothing is left
            // for a chip or a button to tell.
            for (const RegistroRecusado &r : OrderSeed::helper().getRegistrosDoPedido(id)) {
                ASSERT_TRUE(OrderSeed::helper().dispensarRegistro(r))
                    << RegistroRecusado::linha(r).toStdString();
            }
        }
    }
    abrir();
    ASSERT_EQ(page->model().rowCount(), int(std::size(casos)));
    for (int i = 0; i < page->model().rowCount(); ++i) {
        const Pedido p = lido(page->idsMostrados().at(i));
        const Caso &c = *porId.value(*p.id);
        SCOPED_TRACE(c.nome);
        QStringList chips;
        // Keeps the chips that begin with “Alter”, which both chips looked for here do. The type
        // and status chips that the card also has stay out of the comparison.
        for (const PedidoCardDelegate::Chip &chip : PedidoCardDelegate::chips(p))
            if (chip.texto.startsWith("Alter"))
                chips << chip.texto;
        EXPECT_EQ(chips, c.chips);
        EXPECT_EQ(page->model().temBotaoMotivo(i), !c.dialogo.isEmpty()) << "every such chip has its button";
        if (c.dialogo.isEmpty())
            continue;
        page->lista()->scrollTo(page->model().index(i));
        QApplication::processEvents();
        clicar(i, PedidoCardDelegate::Alvo::erro);
        EXPECT_EQ(textoDialogo(), c.dialogo);
        responder("Fechar");
    }
    // Two chips that do not fit the card side by side: the second ends in an ellipsis inside the card,
    // and nothing is painted past the card's right edge.
    page->lista()->scrollToTop();
    QApplication::processEvents();
    // A picture of the viewport as painted. Geometry cannot show text that runs over the card's
    // edge, but the pixels beside the card can.
    const QImage vista = page->lista()->viewport()->grab().toImage();
    for (int i = 0; i < page->model().rowCount(); ++i) {
        const QRect linha = page->lista()->visualRect(page->model().index(i));
        // A row cut by the window would have points outside the picture, where reading a pixel has
        // no defined result.
        if (!vista.rect().contains(linha))
            continue;
        const QRect cartao =
            PedidoCardDelegate::geometria(linha, page->model().temBotaoMotivo(i), false).cartao;
        // The top right corner of the row lies beside the card and gives the colour of the bare
        // background. Any other colour right of the card means that something was painted there.
        const QRgb fundo = vista.pixel(linha.right(), linha.top());
        int pintados = 0;
        // Starts three pixels past the card's right edge, leaving a narrow margin beside it, and
        // goes to the end of the row. Each differing pixel adds one to the count.
        for (int x = cartao.right() + 3; x <= linha.right(); ++x)
            for (int y = cartao.top(); y <= cartao.bottom(); ++y)
                pintados += vista.pixel(x, y) != fundo;
        EXPECT_EQ(pintados, 0) << "row " << i << ": painted past the card's edge";
    }
    Screenshots::renderLightAndDark(*page, "pedidos-escritorio-substituido");
}

TEST_F(OrderListPageTest, SearchReloadsAndOnlyTheNewestLoadIsShown) {
    const qint64 a = pedido({{"codigo", "AAA1"}});
    pedido({{"codigo", "BBB2"}});
    int cargas = 0;
    // Passes on to the real loading and counts, so the number of loads can be checked as well as
    // their results.
    abrir([&](qint64 v, qint64 l, const PedidoLista::Filtros &f) {
        ++cargas;
        return PedidoLista::carregar(OrderSeed::helper(), v, l, f);
    });
    auto *busca = w<QLineEdit>("buscaPedidos");
    // Changing the text to blanks does start a load, but it is one without a search, so both
    // orders stay. The expected count of three below is made up of the opening, this one and the
    // search for AAA.
    busca->setText("   ");
    esperar();
    EXPECT_EQ(page->idsMostrados().size(), 2) << "blanks search nothing";
    EXPECT_TRUE(busca->isClearButtonEnabled());
    busca->setText("AAA");
    esperar();
    EXPECT_EQ(page->idsMostrados(), QList<qint64>{a});
    EXPECT_EQ(cargas, 3);
    busca->setText("ZZZ");
    esperar();
    EXPECT_TRUE(visivel("semPedidos"));
    ASSERT_TRUE(visivel("btnLimparBusca"));
    // The button on the empty list clears the field, and the change of the text brings the list
    // back without another step.
    w<QPushButton>("btnLimparBusca")->click();
    esperar();
    EXPECT_EQ(busca->text(), "");
    EXPECT_EQ(page->idsMostrados().size(), 2);

    // The first of two loads is held until the second has been shown: its late result is dropped.
    // Held by its text, not by call order: the pool may start the two loads in either order.
    QSemaphore segura;
    // The semaphore starts with no permits, so the search for BBB blocks its pool thread until it
    // is released. The search for AAA needs another free thread of the pool to finish meanwhile.
    // The interface thread must never acquire it, or nothing would be left to run the release.
    abrir([&](qint64 v, qint64 l, const PedidoLista::Filtros &f) {
        if (f.busca == "BBB")
            segura.acquire();
        return PedidoLista::carregar(OrderSeed::helper(), v, l, f);
    });
    // The second abrir() destroyed the page the first field belonged to, so the field is looked up
    // again.
    busca = w<QLineEdit>("buscaPedidos");
    busca->setText("BBB"); // held
    busca->setText("AAA");
    // esperar() is not used here, since one load is held on purpose. The wait looks for the result
    // of the newer search instead.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->idsMostrados() == QList<qint64>{a}; }, 60000));
    EXPECT_EQ(page->idsMostrados(), QList<qint64>{a});
    // Lets the older search run on and answer last, the order in which it could overwrite the
    // newer list. It must be released before the test ends, or its thread would stay blocked.
    segura.release();
    // The held load ends and its answer is delivered before the check, so it really is dropped.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
    QApplication::processEvents();
    esperar();
    EXPECT_EQ(page->idsMostrados(), QList<qint64>{a}) << "the older, slower load never wins";
}

TEST_F(OrderListPageTest, AFailedLoadKeepsTheListAndSaysWhy) {
    pedido({});
    // The loader captures this by reference. It is changed between loads, when none is running, so
    // the worker does not read it while it is written. The opening load succeeds and gives the
    // page a list to keep.
    bool falhar = false;
    abrir([&](qint64 v, qint64 l, const PedidoLista::Filtros &f) {
        if (falhar)
            throw std::runtime_error("disco ilegível");
        return PedidoLista::carregar(OrderSeed::helper(), v, l, f);
    });
    falhar = true;
    // The loader throws on the pool. The page must bring the exception's text back to the message
    // bar, end its loading state and leave the one order in place.
    page->carregarPedidos();
    esperar();
    EXPECT_FALSE(page->carregando());
    EXPECT_EQ(page->idsMostrados().size(), 1);
    EXPECT_EQ(ultima().text, QString::fromUtf8("Erro ao carregar pedidos: disco ilegível"));
    EXPECT_EQ(ultima().background, MessageBar::errorColor());
}

TEST_F(OrderListPageTest, StatusActionsAskThenWriteAndReload) {
    // Four orders, one for each path: a draft without items, a draft with one, a sent order with
    // an error and a synchronised one. They are used in turn, so later checks count on what the
    // earlier steps wrote.
    const qint64 vazio = pedido({});
    const qint64 rascunho = pedido({});
    item(rascunho);
    const qint64 enviado = pedido({{"status", "enviado"}, {"id_ped_venda_hadrel", 55}, {"erro_envio", "x"}});
    // The menu offers "Cancelar" for an order the ERP has at rest (a re-finalised one waits to go).
    const qint64 sincronizado =
        pedido({{"status", "sincronizado"}, {"id_ped_venda_hadrel", 56}, {"sincronizado", 1}});
    abrir();

    // Refused before any question is asked: a draft without items gets a warning at once and its
    // status stays.
    page->finalizarPedido(lido(vazio));
    EXPECT_EQ(ultima().text, QString::fromUtf8("Não é possível finalizar um pedido sem itens."));
    EXPECT_EQ(ultima().background, MessageBar::warningColor());
    EXPECT_EQ(status(vazio), "rascunho");

    // Asked twice: the first answer declines and must write nothing, the second confirms. The
    // order is read again for each call, so the page gets the current row.
    page->finalizarPedido(lido(rascunho));
    EXPECT_EQ(textoDialogo(),
              QString::fromUtf8("Finalizar Pedido|Deseja finalizar este pedido? Após finalizado, "
                                "ele poderá ser sincronizado."));
    responder("Cancelar");
    EXPECT_EQ(status(rascunho), "rascunho");
    page->finalizarPedido(lido(rascunho));
    responder("Finalizar");
    EXPECT_EQ(status(rascunho), "finalizado");
    EXPECT_EQ(ultima().text, "Pedido finalizado com sucesso!");

    page->refinalizarPedido(lido(enviado));
    responder("Sim, Re-finalizar");
    EXPECT_EQ(status(enviado), "finalizado");
    // Finalising again also clears the old error. Left in the row, it would go on marking the
    // order as failed although it waits to be compared again.
    EXPECT_TRUE(seed.db().scalar("SELECT erro_envio FROM pedidos WHERE id = ?", {enviado}).isNull());
    EXPECT_EQ(ultima().text, QString::fromUtf8("Pedido re-finalizado! Na próxima sincronização, ele será "
                                               "comparado com a cópia do Hadrel."));
    EXPECT_EQ(ultima().background, MessageBar::infoColor());

    page->cancelarPedido(lido(sincronizado));
    responder(QString::fromUtf8("Não"));
    EXPECT_EQ(status(sincronizado), "sincronizado");
    page->cancelarPedido(lido(sincronizado));
    responder("Sim, Cancelar");
    EXPECT_EQ(status(sincronizado), "cancelado");
    EXPECT_EQ(ultima().text, "Pedido cancelado! Sincronize para atualizar no hadrel.");
    EXPECT_EQ(ultima().background, MessageBar::warningColor());
    // The footer counts what the last load brought, so a count of one shows that the cancellation
    // was followed by a reload.
    EXPECT_EQ(rodape()->tile("CANCELADO")->count(), 1) << "reloaded";

    // Only a draft is deleted (the one left), with its items and change history.
    item(vazio);
    // Gives the draft a history row as well as an item. Both refer to the order, so the counts
    // below show whether deleting it takes its dependent rows along.
    seed.row("historico_pedidos", {{"id_pedido", vazio},
                                   {"data_alteracao", "2024-06-10T10:00:00.000"},
                                   {"tipo_alteracao", "x"},
                                   {"origem", "app"}});
    page->deletarPedido(lido(vazio));
    responder("Excluir");
    EXPECT_EQ(seed.db().scalar("SELECT count(*) FROM pedidos WHERE id = ?", {vazio}).toInt(), 0);
    EXPECT_EQ(seed.db().scalar("SELECT count(*) FROM pedidos_itens WHERE id_pedido = ?", {vazio}).toInt(), 0);
    EXPECT_EQ(seed.db().scalar("SELECT count(*) FROM historico_pedidos").toInt(), 0);
    // Four orders were made and one deleted. The list is checked as well as the tables, since a
    // missing reload would leave the deleted card in it.
    EXPECT_EQ(page->idsMostrados().size(), 3);
}

// The card's order is what the list loaded; a run took the ERP's cancellation since. "Cancelar",
// "Re-finalizar" and "Finalizar" are judged on the order as stored when the seller confirms: each is
// refused in its words, in orange, with no success, nothing is written, and the list shows the order
// as it is now.
TEST_F(OrderListPageTest, StatusActionsOnAnOrderTheErpCancelledSinceTheLoadAreRefused) {
    const qint64 id = pedido({{"codigo", "SIN-9"},
                              {"status", "sincronizado"},
                              {"sincronizado", 1},
                              {"id_ped_venda_hadrel", 79},
                              {"cod_ped_venda_hadrel", "PV79"}});
    item(id);
    abrir();
    // Taken before the status is changed, so the page is given an order that still looks
    // synchronised and asks its usual question.
    const Pedido naLista = lido(id);
    // Written by SQL behind the page's back, the way a sync run would change the row while the
    // list is open.
    seed.db().execute("UPDATE pedidos SET status = 'cancelado' WHERE id = ?", {id});
    const QString recusa =
        QString::fromUtf8("este pedido foi cancelado no Hadrel e agora é apenas para consulta.");
    // The same old copy is used for all three actions. Each is confirmed through its own button,
    // and the refusals differ only in their opening words.
    const struct {
        std::function<void()> acao;
        const char *resposta;
        QString texto;
    } casos[] = {
        {[&] { page->cancelarPedido(naLista); }, "Sim, Cancelar", "Pedido não cancelado: " + recusa},
        {[&] { page->refinalizarPedido(naLista); }, "Sim, Re-finalizar",
         "Pedido não re-finalizado: " + recusa},
        {[&] { page->finalizarPedido(naLista); }, "Finalizar", "Pedido não finalizado: " + recusa},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.resposta);
        // The whole row is kept as a map and compared afterwards, so a write to any column shows
        // and not just a change of the status.
        const QVariantMap antes = seed.db().query("SELECT * FROM pedidos WHERE id = ?", {id}).value(0);
        // Clears the refusal of the pass before, so that the size of one means this action told a
        // single thing and no success beside it.
        MessageBar::clearHistory();
        caso.acao();
        responder(QString::fromUtf8(caso.resposta));
        ASSERT_EQ(MessageBar::history().size(), 1) << "only the refusal is told";
        EXPECT_EQ(ultima().text, caso.texto);
        EXPECT_EQ(ultima().background, MessageBar::warningColor());
        EXPECT_EQ(seed.db().query("SELECT * FROM pedidos WHERE id = ?", {id}).value(0), antes)
            << "nothing was written";
        // The list had loaded the order as synchronised. Counting it as cancelled takes a reload,
        // which must happen on a refusal too.
        EXPECT_EQ(rodape()->tile("CANCELADO")->count(), 1) << "the list shows the order as stored";
    }
}

// "Excluir" on a draft as the list loaded it, which was finalised since (from its form, say): judged on
// the order as stored in the transaction that deletes, it is refused in its words, in orange, with
// nothing deleted, and the list shows the order as stored. A draft still stored as one is deleted,
// read and deleted in one transaction.
TEST_F(OrderListPageTest, DeletingJudgesTheOrderAsStoredInTheTransactionThatDeletes) {
    const qint64 finalizado = pedido({{"codigo", "RAS-1"}});
    item(finalizado);
    const qint64 rascunho = pedido({{"codigo", "RAS-2"}});
    item(rascunho);
    abrir();
    // Read while the order is still a draft. Judged on this copy the deletion would be allowed;
    // judged on the stored row it is not.
    const Pedido naLista = lido(finalizado);
    seed.db().execute("UPDATE pedidos SET status = 'finalizado' WHERE id = ?", {finalizado});
    const QVariantMap antes = seed.db().query("SELECT * FROM pedidos WHERE id = ?", {finalizado}).value(0);
    MessageBar::clearHistory();

    page->deletarPedido(naLista);
    responder("Excluir");
    ASSERT_EQ(MessageBar::history().size(), 1) << "only the refusal is told";
    EXPECT_EQ(ultima().text,
              QString::fromUtf8("Pedido não excluído: a situação deste pedido mudou depois que a "
                                "lista foi mostrada."));
    EXPECT_EQ(ultima().background, MessageBar::warningColor());
    EXPECT_EQ(seed.db().query("SELECT * FROM pedidos WHERE id = ?", {finalizado}).value(0), antes)
        << "nothing was deleted";
    // The item is checked on its own, since a deletion that stopped halfway could have kept the
    // order and lost its items.
    EXPECT_EQ(
        seed.db().scalar("SELECT count(*) FROM pedidos_itens WHERE id_pedido = ?", {finalizado}).toInt(), 1);
    EXPECT_EQ(rodape()->tile("FINALIZADO")->count(), 1) << "the list shows the order as stored";

    // The trace starts after the refused deletion, so the statements it finds belong to the second
    // one.
    StatementTrace trace(seed.db());
    page->deletarPedido(lido(rascunho));
    responder("Excluir");
    EXPECT_EQ(seed.db().scalar("SELECT count(*) FROM pedidos WHERE id = ?", {rascunho}).toInt(), 0);
    // (The statement shows again for each of the cascades it runs.)
    const QList<StatementTrace::Statement> remocoes = trace.matching("DELETE FROM pedidos WHERE");
    ASSERT_FALSE(remocoes.isEmpty());
    // A number above zero is taken to mean that the statement ran inside a transaction. The same
    // number on a read of the order then shows that nothing could change the row between the
    // judgement and the deletion.
    EXPECT_GT(remocoes.first().transaction, 0);
    const QList<StatementTrace::Statement> leituras = trace.matching("SELECT * FROM pedidos WHERE id");
    // One read with the right number is enough. The page also reads the order at other times, as
    // lido() does just before the call, outside that transaction.
    EXPECT_TRUE(std::ranges::any_of(leituras, [&](const StatementTrace::Statement &l) {
        return l.transaction == remocoes.first().transaction;
    })) << "the order is read in the transaction that deletes it";
    EXPECT_EQ(rodape()->tile("RASCUNHO")->count(), 0);
}

// "Re-finalizar" from a synchronised order's menu asks in words that say what the next run does:
// it compares the order with the ERP's copy and sends only what the copy lacks of what is saved
// here, nothing when the copy holds it all, and keeps the office's edits. The question is drawn
// whole, inside the window, in both looks; "Cancelar" changes nothing.
TEST_F(OrderListPageTest, TheReFinalizeQuestionSaysWhatTheNextRunDoes) {
    const qint64 id = pedido({{"codigo", "SIN-1"},
                              {"status", "sincronizado"},
                              {"sincronizado", 1},
                              {"id_ped_venda_hadrel", 77},
                              {"cod_ped_venda_hadrel", "PV77"}});
    abrir();
    // The question is reached through the menu's own action, so the link between the entry and the
    // dialog is tested along with the words.
    const std::unique_ptr<QMenu> menu(page->criarMenu(lido(id)));
    QAction *refinalizar = menu->findChild<QAction *>("acao_refinalizar");
    ASSERT_NE(refinalizar, nullptr);
    refinalizar->trigger();
    QApplication::processEvents();
    QDialog *d = page->dialogoAberto();
    ASSERT_NE(d, nullptr);
    const QString pergunta = QString::fromUtf8(
        "Deseja re-finalizar este pedido?\n\nNa próxima sincronização, o pedido será comparado com a cópia "
        "do Hadrel, e só será enviado o que está salvo neste computador e falta nessa cópia. Se a cópia do "
        "Hadrel já tiver tudo, nada será enviado. As alterações que o escritório fez no Hadrel são "
        "mantidas.");
    EXPECT_EQ(textoDialogo(), "Re-finalizar Pedido|" + pergunta);
    EXPECT_FALSE(pergunta.contains("atualizado no Hadrel")) << "no promise of an update";
    // The function is run once for each look, after the look has been applied, so the sizes are
    // measured with the fonts and margins that were drawn.
    Screenshots::renderLightAndDark(*d, "pedidos-dialogo-refinalizar", [&](bool dark) {
        // Compares the complete list of shown texts in order. An added line, a missing button or
        // the buttons the other way round would fail it.
        EXPECT_THAT(Screenshots::shownTexts(*d),
                    testing::ElementsAre("Re-finalizar Pedido", pergunta.toStdString(), "Cancelar",
                                         "Sim, Re-finalizar"))
            << dark;
        // The text wraps inside the dialog, every line of it shown, and the dialog fits its window.
        int perguntas = 0;
        for (QLabel *l : d->findChildren<QLabel *>()) {
            if (l->text() != pergunta)
                continue;
            ++perguntas;
            EXPECT_TRUE(l->wordWrap());
            // heightForWidth gives the height the wrapped text needs at the label's present width.
            // A label lower than that would cut off its last lines.
            EXPECT_GE(l->height(), l->heightForWidth(l->width())) << "the question is not cut " << dark;
            EXPECT_TRUE(d->rect().contains(QRect(l->mapTo(d, QPoint(0, 0)), l->size()))) << dark;
        }
        // Makes sure the loop did find the question: with no matching label, its checks would have
        // been skipped without a failure.
        EXPECT_EQ(perguntas, 1);
        EXPECT_LE(d->width(), page->width()) << dark;
    });
    responder("Cancelar");
    EXPECT_EQ(status(id), "sincronizado") << "nothing written";
    // The column that marks a change after sending stays at zero too, so declining leaves nothing
    // for the next run to compare.
    EXPECT_EQ(seed.db().scalar("SELECT alterado_apos_envio FROM pedidos WHERE id = ?", {id}).toInt(), 0);
}

// A cancellation the seller made stands until a run sends it. "Cancelar" from the list on an order
// the ERP took in: its menu then offers "Consultar", and the menu and a tap on its card open it
// read-only, in the cancelled order's words with a line saying the cancellation goes at the next
// run. The form's save is off and refused when asked, leaving asks nothing, and a save that still
// reaches the database, or a finalisation, keeps the cancellation waiting to be sent.
TEST_F(OrderListPageTest, ACancellationMadeHereOpensReadOnlyAndNoSaveUndoesIt) {
    // A synchronised order with an ERP id, an item and a payment method. It lacks nothing a save
    // would need, so the refusals below are due to the cancellation.
    const qint64 id = pedido({{"codigo", "CAN-7"},
                              {"status", "sincronizado"},
                              {"sincronizado", 1},
                              {"id_ped_venda_hadrel", 77},
                              {"cod_ped_venda_hadrel", "PV77"},
                              {"id_forma", seed.formaDinheiro}});
    item(id);
    abrir();
    page->cancelarPedido(lido(id));
    responder("Sim, Cancelar");
    ASSERT_EQ(status(id), "cancelado");

    // Keeps the scripted form open until the test closes it, as with a real one. Each opening is
    // then ended by hand with the result that nothing was saved.
    formulario.aguardar = true;
    {
        // The menu is confined to this block, so it is gone before the card behind it is clicked.
        const std::unique_ptr<QMenu> menu(page->criarMenu(lido(id)));
        QAction *editar = menu->findChild<QAction *>("acao_editar");
        ASSERT_NE(editar, nullptr);
        EXPECT_EQ(editar->text(), "Consultar");
        editar->trigger();
        QApplication::processEvents();
    }
    ASSERT_EQ(formulario.aberturas.size(), 1);
    formulario.fechar(OrderFormLauncher::Resultado::nenhum);
    esperar();
    clicar(0, PedidoCardDelegate::Alvo::cartao);
    ASSERT_EQ(formulario.aberturas.size(), 2) << "the card's tap opens it too";
    formulario.fechar(OrderFormLauncher::Resultado::nenhum);
    esperar();
    // Both openings must have been given the stored, cancelled order. The copy the list had before
    // the cancellation would not be for consultation only.
    for (const OrderFormLauncher::Abertura &abertura : formulario.aberturas) {
        ASSERT_TRUE(abertura.pedido);
        EXPECT_EQ(abertura.pedido->id, id);
        EXPECT_TRUE(abertura.pedido->somenteConsulta());
    }

    // The form the list opened, as the application opens it.
    OrderFormPage form({.pedido = formulario.aberturas.last().pedido},
                       OrderFormPage::Contexto{appState, OrderSeed::helper(), clock});
    form.resize(760, 1100);
    form.show();
    // The form loads on its own, apart from the list, so esperar() does not cover it; its
    // controller is asked instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.controller().carregando(); }, 60000));
    QApplication::processEvents();
    const auto widget = [&form](const char *nome) {
        QWidget *x = form.findChild<QWidget *>(QString::fromLatin1(nome));
        EXPECT_NE(x, nullptr) << nome;
        return x;
    };
    EXPECT_EQ(qobject_cast<QLabel *>(widget("tituloPedido"))->text(), "Visualizar Pedido");
    EXPECT_TRUE(widget("bannerSomenteLeitura")->isVisibleTo(&form));
    EXPECT_EQ(qobject_cast<QLabel *>(widget("bannerTexto"))->text(),
              QString::fromUtf8("Este pedido foi cancelado neste computador e não pode ser editado.\n"
                                "O cancelamento vai para o Hadrel na próxima sincronização."));
    EXPECT_FALSE(widget("btnSalvarPedido")->isEnabled());
    Screenshots::renderLightAndDark(form, "pedido-form-cancelamento-por-enviar");

    const QString motivo = QString::fromUtf8("Pedido cancelado neste computador; o cancelamento vai para o "
                                             "Hadrel na próxima sincronização. Apenas consulta.");
    // Adds an item through the controller, past the disabled widgets. Without a change there would
    // be nothing to save, and the refusal and the silent exit below would prove little.
    form.controller().adicionarOuAtualizarProduto(*OrderSeed::helper().getProduto(seed.produtoUnidade), 3,
                                                  10.0, false, std::nullopt);
    // Two levels on purpose: the outer one tells whether the callback ran at all, the inner one
    // whether it was given the id of a saved order. A refusal is a callback with no id; no
    // callback leaves the outer one empty.
    std::optional<std::optional<qint64>> salvo;
    form.salvar([&](std::optional<qint64> r) { salvo = r; });
    ASSERT_TRUE(salvo);
    EXPECT_FALSE(*salvo) << "the save is refused";
    EXPECT_EQ(ultima().text, motivo);
    EXPECT_EQ(ultima().background, MessageBar::warningColor());
    // Filled by the callback, so a question left open would keep it empty and fail the comparison
    // as clearly as a refusal to leave.
    std::optional<bool> podeSair;
    form.confirmarSaida([&](bool pode) { podeSair = pode; });
    EXPECT_EQ(podeSair, true) << "leaving asks nothing: no \"Salvar e sair\" to take";
    EXPECT_EQ(form.dialogoAberto(), nullptr);
    // The write itself, asked past the checks, and a finalisation after it: each refused in its
    // words, with no success told.
    const QString recusa = QString::fromUtf8("este pedido foi cancelado neste computador; o cancelamento vai "
                                             "para o Hadrel na próxima sincronização.");
    MessageBar::clearHistory();
    // Goes straight to the controller, so the page's own check is not in the way. The write has to
    // refuse by itself, as it would for a form opened before the order was cancelled.
    EXPECT_EQ(form.controller().salvarPedido(), std::nullopt) << "the write is refused";
    EXPECT_EQ(ultima().text, "Pedido não salvo: " + recusa);
    EXPECT_FALSE(form.controller().finalizarPedidoSalvo(id));
    EXPECT_EQ(ultima().text, "Pedido não finalizado: " + recusa);
    for (const MessageBar::Shown &m : MessageBar::history())
        EXPECT_FALSE(m.text.contains("sucesso")) << m.text.toStdString();

    // Read back after all the attempts. The order must still be cancelled and not synchronised,
    // the state in which the next run sends the cancellation, and not hold an update that would be
    // sent instead.
    const Pedido depois = lido(id);
    EXPECT_EQ(depois.status, "cancelado");
    EXPECT_FALSE(depois.sincronizado);
    EXPECT_TRUE(depois.cancelamentoPendente()) << "the cancellation still waits to be sent";
    EXPECT_FALSE(depois.alteracaoPorEnviar()) << "no update waits in its place";
}

TEST_F(OrderListPageTest, MenuOffersTheEntriesOfTheStatus) {
    // A closed order can be looked at, copied and exported, and nothing else. The whole menu is
    // compared, separators included, so an entry that would change the order could not slip in.
    const qint64 fechado = pedido({{"status", "fechado"}, {"id_ped_venda_hadrel", 9}, {"sincronizado", 1}});
    abrir();
    QMenu *menu = page->criarMenu(lido(fechado));
    QStringList rotulos;
    for (QAction *a : menu->actions())
        rotulos << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(rotulos, QStringList({"Consultar", "Duplicar", "-", "Salvar PDF", "Imprimir", "Compartilhar",
                                    "Enviar por Email"}));
    // The copy is written and the form opens on it, so the order given to the form has another id
    // and is a draft, whatever the status of the original.
    menu->findChild<QAction *>("acao_duplicar")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(ultima().text, "Pedido duplicado com sucesso!");
    ASSERT_EQ(formulario.aberturas.size(), 1);
    EXPECT_NE(formulario.aberturas.last().pedido->id, fechado);
    EXPECT_EQ(formulario.aberturas.last().pedido->status, "rascunho");
    esperar();
    // The closed order and its copy. The page loads again once the form is closed, without a call
    // from the test.
    EXPECT_EQ(page->idsMostrados().size(), 2) << "reloaded after the form";
    delete menu;
}

// The card's menu button sits at the card's right edge: the menu opens at the button, towards
// the inside of the window, not past its edge, also when the screen has room beyond the window.
TEST_F(OrderListPageTest, TheCardMenuOpensAtItsButtonInsideTheWindow) {
    pedido({{"status", "finalizado"}});
    abrir();
    const QRect tela = page->screen()->availableGeometry();
    // The window is made narrower than the screen, with free room to its right: on a screen 1920
    // wide it goes from 60 to 1340 and leaves 580. A menu kept merely inside the screen would then
    // be able to leave the window.
    page->setGeometry(tela.left() + 60, tela.top() + 40, tela.width() * 2 / 3, tela.height() - 80);
    QApplication::processEvents();
    clicar(0, PedidoCardDelegate::Alvo::menu);
    auto *menu = page->findChild<QMenu *>("menuPedido");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    const QRect janela = page->geometry();
    // Both are top-level windows, so their geometries are in screen coordinates and can be
    // compared without mapping.
    EXPECT_TRUE(janela.contains(menu->geometry()))
        << "menu " << menu->geometry().right() << " window " << janela.right();
    EXPECT_TRUE(tela.contains(menu->geometry()));
    const QListView *lista = page->lista();
    const QRect cartao(lista->viewport()->mapToGlobal(lista->visualRect(page->model().index(0)).topLeft()),
                       lista->visualRect(page->model().index(0)).size());
    EXPECT_LT(menu->geometry().top(), cartao.bottom()) << "it opens by the card";
    const CartaoPedido &c = *page->model().cartao(0);
    const QRect linha = lista->visualRect(page->model().index(0));
    // The button's place depends on which other buttons the card has, so the two flags are taken
    // from the card itself before its rectangle is mapped to the screen.
    const QRect menuLocal = PedidoCardDelegate::geometria(linha, PedidoLista::temErroEnvio(c.pedido),
                                                          c.cliente && c.cliente->avisoClienteServidor)
                                .menu;
    const QRect botao(lista->viewport()->mapToGlobal(menuLocal.topLeft()), menuLocal.size());
    EXPECT_TRUE(hangsFromButton(menu->geometry(), botao))
        << "menu at " << menu->geometry().x() << "," << menu->geometry().y() << " button at " << botao.x()
        << "," << botao.bottom();
    // A point near the menu's corner shows its background: darker than the middle of the scale in
    // the dark look, and not in the light one.
    for (const Screenshots::Rendered &shot : Screenshots::renderLightAndDark(*menu, "pedido-menu-cartao"))
        EXPECT_EQ(shot.image.pixelColor(2, 2).lightness() < 128, shot.dark);
    menu->close();
}

TEST_F(OrderListPageTest, FinalizeAllTakesTheShownDrafts) {
    // Three drafts with an item, one without and an order already finalised. The numbers in the
    // messages below come from these five.
    for (int i = 0; i < 3; ++i)
        item(pedido({}));
    pedido({});
    const qint64 finalizado = pedido({{"status", "finalizado"}});
    item(finalizado);
    abrir();
    // The drafts are filtered out of the list. The action goes by what is shown, so it finds none
    // and says so without a question, although the database has four.
    page->selecionarFiltro("finalizado");
    esperar();
    page->finalizarTodosPedidos();
    EXPECT_EQ(ultima().text, QString::fromUtf8("Não há pedidos em rascunho para finalizar"));
    EXPECT_EQ(page->dialogoAberto(), nullptr);

    page->selecionarFiltro(std::nullopt);
    esperar();
    page->finalizarTodosPedidos();
    // The question counts all four drafts, the empty one too. That one is sorted out later, when
    // the orders are finalised.
    EXPECT_TRUE(
        textoDialogo().startsWith("Finalizar Todos os Pedidos|Deseja finalizar 4 pedido(s) em rascunho?"));
    bool concluiu = false;
    // Connected before the answer is given, since the signal may come at any moment after it.
    // Waiting for a load to end is not enough: the finalising itself is not a load of the list.
    QObject::connect(page.get(), &OrderListPage::finalizacaoConcluida, [&] { concluiu = true; });
    responder("Finalizar Todos");
    EXPECT_TRUE(QTest::qWaitFor([&] { return concluiu; }, 60000));
    esperar();
    EXPECT_EQ(ultima().text,
              QString::fromUtf8("3 pedido(s) finalizado(s) com sucesso!\n1 pedido(s) ignorado(s) por "
                                "não terem itens."));
    EXPECT_EQ(ultima().background, MessageBar::warningColor());
    // Three new ones and the one that was finalised from the start. The empty draft is passed over
    // without stopping the rest.
    EXPECT_EQ(rodape()->tile("FINALIZADO")->count(), 4);
}

TEST_F(OrderListPageTest, NewOrderChecksTheSellerFirst) {
    abrir();
    // The second argument makes the user staff, for whom the page asks more of the seller: one
    // with neither an id in the ERP nor a code it accepts is turned down before the form opens.
    appState.setUsuarioLogado(OrderSeed::helper().getUsuarioByUsuario("ana"), true);
    seed.db().execute("UPDATE vendedores SET id_pessoa = NULL, codigo = 'X'");
    page->abrirNovoPedido();
    EXPECT_EQ(textoDialogo(),
              "Vendedor obrigatorio|Usuario staff precisa escolher um vendedor local para criar "
              "pedido. Sincronize os vendedores antes de fazer pedidos.");
    responder("Entendi");
    EXPECT_TRUE(formulario.aberturas.isEmpty());

    // With this code the seller row is acceptable again, although its ERP id is still null. The
    // next check is therefore about the missing seller alone, which gets a message instead of a
    // dialog.
    seed.db().execute("UPDATE vendedores SET codigo = '501'");
    appState.setVendedor(std::nullopt);
    page->abrirNovoPedido();
    EXPECT_EQ(ultima().text, "Vendedor nao encontrado. Sincronize os dados primeiro.");
    EXPECT_TRUE(formulario.aberturas.isEmpty());

    appState.setVendedor(OrderSeed::helper().getVendedor(seed.vendedor));
    // Plays the seller in the form: it checks that a new order was asked for, stores one as a save
    // would and reports it as saved.
    formulario.formulario = [&](const OrderFormLauncher::Abertura &a) {
        EXPECT_FALSE(a.pedido);
        pedido({});
        return OrderFormLauncher::Resultado::salvo;
    };
    // The seller was missing for a moment, so the page is loaded again before its button is used.
    page->carregarPedidos();
    esperar();
    w<QToolButton>("btnNovoPedido")->click();
    esperar();
    ASSERT_EQ(formulario.aberturas.size(), 1);
    // The list was empty until the form's function stored an order, so the one order shown must
    // come from the load after the form was closed.
    EXPECT_EQ(page->idsMostrados().size(), 1) << "reloaded after the form";
}

TEST_F(OrderListPageTest, DocumentActionsAskTheLayoutFirst) {
    using A = PedidoExportador::Acao;
    using L = PedidoExportador::Layout;
    const qint64 id = pedido({});
    abrir();
    // Asked first and declined, so that the empty record below shows that the exporter is not
    // called before a layout has been chosen.
    page->executarAcao(lido(id), "salvar_pdf");
    EXPECT_EQ(textoDialogo(),
              QString::fromUtf8("Layout do relatório|Padrão: relatório tabular (recomendado).\nCom "
                                "fotos: layout com fotos dos produtos."));
    responder("Cancelar");
    EXPECT_TRUE(exportador.chamadas.isEmpty());

    // The two layouts alternate, so a fixed layout passed to the exporter would fail on some row,
    // and each key is tied to the action it stands for.
    const struct {
        const char *chave;
        const char *botao;
        A acao;
        L layout;
    } casos[] = {
        {"salvar_pdf", "Padrão", A::salvarPdf, L::padrao},
        {"imprimir", "Com fotos", A::imprimir, L::comFotos},
        {"compartilhar", "Padrão", A::escolherCompartilhamento, L::padrao},
        {"email", "Com fotos", A::email, L::comFotos},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.chave);
        page->executarAcao(lido(id), c.chave);
        responder(QString::fromUtf8(c.botao));
        ASSERT_FALSE(exportador.chamadas.isEmpty());
        EXPECT_EQ(exportador.chamadas.last().idPedido, id);
        EXPECT_EQ(exportador.chamadas.last().acao, c.acao);
        EXPECT_EQ(exportador.chamadas.last().layout, c.layout);
    }
    // One call for each row: the declined question at the start left none, and no action exported
    // twice.
    EXPECT_EQ(exportador.chamadas.size(), 4);
    const auto h = MessageBar::history();
    ASSERT_FALSE(h.isEmpty());
    // Of the four actions only printing says something here, and it does so as a short success
    // message. The others give no message of their own as long as the exporter does not throw.
    EXPECT_EQ(h.size(), 1);
    EXPECT_EQ(h.first().text, QString::fromUtf8("Impressão iniciada"));
    EXPECT_EQ(h.first().durationMs, 2000);
    EXPECT_EQ(h.first().background, MessageBar::successColor());

    // From here on the exporter throws. Each action puts its own words before the text of the
    // exception, so the seller can tell which of them failed.
    exportador.falhar = true;
    const struct {
        const char *chave;
        QString mensagem;
    } falhas[] = {
        {"salvar_pdf", "Erro ao salvar PDF: impressora desligada"},
        {"imprimir", "Erro ao imprimir pedido: impressora desligada"},
        {"email", "Erro ao compartilhar por email: impressora desligada"},
    };
    for (const auto &f : falhas) {
        page->executarAcao(lido(id), f.chave);
        responder(QString::fromUtf8("Padrão"));
        EXPECT_EQ(ultima().text, f.mensagem);
        EXPECT_EQ(ultima().background, MessageBar::errorColor());
    }
}

TEST_F(OrderListPageTest, RendersInLightAndDark) {
    seed.row("clientes_fotos", {{"id_cliente", seed.cliente2},
                                {"foto", OrderSeed::pngSolido(Qt::darkCyan)},
                                {"padrao", 1}}); // (a product photo: not the client's)
    seed.db().execute("UPDATE clientes SET aviso_cliente_servidor = 1 WHERE id = ?", {seed.cliente1});
    const char *const status[] = {"rascunho", "finalizado", "enviado",  "sincronizado",
                                  "fechado",  "cancelado",  "erro_sync"};
    // Seven orders of 150.75, one for each status. The code is cut to eleven characters, so
    // “501sincronizado” becomes “501sincroni”.
    for (const char *s : status)
        pedido({{"status", s}, {"valor_total", 150.75}, {"codigo", QString("501%1").arg(s).left(11)}});
    pedido({{"status", "enviado"},
            {"erro_envio", "Exception: Cliente sem CNPJ"},
            {"id_cliente", seed.cliente1},
            {"tipo", "BONIFICACAO"},
            {"alterado_via_erp", 1},
            {"cod_ped_venda_hadrel", "9001"}});
    semClienteRow({});
    abrir();
    // Clicked twice with a load awaited after each, so the filter is off again and all the orders
    // are shown when the pictures are taken.
    rodape()->tile("RASCUNHO")->click();
    esperar();
    rodape()->tile("RASCUNHO")->click();
    esperar();
    // Where row `i`'s card lies in the list.
    QListView &lista = *page->lista();
    // Asks the view for the rectangle each time it is used, as a reload or a change of look may
    // have moved the cards.
    const auto cartao = [&lista](int i) { return lista.visualRect(lista.model()->index(i, 0)); };
    // The selected counter is the one lit on the dark bar.
    const auto aceso = [this](const Screenshots::Rendered &r, const char *tile) {
        // Compares the fill of a tile with that of the FECHADO tile, which this test leaves
        // unselected. No colour is named, so the check works for both looks.
        return Screenshots::fillOf(r, *page, *rodape()->tile(tile), 5) !=
               Screenshots::fillOf(r, *page, *rodape()->tile("FECHADO"), 5);
    };
    for (const auto &r : Screenshots::renderLightAndDark(*page, "pedidos-lista")) {
        // The order without a client warns in red on its card; a plain one has no red.
        EXPECT_TRUE(Screenshots::anyPixel(r, *page, *lista.viewport(), Screenshots::isRed, cartao(0)))
            << r.dark;
        EXPECT_FALSE(Screenshots::anyPixel(r, *page, *lista.viewport(), Screenshots::isRed, cartao(2)))
            << r.dark;
        // Read from the picture and not from the page's filter, so a tile left lit after the
        // filter is gone would be noticed.
        EXPECT_FALSE(aceso(r, "RASCUNHO")) << "the filter tapped twice is off again, " << r.dark;
    }
    EXPECT_EQ(page->idsMostrados().size(), 9);
    // Six of the seven orders, 6 × 150.75 = 904.50: the cancelled one is left out. The two orders
    // made afterwards have no amount and add nothing.
    EXPECT_THAT(Screenshots::shownTexts(*page),
                testing::IsSupersetOf({"Pedidos", "Loja Centro", "Total dos pedidos: R$\u00A0904,50"}));
    // This filter is a key and not a stored status. It brings two orders: the one stored as
    // erro_sync and the sent one that has an error text.
    page->selecionarFiltro("erro_sincronizacao");
    esperar();
    for (const auto &r : Screenshots::renderLightAndDark(*page, "pedidos-lista-filtro"))
        EXPECT_TRUE(aceso(r, "ERRO SYNC")) << r.dark;
    EXPECT_EQ(page->idsMostrados().size(), 2);

    // The newest of the two is the sent order with the error. Its menu has neither “Cancelar” nor
    // “Excluir”, as the list of entries below shows.
    QMenu *menu = page->criarMenu(lido(page->idsMostrados().first()));
    menu->adjustSize();
    QStringList entradas;
    for (const QAction *a : menu->actions())
        if (!a->isSeparator())
            entradas << a->text();
    for (const auto &r : Screenshots::renderLightAndDark(*menu, "pedidos-menu")) {
        // Every entry is drawn, and only the destructive ones in red.
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            const QRect linha = menu->actionGeometry(a);
            EXPECT_TRUE(Screenshots::drawsIn(r, *menu, *menu, linha)) << a->text().toStdString();
            // Holds in both directions: an entry that deletes or cancels must show red, and any
            // other must show none.
            EXPECT_EQ(Screenshots::anyPixel(r, *menu, *menu, Screenshots::isRed, linha),
                      a->objectName() == "acao_excluir" || a->objectName() == "acao_cancelar")
                << a->text().toStdString() << " " << r.dark;
        }
    }
    EXPECT_EQ(entradas, (QStringList{"Editar", "Duplicar", "Salvar PDF", "Imprimir", "Compartilhar",
                                     "Enviar por Email"}));
    delete menu;

    const Pedido p = lido(page->idsMostrados().first());
    // The filter is taken off because the dialog for finalising all the orders goes by the drafts
    // shown, and there would be none under the error filter.
    page->selecionarFiltro(std::nullopt);
    esperar();
    // Kept as functions and called one at a time below, since the page tells of a single open
    // dialog and each must be closed before the next.
    const std::function<void()> dialogos[] = {
        [&] { page->mostrarErroEnvio(p); },         [&] { page->refinalizarPedido(p); },
        [&] { page->cancelarPedido(p); },           [&] { page->deletarPedido(p); },
        [&] { page->executarAcao(p, "imprimir"); }, [&] { page->finalizarTodosPedidos(); },
        [&] { page->selecionarDataInicial(); },
    };
    // Where a dialog's icon sits against its title: -1 before it on its line, 1 above it, 0 none.
    const auto lugarDoIcone = [](QDialog &d) {
        const auto *icone = d.findChild<QLabel *>("dialogTitleIcon");
        const auto *titulo = d.findChild<QLabel *>("dialogTitle");
        if (!icone || icone->isHidden() || icone->pixmap().isNull())
            return 0;
        // The icon counts as before the title when it ends left of it and the two overlap in
        // height. Above means that it ends higher and their centres differ by at most one pixel
        // sideways. Any other place gives 99, which no expectation contains, so a misplaced icon
        // fails.
        const QRect i = icone->geometry(), t = titulo->geometry();
        if (i.right() < t.left() && i.bottom() > t.top() && i.top() < t.bottom())
            return -1;
        return i.bottom() < t.top() && qAbs(i.center().x() - t.center().x()) <= 1 ? 1 : 99;
    };
    // One number for each of the first six dialogs. The date dialog, the seventh, is checked by
    // its title alone, which is why the loop compares the counter with the size of this table.
    const int icones[] = {-1, -1, 0, 0, 0, 0};
    const char *const titulos[] = {"Erro no envio",      "Re-finalizar Pedido", "Cancelar Pedido",
                                   "Confirmar exclusão", "Layout do relatório", "Finalizar Todos os Pedidos",
                                   "Selecionar data"};
    int n = 0;
    for (const auto &abrirDialogo : dialogos) {
        abrirDialogo();
        QDialog *d = page->dialogoAberto();
        ASSERT_NE(d, nullptr);
        Screenshots::renderLightAndDark(*d, QString("pedidos-dialogo-%1").arg(++n));
        const auto textos = Screenshots::shownTexts(*d);
        ASSERT_FALSE(textos.empty());
        EXPECT_EQ(textos.front(), titulos[n - 1]);
        if (n <= int(std::size(icones))) {
            EXPECT_EQ(lugarDoIcone(*d), icones[n - 1]) << d->objectName().toStdString();
        }
        // Rejecting writes nothing, so the same order can be used for all the dialogs, including
        // the one that asks about deleting it.
        d->reject();
        QApplication::processEvents();
    }
    QDialog *aviso = showPedidoAvisoClienteServidorDialog(page.get());
    Screenshots::renderLightAndDark(*aviso, "pedidos-dialogo-aviso-cliente");
    EXPECT_THAT(Screenshots::shownTexts(*aviso),
                testing::Contains(testing::StartsWith("Anotação sobre este pedido")));
    EXPECT_EQ(lugarDoIcone(*aviso), 1);
    aviso->reject();
    QApplication::processEvents();
    // An order without items would be refused with a message and no dialog, so one is added before
    // the question is asked for.
    item(*p.id);
    page->finalizarPedido(p);
    ASSERT_NE(page->dialogoAberto(), nullptr);
    Screenshots::renderLightAndDark(*page->dialogoAberto(), "pedidos-dialogo-finalizar");
    EXPECT_THAT(
        Screenshots::shownTexts(*page->dialogoAberto()),
        testing::ElementsAre("Finalizar Pedido",
                             "Deseja finalizar este pedido? Após finalizado, ele poderá ser sincronizado.",
                             "Cancelar", "Finalizar"));
    page->dialogoAberto()->reject();

    // A start one day after all the orders empties the list. The end of the period stays on the
    // 10th, so both dates are expected among the texts.
    page->setDataInicial(QDate(2024, 6, 11));
    esperar();
    ASSERT_TRUE(visivel("semPedidos"));
    Screenshots::renderLightAndDark(*page, "pedidos-vazio");
    EXPECT_THAT(Screenshots::shownTexts(*page),
                testing::IsSupersetOf({"11/06/2024", "10/06/2024", "Nenhum pedido encontrado",
                                       "Total dos pedidos: R$\u00A00,00"}));
    // The cart sits centred right above its text.
    const QRect carrinho = page->findChild<QWidget *>("semPedidosIcone")->geometry();
    // Both geometries are compared directly, without mapping, which takes the icon and the text to
    // be placed in the same parent.
    const QRect texto = page->findChild<QWidget *>("semPedidosTexto")->geometry();
    EXPECT_NEAR(carrinho.center().x(), texto.center().x(), 2);
    // Its picture is drawn centred in its label: 40 px above the label's middle at most.
    EXPECT_LE(texto.top() - carrinho.center().y(), 40 + 24);

    appState.setUsuarioLogado(OrderSeed::helper().getUsuarioByUsuario("ana"), true);
    // With neither an id nor a code the seller cannot be used by staff, and the page answers a new
    // order with the dialog that is pictured here.
    seed.db().execute("UPDATE vendedores SET id_pessoa = NULL, codigo = NULL");
    page->abrirNovoPedido();
    Screenshots::renderLightAndDark(*page->dialogoAberto(), "pedidos-dialogo-vendedor");
    EXPECT_THAT(Screenshots::shownTexts(*page->dialogoAberto()),
                testing::ElementsAre("Vendedor obrigatorio",
                                     "Usuario staff precisa escolher um vendedor local para criar pedido. "
                                     "Sincronize os vendedores antes de fazer pedidos.",
                                     "Entendi"));
    page->dialogoAberto()->reject();

    // The page is built again without a seller. The complete list of its texts is compared, so a
    // footer, a button or a store name still showing would fail it.
    appState.setVendedor(std::nullopt);
    abrir();
    Screenshots::renderLightAndDark(*page, "pedidos-sem-vendedor");
    EXPECT_THAT(Screenshots::shownTexts(*page),
                testing::ElementsAre("Pedidos", "Selecione um vendedor e uma loja primeiro"));
}

} // namespace
