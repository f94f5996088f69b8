/*
 * Maps a payment form to and from its formas_pagamento row. fromMap and toMap both go through the
 * one column list that schema() builds on first use, so a renamed column is changed in a single
 * place.
 */
#include "models/FormaPagamento.h"

using namespace rowmodel;

const RowSchema<FormaPagamento> &FormaPagamento::schema() {
    // Only ordem_exibicao has a Default: a NULL there reads 0, the value an unsaved form starts
    // with.
    static const RowSchema<FormaPagamento> schema(
        QStringLiteral("formas_pagamento"),
        {
            column("id", &FormaPagamento::id),
            column("id_forma", &FormaPagamento::idForma),
            column("codigo", &FormaPagamento::codigo),
            column("cod_filial", &FormaPagamento::codFilial),
            column("tenant_cnpj", &FormaPagamento::tenantCnpj),
            column("descricao", &FormaPagamento::descricao),
            column("ordem_exibicao", &FormaPagamento::ordemExibicao, Default{0}),
            column("data_criacao", &FormaPagamento::dataCriacao),
            column("ultima_sincronizacao", &FormaPagamento::ultimaSincronizacao),
            column("sincronizado", &FormaPagamento::sincronizado),
        });
    return schema;
}

FormaPagamento FormaPagamento::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap FormaPagamento::toMap() const {
    return schema().toMap(*this);
}
