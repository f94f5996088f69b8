/*
 * Drives the screen that creates, changes and removes the six-digit lock PIN, with its modal
 * dialogs answered by script. The page works on a service over the local database, and the tests
 * read results back through that service, the stored hash and the message bar. Whether a PIN
 * exists at load time decides between the creation and the change card, so tests of the latter
 * save one before open(). Changing and removing open dialogs during the click, so a ModalScript
 * has to be set up before click() is called.
 */
#include "screens/ConfigSenhaBloqueioPage.h"

#include "database/DatabaseHelper.h"
#include "support/MessageHistory.h"
#include "support/ModalScript.h"
#include "support/Screenshots.h"
#include "widgets/ConfirmDialog.h"
#include "widgets/MessageBar.h"
#include "widgets/PinField.h"
#include "widgets/SenhaBloqueioDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

class ConfigSenhaBloqueioPageTest : public testing::Test {
protected:
    void SetUp() override {
        helper().resetLocalDatabase();
        // Fetched after the reset, so it is the handle the helper gives out for this test; the
        // triggers below are created through it.
        db = helper().database();
        MessageBar::clearHistory();
    }
    static DatabaseHelper &helper() { return DatabaseHelper::instance(); }

    // May be called again within a test: the new page is built and loads the current state, and
    // the assignment then destroys the previous one.
    void open() {
        page = std::make_unique<ConfigSenhaBloqueioPage>(service);
        page->resize(720, 820);
        page->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isLoading(); }, 60000));
    }
    PinField *field(const char *name) const { return page->findChild<PinField *>(name); }
    QPushButton *button(const char *name) const { return page->findChild<QPushButton *>(name); }
    void fill(const QString &nova, const QString &confirmada) {
        field("novaSenha")->lineEdit()->setText(nova);
        field("confirmacaoSenha")->lineEdit()->setText(confirmada);
    }
    // Clicks and waits for the write, if one started.
    void click(const char *name) {
        // Dialogs opened by the click are answered before this call returns, so the wait below
        // only has the write left to cover. When the click was refused or cancelled, isSaving() is
        // already false and the wait ends at once.
        button(name)->click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isSaving(); }, 60000));
    }
    // Asks for visibility relative to the page, so it tells which card's widgets are hidden
    // without depending on the state of the window.
    bool shown(const char *name) const { return page->findChild<QWidget *>(name)->isVisibleTo(page.get()); }
    QString lastMessage() const {
        return MessageBar::history().isEmpty() ? QString() : MessageBar::history().last().text;
    }
    // An empty string stands for no stored PIN. Comparing this value before and after an action
    // shows whether the record was touched.
    QString stored() { return helper().getSenhaBloqueioHash().value_or(QString()); }

    // Builds one script step: nullopt presses cancel, a value is typed and confirmed. The
    // arguments are captured by value because the step runs later, when the dialog appears. The
    // title is checked since changing and removing use the same dialog class with different texts.
    static ModalScript::Step prompt(const QString &expectedTitle, const std::optional<QString> &pin) {
        return ModalScript::step<SenhaBloqueioDialog>([expectedTitle, pin](SenhaBloqueioDialog *dialog) {
            EXPECT_EQ(dialog->windowTitle(), expectedTitle);
            if (!pin) {
                dialog->cancelButton()->click();
                return;
            }
            dialog->field()->lineEdit()->setText(*pin);
            dialog->confirmButton()->click();
        });
    }

    std::shared_ptr<Database> db;
    SenhaBloqueioService service{helper(), 1000};
    // Declared after the service so that it is destroyed before the service it uses.
    std::unique_ptr<ConfigSenhaBloqueioPage> page;
};

