/*
 * Runs the import of an old backup through the page: the file choice, a store question for each
 * old store without CNPJ, the confirmation, the import and its summary. The fixture opens an empty
 * database, queues the file to be picked and lets a script answer the modal dialogs while the
 * event loop runs. Old files are built row by row, and dumps of the database taken before and
 * after show that a wizard ended early wrote nothing. Errors are read from the message bar's
 * history, which is shared and therefore cleared for each test.
 */
#include "screens/ConfigBackupRestorePage.h"

#include "database/DatabaseHelper.h"
#include "platform/Clock.h"
#include "platform/InMemoryPreferenceStore.h"
#include "platform/ScriptedFileDialogs.h"
#include "services/BackupRestoreService.h"
#include "support/DatabaseDump.h"
#include "support/LegacyFileBuilder.h"
#include "support/ModalScript.h"
#include "support/Screenshots.h"
#include "widgets/ActionTile.h"
#include "widgets/MessageBar.h"
#include "widgets/MessageDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using V = QVariantMap;

// One creation date for the rows of this file. Stores need it: leaving it out is how the failure
// test provokes a NOT NULL error.
const QString kCriado = "2023-01-10T10:00:00";

// Finds the button by object name, not by its label, so the dialog's wording can be checked
// separately. The name must exist in that dialog.
void press(QWidget *dialog, const char *button) {
    dialog->findChild<QPushButton *>(button)->click();
}

// The order within a test matters: seed the current stores if needed, then openPage, then
// runWizard with a script that already holds its steps.
class ConfigBackupImportWizardTest : public testing::Test {
protected:
    void SetUp() override {
        // A fixed style keeps the rendered pixels independent of the platform's default style.
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        MessageBar::clearHistory();
        // The database is opened, closed and reset, and then opened again; db has to be taken
        // after the reset to refer to the empty database the test works on.
        helper.database();
        helper.closeAndReset();
        db = helper.database();
    }
    void TearDown() override {
        // The page goes first, so that it no longer exists when the database it works on is
        // closed.
        page.reset();
        helper.closeAndReset();
    }

    void seedStores() {
        // The id is kept because the store questions select their target by id. This store has
        // both CNPJ and code; the second has neither, which shows how missing values are written
        // in the choice list.
        matriz = db->insert("INSERT INTO lojas (nome, codigo, cnpj, data_criacao) "
                            "VALUES ('Matriz', '1', '11.222.333/0001-81', ?)",
                            {kCriado});
        db->insert("INSERT INTO lojas (nome, data_criacao) VALUES ('Depósito', ?)", {kCriado});
    }
    void openPage(const QString &file) {
        // The answer is queued before the wizard asks for a file. Calling openPage again replaces
        // the page, which lets one test go through several wizards.
        dialogs->answerOpenPath(file);
        page = std::make_unique<ConfigBackupRestorePage>(
            ConfigBackupRestorePage::Services{&service, dialogs, [] {}});
        page->resize(760, 720);
        page->show();
    }
    // Starts the wizard and waits until it has ended (the script has answered what it could).
    void runWizard(ModalScript &script, int dialogsExpected) {
        page->findChild<ActionTile *>("importV1Tile")->click();
        // Both conditions are needed: the importing flag is still off while the confirmation is
        // open, so the flag alone would end the wait before the dialogs are answered. With 0
        // expected dialogs the flag is the condition that counts. The limit is 60 seconds.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return script.answered() >= dialogsExpected && !page->isImporting(); }, 60000));
        // Gives the event loop a little more time for what follows the last dialog, before the
        // caller looks at messages and data.
        QTest::qWait(20);
    }
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
    // An empty message stands for an empty history, so callers can compare the text without
    // checking first.
    static MessageBar::Shown lastMessage() {
        return MessageBar::history().isEmpty() ? MessageBar::Shown{} : MessageBar::history().last();
    }
    // The total is a variant because old files may hold text where a number belongs. The order's
    // date serves as its creation date too.
    static V pedido(int id, int loja, const QString &data, const QVariant &total) {
        return V{{"id", id},
                 {"codigo", QString("P-%1").arg(id)},
                 {"id_loja", loja},
                 {"id_cliente", 1},
                 {"data_pedido", data},
                 {"valor_total", total},
                 {"data_criacao", data}};
    }
    // Two stores without CNPJ, the first with six orders; a client and a store with CNPJ.
    QString twoStoresWithoutCnpj() {
        // The first store has a CNPJ and is not asked about. The second has a code and all six
        // orders; the third has an empty code and no orders, so the two questions differ in what
        // they can show.
        LegacyFileBuilder file;
        file.row("lojas",
                 V{{"id", 1}, {"nome", "Matriz"}, {"cnpj", "11.222.333/0001-81"}, {"data_criacao", kCriado}})
            .row("lojas", V{{"id", 2}, {"nome", "Filial"}, {"codigo", "7"}, {"data_criacao", kCriado}})
            .row("lojas", V{{"id", 3}, {"nome", "Loja Velha"}, {"codigo", ""}, {"data_criacao", kCriado}})
            .row("clientes", V{{"id", 1},
                               {"razao_social", "Mercado Sol"},
                               {"cnpj", "44.555.666/0001-77"},
                               {"data_criacao", kCriado}});
        // The store question shows the first four of these, as 12.50, 0,00, 0,00 and 3.00; the
        // last two values exist to exceed that sample.
        const QVariant totals[] = {12.5, "12,5", "x", 3, 4, 5};
        // Ids rise while dates fall: order 10 is dated 2025-03-20 and order 15 is dated
        // 2025-03-15. The day is padded to two digits.
        for (int i = 0; i < 6; ++i)
            file.row(
                "pedidos",
                pedido(10 + i, 2, QString("2025-03-%1T10:00:00").arg(20 - i, 2, 10, QChar('0')), totals[i]));
        return file.write(path("duas-lojas.db"));
    }

