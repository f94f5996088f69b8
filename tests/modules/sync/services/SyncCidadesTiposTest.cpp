/*
 * Runs the downloads of cities, address types and phone types one at a time, called directly and
 * not through a whole synchronisation run. Each test stores some rows, sets how long ago the last
 * download was, lets the fake ERP answer, and then checks the returned count, the requests made
 * and the rows kept. The count covers new rows only, so an update shows in the table and not in
 * the count. The clock stands still, which makes the waiting periods exact to the day.
 */
#include "modules/sync/services/SyncCidadesApi.h"
#include "modules/sync/services/SyncTiposEnderecoApi.h"
#include "modules/sync/services/SyncTiposTelefoneApi.h"

#include "database/DatabaseHelper.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpLocalidades.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// The expected `updatedSince` is worked out from this moment: 15 days before 2024-06-10 12:00 UTC
// is 2024-05-26 12:00 UTC. Changing it means changing that text too.
const QDateTime kAgora(QDate(2024, 6, 10), QTime(12, 0), Qt::UTC);

class SyncCidadesTiposTest : public testing::Test {
protected:
    SyncCidadesTiposTest() {
        rig.signIn();
        rig.clock.setNow(kAgora);
    }

    // `sql` is taken from `db`, so it must stay declared after it.
    DatabaseHelper &db = DatabaseHelper::instance();
    Database &sql = *db.database();
    ErpClientRig rig;

    // Returns the local row id, which is what `cidadeRow` looks up, and not the ERP's `id_cidade`.
    // City 2 gets the ibge "1100002".
    qint64 cidade(qint64 idCidade, const QString &nome, const QString &situacao = "A") {
        return sql.insertRow("cidades", {{"id_cidade", idCidade},
                                         {"desc_cidade", nome},
                                         {"ibge", QString::number(1100000 + idCidade)},
                                         {"situacao", situacao},
                                         {"data_criacao", "2024-01-01"}});
    }
    // Sets the fake's answer again on each call, then downloads. When the waiting period holds,
    // the answer goes unused and the count is 0.
    int cidades(const QJsonArray &rows) {
        fakeerp::serveCidades(rig.erp, rows);
        return SyncCidadesApi::sincronizarCidades(db, rig.api, rig.clock).count;
    }
    int tiposEndereco(const QJsonArray &rows) {
        fakeerp::serveTiposEndereco(rig.erp, rows);
        return SyncTiposEnderecoApi::sincronizarTiposEndereco(db, rig.api, rig.clock).count;
    }
    int tiposTelefone(const QJsonArray &rows) {
        fakeerp::serveTiposTelefone(rig.erp, rows);
        return SyncTiposTelefoneApi::sincronizarTiposTelefone(db, rig.api, rig.clock).count;
    }
    // The row must exist, since the result is dereferenced unchecked.
    DbRow cidadeRow(qint64 id) { return *sql.queryFirst("SELECT * FROM cidades WHERE id = ?", {id}); }
    // Makes the last download `daysAgo` days old. The old record goes first, and a clock of its
    // own stamps the new one, so `rig.clock` stays at `kAgora`.
    void gate(const QString &key, int daysAgo) {
        sql.execute("DELETE FROM sync_control WHERE tipo_sync = ?", {key});
        ManualClock then(kAgora.addDays(-daysAgo));
        db.registrarSincronizacao(key, then);
    }
};

// Day 15 itself already lets the download through. A blank name overrides the wait after one day,
// and the request then carries no `updatedSince`, so it asks for the whole list and not just
// recent changes.
TEST_F(SyncCidadesTiposTest, CitiesWaitFifteenDaysUnlessAStoredCityHasNoName) {
    const struct {
        const char *name;
        int daysAgo;
        bool blankName;
        std::optional<QString> query; // none: no request
    } cases[] = {
        {"10 days", 10, false, std::nullopt},
        {"15 days", 15, false, "page=1&limit=500&updatedSince=2024-05-26T12%3A00%3A00.000Z"},
        {"blank active name", 1, true, "page=1&limit=500"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sql.execute("DELETE FROM cidades");
        // Two spaces, not an empty text: a name made of blanks counts as missing.
        cidade(1, c.blankName ? "  " : "Porto Velho");
        gate(SyncControlKeys::cidades, c.daysAgo);
        // Drops the requests of the previous case, so the log holds this case's alone.
        rig.erp.http().clearLog();
        cidades({fakeerp::cidade(2)});
        const QList<LoggedRequest> asked = rig.erp.appRequests("cidades");
        if (!c.query) {
            EXPECT_TRUE(asked.isEmpty());
            continue;
        }
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.first().rawQuery, *c.query);
    }
}

