/*
 * Checks the page where payment forms and payment conditions are put in order by dragging, against
 * the local database. SetUp() resets that database and the message history; a test then inserts
 * rows through forma() and condicao(), opens the page and drags with dragRow(). Results are read
 * from both ends: the rows held by each ReorderableList and the ordem_exibicao values in the
 * tables. Loading is asynchronous, so rows have to be inserted before open() or be followed by a
 * reload and waitLoaded().
 */
#include "screens/ConfigOrdemFormasCondicoesPagamentoPage.h"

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
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// The same moment as the text '2024-03-05T14:07:09.000' that one test writes through plain SQL.
const QDateTime kCriacao(QDate(2024, 3, 5), QTime(14, 7, 9));

// Collects one field from every row, in list order. The field is passed as a member pointer:
// &Row::title gives the titles, &Row::key the keys.
QStringList column(const QList<ReorderableList::Row> &rows, QString ReorderableList::Row::*member) {
    QStringList values;
    for (const auto &row : rows)
        values << row.*member;
    return values;
}

class ConfigOrdemFormasCondicoesPagamentoPageTest : public testing::Test {
protected:
    void SetUp() override {
        helper().resetLocalDatabase();
        // Taken after the reset, so that db is the connection the helper uses from then on.
        db = helper().database();
        MessageBar::clearHistory();
    }

    static DatabaseHelper &helper() { return DatabaseHelper::instance(); }

    // Returns the id of the inserted row, which is what the row keys and ordemNoBanco() use, not
    // idForma.
    qint64 forma(const QString &descricao, int ordem, std::optional<qint64> filial = 1,
                 std::optional<QString> codigo = std::nullopt) {
        // The static counter gives every form its own idForma, the first being 101. Two forms with
        // the same description therefore differ in that number, and merging them can rest on the
        // description.
        static qint64 idForma = 100;
        return helper().insertFormaPagamento({.idForma = ++idForma,
                                              .codigo = codigo,
                                              .codFilial = filial,
                                              .descricao = descricao,
                                              .ordemExibicao = ordem,
                                              .dataCriacao = kCriacao});
    }
    qint64 condicao(const QString &descricao, int parcelas, int ordem,
                    std::optional<QString> codigo = std::nullopt) {
        return helper().insertCondicaoPagamento({.codigo = codigo,
                                                 .codFilial = 1,
                                                 .descricao = descricao,
                                                 .parcelas = parcelas,
                                                 .ordemExibicao = ordem,
                                                 .dataCriacao = kCriacao});
    }
    int ordemNoBanco(const char *table, qint64 id) {
        // The table name is put into the text because SQL placeholders stand for values, not for
        // names; the id is bound.
        return db->scalar(QString("SELECT ordem_exibicao FROM %1 WHERE id = ?").arg(table), {id}).toInt();
    }

    // Uses EXPECT, since the ASSERT macros do not compile in a function that returns a value. The
    // first check requires loading to be already under way when show() returns; without it,
    // waitLoaded() could pass before any reading had started.
    ConfigOrdemFormasCondicoesPagamentoPage &open() {
        page = std::make_unique<ConfigOrdemFormasCondicoesPagamentoPage>(helper());
        page->resize(720, 900);
        page->show();
        EXPECT_TRUE(page->isLoading());
        waitLoaded();
        return *page;
    }
    void waitLoaded() {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !page->isLoading(); }, 60000));
    }
    ReorderableList *list(const char *name) const { return page->findChild<ReorderableList *>(name); }
    // Looks for the exact text. isVisibleTo() asks whether the label would show if the page did,
    // so it does not depend on the page's own state on the screen.
    bool labelShown(const QString &text) const {
        for (const QLabel *label : page->findChildren<QLabel *>())
            if (label->text() == text && label->isVisibleTo(page.get()))
                return true;
        return false;
    }

    std::shared_ptr<Database> db;
    std::unique_ptr<ConfigOrdemFormasCondicoesPagamentoPage> page;
};

