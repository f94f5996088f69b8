/*
 * Checks the database that the create step alone makes, first by comparing its shape with a table
 * kept here and then by running statements against it. The fixture gives each test a new file and
 * an open connection; the reading functions turn SQLite's own catalogue into the text notation of
 * kSchema, so the shape check is a plain comparison of lists. The deletion and unique tests walk
 * lists of cases made of SQL text, and each case must undo its own rows because all of them share
 * one file. The tests that close or replace the file must first let go of the fixture's
 * connection. The helper is one shared instance, so its lifecycle is put back after each test.
 */
#include "database/DatabaseHelper.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The shape of one table in a new file, as the create step alone makes it.
//   columns:     "name TYPE [NOT NULL] [DEFAULT value] [PK [AUTOINCREMENT]]", in table order
//   indexes:     "UNIQUE (cols)" for a table constraint, "PRIMARY KEY (cols)" for a non-rowid key,
//                "name [UNIQUE] (keys) [PARTIAL]" for a created index; <expr> is a key on an
//                expression (the unique-rule cases below prove what each expression does)
//   foreignKeys: "column -> table(column) [ON DELETE action]"; no action given means NO ACTION
struct TableShape {
    // Bound as a parameter to the catalogue queries and used as the trace label, so it must be
    // spelled exactly as SQLite stores it.
    std::string name;
    // Compared in order, unlike the two lists below: a column added in the middle of the CREATE
    // statement must be added at the same place here.
    Lines columns;
    // Compared after sorting, so the order here is free. The keys inside one entry are not sorted:
    // "(id_cliente, padrao)" and "(padrao, id_cliente)" are different indexes.
    Lines indexes;
    // Compared after sorting too. SQLite reports foreign keys in an order that has nothing to do
    // with how a reader would list them, so the order is left out of the contract.
    Lines foreignKeys;
};

