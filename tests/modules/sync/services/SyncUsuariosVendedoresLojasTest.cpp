/*
 * Runs the user, seller and store syncs against a fake ERP and checks the rows they leave in the
 * database. Each helper serves a list, runs one sync over it and returns the count that sync
 * reports, so a second call in a test stands for a later sync over the rows already stored. The
 * checks on whole tables rely on those tables being empty when a test starts. What the count means
 * differs: users new or changed, sellers matched or new, stores only when new.
 */
#include "modules/sync/services/SyncLojasApi.h"
#include "modules/sync/services/SyncUsuariosApi.h"
#include "modules/sync/services/SyncVendedoresApi.h"

#include "database/DatabaseHelper.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpReferenceData.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

class SyncUsuariosVendedoresLojasTest : public testing::Test {
protected:
    // Every sync goes through rig.api, so the session is opened before any test body runs.
    SyncUsuariosVendedoresLojasTest() { rig.signIn(); }

    DatabaseHelper &db = DatabaseHelper::instance();
    ErpClientRig rig;

    // The rows are served before the sync starts, because the sync fetches them while it runs.
    int usuarios(const QJsonArray &rows) {
        fakeerp::serveUsuarios(rig.erp, rows);
        return SyncUsuariosApi::sincronizarUsuarios(db, rig.api, rig.clock).count;
    }
    int vendedores(const QJsonArray &rows) {
        fakeerp::serveVendedores(rig.erp, rows);
        return SyncVendedoresApi::sincronizarVendedores(db, rig.api, rig.clock).count;
    }
    int lojas(const QJsonArray &rows) {
        fakeerp::serveLojas(rig.erp, rows);
        return SyncLojasApi::sincronizarLojas(db, rig.api, rig.clock).count;
    }
    qint64 insertVendedor(qint64 idPessoa, const QString &nome) {
        return db.insertVendedor({.idPessoa = idPessoa, .nome = nome, .dataCriacao = rig.clock.now()});
    }
    // Without a code the store can't be found by tenant and code, which leaves its name as the
    // only way to match it.
    qint64 insertLoja(const QString &nome, const std::optional<QString> &codigo = std::nullopt) {
        return db.insertLoja({.nome = nome,
                              .codigo = codigo,
                              .tenantCnpj = ErpClientRig::cnpjDigits(),
                              .dataCriacao = rig.clock.now()});
    }
    // The table name is joined into the SQL as it stands, so pass only fixed names.
    int count(const QString &table) { return db.database()->scalar("SELECT COUNT(*) FROM " + table).toInt(); }
};

TEST_F(SyncUsuariosVendedoresLojasTest, UsersTakeAPersonsNameAndAreMatchedByLogin) {
    insertVendedor(10, "  Ana Souza ");
    EXPECT_EQ(usuarios({
                  QJsonObject{{"nome", "ANA"}, {"login", "ana"}, {"idPessoa", 10}},
                  QJsonObject{{"nome", "bruno@empresa.com"}, {"login", "bruno"}, {"idPessoa", 99}},
                  QJsonObject{{"nome", "Sem Login"}},
              }),
              3);
    // A copy of the row after the first sync; its hash and id are compared with the row after
    // later syncs.
    const Usuario ana = *db.getUsuarioByLogin("ana");
    // The name comes from the seller with person id 10, without the outer spaces, and replaces the
    // ANA that was sent.
    EXPECT_EQ(ana.nome, "Ana Souza");
    EXPECT_TRUE(ana.ativo);
    // The rows carry no password, yet a hash of 64 lowercase hex digits is stored.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(ana.senhaHash).hasMatch())
        << ana.senhaHash.toStdString();
    // No seller has person id 99, so the name sent with the user stays.
    EXPECT_EQ(db.getUsuarioByLogin("bruno")->nome, "bruno@empresa.com");
    EXPECT_EQ(db.getUsuarioByLogin("")->nome, "Sem Login");

    // Sent again unchanged: nothing written.
    rig.erp.http().clearLog();
    // The stored name is Ana Souza and the sent one ANA, so a count of 0 needs the seller's name
    // to be looked up before the rows are compared.
    EXPECT_EQ(usuarios({QJsonObject{{"nome", "ANA"}, {"login", "ana"}, {"idPessoa", 10}}}), 0);
    // With the log cleared above, the first request is the one this sync made.
    EXPECT_EQ(rig.erp.appRequests("users").first().rawQuery, "page=1&limit=100&ativo=true");

    // Only the active flag changed: updated and counted, the password hash kept.
    EXPECT_EQ(usuarios({QJsonObject{{"nome", "ANA"}, {"login", "ana"}, {"idPessoa", 10}, {"sit", "I"}}}), 1);
    EXPECT_FALSE(db.getUsuarioByLogin("ana")->ativo);
    EXPECT_EQ(db.getUsuarioByLogin("ana")->senhaHash, ana.senhaHash);

    // The server lists the deactivated login again: that row is active again, no new row.
    EXPECT_EQ(usuarios({QJsonObject{{"nome", "ANA"}, {"login", "ana"}, {"idPessoa", 10}, {"ativo", "S"}}}),
              1);
    EXPECT_TRUE(db.getUsuarioByLogin("ana")->ativo);
    EXPECT_EQ(db.getUsuarioByLogin("ana")->id, ana.id);
    // The later lists held only ana; the two users missing from them keep their rows.
    EXPECT_EQ(count("usuarios"), 3);
}

