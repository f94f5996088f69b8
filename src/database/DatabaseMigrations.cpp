/*
 * Raises a database file's schema by walking a fixed table of steps and applying those numbered
 * above the version the file was stored with. onUpgrade hands the connection to each chosen step
 * and, when one throws, reads the step's failure mode to choose between going on and stopping with
 * a DatabaseError. Steps add columns through SchemaChanges, create objects from the statements in
 * DatabaseTables or run SQL of their own; from 40 on they call checks that the start-up pass runs
 * too. The steps share only the connection, so their order in the table matters: later ones build
 * on the schema earlier ones left.
 */
#include "database/DatabaseMigrations.h"

#include "database/Database.h"
#include "database/DatabaseTables.h"
#include "database/SchemaChanges.h"

#include <QDebug>
#include <QSet>
#include <QStringList>

#include <initializer_list>

#include <sqlite3.h>

// Upgrade of a file written by an older release, one step per former schema version.
//
// Step N runs when the stored version is below N. Each step either ends the upgrade on failure
// (the open rolls the whole upgrade back, so the file keeps its old version and shape and the
// next open tries again) or goes on (what it missed stays missing; for most of these the start-up
// pass adds it later). Steps from 40 on are start-up checks that handle their own failures.

namespace {

// Tells onUpgrade what an exception from the step means: after GoesOn the next step runs, after
// Ends or Check the upgrade stops. Check marks the steps that call start-up checks, which log
// failures of their own; an exception that still escapes one is treated exactly like Ends.
enum class OnFailure { Ends, GoesOn, Check };

// One row of the upgrade table. Rows run in the order they are listed and are not sorted by
// `version`, so a new step belongs after the ones whose tables or columns it uses.
struct UpgradeStep {
    // The step runs for files stored below this number: with 10, a file at 9 gets the step and a
    // file at 10 doesn't.
    int version;
    OnFailure onFailure;
    const char *warning; // composed with the error text; nullptr where the step has none
    // A plain function pointer, so a lambda given here can't capture anything: a step sees the
    // connection but neither of the two versions.
    void (*apply)(Database &db);
};

// Statements run in order; the first failure skips the rest of the step.
void run(Database &db, const char *script) {
    db.executeScript(QString::fromUtf8(script));
}

// Creates tables and indexes exactly as a new file has them, each only when missing.
void createAsNewFile(Database &db, std::initializer_list<const char *> objects) {
    // The names run in the order given, so a table must come before its own indexes, as in
    // {"pessoas", "idx_pessoas_id_pessoa"}.
    for (const char *name : objects)
        db.executeScript(DatabaseTables::createStatement(QString::fromUtf8(name)));
}

// Tables that steps create in an older shape than a new file's: they receive their later
// columns from later steps and start-up checks.

constexpr const char *kUsuariosOriginal = R"sql(
CREATE TABLE IF NOT EXISTS usuarios (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    nome TEXT NOT NULL,
    usuario TEXT NOT NULL UNIQUE,
    senha_hash TEXT NOT NULL,
    data_criacao TEXT NOT NULL,
    ativo INTEGER DEFAULT 1
))sql";

// Both tables start without tenant_cnpj and ordem_exibicao: step 53 adds the first, the start-up
// pass the second, filling it only in the run that adds it. IF NOT EXISTS leaves a table already
// in the file with the columns it has.
constexpr const char *kPagamentosOriginal = R"sql(
CREATE TABLE IF NOT EXISTS formas_pagamento (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_forma INTEGER,
    codigo TEXT,
    cod_filial INTEGER,
    descricao TEXT NOT NULL,
    data_criacao TEXT NOT NULL,
    ultima_sincronizacao TEXT,
    sincronizado INTEGER DEFAULT 0
);
CREATE TABLE IF NOT EXISTS condicoes_pagamento (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    id_condicao INTEGER,
    codigo TEXT,
    cod_filial INTEGER,
    descricao TEXT NOT NULL,
    parcelas INTEGER DEFAULT 1,
    data_criacao TEXT NOT NULL,
    ultima_sincronizacao TEXT,
    sincronizado INTEGER DEFAULT 0
))sql";

