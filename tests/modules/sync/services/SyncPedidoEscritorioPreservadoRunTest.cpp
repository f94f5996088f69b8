// The office's edit of an order the ERP took in survives whatever the seller's update meets, at run
// level against the fake ERP (which keeps what the office keys in as a server keeps it): a value
// this computer has no row for (a payment form, an item's product), an answer lost after the server
// applied the update, the application cut there and the seller saving again, the office editing
// again in between. The update carries the office's value of everything the seller did not change
// and the seller's of what the seller changed; what this computer itself sent is never told as the
// office's; no update goes twice; the totals add up.

#include "modules/order/FinancialPrecision.h"
#include "support/QtTestPrinters.h"
#include "support/sync/SyncPedidoEnviadoRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <tuple>

namespace {

using namespace uploadsrun;

constexpr qint64 kErpTerceiro = 902;     // a third product, as the ERP knows it
constexpr qint64 kErpDesconhecido = 777; // a product this computer does not have
constexpr qint64 kFormaDesconhecida = 9999;
constexpr double kPrecoUnidade = 25.90; // the first product (ERP 900)
constexpr double kPrecoCaixa = 2.75;    // the second (ERP 901), one of it
constexpr double kPrecoTerceiro = 10.0;
constexpr double kPrecoDesconhecido = 4.0;
const QString kNotasEscritorio = QStringLiteral("ESCRITÓRIO: cliente pediu entrega só na sexta");
const QString kNotasDeNovo = QStringLiteral("ESCRITÓRIO: entrega adiada para segunda");
const QString kNotasVendedor = QStringLiteral("Vendedor: entregar na segunda cedo");
const QDateTime kDataEscritorio(QDate(2026, 11, 3), QTime(9, 45));
const QDateTime kDataVendedor(QDate(2026, 11, 4), QTime(8, 30));

// A date as an update carries it, to the minute, in local time.
QString minuto(const QDateTime &data) {
    return data.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

double centavos(double v) {
    return FinancialPrecision::roundToCents(v);
}

// The values the rows move, as the server keeps them (ERP ids); the order here shows a value it has
// no row for as none (forma 0, no line of the unknown product).
struct Valores {
    QString observacoes = kObservacoes;
    qint64 forma = 1;
    double quantidade = 2; // of the first product
    std::optional<double> desconhecido;
    std::optional<double> terceiro;
    double frete = 0;
    double seguro = 0;
    double descontoPercentual = 0;
    QString data; // to the minute
    bool operator==(const Valores &) const = default;

    double subtotal() const {
        return centavos(quantidade * kPrecoUnidade + kPrecoCaixa + terceiro.value_or(0) * kPrecoTerceiro +
                        desconhecido.value_or(0) * kPrecoDesconhecido);
    }
    double desconto() const { return centavos(subtotal() * descontoPercentual / 100.0); }
    double total() const { return centavos(subtotal() - desconto() + frete + seguro); }
    // The order saved again in the form with another quantity: the form loads the discount's
    // amount with its percentage, and the amount stands (its percentage is what it now comes to).
    Valores salvoDeNovoCom(double novaQuantidade) const {
        Valores v = *this;
        v.quantidade = novaQuantidade;
        if (descontoPercentual > 0)
            v.descontoPercentual = FinancialPrecision::roundTo(desconto() / v.subtotal() * 100.0);
        return v;
    }
    // As the order here shows them.
    Valores aqui() const {
        Valores v = *this;
        if (v.forma == kFormaDesconhecida)
            v.forma = 0;
        v.desconhecido.reset();
        return v;
    }
};

void PrintTo(const Valores &v, std::ostream *os) {
    *os << "{obs \"" << v.observacoes.toStdString() << "\", forma " << v.forma << ", qtd " << v.quantidade
        << ", 777 " << (v.desconhecido ? std::to_string(*v.desconhecido) : "-") << ", 902 "
        << (v.terceiro ? std::to_string(*v.terceiro) : "-") << ", frete " << v.frete << ", seguro "
        << v.seguro << ", desc% " << v.descontoPercentual << ", data " << v.data.toStdString() << "}";
}

Valores daCopia(const QJsonObject &c) {
    Valores v;
    v.observacoes = c.value("observacoes").toString();
    v.forma = c.value("idFormaPagamento").toInteger();
    v.quantidade = 0;
    v.frete = c.value("frete").toDouble();
    v.seguro = c.value("seguro").toDouble();
    v.descontoPercentual = c.value("descontoPercentual").toDouble();
    v.data = minuto(QDateTime::fromString(c.value("dataPedido").toString(), Qt::ISODateWithMs));
    for (const QJsonValue &i : c.value("itens").toArray()) {
        const QJsonObject item = i.toObject();
        const qint64 produto = item.value("idProdutoHadrel").toInteger(item.value("idProduto").toInteger());
        const double q = item.value("quantidade").toDouble();
        if (produto == 900)
            v.quantidade = q;
        else if (produto == kErpDesconhecido)
            v.desconhecido = q;
        else if (produto == kErpTerceiro)
            v.terceiro = q;
    }
    return v;
}

// A body or a copy adds up: the items' totals, less the order's discount, plus the freight, the
// insurance and the other expenses.
std::string somaDe(const QJsonObject &c) {
    double itens = 0;
    for (const QJsonValue &i : c.value("itens").toArray())
        itens += i.toObject().value("valorTotal").toDouble();
    const double esperado = centavos(itens - c.value("desconto").toDouble() + c.value("frete").toDouble() +
                                     c.value("seguro").toDouble() + c.value("outrasDespesas").toDouble());
    if (std::abs(esperado - c.value("valorTotal").toDouble()) > 0.001)
        return "total " + std::to_string(c.value("valorTotal").toDouble()) + " where the parts make " +
               std::to_string(esperado);
    if (std::abs(centavos(itens) - c.value("subtotal").toDouble()) > 0.001)
        return "subtotal " + std::to_string(c.value("subtotal").toDouble()) + " where the items make " +
               std::to_string(centavos(itens));
    return {};
}

// The office's edit of the copy the ERP took in.
enum class Escritorio {
    nada,
    observacoes,
    formaDesconhecida,
    itemDesconhecido,
    frete,
    desconto,
    adicionaItem,
    data,
    seguro,
};
const char *const kEscritorio[] = {"OfficeNothing",        "OfficeNotes",   "OfficeUnknownPaymentForm",
                                   "OfficeUnknownProduct", "OfficeFreight", "OfficeDiscount",
                                   "OfficeAddsItem",       "OfficeDate",    "OfficeInsurance"};
// The seller's change, saved without having seen the office's: a quantity (money), the value the
// office changed, or one that is no money (the notes; the payment form where the office changed the
// notes).
enum class Vendedor { quantidade, mesmoValor, naoDinheiro };
const char *const kVendedor[] = {"SellerQuantity", "SellerSameValue", "SellerNonMoney"};
// What the update meets.
enum class Envio { respondido, respostaPerdida, cortadoESalvoDeNovo, escritorioDeNovo };
const char *const kEnvio[] = {"Answered", "AnswerLost", "CutThenSavedAgain", "OfficeEditsAgain"};

using Linha = std::tuple<Escritorio, Vendedor, Envio>;

// What the merge makes of both sides: the values the update carries, and the office's values the
// seller's change replaced (in the notice's words).
struct Esperado {
    Valores valores;
    QStringList substituidos;
    QStringList semNome; // what the order tells of the ERP's that this computer has no row for
};

Esperado esperado(Escritorio e, Vendedor v, const QString &dataOriginal) {
    Esperado r;
    Valores &x = r.valores;
    x.data = dataOriginal;
    switch (e) {
    case Escritorio::nada:
        break;
    case Escritorio::observacoes:
        x.observacoes = kNotasEscritorio;
        break;
    case Escritorio::formaDesconhecida:
        x.forma = kFormaDesconhecida;
        break;
    case Escritorio::itemDesconhecido:
        x.desconhecido = 3;
        break;
    case Escritorio::frete:
        x.frete = 12;
        break;
    case Escritorio::desconto:
        x.descontoPercentual = 10;
        break;
    case Escritorio::adicionaItem:
        x.terceiro = 1;
        break;
    case Escritorio::data:
        x.data = minuto(kDataEscritorio);
        break;
    case Escritorio::seguro:
        x.seguro = 3;
        break;
    }
    // An item of a product this computer lacks: the seller can change nothing of it, and changes a
    // quantity.
    if (v == Vendedor::quantidade || e == Escritorio::itemDesconhecido) {
        x.quantidade = 7;
    } else if (v == Vendedor::naoDinheiro) {
        if (e == Escritorio::observacoes)
            x.forma = 2;
        else
            x.observacoes = kNotasVendedor;
    } else {
        switch (e) {
        case Escritorio::nada:
            x.observacoes = kNotasVendedor;
            break;
        case Escritorio::observacoes:
            x.observacoes = kNotasVendedor;
            r.substituidos << "Observações para “" + kNotasEscritorio + "”";
            break;
        case Escritorio::formaDesconhecida:
            x.forma = 2;
            r.substituidos << QStringLiteral("Forma de pagamento para “código 9999 do ERP”");
            break;
        case Escritorio::itemDesconhecido:
            break;
        case Escritorio::frete:
            x.frete = 7.5;
            r.substituidos << QStringLiteral("Frete para “R$ 12.00”");
            break;
        case Escritorio::desconto:
            x.descontoPercentual = 5;
            r.substituidos << QStringLiteral("Desconto para “10.00%”");
            break;
        case Escritorio::adicionaItem:
            x.terceiro = 2;
            r.substituidos << QStringLiteral("o item Feijão Carioca 1kg para “quantidade 1.0, R$ 10.00”");
            break;
        case Escritorio::data:
            x.data = minuto(kDataVendedor);
            r.substituidos << QStringLiteral("Data do pedido para “03/11/2026 09:45”");
            break;
        case Escritorio::seguro:
            x.seguro = 1.5;
            r.substituidos << QStringLiteral("Seguro para “R$ 3.00”");
            break;
        }
    }
    if (x.forma == kFormaDesconhecida)
        r.semNome << QStringLiteral("Forma de pagamento de “Dinheiro” para “código 9999 do ERP”");
    if (x.desconhecido)
        r.semNome << QStringLiteral(
            "o item produto 777 do ERP de “fora do pedido” para “quantidade 3.0, R$ 12.00”");
    return r;
}

class SyncPedidoEscritorioPreservado : public SyncPedidoEnviadoRun,
                                       public testing::WithParamInterface<Linha> {
public:
    SyncPedidoEscritorioPreservado() {
        terceiro = seed.produto(QStringLiteral("Feijão Carioca 1kg"), {{"codigo", "F300"},
                                                                       {"unidade", "UN"},
                                                                       {"preco", kPrecoTerceiro},
                                                                       {"id_produto_hadrel", kErpTerceiro}});
    }

    static QJsonObject item(qint64 produto, double quantidade, double preco) {
        return {{"idProduto", produto},     {"idProdutoHadrel", produto},
                {"quantidade", quantidade}, {"precoUnitario", preco},
                {"precoNegociado", preco},  {"descontoPercentual", 0},
                {"descontoValor", 0},       {"acrescimoPercentual", 0},
                {"acrescimoValor", 0},      {"valorTotal", centavos(quantidade * preco)}};
    }

    // The office keys its edit into the copy, later than anything before it, the totals made again.
    void editarNoErp(qint64 servidor, Escritorio e) {
        QJsonObject c = copiaInteira(servidor);
        QJsonArray itens = c.value("itens").toArray();
        switch (e) {
        case Escritorio::nada:
            return;
        case Escritorio::observacoes:
            c["observacoes"] = kNotasEscritorio;
            break;
        case Escritorio::formaDesconhecida:
            c["idFormaPagamento"] = kFormaDesconhecida;
            c["idFormaHadrel"] = kFormaDesconhecida;
            break;
        case Escritorio::itemDesconhecido:
            itens.append(item(kErpDesconhecido, 3, kPrecoDesconhecido));
            break;
        case Escritorio::frete:
            c["frete"] = 12.0;
            break;
        case Escritorio::desconto:
            c["descontoPercentual"] = 10.0;
            break;
        case Escritorio::adicionaItem:
            itens.append(item(kErpTerceiro, 1, kPrecoTerceiro));
            break;
        case Escritorio::data:
            c["dataPedido"] = kDataEscritorio.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
            break;
        case Escritorio::seguro:
            c["seguro"] = 3.0;
            break;
        }
        c["itens"] = itens;
        refazerTotais(c);
        c["updatedAt"] = depois();
        pedidos.change(servidor, c);
    }
    static void refazerTotais(QJsonObject &c) {
        double subtotal = 0;
        for (const QJsonValue &v : c.value("itens").toArray())
            subtotal += v.toObject().value("valorTotal").toDouble();
        subtotal = centavos(subtotal);
        const double desconto = centavos(subtotal * c.value("descontoPercentual").toDouble() / 100.0);
        c["subtotal"] = subtotal;
        c["desconto"] = desconto;
        c["valorTotal"] =
            centavos(subtotal - desconto + c.value("frete").toDouble() + c.value("seguro").toDouble());
    }

    void alterarComo(qint64 id, Vendedor v, Escritorio e) {
        alterarCom(id, [&](OrderFormController &form) {
            if (v == Vendedor::quantidade || e == Escritorio::itemDesconhecido) {
                SyncPedidoAlteradoRun::mudarQuantidade(form, 7);
                return;
            }
            if (v == Vendedor::naoDinheiro) {
                if (e != Escritorio::observacoes) {
                    form.setObservacoes(kNotasVendedor);
                    return;
                }
                for (const FormaPagamento &f : form.formasPagamentoDisponiveis())
                    if (f.id == seed.formaBoleto)
                        form.selecionarFormaPagamento(f);
                return;
            }
            switch (e) {
            case Escritorio::nada:
            case Escritorio::observacoes:
                form.setObservacoes(kNotasVendedor);
                break;
            case Escritorio::formaDesconhecida:
                for (const FormaPagamento &f : form.formasPagamentoDisponiveis())
                    if (f.id == seed.formaBoleto)
                        form.selecionarFormaPagamento(f);
                break;
            case Escritorio::itemDesconhecido:
                break;
            case Escritorio::frete:
                form.valores().setTexto(PedidoValoresTextos::Campo::frete, QStringLiteral("7.50"));
                break;
            case Escritorio::desconto:
                form.valores().setTexto(PedidoValoresTextos::Campo::descontoPercentual, QStringLiteral("5"));
                break;
            case Escritorio::adicionaItem: {
                QList<PedidoItem> itens = form.itens();
                itens.append({.idProduto = terceiro, .quantidade = 2, .precoUnitario = 10, .valorTotal = 20});
                form.setItens(itens);
                break;
            }
            case Escritorio::data:
                form.setDataPedido(kDataVendedor);
                break;
            case Escritorio::seguro:
                form.valores().setTexto(PedidoValoresTextos::Campo::seguro, QStringLiteral("1.50"));
                break;
            }
        });
    }

    // The values as the order here holds them, in the ERP's ids (a payment form it lacks: 0).
    Valores doPedido(qint64 id) {
        const Pedido p = *db.getPedido(id);
        Valores v;
        v.observacoes = p.observacoes.value_or(QString());
        v.forma = p.idForma == seed.formaDinheiro ? 1 : p.idForma == seed.formaBoleto ? 2 : 0;
        v.quantidade = 0;
        v.frete = p.frete;
        v.seguro = p.seguro;
        v.descontoPercentual = FinancialPrecision::roundTo(p.descontoPercentual);
        v.data = minuto(p.dataPedido);
        for (const PedidoItem &i : db.getPedidoItensByPedido(id)) {
            if (i.idProduto == seed.produtoUnidade)
                v.quantidade = i.quantidade;
            else if (i.idProduto == terceiro)
                v.terceiro = i.quantidade;
        }
        return v;
    }

    QList<QJsonObject> puts() {
        QList<QJsonObject> corpos;
        for (const LoggedRequest &r : rig.erp.requests())
            if (r.method == "PUT")
                corpos.append(r.jsonBody());
        return corpos;
    }

    qint64 terceiro = 0;
};

TEST_P(SyncPedidoEscritorioPreservado, NoOfficeValueIsLostNoSellerValueLostNothingSentTwice) {
    const auto [escritorio, vendedor, envio] = GetParam();
    const QString codigo = QStringLiteral("PRE1");
    const qint64 id = pedidoDeDoisItens(codigo);
    rodarPedidos(); // created: the server holds it for the ERP
    const qint64 servidor = this->servidor(codigo);
    ASSERT_GT(servidor, 0);
    pedidos.confirm(servidor, 54.55);
    pedidos.change(servidor, {{"updatedAt", depois()}});
    rodarPedidos();
    ASSERT_EQ(db.getPedido(id)->status, "sincronizado");
    const QString dataOriginal = minuto(db.getPedido(id)->dataPedido);

    // The office edits the copy the ERP took in; the seller, who has not seen it, changes the order.
    editarNoErp(servidor, escritorio);
    rig.clock.advanceSecs(60);
    alterarComo(id, vendedor, escritorio);
    const Esperado e = esperado(escritorio, vendedor, dataOriginal);
    Valores final = e.valores;
    QList<QJsonObject> corpos;

    rig.clock.advanceSecs(60);
    if (envio == Envio::respondido) {
        rodarPedidos();
        corpos = puts();
    } else {
        // The server applies the update, and its answer never comes back.
        std::optional<Pedido> noEnvio;
        QList<PedidoItem> itensNoEnvio;
        pedidos.onUpdate([&, id](const LoggedRequest &) {
            noEnvio = db.getPedido(id);
            itensNoEnvio = db.getPedidoItensByPedido(id);
        });
        pedidos.faultNext("PUT", FakeErpPedidos::Fault::DropAfterCommit);
        const SyncResult perdida = rodarPedidos();
        pedidos.onUpdate({});
        corpos = puts();
        ASSERT_EQ(corpos.size(), 1) << perdida.mensagem.toStdString();
        EXPECT_FALSE(perdida.sucesso) << "a lost answer leaves the run incomplete";
        if (envio == Envio::cortadoESalvoDeNovo) {
            // The application was cut right after the server applied it: the order reads as it
            // went. The seller then saves the same item again.
            ASSERT_TRUE(noEnvio);
            db.updatePedido(*noEnvio);
            db.deletePedidoItensByPedido(id);
            for (PedidoItem i : itensNoEnvio) {
                i.id.reset();
                db.insertPedidoItem(i);
            }
            rig.clock.advanceSecs(60);
            alterarCom(id,
                       [](OrderFormController &form) { SyncPedidoAlteradoRun::mudarQuantidade(form, 9); });
            final = final.salvoDeNovoCom(9);
        }
        if (envio == Envio::escritorioDeNovo) {
            QJsonObject c = copiaInteira(servidor);
            c["observacoes"] = kNotasDeNovo;
            c["updatedAt"] = depois();
            pedidos.change(servidor, c);
            final.observacoes = kNotasDeNovo;
        }
        rig.clock.advanceSecs(60);
        rodarPedidos();
        corpos.append(puts());
    }

    // The requests: one update carrying the merge, a second only to carry the seller's later save.
    ASSERT_EQ(corpos.size(), envio == Envio::cortadoESalvoDeNovo ? 2 : 1) << "updates sent";
    EXPECT_EQ(pedidosEscritos("POST"), 0);
    EXPECT_EQ(daCopia(corpos.first()), e.valores) << "the update's body";
    EXPECT_EQ(somaDe(corpos.first()), "") << "the update's body adds up";
    if (corpos.size() == 2) {
        EXPECT_EQ(daCopia(corpos.last()), final) << "the later save's update";
        EXPECT_EQ(somaDe(corpos.last()), "") << "the later update adds up";
    }
    // The server holds every value of both sides, and the order here shows the same.
    const QJsonObject copia = copiaInteira(servidor);
    EXPECT_EQ(daCopia(copia), final) << "what the server holds";
    EXPECT_EQ(somaDe(copia), "") << "the server's copy adds up";
    EXPECT_NEAR(copia.value("valorTotal").toDouble(), final.total(), 0.001) << "the server's total";
    EXPECT_EQ(doPedido(id), final.aqui()) << "what the order holds";
    const Pedido p = *db.getPedido(id);
    EXPECT_NEAR(p.valorTotal, final.total(), 0.001) << "the order's total";
    EXPECT_FALSE(p.alteradoAposEnvio) << "the change reached the server";
    // The words: the office's values the seller's change replaced, once, and what the order lacks.
    const std::string aviso =
        e.substituidos.isEmpty()
            ? std::string()
            : "Pedido " + codigo.toStdString() + " de Mercado Central Ltda — o escritório tinha alterado " +
                  e.substituidos.join(" e ").toStdString() + "; foi enviada a sua alteração.";
    EXPECT_EQ(avisoDoEscritorio(), aviso) << "the office's replaced values, told once";
    // A value of the ERP's this computer has no row for is told as the ERP's, never as the order's
    // reason (which would list it as not sent).
    EXPECT_NE(p.tipoMotivo(), TipoMotivo::semCorrespondencia) << p.erroEnvio.value_or("").toStdString();
    for (const QString &linha : e.semNome)
        EXPECT_NE(alteracoesDoErp(id).find(linha.toStdString()), std::string::npos)
            << linha.toStdString() << " in " << alteracoesDoErp(id);

    // Settled: the next run sends nothing and changes nothing.
    rig.clock.advanceSecs(60);
    rodarPedidos();
    EXPECT_EQ(pedidosEscritos("PUT") + pedidosEscritos("POST"), 0);
    EXPECT_EQ(doPedido(id), final.aqui());
    EXPECT_EQ(avisoDoEscritorio(), aviso);
}

std::string nomeDaLinha(const testing::TestParamInfo<Linha> &info) {
    return std::string(kEscritorio[static_cast<int>(std::get<0>(info.param))]) + "_" +
           kVendedor[static_cast<int>(std::get<1>(info.param))] + "_" +
           kEnvio[static_cast<int>(std::get<2>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(
    Preservado, SyncPedidoEscritorioPreservado,
    testing::Combine(testing::Values(Escritorio::nada, Escritorio::observacoes, Escritorio::formaDesconhecida,
                                     Escritorio::itemDesconhecido, Escritorio::frete, Escritorio::desconto,
                                     Escritorio::adicionaItem, Escritorio::data, Escritorio::seguro),
                     testing::Values(Vendedor::quantidade, Vendedor::mesmoValor, Vendedor::naoDinheiro),
                     testing::Values(Envio::respondido, Envio::respostaPerdida, Envio::cortadoESalvoDeNovo,
                                     Envio::escritorioDeNovo)),
    nomeDaLinha);

} // namespace
