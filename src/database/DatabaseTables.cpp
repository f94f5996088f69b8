/*
 * Keeps the database schema as SQL text and serves it in three forms: run whole on a new file,
 * looked up one object at a time by name, or taken apart into the table, key and condition of an
 * index. The lookup searches both statement lists, while the creation step runs just the first.
 * Taking an index apart starts from the lookup, so both read the same definition. The lists are
 * constant and are the only shared state. The patterns that read them expect each statement to
 * begin with CREATE at its first character, with single blanks up to the object's name.
 */
#include "database/DatabaseTables.h"

#include "database/Database.h"

#include <QRegularExpression>
#include <QStringList>

#include <sqlite3.h>

namespace {

// The schema of a new file, one statement per table or index, in the order they are made.
// Columns that later releases added to existing files (and their indexes) are added by the
// start-up pass, not here, so that a new file and an upgraded one end with the same columns.
//
// Most statements fail when their object already exists: a file at version 0 that already
// holds these tables is not ours to build over, and the failure rolls the whole creation
// back. The IF NOT EXISTS ones are objects that other code (the ERP token store, the
// start-up pass) also creates.
const QStringList kCreateStatements = {
    // Users, people, sellers, stores and clients.
    R"(CREATE TABLE usuarios (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        nome TEXT NOT NULL,
        usuario TEXT NOT NULL UNIQUE,
        senha_hash TEXT NOT NULL,
        id_pessoa INTEGER,
        id_usuario_hadrel INTEGER,
        horai TEXT,
        horaf TEXT,
        data_criacao TEXT NOT NULL,
        ativo INTEGER DEFAULT 1
    ))",
    R"(CREATE INDEX IF NOT EXISTS idx_usuarios_id_usuario_hadrel ON usuarios (id_usuario_hadrel))",
    R"(CREATE TABLE pessoas (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_pessoa INTEGER NOT NULL UNIQUE,
        fun_gerente TEXT DEFAULT 'N',
        fun_vendedor TEXT DEFAULT 'N',
        fun_caixa TEXT DEFAULT 'N',
        fun_garcom TEXT DEFAULT 'N',
        fun_tecnico TEXT DEFAULT 'N',
        data_criacao TEXT NOT NULL,
        ultima_sincronizacao TEXT
    ))",
    R"(CREATE INDEX IF NOT EXISTS idx_pessoas_id_pessoa ON pessoas (id_pessoa))",
    R"(CREATE TABLE vendedores (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_pessoa INTEGER,
        nome TEXT NOT NULL,
        codigo TEXT,
        tenant_cnpj TEXT,
        data_criacao TEXT NOT NULL,
        ultima_sincronizacao TEXT
    ))",
    R"(CREATE TABLE lojas (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        nome TEXT NOT NULL,
        codigo TEXT,
        data_criacao TEXT NOT NULL,
        ultima_sincronizacao TEXT
    ))",
    R"(CREATE TABLE clientes (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_pessoa INTEGER,
        cod_pessoa INTEGER,
        cod_filial INTEGER,
        razao_social TEXT NOT NULL,
        nome_fantasia TEXT,
        cnpj TEXT,
        cpf TEXT,
        inscricao_estadual TEXT,
        telefone TEXT,
        email TEXT,
        endereco TEXT,
        numero TEXT,
        complemento TEXT,
        bairro TEXT,
        cidade TEXT,
        uf TEXT,
        cep TEXT,
        ibge TEXT,
        observacoes TEXT,
        data_criacao TEXT NOT NULL,
        ultima_sincronizacao TEXT,
        sincronizado INTEGER DEFAULT 0,
        novo_cliente INTEGER DEFAULT 0,
        tem_pendencia_financeira INTEGER DEFAULT 0,
        bloqueado INTEGER DEFAULT 0,
        id_situacao INTEGER,
        descricao_situacao TEXT,
        horario_atendimento TEXT,
        regime_tributario TEXT,
        orgao_publico INTEGER DEFAULT 0,
        erro_envio TEXT,
        aviso_cliente_servidor INTEGER DEFAULT 0,
        id_remoto INTEGER,
        erro_tipo TEXT
    ))",
    // An unlinked client keeps its row (ativo = 0), so the link is never deleted with a client.
    R"(CREATE TABLE clientes_lojas (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_cliente INTEGER NOT NULL REFERENCES clientes (id),
        id_loja INTEGER NOT NULL REFERENCES lojas (id),
        data_vinculacao TEXT NOT NULL,
        ativo INTEGER NOT NULL DEFAULT 1,
        pendente_sync INTEGER NOT NULL DEFAULT 0,
        edited_at TEXT,
        updated_at_remoto TEXT,
        UNIQUE (id_cliente, id_loja)
    ))",
    R"(CREATE TABLE responsaveis (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_cliente INTEGER NOT NULL REFERENCES clientes (id) ON DELETE CASCADE,
        nome TEXT,
        estado_civil TEXT,
        rg TEXT,
        cpf TEXT,
        endereco TEXT,
        bairro TEXT,
        cidade TEXT,
        uf TEXT,
        cep TEXT,
        numero TEXT,
        ibge TEXT,
        cod_pais TEXT,
        UNIQUE (id_cliente)
    ))",
    R"(CREATE TABLE clientes_formas_pagamento (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_cliente INTEGER NOT NULL REFERENCES clientes (id) ON DELETE CASCADE,
        id_forma INTEGER NOT NULL,
        desc_forma TEXT NOT NULL,
        UNIQUE (id_cliente, id_forma)
    ))",
    R"(CREATE TABLE clientes_condicoes_pagamento (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_cliente INTEGER NOT NULL REFERENCES clientes (id) ON DELETE CASCADE,
        id_condicao INTEGER NOT NULL,
        desc_condicao TEXT NOT NULL,
        UNIQUE (id_cliente, id_condicao)
    ))",
    R"(CREATE TABLE tipos_endereco (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_tipo_end INTEGER NOT NULL,
        cod_filial INTEGER NOT NULL,
        cod_tipo_end INTEGER NOT NULL,
        desc_endereco TEXT NOT NULL,
        situacao TEXT,
        UNIQUE (id_tipo_end, cod_filial)
    ))",
    R"(CREATE TABLE tipos_telefone (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_tipo_telefone INTEGER NOT NULL,
        cod_filial INTEGER NOT NULL,
        cod_tip_tel INTEGER NOT NULL,
        nom_tip_tel TEXT NOT NULL,
        sgl_tip_tel TEXT,
        situacao TEXT,
        UNIQUE (id_tipo_telefone, cod_filial)
    ))",

    // Client addresses. The composite key stops the same address being stored twice under
    // different spellings of case or surrounding blanks.
    R"(CREATE TABLE enderecos_cliente (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_cliente INTEGER NOT NULL REFERENCES clientes (id) ON DELETE CASCADE,
        id_pes_end INTEGER,
        cod_pes_end INTEGER,
        id_tipo_end INTEGER,
        desc_tipo_endereco TEXT,
        endereco TEXT,
        numero TEXT,
        complemento TEXT,
        bairro TEXT,
        cidade TEXT,
        uf TEXT,
        cep TEXT,
        ibge TEXT,
        cod_pais TEXT,
        ponto_referencia TEXT,
        padrao INTEGER DEFAULT 0,
        data_criacao TEXT,
        ultima_sincronizacao TEXT,
        sincronizado INTEGER DEFAULT 0,
        erro_envio TEXT,
        erro_tipo TEXT
    ))",
    R"(CREATE INDEX idx_enderecos_cliente_cliente ON enderecos_cliente (id_cliente))",
    R"(CREATE INDEX idx_enderecos_cliente_padrao ON enderecos_cliente (id_cliente, padrao))",
    R"(CREATE UNIQUE INDEX IF NOT EXISTS ux_enderecos_cliente_cliente_pes_end
        ON enderecos_cliente (id_cliente, id_pes_end)
        WHERE id_pes_end IS NOT NULL)",
    R"(CREATE UNIQUE INDEX IF NOT EXISTS ux_enderecos_cliente_cliente_composto
        ON enderecos_cliente (
            id_cliente,
            lower(trim(coalesce(cep, ''))),
            lower(trim(coalesce(endereco, ''))),
            lower(trim(coalesce(numero, ''))),
            lower(trim(coalesce(bairro, ''))),
            lower(trim(coalesce(cidade, '')))
        )
        WHERE trim(coalesce(endereco, '')) <> '')",

    // Client e-mails: one address per client whatever its case or surrounding blanks.
    R"(CREATE TABLE emails_cliente (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_cliente INTEGER NOT NULL REFERENCES clientes (id) ON DELETE CASCADE,
        id_email INTEGER,
        cod_email INTEGER,
        email TEXT NOT NULL,
        padrao INTEGER DEFAULT 0,
        data_criacao TEXT,
        ultima_sincronizacao TEXT,
        sincronizado INTEGER DEFAULT 0,
        erro_envio TEXT,
        erro_tipo TEXT
    ))",
    R"(CREATE INDEX idx_emails_cliente_cliente ON emails_cliente (id_cliente))",
    R"(CREATE INDEX idx_emails_cliente_padrao ON emails_cliente (id_cliente, padrao))",
    R"(CREATE UNIQUE INDEX IF NOT EXISTS ux_emails_cliente_cliente_id_email
        ON emails_cliente (id_cliente, id_email)
        WHERE id_email IS NOT NULL)",
    R"(CREATE UNIQUE INDEX IF NOT EXISTS ux_emails_cliente_cliente_email
        ON emails_cliente (id_cliente, lower(trim(email)))
        WHERE trim(coalesce(email, '')) <> '')",

    // Client phones: one number per client whatever its punctuation, "(11) 9999-0000" and
    // "11 99990000" being the same phone.
    R"(CREATE TABLE telefones_cliente (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_cliente INTEGER NOT NULL REFERENCES clientes (id) ON DELETE CASCADE,
        id_telefone INTEGER,
        cod_telefone INTEGER,
        id_tipo_telefone INTEGER,
        desc_tipo_telefone TEXT,
        telefone TEXT NOT NULL,
        padrao INTEGER DEFAULT 0,
        observacao TEXT,
        data_criacao TEXT,
        ultima_sincronizacao TEXT,
        sincronizado INTEGER DEFAULT 0,
        erro_envio TEXT,
        erro_tipo TEXT
    ))",
    R"(CREATE INDEX idx_telefones_cliente_cliente ON telefones_cliente (id_cliente))",
    R"(CREATE INDEX idx_telefones_cliente_padrao ON telefones_cliente (id_cliente, padrao))",
    R"(CREATE UNIQUE INDEX IF NOT EXISTS ux_telefones_cliente_cliente_id_telefone
        ON telefones_cliente (id_cliente, id_telefone)
        WHERE id_telefone IS NOT NULL)",
    R"(CREATE UNIQUE INDEX IF NOT EXISTS ux_telefones_cliente_cliente_numero
        ON telefones_cliente (
            id_cliente,
            replace(replace(replace(replace(replace(replace(
                telefone, '(', ''), ')', ''), '-', ''), ' ', ''), '.', ''), '+', '')
        )
        WHERE trim(coalesce(telefone, '')) <> '')",

    // Products, price tables and what hangs off a product. Photos and packagings go with
    // their product; prices and stock (and order items) keep it from being deleted.
    R"(CREATE TABLE produtos (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        descricao TEXT NOT NULL,
        codigo TEXT,
        codigo_barras TEXT,
        unidade TEXT,
        preco REAL,
        fracao_qtde REAL,
        id_produto_hadrel INTEGER,
        data_criacao TEXT NOT NULL,
        ultima_sincronizacao TEXT,
        sincronizado INTEGER DEFAULT 0
    ))",
    R"(CREATE INDEX IF NOT EXISTS idx_produtos_codigo ON produtos (codigo))",
    R"(CREATE TABLE tabelas_preco (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        nome TEXT NOT NULL,
        codigo TEXT,
        tipo TEXT,
        percentual REAL,
        ordem_exibicao INTEGER NOT NULL DEFAULT 0,
        data_criacao TEXT NOT NULL,
        ultima_sincronizacao TEXT,
        sincronizado INTEGER DEFAULT 0
    ))",
    R"(CREATE INDEX IF NOT EXISTS idx_tabelas_preco_codigo ON tabelas_preco (codigo))",
    R"(CREATE TABLE produtos_tabelas_preco (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_produto INTEGER NOT NULL REFERENCES produtos (id),
        id_tabela_preco INTEGER NOT NULL REFERENCES tabelas_preco (id),
        preco REAL NOT NULL,
        data_criacao TEXT NOT NULL,
        ultima_sincronizacao TEXT,
        sincronizado INTEGER DEFAULT 0,
        UNIQUE (id_produto, id_tabela_preco)
    ))",
    R"(CREATE TABLE produtos_estoque (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_produto INTEGER NOT NULL REFERENCES produtos (id),
        cod_filial INTEGER NOT NULL,
        saldo_atual REAL NOT NULL DEFAULT 0,
        data_criacao TEXT NOT NULL,
        ultima_sincronizacao TEXT,
        sincronizado INTEGER DEFAULT 0,
        UNIQUE (id_produto, cod_filial)
    ))",
    R"(CREATE TABLE produtos_fotos (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_produto INTEGER NOT NULL REFERENCES produtos (id) ON DELETE CASCADE,
        cod_filial INTEGER,
        cod_foto INTEGER,
        descricao TEXT,
        foto BLOB,
        padrao INTEGER DEFAULT 0,
        data_criacao TEXT NOT NULL,
        ultima_sincronizacao TEXT,
        sincronizado INTEGER DEFAULT 0
    ))",
    R"(CREATE INDEX idx_produtos_fotos_produto ON produtos_fotos (id_produto))",
    R"(CREATE INDEX idx_produtos_fotos_padrao ON produtos_fotos (id_produto, padrao))",
    R"(CREATE TABLE produto_embalagens (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_produto INTEGER NOT NULL REFERENCES produtos (id) ON DELETE CASCADE,
        cod_barra TEXT,
        embalagem REAL NOT NULL,
        preco_venda REAL,
        preco_pacote REAL,
        descricao_etiqueta TEXT,
        inativo INTEGER DEFAULT 0
    ))",
    R"(CREATE INDEX IF NOT EXISTS idx_produto_embalagens_produto ON produto_embalagens (id_produto))",
    R"(CREATE TABLE clientes_fotos (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_cliente INTEGER NOT NULL REFERENCES clientes (id) ON DELETE CASCADE,
        cod_filial INTEGER,
        cod_foto INTEGER,
        descricao TEXT,
        foto BLOB,
        padrao INTEGER DEFAULT 0,
        data_criacao TEXT NOT NULL,
        ultima_sincronizacao TEXT,
        sincronizado INTEGER DEFAULT 0
    ))",
    R"(CREATE INDEX idx_clientes_fotos_cliente ON clientes_fotos (id_cliente))",
    R"(CREATE INDEX idx_clientes_fotos_padrao ON clientes_fotos (id_cliente, padrao))",

    // Routes and orders. pedidos refers to the payment tables made just below it; SQLite
    // resolves a foreign key only when a row is written, so the order of creation is free.
    R"(CREATE TABLE rotas (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        nome TEXT NOT NULL,
        id_vendedor INTEGER NOT NULL REFERENCES vendedores (id),
        id_loja INTEGER NOT NULL REFERENCES lojas (id),
        data_criacao TEXT NOT NULL,
        ativa INTEGER DEFAULT 1,
        tipo_frequencia TEXT DEFAULT 'nenhuma',
        dia_semana INTEGER,
        intervalo_dias INTEGER,
        dia_mes INTEGER,
        data_inicio TEXT,
        proxima_execucao TEXT
    ))",
    R"(CREATE TABLE rotas_clientes (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_rota INTEGER NOT NULL REFERENCES rotas (id),
        id_cliente INTEGER NOT NULL REFERENCES clientes (id),
        ordem INTEGER NOT NULL,
        data_criacao TEXT NOT NULL
    ))",
    R"(CREATE TABLE pedidos (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        codigo TEXT,
        id_vendedor INTEGER NOT NULL REFERENCES vendedores (id),
        id_loja INTEGER NOT NULL REFERENCES lojas (id),
        cod_filial INTEGER,
        id_cliente INTEGER NOT NULL REFERENCES clientes (id),
        id_tabela_preco INTEGER REFERENCES tabelas_preco (id),
        id_rota INTEGER REFERENCES rotas (id),
        data_pedido TEXT NOT NULL,
        valor_total REAL DEFAULT 0,
        subtotal REAL DEFAULT 0,
        desconto REAL DEFAULT 0,
        desconto_percentual REAL DEFAULT 0,
        acrescimo REAL DEFAULT 0,
        acrescimo_percentual REAL DEFAULT 0,
        frete REAL DEFAULT 0,
        seguro REAL DEFAULT 0,
        outras_despesas REAL DEFAULT 0,
        observacoes TEXT,
        status TEXT DEFAULT 'rascunho',
        tipo TEXT DEFAULT 'VENDA',
        data_criacao TEXT NOT NULL,
        ultima_sincronizacao TEXT,
        sincronizado INTEGER DEFAULT 0,
        id_ped_venda_hadrel INTEGER,
        cod_ped_venda_hadrel TEXT,
        id_pessoa_cliente INTEGER,
        erro_envio TEXT,
        cliente_snapshot TEXT,
        servidor_updated_at TEXT,
        alterado_via_erp INTEGER DEFAULT 0,
        id_forma INTEGER REFERENCES formas_pagamento (id),
        id_condicao INTEGER REFERENCES condicoes_pagamento (id),
        erro_tipo TEXT,
        alterado_apos_envio INTEGER DEFAULT 0,
        conteudo_enviado TEXT,
        aviso_escritorio TEXT,
        conteudo_em_envio TEXT,
        alteracoes_erp TEXT,
        sem_tabela_preco INTEGER DEFAULT 0
    ))",
    R"(CREATE TABLE pedidos_itens (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_pedido INTEGER NOT NULL REFERENCES pedidos (id) ON DELETE CASCADE,
        id_produto INTEGER NOT NULL REFERENCES produtos (id),
        quantidade REAL NOT NULL,
        preco_unitario REAL NOT NULL,
        preco_negociado REAL,
        desconto_percentual REAL,
        desconto_valor REAL,
        acrescimo_percentual REAL,
        acrescimo_valor REAL,
        valor_frete REAL,
        valor_seguro REAL,
        valor_outras_despesas REAL,
        valor_total REAL NOT NULL,
        observacoes TEXT
    ))",
    R"(CREATE TABLE rota_execucao (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_rota INTEGER NOT NULL REFERENCES rotas (id),
        data_execucao TEXT NOT NULL,
        indice_atual INTEGER NOT NULL DEFAULT 0,
        data_ultima_atualizacao TEXT NOT NULL,
        finalizada INTEGER DEFAULT 0,
        UNIQUE (id_rota, data_execucao)
    ))",
    R"(CREATE TABLE rota_execucao_status (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_execucao INTEGER NOT NULL REFERENCES rota_execucao (id) ON DELETE CASCADE,
        id_cliente INTEGER NOT NULL REFERENCES clientes (id),
        status TEXT NOT NULL,
        data_atualizacao TEXT NOT NULL,
        justificativa TEXT,
        UNIQUE (id_execucao, id_cliente)
    ))",

    // Payment forms and conditions; a NULL cod_filial serves every branch.
    R"(CREATE TABLE formas_pagamento (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_forma INTEGER,
        codigo TEXT,
        cod_filial INTEGER,
        tenant_cnpj TEXT,
        descricao TEXT NOT NULL,
        ordem_exibicao INTEGER NOT NULL DEFAULT 0,
        data_criacao TEXT NOT NULL,
        ultima_sincronizacao TEXT,
        sincronizado INTEGER DEFAULT 0
    ))",
    R"(CREATE TABLE condicoes_pagamento (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_condicao INTEGER,
        codigo TEXT,
        cod_filial INTEGER,
        tenant_cnpj TEXT,
        descricao TEXT NOT NULL,
        parcelas INTEGER DEFAULT 1,
        ordem_exibicao INTEGER NOT NULL DEFAULT 0,
        data_criacao TEXT NOT NULL,
        ultima_sincronizacao TEXT,
        sincronizado INTEGER DEFAULT 0
    ))",
    R"(CREATE TABLE condicoes_pagamento_detalhe (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_condicao INTEGER NOT NULL REFERENCES condicoes_pagamento (id) ON DELETE CASCADE,
        cod_filial INTEGER,
        parcela INTEGER NOT NULL,
        dias INTEGER NOT NULL,
        juros REAL DEFAULT 0,
        desconto REAL DEFAULT 0,
        data_criacao TEXT NOT NULL,
        ultima_sincronizacao TEXT,
        sincronizado INTEGER DEFAULT 0
    ))",

    // Configuration and bookkeeping. The ERP token store also creates drevant_tokens itself
    // when it finds it missing, hence IF NOT EXISTS on these.
    R"(CREATE TABLE config_postgres (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        host TEXT NOT NULL,
        port INTEGER NOT NULL,
        cnpj TEXT,
        data_criacao TEXT NOT NULL,
        ultima_atualizacao TEXT
    ))",
    R"(CREATE TABLE IF NOT EXISTS config_senha_bloqueio (
        cod_filial TEXT PRIMARY KEY,
        senha_hash TEXT NOT NULL
    ))",
    R"(CREATE TABLE IF NOT EXISTS drevant_tokens (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        access_token TEXT NOT NULL,
        refresh_token TEXT NOT NULL,
        data_atualizacao TEXT NOT NULL
    ))",
    R"(CREATE TABLE IF NOT EXISTS sync_control (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        tipo_sync TEXT NOT NULL UNIQUE,
        ultima_sincronizacao TEXT NOT NULL,
        data_criacao TEXT NOT NULL,
        data_atualizacao TEXT NOT NULL
    ))",
    R"(CREATE INDEX IF NOT EXISTS idx_sync_control_tipo ON sync_control (tipo_sync))",
    R"(CREATE TABLE cidades (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_cidade INTEGER,
        id_uf INTEGER,
        cod_filial INTEGER,
        id_pais INTEGER,
        cod_cidade INTEGER,
        desc_cidade TEXT NOT NULL,
        ibge TEXT,
        situacao TEXT,
        data_criacao TEXT NOT NULL,
        ultima_sincronizacao TEXT
    ))",

    // Lookup indexes of the tables above.
    R"(CREATE INDEX idx_clientes_lojas_cliente ON clientes_lojas (id_cliente))",
    R"(CREATE INDEX idx_clientes_lojas_loja ON clientes_lojas (id_loja))",
    R"(CREATE INDEX IF NOT EXISTS idx_clientes_lojas_pendente ON clientes_lojas (pendente_sync))",
    R"(CREATE INDEX idx_rotas_vendedor ON rotas (id_vendedor))",
    R"(CREATE INDEX idx_rotas_loja ON rotas (id_loja))",
    R"(CREATE INDEX idx_pedidos_vendedor ON pedidos (id_vendedor))",
    R"(CREATE INDEX idx_pedidos_cliente ON pedidos (id_cliente))",
    // The order list reads a seller's orders of a period in a store from this index alone: in
    // list order (newest first, then highest id) with what it counts and searches.
    R"(CREATE INDEX idx_pedidos_lista ON pedidos (id_vendedor, id_loja, data_pedido, id, status, erro_envio, erro_tipo, valor_total, id_cliente, codigo, cod_ped_venda_hadrel))",
    R"(CREATE INDEX idx_pedidos_itens_pedido ON pedidos_itens (id_pedido))",
    R"(CREATE INDEX idx_cidades_desc ON cidades (desc_cidade))",
    R"(CREATE INDEX idx_cidades_uf ON cidades (id_uf))",
    R"(CREATE INDEX idx_cidades_id_cidade ON cidades (id_cidade))",
};

