/*
 * Drives the order form through its widgets over a seeded database and a fixed clock, and checks
 * what it shows, asks, stores and tells. A test usually puts rows in through the seed, opens a
 * form with `abrir`, clicks or types, and then compares the widgets, the message history and the
 * rows read back. The form's dialogs do not block the test: a click returns with the dialog open,
 * `dialogoAberto()` hands it over, and `responder` presses one of its buttons, which may open the
 * next. The form reports its end through the signal `fechar`, which the fixture turns into a flag,
 * a count and a result. An order is handed to the form as a value, so a test that changes its row
 * has to read it again and open a new form to see the change.
 */
#include "modules/order/screens/OrderFormPage.h"

#include "app/Navigator.h"
#include "models/RegistroRecusado.h"
#include "modules/client/screens/ClientListPage.h"
#include "modules/order/screens/ItemEditorDialog.h"
#include "modules/order/screens/SelecionarProdutoPage.h"
#include "modules/order/widgets/BuscaClienteSheet.h"
#include "modules/order/widgets/DataPedidoDialog.h"
#include "modules/order/widgets/ExportarPedidoDialog.h"
#include "modules/order/widgets/PedidoClienteWidget.h"
#include "modules/order/widgets/PedidoDadosWidget.h"
#include "modules/order/widgets/PedidoItensListaWidget.h"
#include "modules/order/widgets/PedidoResumoWidget.h"
#include "modules/order/widgets/ProdutoPickerRow.h"
#include "modules/sync/services/SyncPedidosLado.h"
#include "platform/InMemoryPreferenceStore.h"
#include "providers/AppStateProvider.h"
#include "providers/ThemeProvider.h"
#include "shared/theme/AppTheme.h"
#include "support/MessageHistory.h"
#include "support/QtTestPrinters.h"
#include "support/Screenshots.h"
#include "support/order/OrderSeed.h"
#include "widgets/Animations.h"
#include "widgets/BusyButton.h"
#include "widgets/MessageBar.h"
#include "widgets/MessageDialog.h"
#include "widgets/TimePickerDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// What only the ERP names of an order: its price table, payment form and condition.
IdsErp idsErp(std::optional<qint64> tabelaPreco, std::optional<qint64> forma,
              std::optional<qint64> condicao) {
    // An id left out stays absent, which is how a test says that the ERP names nothing there. The
    // products are not taken here; `pedidoDoServidor` fills them in from the item it stores.
    IdsErp ids;
    ids.tabelaPreco = tabelaPreco;
    ids.forma = forma;
    ids.condicao = condicao;
    return ids;
}

// Records the exports the form asks for; fails when told to.
class ExportadorGravador : public PedidoExportador {
public:
    // The call is recorded before the failure is reported, so a failed export still counts as
    // asked for. The failure goes back through `falhou` before this method returns, so its message
    // is already in the history when the click on the export button ends. An order without an id
    // would be recorded as 0.
    void exportar(QWidget *, const Pedido &pedido, Acao acao, Layout layout,
                  std::function<void(const QString &)> falhou) override {
        chamadas.append({pedido.id.value_or(0), acao, layout});
        if (falhar)
            falhou(QStringLiteral("impressora desligada"));
    }
    // Holds the order's id and not the order, so a recorded call can be read after the form and
    // the order it passed are gone.
    struct Chamada {
        qint64 idPedido;
        Acao acao;
        Layout layout;
    };
    QList<Chamada> chamadas;
    // Stays on until it is turned off again; a test sets it after the exports that are to succeed.
    bool falhar = false;
};

// Holds one form at a time over a fresh seed. The page is handed the app state, the clock and the
// exporter, which are members here, so it has to go before they do.
class OrderFormPageTest : public testing::Test {
protected:
    // The message history is shared by the whole process, so it is emptied here, or a test could
    // read the last message of the one before it. The seed has to be prepared before the user,
    // store and seller are read from it, because the app state is given what those reads return.
    void SetUp() override {
        Animations::setEnabled(false);
        MessageBar::clearHistory();
        seed.prepararPedidos();
        appState.setUsuarioLogado(OrderSeed::helper().getUsuarioByUsuario("ana"), false);
        appState.setLoja(OrderSeed::helper().getLoja(seed.loja));
        appState.setVendedor(OrderSeed::helper().getVendedor(seed.vendedor));
    }
    // Destroys the form while the database, app state and exporter it works with are still whole.
    void TearDown() override { page.reset(); }

    // Opens a form in place of the one before, which is destroyed first, so that a test can go
    // through several orders. The flag and the count start again with each form, but `resultado`
    // keeps the value of an earlier close until the new form closes. The returned reference is
    // good until the next call.
    OrderFormPage &abrir(OrderFormController::Argumentos args = {},
                         std::function<void(std::function<void()>)> abrirLista = {}) {
        page.reset();
        // The context is filled by position. The fourth place is the navigator, null here, so the
        // way to the client list is the function in the fifth place; the last is the exporter that
        // records instead of printing.
        page = std::make_unique<OrderFormPage>(
            std::move(args),
            OrderFormPage::Contexto{
                appState, OrderSeed::helper(), clock, nullptr, abrirLista, {}, {}, &exportador});
        fechou = false;
        fechamentos = 0;
        // The handler writes into the fixture and has no context object of its own. That holds
        // because the form, which sends the signal, is destroyed before the fixture.
        QObject::connect(page.get(), &OrderFormPage::fechar, [this](const QVariant &r) {
            fechou = true;
            ++fechamentos;
            resultado = r;
        });
        page->resize(760, 1100);
        page->show();
        QApplication::processEvents(); // the load runs once the page is up
        return *page;
    }
    // Fills in only the columns the caller did not name, so a row such as {"status", "fechado"}
    // keeps its status and gets the seller, store, client 2 and date from here. With nothing
    // given, the result is a draft of client 2 without items, payment form or condition.
    qint64 pedidoRow(QVariantMap values) {
        for (const auto &[k, v] :
             std::initializer_list<std::pair<QString, QVariant>>{{"id_vendedor", seed.vendedor},
                                                                 {"id_loja", seed.loja},
                                                                 {"id_cliente", seed.cliente2},
                                                                 {"data_pedido", "2024-06-01T09:15:00.000"},
                                                                 {"status", "rascunho"}})
            if (!values.contains(k))
                values.insert(k, v);
        return seed.row("pedidos", values);
    }
    // The id has to be one that is stored: the optional is opened without a check.
    Pedido pedido(qint64 id) const { return *OrderSeed::helper().getPedido(id); }
    // A stored order the ERP took in, of one item, that keeps what the server's copy holds of it
    // (`erp`: the ids of what only the ERP names).
    qint64 pedidoDoServidor(QVariantMap values, std::optional<IdsErp> erp = std::nullopt) {
        // These two are written over whatever the caller passed, so an order from here is always
        // one the ERP took in. Use `pedidoRow` for another state.
        values.insert("status", "sincronizado");
        values.insert("sincronizado", 1);
        const qint64 id = pedidoRow(values);
        seed.row("pedidos_itens", {{"id_pedido", id},
                                   {"id_produto", seed.produtoUnidade},
                                   {"quantidade", 2.0},
                                   {"preco_unitario", 25.9},
                                   {"valor_total", 51.8}});
        // Without `erp` the copy is made with no ERP ids at all; with it, the product list has to
        // match the one item stored above.
        if (erp) // the item's product, by its ERP id
            erp->produtos = {OrderSeed::helper().getProduto(seed.produtoUnidade)->idProdutoHadrel};
        // Done last, because the text of the server's copy is built from the order and its items
        // as they stand in the database. Taken before the item was stored, the copy would lack it,
        // and the order would look changed before the seller touched it.
        seed.db().execute(
            "UPDATE pedidos SET conteudo_enviado = ? WHERE id = ?",
            {PedidoEnviado::texto(pedido(id), OrderSeed::helper().getPedidoItensByPedido(id), erp), id});
        return id;
    }
    // Looks for both the object name and the type. A miss is reported but does not stop the test,
    // and null is returned, so the caller's next access through it would crash. Where a widget may
    // well be absent, use `findChild` with an ASSERT.
    template <typename T = QWidget> T *w(const char *nome) const {
        T *widget = page->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_NE(widget, nullptr) << nome;
        return widget;
    }
    // Asks whether the widget would show if the page did, so the answer depends on what the form
    // hid and not on whether the window itself is on screen.
    bool visivel(const char *nome) const { return w(nome)->isVisibleTo(page.get()); }
    QString texto(const char *nome) const { return w<QLabel>(nome)->text(); }
    // An empty text stands for no message, so a comparison fails in a readable way instead of
    // reading past an empty list.
    QString ultimaMensagem() const {
        const auto h = MessageBar::history();
        return h.isEmpty() ? QString() : h.last().text;
    }
    template <typename T> static T *dialogoAtivo() {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<T *>(top); d && d->isVisible())
                return d;
        return nullptr;
    }
    // Goes straight to the controller, past the picker. With the default quantity the order totals
    // 2 × 25.90 = 51.80. On an order that already has this product its line is updated: a stored
    // quantity of 2 followed by `adicionarItem(3)` leaves one line of 3.
    void adicionarItem(double quantidade = 2) {
        page->controller().adicionarOuAtualizarProduto(*OrderSeed::helper().getProduto(seed.produtoUnidade),
                                                       quantidade, 25.9, false, std::nullopt);
    }
    QString textoDialogo() const {
        auto *d = qobject_cast<MessageDialog *>(page->dialogoAberto());
        return d ? d->text() : QStringLiteral("<none>");
    }
    // Presses the button whose text is exactly this one, then lets the events run so that the next
    // dialog, the save or the close has happened on return. The ASSERTs leave only this helper:
    // after a failure the test itself goes on.
    void responder(const QString &texto) const {
        QDialog *d = page->dialogoAberto();
        ASSERT_NE(d, nullptr) << texto.toStdString();
        QPushButton *b = botao(d, texto);
        ASSERT_NE(b, nullptr) << texto.toStdString();
        b->click();
        QApplication::processEvents();
    }
    // The export dialog is looked for among the form's children because it opens after the form
    // has told that it closes. It can still be found then, since the fixture keeps the page alive
    // until the next `abrir` or the end of the test.
    ExportarPedidoDialog *exportacao() const {
        for (auto *d : page->findChildren<ExportarPedidoDialog *>())
            if (d->isVisible())
                return d;
        return nullptr;
    }
    // Takes the first button with exactly this text, or null. Several tests click the result
    // without checking it, so a changed label ends them with a crash and not with a failed
    // expectation.
    static QPushButton *botao(QWidget *onde, const QString &texto) {
        for (QPushButton *b : onde->findChildren<QPushButton *>())
            if (b->text() == texto)
                return b;
        return nullptr;
    }

    // The order of these members matters: the app state is built from the preferences, the seed's
    // database and the clock, so those have to stand before it, and the page comes after all it
    // uses.
    OrderSeed seed;
    InMemoryPreferenceStore preferences;
    // Stands still, so "today" is 10 June 2024. The last day the date picker offers and the 09 and
    // 30 the time picker shows both come from here.
    ManualClock clock{QDateTime(QDate(2024, 6, 10), QTime(9, 30))};
    AppStateProvider appState{preferences, OrderSeed::helper(), clock};
    ExportadorGravador exportador;
    std::unique_ptr<OrderFormPage> page;
    // Counts the closes, since the flag alone could not tell a form that closes once from one that
    // closes on the save and again on the leaving.
    int fechamentos = 0;
    bool fechou = false;
    QVariant resultado;
};

// What of a stored order still waits shows above the form as the home screen's notice says it,
// then the server's own words as the detail (none where the server said none: never the
// "Exception: " the order keeps them under, nor the application's own advice): in the amber of an
// upload error, or in a calm tone for what only waits for the ERP. An order with nothing waiting
// shows no band.
TEST_F(OrderFormPageTest, AnOrderThatWaitsShowsWhatTheNoticeSaysOfItThenTheServersWords) {
    // Client 2 is known to the ERP, while client 1 is refused and has no ERP id. That is what
    // makes an order of client 1 wait for its client, and lets the orders of client 2 be judged on
    // their own state.
    seed.db().execute("UPDATE clientes SET id_pessoa = 7001 WHERE id = ?", {seed.cliente2});
    seed.db().execute(
        "UPDATE clientes SET id_pessoa = NULL, erro_envio = ?, erro_tipo = 'recusa' WHERE id = ?",
        {"CNPJ já cadastrado.", seed.cliente1});
    const struct {
        const char *nome;
        QVariantMap row;
        const char *texto; // none: no band
        const char *tom;
    } cases[] = {
        {"refused",
         {{"codigo", "MOT-1"},
          {"status", "erro_sync"},
          {"erro_envio", "Exception: Sem limite."},
          {"erro_tipo", "recusa"}},
         "Pedido MOT-1 de Padaria Sol — recusado pelo servidor: “Sem limite”. Corrija e sincronize "
         "novamente.\n\n"
         "Detalhe: Sem limite.",
         "#ffa000"},
        {"waiting for its refused client",
         {{"codigo", "MOT-4"},
          {"status", "erro_sync"},
          {"id_cliente", seed.cliente1},
          {"erro_envio",
           "Exception: Cliente ainda aguardando o codigo do Hadrel. Sincronize novamente; assim "
           "que o cadastro for confirmado, o pedido sera enviado automaticamente."},
          {"erro_tipo", "correcao"}},
         "Pedido MOT-4 de Mercado Central Ltda — aguarda a correção do cliente Mercado Central Ltda. Nada a "
         "corrigir no pedido.",
         "#ffa000"},
        {"waiting for the ERP",
         {{"codigo", "MOT-2"},
          {"status", "enviado"},
          {"erro_envio", "duplicate key value (app_pedidos_id_pedido_app_key)"},
          {"erro_tipo", "aguarda_erp"}},
         "Pedido MOT-2 de Padaria Sol — recebido pelo servidor, aguarda a entrada no ERP. Nada a corrigir e "
         "nada a reenviar.",
         "#607d8b"},
        {"nothing waits", {{"codigo", "MOT-3"}, {"status", "finalizado"}}, nullptr, nullptr},
    };
    // A new row and a new form for each case; the rows of the earlier cases stay in the database,
    // which is why each has a code of its own.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        abrir({.pedido = pedido(pedidoRow(c.row))});
        EXPECT_EQ(visivel("avisoRegistro"), c.texto != nullptr);
        if (!c.texto)
            continue;
        // In the first case the stored "Exception: Sem limite." gives “Sem limite” inside the
        // sentence, without prefix or full stop, and "Detalhe: Sem limite." below it, where the
        // full stop stays.
        EXPECT_EQ(texto("avisoRegistroTexto"), QString::fromUtf8(c.texto));
        EXPECT_EQ(w("avisoRegistro")->property("tom").toString(), c.tom);
        // The band of what waits and the read-only banner are separate things: each order in this
        // table can still be edited.
        EXPECT_FALSE(visivel("bannerSomenteLeitura"));
        Screenshots::renderLightAndDark(
            *page, QStringLiteral("pedido-form-motivo-%1").arg(c.nome).replace(' ', '-'));
    }
}

