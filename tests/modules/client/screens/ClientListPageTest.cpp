/*
 * Drives the client list page against a local database and checks what ends up on screen, in the
 * tables and in the message bar. The fixture resets the database, puts a navigator on a real
 * window and pushes the page there. Tests then insert rows, open the page, wait for its load
 * signals and act by mouse, by keyboard or by direct call. Reads finish through the event loop, so
 * a check on loaded data comes after a wait. Modal dialogs are answered by a script that has to be
 * filled before the action that opens them. Several tests rename a table or add a trigger to make
 * a read or write fail, and a few compare pixels of light and dark renderings.
 */
#include "modules/client/screens/ClientListPage.h"

#include "app/Navigator.h"
#include "app/RouteObserver.h"
#include "database/DatabaseHelper.h"
#include "modules/client/widgets/ClienteListaModel.h"
#include "modules/client/widgets/RodapeStatusClientesWidget.h"
#include "providers/ThemeProvider.h"
#include "services/SenhaBloqueioService.h"
#include "shared/theme/AppTheme.h"
#include "support/MessageHistory.h"
#include "support/ModalScript.h"
#include "support/PopupPlacement.h"
#include "support/QtTestPrinters.h"
#include "support/Screenshots.h"
#include "widgets/MessageBar.h"
#include "widgets/MessageDialog.h"
#include "widgets/PinField.h"
#include "widgets/SenhaBloqueioDialog.h"
#include "widgets/StatusCounterTile.h"
#include "widgets/ToggleSwitch.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>

namespace {

using Area = ClienteCardDelegate::Area;

// Shared state of the tests: one database, one store, one window with a navigator, and the page
// under test. GoogleTest builds a fresh fixture per test, so widgets and navigator start anew,
// while the database helper and the message history are reached through static calls and have to
// be reset in SetUp.
class ClientListPageTest : public testing::Test {
protected:
    // Order matters here: the database is reset before its handle is taken and before the store
    // row goes in, and the message history is emptied so that a check for "no message" cannot see
    // one left by an earlier test.
    void SetUp() override {
        // Fusion draws the same on each platform, which the pixel and geometry checks further down
        // rely on.
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        AppTheme::apply(
            *qApp, AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary));
        helper().resetLocalDatabase();
        db = helper().database();
        MessageBar::clearHistory();
        idLoja = helper().insertLoja(
            {.nome = "Centro", .codigo = "7", .dataCriacao = QDateTime(QDate(2025, 1, 1), QTime(8, 0))});
        // The window size decides how many cards are drawn, and so whose details are read without
        // being asked for. The tests that count detail reads or need a card below the screen
        // depend on it staying small next to their number of clients.
        stack.resize(480, 860);
        stack.show();
        // An empty route lies at the bottom, so the page under test is pushed over another one.
        navigator.push(new QWidget);
    }
    static DatabaseHelper &helper() { return DatabaseHelper::instance(); }

    // Inserts a client and returns the value of insertRow, which the tests use as its id. The name
    // and creation date are put in last, so they win over the same keys in extra; other columns
    // keep what extra gives or the table's default.
    qint64 cliente(const QString &nome, QVariantMap extra = {}) {
        extra.insert("razao_social", nome);
        extra.insert("data_criacao", "2025-01-01T08:00:00.000");
        return db->insertRow("clientes", extra);
    }

    // Waits for one load: a carregamentoConcluido and then two complementoCarregado. Call it right
    // after whatever started the load, with no event processing in between, because the spies see
    // only signals emitted after they are made. The ASSERTs end this helper, not the calling test.
    void esperarCarga() {
        QSignalSpy carga(page, &ClientListPage::carregamentoConcluido);
        // Made before the first wait, so a complement that arrives while the main load is still
        // awaited is counted too.
        QSignalSpy complementos(page, &ClientListPage::complementoCarregado);
        ASSERT_TRUE(carga.wait(60000));
        // The count may already be 2 here, in which case nothing is waited for; otherwise each
        // pass waits for one more signal.
        while (complementos.size() < 2)
            ASSERT_TRUE(complementos.wait(60000));
        // Lets events still queued by those signals run, such as layout and repaint, before the
        // test looks at the list.
        QApplication::processEvents();
    }

    // Creates the page, pushes it and returns once its first load is over. With comLoja false the
    // page is told there is no store.
    ClientListPage *abrir(bool comLoja = true) {
        // Kept in a member because the store callback below can run long after this function has
        // returned, when the parameter is gone.
        comLoja_ = comLoja;
        page = new ClientListPage({.database = &helper(),
                                   .loja = [this]() -> std::optional<Loja> {
                                       if (!comLoja_)
                                           return std::nullopt;
                                       // Read from the database at each call, so the page gets the
                                       // store as it stands at that moment.
                                       return helper().getLoja(idLoja);
                                   },
                                   .navigator = &navigator,
                                   .observador = &observer,
                                   .senha = &senha,
                                   .formulario = {}});
        navigator.push(page);
        esperarCarga();
        return page;
    }

    // Row of the first client with exactly this name, or -1 when none is listed. Rows shift with
    // filters, searches and reloads, so the tests look the row up again instead of keeping the
    // number.
    int linha(const QString &nome) const {
        for (int row = 0; row < page->model()->rowCount(); ++row)
            if (page->model()->item(row)->cliente.razaoSocial == nome)
                return row;
        return -1;
    }
    // Clicks the card area as a person would, after scrolling it into view.
    void clicar(const QString &nome, Area area) {
        const QModelIndex index = page->model()->index(linha(nome));
        // A name not in the list gives row -1 and so an invalid index; stopping here names the
        // client instead of clicking at a meaningless place.
        ASSERT_TRUE(index.isValid()) << nome.toStdString();
        page->lista()->scrollTo(index);
        // The card's rectangle is taken after the scroll has settled; one measured earlier would
        // point at where the card used to be.
        QApplication::processEvents();
        const QRect r = page->delegate()->area(page->lista()->visualRect(index), index, area);
        // An empty rectangle means the card does not offer this part at the moment, for example
        // the error button on a client without an error.
        ASSERT_FALSE(r.isEmpty());
        QTest::mouseClick(page->lista()->viewport(), Qt::LeftButton, {}, r.center());
    }
    bool vinculado(const QString &nome) const { return page->model()->vinculado(linha(nome)); }
    // Text of the newest message, or an empty string when none was shown since SetUp.
    QString ultimaMensagem() const {
        return MessageBar::history().isEmpty() ? QString() : MessageBar::history().last().text;
    }
    QColor ultimaCor() const { return MessageHistory::last().background; }
    // Counts the link rows whatever their ativo value. Unlinking keeps the row with ativo 0, so
    // this number does not go down when a client is unlinked.
    int links() const { return db->scalar("SELECT count(*) FROM clientes_lojas").toInt(); }
    // Finds a descendant of the page by object name and type. The result is null when either does
    // not match, so a renamed widget shows up as a crash at the caller rather than a failed check.
    template <typename T> T *in(const char *name) const {
        return page->findChild<T *>(QString::fromLatin1(name));
    }