// Objects a new file receives from the start-up pass rather than from the create step; kept
// here so that every definition of the schema lives in one place.
const QStringList kStartupPassStatements = {
    R"(CREATE INDEX IF NOT EXISTS idx_tipos_telefone_filial ON tipos_telefone(cod_filial))",
    R"(CREATE INDEX IF NOT EXISTS idx_tipos_telefone_id ON tipos_telefone(id_tipo_telefone, cod_filial))",
    R"(CREATE TABLE IF NOT EXISTS clientes_tabelas_preco (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_cliente INTEGER NOT NULL REFERENCES clientes(id) ON DELETE CASCADE,
        id_tabela INTEGER NOT NULL,
        desc_tabela TEXT NOT NULL,
        cod_tabela TEXT,
        UNIQUE(id_cliente, id_tabela)
    ))",
    R"(CREATE INDEX IF NOT EXISTS idx_clientes_tabelas_preco_cliente ON clientes_tabelas_preco(id_cliente))",
    R"(CREATE TABLE IF NOT EXISTS historico_pedidos (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_pedido INTEGER NOT NULL REFERENCES pedidos(id) ON DELETE CASCADE,
        id_ped_venda_hadrel INTEGER,
        data_alteracao TEXT NOT NULL,
        tipo_alteracao TEXT NOT NULL,
        campo_alterado TEXT,
        valor_anterior TEXT,
        valor_novo TEXT,
        descricao TEXT,
        origem TEXT NOT NULL,
        usuario_hadrel TEXT
    ))",
    R"(CREATE INDEX IF NOT EXISTS idx_historico_pedido ON historico_pedidos(id_pedido, data_alteracao DESC))",
    // The ERP person ids of the clients whose complete data (contacts, responsible person,
    // authorisations) a synchronisation still has to fetch.
    R"(CREATE TABLE IF NOT EXISTS clientes_dados_completos_pendentes (
        id_pessoa INTEGER PRIMARY KEY
    ))",
    // Client-store links the server sent for a client this computer did not have yet: applied
    // when that client is kept here, whatever brings it.
    R"(CREATE TABLE IF NOT EXISTS clientes_lojas_sem_cliente (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        id_pessoa INTEGER,
        id_cliente_remoto INTEGER,
        cod_filial INTEGER NOT NULL,
        ativo INTEGER NOT NULL,
        updated_at TEXT NOT NULL
    ))",
    // Each state the server sends is looked up by its client and branch, and each client kept
    // takes its states: without it, every link kept would read all those waiting.
    R"(CREATE INDEX IF NOT EXISTS idx_clientes_lojas_sem_cliente_pessoa
        ON clientes_lojas_sem_cliente (id_pessoa, cod_filial, id_cliente_remoto))",
};

} // namespace

