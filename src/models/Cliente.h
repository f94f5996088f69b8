#pragma once

#include "models/RowSchema.h"
#include "models/TipoMotivo.h"

// A client (clientes): a company or a person the sellers sell to. cnpj and cpf hold the text as
// typed, with or without punctuation; the lookups compare digits.
struct Cliente {
    std::optional<qint64> id{};
    std::optional<qint64> idPessoa{};  // person id in the ERP (unique when present)
    std::optional<qint64> idRemoto{};  // record id in the ERP API
    std::optional<qint64> codPessoa{}; // person code in the ERP
    std::optional<qint64> codFilial{}; // ERP branch the client belongs to
    QString razaoSocial{};             // legal name, or a person's full name
    std::optional<QString> nomeFantasia{};
    std::optional<QString> cnpj{};
    std::optional<QString> cpf{};
    std::optional<QString> rg{};
    std::optional<QString> inscricaoEstadual{};
    std::optional<QString> tipoPessoa{}; // as the ERP codes it; "J" marks a company
    std::optional<QString> telefone{};   // main phone
    std::optional<QString> email{};      // main e-mail
    std::optional<QString> endereco{};   // main address: street...
    std::optional<QString> numero{};
    std::optional<QString> complemento{};
    std::optional<QString> bairro{};
    std::optional<QString> cidade{};
    std::optional<QString> uf{};
    std::optional<QString> cep{};
    std::optional<QString> ibge{}; // municipality code
    std::optional<QString> observacoes{};
    std::optional<QString> horarioAtendimento{};
    std::optional<QString> regimeTributario{};
    bool orgaoPublico = false;
    QDateTime dataCriacao{};
    std::optional<QDateTime> ultimaSincronizacao{};
    bool sincronizado = false;           // the row matches the ERP
    bool novoCliente = false;            // created here, not yet known to the ERP
    bool temPendenciaFinanceira = false; // the ERP reports pending financial issues
    bool bloqueado = false;              // blocked in the ERP: may not buy
    std::optional<qint64> idSituacao{};  // ERP status
    std::optional<QString> descricaoSituacao{};
    std::optional<QString> erroEnvio{};   // text of the last failed upload
    std::optional<TipoMotivo> erroTipo{}; // what erroEnvio is; none without it
    // The server's list no longer carries this client (it stays only on this device).
    bool avisoClienteServidor = false;

    static const RowSchema<Cliente> &schema();
    static Cliente fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
};
