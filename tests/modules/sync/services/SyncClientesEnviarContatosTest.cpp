/*
 * Exercises the upload of client addresses, e-mails and phones to the fake ERP. Each of the three
 * operations finds the client's server id, reads that client's contact list, matches the local
 * rows against it, and then updates a match or creates what is absent. Addresses read the client
 * map first even when the row has a remote id; e-mails and phones read it only when some client
 * lacks one. Tests compare the exact requests with the ids and pending flags written back to the
 * rows. limpar() resets the contacts on both sides, and log() empties the request log as it reads
 * it.
 */
#include "modules/sync/services/SyncClientesContatosEnvio.h"
#include "modules/sync/services/SyncClientesEnviarEmailsApi.h"
#include "modules/sync/services/SyncClientesEnviarEnderecosApi.h"
#include "modules/sync/services/SyncClientesEnviarTelefonesApi.h"

#include "database/DatabaseHelper.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpClientes.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <functional>

namespace {

using Envio = SyncClientesContatosEnvio;
using Fault = fakeerp::FakeErpClientStore::Fault;
using namespace std::chrono_literals;

// The fixture's one server client: kRemoto is its id in the request paths and kPessoa the person
// id that links it to a local row. lista() and many expected requests spell the 40 out, so a
// change here must be made there too.
constexpr qint64 kRemoto = 40;
constexpr qint64 kPessoa = 500;

QString line(const LoggedRequest &r) {
    return r.method + QLatin1Char(' ') + r.path.section(QStringLiteral("/api/v1/app/"), 1) +
           (r.rawQuery.isEmpty() ? QString() : QLatin1Char('?') + r.rawQuery);
}

// servidor is built on rig.erp and so must be declared after rig. The constructor body runs once
// both exist, signs in and registers the client under which the contacts are stored.
class SyncClientesEnviarContatosTest : public testing::Test {
protected:
    SyncClientesEnviarContatosTest() {
        rig.signIn();
        servidor.add({{"id", kRemoto}, {"idPessoaHadrel", kPessoa}, {"razaoSocial", "Ana"}});
    }

    DatabaseHelper &db = DatabaseHelper::instance();
    ErpClientRig rig;
    fakeerp::FakeErpClientStore servidor{rig.erp};

    // The client itself is inserted as synchronised, so only its contacts are pending. Passing no
    // remote id makes the upload look the client up in the map by person id; passing neither id
    // leaves it without any ERP identity.
    qint64 cliente(std::optional<qint64> idPessoa = kPessoa, std::optional<qint64> idRemoto = kRemoto,
                   const QString &nome = "Ana") {
        return db.insertCliente({.idPessoa = idPessoa,
                                 .idRemoto = idRemoto,
                                 .razaoSocial = nome,
                                 .dataCriacao = rig.clock.now(),
                                 .sincronizado = true});
    }
    qint64 endereco(qint64 idCliente, EnderecoCliente e) {
        e.idCliente = idCliente;
        return db.insertEnderecoCliente(e, rig.clock);
    }
    // Fixes number, city and postcode, which are parts of the address key along with the street.
    // Two addresses made here differ in key only through the arguments.
    static EnderecoCliente rua(const QString &nome, const QString &cep = "01310-100") {
        return {.endereco = nome, .numero = "10", .cidade = "Campinas", .cep = cep};
    }
    // An idEmail marks a row the ERP already knows, so it can be matched by id even when its text
    // has changed. telefone() works the same way with idTelefone.
    qint64 email(qint64 idCliente, const QString &texto, std::optional<qint64> idEmail = std::nullopt) {
        return db.insertEmailCliente({.idCliente = idCliente, .idEmail = idEmail, .email = texto}, rig.clock);
    }
    qint64 telefone(qint64 idCliente, const QString &texto, std::optional<qint64> idTelefone = std::nullopt) {
        return db.insertTelefoneCliente({.idCliente = idCliente, .idTelefone = idTelefone, .telefone = texto},
                                        rig.clock);
    }
    // A missing row is reported without ending the test, and an empty object is returned so that
    // the remaining checks still run. The "gone" message explains the mismatches that follow it.
    // The readers for e-mails and phones do the same.
    EnderecoCliente enderecoLido(qint64 idCliente, qint64 id) {
        for (const EnderecoCliente &e : db.getEnderecosCliente(idCliente))
            if (e.id == id)
                return e;
        ADD_FAILURE() << "address " << id << " gone";
        return {};
    }
    EmailCliente emailLido(qint64 idCliente, qint64 id) {
        for (const EmailCliente &e : db.getEmailsCliente(idCliente))
            if (e.id == id)
                return e;
        ADD_FAILURE() << "e-mail " << id << " gone";
        return {};
    }
    TelefoneCliente telefoneLido(qint64 idCliente, qint64 id) {
        for (const TelefoneCliente &t : db.getTelefonesCliente(idCliente))
            if (t.id == id)
                return t;
        ADD_FAILURE() << "phone " << id << " gone";
        return {};
    }