TEST_F(ConfigSenhaBloqueioPageTest, CreatingAPinChecksTheEntriesThenShowsTheChangeCard) {
    open();
    EXPECT_TRUE(shown("tituloCriacao"));
    EXPECT_FALSE(shown("cabecalhoAlteracao"));
    EXPECT_FALSE(shown("removerButton"));
    EXPECT_EQ(button("salvarButton")->text(), "Salvar senha");
    EXPECT_EQ(field("novaSenha")->label(), "Senha");
    EXPECT_EQ(field("confirmacaoSenha")->label(), "Confirmar senha");

    struct Case {
        QString nova, confirmada, message;
        QColor colour;
    };
    // The order of the rows matters, because they run on one page. The refused entries must store
    // nothing: with a PIN in place the page would switch to the change card and the next save
    // would ask for the current one. Two equal entries of five digits fail on length, and the
    // mismatch is tested with entries of the right length.
    const Case cases[] = {
        {"12345", "12345", "A senha deve ter exatamente 6 dígitos.", MessageBar::warningColor()},
        {"", "", "A senha deve ter exatamente 6 dígitos.", MessageBar::warningColor()},
        {"123456", "123457", "As senhas não coincidem.", MessageBar::warningColor()},
        {"123456", "123456", "Senha de bloqueio configurada com sucesso.", MessageBar::successColor()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        fill(c.nova, c.confirmada);
        click("salvarButton");
        EXPECT_EQ(lastMessage(), c.message);
        EXPECT_EQ(MessageHistory::last().background, c.colour);
    }
    EXPECT_TRUE(service.verificarSenha("123456"));
    EXPECT_FALSE(service.verificarSenha("000000"));
    // A successful save empties both fields, and the page turns into the change card without being
    // reopened.
    EXPECT_EQ(field("novaSenha")->text(), "");
    EXPECT_EQ(field("confirmacaoSenha")->text(), "");
    EXPECT_TRUE(shown("cabecalhoAlteracao"));
    EXPECT_FALSE(shown("tituloCriacao"));
    EXPECT_EQ(button("salvarButton")->text(), "Alterar senha");
    EXPECT_EQ(field("novaSenha")->label(), "Nova senha");
    EXPECT_EQ(field("confirmacaoSenha")->label(), "Confirmar nova senha");
}

TEST_F(ConfigSenhaBloqueioPageTest, AChangeAsksTheCurrentPinFirst) {
    // Saved before open() so that the page loads with the change card.
    service.salvarSenha("111111");
    open();
    const QString before = stored();

    ModalScript cancelled;
    cancelled.then(prompt("Digite a senha atual para alterar", std::nullopt));
    fill("222222", "222222");
    click("salvarButton");
    EXPECT_EQ(cancelled.answered(), 1);
    EXPECT_EQ(stored(), before) << "cancelling changes nothing";
    // Cancelling the prompt also leaves the typed entries in place.
    EXPECT_EQ(field("novaSenha")->text(), "222222");
    EXPECT_TRUE(MessageBar::history().isEmpty());

    // The current PIN is right here, so the refusal can only come from the five-digit entries. It
    // shows the order of the steps: prompt first, length check after.
    ModalScript badEntries;
    badEntries.then(prompt("Digite a senha atual para alterar", "111111"));
    fill("22222", "22222");
    click("salvarButton");
    EXPECT_EQ(badEntries.answered(), 1) << "asked even though the new entries are bad";
    EXPECT_EQ(lastMessage(), "A senha deve ter exatamente 6 dígitos.");

    // Each script counts its own answers, so a new one is made for each click and its count starts
    // at zero.
    ModalScript changed;
    changed.then(prompt("Digite a senha atual para alterar", "111111"));
    fill("222222", "222222");
    click("salvarButton");
    EXPECT_EQ(lastMessage(), "Senha de bloqueio configurada com sucesso.");
    EXPECT_TRUE(service.verificarSenha("222222"));
}

TEST_F(ConfigSenhaBloqueioPageTest, RemovalAsksThePinAndAConfirmationAndKeepsTheFields) {
    service.salvarSenha("111111");
    open();
    // Two different entries, which a save would refuse: removal must neither check them nor clear
    // them.
    fill("333333", "444444");

    ModalScript declined;
    // The steps are answered in this order: the PIN prompt, then the confirmation. Declining the
    // second one must keep the PIN although the first was answered correctly.
    declined.then(prompt("Digite a senha para remover o bloqueio", "111111"))
        .then<ConfirmDialog>([](ConfirmDialog *confirm) {
            EXPECT_EQ(confirm->windowTitle(), "Remover senha de bloqueio");
            EXPECT_EQ(
                confirm->findChild<QLabel *>("dialogText")->text(),
                "Deseja remover a senha de bloqueio? As telas de rotas e vinculação de clientes ficarão "
                "desbloqueadas.");
            EXPECT_EQ(confirm->confirmButton()->text(), "Remover");
            confirm->cancelButton()->click();
        });
    click("removerButton");
    // Both dialogs were shown and answered, so the removal stopped at the confirmation and not at
    // the prompt.
    EXPECT_EQ(declined.answered(), 2);
    EXPECT_TRUE(service.hasSenhaCadastrada());
    EXPECT_TRUE(MessageBar::history().isEmpty());

    ModalScript accepted;
    accepted.then(prompt("Digite a senha para remover o bloqueio", "111111"))
        .then<ConfirmDialog>([](ConfirmDialog *confirm) { confirm->confirmButton()->click(); });
    click("removerButton");
    EXPECT_EQ(lastMessage(), "Senha de bloqueio removida.");
    EXPECT_FALSE(service.hasSenhaCadastrada());
    // With the PIN gone the page returns to the creation card by itself.
    EXPECT_TRUE(shown("tituloCriacao"));
    EXPECT_EQ(field("novaSenha")->text(), "333333") << "the fields keep their text";
    EXPECT_EQ(field("confirmacaoSenha")->text(), "444444");
}

TEST_F(ConfigSenhaBloqueioPageTest, FailedWritesSayWhyAndKeepTheCard) {
    service.salvarSenha("111111");
    open();
    const QString before = stored();
    // Created after the PIN was saved, since this trigger refuses inserts into the same table.
    // Each trigger has its own text, so the messages below show which statement failed.
    db->execute("CREATE TRIGGER sem_gravar BEFORE INSERT ON config_senha_bloqueio BEGIN SELECT RAISE(ABORT, "
                "'gravação bloqueada'); END");
    db->execute("CREATE TRIGGER sem_apagar BEFORE DELETE ON config_senha_bloqueio BEGIN SELECT RAISE(ABORT, "
                "'remoção bloqueada'); END");

    // One script serves two clicks: the save uses the first step and the removal the other two.
    ModalScript script;
    script.then(prompt("Digite a senha atual para alterar", "111111"))
        .then(prompt("Digite a senha para remover o bloqueio", "111111"))
        .then<ConfirmDialog>([](ConfirmDialog *confirm) { confirm->confirmButton()->click(); });
    fill("222222", "222222");
    click("salvarButton");
    EXPECT_TRUE(lastMessage().startsWith("Erro ao salvar: gravação bloqueada"));
    EXPECT_EQ(MessageHistory::last().background, MessageBar::errorColor());
    // The refused insert must leave the old hash intact, otherwise the current PIN would be lost
    // with the failed change.
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(shown("cabecalhoAlteracao"));
    EXPECT_TRUE(button("salvarButton")->isEnabled());

    click("removerButton");
    EXPECT_TRUE(lastMessage().startsWith("Erro ao remover: remoção bloqueada"));
    EXPECT_EQ(stored(), before);
    // The page must still report a PIN after the failed delete, or it would offer to create one
    // over the existing record.
    EXPECT_TRUE(page->temSenha());
}

TEST_F(ConfigSenhaBloqueioPageTest, RendersBothCardsInLightAndDark) {
    open();
    for (const auto &r : Screenshots::renderLightAndDark(*page, "config-senha-bloqueio-criar"))
        EXPECT_EQ(Screenshots::colourAt(r, *page, *page, {2, r.image.height() - 2}).lightness() < 128,
                  r.dark);
    const auto criar = Screenshots::shownTexts(*page);
    EXPECT_THAT(criar, testing::IsSupersetOf(
                           {"Definir senha de 6 dígitos", "Senha", "Confirmar senha", "Salvar senha"}));
    // The remove button belongs to the change card only, so its text must be absent while no PIN
    // is stored.
    EXPECT_THAT(criar, testing::Not(testing::Contains("Remover")));
    // Written through the service behind the page's back; the second open() builds a page that
    // loads it and shows the other card.
    service.salvarSenha("111111");
    open();
    for (const auto &r : Screenshots::renderLightAndDark(*page, "config-senha-bloqueio-alterar"))
        EXPECT_EQ(Screenshots::colourAt(r, *page, *page, {2, r.image.height() - 2}).lightness() < 128,
                  r.dark);
    const auto alterar = Screenshots::shownTexts(*page);
    EXPECT_THAT(alterar, testing::IsSupersetOf({"Senha configurada", "Nova senha", "Confirmar nova senha",
                                                "Remover", "Alterar senha"}));
    EXPECT_THAT(alterar, testing::Not(testing::Contains("Definir senha de 6 dígitos")));
}

} // namespace
