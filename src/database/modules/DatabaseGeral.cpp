/*
 * Turns typed calls into SQL on the connection passed in and hands the rows back as model objects
 * through RowModelAccess, keeping no state between calls. Reads limited to a company first pass
 * the CNPJ through normalizarCnpj and bind the result as ?1, where NULL switches the filter off.
 * Payment forms, payment conditions and price tables share maxOrdem and gravarOrdem for their
 * display order. The two payment lists also remove duplicates inside the SQL. City reads run
 * inside semFalhar, which turns an exception into a log line and an empty result. Routines that
 * must change several rows together run in one transaction.
 */
#include "database/modules/DatabaseGeral.h"

#include "database/Database.h"
#include "database/RowModelAccess.h"
#include "utils/DateTimeCodec.h"

#include <QDebug>

#include <cmath>
#include <stdexcept>

namespace {

using Access = RowModelAccess;

// The clock is read at each call, so two stamps taken during the same operation can differ.
QString agora() {
    return DateTimeCodec::toIso(QDateTime::currentDateTime());
}

// MAX over the whole table (every tenant and branch); -1 for an empty table, so that the
// next row, placed at the highest value + 1, gets 0.
int maxOrdem(Database &db, const QString &table) {
    // A table name cannot be a bound parameter, so it is put into the SQL text. The callers in
    // this file pass fixed literals, and it must stay that way.
    const QVariant m = db.scalar(QStringLiteral("SELECT MAX(ordem_exibicao) AS m FROM %1").arg(table));
    // MAX skips NULLs, so a table whose rows all have a NULL order gives -1 too, just like an
    // empty one.
    if (m.isNull())
        return -1;
    // SQLite can hand back a REAL here. The fraction is cut off explicitly: 7.9 gives 7, and the
    // next row at 8 still sorts after it.
    if (m.typeId() == QMetaType::Double)
        return int(std::trunc(m.toDouble()));
    return m.toInt();
}

// The ids in their new display order; ids not listed keep their value.
void gravarOrdem(Database &db, const QString &table, const QList<qint64> &ids) {
    // Positions count from 0: the list 42, 7, 15 stores 42 as 0, 7 as 1 and 15 as 2. The ids are
    // local row ids, not ERP ids. An id listed twice ends with its last position.
    const QString sql = QStringLiteral("UPDATE %1 SET ordem_exibicao = ? WHERE id = ?").arg(table);
    // All positions are written or none, so a failure halfway cannot leave a mix of the old and
    // the new order. An empty list changes nothing.
    db.transaction([&] {
        for (qsizetype i = 0; i < ids.size(); ++i)
            db.execute(sql, {qint64(i), ids.at(i)});
    });
}

// Tenant and branch filter shared by the form and condition reads: ?1 the tenant digits,
// ?2 the branch code; NULL disables each. A row without branch serves every branch.
const QString kEscopo = QStringLiteral("(?1 IS NULL OR tenant_cnpj = ?1) "
                                       "AND (?2 IS NULL OR cod_filial IS NULL OR cod_filial = ?2)");

// Duplicate groups never cross a tenant or a branch (NULL branch groups with NULL). The windows
// run over the keys alone and the rows are joined back by id: sorting whole rows three times
// costs several times more.
const QString kChaves =
    QStringLiteral("id, ordem_exibicao, COALESCE(tenant_cnpj, '') AS t, COALESCE(cod_filial, -1) "
                   "AS f, trim(COALESCE(codigo, '')) AS cod, upper(trim(descricao)) AS descr");

// A form's peers are the rows that share its own strongest key: the ERP id when it has one,
// else its trimmed code, else (no code on either side) its description. It is listed when it
// comes first among them by display order, then id. Because the key is the row's own, the
// first of that key's partition decides.
const QString kFormasSql = QStringLiteral(R"(
WITH chaves AS (SELECT %1, id_forma FROM formas_pagamento WHERE %2),
primeiras AS (
  SELECT id, CASE
    WHEN id_forma IS NOT NULL THEN FIRST_VALUE(id) OVER (PARTITION BY t, f, id_forma ORDER BY ordem_exibicao, id)
    WHEN cod <> '' THEN FIRST_VALUE(id) OVER (PARTITION BY t, f, cod ORDER BY ordem_exibicao, id)
    ELSE FIRST_VALUE(id) OVER (PARTITION BY t, f, cod, descr ORDER BY ordem_exibicao, id) END AS primeira
  FROM chaves)
SELECT fp.* FROM formas_pagamento fp JOIN primeiras p ON p.id = fp.id AND p.primeira = fp.id
ORDER BY fp.ordem_exibicao ASC, fp.descricao COLLATE NOCASE ASC)")
                               .arg(kChaves, kEscopo);

// A condition's peers share any one of three keys with it: description and instalments, the
// ERP id, or the trimmed code. Being first of the union is being first under each key that
// the row has. Ties on display order go to rows with an ERP id, then rows with a code.
const QString kCondicoesSql =
    QStringLiteral(R"(
WITH chaves AS (
  SELECT %1, id_condicao, COALESCE(parcelas, 1) AS parc, id_condicao IS NULL AS sem_id, trim(COALESCE(codigo, '')) = ''
    AS sem_cod
  FROM condicoes_pagamento WHERE %2),
primeiras AS (
  SELECT id, id_condicao, cod,
    FIRST_VALUE(id) OVER (PARTITION BY t, f, descr, parc %3) AS por_descricao,
    FIRST_VALUE(id) OVER (PARTITION BY t, f, id_condicao %3) AS por_id,
    FIRST_VALUE(id) OVER (PARTITION BY t, f, cod %3) AS por_codigo
  FROM chaves)
SELECT cp.* FROM condicoes_pagamento cp JOIN primeiras p ON p.id = cp.id
WHERE p.por_descricao = cp.id AND (p.id_condicao IS NULL OR p.por_id = cp.id) AND (p.cod = '' OR p.por_codigo = cp.id)
ORDER BY cp.ordem_exibicao ASC, cp.descricao COLLATE NOCASE ASC)")
        .arg(kChaves, kEscopo, QStringLiteral("ORDER BY ordem_exibicao, sem_id, sem_cod, id"));

// Runs read and returns its result. On failure the fallback is a default-built value of the same
// type, an empty list or an empty optional, so the caller cannot tell a failure from "nothing
// found" except by the log. Only exceptions derived from std::exception are caught.
template <typename Fn> auto semFalhar(const char *mensagem, Fn &&read) -> decltype(read()) {
    try {
        return read();
    } catch (const std::exception &e) {
        // The messages hold accents and an emoji, hence the UTF-8 decoding. Without noquote,
        // qWarning would print the string in quotes with its special characters escaped.
        qWarning().noquote() << QString::fromUtf8(mensagem) + QString::fromUtf8(e.what());
        return {};
    }
}

} // namespace

