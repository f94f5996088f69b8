// The office's edit of a sent order, at run level against the fake ERP (which keeps what the office
// keys in as a server keeps it): it reaches the seller while the copy still waits, and a change the
// seller then saves goes merged with it. The update carries the office's value of everything the
// seller did not change since the order was last sent or taken, and the seller's value of what the
// seller changed; where both changed one value, the seller's goes and the office's is told, in the
// run and in the order's line of the notice, by its own name. An item is several values: its
// quantity, price, discount and increase merge one by one, and the line's total is made again from
// what results. What goes is what the order then keeps.

#include "modules/order/FinancialPrecision.h"
#include "support/QtTestPrinters.h"
#include "support/sync/SyncPedidoEnviadoRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <tuple>

namespace {

using namespace uploadsrun;

constexpr qint64 kErpTerceiro = 902; // a third product, as the ERP knows it
const QString kNotasEscritorio = QStringLiteral("ESCRITÓRIO: cliente pediu entrega só na sexta");
const QString kNotasVendedor = QStringLiteral("Vendedor: entregar na segunda cedo");

// What the order holds of the values the rows move, as the server keeps them (ERP ids).
struct Valores {
    QString observacoes;
    qint64 condicao = 11;           // the payment condition's ERP id
    double quantidade = 2;          // of the first product (ERP 900)
    double preco = 25.9;            // its price (the negotiated one, else the unit price)
    double desconto = 0;            // its discount, %
    double acrescimo = 0;           // its increase, %
    QList<double> caixas{1};        // the second product's lines (ERP 901): their quantities, sorted
    std::optional<double> terceiro; // the third product's quantity (ERP 902), when it has one
    double frete = 0;
    bool operator==(const Valores &) const = default;
};

void PrintTo(const Valores &v, std::ostream *os) {
    *os << "{obs \"" << v.observacoes.toStdString() << "\", condição " << v.condicao << ", qtd "
        << v.quantidade << ", preço " << v.preco << ", desc% " << v.desconto << ", acr% " << v.acrescimo
        << ", caixas "
        << QStringList([&] {
               QStringList q;
               for (const double c : v.caixas)
                   q << QString::number(c);
               return q;
           }())
               .join('/')
               .toStdString()
        << ", terceiro " << (v.terceiro ? std::to_string(*v.terceiro) : "-") << ", frete " << v.frete << "}";
}

qint64 produtoDoItem(const QJsonObject &item) {
    return item.value("idProdutoHadrel").toInteger(item.value("idProduto").toInteger());
}

Valores daCopia(const QJsonObject &c) {
    Valores v{
        c.value("observacoes").toString(), c.value("idCondicaoPagamento").toInteger(), 0, 0, 0, 0, {}, {},
        c.value("frete").toDouble()};
    for (const QJsonValue &i : c.value("itens").toArray()) {
        const QJsonObject item = i.toObject();
        const qint64 produto = produtoDoItem(item);
        if (produto == 900) {
            v.quantidade = item.value("quantidade").toDouble();
            v.preco = item.value("precoNegociado").toDouble(item.value("precoUnitario").toDouble());
            v.desconto = item.value("descontoPercentual").toDouble();
            v.acrescimo = item.value("acrescimoPercentual").toDouble();
        } else if (produto == kErpCaixa) {
            v.caixas.append(item.value("quantidade").toDouble());
        } else if (produto == kErpTerceiro) {
            v.terceiro = item.value("quantidade").toDouble();
        }
    }
    std::sort(v.caixas.begin(), v.caixas.end());
    return v;
}

// Each line of an update or copy holds the total its parts make, to the cent, and beside a
// percentage that applies, the amount it comes to: a line whose values came from both sides has its
// amounts made again for its quantity.
QStringList linhasForaDoTotal(const QJsonObject &c) {
    QStringList fora;
    for (const QJsonValue &v : c.value("itens").toArray()) {
        const QJsonObject i = v.toObject();
        PedidoItem item{.quantidade = i.value("quantidade").toDouble(),
                        .precoUnitario = i.value("precoUnitario").toDouble(),
                        .precoNegociado = i.value("precoNegociado").toDouble(),
                        .descontoPercentual = i.value("descontoPercentual").toDouble(),
                        .descontoValor = i.value("descontoValor").toDouble(),
                        .acrescimoPercentual = i.value("acrescimoPercentual").toDouble(),
                        .acrescimoValor = i.value("acrescimoValor").toDouble()};
        const double feito =
            PedidoCalculosHelper::recalcularValorTotalItem(PedidoCalculosHelper::valoresDe(item));
        if (std::abs(feito - i.value("valorTotal").toDouble()) > 0.005)
            fora << QStringLiteral("produto %1: %2 em vez de %3")
                        .arg(produtoDoItem(i))
                        .arg(i.value("valorTotal").toDouble())
                        .arg(feito);
        // Beside a percentage that applies, an amount is what it comes to for the line's quantity.
        const PedidoCalculosHelper::AjustesItem a =
            PedidoCalculosHelper::ajustesItem(PedidoCalculosHelper::valoresDe(item));
        const auto aoLado = [&](const char *parte, double percentual, double valor, double aplicado) {
            if (percentual > 0 && percentual <= 100 && valor > 0 && std::abs(valor - aplicado) > 0.005)
                fora << QStringLiteral("produto %1: %2 de R$ %3 ao lado de %4%, que dá R$ %5")
                            .arg(produtoDoItem(i))
                            .arg(QLatin1StringView(parte))
                            .arg(valor)
                            .arg(percentual)
                            .arg(aplicado);
        };
        aoLado("desconto", *item.descontoPercentual, *item.descontoValor, a.desconto);
        aoLado("acréscimo", *item.acrescimoPercentual, *item.acrescimoValor, a.acrescimo);
    }
    return fora;
}

// An order's total is made of its lines: their totals and the expenses (the table's orders have
// no discount or increase of their own).
std::string totalForaDasLinhas(double total, double linhas, double despesas) {
    const double feito = FinancialPrecision::roundToCents(linhas + despesas);
    if (std::abs(feito - total) > 0.005)
        return "total " + std::to_string(total) + " where the lines make " + std::to_string(feito);
    return {};
}
std::string totalForaDasLinhas(const QJsonObject &c) {
    double linhas = 0;
    for (const QJsonValue &v : c.value("itens").toArray())
        linhas += v.toObject().value("valorTotal").toDouble();
    return totalForaDasLinhas(c.value("valorTotal").toDouble(), linhas,
                              c.value("frete").toDouble() + c.value("seguro").toDouble() +
                                  c.value("outrasDespesas").toDouble());
}

// The office's edit of the server's copy, and the value it gives.
enum class Escritorio {
    nada,
    observacoes,
    condicao,
    quantidade,
    preco,
    desconto,
    acrescimo,
    adicionaItem,
    adicionaLinha, // a second line of the second product, the first kept
};
const char *const kEscritorio[] = {"OfficeNothing",  "OfficeNotes",    "OfficeCondition",
                                   "OfficeQuantity", "OfficePrice",    "OfficeDiscount",
                                   "OfficeIncrease", "OfficeAddsItem", "OfficeAddsALineOfTheSecondProduct"};
// The seller's change, saved with the order form without having seen the office's.
enum class Vendedor { nada, mesmoValor, outroValor, quantidade, removeItem };
const char *const kVendedor[] = {"SellerNothing", "SellerSameValue", "SellerAnotherValue", "SellerQuantity",
                                 "SellerRemovesItem"};
// What the server's copy was when both changed it.
enum class Copia { retida, reenfileirada, tomada };
const char *const kCopia[] = {"Held", "Requeued", "TakenIn"};

using Linha = std::tuple<Escritorio, Vendedor, Copia>;

class SyncPedidoEscritorio : public SyncPedidoEnviadoRun, public testing::WithParamInterface<Linha> {
public:
    SyncPedidoEscritorio() {
        terceiro = seed.produto(
            QStringLiteral("Feijão Carioca 1kg"),
            {{"codigo", "F300"}, {"unidade", "UN"}, {"preco", 10.0}, {"id_produto_hadrel", kErpTerceiro}});
        condicao28 = seed.row("condicoes_pagamento", {{"id_condicao", 12},
                                                      {"descricao", "28 dias"},
                                                      {"parcelas", 1},
                                                      {"ordem_exibicao", 2},
                                                      {"tenant_cnpj", ErpClientRig::cnpjDigits()}});
    }

