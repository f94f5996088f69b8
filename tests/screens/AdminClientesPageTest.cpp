// The administrator's client screen on a real database file: the list and its search, the delete
// of one client (one transaction), and the duplicate correction on a worker behind its progress
// dialog. The page is made after the database is filled, and every load it starts on a worker is
// waited for.

#include "screens/AdminClientesPage.h"

#include "database/DatabaseHelper.h"
#include "support/MessageHistory.h"
#include "support/ModalScript.h"
#include "support/Screenshots.h"
#include "widgets/BusyDialog.h"
#include "widgets/ConfirmDialog.h"
#include "widgets/MessageBar.h"
#include "widgets/MessageDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Text instead of a date value, because the helpers write straight into the table columns.
const QString kCriacao = QStringLiteral("2024-03-05T14:07:09.000");

// Gives each test a reset database with one store, and helpers to write clients, open the page and
// answer its menus. The page is not made in SetUp, since it loads as soon as it exists.
class AdminClientesPageTest : public testing::Test {
protected:
    void SetUp() override {
        helper().resetLocalDatabase();
        db = helper().database();
        // The history is shared by all tests in the process, and several tests expect it to be
        // empty or look at its last entry.
        MessageBar::clearHistory();
        loja = db->insertRow("lojas", {{"nome", "Centro"}, {"codigo", "1"}, {"data_criacao", kCriacao}});
    }
    static DatabaseHelper &helper() { return DatabaseHelper::instance(); }

    // Inserts a client from column values. The creation date is filled in only if the caller gave
    // none, which lets a test plant one that cannot be read.
    qint64 cliente(const QString &razao, QVariantMap valores = {}) {
        valores.insert("razao_social", razao);
        if (!valores.contains("data_criacao"))
            valores.insert("data_criacao", kCriacao);
        return db->insertRow("clientes", valores);
    }
    // Everything a delete removes besides the row itself: contacts, responsible person, payment
    // links, photo, price-table link and store link.
    void dependentes(qint64 id) {
        db->insertRow("telefones_cliente", {{"id_cliente", id}, {"telefone", "1133334444"}});
        db->insertRow("emails_cliente", {{"id_cliente", id}, {"email", "a@x.com"}});
        db->insertRow("enderecos_cliente", {{"id_cliente", id}, {"endereco", "Rua A"}});
        db->insertRow("responsaveis", {{"id_cliente", id}, {"nome", "Rosa"}});
        db->insertRow("clientes_formas_pagamento",
                      {{"id_cliente", id}, {"id_forma", 1}, {"desc_forma", "Boleto"}});
        db->insertRow("clientes_condicoes_pagamento",
                      {{"id_cliente", id}, {"id_condicao", 1}, {"desc_condicao", "30"}});
        db->insertRow("clientes_fotos", {{"id_cliente", id}, {"data_criacao", kCriacao}});
        db->insertRow("clientes_tabelas_preco", {{"id_cliente", id}, {"id_tabela", 1}, {"desc_tabela", "T"}});
        db->insertRow("clientes_lojas",
                      {{"id_cliente", id}, {"id_loja", loja}, {"data_vinculacao", kCriacao}, {"ativo", 1}});
    }
    // Counts the client's own row and its rows in the nine linked tables. After dependentes that
    // is 9 + 1 = 10, and 0 after a complete delete.
    int linhasDe(qint64 id) {
        int n = 0;
        for (const char *t : {"clientes_lojas", "responsaveis", "clientes_formas_pagamento",
                              "clientes_condicoes_pagamento", "clientes_fotos", "clientes_tabelas_preco",
                              "telefones_cliente", "emails_cliente", "enderecos_cliente"})
            n += db->scalar(QString("SELECT COUNT(*) FROM %1 WHERE id_cliente = ?").arg(t), {id}).toInt();
        return n + db->scalar("SELECT COUNT(*) FROM clientes WHERE id = ?", {id}).toInt();
    }
    // Adds an order for the client, with a seller of its own because the order refers to one. The
    // order's reference is what stops the client from being deleted.
    qint64 pedido(qint64 idCliente) {
        const qint64 vendedor = db->insertRow("vendedores", {{"nome", "Ana"}, {"data_criacao", kCriacao}});
        return db->insertRow("pedidos", {{"id_vendedor", vendedor},
                                         {"id_loja", loja},
                                         {"id_cliente", idCliente},
                                         {"data_pedido", kCriacao},
                                         {"data_criacao", kCriacao}});
    }

