// The start-up checks: whatever file the application opens (new, upgraded or restored from a
// backup), make it hold every table, column and index the rest of the code relies on, remove
// duplicates that arrived while a unique index was missing, and then create that index.
// Every check tests first and writes only when something is missing or wrong, so a healthy
// file costs a few schema lookups and index-backed probes.

#include "database/DatabaseMigrations.h"

#include "database/Database.h"
#include "database/DatabaseStartupCleanups.h"
#include "database/DatabaseStartupGuards.h"
#include "database/DatabaseTables.h"
#include "database/SchemaChanges.h"
#include "modules/sync/services/SyncPedidosUtils.h"

#include <QDebug>
#include <QStringList>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace startupchecks;

namespace {

// In this and the following constants the table's name comes first, then the objects to create for
// it. The table leads that list because its indexes can't be created before it.
const Table kCidades{u"cidades"_s,
                     {u"cidades"_s, u"idx_cidades_desc"_s, u"idx_cidades_uf"_s, u"idx_cidades_id_cidade"_s}};

const Table kClientesFormasPagamento{u"clientes_formas_pagamento"_s, {u"clientes_formas_pagamento"_s}};

const Table kClientesCondicoesPagamento{u"clientes_condicoes_pagamento"_s,
                                        {u"clientes_condicoes_pagamento"_s}};

// Only ordinary indexes are listed. The unique ones belong to the separate uniqueness check, which
// has to remove duplicates before it can create them.
const Table kEmailsCliente{
    u"emails_cliente"_s,
    {u"emails_cliente"_s, u"idx_emails_cliente_cliente"_s, u"idx_emails_cliente_padrao"_s}};

// As with the e-mails, the unique indexes are left out and made later by the uniqueness check of
// the phones.
const Table kTelefonesCliente{
    u"telefones_cliente"_s,
    {u"telefones_cliente"_s, u"idx_telefones_cliente_cliente"_s, u"idx_telefones_cliente_padrao"_s}};

const Table kTiposTelefone{u"tipos_telefone"_s,
                           {u"tipos_telefone"_s, u"idx_tipos_telefone_filial"_s, u"idx_tipos_telefone_id"_s}};

const Table kClientesTabelasPreco{u"clientes_tabelas_preco"_s,
                                  {u"clientes_tabelas_preco"_s, u"idx_clientes_tabelas_preco_cliente"_s}};

// The same two objects that upgrade step 31 creates.
const Table kHistoricoPedidos{u"historico_pedidos"_s, {u"historico_pedidos"_s, u"idx_historico_pedido"_s}};

const Table kPessoas{u"pessoas"_s, {u"pessoas"_s, u"idx_pessoas_id_pessoa"_s}};

// Checked together with kSyncControl below, in one call, although upgrade steps 36 and 37 create
// them separately.
const Table kDrevantTokens{u"drevant_tokens"_s, {u"drevant_tokens"_s}};

const Table kSyncControl{u"sync_control"_s, {u"sync_control"_s, u"idx_sync_control_tipo"_s}};

const Table kConfigSenhaBloqueio{u"config_senha_bloqueio"_s, {u"config_senha_bloqueio"_s}};

const Table kProdutoEmbalagens{u"produto_embalagens"_s,
                               {u"produto_embalagens"_s, u"idx_produto_embalagens_produto"_s}};

// Preferences for which row of a group of duplicates stays: the one already synchronised, and
// below, the one marked as default. Both strings are built during static initialisation, so
// preferTrue must not depend on a static object of another source file.
const QString kSincronizadoFirst = preferTrue(u"sincronizado = 1"_s);
const QString kPadraoFirst = preferTrue(u"padrao = 1"_s);

// A clean-up on the key and rows of one of the schema's unique indexes (the contact indexes a
// new file is made with): a new file's index, the one this check makes on an older file and
// the grouping of the clean-up can't drift apart.
Duplicates schemaIndex(const QString &index, QStringList preferences = {}) {
    // Reads the key and the row condition from the schema's own definition of the index, so a
    // change made there reaches the clean-up without an edit here.
    const DatabaseTables::IndexKey key = DatabaseTables::indexKey(index);
    // `considered` is the index's own WHERE: rows that the partial index leaves out aren't
    // compared as duplicates either, and so aren't removed for a key the index would never
    // enforce.
    return {.key = key.key,
            .considered = key.where,
            .preferences = std::move(preferences),
            .uniqueIndex = index,
            .schemaIndex = true};
}

// Shared by two checks: one cleans up duplicates on this key, the other only creates the index.
// Keeping the definition in one place makes sure both mean the same index.
Duplicates enderecoPorIdErp() {
    return schemaIndex(u"ux_enderecos_cliente_cliente_pes_end"_s, {kSincronizadoFirst, kPadraoFirst});
}

// ---- Backfills -----------------------------------------------------------------------------

// Numbers the rows 0, 1, 2... in the alphabetical order of `nameColumn` (ties by id).
void addDisplayOrder(Database &db, const QString &table, const QString &nameColumn) {
    // A file without the table is left alone; there is nothing to number.
    if (!db.tableExists(table))
        return;
    // An empty result means the column was already there, and its numbers are kept. Without this
    // return, each start would put the alphabetical order back over any positions stored since.
    if (SchemaChanges::addMissingColumns(db, table, {{u"ordem_exibicao"_s, u"INTEGER NOT NULL DEFAULT 0"_s}})
            .isEmpty())
        return;
    // row_number counts from 1, hence the - 1: "boleto" (id 3), "Boleto" (id 7) and "Cheque" (id
    // 1) get 0, 1 and 2. NOCASE folds ASCII letters only, so a name that begins with an accented
    // letter sorts after "z".
    db.update(u"UPDATE %1 SET ordem_exibicao = r.pos FROM (SELECT id, row_number() OVER "
              u"(ORDER BY %2 COLLATE NOCASE, id) - 1 AS pos FROM %1) AS r WHERE %1.id = r.id"_s.arg(
                  table, nameColumn));
    qDebug().noquote() << u"✓ Coluna ordem_exibicao adicionada e preenchida em "_s + table;
}

// The branch code of each order that lacks one, from its store's code.
void backfillCodFilialPedidos(Database &db) {
    // The inner join leaves out orders whose store isn't in the file; they keep NULL and are
    // looked at again at the next start.
    const DbRows orders = db.query(u"SELECT p.id, l.codigo FROM pedidos p JOIN lojas l ON l.id = p.id_loja "
                                   u"WHERE p.cod_filial IS NULL"_s);
    // The usual case once the orders are filled: no transaction is opened when there is nothing to
    // write.
    if (orders.isEmpty())
        return;
    // One transaction for the whole batch, so that a file with many orders pays for one commit
    // rather than one for each order.
    db.transaction([&] {
        for (const DbRow &order : orders) {
            const QVariant codigo = order.value(u"codigo"_s);
            // A code that comes back as an invalid value is passed on as "no code" and not as an
            // empty string, so the conversion can tell the two apart.
            const auto codFilial = SyncPedidosUtils::codFilialFromLojaCodigo(
                codigo.isValid() ? std::optional<QString>(codigo.toString()) : std::nullopt);
            // When no branch can be derived from the store's code, the order is left NULL instead
            // of getting a made-up number. It is tried again at each start, so a store code
            // corrected later still reaches it.
            if (codFilial)
                db.update(u"UPDATE pedidos SET cod_filial = ? WHERE id = ?"_s,
                          {*codFilial, order.value(u"id"_s)});
        }
    });
}

} // namespace

