/*
 * Sends a seller's routes to a fake ERP server and fetches them back through
 * RotasRemoteSyncService, checking the request, the answer messages and the local rows. The
 * fixture seeds three routes and signs in; a test then scripts an answer of the fake server and
 * calls enviar or baixar. Some failures come back as the message of a result and others as
 * exceptions, which falhaDe turns into text. Dumps of the seed taken before and after show that a
 * failed download left the local data alone.
 */
#include "services/RotasRemoteSyncService.h"

#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/PlainError.h"
#include "utils/ErrorText.h"

#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpRotas.h"
#include "support/route/RotaSeed.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

class RotasRemoteSyncServiceTest : public testing::Test {
protected:
    // Beta is a stop of both R1 and R2, so the copy holds 2 + 1 + 0 = 3 stops, the number the
    // download message must give.
    void SetUp() override {
        const qint64 a = seed.cliente("Alfa", {{"cnpj", "11.111.111/0001-11"}});
        const qint64 b = seed.cliente("Beta", {{"cpf", "222.222.222-22"}});
        seed.rota("R1", {a, b});
        seed.rota("R2", {b});
        seed.rota("R3", {});
        serveRotasBackup(rig.erp);
        rig.signIn();
    }
    QVariantMap enviar() { return service.enviar(1, seed.loja, 501, seed.vendedor); }
    QVariantMap baixar() { return service.baixar(1, seed.loja, 501, seed.vendedor); }
    // An empty text means that nothing was thrown.
    QString falhaDe(const std::function<void()> &f) {
        try {
            f();
        } catch (const std::exception &e) {
            return errorText(e);
        }
        return {};
    }
    QStringList nomes() {
        QStringList n;
        for (const DbRow &r : seed.rows("SELECT nome FROM rotas ORDER BY id"))
            n << r["nome"].toString();
        return n;
    }

    RotaSeed seed;
    ErpClientRig rig;
    // Local time. The data_backup check expects the same date in UTC, which holds for zones from
    // UTC-9 (23:30) to UTC+14 (00:30).
    ManualClock clock{QDateTime(QDate(2025, 3, 5), QTime(14, 30, 12))};
    // Built from the members above, which must stay declared before it.
    RotasRemoteSyncService service{seed.helper(), rig.api, rig.auth, clock};
};

TEST_F(RotasRemoteSyncServiceTest, SendsTheRoutesAndFetchesTheCopyBack) {
    const QVariantMap r = enviar();
    EXPECT_EQ(r["message"], "Servidor atualizado (3 rota(s)).");
    EXPECT_EQ(r["quantidadeRotas"], 3);
    const QList<LoggedRequest> posts = rig.erp.appRequests("rotas/backup");
    ASSERT_EQ(posts.size(), 1);
    // Key order is checked on the raw bytes, because a parsed QJsonObject sorts its keys.
    const QByteArray corpo = posts[0].body;
    QStringList chaves;
    for (const char *k : {"\"id_pessoa_vendedor\"", "\"cod_filial\"", "\"id_vendedor\"", "\"id_loja\"",
                          "\"rotas\"", "\"data_backup\""})
        chaves << QString::number(corpo.indexOf(QByteArray(k) + ":"));
    QStringList ordenadas = chaves;
    // Positions are compared as numbers: as text, "100" would sort before "20".
    std::sort(ordenadas.begin(), ordenadas.end(),
              [](const QString &x, const QString &y) { return x.toInt() < y.toInt(); });
    EXPECT_EQ(chaves, ordenadas) << corpo.toStdString();
    // A missing key has position -1, and a missing first key would pass the order check.
    EXPECT_FALSE(chaves.contains("-1"));
    EXPECT_TRUE(corpo.contains("\"data_backup\":\"2025-03-05T") && corpo.contains("Z\"}")) << "UTC";
    EXPECT_EQ(posts[0].header("Authorization"), "Bearer " + rig.erp.lastIssuedAccessToken().toUtf8())
        << "the token renewed before the request";
    EXPECT_TRUE(posts[0].header("X-Tenant-ID"));
    EXPECT_TRUE(posts[0].header("X-Refresh-Token"));

    // Local edits, then the copy comes back.
    seed.db->execute("UPDATE rotas SET nome = 'editada' WHERE nome = 'R1'");
    // R1 must get its name back and Nova must go: a download replaces the local routes and does
    // not merge them.
    seed.rota("Nova", {});
    const QVariantMap b = baixar();
    EXPECT_EQ(b["message"],
              "Rotas locais substituídas: 3 rota(s), 3 vínculos. 0 cliente(s) não encontrados (CNPJ/CPF).");
    EXPECT_EQ(nomes(), (QStringList{"R1", "R2", "R3"}));
    const LoggedRequest get = rig.erp.appRequests("rotas/backup").last();
    EXPECT_EQ(get.queryValue("id_pessoa_vendedor"), "501");
    EXPECT_EQ(get.queryValue("cod_filial"), "1");
}

