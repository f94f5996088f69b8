/*
 * Exercises the upload of new and changed clients against a scripted ERP server. Results are read
 * in three places: the local clientes rows, the request log, and the records the fake store holds.
 * A fixture test usually inserts pending rows, runs both upload operations through executar(), and
 * compares the requests and the rows with what it expects. The database is a singleton, so loops
 * over cases delete clientes and reset the fake's records before each one. Reading the log also
 * empties it, so a check must take it exactly once per run it wants to judge.
 */
#include "modules/sync/services/SyncClientesEnviarApi.h"

#include "database/DatabaseHelper.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpClientes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include <functional>

namespace {

using Api = SyncClientesEnviarApi;
using Fault = fakeerp::FakeErpClientStore::Fault;
using namespace std::chrono_literals;

const QString kCpf = QStringLiteral("123.456.789-01");
const QString kCpfDigitos = QStringLiteral("12345678901");
const QString kCnpj = QStringLiteral("12.345.678/0001-90");
const QString kCnpjDigitos = QStringLiteral("12345678000190");

// Shortens a request to method, path after the app prefix, and query, so whole plans can be
// compared as text: a GET of /api/v1/app/clientes with the query search=1 becomes "GET
// clientes?search=1". A path without that prefix would leave the part after the method empty,
// which is why log() filters by prefix first.
QString line(const LoggedRequest &r) {
    return r.method + QLatin1Char(' ') + r.path.section(QStringLiteral("/api/v1/app/"), 1) +
           (r.rawQuery.isEmpty() ? QString() : QLatin1Char('?') + r.rawQuery);
}

ScriptedReply json(int status, const QJsonObject &body) {
    return ScriptedReply::json(status, body);
}

// The members depend on their order: servidor is built on rig.erp, so rig has to be declared
// before it and is destroyed after it. The constructor body signs in once all of them exist.
class SyncClientesEnviarApiTest : public testing::Test {
protected:
    SyncClientesEnviarApiTest() { rig.signIn(); }

    DatabaseHelper &db = DatabaseHelper::instance();
    ErpClientRig rig;
    fakeerp::FakeErpClientStore servidor{rig.erp};