// ---- The checks, in the order of the pass ----------------------------------------------------

void DatabaseMigrations::verificarEaplicarMigracaoRotas(Database &db) {
    // The same six columns as upgrade step 9, with the same types and default. The two lists have
    // to stay equal, or a file's shape would depend on which of them ran.
    columnCheck(db, u"❌ Erro ao verificar migração de rotas: "_s, u"rotas"_s, Needs::Nothing,
                {{u"tipo_frequencia"_s, u"TEXT DEFAULT 'nenhuma'"_s},
                 {u"dia_semana"_s, u"INTEGER"_s},
                 {u"intervalo_dias"_s, u"INTEGER"_s},
                 {u"dia_mes"_s, u"INTEGER"_s},
                 {u"data_inicio"_s, u"TEXT"_s},
                 {u"proxima_execucao"_s, u"TEXT"_s}});
}

// Adds columns only. Unlike upgrade step 12, it creates neither table when it is missing.
void DatabaseMigrations::verificarEaplicarMigracaoRotaExecucao(Database &db) {
    guarded(db, u"❌ Erro ao verificar migração de rota_execucao: "_s, [&] {
        // Returning here also skips rota_execucao_status, which is only looked at in a file that
        // has rota_execucao.
        if (!db.tableExists(u"rota_execucao"_s))
            return;
        SchemaChanges::addMissingColumns(db, u"rota_execucao"_s, {{u"finalizada"_s, u"INTEGER DEFAULT 0"_s}});
        if (db.tableExists(u"rota_execucao_status"_s))
            SchemaChanges::addMissingColumns(db, u"rota_execucao_status"_s,
                                             {{u"justificativa"_s, u"TEXT"_s}});
    });
}

// Makes up for upgrade step 22, which logs a failure and lets the upgrade go on without the
// column.
void DatabaseMigrations::verificarEaplicarMigracaoRegimeTributario(Database &db) {
    columnCheck(db, u"❌ Erro ao verificar migração de regime_tributario: "_s, u"clientes"_s, Needs::Table,
                {{u"regime_tributario"_s, u"TEXT"_s}});
}

// Makes up for upgrade step 23 in the same way; clients already stored read 0.
void DatabaseMigrations::verificarEaplicarMigracaoOrgaoPublico(Database &db) {
    columnCheck(db, u"❌ Erro ao verificar migração de orgao_publico: "_s, u"clientes"_s, Needs::Table,
                {{u"orgao_publico"_s, u"INTEGER DEFAULT 0"_s}});
}

// This check also runs ahead of client writes, so whatever is added here is paid on each save and
// not just once at start-up.
void DatabaseMigrations::verificarEaplicarMigracaoCodPessoa(Database &db) {
    columnCheck(db, u"❌ Erro ao verificar migração de cod_pessoa: "_s, u"clientes"_s, Needs::Table,
                {{u"cod_pessoa"_s, u"INTEGER"_s}});
}

// Makes up for upgrade step 25, whose failure doesn't end the upgrade.
void DatabaseMigrations::verificarEaplicarMigracaoCidades(Database &db) {
    tableCheck(db, u"❌ Erro ao verificar migração de cidades: "_s, {kCidades});
}

// One check for both link tables, since upgrade step 26 creates them together as well.
void DatabaseMigrations::verificarEaplicarMigracaoPagamentosCliente(Database &db) {
    tableCheck(db, u"❌ Erro ao verificar migração de pagamentos do cliente: "_s,
               {kClientesFormasPagamento, kClientesCondicoesPagamento});
}

