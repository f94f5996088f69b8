/*
 * Checks which message each client form field gets for a person (F) and for any other type, which
 * is treated as a company. A table of field sets runs through validar, and all four messages are
 * compared in every row, so a row also proves which fields stay without one. The duplicate
 * warnings shown by name are built by separate functions and checked last.
 */
#include "modules/client/services/ClienteDadosValidacao.h"

#include <gtest/gtest.h>

namespace {

using ClienteDadosValidacao::Campos;
using ClienteDadosValidacao::Mensagens;

TEST(ClienteDadosValidacaoTest, MessagesByPersonTypeAndField) {
    // Only the presence of this warning matters to validar: the expected result is the fixed
    // cpfDup text, not this one.
    const std::optional<QString> dup = QString("Este CPF já está cadastrado: \"X\".");
    const QString nomeFisica = "Informe o nome completo";
    const QString nomeJuridica = "Informe a razão social";
    const QString ie = "Inscrição Estadual é obrigatória para NFe (Pessoa Jurídica)";
    const QString cpfDup = "CPF já cadastrado — não é possível salvar duplicado";
    const QString cnpjDup = "CNPJ já cadastrado — não é possível salvar duplicado";
    // Rows are positional. Campos takes type, name, CPF, Inscrição Estadual, CNPJ warning and CPF
    // warning; Mensagens takes CNPJ, name, CPF and Inscrição Estadual. Digits are counted without
    // punctuation, so 123.456.789-01 has 11 and passes.
    const struct {
        const char *caso;
        Campos campos;
        Mensagens esperado;
    } casos[] = {
        {"person, all empty", {"F", "", "", "", {}, {}}, {{}, nomeFisica, "Informe o CPF", {}}},
        {"person, blanks", {"F", "  ", "   ", "", {}, {}}, {{}, nomeFisica, "Informe o CPF", {}}},
        {"person, 10 digits",
         {"F", "Ana", "1234567890", "", {}, {}},
         {{}, {}, "CPF deve ter 11 dígitos", {}}},
        {"person, punctuated 11 digits", {"F", "Ana", "123.456.789-01", "", {}, {}}, {}},
        {"person, duplicate first", {"F", "Ana", "", "", {}, dup}, {{}, {}, cpfDup, {}}},
        {"company, empty CNPJ and CPF pass; IE does not",
         {"J", "", "", "", {}, {}},
         {{}, nomeJuridica, {}, ie}},
        {"company, blank IE", {"J", "M", "", "  ", {}, {}}, {{}, {}, {}, ie}},
        {"company, 10-digit CPF not checked", {"J", "M", "1234567890", "1", {}, {}}, {}},
        {"company, duplicates", {"J", "M", "1", "1", QString("x"), dup}, {cnpjDup, {}, cpfDup, {}}},
        {"no type counts as a company", {std::nullopt, "M", "", "", {}, {}}, {{}, {}, {}, ie}},
        {"an unknown type too", {"X", "", "", "1", {}, {}}, {{}, nomeJuridica, {}, {}}},
        {"a person's hidden CNPJ is not checked", {"F", "A", "12345678901", "", QString("x"), {}}, {}},
    };
    for (const auto &c : casos) {
        const Mensagens m = ClienteDadosValidacao::validar(c.campos);
        EXPECT_EQ(m.cnpj, c.esperado.cnpj) << c.caso;
        EXPECT_EQ(m.razaoSocial, c.esperado.razaoSocial) << c.caso;
        EXPECT_EQ(m.cpf, c.esperado.cpf) << c.caso;
        EXPECT_EQ(m.inscricaoEstadual, c.esperado.inscricaoEstadual) << c.caso;
    }
    // The name is inserted unchanged, markup included.
    EXPECT_EQ(ClienteDadosValidacao::avisoCnpjDuplicado("Mercado <b>X</b>"),
              "Este CNPJ já está cadastrado: \"Mercado <b>X</b>\".");
    EXPECT_EQ(ClienteDadosValidacao::avisoCpfDuplicado("Ana"), "Este CPF já está cadastrado: \"Ana\".");
}

} // namespace