TEST_F(ConfigOrdemFormasCondicoesPagamentoPageTest, ShowsEachFormAndConditionOnceWithItsDetails) {
    const qint64 boleto = forma("Boleto", 1, 1, " B1 ");
    // Differs from the first form in case and outer spaces, yet counts as the same. The row with
    // order 1 is shown and this one, with order 3, is not, so the code displayed is B1 and not B2.
    forma(" BOLETO ", 3, 2, "B2"); // the same form for another branch
    const qint64 pix = forma("Pix", 0);
    const qint64 avista = condicao("À vista", 1, 0);
    const qint64 trinta = condicao("30/60/90", 3, 1, " X9 ");
    // Inserted with plain SQL because condicao() takes an int and cannot write a NULL number of
    // instalments.
    const qint64 semParcelas =
        db->insert("INSERT INTO condicoes_pagamento (descricao, parcelas, ordem_exibicao, "
                   "data_criacao) VALUES ('Cheque', NULL, 2, '2024-03-05T14:07:09.000')");
    open();

    const auto formas = list("formasList")->rows();
    EXPECT_EQ(column(formas, &ReorderableList::Row::title), (QStringList{"Pix", "Boleto"}));
    // The code is trimmed for display, " B1 " giving "B1", and a form without a code has an empty
    // subtitle.
    EXPECT_EQ(column(formas, &ReorderableList::Row::subtitle), (QStringList{"", "Código: B1"}));
    // A key is the prefix, the row's id and its position in the list: Pix has order 0 and so ends
    // in _0, Boleto in _1.
    EXPECT_EQ(column(formas, &ReorderableList::Row::key),
              (QStringList{QString("fp_%1_0").arg(pix), QString("fp_%1_1").arg(boleto)}));
    EXPECT_EQ(list("formasList")->firstRowChip(), "Padrão");

    const auto condicoes = list("condicoesList")->rows();
    // The NULL count reads as one instalment. One takes the singular, three the plural, and a code
    // follows after a dot when there is one.
    EXPECT_EQ(column(condicoes, &ReorderableList::Row::subtitle),
              (QStringList{"1 parcela", "3 parcelas · Código: X9", "1 parcela"}));
    EXPECT_EQ(column(condicoes, &ReorderableList::Row::key),
              (QStringList{QString("cp_%1_0").arg(avista), QString("cp_%1_1").arg(trinta),
                           QString("cp_%1_2").arg(semParcelas)}));

    for (const char *text :
         {"A primeira forma e a primeira condição da lista são sugeridas ao iniciar um pedido "
          "(respeitando o que o cliente pode usar). Arraste para reordenar.",
          "Formas de pagamento", "Condições de pagamento"})
        EXPECT_TRUE(labelShown(text)) << text;
    EXPECT_FALSE(labelShown("Nenhuma forma sincronizada."));
}

// One list is filled and the other is not, which shows that each decides for itself between its
// rows and its empty text.
TEST_F(ConfigOrdemFormasCondicoesPagamentoPageTest, EmptyListsSayNothingWasSynchronised) {
    forma("Pix", 0);
    open();
    EXPECT_TRUE(list("formasList")->isVisibleTo(page.get()));
    EXPECT_FALSE(list("condicoesList")->isVisibleTo(page.get()));
    EXPECT_TRUE(labelShown("Nenhuma condição sincronizada."));
    EXPECT_FALSE(labelShown("Nenhuma forma sincronizada."));
}

