/*
 * Saves a client form against the real local database and reads the tables back, so the assertions
 * rest on stored rows. The fixture resets the database before each test and supplies a store, a
 * clock that moves only on request and a wrapper around the save. Passing no stored client makes
 * the save an insert; passing the stored one makes it an edit. Within a test, the saves build on
 * one another, so their order matters. Together the tests set out when a list in the form
 * replaces, extends or leaves alone its stored rows, and what a failure must undo.
 */
#include "modules/client/services/ClienteFormSalvamento.h"
#include "database/DatabaseHelper.h"
#include "platform/Clock.h"
#include "support/DatabaseDump.h"

#include <gtest/gtest.h>

namespace {

class ClienteFormSalvamentoTest : public testing::Test {
protected:
    // The database handle is fetched after the reset. The store row has code "1" while the object
    // handed to the save has " 1 ", so a branch number of 1 on the saved client also shows that
    // blanks around the code are dropped.
    void SetUp() override {
        DatabaseHelper::instance().resetLocalDatabase();
        db = DatabaseHelper::instance().database();
        db->insertRow(
            "lojas",
            {{"id", 5}, {"nome", "Loja"}, {"codigo", "1"}, {"data_criacao", "2024-01-01T00:00:00.000"}});
        loja.id = 5;
        loja.codigo = " 1 ";
    }

    // With both defaults this saves a new client without a store, so no store link is expected. An
    // edit needs the stored client as second argument, because columns the form does not hold are
    // carried over from it.
    ClienteFormSalvamento::Resultado salvar(const ClienteFormDados &dados,
                                            const std::optional<Cliente> &armazenado = std::nullopt,
                                            const std::optional<Loja> &l = std::nullopt) {
        return ClienteFormSalvamento::salvar(h(), dados, armazenado, l, clock);
    }
    static DatabaseHelper &h() { return DatabaseHelper::instance(); }
    // Reads the row from the table instead of trusting what the save returned. The client must
    // exist, since the result is unwrapped without a check.
    Cliente lido(qint64 id) {
        return Cliente::fromMap(db->queryFirst("SELECT * FROM clientes WHERE id = ?", {id}).value());
    }
    // A table name cannot be a bound parameter, so it is put into the SQL text; callers pass
    // literals only.
    qint64 contar(const char *tabela) {
        return db->scalar(QString("SELECT count(*) FROM %1").arg(tabela)).toLongLong();
    }

