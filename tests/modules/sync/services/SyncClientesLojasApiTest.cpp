// The client-store link exchange against the fake ERP: what is sent and when a link stops being
// pending, and how the download pages, reads its rows and keeps its cursor.

#include "modules/sync/services/SyncClientesLojasApi.h"

#include "database/DatabaseHelper.h"
#include "database/modules/DatabaseClientes.h"
#include "platform/StopFlag.h"
#include "shared/errors/RateLimitException.h"
#include "support/LogFileCapture.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpClientesLojas.h"
#include "support/sync/ConcurrentSave.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

using Api = SyncClientesLojasApi;
using fakeerp::vinculo;

// Midday UTC, the moment the fixture's clock stands at. A link sent without an edit time of its
// own carries this instant, so the upload test expects "2024-03-06T12:00:00.000Z" for it.
const QDateTime kAgora(QDate(2024, 3, 6), QTime(12, 0), Qt::UTC);
const QString kEditado = QStringLiteral("2024-03-01T10:00:00.000Z");

// Fixture shared by the database-backed tests. Both directions go through the one call to
// sincronizar(): rows are put straight into SQL, the fake ERP is scripted or filled, and the
// outcome is read back from the tables, the request log and the preferences. Calls within one test
// share the same preferences, so a cursor saved by one run is where the next one starts.
class SyncClientesLojasApiTest : public testing::Test {
protected:
    SyncClientesLojasApiTest() {
        // The clock gets the same instant in local form, so a "Z" time in a request shows a real
        // conversion to UTC, whatever zone the machine runs in.
        rig.clock.setNow(kAgora.toLocalTime());
        rig.signIn();
    }

    Database &sql() { return *db.database(); }
    // Takes a QVariant so that tests can store codes that are not plain numbers, such as " 012 "
    // or "0x0E". The store is created under the CNPJ of the rig. Returns the local row id, which
    // is not the branch code.
    qint64 loja(const QVariant &codigo) {
        return sql().insertRow("lojas", {{"nome", "Loja " + codigo.toString()},
                                         {"codigo", codigo},
                                         {"tenant_cnpj", ErpClientRig::cnpjDigits()},
                                         {"data_criacao", "2024-01-01"}});
    }
    // The two ids are what the ERP can know a client by: id_pessoa goes out as idPessoaHadrel and
    // id_remoto as idClienteRemoto. A null QVariant leaves that id out, and with both null the
    // client's links cannot be sent.
    qint64 cliente(const QVariant &idPessoa, const QVariant &idRemoto) {
        return sql().insertRow("clientes", {{"razao_social", "Cliente"},
                                            {"id_pessoa", idPessoa},
                                            {"id_remoto", idRemoto},
                                            {"data_criacao", "2024-01-01"}});
    }
    // Writes the row directly instead of through the app's own save, so a test chooses the edit
    // time itself, including none at all.
    void pendente(qint64 idCliente, qint64 idLoja, int ativo, const QVariant &editedAt) {
        sql().insertRow("clientes_lojas", {{"id_cliente", idCliente},
                                           {"id_loja", idLoja},
                                           {"data_vinculacao", "2024-01-01"},
                                           {"ativo", ativo},
                                           {"pendente_sync", 1},
                                           {"edited_at", editedAt}});
    }
    bool estaPendente(qint64 idCliente, qint64 idLoja) {
        return sql()
                   .scalar("SELECT pendente_sync FROM clientes_lojas WHERE id_cliente = ? AND id_loja = ?",
                           {idCliente, idLoja})
                   .toInt() == 1;
    }
    // Runs the upload and then the download, so a test about one direction still makes the
    // requests of the other unless the upload throws.
    Api::Resultado sincronizar() { return Api::sincronizar(db, rig.api, rig.preferences, rig.clock); }
    // The index counts upload requests since the log was last cleared, not since the test began.
    // At least i + 1 of them must have been logged.
    QJsonArray itensEnviados(int i = 0) {
        return rig.erp.appRequests("clientes-lojas/sync")[i].jsonBody().value("items").toArray();
    }
    // Only the GET side: uploads go to "clientes-lojas/sync" and are not matched here, which the
    // rate limit test relies on when it expects an empty list.
    QList<LoggedRequest> downloads() { return rig.erp.appRequests("clientes-lojas"); }

