#pragma once

#include "database/Database.h"
#include "models/Pedido.h"
#include "models/PedidoHistorico.h"
#include "models/PedidoItem.h"

#include <QDate>
#include <QList>
#include <QMap>

#include <optional>

class Database;

// The order list's query (DatabasePedidos::getPedidosComFiltros), by name:
// getPedidosComFiltros(db, {.idVendedor = v, .idLoja = l, .dataInicio = d0, .dataFim = d1, .filtro = texto}).
struct PedidosComFiltrosArgs {
    qint64 idVendedor = 0;
    qint64 idLoja = 0;
    // Whole local days, both included: from dataInicio 00:00 up to (not including) the
    // midnight that starts the day after dataFim. A start after the end finds nothing.
    QDate dataInicio{};
    QDate dataFim{};
    // The order list's search text (trimmed, none when blank). Everything but ASCII letters,
    // digits, '_' and white space is dropped before it is matched anywhere in the client's
    // company name, trade name, CNPJ or CPF and in the order's own and ERP codes: a CNPJ typed
    // with punctuation searches its digits, "São" searches "So". SQLite's LIKE folds ASCII
    // letters only, and a '_' left in the text matches any one character.
    std::optional<QString> filtro{};
};

// One order of the order list before its card is drawn: what the card's height and finalising
// every shown draft read.
struct PedidoListaLinha {
    qint64 id = 0;
    QString status;         // NULL reads ""
    bool erroEnvio = false; // erro_envio holds text (an empty text is no error)
};

// The orders of getPedidosComFiltros without a search, in its order, with only what the order
// list counts and pages with.
struct PedidosListaPeriodo {
    struct Resumo {
        qint64 id = 0;
        double valorTotal = 0; // NULL reads 0
        qint32 status = 0;     // its text in `status`
        bool erroEnvio = false;
        bool aviso = false; // the ERP closed or cancelled it before a change saved here, or changed it
    };
    QList<Resumo> pedidos;
    QStringList status; // each status text read once, NULL as ""
};

// Texts a search runs through, entry by entry: each entry's fields in UTF-8 with ASCII letters
// in lower case (a case-blind match reads them as stored), one after another, each ended by a NUL
// and cut at a NUL of its own, as SQL's text functions read it; NULL fields are left out.
struct TextosBusca {
    QByteArray textos;
    QList<qint32> inicio; // where each entry starts; the last entry ends at the end of textos

    void novaEntrada() { inicio.append(qint32(textos.size())); }
    void adicionar(QByteArrayView campo);
    qsizetype entradas() const { return inicio.size(); }
    qint32 fim(qsizetype entrada) const {
        return entrada + 1 < inicio.size() ? inicio.at(entrada + 1) : qint32(textos.size());
    }
};

// What the list's search compares of the period's orders (PedidosListaPeriodo), in the same
// order: each one's client and its own and ERP codes.
struct PedidosListaBusca {
    QList<qint64> ids;
    QList<qint64> idCliente; // 0 for NULL
    QList<bool> temCliente;
    TextosBusca codigos; // codigo, cod_ped_venda_hadrel
};

// Every client as the list's search compares it: company name, trade name, CNPJ and CPF.
struct ClientesListaBusca {
    QList<qint64> ids; // ascending
    TextosBusca textos;
};

// One condition on an order's status: the status equals `status` (exactly), or, with
// ouComErroEnvio, the order has an upload error.
struct PedidoStatusCondicao {
    QString status;
    bool ouComErroEnvio = false;
};

// The orders of getPedidosComFiltros that meet every condition, in the same order, at most
// `limite` (no limit when 0 or less).
struct PedidosListaPaginaArgs {
    PedidosComFiltrosArgs filtros{};
    QList<PedidoStatusCondicao> condicoes{};
    int limite = 0;
};