// Has to be changed together with the create step. The comparison is exact in both directions: a
// table, column, index or foreign key found only here or only in the file fails the test. Defaults
// are written as SQL text, so a text default keeps its quotes, as in DEFAULT 'N', while a number
// has none, as in DEFAULT 1. Type names are compared as text as well, so INT in place of INTEGER
// would count as a difference.
const std::vector<TableShape> kSchema = {
    {"usuarios",
     {"id INTEGER PK AUTOINCREMENT", "nome TEXT NOT NULL", "usuario TEXT NOT NULL",
      "senha_hash TEXT NOT NULL", "id_pessoa INTEGER", "id_usuario_hadrel INTEGER", "horai TEXT",
      "horaf TEXT", "data_criacao TEXT NOT NULL", "ativo INTEGER DEFAULT 1"},
     {"UNIQUE (usuario)", "idx_usuarios_id_usuario_hadrel (id_usuario_hadrel)"},
     {}},
    {"pessoas",
     {"id INTEGER PK AUTOINCREMENT", "id_pessoa INTEGER NOT NULL", "fun_gerente TEXT DEFAULT 'N'",
      "fun_vendedor TEXT DEFAULT 'N'", "fun_caixa TEXT DEFAULT 'N'", "fun_garcom TEXT DEFAULT 'N'",
      "fun_tecnico TEXT DEFAULT 'N'", "data_criacao TEXT NOT NULL", "ultima_sincronizacao TEXT"},
     {"UNIQUE (id_pessoa)", "idx_pessoas_id_pessoa (id_pessoa)"},
     {}},
    {"vendedores",
     {"id INTEGER PK AUTOINCREMENT", "id_pessoa INTEGER", "nome TEXT NOT NULL", "codigo TEXT",
      "tenant_cnpj TEXT", "data_criacao TEXT NOT NULL", "ultima_sincronizacao TEXT"},
     {},
     {}},
    {"lojas",
     {"id INTEGER PK AUTOINCREMENT", "nome TEXT NOT NULL", "codigo TEXT", "data_criacao TEXT NOT NULL",
      "ultima_sincronizacao TEXT"},
     {},
     {}},
    {"clientes",
     {"id INTEGER PK AUTOINCREMENT",
      "id_pessoa INTEGER",
      "cod_pessoa INTEGER",
      "cod_filial INTEGER",
      "razao_social TEXT NOT NULL",
      "nome_fantasia TEXT",
      "cnpj TEXT",
      "cpf TEXT",
      "inscricao_estadual TEXT",
      "telefone TEXT",
      "email TEXT",
      "endereco TEXT",
      "numero TEXT",
      "complemento TEXT",
      "bairro TEXT",
      "cidade TEXT",
      "uf TEXT",
      "cep TEXT",
      "ibge TEXT",
      "observacoes TEXT",
      "data_criacao TEXT NOT NULL",
      "ultima_sincronizacao TEXT",
      "sincronizado INTEGER DEFAULT 0",
      "novo_cliente INTEGER DEFAULT 0",
      "tem_pendencia_financeira INTEGER DEFAULT 0",
      "bloqueado INTEGER DEFAULT 0",
      "id_situacao INTEGER",
      "descricao_situacao TEXT",
      "horario_atendimento TEXT",
      "regime_tributario TEXT",
      "orgao_publico INTEGER DEFAULT 0",
      "erro_envio TEXT",
      "aviso_cliente_servidor INTEGER DEFAULT 0",
      "id_remoto INTEGER",
      "erro_tipo TEXT"},
     {},
     {}},
    {"clientes_lojas",
     {"id INTEGER PK AUTOINCREMENT", "id_cliente INTEGER NOT NULL", "id_loja INTEGER NOT NULL",
      "data_vinculacao TEXT NOT NULL", "ativo INTEGER NOT NULL DEFAULT 1",
      "pendente_sync INTEGER NOT NULL DEFAULT 0", "edited_at TEXT", "updated_at_remoto TEXT"},
     {"UNIQUE (id_cliente, id_loja)", "idx_clientes_lojas_cliente (id_cliente)",
      "idx_clientes_lojas_loja (id_loja)", "idx_clientes_lojas_pendente (pendente_sync)"},
     {"id_cliente -> clientes(id)", "id_loja -> lojas(id)"}},
    {"responsaveis",
     {"id INTEGER PK AUTOINCREMENT", "id_cliente INTEGER NOT NULL", "nome TEXT", "estado_civil TEXT",
      "rg TEXT", "cpf TEXT", "endereco TEXT", "bairro TEXT", "cidade TEXT", "uf TEXT", "cep TEXT",
      "numero TEXT", "ibge TEXT", "cod_pais TEXT"},
     {"UNIQUE (id_cliente)"},
     {"id_cliente -> clientes(id) ON DELETE CASCADE"}},
    {"clientes_formas_pagamento",
     {"id INTEGER PK AUTOINCREMENT", "id_cliente INTEGER NOT NULL", "id_forma INTEGER NOT NULL",
      "desc_forma TEXT NOT NULL"},
     {"UNIQUE (id_cliente, id_forma)"},
     {"id_cliente -> clientes(id) ON DELETE CASCADE"}},
    {"clientes_condicoes_pagamento",
     {"id INTEGER PK AUTOINCREMENT", "id_cliente INTEGER NOT NULL", "id_condicao INTEGER NOT NULL",
      "desc_condicao TEXT NOT NULL"},
     {"UNIQUE (id_cliente, id_condicao)"},
     {"id_cliente -> clientes(id) ON DELETE CASCADE"}},
    {"tipos_endereco",
     {"id INTEGER PK AUTOINCREMENT", "id_tipo_end INTEGER NOT NULL", "cod_filial INTEGER NOT NULL",
      "cod_tipo_end INTEGER NOT NULL", "desc_endereco TEXT NOT NULL", "situacao TEXT"},
     {"UNIQUE (id_tipo_end, cod_filial)"},
     {}},
    {"tipos_telefone",
     {"id INTEGER PK AUTOINCREMENT", "id_tipo_telefone INTEGER NOT NULL", "cod_filial INTEGER NOT NULL",
      "cod_tip_tel INTEGER NOT NULL", "nom_tip_tel TEXT NOT NULL", "sgl_tip_tel TEXT", "situacao TEXT"},
     {"UNIQUE (id_tipo_telefone, cod_filial)"},
     {}},
    {"enderecos_cliente",
     {"id INTEGER PK AUTOINCREMENT",
      "id_cliente INTEGER NOT NULL",
      "id_pes_end INTEGER",
      "cod_pes_end INTEGER",
      "id_tipo_end INTEGER",
      "desc_tipo_endereco TEXT",
      "endereco TEXT",
      "numero TEXT",
      "complemento TEXT",
      "bairro TEXT",
      "cidade TEXT",
      "uf TEXT",
      "cep TEXT",
      "ibge TEXT",
      "cod_pais TEXT",
      "ponto_referencia TEXT",
      "padrao INTEGER DEFAULT 0",
      "data_criacao TEXT",
      "ultima_sincronizacao TEXT",
      "sincronizado INTEGER DEFAULT 0",
      "erro_envio TEXT",
      "erro_tipo TEXT"},
     {"idx_enderecos_cliente_cliente (id_cliente)", "idx_enderecos_cliente_padrao (id_cliente, padrao)",
      "ux_enderecos_cliente_cliente_pes_end UNIQUE (id_cliente, id_pes_end) PARTIAL",
      "ux_enderecos_cliente_cliente_composto UNIQUE (id_cliente, <expr>, <expr>, <expr>, <expr>, <expr>) "
      "PARTIAL"},
     {"id_cliente -> clientes(id) ON DELETE CASCADE"}},
    {"emails_cliente",
     {"id INTEGER PK AUTOINCREMENT", "id_cliente INTEGER NOT NULL", "id_email INTEGER", "cod_email INTEGER",
      "email TEXT NOT NULL", "padrao INTEGER DEFAULT 0", "data_criacao TEXT", "ultima_sincronizacao TEXT",
      "sincronizado INTEGER DEFAULT 0", "erro_envio TEXT", "erro_tipo TEXT"},
     {"idx_emails_cliente_cliente (id_cliente)", "idx_emails_cliente_padrao (id_cliente, padrao)",
      "ux_emails_cliente_cliente_id_email UNIQUE (id_cliente, id_email) PARTIAL",
      "ux_emails_cliente_cliente_email UNIQUE (id_cliente, <expr>) PARTIAL"},
     {"id_cliente -> clientes(id) ON DELETE CASCADE"}},
    {"telefones_cliente",
     {"id INTEGER PK AUTOINCREMENT", "id_cliente INTEGER NOT NULL", "id_telefone INTEGER",
      "cod_telefone INTEGER", "id_tipo_telefone INTEGER", "desc_tipo_telefone TEXT", "telefone TEXT NOT NULL",
      "padrao INTEGER DEFAULT 0", "observacao TEXT", "data_criacao TEXT", "ultima_sincronizacao TEXT",
      "sincronizado INTEGER DEFAULT 0", "erro_envio TEXT", "erro_tipo TEXT"},
     {"idx_telefones_cliente_cliente (id_cliente)", "idx_telefones_cliente_padrao (id_cliente, padrao)",
      "ux_telefones_cliente_cliente_id_telefone UNIQUE (id_cliente, id_telefone) PARTIAL",
      "ux_telefones_cliente_cliente_numero UNIQUE (id_cliente, <expr>) PARTIAL"},
     {"id_cliente -> clientes(id) ON DELETE CASCADE"}},
    {"produtos",
     {"id INTEGER PK AUTOINCREMENT", "descricao TEXT NOT NULL", "codigo TEXT", "codigo_barras TEXT",
      "unidade TEXT", "preco REAL", "fracao_qtde REAL", "id_produto_hadrel INTEGER",
      "data_criacao TEXT NOT NULL", "ultima_sincronizacao TEXT", "sincronizado INTEGER DEFAULT 0"},
     {"idx_produtos_codigo (codigo)"},
     {}},
    {"tabelas_preco",
     {"id INTEGER PK AUTOINCREMENT", "nome TEXT NOT NULL", "codigo TEXT", "tipo TEXT", "percentual REAL",
      "ordem_exibicao INTEGER NOT NULL DEFAULT 0", "data_criacao TEXT NOT NULL", "ultima_sincronizacao TEXT",
      "sincronizado INTEGER DEFAULT 0"},
     {"idx_tabelas_preco_codigo (codigo)"},
     {}},
    {"produtos_tabelas_preco",
     {"id INTEGER PK AUTOINCREMENT", "id_produto INTEGER NOT NULL", "id_tabela_preco INTEGER NOT NULL",
      "preco REAL NOT NULL", "data_criacao TEXT NOT NULL", "ultima_sincronizacao TEXT",
      "sincronizado INTEGER DEFAULT 0"},
     {"UNIQUE (id_produto, id_tabela_preco)"},
     {"id_produto -> produtos(id)", "id_tabela_preco -> tabelas_preco(id)"}},
    {"produtos_estoque",
     {"id INTEGER PK AUTOINCREMENT", "id_produto INTEGER NOT NULL", "cod_filial INTEGER NOT NULL",
      "saldo_atual REAL NOT NULL DEFAULT 0", "data_criacao TEXT NOT NULL", "ultima_sincronizacao TEXT",
      "sincronizado INTEGER DEFAULT 0"},
     {"UNIQUE (id_produto, cod_filial)"},
     {"id_produto -> produtos(id)"}},
    {"produtos_fotos",
     {"id INTEGER PK AUTOINCREMENT", "id_produto INTEGER NOT NULL", "cod_filial INTEGER", "cod_foto INTEGER",
      "descricao TEXT", "foto BLOB", "padrao INTEGER DEFAULT 0", "data_criacao TEXT NOT NULL",
      "ultima_sincronizacao TEXT", "sincronizado INTEGER DEFAULT 0"},
     {"idx_produtos_fotos_produto (id_produto)", "idx_produtos_fotos_padrao (id_produto, padrao)"},
     {"id_produto -> produtos(id) ON DELETE CASCADE"}},
    {"produto_embalagens",
     {"id INTEGER PK AUTOINCREMENT", "id_produto INTEGER NOT NULL", "cod_barra TEXT",
      "embalagem REAL NOT NULL", "preco_venda REAL", "preco_pacote REAL", "descricao_etiqueta TEXT",
      "inativo INTEGER DEFAULT 0"},
     {"idx_produto_embalagens_produto (id_produto)"},
     {"id_produto -> produtos(id) ON DELETE CASCADE"}},
    {"clientes_fotos",
     {"id INTEGER PK AUTOINCREMENT", "id_cliente INTEGER NOT NULL", "cod_filial INTEGER", "cod_foto INTEGER",
      "descricao TEXT", "foto BLOB", "padrao INTEGER DEFAULT 0", "data_criacao TEXT NOT NULL",
      "ultima_sincronizacao TEXT", "sincronizado INTEGER DEFAULT 0"},
     {"idx_clientes_fotos_cliente (id_cliente)", "idx_clientes_fotos_padrao (id_cliente, padrao)"},
     {"id_cliente -> clientes(id) ON DELETE CASCADE"}},
    {"rotas",
     {"id INTEGER PK AUTOINCREMENT", "nome TEXT NOT NULL", "id_vendedor INTEGER NOT NULL",
      "id_loja INTEGER NOT NULL", "data_criacao TEXT NOT NULL", "ativa INTEGER DEFAULT 1",
      "tipo_frequencia TEXT DEFAULT 'nenhuma'", "dia_semana INTEGER", "intervalo_dias INTEGER",
      "dia_mes INTEGER", "data_inicio TEXT", "proxima_execucao TEXT"},
     {"idx_rotas_vendedor (id_vendedor)", "idx_rotas_loja (id_loja)"},
     {"id_vendedor -> vendedores(id)", "id_loja -> lojas(id)"}},
    {"rotas_clientes",
     {"id INTEGER PK AUTOINCREMENT", "id_rota INTEGER NOT NULL", "id_cliente INTEGER NOT NULL",
      "ordem INTEGER NOT NULL", "data_criacao TEXT NOT NULL"},
     {},
     {"id_rota -> rotas(id)", "id_cliente -> clientes(id)"}},
    {"pedidos",
     {"id INTEGER PK AUTOINCREMENT",
      "codigo TEXT",
      "id_vendedor INTEGER NOT NULL",
      "id_loja INTEGER NOT NULL",
      "cod_filial INTEGER",
      "id_cliente INTEGER NOT NULL",
      "id_tabela_preco INTEGER",
      "id_rota INTEGER",
      "data_pedido TEXT NOT NULL",
      "valor_total REAL DEFAULT 0",
      "subtotal REAL DEFAULT 0",
      "desconto REAL DEFAULT 0",
      "desconto_percentual REAL DEFAULT 0",
      "acrescimo REAL DEFAULT 0",
      "acrescimo_percentual REAL DEFAULT 0",
      "frete REAL DEFAULT 0",
      "seguro REAL DEFAULT 0",
      "outras_despesas REAL DEFAULT 0",
      "observacoes TEXT",
      "status TEXT DEFAULT 'rascunho'",
      "tipo TEXT DEFAULT 'VENDA'",
      "data_criacao TEXT NOT NULL",
      "ultima_sincronizacao TEXT",
      "sincronizado INTEGER DEFAULT 0",
      "id_ped_venda_hadrel INTEGER",
      "cod_ped_venda_hadrel TEXT",
      "id_pessoa_cliente INTEGER",
      "erro_envio TEXT",
      "cliente_snapshot TEXT",
      "servidor_updated_at TEXT",
      "alterado_via_erp INTEGER DEFAULT 0",
      "id_forma INTEGER",
      "id_condicao INTEGER",
      "erro_tipo TEXT",
      "alterado_apos_envio INTEGER DEFAULT 0",
      "conteudo_enviado TEXT",
      "aviso_escritorio TEXT",
      "conteudo_em_envio TEXT",
      "alteracoes_erp TEXT",
      "sem_tabela_preco INTEGER DEFAULT 0"},
     {"idx_pedidos_vendedor (id_vendedor)", "idx_pedidos_cliente (id_cliente)",
      "idx_pedidos_lista (id_vendedor, id_loja, data_pedido, id, status, erro_envio, erro_tipo, valor_total, "
      "id_cliente, "
      "codigo, cod_ped_venda_hadrel)"},
     {"id_vendedor -> vendedores(id)", "id_loja -> lojas(id)", "id_cliente -> clientes(id)",
      "id_tabela_preco -> tabelas_preco(id)", "id_rota -> rotas(id)", "id_forma -> formas_pagamento(id)",
      "id_condicao -> condicoes_pagamento(id)"}},
    {"pedidos_itens",
     {"id INTEGER PK AUTOINCREMENT", "id_pedido INTEGER NOT NULL", "id_produto INTEGER NOT NULL",
      "quantidade REAL NOT NULL", "preco_unitario REAL NOT NULL", "preco_negociado REAL",
      "desconto_percentual REAL", "desconto_valor REAL", "acrescimo_percentual REAL", "acrescimo_valor REAL",
      "valor_frete REAL", "valor_seguro REAL", "valor_outras_despesas REAL", "valor_total REAL NOT NULL",
      "observacoes TEXT"},
     {"idx_pedidos_itens_pedido (id_pedido)"},
     {"id_pedido -> pedidos(id) ON DELETE CASCADE", "id_produto -> produtos(id)"}},
    {"rota_execucao",
     {"id INTEGER PK AUTOINCREMENT", "id_rota INTEGER NOT NULL", "data_execucao TEXT NOT NULL",
      "indice_atual INTEGER NOT NULL DEFAULT 0", "data_ultima_atualizacao TEXT NOT NULL",
      "finalizada INTEGER DEFAULT 0"},
     {"UNIQUE (id_rota, data_execucao)"},
     {"id_rota -> rotas(id)"}},
    {"rota_execucao_status",
     {"id INTEGER PK AUTOINCREMENT", "id_execucao INTEGER NOT NULL", "id_cliente INTEGER NOT NULL",
      "status TEXT NOT NULL", "data_atualizacao TEXT NOT NULL", "justificativa TEXT"},
     {"UNIQUE (id_execucao, id_cliente)"},
     {"id_execucao -> rota_execucao(id) ON DELETE CASCADE", "id_cliente -> clientes(id)"}},
    {"formas_pagamento",
     {"id INTEGER PK AUTOINCREMENT", "id_forma INTEGER", "codigo TEXT", "cod_filial INTEGER",
      "tenant_cnpj TEXT", "descricao TEXT NOT NULL", "ordem_exibicao INTEGER NOT NULL DEFAULT 0",
      "data_criacao TEXT NOT NULL", "ultima_sincronizacao TEXT", "sincronizado INTEGER DEFAULT 0"},
     {},
     {}},
    {"condicoes_pagamento",
     {"id INTEGER PK AUTOINCREMENT", "id_condicao INTEGER", "codigo TEXT", "cod_filial INTEGER",
      "tenant_cnpj TEXT", "descricao TEXT NOT NULL", "parcelas INTEGER DEFAULT 1",
      "ordem_exibicao INTEGER NOT NULL DEFAULT 0", "data_criacao TEXT NOT NULL", "ultima_sincronizacao TEXT",
      "sincronizado INTEGER DEFAULT 0"},
     {},
     {}},
    {"condicoes_pagamento_detalhe",
     {"id INTEGER PK AUTOINCREMENT", "id_condicao INTEGER NOT NULL", "cod_filial INTEGER",
      "parcela INTEGER NOT NULL", "dias INTEGER NOT NULL", "juros REAL DEFAULT 0", "desconto REAL DEFAULT 0",
      "data_criacao TEXT NOT NULL", "ultima_sincronizacao TEXT", "sincronizado INTEGER DEFAULT 0"},
     {},
     {"id_condicao -> condicoes_pagamento(id) ON DELETE CASCADE"}},
    {"config_postgres",
     {"id INTEGER PK AUTOINCREMENT", "host TEXT NOT NULL", "port INTEGER NOT NULL", "cnpj TEXT",
      "data_criacao TEXT NOT NULL", "ultima_atualizacao TEXT"},
     {},
     {}},
    {"config_senha_bloqueio",
     {"cod_filial TEXT PK", "senha_hash TEXT NOT NULL"},
     {"PRIMARY KEY (cod_filial)"},
     {}},
    {"drevant_tokens",
     {"id INTEGER PK AUTOINCREMENT", "access_token TEXT NOT NULL", "refresh_token TEXT NOT NULL",
      "data_atualizacao TEXT NOT NULL"},
     {},
     {}},
    {"sync_control",
     {"id INTEGER PK AUTOINCREMENT", "tipo_sync TEXT NOT NULL", "ultima_sincronizacao TEXT NOT NULL",
      "data_criacao TEXT NOT NULL", "data_atualizacao TEXT NOT NULL"},
     {"UNIQUE (tipo_sync)", "idx_sync_control_tipo (tipo_sync)"},
     {}},
    {"cidades",
     {"id INTEGER PK AUTOINCREMENT", "id_cidade INTEGER", "id_uf INTEGER", "cod_filial INTEGER",
      "id_pais INTEGER", "cod_cidade INTEGER", "desc_cidade TEXT NOT NULL", "ibge TEXT", "situacao TEXT",
      "data_criacao TEXT NOT NULL", "ultima_sincronizacao TEXT"},
     {"idx_cidades_desc (desc_cidade)", "idx_cidades_uf (id_uf)", "idx_cidades_id_cidade (id_cidade)"},
     {}},
};

