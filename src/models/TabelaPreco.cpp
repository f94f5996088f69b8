/*
 * Ties the price table struct to its row and applies its percentage to a price. Reading and
 * writing both go through the one schema, so a column listed there is converted both ways.
 */
#include "models/TabelaPreco.h"

using namespace rowmodel;

const RowSchema<TabelaPreco> &TabelaPreco::schema() {
    static const RowSchema<TabelaPreco> schema(
        QStringLiteral("tabelas_preco"),
        {
            column("id", &TabelaPreco::id),
            column("nome", &TabelaPreco::nome),
            column("codigo", &TabelaPreco::codigo),
            column("tipo", &TabelaPreco::tipo),
            column("percentual", &TabelaPreco::percentual, IntegerAsReal{}),
            column("ordem_exibicao", &TabelaPreco::ordemExibicao, Default{0}, Lenient{}),
            column("data_criacao", &TabelaPreco::dataCriacao),
            column("ultima_sincronizacao", &TabelaPreco::ultimaSincronizacao),
            column("sincronizado", &TabelaPreco::sincronizado),
        });
    return schema;
}

double TabelaPreco::calcularPreco(double preco) const {
    // The test for none comes first because the next steps dereference percentual.
    if (!percentual || *percentual == 0.0 || preco <= 0.0)
        return preco;
    // With percentual 10, fator is 0.1: a price of 50 becomes 45 under "-" and 55 otherwise, a
    // tipo of none included.
    const double fator = *percentual / 100.0;
    // A negative percentage turns the direction round by itself.
    return tipo == QStringLiteral("-") ? preco * (1.0 - fator) : preco * (1.0 + fator);
}

TabelaPreco TabelaPreco::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap TabelaPreco::toMap() const {
    return schema().toMap(*this);
}