// Reduces both spellings of a CNPJ to the one compared in SQL: "12.3/4" and "1234" both give
// "1234". The length is not checked.
std::optional<QString> DatabaseGeral::normalizarCnpj(const std::optional<QString> &cnpj) {
    if (!cnpj)
        return std::nullopt;
    QString digits = ConfigPostgres::somenteDigitos(*cnpj);
    // An empty text would act as a real filter and match only rows whose tenant is empty.
    // Returning none makes it mean "no tenant known" instead.
    if (digits.isEmpty())
        return std::nullopt;
    return digits;
}

// ---- Stores

// A store belongs to the tenant by its tenant_cnpj, or, for rows written before that column
// was filled, by its own CNPJ with the usual punctuation removed.
static const QString kLojaDoTenant =
    QStringLiteral("(?1 IS NULL OR tenant_cnpj = ?1 OR (tenant_cnpj IS NULL AND "
                   "replace(replace(replace(cnpj, '.', ''), '-', ''), '/', '') = ?1))");

// The tenant is bound once although the filter names it three times, because ?1 refers to the same
// value wherever it stands.
QList<Loja> DatabaseGeral::getAllLojas(Database &db, const std::optional<QString> &tenantCnpj) {
    return Access::list<Loja>(
        db.query(QStringLiteral("SELECT * FROM lojas WHERE %1 ORDER BY nome").arg(kLojaDoTenant),
                 {nullable(normalizarCnpj(tenantCnpj))}));
}