// A null value gives an empty string, not an error. In the shape functions a catalogue field that
// is NULL therefore shows up as a gap in the line, which then fails to match the expected text.
std::string text(const QVariant &value) {
    return value.toString().toStdString();
}

// Takes its argument by value and sorts the copy, so the constant lists in kSchema can be passed
// in without being changed.
Lines sorted(Lines lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

// --- Reading a table's shape back from SQLite, in the notation of kSchema ---

Lines actualColumns(Database &db, const QString &table) {
    const QString sql =
        db.scalar("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {table}).toString();
    // One flag for the whole table is enough, since SQLite accepts AUTOINCREMENT only on a single
    // INTEGER PRIMARY KEY column. The word boundaries keep a longer identifier that contains the
    // word from matching. The match is case-sensitive, so the CREATE text must have the keyword in
    // capitals.
    const bool autoincrement = sql.contains(QRegularExpression("\\bAUTOINCREMENT\\b"));
    Lines columns;
    // The cid is the column's position in the table, so this order is what makes the result
    // comparable with the column list in kSchema without sorting.
    for (const DbRow &c : db.query("SELECT * FROM pragma_table_info(?) ORDER BY cid", {table})) {
        std::string line = text(c["name"]) + " " + text(c["type"]);
        // The parts are added in the fixed order NOT NULL, DEFAULT, PK, whatever their order in
        // the CREATE text. Entries in kSchema have to follow it: "ativo INTEGER NOT NULL DEFAULT
        // 1" matches, with the two parts swapped it would not.
        if (c["notnull"].toInt())
            line += " NOT NULL";
        // SQLite gives the default as the SQL expression, not as its value, and NULL where the
        // column has none. Testing for validity rather than for emptiness keeps a default such as
        // '' apart from no default at all.
        if (c["dflt_value"].isValid())
            line += " DEFAULT " + text(c["dflt_value"]);
        // The pk field is 0 for a column outside the key and otherwise its 1-based place in the
        // key, so anything but 0 means a key column. For cod_filial in config_senha_bloqueio,
        // whose table has no AUTOINCREMENT, this gives "cod_filial TEXT PK".
        if (c["pk"].toInt())
            line += autoincrement ? " PK AUTOINCREMENT" : " PK";
        columns.push_back(line);
    }
    return columns;
}

// Lists the indexes that SQLite keeps for the table, both those it made for constraints and those
// created by name. An INTEGER PRIMARY KEY is the rowid itself and has no index, which is why most
// tables in kSchema have no PRIMARY KEY entry.
Lines actualIndexes(Database &db, const QString &table) {
    Lines indexes;
    for (const DbRow &index : db.query("SELECT * FROM pragma_index_list(?)", {table})) {
        const QString name = index["name"].toString();
        std::string keys;
        // The xinfo form also reports the rowid that SQLite appends to an index entry; key = 1
        // leaves that out. The order by seqno matters because the position of a column decides
        // which searches the index can serve.
        for (const DbRow &key :
             db.query("SELECT * FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno", {name})) {
            if (!keys.empty())
                keys += ", ";
            // SQLite marks a key that is an expression with cid -2 and has no column name for it.
            // The placeholder records only that there is an expression at this position; a change
            // inside the expression goes unnoticed here and has to be caught by the unique cases.
            keys += key["cid"].toInt() == -2 ? "<expr>" : text(key["name"]);
            // No entry in kSchema has a descending key, so one appearing in the file would add "
            // DESC" and fail the comparison instead of passing as the same index.
            if (key["desc"].toInt())
                keys += " DESC";
        }
        // The origin is "u" for a UNIQUE constraint, "pk" for a primary key and "c" for a CREATE
        // INDEX. The first two have names generated by SQLite, so they are described by their keys
        // alone; a created index is part of the schema by name, so its name is kept.
        const QString origin = index["origin"].toString();
        if (origin == "u")
            indexes.push_back("UNIQUE (" + keys + ")");
        else if (origin == "pk")
            indexes.push_back("PRIMARY KEY (" + keys + ")");
        else
            indexes.push_back(name.toStdString() + (index["unique"].toInt() ? " UNIQUE" : "") + " (" + keys +
                              ")" + (index["partial"].toInt() ? " PARTIAL" : ""));
    }
    return indexes;
}

Lines actualForeignKeys(Database &db, const QString &table) {
    Lines keys;
    for (const DbRow &fk : db.query("SELECT * FROM pragma_foreign_key_list(?) ORDER BY id, seq", {table})) {
        std::string line = text(fk["from"]) + " -> " + text(fk["table"]) + "(" + text(fk["to"]) + ")";
        // NO ACTION is what SQLite reports when the CREATE text gives no action, and it is left
        // out to keep the notation short. Other actions, RESTRICT among them, are written out and
        // so count as a difference.
        if (fk["on_delete"].toString() != "NO ACTION")
            line += " ON DELETE " + text(fk["on_delete"]);
        // No entry in kSchema has an update action. Reading it anyway means that one added to the
        // create step makes the comparison fail until it is listed.
        if (fk["on_update"].toString() != "NO ACTION")
            line += " ON UPDATE " + text(fk["on_update"]);
        keys.push_back(line);
    }
    return keys;
}

// Every test starts from a new file made by the create step alone: the start-up pass adds
// columns and indexes of its own, which are not part of this contract.
class DatabaseTablesTest : public testing::Test {
protected:
    // The order counts: the lifecycle without the start-up pass has to be in place before
    // database() is called, since that call is what opens the new file and would otherwise run the
    // pass as well.
    void SetUp() override {
        DatabaseLifecycle createOnly = DatabaseLifecycle::standard();
        createOnly.startupPass = nullptr;
        // The setting stays on the helper for the whole test, so a test that closes the file and
        // asks for the database again, as the last two do, still gets the create step alone.
        helper().setLifecycle(createOnly);
        helper().resetLocalDatabase();
        db = helper().database();
    }
    // Lets go of the connection before the helper is changed, then puts the standard lifecycle
    // back, because the helper outlives the fixture and later tests in the same process would
    // otherwise run without a start-up pass. The pointer may already be null here, as some tests
    // reset it; resetting it again does nothing.
    void TearDown() override {
        db.reset();
        helper().setLifecycle(DatabaseLifecycle::standard());
    }
    static DatabaseHelper &helper() { return DatabaseHelper::instance(); }

    // Shared with the helper, so holding it here can keep the connection alive. A test that closes
    // or removes the file has to reset this pointer first, and must not use it afterwards unless
    // it is assigned again.
    std::shared_ptr<Database> db;
};

// Compares the set of tables first and then each table in detail, so a missing or an extra table
// is reported by name before the detailed differences.
TEST_F(DatabaseTablesTest, NewFileHasExactlyTheCurrentSchema) {
    // The same number is expected at the end of the last test in this file; a new schema version
    // has to be entered in both places.
    EXPECT_EQ(db->userVersion(), 53);

    Lines expectedTables;
    for (const TableShape &table : kSchema)
        expectedTables.push_back(table.name);
    Lines actualTables;
    // Names that begin with sqlite_ belong to SQLite. One of them, sqlite_sequence, appears by
    // itself as soon as a table uses AUTOINCREMENT, and would otherwise count as an unexpected
    // table.
    for (const DbRow &row :
         db->query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))
        actualTables.push_back(text(row["name"]));
    EXPECT_EQ(sorted(actualTables), sorted(expectedTables));

    // EXPECT is used and not ASSERT, so the loop goes on after a difference and one run shows all
    // tables that need attention. A table missing from the file reads back as three empty lists
    // and fails at its columns.
    for (const TableShape &table : kSchema) {
        SCOPED_TRACE(table.name);
        const QString name = QString::fromStdString(table.name);
        EXPECT_EQ(actualColumns(*db, name), table.columns);
        EXPECT_EQ(sorted(actualIndexes(*db, name)), sorted(table.indexes));
        EXPECT_EQ(sorted(actualForeignKeys(*db, name)), sorted(table.foreignKeys));
    }
}

// --- Deletion rules ---

// One row of every parent, all with id 1, for the references a case does not test.
const char *const kBaseRows = R"(
    INSERT INTO vendedores (id, nome, data_criacao) VALUES (1, 'Vendedor', 'T');
    INSERT INTO lojas (id, nome, data_criacao) VALUES (1, 'Loja', 'T');
    INSERT INTO clientes (id, razao_social, data_criacao) VALUES (1, 'Cliente', 'T');
    INSERT INTO produtos (id, descricao, data_criacao) VALUES (1, 'Produto', 'T');
    INSERT INTO tabelas_preco (id, nome, data_criacao) VALUES (1, 'Tabela', 'T');
    INSERT INTO formas_pagamento (id, descricao, data_criacao) VALUES (1, 'Forma', 'T');
    INSERT INTO condicoes_pagamento (id, descricao, data_criacao) VALUES (1, 'Condição', 'T');
    INSERT INTO rotas (id, nome, id_vendedor, id_loja, data_criacao) VALUES (1, 'Rota', 1, 1, 'T');
    INSERT INTO rota_execucao (id, id_rota, data_execucao, data_ultima_atualizacao) VALUES (1, 1, 'D1', 'T');
    INSERT INTO pedidos (id, id_vendedor, id_loja, id_cliente, data_pedido, data_criacao) VALUES (1, 1, 1, 1, 'D', 'T');
)";

