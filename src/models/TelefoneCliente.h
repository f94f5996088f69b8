#pragma once

#include "models/RowSchema.h"
#include "models/TipoMotivo.h"

// A phone of a client (telefones_cliente). Written plainly: the table's unique indexes refuse a
// second row with the same ERP id or the same digits.
struct TelefoneCliente {
    std::optional<qint64> id{};
    qint64 idCliente = 0;
    std::optional<qint64> idTelefone{};     // ERP phone id
    std::optional<qint64> codTelefone{};    // ERP phone code
    std::optional<qint64> idTipoTelefone{}; // ERP id of the phone type
    std::optional<QString> descTipoTelefone{};
    QString telefone{};
    bool padrao = false; // the client's default phone
    std::optional<QString> observacao{};
    std::optional<QDateTime> dataCriacao{};
    std::optional<QDateTime> ultimaSincronizacao{};
    bool sincronizado = false;
    // Why the ERP refused the row's last upload; none once it is sent or saved again.
    std::optional<QString> erroEnvio{};
    std::optional<TipoMotivo> erroTipo{}; // what erroEnvio is; none without it

    // What copyWith may replace (a member left as none keeps its value). The ERP ids and
    // dataCriacao are always kept: a phone's ERP identity cannot change through the form.
    struct Changes {
        std::optional<qint64> id{};
        std::optional<qint64> idCliente{};
        std::optional<qint64> idTipoTelefone{};
        std::optional<QString> descTipoTelefone{};
        std::optional<QString> telefone{};
        std::optional<bool> padrao{};
        std::optional<QString> observacao{};
        std::optional<bool> sincronizado{};
        std::optional<QDateTime> ultimaSincronizacao{};
    };
    TelefoneCliente copyWith(const Changes &changes) const;

    static const RowSchema<TelefoneCliente> &schema();
    static TelefoneCliente fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