    // The office keys its edit into the copy, later than anything before it.
    void editarNoErp(qint64 servidor, Escritorio e) {
        QJsonObject c = copiaInteira(servidor);
        QJsonArray itens = c.value("itens").toArray();
        switch (e) {
        case Escritorio::nada:
            return;
        case Escritorio::observacoes:
            c["observacoes"] = kNotasEscritorio;
            break;
        case Escritorio::condicao:
            c["idCondicaoPagamento"] = 10;
            break;
        case Escritorio::quantidade:
        case Escritorio::preco:
        case Escritorio::desconto:
        case Escritorio::acrescimo:
            // The first product's line, as the ERP keeps it once the office changed one of its values.
            for (QJsonValueRef v : itens)
                if (v.toObject().value("idProdutoHadrel").toInteger() == 900) {
                    QJsonObject item = v.toObject();
                    if (e == Escritorio::quantidade) {
                        item["quantidade"] = 5;
                        item["valorTotal"] = 129.5;
                    } else if (e == Escritorio::preco) {
                        item["precoUnitario"] = 23.9;
                        item["precoNegociado"] = 23.9;
                        item["valorTotal"] = 47.8;
                    } else if (e == Escritorio::desconto) {
                        item["descontoPercentual"] = 10;
                        item["descontoValor"] = 5.18;
                        item["valorTotal"] = 46.62;
                    } else {
                        item["acrescimoPercentual"] = 5;
                        item["acrescimoValor"] = 2.59;
                        item["valorTotal"] = 54.39;
                    }
                    v = item;
                }
            break;
        case Escritorio::adicionaItem:
            itens.append(QJsonObject{{"idProduto", kErpTerceiro},
                                     {"idProdutoHadrel", kErpTerceiro},
                                     {"quantidade", 1},
                                     {"precoUnitario", 10},
                                     {"precoNegociado", 10},
                                     {"descontoPercentual", 0},
                                     {"descontoValor", 0},
                                     {"acrescimoPercentual", 0},
                                     {"acrescimoValor", 0},
                                     {"valorTotal", 10}});
            break;
        case Escritorio::adicionaLinha:
            itens.append(QJsonObject{{"idProduto", kErpCaixa},
                                     {"idProdutoHadrel", kErpCaixa},
                                     {"quantidade", 5},
                                     {"precoUnitario", 2.75},
                                     {"precoNegociado", 2.75},
                                     {"descontoPercentual", 0},
                                     {"descontoValor", 0},
                                     {"acrescimoPercentual", 0},
                                     {"acrescimoValor", 0},
                                     {"valorTotal", 13.75}});
            break;
        }
        c["itens"] = itens;
        double total = 0;
        for (const QJsonValue &v : itens)
            total += v.toObject().value("valorTotal").toDouble();
        c["subtotal"] = total;
        c["valorTotal"] = total + c.value("frete").toDouble();
        c["updatedAt"] = depois();
        pedidos.change(servidor, c);
    }