// Gives none when the id exists but belongs to another tenant. The values are bound by number, not
// by place in the text: the tenant is ?1 and the id ?2, even though ?2 comes first in the SQL.
std::optional<Loja> DatabaseGeral::getLoja(Database &db, qint64 id,
                                           const std::optional<QString> &tenantCnpj) {
    return Access::first<Loja>(
        db.queryFirst(QStringLiteral("SELECT * FROM lojas WHERE id = ?2 AND %1").arg(kLojaDoTenant),
                      {nullable(normalizarCnpj(tenantCnpj)), id}));
}

qint64 DatabaseGeral::insertLoja(Database &db, const Loja &loja) {
    return Access::insert(db, loja);
}

// The row is chosen by the local id in the model alone. The tenant filter of the reads does not
// apply here.
int DatabaseGeral::updateLoja(Database &db, const Loja &loja) {
    return Access::updateById(db, loja);
}

// ---- Sellers and users

std::optional<Vendedor> DatabaseGeral::getVendedor(Database &db, qint64 id) {
    return Access::byId<Vendedor>(db, id);
}

// Without an ORDER BY, LIMIT 1 promises no particular row if several sellers share the person id.
std::optional<Vendedor> DatabaseGeral::getVendedorByPessoa(Database &db, qint64 idPessoa) {
    return Access::first<Vendedor>(
        db.queryFirst(QStringLiteral("SELECT * FROM vendedores WHERE id_pessoa = ? LIMIT 1"), {idPessoa}));
}

QList<Vendedor> DatabaseGeral::getAllVendedores(Database &db) {
    return Access::list<Vendedor>(db.query(QStringLiteral("SELECT * FROM vendedores ORDER BY nome")));
}

qint64 DatabaseGeral::insertVendedor(Database &db, const Vendedor &vendedor) {
    return Access::insert(db, vendedor);
}

int DatabaseGeral::updateVendedor(Database &db, const Vendedor &vendedor) {
    return Access::updateById(db, vendedor);
}

// A user whose ativo is NULL is not found either, because NULL = 1 is not true in SQL.
std::optional<Usuario> DatabaseGeral::getUsuarioByUsuario(Database &db, const QString &login) {
    return Access::first<Usuario>(db.queryFirst(
        QStringLiteral("SELECT * FROM usuarios WHERE usuario = ? AND ativo = 1 LIMIT 1"), {login}));
}

std::optional<Usuario> DatabaseGeral::getUsuarioByLogin(Database &db, const QString &login) {
    return Access::first<Usuario>(
        db.queryFirst(QStringLiteral("SELECT * FROM usuarios WHERE usuario = ? LIMIT 1"), {login}));
}

qint64 DatabaseGeral::insertUsuario(Database &db, const Usuario &usuario) {
    return Access::insert(db, usuario);
}

int DatabaseGeral::updateUsuario(Database &db, const Usuario &usuario) {
    return Access::updateById(db, usuario);
}

// ---- Configuration row and lock PIN

std::optional<ConfigPostgres> DatabaseGeral::getConfigPostgres(Database &db) {
    return Access::first<ConfigPostgres>(
        db.queryFirst(QStringLiteral("SELECT * FROM config_postgres LIMIT 1")));
}

qint64 DatabaseGeral::insertConfigPostgres(Database &db, const ConfigPostgres &config) {
    // One transaction: a failed insert must not leave the device without ERP address and tenant.
    return db.transaction([&] {
        // The delete has no condition and clears the whole table. getConfigPostgres takes the
        // first row it meets, without an order, so it depends on there being only one.
        db.deleteRows(QStringLiteral("config_postgres"), {});
        return Access::insert(db, config);
    });
}

// Fixed key for the single PIN row. It sits in the cod_filial column but is not a branch code. The
// read, the write and the removal all use it, so changing it would make a PIN that is already
// stored unreachable.
static const QString kChaveSenha = QStringLiteral("app");