// Has to run before the uniqueness check of the e-mails, which works on this table.
void DatabaseMigrations::verificarEaplicarMigracaoEmailsCliente(Database &db) {
    tableCheck(db, u"❌ Erro ao verificar migração de emails_cliente: "_s, {kEmailsCliente});
}

// Two clean-ups on one table: first rows of a client that share an ERP id, then rows that hold the
// same written address. In the second, the row with an ERP id is the first preference, because
// losing it would lose the link to the ERP's record; being synchronised and being the default come
// after.
void DatabaseMigrations::verificarEaplicarMigracaoUniqueEnderecosCliente(Database &db) {
    contactCheck(db, u"Aviso ao verificar migracao UNIQUE enderecos: "_s,
                 {u"enderecos_cliente"_s,
                  {enderecoPorIdErp(),
                   // Case and blanks at the ends don't make another address.
                   schemaIndex(u"ux_enderecos_cliente_cliente_composto"_s,
                               {preferTrue(isNotNull(u"id_pes_end"_s)), kSincronizadoFirst, kPadraoFirst})}});
}

// Built like the check of the addresses: duplicates by ERP id first, then by the address text,
// where a row that has an id_email is preferred over one typed in locally.
void DatabaseMigrations::verificarEaplicarMigracaoUniqueEmailsCliente(Database &db) {
    contactCheck(db, u"Aviso ao verificar migracao UNIQUE emails: "_s,
                 {u"emails_cliente"_s,
                  {schemaIndex(u"ux_emails_cliente_cliente_id_email"_s, {kSincronizadoFirst, kPadraoFirst}),
                   schemaIndex(u"ux_emails_cliente_cliente_email"_s,
                               {preferTrue(isNotNull(u"id_email"_s)), kSincronizadoFirst, kPadraoFirst})}});
}

// Stands just before the uniqueness check of the phones in the pass, so that check finds the table
// in place.
void DatabaseMigrations::verificarEaplicarMigracaoTelefonesCliente(Database &db) {
    tableCheck(db, u"❌ Erro ao verificar migração de telefones_cliente: "_s, {kTelefonesCliente});
}

// Upgrade step 51 calls this check too, so an upgraded file has been through it before the
// start-up pass repeats it.
void DatabaseMigrations::verificarEaplicarMigracaoUniqueTelefonesCliente(Database &db) {
    // Phones have no preference for the default row, and none at all among ERP-id duplicates.
    contactCheck(db, u"Aviso ao verificar migracao UNIQUE telefones: "_s,
                 {u"telefones_cliente"_s,
                  {schemaIndex(u"ux_telefones_cliente_cliente_id_telefone"_s),
                   // The number without "(", ")", "-", " ", "." and "+".
                   schemaIndex(u"ux_telefones_cliente_cliente_numero"_s,
                               {preferTrue(isNotNull(u"id_telefone"_s)), kSincronizadoFirst})}});
}

void DatabaseMigrations::verificarEaplicarMigracaoTiposTelefone(Database &db) {
    tableCheck(db, u"❌ Erro ao verificar migração de tipos_telefone: "_s, {kTiposTelefone});
}

void DatabaseMigrations::verificarEaplicarMigracaoTabelasPrecoCliente(Database &db) {
    tableCheck(db, u"❌ Erro ao verificar migração de clientes_tabelas_preco: "_s, {kClientesTabelasPreco});
}

// Looks for the objects of upgrade step 31, for files that reached a later version without them.
void DatabaseMigrations::verificarEaplicarMigracaoHistoricoPedidos(Database &db) {
    tableCheck(db, u"❌ Erro ao verificar migração de historico_pedidos: "_s, {kHistoricoPedidos});
}

// The same two columns as upgrade step 32, both without a default, so a user with no hours set
// reads NULL.
void DatabaseMigrations::verificarEaplicarMigracaoHorarioUsuario(Database &db) {
    columnCheck(db, u"❌ Erro ao verificar migração de horário de usuário: "_s, u"usuarios"_s, Needs::Nothing,
                {{u"horai"_s, u"TEXT"_s}, {u"horaf"_s, u"TEXT"_s}});
}

void DatabaseMigrations::verificarEaplicarMigracaoPessoas(Database &db) {
    tableCheck(db, u"❌ Erro ao verificar migração de pessoas: "_s, {kPessoas});
}

// The same column as upgrade step 33, looked for again in files already past that step.
void DatabaseMigrations::verificarEaplicarMigracaoCodPedVendaHadrel(Database &db) {
    columnCheck(db, u"❌ Erro ao verificar migração de cod_ped_venda_hadrel: "_s, u"pedidos"_s, Needs::Nothing,
                {{u"cod_ped_venda_hadrel"_s, u"TEXT"_s}});
}

// Covers files past upgrade step 35 whose config_postgres still lacks the column.
void DatabaseMigrations::verificarEaplicarMigracaoConfigPostgresCnpj(Database &db) {
    columnCheck(db, u"❌ Erro ao verificar migração de config_postgres (CNPJ): "_s, u"config_postgres"_s,
                Needs::Table, {{u"cnpj"_s, u"TEXT"_s}});
}

// Two tables under one message: a warning with this text may come from either of them.
void DatabaseMigrations::verificarEaplicarMigracaoDrevantTokens(Database &db) {
    tableCheck(db, u"❌ Erro ao verificar migração de drevant_tokens/sync_control: "_s,
               {kDrevantTokens, kSyncControl});
}

void DatabaseMigrations::verificarEaplicarMigracaoPercentualTabelaPreco(Database &db) {
    columnCheck(db, u"⚠️ Aviso ao verificar migração percentual tabela_preco: "_s, u"tabelas_preco"_s,
                Needs::Nothing, {{u"percentual"_s, u"REAL"_s}});
}