// Runs the statements strictly in list order. An index has to stand after its table, because
// SQLite refuses an index on a table that does not exist yet, while a REFERENCES clause may name a
// table created further down. A new table or index added to the list must respect this. The
// objects of the start-up pass are not made here, so a file is complete only once that pass has
// run too.
void DatabaseTables::createAllTables(Database &db) {
    // No guard here: the first failing statement ends the step and the caller's transaction
    // takes the whole creation back.
    for (const QString &statement : kCreateStatements)
        db.executeScript(statement);
}

// --- Shared with the upgrade steps ---

QString DatabaseTables::createStatement(const QString &name) {
    // Group 2 is the kind of object, group 3 the optional IF NOT EXISTS and group 4 the name. The
    // name is taken as a whole word, so looking up "clientes" does not stop at "clientes_lojas".
    // Being static, the pattern is compiled once and reused by later calls. It is case-sensitive
    // and wants exactly one blank between the words: a statement written "create table" or with a
    // line break before the name would not be found.
    static const QRegularExpression head(
        QStringLiteral(R"(^CREATE (UNIQUE )?(TABLE|INDEX) (IF NOT EXISTS )?(\w+))"));
    // The two lists are searched as one, the creation list first, so if a name stood in both, the
    // creation step's definition would win. Joining them makes a temporary list at each call, but
    // the strings in it share their data with the originals.
    for (const QString &statement : kCreateStatements + kStartupPassStatements) {
        // The match is kept, not just tested, because the position of group 2 is needed again to
        // insert text into the statement.
        const QRegularExpressionMatch match = head.match(statement);
        // A statement the pattern cannot read is passed over in silence, so a misspelt head shows
        // up later as an unknown object, not as a malformed one. The name is compared with its
        // case, although SQLite itself ignores case in names.
        if (!match.hasMatch() || match.captured(4) != name)
            continue;
        // A statement that already carries the clause is returned word for word, line breaks
        // included. That exactness matters to dropIfRedefined, which compares this text with the
        // one SQLite stored: reformatting the definition of an index makes it look redefined
        // there.
        if (!match.captured(3).isEmpty())
            return statement;
        // The result can be run on a file whether or not it holds the object. The clause goes in
        // right after the kind: in "CREATE TABLE pedidos (" group 2 ends at 12, which gives
        // "CREATE TABLE IF NOT EXISTS pedidos (". The blank leads the inserted text because the
        // one before the name is already there; taking out "IF NOT EXISTS " later therefore gives
        // back the original. The insertion works on a copy, as the lists are constant.
        return QString(statement).insert(match.capturedEnd(2), QStringLiteral(" IF NOT EXISTS"));
    }
    // Names are written by hand in the code that asks, so an unknown one is a programming mistake.
    // Throwing keeps an empty statement from being run as if it had made something. Inside a
    // guarded start-up check the exception ends that check and is logged.
    throw DatabaseError(QStringLiteral("Objeto desconhecido no esquema: %1").arg(name), SQLITE_MISUSE);
}