// The former config_postgres also kept an encrypted login and a database name; only the
// connection fields survive (ids kept). Every other column is dropped, whatever its name.
constexpr const char *kRebuildConfigPostgres = R"sql(
CREATE TABLE config_postgres_new (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    host TEXT NOT NULL,
    port INTEGER NOT NULL,
    data_criacao TEXT NOT NULL,
    ultima_atualizacao TEXT
);
INSERT INTO config_postgres_new (id, host, port, data_criacao, ultima_atualizacao)
    SELECT id, host, port, data_criacao, ultima_atualizacao FROM config_postgres;
DROP TABLE config_postgres;
ALTER TABLE config_postgres_new RENAME TO config_postgres)sql";

// Looks up both tables in one query before changing anything, then treats each on its own: a table
// already there receives the one column it may lack, a missing one is created in the shape of a
// new file. A file may hold either table without the other.
void upgradeRotaExecucao(Database &db) {
    QSet<QString> present;
    for (const DbRow &row : db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                    "AND name IN ('rota_execucao', 'rota_execucao_status')")))
        present.insert(row.value(QStringLiteral("name")).toString());
    if (present.contains(QStringLiteral("rota_execucao")))
        SchemaChanges::addMissingColumns(db, "rota_execucao", {{"finalizada", "INTEGER DEFAULT 0"}});
    else
        createAsNewFile(db, {"rota_execucao"});
    if (present.contains(QStringLiteral("rota_execucao_status")))
        SchemaChanges::addMissingColumns(db, "rota_execucao_status", {{"justificativa", "TEXT"}});
    else
        createAsNewFile(db, {"rota_execucao_status"});
}

// Adds the two hour columns, which read NULL for users already stored, then creates pessoas with
// its index. The index is only made together with the table here; a file that already has pessoas
// is left as it is.
void upgradeUsuariosHorarioEPessoas(Database &db) {
    SchemaChanges::addMissingColumns(db, "usuarios", {{"horai", "TEXT"}, {"horaf", "TEXT"}});
    if (!db.tableExists(QStringLiteral("pessoas")))
        createAsNewFile(db, {"pessoas", "idx_pessoas_id_pessoa"});
}

// Any one of the three former columns is enough to rebuild the table. Without them the step does
// nothing, so a table already in the reduced shape isn't copied again. The copy reads host, port
// and both dates by name, so a table that is rebuilt must have them.
void rebuildConfigPostgres(Database &db) {
    if (db.columnExists(QStringLiteral("config_postgres"), QStringLiteral("usuario_criptografado")) ||
        db.columnExists(QStringLiteral("config_postgres"), QStringLiteral("senha_criptografada")) ||
        db.columnExists(QStringLiteral("config_postgres"), QStringLiteral("database")))
        run(db, kRebuildConfigPostgres);
}

