/*
 * Builds database files of chosen past versions for upgrade tests. The constants hold SQL scripts
 * that create tables and fill them; the version functions put those scripts in a list, and
 * writeDatabaseFile() runs the list in order on a new file and then stamps the version. Order
 * within a list matters, since a script may alter or fill tables that an earlier one creates.
 * Several lists share the same constants, so an edit to one script can reach more than one
 * version.
 */
#pragma once

// Database files as former releases left them, written from SQL so that a reader sees exactly
// which tables and columns each version had. A version-1 file holds only the tables that no
// upgrade step creates, with the columns that no step or start-up check adds.

#include "database/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace LegacyDatabaseFixtures {

// --- Version 1 -------------------------------------------------------------------------------

inline constexpr const char *kV1Cadastros = R"sql(
CREATE TABLE vendedores (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    nome TEXT NOT NULL,
    codigo TEXT,
    tenant_cnpj TEXT,
    data_criacao TEXT NOT NULL,
    ultima_sincronizacao TEXT
);
CREATE TABLE lojas (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    nome TEXT NOT NULL,
    codigo TEXT,
    data_criacao TEXT NOT NULL,
    ultima_sincronizacao TEXT
);
CREATE TABLE clientes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    razao_social TEXT NOT NULL,
    nome_fantasia TEXT,
    cnpj TEXT,
    cpf TEXT,
    telefone TEXT,
    email TEXT,
    endereco TEXT,
    numero TEXT,
    complemento TEXT,
    bairro TEXT,
    cidade TEXT,
    uf TEXT,
    cep TEXT,
    observacoes TEXT,
    data_criacao TEXT NOT NULL,
    ultima_sincronizacao TEXT,
    sincronizado INTEGER DEFAULT 0,
    novo_cliente INTEGER DEFAULT 0
);
CREATE TABLE clientes_lojas (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_cliente INTEGER NOT NULL REFERENCES clientes(id),
    id_loja INTEGER NOT NULL REFERENCES lojas(id),
    data_vinculacao TEXT NOT NULL,
    UNIQUE(id_cliente, id_loja)
);
CREATE INDEX idx_clientes_lojas_cliente ON clientes_lojas(id_cliente);
CREATE INDEX idx_clientes_lojas_loja ON clientes_lojas(id_loja);

INSERT INTO vendedores (id, nome, codigo, tenant_cnpj, data_criacao, ultima_sincronizacao) VALUES
    (1, 'João Conceição', '001', NULL, '2023-02-01T08:00:00', NULL),
    (4, 'Mônica Araújo', '004', '12345678000199', '2023-02-01T08:00:00', '2023-03-01T09:30:00');
INSERT INTO lojas (id, nome, codigo, data_criacao, ultima_sincronizacao) VALUES
    (1, 'Matriz São José', '1', '2023-01-10T10:00:00', NULL),
    (2, 'Filial Ribeirão Preto', ' 12 ', '2023-01-10T10:00:00', '2023-01-11T07:45:00');
INSERT INTO clientes (id, razao_social, nome_fantasia, cnpj, cpf, telefone, email, endereco, numero,
                      complemento, bairro, cidade, uf, cep, observacoes, data_criacao,
                      ultima_sincronizacao, sincronizado, novo_cliente) VALUES
    (1, 'Açougue Irmãos Conceição Ltda', 'Açougue Ção', '12.345.678/0001-90', NULL, '(11) 4002-8922',
     'contato@acougue.com.br', 'Rua São Bento', '100', NULL, 'Sé', 'São Paulo', 'SP', '01010-000',
     'Entregar após às 14h — portão azul', '2023-03-05T14:20:00', '2023-03-06T08:00:00', 1, 0),
    (2, 'Maria José da Silva', NULL, NULL, '123.456.789-09', NULL, NULL, NULL, NULL, NULL, NULL,
     'Goiânia', 'GO', NULL, NULL, '2023-04-01T09:00:00', NULL, 0, 1),
    (5, 'Padaria Pão de Açúcar ME', 'Pão & Cia', '98.765.432/0001-10', NULL, NULL, NULL,
     'Av. Paraná', 's/n', 'Loja 2', 'Centro', 'Maringá', 'PR', '87010-000', NULL,
     '2023-04-02T11:30:00', NULL, 0, 0);
