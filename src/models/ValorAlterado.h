#pragma once

#include <QList>
#include <QString>

#include <optional>

// One value an order tells the seller of until read, kept as a value (which value, from what, to
// what, whose), never as a sentence: the words are made of it when they are shown, so any text it
// holds reads whole, whatever marks it contains.
// - The ERP's (`Quem::erp`, pedidos.alteracoes_erp): a value of the ERP's copy the order took, other
//   than what this computer had sent or taken: from what the order read to what the copy holds.
// - The office's (`Quem::escritorio`, pedidos.aviso_escritorio): a value the office had given the
//   copy that the seller's own change replaced in an update; only what the office gave is told,
//   the order shows the seller's.
// Every path that tells a value names it alike (`valor`), so that a later change of the same value
// replaces the earlier one, and a value the seller's change replaced is no longer told as the ERP's.
struct ValorAlterado {
    enum class Quem { erp, escritorio };

    // Which value of the order: "observacoes", "frete", "total", "item/900" (a product's lines as a
    // whole), "item/900/0/preco" (a part of a product's first line). A part lies under its item.
    // Empty for words an earlier version stored whole, which name no value.
    QString valor;
    // How the seller names it ("Observações", "o preço de Açúcar Cristal 1kg"); for words an earlier
    // version stored, those words, whole.
    QString nome;
    std::optional<QString> de;   // what the order read before (none for the office's)
    std::optional<QString> para; // what the copy holds, or what the office had given
    Quem quem = Quem::erp;

    bool operator==(const ValorAlterado &) const = default;

    // Words an earlier version stored (a sentence, or several): kept whole, as one value of their own.
    static ValorAlterado guardadas(const QString &palavras, Quem quem);
    bool guardadas() const { return valor.isEmpty(); }
    // Whether both tell of one value of the order: the same, or one a part of the other (a line's
    // price and the product's lines as a whole). Words kept whole tell of none.
    bool mesmoValor(const ValorAlterado &outro) const;

    using Lista = QList<ValorAlterado>;

    // The text an order keeps (compact JSON); none for an empty list.
    static std::optional<QString> texto(const Lista &valores);
    // The values kept in `texto`. A text kept otherwise (words of an earlier version, which the
    // start-up pass turns into values) reads as one value holding them whole; blank, as none.
    static Lista ler(const std::optional<QString> &texto, Quem quem);
    // Whether `texto` is kept as values.
    static bool emValores(const QString &texto);

    // What an order tells once `novos` come after `antes`: of each value only the newest stands (a
    // product's lines as a whole and a part of one of its lines are one value). The values in
    // `substituidos` (those the seller's change replaced) are told no more.
    static Lista com(Lista antes, const Lista &novos, const Lista &substituidos = {});

    // What the ERP did to the order itself: it closed or cancelled it (`status`: "fechado",
    // "cancelado"), told with the ERP's other changes ("a situação do pedido para “Fechado”").
    static ValorAlterado situacaoDoErp(const QString &status);
    // The status the ERP gave the order among `valores` (situacaoDoErp), if any.
    static std::optional<QString> statusDoErp(const Lista &valores);

    // The words of a list, each value whole in quotes: the ERP's "Observações de “…” para “…”;
    // Frete de “R$ 12.50” para “R$ 20.00”", the office's "o escritório tinha alterado Observações
    // para “…” e Frete para “R$ 12.00”"; words kept whole as they were. Empty for none.
    static QString palavras(const Lista &valores);
};
