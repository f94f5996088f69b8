// Taking the ERP's copy takes every value of it, at run level against the fake ERP: an order the
// ERP took in, which the office then edits in one value, reads that value as the ERP's after the
// next run, each value alone (the type, the payment form and condition, the price table, the branch,
// the client, the date, the notes, the items, every money field), the rest as it was; a record that
// lacks a key keeps the order's value.

#include "support/QtTestPrinters.h"
#include "support/sync/SyncPedidoEnviadoRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace uploadsrun;

constexpr qint64 kPessoaPadaria = 7002;

class SyncPedidoCopiaValores : public SyncPedidoEnviadoRun {
public:
    SyncPedidoCopiaValores() {
        sql("UPDATE clientes SET id_pessoa = ? WHERE id = ?", {kPessoaPadaria, seed.cliente2});
        lojaNorte = db.insertLoja({.nome = "Loja Norte",
                                   .codigo = QString("3"),
                                   .cnpj = QString("11.222.333/0002-62"),
                                   .dataCriacao = QDateTime(QDate(2024, 3, 5), QTime(14, 7))});
        sql("UPDATE lojas SET tenant_cnpj = ? WHERE id = ?", {ErpClientRig::cnpjDigits(), lojaNorte});
    }

    // The first product's line with another quantity, as the ERP keys it.
    QJsonArray itensComCinco(qint64 servidor) {
        QJsonArray itens = copiaInteira(servidor).value("itens").toArray();
        for (QJsonValueRef i : itens)
            if (i.toObject().value("idProdutoHadrel").toInteger() == 900) {
                QJsonObject item = i.toObject();
                item["quantidade"] = 5;
                item["valorTotal"] = 129.5;
                i = item;
            }
        return itens;
    }

    qint64 lojaNorte = 0;
};

// The columns a value moves, compared as the row stores them.
const QStringList kColunas{"tipo",    "id_forma",   "id_condicao", "id_tabela_preco", "cod_filial",
                           "id_loja", "id_cliente", "data_pedido", "observacoes"};

TEST_F(SyncPedidoCopiaValores, EachValueOfTheCopyIsTakenAlone) {
    const QDateTime outraData(QDate(2026, 11, 3), QTime(9, 45));
    struct Valor {
        const char *nome;
        std::function<QJsonObject(qint64 servidor)> mudanca;
        QStringList colunas; // what the value moves
        std::function<void(const Pedido &, qint64 id)> confere;
    };
    const QList<Valor> valores{
        {"type",
         [](qint64) {
             return QJsonObject{{"tipo", "BONIFICACAO"}};
         },
         {"tipo"},
         [](const Pedido &p, qint64) { EXPECT_EQ(p.tipo, TipoPedido::bonificacao); }},
        {"payment form",
         [](qint64) {
             return QJsonObject{{"idFormaPagamento", 2}, {"idFormaHadrel", 2}};
         },
         {"id_forma"},
         [this](const Pedido &p, qint64) { EXPECT_EQ(p.idForma, seed.formaBoleto); }},
        {"payment condition",
         [](qint64) {
             return QJsonObject{{"idCondicaoPagamento", 10}, {"idCondicaoHadrel", 10}};
         },
         {"id_condicao"},
         [this](const Pedido &p, qint64) { EXPECT_EQ(p.idCondicao, seed.condicao3060); }},
        {"price table",
         [this](qint64) {
             return QJsonObject{{"idTabelaPreco", seed.tabela10}};
         },
         {"id_tabela_preco"},
         [this](const Pedido &p, qint64) { EXPECT_EQ(p.idTabelaPreco, seed.tabela10); }},
        {"branch",
         [](qint64) {
             return QJsonObject{{"codFilial", 3}};
         },
         {"cod_filial", "id_loja"},
         [this](const Pedido &p, qint64) {
             EXPECT_EQ(p.codFilial, 3);
             EXPECT_EQ(p.idLoja, lojaNorte);
         }},
        {"client",
         [](qint64) {
             return QJsonObject{{"idCliente", kPessoaPadaria}};
         },
         {"id_cliente"},
         [this](const Pedido &p, qint64) {
             EXPECT_EQ(p.idCliente, seed.cliente2);
             EXPECT_EQ(p.idPessoaCliente, kPessoaPadaria);
         }},
        {"date",
         [outraData](qint64) {
             return QJsonObject{{"dataPedido", outraData.toString(Qt::ISODate)}};
         },
         {"data_pedido"},
         [outraData](const Pedido &p, qint64) { EXPECT_EQ(p.dataPedido, outraData); }},
        {"notes",
         [](qint64) {
             return QJsonObject{{"observacoes", "Escritório: entregar na doca 2"}};
         },
         {"observacoes"},
         [](const Pedido &p, qint64) { EXPECT_EQ(p.observacoes, "Escritório: entregar na doca 2"); }},
        {"items",
         [this](qint64 servidor) {
             return QJsonObject{
                 {"itens", itensComCinco(servidor)}, {"subtotal", 132.25}, {"valorTotal", 132.25}};
         },
         {},
         [this](const Pedido &p, qint64 id) {
             EXPECT_EQ(quantidadeDoPrimeiro(id), 5);
             EXPECT_EQ(db.getPedidoItensByPedido(id).size(), 2);
             EXPECT_DOUBLE_EQ(p.valorTotal, 132.25);
         }},
    };
    int n = 0;
    for (const Valor &v : valores) {
        SCOPED_TRACE(v.nome);
        const QString codigo = QStringLiteral("VAL%1").arg(++n);
        const qint64 id = pedidoTomado(codigo);
        const qint64 servidor = this->servidor(codigo);
        const QVariantMap antes = db.getPedido(id)->toMap();
        QJsonObject mudanca = v.mudanca(servidor);
        mudanca["updatedAt"] = depois();
        pedidos.change(servidor, mudanca);
        rodarPedidos();
        EXPECT_EQ(escritasDoPedido(), 0) << "nothing of the seller's to send";
        const Pedido depois = *db.getPedido(id);
        v.confere(depois, id);
        // Every other value stays.
        for (const QString &coluna : kColunas) {
            if (!v.colunas.contains(coluna)) {
                EXPECT_EQ(depois.toMap().value(coluna), antes.value(coluna)) << coluna.toStdString();
            }
        }
        EXPECT_FALSE(depois.alteradoAposEnvio);
        EXPECT_EQ(depois.status, "sincronizado");
    }
}