// Takes the form through the states an order can be in and checks that title, numbers, bar height,
// banner, fields and actions agree with each other. In the table a missing banner text stands for
// an order that can be edited, and most of the other expectations are derived from that.
TEST_F(OrderFormPageTest, TitleBannerAndActionsFollowTheOrder) {
    // The button with the client's note shows only for a client that has one, so client 2 is given
    // it before any form opens.
    seed.db().execute("UPDATE clientes SET aviso_cliente_servidor = 1 WHERE id = ?", {seed.cliente2});
    const struct {
        const char *name;
        // An empty row is what makes the loop below open the form with no order at all, so a
        // stored order always needs at least one column here.
        QVariantMap row; // empty: a new order
        QString titulo;
        QString numeros;
        int altura;
        const char *banner; // none: editable
        // Only the stored draft can be finalised: a new order has no row yet, and an order already
        // finalised can be edited but not finalised again.
        bool finalizar;
        const char *foto = nullptr; // pictured light and dark under this name
    } cases[] = {
        {"new order", {}, "Novo Pedido", "", 72, nullptr, false},
        {"stored draft",
         {{"id", 57}, {"cod_ped_venda_hadrel", "12345"}},
         "Editar Pedido",
         QString::fromUtf8("Nº Interno: 57 • Nº Hadrel: 12345"),
         96,
         nullptr,
         true},
        {"closed in the ERP",
         {{"status", "fechado"}, {"id_ped_venda_hadrel", 900}, {"sincronizado", 1}},
         "Visualizar Pedido",
         "",
         96,
         "Este pedido foi fechado no Hadrel e esta disponivel apenas para consulta.",
         false},
        // Nothing here closes an order: "fechado" is the ERP's word, even on a row an earlier
        // version saved over (not synchronised), and with or without the ERP's number.
        {"closed but not synchronised",
         {{"status", "fechado"}, {"id_ped_venda_hadrel", 901}, {"sincronizado", 0}},
         "Visualizar Pedido",
         "",
         96,
         "Este pedido foi fechado no Hadrel e esta disponivel apenas para consulta.",
         false},
        {"closed without ERP id",
         {{"status", "fechado"}, {"sincronizado", 1}},
         "Visualizar Pedido",
         "",
         96,
         "Este pedido foi fechado no Hadrel e esta disponivel apenas para consulta.",
         false},
        {"cancelled without ERP id",
         {{"status", "cancelado"}, {"sincronizado", 1}},
         "Visualizar Pedido",
         "",
         96,
         "Este pedido foi cancelado no Hadrel e nao pode ser editado.",
         false},
        // A cancellation made here stands until a run sends it: read-only, told where it is.
        {"cancelled here, not yet sent",
         {{"status", "cancelado"}, {"id_ped_venda_hadrel", 906}, {"sincronizado", 0}},
         "Visualizar Pedido",
         "",
         96,
         "Este pedido foi cancelado neste computador e não pode ser editado.\nO cancelamento vai para o "
         "Hadrel na próxima sincronização.",
         false},
        {"cancelled in the ERP",
         {{"status", "cancelado"}, {"id_ped_venda_hadrel", 902}, {"sincronizado", 1}},
         "Visualizar Pedido",
         "",
         96,
         "Este pedido foi cancelado no Hadrel e nao pode ser editado.",
         false},
        {"finalised", {{"status", "finalizado"}}, "Editar Pedido", "", 96, nullptr, false},
        // A dismissed cancellation waits for the ERP, told in the notice's words: for its state, or,
        // while the ERP has not taken the order in, for that first.
        {"dismissed cancellation",
         {{"codigo", "DSP-1"},
          {"status", "cancelado"},
          {"id_ped_venda_hadrel", 903},
          {"sincronizado", 1},
          {"erro_tipo", "dispensado"}},
         "Visualizar Pedido",
         "",
         96,
         "Cancelamento do pedido DSP-1 de Padaria Sol — recusa dispensada: o pedido aguarda a situação do "
         "ERP, que volta na próxima sincronização no lugar do que foi salvo neste computador. Até lá, fica "
         "apenas para consulta.",
         false},
        {"dismissed cancellation the ERP has not taken in",
         {{"codigo", "DSP-2"}, {"status", "cancelado"}, {"sincronizado", 1}, {"erro_tipo", "dispensado"}},
         "Visualizar Pedido",
         "",
         96,
         "Cancelamento do pedido DSP-2 de Padaria Sol — recusa dispensada: o pedido aguarda a entrada no "
         "ERP, "
         "e a situação do ERP volta na primeira sincronização depois dela, no lugar do que foi salvo neste "
         "computador. Até lá, fica apenas para consulta.",
         false},
        // So does a dismissed change: the ERP's copy replaces what was saved here.
        {"dismissed change",
         {{"codigo", "DSP-3"},
          {"status", "enviado"},
          {"id_ped_venda_hadrel", 904},
          {"sincronizado", 0},
          {"erro_tipo", "dispensado"}},
         "Visualizar Pedido",
         "",
         96,
         "Pedido DSP-3 de Padaria Sol — recusa dispensada: o pedido aguarda a situação do ERP, que volta na "
         "próxima sincronização no lugar do que foi salvo neste computador. Até lá, fica apenas para "
         "consulta.",
         false,
         "pedido-form-alteracao-dispensada"},
        {"dismissed change the ERP has not taken in",
         {{"codigo", "DSP-4"}, {"status", "enviado"}, {"sincronizado", 0}, {"erro_tipo", "dispensado"}},
         "Visualizar Pedido",
         "",
         96,
         "Pedido DSP-4 de Padaria Sol — recusa dispensada: o pedido aguarda a entrada no ERP, e a situação "
         "do "
         "ERP volta na primeira sincronização depois dela, no lugar do que foi salvo neste computador. Até "
         "lá, "
         "fica apenas para consulta.",
         false},
    };
    // Each round stores its own row and opens its own form. The expectations that the table does
    // not list are worked out from the row, the banner and the client.
    for (const auto &caso : cases) {
        SCOPED_TRACE(caso.name);
        OrderFormController::Argumentos args;
        if (!caso.row.isEmpty()) {
            const qint64 id = pedidoRow(caso.row);
            args.pedido = pedido(id);
            // The expected text names the local number 57, so the seed has to have stored the row
            // under the id it was given. This check tells a wrong id from a wrong label.
            if (!caso.numeros.isEmpty()) {
                EXPECT_EQ(id, 57);
            }
        }
        abrir(args);
        EXPECT_EQ(texto("tituloPedido"), caso.titulo);
        // A stored order always shows its local number.
        const QString numeros = !caso.numeros.isEmpty() || caso.row.isEmpty()
                                    ? caso.numeros
                                    : QStringLiteral("Nº Interno: %1").arg(*args.pedido->id);
        // A hidden label counts as an empty text, which is what the new order is to show.
        EXPECT_EQ((visivel("numerosPedido") ? texto("numerosPedido") : QString()).toStdString(),
                  numeros.toStdString());
        EXPECT_EQ(w("appBar")->height(), caso.altura);
        EXPECT_EQ(texto("lojaCodigo"), "2");
        EXPECT_EQ(texto("lojaCnpj"), "11.222.333/0001-81");
        EXPECT_EQ(visivel("bannerSomenteLeitura"), caso.banner != nullptr);
        if (caso.banner) {
            EXPECT_EQ(texto("bannerTexto"), QString::fromUtf8(caso.banner));
        }
        if (caso.foto)
            Screenshots::renderLightAndDark(*page, QString::fromLatin1(caso.foto));
        // From here on one value decides for the save button, the price table, the notes, the date
        // and the typed amounts. A field that did not follow it would let the seller change an
        // order that can only be looked at, or block one that may change.
        const bool editavel = caso.banner == nullptr;
        EXPECT_EQ(w<QPushButton>("btnSalvarPedido")->isEnabled(), editavel);
        EXPECT_EQ(w<QComboBox>("cmbTabelaPreco")->isEnabled(), editavel);
        EXPECT_EQ(w<QPlainTextEdit>("txtObservacoes")->isReadOnly(), !editavel);
        EXPECT_EQ(w<QPushButton>("btnDataPedido")->isEnabled(), editavel);
        for (QLineEdit *valor : w("pedidoValores")->findChildren<QLineEdit *>())
            EXPECT_EQ(valor->isReadOnly(), !editavel) << "values typed on a read-only order would be lost";
        EXPECT_EQ(visivel("actFinalizar"), caso.finalizar);
        // An order has a history of changes only once it is stored.
        EXPECT_EQ(visivel("actHistoricoAlteracoes"), !caso.row.isEmpty());
        // None of these forms was opened from a route, and "no order" is an answer to a route
        // visit only.
        EXPECT_FALSE(visivel("actSemPedido"));
        // The new order has no client and the stored ones have client 2, so both the last products
        // and the client's note follow from this.
        const bool comCliente = page->controller().clienteSelecionado().has_value();
        EXPECT_EQ(visivel("actHistoricoProdutos"), comCliente);
        EXPECT_EQ(visivel("actAvisoCliente"), comCliente) << "client 2 carries the ERP's note";
        if (!editavel) {
            // Called directly, past the page's buttons, to show that the form itself refuses the
            // item and does not rely on a hidden button.
            page->adicionarDoHistorico(PedidoItem{.idProduto = seed.produtoUnidade, .quantidade = 1},
                                       *OrderSeed::helper().getProduto(seed.produtoUnidade));
            // The refusal names what the order is: closed, cancelled in the ERP or here, or waiting.
            const Pedido &p = *args.pedido;
            // The order of these tests matters. A dismissed cancellation also has the status
            // "cancelado", so the dismissal is looked at first. A closed order comes before the
            // look at `sincronizado`, because "closed but not synchronised" would otherwise read
            // as cancelled on this computer. Among what is left, 0 means the cancellation has yet
            // to be sent and 1 that the ERP has it.
            const char *motivo =
                p.erroTipo == TipoMotivo::dispensado ? "Pedido aguardando a situação do ERP. Apenas consulta."
                : p.status == "fechado"              ? "Pedido fechado no Hadrel. Apenas consulta."
                : !p.sincronizado ? "Pedido cancelado neste computador; o cancelamento vai para o Hadrel na "
                                    "próxima sincronização. Apenas consulta."
                                  : "Pedido cancelado no Hadrel. Apenas consulta.";
            EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(motivo));
            EXPECT_EQ(MessageHistory::last().background, MessageBar::warningColor());
            EXPECT_EQ(MessageHistory::last().durationMs, 4000);
            // The stored rows have no items, so an empty list shows that the refused item was not
            // added.
            EXPECT_TRUE(page->controller().itens().isEmpty());
        }
    }
    // The bar grows with what it has to show: 56 for a new order without a store, 64 with a store
    // that has no CNPJ, 72 with the CNPJ. A stored order, with its numbers, takes 84 without the
    // CNPJ and 96 with it.
    appState.setLoja(std::nullopt);
    EXPECT_EQ(abrir().alturaAppBar(), 56);
    seed.db().execute("UPDATE lojas SET cnpj = NULL");
    // Read again after the update, because the app state keeps the store it was given and not what
    // the table holds now.
    appState.setLoja(OrderSeed::helper().getLoja(seed.loja));
    EXPECT_EQ(abrir().alturaAppBar(), 64);
    EXPECT_EQ(abrir({.pedido = pedido(pedidoRow({}))}).alturaAppBar(), 84);
}

