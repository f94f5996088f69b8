/*
 * Tests how a client form gets its values, from the local database and from a company registry
 * answer. The fixture starts each test on a reset database with seeded cities; the loading tests
 * store a client through salvo, add rows that point to its id and read everything back through
 * carregar. They cover derived defaults, city matching, the default address and what is left when
 * a read fails. The last test works on form data in memory, applying the same registry answer to
 * an empty form and to a filled one.
 */
#include "modules/client/services/ClienteFormCarga.h"
#include "database/DatabaseHelper.h"
#include "modules/client/services/ClienteCnpjPreenchimento.h"
#include "modules/client/widgets/CidadesSeed.h"

#include <gtest/gtest.h>

namespace {

class ClienteFormCargaTest : public testing::Test {
protected:
    // DatabaseHelper is one shared instance, so without the reset rows from one test would reach
    // the next. The cities go in after the reset because loading matches city names against them.
    void SetUp() override {
        DatabaseHelper::instance().resetLocalDatabase();
        db = DatabaseHelper::instance().database();
        semearCidades(*db);
    }

    // Works on a copy, so callers must use the returned client: only that one carries the new id,
    // which the tests dereference to add related rows. The fixed creation date keeps the stored
    // row independent of the clock.
    Cliente salvo(Cliente cliente) {
        cliente.dataCriacao = QDateTime::fromString("2024-01-01T00:00:00", Qt::ISODate);
        cliente.id = DatabaseHelper::instance().insertCliente(cliente);
        return cliente;
    }
    // The branch code decides which branch's address types can supply a default address.
    ClienteFormDados carregar(const Cliente &cliente, qint64 codFilial = 1) {
        return ClienteFormCarga::carregar(DatabaseHelper::instance(), cliente, codFilial);
    }

