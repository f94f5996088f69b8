/*
 * Copies a client address with chosen members replaced, and converts addresses to and from rows of
 * enderecos_cliente. The column list in schema() serves both fromMap and toMap, so a stored member
 * is read and written through its one entry there. copyWith works on the struct alone and has its
 * own list: a new member needs a place in Changes and a line in copyWith before a copy can replace
 * it.
 */
#include "models/EnderecoCliente.h"

#include "models/CopyWith.h"

using namespace rowmodel;

EnderecoCliente EnderecoCliente::copyWith(const Changes &c) const {
    // Starting from a full copy keeps whatever Changes has no member for: dataCriacao, erroEnvio
    // and erroTipo. A Changes with only numero set to "12" gives the same address, id included,
    // with another number. A caller that wants the upload error gone resets it on the result.
    EnderecoCliente copy = *this;
    replaceIfGiven(copy.id, c.id);
    replaceIfGiven(copy.idCliente, c.idCliente);
    replaceIfGiven(copy.idPesEnd, c.idPesEnd);
    replaceIfGiven(copy.codPesEnd, c.codPesEnd);
    replaceIfGiven(copy.idTipoEnd, c.idTipoEnd);
    replaceIfGiven(copy.descTipoEndereco, c.descTipoEndereco);
    replaceIfGiven(copy.endereco, c.endereco);
    replaceIfGiven(copy.numero, c.numero);
    replaceIfGiven(copy.complemento, c.complemento);
    replaceIfGiven(copy.bairro, c.bairro);
    replaceIfGiven(copy.cidade, c.cidade);
    replaceIfGiven(copy.uf, c.uf);
    replaceIfGiven(copy.cep, c.cep);
    replaceIfGiven(copy.ibge, c.ibge);
    replaceIfGiven(copy.codPais, c.codPais);
    replaceIfGiven(copy.pontoReferencia, c.pontoReferencia);
    replaceIfGiven(copy.padrao, c.padrao);
    // Replacing the picked city leaves cidade, uf and ibge as they were; a caller that wants them
    // to follow gives them in the same Changes.
    replaceIfGiven(copy.cidadeSelecionada, c.cidadeSelecionada);
    replaceIfGiven(copy.sincronizado, c.sincronizado);
    replaceIfGiven(copy.ultimaSincronizacao, c.ultimaSincronizacao);
    return copy;
}

const RowSchema<EnderecoCliente> &EnderecoCliente::schema() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls reuse the list.
    static const RowSchema<EnderecoCliente> schema(
        QStringLiteral("enderecos_cliente"),
        {
            column("id", &EnderecoCliente::id),
            column("id_cliente", &EnderecoCliente::idCliente),
            column("id_pes_end", &EnderecoCliente::idPesEnd),
            column("cod_pes_end", &EnderecoCliente::codPesEnd),
            column("id_tipo_end", &EnderecoCliente::idTipoEnd),
            column("desc_tipo_endereco", &EnderecoCliente::descTipoEndereco),
            column("endereco", &EnderecoCliente::endereco),
            column("numero", &EnderecoCliente::numero),
            column("complemento", &EnderecoCliente::complemento),
            column("bairro", &EnderecoCliente::bairro),
            column("cidade", &EnderecoCliente::cidade),
            column("uf", &EnderecoCliente::uf),
            column("cep", &EnderecoCliente::cep),
            column("ibge", &EnderecoCliente::ibge),
            column("cod_pais", &EnderecoCliente::codPais),
            column("ponto_referencia", &EnderecoCliente::pontoReferencia),
            column("padrao", &EnderecoCliente::padrao, Default{false}),
            column("data_criacao", &EnderecoCliente::dataCriacao),
            column("ultima_sincronizacao", &EnderecoCliente::ultimaSincronizacao),
            column("sincronizado", &EnderecoCliente::sincronizado, Default{false}),
            column("erro_envio", &EnderecoCliente::erroEnvio),
            column("erro_tipo", &EnderecoCliente::erroTipo, Lenient{}),
        });
    return schema;
}

EnderecoCliente EnderecoCliente::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap EnderecoCliente::toMap() const {
    return schema().toMap(*this);
}
