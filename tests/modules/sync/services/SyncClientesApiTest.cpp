#include "modules/sync/services/SyncClientesApi.h"

#include "database/DatabaseHelper.h"
#include "database/modules/DatabaseSyncControl.h"
#include "shared/errors/RateLimitException.h"
#include "support/LogFileCapture.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpClientes.h"
#include "support/order/OrderSeed.h"
#include "support/sync/ConcurrentSave.h"
#include "utils/DateTimeCodec.h"
#include "utils/JsonValues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSemaphore>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

const QDateTime kAgora(QDate(2024, 3, 6), QTime(12, 0), Qt::UTC);

class SyncClientesApiTest : public testing::Test {
protected:
    SyncClientesApiTest() {
        rig.clock.setNow(kAgora.toLocalTime());
        rig.signIn();
    }

    DatabaseHelper &db = DatabaseHelper::instance();
    ErpClientRig rig;
    fakeerp::FakeErpClientStore servidor{rig.erp};

    SyncClientesRecebidos baixar() { return SyncClientesApi::sincronizarClientes(db, rig.api, rig.clock); }

    qint64 local(Cliente cliente) {
        cliente.dataCriacao = rig.clock.now();
        return db.insertCliente(cliente);
    }
    static Cliente sincronizado(qint64 idPessoa, const QString &nome) {
        return Cliente{.idPessoa = idPessoa, .razaoSocial = nome, .sincronizado = true};
    }
    Cliente linha(qint64 id) { return *db.getCliente(id); }
    int total() { return db.database()->scalar("SELECT COUNT(*) FROM clientes").toInt(); }
    QList<LoggedRequest> pedidos() { return rig.erp.appRequests("clientes"); }
    std::optional<QDateTime> marca(const QString &chave) { return db.getUltimaSincronizacao(chave); }
};

// ---- Mapping ----