INSERT INTO clientes_lojas (id, id_cliente, id_loja, data_vinculacao) VALUES
    (1, 1, 1, '2023-03-05T14:20:00'),
    (2, 2, 2, '2023-04-01T09:00:00'),
    (3, 5, 1, '2023-04-02T11:30:00');
)sql";

// Needs no other script, but others point at ids set here: the orders use price lists 1 and 2 and
// products 1 and 2, and the stock row in kV4ToV8 uses product 1. Product 3 has no price and is in
// no price list, and list 3 has no code and no prices, so the empty cases are present too. A price
// such as 23.4567 has four decimals, so rounding to cents on the way would show.
inline constexpr const char *kV1Produtos = R"sql(
CREATE TABLE produtos (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    descricao TEXT NOT NULL,
    codigo TEXT,
    codigo_barras TEXT,
    unidade TEXT,
    preco REAL,
    data_criacao TEXT NOT NULL,
    ultima_sincronizacao TEXT,
    sincronizado INTEGER DEFAULT 0
);
CREATE TABLE tabelas_preco (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    nome TEXT NOT NULL,
    codigo TEXT,
    data_criacao TEXT NOT NULL,
    ultima_sincronizacao TEXT,
    sincronizado INTEGER DEFAULT 0
);
CREATE TABLE produtos_tabelas_preco (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_produto INTEGER NOT NULL REFERENCES produtos(id),
    id_tabela_preco INTEGER NOT NULL REFERENCES tabelas_preco(id),
    preco REAL NOT NULL,
    data_criacao TEXT NOT NULL,
    ultima_sincronizacao TEXT,
    sincronizado INTEGER DEFAULT 0,
    UNIQUE(id_produto, id_tabela_preco)
);

INSERT INTO produtos (id, descricao, codigo, codigo_barras, unidade, preco, data_criacao,
                      ultima_sincronizacao, sincronizado) VALUES
    (1, 'Café Torrado e Moído 500g', 'CAF500', '7891234567895', 'UN', 18.9, '2023-01-15T10:00:00',
     '2023-01-15T10:00:00', 1),
    (2, 'Açúcar Cristal 5kg', 'ACU5', NULL, 'FD', 23.4567, '2023-01-15T10:00:00', NULL, 0),
    (3, 'Pão de Queijo Congelado 1kg', 'PDQ1', NULL, NULL, NULL, '2023-01-16T10:00:00', NULL, 0);
INSERT INTO tabelas_preco (id, nome, codigo, data_criacao, ultima_sincronizacao, sincronizado) VALUES
    (1, 'Varejo', 'TAB1', '2023-01-15T10:00:00', NULL, 1),
    (2, 'atacado', 'TAB2', '2023-01-15T10:00:00', NULL, 1),
    (3, 'Balcão', NULL, '2023-01-20T10:00:00', NULL, 0);
INSERT INTO produtos_tabelas_preco (id, id_produto, id_tabela_preco, preco, data_criacao,
                                    ultima_sincronizacao, sincronizado) VALUES
    (1, 1, 1, 19.99, '2023-01-15T10:00:00', NULL, 1),
    (2, 2, 2, 22.1234, '2023-01-15T10:00:00', NULL, 1);
)sql";

// Must run after kV1Cadastros, whose sellers 1 and 4, stores 1 and 2 and clients 1, 2 and 5 these
// rows name. No other version-1 script refers to rotas or rotas_clientes, which is why
// version8WithoutRotas() and version1WithoutRotas() can leave this one out whole and still build.
inline constexpr const char *kV1Rotas = R"sql(
CREATE TABLE rotas (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    nome TEXT NOT NULL,
    id_vendedor INTEGER NOT NULL REFERENCES vendedores(id),
    id_loja INTEGER NOT NULL REFERENCES lojas(id),
    data_criacao TEXT NOT NULL,
    ativa INTEGER DEFAULT 1
);
CREATE TABLE rotas_clientes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_rota INTEGER NOT NULL REFERENCES rotas(id),
    id_cliente INTEGER NOT NULL REFERENCES clientes(id),
    ordem INTEGER NOT NULL,
    data_criacao TEXT NOT NULL
);
CREATE INDEX idx_rotas_vendedor ON rotas(id_vendedor);
CREATE INDEX idx_rotas_loja ON rotas(id_loja);