// A fresh row of each parent table, so that a case's parent has no other children.
const std::map<std::string, QString> kNewParent = {
    {"clientes", "INSERT INTO clientes (razao_social, data_criacao) VALUES ('Outro', 'T')"},
    {"lojas", "INSERT INTO lojas (nome, data_criacao) VALUES ('Outra', 'T')"},
    {"vendedores", "INSERT INTO vendedores (nome, data_criacao) VALUES ('Outro', 'T')"},
    {"produtos", "INSERT INTO produtos (descricao, data_criacao) VALUES ('Outro', 'T')"},
    {"tabelas_preco", "INSERT INTO tabelas_preco (nome, data_criacao) VALUES ('Outra', 'T')"},
    {"formas_pagamento", "INSERT INTO formas_pagamento (descricao, data_criacao) VALUES ('Outra', 'T')"},
    {"condicoes_pagamento",
     "INSERT INTO condicoes_pagamento (descricao, data_criacao) VALUES ('Outra', 'T')"},
    {"rotas", "INSERT INTO rotas (nome, id_vendedor, id_loja, data_criacao) VALUES ('Outra', 1, 1, 'T')"},
    {"rota_execucao",
     "INSERT INTO rota_execucao (id_rota, data_execucao, data_ultima_atualizacao) VALUES (1, 'D2', 'T')"},
    {"pedidos", "INSERT INTO pedidos (id_vendedor, id_loja, id_cliente, data_pedido, data_criacao) VALUES "
                "(1, 1, 1, 'D', 'T')"},
};