// Covers what only a route visit has: the answer that there was no order, which closes the form
// with a result of its own, and a client that cannot be changed. It then follows the back button,
// which means one thing on the last-products page and another on the form.
TEST_F(OrderFormPageTest, RouteVisitWithoutOrderAndTheBackButton) {
    abrir({.idRota = 3});
    ASSERT_TRUE(visivel("actSemPedido"));
    EXPECT_FALSE(page->controller().clienteSelecionado());
    w<QToolButton>("actSemPedido")->click();
    QDialog *dialog = page->dialogoAberto();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>("dialogText")->text(),
              QString::fromUtf8("Confirmar que não houve pedido para este cliente?"));
    botao(dialog, "Cancelar")->click();
    // Turning the question down leaves the form open; the same button can then ask again.
    EXPECT_FALSE(fechou);
    w<QToolButton>("actSemPedido")->click();
    botao(page->dialogoAberto(), "Confirmar")->click();
    EXPECT_TRUE(fechou);
    // This text is the whole answer to whoever opened the form: no order is written for such a
    // visit.
    EXPECT_EQ(resultado, QVariant(QStringLiteral("sem_pedido")));
    EXPECT_EQ(seed.db().query("SELECT id FROM pedidos").size(), 0);

    // A route visit's client cannot be changed.
    abrir({.clienteInicial = *OrderSeed::helper().getCliente(seed.cliente1), .idRota = 3});
    fechou = false;
    EXPECT_TRUE(visivel("badgeDaRota"));
    EXPECT_FALSE(visivel("clienteBuscaIcone"));
    // The search is asked for directly, since hiding the icon alone would not stop a click on the
    // client's box. With the client fixed by the route, no sheet may open.
    page->findChild<PedidoClienteWidget *>()->abrirModalBuscaCliente();
    EXPECT_EQ(page->findChild<PedidoClienteWidget *>()->buscaAberta(), nullptr);
    w<QToolButton>("actSemPedido")->click();
    // The client is known this time, so the question names it instead of saying "este cliente".
    EXPECT_EQ(page->dialogoAberto()->findChild<QLabel *>("dialogText")->text(),
              QString::fromUtf8("Confirmar que não houve pedido para Mercado Central Ltda?"));
    botao(page->dialogoAberto(), "Cancelar")->click();

    // The last-products page: back returns to the form; on the form back leaves.
    w<QToolButton>("actHistoricoProdutos")->click();
    // The last products are page 1 of the form's own stack, not a new window, so going there and
    // back keeps the order being edited.
    EXPECT_EQ(page->controller().paginaAtual(), 1);
    EXPECT_EQ(w<QToolButton>("actHistoricoProdutos")->toolTip(), QString::fromUtf8("Voltar ao formulário"));
    // The first press only turns back to page 0; the form must not close or ask anything yet. The
    // second press, from page 0, is the one that leaves.
    w<QToolButton>("btnVoltar")->click();
    EXPECT_EQ(page->controller().paginaAtual(), 0);
    EXPECT_EQ(w<QStackedWidget>("paginasPedido")->currentIndex(), 0);
    EXPECT_FALSE(fechou);
    w<QToolButton>("btnVoltar")->click();
    responder("Sair sem salvar"); // a route visit with its client has something to lose
    EXPECT_TRUE(fechou);
    // Leaving without saving gives an invalid value, which the opener can tell from both
    // "sem_pedido" and the true of a saved visit.
    EXPECT_FALSE(resultado.isValid());
}

// With no client to choose, the form is reduced to a warning with a way to the client list. The
// function given to `abrir` stands in for that list: it stores a client and then calls `aoFechar`,
// as the list does when it closes.
TEST_F(OrderFormPageTest, WithoutClientsOnlyTheWarningShowsAndItsButtonReloads) {
    // The links to the stores go first, since they refer to the clients.
    seed.db().executeScript("DELETE FROM clientes_lojas; DELETE FROM clientes;");
    int aberturas = 0;
    abrir({}, [&](std::function<void()> aoFechar) {
        ++aberturas;
        seed.cliente("Recém Chegado");
        // The reload hangs on this call. Storing the client alone would leave the form with its
        // empty list.
        aoFechar();
    });
    EXPECT_TRUE(visivel("avisoSemClientes"));
    EXPECT_FALSE(visivel("clienteBox"));
    EXPECT_FALSE(w<QPushButton>("btnSalvarPedido")->isEnabled());
    EXPECT_FALSE(w<QToolButton>("btnAdicionarItem")->isEnabled());
    // Everything happens within the click: the function runs, the client is stored and the form
    // reloads, so the next lines can look at the result at once.
    w<QPushButton>("btnIrParaClientes")->click();
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(page->controller().clientes().size(), 1) << "closing the client list reloads";
    EXPECT_FALSE(visivel("avisoSemClientes"));
    EXPECT_TRUE(w<QPushButton>("btnSalvarPedido")->isEnabled());
}

// The same way out as in the test before, but with a navigator and the client list itself instead
// of a function. The form here belongs to the navigator's stack and not to the fixture, so `page`
// is null and the helpers that search it, such as `w` and `visivel`, cannot be used.
TEST_F(OrderFormPageTest, TheWarningOpensTheClientListWhoseClosingReloads) {
    seed.db().executeScript("DELETE FROM clientes_lojas; DELETE FROM clientes;");
    // Declared before the navigator, which points to it, and so destroyed after it.
    QStackedWidget stack;
    Navigator navigator{&stack, nullptr};
    stack.resize(760, 1100);
    stack.show();
    navigator.push(new QWidget);
    // With a navigator in the fourth place and no function for the list, the button has to push
    // the list page itself.
    auto *form = new OrderFormPage({}, {appState, OrderSeed::helper(), clock, &navigator});
    navigator.push(form);
    QApplication::processEvents();
    form->findChild<QPushButton *>("btnIrParaClientes")->click();
    auto *lista = qobject_cast<ClientListPage *>(navigator.currentPage());
    ASSERT_NE(lista, nullptr);
    // The list loads outside this call, so the test waits for it; its empty text is right only
    // once the loading has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!lista->carregando(), 60000);
    EXPECT_EQ(lista->findChild<QLabel *>("mensagemVazia")->text(), "Nenhum cliente cadastrado");

    seed.cliente("Recém Chegado");
    // Stands for the press on the list's back button. The navigator then returns to the form, and
    // the form reads the clients again.
    emit lista->backRequested();
    EXPECT_EQ(navigator.currentPage(), form);
    EXPECT_EQ(form->controller().clientes().size(), 1) << "closing the client list reloads";
    EXPECT_FALSE(form->findChild<QWidget *>("avisoSemClientes")->isVisibleTo(form));
}

// Follows one choice of client from the sheet into the controller and back out to the combos, for
// a plain client, for a blocked one, and then for the bonus order, which needs no payment at all.
TEST_F(OrderFormPageTest, PickingAClientInTheSheetFillsTableFormAndCondition) {
    // Blocked before the form opens, so that the clients it loads carry the mark.
    seed.db().execute("UPDATE clientes SET bloqueado = 1 WHERE id = ?", {seed.cliente1});
    abrir();
    EXPECT_EQ(w<QLabel>("clienteNome")->text(), "Selecione o cliente");
    EXPECT_TRUE(visivel("dicaSelecioneCliente"));
    EXPECT_TRUE(visivel("clienteBuscaIcone"));
    QTest::mouseClick(w("clienteBox"), Qt::LeftButton);
    BuscaClienteSheet *sheet = page->findChild<PedidoClienteWidget *>()->buscaAberta();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->resultado().size(), 2);
    auto *busca = sheet->findChild<QLineEdit *>("txtBuscaCliente");
    EXPECT_EQ(busca->placeholderText(), QString::fromUtf8("CNPJ, fantasia ou razão social"));
    // Typed and then cleared, so that the search for "sol" starts again from the full list and not
    // from "zzz".
    QTest::keyClicks(busca, "zzz");
    EXPECT_EQ(sheet->findChild<QLabel *>("buscaVazia")->text(), "Nenhum cliente encontrado");
    busca->clear();
    QTest::keyClicks(busca, "sol");
    ASSERT_EQ(sheet->resultado().size(), 1);
    auto *lista = sheet->findChild<QListView *>("listaClientesBusca");
    // The rows are drawn by a view and are not widgets, so the click goes to the viewport, at the
    // middle of the row's rectangle.
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {},
                      lista->visualRect(lista->model()->index(0, 0)).center());
    QApplication::processEvents();

    const OrderFormController &c = page->controller();
    ASSERT_TRUE(c.clienteSelecionado());
    EXPECT_EQ(c.clienteSelecionado()->id, seed.cliente2);
    EXPECT_EQ(w<QLabel>("clienteNome")->text(), "Padaria Sol");
    // Table, form and condition are the ones tied to client 2 in the seed; the seller picked
    // nothing but the client.
    EXPECT_EQ(w<QComboBox>("cmbTabelaPreco")->currentText(), "Tabela Varejo");
    EXPECT_EQ(w<QComboBox>("cmbFormaPagamento")->currentText(), QString::fromUtf8("Boleto Bancário"));
    EXPECT_EQ(w<QComboBox>("cmbCondicaoPagamento")->currentText(), "30/60 (2 parcelas)");
    EXPECT_FALSE(visivel("erroFormaPagamento"));
    EXPECT_FALSE(visivel("erroCondicaoPagamento"));
    EXPECT_FALSE(visivel("dicaSelecioneCliente"));
    EXPECT_EQ(w<QLabel>("clienteSituacao")->text(), QString::fromUtf8("Sem situação"));

    // A blocked client is listed and can be chosen; its status panel is red.
    QTest::mouseClick(w("clienteBox"), Qt::LeftButton);
    // A new sheet is opened for each search, so both the sheet and its list have to be fetched
    // again.
    sheet = page->findChild<PedidoClienteWidget *>()->buscaAberta();
    lista = sheet->findChild<QListView *>("listaClientesBusca");
    QApplication::processEvents();
    EXPECT_EQ(sheet->leiturasDeFoto(), 2) << "the rows on show read their photos";
    // The sheet opens unfiltered and the names are in order, so row 0 is client 1, "Mercado
    // Central Ltda", ahead of "Padaria Sol".
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {},
                      lista->visualRect(lista->model()->index(0, 0)).center());
    QApplication::processEvents();
    EXPECT_EQ(c.clienteSelecionado()->id, seed.cliente1);
    EXPECT_TRUE(visivel("clienteStatusIcone"));
    EXPECT_EQ(w("clienteStatus")->property("tom").toString(), QColor(0xD3, 0x2F, 0x2F).name());
    EXPECT_EQ(w<QLabel>("clienteSituacao")->text(), QString::fromUtf8("Sem situação"));
    // The values of the client before are replaced, not kept: "Boleto Bancário" gives way to
    // "Dinheiro". Cash has a single condition, which the form sets itself and does not let the
    // seller change.
    EXPECT_EQ(w<QComboBox>("cmbFormaPagamento")->currentText(), "Dinheiro");
    EXPECT_EQ(w<QComboBox>("cmbCondicaoPagamento")->currentText(), QString::fromUtf8("À vista (Dinheiro)"));
    EXPECT_FALSE(w<QComboBox>("cmbCondicaoPagamento")->isEnabled());
    EXPECT_FALSE(visivel("erroCondicaoPagamento"));

    // Only the user's choice reaches the controller: the bonus order.
    w<QComboBox>("cmbTipoPedido")->setCurrentIndex(1);
    EXPECT_EQ(c.tipoPedido(), TipoPedido::venda) << "a programmatic change is not a choice";
    // `activated` is the signal Qt sends when the user picks an entry, while a change made by the
    // program sends only `currentIndexChanged`. If the form listened to the latter, filling its
    // own combos would count as choices of the seller.
    emit w<QComboBox>("cmbTipoPedido")->activated(1);
    EXPECT_EQ(c.tipoPedido(), TipoPedido::bonificacao);
    EXPECT_EQ(w<QComboBox>("cmbFormaPagamento")->currentText(),
              QString::fromUtf8("Não aplicável (Bonificação)"));
    // Without the asterisk of a required field: a bonus order has nothing to pay.
    EXPECT_EQ(w<QLabel>("rotuloFormaPagamento")->text(), "Forma de pagamento");
    EXPECT_EQ(w<QComboBox>("cmbCondicaoPagamento")->currentText(),
              QString::fromUtf8("Não aplicável (Bonificação)"));
    EXPECT_FALSE(visivel("erroFormaPagamento"));
}

