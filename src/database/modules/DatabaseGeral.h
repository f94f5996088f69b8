#pragma once

#include "models/Cidade.h"
#include "models/CondicaoPagamento.h"
#include "models/CondicaoPagamentoDetalhe.h"
#include "models/ConfigPostgres.h"
#include "models/FormaPagamento.h"
#include "models/Loja.h"
#include "models/Produto.h"
#include "models/ProdutoEstoque.h"
#include "models/ProdutoTabelaPreco.h"
#include "models/TabelaPreco.h"
#include "models/Usuario.h"
#include "models/Vendedor.h"

#include <QList>
#include <QString>

#include <optional>

class Database;

// One page of the product catalogue (DatabaseGeral::searchProdutos), by name:
// searchProdutos(db, {.termo = texto, .offset = pagina * kProdutosPorPagina}).
struct SearchProdutosArgs {
    // Only products with a positive balance in codFilial; without a branch it filters nothing.
    std::optional<bool> somenteComEstoque{};
    // Matched anywhere in the description, code or barcode, as typed (not trimmed). SQLite's
    // LIKE folds ASCII letters only (caf finds CAFÉ, É does not find é); a % or _ typed in the
    // term acts as a wildcard, which only widens the user's own search.
    std::optional<QString> termo{};
    std::optional<qint64> codFilial{};
    int offset = 0;
};

// Data access of the reference and commercial tables: stores, sellers, users, the ERP API
// configuration row, the lock PIN, cities, payment forms and conditions, and price tables. Stateless; every
// routine takes the connection first.
//
// Stores, payment forms and payment conditions repeat their codes from one company to the
// next, so their reads take the tenant CNPJ (digits; a formatted CNPJ is accepted, and none
// or a text without digits means "no tenant known": no filter).
//
// Errors (DatabaseError, RowConversionError) reach the caller, except in the city reads.
class DatabaseGeral {
public:
    // Stores.
    static QList<Loja> getAllLojas(Database &db, const std::optional<QString> &tenantCnpj);
    static std::optional<Loja> getLoja(Database &db, qint64 id, const std::optional<QString> &tenantCnpj);
    static qint64 insertLoja(Database &db, const Loja &loja);
    static int updateLoja(Database &db, const Loja &loja);

    // Sellers and users.
    static std::optional<Vendedor> getVendedor(Database &db, qint64 id);
    static std::optional<Vendedor> getVendedorByPessoa(Database &db, qint64 idPessoa);
    static QList<Vendedor> getAllVendedores(Database &db);
    static qint64 insertVendedor(Database &db, const Vendedor &vendedor);
    static int updateVendedor(Database &db, const Vendedor &vendedor);
    // The active user with exactly this login (case-sensitive).
    static std::optional<Usuario> getUsuarioByUsuario(Database &db, const QString &login);
    // The user with exactly this login, active or not (the login is unique among all users).
    static std::optional<Usuario> getUsuarioByLogin(Database &db, const QString &login);
    static qint64 insertUsuario(Database &db, const Usuario &usuario);
    static int updateUsuario(Database &db, const Usuario &usuario);

    // ERP API configuration row and lock PIN.
    static std::optional<ConfigPostgres> getConfigPostgres(Database &db);
    // Replaces the row; the old row stays when the new one cannot be stored.
    static qint64 insertConfigPostgres(Database &db, const ConfigPostgres &config);
    static std::optional<QString> getSenhaBloqueioHash(Database &db);
    static void setSenhaBloqueio(Database &db, const QString &hash);
    static void removerSenhaBloqueio(Database &db);

    // Cities. The three reads never fail: an error is logged and gives an empty result.
    // filtro matches name, IBGE code, city code or id with LIKE (its wildcards act as typed);
    // a limit of 0 or less, like none, does not limit.
    static QList<Cidade> getAllCidades(Database &db, const std::optional<QString> &filtro = std::nullopt,
                                       std::optional<int> limit = std::nullopt);
    static QList<Cidade> getCidadesByUf(Database &db, qint64 idUf);
    static std::optional<Cidade> getCidadeByIbge(Database &db, const QString &ibge);
    static qint64 insertCidade(Database &db, const Cidade &cidade);
    // Updates by local id, else by ERP id, else by IBGE code; 0 when the city has none of them.
    static int updateCidade(Database &db, const Cidade &cidade);