    int enderecos() {
        return SyncClientesEnviarEnderecosApi::enviarEnderecosPendentes(db, rig.api, "ana", rig.clock).count;
    }
    int emails() {
        return SyncClientesEnviarEmailsApi::enviarEmailsPendentes(db, rig.api, "ana", rig.clock).count;
    }
    int telefones() {
        return SyncClientesEnviarTelefonesApi::enviarTelefonesPendentes(db, rig.api, "ana", rig.clock).count;
    }
    // Empties the whole log after reading, so each call covers what came since the previous one.
    // Tests call it bare before a run to discard earlier requests.
    QStringList log() {
        QStringList lines;
        for (const LoggedRequest &r : rig.erp.requests())
            if (r.path.startsWith(FakeErpServer::appBase()))
                lines << line(r);
        rig.erp.http().clearLog();
        return lines;
    }
    // Every contact, here and on the server; the clients stay.
    void limpar() {
        for (const char *t : {"enderecos_cliente", "emails_cliente", "telefones_cliente"})
            db.database()->execute(QStringLiteral("DELETE FROM ") + t);
        for (const char *kind : {"enderecos", "emails", "telefones"})
            servidor.setContatos(kRemoto, kind, {});
        rig.erp.http().clearLog();
    }
    static QString mapa(int page) { return QStringLiteral("GET clientes?page=%1&limit=200").arg(page); }
    static QString lista(const char *kind) { return QStringLiteral("GET clientes/40/") + kind; }
    // The contact routes of one method (as the fake serves them).
    ScriptedLoopbackServer::Route &contatos(const QByteArray &method) {
        // The pattern ends at the kind of contact, so it serves the list and the create; an
        // update's path goes on with the contact id and needs a pattern of its own. The route is
        // returned by reference so that answers can be scripted on it.
        return rig.erp.appRouteMatching(method, R"(clientes/\d+/(enderecos|emails|telefones))");
    }
};

TEST(SyncClientesContatosLeitura, IntegersAndAddressKeys) {
    struct Caso {
        QJsonValue valor;
        std::optional<qint64> esperado;
    };
    // Numbers are cut towards zero, so -7.9 gives -7. Text may have spaces around it, a sign or a
    // 0x prefix, and "010" is ten, not an octal eight. Text with a fraction or other characters
    // gives nothing, which matters because these ids become part of a request path.
    for (const Caso &c : QList<Caso>{{7, 7},
                                     {7.9, 7},
                                     {-7.9, -7},
                                     {" +7 ", 7},
                                     {"-7", -7},
                                     {"0x1A", 26},
                                     {"-0x10", -16},
                                     {"010", 10},
                                     {"1.0", std::nullopt},
                                     {"", std::nullopt},
                                     {"abc", std::nullopt},
                                     {"0x", std::nullopt},
                                     {"7/../x", std::nullopt},
                                     {QJsonValue::Null, std::nullopt},
                                     {true, std::nullopt},
                                     {QJsonArray{1}, std::nullopt}})
        EXPECT_EQ(Envio::lerInteiro(c.valor), c.esperado) << c.valor.toVariant().toString().toStdString();
    // Two spellings of a field are tried in order. A null under the first name falls through to
    // the second, but a value that is present and unreadable, such as "x", ends the search without
    // a result.
    EXPECT_EQ(Envio::intValue({{"a", QJsonValue::Null}, {"b", "5"}}, QLatin1StringView("a"),
                              QLatin1StringView("b")),
              5);
    EXPECT_EQ(Envio::intValue({{"a", "x"}, {"b", 5}}, QLatin1StringView("a"), QLatin1StringView("b")),
              std::nullopt);
    EXPECT_EQ(SyncClientesEnviarEmailsApi::_intValue(std::nullopt, QLatin1StringView("a")), std::nullopt);

    using Api = SyncClientesEnviarEnderecosApi;
    // Parts are trimmed, put in lower case and joined with a bar, and those without content are
    // left out altogether, so five arguments give a key of three parts here.
    EXPECT_EQ(Api::_normalizarChaveEndereco(" Rua A ", 10, QJsonValue::Null, "", "01310-100"),
              "rua a|10|01310-100");
    // The postcode is compared as written: with and without its hyphen it gives two different
    // keys. Letter case does not matter, and the state is no part of the key, as the next check
    // shows.
    EXPECT_NE(Api::_chaveEndereco({.endereco = "Rua A", .cep = "01310-100"}),
              Api::_chaveEnderecoMap({{"endereco", "rua a"}, {"cep", "01310100"}}));
    EXPECT_EQ(Api::_chaveEndereco({.endereco = "Rua A", .cep = "01310-100"}),
              Api::_chaveEnderecoMap({{"endereco", "RUA A"}, {"cep", "01310-100"}, {"uf", "SP"}}));
    EXPECT_EQ(Api::_chaveEndereco({.complemento = "fundos", .uf = "SP"}), "");

    // The default country code is filled in only where the row has no value at all. The street
    // keeps its surrounding spaces in the body although the key ignores them, whereas the e-mail
    // below is trimmed before sending.
    const QJsonObject corpo = Api::_buildEnderecoData({.endereco = " Rua "}, std::nullopt);
    EXPECT_EQ(corpo.size(), 16);
    EXPECT_EQ(corpo.value("codPais"), "01058");
    EXPECT_EQ(corpo.value("endereco"), " Rua ") << "texts go as stored";
    EXPECT_EQ(Api::_buildEnderecoData({.codPais = ""}, std::nullopt).value("codPais"), "");
    EXPECT_EQ(SyncClientesEnviarEmailsApi::_buildEmailData({.email = " a@b.com "}, "x").value("email"),
              "a@b.com");
    EXPECT_EQ(SyncClientesEnviarEmailsApi::_buildEmailData({}, "x").size(), 5);
    EXPECT_EQ(SyncClientesEnviarTelefonesApi::_buildTelefoneData({.telefone = " (11) 9 "}, "x").size(), 8);
}

TEST_F(SyncClientesEnviarContatosTest, PlansFromTheLog) {
    struct Case {
        const char *name;
        std::function<void()> arrange;
        std::function<int()> run;
        int enviados;
        // The complete list in order, so an extra request fails the case just as a missing one
        // does.
        QStringList requests;
    };
    const auto enderecosFn = [&] { return enderecos(); };
    const auto emailsFn = [&] { return emails(); };
    const QList<Case> cases{
        {"no client with an ERP identity",
         [&] { endereco(cliente(std::nullopt, std::nullopt), rua("Rua A")); },
         enderecosFn,
         0,
         {}},
        {"nothing pending",
         [&] {
             // Neither row counts as pending: the address is already synchronised and the e-mail
             // is blank. Nothing is requested then, not even the client map that an address upload
             // otherwise starts with.
             endereco(cliente(), {.endereco = "Rua A", .sincronizado = true});
             email(cliente(7, 41, "Bia"), "   ");
         },
         [&] { return enderecos() + emails(); },
         0,
         {}},
        {"addresses: the map is always read, then list and create",
         [&] { endereco(cliente(), rua("Rua A")); },
         enderecosFn,
         1,
         {mapa(1), lista("enderecos"), "POST clientes/40/enderecos"}},
        {"three pages of clients give three map pages",
         [&] {
             // With the client registered by the loop this makes 450, which at 200 a page takes
             // three pages: 200, 200 and 50.
             servidor.addAll(FakeErpServer::generate(449, [](int i) {
                 return QJsonObject{{"id", 1000 + i}, {"idPessoaHadrel", 2000 + i}};
             }));
             // Without a remote id on the row, the 40 in the later paths can only come from the
             // map, through person id 500.
             endereco(cliente(kPessoa, std::nullopt), rua("Rua A"));
         },
         enderecosFn,
         1,
         {mapa(1), mapa(2), mapa(3), lista("enderecos"), "POST clientes/40/enderecos"}},
        {"no pagination: one map page",
         [&] {
             servidor.addAll(FakeErpServer::generate(449, [](int i) {
                 return QJsonObject{{"id", 1000 + i}, {"idPessoaHadrel", 2000 + i}};
             }));
             // Without pagination data the reader asks for the first page and stops there. Client
             // 40 was added before the other 449 and is still found.
             servidor.list().setPagination(FakeErpPagedList::Pagination::none);
             endereco(cliente(kPessoa, std::nullopt), rua("Rua A"));
         },
         enderecosFn,
         1,
         {mapa(1), lista("enderecos"), "POST clientes/40/enderecos"}},
        {"e-mails of clients with id_remoto: no map page",
         [&] { email(cliente(), "a@b.com"); },
         emailsFn,
         1,
         {lista("emails"), "POST clientes/40/emails"}},
        {"a needed map that comes out empty: nothing sent for anyone",
         [&] {
             // Bia has no remote id, so the map is needed. When it comes out empty the whole step
             // stops, even for the first client, whose remote id is already on its row.
             servidor.list().setRows({});
             email(cliente(), "a@b.com");
             email(cliente(77, std::nullopt, "Bia"), "b@b.com");
         },
         emailsFn,
         0,
         {mapa(1)}},
        {"a client absent from the map without id_remoto is skipped",
         [&] {
             email(cliente(), "a@b.com");
             // Here the map has entries, only none for person id 77. That client alone is passed
             // over and the other one is still served.
             email(cliente(77, std::nullopt, "Bia"), "b@b.com");
         },
         emailsFn,
         1,
         {mapa(1), lista("emails"), "POST clientes/40/emails"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Everything a case may have changed is put back first, the pagination mode included,
        // because one case switches it off. The last log() before the run discards whatever
        // arranging the case may have requested.
        limpar();
        db.database()->execute("DELETE FROM clientes");
        servidor.list().setPagination(FakeErpPagedList::Pagination::standard);
        servidor.setRaw({});
        servidor.add({{"id", kRemoto}, {"idPessoaHadrel", kPessoa}});
        c.arrange();
        log();
        EXPECT_EQ(c.run(), c.enviados);
        EXPECT_EQ(log(), c.requests);
    }
}

TEST_F(SyncClientesEnviarContatosTest, AddressesMatchAndWriteBack) {
    const qint64 c = cliente();
    // By ERP id, whatever the text.
    servidor.setContatos(
        kRemoto, "enderecos",
        {QJsonObject{{"id", 3}, {"idPesEndHadrel", 71}, {"endereco", "Outra"}, {"codPesEnd", 5}},
         QJsonObject{{"id", 4},
                     {"id_pes_end_hadrel", 72},
                     {"endereco", "Rua B"},
                     {"numero", "10"},
                     {"cidade", "campinas"},
                     {"cep", "01310-100"}},
         QJsonObject{{"id", 6},
                     {"endereco", "Rua C"},
                     {"numero", "10"},
                     {"cidade", "Campinas"},
                     {"cep", "01310100"}}});
    EnderecoCliente porId = rua("Rua A");
    // Person-side id 71 ties this row to server entry 3, although the two streets differ. An ERP
    // id on the row is tried before the key, so an address can be renamed without being created
    // again.
    porId.idPesEnd = 71;
    const qint64 a = endereco(c, porId);
    const qint64 b = endereco(c, rua(" RUA B"));             // by key: takes the entry's ERP id
    const qint64 d = endereco(c, rua("Rua C"));              // hyphenated CEP differs: created
    const qint64 e = endereco(c, {.complemento = "fundos"}); // no key part: stays local
    log();
    // Four rows are pending but the one with only a complement has no key to match by, so three
    // are sent: two updates and one create.
    EXPECT_EQ(enderecos(), 3);
    EXPECT_EQ(log(), (QStringList{mapa(1), lista("enderecos"), "PUT clientes/40/enderecos/3",
                                  "PUT clientes/40/enderecos/4", "POST clientes/40/enderecos"}));
    EXPECT_TRUE(enderecoLido(c, a).sincronizado);
    // Matched by key alone, since spaces and letter case are ignored. The row had no ERP id and
    // takes 72 from the server's entry, where the field is spelled with underscores.
    EXPECT_EQ(enderecoLido(c, b).idPesEnd, 72);
    EXPECT_TRUE(enderecoLido(c, b).sincronizado);
    EXPECT_EQ(enderecoLido(c, b).ultimaSincronizacao, rig.clock.now());
    // The numbers the fake hands out for its first create; the row must keep both from the answer.
    EXPECT_EQ(enderecoLido(c, d).idPesEnd, 7001);
    EXPECT_EQ(enderecoLido(c, d).codPesEnd, 9001);
    EXPECT_FALSE(enderecoLido(c, d).codPais) << "the default country is only sent";
    EXPECT_EQ(servidor.contatos(kRemoto, "enderecos").last()["codPais"], "01058");
    EXPECT_FALSE(enderecoLido(c, e).sincronizado);
}

TEST_F(SyncClientesEnviarContatosTest, AddressAnswersWithoutIds) {
    const qint64 c = cliente();
    // Update answered without ids: synchronised only with an ERP id of its own.
    servidor.setContatos(kRemoto, "enderecos",
                         {QJsonObject{{"id", 3},
                                      {"endereco", "Rua A"},
                                      {"numero", "10"},
                                      {"cidade", "Campinas"},
                                      {"cep", "01310-100"}}});
    EnderecoCliente comId = rua("Outra");
    // The server lists no entry with ERP id 55 and none with this street, so the row is created.
    // The other row matches entry 3 by its key and is updated.
    comId.idPesEnd = 55;
    const qint64 a = endereco(c, rua("Rua A"));
    const qint64 b = endereco(c, comId);
    rig.erp.appRouteMatching("PUT", R"(clientes/\d+/(enderecos|emails|telefones)/\d+)")
        .then(FakeErpServer::okReply(QJsonObject{}));
    // The create is stored as usual, but its answer leaves the ids out, so the row cannot learn
    // which ERP entry is now its own.
    servidor.setIdsInCreateAnswer("enderecos", false);
    // Both rows count as sent although neither ends up synchronised. The count follows accepted
    // requests, while the flag also needs an ERP id confirmed for the row.
    EXPECT_EQ(enderecos(), 2);
    EXPECT_FALSE(enderecoLido(c, a).sincronizado);
    EXPECT_EQ(enderecoLido(c, a).ultimaSincronizacao, rig.clock.now());
    EXPECT_EQ(enderecoLido(c, b).idPesEnd, 55);
    EXPECT_FALSE(enderecoLido(c, b).sincronizado) << "created: the answer carried no ERP id";

    // The next run finds what that create made by its key and updates it: no second create.
    log();
    // Both rows were left pending, so both go out again, this time as updates. The server still
    // has two addresses: the one it started with and the one created in the first run.
    EXPECT_EQ(enderecos(), 2);
    EXPECT_FALSE(log().contains("POST clientes/40/enderecos"));
    EXPECT_TRUE(enderecoLido(c, b).sincronizado);
    EXPECT_EQ(servidor.contatos(kRemoto, "enderecos").size(), 2);

    // A refusal leaves the row pending.
    const qint64 r = endereco(c, rua("Rua R"));
    // Refused with status 200 and success false, so the upload has to look at the body and not
    // only at the status.
    contatos("POST").then(FakeErpServer::failureReply(200, "INVALID", "Endereço inválido"));
    log();
    enderecos();
    EXPECT_TRUE(log().contains("POST clientes/40/enderecos"));
    EXPECT_FALSE(enderecoLido(c, r).sincronizado);
}

TEST_F(SyncClientesEnviarContatosTest, EmailsAndPhonesMatchByValue) {
    const qint64 c = cliente();
    servidor.setContatos(
        kRemoto, "emails",
        {QJsonObject{{"id", 3}, {"email", "A@B.COM "}, {"idEmailHadrel", 81}, {"codEmail", 8}},
         QJsonObject{{"id", 4}, {"email", "x@y.com"}, {"id_email_hadrel", 82}}});
    servidor.setContatos(kRemoto, "telefones",
                         {QJsonObject{{"id", 5}, {"telefone", "(11) 98765-4321"}, {"idTelefoneHadrel", 91}}});
    const qint64 porValor = email(c, "a@b.com");
    const qint64 porId = email(c, "novo@y.com", 82);
    const qint64 branco = email(c, "   ");
    const qint64 novo = email(c, "c@d.com");
    // Phones are compared by their digits, so this equals "(11) 98765-4321". A text without
    // digits, like the one below, has nothing to compare and is never sent.
    const qint64 fone = telefone(c, "11987654321");
    const qint64 semDigitos = telefone(c, "ramal");
    const qint64 foneNovo = telefone(c, "1133334444");
    log();
    EXPECT_EQ(emails(), 3);
    EXPECT_EQ(telefones(), 2);
    // Rows go in the order of the local lists (by address, by number).
    EXPECT_EQ(log(), (QStringList{lista("emails"), "PUT clientes/40/emails/3", "POST clientes/40/emails",
                                  "PUT clientes/40/emails/4", lista("telefones"),
                                  "POST clientes/40/telefones", "PUT clientes/40/telefones/5"}));
    // An update also copies the server's ids to a row that had none, here 81 and 8.
    EXPECT_EQ(emailLido(c, porValor).idEmail, 81);
    EXPECT_EQ(emailLido(c, porValor).codEmail, 8);
    EXPECT_TRUE(emailLido(c, porId).sincronizado);
    EXPECT_FALSE(emailLido(c, branco).sincronizado);
    EXPECT_EQ(emailLido(c, novo).idEmail, 7001);
    EXPECT_EQ(telefoneLido(c, fone).idTelefone, 91);
    EXPECT_TRUE(telefoneLido(c, fone).sincronizado);
    EXPECT_FALSE(telefoneLido(c, semDigitos).sincronizado);
    // The fake numbers its creates across kinds: the e-mail took 7001, so the phone gets 7002.
    EXPECT_EQ(telefoneLido(c, foneNovo).idTelefone, 7002) << "the creation answer's ERP id is kept";
    EXPECT_EQ(telefoneLido(c, foneNovo).codTelefone, 9002);
}

TEST_F(SyncClientesEnviarContatosTest, ServerIdsThatAreNotWholeNumbersSendNothing) {
    const qint64 c = cliente();
    struct Case {
        QJsonValue id;
        QString request; // after the list request; empty: none
    };
    // The entry's id goes into the path of the update. Unreadable text sends nothing at all: the
    // number is already in the list, so it is not created again either. The JSON number 7.9 is cut
    // to 7, and a null id is treated as no match, so a create follows.
    for (const Case &k : QList<Case>{{"7/../x", ""},
                                     {"7.5", ""},
                                     {"abc", ""},
                                     {7.9, "PUT clientes/40/telefones/7"},
                                     {QJsonValue::Null, "POST clientes/40/telefones"}}) {
        SCOPED_TRACE(k.id.toVariant().toString().toStdString());
        db.database()->execute("DELETE FROM telefones_cliente");
        // The list also holds a bare 5, which is not an object. For phones it is simply passed
        // over, unlike in the address list checked further down.
        servidor.setContatos(kRemoto, "telefones",
                             {QJsonObject{{"id", k.id}, {"telefone", "1133334444"}}, 5});
        const qint64 t = telefone(c, "1133334444");
        log();
        telefones();
        QStringList esperado{lista("telefones")};
        if (!k.request.isEmpty())
            esperado << k.request;
        EXPECT_EQ(log(), esperado);
        if (k.request.isEmpty()) {
            EXPECT_FALSE(telefoneLido(c, t).sincronizado);
        }
    }

    // An address list entry that is not an object fails that client; a client-list page entry
    // that is not an object ends the address step.
    servidor.setContatos(kRemoto, "enderecos", {QJsonObject{{"id", 3}}, "x"});
    endereco(c, rua("Rua A"));
    log();
    EXPECT_EQ(enderecos(), 0);
    EXPECT_EQ(log(), (QStringList{mapa(1), lista("enderecos")}));
    // The stray entry is now in the client list itself. The step ends while reading the map, so
    // not even the address list is requested.
    servidor.setRaw({QJsonObject{{"id", kRemoto}, {"idPessoaHadrel", kPessoa}}, 5});
    EXPECT_EQ(enderecos(), 0);
    EXPECT_EQ(log(), QStringList{mapa(1)});
}

// Three promises for each kind of contact: a create that was stored but not confirmed is found
// again instead of repeated, a list that cannot be read prevents any create, and a create answered
// 429 is retried until it is made once.
TEST_F(SyncClientesEnviarContatosTest, CommittedCreatesAreNeverRepeated) {
    rig.limitRequests();
    const qint64 c = cliente();
    struct Kind {
        const char *tipo;
        std::function<qint64()> add;
        std::function<int()> run;
        // Asks for the ERP id as well as the flag, because a row marked as synchronised without an
        // id would not be properly linked.
        std::function<bool(qint64)> sincronizado;
    };
    const QList<Kind> kinds{
        {"enderecos", [&] { return endereco(c, rua("Rua A")); }, [&] { return enderecos(); },
         [&](qint64 id) { return enderecoLido(c, id).sincronizado && enderecoLido(c, id).idPesEnd; }},
        {"emails", [&] { return email(c, "a@b.com"); }, [&] { return emails(); },
         [&](qint64 id) { return emailLido(c, id).sincronizado && emailLido(c, id).idEmail; }},
        {"telefones", [&] { return telefone(c, "1133334444"); }, [&] { return telefones(); },
         [&](qint64 id) { return telefoneLido(c, id).sincronizado && telefoneLido(c, id).idTelefone; }},
    };
    const ScriptedReply muitas = ScriptedReply::json(429, QJsonObject{{"success", false}});
    for (const Kind &k : kinds) {
        const QString post = QStringLiteral("POST clientes/40/") + k.tipo;
        for (const Fault fault : {Fault::closeAfterCommit, Fault::stallAfterCommit, Fault::errorAfterCommit,
                                  Fault::notJsonAfterCommit}) {
            SCOPED_TRACE(std::string(k.tipo) + " fault " + std::to_string(int(fault)));
            limpar();
            servidor.faultNext("POST", fault, k.tipo);
            const qint64 id = k.add();
            // The first run creates the contact on the server but gets no usable answer, so the
            // row stays pending. The second finds it in the list by its key or value and completes
            // the row from there.
            k.run();
            EXPECT_FALSE(k.sincronizado(id));
            k.run();
            EXPECT_EQ(servidor.contatos(kRemoto, k.tipo).size(), 1);
            // The log has not been read since limpar(), so this one create covers both runs.
            EXPECT_EQ(log().count(post), 1);
            EXPECT_TRUE(k.sincronizado(id));
        }
        // Each inner list is used up within one run. The 429 needs three entries, because two of
        // them would be waited out and the list then read normally.
        const QList<QList<ScriptedReply>> listaFalha{{FakeErpServer::failureReply(500, "X", "Falha")},
                                                     {muitas, muitas, muitas},
                                                     {FakeErpServer::failureReply(200, "X", "Indisponível")},
                                                     {ScriptedReply::bytes(200, "<html/>", "text/html")}};
        for (const QList<ScriptedReply> &replies : listaFalha) {
            SCOPED_TRACE(std::string(k.tipo) + " list answered badly");
            limpar();
            const qint64 id = k.add();
            contatos("GET").thenEach(replies);
            EXPECT_EQ(k.run(), 0);
            // This reading empties the log, so the count below sees only the second run, in which
            // the list is answered normally and the contact is created.
            EXPECT_FALSE(log().contains(post));
            EXPECT_FALSE(k.sincronizado(id));
            EXPECT_EQ(k.run(), 1);
            EXPECT_EQ(log().count(post), 1);
        }
        SCOPED_TRACE(std::string(k.tipo) + " create answered 429, 429, 200");
        limpar();
        const qint64 id = k.add();
        contatos("POST").thenEach({muitas, muitas});
        EXPECT_EQ(k.run(), 1);
        EXPECT_EQ(servidor.contatos(kRemoto, k.tipo).size(), 1);
        EXPECT_TRUE(k.sincronizado(id));
    }
}

// The server refuses a row the seller saved again while its request was under way: the refusal
// was of the row as it was, so the row as saved keeps no reason (its card would show it refused)
// and goes at the next run. A row left alone keeps the server's reason.
TEST_F(SyncClientesEnviarContatosTest, ARefusalIsNotWrittenOverARowSavedWhileItWasSent) {
    const qint64 c = cliente();
    const struct {
        const char *tipo;
        const char *tabela;
        // Part of the SET clause, put into the UPDATE as text. Each value differs from the
        // inserted one, so the row that was refused and the row as saved are not the same.
        const char *salvar; // the seller's save: a new value, the row pending again
        std::function<qint64()> add;
        std::function<int()> run;
    } kinds[] = {
        {"enderecos", "enderecos_cliente", "numero = '20'", [&] { return endereco(c, rua("Rua A")); },
         [&] { return enderecos(); }},
        {"emails", "emails_cliente", "email = 'novo@b.com'", [&] { return email(c, "a@b.com"); },
         [&] { return emails(); }},
        {"telefones", "telefones_cliente", "telefone = '11999990000'",
         [&] { return telefone(c, "1133334444"); }, [&] { return telefones(); }},
    };
    // Reads the reason straight from the table, so one helper serves all three kinds. The table
    // name goes in as text because SQL cannot bind an identifier; the row id is bound.
    const auto motivo = [&](const char *tabela, qint64 id) {
        return db.database()->scalar(QStringLiteral("SELECT erro_envio FROM %1 WHERE id = ?").arg(tabela),
                                     {id});
    };
    for (const auto &k : kinds) {
        for (const bool salvoNoCaminho : {false, true}) {
            SCOPED_TRACE(std::string(k.tipo) + (salvoNoCaminho ? ", saved meanwhile" : ", left alone"));
            limpar();
            const qint64 id = k.add();
            servidor.refuseNext("POST", FakeErpServer::Refusal::status400, "Contato inválido.", k.tipo);
            const QString post = FakeErpServer::appBase() + QStringLiteral("/clientes/40/") + k.tipo;
            if (salvoNoCaminho)
                rig.erp.onRequest([&, id](const LoggedRequest &r) {
                    // Only the create itself triggers the save. The earlier list request must not,
                    // or the row would change before it is read for sending and the refusal would
                    // be of the new values after all.
                    if (r.method == "POST" && r.path == post)
                        db.database()->update(
                            QStringLiteral("UPDATE %1 SET %2, erro_envio = NULL, sincronizado = 0 "
                                           "WHERE id = ?")
                                .arg(k.tabela, k.salvar),
                            {id});
                });
            EXPECT_EQ(k.run(), 0);
            // Removed before the second run, whose create would otherwise save the row once more
            // while it is being sent.
            rig.erp.onRequest({});
            if (salvoNoCaminho) {
                EXPECT_TRUE(motivo(k.tabela, id).isNull()) << motivo(k.tabela, id).toString().toStdString();
                EXPECT_EQ(k.run(), 1) << "the row as saved goes at the next run";
            } else {
                EXPECT_TRUE(motivo(k.tabela, id).toString().contains("Contato inválido"))
                    << motivo(k.tabela, id).toString().toStdString();
            }
        }
    }
}

TEST_F(SyncClientesEnviarContatosTest, EditDuringAPhoneUpdateIsKeptAndSentNext) {
    const qint64 c = cliente();
    servidor.setContatos(kRemoto, "telefones",
                         {QJsonObject{{"id", 5}, {"telefone", "1133334444"}, {"idTelefoneHadrel", 91}}});
    const qint64 t = telefone(c, "1133334444", 91);
    // The edit changes only the note and does not touch the pending flag itself. The row must
    // still end up pending, or the new note would never reach the server.
    servidor.onWrite([&](const LoggedRequest &) {
        db.database()->update("UPDATE telefones_cliente SET observacao = 'após as 14h' WHERE id = ?", {t});
    });
    EXPECT_EQ(telefones(), 1);
    // Without this the second run would be edited in the same way during its own request.
    servidor.onWrite({});
    EXPECT_EQ(telefoneLido(c, t).observacao, "após as 14h");
    EXPECT_FALSE(telefoneLido(c, t).sincronizado);

    EXPECT_EQ(telefones(), 1);
    EXPECT_TRUE(telefoneLido(c, t).sincronizado);
    EXPECT_EQ(servidor.contatos(kRemoto, "telefones").first()["observacao"], "após as 14h");

    // A row deleted while its request was under way stays deleted.
    const qint64 e = email(c, "a@b.com");
    // The request has already reached the server when the row goes, so it still counts as sent.
    // Handling the answer must not bring the row back.
    servidor.onWrite([&](const LoggedRequest &) { db.deleteEmailCliente(e); });
    EXPECT_EQ(emails(), 1);
    servidor.onWrite({});
    EXPECT_TRUE(db.getEmailsCliente(c).isEmpty());
}

} // namespace