    DatabaseHelper &helper = DatabaseHelper::instance();
    std::shared_ptr<Database> db;
    InMemoryPreferenceStore preferences;
    // Uses the system clock, as the texts checked in this file do not depend on the current time.
    BackupRestoreService service{helper, preferences, Clock::system()};
    // Shared with the page, which receives the same object, so the fixture can queue answers and
    // later read the requests that were made.
    std::shared_ptr<ScriptedFileDialogs> dialogs = std::make_shared<ScriptedFileDialogs>();
    std::unique_ptr<ConfigBackupRestorePage> page;
    qint64 matriz = 0;
    QTemporaryDir dir;
};

TEST(ConfigBackupImportWizardTexts, ShortDatesTotalsAndCounterLines) {
    // The date is rearranged as text and not checked against a calendar: "2025-13-45 lixo" gives
    // "45/13/2025". What follows a "T" or a space is cut, so "ontem 10:00" gives "ontem", and
    // blank or null gives "-".
    const struct {
        QVariant value;
        QString expected;
    } dates[] = {
        {"2025-03-05T10:00:00", "05/03/2025"},
        {"2025-03-05T10:00:00.000Z", "05/03/2025"},
        {"2025-03-05 10:00", "05/03/2025"},
        {"2025-03-05", "05/03/2025"},
        {"2025-13-45 lixo", "45/13/2025"},
        {"ontem 10:00", "ontem"},
        {"  ", "-"},
        {QVariant(), "-"},
    };
    for (const auto &c : dates)
        EXPECT_EQ(ConfigBackupRestorePage::dataCurta(c.value), c.expected)
            << c.value.toString().toStdString();

    // Numbers and numeric text get two decimals with a point; a decimal comma is accepted and
    // outer spaces are ignored, so "12,5" gives "12.50". Text that is no number, and null, give
    // the fixed "0,00" with a comma.
    const struct {
        QVariant value;
        QString expected;
    } totals[] = {{12.5, "12.50"},   {qint64(3), "3.00"}, {"12,5", "12.50"},
                  {" 7.1 ", "7.10"}, {"x", "0,00"},       {QVariant(), "0,00"}};
    for (const auto &c : totals)
        EXPECT_EQ(ConfigBackupRestorePage::valorAmostra(c.value), c.expected)
            << c.value.toString().toStdString();

    // An empty map has its own word. Otherwise the lines follow key order, because a QVariantMap
    // is sorted: the map is written with lojas first and comes out with clientes first.
    EXPECT_EQ(ConfigBackupRestorePage::linhas({}), "Nenhum");
    EXPECT_EQ(ConfigBackupRestorePage::linhas(V{{"lojas", 1}, {"clientes", 2}, {"clientes_lojas", 3}}),
              "clientes: 2\nclientes_lojas: 3\nlojas: 1");
    EXPECT_EQ(ConfigBackupRestorePage::texto(QVariant()), "");
    EXPECT_EQ(ConfigBackupRestorePage::texto(" a "), "a");
}