    std::shared_ptr<Database> db;
    qint64 idLoja = 0;
    bool comLoja_ = true;
    QStackedWidget stack;
    RouteObserver observer;
    // Takes the addresses of stack and observer, so it is declared after them: members are built
    // in this order and destroyed in reverse, and the navigator goes before what it points to.
    Navigator navigator{&stack, &observer};
    SenhaBloqueioService senha{helper(), 1000};
    // Null until abrir() or the test itself creates the page; the helpers above dereference it
    // unchecked.
    ClientListPage *page = nullptr;
};

TEST_F(ClientListPageTest, LinkingAndUnlinkingThroughTheCardSwitch) {
    const qint64 ana = cliente("Ana");
    cliente("Bruno");
    abrir();
    EXPECT_EQ(in<QLabel>("subtituloLoja")->text(), "Filial 7 — Centro");
    EXPECT_TRUE(in<QWidget>("vinculadosCard")->isVisibleTo(page));
    // With the only-linked switch off the label speaks of the total, 2, although nobody is linked
    // yet.
    EXPECT_EQ(in<QLabel>("contagemVinculados")->text(), "2 cliente(s) no total");

    clicar("Ana", Area::vinculo);
    EXPECT_EQ(ultimaMensagem(), "Cliente vinculado à filial.");
    EXPECT_EQ(ultimaCor(), MessageBar::successColor());
    const QVariantMap link = db->queryFirst("SELECT * FROM clientes_lojas").value();
    // Linking made exactly one row, active and marked as waiting for synchronisation.
    EXPECT_EQ(links(), 1);
    EXPECT_EQ(link.value("id_cliente").toLongLong(), ana);
    EXPECT_EQ(link.value("ativo").toInt(), 1);
    EXPECT_EQ(link.value("pendente_sync").toInt(), 1);
    EXPECT_TRUE(vinculado("Ana"));

    // Already linked, called directly: the warning and no write.
    const QString antes =
        db->queryFirst("SELECT edited_at FROM clientes_lojas").value().value("edited_at").toString();
    // A click on a linked card asks to unlink it, as happens with Ana further down, so a second
    // request to link can only be made by calling the slot. An unchanged edited_at is the sign
    // that the row was not written again.
    page->alterarVinculoLoja(page->model()->item(linha("Ana"))->cliente, true);
    EXPECT_EQ(ultimaMensagem(), "Este cliente já está vinculado a esta loja.");
    EXPECT_EQ(ultimaCor(), MessageBar::warningColor());
    EXPECT_EQ(db->queryFirst("SELECT edited_at FROM clientes_lojas").value().value("edited_at").toString(),
              antes);

    // The only-linked switch limits list and counters to the linked clients.
    in<ToggleSwitch>("somenteVinculados")->click();
    // Flipping the switch starts a new load, so the counters are checked only after it is over.
    esperarCarga();
    EXPECT_EQ(page->model()->rowCount(), 1);
    EXPECT_EQ(in<QLabel>("contagemVinculados")->text(), "1 cliente(s) vinculado(s)");
    EXPECT_EQ(page->rodape()->tile("TOTAL")->count(), 1);

    // Ana is unlinked while the list shows linked clients only, so her card has to leave at once:
    // rowCount is 0 below with no load awaited. The row in the table stays, with ativo 0 and
    // marked for synchronisation again.
    clicar("Ana", Area::vinculo);
    EXPECT_EQ(ultimaMensagem(), "Cliente desvinculado desta filial.");
    const QVariantMap desligado = db->queryFirst("SELECT * FROM clientes_lojas").value();
    EXPECT_EQ(desligado.value("ativo").toInt(), 0);
    EXPECT_EQ(desligado.value("pendente_sync").toInt(), 1);
    EXPECT_EQ(page->model()->rowCount(), 0);
    EXPECT_EQ(in<QLabel>("mensagemVazia")->text(), "Nenhum cliente vinculado a esta loja");
    EXPECT_EQ(in<QLabel>("dicaVazia")->text(),
              "Ative \"Vinculado\" no card de cada cliente para associá-lo a esta filial.");
    // Back to the full list, since Bruno is not linked and could not be clicked otherwise.
    in<ToggleSwitch>("somenteVinculados")->click();
    esperarCarga();

    // Behind a PIN: cancelled and wrong answers write nothing and leave the switch as it was.
    senha.salvarSenha("123456");
    ModalScript script;
    // Three answers for the three clicks on Bruno below: cancel, wrong PIN, right PIN. They are
    // registered first because a modal dialog holds up the click that opened it until something
    // closes it.
    script
        .then<SenhaBloqueioDialog>([](SenhaBloqueioDialog *dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Senha para vinculação de clientes");
            dialog->cancelButton()->click();
        })
        .then<SenhaBloqueioDialog>([](SenhaBloqueioDialog *pin) {
            pin->field()->lineEdit()->setText("000000");
            pin->confirmButton()->click();
            // Ends the dialog after the wrong PIN, so the second click returns without a link and
            // the next dialog meets the third answer.
            pin->cancelButton()->click();
        })
        .then<SenhaBloqueioDialog>([](SenhaBloqueioDialog *pin) {
            pin->field()->lineEdit()->setText("123456");
            pin->confirmButton()->click();
        });
    const QVariantMap guardado = db->queryFirst("SELECT * FROM clientes_lojas").value();
    clicar("Bruno", Area::vinculo);
    clicar("Bruno", Area::vinculo);
    // Still the single row left by Ana, now inactive. The third click, with the right PIN, adds
    // Bruno's row and brings the count to 2.
    EXPECT_EQ(links(), 1);
    EXPECT_FALSE(vinculado("Bruno"));
    clicar("Bruno", Area::vinculo);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(links(), 2);
    EXPECT_TRUE(vinculado("Bruno"));
    // Without this the click on Bruno further down would open a PIN dialog for which the script
    // has no answer left.
    senha.removerSenha();

    // A failing write: the red message, switch and counters as before.
    db->execute(
        "CREATE TRIGGER falha BEFORE UPDATE ON clientes_lojas BEGIN SELECT RAISE(ABORT, 'disco cheio'); END");
    // The linked list now holds Bruno alone, Ana's row being inactive, which is why the total
    // expected after the failure is 1.
    in<ToggleSwitch>("somenteVinculados")->click();
    esperarCarga();
    // Unlinking Bruno updates his existing row, so the BEFORE UPDATE trigger aborts it. The
    // trigger's text has to reach the user inside the message, and his card and the counter have
    // to stay, where a successful unlink would have removed both.
    clicar("Bruno", Area::vinculo);
    EXPECT_TRUE(ultimaMensagem().startsWith("Erro ao alterar vínculo: ")) << ultimaMensagem().toStdString();
    EXPECT_TRUE(ultimaMensagem().contains("disco cheio"));
    EXPECT_EQ(ultimaCor(), MessageBar::errorColor());
    EXPECT_TRUE(vinculado("Bruno"));
    EXPECT_EQ(page->rodape()->tile("TOTAL")->count(), 1);
}