// In the order they run: ascending, except 39, 38 and 37, which the former release ran in
// that order after 36.
const UpgradeStep kUpgradeSteps[] = {
    {2, OnFailure::Ends, nullptr, [](Database &db) { run(db, kUsuariosOriginal); }},
    {3, OnFailure::Ends, nullptr, [](Database &db) { createAsNewFile(db, {"produtos_estoque"}); }},
    // Steps 4 to 8 rely on SQLite refusing a column that already exists.
    {4, OnFailure::GoesOn, "Aviso ao adicionar fracao_qtde: ",
     [](Database &db) { run(db, "ALTER TABLE produtos ADD COLUMN fracao_qtde REAL"); }},
    {5, OnFailure::GoesOn, "Aviso ao adicionar id_pessoa: ",
     [](Database &db) {
         // The column comes first because the index names it.
         run(db, "ALTER TABLE clientes ADD COLUMN id_pessoa INTEGER;"
                 "CREATE INDEX IF NOT EXISTS idx_clientes_id_pessoa ON clientes(id_pessoa)");
     }},
    {6, OnFailure::GoesOn, "Aviso ao adicionar inscricao_estadual: ",
     [](Database &db) { run(db, "ALTER TABLE clientes ADD COLUMN inscricao_estadual TEXT"); }},
    {7, OnFailure::GoesOn, "Aviso ao adicionar campos de pendência/bloqueio: ",
     [](Database &db) {
         // Clients already in the file read 0, neither pending nor blocked, through the column
         // defaults.
         run(db, "ALTER TABLE clientes ADD COLUMN tem_pendencia_financeira INTEGER DEFAULT 0;"
                 "ALTER TABLE clientes ADD COLUMN bloqueado INTEGER DEFAULT 0");
     }},
    {8, OnFailure::GoesOn, "Aviso ao adicionar campos de situação: ",
     [](Database &db) {
         // Without a default, both columns read NULL for clients already stored, which keeps an
         // unknown situation apart from a real one.
         run(db, "ALTER TABLE clientes ADD COLUMN id_situacao INTEGER;"
                 "ALTER TABLE clientes ADD COLUMN descricao_situacao TEXT");
     }},
    {9, OnFailure::Ends, "❌ Erro ao aplicar migração versão 9: ",
     [](Database &db) {
         // Routes already stored read 'nenhuma' as their frequency and NULL in the other five
         // columns. The start-up check of the routes lists the same six columns, so a change to
         // one list belongs in the other too.
         SchemaChanges::addMissingColumns(db, "rotas",
                                          {{"tipo_frequencia", "TEXT DEFAULT 'nenhuma'"},
                                           {"dia_semana", "INTEGER"},
                                           {"intervalo_dias", "INTEGER"},
                                           {"dia_mes", "INTEGER"},
                                           {"data_inicio", "TEXT"},
                                           {"proxima_execucao", "TEXT"}});
     }},
    {10, OnFailure::Ends, "❌ Erro ao aplicar migração versão 10: ",
     [](Database &db) {
         // Added ahead of the index below, which can't be created while the column is missing.
         // Existing orders read NULL, that is, no route.
         SchemaChanges::addMissingColumns(db, "pedidos", {{"id_rota", "INTEGER"}});
         run(db, "CREATE INDEX IF NOT EXISTS idx_pedidos_id_rota ON pedidos(id_rota)");
     }},
    {11, OnFailure::Ends, "❌ Erro ao aplicar migração versão 11: ",
     [](Database &db) {
         // Existing clients read NULL here until a value is written.
         SchemaChanges::addMissingColumns(db, "clientes", {{"horario_atendimento", "TEXT"}});
     }},
    {12, OnFailure::Ends, "❌ Erro ao aplicar migração versão 12: ", &upgradeRotaExecucao},
    {13, OnFailure::Ends, "❌ Erro ao aplicar migração versão 13: ",
     [](Database &db) {
         // Meant for files stored at 12, which skip step 12. A file coming from 11 or below has
         // had the column since that step, and nothing is added here.
         SchemaChanges::addMissingColumns(db, "rota_execucao_status", {{"justificativa", "TEXT"}});
     }},
    {14, OnFailure::Ends, "❌ Erro ao aplicar migração versão 14: ",
     [](Database &db) {
         // The default also applies to rows already stored: each order from before this step reads
         // as 'VENDA'.
         SchemaChanges::addMissingColumns(db, "pedidos", {{"tipo", "TEXT DEFAULT 'VENDA'"}});
     }},
    {15, OnFailure::Ends, "❌ Erro ao aplicar migração versão 15: ",
     [](Database &db) {
         // No default here: an item stored earlier reads NULL, not 0, so code that sums these
         // columns has to allow for NULL. The order totals of step 29 do default to 0.
         SchemaChanges::addMissingColumns(db, "pedidos_itens",
                                          {{"desconto_percentual", "REAL"}, {"desconto_valor", "REAL"}});
     }},
    {16, OnFailure::Ends, "❌ Erro ao aplicar migração versão 16: ",
     [](Database &db) {
         // Column first, then the index on it; if the column can't be added, the exception skips
         // the index and ends the upgrade.
         SchemaChanges::addMissingColumns(db, "usuarios", {{"id_pessoa", "INTEGER"}});
         run(db, "CREATE INDEX IF NOT EXISTS idx_usuarios_id_pessoa ON usuarios(id_pessoa)");
     }},
    {17, OnFailure::Ends, "❌ Erro ao aplicar migração versão 17: ",
     [](Database &db) {
         // An integer id; step 33 adds the text code cod_ped_venda_hadrel beside it.
         SchemaChanges::addMissingColumns(db, "pedidos", {{"id_ped_venda_hadrel", "INTEGER"}});
         run(db,
             "CREATE INDEX IF NOT EXISTS idx_pedidos_id_ped_venda_hadrel ON pedidos(id_ped_venda_hadrel)");
     }},
    {18, OnFailure::Ends, "❌ Erro ao aplicar migração versão 18: ",
     [](Database &db) {
         // The two tables are made in their older shape, while the detail table below is made as a
         // new file has it.
         run(db, kPagamentosOriginal);
         createAsNewFile(db, {"condicoes_pagamento_detalhe"});
         // Must come before the two indexes below, which are built on these columns.
         SchemaChanges::addMissingColumns(db, "pedidos",
                                          {{"id_forma", "INTEGER"}, {"id_condicao", "INTEGER"}});
         run(db, "CREATE INDEX IF NOT EXISTS idx_pedidos_id_forma ON pedidos(id_forma);"
                 "CREATE INDEX IF NOT EXISTS idx_pedidos_id_condicao ON pedidos(id_condicao)");
     }},
    {19, OnFailure::Ends, "❌ Erro ao aplicar migração versão 19: ",
     [](Database &db) {
         // Only `tipo` is added here; ordem_exibicao comes with step 50 and percentual with the
         // start-up pass.
         SchemaChanges::addMissingColumns(db, "tabelas_preco", {{"tipo", "TEXT"}});
     }},
    {20, OnFailure::Ends, "❌ Erro ao aplicar migração versão 20: ",
     [](Database &db) {
         createAsNewFile(db, {"produtos_fotos", "idx_produtos_fotos_produto", "idx_produtos_fotos_padrao"});
     }},
    {21, OnFailure::Ends, "❌ Erro ao aplicar migração versão 21: ",
     [](Database &db) {
         createAsNewFile(db, {"clientes_fotos", "idx_clientes_fotos_cliente", "idx_clientes_fotos_padrao"});
     }},
    {22, OnFailure::GoesOn, "❌ Erro ao aplicar migração versão 22: ",
     [](Database &db) {
         // A failure here doesn't end the upgrade because the start-up check of regime_tributario
         // adds the same column after the open.
         SchemaChanges::addMissingColumns(db, "clientes", {{"regime_tributario", "TEXT"}});
     }},
    {23, OnFailure::GoesOn, "❌ Erro ao aplicar migração versão 23: ",
     [](Database &db) {
         // As with step 22, the start-up check of orgao_publico looks for the same column again,
         // with the same default of 0.
         SchemaChanges::addMissingColumns(db, "clientes", {{"orgao_publico", "INTEGER DEFAULT 0"}});
     }},
    {24, OnFailure::GoesOn,
     "❌ Erro ao aplicar migração versão 24: ", [](Database &db) { createAsNewFile(db, {"responsaveis"}); }},
    {25, OnFailure::GoesOn, "❌ Erro ao aplicar migração versão 25: ",
     [](Database &db) {
         // The start-up check of the cities names the same four objects, so a failure here is made
         // good in the pass.
         createAsNewFile(db, {"cidades", "idx_cidades_desc", "idx_cidades_uf", "idx_cidades_id_cidade"});
     }},
    {26, OnFailure::Ends, "❌ Erro ao aplicar migração versão 26: ",
     [](Database &db) {
         createAsNewFile(db, {"clientes_formas_pagamento", "clientes_condicoes_pagamento"});
     }},
    {27, OnFailure::Ends, "❌ Erro ao aplicar migração versão 27: ",
     [](Database &db) {
         // Steps 40 and 52 put unique indexes on enderecos_cliente, so the table has to be in
         // place by then.
         createAsNewFile(db, {"tipos_endereco", "enderecos_cliente", "idx_enderecos_cliente_cliente",
                              "idx_enderecos_cliente_padrao"});
     }},
    {28, OnFailure::Ends, "❌ Erro ao aplicar migração versão 28: ",
     [](Database &db) {
         // Creates the table with its ordinary indexes; the unique ones come with step 52, after
         // its clean-up of duplicates.
         createAsNewFile(db, {"emails_cliente", "idx_emails_cliente_cliente", "idx_emails_cliente_padrao"});
     }},
    {29, OnFailure::Ends, "❌ Erro ao aplicar migração versão 29: ",
     [](Database &db) {
         // Order amounts default to 0, so orders already stored add up without NULLs; the item
         // columns below have no default and read NULL.
         SchemaChanges::addMissingColumns(db, "pedidos",
                                          {{"subtotal", "REAL DEFAULT 0"},
                                           {"desconto", "REAL DEFAULT 0"},
                                           {"desconto_percentual", "REAL DEFAULT 0"},
                                           {"acrescimo", "REAL DEFAULT 0"},
                                           {"acrescimo_percentual", "REAL DEFAULT 0"}});
         SchemaChanges::addMissingColumns(db, "pedidos_itens",
                                          {{"acrescimo_percentual", "REAL"}, {"acrescimo_valor", "REAL"}});
     }},
    {30, OnFailure::Ends, "❌ Erro ao aplicar migração versão 30: ",
     [](Database &db) {
         // Same split as in step 29: 0 for the order's own amounts, NULL for the shares on its
         // items.
         SchemaChanges::addMissingColumns(db, "pedidos",
                                          {{"frete", "REAL DEFAULT 0"},
                                           {"seguro", "REAL DEFAULT 0"},
                                           {"outras_despesas", "REAL DEFAULT 0"}});
         SchemaChanges::addMissingColumns(
             db, "pedidos_itens",
             {{"valor_frete", "REAL"}, {"valor_seguro", "REAL"}, {"valor_outras_despesas", "REAL"}});
     }},
    {31, OnFailure::Ends, "❌ Erro ao aplicar migração versão 31: ",
     [](Database &db) {
         createAsNewFile(db, {"historico_pedidos", "idx_historico_pedido"});
     }},
    {32, OnFailure::Ends, "❌ Erro ao aplicar migração versão 32: ", &upgradeUsuariosHorarioEPessoas},
    {33, OnFailure::Ends, "❌ Erro ao aplicar migração versão 33: ",
     [](Database &db) {
         // The start-up check of cod_ped_venda_hadrel adds the same column to a file that lacks
         // it.
         SchemaChanges::addMissingColumns(db, "pedidos", {{"cod_ped_venda_hadrel", "TEXT"}});
     }},
    {34, OnFailure::Ends, "❌ Erro ao aplicar migração versão 34: ", &rebuildConfigPostgres},
    {35, OnFailure::Ends, "❌ Erro ao aplicar migração versão 35: ",
     [](Database &db) {
         // Has to follow step 34: a rebuild there keeps five columns only, and a cnpj added before
         // it would be dropped with the old table.
         SchemaChanges::addMissingColumns(db, "config_postgres", {{"cnpj", "TEXT"}});
     }},
    {36, OnFailure::Ends, "❌ Erro ao criar tabela drevant_tokens: ",
     [](Database &db) { createAsNewFile(db, {"drevant_tokens"}); }},
    {39, OnFailure::Ends, "❌ Erro ao aplicar migração versão 39: ",
     [](Database &db) {
         // The index is made from the new file's statement, which needs the column to exist
         // already.
         SchemaChanges::addMissingColumns(db, "usuarios", {{"id_usuario_hadrel", "INTEGER"}});
         createAsNewFile(db, {"idx_usuarios_id_usuario_hadrel"});
     }},
    {38, OnFailure::GoesOn, "❌ Erro ao adicionar coluna id_pessoa à tabela vendedores: ",
     [](Database &db) {
         // A failure is logged and the upgrade goes on with step 37, listed next.
         SchemaChanges::addMissingColumns(db, "vendedores", {{"id_pessoa", "INTEGER"}});
     }},
    {37, OnFailure::Ends, "❌ Erro ao criar tabela sync_control: ",
     [](Database &db) {
         // The start-up check of drevant_tokens looks for this table and its index as well.
         createAsNewFile(db, {"sync_control", "idx_sync_control_tipo"});
     }},
    // From here on the former release called the start-up checks, which log their own failures.
    {40, OnFailure::Check, nullptr, &DatabaseMigrations::verificarEaplicarMigracaoUniqueEnderecoHadrel},
    {41, OnFailure::Check, nullptr, &DatabaseMigrations::verificarEaplicarMigracaoConfigSenhaBloqueio},
    {42, OnFailure::Check, nullptr, &DatabaseMigrations::verificarEaplicarMigracaoErroEnvioPedido},
    {43, OnFailure::Check, nullptr, &DatabaseMigrations::verificarEaplicarMigracaoErroEnvioCliente},
    {44, OnFailure::Check, nullptr, &DatabaseMigrations::verificarEaplicarMigracaoProdutoEmbalagens},
    {45, OnFailure::Check, nullptr, &DatabaseMigrations::verificarEaplicarMigracaoClienteSnapshotPedido},
    {46, OnFailure::Check, nullptr, &DatabaseMigrations::verificarEaplicarMigracaoPedidoServidorUpdatedAt},
    {47, OnFailure::Check, nullptr, &DatabaseMigrations::verificarEaplicarMigracaoAvisoClienteServidor},
    {48, OnFailure::Check, nullptr, &DatabaseMigrations::verificarEaplicarMigracaoClientesLojasSync},
    {49, OnFailure::Check, nullptr, &DatabaseMigrations::verificarEaplicarMigracaoProdutoIdHadrel},
    {50, OnFailure::Check, nullptr, &DatabaseMigrations::verificarEaplicarMigracaoOrdemTabelasPreco},
    {51, OnFailure::Check, nullptr, &DatabaseMigrations::verificarEaplicarMigracaoUniqueTelefonesCliente},
    {52, OnFailure::Check, nullptr,
     [](Database &db) {
         // Addresses and e-mails are independent: the first check logs its own failure and
         // returns, so the e-mails are still checked. Phones have their own step, 51.
         DatabaseMigrations::verificarEaplicarMigracaoUniqueEnderecosCliente(db);
         DatabaseMigrations::verificarEaplicarMigracaoUniqueEmailsCliente(db);
     }},
    // Its column additions are not guarded: a failure there ends the upgrade.
    {53, OnFailure::Check, nullptr, &DatabaseMigrations::verificarEaplicarMigracaoTenantCnpjCadastros},
};

} // namespace