std::optional<QString> DatabaseGeral::getSenhaBloqueioHash(Database &db) {
    const auto row = db.queryFirst(
        QStringLiteral("SELECT senha_hash FROM config_senha_bloqueio WHERE cod_filial = ? LIMIT 1"),
        {kChaveSenha});
    // A missing row and a NULL hash both mean that no PIN is set.
    if (!row || row->value(QStringLiteral("senha_hash")).isNull())
        return std::nullopt;
    return row->value(QStringLiteral("senha_hash")).toString();
}

void DatabaseGeral::setSenhaBloqueio(Database &db, const QString &hash) {
    // The hash is stored exactly as received, so hashing is the caller's job. With Replace, a row
    // that conflicts on a unique key gives way to the new one.
    db.insertRow(QStringLiteral("config_senha_bloqueio"),
                 {{QStringLiteral("cod_filial"), kChaveSenha}, {QStringLiteral("senha_hash"), hash}},
                 ConflictAlgorithm::Replace);
}

// Does nothing when no PIN is stored. Afterwards getSenhaBloqueioHash gives none.
void DatabaseGeral::removerSenhaBloqueio(Database &db) {
    db.deleteRows(QStringLiteral("config_senha_bloqueio"), QStringLiteral("cod_filial = ?"), {kChaveSenha});
}

// ---- Cities

QList<Cidade> DatabaseGeral::getAllCidades(Database &db, const std::optional<QString> &filtro,
                                           std::optional<int> limit) {
    return semFalhar("⚠️ Erro ao buscar cidades: ", [&] {
        // No filter, an empty one and one made only of spaces all become the same empty text,
        // which the next step turns into NULL to list every active city. Otherwise " paulo "
        // searches for %paulo%.
        const QString trimmed = filtro ? filtro->trimmed() : QString();
        const QVariant padrao =
            trimmed.isEmpty() ? QVariant() : QVariant(QLatin1Char('%') + trimmed + QLatin1Char('%'));
        // SQLite reads a negative LIMIT as no limit.
        const qint64 limite = limit && *limit > 0 ? *limit : -1;
        // The numeric codes are compared as text, so typing 12 finds city codes 12, 312 and 1200
        // alike.
        return Access::list<Cidade>(
            db.query(QStringLiteral("SELECT * FROM cidades WHERE situacao = 'A' AND "
                                    "(?1 IS NULL OR desc_cidade LIKE ?1 OR ibge LIKE ?1 "
                                    "OR CAST(cod_cidade AS TEXT) LIKE ?1 "
                                    "OR CAST(id_cidade AS TEXT) LIKE ?1) "
                                    "ORDER BY desc_cidade ASC LIMIT ?2"),
                     {padrao, limite}));
    });
}

QList<Cidade> DatabaseGeral::getCidadesByUf(Database &db, qint64 idUf) {
    return semFalhar("⚠️ Erro ao buscar cidades por UF: ", [&] {
        return Access::list<Cidade>(
            db.query(QStringLiteral(
                         "SELECT * FROM cidades WHERE id_uf = ? AND situacao = 'A' ORDER BY desc_cidade ASC"),
                     {idUf}));
    });
}

// Unlike the two city lists, this also finds cities whose situacao is not 'A'. The code is
// compared exactly as given, without trimming.
std::optional<Cidade> DatabaseGeral::getCidadeByIbge(Database &db, const QString &ibge) {
    return semFalhar("⚠️ Erro ao buscar cidade por IBGE: ", [&] {
        return Access::first<Cidade>(
            db.queryFirst(QStringLiteral("SELECT * FROM cidades WHERE ibge = ? LIMIT 1"), {ibge}));
    });
}

qint64 DatabaseGeral::insertCidade(Database &db, const Cidade &cidade) {
    QVariantMap values = cidade.toMap();
    // Overwrites any creation date the model carried, so the stored one is the moment of this
    // insert.
    values.insert(QStringLiteral("data_criacao"), agora());
    return db.insertRow(QStringLiteral("cidades"), values);
}