void DatabaseMigrations::verificarEaplicarMigracaoCodigoPedido(Database &db) {
    columnCheck(db, u"⚠️ Aviso ao verificar migração codigo pedido: "_s, u"pedidos"_s, Needs::Nothing,
                {{u"codigo"_s, u"TEXT"_s}});
}

// The branch of a client; orders have a cod_filial of their own, which another check adds and
// fills from the store.
void DatabaseMigrations::verificarEaplicarMigracaoCodFilialCliente(Database &db) {
    columnCheck(db, u"⚠️ Aviso ao verificar migração cod_filial cliente: "_s, u"clientes"_s,
                Needs::Nothing, {{u"cod_filial"_s, u"INTEGER"_s}});
}

void DatabaseMigrations::verificarEaplicarMigracaoIbgeCliente(Database &db) {
    columnCheck(db, u"⚠️ Aviso ao verificar migração ibge cliente: "_s, u"clientes"_s, Needs::Nothing,
                {{u"ibge"_s, u"TEXT"_s}});
}

// Creates the index without removing duplicates, so on a file that still has some SQLite refuses
// it and the refusal is logged. In the pass the clean-up of the addresses has already run by then.
// In an upgrade this is step 40, ahead of the clean-up in step 52, which deals with the same index
// again.
void DatabaseMigrations::verificarEaplicarMigracaoUniqueEnderecoHadrel(Database &db) {
    guarded(db, u"⚠️ Aviso ao verificar migração UNIQUE endereços: "_s, [&] {
        if (db.tableExists(u"enderecos_cliente"_s))
            db.executeScript(uniqueIndexSql(u"enderecos_cliente"_s, enderecoPorIdErp()));
    });
}

void DatabaseMigrations::verificarEaplicarMigracaoIndicesProdutosTabelasPreco(Database &db) {
    guarded(db, u"⚠️ Aviso ao criar índices produtos/tabelas_preco: "_s, [&] {
        // An ordinary index, not a unique one, so a product code that occurs twice can't make this
        // fail. If it does fail for another reason, the index below waits for the next start,
        // since both share one guard.
        db.executeScript(u"CREATE INDEX IF NOT EXISTS idx_produtos_codigo ON produtos(codigo)"_s);
        db.executeScript(u"CREATE INDEX IF NOT EXISTS idx_tabelas_preco_codigo ON tabelas_preco(codigo)"_s);
    });
}

void DatabaseMigrations::verificarEaplicarMigracaoRgTipoPessoaCliente(Database &db) {
    columnCheck(db, u"⚠️ Aviso ao verificar migração rg/tipo_pessoa cliente: "_s, u"clientes"_s,
                Needs::Nothing, {{u"rg"_s, u"TEXT"_s}, {u"tipo_pessoa"_s, u"TEXT"_s}});
}

// The same check is upgrade step 41; in a file that has been through it, the pass finds the table
// in place.
void DatabaseMigrations::verificarEaplicarMigracaoConfigSenhaBloqueio(Database &db) {
    tableCheck(db, u"⚠️ Aviso ao verificar migração config_senha_bloqueio: "_s, {kConfigSenhaBloqueio});
}

void DatabaseMigrations::verificarEaplicarMigracaoIdPessoaClientePedido(Database &db) {
    guarded(db, u"⚠️ Aviso ao verificar migração id_pessoa_cliente pedido: "_s, [&] {
        // The column is added once, but the fill below runs at each start: an order whose client
        // had no id_pessoa last time gets it as soon as the client has one. Orders that already
        // hold a value aren't touched, even if the client's id has changed since.
        SchemaChanges::addMissingColumns(db, u"pedidos"_s, {{u"id_pessoa_cliente"_s, u"INTEGER"_s}});
        // Orders whose client has no ERP id yet are left out: writing NULL over NULL would only
        // rewrite pages.
        db.update(u"UPDATE pedidos SET id_pessoa_cliente = (SELECT c.id_pessoa FROM clientes c "
                  u"WHERE c.id = pedidos.id_cliente) WHERE id_pessoa_cliente IS NULL AND EXISTS (SELECT 1 "
                  u"FROM clientes c WHERE c.id = pedidos.id_cliente AND c.id_pessoa IS NOT NULL)"_s);
    });
}

// The column has no default, so an order without a recorded error reads NULL.
void DatabaseMigrations::verificarEaplicarMigracaoErroEnvioPedido(Database &db) {
    columnCheck(db, u"⚠️ Aviso ao verificar migração erro_envio pedido: "_s, u"pedidos"_s,
                Needs::Nothing, {{u"erro_envio"_s, u"TEXT"_s}});
}