// The parent row is made from kNewParent and the child row from the statement here, so a case
// needs to name only the one reference it is about.
struct DeletionCase {
    // Has to be a key of kNewParent: the lookup uses at(), which throws for an unknown table and
    // ends the test there.
    std::string parent;
    // Used as a table name in SQL text to look up and delete the child, so it has to be the table
    // that childInsert writes to.
    std::string child;
    QString childInsert; // '?' is the parent's id
    // True expects the child to be deleted along with the parent, false expects the deletion of
    // the parent to be refused. It must agree with ON DELETE CASCADE in the foreignKeys of
    // kSchema.
    bool cascades;
};

// Holds one case for each foreign key listed in kSchema, so a new reference there calls for a new
// case here. References other than the one tested point at id 1 from kBaseRows. For example,
// pedidos_itens appears twice: with a new order and product 1 it must cascade, with order 1 and a
// new product it must hold the product back.
const std::vector<DeletionCase> kDeletionCases = {
    // Cascading children go with their parent.
    {"clientes", "responsaveis", "INSERT INTO responsaveis (id_cliente) VALUES (?)", true},
    {"clientes", "clientes_formas_pagamento",
     "INSERT INTO clientes_formas_pagamento (id_cliente, id_forma, desc_forma) VALUES (?, 1, 'F')", true},
    {"clientes", "clientes_condicoes_pagamento",
     "INSERT INTO clientes_condicoes_pagamento (id_cliente, id_condicao, desc_condicao) VALUES (?, 1, 'C')",
     true},
    {"clientes", "enderecos_cliente",
     "INSERT INTO enderecos_cliente (id_cliente, endereco) VALUES (?, 'Rua')", true},
    {"clientes", "emails_cliente", "INSERT INTO emails_cliente (id_cliente, email) VALUES (?, 'a@b.com')",
     true},
    {"clientes", "telefones_cliente", "INSERT INTO telefones_cliente (id_cliente, telefone) VALUES (?, '1')",
     true},
    {"clientes", "clientes_fotos", "INSERT INTO clientes_fotos (id_cliente, data_criacao) VALUES (?, 'T')",
     true},
    {"produtos", "produtos_fotos", "INSERT INTO produtos_fotos (id_produto, data_criacao) VALUES (?, 'T')",
     true},
    {"produtos", "produto_embalagens", "INSERT INTO produto_embalagens (id_produto, embalagem) VALUES (?, 6)",
     true},
    {"pedidos", "pedidos_itens",
     "INSERT INTO pedidos_itens (id_pedido, id_produto, quantidade, preco_unitario, valor_total) "
     "VALUES (?, 1, 1, 1, 1)",
     true},
    {"rota_execucao", "rota_execucao_status",
     "INSERT INTO rota_execucao_status (id_execucao, id_cliente, status, data_atualizacao) VALUES (?, 1, "
     "'S', 'T')",
     true},
    {"condicoes_pagamento", "condicoes_pagamento_detalhe",
     "INSERT INTO condicoes_pagamento_detalhe (id_condicao, parcela, dias, data_criacao) VALUES (?, 1, 30, "
     "'T')",
     true},

    // A parent still referenced without cascade stays.
    {"clientes", "clientes_lojas",
     "INSERT INTO clientes_lojas (id_cliente, id_loja, data_vinculacao) VALUES (?, 1, 'T')", false},
    {"clientes", "pedidos",
     "INSERT INTO pedidos (id_vendedor, id_loja, id_cliente, data_pedido, data_criacao) VALUES (1, 1, ?, "
     "'D', 'T')",
     false},
    {"clientes", "rotas_clientes",
     "INSERT INTO rotas_clientes (id_rota, id_cliente, ordem, data_criacao) VALUES (1, ?, 1, 'T')", false},
    {"clientes", "rota_execucao_status",
     "INSERT INTO rota_execucao_status (id_execucao, id_cliente, status, data_atualizacao) VALUES (1, ?, "
     "'S', 'T')",
     false},
    {"lojas", "clientes_lojas",
     "INSERT INTO clientes_lojas (id_cliente, id_loja, data_vinculacao) VALUES (1, ?, 'T')", false},
    {"lojas", "pedidos",
     "INSERT INTO pedidos (id_vendedor, id_loja, id_cliente, data_pedido, data_criacao) VALUES (1, ?, 1, "
     "'D', 'T')",
     false},
    {"lojas", "rotas", "INSERT INTO rotas (nome, id_vendedor, id_loja, data_criacao) VALUES ('R', 1, ?, 'T')",
     false},
    {"vendedores", "pedidos",
     "INSERT INTO pedidos (id_vendedor, id_loja, id_cliente, data_pedido, data_criacao) VALUES (?, 1, 1, "
     "'D', 'T')",
     false},
    {"vendedores", "rotas",
     "INSERT INTO rotas (nome, id_vendedor, id_loja, data_criacao) VALUES ('R', ?, 1, 'T')", false},
    {"produtos", "produtos_tabelas_preco",
     "INSERT INTO produtos_tabelas_preco (id_produto, id_tabela_preco, preco, data_criacao) VALUES (?, 1, 1, "
     "'T')",
     false},
    {"produtos", "produtos_estoque",
     "INSERT INTO produtos_estoque (id_produto, cod_filial, data_criacao) VALUES (?, 1, 'T')", false},
    {"produtos", "pedidos_itens",
     "INSERT INTO pedidos_itens (id_pedido, id_produto, quantidade, preco_unitario, valor_total) "
     "VALUES (1, ?, 1, 1, 1)",
     false},
    {"tabelas_preco", "produtos_tabelas_preco",
     "INSERT INTO produtos_tabelas_preco (id_produto, id_tabela_preco, preco, data_criacao) VALUES (1, ?, 1, "
     "'T')",
     false},
    {"tabelas_preco", "pedidos",
     "INSERT INTO pedidos (id_vendedor, id_loja, id_cliente, id_tabela_preco, data_pedido, data_criacao) "
     "VALUES (1, 1, 1, ?, 'D', 'T')",
     false},
    {"rotas", "rota_execucao",
     "INSERT INTO rota_execucao (id_rota, data_execucao, data_ultima_atualizacao) VALUES (?, 'D', 'T')",
     false},
    {"rotas", "rotas_clientes",
     "INSERT INTO rotas_clientes (id_rota, id_cliente, ordem, data_criacao) VALUES (?, 1, 1, 'T')", false},
    {"rotas", "pedidos",
     "INSERT INTO pedidos (id_vendedor, id_loja, id_cliente, id_rota, data_pedido, data_criacao) "
     "VALUES (1, 1, 1, ?, 'D', 'T')",
     false},
    {"formas_pagamento", "pedidos",
     "INSERT INTO pedidos (id_vendedor, id_loja, id_cliente, id_forma, data_pedido, data_criacao) "
     "VALUES (1, 1, 1, ?, 'D', 'T')",
     false},
    {"condicoes_pagamento", "pedidos",
     "INSERT INTO pedidos (id_vendedor, id_loja, id_cliente, id_condicao, data_pedido, data_criacao) "
     "VALUES (1, 1, 1, ?, 'D', 'T')",
     false},
};