// Checks how the data section treats a value that does not match what it offers, and when its red
// lines show. Part of it goes through the controller, and part gives the widget its data directly,
// for combinations that a loaded form would hardly reach.
TEST_F(OrderFormPageTest, DataSectionFieldsAndErrorLines) {
    // A table the client is no longer offered, and a form that matches nothing.
    const qint64 especial = seed.row("tabelas_preco", {{"nome", "Especial"}});
    const qint64 id = pedidoRow({{"id_tabela_preco", especial}});
    abrir({.pedido = pedido(id)});
    OrderFormController &c = page->controller();
    // A table whose id is not on the list cannot be shown, so the combo falls back to the entry
    // for no table, which is always a valid choice.
    c.selecionarTabelaPreco(TabelaPreco{.id = 999, .nome = "Sumiu"});
    EXPECT_EQ(w<QComboBox>("cmbTabelaPreco")->currentText(), QString::fromUtf8("Sem tabela (preço normal)"));
    // Same local id as the seed's form but another ERP id. The combo compares the ERP ids, so it
    // finds no match and shows nothing; a comparison by local id would have shown "Boleto
    // Bancário" for a form that is not it.
    c.selecionarFormaPagamento(FormaPagamento{.id = seed.formaBoleto, .idForma = 7, .descricao = "Outra"});
    EXPECT_EQ(w<QComboBox>("cmbFormaPagamento")->currentIndex(), -1) << "ERP ids 7 and 2 differ";
    EXPECT_TRUE(visivel("erroFormaPagamento"));
    EXPECT_EQ(w<QLabel>("rotuloFormaPagamento")->text(), "Forma de pagamento *");
    EXPECT_FALSE(visivel("cmbVendedor")) << "not staff";

    // The singular holds for 0 as well as for 1; the plural starts at 2.
    EXPECT_EQ(PedidoDadosWidget::textoCondicao({.descricao = "A", .parcelas = 0}), "A (0 parcela)");
    EXPECT_EQ(PedidoDadosWidget::textoCondicao({.descricao = "A", .parcelas = 1}), "A (1 parcela)");
    EXPECT_EQ(PedidoDadosWidget::textoCondicao({.descricao = "A", .parcelas = 3}), "A (3 parcelas)");

    // Staff without sellers sees both seller lines.
    appState.setUsuarioLogado(OrderSeed::helper().getUsuarioByUsuario("ana"), true);
    // Without an ERP id and a code no seller can be offered. The list is then empty and none is
    // chosen, so both lines show: one for the missing value and one for the missing choices.
    seed.db().execute("UPDATE vendedores SET id_pessoa = NULL, codigo = NULL");
    abrir();
    ASSERT_TRUE(page->controller().isStaff());
    EXPECT_TRUE(visivel("cmbVendedor"));
    EXPECT_TRUE(visivel("erroVendedor"));
    EXPECT_TRUE(visivel("erroSemVendedores"));

    // A seller that is set but not offered: the field shows no value and no error line.
    PedidoDadosWidget::Dados dados;
    dados.isStaff = true;
    // Seller 999 is set but is not on the list of one, so the combo shows nothing. `erroVendedor`
    // is about a value that is missing, not about one that cannot be shown, and
    // `erroSemVendedores` is about an empty list; neither is the case here.
    dados.vendedor = Vendedor{.id = 999, .nome = "Sumido"};
    dados.vendedores = {*OrderSeed::helper().getVendedor(seed.vendedor)};
    page->findChild<PedidoDadosWidget *>()->setDados(dados);
    EXPECT_EQ(w<QComboBox>("cmbVendedor")->count(), 1);
    EXPECT_EQ(w<QComboBox>("cmbVendedor")->currentIndex(), -1);
    EXPECT_FALSE(visivel("erroVendedor"));
    EXPECT_FALSE(visivel("erroSemVendedores"));

    // The error lines follow the values alone: a read-only order missing them still shows them.
    for (const bool podeEditar : {true, false}) {
        SCOPED_TRACE(podeEditar ? "editable" : "read-only");
        // Starts with no seller, no sellers to offer, no payment form and no condition, so all
        // four lines are due. The one payment form given is offered but not chosen.
        PedidoDadosWidget::Dados faltando;
        faltando.isStaff = true;
        faltando.podeEditar = podeEditar;
        faltando.formasPagamento = {*OrderSeed::helper().getFormaPagamento(seed.formaBoleto)};
        page->findChild<PedidoDadosWidget *>()->setDados(faltando);
        for (const char *linha :
             {"erroVendedor", "erroSemVendedores", "erroFormaPagamento", "erroCondicaoPagamento"})
            EXPECT_TRUE(visivel(linha)) << linha;
        // Only the fields follow `podeEditar`; the lines above are the same in both rounds.
        for (const char *campo : {"cmbVendedor", "cmbFormaPagamento", "cmbCondicaoPagamento"})
            EXPECT_EQ(w(campo)->isEnabled(), podeEditar) << campo;
    }
}

// The date is chosen in two steps, first the day and then the time, and nothing reaches the order
// before the second is confirmed. The order is dated 1 July, later than the clock's 10 June, to
// show how a date outside the allowed range is opened.
TEST_F(OrderFormPageTest, DateAndTimePickers) {
    const qint64 id = pedidoRow({{"data_pedido", "2024-07-01T08:00:00.000"}}); // after now
    abrir({.pedido = pedido(id)});
    OrderFormController &c = page->controller();
    EXPECT_EQ(w<QPushButton>("btnDataPedido")->text(), "01/07/2024 08:00");

    w<QPushButton>("btnDataPedido")->click();
    auto *data = qobject_cast<DataPedidoDialog *>(page->findChild<PedidoDadosWidget *>()->pickerAberto());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(), QDate(2024, 6, 10)) << "a future date opens at today";
    EXPECT_EQ(data->calendario()->minimumDate(), QDate(2020, 1, 1));
    // No order can be dated after today, and today comes from the test's clock.
    EXPECT_EQ(data->calendario()->maximumDate(), QDate(2024, 6, 10));
    data->calendario()->setSelectedDate(QDate(2024, 5, 20));
    botao(data, "OK")->click();
    QApplication::processEvents();
    // `pickerAberto()` hands over whichever of the two pickers is open, so it is asked again after
    // the OK; the pointer to the date dialog is of no more use by then.
    auto *hora = qobject_cast<TimePickerDialog *>(page->findChild<PedidoDadosWidget *>()->pickerAberto());
    ASSERT_NE(hora, nullptr);
    botao(hora, "Cancelar")->click();
    // The day picked in the first step is dropped as well: had it been stored at once, the order
    // would now be dated 20 May.
    EXPECT_EQ(c.dataPedido(), QDateTime(QDate(2024, 7, 1), QTime(8, 0)))
        << "cancelling the time keeps the old value";

    w<QPushButton>("btnDataPedido")->click();
    data = qobject_cast<DataPedidoDialog *>(page->findChild<PedidoDadosWidget *>()->pickerAberto());
    ASSERT_NE(data, nullptr);
    data->calendario()->setSelectedDate(QDate(2024, 5, 20));
    botao(data, "OK")->click();
    QApplication::processEvents();
    hora = qobject_cast<TimePickerDialog *>(page->findChild<PedidoDadosWidget *>()->pickerAberto());
    ASSERT_NE(hora, nullptr);
    botao(hora, "OK")->click();
    // The new day with the order's old time: the time picker opens at the order's 08:00 and not at
    // the clock's 09:30, so confirming it untouched changes only the date.
    EXPECT_EQ(c.dataPedido(), QDateTime(QDate(2024, 5, 20), QTime(8, 0, 0)));
    EXPECT_EQ(w<QPushButton>("btnDataPedido")->text(), "20/05/2024 08:00");
}

// Follows the questions a save asks about the client. A blocked client stops the save for good,
// while pending payments let the seller decide. It also checks that the button shows busy for as
// long as a save is under way, and which result the form closes with.
TEST_F(OrderFormPageTest, SavingAsksAboutTheClientAndClosesWithItsResult) {
    seed.db().execute("UPDATE clientes SET bloqueado = 1 WHERE id = ?", {seed.cliente2});
    abrir({.clienteInicial = *OrderSeed::helper().getCliente(seed.cliente2)});
    adicionarItem();
    w<QPushButton>("btnSalvarPedido")->click();
    EXPECT_EQ(page->dialogoAberto()->windowTitle(), "Cliente Bloqueado");
    EXPECT_EQ(textoDialogo(),
              QString::fromUtf8("Este cliente está bloqueado para vendas.\n\nNão é permitido salvar ou "
                                "faturar pedido para cliente bloqueado."));
    // The only answer is OK: a blocked client cannot be overridden, so nothing may be stored and
    // the form stays open.
    responder("OK");
    EXPECT_FALSE(fechou);
    EXPECT_EQ(seed.db().query("SELECT id FROM pedidos").size(), 0);

    // Leaving: "Salvar e sair" meets the blocked client, then the way out. The save shows as
    // busy from the moment it is chosen until it ends, its client dialog included.
    const auto ocupado = [&] {
        // The three have to agree. A save that waits for the answer about the client has not
        // ended, so the button must be busy and disabled, or a second save could start while the
        // first still asks.
        return page->controller().salvando() && w<BusyButton>("btnSalvarPedido")->isBusy() &&
               !w<BusyButton>("btnSalvarPedido")->isEnabled();
    };
    w<QToolButton>("btnVoltar")->click();
    EXPECT_EQ(page->dialogoAberto()->windowTitle(), QString::fromUtf8("Pedido não salvo"));
    EXPECT_FALSE(ocupado()) << "only asked so far";
    responder("Salvar e sair");
    EXPECT_EQ(page->dialogoAberto()->windowTitle(), "Cliente Bloqueado");
    EXPECT_TRUE(ocupado());
    // Closing the client's dialog ends the save as not done. Only then does the form ask whether
    // to leave anyway, since "Salvar e sair" has lost its first half.
    responder("OK");
    EXPECT_EQ(page->dialogoAberto()->windowTitle(), "Erro ao salvar");
    EXPECT_FALSE(ocupado()) << "the save has ended";
    EXPECT_EQ(textoDialogo(),
              QString::fromUtf8("Não foi possível salvar o pedido. Deseja sair mesmo assim?"));
    responder(QString::fromUtf8("Não, voltar"));
    EXPECT_FALSE(fechou);
    // The same path again, down to the other answer. It works a second time only if the failed
    // save left nothing behind, such as the busy mark.
    w<QToolButton>("btnVoltar")->click();
    responder("Salvar e sair");
    responder("OK");
    responder("Sim, sair sem salvar");
    EXPECT_TRUE(fechou);
    EXPECT_FALSE(resultado.isValid());

    // Pending payments: "Cancelar" stops quietly, "Continuar" saves; a route visit closes with true.
    seed.db().execute("UPDATE clientes SET bloqueado = 0, tem_pendencia_financeira = 1");
    // A stored route, unlike the plain number 3 in the other tests, because this visit goes as far
    // as saving its order.
    const qint64 rota =
        seed.row("rotas", {{"nome", "Rota"}, {"id_vendedor", seed.vendedor}, {"id_loja", seed.loja}});
    abrir({.clienteInicial = *OrderSeed::helper().getCliente(seed.cliente2), .idRota = rota});
    adicionarItem();
    w<QPushButton>("btnSalvarPedido")->click();
    EXPECT_EQ(page->dialogoAberto()->windowTitle(), QString::fromUtf8("Pendências Financeiras"));
    responder("Cancelar");
    // Checked before the second try, so that the one order found later is known to come from
    // "Continuar".
    EXPECT_EQ(seed.db().query("SELECT id FROM pedidos").size(), 0);
    w<QPushButton>("btnSalvarPedido")->click();
    responder("Continuar");
    EXPECT_EQ(seed.db().query("SELECT id FROM pedidos").size(), 1);
    EXPECT_EQ(fechamentos, 1);
    // A saved route visit answers true. A form opened without a route closes after its save with
    // no value.
    EXPECT_EQ(resultado, QVariant(true));
    EXPECT_EQ(MessageHistory::last().text, "Pedido salvo com sucesso!");
}

// The form asks before leaving only if there is something to lose. The test goes from an empty
// order and an untouched one, which leave at once, to a changed one and a route visit with its
// client, which ask. It ends with the saves that fail on the way out.
TEST_F(OrderFormPageTest, LeavingAsksOnlyWhenSomethingWouldBeLost) {
    abrir();
    w<QToolButton>("btnVoltar")->click();
    EXPECT_TRUE(fechou) << "a new empty order leaves at once";

    // The order is complete, with payment form, condition and one item, so that a later save of it
    // goes through without any other refusal.
    const qint64 id = seed.row("pedidos", {{"id_vendedor", seed.vendedor},
                                           {"id_loja", seed.loja},
                                           {"id_cliente", seed.cliente2},
                                           {"data_pedido", "2024-06-01T09:15:00.000"},
                                           {"id_forma", seed.formaBoleto},
                                           {"id_condicao", seed.condicao3060}});
    seed.row("pedidos_itens", {{"id_pedido", id},
                               {"id_produto", seed.produtoUnidade},
                               {"quantidade", 1},
                               {"preco_unitario", 25.9},
                               {"valor_total", 25.9}});
    // Loading fills the client, the combos and the items through the same controller the seller
    // works on. None of that may count as a change, or each order merely looked at would ask on
    // leaving.
    abrir({.pedido = *OrderSeed::helper().getPedido(id)});
    w<QToolButton>("btnVoltar")->click();
    EXPECT_TRUE(fechou) << "a stored order opened and left as it was loaded leaves at once";
    abrir({.pedido = *OrderSeed::helper().getPedido(id)});
    // Raises the quantity of the stored item from 1 to 3; the product is already there, so no
    // second line appears.
    adicionarItem(3);
    w<QToolButton>("btnVoltar")->click();
    ASSERT_NE(page->dialogoAberto(), nullptr) << "a change asks";
    EXPECT_EQ(page->dialogoAberto()->windowTitle(), QString::fromUtf8("Pedido não salvo"));
    responder("Cancelar");
    EXPECT_FALSE(fechou);
    w<QToolButton>("btnVoltar")->click();
    responder("Salvar e sair");
    // The save closes the form by itself, and the leaving that asked for the save must not close
    // it again. With two closes the opener would be told twice.
    EXPECT_EQ(fechamentos, 1) << "closed once, by the save";
    EXPECT_FALSE(resultado.isValid());
    EXPECT_EQ(MessageHistory::last().text, "Pedido salvo com sucesso!");
    EXPECT_EQ(MessageHistory::last().durationMs, 2000);

    abrir({.clienteInicial = *OrderSeed::helper().getCliente(seed.cliente1), .idRota = 3});
    w<QToolButton>("btnVoltar")->click();
    ASSERT_NE(page->dialogoAberto(), nullptr) << "a route visit with its client asks";
    // Nothing was typed, yet the client that came with the visit is enough to make the form ask.
    responder("Sair sem salvar");
    EXPECT_TRUE(fechou);

    // "Salvar e sair" that saves nothing: a refused save and a thrown error both offer the way
    // out, the error with its own text, shown as written.
    const int pedidosAntes = seed.db().query("SELECT id FROM pedidos").size();
    const struct {
        const char *caso;
        bool bloqueado;
        // None means that the save is left to run into the blocked client. A text is thrown as an
        // error ahead of the save.
        std::optional<QString> erro;
        const char *texto;
    } falhas[] = {
        {"refused: blocked client", true, std::nullopt,
         "Não foi possível salvar o pedido. Deseja sair mesmo assim?"},
        {"thrown", false, QStringLiteral("<b>disk</b> I/O error"),
         "Erro ao salvar o pedido: <b>disk</b> I/O error\n\nDeseja sair mesmo assim?"},
    };
    // Both failures with both answers, four rounds in all, each with a form of its own, so that no
    // round leans on the one before.
    for (const auto &falha : falhas)
        for (const bool sair : {false, true}) {
            SCOPED_TRACE(std::string(falha.caso) + (sair ? ", leave" : ", go back"));
            // Set in each round in both directions, because the rounds with the thrown error need
            // the client free again.
            seed.db().execute("UPDATE clientes SET bloqueado = ? WHERE id = ?",
                              {falha.bloqueado, seed.cliente2});
            abrir({.clienteInicial = *OrderSeed::helper().getCliente(seed.cliente2)});
            adicionarItem();
            page->controller().setFalhaAntesDeSalvar(falha.erro);
            w<QToolButton>("btnVoltar")->click();
            responder("Salvar e sair");
            // The blocked client has a dialog of its own before the way out is offered; the thrown
            // error goes straight to it.
            if (falha.bloqueado)
                responder("OK");
            ASSERT_NE(page->dialogoAberto(), nullptr);
            EXPECT_EQ(page->dialogoAberto()->windowTitle(), "Erro ao salvar");
            EXPECT_EQ(textoDialogo(), QString::fromUtf8(falha.texto));
            // An error text may hold characters that Qt would take for markup. As plain text
            // "<b>disk</b>" is shown with its tags; left to be detected, the tags would vanish and
            // the word would be bold.
            EXPECT_EQ(page->dialogoAberto()->findChild<QLabel *>("dialogText")->textFormat(), Qt::PlainText);
            responder(QString::fromUtf8(sair ? "Sim, sair sem salvar" : "Não, voltar"));
            EXPECT_EQ(fechou, sair);
            EXPECT_FALSE(page->controller().salvando());
            // Holds for both answers: the form does not empty itself, even when it leaves.
            EXPECT_EQ(page->controller().itens().size(), 1) << "the form keeps what was entered";
            EXPECT_EQ(seed.db().query("SELECT id FROM pedidos").size(), pedidosAntes);
        }
}