    // Inserts a client waiting for its first upload and returns its local id. The flags are set
    // here whatever the caller passed, and the creation date comes from the rig's clock, so the
    // time checks can compare exactly.
    qint64 novo(Cliente c) {
        c.novoCliente = true;
        c.sincronizado = false;
        c.dataCriacao = rig.clock.now();
        return db.insertCliente(c);
    }
    // The same for a client that is no longer new but has unsent edits, so it belongs to the
    // changed-client operation.
    qint64 alterado(Cliente c) {
        c.novoCliente = false;
        c.sincronizado = false;
        c.dataCriacao = rig.clock.now();
        return db.insertCliente(c);
    }
    // Both operations, as step 4 calls them.
    int executar() {
        // Adds the counts of both operations, so an expected number covers new and changed clients
        // together. The complete flag and the refused count are dropped here; a test that needs
        // them calls the operation itself.
        return Api::enviarNovosClientes(db, rig.api, QStringLiteral("vendedor"), rig.clock).count +
               Api::enviarAlteracoesClientes(db, rig.api, QStringLiteral("vendedor"), rig.clock).count;
    }
    // Reads the row again at each call, so a check sees what the upload wrote. The row must exist,
    // because the result is dereferenced unchecked; a test about a deleted client asks
    // db.getCliente() instead.
    Cliente linha(qint64 id) { return *db.getCliente(id); }
    // Returns the app requests since the log was last emptied, then empties all of it, including
    // requests the prefix filter left out. Some tests call it bare, only for that clearing.
    QStringList log() {
        QStringList lines;
        for (const LoggedRequest &r : rig.erp.requests())
            if (r.path.startsWith(FakeErpServer::appBase()))
                lines << line(r);
        rig.erp.http().clearLog();
        return lines;
    }
    // Goes through log(), so it also consumes the log: two calls in a row give the count and then
    // 0. After a second executar() it therefore counts that run alone.
    int posts() { return log().filter(QStringLiteral("POST clientes")).size(); }
    // A new client is searched by digits with a limit of 5, while a changed client's search sends
    // the stored text and no limit. That difference tells the two operations apart in a log.
    QString buscaNovo(const QString &digitos) { return "GET clientes?search=" + digitos + "&limit=5"; }
};

TEST(SyncClientesEnviarHelpers, KeysBodiesAndDeduplication) {
    struct Chave {
        std::optional<QString> cpf, cnpj;
        // Without a value when neither number is complete. The same condition must make a named
        // client invalid for sending, so both functions are checked against this one field.
        std::optional<QString> chave;
    };
    // A complete CPF wins over the CNPJ, and completeness goes by the count of digits: "123" is
    // too short, so the CNPJ gives the key, and "12.345.678/0001-9" has 13 digits instead of 14,
    // so there is no key at all.
    for (const Chave &c : QList<Chave>{{kCpf, kCnpj, "cpf_" + kCpfDigitos},
                                       {std::nullopt, kCnpj, "cnpj_" + kCnpjDigitos},
                                       {"123", kCnpj, "cnpj_" + kCnpjDigitos},
                                       {std::nullopt, "12.345.678/0001-9", std::nullopt},
                                       {"", "", std::nullopt}}) {
        const Cliente cliente{.razaoSocial = "X", .cnpj = c.cnpj, .cpf = c.cpf};
        EXPECT_EQ(Api::_chaveCliente(cliente), c.chave);
        EXPECT_EQ(Api::_clienteValidoParaEnvio(cliente), c.chave.has_value());
    }
    EXPECT_FALSE(Api::_clienteValidoParaEnvio({.razaoSocial = "  ", .cpf = kCpf}));

    const Cliente c{.codFilial = 3, .razaoSocial = "Mercado", .cnpj = kCnpj, .orgaoPublico = true};
    // The branch code goes only in a new client's body, hence 22 fields against 21. Fields without
    // a value are still sent as an explicit null: isNull() is false for a key that is absent, so
    // these checks also prove the key is there.
    const QJsonObject novo = Api::_buildClienteData(c, QStringLiteral("ana"), true);
    const QJsonObject alterado = Api::_buildClienteData(c, std::nullopt, false);
    EXPECT_EQ(novo.size(), 22);
    EXPECT_EQ(alterado.size(), 21);
    EXPECT_EQ(novo.value("codFilial"), 3);
    EXPECT_FALSE(alterado.contains("codFilial"));
    EXPECT_EQ(novo.value("cnpj"), kCnpj) << "sent as stored";
    EXPECT_EQ(novo.value("orgaoPublico"), "S");
    EXPECT_EQ(novo.value("nomeUsuario"), "ana");
    EXPECT_TRUE(alterado.value("nomeUsuario").isNull());
    EXPECT_TRUE(novo.value("cpf").isNull());
    // With the third argument left out the body is a new client's, since codFilial is present as
    // null instead of being absent.
    EXPECT_EQ(Api::_buildClienteData(Cliente{}, std::nullopt).value("orgaoPublico"), "N");
    EXPECT_TRUE(Api::_buildClienteData(Cliente{}, std::nullopt).value("codFilial").isNull());

    // One per key: a later client with an ERP person id replaces one without; order of keys.
    const QList<Cliente> lista{{.id = 1, .razaoSocial = "A", .cnpj = kCnpj},
                               {.id = 2, .razaoSocial = "B", .cpf = kCpf},
                               {.id = 3, .idPessoa = 8, .razaoSocial = "C", .cnpj = kCnpjDigitos},
                               {.id = 4, .idPessoa = 9, .razaoSocial = "D", .cnpj = kCnpj}};
    QList<qint64> ids;
    for (const Cliente &x : Api::_deduplicarClientesParaEnvio(lista))
        ids << *x.id;
    // Clients 1, 3 and 4 share one CNPJ once punctuation is gone. Client 3 replaces 1 because it
    // has a person id; 4 does not replace 3, which already has one. The replacement keeps the
    // place of its key, so 3 still comes before client 2.
    EXPECT_EQ(ids, (QList<qint64>{3, 2}));
    ids.clear();
    // By person id the rule is simpler: the first client with a given id stays and later ones are
    // dropped.
    for (const Cliente &x : Api::_deduplicarPorIdPessoa({{.id = 1, .idPessoa = 5}, {.id = 2, .idPessoa = 5}}))
        ids << *x.id;
    EXPECT_EQ(ids, QList<qint64>{1});

    // Whole numbers are accepted as text and a JSON number loses its fraction, 7.9 giving 7, but
    // text with a decimal point is refused even when the fraction is zero.
    EXPECT_EQ(Api::_intValue(QJsonValue("77")), 77);
    EXPECT_EQ(Api::_intValue(QJsonValue(7.9)), 7);
    EXPECT_EQ(Api::_intValue(QJsonValue("7.0")), std::nullopt);
    // The limit of 500 is inclusive and the dots come on top of it: 600 characters become 503,
    // while exactly 500 stay as they are.
    EXPECT_EQ(Api::_limitarErro(QString(600, 'x')), QString(500, 'x') + "...");
    EXPECT_EQ(Api::_limitarErro(QString(500, 'x')), QString(500, 'x'));
}

TEST_F(SyncClientesEnviarApiTest, PlansFromTheLog) {
    struct Case {
        const char *name;
        std::function<void()> arrange;
        std::function<void(const QStringList &log)> check;
    };
    // Shared by the lambdas of every case: arrange writes it and check reads it, so it has to
    // outlive the list. Where a case inserts two clients, it holds the one whose row is examined.
    qint64 id = 0;
    const QList<Case> cases{
        {"CPF and CNPJ valid: CPF key, 11-digit search, then the create",
         [&] { id = novo({.razaoSocial = "Ana", .cnpj = kCnpj, .cpf = kCpf}); },
         [&](const QStringList &l) {
             EXPECT_EQ(l, (QStringList{buscaNovo(kCpfDigitos), "POST clientes"}));
             EXPECT_TRUE(linha(id).sincronizado);
             // A successful create gives the row its remote id but leaves it marked as new. A
             // later edit of such a row goes out as a PUT to that id, as the test of an edit
             // during the create shows.
             EXPECT_TRUE(linha(id).novoCliente);
             EXPECT_EQ(linha(id).idRemoto, 1);
             EXPECT_EQ(linha(id).ultimaSincronizacao, rig.clock.now());
         }},
        {"13-digit CNPJ, no CPF: nothing sent, the reason written; corrected, sent and cleared",
         [&] { id = novo({.razaoSocial = "Ana", .cnpj = "12.345.678/0001-9"}); },
         [&](const QStringList &l) {
             EXPECT_TRUE(l.isEmpty());
             EXPECT_EQ(linha(id).erroEnvio, QString::fromUtf8("CPF ou CNPJ incompleto."));
             EXPECT_FALSE(linha(id).sincronizado);
             // The correction starts from the row as read, so it carries the old reason along and
             // is still pending. The second run has to send it and clear that reason itself.
             Cliente corrigido = linha(id);
             corrigido.cnpj = kCnpj;
             db.updateCliente(corrigido);
             executar();
             EXPECT_TRUE(linha(id).sincronizado);
             EXPECT_FALSE(linha(id).erroEnvio);
         }},
        {"5-digit CNPJ and a 10,000-character name: the reason written once",
         [&] { id = novo({.razaoSocial = QString(10000, 'R'), .cnpj = "12345"}); },
         [&](const QStringList &l) {
             EXPECT_TRUE(l.isEmpty());
             EXPECT_TRUE(linha(id).erroEnvio && linha(id).erroEnvio->startsWith("CPF ou CNPJ incompleto"));
         }},
        {"blank name with a valid CPF: nothing sent, the reason written",
         [&] { id = novo({.razaoSocial = "  ", .cpf = kCpf}); },
         [&](const QStringList &l) {
             EXPECT_TRUE(l.isEmpty());
             EXPECT_EQ(linha(id).erroEnvio, QString::fromUtf8("Razão social em branco."));
         }},
        {"two new clients with one CNPJ: the first in name order only",
         [&] {
             novo({.razaoSocial = "A Primeiro", .cnpj = kCnpj});
             id = novo({.razaoSocial = "B Segundo", .cnpj = kCnpjDigitos});
         },
         [&](const QStringList &l) {
             // Both rows reduce to the same 14 digits, so they share a key and one create covers
             // it. The second client is neither marked as sent nor given an error; it just stays
             // pending.
             EXPECT_EQ(l, (QStringList{buscaNovo(kCnpjDigitos), "POST clientes"}));
             EXPECT_FALSE(linha(id).sincronizado);
             EXPECT_FALSE(linha(id).erroEnvio);
         }},
        {"an id_remoto: PUT only; success false without message",
         [&] {
             servidor.add({{"id", 40}, {"cnpj", kCnpj}});
             // then() scripts a single answer; once it is used, the fake store replies again, so a
             // scripted failure does not reach the following cases. With a remote id already on
             // the row no search is needed.
             rig.erp.appRouteMatching("PUT", R"(clientes/\d+)").then(json(200, {{"success", false}}));
             id = novo({.idRemoto = 40, .razaoSocial = "Ana", .cnpj = kCnpj});
         },
         [&](const QStringList &l) {
             EXPECT_EQ(l, QStringList{"PUT clientes/40"});
             EXPECT_EQ(linha(id).erroEnvio, "Exception: Erro desconhecido ao atualizar cliente pendente");
             EXPECT_FALSE(linha(id).sincronizado);
         }},
        {"match with person id 55 and id 9: adopted, no create, then the changed-client PUT",
         [&] {
             servidor.add({{"id", 9}, {"idPessoaHadrel", 55}, {"cpf", kCpfDigitos}});
             id = novo({.razaoSocial = "Ana", .cpf = kCpf, .erroEnvio = "antes"});
         },
         [&](const QStringList &l) {
             // Three steps in one run: the search by digits finds person id 55, the row takes both
             // ids and stops being new, and the changed-client operation then picks it up,
             // searches by the CPF as stored and sends the update. Without that last step the
             // typed data would stay local.
             EXPECT_EQ(l, (QStringList{buscaNovo(kCpfDigitos), "GET clientes?search=123.456.789-01",
                                       "PUT clientes/9"}));
             const Cliente c = linha(id);
             EXPECT_EQ(c.idPessoa, 55);
             EXPECT_EQ(c.idRemoto, 9);
             EXPECT_FALSE(c.novoCliente);
             EXPECT_TRUE(c.sincronizado);
             EXPECT_FALSE(c.erroEnvio);
             EXPECT_EQ(servidor.record(9)->value("razaoSocial"), "Ana")
                 << "what the seller typed reached the ERP";
             EXPECT_FALSE(servidor.record(9)->contains("codFilial")) << "a changed client's body";
         }},
        {"match without person id: PUT to it, its failure written, no create",
         [&] {
             servidor.add({{"id", 9}, {"cnpj", kCnpj}});
             rig.erp.appRouteMatching("PUT", R"(clientes/\d+)")
                 .then(FakeErpServer::failureReply(422, "INVALID", "Campo inválido"));
             id = novo({.razaoSocial = "Ana", .cnpj = kCnpjDigitos});
         },
         [&](const QStringList &l) {
             // A match without a person id is updated directly by the new-client operation. When
             // that PUT fails no create follows, since the server already holds the client, and id
             // 9 is not kept on the row.
             EXPECT_EQ(l, (QStringList{buscaNovo(kCnpjDigitos), "PUT clientes/9"}));
             EXPECT_EQ(linha(id).erroEnvio, "Exception: Campo inválido");
             EXPECT_FALSE(linha(id).idRemoto);
         }},
        {"matches without a whole-number id are passed over: the create follows",
         [&] {
             // The first record has no id and the second has text that is not a number. The third
             // has a usable id but carries the CPF's digits under cnpj, so it does not match a key
             // built from the CPF.
             servidor.setRaw({QJsonObject{{"idPessoaHadrel", 3}, {"cpf", kCpf}},
                              QJsonObject{{"id", "9a"}, {"cpf", kCpf}},
                              QJsonObject{{"id", 8}, {"cnpj", kCpfDigitos}}});
             id = novo({.razaoSocial = "Ana", .cpf = kCpf});
         },
         [&](const QStringList &l) {
             EXPECT_EQ(l, (QStringList{buscaNovo(kCpfDigitos), "POST clientes"}));
             EXPECT_TRUE(linha(id).sincronizado);
         }},
        {"create answered with data.id as text",
         [&] {
             // The id may come back as text; "77" has to be stored as the number 77.
             rig.erp.appRoute("POST", "clientes").then(FakeErpServer::okReply(QJsonObject{{"id", "77"}}));
             id = novo({.razaoSocial = "Ana", .cpf = kCpf});
         },
         [&](const QStringList &) {
             EXPECT_EQ(linha(id).idRemoto, 77);
             EXPECT_TRUE(linha(id).sincronizado);
         }},
        {"create answered with success true and no data",
         [&] {
             rig.erp.appRoute("POST", "clientes").then(json(200, {{"success", true}}));
             id = novo({.razaoSocial = "Ana", .cpf = kCpf});
         },
         [&](const QStringList &) {
             // An answer without data brings no id to store, so success true alone is not enough
             // to mark the client as sent.
             EXPECT_EQ(linha(id).erroEnvio, "Erro desconhecido");
             EXPECT_FALSE(linha(id).sincronizado);
         }},
        {"changed client with an empty cnpj searches the empty text",
         [&] {
             servidor.add({{"id", 3}, {"idPessoaHadrel", 21}, {"cpf", kCpf}});
             id = alterado({.idPessoa = 21, .razaoSocial = "Ana", .cnpj = "", .cpf = kCpf});
         },
         [&](const QStringList &l) {
             // The record is tied to the row by person id, 21 on both sides, and its own id 3 is
             // then kept as the remote id. The stored CPF is not tried as search text here.
             EXPECT_EQ(l, (QStringList{"GET clientes?search=", "PUT clientes/3"}));
             EXPECT_TRUE(linha(id).sincronizado);
             EXPECT_EQ(linha(id).idRemoto, 3);
         }},
        {"changed client not found: untouched, no error",
         [&] {
             servidor.add({{"id", 3}, {"idPessoaHadrel", 22}, {"cpf", kCpf}});
             id = alterado({.idPessoa = 21, .razaoSocial = "Ana", .cpf = kCpf});
         },
         [&](const QStringList &l) {
             // The record has the same CPF but person id 22 instead of 21, so it is not taken for
             // this client. A proper list without a match is not a failure: the row gets no reason
             // and no synchronisation time, and stays pending.
             EXPECT_EQ(l, QStringList{"GET clientes?search=123.456.789-01"});
             EXPECT_FALSE(linha(id).sincronizado);
             EXPECT_FALSE(linha(id).erroEnvio);
             EXPECT_FALSE(linha(id).ultimaSincronizacao);
         }},
        {"a 600-character refusal is cut to 500 and three dots",
         [&] {
             servidor.add({{"id", 3}, {"idPessoaHadrel", 21}, {"cpf", kCpf}});
             rig.erp.appRouteMatching("PUT", R"(clientes/\d+)")
                 .then(FakeErpServer::failureReply(200, "X", QString(600, 'e')));
             id = alterado({.idPessoa = 21, .razaoSocial = "Ana", .cpf = kCpf});
         },
         [&](const QStringList &) { EXPECT_EQ(linha(id).erroEnvio, QString(500, 'e') + "..."); }},
    };
    // The reset has to come before arrange(), which adds the records and scripted answers of its
    // case. The log is read only after executar(), so check() receives the requests of one run.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db.database()->execute("DELETE FROM clientes");
        servidor.setRaw({});
        rig.erp.http().clearLog();
        c.arrange();
        executar();
        c.check(log());
    }
}