INSERT INTO rotas (id, nome, id_vendedor, id_loja, data_criacao, ativa) VALUES
    (1, 'Rota Centro — Segunda', 1, 1, '2023-05-01T07:00:00', 1),
    (2, 'Interior Paulista', 4, 2, '2023-05-02T07:00:00', 0);
INSERT INTO rotas_clientes (id, id_rota, id_cliente, ordem, data_criacao) VALUES
    (1, 1, 1, 1, '2023-05-01T07:00:00'),
    (2, 1, 5, 2, '2023-05-01T07:00:00'),
    (3, 2, 2, 1, '2023-05-02T07:00:00');
)sql";

// Must run after kV1Cadastros and kV1Produtos, whose rows it references. The totals add up: order
// 1 has 3 x 18.9 = 56.7 and 0.5 x 23.4567 = 11.72835, together its 68.42835, and order 7 has one
// item of 22.1234. Keep them in step when changing a quantity or price. Order 2 is a draft with no
// items, no price list and total 0. The ids jump from 2 to 7, so a table copy that numbers rows
// anew would be noticed.
inline constexpr const char *kV1Pedidos = R"sql(
CREATE TABLE pedidos (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_vendedor INTEGER NOT NULL REFERENCES vendedores(id),
    id_loja INTEGER NOT NULL REFERENCES lojas(id),
    id_cliente INTEGER NOT NULL REFERENCES clientes(id),
    id_tabela_preco INTEGER REFERENCES tabelas_preco(id),
    data_pedido TEXT NOT NULL,
    valor_total REAL DEFAULT 0,
    observacoes TEXT,
    status TEXT DEFAULT 'rascunho',
    data_criacao TEXT NOT NULL,
    ultima_sincronizacao TEXT,
    sincronizado INTEGER DEFAULT 0
);
CREATE INDEX idx_pedidos_vendedor ON pedidos(id_vendedor);
CREATE INDEX idx_pedidos_cliente ON pedidos(id_cliente);
CREATE TABLE pedidos_itens (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_pedido INTEGER NOT NULL REFERENCES pedidos(id) ON DELETE CASCADE,
    id_produto INTEGER NOT NULL REFERENCES produtos(id),
    quantidade REAL NOT NULL,
    preco_unitario REAL NOT NULL,
    preco_negociado REAL,
    valor_total REAL NOT NULL,
    observacoes TEXT
);
CREATE INDEX idx_pedidos_itens_pedido ON pedidos_itens(id_pedido);

INSERT INTO pedidos (id, id_vendedor, id_loja, id_cliente, id_tabela_preco, data_pedido, valor_total,
                     observacoes, status, data_criacao, ultima_sincronizacao, sincronizado) VALUES
    (1, 1, 1, 1, 1, '2023-06-10T10:15:00', 68.42835, 'Entregar às 8h; cobrar frete à parte', 'finalizado',
     '2023-06-10T10:15:00', NULL, 0),
    (2, 4, 2, 2, NULL, '2023-06-11T16:00:00', 0, NULL, 'rascunho', '2023-06-11T16:00:00', NULL, 0),
    (7, 1, 2, 5, 2, '2023-06-12T09:00:00', 22.1234, NULL, 'sincronizado', '2023-06-12T09:00:00',
     '2023-06-12T12:00:00', 1);
INSERT INTO pedidos_itens (id, id_pedido, id_produto, quantidade, preco_unitario, preco_negociado,
                           valor_total, observacoes) VALUES
    (1, 1, 1, 3, 18.9, NULL, 56.7, NULL),
    (2, 1, 2, 0.5, 23.4567, 23.4567, 11.72835, 'meia fração'),
    (3, 7, 2, 1, 22.1234, NULL, 22.1234, NULL);
)sql";