// Finalising stores the order as "finalizado" and closes the form, and then offers the export. The
// test goes through the four kinds of export, switching between the two layouts, and ends with one
// that fails.
TEST_F(OrderFormPageTest, FinalisingClosesTheFormAndOffersTheExport) {
    const qint64 id = seed.row("pedidos", {{"id_vendedor", seed.vendedor},
                                           {"id_loja", seed.loja},
                                           {"id_cliente", seed.cliente2},
                                           {"data_pedido", "2024-06-01T09:15:00.000"},
                                           {"id_forma", seed.formaBoleto},
                                           {"id_condicao", seed.condicao3060}});
    seed.row("pedidos_itens", {{"id_pedido", id},
                               {"id_produto", seed.produtoUnidade},
                               {"quantidade", 1},
                               {"preco_unitario", 25.9},
                               {"valor_total", 25.9}});
    abrir({.pedido = *OrderSeed::helper().getPedido(id)});
    w<QToolButton>("actFinalizar")->click();
    EXPECT_EQ(
        textoDialogo(),
        QString::fromUtf8("Deseja finalizar este pedido? Após finalizado, ele poderá ser sincronizado."));
    responder("Cancelar");
    // The answer "Cancelar" has to leave the stored status alone, not just the form.
    EXPECT_EQ(seed.db().query("SELECT status FROM pedidos").value(0).value("status"), "rascunho");

    using A = PedidoExportador::Acao;
    using L = PedidoExportador::Layout;
    const struct {
        const char *botao;
        bool comFotos;
        A acao;
    } cases[] = {{"Salvar PDF", false, A::salvarPdf},
                 {"Abrir PDF", true, A::abrirPdf},
                 {"Compartilhar", false, A::compartilhar},
                 {"Imprimir", true, A::imprimir}};
    for (const auto &caso : cases) {
        SCOPED_TRACE(caso.botao);
        // The round before finalised the order, and a finalised order no longer offers the action,
        // so the row is put back to draft and read again.
        seed.db().execute("UPDATE pedidos SET status = 'rascunho'");
        abrir({.pedido = *OrderSeed::helper().getPedido(id)});
        w<QToolButton>("actFinalizar")->click();
        responder("Finalizar");
        // The form has already closed when the export is offered; the export comes on top of the
        // finalising and does not hold it back.
        EXPECT_TRUE(fechou);
        const QVariantMap r = seed.db().query("SELECT * FROM pedidos").value(0);
        EXPECT_EQ(r.value("status"), "finalizado");
        // Still to be sent: finalising makes the order ready for the next synchronisation and
        // sends nothing itself.
        EXPECT_EQ(r.value("sincronizado"), 0);
        ExportarPedidoDialog *dialog = exportacao();
        ASSERT_NE(dialog, nullptr);
        // The tabular layout is the choice each time. What the round before picked is not
        // remembered.
        EXPECT_TRUE(dialog->findChild<QRadioButton *>("layoutPadrao")->isChecked());
        if (caso.comFotos)
            dialog->findChild<QRadioButton *>("layoutComFotos")->click();
        // Emptied in each round, so that index 0 below is the call of this click.
        exportador.chamadas.clear();
        botao(dialog, QString::fromUtf8(caso.botao))->click();
        ASSERT_EQ(exportador.chamadas.size(), 1);
        EXPECT_EQ(exportador.chamadas[0].idPedido, id);
        EXPECT_EQ(exportador.chamadas[0].acao, caso.acao);
        EXPECT_EQ(exportador.chamadas[0].layout, caso.comFotos ? L::comFotos : L::padrao);
    }

    exportador.falhar = true;
    seed.db().execute("UPDATE pedidos SET status = 'rascunho'");
    abrir({.pedido = *OrderSeed::helper().getPedido(id)});
    w<QToolButton>("actFinalizar")->click();
    responder("Finalizar");
    botao(exportacao(), "Imprimir")->click();
    // The exporter's own words behind a fixed beginning. The message is an error, but the order
    // stays finalised, for the export came after it.
    EXPECT_EQ(MessageHistory::last().text, "Erro ao exportar pedido: impressora desligada");
    EXPECT_EQ(MessageHistory::last().background, MessageBar::errorColor());
}

// One order from the empty form to the finalised row, with table price, boxes, an item discount
// and freight together, so that the rounding and the order of the sums are checked as a whole and
// not field by field.
TEST_F(OrderFormPageTest, APersonTakesAnOrderFromStartToFinish) {
    abrir();
    QTest::mouseClick(w("clienteBox"), Qt::LeftButton);
    BuscaClienteSheet *sheet = page->findChild<PedidoClienteWidget *>()->buscaAberta();
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->findChild<QLineEdit *>("txtBuscaCliente"), "padaria");
    auto *lista = sheet->findChild<QListView *>("listaClientesBusca");
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {},
                      lista->visualRect(lista->model()->index(0, 0)).center());
    QApplication::processEvents();
    ASSERT_EQ(page->controller().clienteSelecionado()->id, seed.cliente2);

    // Two products as the picker hands them over: 3 units of rice and 2 boxes of oil under
    // the table (rice 25.90 + 10 % = 28.49, oil's own row 2.75).
    OrderFormController &c = page->controller();
    c.adicionarOuAtualizarProduto(*OrderSeed::helper().getProduto(seed.produtoUnidade), 3, 28.49, false,
                                  std::nullopt);
    // The true says that the quantity is in boxes. The oil comes 12 to a box, so 2 boxes are
    // stored as 24 units, and 2.75 is the price of a unit.
    c.adicionarOuAtualizarProduto(*OrderSeed::helper().getProduto(seed.produtoCaixa), 2, 2.75, true,
                                  std::nullopt);
    ASSERT_EQ(w("itemCard_1") != nullptr, true);

    // 10 % off the rice in the item editor.
    w("itemCard_0")->findChild<QToolButton *>("btnEditarItem")->click();
    // The editor is the form's open dialog, and has to be cast to its own type; a message dialog
    // in its place would give null here.
    auto *editor = qobject_cast<ItemEditorDialog *>(page->dialogoAberto());
    ASSERT_NE(editor, nullptr);
    // The discount is typed as an amount or as a percentage. The percentage has to be chosen
    // before its field can take the 10.
    editor->findChild<QPushButton *>("segDescontoPercentual")->click();
    QTest::keyClicks(editor->findChild<QLineEdit *>("txtDescontoPercentual"), "10");
    editor->findChild<QPushButton *>("btnSalvar")->click();
    QApplication::processEvents();

    auto *frete = w<QLineEdit>("txtFrete");
    // A comma is typed, as is usual in Portuguese, and the field turns it into the point that it
    // computes with.
    QTest::keyClicks(frete, "15,5");
    EXPECT_EQ(frete->text(), "15.5");
    // Kept from before the save, so that what the seller saw on the form can be compared with what
    // the row holds after it.
    const QString totalMostrado = page->findChild<PedidoItensListaWidget *>()->resumo()->valor("total");
    w<QPushButton>("btnSalvarPedido")->click();
    ASSERT_TRUE(fechou);

    // Worked out by hand, to the cent: rice 3 × 28.49 = 85.47, less 10 % = 8.55 → 76.92; oil
    // 24 × 2.75 = 66; subtotal 151.47, item discount 8.55, freight 15.50: total 158.42.
    const QVariantMap r = seed.db().query("SELECT * FROM pedidos").value(0);
    // The subtotal is taken before the item's discount and the items' own totals after it. Both
    // ways lead to the same sum: 151.47 − 8.55 + 15.50, or 76.92 + 66.00 + 15.50, is 158.42.
    EXPECT_DOUBLE_EQ(r.value("subtotal").toDouble(), 151.47);
    EXPECT_DOUBLE_EQ(r.value("desconto").toDouble(), 8.55);
    EXPECT_DOUBLE_EQ(r.value("frete").toDouble(), 15.5);
    EXPECT_DOUBLE_EQ(r.value("valor_total").toDouble(), 158.42);
    EXPECT_EQ(totalMostrado, "R$ 158.42");
    const DbRows itens = seed.db().query("SELECT * FROM pedidos_itens ORDER BY id");
    ASSERT_EQ(itens.size(), 2);
    EXPECT_EQ(itens[0].value("id_produto"), seed.produtoUnidade);
    EXPECT_DOUBLE_EQ(itens[0].value("valor_total").toDouble(), 76.92);
    EXPECT_EQ(itens[1].value("quantidade").toDouble(), 24);
    EXPECT_DOUBLE_EQ(itens[1].value("valor_total").toDouble(), 66);

    // The stored order, finalised, with the export cancelled.
    const qint64 id = r.value("id").toLongLong();
    // Opened again from the database, so the finalising works on what was stored and not on what
    // the first form still held.
    abrir({.pedido = *OrderSeed::helper().getPedido(id)});
    w<QToolButton>("actFinalizar")->click();
    responder("Finalizar");
    ASSERT_NE(exportacao(), nullptr);
    // Only the export is turned down. The order was finalised before the dialog opened and stays
    // so.
    botao(exportacao(), "Cancelar")->click();
    EXPECT_TRUE(exportador.chamadas.isEmpty());
    const QVariantMap f = seed.db().query("SELECT * FROM pedidos").value(0);
    EXPECT_EQ(f.value("status"), "finalizado");
    // Finalising writes the order again, so the total and the two items are checked once more:
    // neither may be recomputed to something else or doubled.
    EXPECT_DOUBLE_EQ(f.value("valor_total").toDouble(), 158.42);
    EXPECT_EQ(seed.db().query("SELECT id FROM pedidos_itens ORDER BY id").size(), 2);
}

// The product picker adds to the order while it stays open, once by unit and once by box, and the
// form shows both when it closes. The total is 28.49 for one unit of rice plus 33.00 for a box of
// oil, 61.49.
TEST_F(OrderFormPageTest, ThePickerOpenedFromTheFormAddsItems) {
    abrir({.clienteInicial = *OrderSeed::helper().getCliente(seed.cliente2)});
    w<QToolButton>("btnAdicionarItem")->click();
    SelecionarProdutoPage *seletor = page->seletorAberto();
    ASSERT_NE(seletor, nullptr);
    // The products arrive from a worker.
    ASSERT_TRUE(QTest::qWaitFor([seletor] { return !seletor->carregando(); }, 60000));
    QTest::keyClicks(seletor->findChild<QLineEdit *>("txtBuscaProduto"), "arroz");
    seletor->linha(seed.produtoUnidade)->findChild<QPushButton *>("btnAddRemove")->click();
    // The filter "arroz" would hide the oil, so it is cleared before the oil's row is used.
    seletor->findChild<QLineEdit *>("txtBuscaProduto")->clear();
    // Changes the picker from units to boxes. The rice added before keeps its quantity of one
    // unit.
    seletor->findChild<QPushButton *>("segCaixa")->click();
    QLineEdit *caixas = seletor->linha(seed.produtoCaixa)->findChild<QLineEdit *>("txtQtd");
    // The quantity field already holds a value. Without selecting it first, the 1 would be added
    // to its digits instead of replacing them.
    caixas->selectAll();
    QTest::keyClicks(caixas, "1");
    seletor->linha(seed.produtoCaixa)->findChild<QPushButton *>("btnAddRemove")->click();
    seletor->findChild<QToolButton *>("btnFechar")->click();
    QApplication::processEvents();
    // The picker is gone from the form after closing, so a later press on the button can open a
    // new one.
    EXPECT_EQ(page->seletorAberto(), nullptr);
    ASSERT_EQ(page->controller().itens().size(), 2);
    EXPECT_EQ(page->controller().itens()[1].quantidade, 12) << "one box of 12";
    EXPECT_NE(w("itemCard_1"), nullptr);
    // Table +10 %: rice 28.49; the oil's own row 2.75 × 12.
    EXPECT_EQ(page->findChild<PedidoItensListaWidget *>()->resumo()->valor("total"), "R$ 61.49");
}

