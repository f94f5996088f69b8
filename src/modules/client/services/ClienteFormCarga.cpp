/*
 * Builds the form data of a client from its row and from the local database. carregar first copies
 * the row's columns, which needs no database, and then, for a client with an id, reads payment
 * terms, e-mails, phones, addresses and the responsible person. Most reads have their own error
 * handling, so one failure costs only its own part; a failure around the addresses ends the load.
 * The *Lidos flags record which lists were not read, and the save relies on them to decide what it
 * may delete. City names are replaced by the matching city of the database where one is found.
 */
#include "modules/client/services/ClienteFormCarga.h"

#include "database/DatabaseHelper.h"

#include <QDebug>

namespace ClienteFormCarga {

namespace {

QString texto(const std::optional<QString> &valor) {
    return valor.value_or(QString());
}

void logar(const char *oque, const std::exception &e) {
    qWarning().noquote() << QStringLiteral("Erro ao carregar %1 do cliente: %2")
                                .arg(QString::fromUtf8(oque), QString::fromUtf8(e.what()));
}

// The first city whose name equals `nome` ignoring case, else the first the filtered search
// gives.
std::optional<Cidade> cidadePorNome(DatabaseHelper &database, const QString &nome) {
    // The filtered search can also return cities that merely contain the name, so an exact match
    // is looked for before the first result is accepted. None is returned only when the search
    // finds nothing.
    const QList<Cidade> cidades = database.getAllCidades(nome);
    for (const Cidade &cidade : cidades)
        if (cidade.descCidade.compare(nome, Qt::CaseInsensitive) == 0)
            return cidade;
    if (!cidades.isEmpty())
        return cidades.first();
    return std::nullopt;
}

// Missing columns become empty texts here; montarCliente turns blank texts back into none when
// saving. Opening hours and regime stay optional.
void preencherCampos(ClienteFormDados &dados, const Cliente &cliente) {
    dados.razaoSocial = cliente.razaoSocial;
    dados.nomeFantasia = texto(cliente.nomeFantasia);
    dados.cnpj = texto(cliente.cnpj);
    dados.cpf = texto(cliente.cpf);
    dados.rg = texto(cliente.rg);
    dados.inscricaoEstadual = texto(cliente.inscricaoEstadual);
    dados.enderecoProprio = {texto(cliente.endereco), texto(cliente.numero), texto(cliente.complemento),
                             texto(cliente.bairro),   texto(cliente.cidade), texto(cliente.uf),
                             texto(cliente.cep)};
    dados.observacoes = texto(cliente.observacoes);
    dados.horarioAtendimento = cliente.horarioAtendimento;
    dados.regimeTributario = regimeInicial(cliente.regimeTributario);
    dados.orgaoPublico = cliente.orgaoPublico;
    dados.tipoPessoa = tipoPessoaInicial(cliente);
}

// The three reads share one try: if the second fails, the first list stays filled and the third is
// not read. No flag records this.
void carregarPagamentos(DatabaseHelper &database, ClienteFormDados &dados, qint64 id) {
    try {
        dados.formasPagamento = database.getClienteFormasPagamento(id);
        dados.condicoesPagamento = database.getClienteCondicoesPagamento(id);
        dados.tabelasPreco = database.getClienteTabelasPreco(id);
    } catch (const std::exception &e) {
        logar("pagamentos", e);
    }
}

// Needs a client with an id. The address has no id of its own, so the save treats it as new unless
// it equals a stored one.
EnderecoCliente enderecoDasColunas(const Cliente &cliente, const TipoEndereco &tipo) {
    EnderecoCliente endereco;
    endereco.idCliente = *cliente.id;
    endereco.idTipoEnd = tipo.idTipoEnd;
    endereco.descTipoEndereco = tipo.descEndereco;
    endereco.endereco = cliente.endereco;
    endereco.numero = cliente.numero;
    endereco.complemento = cliente.complemento;
    endereco.bairro = cliente.bairro;
    endereco.cidade = cliente.cidade;
    endereco.uf = cliente.uf;
    endereco.cep = cliente.cep;
    endereco.padrao = true;
    endereco.sincronizado = false;
    return endereco;
}

void carregarResponsavel(DatabaseHelper &database, ClienteFormDados &dados, qint64 id) {
    const std::optional<Responsavel> responsavel = database.getResponsavelByCliente(id);
    if (!responsavel)
        return;
    dados.responsavel = {
        texto(responsavel->nome),   texto(responsavel->estadoCivil), texto(responsavel->rg),
        texto(responsavel->cpf),    texto(responsavel->endereco),    texto(responsavel->bairro),
        texto(responsavel->cidade), texto(responsavel->uf),          texto(responsavel->cep),
        texto(responsavel->numero), texto(responsavel->ibge),        texto(responsavel->codPais)};
    // Without a city name there is nothing to look up, and the stored IBGE and country codes stay
    // as they are.
    if (dados.responsavel.cidade.isEmpty())
        return;
    try {
        // City, IBGE code and country code are replaced together so that they describe the same
        // city; a city without a country clears codPais. If the search finds nothing or fails, the
        // stored texts stay.
        if (const std::optional<Cidade> cidade = cidadePorNome(database, dados.responsavel.cidade)) {
            dados.cidadeResponsavel = cidade;
            dados.responsavel.cidade = cidade->descCidade;
            dados.responsavel.ibge = texto(cidade->ibge);
            dados.responsavel.codPais = cidade->idPais ? QString::number(*cidade->idPais) : QString();
        }
    } catch (const std::exception &e) {
        logar("cidade do responsável", e);
    }
}

} // namespace

qint64 codFilialDaLoja(const std::optional<Loja> &loja) {
    // A missing store and a code that is not a whole number both give 1.
    return loja ? Loja::codigoNumerico(loja->codigo).value_or(1) : 1;
}

QString tipoPessoaInicial(const Cliente &cliente) {
    // A blank stored type is no type: it would open as a company with neither choice marked.
    if (cliente.tipoPessoa && !cliente.tipoPessoa->trimmed().isEmpty())
        return *cliente.tipoPessoa;
    // Only a filled CPF with a blank CNPJ gives "F". With both filled, or both blank, the result
    // is "J".
    const bool semCnpj = texto(cliente.cnpj).trimmed().isEmpty();
    const bool comCpf = !texto(cliente.cpf).trimmed().isEmpty();
    return semCnpj && comCpf ? QStringLiteral("F") : QStringLiteral("J");
}

std::optional<QString> regimeInicial(const std::optional<QString> &regime) {
    // The comparison is exact, so "simples nacional" in lower case opens as none. A missing regime
    // equals neither text and also gives none.
    if (regime == QStringLiteral("Simples Nacional") || regime == QStringLiteral("Regime Normal"))
        return regime;
    return std::nullopt;
}

ClienteFormDados carregar(DatabaseHelper &database, const Cliente &cliente, qint64 codFilial) {
    ClienteFormDados dados;
    preencherCampos(dados, cliente);
    if (cliente.id) {
        const qint64 id = *cliente.id;
        carregarPagamentos(database, dados, id);
        // E-mails and phones are read in separate try blocks, so a failure in one does not keep
        // the other from loading.
        try {
            dados.emails = database.getEmailsCliente(id);
        } catch (const std::exception &e) {
            dados.emailsLidos = false;
            logar("e-mails", e);
        }
        try {
            dados.telefones = database.getTelefonesCliente(id);
        } catch (const std::exception &e) {
            dados.telefonesLidos = false;
            logar("telefones", e);
        }
        // From here a failed read ends the load: what was read so far stays.
        try {
            dados.enderecos = database.getEnderecosCliente(id);
            if (dados.enderecos.isEmpty() && cliente.idPessoa) {
                // Addresses the ERP synchronisation may have stored meanwhile; a local re-read only.
                try {
                    dados.enderecos = database.getEnderecosCliente(id);
                    dados.emails = database.getEmailsCliente(id);
                    // This second read may succeed after the first one failed, so the flag is set
                    // back to match the list now held.
                    dados.emailsLidos = true;
                } catch (const std::exception &e) {
                    logar("endereços sincronizados", e);
                }
            }
            // When the branch has no default address type, the list simply stays empty.
            if (dados.enderecos.isEmpty())
                if (const std::optional<TipoEndereco> tipo = database.getTipoEnderecoPadrao(codFilial))
                    dados.enderecos.append(enderecoDasColunas(cliente, *tipo));
        } catch (const std::exception &e) {
            // The responsible person is read further down and is skipped by this return, so its
            // flag is cleared too. Otherwise the save could take the empty fields for a removal
            // and delete the stored row.
            dados.enderecosLidos = false;
            dados.responsavelLido = false;
            logar("endereços", e);
            return dados;
        }
    }
    // The client's own city is resolved for clients without an id too, since the name comes from
    // the row. If the lookup fails, the text stays and cidadeSelecionada remains none.
    if (!dados.enderecoProprio.cidade.isEmpty()) {
        try {
            if (const std::optional<Cidade> cidade = cidadePorNome(database, dados.enderecoProprio.cidade)) {
                dados.cidadeSelecionada = cidade;
                dados.enderecoProprio.cidade = cidade->descCidade;
            }
        } catch (const std::exception &e) {
            logar("cidade", e);
        }
    }
    if (cliente.id) {
        try {
            // The city lookup inside has its own catch, so the flag below is cleared only when the
            // responsible person could not be read, not when the city could not be found.
            carregarResponsavel(database, dados, *cliente.id);
        } catch (const std::exception &e) {
            dados.responsavelLido = false;
            logar("responsável", e);
        }
    }
    return dados;
}

} // namespace ClienteFormCarga