    DatabaseHelper &db = DatabaseHelper::instance();
    ErpClientRig rig;
    // Declared after rig because it is built on rig.erp; members are initialised in order of
    // declaration and destroyed in reverse.
    fakeerp::FakeErpClientesLojas servidor{rig.erp};
};

// ---- Upload ----

TEST_F(SyncClientesLojasApiTest, SendsOnlyLinksItCanName) {
    const qint64 sete = loja("7"), oito = loja("8");
    // One client for each way of being named: a by ERP id only, b by remote id only, c by both,
    // and semIds by neither.
    const qint64 a = cliente(501, QVariant()), b = cliente(QVariant(), 9002), c = cliente(503, 9003);
    const qint64 semIds = cliente(QVariant(), QVariant());
    pendente(a, sete, 1, kEditado);
    pendente(b, sete, 0, QVariant());
    pendente(c, oito, 1, kEditado);
    pendente(semIds, sete, 1, kEditado);
    // Blanks around the digits and leading zeros are the store's code still; a sign, hex, a
    // fraction or a letter name no branch.
    pendente(a, loja(" 012 "), 1, kEditado);
    for (const char *codigo : {"+13", "0x0E", "1.0", "abc"})
        pendente(a, loja(codigo), 1, kEditado);

    // The four are a with branch 7, b with 7, c with 8, and a with 12, the last from the code "
    // 012 ".
    EXPECT_EQ(sincronizar().enviados, 4);
    const QJsonArray esperado{
        QJsonObject{{"codFilial", 7}, {"ativo", true}, {"editedAt", kEditado}, {"idPessoaHadrel", 501}},
        QJsonObject{{"codFilial", 7},
                    {"ativo", false},
                    {"editedAt", "2024-03-06T12:00:00.000Z"},
                    {"idClienteRemoto", 9002}},
        QJsonObject{{"codFilial", 8},
                    {"ativo", true},
                    {"editedAt", kEditado},
                    {"idPessoaHadrel", 503},
                    {"idClienteRemoto", 9003}},
        QJsonObject{{"codFilial", 12}, {"ativo", true}, {"editedAt", kEditado}, {"idPessoaHadrel", 501}},
    };
    // Turns each item into compact JSON and sorts the texts, so the comparison ignores the order
    // in which links were sent. QJsonObject keeps its keys sorted, so equal objects give equal
    // texts.
    const auto textos = [](const QJsonArray &itens) {
        QStringList lista;
        for (const QJsonValue &item : itens)
            lista.append(QString::fromUtf8(QJsonDocument(item.toObject()).toJson(QJsonDocument::Compact)));
        lista.sort();
        return lista;
    };
    EXPECT_EQ(textos(itensEnviados()), textos(esperado));
    // Checked on the raw body because parsing loses key order. A QJsonObject would write "ativo"
    // first, so codFilial in front pins the order the request is really written in.
    EXPECT_TRUE(rig.erp.appRequests("clientes-lojas/sync")[0].body.startsWith(R"({"items":[{"codFilial":)"));
    EXPECT_FALSE(estaPendente(a, sete));
    EXPECT_FALSE(estaPendente(b, sete));
    EXPECT_FALSE(estaPendente(c, oito));
    EXPECT_TRUE(estaPendente(semIds, sete));
    // The link of semIds plus the four whose store codes name no branch.
    EXPECT_EQ(sql().scalar("SELECT COUNT(*) FROM clientes_lojas WHERE pendente_sync = 1").toInt(), 5);

    // Once the client has an ERP id it goes on the next run.
    sql().execute("UPDATE clientes SET id_pessoa = 504 WHERE id = ?", {semIds});
    // Just the link of semIds: the four with unusable store codes are still pending and still not
    // sent.
    EXPECT_EQ(sincronizar().enviados, 1);
    EXPECT_FALSE(estaPendente(semIds, sete));
}