// The steps are chosen by oldVersion alone; newVersion only appears in the messages, so a caller
// can't use it to stop the upgrade halfway. Returning normally means that no step ended the
// upgrade, not that each one succeeded.
void DatabaseMigrations::onUpgrade(Database &db, int oldVersion, int newVersion) {
    qDebug().noquote()
        << QStringLiteral("🔄 Iniciando migração do banco: versão %1 -> %2").arg(oldVersion).arg(newVersion);
    for (const UpgradeStep &step : kUpgradeSteps) {
        // Each step is compared with the stored version, not with the last step run, which is what
        // lets 39, 38 and 37 stand out of order. A file at 37 skips 2 to 36, runs 39 and 38, skips
        // 37 and goes on with 40.
        if (oldVersion >= step.version)
            continue;
        try {
            step.apply(db);
        } catch (const std::exception &e) {
            const QString error = QString::fromUtf8(e.what());
            // The warning is written before the failure mode is looked at, so a step that has a
            // text is logged whether the upgrade stops or not. Steps without one show up only in
            // the exception below.
            if (step.warning)
                qWarning().noquote() << QString::fromUtf8(step.warning) + error;
            // What the step did before it failed isn't undone here; the next steps run on the
            // schema as it stands.
            if (step.onFailure == OnFailure::GoesOn)
                continue;
            // The open rolls back every step of this upgrade; say which one stopped it.
            const auto *dbError = dynamic_cast<const DatabaseError *>(&e);
            // The error text is put in last on purpose: QString::arg fills the lowest-numbered
            // marker left, so a "%4" inside an SQL message inserted earlier would be taken for a
            // marker. A DatabaseError keeps its extended SQLite code for the caller; any other
            // exception is reported as SQLITE_ERROR.
            throw DatabaseError(
                QStringLiteral("Falha ao atualizar o banco de dados da versão %1 para %2 (passo %3): %4")
                    .arg(oldVersion)
                    .arg(newVersion)
                    .arg(step.version)
                    .arg(error),
                dbError ? dbError->extendedCode() : SQLITE_ERROR);
        }
    }
    // Also reached when GoesOn steps failed; their warnings are then the only trace in the log.
    qDebug().noquote()
        << QStringLiteral("✅ Migração do banco concluída: versão %1 -> %2").arg(oldVersion).arg(newVersion);
}
