/*
 * Runs three downloads of reference data against a fake ERP: payment forms, payment conditions
 * with their instalments, and price tables. A helper per download serves the rows a test gives,
 * runs the download against the shared database and returns the count it reports. The tests then
 * compare that count, and what the tables hold, with what was stored before. A count is not the
 * number of rows received: unchanged, refused and, for price tables, merely updated rows are left
 * out of it.
 */
#include "modules/sync/services/SyncCondicoesPagamentoApi.h"
#include "modules/sync/services/SyncFormasPagamentoApi.h"
#include "modules/sync/services/SyncTabelasPrecoApi.h"

#include "database/DatabaseHelper.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpReferenceData.h"

#include <gtest/gtest.h>

namespace {

class SyncFormasCondicoesTabelasTest : public testing::Test {
protected:
    // The downloads ask through rig.api, so the session has to exist before the first helper is
    // called.
    SyncFormasCondicoesTabelasTest() { rig.signIn(); }

    DatabaseHelper &db = DatabaseHelper::instance();
    ErpClientRig rig;
    const QString tenant = ErpClientRig::cnpjDigits();

    int formas(const QJsonArray &rows) {
        fakeerp::serveFormasPagamento(rig.erp, rows);
        return SyncFormasPagamentoApi::sincronizarFormasPagamento(db, rig.api, rig.clock).count;
    }
    // The count says nothing of rewritten instalments: a condition whose instalments alone were
    // replaced counts 0.
    int condicoes(const QJsonArray &rows) {
        fakeerp::serveCondicoesPagamento(rig.erp, rows);
        return SyncCondicoesPagamentoApi::sincronizarCondicoesPagamento(db, rig.api, rig.clock).count;
    }
    int tabelas(const QJsonArray &rows) {
        fakeerp::serveTabelasPreco(rig.erp, rows);
        return SyncTabelasPrecoApi::sincronizarTabelasPreco(db, rig.api, rig.clock).count;
    }
    DbRows rows(const QString &sql) { return db.database()->query(sql); }
    // The instalments of a condition by ERP id, as "parcela:dias:juros:desconto".
    QStringList parcelas(qint64 idCondicao) {
        // Two columns share a name: in the detail table id_condicao is the local row id of the
        // condition, in condicoes_pagamento it is the ERP's id, hence the join. Ordering by
        // parcela makes the result independent of the order of insertion. Instalment 2 at 60 days
        // with no interest and a 0.5 discount reads "2:60:0:0.5".
        QStringList result;
        for (const DbRow &row : rows(QStringLiteral("SELECT d.* FROM condicoes_pagamento_detalhe d JOIN "
                                                    "condicoes_pagamento c ON c.id = d.id_condicao WHERE "
                                                    "c.id_condicao = %1 ORDER BY d.parcela")
                                         .arg(idCondicao)))
            result.append(QStringLiteral("%1:%2:%3:%4")
                              .arg(row["parcela"].toInt())
                              .arg(row["dias"].toInt())
                              .arg(row["juros"].toDouble())
                              .arg(row["desconto"].toDouble()));
        return result;
    }
};

TEST_F(SyncFormasCondicoesTabelasTest, PaymentFormsMatchByIdOrCodeWithinTheirBranch) {
    db.insertFormaPagamento({.idForma = 10,
                             .codigo = "CH",
                             .codFilial = 1,
                             .tenantCnpj = tenant,
                             .descricao = "Cheque",
                             .ordemExibicao = 4,
                             .dataCriacao = rig.clock.now()});
    // Stored without an ERP id, so the code "AV" within branch 1 is all an incoming row can match
    // it by.
    db.insertFormaPagamento({.codigo = "AV",
                             .codFilial = 1,
                             .tenantCnpj = tenant,
                             .descricao = "Dinheiro",
                             .ordemExibicao = 7,
                             .dataCriacao = rig.clock.now()});
    // Four rows, three counted: ERP id 10 in branch 2 is a new form, "AV" gets a new description,
    // id 12 is new, and the last row equals the stored cheque.
    EXPECT_EQ(
        formas({
            QJsonObject{{"idFormaHadrel", 10}, {"codFilial", 2}, {"descricao", "Cheque"}}, // another branch
            QJsonObject{{"codForma", "AV"}, {"codFilial", 1}, {"descricao", "A vista"}},   // by code
            QJsonObject{{"idFormaHadrel", " 12 "}, {"codFilial", 1}, {"descricao", "Pix"}},
            QJsonObject{{"idFormaHadrel", 10}, {"codForma", "CH"}, {"codFilial", 1}, {"descricao", "Cheque"}},
        }),
        3);
    // By local id the two forms inserted above come first, then the new ones in the order they
    // were sent.
    const DbRows stored = rows("SELECT * FROM formas_pagamento ORDER BY id");
    ASSERT_EQ(stored.size(), 4);
    EXPECT_EQ(stored[2]["cod_filial"].toInt(), 2);
    // One more than the highest order stored, 7. That 7 belongs to a form of branch 1, so the
    // order runs across branches.
    EXPECT_EQ(stored[2]["ordem_exibicao"].toInt(), 8);
    EXPECT_EQ(stored[1]["descricao"].toString(), "A vista");
    EXPECT_EQ(stored[1]["ordem_exibicao"].toInt(), 7); // the user's order stays
    // The id came as the text " 12 "; its blanks are dropped and it is stored as a number.
    EXPECT_EQ(stored[3]["id_forma"].toInt(), 12);
    // The rows served name no tenant; the download adds it.
    EXPECT_EQ(stored[3]["tenant_cnpj"].toString(), tenant);
    EXPECT_EQ(stored[0]["descricao"].toString(), "Cheque"); // unchanged, not counted
}

TEST_F(SyncFormasCondicoesTabelasTest, TheFirstFormOfAnEmptyTableComesFirst) {
    EXPECT_EQ(formas(fakeerp::formasPagamento()), 2);
    const DbRows stored = rows("SELECT ordem_exibicao, sincronizado FROM formas_pagamento ORDER BY id");
    EXPECT_EQ(stored[0]["ordem_exibicao"].toInt(), 0);
    EXPECT_EQ(stored[1]["ordem_exibicao"].toInt(), 1);
    EXPECT_EQ(stored[1]["sincronizado"].toInt(), 1);
    // The same forms a second time change nothing, so none is counted and the orders are not
    // handed out again.
    EXPECT_EQ(formas(fakeerp::formasPagamento()), 0);
}

TEST_F(SyncFormasCondicoesTabelasTest, ConditionsGetExactlyTheInstalmentsSent) {
    EXPECT_EQ(condicoes(fakeerp::condicoesPagamento()), 2);
    EXPECT_EQ(parcelas(1), QStringList{"1:30:0:0"});
    EXPECT_EQ(parcelas(2), (QStringList{"1:30:1.5:0", "2:60:0:0.5"}));

    // The two rows also spell their keys differently, camel case and snake case, and give
    // "parcelas" as text; both must find their stored condition. Neither counts, though the second
    // has its instalments replaced.
    EXPECT_EQ(condicoes({
                  // no instalments sent: the stored ones stay
                  QJsonObject{{"idCondicaoHadrel", 1},
                              {"codCondicao", "30"},
                              {"descricao", "30 dias"},
                              {"codFilial", 1},
                              {"detalhes", QJsonArray{}}},
                  // two sent: exactly those two, "dias" absent counts 0
                  QJsonObject{{"id_condicao", 2},
                              {"cod_condicao", "3060"},
                              {"descricao", "30/60"},
                              {"parcelas", "2"},
                              {"cod_filial", 1},
                              {"detalhes", QJsonArray{QJsonObject{{"parcela", 1}, {"dias", 45}},
                                                      QJsonObject{{"parcela", 2}}}}},
              }),
              0);
    EXPECT_EQ(parcelas(1), QStringList{"1:30:0:0"});
    // Nothing is merged from the old instalments: the 1.5 interest and the 0.5 discount are gone
    // because the new rows leave them out.
    EXPECT_EQ(parcelas(2), (QStringList{"1:45:0:0", "2:0:0:0"}));
}

TEST_F(SyncFormasCondicoesTabelasTest, InstalmentsAreRewrittenOnlyWhenTheyChange) {
    // Row ids tell a rewrite from an untouched row: instalments deleted and inserted again get new
    // ids even when their values are the same.
    const auto ids = [&] {
        QList<qint64> result;
        for (const DbRow &row : rows("SELECT id FROM condicoes_pagamento_detalhe ORDER BY id"))
            result.append(row["id"].toLongLong());
        return result;
    };
    condicoes(fakeerp::condicoesPagamento());
    const QList<qint64> antes = ids();
    ASSERT_EQ(antes.size(), 3);

    // The same instalments again, also in another order: the rows and their ids stay.
    QJsonArray invertidas = fakeerp::condicoesPagamento();
    QJsonObject tresSeis = invertidas[1].toObject();
    const QJsonArray detalhes = tresSeis["detalhes"].toArray();
    tresSeis["detalhes"] = QJsonArray{detalhes[1], detalhes[0]};
    // toObject() gave a copy, so the changed condition has to be put back into the array.
    invertidas[1] = tresSeis;
    for (const QJsonArray &lista : {fakeerp::condicoesPagamento(), invertidas}) {
        condicoes(lista);
        EXPECT_EQ(ids(), antes);
    }

    // One instalment changed: that condition's instalments are written again.
    tresSeis["detalhes"] = QJsonArray{detalhes[0], QJsonObject{{"parcela", 2}, {"dias", 90}}};
    invertidas[1] = tresSeis;
    condicoes(invertidas);
    EXPECT_EQ(parcelas(2), (QStringList{"1:30:1.5:0", "2:90:0:0"}));
    // Condition 1 was written first, so its one instalment has the lowest id.
    EXPECT_EQ(ids().first(), antes.first()) << "the other condition's instalment stays";
    EXPECT_NE(ids(), antes);
}

TEST_F(SyncFormasCondicoesTabelasTest, AConditionThatCannotBeWrittenWhollyKeepsWhatWasStored) {
    condicoes(fakeerp::condicoesPagamento());
    // The description changes along with the instalments, so a refused condition can be checked
    // for both.
    const auto changed = [](const QJsonValue &detalhes) {
        return QJsonObject{{"id_condicao", 2}, {"cod_condicao", "3060"}, {"descricao", "Mudou"},
                           {"parcelas", 3},    {"cod_filial", 1},        {"detalhes", detalhes}};
    };
    // The three faulty versions of condition 2 are refused one by one; the loop goes on and the
    // new condition 3, sent without code, branch or instalments, is the one counted.
    EXPECT_EQ(condicoes({
                  changed("nao e lista"),
                  changed(QJsonArray{QJsonObject{{"parcela", 1}}, 5}),
                  // the same instalment twice: refused by the database after the first was written
                  changed(QJsonArray{QJsonObject{{"parcela", 1}}, QJsonObject{{"parcela", 1}}}),
                  QJsonObject{{"idCondicaoHadrel", 3}, {"descricao", "Nova"}},
              }),
              1);
    // The duplicate fails after the old instalments were replaced in part, so they come back only
    // if the condition is written in one transaction.
    EXPECT_EQ(parcelas(2), (QStringList{"1:30:1.5:0", "2:60:0:0.5"}));
    // The condition's own row is undone with its instalments, not left with "Mudou".
    EXPECT_EQ(
        rows("SELECT descricao FROM condicoes_pagamento WHERE id_condicao = 2")[0]["descricao"].toString(),
        "30/60");
}

TEST_F(SyncFormasCondicoesTabelasTest, PriceTablesAreMatchedByCodeAndOnlyNewOnesCount) {
    db.insertTabelaPreco({.nome = "Antiga",
                          .codigo = "T1",
                          .percentual = 3,
                          .ordemExibicao = 5,
                          .dataCriacao = rig.clock.now()});
    // Of four rows two count: the one without a code is skipped, T1 is updated but not new, T2 and
    // T3 are inserted.
    EXPECT_EQ(
        tabelas({
            QJsonObject{{"descTabela", "Sem codigo"}},
            QJsonObject{{"codTabela", "T1"}, {"descTabela", "Varejo"}, {"percentual", 10}},
            QJsonObject{{"cod_tabela", "T2"}, {"descricao", "Atacado"}, {"percentual", "5,5"}, {"tipo", "-"}},
            QJsonObject{{"codTabela", "T3"}},
        }),
        2);
    // The download asks for active tables only, 200 to a page.
    EXPECT_EQ(rig.erp.appRequests("tabelas-preco").first().rawQuery, "page=1&limit=200&ativo=true");
    const TabelaPreco t1 = *db.getTabelaPrecoByCodigo("T1");
    EXPECT_EQ(t1.nome, "Varejo");
    EXPECT_EQ(t1.percentual, 10.0);
    // An update takes the name and percentage from the ERP but leaves the order as stored.
    EXPECT_EQ(t1.ordemExibicao, 5);
    // New tables go after the highest stored order: 5 gives 6 for T2, then 7 for T3.
    EXPECT_EQ(db.getTabelaPrecoByCodigo("T2")->ordemExibicao, 6);
    // The decimal comma of "5,5" is understood, and the type "-" does not turn the value negative.
    EXPECT_EQ(db.getTabelaPrecoByCodigo("T2")->percentual, 5.5);
    EXPECT_EQ(db.getTabelaPrecoByCodigo("T3")->ordemExibicao, 7);
    EXPECT_EQ(db.getAllTabelasPreco().size(), 3);
}

} // namespace