TEST_F(SyncClientesEnviarApiTest, SearchTextsArriveIntact) {
    int pessoa = 1;
    for (const QString &texto : {QStringLiteral("A&B Ltda"), QStringLiteral("São João"), kCnpj}) {
        // Each client needs its own person id, because changed clients sharing one would be
        // reduced to a single search.
        Cliente c{.idPessoa = pessoa++, .razaoSocial = texto};
        if (texto == kCnpj)
            c.cnpj = texto;
        alterado(c);
    }
    executar();
    QStringList recebidos;
    // Reads the decoded parameter instead of the raw query. An ampersand sent unescaped would end
    // the parameter, and "A&B Ltda" would arrive as "A". The list is sorted because the order of
    // sending is not the point here.
    for (const LoggedRequest &r : rig.erp.appRequests("clientes"))
        recebidos << r.queryValue("search").value_or("?");
    recebidos.sort();
    EXPECT_EQ(recebidos, (QStringList{kCnpj, "A&B Ltda", "São João"}));
}

// The fake stores the client but spoils the answer, so the first run cannot know that the create
// worked. It must leave the row pending with a reason, and the next run must find the stored
// record by its search instead of creating a second one.
TEST_F(SyncClientesEnviarApiTest, CreateCommittedButUnansweredIsNeverRepeated) {
    rig.limitRequests();
    struct Case {
        const char *name;
        Fault fault;
        // Chooses how the second run recovers: a record with a person id is adopted, one without
        // it is updated directly. Both must end with the same remote id on the row.
        bool personIdAtOnce;
    };
    for (const Case &c : QList<Case>{{"connection closed", Fault::closeAfterCommit, true},
                                     {"answer stalls", Fault::stallAfterCommit, false},
                                     {"500 after commit", Fault::errorAfterCommit, true},
                                     {"not JSON", Fault::notJsonAfterCommit, false}}) {
        SCOPED_TRACE(c.name);
        db.database()->execute("DELETE FROM clientes");
        servidor.setRaw({});
        servidor.setPersonIdOnCreate(c.personIdAtOnce);
        servidor.faultNext("POST", c.fault);
        const qint64 id = novo({.razaoSocial = "Ana", .cpf = kCpf});
        executar();
        EXPECT_FALSE(linha(id).sincronizado);
        EXPECT_TRUE(linha(id).erroEnvio && !linha(id).erroEnvio->isEmpty());
        EXPECT_EQ(posts(), 1);

        executar();
        EXPECT_EQ(posts(), 0);
        // Stops the test unless there is exactly one record, since first() below needs one.
        ASSERT_EQ(servidor.records().size(), 1);
        const qint64 remoto = servidor.records().first().toObject().value("id").toInteger();
        const Cliente r = linha(id);
        EXPECT_TRUE(r.sincronizado);
        EXPECT_FALSE(r.erroEnvio);
        EXPECT_EQ(r.idRemoto, remoto);
        if (c.personIdAtOnce) {
            // The fake derives the person id from the record id, so record 3 would have 500003.
            EXPECT_EQ(r.idPessoa, 500000 + remoto);
        }
    }
}