// The nine money fields, each a value of its own, are the ERP's after the run.
TEST_F(SyncPedidoCopiaValores, EveryMoneyFieldIsTheErps) {
    const qint64 id = pedidoTomado(QStringLiteral("DIN1"));
    pedidos.change(servidor(QStringLiteral("DIN1")), {{"subtotal", 60.01},
                                                      {"desconto", 1.02},
                                                      {"descontoPercentual", 1.7},
                                                      {"acrescimo", 2.03},
                                                      {"acrescimoPercentual", 3.4},
                                                      {"frete", 4.05},
                                                      {"seguro", 5.06},
                                                      {"outrasDespesas", 6.07},
                                                      {"valorTotal", 76.2},
                                                      {"updatedAt", depois()}});
    rodarPedidos();
    const Pedido p = *db.getPedido(id);
    EXPECT_DOUBLE_EQ(p.subtotal, 60.01);
    EXPECT_DOUBLE_EQ(p.desconto, 1.02);
    EXPECT_DOUBLE_EQ(p.descontoPercentual, 1.7);
    EXPECT_DOUBLE_EQ(p.acrescimo, 2.03);
    EXPECT_DOUBLE_EQ(p.acrescimoPercentual, 3.4);
    EXPECT_DOUBLE_EQ(p.frete, 4.05);
    EXPECT_DOUBLE_EQ(p.seguro, 5.06);
    EXPECT_DOUBLE_EQ(p.outrasDespesas, 6.07);
    EXPECT_DOUBLE_EQ(p.valorTotal, 76.2);
    EXPECT_EQ(escritasDoPedido(), 0);
}

// A record that lacks a key says nothing of that value: the order keeps its own (the freight, the
// insurance, the other expenses, the date, the notes), while the keys it has are taken.
TEST_F(SyncPedidoCopiaValores, AKeyTheRecordLacksKeepsTheOrdersValue) {
    const qint64 id = pedidoTomado(QStringLiteral("FAL1"));
    const qint64 servidor = this->servidor(QStringLiteral("FAL1"));
    sql("UPDATE pedidos SET frete = 3.5, seguro = 1.25, outras_despesas = 0.75, valor_total = 60.05 WHERE id "
        "= ?",
        {id});
    const Pedido antes = *db.getPedido(id);
    QJsonObject semChaves = copiaInteira(servidor);
    for (const char *chave : {"frete", "seguro", "outrasDespesas", "dataPedido", "observacoes"})
        semChaves.remove(chave);
    semChaves["valorTotal"] = 60.05;
    semChaves["tipo"] = "BONIFICACAO";
    semChaves["updatedAt"] = depois();
    pedidos.replace(servidor, semChaves);
    rodarPedidos();
    const Pedido p = *db.getPedido(id);
    EXPECT_EQ(p.tipo, TipoPedido::bonificacao) << "a key the record has is taken";
    EXPECT_DOUBLE_EQ(p.frete, 3.5);
    EXPECT_DOUBLE_EQ(p.seguro, 1.25);
    EXPECT_DOUBLE_EQ(p.outrasDespesas, 0.75);
    EXPECT_EQ(p.dataPedido, antes.dataPedido);
    EXPECT_EQ(p.observacoes, antes.observacoes);
    EXPECT_DOUBLE_EQ(p.valorTotal, 60.05);
}

} // namespace