int DatabaseGeral::updateCidade(Database &db, const Cidade &cidade) {
    QVariantMap values = cidade.toMap();
    // Set on every update, replacing whatever the model held.
    values.insert(QStringLiteral("ultima_sincronizacao"), agora());
    const QString table = QStringLiteral("cidades");
    // The first identifier present decides alone, with no second try. A city with local id 7 and
    // ERP id 30 returns 0 when row 7 does not exist, even if a row with ERP id 30 does.
    if (cidade.id)
        return db.updateRows(table, values, QStringLiteral("id = ?"), {*cidade.id});
    // Without a local id the map carries no "id", so the matched row keeps its own.
    if (cidade.idCidade)
        return db.updateRows(table, values, QStringLiteral("id_cidade = ?"), {*cidade.idCidade});
    // A blank code must not reach the update: it would match every row whose code is blank and
    // overwrite them all with this city.
    const QString ibge = cidade.ibge ? cidade.ibge->trimmed() : QString();
    if (!ibge.isEmpty())
        return db.updateRows(table, values, QStringLiteral("trim(ibge) = ?"), {ibge});
    return 0;
}

// ---- Payment forms

QList<FormaPagamento> DatabaseGeral::getAllFormasPagamento(Database &db, std::optional<qint64> codFilial,
                                                           const std::optional<QString> &tenantCnpj) {
    // The scope filter runs before the grouping, and a row without branch forms its own group, so
    // it is listed beside a branch 2 row with the same ERP id. Keys are not symmetric: say row 3
    // has only code 01 and row 8 has ERP id 5 and code 01. If row 3 comes first, both are listed;
    // if row 8 comes first, row 3 is hidden. The SQL takes the tenant first, the reverse of this
    // parameter list.
    return Access::list<FormaPagamento>(
        db.query(kFormasSql, {nullable(normalizarCnpj(tenantCnpj)), nullable(codFilial)}));
}

std::optional<FormaPagamento> DatabaseGeral::getFormaPagamento(Database &db, qint64 id) {
    return Access::byId<FormaPagamento>(db, id);
}

std::optional<FormaPagamento>
DatabaseGeral::getFormaPagamentoByIdForma(Database &db, qint64 idForma, std::optional<qint64> codFilial,
                                          const std::optional<QString> &tenantCnpj) {
    // The shared filter already uses ?1 and ?2, so the ERP id takes ?3 and the values must be
    // listed as tenant, branch, id. The %1 is Qt's text placeholder, filled before SQLite sees the
    // statement.
    return Access::first<FormaPagamento>(db.queryFirst(
        QStringLiteral("SELECT * FROM formas_pagamento WHERE id_forma = ?3 AND %1 LIMIT 1").arg(kEscopo),
        {nullable(normalizarCnpj(tenantCnpj)), nullable(codFilial), idForma}));
}

// On a conflict the stored row stays as it was and the new values are dropped. A caller that wants
// them stored has to update.
qint64 DatabaseGeral::insertFormaPagamento(Database &db, const FormaPagamento &forma) {
    return Access::insert(db, forma, ConflictAlgorithm::Ignore);
}

int DatabaseGeral::updateFormaPagamento(Database &db, const FormaPagamento &forma) {
    return Access::updateById(db, forma);
}

int DatabaseGeral::getMaxOrdemFormaPagamento(Database &db) {
    return maxOrdem(db, QStringLiteral("formas_pagamento"));
}

void DatabaseGeral::updateFormasPagamentoOrdem(Database &db, const QList<qint64> &ids) {
    gravarOrdem(db, QStringLiteral("formas_pagamento"), ids);
}

// Clears the forms of every tenant and branch, since no scope is taken.
void DatabaseGeral::deleteAllFormasPagamento(Database &db) {
    db.deleteRows(QStringLiteral("formas_pagamento"), {});
}

// ---- Payment conditions

QList<CondicaoPagamento> DatabaseGeral::getAllCondicoesPagamento(Database &db,
                                                                 std::optional<qint64> codFilial,
                                                                 const std::optional<QString> &tenantCnpj) {
    // A missing instalment count groups as 1. Two rows "30 DIAS" with 1 instalment are duplicates
    // even if their ERP ids differ; with 1 and 2 instalments they are not. A hidden row still
    // hides others: if B shares its description with the earlier A, and C shares its code with the
    // earlier B, only A is listed.
    return Access::list<CondicaoPagamento>(
        db.query(kCondicoesSql, {nullable(normalizarCnpj(tenantCnpj)), nullable(codFilial)}));
}