TEST_F(SyncUsuariosVendedoresLojasTest, UsersComeUnderEitherListKeyAndBadObjectsAreSkipped) {
    // The third argument names the list's key in the reply, which the usuarios helper can't set,
    // so the sync is called directly.
    fakeerp::serveUsuarios(rig.erp, fakeerp::usuarios(), "users");
    EXPECT_EQ(SyncUsuariosApi::sincronizarUsuarios(db, rig.api, rig.clock).count, 3);
    EXPECT_EQ(db.getUsuarioByLogin("carla@empresa.com")->idUsuarioHadrel, 102);
    EXPECT_EQ(db.getUsuarioByLogin("bruno")->idPessoa, 11);

    // The bare 7 is no object: it is passed over and dora after it is still stored.
    EXPECT_EQ(usuarios({7, QJsonObject{{"login", "dora"}, {"nome", "Dora"}}}), 1);
}

TEST_F(SyncUsuariosVendedoresLojasTest, SellersAreMatchedByTheirPersonId) {
    const qint64 bruno = insertVendedor(11, "Bruno");
    EXPECT_EQ(
        vendedores({
            // The first key present decides, even with null: no person id, so skipped.
            QJsonObject{{"idPessoaHadrel", QJsonValue::Null}, {"id_pessoa_hadrel", 7}, {"nome", "Sete"}},
            QJsonObject{{"idPessoaHadrel", 11}, {"codPessoa", "V11"}},
            QJsonObject{{"id_pessoa_hadrel", "12"}, {"name", "Carla"}, {"cod_pessoa", 12}},
        }),
        2);
    // Person 11 updated the row already there and person 12 added one: two counted, two rows in
    // the table.
    EXPECT_EQ(count("vendedores"), 2);
    const Vendedor atualizado = *db.getVendedor(bruno);
    EXPECT_EQ(atualizado.nome, ""); // missing name
    EXPECT_EQ(atualizado.codigo, "V11");
    // The id sent as the text "12" is found as the number 12, and the code sent as a number is
    // stored as text.
    EXPECT_EQ(db.getVendedorByPessoa(12)->codigo, "12");

    // Every match counts, changed or not; the nameless seller is still found by its person id.
    EXPECT_EQ(vendedores({QJsonObject{{"idPessoaHadrel", 11}},
                          QJsonObject{{"idPessoaHadrel", 12}, {"nome", "Carla"}}}),
              2);
    EXPECT_EQ(count("vendedores"), 2);
}

TEST_F(SyncUsuariosVendedoresLojasTest, AnEmptySellerListEndsWithoutReadingThePagination) {
    // The handler ignores the page asked for, so each request would get the same empty list with a
    // promise of three pages.
    rig.erp.appRoute("GET", "vendedores").handle([](const LoggedRequest &) {
        return FakeErpServer::okReply(QJsonObject{
            {"vendedores", QJsonArray{}}, {"pagination", QJsonObject{{"page", 1}, {"totalPages", 3}}}});
    });
    EXPECT_EQ(SyncVendedoresApi::sincronizarVendedores(db, rig.api, rig.clock).count, 0);
    // Following totalPages would have asked for pages 2 and 3 as well.
    EXPECT_EQ(rig.erp.appRequests("vendedores").size(), 1);
}

TEST_F(SyncUsuariosVendedoresLojasTest, StoresAreFoundByCnpjCodeOrAnUnambiguousName) {
    // This name and the next differ only in case and spacing, so LOJA CENTRO fits both and neither
    // may be chosen.
    const qint64 centro = insertLoja("Loja  Centro");
    insertLoja("loja centro ");
    const qint64 sul = insertLoja("Loja Sul");
    // Only the first and last rows are new. The row without a code and the one whose CNPJ is a
    // number add nothing, and the last takes its CNPJ from cnpj_filial because cnpj is empty.
    EXPECT_EQ(lojas({
                  QJsonObject{{"nomeFantasia", "LOJA CENTRO"}, {"codFilial", 5}}, // two names alike: new row
                  QJsonObject{{"nome_fantasia", "loja   sul"}, {"codFilial", 3}}, // one: matched by name
                  QJsonObject{{"nomeFantasia", "Sem codigo"}},
                  QJsonObject{{"nomeFantasia", "Errada"}, {"codFilial", 8}, {"cnpj_filial", 123}},
                  QJsonObject{{"razaoSocial", "Filial Oeste"},
                              {"codFilial", 9},
                              {"cnpj", ""},
                              {"cnpj_filial", "12.345.678/0009-00"}},
              }),
              2);
    EXPECT_EQ(count("lojas"), 5);
    const Loja matched = *db.getLoja(sul);
    // Case and spacing are ignored only for matching; the name is stored as sent, inner spaces
    // included.
    EXPECT_EQ(matched.nome, "loja   sul");
    EXPECT_EQ(matched.codigo, "3");
    EXPECT_EQ(matched.tenantCnpj, ErpClientRig::cnpjDigits());
    EXPECT_EQ(db.getLoja(centro)->codigo, std::nullopt);

    // Updates are not counted; the tenant and code find the store now, the CNPJ the other one.
    EXPECT_EQ(lojas({QJsonObject{{"nomeFantasia", "Outro nome"}, {"codFilial", 3}},
                     QJsonObject{{"nomeFantasia", "Oeste"}, {"codFilial", 10}, {"cnpj", "12345678000900"}}}),
              0);
    // The new name resembles no stored one, so the code 3 saved by the first sync is what found
    // this row.
    EXPECT_EQ(db.getLoja(sul)->nome, "Outro nome");
    EXPECT_EQ(count("lojas"), 5);
}

} // namespace