TEST_F(RotasRemoteSyncServiceTest, ServerAnswersBecomeResultsOrFailures) {
    auto &post = rig.erp.appRoute("POST", "rotas/backup");
    post.then(FakeErpServer::okReply(QJsonObject{}));
    EXPECT_EQ(enviar()["message"], "Servidor atualizado (3 rota(s)).") << "no count: the routes sent";
    // A refusal inside a 200 is a result, not an exception: its message is error.message or,
    // without one, the whole body.
    post.then(ScriptedReply::json(
        200, QJsonObject{{"success", false}, {"error", QJsonObject{{"message", "Cota"}}}}));
    EXPECT_EQ(enviar()["message"], "Cota");
    post.then(ScriptedReply::json(200, QJsonObject{{"success", false}}));
    EXPECT_EQ(enviar()["message"], "{\"success\":false}");
    post.then(FakeErpServer::failureReply(500, "INTERNAL", "quebrou"));
    EXPECT_FALSE(falhaDe([&] { enviar(); }).isEmpty()) << "a 500 reaches the caller";

    const QString antes = seed.dump();
    EXPECT_EQ(baixar()["message"], "Servidor não tem rotas guardadas para este usuário/filial");
    auto &get = rig.erp.appRoute("GET", "rotas/backup");
    get.then(ScriptedReply::json(200, QJsonObject{{"success", false}}));
    EXPECT_EQ(baixar()["message"], "Falha ao baixar rotas");
    // The first route is valid, so the dump below also shows that it was not left behind when the
    // second failed.
    get.then(FakeErpServer::okReply(
        QJsonObject{{"rotas", QJsonArray{QJsonObject{{"nome", "ok"}}, QJsonObject{}}}}));
    EXPECT_FALSE(falhaDe([&] { baixar(); }).isEmpty()) << "a route without nome";
    EXPECT_EQ(seed.dump(), antes);
}

TEST_F(RotasRemoteSyncServiceTest, TheServerMustBeReadyFirst) {
    const QString antes = seed.dump();
    rig.erp.healthRoute().then(ScriptedReply::json(500, QJsonObject{}));
    EXPECT_EQ(falhaDe([&] { enviar(); }), "Exception: Não foi possível conectar ao Drevant.");

    // Refresh refused: re-login needed. A refresh failing with 500 is ignored.
    rig.erp.refreshRoute().then(FakeErpServer::failureReply(500, "INTERNAL", "x"));
    EXPECT_TRUE(enviar()["success"].toBool());
    rig.erp.refreshRoute().then(
        FakeErpServer::failureReply(401, "INVALID_REFRESH", "Refresh token inválido"));
    EXPECT_NE(falhaDe([&] { baixar(); }), "");

    // Tokens are held both in the table and in the API client; both are cleared so that there is
    // nothing left to renew.
    seed.db->execute("DELETE FROM drevant_tokens");
    rig.api.setAccessToken(std::nullopt);
    rig.api.setRefreshToken(std::nullopt);
    QString relogin;
    ASSERT_FALSE(rig.auth.temTokensSalvos());
    // The prefixes make a failed check show how the call ended: with an answer or with another
    // exception.
    try {
        relogin = "answered: " + enviar()["message"].toString();
    } catch (const DrevantReauthRequiredException &e) {
        relogin = e.message();
    } catch (const std::exception &e) {
        relogin = QStringLiteral("other: ") + e.what();
    }
    EXPECT_EQ(relogin.toStdString(), "Informe usuário e senha para usar o servidor.");

    seed.db->execute("DELETE FROM config_postgres");
    // Counted before the call, since the earlier calls have already made requests.
    const int pedidos = int(rig.erp.requests().size());
    EXPECT_EQ(falhaDe([&] { baixar(); }), "Exception: Configure o Drevant nas definições.");
    EXPECT_EQ(rig.erp.requests().size(), pedidos) << "no request";
    EXPECT_EQ(seed.dump(), antes);
}

} // namespace
