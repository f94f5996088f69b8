#pragma once

#include "modules/sync/models/SyncRun.h"
#include "platform/Clock.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <utility>

class DatabaseHelper;
class DrevantApiService;

// What every step operation is given: the database, the ERP API client, the run's clock and
// the run's arguments (seller's person id, user name).
struct SyncStepContext {
    DatabaseHelper &db;
    DrevantApiService &api;
    const Clock &clock;
    const SyncRunArgs &args;
    std::function<void()> onIncompleto{};
    std::function<void(int, const QList<RegistroRecusado> &)> onRecusados{};

    // The step under way did not reach the end of what it reads, fetches or sends: the run
    // names it in its message and records no completion. (A step answering a SyncCount that is
    // not complete is marked the same way.)
    void marcarIncompleto() const {
        if (onIncompleto)
            onIncompleto();
    }
    // The server refused `quantos` of the records the step sent; `nomeados` are the records the
    // step left waiting that have a name the seller knows them by (refused, or kept back here):
    // the run says how many the server refused and names them; it still completes. (A
    // SyncCount's `recusados` and `recusas` are added the same way.)
    void registrarRecusados(int quantos, const QList<RegistroRecusado> &nomeados = {}) const {
        if ((quantos > 0 || !nomeados.isEmpty()) && onRecusados)
            onRecusados(quantos, nomeados);
    }
};

// The client download's answer: clients received, the ERP person ids of those changed, and
// whether it reached the last page.
struct SyncClientesRecebidos {
    int count = 0;
    QSet<qint64> idPessoasModificados{};
    bool completo = true;
    // The clients the ERP sent that this computer could not keep, each with why (they leave the
    // download incomplete: the next run asks for them again).
    QList<RegistroRecusado> naoGuardados{};
};

// The complete-data batch's answer: entries applied per kind ("fotos", "enderecos", "telefones",
// "emails", "responsaveis", "formasPagamento", "condicoesPagamento", "tabelasPreco") and how
// many clients' data did not arrive (they wait for the next run).
struct SyncDadosCompletosRecebidos {
    QMap<QString, int> contadores{};
    int pendentes = 0;
};

// The operations the synchronisation steps call, one member each. A member left empty is an
// operation not built yet: its step still reports progress and its counters are 0.
//
// Plugging an operation into the run is one line in SyncOperations::standard():
//     ops.sincronizarClientes = [](const SyncStepContext &c) { return
//     SyncClientesApi::sincronizarClientes(c.db, c.api); };
// The labels, order, directions and counting rules stay in the step table (SyncSteps.cpp).
// Tests replace single members (a step that throws, counts, or records its call).
struct SyncOperations {
    using Count = std::function<SyncCount(const SyncStepContext &)>;

    Count sincronizarUsuarios;                                                         // step 1
    Count sincronizarVendedores;                                                       // step 2
    Count sincronizarLojas;                                                            // step 3
    Count enviarNovosClientes;                                                         // step 4
    Count enviarAlteracoesClientes;                                                    // step 4
    std::function<SyncClientesRecebidos(const SyncStepContext &)> sincronizarClientes; // step 5
    Count enviarEnderecosPendentes;                                                    // step 6
    Count enviarEmailsPendentes;                                                       // step 7
    Count enviarTelefonesPendentes;                                                    // step 8
    Count sincronizarProdutos;                                                         // step 9
    Count sincronizarProdutosFotos;                                                    // step 10
    Count sincronizarProdutosEmbalagens;                                               // step 11
    Count sincronizarFormasPagamento;                                                  // step 12
    Count sincronizarCondicoesPagamento;                                               // step 13
    Count sincronizarTabelasPreco;                                                     // step 14
    Count sincronizarProdutosTabelasPreco;                                             // step 15
    Count sincronizarEstoque;                                                          // step 16
    // step 17: client-store links sent and received
    std::function<std::pair<int, int>(const SyncStepContext &)> sincronizarClientesLojas;
    Count sincronizarCidades;             // step 18
    Count sincronizarTiposEndereco;       // step 19
    Count sincronizarTiposTelefone;       // step 20
    Count sincronizarPedidos;             // step 21 (idPessoa may be absent)
    Count enviarPedidos;                  // step 21
    Count atualizarPedidosComDadosHadrel; // step 21, with idPessoa
    Count enviarCancelamentos;            // step 21
    // step 22
    std::function<SyncDadosCompletosRecebidos(const SyncStepContext &,
                                              const QSet<qint64> &idPessoasModificados)>
        sincronizarDadosCompletos;

    // The operations built so far.
    static SyncOperations standard();
};
