/*
 * Converts clients between clientes rows and structs. One table of column and member pairs drives
 * both directions: fromMap builds a struct from a row, and toMap turns a struct back into a row
 * map. The table is built on first use and only read afterwards, so conversions share no changing
 * state.
 */
#include "models/Cliente.h"

using namespace rowmodel;

// Flags read false when NULL: rows written before a flag column existed carry no value.
const RowSchema<Cliente> &Cliente::schema() {
    // The compiler checks only that a member exists, not that it suits the column: cnpj and cpf
    // have the same type, so swapping them would still build and would mix up the two numbers in
    // both directions. Each bool member carries Default{false}; a flag added later needs it too,
    // or rows holding NULL there would not read as false. erro_tipo is the one column marked
    // Lenient.
    static const RowSchema<Cliente> schema(
        QStringLiteral("clientes"),
        {
            column("id", &Cliente::id),
            column("id_pessoa", &Cliente::idPessoa),
            column("id_remoto", &Cliente::idRemoto),
            column("cod_pessoa", &Cliente::codPessoa),
            column("cod_filial", &Cliente::codFilial),
            column("razao_social", &Cliente::razaoSocial),
            column("nome_fantasia", &Cliente::nomeFantasia),
            column("cnpj", &Cliente::cnpj),
            column("cpf", &Cliente::cpf),
            column("rg", &Cliente::rg),
            column("inscricao_estadual", &Cliente::inscricaoEstadual),
            column("tipo_pessoa", &Cliente::tipoPessoa),
            column("telefone", &Cliente::telefone),
            column("email", &Cliente::email),
            column("endereco", &Cliente::endereco),
            column("numero", &Cliente::numero),
            column("complemento", &Cliente::complemento),
            column("bairro", &Cliente::bairro),
            column("cidade", &Cliente::cidade),
            column("uf", &Cliente::uf),
            column("cep", &Cliente::cep),
            column("ibge", &Cliente::ibge),
            column("observacoes", &Cliente::observacoes),
            column("horario_atendimento", &Cliente::horarioAtendimento),
            column("regime_tributario", &Cliente::regimeTributario),
            column("orgao_publico", &Cliente::orgaoPublico, Default{false}),
            column("data_criacao", &Cliente::dataCriacao),
            column("ultima_sincronizacao", &Cliente::ultimaSincronizacao),
            column("sincronizado", &Cliente::sincronizado, Default{false}),
            column("novo_cliente", &Cliente::novoCliente, Default{false}),
            column("tem_pendencia_financeira", &Cliente::temPendenciaFinanceira, Default{false}),
            column("bloqueado", &Cliente::bloqueado, Default{false}),
            column("id_situacao", &Cliente::idSituacao),
            column("descricao_situacao", &Cliente::descricaoSituacao),
            column("erro_envio", &Cliente::erroEnvio),
            column("erro_tipo", &Cliente::erroTipo, Lenient{}),
            column("aviso_cliente_servidor", &Cliente::avisoClienteServidor, Default{false}),
        });
    return schema;
}

// The row is passed on unchanged, so the handling of NULL is decided entirely by the options given
// beside each column in schema().
Cliente Cliente::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap Cliente::toMap() const {
    return schema().toMap(*this);
}