// A product from the client's last products that is already in the order is not added silently:
// the form asks whether to replace the line or to add to it. In each case there is still a single
// line for the product afterwards.
TEST_F(OrderFormPageTest, LastProductsAddAsksWhenTheProductIsAlreadyThere) {
    abrir({.clienteInicial = *OrderSeed::helper().getCliente(seed.cliente2)});
    adicionarItem(10);
    const Produto arroz = *OrderSeed::helper().getProduto(seed.produtoUnidade);
    // Both quantity and price differ from the line in the order (10 at 25.90), so the result shows
    // which of the two was taken from where.
    const PedidoItem historico{
        .idProduto = seed.produtoUnidade, .quantidade = 5, .precoUnitario = 20, .valorTotal = 100};
    page->mostrarPagina(1);
    // The cases build on each other and their order matters. "Cancelar" leaves 10, "Somar" makes
    // it 10 + 5 = 15 and keeps the order's price of 25.90, and "Substituir" then takes both the 5
    // and the price of 20 from the last products.
    const struct {
        const char *resposta;
        double quantidade;
        double preco;
    } cases[] = {{"Cancelar", 10, 25.9}, {"Somar", 15, 25.9}, {"Substituir", 5, 20}};
    for (const auto &caso : cases) {
        SCOPED_TRACE(caso.resposta);
        page->adicionarDoHistorico(historico, arroz);
        // The form turns back to its first page before it asks, so the question is answered with
        // the order in sight.
        EXPECT_EQ(page->controller().paginaAtual(), 0) << "back to the form";
        ASSERT_NE(page->dialogoAberto(), nullptr);
        EXPECT_EQ(page->dialogoAberto()->windowTitle(), QString::fromUtf8("Produto já existe"));
        EXPECT_EQ(
            textoDialogo(),
            QString::fromUtf8("Este produto já está no pedido. Deseja substituir ou somar a quantidade?"));
        if (std::string(caso.resposta) == "Somar") {
            Screenshots::renderLightAndDark(*page->dialogoAberto(), "pedido-produto-existe");
            EXPECT_THAT(Screenshots::shownTexts(*page->dialogoAberto()),
                        testing::ElementsAre("Produto já existe",
                                             "Este produto já está no pedido. Deseja substituir ou somar a "
                                             "quantidade?",
                                             "Cancelar", "Somar", "Substituir"));
        }
        responder(QString::fromUtf8(caso.resposta));
        ASSERT_EQ(page->controller().itens().size(), 1);
        EXPECT_EQ(page->controller().itens()[0].quantidade, caso.quantidade);
        EXPECT_EQ(page->controller().itens()[0].precoUnitario, caso.preco);
    }
}

// An order percentage over 100 is refused as an item's is: its reason in red at the foot of the
// values panel, left out of the totals, and the save says it and writes nothing.
TEST_F(OrderFormPageTest, AnOrderPercentageOver100IsRefusedOnTheForm) {
    abrir({.clienteInicial = *OrderSeed::helper().getCliente(seed.cliente2)});
    adicionarItem();
    // The values panel opens on a click on its header; the fields are typed into after that.
    w<QPushButton>("headerDescontos")->click();
    QLineEdit *percentual = w<QLineEdit>("txtAcrescimoPercentual");
    // The field is given the focus first, as when a person types into it.
    percentual->setFocus();
    QTest::keyClicks(percentual, "150");
    EXPECT_EQ(texto("erroDescontosTexto"), QString::fromUtf8("O acréscimo não pode passar de 100%."));
    // Still 2 × 25.90. Had the 150 % been counted in, the total would be 129.50.
    EXPECT_EQ(page->findChild<PedidoItensListaWidget *>()->resumo()->valor("total"), "R$ 51.80");
    w<QPushButton>("btnSalvarPedido")->click();
    EXPECT_EQ(ultimaMensagem(), QString::fromUtf8("O acréscimo não pode passar de 100%."));
    EXPECT_EQ(MessageHistory::last().background, MessageBar::errorColor());
    // The refusal comes before anything is written, so there is no half-stored order to clean up.
    EXPECT_EQ(seed.db().query("SELECT id FROM pedidos").size(), 0);
    EXPECT_FALSE(fechou);
    EXPECT_EQ(percentual->text(), "150") << "kept as typed";

    // Scrolled in the look it is drawn in, so that the panel's foot shows clear of the message.
    AppTheme::apply(*qApp,
                    AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary));
    // Lower than the form's content, so that the page has to scroll to reach the foot of the
    // values panel.
    page->resize(760, 760);
    QApplication::processEvents();
    w<QScrollArea>("rolagemFormulario")->ensureWidgetVisible(w("erroDescontos"), 0, 140);
    for (const auto &r : Screenshots::renderLightAndDark(*page, "pedido-form-valor-recusado"))
        EXPECT_TRUE(Screenshots::anyPixel(r, *page, *w("erroDescontosTexto"), Screenshots::isRed)) << r.dark;
}

// A stored order with 10 % off shows the percentage and the amount it came to; the seller retypes
// the percentage: the amount field empties, and the new percentage is what the total takes, what
// the summary shows and what the save stores.
TEST_F(OrderFormPageTest, APercentageRetypedIsTheOneComputedShownAndSaved) {
    // The stored figures agree with each other: 10 % of 51.80 is 5.18, which leaves 46.62. A
    // finalised order is used because it can still be edited and saved.
    const qint64 id = pedidoRow({{"status", "finalizado"},
                                 {"id_forma", seed.formaDinheiro},
                                 {"subtotal", 51.8},
                                 {"desconto", 5.18},
                                 {"desconto_percentual", 10.0},
                                 {"valor_total", 46.62}});
    seed.row("pedidos_itens", {{"id_pedido", id},
                               {"id_produto", seed.produtoUnidade},
                               {"quantidade", 2},
                               {"preco_unitario", 25.9},
                               {"valor_total", 51.8}});
    abrir({.pedido = pedido(id)});
    w<QPushButton>("headerDescontos")->click();
    QLineEdit *percentual = w<QLineEdit>("txtDescontoPercentual");
    QLineEdit *valor = w<QLineEdit>("txtDescontoValor");
    // Both fields are filled on loading, though the seller may have typed only one of them. This
    // is the state in which retyping the percentage could leave an old amount behind.
    EXPECT_EQ(percentual->text(), "10.00");
    EXPECT_EQ(valor->text(), "5.18");
    auto *resumo = page->findChild<PedidoItensListaWidget *>()->resumo();
    EXPECT_EQ(resumo->valor("total"), "R$ 46.62");

    percentual->setFocus();
    // Selected first, so that the 15 replaces "10.00" instead of being typed into it.
    percentual->selectAll();
    QTest::keyClicks(percentual, "15");
    // With both fields filled it would be unclear which one counts. Kept, the old 5.18 could win
    // over the new percentage in the total or in the save.
    EXPECT_EQ(valor->text(), "") << "the amount gives way to the percentage typed";
    EXPECT_EQ(resumo->valor("total"), "R$ 44.03") << "51.80 less 15 % (7.77)";
    w<QPushButton>("btnSalvarPedido")->click();
    // The reason for a refused save is in the last message, so it is printed if the form did not
    // close.
    ASSERT_TRUE(fechou) << ultimaMensagem().toStdString();
    const Pedido salvo = pedido(id);
    EXPECT_DOUBLE_EQ(salvo.descontoPercentual, 15);
    // The amount field was empty, but the stored order still gets the amount worked out from the
    // percentage.
    EXPECT_DOUBLE_EQ(salvo.desconto, 7.77);
    EXPECT_DOUBLE_EQ(salvo.valorTotal, 44.03);
}

// Pictures each dialog of saving, leaving, finalising and exporting in both themes, and checks
// that it shows its title first and offers the right answers. The states are reached as the seller
// would reach them, so the order of the clicks matters.
TEST_F(OrderFormPageTest, SaveDialogsRenderInLightAndDark) {
    seed.db().execute("UPDATE clientes SET bloqueado = 1 WHERE id = ?", {seed.cliente2});
    abrir({.clienteInicial = *OrderSeed::helper().getCliente(seed.cliente2)});
    adicionarItem();
    // Each dialog: its picture, then its title first and the answers it offers.
    const auto mostrou = [this](const char *nome, const std::vector<std::string> &textos) {
        // Some dialog has to be open when this is called: the pointer is opened without a check.
        QDialog &d = *page->dialogoAberto();
        Screenshots::renderLightAndDark(d, nome);
        const auto shown = Screenshots::shownTexts(d);
        ASSERT_FALSE(shown.empty()) << nome;
        // The title is compared by place, the rest only by presence, so further texts in a dialog
        // do not break the test.
        EXPECT_EQ(shown.front(), textos.front()) << nome;
        EXPECT_THAT(shown, testing::IsSupersetOf(textos)) << nome;
    };
    w<QPushButton>("btnSalvarPedido")->click();
    mostrou("pedido-cliente-bloqueado", {"Cliente Bloqueado", "OK"});
    responder("OK");
    w<QToolButton>("btnVoltar")->click();
    mostrou("pedido-nao-salvo", {"Pedido não salvo", "Salvar e sair"});
    responder("Salvar e sair");
    responder("OK");
    mostrou("pedido-erro-salvar",
            {"Erro ao salvar", "Não foi possível salvar o pedido. Deseja sair mesmo assim?", "Não, voltar",
             "Sim, sair sem salvar"});
    responder(QString::fromUtf8("Não, voltar"));
    // The client is still blocked, but the thrown error comes before the questions about the
    // client. That is why no OK is answered between "Salvar e sair" and the error below.
    page->controller().setFalhaAntesDeSalvar(QStringLiteral("database disk image is malformed"));
    w<QToolButton>("btnVoltar")->click();
    responder("Salvar e sair");
    mostrou("pedido-erro-salvar-excecao", {"Erro ao salvar", "Não, voltar"});
    EXPECT_THAT(Screenshots::shownTexts(*page->dialogoAberto()),
                testing::Contains(testing::HasSubstr("database disk image is malformed")));
    responder(QString::fromUtf8("Não, voltar"));
    page->controller().setFalhaAntesDeSalvar(std::nullopt);

    // Unblocked as well as given pending payments; the blocked client would otherwise be told
    // first and the question about payments never reached.
    seed.db().execute("UPDATE clientes SET bloqueado = 0, tem_pendencia_financeira = 1");
    abrir({.clienteInicial = *OrderSeed::helper().getCliente(seed.cliente2)});
    adicionarItem();
    w<QPushButton>("btnSalvarPedido")->click();
    mostrou("pedido-pendencias", {"Pendências Financeiras", "Cancelar"});
    responder("Cancelar");

    // A draft without items or payment form. The question about finalising opens all the same, and
    // it is answered with "Cancelar", so the order is not judged any further.
    const qint64 id = seed.row("pedidos", {{"id_vendedor", seed.vendedor},
                                           {"id_loja", seed.loja},
                                           {"id_cliente", seed.cliente1},
                                           {"data_pedido", "2024-06-01T09:15:00.000"}});
    abrir({.pedido = *OrderSeed::helper().getPedido(id)});
    w<QToolButton>("actFinalizar")->click();
    mostrou("pedido-finalizar",
            {"Finalizar Pedido",
             "Deseja finalizar este pedido? Após finalizado, ele poderá ser sincronizado.", "Cancelar",
             "Finalizar"});
    responder("Cancelar");
    // Built on its own, without a form or an order, since only its look and its texts are checked
    // here.
    ExportarPedidoDialog exportar;
    // Each way out on a button of its own colour; the plain layout comes chosen.
    const struct {
        const char *botao;
        // A rule on the colour's parts and not a fixed value, so that a light and a dark shade of
        // the same colour both pass.
        std::function<bool(const QColor &)> cor;
    } acoes[] = {
        {"btnSalvarPdf",
         [](const QColor &c) { return c.blue() > c.red() + 60 && c.blue() > c.green() + 30; }},
        {"btnAbrirPdf",
         [](const QColor &c) { return c.red() > c.green() + 40 && c.blue() > c.green() + 40; }},
        {"btnCompartilhar", Screenshots::isOrange},
        {"btnImprimir",
         [](const QColor &c) { return qAbs(c.red() - c.blue()) < 20 && qAbs(c.red() - c.green()) < 20; }},
    };
    // Eight checks, four buttons in two themes; the failure text names the button and tells
    // whether the dark one failed.
    for (const auto &r : Screenshots::renderLightAndDark(exportar, "pedido-exportar"))
        for (const auto &a : acoes)
            EXPECT_TRUE(a.cor(Screenshots::fillOf(r, exportar, *exportar.findChild<QWidget *>(a.botao), 6)))
                << a.botao << " " << r.dark;
    EXPECT_TRUE(exportar.findChild<QRadioButton *>("layoutPadrao")->isChecked());
    EXPECT_THAT(Screenshots::shownTexts(exportar),
                testing::IsSupersetOf({"Exportar/Compartilhar Pedido", "Padrão (tabular)", "Com fotos",
                                       "Salvar PDF", "Abrir PDF", "Compartilhar", "Imprimir", "Cancelar"}));
}