std::optional<CondicaoPagamento> DatabaseGeral::getCondicaoPagamento(Database &db, qint64 id) {
    return Access::byId<CondicaoPagamento>(db, id);
}

std::optional<CondicaoPagamento>
DatabaseGeral::getCondicaoPagamentoByIdCondicao(Database &db, qint64 idCondicao,
                                                std::optional<qint64> codFilial,
                                                const std::optional<QString> &tenantCnpj) {
    // In this table id_condicao is the ERP id, while in condicoes_pagamento_detalhe the column of
    // the same name holds the local id. The two must not be swapped.
    return Access::first<CondicaoPagamento>(db.queryFirst(
        QStringLiteral("SELECT * FROM condicoes_pagamento WHERE id_condicao = ?3 AND %1 LIMIT 1")
            .arg(kEscopo),
        {nullable(normalizarCnpj(tenantCnpj)), nullable(codFilial), idCondicao}));
}

// Does not ask for Ignore, as the payment form insert does, so a rejected row is handled by the
// default of Access::insert.
qint64 DatabaseGeral::insertCondicaoPagamento(Database &db, const CondicaoPagamento &condicao) {
    return Access::insert(db, condicao);
}

int DatabaseGeral::updateCondicaoPagamento(Database &db, const CondicaoPagamento &condicao) {
    return Access::updateById(db, condicao);
}

int DatabaseGeral::getMaxOrdemCondicaoPagamento(Database &db) {
    return maxOrdem(db, QStringLiteral("condicoes_pagamento"));
}

void DatabaseGeral::updateCondicoesPagamentoOrdem(Database &db, const QList<qint64> &ids) {
    gravarOrdem(db, QStringLiteral("condicoes_pagamento"), ids);
}

void DatabaseGeral::deleteAllCondicoesPagamento(Database &db) {
    // Instalments go before the conditions they point to, so none is ever left without its
    // condition. If the second delete fails, the transaction brings the instalments back.
    db.transaction([&] {
        db.deleteRows(QStringLiteral("condicoes_pagamento_detalhe"), {});
        db.deleteRows(QStringLiteral("condicoes_pagamento"), {});
    });
}

// The condition must be stored first, because the instalment refers to it by its local id.
qint64 DatabaseGeral::insertCondicaoPagamentoDetalhe(Database &db, const CondicaoPagamentoDetalhe &detalhe) {
    return Access::insert(db, detalhe);
}

// Removes all instalments of one condition and leaves the condition row itself in place.
void DatabaseGeral::deleteCondicaoPagamentoDetalhes(Database &db, qint64 idCondicao) {
    db.deleteRows(QStringLiteral("condicoes_pagamento_detalhe"), QStringLiteral("id_condicao = ?"),
                  {idCondicao});
}

QList<CondicaoPagamentoDetalhe> DatabaseGeral::getCondicaoPagamentoDetalhes(Database &db, qint64 idCondicao) {
    return Access::list<CondicaoPagamentoDetalhe>(
        db.query(QStringLiteral(
                     "SELECT * FROM condicoes_pagamento_detalhe WHERE id_condicao = ? ORDER BY parcela ASC"),
                 {idCondicao}));
}

// ---- Price tables

QList<TabelaPreco> DatabaseGeral::getAllTabelasPreco(Database &db) {
    // Tables with the same position are ordered by name, ignoring the case of ASCII letters.
    // SQLite puts a NULL position before all numbers.
    return Access::list<TabelaPreco>(db.query(
        QStringLiteral("SELECT * FROM tabelas_preco ORDER BY ordem_exibicao ASC, nome COLLATE NOCASE ASC")));
}

std::optional<TabelaPreco> DatabaseGeral::getTabelaPreco(Database &db, qint64 id) {
    return Access::byId<TabelaPreco>(db, id);
}

