#pragma once

#include "models/Cidade.h"
#include "models/RowSchema.h"
#include "models/TipoMotivo.h"

// An address of a client (enderecos_cliente). The same address can come from the form and from
// the ERP, so the data access writes addresses as upserts (DatabaseClientes).
struct EnderecoCliente {
    std::optional<qint64> id{};
    qint64 idCliente = 0;
    std::optional<qint64> idPesEnd{};  // ERP address id
    std::optional<qint64> codPesEnd{}; // ERP address code
    std::optional<qint64> idTipoEnd{}; // ERP id of the address type (not its local row id)
    std::optional<QString> descTipoEndereco{};
    std::optional<QString> endereco{}; // street
    std::optional<QString> numero{};
    std::optional<QString> complemento{};
    std::optional<QString> bairro{};
    std::optional<QString> cidade{};
    std::optional<QString> uf{};
    std::optional<QString> cep{};
    std::optional<QString> ibge{};
    std::optional<QString> codPais{};
    std::optional<QString> pontoReferencia{};
    bool padrao = false; // the client's default address
    std::optional<QDateTime> dataCriacao{};
    std::optional<QDateTime> ultimaSincronizacao{};
    bool sincronizado = false;
    // Why the ERP refused the row's last upload; none once it is sent or saved again.
    std::optional<QString> erroEnvio{};
    std::optional<TipoMotivo> erroTipo{}; // what erroEnvio is; none without it
    // The city picked in the form; never stored (none after fromMap, left out of toMap).
    std::optional<Cidade> cidadeSelecionada{};

    // What copyWith may replace. A member left as none keeps the current value, so a copy can
    // never clear a member; dataCriacao is always kept.
    struct Changes {
        std::optional<qint64> id{};
        std::optional<qint64> idCliente{};
        std::optional<qint64> idPesEnd{};
        std::optional<qint64> codPesEnd{};
        std::optional<qint64> idTipoEnd{};
        std::optional<QString> descTipoEndereco{};
        std::optional<QString> endereco{};
        std::optional<QString> numero{};
        std::optional<QString> complemento{};
        std::optional<QString> bairro{};
        std::optional<QString> cidade{};
        std::optional<QString> uf{};
        std::optional<QString> cep{};
        std::optional<QString> ibge{};
        std::optional<QString> codPais{};
        std::optional<QString> pontoReferencia{};
        std::optional<bool> padrao{};
        std::optional<Cidade> cidadeSelecionada{};
        std::optional<bool> sincronizado{};
        std::optional<QDateTime> ultimaSincronizacao{};
    };
    EnderecoCliente copyWith(const Changes &changes) const;

    static const RowSchema<EnderecoCliente> &schema();
    static EnderecoCliente fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