// The row's id matters: version33() adds a second row with id 7 on top of this one, so giving this
// row id 7 would break that insert on the primary key. The version-1 and version-8 lists use the
// same script, while version33WithCurrentConfig() makes a table of its own instead.
inline constexpr const char *kV1ConfigPostgres = R"sql(
CREATE TABLE config_postgres (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    host TEXT NOT NULL,
    port INTEGER NOT NULL,
    database TEXT,
    usuario_criptografado TEXT,
    senha_criptografada TEXT,
    data_criacao TEXT NOT NULL,
    ultima_atualizacao TEXT
);
INSERT INTO config_postgres (id, host, port, database, usuario_criptografado, senha_criptografada,
                             data_criacao, ultima_atualizacao) VALUES
    (3, 'erp.exemplo.com.br', 5432, 'hadrel_produção', 'dXN1w6FyaW8=', 'c2VuaGE=', '2023-01-10T10:00:00', NULL);
)sql";

// The order follows the references: kV1Cadastros first, as routes and orders name its sellers,
// stores and clients, and kV1Produtos before kV1Pedidos for the products and price lists. Each
// call returns a new list, so a caller can append to it without changing what the next one gets.
inline QStringList version1() {
    return {kV1Cadastros, kV1Produtos, kV1Rotas, kV1Pedidos, kV1ConfigPostgres};
}

// A version-1 file already holding tables and an index that later steps create (the ERP
// token store makes its table whenever it writes, whatever the file's version).
inline QStringList version1WithLaterTables() {
    // A plain CREATE TABLE or CREATE INDEX fails in SQLite when the name is taken, so the steps
    // that make these must allow for them being there. The one row in each table shows whether
    // existing data stays: a step that dropped the table and made it again would lose it.
    return version1() << R"sql(
CREATE TABLE drevant_tokens (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    access_token TEXT NOT NULL,
    refresh_token TEXT NOT NULL,
    data_atualizacao TEXT NOT NULL
);
CREATE TABLE sync_control (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    tipo_sync TEXT NOT NULL UNIQUE,
    ultima_sincronizacao TEXT NOT NULL,
    data_criacao TEXT NOT NULL,
    data_atualizacao TEXT NOT NULL
);
CREATE INDEX idx_sync_control_tipo ON sync_control (tipo_sync);
INSERT INTO drevant_tokens (id, access_token, refresh_token, data_atualizacao) VALUES
    (1, 'token-de-acesso', 'token-de-renovação', '2023-08-01T10:00:00');
INSERT INTO sync_control (id, tipo_sync, ultima_sincronizacao, data_criacao, data_atualizacao) VALUES
    (1, 'clientes', '2023-08-01T13:00:00Z', '2023-08-01T10:00:00', '2023-08-01T10:00:00');
)sql";
}

// --- Later versions, as deltas on version 1 ---------------------------------------------------

// Tables that steps 2 and 3 added.
inline constexpr const char *kV2Usuarios = R"sql(
CREATE TABLE usuarios (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    nome TEXT NOT NULL,
    usuario TEXT NOT NULL UNIQUE,
    senha_hash TEXT NOT NULL,
    data_criacao TEXT NOT NULL,
    ativo INTEGER DEFAULT 1
);
)sql";

// Holds one balance per product and branch, by the UNIQUE pair. id_produto references produtos,
// but cod_filial is a plain number that no constraint ties to lojas. Neither this script nor
// kV2Usuarios adds rows: both tables are empty in the version-3 files and get their first row from
// kV4ToV8.
inline constexpr const char *kV3ProdutosEstoque = R"sql(
CREATE TABLE produtos_estoque (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_produto INTEGER NOT NULL REFERENCES produtos(id),
    cod_filial INTEGER NOT NULL,
    saldo_atual REAL NOT NULL DEFAULT 0,
    data_criacao TEXT NOT NULL,
    ultima_sincronizacao TEXT,
    sincronizado INTEGER DEFAULT 0,
    UNIQUE(id_produto, cod_filial)
);
)sql";