TEST_F(ConfigBackupImportWizardTest, StoresWithCnpjGoStraightToTheConfirmationAndTheSummary) {
    // Current stores must exist even though no store will be asked about; without them the import
    // stops with a message to synchronise first.
    seedStores();
    LegacyFileBuilder file;
    file.row("lojas",
             V{{"id", 1}, {"nome", "Nova"}, {"cnpj", "55.555.555/0001-55"}, {"data_criacao", kCriado}})
        .row(
            "clientes",
            V{{"id", 1}, {"razao_social", "Mercado"}, {"cnpj", "44555666000177"}, {"data_criacao", kCriado}});
    openPage(file.write(path("com-cnpj.db")));

    // Filled inside the last dialog and compared after the run, so it has to outlive the script
    // that captures it by reference.
    QString summary;
    ModalScript script;
    script
        .then<MessageDialog>(
            "importConfirmDialog",
            [&](MessageDialog *d) {
                EXPECT_EQ(d->windowTitle(), "Importar backup da V1");
                EXPECT_EQ(
                    d->text(),
                    "Os dados atuais serão mantidos. O backup antigo será lido e mesclado por chaves "
                    "confiáveis: lojas por CNPJ quando existir ou por confirmação assistida, clientes por "
                    "CPF/CNPJ e produtos pelo código interno do Hadrel. Pedidos com item sem produto "
                    "identificável por código do Hadrel serão ignorados para evitar totais incorretos."
                    "\n\nDeseja continuar?");
                // The import has not begun while the question is open. This is why runWizard also
                // counts answered dialogs.
                EXPECT_TRUE(page->isImporting() == false);
                press(d, "confirmButton");
            })
        .then<MessageDialog>("importSummaryDialog", [&](MessageDialog *d) {
            EXPECT_EQ(d->windowTitle(), "Importação concluída");
            summary = d->text();
            press(d, "closeButton");
        });
    runWizard(script, 2);
    // No step may be left over: a dialog that did not appear would otherwise go unnoticed here.
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(summary, "Importacao concluida. Confira os totais e sincronize depois para reconciliar com o "
                       "servidor.\n\nImportados/atualizados:\nclientes: 1\nlojas: 1\n\nIgnorados:\nNenhum");
    // Checks the imported row itself, since the summary only reports counts.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM clientes WHERE razao_social = 'Mercado'"), qint64(1));
    EXPECT_EQ(dialogs->openRequests().first().title, "Selecionar backup da V1 (.db)");
}

