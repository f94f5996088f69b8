/*
 * Builds the one-line text that identifies a customer on an order, a masked document and a name
 * joined by " · ", and compares it with the expected line for each mix of filled and blank fields.
 */
#include "modules/order/PedidoClienteSnapshot.h"

#include <gtest/gtest.h>

namespace {

// The digit count picks the mask, whichever field the number came from: 14 digits get the CNPJ
// form, 11 the CPF form, and another count stays as typed, trimmed. A blank cnpj gives way to cpf,
// and a blank razaoSocial to nomeFantasia.
TEST(PedidoClienteSnapshotTest, DocumentMaskByDigitCountThenTheName) {
    // With one part missing the separator goes too; with both missing the result is nullopt, not
    // an empty text.
    const struct {
        const char *name;
        Cliente cliente;
        std::optional<QString> line;
    } cases[] = {
        {"bare CNPJ",
         {.razaoSocial = "Mercado Central Ltda", .cnpj = "12345678000190"},
         QString::fromUtf8("12.345.678/0001-90 · Mercado Central Ltda")},
        {"masked CNPJ rebuilt",
         {.razaoSocial = "Mercado Central Ltda", .cnpj = " 12.345.678/0001-90 "},
         QString::fromUtf8("12.345.678/0001-90 · Mercado Central Ltda")},
        {"CPF and trade name",
         {.razaoSocial = "  ", .nomeFantasia = "  Padaria Sol  ", .cpf = "123.456.789-01"},
         QString::fromUtf8("123.456.789-01 · Padaria Sol")},
        {"blank CNPJ falls to the CPF",
         {.razaoSocial = "Ana", .cnpj = "   ", .cpf = "12345678901"},
         QString::fromUtf8("123.456.789-01 · Ana")},
        {"13 digits as typed",
         {.razaoSocial = "X", .cnpj = " 12.345.678/0001-9 "},
         QString::fromUtf8("12.345.678/0001-9 · X")},
        {"11 digits in cnpj as a CPF",
         {.razaoSocial = "Y", .cnpj = "12345678901"},
         QString::fromUtf8("123.456.789-01 · Y")},
        {"14 digits in cpf as a CNPJ",
         {.razaoSocial = "Z", .cpf = "12345678000190"},
         QString::fromUtf8("12.345.678/0001-90 · Z")},
        {"only the trade name",
         {.razaoSocial = "", .nomeFantasia = "Bar do Zé"},
         QString::fromUtf8("Bar do Zé")},
        {"only the document", {.razaoSocial = " ", .cnpj = "12345678000190"}, QString("12.345.678/0001-90")},
        {"nothing", {.razaoSocial = "", .nomeFantasia = " "}, std::nullopt},
        {"inner spaces stay", {.razaoSocial = "  Casa  do   Pão "}, QString::fromUtf8("Casa  do   Pão")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PedidoClienteSnapshot::fromCliente(c.cliente), c.line) << c.name;
}

} // namespace
