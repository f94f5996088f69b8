// The correction of duplicate clients on a real database file: which clients form a group, which
// one stays, what it takes from the others, and that every row hanging off a duplicate either
// moves to the kept client or goes with it as intended, each group in one transaction.

#include "modules/sync/services/SyncClientes.h"

#include "database/DatabaseHelper.h"
#include "support/route/RotaSeed.h"

#include <QSet>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

namespace {

using Resultado = SyncClientes::Resultado;

// Setup and checks share one Fixture per test. `montar` creates rows and files their ids under
// short keys, and `verificar` looks them up by the same keys, so no case depends on actual id
// values.
struct Fixture {
    RotaSeed seed;
    // Besides clients, some cases store a phone, store or route id here ("telA", "outra", "soB"),
    // because the two lambdas of a case share nothing but the Fixture.
    QHash<QString, qint64> id;

    Database &db() { return *seed.db; }

    // A client without store link; `chave` names it in the checks.
    qint64 cliente(const QString &chave, QVariantMap valores) {
        // With the key as default name, a check can tell whose `razao_social` survived a merge: a
        // kept B must still be called "B".
        if (!valores.contains("razao_social"))
            valores.insert("razao_social", chave);
        // Clients without an explicit date share one creation date, so a case that wants the date
        // to decide has to set it.
        if (!valores.contains("data_criacao"))
            valores.insert("data_criacao", RotaSeed::kCriacao);
        // Reusing a key points it at the newer row, and the earlier client can then no longer be
        // looked up.
        return id[chave] = db().insertRow("clientes", valores);
    }
    // `mais` carries optional columns such as `padrao` or `id_telefone`. The three fixed columns
    // go in last and replace equal keys in it. The client must already exist under its key, since
    // an unknown key gives id 0.
    qint64 telefone(const QString &cliente, const QString &numero, bool sincronizado, QVariantMap mais = {}) {
        mais.insert("id_cliente", id.value(cliente));
        mais.insert("telefone", numero);
        mais.insert("sincronizado", sincronizado ? 1 : 0);
        return db().insertRow("telefones_cliente", mais);
    }
    qint64 email(const QString &cliente, const QString &endereco, bool sincronizado, QVariantMap mais = {}) {
        mais.insert("id_cliente", id.value(cliente));
        mais.insert("email", endereco);
        mais.insert("sincronizado", sincronizado ? 1 : 0);
        return db().insertRow("emails_cliente", mais);
    }
    qint64 endereco(const QString &cliente, const QString &rua, bool sincronizado, QVariantMap mais = {}) {
        mais.insert("id_cliente", id.value(cliente));
        mais.insert("endereco", rua);
        mais.insert("sincronizado", sincronizado ? 1 : 0);
        return db().insertRow("enderecos_cliente", mais);
    }
    // Takes the store as a raw id, not a key, because the seed's own store is not in `id`. Passing
    // `ativo` 0 lets a case recognise this link later.
    qint64 vincular(const QString &cliente, qint64 loja, int ativo = 1) {
        return db().insertRow("clientes_lojas", {{"id_cliente", id.value(cliente)},
                                                 {"id_loja", loja},
                                                 {"data_vinculacao", RotaSeed::kCriacao},
                                                 {"ativo", ativo}});
    }
    // Only returns the id; a case that needs the store in its checks has to put it in `id` itself.
    qint64 loja(const QString &codigo) {
        return db().insertRow(
            "lojas", {{"nome", "Loja " + codigo}, {"codigo", codigo}, {"data_criacao", RotaSeed::kCriacao}});
    }

    // A client that is gone gives an empty row instead of an error, and existe() relies on that.
    DbRow linha(const QString &chave) {
        return db().queryFirst("SELECT * FROM clientes WHERE id = ?", {id.value(chave)}).value_or(DbRow{});
    }
    bool existe(const QString &chave) { return !linha(chave).isEmpty(); }
    QVariant valor(const QString &sql, const QVariantList &args = {}) { return db().scalar(sql, args); }
    qint64 quantos(const QString &sql, const QVariantList &args = {}) {
        return valor(sql, args).toLongLong();
    }