    void alterarComo(qint64 id, Vendedor v, Escritorio e) {
        if (v == Vendedor::nada)
            return;
        alterarCom(id, [&](OrderFormController &form) {
            switch (v) {
            case Vendedor::nada:
                break;
            case Vendedor::mesmoValor:
                // The value the office changed, to the seller's own (the notes when it changed none).
                switch (e) {
                case Escritorio::nada:
                case Escritorio::observacoes:
                    form.setObservacoes(kNotasVendedor);
                    break;
                case Escritorio::condicao:
                    for (const CondicaoPagamento &c : form.condicoesPagamentoDisponiveis())
                        if (c.id == condicao28)
                            form.selecionarCondicaoPagamento(c);
                    break;
                case Escritorio::quantidade:
                    SyncPedidoAlteradoRun::mudarQuantidade(form, 3);
                    break;
                case Escritorio::preco:
                case Escritorio::desconto:
                case Escritorio::acrescimo: {
                    PedidoItem item = form.itens().first();
                    if (e == Escritorio::preco)
                        item.precoNegociado = 24.5;
                    else if (e == Escritorio::desconto)
                        item.descontoPercentual = 5;
                    else
                        item.acrescimoPercentual = 2;
                    item.valorTotal =
                        PedidoCalculosHelper::recalcularValorTotalItem(PedidoCalculosHelper::valoresDe(item));
                    form.substituirItem(0, item);
                    break;
                }
                case Escritorio::adicionaItem: {
                    QList<PedidoItem> itens = form.itens();
                    itens.append(
                        {.idProduto = terceiro, .quantidade = 2, .precoUnitario = 10, .valorTotal = 20});
                    form.setItens(itens);
                    break;
                }
                case Escritorio::adicionaLinha: {
                    // A second line of the same product, of the seller's own.
                    QList<PedidoItem> itens = form.itens();
                    itens.append({.idProduto = seed.produtoCaixa,
                                  .quantidade = 2,
                                  .precoUnitario = 2.75,
                                  .valorTotal = 5.5});
                    form.setItens(itens);
                    break;
                }
                }
                break;
            case Vendedor::outroValor:
                form.valores().setTexto(PedidoValoresTextos::Campo::frete, QStringLiteral("7.50"));
                break;
            case Vendedor::quantidade:
                SyncPedidoAlteradoRun::mudarQuantidade(form, 3);
                break;
            case Vendedor::removeItem:
                for (int i = 0; i < form.itens().size(); ++i)
                    if (form.itens().at(i).precoUnitario == 2.75)
                        form.removerItem(i);
                break;
            }
        });
    }

    // The values as the order here holds them, in the ERP's ids.
    Valores doPedido(qint64 id) {
        const Pedido p = *db.getPedido(id);
        Valores v{p.observacoes.value_or(QString()),
                  p.idCondicao == seed.condicao3060 ? 10
                  : p.idCondicao == condicao28      ? 12
                                                    : 11,
                  0,
                  0,
                  0,
                  0,
                  {},
                  {},
                  p.frete};
        for (const PedidoItem &i : db.getPedidoItensByPedido(id)) {
            if (i.idProduto == seed.produtoUnidade) {
                v.quantidade = i.quantidade;
                v.preco = i.precoNegociado.value_or(i.precoUnitario);
                v.desconto = i.descontoPercentual.value_or(0);
                v.acrescimo = i.acrescimoPercentual.value_or(0);
            } else if (i.idProduto == seed.produtoCaixa)
                v.caixas.append(i.quantidade);
            else if (i.idProduto == terceiro)
                v.terceiro = i.quantidade;
        }
        std::sort(v.caixas.begin(), v.caixas.end());
        return v;
    }

