/*
 * Drives the admin tools page through real button clicks and modal dialogs, then checks the local
 * database, the message bar, the stored preferences and the rendered colours. The fixture resets
 * the shared database before each test, and its helpers build orders together with the rows these
 * refer to. A click goes through `run`, which scripts the dialog's answer beforehand, so that by
 * the time it returns the action's outcome can be read. The database helper and the message
 * history outlive a single test, which is why they are cleared at the start and the database
 * handle is fetched again after a reset.
 */
#include "screens/AdminFerramentasPage.h"

#include "database/DatabaseHelper.h"
#include "platform/Clock.h"
#include "platform/InMemoryPreferenceStore.h"
#include "platform/InMemorySecureStore.h"
#include "providers/AppStateProvider.h"
#include "support/MessageHistory.h"
#include "support/ModalScript.h"
#include "support/Screenshots.h"
#include "widgets/ConfirmDialog.h"
#include "widgets/MessageBar.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// One fixed timestamp for the date columns that the tests fill but never compare.
const QString kCriacao = QStringLiteral("2024-03-05T14:07:09.000");
// Used both as the stored tenant number and as part of the preference keys, so the two have to
// stay equal.
const QString kTenant = QStringLiteral("12345678000190");

// Members are built in declaration order: the preferences and the clock before the state that
// takes them, and the state before the page. Moving `page` up would hand it a state that is not
// yet constructed.
class AdminFerramentasPageTest : public testing::Test {
protected:
    // The handle is taken after the reset, so `db` points at the emptied database. It is null
    // until this has run.
    void SetUp() override {
        helper().resetLocalDatabase();
        db = helper().database();
        MessageBar::clearHistory();
        page.resize(720, 760);
        page.show();
    }
    static DatabaseHelper &helper() { return DatabaseHelper::instance(); }

    // Adds the creation date only where the table has such a column and the caller gave none, so
    // one helper serves tables with and without it. The result is used as the new row's id.
    qint64 insert(const QString &table, QVariantMap values) {
        if (db->columnExists(table, "data_criacao") && !values.contains("data_criacao"))
            values.insert("data_criacao", kCriacao);
        return db->insertRow(table, values);
    }
    int count(const QString &table) { return db->scalar("SELECT COUNT(*) FROM " + table).toInt(); }
    // An order with what it must refer to; `forma` and `condicao` may be none.
    qint64 pedido(const QVariant &forma, const QVariant &condicao) {
        // Seller, store and customer come first because the order needs their ids. Each call adds
        // a new set, so two orders never share a seller, a store or a customer.
        const qint64 vendedor = insert("vendedores", {{"nome", "Ana"}});
        const qint64 loja = insert("lojas", {{"nome", "Centro"}});
        const qint64 cliente = insert("clientes", {{"razao_social", "Cliente"}});
        const qint64 id = insert("pedidos", {{"id_vendedor", vendedor},
                                             {"id_loja", loja},
                                             {"id_cliente", cliente},
                                             {"data_pedido", kCriacao},
                                             {"id_forma", forma},
                                             {"id_condicao", condicao}});
        // The item makes deleting orders a two-table matter. Its total agrees with its parts: 1 ×
        // 2 = 2.
        insert("pedidos_itens", {{"id_pedido", id},
                                 {"id_produto", insert("produtos", {{"descricao", "P"}})},
                                 {"quantidade", 1},
                                 {"preco_unitario", 2},
                                 {"valor_total", 2}});
        return id;
    }
    qint64 forma() { return insert("formas_pagamento", {{"descricao", "Boleto"}}); }
    // Adds one instalment row along with the condition, so two calls leave two conditions and two
    // details.
    qint64 condicao() {
        const qint64 id = insert("condicoes_pagamento", {{"descricao", "30 dias"}});
        insert("condicoes_pagamento_detalhe", {{"id_condicao", id}, {"parcela", 1}, {"dias", 30}});
        return id;
    }
    using Answer = std::function<void(ConfirmDialog *)>;
    // Clicks an action's button and answers its question with `answer`.
    void run(const char *button, Answer answer) {
        // The answer has to be queued before the click, because the click runs the page's handler
        // directly and the dialog is answered while that is still going on. A count of 1
        // afterwards proves that exactly one question was asked; an action that skipped its dialog
        // would give 0.
        ModalScript script;
        script.then<ConfirmDialog>(std::move(answer));
        page.findChild<QPushButton *>(button)->click();
        EXPECT_EQ(script.answered(), 1);
    }
    // Static, so that `&confirm` is a plain function pointer and converts to an `Answer`.
    static void confirm(ConfirmDialog *dialog) { dialog->confirmButton()->click(); }
    // Gives an empty string when nothing was shown, since `last()` may not be called on an empty
    // list. A missing message then fails the comparison instead of crashing.
    QString lastMessage() const {
        return MessageBar::history().isEmpty() ? QString() : MessageBar::history().last().text;
    }

