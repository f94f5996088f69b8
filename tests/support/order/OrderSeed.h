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

    inline static const QString kCriacao = QStringLiteral("2024-03-05T14:07:09.120");

    qint64 cliente1 = 0;       // "Mercado Central Ltda", CNPJ 12345678000190
    qint64 tabela10 = 0;       // "Tabela Varejo", +10 %
    qint64 produtoUnidade = 0; // "Arroz Tipo 1 5kg", R$ 25.90 by the unit, with a photo
    qint64 produtoCaixa = 0;   // "Óleo de Soja 900ml", R$ 2.50, box of 12, packaging of 6 at R$ 30
    qint64 embalagem6 = 0;

private:
    std::shared_ptr<Database> db_;
};
