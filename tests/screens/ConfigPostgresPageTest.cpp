/*
 * Exercises the page that edits the Pivra API address and resets the city sync countdown, from its
 * static text helpers up to the rendered widget. Two table tests need no widget; the fixture tests
 * share an in-memory store, a repository over it and a clock fixed at kNow, while sync dates live
 * in the process-wide local database. Stored state is prepared before open(), because the page
 * reads it while loading. Outcomes are read back from the repository, the store's write count, the
 * MessageBar history and child widgets found by object name.
 */
#include "screens/ConfigPostgresPage.h"

#include "database/DatabaseHelper.h"
#include "platform/Clock.h"
#include "platform/InMemorySecureStore.h"
#include "support/MessageHistory.h"
#include "support/Screenshots.h"
#include "widgets/BusyButton.h"
#include "widgets/ConfirmDialog.h"
#include "widgets/MessageBar.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using Repo = EndpointConfigRepository;
// Expected date texts are worked out from this fixed local time, so they do not depend on the day
// the tests run.
const QDateTime kNow(QDate(2024, 3, 20), QTime(10, 0));

// The window is 15 days and only whole elapsed days are taken off. A sync 14 days and 23 hours ago
// has 14 whole days behind it, so 15 - 14 leaves 1 day; counting calendar dates from 05/03 to
// 20/03 would already give 0. At exactly 15 days the sync is allowed. The last row passes a UTC
// time against a local now, which must compare as instants.
TEST(ConfigPostgresPageTextsTest, CityWindowLine) {
    const struct {
        std::optional<QDateTime> last;
        QString text;
    } cases[] = {
        {std::nullopt, "Nunca sincronizado"},
        {kNow.addSecs(-2 * 3600), "Última sincronização: 20/03/2024\nPróxima sincronização em: 15 dia(s)"},
        {kNow.addSecs(-(14 * 24 + 23) * 3600),
         "Última sincronização: 05/03/2024\nPróxima sincronização em: 1 dia(s)"},
        {kNow.addDays(-15), "Última sincronização: 05/03/2024\nPode sincronizar agora"},
        {kNow.addDays(-400), "Última sincronização: 14/02/2023\nPode sincronizar agora"},
        {kNow.toUTC().addSecs(-3600),
         "Última sincronização: 20/03/2024\nPróxima sincronização em: 15 dia(s)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ConfigPostgresPage::cityStatusText(c.last, kNow), c.text) << c.text.toStdString();
}

TEST(ConfigPostgresPageTextsTest, UrlValidation) {
    const struct {
        const char *typed;
        // nullopt means the address is accepted, which covers surrounding spaces, a final slash
        // and an upper-case scheme.
        std::optional<QString> error;
    } cases[] = {
        {"", QString("Informe a API do Pivra.")},
        {"   ", QString("Informe a API do Pivra.")},
        {"pivra.empresa.com", QString("Informe uma URL válida.")},
        {"http://", QString("Informe uma URL válida.")},
        {"localhost:8080", QString("Informe uma URL válida.")},
        {"ftp://pivra.empresa.com", QString("Use http ou https.")},
        {" https://pivra.empresa.com/api/ ", std::nullopt},
        {"HTTP://127.0.0.1:9000", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ConfigPostgresPage::validateRequiredUrl(c.typed, "API do Pivra"), c.error) << c.typed;
}

class ConfigPostgresPageTest : public testing::Test {
protected:
    // The helper is a singleton and the message history is static, so both outlive a test and have
    // to be emptied here.
    void SetUp() override {
        helper().resetLocalDatabase();
        MessageBar::clearHistory();
        // Test mode is true because the default is false: a save that lost the other settings
        // would show up in the comparison.
        repository.save(
            EndpointConfig{"http://pivra.local:9000", "http://erp.local", true, "http://127.0.0.1:3000"});
    }
    static DatabaseHelper &helper() { return DatabaseHelper::instance(); }

    // Call it after the store and database hold what the test needs. qWaitFor keeps the event loop
    // running so the load can finish, and returns as soon as the page is idle; the 60000 ms are
    // only an upper limit.
    void open() {
        page = std::make_unique<ConfigPostgresPage>(repository, helper(), clock);
        page->resize(720, 760);
        page->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isBusy(); }, 60000));
    }
    // Waits for the end of the save, not for its success, so it serves failing stores as well.
    void saveAndWait() {
        button()->click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isBusy(); }, 60000));
    }
    // These lookups match both the type and the object name, so renaming a widget in the page
    // makes them return null.
    QLineEdit *field() const { return page->findChild<QLineEdit *>("pivraUrlField"); }
    BusyButton *button() const { return page->findChild<BusyButton *>("saveButton"); }
    QLabel *fieldError() const { return page->findChild<QLabel *>("pivraUrlError"); }
    QString cityStatus() const { return page->findChild<QLabel *>("cityStatus")->text(); }
    // Answers the next confirmation with its confirm or its cancel button.
    static void answerNextQuestion(bool confirm, QString *title) {
        // Has to be queued before the click that opens the dialog. The modal dialog runs its own
        // event loop inside that click, and the zero timer fires there. `title` is written at that
        // moment, so the caller's string must still be alive.
        QTimer::singleShot(0, [confirm, title] {
            auto *dialog = qobject_cast<ConfirmDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            *title = dialog->windowTitle() + "|" + dialog->findChild<QLabel *>("dialogText")->text() + "|" +
                     dialog->confirmButton()->text();
            (confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
        });
    }

    InMemorySecureStore store;
    // Built over `store`, which therefore has to be declared first.
    Repo repository{store};
    ManualClock clock{kNow};
    // Declared last so that it is destroyed first, before the repository and the clock it was
    // given.
    std::unique_ptr<ConfigPostgresPage> page;
};

