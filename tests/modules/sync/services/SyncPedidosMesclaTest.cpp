// The merge of a sent order and the one detector of the ERP's changes, on the values alone: a
// product's lines meet by what they hold, whatever order each side lists them in, and the words
// name each value in the unit the order keeps it.

#include "modules/sync/services/SyncPedidosMescla.h"

#include "modules/order/PedidoCalculosHelper.h"
#include "support/order/OrderSeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

namespace {

using Helper = PedidoCalculosHelper;
constexpr qint64 kErpArroz = 900;

class SyncPedidosMesclaTest : public testing::Test {
protected:
    // A line of the unit product ("Arroz Tipo 1 5kg"), its total made of its values.
    PedidoItem linha(double quantidade, double preco, std::optional<double> descontoPercentual = {}) const {
        PedidoItem item{.idProduto = seed.produtoUnidade,
                        .quantidade = quantidade,
                        .precoUnitario = preco,
                        .descontoPercentual = descontoPercentual};
        item.valorTotal = Helper::recalcularValorTotalItem(Helper::valoresDe(item));
        return item;
    }
    // An order of those lines, with its own discount (in R$, and the percentage it is of the items),
    // its totals made as a save makes them.
    static PedidoEnviado lado(const QList<PedidoItem> &itens, std::optional<double> descontoValor = {},
                              std::optional<double> descontoPercentual = {}) {
        PedidoEnviado l{Pedido{}, itens, IdsErp{}};
        for (qsizetype i = 0; i < itens.size(); ++i)
            l.erp->produtos.append(kErpArroz);
        const Helper::ResumoPedido r = Helper::calcularResumo(
            itens, {.descontoPercentual = descontoPercentual, .descontoValor = descontoValor});
        l.pedido.subtotal = r.subtotal;
        l.pedido.desconto = r.totalDescontos;
        l.pedido.valorTotal = r.total;
        l.pedido.descontoPercentual = descontoPercentual
                                          ? *descontoPercentual
                                          : (r.subtotal > 0 ? r.descontoPedido / r.subtotal * 100 : 0);
        return l;
    }
    // The lines as quantity, price and discount %, in any order.
    static QList<std::tuple<double, double, double>> linhas(const PedidoEnviado &l) {
        QList<std::tuple<double, double, double>> out;
        for (const PedidoItem &i : l.itens)
            out.append({i.quantidade, i.precoUnitario, i.descontoPercentual.value_or(0)});
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string detectado(const PedidoEnviado &base, const PedidoEnviado &copia) {
        return ValorAlterado::palavras(
                   SyncPedidosMescla::alteracoesDoErp(db, base, std::nullopt, base, copia))
            .toStdString();
    }

    OrderSeed seed;
    DatabaseHelper &db = OrderSeed::helper();
};

// Three lines of one product listed in every order by the copy: no change to tell; the seller's
// quantity stays on the seller's line and the office's price on the office's, in every listing.
TEST_F(SyncPedidosMesclaTest, ThreeLinesOfOneProductMeetByWhatTheyHoldInEveryListing) {
    const QList<PedidoItem> enviadas{linha(2, 4.79), linha(3, 4.79, 10), linha(2, 4.99)};
    const PedidoEnviado base = lado(enviadas);
    PedidoEnviado vendedor = lado({linha(7, 4.79), enviadas.at(1), enviadas.at(2)});
    QList<int> ordem{0, 1, 2};
    do {
        SCOPED_TRACE(testing::Message() << "copy lists " << ordem.at(0) << ordem.at(1) << ordem.at(2));
        QList<PedidoItem> listadas;
        for (const int i : ordem)
            listadas.append(enviadas.at(i));
        EXPECT_EQ(detectado(base, lado(listadas)), "") << "a copy only listed otherwise";
        const SyncPedidosMescla::Resultado soVendedor =
            SyncPedidosMescla::mesclar(db, base, std::nullopt, vendedor, lado(listadas));
        EXPECT_EQ(linhas(soVendedor.pedido), linhas(vendedor));
        EXPECT_TRUE(soVendedor.alteracoes.isEmpty());
        EXPECT_TRUE(soVendedor.substituidos.isEmpty());
        EXPECT_FALSE(soVendedor.doEscritorio);

        // The office's price on the line less 10 %.
        for (PedidoItem &l : listadas)
            if (l.descontoPercentual) {
                l.precoUnitario = 5.29;
                l.valorTotal = Helper::recalcularValorTotalItem(Helper::valoresDe(l));
            }
        const SyncPedidosMescla::Resultado ambos =
            SyncPedidosMescla::mesclar(db, base, std::nullopt, vendedor, lado(listadas));
        EXPECT_EQ(linhas(ambos.pedido), linhas(lado({linha(7, 4.79), linha(3, 5.29, 10), linha(2, 4.99)})));
        EXPECT_TRUE(ambos.substituidos.isEmpty());
        EXPECT_EQ(
            ValorAlterado::palavras(ambos.alteracoes).toStdString(),
            "o preço de Arroz Tipo 1 5kg (linha 2) de “R$ 4.79” para “R$ 5.29”; Total de “R$ 56.44” para "
            "“R$ 57.79”");
    } while (std::next_permutation(ordem.begin(), ordem.end()));
}

// Words name a value in the unit the order keeps it: a percentage beside none in percent, an amount
// in R$ beside none in R$, a percentage of two decimals as a percentage, an amount as an amount
// whatever percentage it comes to.
TEST_F(SyncPedidosMesclaTest, WordsNameEachValueInTheUnitTheOrderKeepsIt) {
    const PedidoEnviado base = lado({linha(2, 25.9)});
    struct Caso {
        const char *nome;
        PedidoEnviado copia;
        std::string palavras;
    };
    const QList<Caso> casos{
        {"a line's discount in % where it had none", lado({linha(2, 25.9, 10)}),
         "o desconto de Arroz Tipo 1 5kg de “0.00%” para “10.00%”; Total de “R$ 51.80” para “R$ 46.62”"},
        {"the order's discount in R$ where it had none", lado({linha(2, 25.9)}, 5.0),
         "Desconto de “R$ 0.00” para “R$ 5.00”; Total de “R$ 51.80” para “R$ 46.80”"},
        {"the order's discount in % where it had none", lado({linha(2, 25.9)}, std::nullopt, 10.0),
         "Desconto de “0.00%” para “10.00%”; Total de “R$ 51.80” para “R$ 46.62”"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(detectado(base, c.copia), c.palavras) << c.nome;

    // An amount stays an amount: R$ 5.00 is 9.6525 % of R$ 51.80 and 7.0225 % of R$ 71.20.
    const PedidoEnviado comValor = lado({linha(2, 25.9)}, 5.0);
    EXPECT_EQ(detectado(comValor, lado({linha(2, 25.9)}, 6.0)),
              "Desconto de “R$ 5.00” para “R$ 6.00”; Total de "
              "“R$ 46.80” para “R$ 45.80”");
    EXPECT_EQ(
        detectado(comValor, lado({linha(2, 35.6)}, 5.0)),
        "o preço de Arroz Tipo 1 5kg de “R$ 25.90” para “R$ 35.60”; Total de “R$ 46.80” para “R$ 66.20”")
        << "the same R$ 5.00 over other items is no change of the discount";
}

// A line is a value of its own: a line one side added stays, a line one side removed ends that line
// only, whatever the other side did to the product's other line.
TEST_F(SyncPedidosMesclaTest, ALineAddedOrRemovedIsAValueOfItsOwn) {
    const PedidoItem dois = linha(2, 4.79);
    const PedidoItem tres = linha(3, 4.79, 10);
    const PedidoEnviado base = lado({dois, tres});
    struct Caso {
        const char *nome;
        PedidoEnviado vendedor;
        PedidoEnviado copia;
        QList<std::tuple<double, double, double>> linhas;
        std::string alteracoes;
        std::string substituidos;
    };
    const QList<Caso> casos{
        {"the office removes a line, the seller changes the other",
         lado({linha(7, 4.79), tres}),
         lado({dois}),
         {{7, 4.79, 0}},
         "o item Arroz Tipo 1 5kg de “quantidade 3.0, R$ 12.93” para “fora do pedido”; Total de “R$ 46.46” "
         "para "
         "“R$ 33.53”",
         ""},
        {"the seller removes a line, the office changes the other's price",
         lado({tres}),
         lado({dois, linha(3, 4.99, 10)}),
         {{3, 4.99, 10}},
         "o preço de Arroz Tipo 1 5kg de “R$ 4.79” para “R$ 4.99”; Total de “R$ 12.93” para “R$ 13.47”",
         ""},
        {"the seller removes the line the office changed",
         lado({tres}),
         lado({linha(2, 4.99), tres}),
         {{3, 4.79, 10}},
         "",
         "o escritório tinha alterado o item Arroz Tipo 1 5kg para “quantidade 2.0, R$ 9.98”"},
        {"the seller adds a line, the office removes one",
         lado({dois, tres, linha(1, 4.79)}),
         lado({tres}),
         {{1, 4.79, 0}, {3, 4.79, 10}},
         "o item Arroz Tipo 1 5kg de “quantidade 2.0, R$ 9.58” para “fora do pedido”; Total de “R$ 27.30” "
         "para "
         "“R$ 17.72”",
         ""},
        {"the seller changes the line the office removed",
         lado({linha(7, 4.79), tres}),
         lado({tres}),
         {{3, 4.79, 10}, {7, 4.79, 0}},
         "",
         "o escritório tinha alterado o item Arroz Tipo 1 5kg (linha 1) para “fora do pedido”"},
    };
    for (const Caso &c : casos) {
        const SyncPedidosMescla::Resultado r =
            SyncPedidosMescla::mesclar(db, base, std::nullopt, c.vendedor, c.copia);
        EXPECT_EQ(linhas(r.pedido), c.linhas) << c.nome;
        EXPECT_EQ(ValorAlterado::palavras(r.alteracoes).toStdString(), c.alteracoes) << c.nome;
        EXPECT_EQ(ValorAlterado::palavras(r.substituidos).toStdString(), c.substituidos) << c.nome;
        double itens = 0;
        for (const PedidoItem &i : r.pedido.itens)
            itens += i.valorTotal;
        EXPECT_NEAR(r.pedido.pedido.valorTotal, itens, 0.001) << c.nome << ": the total, made of its lines";
    }
}

} // namespace