    std::shared_ptr<Database> db;
    InMemoryPreferenceStore preferences;
    ManualClock clock;
    AppStateProvider appState{preferences, helper(), clock};
    AdminFerramentasPage page{helper(), appState};
};

// Runs every action through the same four steps: cancel, Escape, confirm, and confirm again with
// nothing left to delete.
TEST_F(AdminFerramentasPageTest, EachActionAsksFirstAndOnlyItsRedButtonGoesAhead) {
    const struct {
        const char *button;
        QString buttonText, title;
        QStringList paragraphs;
        QString confirmText, success;
    } actions[] = {
        {"limparBancoLocalButton",
         "Apagar dados locais",
         "Apagar dados locais",
         {"ATENÇÃO: esta ação apaga todos os dados salvos neste aparelho.",
          "Serão removidos clientes, produtos, pedidos, usuários, configurações e demais informações do app.",
          "Esta ação é irreversível.", "Deseja continuar?"},
         "Sim, Limpar Tudo",
         "Dados locais apagados com sucesso. Sincronize para baixar tudo de novo."},
        {"apagarPedidosButton",
         "Apagar Pedidos",
         "Apagar Todos os Pedidos",
         {"ATENÇÃO: Esta ação irá apagar TODOS os pedidos e seus itens do aplicativo.",
          "Esta ação é IRREVERSÍVEL e apaga apenas os dados locais do app.",
          "Os pedidos já sincronizados no hadrel NÃO serão afetados.", "Deseja continuar?"},
         "Sim, Apagar Tudo",
         "Todos os pedidos foram apagados com sucesso!"},
        {"apagarFormasButton",
         "Apagar Formas de Pagamento",
         "Apagar Todas as Formas de Pagamento",
         {"ATENÇÃO: Esta ação irá apagar TODAS as formas de pagamento do aplicativo.",
          "Esta ação é IRREVERSÍVEL e apaga apenas os dados locais do app.",
          "As formas de pagamento serão sincronizadas novamente na próxima sincronização.",
          "Deseja continuar?"},
         "Sim, Apagar Tudo",
         "Todas as formas de pagamento foram apagadas com sucesso!"},
        {"apagarCondicoesButton",
         "Apagar Condições de Pagamento",
         "Apagar Todas as Condições de Pagamento",
         {"ATENÇÃO: Esta ação irá apagar TODAS as condições de pagamento e seus detalhes do aplicativo.",
          "Esta ação é IRREVERSÍVEL e apaga apenas os dados locais do app.",
          "As condições de pagamento serão sincronizadas novamente na próxima sincronização.",
          "Deseja continuar?"},
         "Sim, Apagar Tudo",
         "Todas as condições de pagamento foram apagadas com sucesso!"},
    };
    for (const auto &a : actions) {
        SCOPED_TRACE(a.button);
        EXPECT_EQ(page.findChild<QPushButton *>(a.button)->text(), a.buttonText);
        pedido(forma(), condicao());
        // The sum is taken anew on each pass, because rows that an earlier action does not cover
        // may remain. On the first pass it is 1 + 1 + 1 = 3.
        const int rows = count("pedidos") + count("formas_pagamento") + count("condicoes_pagamento");

        // Both ways of declining must leave the rows alone and show no message at all.
        for (const Answer &no : {Answer([](ConfirmDialog *d) { d->cancelButton()->click(); }),
                                 Answer([](ConfirmDialog *d) { QTest::keyClick(d, Qt::Key_Escape); })}) {
            run(a.button, no);
            EXPECT_EQ(count("pedidos") + count("formas_pagamento") + count("condicoes_pagamento"), rows);
            EXPECT_TRUE(MessageBar::history().isEmpty());
        }

        // The texts are checked while the dialog is open, as it can only be inspected before the
        // click that closes it.
        run(a.button, [&](ConfirmDialog *dialog) {
            EXPECT_EQ(dialog->windowTitle(), a.title);
            EXPECT_EQ(dialog->findChild<QLabel *>("dialogText")->text(), a.paragraphs.join("\n\n"));
            EXPECT_EQ(dialog->confirmButton()->text(), a.confirmText);
            // Orders go first where they would block the deletion.
            helper().deleteAllPedidos();
            dialog->confirmButton()->click();
        });
        EXPECT_EQ(lastMessage(), a.success);
        EXPECT_EQ(MessageHistory::last().background, MessageBar::successColor());
        EXPECT_EQ(MessageHistory::last().durationMs, 4000);

        // Again on what is now empty: still a success.
        MessageBar::clearHistory();
        // The history was cleared just before, so the success text read next can only come from
        // this second run.
        run(a.button, &confirm);
        EXPECT_EQ(lastMessage(), a.success);
        // The next pass expects an empty history after its cancelled dialogs, and it inserts
        // through `db`, which must be the current handle after the reset action.
        MessageBar::clearHistory();
        db = helper().database();
    }
}