// The shape test shows what the foreign keys say; this one shows that the connection enforces
// them. SQLite ignores foreign keys unless they are switched on for the connection, and then both
// kinds of case would fail.
TEST_F(DatabaseTablesTest, DeletionCascadesOrIsRefusedByTheForeignKeys) {
    // Needed before the loop, because both the parent and the child statements refer to rows with
    // id 1. These rows stay in place for all cases.
    db->executeScript(kBaseRows);
    for (const DeletionCase &c : kDeletionCases) {
        SCOPED_TRACE(c.parent + " <- " + c.child);
        const QString parent = QString::fromStdString(c.parent);
        const QString child = QString::fromStdString(c.child);
        // The base rows already hold id 1, so the new parent gets a higher id and has no children
        // yet. If the base row were deleted instead, its other children could refuse the deletion
        // and hide which reference was at work.
        const qint64 parentId = db->insert(kNewParent.at(c.parent));
        // The child's id is kept so that the checks below look at this very row; the child table
        // may also hold base rows, as pedidos does.
        const qint64 childId = db->insert(c.childInsert, {parentId});
        // A table name cannot be bound as a parameter, so it is put into the text, while the id is
        // bound. The id is the primary key, so the count is either 0 or 1.
        const auto exists = [&](const QString &table, qint64 id) {
            return db->scalar(QString("SELECT COUNT(*) FROM %1 WHERE id = ?").arg(table), {id}).toInt() == 1;
        };

        if (c.cascades) {
            // The expected count is 1 although two rows disappear: the count covers the rows the
            // statement deletes itself, not those removed by the cascade.
            EXPECT_EQ(db->deleteRows(parent, "id = ?", {parentId}), 1);
            EXPECT_FALSE(exists(child, childId)) << "the child goes with its parent";
            continue;
        }
        try {
            db->deleteRows(parent, "id = ?", {parentId});
            // Reached only when no exception came. The test goes on after it, so the checks below
            // then also report which rows are gone.
            ADD_FAILURE() << "the referenced parent was deleted";
        } catch (const DatabaseError &e) {
            // The extended code is compared because the plain constraint code is shared with
            // UNIQUE and NOT NULL failures. A DatabaseError for another cause, such as a misspelt
            // table, fails here instead of passing as a refusal.
            EXPECT_EQ(e.extendedCode(), SQLITE_CONSTRAINT_FOREIGNKEY);
        }
        // A refused deletion must leave both rows, so neither the parent is lost nor the child
        // silently removed.
        EXPECT_TRUE(exists(parent, parentId));
        EXPECT_TRUE(exists(child, childId));
        // Once the reference is gone, the parent may go.
        db->deleteRows(child, "id = ?", {childId});
        // Success now proves that the child was the one thing holding the parent back. It also
        // clears up: after either kind of case the new parent and child are gone, and the next
        // case finds just the base rows.
        EXPECT_EQ(db->deleteRows(parent, "id = ?", {parentId}), 1);
    }
}

// --- Unique rules ---

struct UniqueCase {
    // Used only as the trace label that tells which case failed.
    std::string name;
    // Must succeed in every case. An error here is not caught inside the test body, so a mistake
    // in the setup ends the test as a failure and cannot pass for the refusal being tested.
    QString first;
    // Should differ from the first statement, or repeat it, only in what the rule is about. The
    // cases on ERP ids use different phones, e-mails or streets, so that the shared id alone can
    // cause the refusal.
    QString second;
    // True when the second statement must fail with a constraint violation, false when both rows
    // must be able to stand side by side.
    bool refused;
};