// What steps 4 to 8 had added by version 8, with values in the new columns.
inline constexpr const char *kV4ToV8 = R"sql(
ALTER TABLE produtos ADD COLUMN fracao_qtde REAL;
ALTER TABLE clientes ADD COLUMN id_pessoa INTEGER;
CREATE INDEX idx_clientes_id_pessoa ON clientes(id_pessoa);
ALTER TABLE clientes ADD COLUMN inscricao_estadual TEXT;
ALTER TABLE clientes ADD COLUMN tem_pendencia_financeira INTEGER DEFAULT 0;
ALTER TABLE clientes ADD COLUMN bloqueado INTEGER DEFAULT 0;
ALTER TABLE clientes ADD COLUMN id_situacao INTEGER;
ALTER TABLE clientes ADD COLUMN descricao_situacao TEXT;

INSERT INTO usuarios (id, nome, usuario, senha_hash, data_criacao, ativo) VALUES
    (1, 'Vendedor Araújo', 'araujo', 'e3b0c44298fc1c149afbf4c8996fb924', '2023-02-01T08:00:00', 1);
INSERT INTO produtos_estoque (id, id_produto, cod_filial, saldo_atual, data_criacao) VALUES
    (1, 1, 1, 12.5, '2023-02-01T08:00:00');
UPDATE produtos SET fracao_qtde = 12 WHERE id = 1;
UPDATE clientes SET id_pessoa = 501, inscricao_estadual = 'ISENTO', bloqueado = 1,
                    id_situacao = 2, descricao_situacao = 'Em análise' WHERE id = 1;
)sql";

// A version-8 file that lost the rotas table: step 9, which must add the frequency columns to
// it, cannot run.
inline QStringList version8WithoutRotas() {
    // kV4ToV8 goes last, as it alters produtos and clientes and fills usuarios and
    // produtos_estoque, which the scripts before it create. Its updates touch only row 1 of each
    // table, so the other rows show what a new column holds by itself: clients 2 and 5 have
    // bloqueado at its default 0 and id_pessoa NULL, while client 1 has 1 and 501.
    return {kV1Cadastros, kV1Produtos,        kV1Pedidos, kV1ConfigPostgres,
            kV2Usuarios,  kV3ProdutosEstoque, kV4ToV8};
}

// The same gap met from further back: stamped as version 1, this file still needs steps 2 to 8, so
// their tables and columns are left out, and step 9 is reached only after them.
inline QStringList version1WithoutRotas() {
    return {kV1Cadastros, kV1Produtos, kV1Pedidos, kV1ConfigPostgres};
}

// A version-3 file whose clientes already has inscricao_estadual, which step 6 adds.
inline QStringList version3WithInscricaoEstadual() {
    // SQLite refuses to add a column that exists, so step 6 meets a conflict unless it checks
    // first. None of the other columns in kV4ToV8 is here, so this is the single clash. Only
    // client 5 has a value, which shows whether the column was kept with its data.
    return version1() << kV2Usuarios << kV3ProdutosEstoque << R"sql(
ALTER TABLE clientes ADD COLUMN inscricao_estadual TEXT;
UPDATE clientes SET inscricao_estadual = '110.042.490.114' WHERE id = 5;
)sql";
}

// A file as version 3 left it, plus `change`: the start of the files on which one step that
// goes on fails.
inline QStringList version3With(const char *change) {
    // The change runs last, when the version-3 tables and the version-1 rows are in place, so it
    // may alter, fill or drop them.
    return version1() << kV2Usuarios << kV3ProdutosEstoque << change;
}

// The users table as versions 32 to 38 had it.
inline constexpr const char *kUsuariosV33 = R"sql(
CREATE TABLE usuarios (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    nome TEXT NOT NULL,
    usuario TEXT NOT NULL UNIQUE,
    senha_hash TEXT NOT NULL,
    data_criacao TEXT NOT NULL,
    ativo INTEGER DEFAULT 1,
    id_pessoa INTEGER,
    horai TEXT,
    horaf TEXT
);
CREATE INDEX idx_usuarios_id_pessoa ON usuarios(id_pessoa);
INSERT INTO usuarios (id, nome, usuario, senha_hash, data_criacao, ativo, id_pessoa, horai, horaf) VALUES
    (1, 'Vendedor Araújo', 'araujo', 'e3b0c44298fc1c149afbf4c8996fb924', '2023-02-01T08:00:00', 1, 501,
     '08:00', '18:00'),
    (2, 'Inês Suporte', 'suporte', 'd41d8cd98f00b204e9800998ecf8427e', '2023-02-02T08:00:00', 0, NULL, NULL, NULL);
)sql";

