#pragma once

#include "database/Database.h"
#include "models/Cidade.h"
#include "models/Cliente.h"
#include "models/EmailCliente.h"
#include "models/EnderecoCliente.h"
#include "models/TelefoneCliente.h"

#include <QDateTime>

#include <optional>

// What the client form edits, apart from its widgets: the client's own fields, its lists and its
// responsible person, as loaded from the local database and changed by the registry lookup.
struct ClienteFormDados {
    QString razaoSocial;
    QString nomeFantasia;
    QString cnpj;
    QString cpf;
    QString rg;
    QString inscricaoEstadual;
    QString tipoPessoa = QStringLiteral("J");
    // The client row's own address columns: shown nowhere, written back as they were.
    struct EnderecoProprio {
        QString endereco, numero, complemento, bairro, cidade, uf, cep;
    } enderecoProprio;
    QString observacoes;
    std::optional<QString> horarioAtendimento;
    std::optional<QString> regimeTributario;
    bool orgaoPublico = false;
    DbRows formasPagamento;
    DbRows condicoesPagamento;
    DbRows tabelasPreco;
    std::optional<Cidade> cidadeSelecionada;
    QList<EnderecoCliente> enderecos;
    QList<EmailCliente> emails;
    QList<TelefoneCliente> telefones;

    struct ResponsavelForm {
        QString nome, estadoCivil, rg, cpf, endereco, bairro, cidade, uf, cep, numero, ibge, codPais;
    } responsavel;
    std::optional<Cidade> cidadeResponsavel;

    // Lists whose stored rows could not be read at load. The save must never delete stored rows it
    // never saw; what the user added there is still written.
    bool telefonesLidos = true;
    bool emailsLidos = true;
    bool enderecosLidos = true;
    bool responsavelLido = true;
};
