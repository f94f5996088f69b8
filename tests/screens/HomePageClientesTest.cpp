/*
 * Takes a client through its life on the screens: an abandoned form that writes nothing, a new
 * client saved, then the same client opened from its card and renamed. A single signal spy on the
 * list paces the test, as each return from the form must bring one more finished load before the
 * model is read.
 */
#include "screens/HomePageFixture.h"

#include "modules/client/screens/ClientFormPage.h"
#include "modules/client/screens/ClientListPage.h"
#include "modules/client/widgets/ClienteListaModel.h"
#include "modules/client/widgets/RodapeStatusClientesWidget.h"
#include "support/MessageHistory.h"
#include "widgets/AppBar.h"
#include "widgets/MessageBar.h"
#include "widgets/StatusCounterTile.h"

#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QToolButton>

namespace {

using HomePageClientesTest = HomePageFixture;

// Replaces the field's content, since the selected text is overwritten by the first key. A missing
// field fails the test but returns only from this helper, so the caller goes on.
void digitar(QWidget *page, const char *campo, const QString &texto) {
    auto *edit = page->findChild<QLineEdit *>(campo);
    ASSERT_NE(edit, nullptr) << campo;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, texto);
}

TEST_F(HomePageClientesTest, TheClientsCardOpensTheListAndTheFormReturnsToIt) {
    // Removes the fixture's clients, so the empty message appears and the later counts start from
    // zero.
    helper().database()->execute("DELETE FROM clientes");
    login();
    HomePage *home = abrirHome();
    card(home, "clientes")->click();
    auto *lista = qobject_cast<ClientListPage *>(navigator.currentPage());
    ASSERT_NE(lista, nullptr);
    // wait() is satisfied only by a signal emitted after it is called. No events may be processed
    // between a return to the list and its wait, or the load could finish unnoticed and the wait
    // time out.
    QSignalSpy carga(lista, &ClientListPage::carregamentoConcluido);
    ASSERT_TRUE(carga.wait(60000));
    EXPECT_EQ(lista->findChild<QLabel *>("mensagemVazia")->text(), "Nenhum cliente cadastrado");

    // The back action leaves the form without writing.
    lista->findChild<QToolButton *>("novoClienteButton")->click();
    auto *form = qobject_cast<ClientFormPage *>(navigator.currentPage());
    ASSERT_NE(form, nullptr);
    digitar(form, "razaoSocialEdit", "Rascunho");
    form->findChild<AppBar *>()->findChild<QToolButton *>("backButton")->click();
    EXPECT_EQ(navigator.currentPage(), lista);
    EXPECT_EQ(helper().database()->scalar("SELECT count(*) FROM clientes").toInt(), 0);
    ASSERT_TRUE(carga.wait(60000)) << "the list reloads";

    lista->findChild<QToolButton *>("novoClienteButton")->click();
    form = qobject_cast<ClientFormPage *>(navigator.currentPage());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->findChild<AppBar *>()->title(), "Novo Cliente");
    // The person type is chosen before the CPF is typed into its field.
    form->findChild<QToolButton *>("pessoaFisicaButton")->click();
    digitar(form, "razaoSocialEdit", "Ana Souza");
    digitar(form, "cpfEdit", "12345678901");
    form->findChild<QToolButton *>("salvarTopoButton")->click();
    EXPECT_EQ(MessageHistory::last().text, "Cliente salvo com sucesso!");
    EXPECT_EQ(navigator.currentPage(), lista) << "the saved form closes back to the list";
    ASSERT_TRUE(carga.wait(60000));
    ASSERT_EQ(lista->model()->rowCount(), 1);
    EXPECT_EQ(lista->model()->item(0)->status, "novo");
    EXPECT_EQ(lista->rodape()->tile("NOVOS")->count(), 1);

    // The card opens the form for its client; a changed name shows after the save.
    QApplication::processEvents();
    const QModelIndex index = lista->model()->index(0);
    // The header is an area inside the card given by the delegate, so the click is sent to the
    // list's viewport at its centre.
    const QRect cabecalho = lista->delegate()->area(lista->lista()->visualRect(index), index,
                                                    ClienteCardDelegate::Area::cabecalho);
    QTest::mouseClick(lista->lista()->viewport(), Qt::LeftButton, {}, cabecalho.center());
    form = qobject_cast<ClientFormPage *>(navigator.currentPage());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->findChild<AppBar *>()->title(), "Editar Cliente");
    // Waits only while a load is running; if it had already ended, no further signal would come.
    // Typing starts after it, so the loaded name cannot replace the new one.
    if (form->carregando()) {
        QSignalSpy carregou(form, &ClientFormPage::carregamentoConcluido);
        ASSERT_TRUE(carregou.wait(60000));
    }
    QApplication::processEvents();
    digitar(form, "razaoSocialEdit", "Ana Lima");
    form->findChild<QToolButton *>("salvarTopoButton")->click();
    EXPECT_EQ(navigator.currentPage(), lista);
    ASSERT_TRUE(carga.wait(60000));
    // Still one row: the second save changed the client instead of adding another.
    ASSERT_EQ(lista->model()->rowCount(), 1);
    EXPECT_EQ(lista->model()->item(0)->cliente.razaoSocial, "Ana Lima");
}

} // namespace