// Adds a column that keeps the client's identification as text on the order, and fills it for the
// orders already stored from the client's current data. Orders whose client is no longer in the
// file keep NULL.
void DatabaseMigrations::verificarEaplicarMigracaoClienteSnapshotPedido(Database &db) {
    guarded(db, u"⚠️ Aviso ao verificar migração cliente_snapshot pedido: "_s, [&] {
        // An empty result means an earlier run added the column, and the fill is skipped.
        if (SchemaChanges::addMissingColumns(db, u"pedidos"_s, {{u"cliente_snapshot"_s, u"TEXT"_s}})
                .isEmpty())
            return;
        // Only in the run that added the column: later orders get their snapshot when saved.
        guarded(db, u"⚠️ Aviso ao preencher cliente_snapshot (backfill): "_s, [&] {
            // The document comes before the name: the cnpj if it isn't blank, else the cpf, else
            // the name alone. With a blank cnpj, a cpf of " 111 " and the name "Loja Sul", the
            // text is "111 · Loja Sul". The separator is bound once as ?1 and used in both
            // branches. In SQLite, joining with NULL gives NULL, so a client without razao_social
            // leaves the snapshot empty.
            db.update(
                u"UPDATE pedidos SET cliente_snapshot = (SELECT CASE "
                u"WHEN trim(coalesce(c.cnpj, '')) <> '' THEN trim(c.cnpj) || ?1 || trim(c.razao_social) "
                u"WHEN trim(coalesce(c.cpf, '')) <> '' THEN trim(c.cpf) || ?1 || trim(c.razao_social) "
                u"ELSE trim(c.razao_social) END FROM clientes c WHERE c.id = pedidos.id_cliente) "
                u"WHERE cliente_snapshot IS NULL AND EXISTS (SELECT 1 FROM clientes c "
                u"WHERE c.id = pedidos.id_cliente)"_s,
                {u" · "_s});
        });
    });
}

void DatabaseMigrations::verificarEaplicarMigracaoCodFilialPedido(Database &db) {
    guarded(db, u"⚠️ Aviso ao verificar migração cod_filial pedido: "_s, [&] {
        // Must precede the fill, which filters on this column and writes it.
        SchemaChanges::addMissingColumns(db, u"pedidos"_s, {{u"cod_filial"_s, u"INTEGER"_s}});
        // Called whether or not the column was just added, so orders that were saved without a
        // branch since the last start are filled too.
        backfillCodFilialPedidos(db);
    });
}

// Kept as text and without a default: NULL stands for an order that has no server time recorded.
void DatabaseMigrations::verificarEaplicarMigracaoPedidoServidorUpdatedAt(Database &db) {
    columnCheck(db, u"⚠️ Aviso ao verificar migração servidor_updated_at pedido: "_s, u"pedidos"_s,
                Needs::Nothing, {{u"servidor_updated_at"_s, u"TEXT"_s}});
}

// The default of 0 leaves orders already in the file unmarked, so none of them is shown as changed
// by the ERP just because the column arrived.
void DatabaseMigrations::verificarEaplicarMigracaoPedidoAlteradoViaErp(Database &db) {
    columnCheck(db, u"Aviso ao verificar migracao alterado_via_erp pedido: "_s, u"pedidos"_s, Needs::Nothing,
                {{u"alterado_via_erp"_s, u"INTEGER DEFAULT 0"_s}});
}

// Rows of earlier files start unmarked: a change saved before it cannot be told from none.
void DatabaseMigrations::verificarEaplicarMigracaoPedidoAlteradoAposEnvio(Database &db) {
    columnCheck(db, u"⚠️ Aviso ao verificar migração alterado_apos_envio pedido: "_s, u"pedidos"_s,
                Needs::Table, {{u"alterado_apos_envio"_s, u"INTEGER DEFAULT 0"_s}});
}

// The four text columns read NULL on existing orders, meaning that nothing was recorded, while
// sem_tabela_preco reads 0. All five are passed in one list, so a file that has only some of them
// gets the rest.
void DatabaseMigrations::verificarEaplicarMigracaoPedidoConteudoEnviado(Database &db) {
    columnCheck(db, u"⚠️ Aviso ao verificar migração conteudo_enviado pedido: "_s, u"pedidos"_s,
                Needs::Table,
                {{u"conteudo_enviado"_s, u"TEXT"_s},
                 {u"aviso_escritorio"_s, u"TEXT"_s},
                 {u"conteudo_em_envio"_s, u"TEXT"_s},
                 {u"alteracoes_erp"_s, u"TEXT"_s},
                 {u"sem_tabela_preco"_s, u"INTEGER DEFAULT 0"_s}});
}

// This is the store's own document. It is a different column from tenant_cnpj, which says which
// company's data the row belongs to.
void DatabaseMigrations::verificarEaplicarMigracaoLojasCnpj(Database &db) {
    columnCheck(db, u"❌ Erro ao verificar migração lojas (cnpj): "_s, u"lojas"_s, Needs::Nothing,
                {{u"cnpj"_s, u"TEXT"_s}});
}

void DatabaseMigrations::verificarEaplicarMigracaoColunasTenantCnpj(Database &db) {
    // Held over the whole loop, so that no other thread uses the connection between the test for a
    // column and its creation. The check of the tenant indexes calls this function with the same
    // lock already held, so the mutex has to be recursive.
    std::lock_guard lock(db.mutex());
    // No guard on the columns: the caller must learn that the tenant scope is missing.
    for (const QString &table : {u"lojas"_s, u"formas_pagamento"_s, u"condicoes_pagamento"_s}) {
        // A missing table is passed over, and a column that is already there gives an empty list,
        // so the message appears only for a real change.
        if (db.tableExists(table) &&
            !SchemaChanges::addMissingColumns(db, table, {{u"tenant_cnpj"_s, u"TEXT"_s}}).isEmpty())
            qDebug().noquote() << u"Coluna tenant_cnpj adicionada em "_s + table;
    }
}