// The only-linked switch drops cards already drawn, while its load still runs: the view is told at
// once, so no index it holds (the current card, the one under the pointer) names a row that is
// gone; and an index of a row the model no longer has reads nothing, draws nothing and has no size.
TEST_F(ClientListPageTest, AListThatShrinksUnderAPaintedCardReadsNoRowThatIsGone) {
    const qint64 ana = cliente("Ana");
    cliente("Bruno");
    cliente("Carla");
    // Linked straight in the database, so Ana is the one client that remains when the switch is
    // turned on.
    helper().insertClienteLoja({.idCliente = ana,
                                .idLoja = idLoja,
                                .dataVinculacao = QDateTime(QDate(2025, 1, 2), QTime(9, 0)),
                                .ativo = 1});
    abrir();
    ASSERT_EQ(page->model()->rowCount(), 3);
    // Two kinds of index on purpose. The plain one just stores row 2 and goes on claiming it after
    // the row is gone, which makes it the stale index for the checks below. The persistent one is
    // updated by Qt when the model announces a removal or reset, so it tells whether the view was
    // informed.
    const QModelIndex carla = page->model()->index(linha("Carla"));
    const QPersistentModelIndex mantido(carla);
    page->lista()->setCurrentIndex(carla);
    ASSERT_EQ(page->lista()->currentIndex(), carla);
    page->lista()->viewport()->repaint(); // every card drawn, Carla's among them

    in<ToggleSwitch>("somenteVinculados")->click(); // the load runs on a worker meanwhile
    // No events may be processed between the click and these checks: the finished load could then
    // be delivered, and the short time in which the list has shrunk but not been reloaded would go
    // untested.
    ASSERT_FALSE(mantido.isValid()) << "the view still holds a card of a client no longer listed";
    ASSERT_EQ(page->model()->rowCount(), 1);
    EXPECT_FALSE(page->lista()->currentIndex().isValid());
    EXPECT_TRUE(page->lista()->visualRect(mantido).isNull());

    // Row 2 in a model that now has one row, then -1: both sides of the valid range have to give
    // null, and the lookups after them have to give null, false or an invalid value.
    EXPECT_EQ(page->model()->item(carla.row()), nullptr);
    EXPECT_EQ(page->model()->item(-1), nullptr);
    EXPECT_EQ(page->model()->detalhes(carla.row()), nullptr);
    EXPECT_EQ(page->model()->detalhesSeLidos(carla.row()), nullptr);
    EXPECT_FALSE(page->model()->vinculado(carla.row()));
    EXPECT_FALSE(page->model()->data(carla, Qt::DisplayRole).isValid());
    // The remaining card can still be found by its client's id, now at row 0.
    EXPECT_EQ(page->model()->rowOf(*page->model()->item(0)->cliente.id), 0);
    QStyleOptionViewItem opcao;
    // Given by hand, because the view returns a null rectangle for a row that is gone and an empty
    // result would then prove nothing about the delegate.
    opcao.rect = QRect(0, 0, 420, 240);
    EXPECT_EQ(page->delegate()->sizeHint(opcao, carla), QSize(0, 0));
    EXPECT_TRUE(page->delegate()->area(opcao.rect, carla, Area::corpo).isEmpty());
    EXPECT_EQ(page->delegate()->areaEm(opcao.rect, carla, opcao.rect.center()), Area::nenhuma);
    EXPECT_TRUE(page->delegate()->linhasNome(carla, 300).isEmpty());
    QImage desenho(opcao.rect.size(), QImage::Format_ARGB32);
    desenho.fill(Qt::transparent);
    // Copied before painting, so any pixel the delegate sets makes the two images differ.
    QImage vazio = desenho;
    {
        // The inner scope ends the painter before the image is compared, so whatever it drew is
        // already there.
        QPainter pintor(&desenho);
        page->delegate()->paint(&pintor, opcao, carla);
    }
    EXPECT_EQ(desenho, vazio) << "a card drawn for a client no longer listed";
    page->delegate()->detalhesChegaram({carla.row()}); // details of a row that went: nothing to redraw

    // Now the load started by the switch may finish; it has to confirm the shortened list, and the
    // last repaint draws the card from the newly loaded data.
    esperarCarga();
    ASSERT_EQ(page->model()->rowCount(), 1);
    EXPECT_EQ(page->model()->item(0)->cliente.razaoSocial, "Ana");
    EXPECT_EQ(in<QStackedWidget>("clientesCorpo")->currentWidget(), page->lista());
    page->lista()->viewport()->repaint();
}

TEST_F(ClientListPageTest, TheFirstScreenfulIsShownBeforeTheWholeList) {
    // One transaction for the hundred inserts, which spares a commit per row.
    db->transaction([&] {
        // Inserted from 99 down to 0, so a list in insertion order would start with the wrong
        // client. The number is padded to three digits, 7 becoming "007", so that order by name
        // equals order by number.
        for (int i = 99; i >= 0; --i)
            cliente(QStringLiteral("Cliente %1").arg(i, 3, 10, QLatin1Char('0')));
    });
    // Built by hand instead of through abrir(), which would wait until the whole list is in and
    // miss the preview. The spies go on before the push, as that is what starts the load.
    page = new ClientListPage({.database = &helper(),
                               .loja = [this] { return helper().getLoja(idLoja); },
                               .navigator = &navigator,
                               .observador = &observer,
                               .senha = &senha,
                               .formulario = {}});
    QSignalSpy primeira(page, &ClientListPage::primeiraTelaMostrada);
    QSignalSpy inteira(page, &ClientListPage::carregamentoConcluido);
    QSignalSpy complementos(page, &ClientListPage::complementoCarregado);
    navigator.push(page);
    ASSERT_TRUE(primeira.wait(60000));
    // The preview has to come strictly before the end of the load: 40 of the 100 clients, 000 to
    // 039, already sorted and shown, with mostrandoPrevia() true until the whole list replaces
    // them.
    EXPECT_TRUE(inteira.isEmpty());
    EXPECT_TRUE(page->mostrandoPrevia());
    EXPECT_EQ(page->model()->rowCount(), 40);
    EXPECT_EQ(page->model()->item(0)->cliente.razaoSocial, "Cliente 000");
    EXPECT_EQ(page->model()->item(39)->cliente.razaoSocial, "Cliente 039");
    EXPECT_EQ(in<QStackedWidget>("clientesCorpo")->currentWidget(), page->lista());
    EXPECT_EQ(page->rodape()->tile("TOTAL")->count(), 0); // the counts wait for the whole list

    ASSERT_TRUE(inteira.wait(60000));
    EXPECT_FALSE(page->mostrandoPrevia());
    EXPECT_EQ(page->model()->rowCount(), 100);
    EXPECT_EQ(page->rodape()->tile("TOTAL")->count(), 100);

    // Later loads read the whole list at once.
    primeira.clear();
    // The second load must not emit primeiraTelaMostrada, whose spy was emptied just above.
    page->carregarClientes();
    ASSERT_TRUE(inteira.wait(60000));
    EXPECT_TRUE(primeira.isEmpty());
    // This spy is never emptied, so two loads with two complements each make 4. Waiting for them
    // means neither load is still running when the fixture is torn down.
    while (complementos.size() < 4)
        ASSERT_TRUE(complementos.wait(60000));
}

