/*
 * Converts payment conditions between condicoes_pagamento rows and structs, using one schema for
 * both directions.
 */
#include "models/CondicaoPagamento.h"

using namespace rowmodel;

const RowSchema<CondicaoPagamento> &CondicaoPagamento::schema() {
    // The defaults for parcelas (1) and ordem_exibicao (0) repeat the member initialisers in the
    // struct, so a row with NULL there reads like a freshly built condition. Change both places
    // together. sincronizado has no Default here, so it does not share that treatment of NULL.
    static const RowSchema<CondicaoPagamento> schema(
        QStringLiteral("condicoes_pagamento"),
        {
            column("id", &CondicaoPagamento::id),
            column("id_condicao", &CondicaoPagamento::idCondicao),
            column("codigo", &CondicaoPagamento::codigo),
            column("cod_filial", &CondicaoPagamento::codFilial),
            column("tenant_cnpj", &CondicaoPagamento::tenantCnpj),
            column("descricao", &CondicaoPagamento::descricao),
            column("parcelas", &CondicaoPagamento::parcelas, Default{1}),
            column("ordem_exibicao", &CondicaoPagamento::ordemExibicao, Default{0}),
            column("data_criacao", &CondicaoPagamento::dataCriacao),
            column("ultima_sincronizacao", &CondicaoPagamento::ultimaSincronizacao),
            column("sincronizado", &CondicaoPagamento::sincronizado),
        });
    return schema;
}

CondicaoPagamento CondicaoPagamento::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap CondicaoPagamento::toMap() const {
    return schema().toMap(*this);
}