// Allows the same code in two companies but not twice in one: "001" may exist under two tenants,
// while "001" and " 001 " under one tenant collide, because the key is trimmed. Rows with a blank
// tenant or a blank code are outside the partial indexes and aren't limited by them.
void DatabaseMigrations::verificarEaplicarMigracaoTenantCnpjCadastros(Database &db) {
    std::lock_guard lock(db.mutex());
    // Comes first because the unique indexes below name tenant_cnpj. In the pass the columns have
    // usually been added by the earlier check; in upgrade step 53 this call is the one that adds
    // them. It stands outside the guards so that its exception reaches the caller.
    verificarEaplicarMigracaoColunasTenantCnpj(db);
    // Codes repeat from one company to the next: the unique keys hold the tenant, and the
    // tenant-less ones an earlier build made are dropped.
    static const QStringList statements{
        u"DROP INDEX IF EXISTS ux_lojas_codigo"_s,
        u"CREATE INDEX IF NOT EXISTS idx_lojas_codigo ON lojas(trim(codigo))"_s,
        u"CREATE UNIQUE INDEX IF NOT EXISTS ux_lojas_tenant_codigo ON lojas(tenant_cnpj, trim(codigo)) "
        u"WHERE trim(coalesce(tenant_cnpj, '')) <> '' AND trim(coalesce(codigo, '')) <> ''"_s,
        u"DROP INDEX IF EXISTS ux_formas_pagamento_filial_codigo"_s,
        u"DROP INDEX IF EXISTS ux_formas_pagamento_filial_id"_s,
        u"CREATE UNIQUE INDEX IF NOT EXISTS ux_formas_pagamento_tenant_filial_codigo "
        u"ON formas_pagamento(tenant_cnpj, cod_filial, trim(codigo)) "
        u"WHERE trim(coalesce(tenant_cnpj, '')) <> '' AND trim(coalesce(codigo, '')) <> ''"_s,
        u"CREATE UNIQUE INDEX IF NOT EXISTS ux_formas_pagamento_tenant_filial_id "
        u"ON formas_pagamento(tenant_cnpj, cod_filial, id_forma) "
        u"WHERE trim(coalesce(tenant_cnpj, '')) <> '' AND id_forma IS NOT NULL"_s,
        u"DROP INDEX IF EXISTS ux_condicoes_pagamento_filial_codigo"_s,
        u"DROP INDEX IF EXISTS ux_condicoes_pagamento_filial_id"_s,
        u"CREATE UNIQUE INDEX IF NOT EXISTS ux_condicoes_pagamento_tenant_filial_codigo "
        u"ON condicoes_pagamento(tenant_cnpj, cod_filial, trim(codigo)) "
        u"WHERE trim(coalesce(tenant_cnpj, '')) <> '' AND trim(coalesce(codigo, '')) <> ''"_s,
        u"CREATE UNIQUE INDEX IF NOT EXISTS ux_condicoes_pagamento_tenant_filial_id "
        u"ON condicoes_pagamento(tenant_cnpj, cod_filial, id_condicao) "
        u"WHERE trim(coalesce(tenant_cnpj, '')) <> '' AND id_condicao IS NOT NULL"_s,
    };
    // Each statement has its own guard: if duplicates in one table make SQLite refuse an index,
    // the others are still created. Since the statements carry IF EXISTS or IF NOT EXISTS,
    // repeating them at each start changes nothing once they are done.
    for (const QString &sql : statements)
        guarded(db, u"Aviso migracao tenant_cnpj: "_s, [&] { db.executeScript(sql); });
}

// Also upgrade step 44; the pass repeats it for files whose version is already past that.
void DatabaseMigrations::verificarEaplicarMigracaoProdutoEmbalagens(Database &db) {
    tableCheck(db, u"⚠️ Aviso ao verificar migração produto_embalagens: "_s, {kProdutoEmbalagens});
}

// Clients already stored read 0, so no notice appears for them merely because the column was
// added.
void DatabaseMigrations::verificarEaplicarMigracaoAvisoClienteServidor(Database &db) {
    columnCheck(db, u"⚠️ Aviso ao verificar migração aviso_cliente_servidor: "_s, u"clientes"_s,
                Needs::Nothing, {{u"aviso_cliente_servidor"_s, u"INTEGER DEFAULT 0"_s}});
}

// Prepares two tables in turn: clientes receives the remote id even when clientes_lojas doesn't
// exist yet. The check also runs before operations on the client-store links, so it has to stay
// cheap on a file that is already complete.
void DatabaseMigrations::verificarEaplicarMigracaoClientesLojasSync(Database &db) {
    guarded(db, u"⚠️ Aviso ao verificar migração clientes_lojas sync: "_s, [&] {
        if (!db.tableExists(u"clientes"_s))
            return;
        SchemaChanges::addMissingColumns(db, u"clientes"_s, {{u"id_remoto"_s, u"INTEGER"_s}});
        if (!db.tableExists(u"clientes_lojas"_s))
            return;
        // SQLite accepts a NOT NULL column on an existing table only with a default that isn't
        // NULL. The values chosen make each link already stored active and not waiting to be sent.
        SchemaChanges::addMissingColumns(db, u"clientes_lojas"_s,
                                         {{u"ativo"_s, u"INTEGER NOT NULL DEFAULT 1"_s},
                                          {u"pendente_sync"_s, u"INTEGER NOT NULL DEFAULT 0"_s},
                                          {u"edited_at"_s, u"TEXT"_s},
                                          {u"updated_at_remoto"_s, u"TEXT"_s}});
        // After the columns, since the index is on pendente_sync.
        db.executeScript(
            u"CREATE INDEX IF NOT EXISTS idx_clientes_lojas_pendente ON clientes_lojas(pendente_sync)"_s);
    });
}

void DatabaseMigrations::verificarEaplicarMigracaoProdutoIdHadrel(Database &db) {
    columnCheck(db, u"⚠️ Aviso ao verificar migração id_produto_hadrel: "_s, u"produtos"_s,
                Needs::Table, {{u"id_produto_hadrel"_s, u"INTEGER"_s}});
}