TEST_F(ClientListPageTest, WithoutAStoreThereIsNoLinking) {
    cliente("Ana");
    abrir(false);
    EXPECT_FALSE(in<QWidget>("vinculadosCard")->isVisibleTo(page));
    EXPECT_FALSE(in<QLabel>("subtituloLoja")->isVisibleTo(page));
    const QModelIndex index = page->model()->index(0);
    // Without a store the card has no switch to click, hence the direct call below, which has to
    // return without a row and without a message.
    EXPECT_TRUE(page->delegate()->area(page->lista()->visualRect(index), index, Area::vinculo).isEmpty());
    page->alterarVinculoLoja(page->model()->item(0)->cliente, true);
    EXPECT_EQ(links(), 0);
    EXPECT_TRUE(MessageBar::history().isEmpty());
}

TEST_F(ClientListPageTest, SearchFooterDialogsAndAFailingRead) {
    // New, with a CNPJ but neither state registration nor address, so this client feeds both the
    // "NOVOS" counter and the list of NFe problems further down.
    cliente("Mercado Bom Preço", {{"cnpj", "12.345.678/0001-90"}, {"novo_cliente", 1}});
    // Her error text contains markup so that the dialog can be seen to show the tags as they are.
    const qint64 bia =
        cliente("Bia", {{"cpf", "1"}, {"id_pessoa", 9}, {"sincronizado", 1}, {"erro_envio", "<b>x</b>"}});
    cliente(QString(5000, 'W'), {{"cpf", "2"}});
    db->insertRow("enderecos_cliente", {{"id_cliente", bia},
                                        {"endereco", "Rua"},
                                        {"numero", "1"},
                                        {"bairro", "B"},
                                        {"cidade", "C"},
                                        {"uf", "SP"},
                                        {"cep", "1"},
                                        {"padrao", 1}});
    abrir();

    // Counters once the default addresses arrived: Bia's address completes her.
    EXPECT_EQ(page->rodape()->tile("INCOMPLETOS")->count(), 2);
    EXPECT_EQ(page->rodape()->tile("ERRO SYNC")->count(), 1);
    // A counter works as a filter that toggles: the first click leaves the one new client, the
    // second brings back the three.
    page->rodape()->tile("NOVOS")->click();
    EXPECT_EQ(page->model()->rowCount(), 1);
    page->rodape()->tile("NOVOS")->click();
    EXPECT_EQ(page->model()->rowCount(), 3);

    QLineEdit *busca = in<QLineEdit>("buscaClientes");
    // Blanks alone are no search: neither the result count nor the clear button may appear.
    QTest::keyClicks(busca, "   ");
    EXPECT_FALSE(in<QLabel>("resultadoBusca")->isVisibleTo(page));
    EXPECT_FALSE(in<QToolButton>("limparBusca")->isVisibleTo(page));
    busca->clear();
    // A piece from the middle of the CNPJ, with its punctuation, has to find the client.
    QTest::keyClicks(busca, "345.678");
    EXPECT_EQ(in<QLabel>("resultadoBusca")->text(), "1 resultado(s) encontrado(s)");
    busca->clear();
    // Typed in capitals but quoted in lower case by the message, which shows the search text as
    // normalised by the page.
    QTest::keyClicks(busca, "ZZ");
    EXPECT_EQ(in<QLabel>("mensagemVazia")->text(), "Nenhum cliente encontrado para \"zz\"");
    EXPECT_EQ(in<QLabel>("dicaVazia")->text(), "Os clientes aparecem após a sincronização.");
    in<QToolButton>("limparBusca")->click();
    EXPECT_EQ(page->model()->rowCount(), 3);

    // A long name is drawn on two lines, the second elided.
    const QModelIndex longo = page->model()->index(linha(QString(5000, 'W')));
    // At a width of 300 the 5000 letters cannot fit on two lines, so the second one has to end
    // with U+2026, the ellipsis character.
    const QStringList linhas = page->delegate()->linhasNome(longo, 300);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_TRUE(linhas.at(1).endsWith(QChar(0x2026)));

    // The upload error is shown as plain text.
    ModalScript script;
    script.then<MessageDialog>("dialogoErroEnvio", [](MessageDialog *d) {
        EXPECT_EQ(d->windowTitle(), "Erro na sincronização");
        // The server's reason appears twice by design: inside the sentence and again after
        // "Detalhe:".
        EXPECT_EQ(d->text(),
                  "Cliente Bia — recusado pelo servidor: “<b>x</b>”. Corrija e sincronize novamente.\n\n"
                  "Detalhe: <b>x</b>");
        d->findChild<QPushButton *>("fecharButton")->click();
    });
    script.then<MessageDialog>("dialogoNfe", [](MessageDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Dados Incompletos para NFe");
        QStringList problemas;
        for (QLabel *l : dialog->findChildren<QLabel *>("problemaNfe"))
            problemas << l->text();
        // Joining the labels compares wording, number and order at once. The seven problems are
        // the missing state registration and the six address fields; the CNPJ is present and so
        // not mentioned.
        EXPECT_EQ(problemas.join('|'),
                  "Inscrição Estadual (IE) não informada|Endereço não "
                  "informado|Número do endereço não informado|Bairro não informado|Cidade não "
                  "informada|UF (Estado) não informado|CEP não informado");
        EXPECT_EQ(dialog->findChild<QLabel *>("dicaNfe")->text(),
                  "Edite o cliente para completar os dados faltantes.");
        dialog->findChild<QPushButton *>("fecharButton")->click();
    });
    // The clicks follow the order of the script: the error dialog first, then the NFe one.
    clicar("Bia", Area::erroEnvio);
    clicar("Mercado Bom Preço", Area::nfe);
    EXPECT_EQ(script.pending(), 0);

    // A failing read keeps what was on show.
    db->execute("ALTER TABLE clientes RENAME TO clientes_fora");
    in<QToolButton>("atualizarButton")->click();
    // Waits for carregando() to turn false rather than for the load signals, so the check does not
    // depend on which of them a failed load emits.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->carregando(); }, 60000));
    EXPECT_TRUE(ultimaMensagem().startsWith("Erro ao carregar clientes: ")) << ultimaMensagem().toStdString();
    EXPECT_EQ(ultimaCor(), MessageBar::errorColor());
    EXPECT_EQ(page->model()->rowCount(), 3);
    db->execute("ALTER TABLE clientes_fora RENAME TO clientes");
}