// Data access of orders, their items and their change history. Stateless; every routine takes the connection
// first, and errors (DatabaseError, RowConversionError) reach the caller. Order lists come newest
// data_pedido first. The status texts are the callers' business; nothing here reads them.
class DatabasePedidos {
public:
    static std::optional<Pedido> getPedido(Database &db, qint64 id);
    static QList<Pedido> getAllPedidos(Database &db);
    // Every order of the route, whatever its date and status.
    static QList<Pedido> getPedidosByRota(Database &db, qint64 idRota);
    // The orders of one seller and store in a period; unpaged (the list asks for one period).
    static QList<Pedido> getPedidosComFiltros(Database &db, const PedidosComFiltrosArgs &args);
    // The same orders under status conditions, only what the list keeps of each; the list reads
    // the orders it draws with getPedidosByIds as they scroll into view.
    static QList<PedidoListaLinha> getPedidosListaPagina(Database &db, const PedidosListaPaginaArgs &args);
    // The period's orders (the search is not applied), read from one covering index: tens of
    // thousands of orders in a few milliseconds.
    static PedidosListaPeriodo getPedidosListaPeriodo(Database &db, const PedidosComFiltrosArgs &args);
    static PedidosListaBusca getPedidosListaBusca(Database &db, const PedidosComFiltrosArgs &args);
    static ClientesListaBusca getClientesListaBusca(Database &db);
    // The search text as it is matched: only ASCII letters, digits, '_' and white space.
    static QString limparFiltroBusca(const QString &filtro);
    // The orders with these ids in the order given; ids without a row are left out.
    static QList<Pedido> getPedidosByIds(Database &db, const QList<qint64> &ids);
    // A status change made from the order list: the status, back in the upload queue (not
    // synchronised, not changed by the ERP) with no upload error, sync time or server time.
    // Only these six columns: what a synchronisation stored meanwhile (ERP ids, totals) stays.
    // Gives the rows changed (0 when the order is gone).
    static int marcarStatusPedido(Database &db, qint64 id, const QString &status);
    // "Re-finalizar": back to "finalizado" as marcarStatusPedido writes it, marked as a change the
    // seller saved (alterado_apos_envio), so that the next run sends it unless the server's copy
    // holds it already. `conteudoEnviado`, when given, becomes the order's record of what was sent
    // (of an order an earlier version sent, which kept none).
    static int refinalizarPedido(Database &db, qint64 id,
                                 const std::optional<QString> &conteudoEnviado = std::nullopt);

    // Both first run the start-up checks of the later-added pedidos columns (they add what a
    // restored older file lacks and backfill cod_filial and id_pessoa_cliente; their own
    // failures are logged and never stop the write). Insert gives the new row id; update writes
    // every column to the row with the order's id and gives the rows changed (0 without id).
    static qint64 insertPedido(Database &db, const Pedido &pedido);
    static int updatePedido(Database &db, const Pedido &pedido);
    // The order's items and change log go with it (cascading foreign keys).
    // A synchronised order whose ERP code never came back goes back to the upload queue:
    // "finalizado", not synchronised, not changed by the ERP, no upload error or server time.
    // Only when the stored row is still in that state; gives the rows changed (0 or 1).
    static int reenfileirarPedidoSemCodigoErp(Database &db, qint64 id);
    static int deletePedido(Database &db, qint64 id);
    // Every order with its items and change log, all or nothing.
    static void deleteAllPedidos(Database &db);

    // In insertion order.
    static QList<PedidoItem> getPedidoItensByPedido(Database &db, qint64 idPedido);
    static qint64 insertPedidoItem(Database &db, const PedidoItem &item);
    static int deletePedidoItensByPedido(Database &db, qint64 idPedido);
    // Replaces the order's lines with these, in one transaction: when any line cannot be
    // written the order keeps its former lines. Each line is written under idPedido whatever
    // its own idPedido; a line with an id keeps it. Gives the row ids in the given order.
    // Prefer it to deletePedidoItensByPedido followed by insertPedidoItem.
    static QList<qint64> substituirItensPedido(Database &db, qint64 idPedido, const QList<PedidoItem> &itens);

    // Newest change first.
    static QList<PedidoHistorico> getHistoricoPedido(Database &db, qint64 idPedido);
    static qint64 insertPedidoHistorico(Database &db, const PedidoHistorico &historico);

    // The client's previously ordered products for the order form's history page: one row per
    // product, at most kUltimosItensLimite, most recently ordered first, from orders of any
    // status, store or seller. Keys: id_produto, quantidade, preco_unitario, preco_negociado,
    // desconto_percentual, desconto_valor, acrescimo_percentual, acrescimo_valor, valor_total
    // (taken from the product's line in its latest order) and data_ultimo_pedido (that order's
    // data_pedido text). Raw rows, not models.
    static constexpr int kUltimosItensLimite = 50;
    static DbRows getUltimosItensPedidosByCliente(Database &db, qint64 idCliente);

    // Local client id -> number of its orders; clients without orders are absent.
    static QMap<qint64, int> countPedidosGroupByCliente(Database &db);

    // Finished orders of the store not sent yet (a sent one saved again with a change among them)
    // and those the server refused (sincronizado not 1: NULL counts as not sent), of one seller
    // when idVendedor is given. The home screen's badge.
    static int countPedidosAEnviar(Database &db, qint64 idLoja, std::optional<qint64> idVendedor);
    // Cancellations still waiting for the server (Pedido::cancelamentoPendente) of the store, of
    // one seller when idVendedor is given: the badge's other count.
    static int countCancelamentosPendentes(Database &db, qint64 idLoja, std::optional<qint64> idVendedor);
    // Pedido::cancelamentoPendente as an SQL condition over the columns of "pedidos".
    static QString cancelamentoPendenteSql();
    // A finalised or refused order the ERP has not accepted yet, as an SQL condition.
    static QString aEnviarSql();
};
