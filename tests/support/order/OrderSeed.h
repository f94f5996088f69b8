#pragma once

#include "database/DatabaseHelper.h"

#include <QByteArray>
#include <QVariantMap>

#include <memory>

// A small catalogue for the order tests, written into a fresh local database: a client, a price
// table with a percentage, a product sold by the unit (with a photo), a product sold in boxes
// of 12 with a packaging of 6, and a price-table row for the boxed product. Tests add what they
// need with the row helpers; later order tests extend the set.
class OrderSeed {
public:
    // Empties the local database and writes the set.
    OrderSeed();

    static DatabaseHelper &helper() { return DatabaseHelper::instance(); }
    Database &db() { return *db_; }

    // Inserts a row; data_criacao is filled in when the table has it and the values do not.
    qint64 row(const QString &table, QVariantMap values);
    qint64 produto(const QString &descricao, QVariantMap values = {});
    qint64 cliente(const QString &razaoSocial, QVariantMap values = {});
    void precoTabela(qint64 idProduto, qint64 idTabela, double preco);
    qint64 embalagem(qint64 idProduto, double unidades, std::optional<double> precoPacote,
                     const QString &etiqueta = {});
    void fotoPadrao(qint64 idProduto, const QByteArray &png);
    // A small solid PNG, for photos.
    static QByteArray pngSolido(const QColor &color, int size = 32);

    // The set an order form needs: a store (code "2", with CNPJ), a seller and a user of ERP
    // person 501, a second client, both clients linked to the store, payment forms ("Dinheiro",
    // "Boleto Bancário") and conditions ("30/60" in 2, "À Vista" in 1) for every branch, and the
    // second client authorised for the boleto, the 30/60 and the +10 % table only.
    void prepararPedidos();
    qint64 vincular(qint64 idCliente, qint64 idLoja, bool ativo = true);
    // After prepararPedidos: a finished order of cliente1 for the seller and store (branch 2),
    // two of the unit product at 25.90, 51.80 in all, dated `dataPedido`.
    qint64 pedidoFinalizado(const QString &codigo, const QDateTime &dataPedido);

    inline static const QString kCriacao = QStringLiteral("2024-03-05T14:07:09.120");

    qint64 cliente1 = 0;       // "Mercado Central Ltda", CNPJ 12345678000190
    qint64 tabela10 = 0;       // "Tabela Varejo", +10 %
    qint64 produtoUnidade = 0; // "Arroz Tipo 1 5kg", R$ 25.90 by the unit, with a photo
    qint64 produtoCaixa = 0;   // "Óleo de Soja 900ml", R$ 2.50, box of 12, packaging of 6 at R$ 30
    qint64 embalagem6 = 0;

    // Filled by prepararPedidos.
    qint64 loja = 0;
    qint64 vendedor = 0;
    qint64 usuario = 0;
    qint64 cliente2 = 0; // "Padaria Sol"
    qint64 formaDinheiro = 0;
    qint64 formaBoleto = 0;   // id_forma 2
    qint64 condicao3060 = 0;  // id_condicao 10
    qint64 condicaoVista = 0; // id_condicao 11
    static constexpr qint64 kPessoaVendedor = 501;

private:
    std::shared_ptr<Database> db_;
};