// An address, e-mail or phone the ERP refused shows its reason on its client's card, as a refused
// client does: the card in the upload-error colours, counted under "ERRO SYNC", and its dialog
// naming each refused contact with the server's reason. A contact that waits without a reason
// (it failed on the way) or that was sent since is no error.
TEST_F(ClientListPageTest, AContactTheErpRefusedShowsOnItsClientsCard) {
    // The client itself is synchronised and has no error of its own, so whatever error its card
    // shows can only come from the contacts inserted below.
    const qint64 mercado = cliente("Mercado Central Ltda", {{"cnpj", "12.345.678/0001-90"},
                                                            {"inscricao_estadual", "123.456"},
                                                            {"id_pessoa", 9},
                                                            {"cod_pessoa", 1234},
                                                            {"sincronizado", 1}});
    const qint64 padaria =
        cliente("Padaria Sol", {{"cpf", "123.456.789-01"}, {"id_pessoa", 10}, {"sincronizado", 1}});
    // The reason starts with "Exception: " here, while the dialog text expected further down has
    // it without that prefix.
    db->insertRow("telefones_cliente", {{"id_cliente", mercado},
                                        {"telefone", "(19) 3232-1010"},
                                        {"erro_envio", "Exception: Telefone sem DDD válido."}});
    db->insertRow("emails_cliente", {{"id_cliente", mercado},
                                     {"email", "compras@mercado.com.br"},
                                     {"erro_envio", "E-mail já usado por outro cliente."}});
    // Refused once but sent since: sincronizado is 1, so the leftover reason must not count or be
    // shown.
    db->insertRow("emails_cliente", {{"id_cliente", mercado},
                                     {"email", "antigo@mercado.com.br"},
                                     {"sincronizado", 1},
                                     {"erro_envio", "Recusado antes de uma correção."}});
    // Not sent yet and without a reason, so this one is merely waiting and its client stays free
    // of errors.
    db->insertRow("telefones_cliente", {{"id_cliente", padaria}, {"telefone", "(19) 3333-4444"}});
    abrir();

    EXPECT_TRUE(page->model()->item(linha("Mercado Central Ltda"))->erroEnvio);
    EXPECT_FALSE(page->model()->item(linha("Padaria Sol"))->erroEnvio);
    // The counter is per client: two refused contacts on the same card add 1, not 2.
    EXPECT_EQ(page->rodape()->tile("ERRO SYNC")->count(), 1);
    // The cards as they settle once their phones are read.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return page->model()->detalhesSeLidos(0) && page->model()->detalhesSeLidos(1); }, 60000));
    QApplication::processEvents();
    QWidget &cards = *page->lista()->viewport();
    // Asks the view anew at each call, so the rectangle belongs to where the card lies at that
    // time.
    const auto area = [this](const QString &nome, Area a) {
        const QModelIndex index = page->model()->index(linha(nome));
        return page->delegate()->area(page->lista()->visualRect(index), index, a);
    };
    const QRect erro = area("Mercado Central Ltda", Area::erroEnvio);
    ASSERT_FALSE(erro.isEmpty());
    EXPECT_TRUE(area("Padaria Sol", Area::erroEnvio).isEmpty());
    // The refusal on the card itself: its tag, and the reason on a line of its own.
    const auto &cartao = *page->model()->item(linha("Mercado Central Ltda"));
    // The refused contact outweighs the client's own sincronizado 1, which would otherwise give
    // "Sincronizado" as on the other card.
    EXPECT_EQ(ClienteCardDelegate::etiquetaSincronizacao(cartao), "Erro SYNC");
    EXPECT_EQ(ClienteCardDelegate::etiquetaSincronizacao(*page->model()->item(linha("Padaria Sol"))),
              "Sincronizado");
    // The line has room for one contact: the e-mail is quoted, without the final full stop of its
    // reason, and the refused phone becomes "e mais 1". The e-mail sent since is not part of that
    // count.
    EXPECT_EQ(
        ClienteListaModel::textoRecusa(cartao, page->model()->detalhesSeLidos(linha("Mercado Central Ltda"))),
        QString::fromUtf8("E-mail compras@mercado.com.br: recusado pelo servidor: “E-mail já usado por outro "
                          "cliente” e mais 1"));
    const QRect recusa = area("Mercado Central Ltda", Area::recusa);
    ASSERT_FALSE(recusa.isEmpty());
    EXPECT_TRUE(area("Padaria Sol", Area::recusa).isEmpty());
    // Rendered in both themes; r.dark in the failure texts tells which of them went wrong.
    for (const auto &r : Screenshots::renderLightAndDark(stack, "client-list-contato-recusado")) {
        EXPECT_TRUE(Screenshots::drawsIn(r, stack, cards, erro)) << "the error button, " << r.dark;
        EXPECT_TRUE(Screenshots::drawsIn(r, stack, cards, recusa)) << "the reason, " << r.dark;
        EXPECT_FALSE(Screenshots::anyPixel(r, stack, cards, Screenshots::isGreen,
                                           area("Mercado Central Ltda", Area::chips)))
            << "no green \"Sincronizado\", " << r.dark;
        EXPECT_TRUE(
            Screenshots::anyPixel(r, stack, cards, Screenshots::isGreen, area("Padaria Sol", Area::chips)))
            << r.dark;
        // The card in the upload-error colours, the other one plain.
        const QPoint canto(6, 6);
        // Takes one pixel just inside the corner of each card. Only a difference is asked for, so
        // the check survives a change of the theme's colours.
        EXPECT_NE(Screenshots::colourAt(r, stack, cards,
                                        area("Mercado Central Ltda", Area::corpo).topLeft() + canto),
                  Screenshots::colourAt(r, stack, cards, area("Padaria Sol", Area::corpo).topLeft() + canto))
            << r.dark;
    }

    // The dialog shows what was read with the card's details, off the UI thread: it reads
    // nothing more, so contact tables out of reach change nothing.
    db->execute("ALTER TABLE emails_cliente RENAME TO emails_fora");
    db->execute("ALTER TABLE telefones_cliente RENAME TO telefones_fora");
    ModalScript script;
    // Two identical answers, because both the error button and the line with the reason have to
    // open this dialog.
    for (int vez = 0; vez < 2; ++vez)
        script.then<MessageDialog>("dialogoErroEnvio", [](MessageDialog *d) {
            // Each in the notice's words, then the server's own words as the detail.
            EXPECT_EQ(
                d->findChild<QLabel *>("dialogText")->text(),
                "E-mail compras@mercado.com.br — recusado pelo servidor: “E-mail já usado por outro "
                "cliente”. Corrija e sincronize novamente.\n\nDetalhe: E-mail já usado por outro cliente.\n\n"
                "Telefone (19) 3232-1010 — recusado pelo servidor: “Telefone sem DDD válido”. Corrija e "
                "sincronize novamente.\n\nDetalhe: Telefone sem DDD válido.");
            Screenshots::renderLightAndDark(*d, "client-list-contato-recusado-dialog");
            EXPECT_THAT(Screenshots::shownTexts(*d), testing::Contains("Erro na sincronização"));
            d->findChild<QPushButton *>("fecharButton")->click();
        });
    clicar("Mercado Central Ltda", Area::erroEnvio);
    clicar("Mercado Central Ltda", Area::recusa);
    EXPECT_EQ(script.pending(), 0);
    db->execute("ALTER TABLE emails_fora RENAME TO emails_cliente");
    db->execute("ALTER TABLE telefones_fora RENAME TO telefones_cliente");

    // Sent since: the card is clean again at the next load.
    db->execute("UPDATE telefones_cliente SET sincronizado = 1, erro_envio = NULL");
    // With the mark set and the reason gone in both tables, the next load has to drop the error
    // from card and counter. The page does not notice the change by itself, hence the reload.
    db->execute("UPDATE emails_cliente SET sincronizado = 1, erro_envio = NULL");
    in<QToolButton>("atualizarButton")->click();
    esperarCarga();
    EXPECT_FALSE(page->model()->item(linha("Mercado Central Ltda"))->erroEnvio);
    EXPECT_EQ(page->rodape()->tile("ERRO SYNC")->count(), 0);
}