    qint64 terceiro = 0;
    qint64 condicao28 = 0;
};

// What each side did to the values, and what the merge makes of them: each value the seller's
// when the seller changed it, else the office's; a value both changed is the seller's, and the
// office's is told.
struct Esperado {
    Valores valores;
    QStringList substituidos;
};

Esperado esperado(Escritorio e, Vendedor v) {
    Valores escritorio;
    escritorio.observacoes = kObservacoes;
    switch (e) {
    case Escritorio::nada:
        break;
    case Escritorio::observacoes:
        escritorio.observacoes = kNotasEscritorio;
        break;
    case Escritorio::condicao:
        escritorio.condicao = 10;
        break;
    case Escritorio::quantidade:
        escritorio.quantidade = 5;
        break;
    case Escritorio::preco:
        escritorio.preco = 23.9;
        break;
    case Escritorio::desconto:
        escritorio.desconto = 10;
        break;
    case Escritorio::acrescimo:
        escritorio.acrescimo = 5;
        break;
    case Escritorio::adicionaItem:
        escritorio.terceiro = 1;
        break;
    case Escritorio::adicionaLinha:
        escritorio.caixas = {1, 5};
        break;
    }
    Esperado r{escritorio, {}};
    const auto conflito = [&](bool ambos, const QString &texto) {
        if (ambos)
            r.substituidos << texto;
    };
    switch (v) {
    case Vendedor::nada:
        break;
    case Vendedor::mesmoValor:
        switch (e) {
        case Escritorio::nada:
        case Escritorio::observacoes:
            r.valores.observacoes = kNotasVendedor;
            conflito(e == Escritorio::observacoes, "Observações para “" + kNotasEscritorio + "”");
            break;
        case Escritorio::condicao:
            r.valores.condicao = 12;
            conflito(true, QStringLiteral("Condição de pagamento para “30/60”"));
            break;
        case Escritorio::quantidade:
            r.valores.quantidade = 3;
            conflito(true, QStringLiteral("a quantidade de Arroz Tipo 1 5kg para “5.0”"));
            break;
        case Escritorio::preco:
            r.valores.preco = 24.5;
            conflito(true, QStringLiteral("o preço de Arroz Tipo 1 5kg para “R$ 23.90”"));
            break;
        case Escritorio::desconto:
            r.valores.desconto = 5;
            conflito(true, QStringLiteral("o desconto de Arroz Tipo 1 5kg para “10.00%”"));
            break;
        case Escritorio::acrescimo:
            r.valores.acrescimo = 2;
            conflito(true, QStringLiteral("o acréscimo de Arroz Tipo 1 5kg para “5.00%”"));
            break;
        case Escritorio::adicionaItem:
            r.valores.terceiro = 2;
            conflito(true, QStringLiteral("o item Feijão Carioca 1kg para “quantidade 1.0, R$ 10.00”"));
            break;
        case Escritorio::adicionaLinha:
            // Both added a line of the product: one line both keyed in, the seller's goes.
            r.valores.caixas = {1, 2};
            conflito(true,
                     QStringLiteral("o item Óleo de Soja 900ml (linha 2) para “quantidade 5.0, R$ 13.75”"));
            break;
        }
        break;
    case Vendedor::outroValor:
        r.valores.frete = 7.5;
        break;
    case Vendedor::quantidade:
        // Only the quantity is the seller's: the office's price, discount or increase on the same
        // line stays.
        r.valores.quantidade = 3;
        conflito(e == Escritorio::quantidade, QStringLiteral("a quantidade de Arroz Tipo 1 5kg para “5.0”"));
        break;
    case Vendedor::removeItem:
        // The seller's removal ends the line the seller had; a line the office added stays.
        r.valores.caixas.removeOne(1);
        break;
    }
    return r;
}

TEST_P(SyncPedidoEscritorio, TheOfficesEditIsCarriedAndTheSellersChangeKept) {
    const auto [escritorio, vendedor, copia] = GetParam();
    const QString codigo = QStringLiteral("ESC1");
    const qint64 id = pedidoDeDoisItens(codigo);
    rodarPedidos(); // created: the server holds it for the ERP
    const qint64 servidor = this->servidor(codigo);
    ASSERT_GT(servidor, 0);
    if (copia != Copia::retida) {
        pedidos.confirm(servidor, 54.55);
        pedidos.change(servidor, {{"updatedAt", depois()}});
        rodarPedidos();
        ASSERT_EQ(db.getPedido(id)->status, "sincronizado");
    }
    if (copia == Copia::reenfileirada) {
        // An earlier change the ERP took as an update: its copy is queued again.
        alterarCom(id,
                   [](OrderFormController &form) { form.setDataPedido(form.dataPedido().addSecs(3600)); });
        rig.clock.advanceSecs(60);
        rodarPedidos();
        ASSERT_EQ(pedidosEscritos("PUT"), 1);
        ASSERT_EQ(copiaInteira(servidor).value("syncStatus"), "pending");
    }

    // The office edits the copy; the seller, who has not seen it, changes the order here.
    editarNoErp(servidor, escritorio);
    rig.clock.advanceSecs(60);
    alterarComo(id, vendedor, escritorio);
    rig.clock.advanceSecs(60);
    const SyncResult r = rodarPedidos();

    const Esperado e = esperado(escritorio, vendedor);
    const bool alterou = vendedor != Vendedor::nada;
    // The request: an update only to carry the seller's change, never a second copy.
    EXPECT_EQ(pedidosEscritos("PUT"), alterou ? 1 : 0) << "updates";
    EXPECT_EQ(pedidosEscritos("POST"), 0);
    if (alterou) {
        EXPECT_EQ(daCopia(ultimoPut()), e.valores) << "the update's body";
        EXPECT_EQ(linhasForaDoTotal(ultimoPut()), QStringList()) << "each line's total, made of its values";
        EXPECT_EQ(totalForaDasLinhas(ultimoPut()), "") << "the update's total, made of its lines";
    }
    // The server holds it, and the order here holds the same: no value of either side lost.
    EXPECT_EQ(daCopia(copiaInteira(servidor)), e.valores) << "what the server holds";
    EXPECT_EQ(totalForaDasLinhas(copiaInteira(servidor)), "") << "the server's total, made of its lines";
    EXPECT_EQ(doPedido(id), e.valores) << "what the order holds";
    {
        const Pedido p = *db.getPedido(id);
        double linhas = 0;
        for (const PedidoItem &i : db.getPedidoItensByPedido(id))
            linhas += i.valorTotal;
        EXPECT_EQ(totalForaDasLinhas(p.valorTotal, linhas, p.frete + p.seguro + p.outrasDespesas), "")
            << "the order's total, made of its lines";
    }
    // The words: the office's value a change replaced, in the run and in the order's line.
    const std::string aviso =
        e.substituidos.isEmpty()
            ? std::string()
            : "Pedido " + codigo.toStdString() + " de Mercado Central Ltda — o escritório tinha alterado " +
                  e.substituidos.join(" e ").toStdString() + "; foi enviada a sua alteração.";
    QStringList noAviso;
    for (const RegistroRecusado &x : db.getRegistrosRecusados(seed.loja, std::nullopt))
        if (x.situacao == RegistroRecusado::Situacao::escritorioSubstituido)
            noAviso << RegistroRecusado::linha(x, RegistroRecusado::Extensao::inteira);
    EXPECT_EQ(noAviso.join('\n').toStdString(), aviso) << "the order's line in the notice";
    bool nomeado = false;
    for (const RegistroRecusado &x : r.recusas)
        nomeado = nomeado ||
                  (x.situacao == RegistroRecusado::Situacao::escritorioSubstituido &&
                   RegistroRecusado::linha(x, RegistroRecusado::Extensao::inteira).toStdString() == aviso);
    EXPECT_EQ(nomeado, !aviso.empty()) << "the run names it: " << r.mensagem.toStdString();
    EXPECT_FALSE(db.getPedido(id)->alteradoAposEnvio) << "the change reached the server";
    // A line the office added, the seller's own line aside, is told as added.
    if (escritorio == Escritorio::adicionaLinha && vendedor != Vendedor::mesmoValor) {
        EXPECT_NE(alteracoesDoErp(id).find("de “fora do pedido” para “quantidade 5.0, R$ 13.75”"),
                  std::string::npos)
            << alteracoesDoErp(id);
    }

    // The next run sends nothing: the screen and the server agree.
    rig.clock.advanceSecs(60);
    rodarPedidos();
    EXPECT_EQ(pedidosEscritos("PUT") + pedidosEscritos("POST"), 0);
    EXPECT_EQ(doPedido(id), e.valores);
}

std::string nomeDaLinha(const testing::TestParamInfo<Linha> &info) {
    return std::string(kEscritorio[static_cast<int>(std::get<0>(info.param))]) + "_" +
           kVendedor[static_cast<int>(std::get<1>(info.param))] + "_" +
           kCopia[static_cast<int>(std::get<2>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(
    Escritorio, SyncPedidoEscritorio,
    testing::Combine(testing::Values(Escritorio::nada, Escritorio::observacoes, Escritorio::condicao,
                                     Escritorio::quantidade, Escritorio::preco, Escritorio::desconto,
                                     Escritorio::acrescimo, Escritorio::adicionaItem,
                                     Escritorio::adicionaLinha),
                     testing::Values(Vendedor::nada, Vendedor::mesmoValor, Vendedor::outroValor,
                                     Vendedor::quantidade, Vendedor::removeItem),
                     testing::Values(Copia::retida, Copia::reenfileirada, Copia::tomada)),
    nomeDaLinha);

// ---- Two lines of one product ----
//
// An order holding one product on two lines, as the seller keys it: 2 × R$ 4.79, and 3 × R$ 4.79 less
// 10 %. The ERP lists lines in its own order (as after the office deletes a line and keys it in
// again): a copy listing the same lines the other way round holds the same order. Lines are met by
// what they hold, never by where they stand: the seller's quantity stays on the seller's line, the
// office's price on the office's, and a reordered copy alone is no change.

constexpr qint64 kErpAcucar = 903;
const QString kAcucar = QStringLiteral("Açúcar Cristal 1kg");

// How the ERP's copy lists the product's two lines.
enum class Listagem { mesma, outra };
const char *const kListagem[] = {"ListedInTheSameOrder", "ListedTheOtherWayRound"};
// Who changed a line since it was sent: the seller the first line's quantity, the office the second
// line's price, both, or neither.
enum class Mudanca { nenhuma, quantidadeDoVendedor, precoDoEscritorio, ambas };
const char *const kMudanca[] = {"NobodyChangedALine", "SellerQuantityOfLine1", "OfficePriceOfLine2",
                                "SellerLine1OfficeLine2"};

using LinhaDuas = std::tuple<Listagem, Mudanca, Copia>;

// A line as the rows compare it: quantity, price, discount %, total.
using LinhaDoProduto = std::tuple<double, double, double, double>;

QList<LinhaDoProduto> ordenadas(QList<LinhaDoProduto> linhas) {
    std::sort(linhas.begin(), linhas.end());
    return linhas;
}

QList<LinhaDoProduto> linhasDaCopia(const QJsonObject &c) {
    QList<LinhaDoProduto> linhas;
    for (const QJsonValue &v : c.value("itens").toArray()) {
        const QJsonObject i = v.toObject();
        if (produtoDoItem(i) == kErpAcucar)
            linhas.append({i.value("quantidade").toDouble(),
                           i.value("precoNegociado").toDouble(i.value("precoUnitario").toDouble()),
                           i.value("descontoPercentual").toDouble(), i.value("valorTotal").toDouble()});
    }
    return ordenadas(linhas);
}

class SyncPedidoDuasLinhas : public SyncPedidoEnviadoRun, public testing::WithParamInterface<LinhaDuas> {
public:
    SyncPedidoDuasLinhas() {
        acucar = seed.produto(
            kAcucar,
            {{"codigo", "A903"}, {"unidade", "UN"}, {"preco", 4.79}, {"id_produto_hadrel", kErpAcucar}});
    }

    // The order of the product's two lines, as the order form leaves it: R$ 22.51.
    qint64 pedidoDeDuasLinhas(const QString &codigo) {
        const qint64 id = pedido(codigo);
        db.deletePedidoItensByPedido(id);
        db.insertPedidoItem({.idPedido = id,
                             .idProduto = acucar,
                             .quantidade = 2,
                             .precoUnitario = 4.79,
                             .valorTotal = 9.58});
        db.insertPedidoItem({.idPedido = id,
                             .idProduto = acucar,
                             .quantidade = 3,
                             .precoUnitario = 4.79,
                             .descontoPercentual = 10,
                             .valorTotal = 12.93});
        sql("UPDATE pedidos SET id_condicao = ?, observacoes = ?, subtotal = 23.95, desconto = 1.44, "
            "valor_total = 22.51 WHERE id = ?",
            {seed.condicaoVista, kObservacoes, id});
        return id;
    }

    // The office lists the lines in the ERP's order, with the second line's new price when it gave
    // one, the totals made again, later than anything before.
    void editarNoErp(qint64 servidor, Listagem listagem, bool preco) {
        QJsonObject c = copiaInteira(servidor);
        QJsonArray itens;
        double total = 0;
        for (const QJsonValue &v : c.value("itens").toArray()) {
            QJsonObject item = v.toObject();
            if (preco && item.value("descontoPercentual").toDouble() == 10) {
                item["precoUnitario"] = 4.99;
                item["precoNegociado"] = 4.99;
                item["descontoValor"] = 1.5;
                item["valorTotal"] = 13.47;
            }
            total += item.value("valorTotal").toDouble();
            if (listagem == Listagem::outra)
                itens.prepend(item);
            else
                itens.append(item);
        }
        c["itens"] = itens;
        c["valorTotal"] = FinancialPrecision::roundToCents(total);
        c["updatedAt"] = depois();
        pedidos.change(servidor, c);
    }

    QList<LinhaDoProduto> linhasDoPedido(qint64 id) {
        QList<LinhaDoProduto> linhas;
        for (const PedidoItem &i : db.getPedidoItensByPedido(id))
            linhas.append({i.quantidade, i.precoNegociado.value_or(i.precoUnitario),
                           i.descontoPercentual.value_or(0), i.valorTotal});
        return ordenadas(linhas);
    }
    std::string totalDoPedido(qint64 id) {
        const Pedido p = *db.getPedido(id);
        double linhas = 0;
        for (const PedidoItem &i : db.getPedidoItensByPedido(id))
            linhas += i.valorTotal;
        return totalForaDasLinhas(p.valorTotal, linhas, p.frete + p.seguro + p.outrasDespesas);
    }

    qint64 acucar = 0;
};

TEST_P(SyncPedidoDuasLinhas, LinesOfOneProductMeetByWhatTheyHoldNeverByWhereTheyStand) {
    const auto [listagem, mudanca, copia] = GetParam();
    const QString codigo = QStringLiteral("DL1");
    const qint64 id = pedidoDeDuasLinhas(codigo);
    rodarPedidos(); // created: the server holds it for the ERP
    const qint64 servidor = this->servidor(codigo);
    ASSERT_GT(servidor, 0);
    if (copia == Copia::tomada) {
        pedidos.confirm(servidor, 22.51);
        pedidos.change(servidor, {{"updatedAt", depois()}});
        rodarPedidos();
        ASSERT_EQ(db.getPedido(id)->status, "sincronizado");
    }

    const bool doVendedor = mudanca == Mudanca::quantidadeDoVendedor || mudanca == Mudanca::ambas;
    const bool doEscritorio = mudanca == Mudanca::precoDoEscritorio || mudanca == Mudanca::ambas;
    editarNoErp(servidor, listagem, doEscritorio);
    rig.clock.advanceSecs(60);
    if (doVendedor)
        alterarCom(id, [](OrderFormController &form) { SyncPedidoAlteradoRun::mudarQuantidade(form, 7); });
    rig.clock.advanceSecs(60);
    rodarPedidos();

    // Each side's value on its own line: the seller's quantity on the line of 2, the office's price
    // on the line less 10 %.
    const QList<LinhaDoProduto> esperadas =
        ordenadas({{doVendedor ? 7.0 : 2.0, 4.79, 0.0, doVendedor ? 33.53 : 9.58},
                   {3.0, doEscritorio ? 4.99 : 4.79, 10.0, doEscritorio ? 13.47 : 12.93}});
    const double total = (doVendedor ? 33.53 : 9.58) + (doEscritorio ? 13.47 : 12.93);
    EXPECT_EQ(pedidosEscritos("PUT"), doVendedor ? 1 : 0) << "an update only to carry the seller's change";
    EXPECT_EQ(pedidosEscritos("POST"), 0);
    if (doVendedor) {
        EXPECT_EQ(linhasDaCopia(ultimoPut()), esperadas) << "the update's lines";
        EXPECT_EQ(linhasForaDoTotal(ultimoPut()), QStringList()) << "each line's total, made of its values";
        EXPECT_EQ(totalForaDasLinhas(ultimoPut()), "") << "the update's total, made of its lines";
    }
    const QJsonObject naCopia = copiaInteira(servidor);
    EXPECT_EQ(linhasDaCopia(naCopia), esperadas) << "what the server holds";
    EXPECT_NEAR(naCopia.value("valorTotal").toDouble(), total, 0.001) << "the server's total";
    EXPECT_EQ(linhasDoPedido(id), esperadas) << "what the order holds";
    EXPECT_NEAR(db.getPedido(id)->valorTotal, total, 0.001) << "the order's total";
    EXPECT_EQ(totalDoPedido(id), "") << "the order's total, made of its lines";

    // What is told: the office's price alone, on the line it stands on in what the order holds (the
    // copy's, taken whole; the seller's, merged), and the total it moves. A copy that only lists the
    // lines in another order tells nothing.
    std::string ditas;
    if (mudanca == Mudanca::precoDoEscritorio)
        ditas = "o preço de " + kAcucar.toStdString() + " (linha " +
                (listagem == Listagem::outra ? "1" : "2") +
                ") de “R$ 4.79” para “R$ 4.99”; Total de “R$ 22.51” para “R$ 23.05”";
    if (mudanca == Mudanca::ambas)
        ditas = "o preço de " + kAcucar.toStdString() +
                " (linha 2) de “R$ 4.79” para “R$ 4.99”; Total de “R$ 46.46” para “R$ 47.00”";
    EXPECT_EQ(alteracoesDoErp(id), ditas) << "the ERP's changes told";
    EXPECT_EQ(avisoDoEscritorio(), "") << "no office value replaced";
    EXPECT_FALSE(db.getPedido(id)->alteradoAposEnvio);

    // Settled: the next run sends nothing and changes nothing.
    rig.clock.advanceSecs(60);
    rodarPedidos();
    EXPECT_EQ(escritasDoPedido(), 0);
    EXPECT_EQ(linhasDoPedido(id), esperadas);
    EXPECT_EQ(alteracoesDoErp(id), ditas);
}

std::string nomeDaLinhaDuas(const testing::TestParamInfo<LinhaDuas> &info) {
    return std::string(kListagem[static_cast<int>(std::get<0>(info.param))]) + "_" +
           kMudanca[static_cast<int>(std::get<1>(info.param))] + "_" +
           kCopia[static_cast<int>(std::get<2>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(DuasLinhas, SyncPedidoDuasLinhas,
                         testing::Combine(testing::Values(Listagem::mesma, Listagem::outra),
                                          testing::Values(Mudanca::nenhuma, Mudanca::quantidadeDoVendedor,
                                                          Mudanca::precoDoEscritorio, Mudanca::ambas),
                                          testing::Values(Copia::retida, Copia::tomada)),
                         nomeDaLinhaDuas);

using SyncPedidoEscritorioTela = SyncPedidoEscritorio;

// The office's notes reach the seller's screen while the ERP has not taken the copy in: the order
// form shows them, and the order still waits, in its words.
TEST_F(SyncPedidoEscritorioTela, TheOfficesNotesReachTheScreenWhileTheCopyWaits) {
    const qint64 id = pedidoDeDoisItens(QStringLiteral("TEL1"));
    rodarPedidos();
    editarNoErp(servidor(QStringLiteral("TEL1")), Escritorio::observacoes);
    rig.clock.advanceSecs(60);
    const SyncResult r = rodarPedidos();
    EXPECT_EQ(escritasDoPedido(), 0);
    OrderFormController form({.pedido = db.getPedido(id)}, appState, db, rig.clock);
    form.carregarDados();
    EXPECT_EQ(form.observacoes(), kNotasEscritorio) << "the order form shows the office's notes";
    const Pedido p = *db.getPedido(id);
    EXPECT_EQ(p.status, "enviado");
    EXPECT_EQ(p.tipoMotivo(), TipoMotivo::aguardaErp);
    EXPECT_EQ(linhaDoPedido(id), linhaAguarda(QStringLiteral("TEL1")).toStdString());
    EXPECT_TRUE(r.sucesso) << r.mensagem.toStdString();
}

// An order an earlier version sent keeps no record of what was sent: the order as it stood before
// the seller's change is taken as what was sent, so the change goes with the office's notes, as an
// order saved today's would.
TEST_F(SyncPedidoEscritorioTela, AnOrderSentByAnEarlierVersionIsUpdatedAsOneSavedToday) {
    const qint64 id = pedidoDeDoisItens(QStringLiteral("ANT1"));
    rodarPedidos();
    const qint64 servidor = this->servidor(QStringLiteral("ANT1"));
    pedidos.confirm(servidor, 54.55);
    pedidos.change(servidor, {{"updatedAt", depois()}});
    rodarPedidos();
    sql("UPDATE pedidos SET conteudo_enviado = NULL WHERE id = ?", {id});
    editarNoErp(servidor, Escritorio::observacoes);
    alterarComo(id, Vendedor::quantidade, Escritorio::observacoes);
    rig.clock.advanceSecs(60);
    rodarPedidos();
    EXPECT_EQ(pedidosEscritos("PUT"), 1) << "still sent";
    EXPECT_EQ(ultimoPut().value("observacoes"), kNotasEscritorio) << "the office's notes kept";
    EXPECT_EQ(daCopia(copiaInteira(servidor)).quantidade, 3);
    EXPECT_FALSE(db.getPedido(id)->alteradoAposEnvio);
}

// An order discount given in R$ stays that amount when the seller's quantity and the office's price
// on another line meet: the merged items, less R$ 5.00, as the order form makes it; nothing of the
// discount is told, only the office's price and the total it moves.
TEST_F(SyncPedidoEscritorioTela, AnOrderDiscountGivenInReaisStaysThatAmountWhenBothSidesMoveTheItems) {
    const QString codigo = QStringLiteral("DRS1");
    const qint64 id = pedidoDeDoisItens(codigo);
    // R$ 5.00 off the items of R$ 54.55, as the form stores it: its percentage is what it comes to.
    sql("UPDATE pedidos SET desconto = 5, desconto_percentual = ?, valor_total = 49.55 WHERE id = ?",
        {5.0 / 54.55 * 100.0, id});
    rodarPedidos();
    const qint64 servidor = this->servidor(codigo);
    ASSERT_GT(servidor, 0);
    pedidos.confirm(servidor, 49.55);
    pedidos.change(servidor, {{"updatedAt", depois()}});
    rodarPedidos();
    ASSERT_EQ(db.getPedido(id)->status, "sincronizado");

    // The office raises the second line's price to R$ 4.75 (items R$ 56.55), the R$ 5.00 kept.
    QJsonObject c = copiaInteira(servidor);
    QJsonArray itens = c.value("itens").toArray();
    for (QJsonValueRef v : itens)
        if (produtoDoItem(v.toObject()) == kErpCaixa) {
            QJsonObject item = v.toObject();
            item["precoUnitario"] = 4.75;
            item["precoNegociado"] = 4.75;
            item["valorTotal"] = 4.75;
            v = item;
        }
    c["itens"] = itens;
    c["subtotal"] = 56.55;
    c["valorTotal"] = 51.55;
    c["updatedAt"] = depois();
    pedidos.change(servidor, c);
    rig.clock.advanceSecs(60);
    // The seller raises the first line's quantity to 3 (items R$ 80.45, R$ 75.45 to pay).
    alterarCom(id, [](OrderFormController &form) { SyncPedidoAlteradoRun::mudarQuantidade(form, 3); });
    ASSERT_NEAR(db.getPedido(id)->valorTotal, 75.45, 0.001);
    rig.clock.advanceSecs(60);
    rodarPedidos();

    // Items R$ 77.70 + R$ 4.75 = R$ 82.45, less R$ 5.00.
    ASSERT_EQ(pedidosEscritos("PUT"), 1);
    const QJsonObject corpo = ultimoPut();
    EXPECT_NEAR(corpo.value("desconto").toDouble(), 5.0, 0.001) << "the discount sent";
    EXPECT_NEAR(corpo.value("valorTotal").toDouble(), 77.45, 0.001) << "the total sent";
    EXPECT_NEAR(corpo.value("descontoPercentual").toDouble(), 6.0643, 0.0001)
        << "what R$ 5.00 is of R$ 82.45";
    EXPECT_EQ(totalForaDasLinhas(
                  corpo.value("valorTotal").toDouble() + 5.0,
                  [&] {
                      double linhas = 0;
                      for (const QJsonValue &v : corpo.value("itens").toArray())
                          linhas += v.toObject().value("valorTotal").toDouble();
                      return linhas;
                  }(),
                  0),
              "")
        << "the update's total, made of its lines less the discount";
    const QJsonObject naCopia = copiaInteira(servidor);
    EXPECT_NEAR(naCopia.value("valorTotal").toDouble(), 77.45, 0.001) << "what the server holds";
    const Pedido p = *db.getPedido(id);
    EXPECT_NEAR(p.desconto, 5.0, 0.001) << "what the order holds";
    EXPECT_NEAR(p.valorTotal, 77.45, 0.001);
    EXPECT_EQ(alteracoesDoErp(id), "o preço de Óleo de Soja 900ml de “R$ 2.75” para “R$ 4.75”; Total de "
                                   "“R$ 75.45” para “R$ 77.45”")
        << "told: the office's price and the total it moves, never the discount";
    EXPECT_EQ(avisoDoEscritorio(), "");

    rig.clock.advanceSecs(60);
    rodarPedidos();
    EXPECT_EQ(escritasDoPedido(), 0) << "settled";
    EXPECT_NEAR(db.getPedido(id)->valorTotal, 77.45, 0.001);
}

} // namespace