    std::shared_ptr<Database> db;
};

// Leaves every other column at its default. Without a tipo, the person type has to be derived from
// the two documents.
Cliente cliente(const char *nome, std::optional<QString> cnpj, std::optional<QString> cpf,
                std::optional<QString> tipo = std::nullopt) {
    Cliente c;
    c.razaoSocial = nome;
    c.cnpj = cnpj;
    c.cpf = cpf;
    c.tipoPessoa = tipo;
    return c;
}

TEST_F(ClienteFormCargaTest, PersonTypeRegimeAndBranchCode) {
    // A stored type that isn't blank wins, even an unknown one such as X or an F beside a CNPJ.
    // Otherwise the result is F only when the CPF has text and the CNPJ is absent or blank; both
    // documents together, or neither, give J.
    const struct {
        std::optional<QString> cnpj, cpf, tipo;
        const char *esperado;
    } tipos[] = {
        {std::nullopt, "123.456.789-01", std::nullopt, "F"},
        {"  ", "12345678901", std::nullopt, "F"},
        {"12.345.678/0001-90", std::nullopt, std::nullopt, "J"},
        {"12345678000190", "12345678901", std::nullopt, "J"},
        {std::nullopt, std::nullopt, std::nullopt, "J"},
        {std::nullopt, " ", std::nullopt, "J"},
        {"12345678000190", std::nullopt, "F", "F"},
        {std::nullopt, "1", "X", "X"},
        // A blank stored type counts as none.
        {std::nullopt, "123.456.789-01", "", "F"},
        {std::nullopt, "123.456.789-01", "  ", "F"},
        {"12345678000190", std::nullopt, "", "J"},
    };
    for (const auto &t : tipos)
        EXPECT_EQ(ClienteFormCarga::tipoPessoaInicial(cliente("c", t.cnpj, t.cpf, t.tipo)), t.esperado)
            << t.cnpj.value_or("-").toStdString() << " / " << t.cpf.value_or("-").toStdString();

    EXPECT_EQ(ClienteFormCarga::regimeInicial("Simples Nacional"), "Simples Nacional");
    EXPECT_EQ(ClienteFormCarga::regimeInicial("Regime Normal"), "Regime Normal");
    // The stored regime must match one of the two names exactly, including case and spaces. This
    // is stricter than ClienteCnpjPreenchimento::regime, which normalizes registry text.
    for (const char *outro : {"simples", "simples nacional", " Regime Normal", ""})
        EXPECT_EQ(ClienteFormCarga::regimeInicial(QString(outro)), std::nullopt) << outro;

    const auto loja = [](std::optional<QString> codigo) {
        Loja l;
        l.codigo = codigo;
        return std::optional<Loja>(l);
    };
    // Branch 1 is the fallback for no store, no code or a code that isn't a whole number. Spaces
    // around the number are accepted, but 7.5 falls back to 1 instead of being cut to 7.
    EXPECT_EQ(ClienteFormCarga::codFilialDaLoja(std::nullopt), 1);
    EXPECT_EQ(ClienteFormCarga::codFilialDaLoja(loja(std::nullopt)), 1);
    EXPECT_EQ(ClienteFormCarga::codFilialDaLoja(loja(" 7 ")), 7);
    EXPECT_EQ(ClienteFormCarga::codFilialDaLoja(loja("7.5")), 1);
    EXPECT_EQ(ClienteFormCarga::codFilialDaLoja(loja("abc")), 1);
    EXPECT_EQ(ClienteFormCarga::codFilialDaLoja(loja("")), 1);
}

TEST_F(ClienteFormCargaTest, AStoredClientWithItsListsCityAndResponsiblePerson) {
    Cliente c = cliente("Mercado X", "12345678000190", std::nullopt, "J");
    // Written in lower case so that the load has to find the seeded city regardless of case and
    // return its spelling.
    c.cidade = "são paulo";
    c.regimeTributario = "simples";
    c.horarioAtendimento = "08:00-17:30";
    c.observacoes = "nota";
    c.orgaoPublico = true;
    // Must come after the fields are set and before the related rows, which need the id it
    // assigns.
    c = salvo(c);
    DatabaseHelper &h = DatabaseHelper::instance();
    EmailCliente email;
    email.idCliente = *c.id;
    email.email = "a@b.com";
    email.padrao = true;
    h.insertEmailCliente(email);
    TelefoneCliente telefone;
    telefone.idCliente = *c.id;
    telefone.telefone = "11987654321";
    telefone.padrao = true;
    h.insertTelefoneCliente(telefone);
    db->insertRow("clientes_formas_pagamento",
                  {{"id_cliente", *c.id}, {"id_forma", 3}, {"desc_forma", "Boleto"}});
    Responsavel r;
    r.idCliente = *c.id;
    r.nome = "Ana";
    r.cidade = "CURITIBA";
    h.insertResponsavel(r);

    const ClienteFormDados d = carregar(c);
    EXPECT_EQ(d.razaoSocial, "Mercado X");
    // The stored "simples" is not one of the exact names, so the form starts with no regime
    // selected.
    EXPECT_EQ(d.regimeTributario, std::nullopt);
    EXPECT_EQ(d.horarioAtendimento, "08:00-17:30");
    EXPECT_TRUE(d.orgaoPublico);
    // Stops the test here if no city matched, since the next line dereferences the optional.
    ASSERT_TRUE(d.cidadeSelecionada);
    EXPECT_EQ(d.cidadeSelecionada->ibge, "3550308");
    EXPECT_EQ(d.enderecoProprio.cidade, "São Paulo");
    EXPECT_EQ(d.emails.size(), 1);
    EXPECT_EQ(d.telefones.size(), 1);
    ASSERT_EQ(d.formasPagamento.size(), 1);
    EXPECT_EQ(d.formasPagamento.first().value("desc_forma"), "Boleto");
    EXPECT_TRUE(d.condicoesPagamento.isEmpty());
    EXPECT_EQ(d.responsavel.nome, "Ana");
    // Only the name CURITIBA was stored. The city's proper spelling and its IBGE code are filled
    // in during the load.
    EXPECT_EQ(d.responsavel.cidade, "Curitiba");
    EXPECT_EQ(d.responsavel.ibge, "4106902");
    EXPECT_EQ(d.responsavel.codPais, "1058");
    // These flags report that a read succeeded, not that it found rows: enderecosLidos is true
    // although the address list is empty.
    EXPECT_TRUE(d.telefonesLidos && d.emailsLidos && d.enderecosLidos && d.responsavelLido);
    EXPECT_TRUE(d.enderecos.isEmpty()) << "no stored address and no \"PADRÃO\" type";
}

TEST_F(ClienteFormCargaTest, TheDefaultAddressFromTheClientsColumns) {
    Cliente c = cliente("Y", std::nullopt, "12345678901");
    c.endereco = "Rua A";
    c.numero = "10";
    c.cep = "01001000";
    c = salvo(c);
    // The type belongs to branch 7, so loading the same client for branch 1 builds no address,
    // while branch 7 builds one from the client's own columns.
    DatabaseHelper::instance().insertTipoEndereco(
        {.idTipoEnd = 11, .codFilial = 7, .codTipoEnd = 1, .descEndereco = "PADRÃO", .situacao = "A"});
    EXPECT_TRUE(carregar(c, 1).enderecos.isEmpty()) << "another branch's type";
    const ClienteFormDados d = carregar(c, 7);
    ASSERT_EQ(d.enderecos.size(), 1);
    const EnderecoCliente &e = d.enderecos.first();
    // The address is composed during the load and not read from a stored row, so it has no id yet,
    // though it already refers to the client.
    EXPECT_EQ(e.id, std::nullopt);
    EXPECT_EQ(e.idCliente, *c.id);
    EXPECT_EQ(e.idTipoEnd, 11);
    EXPECT_EQ(e.descTipoEndereco, "PADRÃO");
    EXPECT_EQ(e.endereco, "Rua A");
    EXPECT_EQ(e.numero, "10");
    EXPECT_EQ(e.complemento, std::nullopt);
    EXPECT_EQ(e.cep, "01001000");
    EXPECT_TRUE(e.padrao);
    EXPECT_EQ(d.tipoPessoa, "F");
}

TEST_F(ClienteFormCargaTest, FailedReadsAreRemembered) {
    Cliente c = salvo(cliente("Z", std::nullopt, std::nullopt));
    Responsavel r;
    r.idCliente = *c.id;
    r.nome = "Ana";
    DatabaseHelper::instance().insertResponsavel(r);

    // Renaming a table makes reads under its old name fail while the rest of the database keeps
    // working.
    db->execute("ALTER TABLE telefones_cliente RENAME TO telefones_fora");
    db->execute("ALTER TABLE emails_cliente RENAME TO emails_fora");
    ClienteFormDados d = carregar(c);
    EXPECT_FALSE(d.telefonesLidos);
    EXPECT_FALSE(d.emailsLidos);
    EXPECT_TRUE(d.enderecosLidos);
    EXPECT_EQ(d.responsavel.nome, "Ana") << "the load goes on";

    // The phone and email tables are still renamed here. Unlike those two, a failed address read
    // ends the load, so the responsible person is never read and keeps an empty name, although the
    // row exists.
    db->execute("ALTER TABLE enderecos_cliente RENAME TO enderecos_fora");
    d = carregar(c);
    EXPECT_FALSE(d.enderecosLidos);
    EXPECT_FALSE(d.responsavelLido) << "the load ended before it";
    EXPECT_EQ(d.responsavel.nome, "");
}

TEST_F(ClienteFormCargaTest, TheRegistryAnswerFillsTheForm) {
    // The time is passed in instead of read from the clock, so the creation date of the added
    // phone can be compared exactly.
    const QDateTime agora = QDateTime::fromString("2025-03-01T10:00:00Z", Qt::ISODate);
    CnpjData data;
    data.razaoSocial = QString(10000, QChar('R'));
    data.nomeFantasia = "Fantasia";
    data.inscricaoEstadual = "123";
    data.telefone = "1133334444";
    data.email = "c@d.com";
    data.logradouro = "Av. Paulista";
    data.bairro = "Bela Vista";
    data.cidade = "São Paulo";
    data.uf = "SP";
    data.cep = "01.310-100";
    data.regimeTributario = "Simples Nacional";

    ClienteFormDados vazio;
    vazio.inscricaoEstadual = "digitada";
    // With no address type given, the new address falls back to type id 1 and the description
    // PADRÃO. The registry data has no number, which becomes S/N, and the CEP 01.310-100 is
    // reduced to its digits, 01310100.
    ClienteCnpjPreenchimento::aplicar(vazio, data, 0, std::nullopt, agora);
    EXPECT_EQ(vazio.razaoSocial.size(), 10000) << "taken whole";
    EXPECT_EQ(vazio.nomeFantasia, "Fantasia");
    // A registry value replaces a typed Inscrição Estadual, whereas a company name already in the
    // form is kept, as the filled form below shows.
    EXPECT_EQ(vazio.inscricaoEstadual, "123") << "replaced";
    ASSERT_EQ(vazio.telefones.size(), 1);
    EXPECT_EQ(vazio.telefones.first().telefone, "1133334444");
    EXPECT_TRUE(vazio.telefones.first().padrao);
    EXPECT_EQ(vazio.telefones.first().idTipoTelefone, std::nullopt);
    EXPECT_EQ(vazio.telefones.first().dataCriacao, agora);
    ASSERT_EQ(vazio.emails.size(), 1);
    EXPECT_EQ(vazio.regimeTributario, "Simples Nacional");
    ASSERT_EQ(vazio.enderecos.size(), 1);
    const EnderecoCliente &novo = vazio.enderecos.first();
    EXPECT_EQ(novo.idTipoEnd, 1) << "no \"PADRÃO\" type";
    EXPECT_EQ(novo.descTipoEndereco, "PADRÃO");
    EXPECT_EQ(novo.numero, "S/N");
    EXPECT_EQ(novo.cep, "01310100");
    EXPECT_EQ(novo.ibge, std::nullopt);
    EXPECT_TRUE(novo.padrao);

    ClienteFormDados preenchido;
    preenchido.razaoSocial = "Minha";
    // One entry in each list, even a blank one, is enough to keep the registry's phone and email
    // from being added.
    preenchido.telefones = {TelefoneCliente{}};
    preenchido.emails = {EmailCliente{}};
    EnderecoCliente meu;
    meu.id = 4;
    meu.numero = "7";
    meu.complemento = "sala 2";
    meu.ibge = "3550308";
    meu.padrao = true;
    preenchido.enderecos = {meu};
    // With these two values absent, the form must keep its own instead of being cleared.
    CnpjData semInscricao = data;
    semInscricao.inscricaoEstadual = std::nullopt;
    semInscricao.regimeTributario = std::nullopt;
    preenchido.inscricaoEstadual = "manter";
    preenchido.regimeTributario = "Regime Normal";
    ClienteCnpjPreenchimento::aplicar(preenchido, semInscricao, 9,
                                      TipoEndereco{.idTipoEnd = 5, .descEndereco = "PADRÃO"}, agora);
    EXPECT_EQ(preenchido.razaoSocial, "Minha");
    EXPECT_EQ(preenchido.inscricaoEstadual, "manter");
    EXPECT_EQ(preenchido.regimeTributario, "Regime Normal");
    EXPECT_EQ(preenchido.telefones.size(), 1);
    EXPECT_EQ(preenchido.emails.size(), 1);
    ASSERT_EQ(preenchido.enderecos.size(), 1);
    const EnderecoCliente &atualizado = preenchido.enderecos.first();
    // The existing default address is updated in place: it keeps its id and the list still has one
    // entry. The street and CEP come from the registry, and the type passed in adds no second
    // address.
    EXPECT_EQ(atualizado.id, 4);
    EXPECT_EQ(atualizado.endereco, "Av. Paulista");
    EXPECT_EQ(atualizado.numero, "7") << "kept where the registry is silent";
    EXPECT_EQ(atualizado.complemento, "sala 2");
    EXPECT_EQ(atualizado.ibge, "3550308");
    EXPECT_EQ(atualizado.cep, "01310100");

    // Text is trimmed first, and blank or absent text gives no regime. SIMPLES is recognized as
    // Simples Nacional, while other text such as Lucro Presumido becomes Regime Normal.
    const struct {
        std::optional<QString> texto;
        std::optional<QString> esperado;
    } regimes[] = {{"Simples Nacional", "Simples Nacional"},
                   {" Regime Normal ", "Regime Normal"},
                   {"SIMPLES", "Simples Nacional"},
                   {"Lucro Presumido", "Regime Normal"},
                   {"  ", std::nullopt},
                   {std::nullopt, std::nullopt}};
    for (const auto &r : regimes)
        EXPECT_EQ(ClienteCnpjPreenchimento::regime(r.texto), r.esperado)
            << r.texto.value_or("-").toStdString();
}

} // namespace