// The upload-error dialog of a card whose details are not read yet opens when they arrive, for
// that click only: a card gone from the list meanwhile opens nothing at a later load, nor does
// one whose list is loaded again before they come, and a read that fails says so in red instead
// of leaving the click unanswered.
TEST_F(ClientListPageTest, AnUploadErrorDialogWaitingForItsDetails) {
    // Twelve cards that sort before Zeca push his below the visible part of the window, so drawing
    // the list does not read his details.
    for (int i = 0; i < 12; ++i)
        cliente(QStringLiteral("Cliente %1").arg(i, 2, 10, QChar('0')), {{"cpf", QString::number(i)}});
    const qint64 zeca =
        cliente("Zeca", {{"cpf", "99"}, {"id_pessoa", 9}, {"sincronizado", 1}, {"erro_envio", "Recusado"}});
    db->insertRow("emails_cliente",
                  {{"id_cliente", zeca}, {"email", "z@z.com.br"}, {"erro_envio", "E-mail inválido."}});
    abrir();
    ModalScript script;
    // Any error dialog during this test is a failure: each request below is either overtaken by a
    // change of the list or ends in a failed read.
    script.never<MessageDialog>("the upload-error dialog opened for a click it no longer answers");
    // Zeca's card lies below the screen: its details are read once asked for.
    const auto pedirErro = [this] {
        // Precondition of each scenario: with the details already there the dialog could open at
        // once and nothing would be pending.
        ASSERT_EQ(page->model()->detalhesSeLidos(linha("Zeca")), nullptr);
        // Called directly because clicar() scrolls the card into view, and drawing it would read
        // the details without the request under test.
        page->mostrarErroEnvio(page->model()->item(linha("Zeca"))->cliente);
    };
    const auto recarregar = [this] {
        // Scrolled up before the reload, so that Zeca's card is off screen when the new list is
        // drawn and his details stay unread for the next request.
        page->lista()->scrollToTop();
        in<QToolButton>("atualizarButton")->click();
        esperarCarga();
    };

    // Asked for, then filtered out before the details arrive.
    QSignalSpy chegaram(page->model(), &ClienteListaModel::detalhesChegaram);
    pedirErro();
    // The filter removes Zeca's row while his details are still on their way; the arrival is
    // delivered by the wait below, when there is no card left to answer for.
    in<QLineEdit>("buscaClientes")->setText("Cliente");
    ASSERT_TRUE(chegaram.wait(60000));
    in<QLineEdit>("buscaClientes")->clear();
    recarregar();
    // Drawing the card reads the details afresh. A request still remembered from before would open
    // its dialog at this point.
    page->lista()->scrollTo(page->model()->index(linha("Zeca")));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return page->model()->detalhesSeLidos(linha("Zeca")) != nullptr; }, 60000));
    ASSERT_NE(page->model()->detalhesSeLidos(linha("Zeca")), nullptr);
    // A short pause for a dialog opened with some delay; without it the check could pass simply by
    // being too early.
    QTest::qWait(30);
    EXPECT_EQ(script.answered(), 0) << "no dialog out of nowhere";

    // Asked for, then the list loaded again before the details arrive. One worker at a time: the
    // load, asked for first, ends first, and the details come only when the card is drawn again.
    recarregar();
    QThreadPool &pool = *QThreadPool::globalInstance();
    // The global pool is shared by the whole process, so its thread count is remembered and put
    // back after the reload.
    const int threads = pool.maxThreadCount();
    pool.setMaxThreadCount(1);
    pedirErro();
    recarregar();
    pool.setMaxThreadCount(threads);
    // Still unread after the reload, so the wait below can be satisfied only by the read that
    // drawing the card starts.
    ASSERT_EQ(page->model()->detalhesSeLidos(linha("Zeca")), nullptr);
    page->lista()->scrollTo(page->model()->index(linha("Zeca")));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return page->model()->detalhesSeLidos(linha("Zeca")) != nullptr; }, 60000));
    ASSERT_NE(page->model()->detalhesSeLidos(linha("Zeca")), nullptr);
    QTest::qWait(30);
    EXPECT_EQ(script.answered(), 0) << "no dialog after the reload";

    // The refused contacts out of reach.
    recarregar();
    db->execute("ALTER TABLE emails_cliente RENAME TO emails_fora");
    QSignalSpy falharam(page->model(), &ClienteListaModel::detalhesFalharam);
    // With the e-mail table renamed, this read has to fail. The message shown must carry the
    // database's own text, recognised by the table name in it, and no dialog may open.
    pedirErro();
    ASSERT_TRUE(falharam.wait(60000));
    QApplication::processEvents();
    EXPECT_TRUE(ultimaMensagem().startsWith("Não foi possível ler o erro de sincronização do cliente: "))
        << ultimaMensagem().toStdString();
    EXPECT_TRUE(ultimaMensagem().contains("emails_cliente")) << ultimaMensagem().toStdString();
    EXPECT_EQ(ultimaCor(), MessageBar::errorColor());
    QTest::qWait(30);
    EXPECT_EQ(script.answered(), 0);
    db->execute("ALTER TABLE emails_fora RENAME TO emails_cliente");
}