// The cases for phones, e-mails and addresses cover what the shape test sees only as <expr> and
// PARTIAL. Without punctuation and blanks, '(11) 9999-0000' and '+11 9999.0000' both come to
// 1199990000, so the second is refused for the same client. Two blank phones are accepted, because
// a partial index leaves out the rows that fail its condition. The last case tests NOT NULL and
// needs no earlier row, so its first statement is a SELECT that changes nothing.
const std::vector<UniqueCase> kUniqueCases = {
    {"phones differing only in punctuation",
     "INSERT INTO telefones_cliente (id_cliente, telefone) VALUES (1, '(11) 9999-0000')",
     "INSERT INTO telefones_cliente (id_cliente, telefone) VALUES (1, '+11 9999.0000')", true},
    {"the same phone for another client",
     "INSERT INTO telefones_cliente (id_cliente, telefone) VALUES (1, '(11) 9999-0000')",
     "INSERT INTO telefones_cliente (id_cliente, telefone) VALUES (2, '(11) 9999-0000')", false},
    {"blank phones", "INSERT INTO telefones_cliente (id_cliente, telefone) VALUES (1, ' ')",
     "INSERT INTO telefones_cliente (id_cliente, telefone) VALUES (1, ' ')", false},
    {"the same ERP phone id",
     "INSERT INTO telefones_cliente (id_cliente, id_telefone, telefone) VALUES (1, 7, '1')",
     "INSERT INTO telefones_cliente (id_cliente, id_telefone, telefone) VALUES (1, 7, '2')", true},
    {"e-mails differing only in case and end blanks",
     "INSERT INTO emails_cliente (id_cliente, email) VALUES (1, 'ana@loja.com')",
     "INSERT INTO emails_cliente (id_cliente, email) VALUES (1, ' ANA@Loja.com ')", true},
    {"the same e-mail for another client",
     "INSERT INTO emails_cliente (id_cliente, email) VALUES (1, 'ana@loja.com')",
     "INSERT INTO emails_cliente (id_cliente, email) VALUES (2, 'ana@loja.com')", false},
    {"blank e-mails", "INSERT INTO emails_cliente (id_cliente, email) VALUES (1, '')",
     "INSERT INTO emails_cliente (id_cliente, email) VALUES (1, '  ')", false},
    {"the same ERP e-mail id",
     "INSERT INTO emails_cliente (id_cliente, id_email, email) VALUES (1, 7, 'a@x.com')",
     "INSERT INTO emails_cliente (id_cliente, id_email, email) VALUES (1, 7, 'b@x.com')", true},
    {"addresses differing only in case and end blanks",
     "INSERT INTO enderecos_cliente (id_cliente, cep, endereco, numero, bairro, cidade) "
     "VALUES (1, '01000-000', 'Rua A', '10', 'Centro', 'Santos')",
     "INSERT INTO enderecos_cliente (id_cliente, cep, endereco, numero, bairro, cidade) "
     "VALUES (1, ' 01000-000', 'rua a ', '10 ', 'CENTRO', 'santos')",
     true},
    {"addresses whose number differs only in case",
     "INSERT INTO enderecos_cliente (id_cliente, cep, endereco, numero, bairro, cidade) "
     "VALUES (1, '01000-000', 'Rua A', '10A', 'Centro', 'Santos')",
     "INSERT INTO enderecos_cliente (id_cliente, cep, endereco, numero, bairro, cidade) "
     "VALUES (1, '01000-000', 'Rua A', '10a', 'Centro', 'Santos')",
     true},
    {"addresses differing in the number",
     "INSERT INTO enderecos_cliente (id_cliente, cep, endereco, numero, bairro, cidade) "
     "VALUES (1, '01000-000', 'Rua A', '10', 'Centro', 'Santos')",
     "INSERT INTO enderecos_cliente (id_cliente, cep, endereco, numero, bairro, cidade) "
     "VALUES (1, '01000-000', 'Rua A', '12', 'Centro', 'Santos')",
     false},
    {"addresses without a street",
     "INSERT INTO enderecos_cliente (id_cliente, endereco, cep) VALUES (1, NULL, '1')",
     "INSERT INTO enderecos_cliente (id_cliente, endereco, cep) VALUES (1, ' ', '1')", false},
    {"the same ERP address id",
     "INSERT INTO enderecos_cliente (id_cliente, id_pes_end, endereco) VALUES (1, 7, 'A')",
     "INSERT INTO enderecos_cliente (id_cliente, id_pes_end, endereco) VALUES (1, 7, 'B')", true},
    {"the same login",
     "INSERT INTO usuarios (nome, usuario, senha_hash, data_criacao) VALUES ('A', 'ana', 'h', 'T')",
     "INSERT INTO usuarios (nome, usuario, senha_hash, data_criacao) VALUES ('B', 'ana', 'h', 'T')", true},
    {"a second link of a client to a store",
     "INSERT INTO clientes_lojas (id_cliente, id_loja, data_vinculacao) VALUES (1, 1, 'T')",
     "INSERT INTO clientes_lojas (id_cliente, id_loja, data_vinculacao, ativo) VALUES (1, 1, 'T', 0)", true},
    {"a second responsible person", "INSERT INTO responsaveis (id_cliente, nome) VALUES (1, 'A')",
     "INSERT INTO responsaveis (id_cliente, nome) VALUES (1, 'B')", true},
    {"a client's payment form twice",
     "INSERT INTO clientes_formas_pagamento (id_cliente, id_forma, desc_forma) VALUES (1, 3, 'A')",
     "INSERT INTO clientes_formas_pagamento (id_cliente, id_forma, desc_forma) VALUES (1, 3, 'B')", true},
    {"a client's payment condition twice",
     "INSERT INTO clientes_condicoes_pagamento (id_cliente, id_condicao, desc_condicao) VALUES (1, 3, 'A')",
     "INSERT INTO clientes_condicoes_pagamento (id_cliente, id_condicao, desc_condicao) VALUES (1, 3, 'B')",
     true},
    {"an address type twice in one branch",
     "INSERT INTO tipos_endereco (id_tipo_end, cod_filial, cod_tipo_end, desc_endereco) VALUES (5, 1, 1, "
     "'A')",
     "INSERT INTO tipos_endereco (id_tipo_end, cod_filial, cod_tipo_end, desc_endereco) VALUES (5, 1, 2, "
     "'B')",
     true},
    {"an address type in another branch",
     "INSERT INTO tipos_endereco (id_tipo_end, cod_filial, cod_tipo_end, desc_endereco) VALUES (5, 1, 1, "
     "'A')",
     "INSERT INTO tipos_endereco (id_tipo_end, cod_filial, cod_tipo_end, desc_endereco) VALUES (5, 2, 1, "
     "'A')",
     false},
    {"a phone type twice in one branch",
     "INSERT INTO tipos_telefone (id_tipo_telefone, cod_filial, cod_tip_tel, nom_tip_tel) VALUES (5, 1, 1, "
     "'A')",
     "INSERT INTO tipos_telefone (id_tipo_telefone, cod_filial, cod_tip_tel, nom_tip_tel) VALUES (5, 1, 2, "
     "'B')",
     true},
    {"a second price of a product in one table",
     "INSERT INTO produtos_tabelas_preco (id_produto, id_tabela_preco, preco, data_criacao) VALUES (1, 1, 1, "
     "'T')",
     "INSERT INTO produtos_tabelas_preco (id_produto, id_tabela_preco, preco, data_criacao) VALUES (1, 1, 2, "
     "'T')",
     true},
    {"a second stock row of a product in one branch",
     "INSERT INTO produtos_estoque (id_produto, cod_filial, data_criacao) VALUES (1, 1, 'T')",
     "INSERT INTO produtos_estoque (id_produto, cod_filial, data_criacao) VALUES (1, 1, 'T')", true},
    {"a second run of a route at the same time",
     "INSERT INTO rota_execucao (id_rota, data_execucao, data_ultima_atualizacao) VALUES (1, 'D', 'T')",
     "INSERT INTO rota_execucao (id_rota, data_execucao, data_ultima_atualizacao) VALUES (1, 'D', 'T')",
     true},
    {"a second outcome for a client in one run",
     "INSERT INTO rota_execucao_status (id_execucao, id_cliente, status, data_atualizacao) VALUES (1, 1, "
     "'A', 'T')",
     "INSERT INTO rota_execucao_status (id_execucao, id_cliente, status, data_atualizacao) VALUES (1, 1, "
     "'B', 'T')",
     true},
    {"a second bookkeeping row for a key",
     "INSERT INTO sync_control (tipo_sync, ultima_sincronizacao, data_criacao, data_atualizacao) "
     "VALUES ('clientes', 'T', 'T', 'T')",
     "INSERT INTO sync_control (tipo_sync, ultima_sincronizacao, data_criacao, data_atualizacao) "
     "VALUES ('clientes', 'T', 'T', 'T')",
     true},
    {"a second lock PIN for a scope",
     "INSERT INTO config_senha_bloqueio (cod_filial, senha_hash) VALUES ('app', 'a')",
     "INSERT INTO config_senha_bloqueio (cod_filial, senha_hash) VALUES ('app', 'b')", true},
    {"a person id twice", "INSERT INTO pessoas (id_pessoa, data_criacao) VALUES (9, 'T')",
     "INSERT INTO pessoas (id_pessoa, data_criacao) VALUES (9, 'T')", true},
    {"a client without a legal name", "SELECT 1",
     "INSERT INTO clientes (razao_social, data_criacao) VALUES (NULL, 'T')", true},
};

// Runs both statements of a case inside one transaction that is always abandoned. Isolation
// matters because cases reuse values: the first two both begin by giving client 1 the phone '(11)
// 9999-0000', so a row left by one would make the other fail at its first statement.
TEST_F(DatabaseTablesTest, UniqueAndNotNullRulesRefuseOnlyRealDuplicates) {
    db->executeScript(kBaseRows);
    // The base rows hold only client 1. The cases "for another client" need client 2 to exist, or
    // the foreign key would refuse their second row and the uniqueness rule would not be tested.
    db->insert("INSERT INTO clientes (id, razao_social, data_criacao) VALUES (2, 'Outro', 'T')");
    // An empty type of its own, so that the handler around the transaction catches the deliberate
    // exit and nothing else. A DatabaseError from the first statement passes it by and fails the
    // test.
    struct Undo {};
    for (const UniqueCase &c : kUniqueCases) {
        SCOPED_TRACE(c.name);
        try {
            // Relies on transaction() rolling back when its function throws and then letting the
            // exception through.
            db->transaction([&] {
                db->execute(c.first);
                // The error is caught inside the transaction, so a refused second row and an
                // accepted one both go on to the same throw below. SQLite by default undoes just
                // the statement that broke a constraint, leaving the first row and the transaction
                // in place until then.
                try {
                    db->execute(c.second);
                    EXPECT_FALSE(c.refused) << "the second row was accepted";
                } catch (const DatabaseError &e) {
                    // The message of the database is added to the output, because for an
                    // unexpected refusal it names the index or the columns that clashed.
                    EXPECT_TRUE(c.refused) << e.message().toStdString();
                    // Keeps a broken statement from passing as a refusal: a syntax error or an
                    // unknown column also raises DatabaseError, but is not a constraint violation.
                    EXPECT_TRUE(e.isConstraintViolation()) << e.message().toStdString();
                }
                throw Undo{}; // each case starts from the base rows
            });
        } catch (const Undo &) {
        }
    }
}