TEST_F(ConfigPostgresPageTest, SavesTheTypedAddressKeepingTheErpSettings) {
    open();
    EXPECT_EQ(field()->text(), "http://pivra.local:9000");
    EXPECT_EQ(button()->text(), "Salvar Configuração");
    QSignalSpy closed(page.get(), &ConfigPostgresPage::backRequested);
    // Changed behind the page's back: the save keeps the ERP API address as stored now.
    store.write(Repo::keyDrevantApiBaseUrl(), "http://erp-novo.local");

    field()->setText("  https://pivra.empresa.com/api/  ");
    saveAndWait();

    // The surrounding spaces and the final slash are dropped while the "/api" path stays. The
    // second address is the one written after the page had loaded.
    EXPECT_EQ(repository.load(), (EndpointConfig{"https://pivra.empresa.com/api", "http://erp-novo.local",
                                                 true, "http://127.0.0.1:3000"}));
    ASSERT_FALSE(MessageBar::history().isEmpty());
    EXPECT_EQ(MessageHistory::last().text, "Configuração do Pivra salva com sucesso!");
    EXPECT_EQ(MessageHistory::last().background, MessageBar::successColor());
    EXPECT_EQ(MessageHistory::last().durationMs, 4000);
    // A successful save asks to go back exactly once.
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(ConfigPostgresPageTest, InvalidAddressesAreNotSaved) {
    open();
    // Counted after opening, since SetUp has already written to the store; only the difference
    // matters.
    const int writes = store.writeCount();
    for (const auto &[typed, text] : {std::pair{"", "Informe a API do Pivra."},
                                      std::pair{"ftp://pivra.empresa.com", "Use http ou https."},
                                      std::pair{"pivra.empresa.com", "Informe uma URL válida."}}) {
        field()->setText(typed);
        // No wait is needed: the refusal happens during the click, so the error label can be read
        // straight after it.
        button()->click();
        EXPECT_TRUE(fieldError()->isVisible()) << typed;
        EXPECT_EQ(fieldError()->text(), QString(text));
    }
    EXPECT_EQ(store.writeCount(), writes);
    EXPECT_TRUE(MessageBar::history().isEmpty());

    // The same page then takes a valid address, and the error of the last refusal has to
    // disappear.
    field()->setText("http://ok.local");
    saveAndWait();
    EXPECT_FALSE(fieldError()->isVisible());
}

TEST_F(ConfigPostgresPageTest, StoreFailuresKeepThePageUsable) {
    // Set before open() so that the load fails as well as the save.
    store.setFailing(true);
    open();
    EXPECT_EQ(field()->text(), "") << "a failed load shows an empty field";

    QSignalSpy closed(page.get(), &ConfigPostgresPage::backRequested);
    field()->setText("http://pivra.local");
    saveAndWait();
    ASSERT_EQ(MessageBar::history().size(), 1);
    EXPECT_TRUE(MessageHistory::last().text.startsWith("Erro ao salvar configuração: "));
    EXPECT_EQ(MessageHistory::last().background, MessageBar::errorColor());
    EXPECT_TRUE(button()->isEnabled());
    EXPECT_EQ(button()->text(), "Salvar Configuração");
    EXPECT_EQ(closed.count(), 0);

    // Once the store works again, a second click is enough: the address typed before the failure
    // is still in the field.
    store.setFailing(false);
    saveAndWait();
    EXPECT_EQ(repository.load().pivraApiBaseUrl, "http://pivra.local");
    EXPECT_EQ(repository.load().drevantTestMode, false) << "nothing loaded, so the defaults are written back";
}

TEST_F(ConfigPostgresPageTest, ResetsTheCityWindowOnlyWhenConfirmed) {
    // A second clock, two hours behind, dates the record while the page's own clock stays at kNow.
    helper().registrarSincronizacao(SyncControlKeys::cidades, ManualClock(kNow.addSecs(-2 * 3600)));
    open();
    EXPECT_EQ(cityStatus(), "Última sincronização: 20/03/2024\nPróxima sincronização em: 15 dia(s)");

    QString asked;
    answerNextQuestion(false, &asked);
    page->findChild<QPushButton *>("resetCityButton")->click();
    EXPECT_EQ(asked,
              "Resetar Contagem|Deseja resetar a contagem de sincronização de cidades?\n\nIsso permitirá "
              "sincronizar cidades novamente na próxima sincronização.|Resetar");
    // Cancelling keeps the record and shows no message.
    EXPECT_TRUE(helper().getUltimaSincronizacao(SyncControlKeys::cidades));
    EXPECT_TRUE(MessageBar::history().isEmpty());

    answerNextQuestion(true, &asked);
    page->findChild<QPushButton *>("resetCityButton")->click();
    EXPECT_FALSE(helper().getUltimaSincronizacao(SyncControlKeys::cidades));
    EXPECT_EQ(cityStatus(), "Nunca sincronizado");
    EXPECT_EQ(MessageHistory::last().text, "Contagem de sincronização de cidades resetada");
    EXPECT_EQ(MessageHistory::last().background, MessageBar::successColor());

    answerNextQuestion(true, &asked);
    page->findChild<QPushButton *>("resetCityButton")->click();
    EXPECT_EQ(MessageHistory::last().text, "Contagem de sincronização de cidades resetada")
        << "nothing to delete is a success";
}

TEST_F(ConfigPostgresPageTest, AFailedResetIsReportedInRed) {
    helper().registrarSincronizacao(SyncControlKeys::cidades, clock);
    // The trigger aborts deletes on the table but leaves reads alone, so the page still loads the
    // date and only the reset fails.
    helper().database()->execute("CREATE TRIGGER keep_sync BEFORE DELETE ON sync_control "
                                 "BEGIN SELECT RAISE(ABORT, 'bloqueado'); END");
    open();
    QString asked;
    answerNextQuestion(true, &asked);
    page->findChild<QPushButton *>("resetCityButton")->click();

    ASSERT_EQ(MessageBar::history().size(), 1);
    EXPECT_TRUE(
        MessageHistory::last().text.startsWith("Erro ao resetar contagem de sincronização de cidades: "))
        << MessageHistory::last().text.toStdString();
    EXPECT_EQ(MessageHistory::last().background, MessageBar::errorColor());
    // The date stays on screen because the record was not deleted.
    EXPECT_TRUE(cityStatus().startsWith("Última sincronização: 20/03/2024"));
}

TEST_F(ConfigPostgresPageTest, RendersInLightAndDark) {
    helper().registrarSincronizacao(SyncControlKeys::cidades, ManualClock(kNow.addDays(-3)));
    open();
    field()->setText("pivra.empresa.com");
    // The refused address puts the red error on the page before the pictures are taken.
    button()->click();
    const auto *erro = page->findChild<QWidget *>("pivraUrlError");
    for (const Screenshots::Rendered &shot : Screenshots::renderLightAndDark(*page, "config-pivra")) {
        // A pixel near the bottom left corner shows the page background; lightness runs from 0 to
        // 255, so below 128 counts as dark.
        const QColor corner = shot.image.pixelColor(4, shot.image.height() - 4);
        EXPECT_EQ(corner.lightness() < 128, shot.dark);
        // The refused address is told in red under the field.
        EXPECT_TRUE(Screenshots::anyPixel(shot, *page, *erro, Screenshots::isRed)) << shot.dark;
    }
    EXPECT_THAT(
        Screenshots::shownTexts(*page),
        testing::IsSupersetOf({"pivra.empresa.com", "Informe uma URL válida.", "Salvar Configuração"}));
}

} // namespace