    // Payment forms. The list gives one row per group of duplicates, in display order.
    static QList<FormaPagamento> getAllFormasPagamento(Database &db, std::optional<qint64> codFilial,
                                                       const std::optional<QString> &tenantCnpj);
    static std::optional<FormaPagamento> getFormaPagamento(Database &db, qint64 id);
    static std::optional<FormaPagamento> getFormaPagamentoByIdForma(Database &db, qint64 idForma,
                                                                    std::optional<qint64> codFilial,
                                                                    const std::optional<QString> &tenantCnpj);
    // 0 when a unique index rejects the row (nothing is stored, no error).
    static qint64 insertFormaPagamento(Database &db, const FormaPagamento &forma);
    static int updateFormaPagamento(Database &db, const FormaPagamento &forma);
    static int getMaxOrdemFormaPagamento(Database &db);
    static void updateFormasPagamentoOrdem(Database &db, const QList<qint64> &ids);
    static void deleteAllFormasPagamento(Database &db);

    // Payment conditions and their instalments.
    static QList<CondicaoPagamento> getAllCondicoesPagamento(Database &db, std::optional<qint64> codFilial,
                                                             const std::optional<QString> &tenantCnpj);
    static std::optional<CondicaoPagamento> getCondicaoPagamento(Database &db, qint64 id);
    static std::optional<CondicaoPagamento>
    getCondicaoPagamentoByIdCondicao(Database &db, qint64 idCondicao, std::optional<qint64> codFilial,
                                     const std::optional<QString> &tenantCnpj);
    static qint64 insertCondicaoPagamento(Database &db, const CondicaoPagamento &condicao);
    static int updateCondicaoPagamento(Database &db, const CondicaoPagamento &condicao);
    static int getMaxOrdemCondicaoPagamento(Database &db);
    static void updateCondicoesPagamentoOrdem(Database &db, const QList<qint64> &ids);
    static void deleteAllCondicoesPagamento(Database &db);
    static qint64 insertCondicaoPagamentoDetalhe(Database &db, const CondicaoPagamentoDetalhe &detalhe);
    // idCondicao is the local id of the condition row.
    static void deleteCondicaoPagamentoDetalhes(Database &db, qint64 idCondicao);
    static QList<CondicaoPagamentoDetalhe> getCondicaoPagamentoDetalhes(Database &db, qint64 idCondicao);

    // Price tables (no tenant or branch scope).
    static QList<TabelaPreco> getAllTabelasPreco(Database &db);
    static std::optional<TabelaPreco> getTabelaPreco(Database &db, qint64 id);
    static std::optional<TabelaPreco> getTabelaPrecoByCodigo(Database &db, const QString &codigo);
    static qint64 insertTabelaPreco(Database &db, const TabelaPreco &tabela);
    static int updateTabelaPreco(Database &db, const TabelaPreco &tabela);
    static int getMaxOrdemTabelaPreco(Database &db);
    static void updateTabelasPrecoOrdem(Database &db, const QList<qint64> &ids);

    // Product reads shared by the catalogue, the picker and the order form. The price and stock
    // lists come in no particular order.
    static constexpr int kProdutosPorPagina = 60;
    // Up to kProdutosPorPagina products by description, from args.offset.
    static QList<Produto> searchProdutos(Database &db, const SearchProdutosArgs &args);
    static QList<ProdutoTabelaPreco> getPrecosTabelaByProduto(Database &db, qint64 idProduto);
    static QList<ProdutoEstoque> getEstoqueByProduto(Database &db, qint64 idProduto);
    static QList<ProdutoEstoque> getAllProdutoEstoque(Database &db);

    // The digits of a CNPJ; none for none or a text without digits.
    static std::optional<QString> normalizarCnpj(const std::optional<QString> &cnpj);
};