// Numbers the price lists by `nome`; the payment tables, in the next check, are numbered by
// `descricao`.
void DatabaseMigrations::verificarEaplicarMigracaoOrdemTabelasPreco(Database &db) {
    guarded(db, u"⚠️ Aviso ao verificar migração ordem_exibicao (tabelas_preco): "_s,
            [&] { addDisplayOrder(db, u"tabelas_preco"_s, u"nome"_s); });
}

void DatabaseMigrations::verificarEaplicarMigracaoOrdemFormasCondicoesPagamento(Database &db) {
    guarded(db, u"⚠️ Aviso ao verificar migração ordem_exibicao (formas/condições): "_s, [&] {
        // Both tables share one guard: if this one fails, the second isn't reached. The next start
        // still completes it, because each table is numbered when its own column is added.
        addDisplayOrder(db, u"formas_pagamento"_s, u"descricao"_s);
        addDisplayOrder(db, u"condicoes_pagamento"_s, u"descricao"_s);
    });
}

// Leaves one index for the order list, whatever the file had: it creates the index if missing,
// rebuilds it if its columns are the earlier ones, and then drops the narrower index it replaces.
// The index holds erro_tipo, so this check has to stay after the one that adds that column to the
// orders.
void DatabaseMigrations::verificarEaplicarMigracaoIndicePedidosLista(Database &db) {
    guarded(db, u"⚠️ Aviso ao verificar o índice da lista de pedidos: "_s, [&] {
        const QString index = u"idx_pedidos_lista"_s;
        if (!db.indexExists(index)) {
            db.executeScript(DatabaseTables::createStatement(index));
        } else if (!db.scalar(u"SELECT count(*) FROM pragma_index_info(?) WHERE name = 'erro_tipo'"_s,
                              {index})
                        .toBool()) {
            // An earlier release's columns, without the reason's kind: the list would read the
            // table beside the index.
            db.transaction([&] {
                // Drop and creation share a transaction: if the new index can't be created, the
                // old one stays and the list still has an index to use.
                db.executeScript(u"DROP INDEX "_s + index);
                db.executeScript(DatabaseTables::createStatement(index));
            });
        }
        // The earlier release's narrower index: the one above starts with its columns.
        if (db.indexExists(u"idx_pedidos_vendedor_loja_data"_s))
            db.executeScript(u"DROP INDEX idx_pedidos_vendedor_loja_data"_s);
    });
}

void DatabaseMigrations::verificarEaplicarMigracaoDadosCompletosPendentes(Database &db) {
    guarded(db, u"⚠️ Aviso ao verificar a lista de dados completos pendentes: "_s, [&] {
        // A file from before the list: an interrupted synchronisation may have left any of its
        // clients without their complete data, so every client the ERP knows is fetched again.
        createTableIfMissing(
            db, {u"clientes_dados_completos_pendentes"_s, {u"clientes_dados_completos_pendentes"_s}}, [&] {
                // Part of making the table, so the clients aren't all put on the list again at
                // later starts. OR IGNORE keeps an id_pessoa held by two client rows from stopping
                // the whole fill. A new file has no clients yet, and its list starts empty.
                if (db.tableExists(u"clientes"_s))
                    db.execute(u"INSERT OR IGNORE INTO clientes_dados_completos_pendentes (id_pessoa) "
                               u"SELECT id_pessoa FROM clientes WHERE id_pessoa IS NOT NULL"_s);
            });
    });
}

void DatabaseMigrations::verificarEaplicarMigracaoVinculosSemCliente(Database &db) {
    // One name for both the creation list and the later test, so that the two can't refer to
    // different indexes.
    const QString index = u"idx_clientes_lojas_sem_cliente_pessoa"_s;
    guarded(db, u"⚠️ Aviso ao verificar os vínculos à espera do cliente: "_s, [&] {
        // When the table is created here, the index comes with it and the test below finds it;
        // that test matters for files that already had the table.
        createTableIfMissing(db, {u"clientes_lojas_sem_cliente"_s, {u"clientes_lojas_sem_cliente"_s, index}});
        // A file of the release before the index keeps its table.
        if (!db.indexExists(index))
            db.executeScript(DatabaseTables::createStatement(index));
    });
}

// ---- The pass --------------------------------------------------------------------------------