TEST_F(AdminFerramentasPageTest, FormsAndConditionsStayWhileAnOrderRefersToThem) {
    const qint64 f = forma();
    const qint64 c = condicao();
    // No order refers to this second condition, yet it must survive as well: a refused deletion
    // removes nothing, not even the rows that could have gone.
    const qint64 outraCondicao = condicao();
    pedido(f, c);

    run("apagarFormasButton", &confirm);
    EXPECT_TRUE(lastMessage().startsWith("Erro ao apagar formas de pagamento: FOREIGN KEY constraint failed"))
        << lastMessage().toStdString();
    EXPECT_EQ(MessageHistory::last().background, MessageBar::errorColor());
    EXPECT_EQ(count("formas_pagamento"), 1);

    run("apagarCondicoesButton", &confirm);
    EXPECT_TRUE(
        lastMessage().startsWith("Erro ao apagar condições de pagamento: FOREIGN KEY constraint failed"));
    EXPECT_EQ(count("condicoes_pagamento"), 2);
    EXPECT_EQ(count("condicoes_pagamento_detalhe"), 2) << "the details stay with their conditions";

    // Once the orders and their items are gone nothing refers to the forms and conditions, so the
    // same two buttons that failed above now succeed.
    run("apagarPedidosButton", &confirm);
    EXPECT_EQ(count("pedidos"), 0);
    EXPECT_EQ(count("pedidos_itens"), 0);
    run("apagarFormasButton", &confirm);
    EXPECT_EQ(lastMessage(), "Todas as formas de pagamento foram apagadas com sucesso!");
    EXPECT_EQ(count("formas_pagamento"), 0);
    EXPECT_EQ(count("condicoes_pagamento"), 2) << "forms go alone";
    run("apagarCondicoesButton", &confirm);
    EXPECT_EQ(count("condicoes_pagamento"), 0);
    EXPECT_EQ(count("condicoes_pagamento_detalhe"), 0);
    (void)outraCondicao;
}