    std::shared_ptr<Database> db;
    // A fixed start time lets creation and synchronisation stamps be compared for equality instead
    // of within a tolerance.
    ManualClock clock{QDateTime::fromString("2025-03-10T09:30:00", Qt::ISODate)};
    Loja loja;
};

TelefoneCliente telefone(const QString &numero, bool padrao = false) {
    TelefoneCliente t;
    t.telefone = numero;
    t.padrao = padrao;
    return t;
}
EmailCliente email(const QString &texto, bool padrao = false) {
    EmailCliente e;
    e.email = texto;
    e.padrao = padrao;
    return e;
}
// The number is the same for all addresses built here, so two of them differ only by street,
// postcode and default flag.
EnderecoCliente endereco(const QString &rua, const QString &cep, bool padrao = false) {
    EnderecoCliente e;
    e.endereco = rua;
    e.cep = cep;
    e.numero = "10";
    e.padrao = padrao;
    e.descTipoEndereco = "PADRÃO";
    return e;
}

TEST_F(ClienteFormSalvamentoTest, TheClientRowNewAndEdited) {
    ClienteFormDados d;
    d.razaoSocial = "  Mercado  ";
    // A blank document is stored as NULL, not as an empty or blank string.
    d.cnpj = " ";
    d.cpf = "123.456.789-01"; // a CPF on a company is kept
    d.tipoPessoa = "J";
    d.nomeFantasia = QString(5000, QChar('n'));
    d.observacoes = QString(5000, QChar('o'));
    // The client row holds one phone and one e-mail of its own, taken from these lists. The second
    // phone wins because it is marked as default; neither e-mail is marked, so the first is used.
    d.telefones = {telefone("1111"), telefone("2222", true)};
    d.emails = {email("a@b.com"), email("c@d.com")};
    // The typed name lacks the accent and the capitals. The city picked from the list takes
    // precedence, so "São Paulo" is what gets stored.
    d.enderecoProprio.cidade = "sao paulo";
    d.cidadeSelecionada = Cidade{.descCidade = "São Paulo"};
    const auto novo = salvar(d, std::nullopt, loja);
    Cliente c = lido(novo.idCliente);
    EXPECT_EQ(c.razaoSocial, "Mercado");
    EXPECT_EQ(c.cnpj, std::nullopt);
    EXPECT_EQ(c.cpf, "123.456.789-01");
    EXPECT_EQ(c.nomeFantasia->size(), 5000);
    EXPECT_EQ(c.observacoes->size(), 5000);
    EXPECT_EQ(c.telefone, "2222") << "the default phone";
    EXPECT_EQ(c.email, "a@b.com") << "no default: the first";
    EXPECT_EQ(c.cidade, "São Paulo");
    EXPECT_EQ(c.codFilial, 1);
    EXPECT_TRUE(c.novoCliente);
    EXPECT_FALSE(c.sincronizado);
    EXPECT_EQ(c.ultimaSincronizacao, std::nullopt);
    EXPECT_EQ(c.erroEnvio, std::nullopt);
    EXPECT_EQ(c.dataCriacao, clock.now());
    EXPECT_EQ(contar("clientes_lojas"), 1);
    EXPECT_EQ(db->scalar("SELECT pendente_sync FROM clientes_lojas").toInt(), 1);

    // Edited: stored columns kept, synchronised state dropped.
    Cliente armazenado = c;
    // Puts the client in the state of one already sent to the ERP, with values the form does not
    // carry. The branch is 9 while the store's code is 1, so the later check can tell a kept value
    // from a recomputed one.
    armazenado.novoCliente = false;
    armazenado.sincronizado = true;
    armazenado.ibge = "3550308";
    armazenado.erroEnvio = "falhou";
    armazenado.dataCriacao = QDateTime::fromString("2020-01-01T00:00:00", Qt::ISODate);
    armazenado.codFilial = 9;
    // The row is brought in line with the object, so that the edit starts from the same values in
    // both places.
    h().updateCliente(armazenado);
    // The second save gets the lists returned by the first one, not the ones typed at the start.
    d.telefones = novo.telefones;
    d.emails = novo.emails;
    // Moving the clock separates the two saves: a stamp equal to the new time can only come from
    // the edit.
    clock.advanceSecs(60);
    salvar(d, armazenado, loja);
    c = lido(novo.idCliente);
    EXPECT_FALSE(c.novoCliente);
    EXPECT_FALSE(c.sincronizado);
    // An edit stamps this column with the time of the save, although a new client leaves it NULL.
    EXPECT_EQ(c.ultimaSincronizacao, clock.now());
    EXPECT_EQ(c.erroEnvio, std::nullopt);
    EXPECT_EQ(c.ibge, "3550308") << "the stored IBGE code stays";
    EXPECT_EQ(c.dataCriacao, armazenado.dataCriacao);
    EXPECT_EQ(c.codFilial, 9);
    EXPECT_EQ(contar("clientes_lojas"), 1) << "no second link";

    // Only a whole number, after trimming, becomes the branch: " 7 " gives 7, while "abc", "7.5"
    // and the empty text leave it unset rather than 0 or 7.
    const struct {
        std::optional<QString> codigo;
        std::optional<qint64> esperado;
    } filiais[] = {{"abc", std::nullopt}, {"7.5", std::nullopt}, {"", std::nullopt}, {" 7 ", 7}};
    for (const auto &f : filiais) {
        Loja l;
        l.codigo = f.codigo;
        EXPECT_EQ(ClienteFormSalvamento::montarCliente(d, std::nullopt, l, clock.now()).codFilial,
                  f.esperado);
    }
    EXPECT_EQ(ClienteFormSalvamento::montarCliente(d, std::nullopt, std::nullopt, clock.now()).codFilial,
              std::nullopt);
}

TEST_F(ClienteFormSalvamentoTest, TheListWriters) {
    ClienteFormDados d;
    d.razaoSocial = "X";
    // The two ERP ids are set only on this address. A later save types the same address without
    // them, which shows whether the stored row was reused.
    EnderecoCliente erp = endereco("Rua A", "01001000", true);
    erp.idPesEnd = 77;
    erp.codPesEnd = 78;
    d.enderecos = {erp, endereco("Rua B", "02002000")};
    d.telefones = {telefone("1"), telefone("2")};
    d.emails = {email("a@b.com", true)};
    const qint64 id = salvar(d).idCliente;
    // Kept for its row ids, which are compared after the address has been typed again.
    const QList<EnderecoCliente> antes = h().getEnderecosCliente(id);
    ASSERT_EQ(antes.size(), 2);
    EXPECT_EQ(h().getTelefonesCliente(id).first().telefone, "1") << "no default marked: the first";
    EXPECT_TRUE(h().getTelefonesCliente(id).first().padrao);

    // Rows a synchronisation confirmed, and rows the ERP refused, saved again as the form loaded
    // them, go up again; a refusal's reason was about what they held before.
    for (const char *tabela : {"enderecos_cliente", "telefones_cliente", "emails_cliente"})
        db->execute(QString("UPDATE %1 SET sincronizado = 1").arg(tabela));
    // Runs after the loop above has marked all three tables as synchronised, so the phones end up
    // refused while addresses and e-mails stay confirmed.
    db->execute(
        "UPDATE telefones_cliente SET sincronizado = 0, erro_envio = 'Exception: Telefone inválido.'");
    // Reloading fills the form with the flags and the error text as stored. Saving these untouched
    // items must still clear both.
    d.enderecos = h().getEnderecosCliente(id);
    d.telefones = h().getTelefonesCliente(id);
    d.emails = h().getEmailsCliente(id);
    salvar(d, lido(id));
    for (const char *tabela : {"enderecos_cliente", "telefones_cliente", "emails_cliente"})
        EXPECT_EQ(
            db->scalar(QString("SELECT count(*) FROM %1 WHERE sincronizado = 1 OR erro_envio IS NOT NULL")
                           .arg(tabela))
                .toInt(),
            0)
            << tabela;

    // The same place typed again (other case and blanks) reuses the stored row and its ERP ids;
    // the address no longer listed goes.
    EnderecoCliente digitado = endereco(" rua a ", "01001000 ", true);
    // Only "Rua A" is listed, with other case and extra blanks, so it must match the stored row
    // while "Rua B" is deleted.
    d.enderecos = {digitado};
    // The lists differ here: an empty phone list deletes the stored phones, while empty address
    // and e-mail lists, tried further down, delete nothing.
    d.telefones = {};
    d.emails = {email(" A@B.COM ", true)};
    Cliente armazenado = lido(id);
    salvar(d, armazenado);
    const QList<EnderecoCliente> depois = h().getEnderecosCliente(id);
    ASSERT_EQ(depois.size(), 1);
    EXPECT_EQ(depois.first().id, antes.first().id);
    EXPECT_EQ(depois.first().idPesEnd, 77);
    EXPECT_EQ(depois.first().codPesEnd, 78);
    EXPECT_TRUE(h().getTelefonesCliente(id).isEmpty()) << "an empty phone list removes the phones";
    ASSERT_EQ(h().getEmailsCliente(id).size(), 1) << "the matching e-mail row was updated";

    d.enderecos = {};
    d.emails = {};
    salvar(d, armazenado);
    EXPECT_EQ(h().getEnderecosCliente(id).size(), 1) << "an empty address list removes nothing";
    EXPECT_EQ(h().getEmailsCliente(id).size(), 1) << "an empty e-mail list removes nothing";

    // Lists the form could not read at load keep their stored rows.
    d.telefones = {};
    // The earlier saves removed the phones, so one is inserted directly. Had the list been read at
    // load, the empty phone list in the form would delete it.
    h().insertTelefoneCliente([&] {
        TelefoneCliente t = telefone("9", true);
        t.idCliente = id;
        return t;
    }());
    d.telefonesLidos = false;
    // "Rua A" is stored but missing from this list. Since the list was not read at load, its
    // absence does not mean the user removed it.
    d.enderecos = {endereco("Rua Nova", "03003000", true)};
    d.enderecosLidos = false;
    salvar(d, armazenado);
    EXPECT_EQ(h().getTelefonesCliente(id).size(), 1);
    EXPECT_EQ(h().getEnderecosCliente(id).size(), 2) << "the added address is written, the stored one kept";
}

// When a list was not read, the form cannot know that a default already exists. What it adds is
// written as extra rows, and the stored default keeps its mark even if the new item claims it.
TEST_F(ClienteFormSalvamentoTest, ListsNotReadAtLoadKeepTheirRowsAndTheirDefault) {
    // Stored: one default row in each list.
    ClienteFormDados d;
    d.razaoSocial = "X";
    d.enderecos = {endereco("Rua A", "01001000", true)};
    d.telefones = {telefone("9", true)};
    d.emails = {email("a@b.com", true)};
    const qint64 id = salvar(d).idCliente;
    const Cliente armazenado = lido(id);

    // None of the three could be read at load. The registry lookup then added a default phone and
    // e-mail, the addresses section its blank default address, and the user typed one address.
    d.telefonesLidos = d.emailsLidos = d.enderecosLidos = false;
    d.telefones = {telefone("5", true)};
    d.emails = {email("novo@x.com", true)};
    // Has only a type and the default flag. It comes first in the list and is marked as default,
    // yet it must neither be stored nor take the default away from "Rua A".
    EnderecoCliente embranco;
    embranco.descTipoEndereco = "PADRÃO";
    embranco.padrao = true;
    d.enderecos = {embranco, endereco("Rua Nova", "03003000", true)};
    salvar(d, armazenado);

    // Lists the client's rows in id order and adds " *" to those marked as default, so one
    // comparison covers which rows exist, their order and the default.
    const auto padroes = [&](const char *tabela, const char *coluna) {
        QStringList lista;
        for (const QVariantMap &r : db->query(
                 QString("SELECT %1, padrao FROM %2 WHERE id_cliente = ? ORDER BY id").arg(coluna, tabela),
                 {id}))
            lista << r.value(coluna).toString() + (r.value("padrao").toInt() == 1 ? " *" : "");
        return lista;
    };
    EXPECT_EQ(padroes("emails_cliente", "email"), (QStringList{"a@b.com *", "novo@x.com"}));
    EXPECT_EQ(padroes("telefones_cliente", "telefone"), (QStringList{"9 *", "5"}));
    EXPECT_EQ(padroes("enderecos_cliente", "endereco"), (QStringList{"Rua A *", "Rua Nova"}))
        << "the blank address is not written";
    EXPECT_EQ(lido(id).email, "a@b.com");
    EXPECT_EQ(lido(id).telefone, "9");
}

TEST_F(ClienteFormSalvamentoTest, AFailureWritesNothing) {
    // The lists and the responsible person are all filled because a trigger fires only if the save
    // really inserts into its table.
    ClienteFormDados d;
    d.razaoSocial = "X";
    d.enderecos = {endereco("Rua A", "01001000", true)};
    d.telefones = {telefone("1")};
    d.emails = {email("a@b.com")};
    d.responsavel.nome = "Ana";
    for (const char *tabela :
         {"clientes", "enderecos_cliente", "emails_cliente", "telefones_cliente", "responsaveis"}) {
        // Taken before the trigger exists and compared after it is dropped, so the trigger itself
        // cannot show up as a difference.
        const QStringList antes = DatabaseDump::of(*db);
        // Makes the insert fail in one table per round. The whole database must then be as before,
        // including rows the same save had already put in other tables.
        db->execute(
            QString("CREATE TRIGGER falha BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'falha em %1'); END")
                .arg(tabela));
        EXPECT_THROW(salvar(d, std::nullopt, loja), std::exception) << tabela;
        // The next round creates a trigger with the same name, so this one has to go first.
        db->execute("DROP TRIGGER falha");
        EXPECT_EQ(DatabaseDump::of(*db), antes) << tabela;
    }
    salvar(d, std::nullopt, loja);
    EXPECT_EQ(contar("clientes"), 1) << "saved once after the failures";

    // The store link is the exception to all or nothing: if only that insert fails, the save does
    // not throw. The one link counted below comes from the successful save before this trigger.
    db->execute("CREATE TRIGGER falha BEFORE INSERT ON clientes_lojas BEGIN SELECT RAISE(ABORT, 'x'); END");
    const auto r = salvar(d, std::nullopt, loja);
    EXPECT_GT(r.idCliente, 0) << "a failed store link leaves the client saved";
    EXPECT_EQ(contar("clientes"), 2);
    EXPECT_EQ(contar("clientes_lojas"), 1);
}

TEST_F(ClienteFormSalvamentoTest, TheResponsiblePerson) {
    ClienteFormDados d;
    d.razaoSocial = "X";
    d.responsavel.nome = " Ana ";
    const qint64 id = salvar(d).idCliente;
    std::optional<Responsavel> r = h().getResponsavelByCliente(id);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->nome, "Ana");
    EXPECT_EQ(r->cidade, std::nullopt);
    EXPECT_EQ(r->estadoCivil, std::nullopt);

