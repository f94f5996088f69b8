#include "modules/sync/services/SyncOperations.h"

#include "modules/sync/services/SyncClientesApi.h"
#include "modules/sync/services/SyncCondicoesPagamentoApi.h"
#include "modules/sync/services/SyncFormasPagamentoApi.h"
#include "modules/sync/services/SyncLojasApi.h"
#include "modules/sync/services/SyncTabelasPrecoApi.h"
#include "modules/sync/services/SyncUsuariosApi.h"
#include "modules/sync/services/SyncVendedoresApi.h"

SyncOperations SyncOperations::standard() {
    using C = const SyncStepContext &;
    SyncOperations ops;
    ops.sincronizarUsuarios = [](C c) { return SyncUsuariosApi::sincronizarUsuarios(c.db, c.api, c.clock); };
    ops.sincronizarVendedores = [](C c) {
        return SyncVendedoresApi::sincronizarVendedores(c.db, c.api, c.clock);
    };
    ops.sincronizarLojas = [](C c) { return SyncLojasApi::sincronizarLojas(c.db, c.api, c.clock); };
    ops.sincronizarClientes = [](C c) { return SyncClientesApi::sincronizarClientes(c.db, c.api, c.clock); };
    ops.sincronizarFormasPagamento = [](C c) {
        return SyncFormasPagamentoApi::sincronizarFormasPagamento(c.db, c.api, c.clock);
    };
    ops.sincronizarCondicoesPagamento = [](C c) {
        return SyncCondicoesPagamentoApi::sincronizarCondicoesPagamento(c.db, c.api, c.clock);
    };
    ops.sincronizarTabelasPreco = [](C c) {
        return SyncTabelasPrecoApi::sincronizarTabelasPreco(c.db, c.api, c.clock);
    };
    return ops;
}
