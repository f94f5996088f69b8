#pragma once

#include "database/modules/DatabasePedidos.h"
#include "models/Pedido.h"
#include "models/Vendedor.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class DatabaseHelper;
class QRandomGenerator;

// The order list's rules that need no screen: what one load shows and counts, the per-order
// menu, and the actions that write orders (status changes, duplicate, finalise all).
namespace PedidoLista {

// The key of the footer tile that selects the orders with a synchronisation error.
inline const QString kFiltroErroSincronizacao = QStringLiteral("erro_sincronizacao");

// An order's upload error counts when erro_envio holds any text (blanks included).
bool temErroEnvio(const Pedido &pedido);
// "erro_sync", or any status with an upload error.
bool temErroSincronizacao(const QString &status, bool erroEnvio);

struct Contadores {
    qint64 rascunho = 0;
    qint64 finalizado = 0;
    qint64 enviado = 0;
    qint64 sincronizado = 0;
    qint64 fechado = 0;
    qint64 cancelado = 0;
    qint64 erroSincronizacao = 0;
    double total = 0; // valor_total of every order that is not "cancelado"

    bool operator==(const Contadores &) const = default;
};

struct Filtros {
    QDate dataInicial;
    QDate dataFinal;
    QString busca;                 // as typed; blank searches nothing
    std::optional<QString> status; // a status word, kFiltroErroSincronizacao, or none
};

// Shown orders a page at a time, newest first, after the status filter.
struct Pagina {
    QList<PedidoListaLinha> linhas;
    bool haMais = false; // more shown orders follow the last row
};

struct Carga {
    Pagina primeira;       // the first page of the shown orders
    Contadores contadores; // over the whole period and search, whatever the status filter

    QList<qint64> ids() const;
};

// The rows a load starts with: a few screenfuls; the rest comes as the list scrolls.
inline constexpr int kPrimeiraPagina = 60;
inline constexpr int kPagina = 60;

// The footer's counters from the per-status groups of the period and search.
Contadores contar(const QList<PedidosListaGrupo> &grupos);
// One load of the seller's orders in the store: the counters and the first page.
Carga carregar(DatabaseHelper &db, qint64 idVendedor, qint64 idLoja, const Filtros &filtros,
               int primeiras = kPrimeiraPagina);
// The shown orders that follow `ultima` under the same filters.
Pagina seguintes(DatabaseHelper &db, qint64 idVendedor, qint64 idLoja, const Filtros &filtros,
                 const PedidoListaLinha &ultima, int quantas = kPagina);
// The ids of every shown order (all pages) whose status is "rascunho", in list order.
QList<qint64> rascunhosMostrados(DatabaseHelper &db, qint64 idVendedor, qint64 idLoja,
                                 const Filtros &filtros);

// The per-order menu's keys, in order ("" is the divider).
QStringList entradasMenu(const QString &status, const std::optional<qint64> &idPedVendaHadrel);

// Writes the status change of the list by id (DatabasePedidos::marcarStatusPedido).
void escreverStatus(DatabaseHelper &db, const Pedido &pedido, const QString &status);

// A copy of the order as a new draft with its items, in one transaction: a failure leaves no
// partial copy. The code is built from the seller's ERP person id (else the order's seller id).
// Gives the copy's id.
qint64 duplicar(DatabaseHelper &db, const Pedido &pedido, const QDateTime &agora,
                QRandomGenerator *random = nullptr);

struct ResultadoFinalizarTodos {
    int sucesso = 0;
    int ignorados = 0; // no items
    int erros = 0;
    // The summary's lines for the counts above 0.
    QString mensagem() const;
};
// Finalises each order of the list in turn; one order's failure is counted and the rest go on.
ResultadoFinalizarTodos finalizarTodos(DatabaseHelper &db, const QList<Pedido> &pedidos);

// The sellers a staff user may assign an order to: every local seller with an id and an ERP
// person id (its id_pessoa, else its code read as a number), by name.
QList<Vendedor> vendedoresLocaisValidos(DatabaseHelper &db);

} // namespace PedidoLista
