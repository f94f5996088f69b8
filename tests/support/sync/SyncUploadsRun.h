/*
 * Prepares a store, a seller, a client and a product in the local database, with fake ERP
 * endpoints beside them, and sends pending work through the upload steps of a real run. A test
 * changes rows through sql() or the fakes, calls rodar(), then reads the outcome from the returned
 * result, the rows or the request log. That log belongs to the rig's server and is not cleared
 * here, so counts add up over several runs in one test.
 */
#pragma once

// The upload steps of whole synchronisation runs against the fake ERP, for the tests of what
// the ERP refuses or fails to take.

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "modules/sync/services/SyncService.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpClientes.h"
#include "support/erp/FakeErpClientesLojas.h"
#include "support/erp/FakeErpPedidos.h"
#include "support/order/OrderSeed.h"
#include "support/sync/SyncRunOutcome.h"

#include <gtest/gtest.h>

namespace uploadsrun {

inline const QString kMotivo = QString::fromUtf8("Cliente sem limite de crédito disponível.");
constexpr qint64 kPessoaCliente = 7001;
constexpr qint64 kRemotoCliente = 77;

// The upload steps of a run against the fake ERP, over the order test set: a store of branch 2,
// the seller, and a client the server knows.
class SyncUploadsRun : public testing::Test {
public:
    // The seed goes first because the updates after it address rows by the ids it holds.
    SyncUploadsRun() {
        seed.prepararPedidos();
        sql("UPDATE lojas SET tenant_cnpj = ? WHERE id = ?", {ErpClientRig::cnpjDigits(), seed.loja});
        sql("UPDATE clientes SET sincronizado = 1");
        sql("UPDATE clientes SET id_pessoa = ?, id_remoto = ? WHERE id = ?",
            {kPessoaCliente, kRemotoCliente, seed.cliente1});
        sql("UPDATE produtos SET id_produto_hadrel = 900 WHERE id = ?", {seed.produtoUnidade});
        sql("DELETE FROM sync_control");
        rig.signIn();
        // The server's copy carries the same id and person number as the local row updated above,
        // so both sides mean one client.
        clientes.add(QJsonObject{{"id", kRemotoCliente},
                                 {"idPessoaHadrel", kPessoaCliente},
                                 {"razaoSocial", "Mercado Central Ltda"},
                                 {"cnpj", "12345678000190"}});
        lojas.setRows({}, {});
    }

    void sql(const QString &statement, const QVariantList &values = {}) {
        db.database()->update(statement, values);
    }
    SyncResult rodar() {
        using O = SyncOperations;
        // A step missing from this list is left out of the run, so a new upload step must be added
        // here to be exercised.
        const SyncOperations ops =
            syncOnly(&O::enviarNovosClientes, &O::enviarAlteracoesClientes, &O::enviarEnderecosPendentes,
                     &O::enviarEmailsPendentes, &O::enviarTelefonesPendentes, &O::sincronizarClientesLojas,
                     &O::enviarPedidos, &O::enviarCancelamentos);
        return syncRunResult(rig, rateLimit, ops,
                             {.idPessoa = OrderSeed::kPessoaVendedor, .nomeUsuario = QStringLiteral("ana")});
    }
    bool completa() { return db.getUltimaSincronizacao(SyncControlKeys::sincronizacaoCompleta).has_value(); }
    // An empty path counts the method's requests to any address. Otherwise the whole path must
    // match: "pedidos" does not count "pedidos/5".
    int escritas(const QByteArray &metodo, const QString &caminho) {
        int n = 0;
        for (const LoggedRequest &r : rig.erp.requests())
            n += r.method == metodo &&
                 (caminho.isEmpty() || r.path == FakeErpServer::appBase() + "/" + caminho);
        return n;
    }
    // The bodies of the orders the run created, in the order sent.
    QList<QJsonObject> pedidosCriados() {
        QList<QJsonObject> corpos;
        for (const LoggedRequest &r : rig.erp.requests())
            if (r.method == "POST" && r.path == FakeErpServer::appBase() + "/pedidos")
                corpos.append(r.jsonBody());
        return corpos;
    }
    // The table name goes into the statement's text, since SQL cannot bind a name as a parameter;
    // the id is bound.
    qint64 contato(const QString &tipo, qint64 id) {
        return db.database()
            ->scalar(QStringLiteral("SELECT sincronizado FROM %1 WHERE id = ?").arg(tipo), {id})
            .toLongLong();
    }

    // Members are built in the order declared: the rig must precede the fakes and the rate
    // limiter, which take its server, preferences and clock.
    OrderSeed seed;
    ErpClientRig rig;
    FakeErpPedidos pedidos{rig.erp};
    fakeerp::FakeErpClientStore clientes{rig.erp};
    fakeerp::FakeErpClientesLojas lojas{rig.erp};
    SyncRateLimitService rateLimit{rig.preferences, rig.clock};
    DatabaseHelper &db = DatabaseHelper::instance();
};

} // namespace uploadsrun
