/*
 * Merges a company-registry answer into the data of the client form without touching the database.
 * aplicar fills the scalar fields and the contact lists, each under its own rule for what may be
 * overwritten, then hands the address to atualizarEndereco. That method either creates the first
 * address or updates the existing one in place. New rows carry no id, and they are marked
 * unsynchronised and default.
 */
#include "modules/client/services/ClienteCnpjPreenchimento.h"

namespace ClienteCnpjPreenchimento {

namespace {

// None stays none, while a text without digits gives an empty value. "01310-100" becomes
// "01310100".
std::optional<QString> digitos(const std::optional<QString> &texto) {
    if (!texto)
        return std::nullopt;
    QString result;
    for (const QChar c : *texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            result.append(c);
    return result;
}

} // namespace

std::optional<QString> regime(const std::optional<QString> &texto) {
    if (!texto)
        return std::nullopt;
    const QString limpo = texto->trimmed();
    if (limpo.isEmpty())
        return std::nullopt;
    // The two exact texts pass unchanged. Otherwise "Optante pelo SIMPLES" gives "Simples
    // Nacional" and "Lucro Presumido" gives "Regime Normal".
    if (limpo == QLatin1String("Simples Nacional") || limpo == QLatin1String("Regime Normal"))
        return limpo;
    return limpo.contains(QLatin1String("simples"), Qt::CaseInsensitive) ? QStringLiteral("Simples Nacional")
                                                                         : QStringLiteral("Regime Normal");
}

void aplicar(ClienteFormDados &dados, const CnpjData &data, qint64 idCliente,
             const std::optional<TipoEndereco> &tipoPadrao, const QDateTime &agora) {
    if (data.razaoSocial && dados.razaoSocial.isEmpty())
        dados.razaoSocial = *data.razaoSocial;
    if (data.nomeFantasia && dados.nomeFantasia.isEmpty())
        dados.nomeFantasia = *data.nomeFantasia;
    if (data.inscricaoEstadual && !data.inscricaoEstadual->isEmpty())
        dados.inscricaoEstadual = *data.inscricaoEstadual;
    // An existing phone, even one not marked as default, keeps the registry's out; the added one
    // is alone in the list and can therefore be the default.
    if (data.telefone && dados.telefones.isEmpty()) {
        TelefoneCliente telefone;
        telefone.idCliente = idCliente;
        telefone.telefone = *data.telefone;
        telefone.padrao = true;
        telefone.dataCriacao = agora;
        telefone.sincronizado = false;
        dados.telefones.append(telefone);
    }
    if (data.email && !data.email->isEmpty() && dados.emails.isEmpty()) {
        EmailCliente email;
        email.idCliente = idCliente;
        email.email = *data.email;
        email.padrao = true;
        email.dataCriacao = agora;
        email.sincronizado = false;
        dados.emails.append(email);
    }
    // regime gives none for a missing or blank text, and the form's current regime then stays.
    if (const std::optional<QString> r = regime(data.regimeTributario))
        dados.regimeTributario = r;
    atualizarEndereco(dados.enderecos, data, idCliente, tipoPadrao);
}

void atualizarEndereco(QList<EnderecoCliente> &enderecos, const CnpjData &data, qint64 idCliente,
                       const std::optional<TipoEndereco> &tipoPadrao) {
    const std::optional<QString> cep = digitos(data.cep);
    if (enderecos.isEmpty()) {
        EnderecoCliente novo;
        novo.idCliente = idCliente;
        // Without a "PADRÃO" type from the branch, type 1 and the fixed description are used, so
        // the new address has a type in both cases.
        novo.idTipoEnd = tipoPadrao ? tipoPadrao->idTipoEnd : 1;
        novo.descTipoEndereco = tipoPadrao ? tipoPadrao->descEndereco : QStringLiteral("PADRÃO");
        novo.endereco = data.logradouro;
        novo.numero = data.numero.value_or(QStringLiteral("S/N"));
        novo.complemento = data.complemento;
        novo.bairro = data.bairro;
        novo.cidade = data.cidade;
        novo.uf = data.uf;
        novo.cep = cep;
        novo.padrao = true;
        novo.sincronizado = false;
        enderecos.append(novo);
        return;
    }
    // The first address is taken whether or not it is the default. Its id, type and default mark
    // stay, so a later save still recognises the stored row.
    EnderecoCliente &primeiro = enderecos.first();
    // A value the registry does not give leaves the form's own value in place.
    const auto tomar = [](std::optional<QString> &campo, const std::optional<QString> &valor) {
        if (valor)
            campo = valor;
    };
    tomar(primeiro.endereco, data.logradouro);
    tomar(primeiro.numero, data.numero);
    tomar(primeiro.complemento, data.complemento);
    tomar(primeiro.bairro, data.bairro);
    tomar(primeiro.cidade, data.cidade);
    tomar(primeiro.uf, data.uf);
    tomar(primeiro.cep, cep);
    // This runs after the merge, so "S/N" is used only when neither the form nor the registry has
    // a number.
    if (!primeiro.numero)
        primeiro.numero = QStringLiteral("S/N");
}

} // namespace ClienteCnpjPreenchimento