TEST(SyncClientesMapeamento, ReadsEachFieldByItsOwnRule) {
    ManualClock clock(QDateTime(QDate(2024, 3, 6), QTime(9, 0)));
    struct Case {
        const char *name;
        QJsonObject record;
        std::function<void(const Cliente &)> check;
    };
    const QList<Case> cases{
        {"empty object",
         {},
         [&](const Cliente &c) {
             EXPECT_EQ(c.razaoSocial, "");
             EXPECT_FALSE(c.idPessoa || c.idRemoto || c.cnpj || c.nomeFantasia || c.id);
             EXPECT_FALSE(c.orgaoPublico || c.bloqueado || c.novoCliente || c.avisoClienteServidor);
             EXPECT_TRUE(c.sincronizado);
             EXPECT_EQ(c.dataCriacao, clock.now());
             EXPECT_EQ(c.ultimaSincronizacao, clock.now());
         }},
        {"person id as padded text",
         {{"idPessoaHadrel", " 123 "}},
         [](const Cliente &c) { EXPECT_EQ(c.idPessoa, 123); }},
        {"unparsable person id hides the snake key",
         {{"idPessoaHadrel", "12a"}, {"id_pessoa_hadrel", 9}},
         [](const Cliente &c) { EXPECT_FALSE(c.idPessoa); }},
        {"snake key when camel absent",
         {{"id_pessoa_hadrel", 77}},
         [](const Cliente &c) { EXPECT_EQ(c.idPessoa, 77); }},
        {"zero is a person id", {{"idPessoaHadrel", 0}}, [](const Cliente &c) { EXPECT_EQ(c.idPessoa, 0); }},
        {"branch truncated", {{"codFilial", 3.7}}, [](const Cliente &c) { EXPECT_EQ(c.codFilial, 3); }},
        {"whole real is an integer, server id",
         {{"id", 5.0}},
         [](const Cliente &c) { EXPECT_EQ(c.idRemoto, 5); }},
        {"number as name", {{"razaoSocial", 123}}, [](const Cliente &c) { EXPECT_EQ(c.razaoSocial, "123"); }},
        {"real as text, shortest form",
         {{"inscricaoEstadual", 0.1}},
         [](const Cliente &c) { EXPECT_EQ(c.inscricaoEstadual, "0.1"); }},
        {"null name falls back",
         {{"razaoSocial", QJsonValue::Null}, {"razao_social", "Mercado"}},
         [](const Cliente &c) { EXPECT_EQ(c.razaoSocial, "Mercado"); }},
        {"documents kept as received",
         {{"cnpj", "12.345.678/0001-90"}, {"cpf", QJsonValue::Null}},
         [](const Cliente &c) {
             EXPECT_EQ(c.cnpj, "12.345.678/0001-90");
             EXPECT_FALSE(c.cpf);
         }},
        {"public body s", {{"orgaoPublico", "s"}}, [](const Cliente &c) { EXPECT_TRUE(c.orgaoPublico); }},
        {"public body padded S",
         {{"orgaoPublico", " S"}},
         [](const Cliente &c) { EXPECT_FALSE(c.orgaoPublico); }},
        {"public body 1", {{"orgaoPublico", 1}}, [](const Cliente &c) { EXPECT_FALSE(c.orgaoPublico); }},
        {"public body snake S",
         {{"orgao_publico", "S"}},
         [](const Cliente &c) { EXPECT_TRUE(c.orgaoPublico); }},
        {"blocked null",
         {{"bloqueado", QJsonValue::Null}},
         [](const Cliente &c) { EXPECT_FALSE(c.bloqueado); }},
        {"blocked true", {{"bloqueado", true}}, [](const Cliente &c) { EXPECT_TRUE(c.bloqueado); }},
        {"stamp in UTC",
         {{"ultimaSincronizacao", "2024-03-05T10:00:00Z"}},
         [](const Cliente &c) {
             EXPECT_EQ(c.ultimaSincronizacao, QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC));
         }},
        {"day/month/year passes to the change stamp",
         {{"ultimaSincronizacao", "05/03/2024"}, {"dataAtualizacao", "2024-03-04T08:00:00.000Z"}},
         [](const Cliente &c) {
             EXPECT_EQ(c.ultimaSincronizacao, QDateTime(QDate(2024, 3, 4), QTime(8, 0), Qt::UTC));
         }},
        {"a number hides the snake stamp",
         {{"ultimaSincronizacao", 5}, {"ultima_sincronizacao", "2024-01-01"}},
         [&](const Cliente &c) { EXPECT_EQ(c.ultimaSincronizacao, clock.now()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.check(SyncClientesApi::mapApiClienteToModel(c.record, clock));
    }

    for (const QJsonObject &bad : {QJsonObject{{"cnpj", 12345678000190.0}}, QJsonObject{{"bloqueado", "N"}},
                                   QJsonObject{{"bloqueado", 1}}, QJsonObject{{"cidade", QJsonArray{}}}}) {
        SCOPED_TRACE(QJsonDocument(bad).toJson().toStdString());
        EXPECT_THROW(SyncClientesApi::mapApiClienteToModel(bad, clock), JsonTypeError);
    }
    EXPECT_THROW(SyncClientesApi::mapApiClienteToModel(QJsonValue("x"), clock), JsonTypeError);
}

// ---- Mode, requests and watermarks ----

TEST_F(SyncClientesApiTest, FirstRunIsFullThenIncrementalSinceTheNewestStampLessTwoSeconds) {
    servidor.add(fakeerp::cliente(1)); // stamped 2024-03-05T10:00:00Z
    servidor.add(fakeerp::cliente(2));
    servidor.update(100001, {{"razaoSocial", "Renomeado"}}); // 10:00:02Z

    const SyncClientesRecebidos primeiro = baixar();
    EXPECT_EQ(primeiro.count, 2);
    EXPECT_EQ(primeiro.idPessoasModificados, (QSet<qint64>{500001, 500002}));
    ASSERT_EQ(pedidos().size(), 1);
    EXPECT_EQ(pedidos()[0].rawQuery, "page=1&limit=250");
    EXPECT_EQ(marca(SyncClientesApi::kSinceKey), QDateTime(QDate(2024, 3, 5), QTime(10, 0, 2), Qt::UTC));
    EXPECT_EQ(marca(SyncClientesApi::kLastFullKey), kAgora);
    EXPECT_EQ(*db.getClienteByIdPessoa(500002)->cpf, fakeerp::cpfPontuado(2));

    rig.erp.http().clearLog();
    rig.clock.advanceSecs(6 * 86400);
    servidor.update(100002, {{"nome_fantasia", "Filial"}});
    const SyncClientesRecebidos segundo = baixar();
    ASSERT_EQ(pedidos().size(), 2);
    EXPECT_EQ(pedidos()[0].rawQuery, "page=1&limit=1"); // the total probe
    EXPECT_EQ(pedidos()[1].queryValue("since"), "2024-03-05T10:00:00.000Z");
    // The two seconds of overlap bring the record changed at 10:00:02 again.
    EXPECT_EQ(segundo.idPessoasModificados, (QSet<qint64>{500001, 500002}));
    EXPECT_EQ(db.getClienteByIdPessoa(500002)->nomeFantasia, "Filial");
    EXPECT_EQ(marca(SyncClientesApi::kLastFullKey), kAgora); // a delta leaves it

    // Seven whole days after the last full download: full again.
    rig.erp.http().clearLog();
    rig.clock.advanceSecs(86400);
    baixar();
    EXPECT_EQ(pedidos().constLast().queryValue("since"), std::nullopt);
}

TEST_F(SyncClientesApiTest, TheTotalProbeDecidesBetweenDeltaAndFull) {
    const auto registrar = [&] {
        db.registrarSincronizacaoEm(SyncClientesApi::kSinceKey,
                                    QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC));
        db.registrarSincronizacaoEm(SyncClientesApi::kLastFullKey, kAgora.addDays(-1));
    };
    registrar();
    // 500 local clients, the ERP lists 501 of which person 1 is not one.
    db.database()->transaction([&] {
        for (int i = 1; i <= 500; ++i)
            local(sincronizado(i, QStringLiteral("Local %1").arg(i)));
    });
    QJsonArray registros;
    for (int i = 2; i <= 502; ++i)
        registros.append(QJsonObject{{"idPessoaHadrel", i},
                                     {"razaoSocial", QStringLiteral("ERP %1").arg(i)},
                                     {"dataAtualizacao", "2024-01-01T00:00:00Z"}});
    servidor.setRaw(registros);

    EXPECT_EQ(baixar().count, 501);
    const QList<LoggedRequest> log = pedidos();
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0].rawQuery, "page=1&limit=1");
    EXPECT_EQ(log[1].rawQuery, "page=1&limit=250");
    EXPECT_EQ(log[3].rawQuery, "page=3&limit=250");
    EXPECT_FALSE(db.getClienteByIdPessoa(1)) << "removed after the full download";
    EXPECT_EQ(total(), 501);

    struct Case {
        const char *name;
        std::function<void()> arrange;
    };
    const QList<Case> deltas{
        {"total 0", [&] { servidor.setRaw({}); }},
        {"failing probe",
         [&] {
             QJsonArray mais = registros;
             mais.append(QJsonObject{{"idPessoaHadrel", 600}, {"razaoSocial", "Mais um"}});
             servidor.setRaw(mais); // would force a full download, had the probe answered
             servidor.list().failPage(1, FakeErpPagedList::Fault::httpStatus(500));
         }},
    };
    for (const Case &c : deltas) {
        SCOPED_TRACE(c.name);
        registrar();
        servidor.setRaw(registros);
        c.arrange();
        rig.erp.http().clearLog();
        baixar();
        ASSERT_EQ(pedidos().size(), 2);
        EXPECT_EQ(pedidos()[1].queryValue("since"), "2024-03-05T09:59:58.000Z");
    }
}

// ---- Merge ----