TEST_F(ConfigOrdemFormasCondicoesPagamentoPageTest, EachDropWritesTheWholeShownOrder) {
    QList<qint64> ids;
    for (int i = 0; i < 5; ++i)
        ids << forma(QString("Forma %1").arg(i), i);
    const qint64 oculta = forma("Forma 0", 7, 2); // hidden copy of the first, another branch
    open();

    // The second number is a gap counted before the row is lifted. Gap 2 lies between rows 1 and
    // 2, so row 0 moves down one place and the order becomes 1, 0, 2, 3, 4.
    dragRow(list("formasList"), 0, 2);
    const QList<qint64> esperado = {ids[1], ids[0], ids[2], ids[3], ids[4]};
    // The visible rows are numbered 0 to 4 without holes, including those that did not move.
    for (int i = 0; i < esperado.size(); ++i)
        EXPECT_EQ(ordemNoBanco("formas_pagamento", esperado[i]), i);
    EXPECT_EQ(ordemNoBanco("formas_pagamento", oculta), 7) << "a hidden duplicate keeps its value";
    EXPECT_EQ(list("formasList")->rows().first().title, "Forma 1")
        << "the default chip is on the new first row";
    // The position is part of the key, so the row whose key ended in _1 before the drop now ends
    // in _0.
    EXPECT_EQ(list("formasList")->rows().first().key, QString("fp_%1_0").arg(ids[1]));
    ASSERT_FALSE(MessageBar::history().isEmpty());
    EXPECT_EQ(MessageHistory::last().text, "Ordem das formas salva.");
    EXPECT_EQ(MessageHistory::last().background, MessageBar::defaultColor());
    EXPECT_EQ(MessageHistory::last().durationMs, 1000);

    struct Move {
        int from, gap;
        QStringList titles;
    };
    // The moves build on each other, starting from 1, 0, 2, 3, 4. Taking row 4 to gap 0 gives 4,
    // 1, 0, 2, 3; row 1 to gap 5, past the end, gives 4, 0, 2, 3, 1; row 3 to gap 1 gives 4, 3, 0,
    // 2, 1.
    const Move moves[] = {
        {4, 0, {"Forma 4", "Forma 1", "Forma 0", "Forma 2", "Forma 3"}},
        {1, 5, {"Forma 4", "Forma 0", "Forma 2", "Forma 3", "Forma 1"}},
        {3, 1, {"Forma 4", "Forma 3", "Forma 0", "Forma 2", "Forma 1"}},
    };
    for (const Move &m : moves) {
        dragRow(list("formasList"), m.from, m.gap);
        EXPECT_EQ(column(list("formasList")->rows(), &ReorderableList::Row::title), m.titles);
    }
    helper().getAllFormasPagamento();
    QStringList stored;
    for (const FormaPagamento &f : helper().getAllFormasPagamento())
        stored << f.descricao;
    // Five entries are compared because the shown rows hold orders 0 to 4, while the hidden copy
    // of "Forma 0" still has 7 and comes after them.
    EXPECT_EQ(stored.mid(0, 5), moves[2].titles) << "what is shown is what is stored";
}

TEST_F(ConfigOrdemFormasCondicoesPagamentoPageTest, ConditionsAreSavedWithTheirOwnMessage) {
    const qint64 a = condicao("A", 1, 0);
    const qint64 b = condicao("B", 2, 1);
    open();
    // Row 1 goes to gap 0, so B takes position 0 and A moves to 1.
    dragRow(list("condicoesList"), 1, 0);
    EXPECT_EQ(ordemNoBanco("condicoes_pagamento", b), 0);
    EXPECT_EQ(ordemNoBanco("condicoes_pagamento", a), 1);
    EXPECT_EQ(MessageHistory::last().text, "Ordem das condições salva.");
}