std::optional<TabelaPreco> DatabaseGeral::getTabelaPrecoByCodigo(Database &db, const QString &codigo) {
    // Only the argument is trimmed; the stored code is compared as it is. A blank code gives none
    // without running a query.
    const QString trimmed = codigo.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return Access::first<TabelaPreco>(
        db.queryFirst(QStringLiteral("SELECT * FROM tabelas_preco WHERE codigo = ? LIMIT 1"), {trimmed}));
}

qint64 DatabaseGeral::insertTabelaPreco(Database &db, const TabelaPreco &tabela) {
    return Access::insert(db, tabela);
}

int DatabaseGeral::updateTabelaPreco(Database &db, const TabelaPreco &tabela) {
    return Access::updateById(db, tabela);
}

int DatabaseGeral::getMaxOrdemTabelaPreco(Database &db) {
    return maxOrdem(db, QStringLiteral("tabelas_preco"));
}

void DatabaseGeral::updateTabelasPrecoOrdem(Database &db, const QList<qint64> &ids) {
    gravarOrdem(db, QStringLiteral("tabelas_preco"), ids);
}

// ---- Product reads

QList<Produto> DatabaseGeral::searchProdutos(Database &db, const SearchProdutosArgs &args) {
    // The condition that is always true lets each optional filter simply append its own AND.
    QString sql = QStringLiteral("SELECT * FROM produtos WHERE 1=1");
    // The placeholders are plain question marks, so values must be added in the order in which
    // their marks appear in the text. Term caf, stock only, branch 3 and offset 120 bind %caf%
    // three times, then 3, 60 and 120.
    QVariantList params;
    if (args.termo && !args.termo->isEmpty()) {
        // The parentheses matter: AND binds tighter than OR, so without them the stock filter
        // below would apply to the barcode match alone.
        sql += QStringLiteral(" AND (descricao LIKE ? OR codigo LIKE ? OR codigo_barras LIKE ?)");
        const QString padrao = QLatin1Char('%') + *args.termo + QLatin1Char('%');
        params << padrao << padrao << padrao;
    }
    if (args.somenteComEstoque.value_or(false) && args.codFilial) {
        // A lookup per product on the (product, branch) key, rather than a set of every
        // stocked product built before the page can start.
        sql +=
            QStringLiteral(" AND EXISTS (SELECT 1 FROM produtos_estoque e WHERE e.id_produto = produtos.id "
                           "AND e.cod_filial = ? AND e.saldo_atual > 0)");
        params << *args.codFilial;
    }
    // Page numbers count from 0: page 2 has offset 2 * 60 = 120 and returns the 121st to the 180th
    // product. A result shorter than 60 is the last page.
    sql += QStringLiteral(" ORDER BY descricao LIMIT ? OFFSET ?");
    params << kProdutosPorPagina << args.offset;
    return RowModelAccess::list<Produto>(db.queryTable(sql, params));
}

// Returns the product's prices from all price tables; picking one is up to the caller.
QList<ProdutoTabelaPreco> DatabaseGeral::getPrecosTabelaByProduto(Database &db, qint64 idProduto) {
    return RowModelAccess::list<ProdutoTabelaPreco>(db.queryTable(
        QStringLiteral("SELECT * FROM produtos_tabelas_preco WHERE id_produto = ?"), {idProduto}));
}

// Covers every branch, including rows with a zero or negative balance, which the stock filter in
// searchProdutos leaves out.
QList<ProdutoEstoque> DatabaseGeral::getEstoqueByProduto(Database &db, qint64 idProduto) {
    return RowModelAccess::list<ProdutoEstoque>(
        db.queryTable(QStringLiteral("SELECT * FROM produtos_estoque WHERE id_produto = ?"), {idProduto}));
}

// Loads the stock rows of all products and branches into memory at once, so its cost grows with
// the whole table.
QList<ProdutoEstoque> DatabaseGeral::getAllProdutoEstoque(Database &db) {
    return RowModelAccess::list<ProdutoEstoque>(
        db.queryTable(QStringLiteral("SELECT * FROM produtos_estoque")));
}
