/*
 * Checks the page where price tables are put in order by dragging, from the rows shown to the
 * ordem_exibicao values written. The database and the message history are reset for each test;
 * tables are inserted first, then open() shows the page and waits for it to load. drop() performs
 * a drag, after which the tests read the database, the last message and the list.
 */
#include "screens/ConfigOrdemTabelasPrecoPage.h"

#include "database/DatabaseHelper.h"
#include "support/MessageHistory.h"
#include "support/ReorderDrag.h"
#include "support/Screenshots.h"
#include "widgets/MessageBar.h"
#include "widgets/ReorderableList.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QDateTime kCriacao(QDate(2024, 3, 5), QTime(14, 7, 9));

class ConfigOrdemTabelasPrecoPageTest : public testing::Test {
protected:
    void SetUp() override {
        helper().resetLocalDatabase();
        db = helper().database();
        MessageBar::clearHistory();
    }
    static DatabaseHelper &helper() { return DatabaseHelper::instance(); }

    // Returns the id of the new row, which the row keys and the SQL checks use.
    qint64 tabela(const QString &nome, int ordem, std::optional<QString> codigo = std::nullopt) {
        return helper().insertTabelaPreco(
            {.nome = nome, .codigo = codigo, .ordemExibicao = ordem, .dataCriacao = kCriacao});
    }
    void open() {
        page = std::make_unique<ConfigOrdemTabelasPrecoPage>(helper());
        page->resize(720, 700);
        page->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isLoading(); }, 60000));
    }
    ReorderableList *list() const { return page->findChild<ReorderableList *>("tabelasList"); }
    // gap is counted before the row is lifted: 0 is above the first row, and the number of rows is
    // below the last.
    void drop(int from, int gap) { dragRow(list(), from, gap); }

    std::shared_ptr<Database> db;
    std::unique_ptr<ConfigOrdemTabelasPrecoPage> page;
};

TEST_F(ConfigOrdemTabelasPrecoPageTest, ShowsTheTablesInStoredOrderWithoutMergingAny) {
    const qint64 b = tabela("Varejo", 1, " V1 ");
    const qint64 a = tabela("Atacado", 0);
    // Same name as the first table but for the case. Both must stay in the list, so names are not
    // used to merge tables.
    tabela("varejo", 2);
    open();
    QStringList titles, subtitles, keys;
    for (const auto &row : list()->rows())
        titles << row.title, subtitles << row.subtitle, keys << row.key;
    EXPECT_EQ(titles, (QStringList{"Atacado", "Varejo", "varejo"}));
    EXPECT_EQ(subtitles, (QStringList{"", "Código: V1", ""}));
    // Insertion order does not count: Atacado was added second but has order 0, so its key ends in
    // _0.
    EXPECT_EQ(keys.mid(0, 2), (QStringList{QString("tp_%1_0").arg(a), QString("tp_%1_1").arg(b)}));
    EXPECT_EQ(list()->firstRowChip(), "Padrão");
}

TEST_F(ConfigOrdemTabelasPrecoPageTest, NoTablesSaysToSynchronise) {
    open();
    const QLabel *empty = page->findChild<QLabel *>("tabelasListEmpty");
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(),
              "Nenhuma tabela de preço sincronizada. Execute uma sincronização para carregar as tabelas.");
    // With no rows, the text takes the place of the list and the list is hidden.
    EXPECT_FALSE(list()->isVisible());
}

TEST_F(ConfigOrdemTabelasPrecoPageTest, DropSavesEveryPositionOrSaysWhyNot) {
    const qint64 a = tabela("A", 0), b = tabela("B", 1), c = tabela("C", 2);
    open();
    // Takes C from the end to the top, giving C, A, B; the loop below then expects 0, 1 and 2 in
    // that order.
    drop(2, 0);
    for (const auto &[id, ordem] : {std::pair{c, 0}, std::pair{a, 1}, std::pair{b, 2}})
        EXPECT_EQ(db->scalar("SELECT ordem_exibicao FROM tabelas_preco WHERE id = ?", {id}).toInt(), ordem);
    EXPECT_EQ(MessageHistory::last().text, "Ordem salva.");
    EXPECT_EQ(MessageHistory::last().durationMs, 1000);

    // Created after the first drop, so that one is saved and the next is refused with this text.
    db->execute(
        "CREATE TRIGGER falha BEFORE UPDATE ON tabelas_preco BEGIN SELECT RAISE(ABORT, 'recusado'); END");
    drop(0, 3);
    EXPECT_TRUE(MessageHistory::last().text.startsWith("Erro ao salvar: recusado"));
    EXPECT_EQ(MessageHistory::last().background, MessageBar::errorColor());
    // The refused drop moved C to the end, which would put A first. C on top means the stored C,
    // A, B is back.
    EXPECT_EQ(list()->rows().first().title, "C") << "the stored order is shown again";
}

TEST_F(ConfigOrdemTabelasPrecoPageTest, RendersInLightAndDark) {
    tabela("Atacado", 0, "ATA");
    tabela("Varejo", 1, "VAR");
    tabela("Promoção de verão", 2);
    open();
    // The background near the lower left corner must be darker than the middle value of 128 in the
    // dark look and not in the light one.
    for (const auto &r : Screenshots::renderLightAndDark(*page, "config-ordem-tabelas"))
        EXPECT_EQ(Screenshots::colourAt(r, *page, *page, {2, r.image.height() - 2}).lightness() < 128,
                  r.dark);
    // The stored order, each with its code when it has one.
    QStringList linhas;
    for (const ReorderableList::Row &row : list()->rows())
        linhas << row.title + " / " + row.subtitle;
    // "Promoção de verão" has no code, so its entry ends after the separator.
    EXPECT_EQ(linhas.join('|').toStdString(),
              "Atacado / Código: ATA|Varejo / Código: VAR|Promoção de verão / ");
    EXPECT_EQ(list()->firstRowChip(), "Padrão");
}

} // namespace