// Three runs over the same links, each leaving the state the next one starts from: a partial
// confirmation, then a refused request, then an edit made while the request is in flight.
TEST_F(SyncClientesLojasApiTest, ConfirmationsClearOnlyTheRowsSentAsTheyWere) {
    const qint64 sete = loja("7"), oito = loja("8");
    const qint64 a = cliente(501, QVariant()), b = cliente(502, QVariant());
    pendente(a, sete, 1, kEditado);
    pendente(b, oito, 1, kEditado);
    pendente(a, oito, 1, kEditado);

    // Three confirmations, one for a branch no store has: all counted, two cleared.
    servidor.postRoute().then(FakeErpServer::okReply(QJsonObject{
        {"details",
         QJsonObject{{"applied", QJsonArray{QJsonObject{{"idPessoaHadrel", 501}, {"codFilial", 7.9}},
                                            QJsonObject{{"idPessoaHadrel", 502}, {"codFilial", 8}},
                                            QJsonObject{{"idPessoaHadrel", 501}, {"codFilial", 99}}}}}}}));
    EXPECT_EQ(sincronizar().enviados, 3);
    // The confirmation said 7.9, and the fraction is dropped. Rounding to 8 would have cleared the
    // link between a and store 8 instead, which was sent too and must stay pending.
    EXPECT_FALSE(estaPendente(a, sete));
    EXPECT_FALSE(estaPendente(b, oito));
    EXPECT_TRUE(estaPendente(a, oito));

    // success:false: nothing counted, the download still runs.
    servidor.postRoute().then(ScriptedReply::json(200, QJsonObject{{"success", false}}));
    // The first run downloaded as well; without clearing, the count below would include its
    // request.
    rig.erp.http().clearLog();
    EXPECT_EQ(sincronizar().enviados, 0);
    EXPECT_TRUE(estaPendente(a, oito));
    EXPECT_EQ(downloads().size(), 1);

    // A link toggled while the request is under way stays pending and goes next run.
    servidor.setPostHook(
        [&](const LoggedRequest &) { DatabaseClientes::deleteClienteLoja(sql(), a, oito, rig.clock); });
    rig.clock.advanceSecs(5);
    // The link counts as sent because the server accepted it, yet its row stays pending: what was
    // confirmed is the active state, and the row has since become inactive.
    EXPECT_EQ(sincronizar().enviados, 1);
    EXPECT_TRUE(estaPendente(a, oito));
    // Without removing the hook, the next upload would toggle the link again while in flight.
    servidor.setPostHook({});
    EXPECT_EQ(sincronizar().enviados, 1);
    EXPECT_FALSE(estaPendente(a, oito));
    ASSERT_EQ(servidor.links().size(), 1);
    // The toggle made during the previous request has now reached the server, as an inactive link.
    EXPECT_EQ(servidor.links()[0].toObject().value("ativo"), QJsonValue(false));
}