    d.responsavel.estadoCivil = "Amasiado"; // a status the drop-down does not know is written back
    // Name, IBGE code and country code come from the picked city, which wins over the typed
    // "curitiba". The numeric country id 1058 is stored as the text "1058".
    d.cidadeResponsavel = Cidade{.idPais = 1058, .descCidade = "Curitiba", .ibge = "4106902"};
    d.responsavel.cidade = "curitiba";
    Cliente armazenado = lido(id);
    salvar(d, armazenado);
    r = h().getResponsavelByCliente(id);
    EXPECT_EQ(r->estadoCivil, "Amasiado");
    EXPECT_EQ(r->cidade, "Curitiba");
    EXPECT_EQ(r->ibge, "4106902");
    EXPECT_EQ(r->codPais, "1058");
    EXPECT_EQ(contar("responsaveis"), 1);

    d.responsavel = {};
    // An address alone does not make a responsible person. The same data is saved twice and only
    // the read flag differs: unread keeps Ana's row, read deletes it.
    d.responsavel.endereco = "Rua só";
    d.responsavelLido = false;
    salvar(d, armazenado);
    EXPECT_TRUE(h().getResponsavelByCliente(id)) << "not read at load: kept";
    d.responsavelLido = true;
    salvar(d, armazenado);
    EXPECT_FALSE(h().getResponsavelByCliente(id)) << "only an address: no row";
}

} // namespace