TEST_F(ConfigBackupImportWizardTest, EachStoreWithoutCnpjIsAskedForInOrder) {
    seedStores();
    openPage(twoStoresWithoutCnpj());
    QStringList titles;
    QString firstText;
    QStringList choices;
    ModalScript script;
    // Used for both questions: titles collects one entry per question, firstText keeps the text of
    // the first, and choices is refilled each time and ends up with the list of the last.
    const auto choose = [&](MessageDialog *d) {
        titles << d->windowTitle();
        if (firstText.isEmpty())
            firstText = d->text();
        auto *combo = d->findChild<QComboBox *>("lojaDestinoCombo");
        auto *confirm = d->findChild<QPushButton *>("confirmButton");
        // No store is preselected and confirming is blocked until one is chosen, so an old store
        // cannot be matched by merely pressing the button.
        EXPECT_EQ(combo->currentIndex(), -1);
        EXPECT_FALSE(confirm->isEnabled());
        choices.clear();
        for (int i = 0; i < combo->count(); ++i)
            choices << combo->itemText(i);
        // The item's data is the id of the current store, so the choice does not depend on where
        // the list places it. Both old stores are pointed at the same current one.
        combo->setCurrentIndex(combo->findData(matriz));
        EXPECT_TRUE(confirm->isEnabled());
        confirm->click();
    };
    script.then<MessageDialog>("lojaDestinoDialog", choose)
        .then<MessageDialog>("lojaDestinoDialog", choose)
        .then<MessageDialog>("importConfirmDialog", [&](MessageDialog *d) { press(d, "confirmButton"); })
        .then<MessageDialog>("importSummaryDialog", [&](MessageDialog *d) { press(d, "closeButton"); });
    runWizard(script, 4);
    EXPECT_EQ(titles, (QStringList{"Qual loja real e Filial?", "Qual loja real e Loja Velha?"}));
    // Four of the six orders are shown, newest first, each with number, short date, client and
    // total.
    EXPECT_EQ(firstText, "Loja antiga: codigo 7, id 2.\n\nPedidos de amostra:\n"
                         "P-10 - 20/03/2025 - Mercado Sol - R$ 12.50\n"
                         "P-11 - 19/03/2025 - Mercado Sol - R$ 0,00\n"
                         "P-12 - 18/03/2025 - Mercado Sol - R$ 0,00\n"
                         "P-13 - 17/03/2025 - Mercado Sol - R$ 3.00");
    // The list is in name order, not in the order of insertion the other way round by chance of
    // id: the store inserted second comes first. A missing CNPJ or code appears as "-".
    EXPECT_EQ(choices,
              (QStringList{"Depósito - CNPJ - - codigo -", "Matriz - CNPJ 11.222.333/0001-81 - codigo 1"}));
    EXPECT_EQ(lastMessage().text, QString()) << "no error on the way";
}

TEST_F(ConfigBackupImportWizardTest, EndingTheWizardEarlyWritesNothing) {
    // Written once and used by the first two parts; reading it for an import leaves it usable for
    // the next.
    const QString file = twoStoresWithoutCnpj();
    // No current stores to choose from: nothing is asked.
    QStringList before = DatabaseDump::of(*db);
    openPage(file);
    {
        // Each part has its own block, so that its script is gone before the next part opens
        // dialogs of its own.
        ModalScript script;
        script.never("nothing is asked without a store to choose from");
        runWizard(script, 0);
    }
    EXPECT_EQ(lastMessage().text, "Sincronize as lojas atuais antes de importar a V1.");
    EXPECT_EQ(lastMessage().background, MessageBar::errorColor());
    EXPECT_EQ(DatabaseDump::of(*db), before);

    // The second store question cancelled: no confirmation, nothing written.
    seedStores();
    // Taken again because seeding the stores changed the database; the earlier dump would no
    // longer match.
    before = DatabaseDump::of(*db);
    openPage(file);
    {
        ModalScript script;
        script
            .then<MessageDialog>("lojaDestinoDialog",
                                 [](MessageDialog *d) {
                                     // Any store will do here, since the answer must be discarded
                                     // by the cancel that follows.
                                     d->findChild<QComboBox *>("lojaDestinoCombo")->setCurrentIndex(0);
                                     press(d, "confirmButton");
                                 })
            .then<MessageDialog>("lojaDestinoDialog", [](MessageDialog *d) { press(d, "cancelButton"); })
            .never("no dialog after a cancel");
        // Two dialogs are expected: one confirmed question and one cancelled.
        runWizard(script, 2);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(script.answered(), 2);
    }
    // The answer confirmed for the first store has not been written either: choices take effect
    // after the final confirmation, not one by one.
    EXPECT_EQ(DatabaseDump::of(*db), before);

    // "Cancelar" at the confirmation.
    openPage(
        LegacyFileBuilder()
            .row("lojas", V{{"id", 1}, {"nome", "N"}, {"cnpj", "55555555000155"}, {"data_criacao", kCriado}})
            .write(path("cancelada.db")));
    {
        ModalScript script;
        // The store in this file has a CNPJ, so the confirmation is the first dialog to appear.
        // The same dump still serves for comparison, as the cancelled part before it changed
        // nothing.
        script.then<MessageDialog>("importConfirmDialog", [](MessageDialog *d) { press(d, "cancelButton"); });
        runWizard(script, 1);
    }
    EXPECT_EQ(DatabaseDump::of(*db), before);
}