TEST_F(SyncClientesApiTest, MergeProtectsPendingClientsAndMatchesByPersonIdFirst) {
    Cliente pendente = sincronizado(10, "Nome Local");
    pendente.sincronizado = false;
    pendente.cnpj = "11.111.111/0001-11";
    pendente.cidade = "Local";
    pendente.bloqueado = false;
    pendente.erroEnvio = "falhou";
    const qint64 idPendente = local(pendente);

    Cliente comFantasia = sincronizado(11, "Fantasia Vazia");
    comFantasia.nomeFantasia = "Antiga";
    const qint64 idVazia = local(comFantasia);
    comFantasia.idPessoa = 12;
    comFantasia.razaoSocial = "Fantasia Ausente";
    const qint64 idAusente = local(comFantasia);

    const qint64 idSemNome = local(sincronizado(13, "Guarda o Nome"));
    // Person 14's record carries the CNPJ of another client: the person id wins.
    const qint64 id14 = local(sincronizado(14, "Pessoa 14"));
    Cliente outro{.razaoSocial = "Dono do CNPJ", .cnpj = "22.222.222/0001-22", .novoCliente = true};
    const qint64 idOutro = local(outro);

    servidor.setRaw({
        QJsonObject{{"idPessoaHadrel", 10},
                    {"razaoSocial", "Nome ERP"},
                    {"cnpj", "33333333000133"},
                    {"cidade", "ERP"},
                    {"bloqueado", true},
                    {"idSituacao", 2},
                    {"descricaoSituacao", "Suspenso"},
                    {"ultimaSincronizacao", "2024-03-01T08:00:00Z"},
                    {"id", 7010}},
        QJsonObject{{"idPessoaHadrel", 11}, {"razaoSocial", "Fantasia Vazia"}, {"nomeFantasia", ""}},
        QJsonObject{{"idPessoaHadrel", 12}, {"razaoSocial", "Fantasia Ausente"}},
        QJsonObject{{"idPessoaHadrel", 13}, {"razaoSocial", "  "}},
        QJsonObject{{"idPessoaHadrel", 15}, {"razaoSocial", ""}},      // new, blank name stored
        QJsonObject{{"razaoSocial", " "}, {"cnpj", "44444444000144"}}, // no id, no name: skipped
        QJsonObject{{"idPessoaHadrel", 14}, {"razaoSocial", "Pessoa 14"}, {"cnpj", "22222222000122"}},
    });
    const SyncClientesRecebidos r = baixar();
    EXPECT_EQ(r.count, 6);
    EXPECT_EQ(r.idPessoasModificados, (QSet<qint64>{10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(DatabaseSyncControl::getDadosCompletosPendentes(*db.database()), r.idPessoasModificados)
        << "each client written waits for its complete data";

    const Cliente p = linha(idPendente);
    EXPECT_EQ(p.razaoSocial, "Nome Local");
    EXPECT_EQ(p.cnpj, "11.111.111/0001-11");
    EXPECT_EQ(p.cidade, "Local");
    EXPECT_TRUE(p.bloqueado);
    EXPECT_EQ(p.idSituacao, 2);
    EXPECT_EQ(p.descricaoSituacao, "Suspenso");
    EXPECT_EQ(p.idRemoto, 7010);
    EXPECT_EQ(p.ultimaSincronizacao, QDateTime(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC));
    EXPECT_FALSE(p.sincronizado) << "a pending client stays pending";
    EXPECT_FALSE(p.erroEnvio);

    EXPECT_EQ(linha(idVazia).nomeFantasia, "");
    EXPECT_EQ(linha(idAusente).nomeFantasia, "Antiga");
    EXPECT_EQ(linha(idSemNome).razaoSocial, "Guarda o Nome");
    EXPECT_EQ(db.getClienteByIdPessoa(15)->razaoSocial, "");
    EXPECT_FALSE(db.getClienteByCnpj("44444444000144"));
    EXPECT_EQ(linha(id14).cnpj, "22222222000122");
    EXPECT_EQ(linha(idOutro).razaoSocial, "Dono do CNPJ");
    EXPECT_FALSE(linha(idOutro).idPessoa);
}

TEST_F(SyncClientesApiTest, DocumentMatchInTheDatabaseAdoptsOnlyClientsWithoutPersonId) {
    // Company 8 and person 9 change their documents first; that drops the old CNPJ and CPF from
    // the page's index, so the next records with them are found by the database lookup.
    Cliente b = sincronizado(8, "B");
    b.cnpj = "55.555.555/0001-55";
    b.cpf = "123.456.789-01"; // its owner's: no person is found by it
    const qint64 idB = local(b);
    Cliente d = sincronizado(9, "D");
    d.cpf = "123 456 789 01"; // the same digits
    const qint64 idD = local(d);
    Cliente semId{.razaoSocial = "A novo", .cnpj = "55555555000155", .novoCliente = true};
    semId.erroEnvio = "falhou";
    const qint64 idA = local(semId);
    Cliente c = sincronizado(13, "C");
    c.cpf = "12345678901";
    c.sincronizado = false; // spared by the removal that follows the full download
    const qint64 idC = local(c);

    servidor.setRaw({
        QJsonObject{
            {"idPessoaHadrel", 8}, {"razaoSocial", "B"}, {"cnpj", "66666666000166"}, {"cpf", "98765432100"}},
        QJsonObject{{"idPessoaHadrel", 9}, {"razaoSocial", "D"}, {"cpf", "111.222.333-44"}},
        QJsonObject{
            {"idPessoaHadrel", 20}, {"razaoSocial", "A no ERP"}, {"cnpj", "55555555000155"}, {"id", 900}},
        QJsonObject{{"idPessoaHadrel", 21}, {"razaoSocial", "Outro"}, {"cpf", "123.456.789-01"}},
    });
    const SyncClientesRecebidos r = baixar();
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.idPessoasModificados, (QSet<qint64>{8, 9, 20}));
    EXPECT_EQ(DatabaseSyncControl::getDadosCompletosPendentes(*db.database()), r.idPessoasModificados)
        << "each client written waits for its complete data";

    const Cliente a = linha(idA);
    EXPECT_EQ(a.idPessoa, 20);
    EXPECT_EQ(a.idRemoto, 900);
    EXPECT_EQ(a.razaoSocial, "A novo") << "adoption keeps the local fields";
    EXPECT_FALSE(a.novoCliente);
    EXPECT_FALSE(a.erroEnvio);
    EXPECT_EQ(linha(idC).idPessoa, 13) << "a client with a person id is never taken over";
    EXPECT_EQ(linha(idC).razaoSocial, "C");
    EXPECT_FALSE(db.getClienteByIdPessoa(21));
    EXPECT_EQ(linha(idB).cnpj, "66666666000166");
    EXPECT_EQ(linha(idD).cpf, "111.222.333-44");
}

// A company row may hold its owner's CPF. That CPF names the owner, not the company: a person's
// record with it is a client of its own, never merged into the company, and a company's record
// that carries a CPF finds no person by it. Found in the page's index or in the database alike.
TEST_F(SyncClientesApiTest, ACpfFindsOnlyAPerson) {
    Cliente empresa = sincronizado(40, "Empresa do João Ltda");
    empresa.cnpj = "12.345.678/0001-95";
    empresa.cpf = "529.982.247-25"; // João's
    empresa.sincronizado = false;   // spared by the removal that follows a full download
    const qint64 idEmpresa = local(empresa);
    Cliente maria{.razaoSocial = "Maria Souza", .cpf = "111.444.777-35", .sincronizado = true};
    const qint64 idMaria = local(maria);

    servidor.setRaw({
        QJsonObject{{"idPessoaHadrel", 41}, {"razaoSocial", "João Pereira"}, {"cpf", "52998224725"}},
        QJsonObject{{"idPessoaHadrel", 42},
                    {"razaoSocial", "Maria Souza Comércio Ltda"},
                    {"cnpj", "98.765.432/0001-10"},
                    {"cpf", "11144477735"}}, // Maria owns it
    });
    const SyncClientesRecebidos r = baixar();
    EXPECT_EQ(r.count, 2);
    const Cliente e = linha(idEmpresa);
    ASSERT_EQ(e.idPessoa, 40) << "the company keeps its own person id";
    EXPECT_EQ(e.razaoSocial, "Empresa do João Ltda");
    const std::optional<Cliente> joao = db.getClienteByIdPessoa(41);
    ASSERT_TRUE(joao) << "the owner is a client of its own";
    EXPECT_NE(joao->id, idEmpresa);
    EXPECT_EQ(joao->razaoSocial, "João Pereira");
    const Cliente m = linha(idMaria);
    EXPECT_FALSE(m.idPessoa) << "a company's record takes no person by the CPF it carries";
    EXPECT_EQ(m.razaoSocial, "Maria Souza");
    ASSERT_TRUE(db.getClienteByIdPessoa(42));
    EXPECT_NE(db.getClienteByIdPessoa(42)->id, idMaria);
    EXPECT_EQ(total(), 4);

    // Found in the database once the index lost the key: the company's CPF still names no one.
    db.database()->execute("DELETE FROM clientes WHERE id_pessoa IN (41, 42)");
    db.database()->execute("DELETE FROM sync_control");
    Cliente dono = sincronizado(43, "Dono Antigo");
    dono.cpf = "529 982 247 25"; // the company's CPF digits
    const qint64 idDono = local(dono);
    servidor.setRaw({
        // The owner's row gives the CPF up first: the page's index drops it.
        QJsonObject{{"idPessoaHadrel", 43}, {"razaoSocial", "Dono Antigo"}, {"cpf", "86288366757"}},
        QJsonObject{{"razaoSocial", "João Pereira"}, {"cpf", "52998224725"}},
    });
    baixar();
    EXPECT_EQ(linha(idEmpresa).razaoSocial, "Empresa do João Ltda");
    EXPECT_EQ(linha(idDono).cpf, "86288366757");
    EXPECT_EQ(
        db.database()->scalar("SELECT COUNT(*) FROM clientes WHERE razao_social = 'João Pereira'").toInt(), 1)
        << "inserted as a client of its own";
}

// Two local clients may share a document; the page's index holds it under one of them. A client
// written takes its documents with it, shared or not: a later record of the page found only by
// that document is merged into the client just written, not into the other one.
TEST_F(SyncClientesApiTest, ASharedDocumentFollowsTheClientJustWritten) {
    // The same digits, written two ways (the table holds each text once).
    const struct {
        const char *campo; // of the local rows and the records
        QString digitos, pontuado;
    } documentos[] = {
        {"cnpj", "77777777000177", "77.777.777/0001-77"},
        {"cpf", "77777777777", "777.777.777-77"},
    };
    for (const auto &d : documentos) {
        SCOPED_TRACE(d.campo);
        const bool cnpj = QString(d.campo) == "cnpj";
        db.database()->execute("DELETE FROM clientes");
        Cliente alfa = sincronizado(30, "Alfa");
        // Read by name, the document is indexed under Beta, a client with no person id.
        Cliente beta{.razaoSocial = "Beta", .sincronizado = true};
        (cnpj ? alfa.cnpj : alfa.cpf) = d.digitos;
        (cnpj ? beta.cnpj : beta.cpf) = d.pontuado;
        const qint64 idAlfa = local(alfa);
        const qint64 idBeta = local(beta);

        servidor.setRaw({
            QJsonObject{{"idPessoaHadrel", 30}, {"razaoSocial", "Alfa"}, {d.campo, d.digitos}},
            QJsonObject{{"razaoSocial", "Alfa Matriz"}, {d.campo, d.digitos}},
        });
        EXPECT_EQ(baixar().count, 2);
        EXPECT_EQ(linha(idAlfa).razaoSocial, "Alfa Matriz");
        EXPECT_EQ(linha(idBeta).razaoSocial, "Beta");
        EXPECT_EQ(total(), 2);
        db.database()->execute("DELETE FROM sync_control");
    }
}

// A record found by a document (never by its person id) whose local client carries another ERP
// person id: the ERP holds two persons with one document. Whether the page's index finds the client
// or the database does once the index lost the key, the client here keeps its person id and data,
// the record is not kept: it is named with why, the step is incomplete, and the since row stays at
// the record, so the next run asks for it again.
struct OutraPessoa {
    const char *nome;
    std::function<void(SyncClientesApiTest &)> preparar; // the client here, of person 9
    QString documento;                                   // as the record of person 50 carries it
    std::string motivo;                                  // how the reason starts
};
void PrintTo(const OutraPessoa &c, std::ostream *os) {
    *os << c.nome;
}

class SyncClientesApiOutraPessoa : public SyncClientesApiTest,
                                   public testing::WithParamInterface<OutraPessoa> {
public:
    using SyncClientesApiTest::local;
    using SyncClientesApiTest::servidor;
    using SyncClientesApiTest::sincronizado;
    qint64 aqui = 0;
};

TEST_P(SyncClientesApiOutraPessoa, ADocumentNeverGivesAClientAnotherPersonId) {
    const OutraPessoa &c = GetParam();
    c.preparar(*this);
    const bool cnpj = c.documento.size() > 14;
    const qint64 registro = servidor.add(QJsonObject{
        {"idPessoaHadrel", 50}, {"razaoSocial", "Cinquenta"}, {cnpj ? "cnpj" : "cpf", c.documento}});
    servidor.add(QJsonObject{{"idPessoaHadrel", 51}, {"razaoSocial", "Cinquenta e um"}});
    servidor.add(
        QJsonObject{{"idPessoaHadrel", 9}, {"razaoSocial", "Nove"}, {cnpj ? "cnpj" : "cpf", c.documento}});

    LogFileCapture log;
    const SyncClientesRecebidos r = baixar();
    const QStringList linhas = log.finish();
    EXPECT_EQ(linha(aqui).idPessoa, 9) << "the client here keeps its person id";
    EXPECT_EQ(linha(aqui).razaoSocial, "Nove");
    EXPECT_FALSE(db.getClienteByIdPessoa(50));
    EXPECT_TRUE(db.getClienteByIdPessoa(51)) << "the record fails alone";
    EXPECT_FALSE(r.idPessoasModificados.contains(50));
    EXPECT_FALSE(r.completo);
    ASSERT_EQ(r.naoGuardados.size(), 1);
    EXPECT_EQ(r.naoGuardados.first().registro, "Cliente Cinquenta");
    EXPECT_EQ(r.naoGuardados.first().situacao, RegistroRecusado::Situacao::naoGuardado);
    EXPECT_TRUE(r.naoGuardados.first().motivo.startsWith(QString::fromStdString(c.motivo)))
        << r.naoGuardados.first().motivo.toStdString();
    EXPECT_EQ(linhas.filter("não guardado").size(), 1) << linhas.join('\n').toStdString();
    const QDateTime carimbo =
        *SyncClientesApi::parseApiDataAtualizacao(servidor.record(registro)->value("dataAtualizacao"));
    ASSERT_TRUE(marca(SyncClientesApi::kSinceKey));
    EXPECT_LE(*marca(SyncClientesApi::kSinceKey), carimbo) << "the next run asks for it again";

    const SyncClientesRecebidos seguinte = baixar();
    EXPECT_EQ(seguinte.naoGuardados.size(), 1) << "the next run meets it again";
    EXPECT_FALSE(seguinte.completo);
    EXPECT_EQ(linha(aqui).idPessoa, 9);
    EXPECT_FALSE(db.getClienteByIdPessoa(50));
}

INSTANTIATE_TEST_SUITE_P(
    Ramos, SyncClientesApiOutraPessoa,
    testing::Values(
        OutraPessoa{"TheIndexByCnpj",
                    [](SyncClientesApiTest &t) {
                        auto &o = static_cast<SyncClientesApiOutraPessoa &>(t);
                        Cliente nove = SyncClientesApiOutraPessoa::sincronizado(9, "Nove");
                        nove.cnpj = "11.222.333/0001-81";
                        o.aqui = o.local(nove);
                    },
                    "11.222.333/0001-81",
                    "o CNPJ 11.222.333/0001-81 é, neste computador, do cliente Nove, da pessoa 9"},
        OutraPessoa{"TheIndexByCpf",
                    [](SyncClientesApiTest &t) {
                        auto &o = static_cast<SyncClientesApiOutraPessoa &>(t);
                        Cliente nove = SyncClientesApiOutraPessoa::sincronizado(9, "Nove");
                        nove.cpf = "529.982.247-25";
                        o.aqui = o.local(nove);
                    },
                    "52998224725", "o CPF 52998224725 é, neste computador, do cliente Nove, da pessoa 9"},
        // Another client here held the CNPJ too (written another way) and gives it up first in the
        // page: the index loses the key, and the database finds the client of person 9.
        OutraPessoa{"TheDatabaseByCnpj",
                    [](SyncClientesApiTest &t) {
                        auto &o = static_cast<SyncClientesApiOutraPessoa &>(t);
                        Cliente nove = SyncClientesApiOutraPessoa::sincronizado(9, "Nove");
                        nove.cnpj = "11.222.333/0001-81";
                        o.aqui = o.local(nove);
                        Cliente oito = SyncClientesApiOutraPessoa::sincronizado(8, "Zeta"); // later by name
                        oito.cnpj = "11222333000181";
                        o.local(oito);
                        o.servidor.add(QJsonObject{
                            {"idPessoaHadrel", 8}, {"razaoSocial", "Zeta"}, {"cnpj", "22.333.444/0001-05"}});
                    },
                    "11.222.333/0001-81",
                    "o CNPJ 11.222.333/0001-81 é, neste computador, do cliente Nove, da pessoa 9"}),
    [](const testing::TestParamInfo<OutraPessoa> &i) { return std::string(i.param.nome); });

// A record whose row the database refuses (a unique key) is not kept: named with why, alone (the
// rest of its page is kept), and asked for again by the next run.
TEST_F(SyncClientesApiTest, ARecordTheDatabaseRefusesIsNamedAndFailsAlone) {
    db.database()->execute("CREATE TRIGGER recusa_cliente BEFORE INSERT ON clientes WHEN NEW.id_pessoa = 61 "
                           "BEGIN SELECT RAISE(ABORT, 'UNIQUE constraint failed: clientes.cpf'); END");
    servidor.add(QJsonObject{{"idPessoaHadrel", 60}, {"razaoSocial", "Sessenta"}});
    servidor.add(QJsonObject{{"idPessoaHadrel", 61}, {"razaoSocial", "Sessenta e um"}});
    servidor.add(QJsonObject{{"idPessoaHadrel", 62}, {"razaoSocial", "Sessenta e dois"}});
    const SyncClientesRecebidos r = baixar();
    EXPECT_FALSE(r.completo);
    EXPECT_EQ(r.count, 2);
    EXPECT_TRUE(db.getClienteByIdPessoa(60) && db.getClienteByIdPessoa(62));
    ASSERT_EQ(r.naoGuardados.size(), 1);
    EXPECT_EQ(r.naoGuardados.first().registro, "Cliente Sessenta e um");
    EXPECT_TRUE(
        r.naoGuardados.first().motivo.startsWith("o banco de dados deste computador recusou o cliente"))
        << r.naoGuardados.first().motivo.toStdString();

    db.database()->execute("DROP TRIGGER recusa_cliente");
    const SyncClientesRecebidos seguinte = baixar();
    EXPECT_TRUE(seguinte.completo);
    EXPECT_TRUE(seguinte.naoGuardados.isEmpty());
    EXPECT_TRUE(db.getClienteByIdPessoa(61)) << "the next run asks for it again";
}

// A client is written only with its mark: the mark is all that brings its complete data to a
// later run once the watermark has moved on. A mark the database refuses fails that record (a
// new client is not inserted, a known one keeps its row) and leaves the step incomplete.
TEST_F(SyncClientesApiTest, AClientWhoseWaitingMarkCannotBeWrittenIsNotWritten) {
    const qint64 id31 = local(sincronizado(31, "Antigo"));
    db.database()->execute("CREATE TRIGGER recusa_marca BEFORE INSERT ON clientes_dados_completos_pendentes "
                           "WHEN NEW.id_pessoa IN (31, 32) BEGIN SELECT RAISE(ABORT, 'marca recusada'); END");
    servidor.setRaw({
        QJsonObject{{"idPessoaHadrel", 30}, {"razaoSocial", "Trinta"}},
        QJsonObject{{"idPessoaHadrel", 31}, {"razaoSocial", "Novo"}},
        QJsonObject{{"idPessoaHadrel", 32}, {"razaoSocial", "Trinta e dois"}},
        QJsonObject{{"idPessoaHadrel", 33}, {"razaoSocial", "Trinta e três"}},
    });
    LogFileCapture log;
    const SyncClientesRecebidos r = baixar();
    const QStringList linhas = log.finish();

    EXPECT_FALSE(r.completo);
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(r.idPessoasModificados, (QSet<qint64>{30, 33}));
    EXPECT_EQ(DatabaseSyncControl::getDadosCompletosPendentes(*db.database()), (QSet<qint64>{30, 33}));
    EXPECT_EQ(linha(id31).razaoSocial, "Antigo");
    EXPECT_FALSE(db.getClienteByIdPessoa(32));
    EXPECT_TRUE(db.getClienteByIdPessoa(30) && db.getClienteByIdPessoa(33));
    EXPECT_EQ(std::count_if(linhas.cbegin(), linhas.cend(),
                            [](const QString &l) {
                                return l.contains("Cliente ignorado") && l.contains("marca recusada");
                            }),
              2)
        << linhas.join('\n').toStdString();
}

// The page's local rows are read in one go: a client listed twice merges onto its own first
// write, and a row that cannot be read fails only its own record.
TEST_F(SyncClientesApiTest, ThePagesOwnReadsNeverHideAWriteOrABadRow) {
    const qint64 id30 = local(sincronizado(30, "Trinta"));
    const qint64 id31 = local(sincronizado(31, "Trinta e um"));
    const qint64 id32 = local(sincronizado(32, "Trinta e dois"));
    servidor.setRaw({
        QJsonObject{{"idPessoaHadrel", 30}, {"razaoSocial", "Trinta"}, {"cidade", "Primeira"}},
        QJsonObject{{"idPessoaHadrel", 30}, {"razaoSocial", "Trinta"}, {"nomeFantasia", "Segunda"}},
        QJsonObject{{"idPessoaHadrel", 31}, {"razaoSocial", "Trinta e um"}},
        QJsonObject{{"idPessoaHadrel", 32}, {"razaoSocial", "Trinta e dois"}},
    });
    EXPECT_EQ(baixar().count, 4);
    EXPECT_EQ(linha(id30).cidade, "Primeira") << "the second record merged onto the first one's write";
    EXPECT_EQ(linha(id30).nomeFantasia, "Segunda");

    db.database()->execute("UPDATE clientes SET bloqueado = 'talvez' WHERE id = ?", {id31});
    servidor.setRaw({
        QJsonObject{{"idPessoaHadrel", 31}, {"razaoSocial", "Ilegível"}},
        QJsonObject{{"idPessoaHadrel", 32}, {"razaoSocial", "Trinta e dois ERP"}},
    });
    EXPECT_EQ(baixar().count, 1);
    EXPECT_EQ(linha(id32).razaoSocial, "Trinta e dois ERP");
    EXPECT_EQ(db.database()->scalar("SELECT razao_social FROM clientes WHERE id = ?", {id31}).toString(),
              "Trinta e um");
}

TEST_F(SyncClientesApiTest, AFullDownloadAgainRewritesOnlyTheRowsItChanges) {
    const auto registro = [](qint64 idPessoa, const QString &nome) {
        return QJsonObject{{"idPessoaHadrel", idPessoa},
                           {"razaoSocial", nome},
                           {"cidade", "Campinas"},
                           {"dataAtualizacao", "2024-03-05T10:00:00.000Z"}};
    };
    servidor.setRaw({registro(40, "Igual"), registro(41, "Flag nula"), registro(42, "Antigo"),
                     registro(43, "Data com espaço")});
    ASSERT_EQ(baixar().count, 4);

    // The rows as an older version or another writer may have left them: the merge gives the
    // same client, but writing it would still change the stored values.
    Database &database = *db.database();
    database.execute("UPDATE clientes SET orgao_publico = NULL WHERE id_pessoa = 41");
    database.execute("UPDATE clientes SET data_criacao = '2024-03-06 09:00:00' WHERE id_pessoa = 43");
    servidor.setRaw({registro(40, "Igual"), registro(41, "Flag nula"), registro(42, "Novo"),
                     registro(43, "Data com espaço")});
    database.execute("DELETE FROM sync_control");
    database.execute("CREATE TEMP TABLE escritas (id_pessoa INTEGER)");
    database.execute("CREATE TEMP TRIGGER registra_escrita AFTER UPDATE ON main.clientes "
                     "BEGIN INSERT INTO escritas VALUES (new.id_pessoa); END");

    const SyncClientesRecebidos r = baixar();
    QSet<qint64> escritas;
    for (const QVariantMap &row : database.query("SELECT id_pessoa FROM escritas"))
        escritas.insert(row.value("id_pessoa").toLongLong());
    database.execute("DROP TRIGGER temp.registra_escrita");
    database.execute("DROP TABLE temp.escritas");

    EXPECT_EQ(escritas, (QSet<qint64>{41, 42, 43}));
    EXPECT_EQ(r.count, 4) << "an unchanged client still counts";
    EXPECT_EQ(DatabaseSyncControl::getDadosCompletosPendentes(database), (QSet<qint64>{40, 41, 42, 43}))
        << "and still waits for its complete data";
    EXPECT_EQ(db.getClienteByIdPessoa(42)->razaoSocial, "Novo");
    EXPECT_EQ(database.scalar("SELECT orgao_publico FROM clientes WHERE id_pessoa = 41"),
              QVariant(qint64(0)));
    EXPECT_EQ(database.scalar("SELECT data_criacao FROM clientes WHERE id_pessoa = 43").toString(),
              DateTimeCodec::toIso(QDateTime(QDate(2024, 3, 6), QTime(9, 0))));
}

// ---- Removal ----

TEST_F(SyncClientesApiTest, FullDownloadRemovesOnlyWhatIsSafeToRemove) {
    OrderSeed seed; // empties the database: the ERP settings go with it
    seed.prepararPedidos();
    rig.pointAtFake();
    rig.signIn();
    const auto comPedidos = local(sincronizado(901, "Com pedidos"));
    for (int i = 0; i < 2; ++i)
        seed.row("pedidos", {{"id_vendedor", seed.vendedor},
                             {"id_loja", seed.loja},
                             {"id_cliente", comPedidos},
                             {"data_pedido", "2024-03-01"}});
    const auto semPedidos = local(sincronizado(902, "Sem pedidos"));
    Cliente pendente = sincronizado(903, "Pendente");
    pendente.sincronizado = false;
    const auto idPendente = local(pendente);
    const auto novo = local(Cliente{.razaoSocial = "Novo", .novoCliente = true});
    const auto comTelefone = local(sincronizado(904, "Telefone pendente"));
    seed.row("telefones_cliente",
             {{"id_cliente", comTelefone}, {"telefone", "11999990000"}, {"sincronizado", 0}});
    const auto naoMapeia = local(sincronizado(905, "Não mapeia"));
    // Nameless, but a store link and a route stop refer to it: the clean-up leaves it.
    const auto semNome = local(Cliente{.razaoSocial = " "});
    seed.vincular(semNome, seed.loja);
    const qint64 rota =
        seed.row("rotas", {{"nome", "Rota"}, {"id_vendedor", seed.vendedor}, {"id_loja", seed.loja}});
    seed.row("rotas_clientes", {{"id_rota", rota}, {"id_cliente", semNome}, {"ordem", 1}});
    const auto semNomeSolto = local(Cliente{.razaoSocial = ""});
    // Listed nowhere, but a route stop refers to it: the refused delete leaves it in place.
    const auto comParada = local(sincronizado(906, "Parada"));
    seed.row("rotas_clientes", {{"id_rota", rota}, {"id_cliente", comParada}, {"ordem", 2}});

    servidor.setRaw({QJsonObject{{"idPessoaHadrel", 950}, {"razaoSocial", "Só no ERP"}},
                     QJsonObject{{"idPessoaHadrel", 905}, {"razaoSocial", "X"}, {"cnpj", 1}}});
    EXPECT_EQ(baixar().count, 1);

    EXPECT_TRUE(linha(comPedidos).avisoClienteServidor);
    EXPECT_FALSE(db.getCliente(semPedidos));
    EXPECT_FALSE(db.getCliente(semNomeSolto));
    for (const qint64 mantido : {idPendente, novo, comTelefone, naoMapeia, semNome, comParada}) {
        SCOPED_TRACE(mantido);
        ASSERT_TRUE(db.getCliente(mantido));
        EXPECT_FALSE(db.getCliente(mantido)->avisoClienteServidor);
    }
    EXPECT_EQ(marca(SyncClientesApi::kLastFullKey), kAgora);
    EXPECT_EQ(marca(SyncClientesApi::kSinceKey), kAgora) << "no stamp received, none stored";
}

// ---- Page failures ----

TEST_F(SyncClientesApiTest, APageFailureKeepsEarlierPagesAndRemovesNothing) {
    using Fault = FakeErpPagedList::Fault;
    QJsonArray registros;
    for (int i = 1; i <= 600; ++i)
        registros.append(fakeerp::cliente(i));
    servidor.setRaw(registros);

    struct Case {
        const char *name;
        Fault fault;
        int times;
    };
    const QList<Case> cases{
        {"500", Fault::httpStatus(500), 1},
        // libcurl repeats a request once when a kept-alive connection turns out closed.
        {"closed connection", Fault::abruptClose(), 3},
        {"not JSON", Fault::notJson(), 1},
        {"success false", Fault::successFalse(), 1},
        {"data not an object", Fault::dataNotObject(), 1},
        {"rate limit", Fault::httpStatus(429), 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db.database()->execute("DELETE FROM clientes");
        db.database()->execute("DELETE FROM sync_control");
        const qint64 fora = local(sincronizado(1, "Fora da lista"));
        servidor.list().clearFaults();
        servidor.list().failPage(2, c.fault, c.times);

        if (c.fault.status == 429) {
            EXPECT_THROW(baixar(), RateLimitException);
        } else {
            EXPECT_EQ(baixar().count, 250);
        }
        EXPECT_EQ(total(), 251) << "page 1 merged, the rest untouched";
        EXPECT_TRUE(db.getCliente(fora)) << "nothing removed";
        EXPECT_FALSE(marca(SyncClientesApi::kSinceKey));
        EXPECT_FALSE(marca(SyncClientesApi::kLastFullKey));
    }

    // The next run completes.
    servidor.list().clearFaults();
    EXPECT_EQ(baixar().count, 600);
    EXPECT_EQ(total(), 600);
    EXPECT_TRUE(marca(SyncClientesApi::kLastFullKey));
}

TEST_F(SyncClientesApiTest, AClientSavedWhileAPageIsOnItsWayKeepsTheEdit) {
    QJsonArray registros;
    for (int i = 1; i <= 300; ++i)
        registros.append(fakeerp::cliente(i));
    servidor.setRaw(registros);
    const qint64 id = local(sincronizado(500280, "Antes"));

    // The user's save, from another thread, once the merge has read the client and before it
    // writes it: it must wait for the merge, never land in between and be written over.
    ConcurrentSave salvar(*db.database());
    SyncClientesApi::setGanchoAntesDeGravarParaTeste([&](qint64 lido) {
        if (lido != id)
            return;
        salvar.start([&] {
            Cliente editado = *db.getCliente(id);
            editado.razaoSocial = "Editado no aparelho";
            editado.sincronizado = false;
            db.updateCliente(editado);
        });
    });
    const int recebidos = baixar().count;
    SyncClientesApi::setGanchoAntesDeGravarParaTeste({});
    salvar.join();
    EXPECT_EQ(recebidos, 300);
    const Cliente depois = linha(id);
    EXPECT_EQ(depois.razaoSocial, "Editado no aparelho");
    EXPECT_FALSE(depois.sincronizado);
}

// A client the user saves or deletes on the device between two pages of the download is seen
// by the next page, since the match indexes are read again once something else wrote: a client
// typed here with a document the ERP lists (as the ERP writes it, or in digits) takes that
// record, and one deleted here comes back from it. No client is doubled, refused or left out.
TEST_F(SyncClientesApiTest, AClientSavedOrDeletedBetweenTwoPagesIsSeenByTheNextPage) {
    QJsonArray registros;
    for (int i = 1; i <= 300; ++i)
        registros.append(fakeerp::cliente(i));
    servidor.setRaw(registros);
    const QString cnpj = fakeerp::cnpjPontuado(281); // on page 2
    const auto novoAqui = [&](const QString &documento) {
        return [this, documento] {
            Cliente c{.razaoSocial = "Novo aqui", .cnpj = documento};
            c.novoCliente = true;
            return local(c);
        };
    };
    struct Case {
        const char *name;
        std::function<qint64()> antes; // a client the device has before the download
        // The save between the pages: the client it leaves, none when it deletes.
        std::function<std::optional<qint64>(qint64 antes)> entrePaginas;
    };
    const QList<Case> cases{
        {"a new client with the document as the ERP writes it", [] { return 0; },
         [&](qint64) { return novoAqui(cnpj)(); }},
        {"a new client with the document in digits", [] { return 0; },
         [&](qint64) { return novoAqui(QString(cnpj).remove('.').remove('/').remove('-'))(); }},
        {"a client deleted", [&] { return local(sincronizado(500281, "Apagado aqui")); },
         [&](qint64 antes) -> std::optional<qint64> {
             db.deleteCliente(antes);
             return std::nullopt;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db.database()->execute("DELETE FROM clientes");
        db.database()->execute("DELETE FROM sync_control");
        local(sincronizado(500001, "Cliente 1")); // a client of page 1
        const qint64 antes = c.antes();

        // Right after page 1 commits, where a save that waited for that commit lands when it gets
        // the connection first.
        ConcurrentSave salvar(*db.database());
        std::optional<qint64> salvo;
        int paginas = 0;
        SyncClientesApi::setGanchoAposGravarPaginaParaTeste([&] {
            if (++paginas != 1)
                return;
            salvar.start([&] { salvo = c.entrePaginas(antes); });
            salvar.join();
        });
        const SyncClientesRecebidos r = baixar();
        SyncClientesApi::setGanchoAposGravarPaginaParaTeste({});

        EXPECT_TRUE(r.completo);
        EXPECT_EQ(r.count, 300);
        EXPECT_EQ(total(), 300) << "one client per record";
        const std::optional<Cliente> doRegistro = db.getClienteByIdPessoa(500281);
        ASSERT_TRUE(doRegistro);
        if (salvo) {
            EXPECT_EQ(doRegistro->id, salvo) << "the client saved here took the record";
            EXPECT_EQ(doRegistro->razaoSocial, "Novo aqui") << "and keeps what was typed, still to be sent";
        }
    }
}

} // namespace