// The three records spell their keys differently (`idCidade` or `id_cidade`, a number or the text
// "2", `sit` for the situation), and each is still read. Only city 3 is new, hence the count of 1.
TEST_F(SyncCidadesTiposTest, CitiesAreMatchedAmongEveryStoredCity) {
    const qint64 ativa = cidade(1, "Porto Velho");
    const qint64 inativa = cidade(2, "Ariquemes", "I");
    EXPECT_EQ(cidades({
                  QJsonObject{{"idCidade", 1}, {"idUf", 11}}, // no name: kept; no situacao: "A"
                  QJsonObject{{"id_cidade", "2"}, {"descCidade", "Ariquemes"}}, // the inactive one, updated
                  QJsonObject{{"idCidade", 3}, {"ibge", "1100003"}, {"sit", "I"}}, // new, no name
              }),
              1);
    EXPECT_EQ(cidadeRow(ativa)["desc_cidade"].toString(), "Porto Velho");
    EXPECT_EQ(cidadeRow(ativa)["id_uf"].toInt(), 11);
    EXPECT_EQ(cidadeRow(ativa)["situacao"].toString(), "A");
    // The record gave no situation, so the default "A" makes the inactive city active again.
    EXPECT_EQ(cidadeRow(inativa)["situacao"].toString(), "A");
    const DbRow nova = *sql.queryFirst("SELECT * FROM cidades WHERE id_cidade = 3");
    EXPECT_EQ(nova["desc_cidade"].toString(), "");
    EXPECT_EQ(nova["situacao"].toString(), "I");
    // Two stored and one new: the inactive city was found and not inserted a second time.
    EXPECT_EQ(sql.scalar("SELECT COUNT(*) FROM cidades").toInt(), 3);
    EXPECT_TRUE(db.getUltimaSincronizacao(SyncControlKeys::cidades));
}

TEST_F(SyncCidadesTiposTest, AddressTypesSkipTheGateOnlyOverTheTwoFallbacks) {
    const auto tipo = [&](qint64 id, const QString &descricao, const QString &situacao = "A") {
        return db.insertTipoEndereco({.idTipoEnd = id,
                                      .codFilial = 1,
                                      .codTipoEnd = id,
                                      .descEndereco = descricao,
                                      .situacao = situacao});
    };
    // Lower case and surrounding spaces do not stop these from counting as the two fallbacks, so
    // the download runs although the last one was only a day ago.
    tipo(1, "principal");
    tipo(2, " Entrega ");
    gate(SyncControlKeys::tiposEndereco, 1);
    EXPECT_EQ(tiposEndereco({QJsonObject{{"idTipo", 3}, {"codFilial", 1}, {"descricao", "Cobranca"}}}), 1);

    // Three types now: the 7-day gate holds.
    rig.erp.http().clearLog();
    EXPECT_EQ(tiposEndereco({fakeerp::tipoEndereco(9)}), 0);
    EXPECT_TRUE(rig.erp.appRequests("tipos-endereco").isEmpty());

    // Known (inactive ones too) are rewritten, not counted; id 0 or none skipped.
    const qint64 inativo = tipo(5, "Antigo", "I");
    // Exactly seven days is enough to ask again.
    gate(SyncControlKeys::tiposEndereco, 7);
    // The id and description come under other keys here than in the first download, which used
    // `idTipo` and `descricao`.
    EXPECT_EQ(
        tiposEndereco({
            QJsonObject{{"idTipoEnderecoHadrel", 5}, {"codFilial", 1}, {"descTipoEndereco", "Novo nome"}},
            QJsonObject{{"idTipoEnderecoHadrel", 0}, {"codFilial", 1}, {"descricao", "Zero"}},
            QJsonObject{{"codFilial", 1}, {"descricao", "Sem id"}},
        }),
        0);
    const DbRow row = *sql.queryFirst("SELECT * FROM tipos_endereco WHERE id = ?", {inativo});
    EXPECT_EQ(row["desc_endereco"].toString(), "Novo nome");
    EXPECT_EQ(row["situacao"].toString(), "A");
    // Types 1, 2, 3 and 5. Type 9 was never asked for, and the records with id 0 or no id added
    // nothing.
    EXPECT_EQ(sql.scalar("SELECT COUNT(*) FROM tipos_endereco").toInt(), 4);
}

TEST_F(SyncCidadesTiposTest, PhoneTypesReadOnlyTotalPagesAndCountOnlyNewOnes) {
    db.insertTipoTelefone(
        {.idTipoTelefone = 1, .codFilial = 1, .codTipTel = 1, .nomTipTel = "Fixo", .situacao = "I"});
    // One day short of the seven, so nothing is requested.
    gate(SyncControlKeys::tiposTelefone, 6);
    EXPECT_EQ(tiposTelefone({fakeerp::tipoTelefone(1)}), 0);
    EXPECT_TRUE(rig.erp.appRequests("tipos-telefone").isEmpty());

    gate(SyncControlKeys::tiposTelefone, 7);
    // The page count comes as `total_pages`, a key the download does not take as one. It therefore
    // stops after page 1, although the answer speaks of two.
    rig.erp.appRoute("GET", "tipos-telefone").handle([](const LoggedRequest &) {
        return FakeErpServer::okReply(
            QJsonObject{{"tiposTelefone", QJsonArray{fakeerp::tipoTelefone(1), fakeerp::tipoTelefone(2)}},
                        {"pagination", QJsonObject{{"page", 1}, {"total_pages", 2}}}});
    });
    // Called directly because the `tiposTelefone` helper would set the fake's answer anew. Type 1
    // is known, though inactive, so only type 2 counts.
    EXPECT_EQ(SyncTiposTelefoneApi::sincronizarTiposTelefone(db, rig.api, rig.clock).count, 1);
    EXPECT_EQ(rig.erp.appRequests("tipos-telefone").size(), 1);
    const DbRow fixo = *sql.queryFirst("SELECT * FROM tipos_telefone WHERE id_tipo_telefone = 1");
    // The known type takes the server's name and abbreviation and becomes active again.
    EXPECT_EQ(fixo["nom_tip_tel"].toString(), "Telefone 1");
    EXPECT_EQ(fixo["sgl_tip_tel"].toString(), "T1");
    EXPECT_EQ(fixo["situacao"].toString(), "A");
}

} // namespace