// An order whose change the server refused: the form says so above the order, in the words of
// the home screen's notice with the text the order keeps, and the order stays editable (a new save
// sends the change again).
TEST_F(OrderFormPageTest, ARefusedChangeIsToldAboveTheOrderInLightAndDark) {
    // The stored reason begins with the application's own "Erro ao atualizar pedido na API: ". The
    // band is to show only what follows it, both in the sentence and in the detail.
    const qint64 id = pedidoRow({{"codigo", "ALT9"},
                                 {"status", "erro_sync"},
                                 {"erro_envio", "Erro ao atualizar pedido na API: Pedido já sincronizado "
                                                "(SYNCED_ORDER)"},
                                 {"erro_tipo", "alteracao_recusada"},
                                 {"alterado_apos_envio", 1},
                                 {"id_forma", seed.formaBoleto}});
    abrir({.pedido = pedido(id)});
    const QString linha = QString::fromUtf8(
        "Pedido ALT9 de Padaria Sol — a alteração salva neste computador não chegou ao ERP; o servidor "
        "respondeu: “Pedido já sincronizado (SYNCED_ORDER)”. Resolva com o escritório.");
    const QString detalhe = QString::fromUtf8("Detalhe: Pedido já sincronizado (SYNCED_ORDER)");
    EXPECT_TRUE(visivel("avisoRegistro"));
    // Sentence and detail are one text with an empty line between them, which is also why the look
    // at the shown texts below expects them joined.
    EXPECT_EQ(texto("avisoRegistroTexto"), linha + "\n\n" + detalhe);
    EXPECT_FALSE(visivel("bannerSomenteLeitura")) << "editable: no read-only banner";
    EXPECT_EQ(texto("tituloPedido"), "Editar Pedido");
    EXPECT_FALSE(w<QPlainTextEdit>("txtObservacoes")->isReadOnly());
    EXPECT_TRUE(w<QPushButton>("btnSalvarPedido")->isEnabled());
    // The colour is looked for in the drawn picture, so the amber has to be really painted in both
    // themes and not just set as a property.
    for (const auto &r : Screenshots::renderLightAndDark(*page, "pedido-form-alteracao-recusada"))
        EXPECT_TRUE(Screenshots::anyPixel(r, *page, *w("avisoRegistro"), Screenshots::isOrange)) << r.dark;
    EXPECT_THAT(Screenshots::shownTexts(*page), testing::Contains((linha + "\n\n" + detalhe).toStdString()));

    // An order with nothing waiting shows no band.
    seed.db().execute("UPDATE pedidos SET erro_envio = NULL, erro_tipo = NULL WHERE id = ?", {id});
    // The order is read again after the update; the value opened before still carries the reason.
    abrir({.pedido = pedido(id)});
    EXPECT_FALSE(visivel("avisoRegistro"));
}

// An order the ERP closed or cancelled before a change saved here reached it opens read-only, as
// any order the ERP closed or cancelled, and says above the order, in the notice's words and the
// amber of what the office settles, that the change did not reach the ERP; pictured light and dark.
// Once the seller dismissed the notice only the read-only banner stays.
TEST_F(OrderFormPageTest, AnOrderTheErpClosedBeforeAChangeIsReadOnlyAndSaysSo) {
    const struct {
        const char *nome;
        const char *status;
        const char *banner;
        const char *linha;
    } cases[] = {
        {"fechado", "fechado", "Este pedido foi fechado no Hadrel e esta disponivel apenas para consulta.",
         "Pedido ENC-fechado de Padaria Sol — o ERP fechou o pedido antes de receber a alteração salva neste "
         "computador; a alteração não chegou ao ERP. Resolva com o escritório."},
        {"cancelado", "cancelado", "Este pedido foi cancelado no Hadrel e nao pode ser editado.",
         "Pedido ENC-cancelado de Padaria Sol — o ERP cancelou o pedido antes de receber a alteração salva "
         "neste computador; a alteração não chegou ao ERP. Resolva com o escritório."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        // The one difference between the two rounds. It chooses the wording of the stored reason
        // and keeps the ERP numbers of the two orders apart.
        const bool cancelado = QLatin1String(c.status) == QLatin1String("cancelado");
        const qint64 id =
            pedidoRow({{"codigo", QStringLiteral("ENC-%1").arg(c.nome)},
                       {"status", c.status},
                       {"sincronizado", 1},
                       {"id_ped_venda_hadrel", cancelado ? 911 : 910},
                       {"erro_envio", RegistroRecusado::motivoEncerradoAntesDaAlteracao(cancelado)},
                       {"erro_tipo", "encerrado_antes_da_alteracao"}});
        abrir({.pedido = pedido(id)});
        // The reason for the band does not make the order editable: its status alone decides,
        // unlike with a change that the server merely refused.
        EXPECT_EQ(texto("tituloPedido"), "Visualizar Pedido");
        EXPECT_TRUE(visivel("bannerSomenteLeitura"));
        EXPECT_EQ(texto("bannerTexto"), QString::fromUtf8(c.banner));
        EXPECT_FALSE(w<QPushButton>("btnSalvarPedido")->isEnabled());
        EXPECT_TRUE(visivel("avisoRegistro"));
        EXPECT_EQ(texto("avisoRegistroTexto"), QString::fromUtf8(c.linha)) << "no server's words: none said";
        EXPECT_EQ(w("avisoRegistro")->property("tom").toString(), "#ffa000");
        for (const auto &r : Screenshots::renderLightAndDark(
                 *page, QStringLiteral("pedido-form-%1-antes-da-alteracao").arg(c.nome)))
            EXPECT_TRUE(Screenshots::anyPixel(r, *page, *w("avisoRegistro"), Screenshots::isOrange))
                << r.dark;

        // What dismissing the notice leaves in the row: no reason and no kind of error, with the
        // status as it was.
        seed.db().execute("UPDATE pedidos SET erro_envio = NULL, erro_tipo = NULL WHERE id = ?", {id});
        abrir({.pedido = pedido(id)});
        EXPECT_FALSE(visivel("avisoRegistro"));
        // The banner comes from the status, so it stays when the notice is gone.
        EXPECT_TRUE(visivel("bannerSomenteLeitura"));
    }
}

// The office moved the order to a client this computer shows only for another store, and a run
// took it: the form shows that client as the order's, marked as the ERP's, with neither "não está
// mais disponível" nor "Selecione um cliente"; a quantity saves with the office's client. Picking
// another client replaces it. Pictured light and dark.
TEST_F(OrderFormPageTest, AClientTheErpSetOutsideTheStoreStaysTheOrdersThroughASave) {
    // A second store, so that the client can be linked to somewhere other than the store the
    // seller works in.
    const qint64 outraLoja = seed.row("lojas", {{"nome", "Filial Norte"}, {"codigo", "3"}});
    const qint64 doErp = seed.cliente(QString::fromUtf8("Padaria Pão Dourado ME"), {{"id_pessoa", 7002}});
    // This link is the only one the client has. It is therefore not among the clients the form
    // loads for the store, and the form has to find it through the order itself.
    seed.vincular(doErp, outraLoja);
    const qint64 id = pedidoDoServidor({{"codigo", "CLI-9"},
                                        {"id_ped_venda_hadrel", 960},
                                        {"id_cliente", doErp},
                                        {"id_forma", seed.formaDinheiro}});

    abrir({.pedido = pedido(id)});
    ASSERT_TRUE(page->controller().clienteSelecionado());
    EXPECT_EQ(page->controller().clienteSelecionado()->id, doErp);
    EXPECT_EQ(texto("clienteNome"), QString::fromUtf8("Padaria Pão Dourado ME"));
    EXPECT_TRUE(visivel("badgeClienteDoErp"));
    EXPECT_TRUE(visivel("clienteDoErpLinha"));
    EXPECT_FALSE(visivel("dicaSelecioneCliente"));
    // The whole history is searched and not just the last message, since the warning would be told
    // during the loading and could be followed by another.
    for (const MessageBar::Shown &m : MessageBar::history())
        EXPECT_FALSE(m.text.contains(QString::fromUtf8("não está mais disponível"))) << m.text.toStdString();
    EXPECT_THAT(Screenshots::shownTexts(*w("pedidoDados")),
                testing::IsSupersetOf({"Cliente do ERP", "Padaria Pão Dourado ME"}));
    Screenshots::renderLightAndDark(*page, "pedido-form-cliente-do-erp");

    // The seller picks another client: it is the order's, no longer the ERP's.
    page->controller().selecionarCliente(*OrderSeed::helper().getCliente(seed.cliente2));
    // The mark belongs to the client the ERP set, not to the order, so it goes as soon as the
    // seller's own choice takes its place.
    EXPECT_FALSE(visivel("badgeClienteDoErp"));
    EXPECT_FALSE(visivel("clienteDoErpLinha"));

    // The other client was picked but not saved, so the stored order still has the office's client
    // for the second half of the test.
    abrir({.pedido = pedido(id)});
    adicionarItem(3);
    w<QPushButton>("btnSalvarPedido")->click();
    QApplication::processEvents();
    EXPECT_EQ(ultimaMensagem(), "Pedido salvo com sucesso!");
    EXPECT_TRUE(fechou);
    const Pedido salvo = pedido(id);
    EXPECT_EQ(salvo.idCliente, doErp) << "the office's client stays";
    // The ERP's id of the client goes with the order; without it the update could not say whose
    // order it is.
    EXPECT_EQ(salvo.idPessoaCliente, 7002);
    // Saving takes the order from "sincronizado" back to "finalizado", and the flag below records
    // that it had been sent before, so what is still to go is a change and not a new order.
    EXPECT_EQ(salvo.status, "finalizado");
    EXPECT_TRUE(salvo.alteradoAposEnvio);
    EXPECT_EQ(OrderSeed::helper().getPedidoItensByPedido(id).first().quantidade, 3);
}

// A payment form, condition or price table only the ERP names (the order shows none of it: this
// computer has no row of it) reads as the ERP's, not as a missing field: its combo shows it first,
// named as the run names it, with a line saying it is the ERP's and no red line; a save keeps it
// riding as the server's copy has it. Choosing another in its place replaces it. The payment form
// pictured light and dark.
TEST_F(OrderFormPageTest, AValueOnlyTheErpNamesReadsAsTheErpsAndRidesThroughASave) {
    const struct {
        const char *nome;
        IdsErp erp;
        // Fills the payment fields that the case is not about, so that a red line could come only
        // from the value under test.
        QVariantMap row;
        const char *combo;
        const char *texto;
        const char *linha;
        // Null for the price table, which is not required and so has no red line.
        const char *erro; // the red line it would show as a missing value
    } cases[] = {
        {"payment form",
         idsErp({}, 77, {}),
         {{"id_condicao", seed.condicao3060}},
         "cmbFormaPagamento",
         "Forma de pagamento 77 do ERP",
         "formaPagamentoDoErp",
         "erroFormaPagamento"},
        {"payment condition",
         idsErp({}, {}, 55),
         {{"id_forma", seed.formaBoleto}},
         "cmbCondicaoPagamento",
         "Condição de pagamento 55 do ERP",
         "condicaoPagamentoDoErp",
         "erroCondicaoPagamento"},
        {"price table",
         idsErp(12, {}, {}),
         {{"id_forma", seed.formaBoleto}, {"id_condicao", seed.condicao3060}},
         "cmbTabelaPreco",
         "Tabela de preço 12 do ERP",
         "tabelaPrecoDoErp",
         nullptr},
    };
    // Numbers the rounds, so that each order gets its own code and ERP number, ERP-1 with 971 and
    // so on, and so that only the first is pictured.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        QVariantMap row = c.row;
        row.insert("codigo", QStringLiteral("ERP-%1").arg(++n));
        row.insert("id_ped_venda_hadrel", 970 + n);
        // The order's own column for the value is left empty. The id is found only in the copy of
        // what the server holds, and from there the form has to take it.
        const qint64 id = pedidoDoServidor(row, c.erp);
        abrir({.pedido = pedido(id)});
        auto *combo = w<QComboBox>(c.combo);
        // First on the list and chosen. The name says "do ERP" with the ERP's id, since this
        // computer has no name for it.
        EXPECT_EQ(combo->currentIndex(), 0);
        EXPECT_EQ(combo->currentText(), QString::fromUtf8(c.texto));
        EXPECT_TRUE(combo->isEnabled()) << "the seller may choose another";
        // Looked up without `w`, so that a missing line stops the test here; the visibility check
        // after it would otherwise work on null.
        ASSERT_NE(page->findChild<QLabel *>(QString::fromLatin1(c.linha)), nullptr)
            << "no line says it is the ERP's";
        EXPECT_TRUE(visivel(c.linha));
        EXPECT_EQ(texto(c.linha),
                  QString::fromUtf8("Definida no ERP. Este computador não tem esse cadastro; o "
                                    "pedido a mantém como está no ERP."));
        for (const char *erro : {"erroFormaPagamento", "erroCondicaoPagamento"})
            EXPECT_FALSE(visivel(erro)) << erro;
        if (n == 1) {
            for (const auto &r : Screenshots::renderLightAndDark(*page, "pedido-form-forma-do-erp"))
                EXPECT_FALSE(Screenshots::anyPixel(r, *page, *combo, Screenshots::isRed)) << r.dark;
            // Choosing it again keeps it; choosing another replaces it.
            emit combo->activated(0);
            EXPECT_EQ(combo->currentText(), QString::fromUtf8(c.texto));
            // Entry 1 is the first payment form of this computer's own. With it the controller
            // holds a choice, and the line about the ERP no longer applies.
            emit combo->activated(1);
            ASSERT_TRUE(page->controller().formaPagamentoSelecionada());
            EXPECT_FALSE(visivel(c.linha));
            EXPECT_NE(combo->currentText(), QString::fromUtf8(c.texto));
            // The choice was not saved, so a new form on the stored order brings the ERP's value
            // back for the save below.
            abrir({.pedido = pedido(id)});
        }

        // Some other change is needed to give the save something to send; the value under test is
        // left as it was loaded.
        adicionarItem(3);
        w<QPushButton>("btnSalvarPedido")->click();
        QApplication::processEvents();
        EXPECT_EQ(ultimaMensagem(), "Pedido salvo com sucesso!");
        const Pedido salvo = pedido(id);
        EXPECT_TRUE(salvo.alteradoAposEnvio);
        SyncPedidosRegistro::Consultas consultas(OrderSeed::helper());
        // Builds the order's side as an update would send it, from the stored order, its items and
        // the kept copy, so that the check reaches past the form to what goes to the server.
        const PedidoEnviado lado = SyncPedidosLado::doPedido(
            consultas, salvo, OrderSeed::helper().getPedidoItensByPedido(id), PedidoEnviado::ler(salvo));
        ASSERT_TRUE(lado.erp);
        // Where the case names no form of its own, the order has the seed's Boleto, whose ERP id
        // is 2; likewise 10 for the condition 30/60. A missing id would read as 0 and fail.
        EXPECT_EQ(lado.erp->forma.value_or(0), c.erp.forma ? *c.erp.forma : 2) << "what the update carries";
        EXPECT_EQ(lado.erp->condicao.value_or(0), c.erp.condicao ? *c.erp.condicao : 10);
        // Compared as optionals: in the two cases without a table none may appear either.
        EXPECT_EQ(lado.erp->tabelaPreco, c.erp.tabelaPreco);
    }
}