// Each link sent is counted once from the answer: applied, else refused, else left unanswered
// (the upload incomplete). An entry naming no link of the request is logged and counts nothing.
TEST_F(SyncClientesLojasApiTest, EachLinkSentCountsOnceWhateverTheAnswerLists) {
    const qint64 sete = loja("7");
    const qint64 a = cliente(501, QVariant());
    // Builds an answer entry for branch 7, the only store here. Without a reason the key is left
    // out altogether, so a refusal with no "motivo" is covered too.
    const auto entrada = [](qint64 idPessoa, const char *motivo = nullptr) {
        QJsonObject item{{"idPessoaHadrel", idPessoa}, {"codFilial", 7}};
        if (motivo)
            item.insert("motivo", motivo);
        return item;
    };
    struct Case {
        const char *name;
        QJsonArray applied;
        QJsonArray rejected;
        int recusados;
        // False when a link that was sent is neither applied nor refused. A refusal is an answer,
        // so it leaves the upload complete even though the link stays pending.
        bool completo;
        bool pendente;
    };
    // Person 501 is the link sent and 999 is never sent. In the second case three refusals give
    // one refused link: the duplicate of 501 is not counted again, and 999 counts nothing.
    const Case cases[] = {
        {"only a link not sent is rejected", {}, {entrada(999, "Filial bloqueada")}, 0, false, true},
        {"the link rejected twice, and one not sent",
         {},
         {entrada(501, "Filial bloqueada"), entrada(501, "Filial bloqueada"), entrada(999)},
         1,
         true,
         true},
        {"applied, and a link not sent rejected", {entrada(501)}, {entrada(999)}, 0, true, false},
        {"applied and rejected: applied", {entrada(501)}, {entrada(501, "Filial bloqueada")}, 0, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the single pending link; the previous case may have left it
        // confirmed or still pending.
        sql().execute("DELETE FROM clientes_lojas");
        pendente(a, sete, 1, kEditado);
        servidor.postRoute().then(FakeErpServer::okReply(
            QJsonObject{{"details", QJsonObject{{"applied", c.applied}, {"rejected", c.rejected}}}}));
        LogFileCapture log;
        const Api::Resultado r = sincronizar();
        const QStringList linhas = log.finish();
        EXPECT_EQ(r.enviados, c.applied.size());
        EXPECT_EQ(r.recusados, c.recusados);
        EXPECT_EQ(r.envioCompleto, c.completo);
        EXPECT_EQ(estaPendente(a, sete), c.pendente);
        // One line for each refused link, not for each entry: 501 refused twice is logged once,
        // and a link both applied and refused is not logged as refused.
        EXPECT_EQ(linhas.filter("recusado pelo servidor").size(), c.recusados)
            << linhas.join('\n').toStdString();
        int naoEnviados = 0;
        // Counts the entries for 999, each of which must leave its own log line even though it
        // changes no total.
        for (const QJsonValue &item : c.rejected)
            naoEnviados += item.toObject().value("idPessoaHadrel") == 999;
        EXPECT_EQ(linhas.filter("recusa sem vínculo enviado (filial 7)").size(), naoEnviados)
            << linhas.join('\n').toStdString();
    }
}

// A rate limit leaves sincronizar() as an exception, unlike a success:false answer, after which
// the download still runs. Three 429 answers are queued so that a repeated attempt meets the limit
// again.
TEST_F(SyncClientesLojasApiTest, RateLimitOnTheUploadSkipsTheDownload) {
    pendente(cliente(501, QVariant()), loja("7"), 1, kEditado);
    servidor.postRoute().thenEach(
        {ScriptedReply::json(429, "{}"), ScriptedReply::json(429, "{}"), ScriptedReply::json(429, "{}")});
    EXPECT_THROW(sincronizar(), RateLimitException);
    EXPECT_TRUE(downloads().isEmpty());
}

// ---- Download ----

TEST(SyncClientesLojasBool, ReadsTheServersWays) {
    // Numbers are false only at zero, and text is trimmed and compared without case. Anything that
    // cannot be read gives nullopt rather than false, so the caller can tell "inactive" from "not
    // stated".
    const struct {
        QJsonValue ativo;
        std::optional<bool> esperado;
    } cases[] = {{true, true},
                 {false, false},
                 {0, false},
                 {2.5, true},
                 {"N", false},
                 {" n ", false},
                 {"S", true},
                 {" TRUE ", true},
                 {"0", false},
                 {"x", std::nullopt},
                 {QJsonValue(), std::nullopt},
                 {QJsonArray{}, std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(Api::_boolValue(QJsonObject{{"ativo", c.ativo}}), c.esperado)
            << QJsonDocument(QJsonObject{{"ativo", c.ativo}}).toJson().toStdString();
    EXPECT_EQ(Api::_boolValue(QJsonObject{}), std::nullopt);
}

// Rows for people 500001 onwards, one second apart, so each has its own time and a cursor points
// at exactly one row. Row 500 falls at 500 / 60 = 8 minutes and 500 % 60 = 20 seconds, hence the
// cursor 10:08:20 expected by the tests below. The hour is fixed, so times would repeat from 3600
// rows on.
QJsonArray linhas(int n) {
    QJsonArray rows;
    for (int i = 1; i <= n; ++i)
        rows.append(vinculo(500000 + i, 7, QJsonValue(QJsonValue::Undefined),
                            QStringLiteral("2024-03-05T10:%1:%2.000Z")
                                .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                .arg(i % 60, 2, 10, QLatin1Char('0'))));
    return rows;
}

// With a page size of 500, 999 rows make a full page and one of 499, which is short and ends the
// run. With pagination, 1200 rows make pages of 500, 500 and 200, and no since is sent. The fixed
// cursor serves the same 500 rows twice, so 1000 are received from 600 before the repeat is
// noticed.
TEST_F(SyncClientesLojasApiTest, DownloadPagesByCursorOrPagination) {
    const struct {
        const char *name;
        int rows;
        fakeerp::FakeErpClientesLojas::Options options;
        QStringList requests; // page / since of each request
        int recebidos;
    } cases[] = {
        {"cursor: a full page asks page 1 again from the new cursor",
         999,
         {.pagination = false},
         {"1/", "1/2024-03-05T10:08:20.000Z"},
         999},
        {"cursor: 499 rows end it", 499, {.listKey = "clientesLojas", .pagination = false}, {"1/"}, 499},
        {"pagination: page 2 of 3 asks page 3", 1200, {}, {"1/", "2/", "3/"}, 1200},
        {"a cursor that repeats on a full page ends it",
         600,
         {.pagination = false, .repeatCursor = true},
         {"1/", "1/cursor-fixo"},
         1000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rig.erp.http().clearLog();
        // A cursor saved by the previous case would otherwise go out as since in the first
        // request.
        rig.preferences.remove(Api::kSinceKey);
        servidor.setRows(linhas(c.rows), c.options);
        EXPECT_EQ(sincronizar().recebidos, c.recebidos);
        QStringList feitos;
        for (const LoggedRequest &r : downloads()) {
            EXPECT_EQ(r.queryValue("limit"), "500");
            feitos.append(r.queryValue("page").value_or("") + "/" + r.queryValue("since").value_or(""));
        }
        EXPECT_EQ(feitos, c.requests);
    }
}

TEST_F(SyncClientesLojasApiTest, DownloadAppliesRowsByTheirOwnRules) {
    const qint64 sete = loja("7");
    const qint64 a = cliente(501, QVariant()), b = cliente(502, QVariant()), c = cliente(503, QVariant()),
                 d = cliente(504, 9004), e = cliente(505, QVariant());
    // Edited at the very instant the server's row for this client carries, to set up the tie
    // checked at the end.
    pendente(e, sete, 1, "2024-03-05T10:00:00.000Z");
    // Not confirmed by the upload, so still pending when the server's row arrives.
    servidor.postRoute().then(ScriptedReply::json(200, QJsonObject{{"success", false}}));
    // The same row in snake case, with the person id null, so the client must be found by the
    // remote id, which comes as text.
    QJsonObject snake{{"id_pessoa_hadrel", QJsonValue::Null},
                      {"id_cliente_remoto", "9004"},
                      {"cod_filial", 7.0},
                      {"updated_at", "2024-03-05T10:00:00Z"},
                      {"ativo", " n "}};
    servidor.setRows(QJsonArray{vinculo(501, 7, "N", "2024-03-05T10:00:00Z"),
                                vinculo(502, 7, "x", "2024-03-05T10:00:00Z"),
                                vinculo(503, 7, QJsonValue(QJsonValue::Undefined), "2024-03-05T10:00:00Z"),
                                vinculo(503, 7, false, ""), snake,
                                vinculo(505, 7, false, "2024-03-05T10:00:00.000Z"), QJsonValue("lixo")},
                     {});
    // Seven entries were served. The second row for 503, which has no date, and the text "lixo"
    // are not counted; the row that loses the tie to the pending change still is.
    EXPECT_EQ(sincronizar().recebidos, 5);
    const auto ativo = [&](qint64 id) {
        return sql().scalar("SELECT ativo FROM clientes_lojas WHERE id_cliente = ?", {id}).toInt();
    };
    EXPECT_EQ(ativo(a), 0);
    // An "ativo" that cannot be read, here "x", leaves the link active.
    EXPECT_EQ(ativo(b), 1);
    // A missing "ativo" also means active, and the undated row with false that followed did not
    // override it.
    EXPECT_EQ(ativo(c), 1);
    EXPECT_EQ(ativo(d), 0);
    EXPECT_EQ(ativo(e), 1); // the tie keeps the pending local change
    EXPECT_TRUE(estaPendente(e, sete));
}

TEST_F(SyncClientesLojasApiTest, APageIsWrittenWholeOrNotAtAll) {
    loja("7");
    // One transaction for the 600 inserts, instead of a commit for each.
    sql().transaction([&] {
        for (int i = 1; i <= 600; ++i)
            cliente(500000 + i, QVariant());
    });
    // The 550th link cannot be written: nothing of the second page stays, nor does its cursor.
    sql().execute("CREATE TEMP TRIGGER recusa BEFORE INSERT ON clientes_lojas "
                  "WHEN NEW.id_cliente = (SELECT id FROM clientes WHERE id_pessoa = 500550) "
                  "BEGIN SELECT RAISE(ABORT, 'recusado'); END");
    servidor.setRows(linhas(600), {.pagination = false});
    // Row 550 is the 50th of the second page. Its failure also discards the 49 before it, so only
    // the first page counts.
    EXPECT_EQ(sincronizar().recebidos, 500);
    EXPECT_EQ(sql().scalar("SELECT COUNT(*) FROM clientes_lojas").toInt(), 500);
    EXPECT_EQ(rig.preferences.getString(Api::kSinceKey), "2024-03-05T10:08:20.000Z");
    sql().execute("DROP TRIGGER temp.recusa");
    // The whole second page comes again, because the cursor stayed at row 500.
    EXPECT_EQ(sincronizar().recebidos, 100);
    EXPECT_EQ(sql().scalar("SELECT COUNT(*) FROM clientes_lojas").toInt(), 600);
}

TEST_F(SyncClientesLojasApiTest, AFailingPageKeepsThePreviousCursor) {
    servidor.setRows(linhas(1200), {.pagination = false});
    servidor.failGet(2, FakeErpServer::failureReply(500, "INTERNAL", "Falha"));
    EXPECT_EQ(sincronizar().recebidos, 500);
    EXPECT_EQ(rig.preferences.getString(Api::kSinceKey), "2024-03-05T10:08:20.000Z");
    rig.erp.http().clearLog();
    // The remaining rows, 500 and then 200, with none of the first page repeated.
    EXPECT_EQ(sincronizar().recebidos, 700);
    EXPECT_EQ(downloads()[0].queryValue("since"), "2024-03-05T10:08:20.000Z");
}

// A client saved or deleted on the device between two pages of links is seen by the next page.
// The save lands from another thread right after the first page commits, where a save that waited
// for that commit lands when it gets the connection first. A new client the next page names gets
// its link; a deleted one gets none (a link to it would be refused and fail the page).
TEST_F(SyncClientesLojasApiTest, AClientSavedOrDeletedBetweenTwoPagesIsSeenByTheNextPage) {
    loja("7");
    servidor.setRows(linhas(600), {}); // pages of 500 and 100
    // The only client of the first page the device has, so that page writes one link. Person
    // 500550, used by the cases, belongs to the second page.
    const qint64 daPrimeira = cliente(500001, QVariant());
    struct Case {
        const char *name;
        bool antes; // the device has the client before the download
        // The save between the pages: the client it leaves, none when it deletes.
        std::function<std::optional<qint64>(std::optional<qint64> antes)> entrePaginas;
    };
    const Case cases[] = {
        {"a new client the next page links", false,
         [&](std::optional<qint64>) { return std::optional(cliente(500550, QVariant())); }},
        {"a client deleted", true,
         [&](std::optional<qint64> antes) -> std::optional<qint64> {
             // The optional is filled here because this case sets antes to true.
             db.deleteCliente(*antes);
             return std::nullopt;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sql().execute("DELETE FROM clientes_lojas");
        sql().execute("DELETE FROM clientes WHERE id <> ?", {daPrimeira});
        const std::optional<qint64> antes =
            c.antes ? std::optional(cliente(500550, QVariant())) : std::nullopt;

        ConcurrentSave salvar(sql());
        std::optional<qint64> salvo;
        int paginas = 0;
        // Called after each page of links is written. Only the first call saves; acting on the
        // second as well would repeat the save after the last page.
        DatabaseClientes::setGanchoAposGravarVinculosParaTeste([&] {
            if (++paginas != 1)
                return;
            salvar.start([&] { salvo = c.entrePaginas(antes); });
            // Holds the download inside the hook until the save is done, so it always falls
            // between the two pages.
            salvar.join();
        });
        const Api::Resultado r = sincronizar();
        // The hook captures locals of this iteration by reference, so it must go before they do.
        DatabaseClientes::setGanchoAposGravarVinculosParaTeste({});

        EXPECT_TRUE(r.completo);
        // Counts rows read, not links written: most of the 600 name clients the device does not
        // have.
        EXPECT_EQ(r.recebidos, 600);
        QList<qint64> esperados{daPrimeira};
        // Appending keeps the list in id order, as the query returns it, since this client was
        // inserted after the first one.
        if (salvo)
            esperados.append(*salvo);
        QList<qint64> vinculados;
        sql().forEachRowValues("SELECT id_cliente FROM clientes_lojas ORDER BY id_cliente", {},
                               [&](const QVariantList &row) { vinculados.append(row.at(0).toLongLong()); });
        EXPECT_EQ(vinculados, esperados);
    }
}

// A run asked to stop once the second page, asked for while the first is applied, came whole:
// the first page's links stay, nothing of the second is applied, and the cursor stays where the
// first page left it, so the next run asks for the second page again.
TEST_F(SyncClientesLojasApiTest, AStopAppliesNoPageAfterIt) {
    loja("7");
    sql().transaction([&] {
        for (int i = 1; i <= 600; ++i)
            cliente(500000 + i, QVariant());
    });
    // Cursor mode is needed here: the second request is recognised below by its since parameter,
    // which the first does not carry.
    servidor.setRows(linhas(600), {.pagination = false});
    const auto parada = std::make_shared<StopFlag>();
    const StopFlag::Scope escopo(parada);
    rig.onAnswer([&parada](const HttpRequest &r, const HttpResponse &) {
        if (r.method == "GET" && QUrlQuery(QUrl(r.url)).hasQueryItem(QStringLiteral("since")))
            parada->raise();
    });
    EXPECT_THROW(sincronizar(), StopFlag::Stopped);
    // The callback refers to the local flag, while the rig belongs to the fixture and outlives
    // this test body.
    rig.onAnswer({});
    EXPECT_EQ(downloads().size(), 2);
    EXPECT_EQ(sql().scalar("SELECT COUNT(*) FROM clientes_lojas").toInt(), 500) << "the first page alone";
    EXPECT_EQ(rig.preferences.getString(Api::kSinceKey), "2024-03-05T10:08:20.000Z");
}

} // namespace
