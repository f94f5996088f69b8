// What an order tells of the ERP's and the office's values, kept as values: a later change of the
// same value (or of a part of it) replaces the earlier one, the seller's replacement takes a value
// (and its parts) off the ERP's, and the words read every text whole. Words an earlier version kept
// stand as they were.

#include "models/ValorAlterado.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Quem = ValorAlterado::Quem;
using Lista = ValorAlterado::Lista;

// Both sides are given, so a value of the ERP's is told as “de ... para ...”. The texts are read
// as UTF-8 because they hold accents and curly quotes.
ValorAlterado erp(const char *valor, const char *nome, const char *de, const char *para) {
    return {QString::fromUtf8(valor), QString::fromUtf8(nome), QString::fromUtf8(de), QString::fromUtf8(para),
            Quem::erp};
}

// An office value has no earlier side, hence the nullopt: its words give only what it was changed
// to.
ValorAlterado escritorio(const char *valor, const char *nome, const char *para) {
    return {QString::fromUtf8(valor), QString::fromUtf8(nome), std::nullopt, QString::fromUtf8(para),
            Quem::escritorio};
}

std::string palavras(const Lista &valores) {
    return ValorAlterado::palavras(valores).toStdString();
}

// One call of ValorAlterado::com: the values already kept, the new ones, those the seller
// replaced, and the sentence expected from the list that comes back.
struct Caso {
    const char *nome;
    Lista antes;
    Lista novos;
    Lista substituidos;
    std::string depois; // the words told after
};

TEST(ValorAlterado, WhatAnOrderTellsAfterANewChange) {
    // Semicolons and curly quotes inside the values are on purpose: the same signs separate and
    // quote values in the sentence, and they must come through unchanged.
    const ValorAlterado notas = erp("observacoes", "Observações", "A; B", "C “D”");
    const ValorAlterado frete = erp("frete", "Frete", "R$ 0.00", "R$ 9.00");
    const ValorAlterado preco = erp("item/900/0/preco", "o preço de Arroz", "R$ 25.90", "R$ 23.90");
    const ValorAlterado guardadas = ValorAlterado::guardadas("Observações de “x” para “y”; Frete", Quem::erp);
    // Keys match by whole path steps. “item/900” covers “item/900/0/preco” and takes it off the
    // list, while “item/90” is only a prefix of its letters and leaves it alone. A value changed
    // again moves to the end, so the notes come after the freight in the third case. In the last
    // case the replacement also removes a value that arrives in the same call, yet the kept words
    // stay although they mention the notes.
    const std::vector<Caso> casos{
        {"a first change", {}, {notas}, {}, "Observações de “A; B” para “C “D””"},
        {"another value joins",
         {notas},
         {frete},
         {},
         "Observações de “A; B” para “C “D””; Frete de “R$ 0.00” para “R$ 9.00”"},
        {"the same value again: only the latest stands",
         {notas, frete},
         {erp("observacoes", "Observações", "C “D”", "E\nF")},
         {},
         "Frete de “R$ 0.00” para “R$ 9.00”; Observações de “C “D”” para “E\nF”"},
        {"a product's lines as a whole over a part of one of them",
         {preco},
         {erp("item/900", "o item Arroz", "quantidade 2.0, R$ 51.80", "fora do pedido")},
         {},
         "o item Arroz de “quantidade 2.0, R$ 51.80” para “fora do pedido”"},
        {"a value the seller's change replaced, with its parts",
         {notas, preco},
         {},
         {escritorio("item/900", "o item Arroz", "quantidade 5.0, R$ 129.50"),
          escritorio("observacoes", "Observações", "G")},
         ""},
        {"a part of another line stays",
         {preco},
         {},
         {escritorio("item/90", "o item Feijão", "x")},
         "o preço de Arroz de “R$ 25.90” para “R$ 23.90”"},
        {"words an earlier version kept stand whole",
         {guardadas},
         {notas},
         {escritorio("observacoes", "Observações", "G")},
         "Observações de “x” para “y”; Frete"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(palavras(ValorAlterado::com(c.antes, c.novos, c.substituidos)), c.depois);
    }
}

TEST(ValorAlterado, TheOfficesValuesAreToldInOneSentenceEachOnceNewestLast) {
    // With no third list nothing is taken off. The older notes give way to “Urgente”, which takes
    // its place among the new values, between the freight and the quantity.
    const Lista substituidos = ValorAlterado::com(
        {escritorio("observacoes", "Observações", "Só na sexta; portão lateral")},
        {escritorio("frete", "Frete", "R$ 12.00"), escritorio("observacoes", "Observações", "“Urgente”"),
         escritorio("item/900/0/quantidade", "a quantidade de Arroz", "5.0")});
    // The lead-in is said once for the three values, with commas and a final “e” between them. The
    // doubled quotes are the value's own inside those of the sentence.
    EXPECT_EQ(palavras(substituidos), "o escritório tinha alterado Frete para “R$ 12.00”, Observações para "
                                      "““Urgente”” e a quantidade de Arroz para “5.0”");
}

TEST(ValorAlterado, KeptTextReadsBackAndAnyOtherTextIsOneValueWhole) {
    // The line break and the straight quotes would break a stored text that did not escape them;
    // one value of each origin shows that the earlier side, present or missing, is kept too.
    const Lista valores{erp("observacoes", "Observações", "a", "b\n\"c\""),
                        escritorio("total", "Total", "R$ 70.00")};
    EXPECT_EQ(ValorAlterado::ler(ValorAlterado::texto(valores), Quem::erp), valores);
    // An empty list gives no text at all, and a missing or blank text reads back as an empty list.
    EXPECT_FALSE(ValorAlterado::texto({}));
    EXPECT_TRUE(ValorAlterado::ler(std::nullopt, Quem::erp).isEmpty());
    EXPECT_TRUE(ValorAlterado::ler(QStringLiteral("  "), Quem::erp).isEmpty());
    // Plain words, JSON that holds no objects, and an object whose “quem” is unknown: none of them
    // counts as kept values, so each is wrapped whole under the origin passed in and told back
    // letter for letter.
    for (const char *texto : {"o escritório tinha alterado Frete para “R$ 9.00”", "[1, 2]",
                              "[{\"valor\": \"frete\", \"nome\": \"Frete\", \"quem\": \"outro\"}]"}) {
        SCOPED_TRACE(texto);
        const QString t = QString::fromUtf8(texto);
        EXPECT_FALSE(ValorAlterado::emValores(t));
        EXPECT_EQ(ValorAlterado::ler(t, Quem::escritorio),
                  Lista{ValorAlterado::guardadas(t, Quem::escritorio)});
        EXPECT_EQ(palavras(ValorAlterado::ler(t, Quem::escritorio)), texto);
    }
}

} // namespace