TEST_F(ConfigOrdemFormasCondicoesPagamentoPageTest, AFailedSaveSaysSoAndShowsTheStoredOrder) {
    forma("A", 0);
    forma("B", 1);
    open();
    // From here every update of the table is aborted with this text. The trigger is created after
    // open(), so the rows on screen were loaded normally and it is the save that fails.
    db->execute("CREATE TRIGGER falha BEFORE UPDATE ON formas_pagamento BEGIN SELECT RAISE(ABORT, 'gravação "
                "recusada'); END");
    dragRow(list("formasList"), 0, 2);
    // Waits out a load that follows the failed save, so that the rows read below are the final
    // ones.
    waitLoaded();

    ASSERT_FALSE(MessageBar::history().isEmpty());
    EXPECT_TRUE(MessageHistory::last().text.startsWith("Erro ao salvar: "));
    EXPECT_TRUE(MessageHistory::last().text.contains("gravação recusada"));
    EXPECT_EQ(MessageHistory::last().background, MessageBar::errorColor());
    // The drop alone would have left B, A; seeing A, B means the list went back to what is stored.
    EXPECT_EQ(column(list("formasList")->rows(), &ReorderableList::Row::title), (QStringList{"A", "B"}));
    EXPECT_FALSE(page->isLoading());
}

TEST_F(ConfigOrdemFormasCondicoesPagamentoPageTest, AFailedLoadEndsLoadingWithTheError) {
    db->execute("DROP TABLE condicoes_pagamento_detalhe");
    db->execute("DROP TABLE condicoes_pagamento");
    // The forms table is still there, so half of the data could be read. open() itself checks that
    // loading ends, and the message then has to carry the error.
    open();
    ASSERT_FALSE(MessageBar::history().isEmpty());
    EXPECT_TRUE(MessageHistory::last().text.startsWith("Erro ao carregar: "));
    EXPECT_EQ(MessageHistory::last().background, MessageBar::errorColor());
}

TEST_F(ConfigOrdemFormasCondicoesPagamentoPageTest, F5AndTheReloadButtonReadTheListsAgain) {
    forma("A", 0);
    open();
    // Inserted behind the page's back: the new row appears after a reload.
    forma("B", 1);
    QTest::keyClick(page.get(), Qt::Key_F5);
    // Loading must have begun by the time the key press returns, otherwise the wait would end at
    // once and the old single row would be counted.
    EXPECT_TRUE(page->isLoading());
    waitLoaded();
    EXPECT_EQ(list("formasList")->rows().size(), 2);
    forma("C", 2);
    page->findChild<QToolButton *>("reloadButton")->click();
    waitLoaded();
    EXPECT_EQ(list("formasList")->rows().size(), 3);
}

TEST_F(ConfigOrdemFormasCondicoesPagamentoPageTest, RendersInLightAndDark) {
    forma("Boleto bancário", 0, 1, "BOL");
    forma("Cartão de crédito", 1, 1, "CC");
    forma("Pix", 2);
    condicao("À vista", 1, 0, "AV");
    condicao("30/60/90 dias", 3, 1, "C3");
    open();
    // Samples the page's background near its lower left corner. Lightness runs from 0 to 255, so
    // below 128 must hold in the dark look and fail in the light one.
    for (const auto &r : Screenshots::renderLightAndDark(*page, "config-ordem-formas-condicoes"))
        EXPECT_EQ(Screenshots::colourAt(r, *page, *page, {2, r.image.height() - 2}).lightness() < 128,
                  r.dark);
    // Joins title and subtitle of every row into one string, so a single comparison covers content
    // and order. A row without a code and without instalments, such as Pix, ends in " / ".
    const auto linhas = [this](const char *nome) {
        QStringList texto;
        for (const ReorderableList::Row &row : list(nome)->rows())
            texto << row.title + " / " + row.subtitle;
        return texto.join('|').toStdString();
    };
    EXPECT_EQ(linhas("formasList"), "Boleto bancário / Código: BOL|Cartão de crédito / Código: CC|Pix / ");
    EXPECT_EQ(linhas("condicoesList"),
              "À vista / 1 parcela · Código: AV|30/60/90 dias / 3 parcelas · Código: C3");
    EXPECT_THAT(Screenshots::shownTexts(*page),
                testing::IsSupersetOf({"Formas de pagamento", "Condições de pagamento"}));
}

} // namespace