TEST_F(ConfigBackupImportWizardTest, FailedAnalysisOrImportShowsItsMessageAndNoSummary) {
    seedStores();
    // The number of dialogs tells where each case fails. A missing table is found during the
    // analysis, before any dialog; a store without creation date passes the analysis and is
    // refused by the database after the confirmation, so that case needs 1.
    const struct {
        const char *name;
        QString file;
        int dialogs;
        QString message; // its start
    } cases[] = {
        {"missing tables", LegacyFileBuilder().withoutTable("pedidos_itens").write(path("sem-itens.db")), 0,
         "Erro ao analisar backup: Exception: backup nao parece ser do Tarnelo V1/V2. Faltam: pedidos_itens"},
        {"refused store",
         LegacyFileBuilder()
             .row("lojas", V{{"id", 1}, {"nome", "Sem data"}, {"cnpj", "77777777000177"}})
             .write(path("sem-data.db")),
         1, "Erro ao importar: NOT NULL constraint failed: lojas.data_criacao"},
    };
    for (const auto &c : cases) {
        // Without this the second case could read the message left by the first.
        MessageBar::clearHistory();
        openPage(c.file);
        ModalScript script;
        if (c.dialogs)
            script.then<MessageDialog>("importConfirmDialog",
                                       [](MessageDialog *d) { press(d, "confirmButton"); });
        runWizard(script, c.dialogs);
        // Leaves time for a summary to open by mistake; the check for an active modal widget below
        // would then see it.
        QTest::qWait(50);
        EXPECT_EQ(script.pending(), 0) << c.name;
        // Compared by its start, because the table gives just the beginning of the message.
        EXPECT_TRUE(lastMessage().text.startsWith(c.message))
            << c.name << ": " << lastMessage().text.toStdString();
        EXPECT_EQ(lastMessage().background, MessageBar::errorColor()) << c.name;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.name;
    }
}

// The store question, the confirmation and a summary, in the light and dark looks.
TEST_F(ConfigBackupImportWizardTest, RendersInLightAndDark) {
    seedStores();
    openPage(twoStoresWithoutCnpj());
    // Renders one dialog in both looks, checks by a corner pixel that the background fits the
    // look, and requires the given texts among those shown; further texts are allowed.
    const auto shoot = [](QWidget *w, const QString &name, std::vector<std::string> shown) {
        for (const Screenshots::Rendered &r : Screenshots::renderLightAndDark(*w, name))
            EXPECT_EQ(Screenshots::colourAt(r, *w, *w, {2, 2}).lightness() < 128, r.dark)
                << name.toStdString();
        EXPECT_THAT(Screenshots::shownTexts(*w), testing::IsSupersetOf(shown)) << name.toStdString();
    };
    ModalScript script;
    script
        .then<MessageDialog>("lojaDestinoDialog",
                             [&](MessageDialog *w) {
                                 auto *combo = w->findChild<QComboBox *>("lojaDestinoCombo");
                                 // The store is selected before the pictures are taken, so the
                                 // combo box displays the full line that the text check expects.
                                 combo->setCurrentIndex(combo->findData(matriz));
                                 shoot(w, "import-v1-store-question",
                                       {"Qual loja real e Filial?",
                                        "Matriz - CNPJ 11.222.333/0001-81 - codigo 1", "Confirmar"});
                                 press(w, "confirmButton");
                             })
        .then<MessageDialog>("lojaDestinoDialog",
                             [&](MessageDialog *w) {
                                 // The second question has been pictured in effect by the first,
                                 // so it is merely answered to move on.
                                 w->findChild<QComboBox *>("lojaDestinoCombo")->setCurrentIndex(0);
                                 press(w, "confirmButton");
                             })
        .then<MessageDialog>(
            "importConfirmDialog",
            [&](MessageDialog *w) {
                shoot(w, "import-v1-confirmation", {"Importar backup da V1", "Cancelar", "Importar"});
                press(w, "confirmButton");
            })
        .then<MessageDialog>("importSummaryDialog", [&](MessageDialog *w) {
            shoot(w, "import-v1-summary", {"Importação concluída"});
            // The summary is one text with several lines, so the counter is looked for as a part
            // of it instead of as a text of its own.
            EXPECT_THAT(Screenshots::shownTexts(*w),
                        testing::Contains(testing::HasSubstr("Importados/atualizados:\nclientes: 1")));
            press(w, "closeButton");
        });
    runWizard(script, 4);
    EXPECT_EQ(script.pending(), 0);
}

} // namespace