// Inserts an order with just the columns that are NOT NULL and have no default, then reads the row
// back to see what SQLite filled in. The shape test compares the text of the defaults; this test
// covers the values and types that a reader of the row gets.
TEST_F(DatabaseTablesTest, NewOrderTakesItsDefaults) {
    db->executeScript(kBaseRows);
    const qint64 id = db->insert("INSERT INTO pedidos (id_vendedor, id_loja, id_cliente, data_pedido, "
                                 "data_criacao) VALUES (1, 1, 1, 'D', 'T')");
    // The row was inserted just above, so a result is expected and is dereferenced at once.
    const DbRow order = *db->queryFirst("SELECT * FROM pedidos WHERE id = ?", {id});
    EXPECT_EQ(order["status"].toString(), "rascunho");
    EXPECT_EQ(order["tipo"].toString(), "VENDA");
    // These are the REAL columns of pedidos, all of them declared with DEFAULT 0.
    for (const char *amount : {"valor_total", "subtotal", "desconto", "desconto_percentual", "acrescimo",
                               "acrescimo_percentual", "frete", "seguro", "outras_despesas"}) {
        SCOPED_TRACE(amount);
        // The default is written as the integer 0, but a column declared REAL turns it into 0.0
        // when it is stored, so it reads back as a Double. With an INTEGER column the value would
        // still be zero, but the type would differ.
        EXPECT_EQ(order[amount].typeId(), QMetaType::Double) << "amounts read back as reals";
        EXPECT_EQ(order[amount].toDouble(), 0.0);
    }
    EXPECT_EQ(order["sincronizado"].toLongLong(), 0);
    EXPECT_EQ(order["alterado_via_erp"].toLongLong(), 0);
    // The column has no default, so it is NULL and reads back as an invalid QVariant. A 0 would
    // not do in its place, since the foreign key would then look for a price table with id 0.
    EXPECT_FALSE(order["id_tabela_preco"].isValid());
}

// Shows the effect of AUTOINCREMENT on clientes. A plain rowid table normally gives the highest
// existing id plus one, so deleting the last row frees its id. With ids 1 and 2 and row 2 deleted,
// the next row would be 2 again; here it has to be 3 or more.
TEST_F(DatabaseTablesTest, DeletedIdsAreNeverGivenAgain) {
    const QString insert = "INSERT INTO clientes (razao_social, data_criacao) VALUES ('C', 'T')";
    // Leaves one row in the table, so the deletion below removes the highest id without emptying
    // the table.
    db->insert(insert);
    const qint64 last = db->insert(insert);
    db->deleteRows("clientes", "id = ?", {last});
    // Only "greater" is required, not "one more": AUTOINCREMENT promises ids that grow, but not
    // ids without gaps.
    EXPECT_GT(db->insert(insert), last);

    // Also after the connection is closed and the file opened again.
    const qint64 again = db->insert(insert);
    // Deletes the highest id again just before closing, so that no row in the file shows it was
    // ever used. What remains is the counter SQLite keeps in sqlite_sequence.
    db->deleteRows("clientes", "id = ?", {again});
    // The fixture's share of the connection goes first, so that the helper's close is not held up
    // by it.
    db.reset();
    helper().closeAndReset();
    // A new connection has no memory of the old one, so the larger id can come only from the
    // counter stored in the file. A counter held in memory would pass the first half of the test
    // and fail here.
    EXPECT_GT(helper().database()->insert(insert), again);
}

// --- A version-0 file that is not ours ---

QByteArray readFile(const QString &path) {
    // Reads the raw bytes without going through SQLite, so a comparison also notices changes that
    // a query would not show. A file that cannot be opened gives an empty array, the same as an
    // empty file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds a file that has version 0 but already holds one table, then opens it through the helper.
// A clash must leave the file byte for byte as it was, not half filled; the one accepted table
// must survive with its row while the rest of the schema is made around it.
TEST_F(DatabaseTablesTest, VersionZeroFileHoldingATableIsLeftAsItWas) {
    struct Case {
        // Placed into the SQL text of the script and of the last query, so it has to be a plain
        // table name.
        QString table;
        // False expects database() to throw and the file to stay unchanged, true expects the
        // finished schema with the old row kept.
        bool opens;
    };
    // The first two names are the first and the last table of kSchema. A clash on the first stops
    // before anything is made, while a clash on the last shows that all the work done up to then
    // is undone.
    const std::vector<Case> cases = {
        {"usuarios", false},      // the first statement fails
        {"cidades", false},       // the last table fails: everything made before it goes too
        {"drevant_tokens", true}, // the ERP token store may have made it; it is kept with its rows
    };
    // Taken once before the loop, since each case removes and rebuilds the file at this same path.
    const QString path = helper().getDatabaseFilePath();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        // Matters in the first round, when the fixture still holds the connection from SetUp. In
        // later rounds the pointer is already null and the call does nothing.
        db.reset();
        helper().closeAndReset();
        // An assertion that stops the test: if the old file stayed, the script below would run on
        // a database that already has the schema, and the case would no longer be about a
        // version-0 file.
        ASSERT_TRUE(QFile::remove(path));
        {
            // Opens the path directly and not through the helper, so no create step runs and the
            // version stays at 0. The enclosing block ends this connection before the bytes are
            // read and the helper opens the file.
            auto foreign = Database::open(path);
            // The columns are those that kSchema gives for drevant_tokens. Under the names
            // usuarios and cidades the same body makes a table of the wrong shape. A single arg()
            // fills both places where the name stands.
            foreign->executeScript(
                QString(
                    "CREATE TABLE %1 (id INTEGER PRIMARY KEY AUTOINCREMENT, access_token TEXT NOT NULL, "
                    "refresh_token TEXT NOT NULL, data_atualizacao TEXT NOT NULL);"
                    "INSERT INTO %1 (access_token, refresh_token, data_atualizacao) VALUES ('a', 'r', 'T')")
                    .arg(c.table));
        }
        // Taken after the foreign connection is gone and before the helper touches the file, so
        // any later difference comes from the helper.
        const QByteArray before = readFile(path);

        if (!c.opens) {
            // The second attempt shows that the first left nothing behind, in the file or in the
            // helper, that would let a later call return a connection to an unfinished database.
            for (int attempt = 0; attempt < 2; ++attempt)
                EXPECT_THROW(helper().database(), DatabaseError) << "attempt " << attempt + 1;
            EXPECT_EQ(readFile(path), before) << "the file changed";
            // Opened directly again, because going through the helper would only repeat the
            // failure. The two checks say in readable terms what the byte comparison covers: the
            // version is still 0, so the file is not marked as finished, and the foreign table is
            // the only one.
            auto check = Database::open(path);
            EXPECT_EQ(check->userVersion(), 0);
            EXPECT_EQ(
                check
                    ->scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                             "'sqlite_%'")
                    .toInt(),
                1);
            continue;
        }
        // Local to this round of the loop, so the connection's share held here is given up before
        // a later case could remove the file.
        auto opened = helper().database();
        EXPECT_EQ(opened->userVersion(), 53);
        // The foreign script did not make this table, so finding it shows that the create step
        // carried on past the table that was already there.
        EXPECT_TRUE(opened->tableExists("usuarios"));
        // The row was written before the helper opened the file. Reading "a" back shows that the
        // table was kept as it was, and not dropped and made again empty.
        EXPECT_EQ(opened->scalar(QString("SELECT access_token FROM %1").arg(c.table)).toString(), "a");
    }
}

} // namespace