// Sellers before step 38 added id_pessoa.
inline constexpr const char *kVendedoresV33 = R"sql(
CREATE TABLE vendedores (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    nome TEXT NOT NULL,
    codigo TEXT,
    tenant_cnpj TEXT,
    data_criacao TEXT NOT NULL,
    ultima_sincronizacao TEXT
);
)sql";

// A version-33 file with the former config_postgres (encrypted login and database name, as
// at version 1) and two rows whose ids must survive the rebuild.
inline QStringList version33() {
    // The last script fills tables that kVendedoresV33 and kV1ConfigPostgres create, so it must
    // stay last. config_postgres ends up with two unlike rows: row 3 has a database name and a
    // login but no ultima_atualizacao, and row 7 has NULL in those three columns and an update
    // time. A rebuild thus meets both a filled and a NULL value in each optional column.
    return {kUsuariosV33, kVendedoresV33, kV1ConfigPostgres, R"sql(
INSERT INTO vendedores (id, nome, codigo, tenant_cnpj, data_criacao) VALUES
    (1, 'João Conceição', '001', NULL, '2023-02-01T08:00:00');
INSERT INTO config_postgres (id, host, port, database, usuario_criptografado, senha_criptografada,
                             data_criacao, ultima_atualizacao) VALUES
    (7, '10.0.0.5', 8080, NULL, NULL, NULL, '2023-07-01T12:00:00', '2023-07-02T13:14:15');
)sql"};
}

// The same file with a config_postgres that already holds only connection fields (plus one
// column of its own): the rebuild must leave it alone.
inline QStringList version33WithCurrentConfig() {
    // kV1ConfigPostgres is left out because this table takes its name. The apelido column is the
    // telltale: a rebuild with a fixed column list would drop it and its value, even if id 2, host
    // and port came through.
    return {kUsuariosV33, kVendedoresV33, R"sql(
CREATE TABLE config_postgres (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    host TEXT NOT NULL,
    port INTEGER NOT NULL,
    apelido TEXT,
    data_criacao TEXT NOT NULL,
    ultima_atualizacao TEXT
);
INSERT INTO config_postgres (id, host, port, apelido, data_criacao) VALUES
    (2, 'erp.exemplo.com.br', 443, 'Produção', '2023-01-10T10:00:00');
)sql"};
}

// A version-36 file without vendedores: step 38 fails and the upgrade goes on.
inline QStringList version36WithoutVendedores() {
    // Step 38 adds id_pessoa to vendedores, and SQLite reports an error when the table to alter
    // does not exist. usuarios has the same shape from version 32 to 38, so the version-33 script
    // serves here too.
    return {kUsuariosV33};
}

