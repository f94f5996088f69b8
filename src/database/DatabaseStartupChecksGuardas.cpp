// The uniqueness guards of the synchronised tables: each table's duplicates cleaned up, then its
// unique indexes made, one guarded statement at a time.

#include "database/DatabaseMigrations.h"

#include "database/DatabaseStartupCleanups.h"
#include "database/DatabaseStartupGuards.h"

#include <vector>

using namespace Qt::StringLiterals;
using namespace startupchecks;

namespace {

// Payment forms and conditions repeat their codes per company and branch: the key holds the
// tenant (NULL as empty) and the branch (NULL as -1, so NULL branches form one group). Their
// unique indexes come with the tenant column, later in the pass.
std::vector<Duplicates> paymentDuplicates(const QString &erpId, const std::vector<Ref> &spared) {
    const QString scope = u"coalesce(tenant_cnpj, ''), coalesce(cod_filial, -1), "_s;
    return {{.key = scope + u"trim(codigo)"_s, .considered = nonBlank(u"codigo"_s), .spared = spared},
            {.key = scope + erpId, .considered = isNotNull(erpId), .spared = spared}};
}

std::vector<Cleanup> guardCleanups() {
    const Ref itemProduto{u"pedidos_itens"_s, u"id_produto"_s};
    const Ref pedidoCliente{u"pedidos"_s, u"id_cliente"_s};
    const Ref pedidoForma{u"pedidos"_s, u"id_forma"_s};
    const auto clientes = [&](const QString &key, const QString &considered, const QString &index,
                              bool redefined = false) {
        return Duplicates{.key = key,
                          .considered = considered,
                          .preferences = {preferReferenced(pedidoCliente)},
                          .spared = {pedidoCliente},
                          .uniqueIndex = index,
                          .redefined = redefined};
    };
    return {
        {u"produtos"_s,
         {{.key = u"trim(codigo)"_s,
           .considered = nonBlank(u"codigo"_s),
           .preferences = {preferReferenced(itemProduto)},
           .spared = {itemProduto},
           .uniqueIndex = u"ux_produtos_codigo"_s},
          {.key = u"id_produto_hadrel"_s,
           .considered = isNotNull(u"id_produto_hadrel"_s),
           .preferences = {preferReferenced(itemProduto)},
           .spared = {itemProduto},
           .uniqueIndex = u"ux_produtos_id_produto_hadrel"_s}}},
        {u"clientes"_s,
         {clientes(u"id_pessoa"_s, isNotNull(u"id_pessoa"_s), u"ux_clientes_id_pessoa"_s),
          clientes(u"trim(cnpj)"_s, nonBlank(u"cnpj"_s), u"ux_clientes_cnpj"_s),
          // A CPF names a person: a company (14 CNPJ digits) may hold its owner's CPF, and the owner
          // may be a client of its own.
          clientes(u"trim(cpf)"_s, nonBlank(u"cpf"_s) + u" AND "_s + digitCount(u"cnpj"_s) + u" <> 14"_s,
                   u"ux_clientes_cpf"_s, true)}},
        {u"tabelas_preco"_s,
         {{.key = u"trim(codigo)"_s,
           .considered = nonBlank(u"codigo"_s),
           .spared = {{u"produtos_tabelas_preco"_s, u"id_tabela_preco"_s},
                      {u"pedidos"_s, u"id_tabela_preco"_s}},
           .uniqueIndex = u"ux_tabelas_preco_codigo"_s}}},
        {u"cidades"_s,
         {{.key = u"id_cidade"_s,
           .considered = isNotNull(u"id_cidade"_s),
           .uniqueIndex = u"ux_cidades_id_cidade"_s},
          {.key = u"trim(ibge)"_s, .considered = nonBlank(u"ibge"_s), .uniqueIndex = u"ux_cidades_ibge"_s}}},
        {u"vendedores"_s,
         {{.key = u"id_pessoa"_s,
           .considered = isNotNull(u"id_pessoa"_s),
           .spared = {{u"pedidos"_s, u"id_vendedor"_s}},
           .uniqueIndex = u"ux_vendedores_id_pessoa"_s}}},
        // Store codes repeat across companies: grouped per tenant here, and their unique index
        // comes with the tenant column, later in the pass.
        {u"lojas"_s,
         {{.key = u"coalesce(tenant_cnpj, ''), trim(codigo)"_s,
           .considered = nonBlank(u"codigo"_s),
           .spared = {{u"pedidos"_s, u"id_loja"_s}, {u"clientes_lojas"_s, u"id_loja"_s}}}},
         {u"CREATE UNIQUE INDEX IF NOT EXISTS ux_lojas_cnpj ON lojas(trim(cnpj)) "
          u"WHERE trim(coalesce(cnpj, '')) <> ''"_s}},
        {u"formas_pagamento"_s, paymentDuplicates(u"id_forma"_s, {pedidoForma}), {}, pedidoForma},
        {u"condicoes_pagamento"_s,
         paymentDuplicates(u"id_condicao"_s, {{u"pedidos"_s, u"id_condicao"_s},
                                              {u"clientes_condicoes_pagamento"_s, u"id_condicao"_s}})},
        {u"condicoes_pagamento_detalhe"_s,
         {{.key = u"id_condicao, parcela"_s, .uniqueIndex = u"ux_condicoes_pagamento_detalhe_parcela"_s}}},
        // At most one default photo per product: the other photos marked as default go.
        {u"produtos_fotos"_s,
         {{.key = u"id_produto, cod_filial, cod_foto"_s,
           .considered = isNotNull(u"cod_foto"_s),
           .uniqueIndex = u"ux_produtos_fotos_codigo"_s},
          {.key = u"id_produto"_s, .considered = u"padrao = 1"_s}},
         {u"CREATE UNIQUE INDEX IF NOT EXISTS ux_produtos_fotos_padrao ON produtos_fotos(id_produto, padrao) "
          u"WHERE padrao = 1"_s}},
        // A bar code names one package, across products.
        {u"produto_embalagens"_s,
         {{.key = u"id_produto, embalagem"_s, .uniqueIndex = u"ux_produto_embalagens_produto_embalagem"_s},
          {.key = u"trim(cod_barra)"_s,
           .considered = nonBlank(u"cod_barra"_s),
           .uniqueIndex = u"ux_produto_embalagens_cod_barra"_s}}},
        {u"pedidos"_s,
         {},
         {u"CREATE UNIQUE INDEX IF NOT EXISTS ux_pedidos_id_ped_venda_hadrel ON pedidos(id_ped_venda_hadrel) "
          u"WHERE id_ped_venda_hadrel IS NOT NULL"_s,
          u"CREATE UNIQUE INDEX IF NOT EXISTS ux_pedidos_codigo ON pedidos(trim(codigo)) "
          u"WHERE trim(coalesce(codigo, '')) <> ''"_s}},
    };
}

} // namespace

void DatabaseMigrations::verificarEaplicarMigracaoGuardasUnicidadeSync(Database &db) {
    // Each statement has its own guard, so one table's failure leaves the others guarded.
    const QString deleteWarning = u"Aviso deduplicacao sync: "_s;
    const QString indexWarning = u"Aviso guarda unicidade sync: "_s;
    guarded(db, u"Aviso guardas unicidade sync: "_s, [&] {
        for (const Cleanup &cleanup : guardCleanups()) {
            if (!db.tableExists(cleanup.table))
                continue;
            if (cleanup.repointed)
                for (const Duplicates &d : cleanup.duplicates)
                    guarded(db, indexWarning,
                            [&] { repointDuplicates(db, cleanup.table, d, *cleanup.repointed); });
            for (const Duplicates &d : cleanup.duplicates)
                guarded(db, deleteWarning, [&] { deleteDuplicates(db, cleanup.table, d); });
            for (const Duplicates &d : cleanup.duplicates)
                if (d.redefined)
                    guarded(db, indexWarning, [&] { dropIfRedefined(db, cleanup.table, d); });
            for (const QString &index : cleanup.indexes())
                guarded(db, indexWarning, [&] { db.executeScript(index); });
        }
    });
}
