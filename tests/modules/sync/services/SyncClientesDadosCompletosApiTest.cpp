// The complete client data batch against the fake ERP: which clients are asked for, how the
// slices and their failures behave, what each kind writes, and that a contact the device still
// has to send is never overwritten.

#include "modules/sync/services/SyncClientesDadosCompletosApi.h"

#include "database/DatabaseHelper.h"
#include "database/modules/DatabaseSyncControl.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "shared/errors/RateLimitException.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpClientes.h"
#include "support/erp/FakeErpDadosCompletos.h"
#include "support/sync/ConcurrentSave.h"
#include "support/sync/SyncRunOutcome.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <functional>

namespace {

using Api = SyncClientesDadosCompletosApi;
using Contadores = QMap<QString, int>;

// One fixed instant for the fixture's clock. Stored dates and the retry time of a rate limit are
// computed from that clock, so expectations can be exact instead of allowing for elapsed time.
const QDateTime kAgora(QDate(2024, 3, 6), QTime(12, 0), Qt::UTC);

// Taking QJsonValue elements lets one braced list mix objects with plain values, as the wrong-type
// cases do with a bare string. A list of one object gives an array with one entry.
QJsonArray lista(std::initializer_list<QJsonValue> itens) {
    return QJsonArray(itens);
}

// Base of the slice and merge fixtures as well. The setup is in constructors rather than in SetUp,
// so a derived fixture's constructor already finds a signed-in rig and can insert clients. Tests
// script the fake server, call baixar() and then compare the returned counters, the local rows and
// the request log.
class SyncClientesDadosCompletosApiTest : public testing::Test {
protected:
    SyncClientesDadosCompletosApiTest() {
        rig.clock.setNow(kAgora.toLocalTime());
        rig.signIn();
    }

    // A client with an ERP person id; complete ones carry an address, e-mail and phone on the row.
    qint64 cliente(qint64 idPessoa, bool completo = true, const QString &nome = {}) {
        // The client row itself counts as synchronised, so what a test sees as pending comes only
        // from the contacts it adds.
        Cliente c{.idPessoa = idPessoa,
                  .razaoSocial = nome.isEmpty() ? QStringLiteral("Cliente %1").arg(idPessoa) : nome,
                  .sincronizado = true};
        // All three fields are needed to keep a client out of the incomplete selection. With
        // completo true it is fetched only when its person id is handed to baixar() or it is
        // marked as pending.
        if (completo) {
            c.endereco = QStringLiteral("Rua");
            c.email = QStringLiteral("a@b.c");
            c.telefone = QStringLiteral("1");
        }
        c.dataCriacao = rig.clock.now();
        return db.insertCliente(c);
    }
    // Runs the whole step and returns one counter per kind of data. The ids are ERP person ids,
    // not local client ids; with an empty set only the step's own selection decides who is asked
    // for.
    Contadores baixar(const QSet<qint64> &modificados) {
        return Api::sincronizarDadosCompletos(db, rig.api, modificados, rig.clock);
    }
    // Reads the marks that outlive a run. They are ERP person ids, so they compare with the set
    // given to baixar() and not with the ids that cliente() returns.
    QSet<qint64> marcados() { return DatabaseSyncControl::getDadosCompletosPendentes(*db.database()); }
    // Takes the local client id. The table name is put into the text because SQL cannot bind an
    // identifier; the id is bound as usual.
    int contar(const QString &tabela, qint64 idCliente) {
        return db.database()
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id_cliente = ?").arg(tabela), {idCliente})
            .toInt();
    }
    // Every key has to be present: QMap equality compares keys as well as values, so an expected
    // map without a kind would differ from a result that reports 0 for it.
    static Contadores zeros() {
        Contadores z;
        for (const char *k : {"emails", "telefones", "enderecos", "fotos", "responsaveis", "formasPagamento",
                              "condicoesPagamento", "tabelasPreco"})
            z.insert(QString::fromLatin1(k), 0);
        return z;
    }
    // The counters expected after n clients with the full fake data set were applied. Each client
    // brings two addresses and one of everything else, so uns(10) has 20 for enderecos and 10 for
    // the other keys.
    static Contadores uns(int n) {
        Contadores c = zeros();
        for (auto it = c.begin(); it != c.end(); ++it)
            *it = n;
        c[QStringLiteral("enderecos")] = 2 * n;
        return c;
    }
    // A price table in the answer is linked to a client only when the local catalogue has a
    // matching one, so tests that expect tabelasPreco to count must add the table first.
    void tabelaPreco(const QString &nome, const QString &codigo) {
        db.insertTabelaPreco(TabelaPreco{.nome = nome, .codigo = codigo, .dataCriacao = rig.clock.now()});
    }