// The price table only the ERP names stays offered first while the order holds it, with "Sem tabela"
// after it: the seller may keep it, pick a table of this computer's, or give it up for none, also
// after picking another first. A save with none sends none (the update carries no table). The
// choice of none pictured light and dark.
TEST_F(OrderFormPageTest, ThePriceTableOnlyTheErpNamesCanBeGivenUpForNone) {
    const qint64 id = pedidoDoServidor(
        {{"codigo", "SEM-1"}, {"id_forma", seed.formaBoleto}, {"id_condicao", seed.condicao3060}},
        idsErp(12, {}, {}));
    abrir({.pedido = pedido(id)});
    auto *combo = w<QComboBox>("cmbTabelaPreco");
    // Reads the combo anew on each call, because the entries may be filled again after a choice.
    const auto itens = [combo] {
        QStringList t;
        for (int i = 0; i < combo->count(); ++i)
            t << combo->itemText(i);
        return t;
    };
    // Entry 2 is used further down, so there has to be at least one table of this computer's after
    // the ERP's and "Sem tabela".
    ASSERT_GE(combo->count(), 3) << itens().join(", ").toStdString();
    EXPECT_EQ(itens().mid(0, 2), (QStringList{"Tabela de preço 12 do ERP", "Sem tabela (preço normal)"}));
    EXPECT_EQ(combo->currentIndex(), 0) << "the ERP's table is the choice";

    emit combo->activated(1);
    // Only the signal was sent and the combo's index was not touched, so the new text shows that
    // the choice went to the controller and came back to the field.
    EXPECT_EQ(combo->currentText(), "Sem tabela (preço normal)");
    EXPECT_FALSE(visivel("tabelaPrecoDoErp")) << "no line says the order keeps the ERP's table";
    // The ERP's table has to stay on the list after being given up; it exists nowhere on this
    // computer, so the seller could not get it back otherwise.
    EXPECT_EQ(itens().first(), "Tabela de preço 12 do ERP") << "still offered";
    for (const auto &r : Screenshots::renderLightAndDark(*page, "pedido-form-sem-tabela"))
        EXPECT_FALSE(Screenshots::anyPixel(r, *page, *combo, Screenshots::isRed)) << r.dark;
    // Another table first, then none again; then the ERP's again.
    emit combo->activated(2);
    EXPECT_EQ(combo->currentText(), itens().at(2));
    emit combo->activated(1);
    EXPECT_EQ(combo->currentText(), "Sem tabela (preço normal)");
    emit combo->activated(0);
    EXPECT_EQ(combo->currentText(), "Tabela de preço 12 do ERP");
    EXPECT_TRUE(visivel("tabelaPrecoDoErp"));
    // The save below is to find "Sem tabela" as the last choice, after the ERP's table was picked
    // again.
    emit combo->activated(1);

    w<QPushButton>("btnSalvarPedido")->click();
    QApplication::processEvents();
    EXPECT_EQ(ultimaMensagem(), "Pedido salvo com sucesso!");
    const Pedido salvo = pedido(id);
    EXPECT_TRUE(salvo.alteradoAposEnvio) << "the change is to go";
    SyncPedidosRegistro::Consultas consultas(OrderSeed::helper());
    const PedidoEnviado lado = SyncPedidosLado::doPedido(
        consultas, salvo, OrderSeed::helper().getPedidoItensByPedido(id), PedidoEnviado::ler(salvo));
    ASSERT_TRUE(lado.erp);
    // No table at all, and not the 12 from the server's copy: having chosen none must not be taken
    // for having nothing to say about it.
    EXPECT_FALSE(lado.erp->tabelaPreco) << "the update carries no table";
    abrir({.pedido = pedido(id)});
    // Opened from the stored order, the form must not offer the ERP's table as the choice again:
    // giving it up has to outlast the form.
    EXPECT_EQ(w<QComboBox>("cmbTabelaPreco")->currentText(), "Sem tabela (preço normal)") << "as saved";
}

// Pictures the form and its pickers in both themes and checks the texts drawn and a few colours.
// The parts follow one another on the same database, so the rows stored earlier are still there
// until the clients are deleted near the end.
TEST_F(OrderFormPageTest, RendersInLightAndDark) {
    seed.db().execute("UPDATE clientes SET descricao_situacao = 'Ativo' WHERE id = ?", {seed.cliente2});
    abrir({.clienteInicial = *OrderSeed::helper().getCliente(seed.cliente2)});
    // The item is set without a product name, so the "Arroz Tipo 1 5kg" expected below has to be
    // looked up from the product's id.
    page->controller().setItens({PedidoItem{
        .idProduto = seed.produtoUnidade, .quantidade = 2, .precoUnitario = 25.9, .valorTotal = 51.8}});
    for (const auto &r : Screenshots::renderLightAndDark(*page, "pedido-form-novo"))
        EXPECT_TRUE(Screenshots::isPrimary(Screenshots::fillOf(r, *page, *w("btnSalvarPedido"), 12)))
            << r.dark;
    EXPECT_FALSE(w("bannerSomenteLeitura")->isVisible());
    EXPECT_THAT(Screenshots::shownTexts(*page),
                testing::IsSupersetOf({"Novo Pedido", "Padaria Sol", "Ativo", "Arroz Tipo 1 5kg", "Qtd: 2.00",
                                       "R$ 51.80", "Salvar Pedido"}));

    // The id is given because the expected line of numbers names it.
    const qint64 id =
        pedidoRow({{"id", 57}, {"cod_ped_venda_hadrel", "12345"}, {"id_forma", seed.formaBoleto}});
    abrir({.pedido = pedido(id)});
    Screenshots::renderLightAndDark(*page, "pedido-form-editar");
    EXPECT_THAT(Screenshots::shownTexts(*page),
                testing::IsSupersetOf({"Editar Pedido", "Nº Interno: 57 • Nº Hadrel: 12345",
                                       "Boleto Bancário", "Nenhum item adicionado", "Salvar Pedido"}));
    abrir({.pedido = pedido(
               pedidoRow({{"status", "fechado"}, {"id_ped_venda_hadrel", 900}, {"sincronizado", 1}}))});
    // The closed order's banner may have no red in it, while the cancelled one's must: the two
    // states are told apart by colour as well as by words.
    for (const auto &r : Screenshots::renderLightAndDark(*page, "pedido-form-fechado"))
        EXPECT_FALSE(Screenshots::anyPixel(r, *page, *w("bannerSomenteLeitura"), Screenshots::isRed))
            << r.dark;
    EXPECT_THAT(
        Screenshots::shownTexts(*page),
        testing::IsSupersetOf({"Visualizar Pedido",
                               "Este pedido foi fechado no Hadrel e esta disponivel apenas para consulta."}));
    EXPECT_FALSE(w("btnSalvarPedido")->isEnabled()) << "only to look at";
    abrir({.pedido = pedido(
               pedidoRow({{"status", "cancelado"}, {"id_ped_venda_hadrel", 901}, {"sincronizado", 1}}))});
    for (const auto &r : Screenshots::renderLightAndDark(*page, "pedido-form-cancelado"))
        EXPECT_TRUE(Screenshots::anyPixel(r, *page, *w("bannerSomenteLeitura"), Screenshots::isRed))
            << r.dark;
    EXPECT_THAT(Screenshots::shownTexts(*page),
                testing::IsSupersetOf(
                    {"Visualizar Pedido", "Este pedido foi cancelado no Hadrel e nao pode ser editado."}));

    abrir({.idRota = 3});
    w<QToolButton>("actSemPedido")->click();
    ASSERT_NE(page->dialogoAberto(), nullptr);
    Screenshots::renderLightAndDark(*page->dialogoAberto(), "pedido-sem-pedido");
    // The complete list in its order: title, question, then the two answers. Anything more in the
    // dialog would fail.
    EXPECT_THAT(Screenshots::shownTexts(*page->dialogoAberto()),
                testing::ElementsAre("Sem Pedido", "Confirmar que não houve pedido para este cliente?",
                                     "Cancelar", "Confirmar"));

    abrir();
    QTest::mouseClick(w("clienteBox"), Qt::LeftButton);
    BuscaClienteSheet *sheet = page->findChild<PedidoClienteWidget *>()->buscaAberta();
    ASSERT_NE(sheet, nullptr);
    auto *clientes = sheet->findChild<QAbstractItemView *>("listaClientesBusca");
    // The rows are painted by the view, so their presence is judged from the picture: something
    // has to be drawn within each of the two rectangles, in both themes.
    for (const auto &r : Screenshots::renderLightAndDark(*sheet, "pedido-busca-cliente"))
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(Screenshots::drawsIn(r, *sheet, *clientes->viewport(),
                                             clientes->visualRect(clientes->model()->index(i, 0))))
                << i << " " << r.dark;
    QStringList nomes;
    for (const Cliente &c : sheet->resultado())
        nomes << c.razaoSocial;
    // The clients come sorted by name; the test that picks a client by its row relies on this.
    EXPECT_EQ(nomes, (QStringList{"Mercado Central Ltda", "Padaria Sol"}));
    // The sheet is closed before the date button is used, so that one dialog is open at a time.
    sheet->reject();
    QApplication::processEvents();
    w<QPushButton>("btnDataPedido")->click();
    QDialog *picker = page->findChild<PedidoDadosWidget *>()->pickerAberto();
    ASSERT_NE(picker, nullptr);
    Screenshots::renderLightAndDark(*picker, "pedido-data-picker");
    EXPECT_THAT(Screenshots::shownTexts(*picker),
                testing::IsSupersetOf({"Selecionar data", "2024", "Cancelar", "OK"}));
    botao(picker, "OK")->click();
    QApplication::processEvents();
    // The OK in the date picker opens the time picker in its place, so the open one is asked for
    // again.
    picker = page->findChild<PedidoDadosWidget *>()->pickerAberto();
    ASSERT_NE(picker, nullptr);
    Screenshots::renderLightAndDark(*picker, "pedido-hora-picker");
    // A new order takes the clock's time, 09:30, and the picker shows hour and minute as two
    // separate texts.
    EXPECT_THAT(Screenshots::shownTexts(*picker),
                testing::IsSupersetOf({"Selecionar horário", "09", "30", "Hora", "Minuto"}));
    botao(picker, "Cancelar")->click();

    // The orders and the link tables refer to the clients, so they are emptied first and the
    // clients last.
    seed.db().executeScript(
        "DELETE FROM pedidos; DELETE FROM clientes_lojas; DELETE FROM clientes_formas_pagamento; "
        "DELETE FROM clientes_condicoes_pagamento; DELETE FROM clientes_tabelas_preco; "
        "DELETE FROM clientes;");
    abrir();
    Screenshots::renderLightAndDark(*page, "pedido-form-sem-clientes");
    const auto semClientes = Screenshots::shownTexts(*page);
    EXPECT_THAT(semClientes,
                testing::IsSupersetOf({"Nenhum cliente vinculado à loja",
                                       "É necessário vincular um ou mais clientes à loja antes de "
                                       "criar um pedido.",
                                       "Ir para Tela de Clientes"}));
    // The client field is replaced by the warning, not merely disabled under it.
    EXPECT_THAT(semClientes, testing::Not(testing::Contains("Cliente *")));
}

} // namespace
