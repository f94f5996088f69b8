#pragma once

#include "models/PedidoItem.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

// A product's lines as the merge of an order meets them (SyncPedidosMescla): each line's parts as
// an update carries them, and the lines of the four sides met by what they hold, never by where
// each side lists them (an ERP lists lines in its own order, as after the office deletes a line
// and keys it in again).
class SyncPedidosMesclaLinhas {
public:
    using Chave = QList<qint64>;
    using Itens = QList<PedidoItem>;

    // One part of a line the seller changes apart from the rest, as an update carries it: the
    // quantity, the price (the unit and the negotiated price together: the price the line is sold
    // at), the discount and the increase (each as the line's total applies it). The line's total is
    // made of them.
    struct Parte {
        const char *valor;
        const char *nome;
        Chave (*chave)(const PedidoItem &);
        void (*copiar)(PedidoItem &destino, const PedidoItem &origem);
        // As the seller reads it. `outra`: the same part on the other side of the words, whose unit
        // a discount or increase of none is written in ("0.00%" beside "10.00%").
        QString (*texto)(const PedidoItem &linha, const PedidoItem &outra);
    };
    static const std::array<Parte, 4> &partes();

    // Every part of a line, one after another: two lines alike here are one line to the merge.
    static Chave chave(const PedidoItem &linha);
    // A whole line as the seller reads it: "quantidade 2.0, R$ 9.58"; "fora do pedido" for none.
    static QString texto(const PedidoItem *linha);

    // A line whose values came from both sides, its amounts made again from them for its quantity,
    // as a save makes them: the R$ amount beside a percentage that applies is what the percentage
    // comes to, an R$ discount is what the total takes, and the total is made of them.
    static void refazer(PedidoItem &linha);

    // The sides a merge meets: the order here, the server's copy, what was last sent or taken, and
    // what is being sent (the last, when nothing is).
    enum Lado { vendedor, copia, base, enviado };
    static constexpr int kLados = 4;
    // One line of a product as each side holds it: its place among that side's lines of the
    // product, none where the side lacks it.
    struct Linha {
        std::array<std::optional<qsizetype>, kLados> em{};
        bool temTodos() const;
    };
    // The product's lines of the four sides met line to line. What was last sent or taken meets
    // what was sent, the order here meets what was sent, the copy meets either of them, and a line
    // the copy added meets one the order here added (one line both keyed in). Equal lines meet
    // first, those alike on most sides before; the rest meet those left on the other side by the
    // most parts in common, ties going by what the lines hold, so that no side's order of listing
    // decides. A line left over with none left on the other side is one that side added (or the
    // other lacks). None when lines are left over on both sides in different numbers: the lines
    // then do not pair one to one.
    static std::optional<QList<Linha>> parear(const std::array<const Itens *, kLados> &lados);
    // Everything a line holds, after its parts: lines alike in it are interchangeable.
    static Chave assinatura(const PedidoItem &linha);
};
