#pragma once

#include "database/modules/DatabasePedidos.h"
#include "models/Pedido.h"
#include "models/Vendedor.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

class DatabaseHelper;
class QRandomGenerator;

// The order list's rules that need no screen: what one load shows and counts, the per-order
// menu, and the actions that write orders (status changes, duplicate, finalise all).
namespace PedidoLista {

// The key of the footer tile that selects the orders with a synchronisation error.
inline const QString kFiltroErroSincronizacao = QStringLiteral("erro_sincronizacao");

// An order's upload error counts when erro_envio holds any text (blanks included), unless its
// kind only waits for the ERP (no error: the server holds the order, and it reads "Enviado") or
// tells that the ERP closed or cancelled the order before a change saved here reached it (it reads
// "Fechado" or "Cancelado", as the ERP left it).
bool temErroEnvio(const Pedido &pedido);
// That last, or an order that tells the values the ERP changed or the office's values the seller's
// change replaced: the card tells it (the notice's lines, its "Ver aviso") without counting it as
// an error.
bool temAviso(const Pedido &pedido);
// The status the list shows and counts an order under: its own, except a refused cancellation the
// seller dismissed, which waits for the ERP's state on an order the server still holds: "enviado".
QString statusNaLista(const Pedido &pedido);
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

// The list's search as SQLite's LIKE '%text%' matches in the list's query: the text already
// cleaned (DatabasePedidos::limparFiltroBusca), ASCII letters in either case, '_' any one
// character, anything else only itself.
class TermoBusca {
public:
    explicit TermoBusca(const QString &limpo);
    // Marks the entries with a field that holds the term (an empty term is in every field).
    void marcar(const TextosBusca &textos, QList<bool> &encontradas) const;
    // Whether one field (as TextosBusca keeps it, without its NUL) holds the term.
    bool encontraEm(QByteArrayView campo) const;

private:
    QList<char32_t> termo_;
    // Plain ASCII without '_' is found by a byte search: an ASCII byte is a character of its own
    // in UTF-8, as SQLite reads it.
    bool bytes_ = true;
    QByteArray ascii_;
};

// A seller's orders in a store over a period, kept between loads while the database has not
// changed, so that a keystroke or a status tile counts and pages in memory. Held by a
// shared_ptr, once it has read a period for a load without search it reads what a search
// compares, in the background on read-only connections of its own while the list is drawn, so
// that the first keystroke finds it ready.
class CachePeriodo : public std::enable_shared_from_this<CachePeriodo> {
public:
    // What a search of the period compares: the orders' clients and codes, and the clients.
    struct Busca {
        PedidosListaBusca pedidos;
        std::shared_ptr<const ClientesListaBusca> clientes;
        QList<qint32> clienteDe; // each order's client entry in `clientes`; -1 when none
    };
    struct Leitura {
        std::shared_ptr<const PedidosListaPeriodo> pedidos;
        std::shared_ptr<const Busca> busca; // null unless asked for
    };
    // The period's orders (and what the search compares, when asked), read again when the
    // database changed since they were read or another period is asked.
    Leitura ler(DatabaseHelper &db, const PedidosComFiltrosArgs &periodo, bool comBusca);

private:
    bool guarda(const PedidosComFiltrosArgs &periodo, const DbDataVersion &versao) const;
    static std::shared_ptr<const Busca> montarBusca(PedidosListaBusca pedidos,
                                                    std::shared_ptr<const ClientesListaBusca> clientes);
    void prepararBusca(const std::shared_ptr<Database> &conexao, const PedidosComFiltrosArgs &periodo,
                       const DbDataVersion &versao, std::shared_ptr<const ClientesListaBusca> clientes);

    std::mutex mutex_;
    std::condition_variable preparada_;
    bool preparando_ = false;
    PedidosComFiltrosArgs periodo_;
    DbDataVersion versao_;
    Leitura leitura_;
    std::shared_ptr<const ClientesListaBusca> clientes_; // of versao_
};

// What one load shows and counts: the shown orders are places in the period's orders.
struct Carga {
    std::shared_ptr<const PedidosListaPeriodo> periodo;
    QList<qint32> posicoes; // the shown orders, in list order
    Contadores contadores;  // over the whole period and search, whatever the status filter

    qsizetype size() const { return posicoes.size(); }
    qint64 id(qsizetype i) const { return periodo->pedidos.at(posicoes.at(i)).id; }
    PedidoListaLinha linha(qsizetype i) const;
    QList<qint64> ids() const;
};

// One load of the seller's orders in the store: the counters and every shown order. With a
// cache the period's orders are read only when the database changed.
Carga carregar(DatabaseHelper &db, qint64 idVendedor, qint64 idLoja, const Filtros &filtros,
               CachePeriodo *cache = nullptr);
// The ids of every shown order (all pages) whose status is "rascunho", in list order.
QList<qint64> rascunhosMostrados(DatabaseHelper &db, qint64 idVendedor, qint64 idLoja,
                                 const Filtros &filtros);

// The per-order menu's keys, in order ("" is the divider). An order that waits for the ERP's state
// (Pedido::aguardaEstadoErp) offers no action on its status.
QStringList entradasMenu(const QString &status, const std::optional<qint64> &idPedVendaHadrel,
                         bool aguardaEstadoErp = false);

// Writes the status change of the list ("finalizado" or "cancelado") by id
// (DatabasePedidos::marcarStatusPedido), judged on the order as stored when the seller confirms
// (PedidoAcaoDoVendedor), in the transaction that writes it: throws AcaoRecusada, writing nothing,
// for an order that became read-only or that the menu would no longer offer the action for.
void escreverStatus(DatabaseHelper &db, const Pedido &pedido, const QString &status);
// "Excluir": the order with its items and change history, only while it is stored as a draft (the
// menu offers it for nothing else), judged as escreverStatus is: a draft the seller finalised since
// the list was shown, say, is not deleted.
void excluir(DatabaseHelper &db, const Pedido &pedido);
// "Re-finalizar": the order goes back to the upload as a change the seller saved, sent at the next
// run as an update unless the server's copy holds it already. Judged as escreverStatus is.
void refinalizar(DatabaseHelper &db, const Pedido &pedido);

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
// Finalises each order of the list in turn (as just read: one that is no longer a draft is left
// alone); one order's failure is counted and the rest go on.
ResultadoFinalizarTodos finalizarTodos(DatabaseHelper &db, const QList<Pedido> &pedidos);

// The sellers a staff user may assign an order to: every local seller with an id and an ERP
// person id (its id_pessoa, else its code read as a number), by name.
QList<Vendedor> vendedoresLocaisValidos(DatabaseHelper &db);

} // namespace PedidoLista
