/*
 * Converts the instalments of a payment condition between condicoes_pagamento_detalhe rows and
 * structs, using one schema for both directions.
 */
#include "models/CondicaoPagamentoDetalhe.h"

using namespace rowmodel;

const RowSchema<CondicaoPagamentoDetalhe> &CondicaoPagamentoDetalhe::schema() {
    // id_condicao holds another number than the column of that name in condicoes_pagamento: a
    // condition with id 7 and id_condicao 300 has instalments with id_condicao 7. juros and
    // desconto, the only double members, are also the only columns with IntegerAsReal, and NULL
    // there reads as 0.0.
    static const RowSchema<CondicaoPagamentoDetalhe> schema(
        QStringLiteral("condicoes_pagamento_detalhe"),
        {
            column("id", &CondicaoPagamentoDetalhe::id),
            column("id_condicao", &CondicaoPagamentoDetalhe::idCondicao),
            column("cod_filial", &CondicaoPagamentoDetalhe::codFilial),
            column("parcela", &CondicaoPagamentoDetalhe::parcela),
            column("dias", &CondicaoPagamentoDetalhe::dias),
            column("juros", &CondicaoPagamentoDetalhe::juros, Default{0.0}, IntegerAsReal{}),
            column("desconto", &CondicaoPagamentoDetalhe::desconto, Default{0.0}, IntegerAsReal{}),
            column("data_criacao", &CondicaoPagamentoDetalhe::dataCriacao),
            column("ultima_sincronizacao", &CondicaoPagamentoDetalhe::ultimaSincronizacao),
            column("sincronizado", &CondicaoPagamentoDetalhe::sincronizado),
        });
    return schema;
}

CondicaoPagamentoDetalhe CondicaoPagamentoDetalhe::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap CondicaoPagamentoDetalhe::toMap() const {
    return schema().toMap(*this);
}