// A refused address is named in the dialog as the seller knows it: by its street and number,
// else by its city.
TEST_F(ClientListPageTest, ARefusedAddressIsNamedByItsStreetElseByItsCity) {
    const qint64 mercado = cliente("Mercado Central Ltda", {{"id_pessoa", 9}, {"sincronizado", 1}});
    // Three cases: street and number give "Rua A, 1"; a street of blanks counts as missing, so the
    // city stands alone and number 10 is left out; a number without street or city gives just
    // "Endereço".
    for (const QVariantMap &endereco :
         {QVariantMap{{"endereco", "Rua A"}, {"numero", "1"}, {"cidade", "Campinas"}},
          QVariantMap{{"endereco", " "}, {"numero", "10"}, {"cidade", "Campinas"}},
          QVariantMap{{"numero", "20"}}}) {
        QVariantMap row = endereco;
        row.insert("id_cliente", mercado);
        // The same reason for the three addresses, so their entries in the dialog differ by name
        // alone.
        row.insert("erro_envio", "CEP inválido.");
        db->insertRow("enderecos_cliente", row);
    }
    abrir();
    // The details are awaited first, so that the click can open the dialog at once and pending()
    // can be checked right after it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->model()->detalhesSeLidos(0) != nullptr; }, 60000));
    ModalScript script;
    script.then<MessageDialog>("dialogoErroEnvio", [](MessageDialog *d) {
        EXPECT_EQ(
            d->findChild<QLabel *>("dialogText")->text(),
            "Endereço Rua A, 1 — recusado pelo servidor: “CEP inválido”. Corrija e sincronize novamente."
            "\n\nDetalhe: CEP inválido.\n\n"
            "Endereço Campinas — recusado pelo servidor: “CEP inválido”. Corrija e sincronize novamente."
            "\n\nDetalhe: CEP inválido.\n\n"
            "Endereço — recusado pelo servidor: “CEP inválido”. Corrija e sincronize novamente.\n\n"
            "Detalhe: CEP inválido.");
        d->findChild<QPushButton *>("fecharButton")->click();
    });
    clicar("Mercado Central Ltda", Area::erroEnvio);
    EXPECT_EQ(script.pending(), 0);
}

// The card's ⋮ sits at the window's right side: its menu hangs from the button, towards the
// inside of the window, also when the screen has room beyond the window.
TEST_F(ClientListPageTest, TheCardMenuOpensAtItsButtonInsideTheWindow) {
    cliente("Mercado Central Ltda", {{"cnpj", "12.345.678/0001-90"}});
    const QRect tela = stack.screen()->availableGeometry();
    // Leaves free screen to the right of the window, where a wrongly placed menu could spill. On
    // an available area of 1920 by 1080 at the origin the window starts at x 60 and is 1280 wide,
    // which leaves 580 pixels beside it.
    stack.setGeometry(tela.left() + 60, tela.top() + 40, tela.width() * 2 / 3, tela.height() - 80);
    abrir();
    clicar("Mercado Central Ltda", Area::menu);
    QApplication::processEvents();
    auto *menu = page->findChild<QMenu *>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    const QModelIndex index = page->model()->index(linha("Mercado Central Ltda"));
    const QRect local = page->delegate()->area(page->lista()->visualRect(index), index, Area::menu);
    // The card part is in viewport coordinates while the menu, a window of its own, is in screen
    // coordinates, so the button is mapped before the two are compared.
    const QRect botao(page->lista()->viewport()->mapToGlobal(local.topLeft()), local.size());
    EXPECT_TRUE(hangsFromButton(menu->geometry(), botao))
        << "menu at " << menu->geometry().x() << "," << menu->geometry().y() << " button at " << botao.x()
        << "," << botao.bottom();
    EXPECT_TRUE(stack.geometry().contains(menu->geometry()));
    EXPECT_TRUE(tela.contains(menu->geometry()));
    // An open popup grabs the mouse, so it is closed before the test ends.
    menu->close();
}

TEST_F(ClientListPageTest, PhotosAndPhonesAreReadOnlyForCardsOnShow) {
    for (int i = 0; i < 300; ++i)
        cliente(QString("Cliente %1").arg(i, 3, 10, QChar('0')), {{"telefone", "1133334444"}});
    // The lowest id belongs to the client inserted first, "Cliente 000", which is also first by
    // name and therefore row 0.
    const qint64 primeiro = db->scalar("SELECT min(id) FROM clientes").toLongLong();
    db->insertRow("telefones_cliente", {{"id_cliente", primeiro},
                                        {"telefone", "11987654321"},
                                        {"desc_tipo_telefone", "Celular"},
                                        {"padrao", 1}});
    abrir();
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->model()->detalhesSeLidos(0) != nullptr; }, 60000));
    ASSERT_NE(page->model()->detalhesSeLidos(0), nullptr);
    // A generous bound: far more than the window can show, yet far below the 300 reads of a list
    // that fetched details for each client.
    EXPECT_LT(page->model()->leiturasDeDetalhes(), 40) << "only the cards drawn";
    const auto telefones =
        ClienteListaModel::telefones(page->model()->detalhesSeLidos(0), page->model()->item(0)->cliente);
    // The client also has a number in its own telefone column, but once a contact row exists that
    // row alone is listed. Its type comes back in capitals and is recognised as a mobile.
    ASSERT_EQ(telefones.size(), 1);
    EXPECT_EQ(telefones.first().tipo, "CELULAR");
    EXPECT_TRUE(telefones.first().celular);
    // With no details read, the client's own telefone column serves as fallback, under the type
    // "TEL".
    EXPECT_EQ(ClienteListaModel::telefones(nullptr, page->model()->item(1)->cliente).first().tipo, "TEL");
}