// A version-52 file, cut down to the tables that step 53 (tenant columns) reads and a few
// that would show an earlier step running again.
inline QStringList version52() {
    // Uses none of the shared scripts, since its tables differ from theirs, for instance lojas
    // with a cnpj. pedidos has no REFERENCES here, so order 1 can name seller 1 and client 1
    // although neither table exists. Its id_forma and id_condicao are both 1, equal to the id of
    // the first payment rows and not to the 10 and 30 those rows hold in id_forma and id_condicao.
    // One payment form has cod_filial 1 and the other NULL, so a step that goes by branch meets
    // both.
    return {R"sql(
CREATE TABLE lojas (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    nome TEXT NOT NULL,
    codigo TEXT,
    data_criacao TEXT NOT NULL,
    ultima_sincronizacao TEXT,
    cnpj TEXT
);
CREATE TABLE formas_pagamento (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_forma INTEGER,
    codigo TEXT,
    cod_filial INTEGER,
    descricao TEXT NOT NULL,
    data_criacao TEXT NOT NULL,
    ultima_sincronizacao TEXT,
    sincronizado INTEGER DEFAULT 0,
    ordem_exibicao INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE condicoes_pagamento (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_condicao INTEGER,
    codigo TEXT,
    cod_filial INTEGER,
    descricao TEXT NOT NULL,
    parcelas INTEGER DEFAULT 1,
    data_criacao TEXT NOT NULL,
    ultima_sincronizacao TEXT,
    sincronizado INTEGER DEFAULT 0,
    ordem_exibicao INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE config_postgres (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    host TEXT NOT NULL,
    port INTEGER NOT NULL,
    data_criacao TEXT NOT NULL,
    ultima_atualizacao TEXT,
    cnpj TEXT
);
CREATE TABLE usuarios (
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
);
CREATE TABLE produto_embalagens (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_produto INTEGER NOT NULL,
    cod_barra TEXT,
    embalagem REAL NOT NULL,
    preco_venda REAL,
    preco_pacote REAL,
    descricao_etiqueta TEXT,
    inativo INTEGER DEFAULT 0
);
CREATE INDEX idx_produto_embalagens_produto ON produto_embalagens(id_produto);
CREATE TABLE pedidos (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    codigo TEXT,
    id_vendedor INTEGER NOT NULL,
    id_loja INTEGER NOT NULL,
    id_cliente INTEGER NOT NULL,
    id_rota INTEGER,
    data_pedido TEXT NOT NULL,
    valor_total REAL DEFAULT 0,
    status TEXT DEFAULT 'rascunho',
    tipo TEXT DEFAULT 'VENDA',
    data_criacao TEXT NOT NULL,
    id_forma INTEGER,
    id_condicao INTEGER
);

INSERT INTO lojas (id, nome, codigo, data_criacao, cnpj) VALUES
    (1, 'Matriz São José', '1', '2023-01-10T10:00:00', '12.345.678/0001-99');
INSERT INTO formas_pagamento (id, id_forma, codigo, cod_filial, descricao, data_criacao, ordem_exibicao) VALUES
    (1, 10, '10', 1, 'Boleto bancário', '2023-01-10T10:00:00', 1),
    (2, 11, '11', NULL, 'Cartão de crédito', '2023-01-10T10:00:00', 0);
INSERT INTO condicoes_pagamento (id, id_condicao, codigo, cod_filial, descricao, parcelas, data_criacao) VALUES
    (1, 30, '30', 1, '30/60/90 dias', 3, '2023-01-10T10:00:00');
INSERT INTO config_postgres (id, host, port, data_criacao, ultima_atualizacao, cnpj) VALUES
    (1, 'erp.exemplo.com.br', 443, '2023-01-10T10:00:00', NULL, '12.345.678/0001-99');
INSERT INTO usuarios (id, nome, usuario, senha_hash, id_pessoa, id_usuario_hadrel, data_criacao) VALUES
    (1, 'Vendedor Araújo', 'araujo', 'e3b0c44298fc1c149afbf4c8996fb924', 501, 77, '2023-02-01T08:00:00');
INSERT INTO pedidos (id, codigo, id_vendedor, id_loja, id_cliente, id_rota, data_pedido, valor_total, status,
                     tipo, data_criacao, id_forma, id_condicao) VALUES
    (1, 'P-0001', 1, 1, 1, NULL, '2023-06-10T10:15:00', 1234.5678, 'enviado', 'BONIFICACAO',
     '2023-06-10T10:15:00', 1, 1);
)sql"};
}

// Writes a database file at `path` made of the given scripts, stamped with `version`.
inline void writeDatabaseFile(const QString &path, int version, const QStringList &scripts) {
    // SQLite creates a missing file but not a missing folder, so the parent folders come first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // On a file left by an earlier call the CREATE TABLE statements would fail. When there is no
    // such file, remove() just returns false.
    QFile::remove(path);
    auto db = Database::open(path);
    for (const QString &script : scripts)
        db->executeScript(script);
    // The number comes from the caller and nothing here compares it with the scripts: version33()
    // must be paired with 33, or the upgrade would start at the wrong step.
    db->setUserVersion(version);
    db->close();
}

} // namespace LegacyDatabaseFixtures