// Splits an index's statement into the table, the text between the key's parentheses and the
// condition after WHERE. For ux_emails_cliente_cliente_email that is "emails_cliente",
// "id_cliente, lower(trim(email))" and "trim(coalesce(email, '')) <> ''". Code that needs the rule
// of an index can take it from the schema instead of writing it a second time. The result does not
// tell whether the index is unique. An unknown name, a table's name or a statement that cannot be
// split throws DatabaseError.
DatabaseTables::IndexKey DatabaseTables::indexKey(const QString &name) {
    // An unknown name throws here, before any parsing. The text comes back with IF NOT EXISTS in
    // it even where the list has none, so the positions used below belong to this string and not
    // to the list's entry.
    const QString statement = createStatement(name);
    // The lazy part skips IF NOT EXISTS and the index's name and stops at the first ON that is
    // followed by a table and a parenthesis. The dot has to match line breaks as well, because the
    // longer indexes put ON on a line of their own. Blanks before the parenthesis are optional:
    // the start-up pass writes "tipos_telefone(cod_filial)", the creation list "cidades (id_uf)".
    static const QRegularExpression on(QStringLiteral(R"(^CREATE (?:UNIQUE )?INDEX .*?\sON\s+(\w+)\s*\()"),
                                       QRegularExpression::DotMatchesEverythingOption);
    // The match ends just past the opening parenthesis of the key, and both the scan and the cut
    // below start from that position.
    const QRegularExpressionMatch match = on.match(statement);
    // This is where the name of a table ends up: createStatement finds it, but the pattern is
    // anchored on INDEX, so an ON DELETE CASCADE inside a table's columns cannot be mistaken for
    // the ON of an index.
    if (!match.hasMatch())
        throw DatabaseError(QStringLiteral("Não é um índice: %1").arg(name), SQLITE_MISUSE);

    // The key ends at the parenthesis that closes the one after ON; parentheses inside quoted
    // texts (the phone key removes "(" and ")") don't count.
    int depth = 1;
    // One flag is enough for SQL's quoting: an empty text '' switches it on and off again, and a
    // doubled quote inside a text does the same, so the state after either is right.
    bool quoted = false;
    // The scan begins after the opening parenthesis, which the starting depth of 1 already counts.
    qsizetype end = match.capturedEnd(0);
    // The step runs once more after the closing parenthesis brings the depth to 0, so the loop
    // leaves `end` one past it. For idx_sync_control_tipo the scan starts at 66, the closing
    // parenthesis is at 75 and `end` becomes 76. A plain search for the first ")" would cut a key
    // such as "id_cliente, lower(trim(email))" inside its functions.
    for (; end < statement.size() && depth > 0; ++end) {
        const QChar c = statement.at(end);
        // The quote is tested first and whatever lies inside quotes changes nothing else. In the
        // phone key the six nested replace calls take the depth from 1 to 7, and their closings
        // bring it back to 1 before the last parenthesis ends the key. That key quotes one "(" and
        // one ")", which would cancel out even if counted; a key that removed just one of them
        // would be cut at the wrong place.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('('))
            ++depth;
        else if (!quoted && c == QLatin1Char(')'))
            --depth;
    }
    // The text ran out before the key was closed: a parenthesis is missing, or a quote left open
    // hid the ones that follow. Without this stop, the cut below would take off the last character
    // of the text as if it were the closing parenthesis.
    if (depth != 0)
        throw DatabaseError(QStringLiteral("Índice mal formado: %1").arg(name), SQLITE_MISUSE);

    // The same position the scan started from, kept apart because `end` has moved on. The key's
    // length is then `end - 1 - keyStart`, the 1 being the closing parenthesis: 76 - 1 - 66 = 9,
    // the length of "tipo_sync".
    const qsizetype keyStart = match.capturedEnd(0);
    // Trimming removes the line break and indentation that come before WHERE in the multi-line
    // definitions, so the anchored pattern below can match at the first character. For an index
    // over the whole table nothing is left and the text is empty.
    QString rest = statement.mid(end).trimmed();
    // The blanks after the word belong to the match, so removing it leaves the condition starting
    // at its first character.
    static const QRegularExpression where(QStringLiteral(R"(^WHERE\s+)"));
    // An empty rest is valid and means that the index covers every row. Other text after the key
    // is refused, since handing it on as a condition, or dropping it, would describe a different
    // set of rows from the one the index guards.
    if (!rest.isEmpty() && !rest.contains(where))
        throw DatabaseError(QStringLiteral("Índice mal formado: %1").arg(name), SQLITE_MISUSE);
    // The pattern is anchored at the start of the text, so just the leading WHERE goes, and a
    // condition that held the word again further on would keep it. On an empty rest this does
    // nothing.
    rest.remove(where);
    // The condition is returned without its WHERE, the form that `considered` has in Duplicates,
    // where whereClause puts the word back. Trimming touches just the ends of the key: line breaks
    // and indentation within a multi-line key stay, which SQL ignores but a comparison of texts
    // would not.
    return {match.captured(1), statement.mid(keyStart, end - 1 - keyStart).trimmed(), rest};
}