TEST_F(ClientListPageTest, RendersInLightAndDark) {
    // The three clients cover different looks of a card: a new one with incomplete data, one whose
    // upload failed, and a blocked one waiting to be sent.
    cliente("Mercado Bom Preço Ltda", {{"cnpj", "12.345.678/0001-90"},
                                       {"inscricao_estadual", "123.456"},
                                       {"novo_cliente", 1},
                                       {"nome_fantasia", "Mercadinho"},
                                       {"telefone", "1133334444"}});
    cliente("Bia Souza", {{"cpf", "123.456.789-01"},
                          {"id_pessoa", 9},
                          {"sincronizado", 1},
                          {"cod_pessoa", 1234},
                          {"descricao_situacao", "Ativo"},
                          {"erro_envio", "Falha ao enviar"},
                          {"erro_tipo", "falha"}});
    const qint64 carlos = cliente("Carlos Bloqueado", {{"cpf", "2"},
                                                       {"id_pessoa", 10},
                                                       {"sincronizado", 0},
                                                       {"bloqueado", 1},
                                                       {"descricao_situacao", "Bloqueado"},
                                                       {"telefone", "11987654321"}});
    for (const auto &[numero, tipo, padrao] :
         {std::tuple{"11987654321", "Celular", 1}, {"1133335555", "Comercial", 0}})
        db->insertRow("telefones_cliente", {{"id_cliente", carlos},
                                            {"telefone", numero},
                                            {"desc_tipo_telefone", tipo},
                                            {"padrao", padrao},
                                            {"data_criacao", "2025-01-01T08:00:00.000"}});
    abrir();
    // Links Bia so that one switch is drawn on and another off in the same picture.
    clicar("Bia Souza", Area::vinculo);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->model()->detalhesSeLidos(0) != nullptr; }, 60000));
    QApplication::processEvents();
    // The message about the link would otherwise lie over the page in the renderings.
    MessageBar::dismiss(page);
    const auto nomes = [this] {
        QStringList n;
        for (int row = 0; row < page->model()->rowCount(); ++row)
            n << page->model()->item(row)->cliente.razaoSocial;
        return n;
    };
    // Where a card part lies in the list's viewport.
    const auto area = [this](const QString &nome, Area a) {
        const QModelIndex index = page->model()->index(linha(nome));
        return page->delegate()->area(page->lista()->visualRect(index), index, a);
    };
    // The selected counter is the one lit on the dark bar.
    const auto aceso = [this](const Screenshots::Rendered &r, const char *tile) {
        // Compares the tile's background with that of "NOVOS", used as the unlit reference. This
        // holds because "NOVOS" is never selected in this test.
        return Screenshots::fillOf(r, stack, *page->rodape()->tile(tile), 5) !=
               Screenshots::fillOf(r, stack, *page->rodape()->tile("NOVOS"), 5);
    };
    QWidget &cards = *page->lista()->viewport();
    for (const auto &r : Screenshots::renderLightAndDark(stack, "client-list")) {
        EXPECT_TRUE(
            Screenshots::anyPixel(r, stack, cards, Screenshots::isPrimary, area("Bia Souza", Area::vinculo)))
            << "a linked client's switch is on, " << r.dark;
        EXPECT_FALSE(Screenshots::anyPixel(r, stack, cards, Screenshots::isPrimary,
                                           area("Carlos Bloqueado", Area::vinculo)))
            << r.dark;
        EXPECT_TRUE(Screenshots::anyPixel(r, stack, cards, Screenshots::isRed,
                                          area("Carlos Bloqueado", Area::cabecalho)))
            << "a blocked client's name in red, " << r.dark;
        EXPECT_TRUE(aceso(r, "TOTAL")) << r.dark;
    }
    EXPECT_EQ(nomes(), (QStringList{"Bia Souza", "Carlos Bloqueado", "Mercado Bom Preço Ltda"}));
    page->rodape()->tile("PENDENTES")->click();
    for (const auto &r : Screenshots::renderLightAndDark(stack, "client-list-filter")) {
        EXPECT_TRUE(aceso(r, "PENDENTES")) << r.dark;
        EXPECT_FALSE(aceso(r, "TOTAL")) << r.dark;
    }
    EXPECT_EQ(nomes(), QStringList{"Carlos Bloqueado"});
    // The search is added to the "PENDENTES" filter still in force; it matches nobody, so the
    // empty message takes the place of the list.
    QTest::keyClicks(in<QLineEdit>("buscaClientes"), "zz");
    Screenshots::renderLightAndDark(stack, "client-list-empty-search");
    EXPECT_THAT(Screenshots::shownTexts(stack),
                testing::IsSupersetOf(
                    {"zz", "0 resultado(s) encontrado(s)", "Nenhum cliente encontrado para \"zz\""}));
    EXPECT_FALSE(page->lista()->isVisibleTo(page));

    ModalScript script;
    script.then<MessageDialog>("dialogoNfe", [](MessageDialog *d) {
        EXPECT_TRUE(d->findChild<QLabel *>("dialogTitleIcon")->isVisible());
        Screenshots::renderLightAndDark(*d, "client-list-nfe-dialog");
        EXPECT_THAT(Screenshots::shownTexts(*d),
                    testing::IsSupersetOf({"Dados Incompletos para NFe", "Endereço não informado",
                                           "CEP não informado",
                                           "Edite o cliente para completar os dados faltantes.", "Fechar"}));
        d->findChild<QPushButton *>("fecharButton")->click();
    });
    script.then<MessageDialog>("dialogoErroEnvio", [](MessageDialog *d) {
        EXPECT_TRUE(d->findChild<QLabel *>("dialogTitleIcon")->isVisible());
        // The kind's words, as the home screen's notice gives them; a failure on the way is no
        // answer of the server's, so no detail follows.
        EXPECT_EQ(d->findChild<QLabel *>("dialogText")->text(),
                  "Cliente Bia Souza — não enviado por falha na comunicação (Falha ao enviar). Será enviado "
                  "na próxima sincronização.");
        Screenshots::renderLightAndDark(*d, "client-list-error-dialog");
        d->findChild<QPushButton *>("fecharButton")->click();
    });
    // Taken from estado() because the model behind the list is empty after that search, while
    // estado() still holds the loaded clients, with Bia first by name.
    page->mostrarProblemasNFe(page->estado().item(0).cliente);
    page->mostrarErroEnvio(page->estado().item(0).cliente); // Bia Souza, whose upload failed
    EXPECT_EQ(script.pending(), 0);

    // The links go before the clients they point to.
    db->execute("DELETE FROM clientes_lojas");
    db->execute("DELETE FROM clientes");
    // With text left in the search box the page would speak of an unsuccessful search instead of
    // having no clients. The "PENDENTES" tile is not clicked again, and the message for an empty
    // register is still expected.
    in<QLineEdit>("buscaClientes")->clear();
    in<QToolButton>("atualizarButton")->click();
    esperarCarga();
    EXPECT_EQ(in<QLabel>("mensagemVazia")->text(), "Nenhum cliente cadastrado");
    Screenshots::renderLightAndDark(stack, "client-list-empty");
    EXPECT_THAT(Screenshots::shownTexts(stack),
                testing::IsSupersetOf({"0 cliente(s) no total", "Nenhum cliente cadastrado",
                                       "Os clientes aparecem após a sincronização."}));
}

} // namespace
