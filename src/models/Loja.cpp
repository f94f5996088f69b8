#include "models/Loja.h"

using namespace rowmodel;

const RowSchema<Loja> &Loja::schema() {
    static const RowSchema<Loja> schema(QStringLiteral("lojas"),
                                        {
                                            column("id", &Loja::id),
                                            column("nome", &Loja::nome),
                                            column("codigo", &Loja::codigo),
                                            column("cnpj", &Loja::cnpj),
                                            column("tenant_cnpj", &Loja::tenantCnpj),
                                            column("data_criacao", &Loja::dataCriacao),
                                            column("ultima_sincronizacao", &Loja::ultimaSincronizacao),
                                        });
    return schema;
}

Loja Loja::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap Loja::toMap() const {
    return schema().toMap(*this);
}