    // The reference is to the process-wide instance, the same one the code under test is given
    // through baixar().
    DatabaseHelper &db = DatabaseHelper::instance();
    ErpClientRig rig;
    // Must stay declared after rig: members are built in declaration order, and this one is built
    // on rig.erp.
    fakeerp::FakeErpDadosCompletos servidor{rig.erp};
};

// ---- Selection ----

TEST_F(SyncClientesDadosCompletosApiTest, NothingToFetchSendsNothing) {
    // A complete client that is neither modified nor marked, so no rule selects it.
    cliente(1);
    EXPECT_EQ(baixar({}), zeros());
    // An ERP person id without a local client is not asked for, and its mark goes.
    DatabaseSyncControl::marcarDadosCompletosPendentes(*db.database(), 999);
    // The id arrives by both routes here, in the argument and as a stored mark. The mark has to go
    // even without a request, or it would stay with no client whose data could ever settle it.
    EXPECT_EQ(baixar({999}), zeros());
    EXPECT_TRUE(servidor.requests().isEmpty());
    EXPECT_TRUE(marcados().isEmpty());
}

// Two halves: first what counts as incomplete, then which clients win when there are more than the
// limit.
TEST_F(SyncClientesDadosCompletosApiTest, IncompleteClientsAreFetchedOldestFirstUpToTheLimit) {
    const qint64 semEndereco = cliente(1, true);
    // Blanks alone count as no address, so testing the column for NULL or the empty string would
    // not be enough to select this client.
    db.database()->execute("UPDATE clientes SET endereco = '  ' WHERE id = ?", {semEndereco});
    const qint64 comLinha = cliente(2, true);
    db.database()->execute("UPDATE clientes SET endereco = NULL WHERE id = ?", {comLinha});
    // The address column is NULL, but a row in enderecos_cliente counts as an address too. That is
    // why client 2 is missing from the expected set.
    db.insertEnderecoCliente(
        EnderecoCliente{.idCliente = comLinha, .endereco = "Rua X", .sincronizado = true});
    const qint64 semEmail = cliente(3, true);
    db.database()->execute("UPDATE clientes SET email = '' WHERE id = ?", {semEmail});
    const qint64 semTelefone = cliente(4, true);
    db.database()->execute("UPDATE clientes SET telefone = NULL WHERE id = ?", {semTelefone});
    cliente(5, true);
    Api::sincronizarDadosCompletos(db, rig.api, {}, rig.clock);
    const QList<QList<qint64>> primeiro = servidor.requests();
    ASSERT_EQ(primeiro.size(), 1);
    // Compared as a set because only membership matters here. Client 2 has its address row and
    // client 5 is complete, which leaves 1, 3 and 4.
    EXPECT_EQ(QSet<qint64>(primeiro[0].cbegin(), primeiro[0].cend()), (QSet<qint64>{1, 3, 4}));

    // 260 incomplete: never-synchronised first, then the oldest, then by id; 250 of them.
    db.database()->execute("DELETE FROM clientes");
    // A single transaction gives one commit for the 260 inserts instead of one for each.
    db.database()->transaction([&] {
        for (int i = 1; i <= 260; ++i) {
            Cliente c{.idPessoa = 1000 + i, .razaoSocial = QStringLiteral("Incompleto %1").arg(i)};
            c.dataCriacao = rig.clock.now();
            // Dates fall as i grows: client 6 gets 254 seconds after midnight and client 260 gets
            // midnight itself. The first five have no date. The 250 places therefore go to those
            // five and to the 245 oldest, 16 to 260, which leaves out exactly 6 to 15.
            if (i > 5)
                c.ultimaSincronizacao = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(260 - i);
            db.insertCliente(c);
        }
    });
    baixar({});
    QSet<qint64> enviados;
    // The request log still holds the one request from the first half, so it is skipped. The 250
    // ids are spread over several slices and have to be joined before they are counted.
    for (const QList<qint64> &ids : servidor.requests().mid(1))
        enviados.unite(QSet<qint64>(ids.cbegin(), ids.cend()));
    EXPECT_EQ(enviados.size(), 250);
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(enviados.contains(1000 + i)) << i; // no date
    for (int i = 256; i <= 260; ++i)
        EXPECT_TRUE(enviados.contains(1000 + i)) << i; // the oldest dates
    for (int i = 6; i <= 15; ++i)
        EXPECT_FALSE(enviados.contains(1000 + i)) << i; // the newest dates
}

TEST_F(SyncClientesDadosCompletosApiTest, SlicesOfFiftyInNameOrder) {
    QSet<qint64> modificados;
    db.database()->transaction([&] {
        for (int i = 1; i <= 120; ++i) {
            // Names run against the ids: client 1 is "Cliente 199" and client 120 is "Cliente
            // 080". The zero padding makes text order equal to number order; without it "Cliente
            // 80" would sort after "Cliente 199".
            cliente(i, true, QStringLiteral("Cliente %1").arg(200 - i, 3, 10, QLatin1Char('0')));
            modificados.insert(i);
        }
    });
    baixar(modificados);
    const QList<QList<qint64>> pedidos = servidor.requests();
    // 120 clients make slices of 50, 50 and 20.
    ASSERT_EQ(pedidos.size(), 3);
    EXPECT_EQ(pedidos[0].size(), 50);
    EXPECT_EQ(pedidos[1].size(), 50);
    EXPECT_EQ(pedidos[2].size(), 20);
    // Client 120 has the lowest name and client 1 the highest, so the two ends of the sequence
    // show that slices are cut after sorting by name and not by id.
    EXPECT_EQ(pedidos[0].first(), 120); // the name order
    EXPECT_EQ(pedidos[2].last(), 1);
    const QJsonObject corpo = rig.erp.appRequests("clientes/dados-completos-batch")[0].jsonBody();
    // QJsonObject returns its keys sorted, so this comparison does not depend on the order in
    // which the body was built. It also fails when a further key is sent.
    EXPECT_EQ(corpo.keys(), (QStringList{"idPessoas", "includeFotos"}));
    EXPECT_EQ(corpo.value("includeFotos"), QJsonValue(false));
}

// ---- Slices and their failures ----

class DadosCompletosSlicesTest : public SyncClientesDadosCompletosApiTest {
protected:
    // 60 clients: two slices, 50 and 10, each client with the full data set.
    DadosCompletosSlicesTest() {
        db.database()->transaction([&] {
            for (int i = 1; i <= 60; ++i) {
                ids.insert(i);
                // The padded names "C001" to "C060" make name order equal to id order. That fixes
                // the slices: 1 to 50 in the first and 51 to 60 in the second, which the expected
                // numbers rely on.
                locais.insert(i, cliente(i, true, QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0'))));
                servidor.set(i, fakeerp::dadosCompletos(i));
                // One catalogue entry per client, so that the price table counter can reach the
                // same n as the other kinds in uns().
                tabelaPreco(QStringLiteral("Tabela %1").arg(i), QStringLiteral("T%1").arg(i));
            }
        });
    }
    // ERP person ids, in the form baixar() takes them.
    QSet<qint64> ids;
    QMap<qint64, qint64> locais; // idPessoa -> local id
};

// Runs the same 60 clients through each kind of failure. Two results are told apart: whether a
// client's data was applied, and whether its mark is gone. A failed slice keeps its marks so that
// it is asked for again; an answered one loses them even where it brought nothing for a client.
TEST_F(DadosCompletosSlicesTest, FailedOrRefusedSlicesLeaveTheOthersApplied) {
    struct Case {
        const char *name;
        std::function<void()> prepare;
        int requests;
        int applied; // clients whose data arrived
        int marked;  // clients still waiting for it
    };
    // The last number of each case is the clients still marked. In the last case a slice of 50 is
    // refused as too large and asked for again as five tens, while the slice of 10 fits at once: 1
    // + 5 + 1 requests, with all 60 applied.
    const QList<Case> cases{
        {"success false ignores the first slice",
         [&] {
             // The scripted reply serves one request, here the first slice. The second gets the
             // normal answer, hence 10 applied and the first 50 still marked. The HTTP status is
             // 200, so the status alone does not make an answer good.
             servidor.route().then(ScriptedReply::json(200, QJsonObject{{"success", false}}));
         },
         2, 10, 50},
        {"a server error ignores the first slice",
         [&] { servidor.route().then(FakeErpServer::failureReply(500, "INTERNAL", "Falha interna")); }, 2, 10,
         50},
        {"a person id as text costs only its client; the answer still settles the slice",
         [&] {
             // The person id has to be a JSON number. Client 12 is passed over, which gives 59
             // applied, but its mark goes with the others: the server did answer for its slice,
             // and keeping the mark would ask for the same unusable entry on each run.
             QJsonObject doze = fakeerp::dadosCompletos(12);
             doze.insert("idPessoaHadrel", "12");
             servidor.setRaw(12, doze);
         },
         2, 59, 0},
        {"an answer that knows none of the first slice settles it",
         [&] {
             // An empty client list is a valid answer. The 50 clients get no data and also lose
             // their marks, unlike after the error cases above.
             servidor.route().then(FakeErpServer::okReply(QJsonObject{{"clientes", QJsonArray{}}}));
         },
         2, 10, 0},
        {"a server error on the second slice, asked for while the first is applied",
         [&] {
             // Recognises the second slice by its ten ids instead of by its turn, and makes the
             // server fail from inside the hook. The first slice is still applied in full: 50
             // applied, 10 marked.
             servidor.setHook([&](const LoggedRequest &r) {
                 if (r.jsonBody().value("idPessoas").toArray().size() == 10)
                     servidor.failWith(FakeErpServer::failureReply(500, "INTERNAL", "Falha interna"));
             });
         },
         2, 50, 10},
        {"too large: five requests of ten, every kind applied", [&] { servidor.setMaxIds(10); }, 1 + 5 + 1,
         60, 0},
    };
    // The cases share one database and one fake server, so each pass first undoes what the
    // previous case wrote, logged or scripted.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The clients and the price table catalogue stay; only what the answers write is removed.
        // Otherwise rows of an earlier case would be counted as applied in this one.
        db.database()->execute("DELETE FROM enderecos_cliente");
        db.database()->execute("DELETE FROM telefones_cliente");
        db.database()->execute("DELETE FROM emails_cliente");
        db.database()->execute("DELETE FROM clientes_fotos");
        db.database()->execute("DELETE FROM responsaveis");
        db.database()->execute("DELETE FROM clientes_formas_pagamento");
        db.database()->execute("DELETE FROM clientes_condicoes_pagamento");
        db.database()->execute("DELETE FROM clientes_tabelas_preco");
        // Makes the request count below start from zero for this case.
        rig.erp.http().clearLog();
        // Puts client 12 back to a proper answer after the case that gave it a text id.
        for (int i = 1; i <= 60; ++i)
            servidor.set(i, fakeerp::dadosCompletos(i));
        // Larger than any slice, so nothing is refused for its size unless the case asks for that.
        servidor.setMaxIds(1000);
        servidor.setHook({});
        servidor.failWith(std::nullopt);
        // Starts each case with all 60 marked. The marks left at the end then show exactly which
        // clients were not settled.
        for (const qint64 id : std::as_const(ids))
            DatabaseSyncControl::marcarDadosCompletosPendentes(*db.database(), id);
        // Has to come after the resets above, which would otherwise wipe out the failure it
        // arranges.
        c.prepare();

        EXPECT_EQ(baixar(ids), uns(c.applied));
        EXPECT_EQ(marcados().size(), c.marked);
        EXPECT_EQ(servidor.requests().size(), c.requests);
        // Each full data set has one phone, so the sum of phone rows is the number of clients that
        // were applied.
        int comDados = 0;
        for (const qint64 local : std::as_const(locais)) {
            const int n = contar("telefones_cliente", local);
            comDados += n;
            if (n == 0)
                continue;
            // A client with a phone must have all the other kinds too. At least one is asked for
            // rather than exactly one because a client has two addresses.
            for (const char *t :
                 {"enderecos_cliente", "emails_cliente", "clientes_fotos", "responsaveis",
                  "clientes_formas_pagamento", "clientes_condicoes_pagamento", "clientes_tabelas_preco"})
                EXPECT_GE(contar(t, local), 1) << t;
        }
        EXPECT_EQ(comDados, c.applied);
    }
    // The refused slice's clients are the ones left out: the second slice always arrives.
    EXPECT_EQ(contar("telefones_cliente", locais[60]), 1);
}

// A rate limit differs from the other failures: it leaves the step as an exception instead of
// costing only its slice, since further requests would meet the same limit.
TEST_F(DadosCompletosSlicesTest, RateLimitsEndTheStep) {
    // A server text that marks a rate limit.
    servidor.route().then(FakeErpServer::failureReply(500, "INTERNAL", "Muitas requisições ao servidor"));
    // The status is the same 500 that merely skips a slice elsewhere. Here the text decides, so
    // the step has to look at the message before it treats an error as an ordinary slice failure.
    try {
        baixar(ids);
        FAIL() << "no rate limit";
    } catch (const RateLimitException &e) {
        // The exception carries the application's own standard wording, not the server's text.
        EXPECT_EQ(e.mensagem(), RateLimitException::standardMessage());
        // The server named no waiting time, and the retry falls 900 seconds, a quarter of an hour,
        // after the clock's now.
        EXPECT_EQ(e.retryAfter(), rig.clock.now().addSecs(900));
    }
    // The second slice is never asked for once the first has met the limit.
    EXPECT_EQ(servidor.requests().size(), 1);

    // Three 429s end the whole run with the rate-limit text.
    SyncRateLimitService rateLimit{rig.preferences, rig.clock};
    servidor.route().thenEach(
        {ScriptedReply::json(429, "{}"), ScriptedReply::json(429, "{}"), ScriptedReply::json(429, "{}")});
    SyncOperations ops;
    // The real step is taken from the standard operations, while the client step below is a stub
    // that reports the 60 ids as modified without asking the server. The queued 429s are therefore
    // left for the batch request.
    ops.sincronizarDadosCompletos = SyncOperations::standard().sincronizarDadosCompletos;
    ops.sincronizarClientes = [&](const SyncStepContext &) {
        return SyncClientesRecebidos{.count = 0, .idPessoasModificados = ids};
    };
    EXPECT_EQ(syncRunOutcome(rig, rateLimit, ops), SyncRateLimitService::mensagemRetomadaAutomatica());
}

// ---- Photos, responsible person, authorisations ----

TEST_F(SyncClientesDadosCompletosApiTest, AppliersTakeWhatTheirRulesAllow) {
    const qint64 id = cliente(1);
    tabelaPreco("Tabela A", "A");
    tabelaPreco("Tabela B", "B");
    // The server sends photos as Base64 text and the database keeps the decoded bytes, so the
    // checks compare with the decoded form.
    const QByteArray png1 = QByteArray::fromBase64(fakeerp::fotoPng(1).toLatin1());
    const QByteArray png2 = QByteArray::fromBase64(fakeerp::fotoPng(2).toLatin1());
    // Reads the table anew on each call, so every check sees the rows as its own answer left them.
    const auto fotos = [&] { return db.getClienteFotosByCliente(id); };

    struct Case {
        const char *name;
        QJsonObject dados;
        Contadores contadores; // only the keys that are not 0
        std::function<void()> check;
    };
    const QList<Case> cases{
        {"a photo as a number, non-Base64 or empty text is skipped",
         {{"fotos", lista({QJsonObject{{"idFotoHadrel", 1}, {"foto", 5}},
                           QJsonObject{{"idFotoHadrel", 2}, {"foto", "@@não é base64@@"}},
                           QJsonObject{{"idFotoHadrel", 3}, {"foto", ""}},
                           QJsonObject{{"idFotoHadrel", 4}, {"foto", fakeerp::fotoPng(1)}}})}},
         {{"fotos", 1}},
         [&] {
             // Only entry 4 is left of the four. Its ERP photo id becomes codFoto, and an absent
             // padrao is stored as false.
             ASSERT_EQ(fotos().size(), 1);
             EXPECT_EQ(fotos()[0].codFoto, 4);
             EXPECT_EQ(fotos()[0].foto, png1);
             EXPECT_FALSE(fotos()[0].padrao);
             EXPECT_TRUE(fotos()[0].sincronizado);
         }},
        {"the same photo id replaces the bytes; padrao as text fails its entry",
         {{"fotos",
           lista({QJsonObject{{"idFotoHadrel", 4}, {"foto", fakeerp::fotoPng(2)}, {"padrao", true}},
                  QJsonObject{{"idFotoHadrel", 5}, {"foto", fakeerp::fotoPng(1)}, {"padrao", "true"}}})}},
         {{"fotos", 1}},
         [&] {
             // Still one row: photo 4 was overwritten in place, and photo 5 was dropped because
             // padrao must be a JSON boolean. The counter is 1 for the same reason.
             ASSERT_EQ(fotos().size(), 1);
             EXPECT_EQ(fotos()[0].foto, png2);
             EXPECT_TRUE(fotos()[0].padrao);
         }},
        {"a photo list without this id keeps it",
         {{"fotos", lista({QJsonObject{{"idFotoHadrel", 9}, {"foto", fakeerp::fotoPng(1)}}})}},
         {{"fotos", 1}},
         [&] { EXPECT_EQ(fotos().size(), 2); }},
        {"a responsible person without a name empties the name",
         {{"responsavel", QJsonObject{{"nome", "Ana"}, {"rg", "12"}}}},
         {{"responsaveis", 1}},
         [&] { EXPECT_EQ(db.getResponsavelByCliente(id)->nome, "Ana"); }},
        {"... and a second one updates the same row",
         {{"responsavel", QJsonObject{{"cpf", "1"}}}},
         {{"responsaveis", 1}},
         [&] {
             // The person is replaced as a whole. The second object has neither nome nor rg, so
             // "Ana" and "12" give way to empty text instead of being kept from the earlier
             // answer.
             EXPECT_EQ(db.getResponsavelByCliente(id)->nome, "");
             EXPECT_EQ(db.getResponsavelByCliente(id)->rg, "");
             EXPECT_EQ(contar("responsaveis", id), 1);
         }},
        {"payment forms, conditions: entries missing a field are skipped",
         {{"formasPagamento",
           lista({QJsonObject{{"idForma", 1}, {"descForma", "Boleto"}}, QJsonObject{{"idForma", 2}},
                  QJsonObject{{"idForma", "3"}, {"descForma", "X"}}})},
          {"condicoesPagamento", lista({QJsonObject{{"idCondicao", 7}, {"descCondicao", "30 dias"}}})}},
         {{"formasPagamento", 1}, {"condicoesPagamento", 1}},
         [&] {
             // Form 1 is the only complete entry: form 2 has no description, and the third has its
             // id as text. Each bad entry is dropped without harming its neighbours.
             EXPECT_EQ(contar("clientes_formas_pagamento", id), 1);
             EXPECT_EQ(contar("clientes_condicoes_pagamento", id), 1);
         }},
        {"null keeps the lists",
         {{"formasPagamento", QJsonValue::Null}},
         {},
         [&] { EXPECT_EQ(contar("clientes_formas_pagamento", id), 1); }},
        {"an empty list removes them",
         {{"formasPagamento", QJsonArray{}}},
         {},
         [&] { EXPECT_EQ(contar("clientes_formas_pagamento", id), 0); }},
        {"price tables: by code, then by exact name, another case skipped",
         {{"tabelasPreco", lista({QJsonObject{{"descTabela", "Outra"}, {"codTabela", "B"}},
                                  QJsonObject{{"descTabela", "Tabela A"}, {"codTabela", "Z"}},
                                  QJsonObject{{"descTabela", "tabela b"}},
                                  QJsonObject{{"idTabela", 1.5}, {"descTabela", "Tabela A"}}})}},
         {{"tabelasPreco", 2}},
         [&] {
             // The first entry is found by code B and keeps the server's description, "Outra", not
             // the local name. The second has an unknown code and is found by name. "tabela b"
             // differs in case and finds nothing, and the entry with 1.5 as its id adds no row
             // although its name exists.
             const DbRows linhas = db.getClienteTabelasPreco(id);
             ASSERT_EQ(linhas.size(), 2);
             EXPECT_EQ(linhas[0].value("desc_tabela"), "Outra");
             EXPECT_EQ(linhas[0].value("cod_tabela"), "B");
             EXPECT_EQ(linhas[1].value("desc_tabela"), "Tabela A");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        servidor.set(1, c.dados);
        // Starts from every kind at 0, so a case also fails when its answer makes some kind count
        // that it did not mention.
        Contadores esperado = zeros();
        for (auto it = c.contadores.cbegin(); it != c.contadores.cend(); ++it)
            esperado[it.key()] = it.value();
        EXPECT_EQ(baixar({1}), esperado);
        c.check();
    }
}

// Guards against rewriting a client's lists on each run: an unchanged answer must leave the rows
// alone, and a changed entry must touch only its own row.
TEST_F(SyncClientesDadosCompletosApiTest, AuthorisationsAreWrittenOnlyWhereTheyChanged) {
    const qint64 id = cliente(1);
    tabelaPreco("Tabela 1", "T1");
    tabelaPreco("Tabela 2", "T2");
    // Dumps every column of every row, the id included. A row that was deleted and inserted again
    // under a new id therefore shows up even when its contents are the same.
    const auto linhas = [&] {
        QStringList result;
        for (const char *tabela :
             {"clientes_formas_pagamento", "clientes_condicoes_pagamento", "clientes_tabelas_preco"})
            for (const DbRow &row : db.database()->query(
                     QStringLiteral("SELECT * FROM %1 WHERE id_cliente = ? ORDER BY id").arg(tabela), {id})) {
                QStringList campos;
                for (auto it = row.cbegin(); it != row.cend(); ++it)
                    campos.append(it.key() + "=" + it.value().toString());
                result.append(QString::fromLatin1(tabela) + ": " + campos.join(", "));
            }
        return result;
    };
    QJsonObject dados{
        {"formasPagamento", lista({QJsonObject{{"idForma", 1}, {"descForma", "Boleto"}},
                                   QJsonObject{{"idForma", 2}, {"descForma", "Pix"}}})},
        {"condicoesPagamento", lista({QJsonObject{{"idCondicao", 7}, {"descCondicao", "30 dias"}}})},
        {"tabelasPreco", lista({QJsonObject{{"descTabela", "Tabela 1"}, {"codTabela", "T1"}},
                                QJsonObject{{"descTabela", "Tabela 2"}, {"codTabela", "T2"}}})}};
    servidor.set(1, dados);
    baixar({1});
    const QStringList primeira = linhas();
    // Two forms, one condition and two price tables, listed in that order. The indexes used
    // further down rely on it.
    ASSERT_EQ(primeira.size(), 5);

    // The same answer twice more: every row and id stays.
    for (int i = 0; i < 2; ++i) {
        // The counter tells how many entries were accepted, not how many rows were written: it
        // stays 2 although nothing changes in the table.
        EXPECT_EQ(baixar({1}).value("formasPagamento"), 2);
        EXPECT_EQ(linhas(), primeira);
    }

    // One form renamed, one gone: the renamed row keeps its id, the others are untouched.
    dados["formasPagamento"] = lista({QJsonObject{{"idForma", 1}, {"descForma", "Boleto Bancário"}}});
    servidor.set(1, dados);
    baixar({1});
    QStringList esperadas = primeira;
    // Index 0 is form 1 and index 1 is form 2, because the dump begins with the forms in id order.
    // The rename changes the text of the first and the missing entry removes the second; the other
    // three lines must match to the letter.
    esperadas[0].replace("desc_forma=Boleto", "desc_forma=Boleto Bancário");
    esperadas.removeAt(1);
    EXPECT_EQ(linhas(), esperadas);
}

// A failure after a list's delete but outside its entries leaves the client as it was; the
// rest of the slice is not applied, later slices are.
TEST_F(SyncClientesDadosCompletosApiTest, AClientIsAppliedWholeOrNotAtAll) {
    const qint64 a = cliente(1, true, "A");
    const qint64 b = cliente(2, true, "B");
    tabelaPreco("Tabela 1", "T1");
    for (const qint64 id : {a, b}) {
        // Older authorisations that a full answer would replace. If they are still there
        // afterwards, the deletes were rolled back along with the rest.
        db.insertClienteFormaPagamento(id, 50, "Antiga");
        db.insertClienteTabelaPreco(id, 1, "Antiga", std::nullopt);
    }
    servidor.set(1, fakeerp::dadosCompletos(1));
    servidor.set(2, fakeerp::dadosCompletos(2));
    // With the catalogue table gone, looking up a price table fails as a whole, not for a single
    // entry. This is the kind of error that has to undo everything already written for the client.
    db.database()->execute("ALTER TABLE tabelas_preco RENAME TO tabelas_preco_fora");

    // Nothing may be counted either: what was written before the failure was rolled back, and
    // client B belongs to the same slice.
    EXPECT_EQ(baixar({1, 2}), zeros());
    for (const qint64 id : {a, b}) {
        const DbRows formas = db.getClienteFormasPagamento(id);
        ASSERT_EQ(formas.size(), 1);
        // The old form and the old price table link are back, and no phone from the answer stayed
        // behind.
        EXPECT_EQ(formas[0].value("desc_forma"), "Antiga");
        EXPECT_EQ(contar("clientes_tabelas_preco", id), 1);
        EXPECT_EQ(contar("telefones_cliente", id), 0);
    }

    // A single entry that fails (the same form twice) costs only itself.
    db.database()->execute("ALTER TABLE tabelas_preco_fora RENAME TO tabelas_preco");
    QJsonObject dados = fakeerp::dadosCompletos(1);
    // Form 1 comes twice. The first entry and form 2 are stored and the repeat is refused, so the
    // counter and the row count are both 2; the older form 50 is no longer there.
    dados["formasPagamento"] = lista({QJsonObject{{"idForma", 1}, {"descForma", "Boleto"}},
                                      QJsonObject{{"idForma", 1}, {"descForma", "De novo"}},
                                      QJsonObject{{"idForma", 2}, {"descForma", "Pix"}}});
    servidor.set(1, dados);
    EXPECT_EQ(baixar({1}).value("formasPagamento"), 2);
    EXPECT_EQ(contar("clientes_formas_pagamento", a), 2);
}

// ---- Contact merge ----

class DadosCompletosMergeTest : public SyncClientesDadosCompletosApiTest {
protected:
    // One complete client is enough, as each case swaps its contacts and asks for the same person
    // id again.
    DadosCompletosMergeTest() { id = cliente(1); }
    // Sends an answer with a single kind of data, so the kinds left out play no part in the
    // result. tipo is both the key in the answer and the key of the counter to read.
    Contadores aplicar(const QString &tipo, const QJsonArray &entradas) {
        servidor.set(1, QJsonObject{{tipo, entradas}});
        return baixar({1});
    }
    qint64 id = 0;
};

// An entry is matched to a local address by ERP id or by a key made from street, number, district,
// city and postcode. Synchronised rows take the server's values; pending ones keep the user's text
// and at most gain the ERP id or turn synchronised when nothing differs.
TEST_F(DadosCompletosMergeTest, Addresses) {
    // Fills in the owner so the cases name only the fields that matter. A case that leaves
    // sincronizado out creates a pending address, one the device still has to send.
    const auto endereco = [&](EnderecoCliente e) {
        e.idCliente = id;
        return db.insertEnderecoCliente(e, rig.clock);
    };
    const auto linhas = [&] { return db.getEnderecosCliente(id); };
    // The server's version of one address, used by several cases that vary only the local row.
    const QJsonObject rua10{{"idPesEndHadrel", 70},    {"endereco", "Rua A"},  {"numero", "10"},
                            {"bairro", "Centro"},      {"cidade", "Campinas"}, {"cep", "13000-000"},
                            {"complemento", "Sala 1"}, {"padrao", true}};
    struct Case {
        const char *name;
        std::function<void()> prepare;
        QJsonArray entradas;
        int aplicados;
        std::function<void(const QList<EnderecoCliente> &)> check;
    };
    // Two cases show how the key is built. Number 10 in numero or in bairro gives the same key,
    // since the filled parts are joined in order and empty ones drop out. Punctuation stays, so
    // "13000000" and "13000-000" are different addresses.
    const QList<Case> cases{
        {"new address inserted, synchronised", [] {}, lista({rua10}), 1,
         [](const QList<EnderecoCliente> &l) {
             ASSERT_EQ(l.size(), 1);
             EXPECT_EQ(l[0].idPesEnd, 70);
             EXPECT_EQ(l[0].complemento, "Sala 1");
             EXPECT_TRUE(l[0].sincronizado && l[0].padrao);
         }},
        {"entry without ERP id ignored even when its content matches",
         [&] { endereco({.endereco = "Rua A", .numero = "10", .sincronizado = true}); },
         lista({QJsonObject{{"endereco", "Rua A"}, {"numero", "10"}, {"complemento", "X"}}}), 0,
         [](const QList<EnderecoCliente> &l) {
             // The entry would match by content, but without an ERP id it is passed over before
             // any matching. The local row is neither updated nor removed.
             ASSERT_EQ(l.size(), 1);
             EXPECT_FALSE(l[0].complemento);
         }},
        {"synchronised by content: updated, ERP id taken",
         [&] {
             // Lower case and a trailing blank do not hinder the match: the key ignores both. The
             // stored text then becomes the server's "Rua A".
             endereco({.endereco = "rua a ",
                       .numero = "10",
                       .bairro = "Centro",
                       .cidade = "Campinas",
                       .cep = "13000-000",
                       .sincronizado = true});
         },
         lista({rua10}), 1,
         [](const QList<EnderecoCliente> &l) {
             ASSERT_EQ(l.size(), 1);
             EXPECT_EQ(l[0].idPesEnd, 70);
             EXPECT_EQ(l[0].endereco, "Rua A");
             EXPECT_EQ(l[0].complemento, "Sala 1");
         }},
        {"parts moved between fields give the same key",
         [&] { endereco({.endereco = "Rua A", .bairro = "10", .cidade = "Campinas", .sincronizado = true}); },
         lista({QJsonObject{
             {"idPesEndHadrel", 71}, {"endereco", "Rua A"}, {"numero", "10"}, {"cidade", "Campinas"}}}),
         1, [](const QList<EnderecoCliente> &l) { ASSERT_EQ(l.size(), 1); }},
        {"a hyphen in the postcode is another key",
         [&] { endereco({.endereco = "Rua A", .cep = "13000000", .sincronizado = true}); },
         lista({QJsonObject{{"idPesEndHadrel", 72}, {"endereco", "Rua A"}, {"cep", "13000-000"}}}), 1,
         [](const QList<EnderecoCliente> &l) { EXPECT_EQ(l.size(), 2); }},
        {"pending, same key, other complemento: kept, pending, ERP id filled",
         [&] {
             // complemento is not part of the key, so the row is recognised as the same address
             // although the user edited it. Taking the server's value here would lose that edit.
             endereco({.endereco = "Rua A",
                       .numero = "10",
                       .complemento = "Sala 2 (editado)",
                       .bairro = "Centro",
                       .cidade = "Campinas",
                       .cep = "13000-000",
                       .padrao = true});
         },
         lista({rua10}), 1,
         [](const QList<EnderecoCliente> &l) {
             ASSERT_EQ(l.size(), 1);
             EXPECT_EQ(l[0].complemento, "Sala 2 (editado)");
             EXPECT_EQ(l[0].idPesEnd, 70);
             // Still waiting to be sent: the answer filled in the ERP id but did not confirm the
             // user's text. The entry counts as applied all the same.
             EXPECT_FALSE(l[0].sincronizado);
         }},
        {"pending, equal in every sent field: synchronised",
         [&] {
             // The server already has exactly these values, so there is nothing left to send and
             // the row can be marked as synchronised.
             endereco({.endereco = "Rua A",
                       .numero = "10",
                       .complemento = "Sala 1",
                       .bairro = "Centro",
                       .cidade = "Campinas",
                       .cep = "13000-000",
                       .padrao = true});
         },
         lista({rua10}), 1,
         [](const QList<EnderecoCliente> &l) {
             ASSERT_EQ(l.size(), 1);
             EXPECT_TRUE(l[0].sincronizado);
             EXPECT_EQ(l[0].idPesEnd, 70);
         }},
        {"pending matched by ERP id with another street: unchanged; no new address meanwhile; ids protect",
         [&] {
             // The ids match but the streets do not, so it is unclear how the user's address
             // relates to the server's. The pending row stays as it is, and unknown addresses such
             // as 90 are held back while that lasts. Address 80 is still updated, which makes the
             // count 1.
             endereco({.idPesEnd = 70, .endereco = "Rua Nova", .numero = "1"});
             endereco({.idPesEnd = 80, .endereco = "Rua B", .sincronizado = true});
             endereco({.idPesEnd = 81, .endereco = "Rua C", .sincronizado = true});
         },
         lista({rua10, QJsonObject{{"idPesEndHadrel", 80}, {"endereco", "Rua B"}, {"numero", "5"}},
                QJsonObject{{"idPesEndHadrel", 90}, {"endereco", "Rua Z"}}}),
         1,
         [](const QList<EnderecoCliente> &l) {
             ASSERT_EQ(l.size(), 2); // 81 removed, 90 not added
             const auto &nova = l[0].idPesEnd == 70 ? l[0] : l[1];
             const auto &b = l[0].idPesEnd == 70 ? l[1] : l[0];
             EXPECT_EQ(nova.endereco, "Rua Nova");
             EXPECT_FALSE(nova.sincronizado);
             EXPECT_EQ(b.numero, "5");
         }},
        {"empty list removes only synchronised addresses with an ERP id",
         [&] {
             // Only the first row goes. The second has no ERP id, so its absence from the answer
             // proves nothing, and the third is still pending; removing either could lose data the
             // server does not have.
             endereco({.idPesEnd = 1, .endereco = "Rua 1", .sincronizado = true});
             endereco({.endereco = "Rua 2", .sincronizado = true});
             endereco({.idPesEnd = 3, .endereco = "Rua 3"});
         },
         QJsonArray{}, 0, [](const QList<EnderecoCliente> &l) { EXPECT_EQ(l.size(), 2); }},
        {"wrong types fail only their entry", [] {},
         lista({QJsonObject{{"idPesEndHadrel", "70"}, {"endereco", "Rua A"}},
                QJsonObject{{"idPesEndHadrel", 71}, {"endereco", "Rua B"}, {"padrao", 1}},
                QJsonObject{{"idPesEndHadrel", 72}, {"endereco", "Rua C"}, {"numero", 5}}, QJsonValue("x"),
                QJsonObject{{"idPesEndHadrel", 73}, {"endereco", "Rua D"}}}),
         1,
         [](const QList<EnderecoCliente> &l) {
             // Of the five entries, the id as text, padrao as a number, numero as a number and the
             // bare string each fail alone. Address 73 comes last and still gets in, so a failure
             // does not end the list.
             ASSERT_EQ(l.size(), 1);
             EXPECT_EQ(l[0].idPesEnd, 73);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Unlike the applier cases, each case here starts from an empty table and builds its own
        // local rows in prepare().
        db.database()->execute("DELETE FROM enderecos_cliente");
        c.prepare();
        EXPECT_EQ(aplicar("enderecos", c.entradas).value("enderecos"), c.aplicados);
        c.check(linhas());
    }
}

// The merge rules for pending rows are those of the addresses, but the keys differ: a phone is
// compared by its digits, an e-mail by its text without outer blanks and regardless of case.
TEST_F(DadosCompletosMergeTest, PhonesAndEmails) {
    // As with the addresses, leaving sincronizado out makes the row a pending one.
    const auto telefone = [&](TelefoneCliente t) {
        t.idCliente = id;
        db.insertTelefoneCliente(t, rig.clock);
    };
    const auto email = [&](EmailCliente e) {
        e.idCliente = id;
        db.insertEmailCliente(e, rig.clock);
    };
    struct Case {
        const char *name;
        std::function<void()> prepare;
        // Names the list in the answer and also the counter that is compared with aplicados.
        QString tipo;
        QJsonArray entradas;
        int aplicados;
        std::function<void()> check;
    };
    const auto telefones = [&] { return db.getTelefonesCliente(id); };
    const auto emails = [&] { return db.getEmailsCliente(id); };
    const QList<Case> cases{
        {"punctuated phone matches its digits; the text becomes the server's",
         [&] { telefone({.telefone = "1933334444", .sincronizado = true}); }, "telefones",
         lista({QJsonObject{
             {"idTelefoneHadrel", 5}, {"telefone", " (19) 3333-4444 "}, {"observacao", "loja"}}}),
         1,
         [&] {
             ASSERT_EQ(telefones().size(), 1);
             // Only the outer blanks are removed. The punctuation is ignored for matching but kept
             // in the stored text.
             EXPECT_EQ(telefones()[0].telefone, "(19) 3333-4444");
             EXPECT_EQ(telefones()[0].idTelefone, 5);
             EXPECT_EQ(telefones()[0].observacao, "loja");
         }},
        {"pending phone, same digits, other observacao: kept, pending, ERP id filled",
         [&] { telefone({.telefone = "(19) 3333-4444", .observacao = "ligar à tarde"}); }, "telefones",
         lista(
             {QJsonObject{{"idTelefoneHadrel", 5}, {"telefone", "(19) 3333-4444"}, {"observacao", "loja"}}}),
         1,
         [&] {
             ASSERT_EQ(telefones().size(), 1);
             // The digits agree and only the note differs, so the user's note wins and the row
             // goes on waiting to be sent.
             EXPECT_EQ(telefones()[0].observacao, "ligar à tarde");
             EXPECT_EQ(telefones()[0].idTelefone, 5);
             EXPECT_FALSE(telefones()[0].sincronizado);
         }},
        {"pending phone equal in every sent field: synchronised",
         [&] { telefone({.telefone = "(19) 3333-4444", .observacao = "loja"}); }, "telefones",
         lista(
             {QJsonObject{{"idTelefoneHadrel", 5}, {"telefone", "(19) 3333-4444"}, {"observacao", "loja"}}}),
         1, [&] { EXPECT_TRUE(telefones()[0].sincronizado); }},
        {"pending phone matched by ERP id with other digits: unchanged; new phones still added",
         [&] { telefone({.idTelefone = 5, .telefone = "1111"}); }, "telefones",
         lista({QJsonObject{{"idTelefoneHadrel", 5}, {"telefone", "2222"}}, QJsonObject{{"telefone", "3333"}},
                QJsonObject{{"telefone", "  "}}, QJsonObject{{"idTelefoneHadrel", "9"}, {"telefone", "4444"}},
                QJsonObject{{"telefone", "5555"}, {"padrao", "true"}}}),
         1,
         [&] {
             // The pending "1111" is left alone although ERP id 5 now has "2222". Phones differ
             // from addresses here: the new "3333" is added anyway. The blank phone, the id as
             // text and padrao as text are dropped, which leaves one counted entry.
             ASSERT_EQ(telefones().size(), 2);
             for (const TelefoneCliente &t : telefones())
                 EXPECT_EQ(t.sincronizado, t.telefone == "3333") << t.telefone.toStdString();
         }},
        {"e-mail with blanks and capitals matches; stored as the server's trimmed text",
         [&] { email({.email = "ana@loja.com", .sincronizado = true}); }, "emails",
         lista({QJsonObject{{"idEmailHadrel", 3}, {"email", "  Ana@Loja.com "}}}), 1,
         [&] {
             ASSERT_EQ(emails().size(), 1);
             EXPECT_EQ(emails()[0].email, "Ana@Loja.com");
             EXPECT_EQ(emails()[0].idEmail, 3);
         }},
        {"pending e-mail, other padrao: kept, pending, ERP id filled",
         [&] { email({.email = "ana@loja.com", .padrao = true}); }, "emails",
         lista({QJsonObject{{"idEmailHadrel", 3}, {"email", "ana@loja.com"}, {"padrao", false}}}), 1,
         [&] {
             ASSERT_EQ(emails().size(), 1);
             // padrao was sent and differs, so it counts as an edit of the user's and keeps the
             // row pending.
             EXPECT_TRUE(emails()[0].padrao);
             EXPECT_EQ(emails()[0].idEmail, 3);
             EXPECT_FALSE(emails()[0].sincronizado);
         }},
        {"pending e-mail equal in every sent field: synchronised; absent padrao keeps it",
         [&] { email({.email = "ana@loja.com", .padrao = true}); }, "emails",
         lista({QJsonObject{{"idEmailHadrel", 3}, {"email", "ana@loja.com"}}}), 1,
         [&] {
             // Only fields that the entry carries are compared. A missing padrao is therefore no
             // difference and does not reset the local value to false.
             EXPECT_TRUE(emails()[0].sincronizado);
             EXPECT_TRUE(emails()[0].padrao);
         }},
        {"padrao as a number fails the entry", [] {}, "emails",
         lista({QJsonObject{{"email", "x@y.z"}, {"padrao", 1}}, QJsonObject{{"email", "w@y.z"}}}), 1,
         [&] {
             // The numeric padrao loses its entry, while the e-mail without one is inserted with
             // false.
             ASSERT_EQ(emails().size(), 1);
             EXPECT_FALSE(emails()[0].padrao);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied whatever the case's kind, so no case sees rows from an earlier
        // one.
        db.database()->execute("DELETE FROM telefones_cliente");
        db.database()->execute("DELETE FROM emails_cliente");
        c.prepare();
        EXPECT_EQ(aplicar(c.tipo, c.entradas).value(c.tipo), c.aplicados);
        c.check();
    }
}

// New rows go in many to a statement. One the database refuses sends the others in one at a
// time and gets the insert it would get alone: an e-mail or an address folds into the equal row
// (both entries count), a phone is refused and does not count.
TEST_F(DadosCompletosMergeTest, NewRowsTheDatabaseRefusesAmongOthers) {
    // Builds a server entry that differs only in id and street, so a clash comes from the ERP id
    // and not from the content.
    const auto endereco = [](int idPesEnd, const char *rua) {
        return QJsonObject{{"idPesEndHadrel", idPesEnd}, {"endereco", rua}, {"cidade", "Campinas"}};
    };
    struct Case {
        const char *name;
        const char *tipo;
        QJsonArray entradas;
        int aplicados;
        const char *tabela;
        int linhas;
    };
    const QList<Case> cases{
        {"the same e-mail twice", "emails",
         lista({QJsonObject{{"email", "a@x.com"}}, QJsonObject{{"email", "b@x.com"}},
                QJsonObject{{"idEmailHadrel", 7}, {"email", " A@x.com"}}}),
         3, "emails_cliente", 2},
        {"the same ERP address id twice", "enderecos",
         lista({endereco(1, "Rua A"), endereco(2, "Rua B"), endereco(1, "Rua C")}), 3, "enderecos_cliente",
         2},
        {"the same phone digits twice", "telefones",
         lista({QJsonObject{{"telefone", "(19) 1111"}}, QJsonObject{{"telefone", "2222"}},
                QJsonObject{{"telefone", "191111"}}}),
         2, "telefones_cliente", 2},
    };
    // No reset is needed between cases: each writes to a table of its own, and that table is still
    // empty when its turn comes.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(aplicar(c.tipo, c.entradas).value(c.tipo), c.aplicados);
        EXPECT_EQ(contar(c.tabela, id), c.linhas);
    }
    // Address 1 went in as "Rua A" and was then overwritten by the repeated id. The phone case
    // that ran in between sent no address list, so the addresses are still there.
    EXPECT_EQ(db.getEnderecosCliente(id).constFirst().endereco, "Rua C") << "the later entry's values win";
}

// A table's new rows may go in twice in one answer (before a write to the table, then at the
// answer's end): a row refused among the second ones gets its own insert, never that of a row
// that went in with the first.
TEST_F(DadosCompletosMergeTest, ARowRefusedAfterAnEarlierFlushGetsItsOwnInsert) {
    // A stored, synchronised address whose change forces a write in the middle of the answer.
    // Without it all new rows would go in together at the end.
    db.insertEnderecoCliente(
        EnderecoCliente{.idCliente = id, .idPesEnd = 9, .endereco = "Rua Nove", .sincronizado = true},
        rig.clock);
    const auto endereco = [](int idPesEnd, const char *rua) {
        return QJsonObject{{"idPesEndHadrel", idPesEnd}, {"endereco", rua}, {"cidade", "Campinas"}};
    };
    // Addresses 1 and 2 wait until address 9 is rewritten; 3 comes twice, and its second entry is
    // refused among the answer's last new rows and folds into the first.
    const QJsonArray entradas =
        lista({endereco(1, "Rua A"), endereco(2, "Rua B"), endereco(9, "Rua Nove Nova"), endereco(3, "Rua D"),
               endereco(3, "Rua E")});
    // All five count: two new addresses, the rewritten 9, the new 3 and its repeat, which folds
    // into it.
    EXPECT_EQ(aplicar("enderecos", entradas).value("enderecos"), 5);
    // Keyed by ERP id so the check does not depend on row order. Addresses 1 and 2 keeping their
    // own streets shows that the refused row was not confused with one from the first group.
    QMap<qint64, QString> ruas;
    for (const EnderecoCliente &e : db.getEnderecosCliente(id))
        ruas.insert(e.idPesEnd.value_or(0), e.endereco.value_or(QString()));
    EXPECT_EQ(ruas, (QMap<qint64, QString>{{1, "Rua A"}, {2, "Rua B"}, {3, "Rua E"}, {9, "Rua Nove Nova"}}));
}

// A phone the user saves while the merge has read the client's phones and not yet written them
// waits for the merge and survives, still to be sent.
TEST_F(DadosCompletosMergeTest, APhoneSavedDuringTheRequestSurvives) {
    const qint64 telefone = db.insertTelefoneCliente(
        TelefoneCliente{.idCliente = id, .idTelefone = 5, .telefone = "1111", .sincronizado = true},
        rig.clock);
    // The note differs from the stored phone, which gives the merge something to write to the very
    // row the user is editing.
    servidor.set(1, QJsonObject{{"telefones", lista({QJsonObject{{"idTelefoneHadrel", 5},
                                                                 {"telefone", "1111"},
                                                                 {"observacao", "do ERP"}}})}});
    ConcurrentSave salvar(*db.database());
    // The hook runs after the merge has read the phones and before it writes them, the only moment
    // at which a concurrent save could be overwritten or lost.
    Api::setGanchoAntesDeGravarParaTeste([&](qint64) {
        // Starts the save without waiting for it here. The merge has to go on and finish first, so
        // waiting inside the hook would block both sides.
        salvar.start([&] {
            TelefoneCliente editado = db.getTelefonesCliente(id).first();
            editado.telefone = "(19) 9999-0000";
            editado.sincronizado = false;
            db.updateTelefoneCliente(editado);
        });
    });
    const int aplicados = baixar({1}).value("telefones");
    // The hook is held by the class and not by the fixture. It refers to locals of this test, so
    // it must be removed before they go out of scope.
    Api::setGanchoAntesDeGravarParaTeste({});
    // The rows may be read only after the save has ended; before that the result would depend on
    // timing.
    salvar.join();
    EXPECT_EQ(aplicados, 1);
    const QList<TelefoneCliente> linhas = db.getTelefonesCliente(id);
    ASSERT_EQ(linhas.size(), 1);
    // The same row id shows that the phone was updated in place, not deleted and inserted again.
    EXPECT_EQ(linhas[0].id, telefone);
    EXPECT_EQ(linhas[0].telefone, "(19) 9999-0000");
    EXPECT_FALSE(linhas[0].sincronizado);
}

// An answer's commit does not wait for the disk (its clients' marks go in the same commit, so a
// power cut that drops it has them asked for again); the connection's own level is back after it.
TEST_F(DadosCompletosMergeTest, AnAnswerCommitsWithoutWaitingForTheDisk) {
    Database &database = *db.database();
    // In SQLite, 2 is FULL and 1 is NORMAL. Checking the starting level first makes sure that the
    // 1 seen later was set by the step.
    ASSERT_EQ(database.scalar("PRAGMA synchronous").toInt(), 2);
    int nivel = -1;
    // Reads the level on the same connection while the answer is being applied, because the
    // setting belongs to the connection and is put back before baixar() returns.
    Api::setGanchoAntesDeGravarParaTeste(
        [&](qint64) { nivel = database.scalar("PRAGMA synchronous").toInt(); });
    aplicar("telefones", lista({QJsonObject{{"idTelefoneHadrel", 5}, {"telefone", "1111"}}}));
    Api::setGanchoAntesDeGravarParaTeste({});
    EXPECT_EQ(nivel, 1);
    EXPECT_EQ(database.scalar("PRAGMA synchronous").toInt(), 2);
    EXPECT_TRUE(marcados().isEmpty());
}

// An address edit whose upload failed this run survives the batch, and goes up on the next run.
TEST_F(SyncClientesDadosCompletosApiTest, AnEditWhoseUploadFailedIsSentNextRun) {
    fakeerp::FakeErpClientStore loja(rig.erp);
    // Lets the batch answer come from the same store that uploads change, so the second run's
    // answer reflects what was sent.
    servidor.answerContactsFrom(loja);
    const qint64 idRemoto = loja.add(fakeerp::cliente(1));
    const QJsonObject salaUm{
        {"id", 1},        {"idPesEndHadrel", 70},    {"codPesEnd", 1},       {"endereco", "Rua A"},
        {"numero", "10"}, {"complemento", "Sala 1"}, {"cidade", "Campinas"}, {"padrao", true}};
    loja.setContatos(idRemoto, "enderecos", QJsonArray{salaUm});
    const qint64 id = db.insertCliente(Cliente{.idPessoa = 500001,
                                               .idRemoto = idRemoto,
                                               .razaoSocial = "Cliente 1",
                                               .dataCriacao = rig.clock.now(),
                                               .sincronizado = true});
    // The same address as the server's, ERP id included, with only complemento changed.
    // sincronizado is left out, so the row is pending and due to be uploaded.
    db.insertEnderecoCliente(EnderecoCliente{.idCliente = id,
                                             .idPesEnd = 70,
                                             .codPesEnd = 1,
                                             .endereco = "Rua A",
                                             .numero = "10",
                                             .complemento = "Sala 2",
                                             .cidade = "Campinas",
                                             .padrao = true},
                             rig.clock);
    // One failing reply for the upload. It is used up in the first run, so the second run's PUT
    // reaches the store.
    rig.erp.appRouteMatching("PUT", R"(clientes/\d+/(enderecos|emails|telefones)/\d+)")
        .then(FakeErpServer::failureReply(500, "INTERNAL", "Falha"));
    SyncRateLimitService rateLimit{rig.preferences, rig.clock};
    SyncOperations ops;
    const SyncOperations padrao = SyncOperations::standard();
    ops.enviarEnderecosPendentes = padrao.enviarEnderecosPendentes;
    ops.sincronizarDadosCompletos = padrao.sincronizarDadosCompletos;
    // Reports the client as modified in both runs, so its complete data is asked for right after
    // the failed upload as well as after the successful one.
    ops.sincronizarClientes = [](const SyncStepContext &) {
        return SyncClientesRecebidos{.count = 1, .idPessoasModificados = {500001}};
    };

    // The edit's upload failed on the way: the run says so, and the edit waits.
    EXPECT_EQ(syncRunOutcome(rig, rateLimit, ops), "Sincronização incompleta: Envio de endereços.");
    QList<EnderecoCliente> locais = db.getEnderecosCliente(id);
    ASSERT_EQ(locais.size(), 1);
    EXPECT_EQ(locais[0].complemento, "Sala 2");
    EXPECT_FALSE(locais[0].sincronizado);
    // The server still has the old text, so the batch really did offer a value that differs from
    // the user's.
    EXPECT_EQ(loja.contatos(idRemoto, "enderecos")[0].toObject().value("complemento"), "Sala 1");

    // An empty text means the run had nothing to report.
    EXPECT_EQ(syncRunOutcome(rig, rateLimit, ops), "");
    EXPECT_EQ(loja.contatos(idRemoto, "enderecos")[0].toObject().value("complemento"), "Sala 2");
    locais = db.getEnderecosCliente(id);
    ASSERT_EQ(locais.size(), 1);
    EXPECT_EQ(locais[0].complemento, "Sala 2");
    // Now that both sides hold "Sala 2" the row is no longer pending, so a later run has no edit
    // left to send.
    EXPECT_TRUE(locais[0].sincronizado);
}

} // namespace
