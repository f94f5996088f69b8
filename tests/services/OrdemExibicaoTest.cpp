/*
 * Tests the order in which payment forms and conditions are shown and saved. The two deduplicar
 * functions reduce the rows read to one per key and sort them, mover shifts a dragged row within a
 * list, and idsParaGravar gives the ids in list order for saving. The tests compare lists of local
 * ids, so each expected value shows both which copy was chosen and where it stands.
 */
#include "services/OrdemExibicao.h"

#include <gtest/gtest.h>

namespace {

FormaPagamento forma(qint64 id, const QString &descricao, std::optional<qint64> idForma,
                     std::optional<QString> codigo, int ordem) {
    return {.id = id, .idForma = idForma, .codigo = codigo, .descricao = descricao, .ordemExibicao = ordem};
}

// A missing id becomes -1, so that a row without one still takes its place in the comparison.
QList<qint64> ids(const auto &items) {
    QList<qint64> result;
    for (const auto &item : items)
        result << item.id.value_or(-1);
    return result;
}

TEST(OrdemExibicaoTest, FormsAreShownOncePerKeyChoosingTheMostCompleteCopy) {
    struct Case {
        const char *name;
        QList<FormaPagamento> read;
        QList<qint64> shown;
    };
    // A later copy takes the place of the one held if it has an ERP id or a code that the other
    // lacks, or a lower order; a blank code counts as none. One of these is enough: in the case
    // about the holder's ERP id, form 2 has no ERP id and the higher order 3, yet its code lets it
    // win. The outcome can therefore depend on the order of reading.
    const Case cases[] = {
        {"same description on two branches: the lower order wins",
         {forma(1, "Boleto", 10, "B", 1), forma(2, "Boleto", 20, "B", 3)},
         {1}},
        {"lower order read second still wins",
         {forma(2, "Boleto", 20, "B", 3), forma(1, "Boleto", 10, "B", 1)},
         {1}},
        {"an ERP id beats a lower order",
         {forma(1, "Boleto", std::nullopt, "B", 1), forma(2, "Boleto", 20, "B", 3)},
         {2}},
        {"a code beats a lower order", {forma(1, "Boleto", 10, " ", 1), forma(2, "Boleto", 20, "B", 3)}, {2}},
        {"no rule protects the holder's ERP id",
         {forma(1, "Boleto", 10, std::nullopt, 1), forma(2, "Boleto", std::nullopt, "B", 3)},
         {2}},
        {"among equals the first read stays",
         {forma(1, "Boleto", 10, "B", 1), forma(2, "Boleto", 20, "C", 1)},
         {1}},
        {"letter case and blanks do not split a description",
         {forma(1, "  cartão   de  crédito ", 10, "1", 0), forma(2, "CARTÃO DE CRÉDITO", 20, "2", 0)},
         {1}},
        {"without description the code is the key",
         {forma(1, " ", 10, " x1 ", 0), forma(2, "", 20, "X1", 0), forma(3, " ", 30, "X2", 0)},
         {1, 3}},
        {"then the ERP id, else the local id",
         {forma(1, "", 7, std::nullopt, 0), forma(2, "", 7, std::nullopt, 0),
          forma(3, "", std::nullopt, "", 0), forma(4, "", std::nullopt, "", 0)},
         {1, 3, 4}},
        {"sorted by order, then by lower-case description",
         {forma(1, "b", 1, "1", 2), forma(2, "C", 2, "2", 1), forma(3, "A", 3, "3", 2),
          forma(4, "a2", 4, "4", 1)},
         {4, 2, 3, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // In the sorting case, forms 4 and 2 have order 1 and come first, then 3 and 1 with order
        // 2. Within order 1, "a2" precedes "c"; comparing the letters as written would put "C"
        // ahead of "a2".
        EXPECT_EQ(ids(OrdemExibicao::deduplicarFormas(c.read)), c.shown);
    }
}

TEST(OrdemExibicaoTest, ConditionsAreKeyedByDescriptionAndInstalments) {
    const auto condicao = [](qint64 id, const QString &descricao, int parcelas,
                             std::optional<qint64> idCondicao, std::optional<QString> codigo, int ordem) {
        return CondicaoPagamento{.id = id,
                                 .idCondicao = idCondicao,
                                 .codigo = codigo,
                                 .descricao = descricao,
                                 .parcelas = parcelas,
                                 .ordemExibicao = ordem};
    };
    // Conditions 1 and 3 share the key once the blanks are trimmed, and the first read stays.
    // Condition 2 has the same description but 3 instalments, so it is a row of its own.
    EXPECT_EQ(ids(OrdemExibicao::deduplicarCondicoes({condicao(1, "30/60", 2, 1, "A", 0),
                                                      condicao(2, "30/60", 3, 2, "B", 0),
                                                      condicao(3, " 30/60 ", 2, 3, "C", 0)})),
              (QList<qint64>{1, 2}));
    EXPECT_EQ(ids(OrdemExibicao::deduplicarCondicoes(
                  {condicao(1, "Avista", 1, std::nullopt, "A", 0), condicao(2, "AVISTA", 1, 9, "B", 5)})),
              (QList<qint64>{2}))
        << "the ERP id rule applies to conditions";
    // With neither description nor code, the shared ERP id 4 makes these one condition, as it does
    // for forms.
    EXPECT_EQ(ids(OrdemExibicao::deduplicarCondicoes(
                  {condicao(1, "", 1, 4, std::nullopt, 0), condicao(2, "", 1, 4, std::nullopt, 0)})),
              (QList<qint64>{1}));
}

TEST(OrdemExibicaoTest, ADroppedRowLandsInTheGapItWasDroppedOn) {
    struct Case {
        // The gap is counted in the list as it stands before the move: 0 is above the first row
        // and 5 below the last. Once the row leaves its place, the gaps below it move up by one,
        // so row 0 dropped on gap 2 ends at index 1. Gaps 2 and 3 both border row 2, and dropping
        // it there changes nothing.
        int from, gap;
        QList<int> result;
    };
    const Case cases[] = {
        {0, 2, {1, 0, 2, 3, 4}}, // the first below the second
        {0, 5, {1, 2, 3, 4, 0}}, {4, 0, {4, 0, 1, 2, 3}}, {3, 1, {0, 3, 1, 2, 4}},
        {2, 2, {0, 1, 2, 3, 4}}, {2, 3, {0, 1, 2, 3, 4}},
    };
    for (const Case &c : cases) {
        // mover changes the list in place, so each case needs a fresh one.
        QList<int> items = {0, 1, 2, 3, 4};
        OrdemExibicao::mover(items, c.from, c.gap);
        EXPECT_EQ(items, c.result) << c.from << " -> " << c.gap;
    }
}

TEST(OrdemExibicaoTest, NothingIsWrittenWhenARowHasNoId) {
    EXPECT_EQ(
        OrdemExibicao::idsParaGravar(QList<FormaPagamento>{forma(3, "a", 1, "", 0), forma(1, "b", 1, "", 0)}),
        (QList<qint64>{3, 1}));
    // One row without an id voids the whole result instead of being left out, so a caller cannot
    // save an order with a row missing from it.
    QList<FormaPagamento> semId = {forma(3, "a", 1, "", 0), FormaPagamento{.descricao = "b"}};
    EXPECT_EQ(OrdemExibicao::idsParaGravar(semId), std::nullopt);
}

} // namespace