TEST_F(AdminFerramentasPageTest, ResetEmptiesTheDatabaseAndForgetsTheSelections) {
    auto secure = std::make_shared<InMemorySecureStore>();
    SecureStore::setInstance(secure);
    // This address and the theme below live outside the database, so the reset must leave them as
    // they are.
    secure->write("tarnelo_v2.config.pivra_api_base_url", "https://pivra.example");
    preferences.setString("app_theme_mode", "dark");
    // Puts rows into configuration, token and sync tables that an order does not touch. Without
    // them the later check for empty tables would prove nothing about these.
    insert("config_postgres", {{"host", "erp"}, {"port", 443}, {"cnpj", kTenant}});
    helper().setSenhaBloqueio("8d969eef6ecad3c29a3a629280e686cf0c3f5d5a86aff3ca12020c923adc6c92");
    insert("drevant_tokens", {{"access_token", "a"}, {"refresh_token", "r"}, {"data_atualizacao", kCriacao}});
    insert("sync_control",
           {{"tipo_sync", "vendedores"}, {"ultima_sincronizacao", kCriacao}, {"data_atualizacao", kCriacao}});
    pedido(forma(), condicao());
    insert("lojas", {{"nome", "Única"}, {"tenant_cnpj", kTenant}});
    // The login supplies the last part of the scope under which selections are saved.
    appState.setUsuarioLogado(Usuario{.nome = "Ana",
                                      .usuario = "ana",
                                      .senhaHash = "x",
                                      .idPessoa = 7,
                                      .dataCriacao = QDateTime::currentDateTime(),
                                      .ativo = true});
    appState.carregarVendedorELoja();
    // These stop the test early if nothing was selected, since the checks after the reset would
    // otherwise pass without anything having been forgotten.
    ASSERT_TRUE(appState.loja());
    ASSERT_TRUE(appState.vendedor());
    // Gives keys such as `loja_selecionada_id`, then a dot, the tenant number and `.ana`.
    const QString scope = "." + kTenant + ".ana";
    ASSERT_TRUE(preferences.getInt("loja_selecionada_id" + scope));

    run("limparBancoLocalButton", &confirm);
    EXPECT_EQ(lastMessage(), "Dados locais apagados com sucesso. Sincronize para baixar tudo de novo.");
    db = helper().database();
    // Asks the database for its own table list, so a table added later is covered too. SQLite's
    // internal tables are left out.
    for (const DbRow &table :
         db->query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                   "'sqlite_%'")) {
        const QString name = table.value("name").toString();
        EXPECT_EQ(count(name), 0) << name.toStdString();
    }
    // Must come after the loop, as this row would make `formas_pagamento` count 1.
    EXPECT_GT(insert("formas_pagamento", {{"descricao", "Pix"}}), 0) << "usable at once";
    EXPECT_EQ(preferences.getString("app_theme_mode"), "dark");
    EXPECT_EQ(secure->read("tarnelo_v2.config.pivra_api_base_url"), "https://pivra.example");
    EXPECT_FALSE(appState.loja());
    EXPECT_FALSE(appState.vendedor());
    // Only the store and seller selections are dropped; the user stays logged in.
    EXPECT_TRUE(appState.usuario());
    // `nullopt` means that the key itself is gone, not that it holds zero.
    EXPECT_EQ(preferences.getInt("loja_selecionada_id" + scope), std::nullopt);
    EXPECT_EQ(preferences.getInt("vendedor_selecionado_id" + scope), std::nullopt);
    // The instance is global, so it is taken back out before other tests run.
    SecureStore::setInstance(nullptr);
}

TEST_F(AdminFerramentasPageTest, AResetThatCannotDeleteTheFileSaysSoAndKeepsTheData) {
    forma();
    insert("lojas", {{"nome", "Única"}});
    appState.carregarVendedorELoja();
    ASSERT_TRUE(appState.loja());
    // A non-empty directory where a companion file would be cannot be removed.
    const QString blocker = helper().getDatabaseFilePath() + "-journal";
    // Creates the blocker and a directory within it in one call; the inner one is what makes it
    // non-empty.
    QDir().mkpath(blocker + "/inner");

    run("limparBancoLocalButton", &confirm);
    // Cleared away before the database is used again, because SQLite gives its rollback journal
    // this same name.
    QDir(blocker).removeRecursively();
    EXPECT_TRUE(lastMessage().startsWith("Erro ao apagar dados locais: ")) << lastMessage().toStdString();
    EXPECT_EQ(MessageHistory::last().background, MessageBar::errorColor());
    db = helper().database();
    EXPECT_EQ(count("formas_pagamento"), 1);
    EXPECT_TRUE(appState.loja()) << "the selection stays with the data";
}

TEST_F(AdminFerramentasPageTest, RendersInLightAndDark) {
    const auto *limparTudo = page.findChild<QWidget *>("limparBancoLocalButton");
    const auto *formas = page.findChild<QWidget *>("apagarFormasButton");
    for (const auto &r : Screenshots::renderLightAndDark(page, "admin-ferramentas")) {
        // The action that wipes everything is red, the narrower ones orange, in both looks.
        const QColor vermelho = Screenshots::fillOf(r, page, *limparTudo);
        // Red must be more than twice green. A fill of (200, 40, 40) passes with 200 > 80, while
        // an orange of (230, 120, 20) fails with 230 < 240.
        EXPECT_GT(vermelho.red(), 2 * vermelho.green()) << r.dark;
        const QColor laranja = Screenshots::fillOf(r, page, *formas);
        // The channels must fall from red to blue, and the floor of 60 on green keeps out
        // near-reds: (200, 40, 30) is in the right order but still fails.
        EXPECT_TRUE(laranja.red() > laranja.green() && laranja.green() > laranja.blue() &&
                    laranja.green() > 60)
            << r.dark;
    }
    // Other texts may be on the page too; only the absence of a listed one fails.
    EXPECT_THAT(Screenshots::shownTexts(page),
                testing::IsSupersetOf({"Ação crítica", "Apagar dados locais", "Apagar Pedidos",
                                       "Apagar Formas de Pagamento", "Apagar Condições de Pagamento"}));
}

} // namespace