// A failed or unreadable search says nothing about whether the ERP has the client. Reading it as
// "not found" could create a duplicate, so the run must stop at the search and write the reason on
// the row.
TEST_F(SyncClientesEnviarApiTest, UnansweredSearchSendsNothing) {
    struct Case {
        const char *name;
        QList<ScriptedReply> replies;
        QString erro;
    };
    // Two answers of 429 are waited out, as the end of this test shows for a create; the third
    // makes the request fail. The case therefore needs three of them, or the fake's own answer
    // would be reached.
    const ScriptedReply muitas = json(429, {{"success", false}});
    const QList<Case> cases{
        {"500", {FakeErpServer::failureReply(500, "INTERNAL", "Falha interna")}, "Exception: Falha interna"},
        {"429 three times", {muitas, muitas, muitas}, "Muitas requisições"},
        {"success false",
         {FakeErpServer::failureReply(200, "X", "Busca indisponível")},
         "Busca indisponível"},
        {"success false, no message", {json(200, {{"success", false}})}, "Erro desconhecido"},
        {"no list", {FakeErpServer::okReply(QJsonObject{})}, "Erro desconhecido"},
        {"not JSON", {ScriptedReply::bytes(200, "<html/>", "text/html")}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db.database()->execute("DELETE FROM clientes");
        servidor.setRaw({});
        const qint64 id = novo({.razaoSocial = "Ana", .cpf = kCpf});
        rig.erp.appRoute("GET", "clientes").thenEach(c.replies);
        EXPECT_EQ(executar(), 0);
        EXPECT_EQ(posts(), 0);
        ASSERT_TRUE(linha(id).erroEnvio);
        EXPECT_TRUE(linha(id).erroEnvio->contains(c.erro)) << linha(id).erroEnvio->toStdString();
        // The scripted answers are used up by now, so the same row goes through normally and is
        // created once.
        EXPECT_EQ(executar(), 1);
        EXPECT_EQ(posts(), 1);
        EXPECT_EQ(servidor.records().size(), 1);
    }

    // A create answered 429 twice is waited out and made once.
    db.database()->execute("DELETE FROM clientes");
    servidor.setRaw({});
    const qint64 id = novo({.razaoSocial = "Ana", .cpf = kCpf});
    rig.erp.appRoute("POST", "clientes").thenEach({muitas, muitas});
    EXPECT_GE(executar(), 1);
    EXPECT_EQ(servidor.records().size(), 1);
    EXPECT_TRUE(linha(id).sincronizado);
}

// A changed client's search that does not list what the server holds is no clean "not found":
// the client keeps why, the upload is incomplete, and the next run updates it once.
TEST_F(SyncClientesEnviarApiTest, ChangedClientSearchWithoutItsListLeavesTheUploadIncomplete) {
    const struct {
        const char *name;
        ScriptedReply reply;
    } cases[] = {
        {"success true, no data", json(200, {{"success", true}})},
        {"data null", json(200, {{"success", true}, {"data", QJsonValue::Null}})},
        {"data without the list", FakeErpServer::okReply(QJsonObject{})},
        {"the list of another type", FakeErpServer::okReply(QJsonObject{{"clientes", QJsonObject{}}})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db.database()->execute("DELETE FROM clientes");
        servidor.setRaw({});
        servidor.add({{"id", 3}, {"idPessoaHadrel", 21}, {"cpf", kCpf}});
        const qint64 id = alterado({.idPessoa = 21, .razaoSocial = "Ana", .cpf = kCpf});
        rig.erp.appRoute("GET", "clientes").then(c.reply);
        log();
        // Called directly instead of through executar(), because the point is the complete flag:
        // an unreadable list leaves the run incomplete, yet does not count as a refusal.
        const SyncCount primeira =
            Api::enviarAlteracoesClientes(db, rig.api, QStringLiteral("vendedor"), rig.clock);
        EXPECT_EQ(primeira.count, 0);
        EXPECT_FALSE(primeira.complete);
        EXPECT_EQ(primeira.recusados, 0);
        EXPECT_EQ(log(), QStringList{"GET clientes?search=123.456.789-01"});
        EXPECT_FALSE(linha(id).sincronizado);
        EXPECT_TRUE(linha(id).erroEnvio);

        const SyncCount segunda =
            Api::enviarAlteracoesClientes(db, rig.api, QStringLiteral("vendedor"), rig.clock);
        EXPECT_EQ(segunda.count, 1);
        EXPECT_TRUE(segunda.complete);
        EXPECT_EQ(log(), (QStringList{"GET clientes?search=123.456.789-01", "PUT clientes/3"}));
        EXPECT_TRUE(linha(id).sincronizado);
        EXPECT_FALSE(linha(id).erroEnvio);
    }
}

TEST_F(SyncClientesEnviarApiTest, RateLimitedEverywhereRecordsEveryClient) {
    const ScriptedReply muitas = json(429, {{"success", false}});
    rig.erp.appRoute("GET", "clientes").reply(muitas);
    rig.erp.appRoute("POST", "clientes").reply(muitas);
    rig.erp.appRouteMatching("PUT", R"(clientes/\d+)").reply(muitas);
    // One client for each way a request can start: A stops at the new client's search, B goes
    // straight to a PUT because it has a remote id, and C stops at the changed client's search. No
    // create is reached.
    const QList<qint64> ids{novo({.razaoSocial = "A", .cpf = kCpf}),
                            novo({.idRemoto = 4, .razaoSocial = "B", .cnpj = kCnpj}),
                            alterado({.idPessoa = 7, .razaoSocial = "C", .cpf = "987.654.321-00"})};
    EXPECT_EQ(executar(), 0);
    for (const qint64 id : ids)
        EXPECT_TRUE(linha(id).erroEnvio && linha(id).erroEnvio->contains("Muitas requisições")) << id;
    EXPECT_EQ(posts(), 0);
}

TEST_F(SyncClientesEnviarApiTest, EditDuringTheCreateIsKeptAndSentNext) {
    const qint64 id = novo({.razaoSocial = "Ana", .cpf = kCpf, .telefone = "1111"});
    // Runs while the create is under way and stands for the seller saving a new phone number. The
    // answer must then add the remote id without overwriting that number or marking the row as
    // synchronised.
    servidor.onWrite([&](const LoggedRequest &) {
        db.database()->update("UPDATE clientes SET telefone = '2222', sincronizado = 0 WHERE id = ?", {id});
    });
    EXPECT_EQ(executar(), 1);
    // The hook has to go before the next run, or its UPDATE would make the row pending again
    // during the PUT.
    servidor.onWrite({});
    const qint64 remoto = servidor.records().first().toObject().value("id").toInteger();
    Cliente r = linha(id);
    EXPECT_EQ(r.telefone, "2222");
    EXPECT_EQ(r.idRemoto, remoto);
    EXPECT_FALSE(r.sincronizado);
    EXPECT_TRUE(r.novoCliente);

    log();
    EXPECT_EQ(executar(), 1);
    // The remote id from the first run is enough for an update without a search, although the row
    // is still marked as new.
    EXPECT_EQ(log(), QStringList{"PUT clientes/" + QString::number(remoto)});
    EXPECT_EQ(servidor.record(remoto)->value("telefone"), "2222");
    EXPECT_TRUE(linha(id).sincronizado);

    // A row removed while its request was under way stays removed.
    const qint64 outro = novo({.razaoSocial = "Bia", .cnpj = kCnpj});
    servidor.onWrite([&](const LoggedRequest &) { db.deleteCliente(outro); });
    executar();
    servidor.onWrite({});
    EXPECT_FALSE(db.getCliente(outro));
}

} // namespace