    // Every contact not yet sent, as "table|client-independent value".
    QSet<QString> contatosPendentes() {
        // Leaving the client out of the text makes a contact compare equal before and after it
        // moves. The value is taken as written, not reduced to digits, so a pending "11 3333 4444"
        // must survive in that very spelling. Being a set, it lets equal pending contacts merge
        // into one.
        QSet<QString> pendentes;
        // Each query yields a single column, so `first()` reads it without knowing its name. The
        // prefix keeps equal texts from different tables apart.
        for (const char *sql : {"SELECT 'tel|' || telefone FROM telefones_cliente WHERE sincronizado = 0",
                                "SELECT 'email|' || email FROM emails_cliente WHERE sincronizado = 0",
                                "SELECT 'end|' || endereco FROM enderecos_cliente WHERE sincronizado = 0"})
            for (const DbRow &r : db().query(QString::fromLatin1(sql)))
                pendentes.insert(r.first().toString());
        return pendentes;
    }
};

// One scenario: `montar` fills the database before the correction, and `verificar` sees the
// database and the returned result after it. `nome` becomes part of the test name, so it must be
// unique and made of letters and digits.
struct Caso {
    const char *nome;
    std::function<void(Fixture &)> montar;
    std::function<void(Fixture &, const Resultado &)> verificar;
};

// Checks that hold for every scenario live in the TEST_P body; a case here states only what is
// particular to it. Keys are local to a case, since each one runs on its own Fixture.
const Caso kCasos[] = {
    {"CnpjPontuadoESemPontuacaoSeAgrupam",
     [](Fixture &f) {
         // Both spellings reduce to the 14 digits 12345678000190. Both clients have an
         // `id_pessoa`, so that cannot decide which stays; A has one filled field more, the phone.
         f.cliente("A", {{"cnpj", "12.345.678/0001-90"}, {"id_pessoa", 10}, {"telefone", "1133334444"}});
         f.cliente("B", {{"cnpj", "12345678000190"}, {"id_pessoa", 11}});
     },
     [](Fixture &f, const Resultado &r) {
         EXPECT_EQ(r.gruposProcessados, 1);
         EXPECT_EQ(r.idsConsolidados, QList<qint64>{f.id["A"]});
         EXPECT_EQ(r.idsRemovidos, QList<qint64>{f.id["B"]});
         // The kept client's own `id_pessoa` is not replaced by the duplicate's 11.
         EXPECT_EQ(f.linha("A").value("id_pessoa").toLongLong(), 10);
     }},
    {"CnpjDe13DigitosNaoAgrupa",
     [](Fixture &f) {
         // Both values reduce to the same 13 digits, 1234567800019, so only the length keeps these
         // clients apart.
         f.cliente("A", {{"cnpj", "123.456.780/0019"}});
         f.cliente("B", {{"cnpj", "1234567800019"}});
     },
     [](Fixture &f, const Resultado &r) {
         EXPECT_EQ(r.gruposProcessados, 0);
         EXPECT_TRUE(f.existe("A") && f.existe("B"));
     }},
    {"ComIdPessoaFicaMesmoComMenosCampos",
     [](Fixture &f) {
         // A fills seven columns and B only two, yet B has the `id_pessoa`. This fixes the
         // ranking: `id_pessoa` comes before the number of filled fields.
         f.cliente("A", {{"cnpj", "11.222.333/0001-81"},
                         {"nome_fantasia", "Fantasia"},
                         {"cpf", "1"},
                         {"email", "a@x.com"},
                         {"endereco", "Rua"},
                         {"telefone", "11"},
                         {"inscricao_estadual", "IE"}});
         f.cliente("B", {{"cnpj", "11222333000181"}, {"id_pessoa", 20}});
     },
     [](Fixture &f, const Resultado &r) {
         EXPECT_EQ(r.idsConsolidados, QList<qint64>{f.id["B"]});
         EXPECT_FALSE(f.existe("A"));
         const DbRow b = f.linha("B");
         // B had no `nome_fantasia` and takes A's. Its CNPJ and `razao_social` were filled, so
         // they stay exactly as B had them.
         EXPECT_EQ(b.value("nome_fantasia").toString(), "Fantasia");
         EXPECT_EQ(b.value("cnpj").toString(), "11222333000181");
         EXPECT_EQ(b.value("razao_social").toString(), "B");
     }},
    {"MesmaContagemSemIdPessoaFicaOMaisNovo",
     [](Fixture &f) {
         // Neither has an `id_pessoa` and both fill the same columns, which leaves the creation
         // date to decide: May beats January.
         f.cliente("A", {{"cnpj", "11.222.333/0001-81"}, {"data_criacao", "2024-01-01T10:00:00.000"}});
         f.cliente("B", {{"cnpj", "11222333000181"}, {"data_criacao", "2024-05-01T10:00:00.000"}});
     },
     [](Fixture &f, const Resultado &r) {
         EXPECT_EQ(r.idsConsolidados, QList<qint64>{f.id["B"]});
         // The merged row keeps the earlier creation.
         EXPECT_EQ(f.linha("B").value("data_criacao").toString(), "2024-01-01T10:00:00.000");
     }},
    {"CnpjVazioAgrupaPorCpf",
     [](Fixture &f) {
         // An empty CNPJ and one left out both count as having none, so the CPF decides, and both
         // spellings reduce to 12345678901.
         f.cliente("A", {{"cnpj", ""}, {"cpf", "123.456.789-01"}, {"id_pessoa", 30}});
         f.cliente("B", {{"cpf", "12345678901"}});
     },
     [](Fixture &f, const Resultado &r) {
         EXPECT_EQ(r.idsRemovidos, QList<qint64>{f.id["B"]});
         EXPECT_EQ(f.linha("A").value("cpf").toString(), "123.456.789-01");
     }},
    {"CnpjSemQuatorzeDigitosNaoAgrupaPorCpf",
     [](Fixture &f) {
         // "isento" holds no digits but is not empty, and that is enough to keep A from being
         // grouped by CPF, although the CPFs match as in the case before.
         f.cliente("A", {{"cnpj", "isento"}, {"cpf", "123.456.789-01"}});
         f.cliente("B", {{"cpf", "12345678901"}});
     },
     [](Fixture &f, const Resultado &r) {
         EXPECT_EQ(r.gruposProcessados, 0);
         EXPECT_TRUE(f.existe("A") && f.existe("B"));
     }},
    // The kept client has no CNPJ; the duplicate's comes over. Written before the duplicate is
    // deleted, it would collide with the duplicate's own row in the CNPJ index.
    {"KeptSemCnpjRecebeOCnpjDaDuplicata",
     [](Fixture &f) {
         // Only B has a CNPJ, so the CPF is what joins the two: a client with a full CNPJ can
         // still be matched by CPF to one without. The `id_pessoa` makes A the one that stays.
         f.cliente("A", {{"cnpj", ""}, {"cpf", "123.456.789-01"}, {"id_pessoa", 31}});
         f.cliente("B", {{"cnpj", "12.345.678/0001-90"}, {"cpf", "12345678901"}});
     },
     [](Fixture &f, const Resultado &r) {
         EXPECT_EQ(r.clientesRemovidos, 1);
         EXPECT_FALSE(f.existe("B"));
         EXPECT_EQ(f.linha("A").value("cnpj").toString(), "12.345.678/0001-90");
     }},
    {"GrupoDeTresJuntaTelefoneDeUmEEmailDeOutro",
     [](Fixture &f) {
         // Three spellings of one CNPJ. A has neither phone nor e-mail, and each duplicate
         // supplies one of them, so the merge has to go through the whole group and not stop at
         // the first duplicate.
         f.cliente("A", {{"cnpj", "12.345.678/0001-90"}, {"id_pessoa", 40}});
         f.cliente("B", {{"cnpj", "12345678000190"},
                         {"telefone", "1140028922"},
                         {"data_criacao", "2024-05-01T10:00:00.000"}});
         f.cliente("C", {{"cnpj", "12345678/0001-90"},
                         {"email", "c@x.com"},
                         {"data_criacao", "2024-04-01T10:00:00.000"}});
     },
     [](Fixture &f, const Resultado &r) {
         // The list is compared in order: B, created in May, comes before C, created in April. The
         // extra parentheses keep the preprocessor from splitting the macro argument at the comma
         // inside the braces.
         EXPECT_EQ(r.idsRemovidos, (QList<qint64>{f.id["B"], f.id["C"]}));
         // The counters count clients: one kept and two removed for this single group.
         EXPECT_EQ(r.clientesConsolidados, 1);
         EXPECT_EQ(r.clientesRemovidos, 2);
         const DbRow a = f.linha("A");
         EXPECT_EQ(a.value("telefone").toString(), "1140028922");
         EXPECT_EQ(a.value("email").toString(), "c@x.com");
     }},
    {"PendenteMantidoContinuaPendente",
     [](Fixture &f) {
         // B is already synchronised and brings no new field. Its state must not hide that A still
         // has something to send.
         f.cliente(
             "A",
             {{"cnpj", "12.345.678/0001-90"}, {"id_pessoa", 50}, {"sincronizado", 0}, {"novo_cliente", 1}});
         f.cliente("B", {{"cnpj", "12345678000190"}, {"sincronizado", 1}, {"novo_cliente", 1}});
     },
     [](Fixture &f, const Resultado &) {
         EXPECT_EQ(f.linha("A").value("sincronizado").toInt(), 0);
         EXPECT_EQ(f.linha("A").value("novo_cliente").toInt(), 1);
     }},
    {"TodosSincronizadosSemHerancaFicaSincronizado",
     [](Fixture &f) {
         f.cliente(
             "A",
             {{"cnpj", "12.345.678/0001-90"}, {"id_pessoa", 51}, {"sincronizado", 1}, {"novo_cliente", 1}});
         // B's `erro_envio` is not inherited. With nothing taken over and both rows synchronised,
         // A stays synchronised and its `novo_cliente` drops from 1 to 0.
         f.cliente("B", {{"cnpj", "12345678000190"}, {"sincronizado", 1}, {"erro_envio", "falhou"}});
     },
     [](Fixture &f, const Resultado &) {
         EXPECT_EQ(f.linha("A").value("sincronizado").toInt(), 1);
         EXPECT_EQ(f.linha("A").value("novo_cliente").toInt(), 0);
         EXPECT_TRUE(f.linha("A").value("erro_envio").isNull());
     }},
    // A field that came from the duplicate is an edit the server has not seen.
    {"CampoHerdadoDeixaPendente",
     [](Fixture &f) {
         f.cliente("A", {{"cnpj", "12.345.678/0001-90"}, {"id_pessoa", 52}, {"sincronizado", 1}});
         // The e-mail is the only thing A lacks; taking it over is what turns `sincronizado` from
         // 1 to 0.
         f.cliente("B", {{"cnpj", "12345678000190"}, {"sincronizado", 1}, {"email", "b@x.com"}});
     },
     [](Fixture &f, const Resultado &) {
         EXPECT_EQ(f.linha("A").value("email").toString(), "b@x.com");
         EXPECT_EQ(f.linha("A").value("sincronizado").toInt(), 0);
     }},
    {"ContatosFotosResponsavelEVinculosVaoParaOMantido",
     [](Fixture &f) {
         f.cliente("A", {{"cnpj", "12.345.678/0001-90"}, {"id_pessoa", 60}});
         f.cliente("B", {{"cnpj", "12345678000190"}});
         f.telefone("A", "(11) 3333-4444", true, {{"padrao", 1}});
         // Both phones are marked as default and their digits differ, so both rows survive under A
         // and one of them has to give up the mark.
         f.telefone("B", "11 5555-6666", false, {{"padrao", 1}});
         // The `id_email` must travel with the moved row, which the check on 77 confirms.
         f.email("B", "b@x.com", true, {{"id_email", 77}});
         f.endereco("B", "Rua B", false);
         f.db().insertRow("clientes_fotos",
                          {{"id_cliente", f.id["B"]}, {"padrao", 1}, {"data_criacao", "x"}});
         f.db().insertRow("responsaveis", {{"id_cliente", f.id["B"]}, {"nome", "Rosa"}});
         // Payment forms and conditions are the rows meant to go with the duplicate; the checks
         // expect both tables to be empty afterwards.
         f.db().insertRow("clientes_formas_pagamento",
                          {{"id_cliente", f.id["B"]}, {"id_forma", 1}, {"desc_forma", "Boleto"}});
         f.db().insertRow("clientes_condicoes_pagamento",
                          {{"id_cliente", f.id["B"]}, {"id_condicao", 1}, {"desc_condicao", "30"}});
         const qint64 outra = f.loja("2");
         // Both clients are linked to the seed's store with opposite `ativo` values, which shows
         // whose link survived. Only B is linked to the second store, so that link has to move.
         f.vincular("A", f.seed.loja, 0);
         f.vincular("B", f.seed.loja, 1);
         f.vincular("B", outra);
         f.id["outra"] = outra;
     },
     [](Fixture &f, const Resultado &) {
         const qint64 a = f.id["A"];
         EXPECT_EQ(f.quantos("SELECT COUNT(*) FROM telefones_cliente WHERE id_cliente = ?", {a}), 2);
         // A moved phone keeps its state and leaves the default to the kept client's.
         EXPECT_EQ(
             f.quantos("SELECT COUNT(*) FROM telefones_cliente WHERE id_cliente = ? AND padrao = 1", {a}), 1);
         // Searches by phone text and not by client, so it reads the moved row's own state: still
         // 0, not yet sent.
         EXPECT_EQ(
             f.valor("SELECT sincronizado FROM telefones_cliente WHERE telefone = '11 5555-6666'").toInt(),
             0);
         EXPECT_EQ(
             f.quantos("SELECT COUNT(*) FROM emails_cliente WHERE id_cliente = ? AND id_email = 77", {a}), 1);
         EXPECT_EQ(f.quantos("SELECT COUNT(*) FROM enderecos_cliente WHERE id_cliente = ?", {a}), 1);
         EXPECT_EQ(f.quantos("SELECT COUNT(*) FROM clientes_fotos WHERE id_cliente = ?", {a}), 1);
         EXPECT_EQ(f.valor("SELECT nome FROM responsaveis WHERE id_cliente = ?", {a}).toString(), "Rosa");
         EXPECT_EQ(f.quantos("SELECT COUNT(*) FROM clientes_formas_pagamento"), 0);
         EXPECT_EQ(f.quantos("SELECT COUNT(*) FROM clientes_condicoes_pagamento"), 0);
         // The kept client's own link to the first store stays as it was; the second comes over.
         EXPECT_EQ(f.valor("SELECT ativo FROM clientes_lojas WHERE id_cliente = ? AND id_loja = ?",
                           {a, f.seed.loja})
                       .toInt(),
                   0);
         EXPECT_EQ(f.quantos("SELECT COUNT(*) FROM clientes_lojas WHERE id_cliente = ? AND id_loja = ?",
                             {a, f.id["outra"]}),
                   1);
         // Three links went in. B's link to the shared store is dropped, leaving A's own link and
         // the one that moved.
         EXPECT_EQ(f.quantos("SELECT COUNT(*) FROM clientes_lojas"), 2);
     }},
    {"ResponsavelDoMantidoFica",
     [](Fixture &f) {
         f.cliente("A", {{"cnpj", "12.345.678/0001-90"}, {"id_pessoa", 61}});
         f.cliente("B", {{"cnpj", "12345678000190"}});
         // Here both sides have a responsible person. A's stays and B's is removed, unlike the
         // case above, where A had none and received Rosa.
         f.db().insertRow("responsaveis", {{"id_cliente", f.id["A"]}, {"nome", "Ana"}});
         f.db().insertRow("responsaveis", {{"id_cliente", f.id["B"]}, {"nome", "Rosa"}});
     },
     [](Fixture &f, const Resultado &) {
         EXPECT_EQ(f.quantos("SELECT COUNT(*) FROM responsaveis"), 1);
         EXPECT_EQ(f.valor("SELECT nome FROM responsaveis WHERE id_cliente = ?", {f.id["A"]}).toString(),
                   "Ana");
     }},
    // The same phone (same digits) on both: one row stays, the kept client's, and the
    // duplicate's unsent edit wins over a synchronised value.
    {"MesmoContatoPendenteDaDuplicataVenceOSincronizado",
     [](Fixture &f) {
         f.cliente("A", {{"cnpj", "12.345.678/0001-90"}, {"id_pessoa", 62}});
         f.cliente("B", {{"cnpj", "12345678000190"}});
         // Keeps the id of the phone row itself, to prove that A's row was updated in place and
         // not replaced by B's.
         f.id["telA"] =
             f.telefone("A", "(11) 3333-4444", true, {{"id_telefone", 5}, {"observacao", "velha"}});
         // Both numbers reduce to 1133334444. B's is pending and A's synchronised, so B's
         // `observacao` wins.
         f.telefone("B", "11 3333 4444", false, {{"observacao", "nova"}});
         f.email("A", "x@x.com", false);
         // Matches A's address once the leading space and the letter case are ignored. Here the
         // pending side is A, so only the missing `id_email` comes over.
         f.email("B", " X@x.com", true, {{"id_email", 9}});
     },
     [](Fixture &f, const Resultado &) {
         const DbRows tel = f.db().query("SELECT * FROM telefones_cliente");
         // Has to be an ASSERT: the lines below index `tel[0]`, which needs the row to exist.
         ASSERT_EQ(tel.size(), 1);
         EXPECT_EQ(tel[0].value("id").toLongLong(), f.id["telA"]);
         EXPECT_EQ(tel[0].value("observacao").toString(), "nova");
         EXPECT_EQ(tel[0].value("sincronizado").toInt(), 0);
         // B's phone had no `id_telefone`. Taking its edit must not erase the id A already had.
         EXPECT_EQ(tel[0].value("id_telefone").toLongLong(), 5);
         // The kept client's pending e-mail stays as it is and takes the ERP id it lacked.
         const DbRows em = f.db().query("SELECT * FROM emails_cliente");
         ASSERT_EQ(em.size(), 1);
         EXPECT_EQ(em[0].value("email").toString(), "x@x.com");
         EXPECT_EQ(em[0].value("sincronizado").toInt(), 0);
         EXPECT_EQ(em[0].value("id_email").toLongLong(), 9);
     }},
    {"PedidosEParadasDaDuplicataVaoParaOMantido",
     [](Fixture &f) {
         f.cliente("A", {{"cnpj", "12.345.678/0001-90"}, {"id_pessoa", 70}});
         f.cliente("B", {{"cnpj", "12345678000190"}});
         const QDateTime dia(QDate(2025, 2, 3), QTime(10, 0));
         // Two orders with the same client and date must not be taken for duplicates of each
         // other; the check expects both under A.
         f.seed.pedido(f.id["B"], std::nullopt, dia);
         f.seed.pedido(f.id["B"], std::nullopt, dia);
         // A is not on this route, so B's stop can simply change client. On the next route both
         // are stops, and moving B's would list A twice, so one stop must go.
         const qint64 soB = f.seed.rota("Só B", {f.id["B"]});
         const qint64 ambos = f.seed.rota("Ambos", {f.id["A"], f.id["B"]});
         const qint64 exec = f.seed.execucao(ambos, QDate(2025, 2, 3));
         // On the shared route each client has a status in the same execution. A's "visitado" is
         // the one that stays, and B's "pulado" goes.
         f.seed.status(exec, f.id["A"], "visitado");
         f.seed.status(exec, f.id["B"], "pulado");
         const qint64 execSoB = f.seed.execucao(soB, QDate(2025, 2, 3));
         // In this execution only B has a status, so it moves to A instead of being dropped.
         f.seed.status(execSoB, f.id["B"], "pulado");
         f.id["soB"] = soB;
         f.id["ambos"] = ambos;
     },
     [](Fixture &f, const Resultado &r) {
         const qint64 a = f.id["A"];
         EXPECT_EQ(r.idsRemovidos, QList<qint64>{f.id["B"]});
         EXPECT_EQ(f.quantos("SELECT COUNT(*) FROM pedidos WHERE id_cliente = ?", {a}), 2);
         EXPECT_EQ(f.quantos("SELECT COUNT(*) FROM rotas_clientes WHERE id_rota = ? AND id_cliente = ?",
                             {f.id["soB"], a}),
                   1);
         EXPECT_EQ(f.quantos("SELECT COUNT(*) FROM rotas_clientes WHERE id_rota = ?", {f.id["ambos"]}), 1);
         EXPECT_EQ(f.valor("SELECT status FROM rota_execucao_status s JOIN rota_execucao e ON e.id = "
                           "s.id_execucao WHERE e.id_rota = ?",
                           {f.id["ambos"]})
                       .toString(),
                   "visitado");
         // One status per execution: A's own on the shared route and the one moved from B on the
         // other.
         EXPECT_EQ(f.quantos("SELECT COUNT(*) FROM rota_execucao_status WHERE id_cliente = ?", {a}), 2);
     }},
};

// GoogleTest finds this overload through the argument's namespace and prints the case name on
// failure; without it, the parameter would be shown as raw bytes.
void PrintTo(const Caso &caso, std::ostream *os) {
    *os << caso.nome;
}

class CorrecaoDuplicatas : public testing::TestWithParam<Caso> {};

// Runs one case and then the checks common to all of them: no broken reference, no lost order or
// pending contact, counters that agree with the id lists, and nothing left to correct.
TEST_P(CorrecaoDuplicatas, AgrupaMantemMesclaENadaSePerde) {
    Fixture f;
    GetParam().montar(f);
    // Both snapshots must be taken before the correction, which may move or merge the rows they
    // describe.
    const qint64 pedidos = f.quantos("SELECT COUNT(*) FROM pedidos");
    const QSet<QString> pendentes = f.contatosPendentes();

    // The correction works through DatabaseHelper while the checks read through the Fixture, so
    // both must reach the same database.
    const Resultado r = SyncClientes::corrigirDuplicatas(DatabaseHelper::instance());
    GetParam().verificar(f, r);

    EXPECT_TRUE(f.db().query("PRAGMA foreign_key_check").isEmpty());
    EXPECT_EQ(f.quantos("SELECT COUNT(*) FROM pedidos"), pedidos);
    // A subset test, not equality: a merge may leave additional contacts pending, but none that
    // was pending before may be missing.
    EXPECT_TRUE(f.contatosPendentes().contains(pendentes)) << "a pending contact was lost";
    EXPECT_EQ(r.clientesRemovidos, r.idsRemovidos.size());
    for (const qint64 removido : r.idsRemovidos)
        EXPECT_EQ(f.quantos("SELECT COUNT(*) FROM clientes WHERE id = ?", {removido}), 0);
    // A second run must find no group, which shows that the first one left no duplicates behind.
    // It comes last because the checks above describe the state after a single run.
    EXPECT_EQ(SyncClientes::corrigirDuplicatas(DatabaseHelper::instance()).gruposProcessados, 0);
}

INSTANTIATE_TEST_SUITE_P(Casos, CorrecaoDuplicatas, testing::ValuesIn(kCasos),
                         [](const testing::TestParamInfo<Caso> &info) {
                             return std::string(info.param.nome);
                         });

TEST(CorrecaoDuplicatasEscrita, SemDuplicatasNadaEscreve) {
    Fixture f;
    f.cliente("A", {{"cnpj", "12.345.678/0001-90"}});
    f.cliente("B", {{"cnpj", "98.765.432/0001-10"}});
    // SQLite counts the rows changed on this connection since it was opened, and the inserts above
    // are already included. That is why the test compares with a starting value and not with zero.
    const sqlite3_int64 antes = sqlite3_total_changes64(f.db().handle());

    const Resultado r = SyncClientes::corrigirDuplicatas(DatabaseHelper::instance());

    EXPECT_EQ(sqlite3_total_changes64(f.db().handle()), antes);
    EXPECT_EQ(r.gruposProcessados, 0);
    EXPECT_EQ(r.clientesConsolidados, 0);
    EXPECT_EQ(r.clientesRemovidos, 0);
    EXPECT_TRUE(r.idsRemovidos.isEmpty());
    EXPECT_TRUE(r.idsConsolidados.isEmpty());
}

// A refused delete takes its whole group back (the moved order included); the group done
// before it stays done, and the caller hears of the failure.
TEST(CorrecaoDuplicatasEscrita, ExclusaoRecusadaDesfazOGrupoInteiro) {
    Fixture f;
    f.cliente("A1", {{"cnpj", "11.111.111/0001-11"}, {"id_pessoa", 1}});
    f.cliente("A2", {{"cnpj", "11111111000111"}});
    f.cliente("B1", {{"cnpj", "22.222.222/0001-22"}, {"id_pessoa", 2}, {"email", ""}});
    f.cliente("B2", {{"cnpj", "22222222000122"}, {"email", "b2@x.com"}});
    f.telefone("B2", "1199998888", false);
    const qint64 pedido = f.seed.pedido(f.id["B2"], std::nullopt, QDateTime(QDate(2025, 2, 3), QTime(9, 0)));
    // Refuses only B2's deletion, so the first group can finish. ABORT undoes just the failing
    // statement; the moves made earlier in the group can only be undone by its transaction. The id
    // is written into the text because SQLite allows no bound parameters in a trigger.
    f.db().executeScript(QStringLiteral("CREATE TRIGGER recusa BEFORE DELETE ON clientes WHEN old.id = %1 "
                                        "BEGIN SELECT RAISE(ABORT, 'exclusão recusada'); END")
                             .arg(f.id["B2"]));

    try {
        SyncClientes::corrigirDuplicatas(DatabaseHelper::instance());
        // Reached only if no exception came; FAIL() records the failure and returns from the test.
        FAIL() << "the refused delete did not reach the caller";
    } catch (const DatabaseError &e) {
        // Looks for the trigger's text inside the message, so whatever else the message contains
        // does not matter.
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf("exclusão recusada"), -1) << e.what();
    }

    // A2 is gone, so the first group was committed before the second failed. The checks below show
    // the second group as it was: B2 still exists and still owns its order and phone.
    EXPECT_FALSE(f.existe("A2"));
    EXPECT_TRUE(f.existe("B2"));
    EXPECT_EQ(f.linha("B1").value("email").toString(), "");
    EXPECT_EQ(f.valor("SELECT id_cliente FROM pedidos WHERE id = ?", {pedido}).toLongLong(), f.id["B2"]);
    EXPECT_EQ(f.valor("SELECT id_cliente FROM telefones_cliente").toLongLong(), f.id["B2"]);
}

} // namespace