    // Makes the page over what the test wrote, and waits for its first load.
    void abrir() {
        page = std::make_unique<AdminClientesPage>(helper());
        // A fixed size keeps the layout the same for the pictures and for the clicks on row areas.
        page->resize(720, 760);
        page->show();
        esperarCarga();
    }
    // Returns at once if no load is running, so it may be called after any step. A timeout fails
    // the test, but the assertion only leaves this function, not the test that called it.
    void esperarCarga() {
        if (!page->carregando())
            return;
        QSignalSpy carga(page.get(), &AdminClientesPage::carregamentoConcluido);
        ASSERT_TRUE(carga.wait(60000)) << "the load did not end";
    }
    QStringList nomes() const {
        QStringList n;
        for (const Cliente &c : page->_clientesFiltrados())
            n << c.razaoSocial;
        return n;
    }
    QListView *lista() const { return page->findChild<QListView *>("clientesList"); }
    // Once the row's menu pops up (after the view is done with the click), chooses its one entry
    // with the keyboard and keeps the entry's text in `entrada`.
    void escolherNoMenu(QString &entrada) {
        // A child of the page, so it cannot outlive it. It polls because the menu opens some time
        // after the click. The caller's string is held by reference and must live until the menu
        // has been answered.
        auto *espera = new QTimer(page.get());
        espera->setInterval(10);
        QObject::connect(espera, &QTimer::timeout, espera, [espera, &entrada] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Stopped before the keys are sent: choosing the entry may open a dialog with its own
            // event loop, in which this timer would otherwise fire again.
            espera->stop();
            espera->deleteLater();
            entrada = menu->actions().value(0)->text();
            // A menu opened by mouse has no current entry yet, so Down moves to the first one and
            // Return triggers it.
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        espera->start();
    }
    QString vazio() const { return page->findChild<QLabel *>("vazioText")->text(); }
    // Page 1 of the stack is the notice shown in place of the list.
    bool vazioVisivel() const {
        auto *corpo = page->findChild<QStackedWidget *>("corpo");
        return corpo->currentIndex() == 1;
    }
    QString ultimaMensagem() const {
        return MessageBar::history().isEmpty() ? QString() : MessageBar::history().last().text;
    }
    // Finds a client among those now listed. ASSERT cannot be used in a function that returns a
    // value, so a missing name is recorded as a failure and an empty client is returned.
    Cliente porNome(const QString &nome) const {
        for (const Cliente &c : page->_clientesFiltrados())
            if (c.razaoSocial == nome)
                return c;
        ADD_FAILURE() << "no client " << nome.toStdString();
        return {};
    }

    std::shared_ptr<Database> db;
    qint64 loja = 0;
    // Declared last and so destroyed first, while the database handle is still held.
    std::unique_ptr<AdminClientesPage> page;
};

TEST_F(AdminClientesPageTest, ListsAndSearchesAsStored) {
    cliente("Mercado Central",
            {{"cnpj", "12.345.678/0001-90"}, {"nome_fantasia", "Central"}, {"id_pessoa", 77}});
    cliente("Padaria Sol", {{"cpf", "123.456.789-01"}});
    cliente("beta ltda");
    abrir();
    // Capitals sort before small letters, so "beta ltda" comes after "Padaria Sol".
    EXPECT_EQ(nomes(), (QStringList{"Mercado Central", "Padaria Sol", "beta ltda"}));
    EXPECT_EQ(lista()->model()->rowCount(), 3);

    // The search ignores case but compares the text as stored: punctuation in a CNPJ or CPF
    // counts, and so does a leading space.
    const struct {
        QString busca;
        QStringList esperados;
    } casos[] = {
        {"12345678000190", {}}, // the digits of a punctuated CNPJ are not its text
        {"12.345.678/0001", {"Mercado Central"}},
        {"MERCADO", {"Mercado Central"}},
        {"central", {"Mercado Central"}},
        {"123.456", {"Padaria Sol"}},
        {"BETA", {"beta ltda"}},
        {" mercado", {}}, // no trimming
    };
    auto *campo = page->findChild<QLineEdit *>("buscaField");
    auto *limpar = page->findChild<QToolButton *>("limparBuscaButton");
    for (const auto &c : casos) {
        SCOPED_TRACE(c.busca.toStdString());
        // Filtering happens within this call, on the clients already loaded, so there is nothing
        // to wait for.
        campo->setText(c.busca);
        EXPECT_EQ(nomes(), c.esperados);
        // The view's model must follow the filtered list, not just the list read by nomes.
        EXPECT_EQ(lista()->model()->rowCount(), c.esperados.size());
        // Asks whether the button would show along with the page, so the result does not depend on
        // the window itself being on screen.
        EXPECT_TRUE(limpar->isVisibleTo(page.get()));
        EXPECT_EQ(vazioVisivel(), c.esperados.isEmpty());
        // With a search typed the notice says that nothing was found, while an empty table gives a
        // different text.
        if (c.esperados.isEmpty()) {
            EXPECT_EQ(vazio(), "Nenhum cliente encontrado");
        }
    }
    limpar->click();
    EXPECT_TRUE(campo->text().isEmpty());
    EXPECT_FALSE(limpar->isVisibleTo(page.get()));
    EXPECT_EQ(nomes().size(), 3);
}

TEST_F(AdminClientesPageTest, AFailingLoadKeepsTheListAndSaysWhy) {
    cliente("Mercado Central");
    abrir();
    // A row the client model cannot read makes the whole read fail.
    cliente("Quebrado", {{"data_criacao", "não é data"}});
    // Reloads through the button, as the page has already loaded once without the broken row.
    page->findChild<QToolButton *>("atualizarButton")->click();
    esperarCarga();
    EXPECT_TRUE(ultimaMensagem().startsWith("Erro ao carregar clientes: ")) << ultimaMensagem().toStdString();
    EXPECT_EQ(MessageHistory::last().background, MessageBar::errorColor());
    // The clients from the first load stay; the failed read neither empties the list nor adds part
    // of the new rows.
    EXPECT_EQ(nomes(), QStringList{"Mercado Central"});
}

TEST_F(AdminClientesPageTest, TheMenuAsksBeforeDeletingAndTheDeleteTakesWhatHangsOffTheClient) {
    const qint64 id = cliente("Mercado Central", {{"cnpj", "12.345.678/0001-90"}});
    dependentes(id);
    abrir();

    ModalScript script;
    // The answer is registered before the click because the dialog is modal: the script has to act
    // from inside its event loop.
    script.then<ConfirmDialog>([&](ConfirmDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Confirmar Exclusão");
        EXPECT_EQ(
            dialog->findChild<QLabel *>("dialogText")->text(),
            "Tem certeza que deseja excluir o cliente \"Mercado Central\"?\n\n"
            "Esta ação não pode ser desfeita e irá remover:\n- Dados do cliente\n- Responsável associado\n"
            "- Formas e condições de pagamento\n- Fotos\n- Vínculos com lojas");
        EXPECT_EQ(dialog->confirmButton()->text(), "Excluir");
        for (const auto &r : Screenshots::renderLightAndDark(*dialog, "admin-clientes-excluir")) {
            const QColor excluir = Screenshots::fillOf(r, *dialog, *dialog->confirmButton());
            // Compared as a ratio, so light and dark themes may use different shades as long as
            // red clearly dominates.
            EXPECT_GT(excluir.red(), 2 * excluir.green()) << "the destructive answer in red, " << r.dark;
        }
        dialog->confirmButton()->click();
    });
    // The row's menu is a popup: its one entry is chosen with the keyboard.
    QString entrada;
    // Started before the click, so the polling is already running when the menu appears.
    escolherNoMenu(entrada);
    // Sent to the viewport, since that is the widget in which an item view receives mouse events.
    // The menu area of row 0 belongs to the only client.
    QTest::mouseClick(lista()->viewport(), Qt::LeftButton, {}, page->areaMenu(0).center());
    QTRY_COMPARE_WITH_TIMEOUT(script.answered(), 1, 60000);
    EXPECT_EQ(entrada, "Excluir Cliente");

    EXPECT_EQ(ultimaMensagem(), "Cliente excluído com sucesso");
    EXPECT_EQ(MessageHistory::last().background, MessageBar::successColor());
    EXPECT_EQ(linhasDe(id), 0);
    // A successful delete starts a new load, and the notice for an empty table is only certain
    // after it.
    esperarCarga();
    EXPECT_EQ(vazio(), "Nenhum cliente cadastrado");
}

// The menu opens once the view is done with the click: a list that changes meanwhile (the search
// typed on) never makes it another client's, though another client now holds the clicked row.
TEST_F(AdminClientesPageTest, TheMenuIsForTheClientClickedWhateverTheListDidMeanwhile) {
    cliente("Ana");
    cliente("Bruno");
    cliente("Carla");
    abrir();
    ASSERT_EQ(nomes(), (QStringList{"Ana", "Bruno", "Carla"}));
    ModalScript script;
    script.then<ConfirmDialog>([](ConfirmDialog *dialog) {
        EXPECT_TRUE(dialog->findChild<QLabel *>("dialogText")
                        ->text()
                        .startsWith("Tem certeza que deseja excluir o cliente \"Bruno\"?"))
            << dialog->findChild<QLabel *>("dialogText")->text().toStdString();
        // Cancelled, because only the name in the question matters here.
        dialog->cancelButton()->click();
    });
    QString entrada;
    escolherNoMenu(entrada);
    QTest::mouseClick(lista()->viewport(), Qt::LeftButton, {}, page->areaMenu(1).center()); // Bruno's
    // "r" is in Bruno and Carla but not in Ana. Row 1, the one clicked, was Bruno and is now
    // Carla, so a menu that looked the row up again would name the wrong client.
    page->findChild<QLineEdit *>("buscaField")->setText("r"); // before the menu opens
    ASSERT_EQ(nomes(), (QStringList{"Bruno", "Carla"}));
    QTRY_COMPARE_WITH_TIMEOUT(script.answered(), 1, 60000);
    EXPECT_EQ(entrada, "Excluir Cliente");
    EXPECT_EQ(nomes(), (QStringList{"Bruno", "Carla"})) << "nothing deleted";
}

// A client with an order cannot go; with the delete in one transaction its responsible person,
// payment links, photos and store links stay with it.
TEST_F(AdminClientesPageTest, AClientWithAnOrderKeepsEverything) {
    const qint64 id = cliente("Mercado Central");
    dependentes(id);
    pedido(id);
    // Ten rows: the client and its nine linked rows. The same number must be there after the
    // refused delete.
    const int antes = linhasDe(id);
    abrir();
    ModalScript script;
    script.then<ConfirmDialog>([](ConfirmDialog *d) { d->confirmButton()->click(); });
    // Called directly, without the menu. The dialog is answered inside the call, so the outcome
    // can be checked right after it.
    page->_deletarCliente(porNome("Mercado Central"));
    EXPECT_EQ(script.answered(), 1);
    EXPECT_TRUE(ultimaMensagem().startsWith("Erro ao excluir cliente: ")) << ultimaMensagem().toStdString();
    // The text comes from SQLite's foreign key error, which shows that the order caused the
    // refusal.
    EXPECT_TRUE(ultimaMensagem().contains("FOREIGN KEY")) << ultimaMensagem().toStdString();
    EXPECT_EQ(linhasDe(id), antes);
    EXPECT_FALSE(page->carregando()) << "a refused delete does not reload";
}

TEST_F(AdminClientesPageTest, CancellingEitherQuestionTouchesNothing) {
    // A and B have the same CNPJ digits, so a correction that ran despite the cancel would remove
    // one of them and change the count.
    const qint64 a = cliente("A", {{"cnpj", "12.345.678/0001-90"}, {"id_pessoa", 1}});
    const qint64 b = cliente("B", {{"cnpj", "12345678000190"}});
    dependentes(a);
    abrir();
    const int antes = linhasDe(a) + linhasDe(b);
    ModalScript script;
    // Answers are used up in this order: the delete is cancelled by button, then by Escape, and
    // the correction by its own cancel button.
    script.then<ConfirmDialog>([](ConfirmDialog *d) { d->cancelButton()->click(); })
        .then<ConfirmDialog>([](ConfirmDialog *d) { QTest::keyClick(d, Qt::Key_Escape); })
        .then<MessageDialog>("corrigirDialog",
                             [](MessageDialog *d) { d->findChild<QPushButton *>("cancelButton")->click(); });
    page->_deletarCliente(porNome("A"));
    page->_deletarCliente(porNome("A"));
    page->findChild<QPushButton *>("corrigirDuplicatasButton")->click();
    EXPECT_EQ(script.answered(), 3);
    EXPECT_EQ(linhasDe(a) + linhasDe(b), antes);
    // Cancelling is not an error and gives no message, neither of success nor of failure.
    EXPECT_TRUE(MessageBar::history().isEmpty());
}

// The correction runs on a worker while the progress dialog shows; the test holds the
// connection's lock to see the dialog before the work can end.
TEST_F(AdminClientesPageTest, TheCorrectionShowsItsCountsAndOkReloads) {
    // The three CNPJs differ only in punctuation, so they form one group: one client is kept and
    // two are removed. A, the one with a person id, is the survivor.
    cliente("A", {{"cnpj", "12.345.678/0001-90"}, {"id_pessoa", 1}});
    cliente("B", {{"cnpj", "12345678000190"}});
    cliente("C", {{"cnpj", "12345678/0001-90"}});
    abrir();
    QSignalSpy cargas(page.get(), &AdminClientesPage::carregamentoConcluido);
    ModalScript script;
    script
        .then<MessageDialog>(
            "corrigirDialog",
            [&](MessageDialog *dialog) {
                EXPECT_EQ(dialog->windowTitle(), "Corrigir Duplicatas");
                EXPECT_EQ(dialog->text(),
                          "Esta ação irá:\n1. Detectar clientes duplicados (mesmo idPessoa, CNPJ ou "
                          "CPF)\n2. Consolidar dados dos duplicados no registro principal\n3. "
                          "Remover os registros duplicados\n\nDeseja continuar?");
                // The corner pixel is the dialog's background, which must be dark in the dark
                // picture and light in the other.
                for (const auto &r : Screenshots::renderLightAndDark(*dialog, "admin-clientes-corrigir"))
                    EXPECT_EQ(Screenshots::colourAt(r, *dialog, *dialog, {2, 2}).lightness() < 128, r.dark);
                EXPECT_THAT(Screenshots::shownTexts(*dialog), testing::Contains("Corrigir Duplicatas"));
                // The worker cannot use the connection until the next step unlocks it, so the
                // progress dialog is sure to appear. Lock and unlock both happen in dialog
                // answers, on the test's own thread.
                db->mutex().lock();
                dialog->findChild<QPushButton *>("confirmButton")->click();
            })
        .then<BusyDialog>([&](BusyDialog *) { db->mutex().unlock(); })
        .then<MessageDialog>("correcaoConcluidaDialog", [&](MessageDialog *dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Correção Concluída");
            EXPECT_EQ(dialog->text(), "Duplicatas corrigidas com sucesso!\n\nClientes consolidados: 1\n"
                                      "Clientes removidos: 2");
            for (const auto &r : Screenshots::renderLightAndDark(*dialog, "admin-clientes-concluida"))
                EXPECT_EQ(Screenshots::colourAt(r, *dialog, *dialog, {2, 2}).lightness() < 128, r.dark);
            EXPECT_THAT(Screenshots::shownTexts(*dialog),
                        testing::IsSupersetOf({"Correção Concluída", "OK"}));
            // The list is reloaded when OK is pressed, not when the correction ends.
            EXPECT_EQ(cargas.size(), 0);
            dialog->findChild<QPushButton *>("okButton")->click();
        });
    page->findChild<QPushButton *>("corrigirDuplicatasButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(script.answered(), 3, 60000);
    // The spy was attached after the first load, so this one is the reload caused by OK.
    QTRY_COMPARE_WITH_TIMEOUT(cargas.size(), 1, 60000);
    EXPECT_EQ(nomes(), QStringList{"A"});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(AdminClientesPageTest, NoDuplicatesAndAFailingCorrection) {
    cliente("A", {{"cnpj", "12.345.678/0001-90"}});
    cliente("B", {{"cnpj", "98.765.432/0001-10"}});
    abrir();
    QSignalSpy cargas(page.get(), &AdminClientesPage::carregamentoConcluido);
    const auto confirmar = [](MessageDialog *d) { d->findChild<QPushButton *>("confirmButton")->click(); };
    QString texto;
    ModalScript script;
    script
        .then<MessageDialog>("corrigirDialog",
                             [&](MessageDialog *d) {
                                 // Even a correction that finds nothing must show its progress
                                 // dialog, and holding the lock keeps it from ending too early.
                                 db->mutex().lock();
                                 confirmar(d);
                             })
        .then<BusyDialog>([&](BusyDialog *) { db->mutex().unlock(); })
        .then<MessageDialog>("correcaoConcluidaDialog", [&](MessageDialog *d) {
            texto = d->text();
            EXPECT_EQ(cargas.size(), 0);
            d->findChild<QPushButton *>("okButton")->click();
        });
    page->findChild<QPushButton *>("corrigirDuplicatasButton")->click();
    // OK reloads the list here too, although nothing was changed.
    QTRY_COMPARE_WITH_TIMEOUT(cargas.size(), 1, 60000);
    EXPECT_EQ(texto, "Nenhuma duplicata encontrada.");

    // A refused delete fails the correction: the progress dialog goes and the error shows.
    cliente("C", {{"cnpj", "12345678000190"}});
    // Refuses the deletion of any client. The new client C shares A's digits, so the correction
    // has a duplicate to delete and runs into this.
    db->executeScript(
        "CREATE TRIGGER recusa BEFORE DELETE ON clientes BEGIN SELECT RAISE(ABORT, 'recusado'); END");
    ModalScript falha;
    // Only the question is answered; the progress dialog has no answer here and must close by
    // itself.
    falha.then<MessageDialog>("corrigirDialog", confirmar);
    page->findChild<QPushButton *>("corrigirDuplicatasButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(ultimaMensagem().startsWith("Erro ao corrigir duplicatas: "), 60000);
    EXPECT_TRUE(ultimaMensagem().contains("recusado")) << ultimaMensagem().toStdString();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeModalWidget(), nullptr, 60000);
    // Hiding the dialog is not enough: none may remain as a child of the page, or one would pile
    // up with each failure.
    EXPECT_EQ(page->findChildren<BusyDialog *>().size(), 0);
}

// The page closed while the correction runs: the work ends, nothing is shown.
TEST_F(AdminClientesPageTest, AClosedPageHearsNothing) {
    cliente("A", {{"cnpj", "12.345.678/0001-90"}, {"id_pessoa", 1}});
    cliente("B", {{"cnpj", "12345678000190"}});
    abrir();
    ModalScript script;
    script
        .then<MessageDialog>("corrigirDialog",
                             [&](MessageDialog *d) {
                                 db->mutex().lock();
                                 d->findChild<QPushButton *>("confirmButton")->click();
                             })
        .then<BusyDialog>([&](BusyDialog *) {
            // The worker is still held up by the lock, so the page is certain to be gone before
            // the correction can finish. Unlocking first would leave that to chance.
            page.reset();
            db->mutex().unlock();
        });
    page->findChild<QPushButton *>("corrigirDuplicatasButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(script.answered(), 2, 60000);
    // The work is not abandoned along with the page: of the two duplicates one row remains.
    QTRY_COMPARE_WITH_TIMEOUT(db->scalar("SELECT COUNT(*) FROM clientes").toInt(), 1, 60000);
    // Lets the event loop run a little longer, so a late result would have time to show a dialog
    // or message before their absence is checked.
    QTest::qWait(100);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(MessageBar::history().isEmpty());
}

// The pictures land under TARNELO_SCREENSHOT_DIR when it is set.
TEST_F(AdminClientesPageTest, RendersTheListAndBothEmptyNoticesInLightAndDark) {
    // Opened on an empty table, which gives the notice for no clients at all, not the one for a
    // search without result.
    abrir();
    EXPECT_EQ(vazio(), "Nenhum cliente cadastrado");
    Screenshots::renderLightAndDark(*page, "admin-clientes-vazio");
    EXPECT_TRUE(vazioVisivel());
    EXPECT_FALSE(lista()->isVisibleTo(page.get()));
    cliente("Mercado Central Ltda",
            {{"cnpj", "12.345.678/0001-90"}, {"nome_fantasia", "Central"}, {"id_pessoa", 77}});
    cliente("Padaria Sol", {{"cpf", "123.456.789-01"}});
    // A client without a company name must still be listed; its empty name sorts first.
    cliente("", {{"nome_fantasia", "Sem razão"}});
    page->findChild<QToolButton *>("atualizarButton")->click();
    esperarCarga();
    EXPECT_EQ(lista()->model()->rowCount(), 3);
    const QWidget *corrigir = page->findChild<QWidget *>("corrigirDuplicatasButton");
    for (const auto &r : Screenshots::renderLightAndDark(*page, "admin-clientes-lista")) {
        const QColor laranja = Screenshots::fillOf(r, *page, *corrigir);
        // Bounds for orange, much red, some green and little blue, that hold in both themes
        // without fixing an exact shade.
        EXPECT_TRUE(laranja.red() > 200 && laranja.green() > 100 && laranja.blue() < 80) << r.dark;
    }
    EXPECT_TRUE(lista()->isVisibleTo(page.get()));
    EXPECT_FALSE(vazioVisivel());
    EXPECT_EQ(nomes(), (QStringList{"", "Mercado Central Ltda", "Padaria Sol"}));
    // Matches none of the three clients, so the notice replaces the list although the table is not
    // empty.
    page->findChild<QLineEdit *>("buscaField")->setText("zzz");
    EXPECT_EQ(vazio(), "Nenhum cliente encontrado");
    Screenshots::renderLightAndDark(*page, "admin-clientes-nada-encontrado");
    EXPECT_TRUE(vazioVisivel());
    EXPECT_THAT(Screenshots::shownTexts(*page), testing::IsSupersetOf({"zzz", "Nenhum cliente encontrado"}));
}

} // namespace