namespace {

// One entry of the pass. Unlike an upgrade step it has no version and no failure mode: each check
// runs at each pass and decides from the file itself whether there is work to do.
struct StartupCheck {
    // Used only in the warning of the pass, to tell which check threw.
    const char *name;
    void (*run)(Database &);
};

// Makes the name and the pointer from the same token, so that a warning can't name another check
// than the one that ran. It is undefined again right after the table.
#define TARNELO_CHECK(fn)                                                                                    \
    { #fn, &DatabaseMigrations::fn }

// Order matters: later checks rely on what earlier ones made (tables before their unique
// indexes, the duplicate clean-ups before the indexes that would refuse them).
const StartupCheck kStartupChecks[] = {
    TARNELO_CHECK(verificarEaplicarMigracaoRotas),
    TARNELO_CHECK(verificarEaplicarMigracaoRotaExecucao),
    TARNELO_CHECK(verificarEaplicarMigracaoRegimeTributario),
    TARNELO_CHECK(verificarEaplicarMigracaoOrgaoPublico),
    TARNELO_CHECK(verificarEaplicarMigracaoCodPessoa),
    TARNELO_CHECK(verificarEaplicarMigracaoCidades),
    TARNELO_CHECK(verificarEaplicarMigracaoPagamentosCliente),
    TARNELO_CHECK(verificarEaplicarMigracaoEmailsCliente),
    TARNELO_CHECK(verificarEaplicarMigracaoUniqueEnderecosCliente),
    TARNELO_CHECK(verificarEaplicarMigracaoUniqueEmailsCliente),
    TARNELO_CHECK(verificarEaplicarMigracaoTelefonesCliente),
    TARNELO_CHECK(verificarEaplicarMigracaoUniqueTelefonesCliente),
    TARNELO_CHECK(verificarEaplicarMigracaoTiposTelefone),
    TARNELO_CHECK(verificarEaplicarMigracaoTabelasPrecoCliente),
    TARNELO_CHECK(verificarEaplicarMigracaoHistoricoPedidos),
    TARNELO_CHECK(verificarEaplicarMigracaoHorarioUsuario),
    TARNELO_CHECK(verificarEaplicarMigracaoPessoas),
    TARNELO_CHECK(verificarEaplicarMigracaoCodPedVendaHadrel),
    TARNELO_CHECK(verificarEaplicarMigracaoConfigPostgresCnpj),
    TARNELO_CHECK(verificarEaplicarMigracaoDrevantTokens),
    TARNELO_CHECK(verificarEaplicarMigracaoPercentualTabelaPreco),
    TARNELO_CHECK(verificarEaplicarMigracaoCodigoPedido),
    TARNELO_CHECK(verificarEaplicarMigracaoCodFilialCliente),
    TARNELO_CHECK(verificarEaplicarMigracaoIbgeCliente),
    TARNELO_CHECK(verificarEaplicarMigracaoUniqueEnderecoHadrel),
    TARNELO_CHECK(verificarEaplicarMigracaoIndicesProdutosTabelasPreco),
    // The store clean-up's key holds the tenant, and ux_lojas_cnpj the store's document: both
    // columns come before the guards, or a new file would lack that index until its next start.
    TARNELO_CHECK(verificarEaplicarMigracaoLojasCnpj),
    TARNELO_CHECK(verificarEaplicarMigracaoColunasTenantCnpj),
    TARNELO_CHECK(verificarEaplicarMigracaoGuardasUnicidadeSync),
    TARNELO_CHECK(verificarEaplicarMigracaoRgTipoPessoaCliente),
    TARNELO_CHECK(verificarEaplicarMigracaoConfigSenhaBloqueio),
    TARNELO_CHECK(verificarEaplicarMigracaoIdPessoaClientePedido),
    TARNELO_CHECK(verificarEaplicarMigracaoErroEnvioPedido),
    TARNELO_CHECK(verificarEaplicarMigracaoClienteSnapshotPedido),
    TARNELO_CHECK(verificarEaplicarMigracaoCodFilialPedido),
    TARNELO_CHECK(verificarEaplicarMigracaoPedidoServidorUpdatedAt),
    TARNELO_CHECK(verificarEaplicarMigracaoPedidoAlteradoViaErp),
    TARNELO_CHECK(verificarEaplicarMigracaoPedidoAlteradoAposEnvio),
    TARNELO_CHECK(verificarEaplicarMigracaoPedidoConteudoEnviado),
    TARNELO_CHECK(verificarEaplicarMigracaoAvisosDoPedido),
    TARNELO_CHECK(verificarEaplicarMigracaoErroEnvioCliente),
    TARNELO_CHECK(verificarEaplicarMigracaoErroEnvioContatos),
    TARNELO_CHECK(verificarEaplicarMigracaoErroTipo),
    TARNELO_CHECK(verificarEaplicarMigracaoTenantCnpjCadastros),
    TARNELO_CHECK(verificarEaplicarMigracaoProdutoEmbalagens),
    TARNELO_CHECK(verificarEaplicarMigracaoAvisoClienteServidor),
    TARNELO_CHECK(verificarEaplicarMigracaoClientesLojasSync),
    TARNELO_CHECK(verificarEaplicarMigracaoProdutoIdHadrel),
    TARNELO_CHECK(verificarEaplicarMigracaoOrdemTabelasPreco),
    TARNELO_CHECK(verificarEaplicarMigracaoOrdemFormasCondicoesPagamento),
    TARNELO_CHECK(verificarEaplicarMigracaoIndicePedidosLista),
    TARNELO_CHECK(verificarEaplicarMigracaoDadosCompletosPendentes),
    TARNELO_CHECK(verificarEaplicarMigracaoVinculosSemCliente),
};

#undef TARNELO_CHECK

} // namespace

// Runs the whole table in order and returns normally whatever a check throws as a std::exception.
// This is the opposite of onUpgrade, where an escaping exception ends the work: here the file
// stays usable with what could be added, and the next pass tries again.
void DatabaseMigrations::aplicarMigracoesManuais(Database &db) {
    // The checks guard themselves; this catch is for the one that may throw (the tenant
    // columns), so that a failure there doesn't skip the checks after it.
    for (const StartupCheck &check : kStartupChecks) {
        // The try is inside the loop, so a failure costs one check and not the rest. If adding the
        // tenant columns fails at its own entry, the later check of the tenant indexes tries them
        // once more in the same pass.
        try {
            check.run(db);
        } catch (const std::exception &e) {
            // The text is the same for any check, so the function's name in brackets is what
            // identifies the source.
            qWarning().noquote() << u"⚠️ Aviso ao verificar migração: "_s + QString::fromUtf8(e.what())
                                 << "(" << check.name << ")";
        }
    }
}
