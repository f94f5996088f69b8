#pragma once

#include "models/Pedido.h"
#include "shared/errors/PlainError.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

class DatabaseHelper;

// The one gate of what the seller does to a stored order: a save of the form, an add from the
// client's last products, a finalisation, "Re-finalizar", "Cancelar" and "Excluir". Each is judged
// on the order as stored at the moment the seller acts, never on the copy a screen loaded earlier:
// a run may have taken the ERP's close or cancellation since, or the seller cancelled the order from
// the list while its form was open. An order that can only be looked at (Pedido::somenteConsulta, the
// rule the list's "Consultar" reads) takes none of them; a list action takes only an order its menu
// would still offer it for. The writers judge again inside the transaction that writes.
class PedidoAcaoDoVendedor {
    Q_DECLARE_TR_FUNCTIONS(PedidoAcaoDoVendedor)
public:
    enum class Acao { salvar, adicionarProdutos, finalizar, refinalizar, cancelar, excluir };

    struct Juizo {
        std::optional<Pedido> armazenado; // none: the order is no longer on this computer
        QString recusa;                   // why the action may not write it; empty when it may
        bool permitida() const { return recusa.isEmpty(); }
    };

    // Reads the order as stored now and judges the action on it.
    static Juizo julgar(DatabaseHelper &db, qint64 idPedido, Acao acao);
    // The judgement on an order already read as stored (inside a writer's transaction).
    static QString recusa(Acao acao, const std::optional<Pedido> &armazenado);
    // For a writer, inside the transaction that writes: the order as stored now when it takes the
    // action; otherwise throws AcaoRecusada, and the transaction writes nothing.
    static Pedido armazenadoParaEscrever(DatabaseHelper &db, qint64 idPedido, Acao acao);
    // What the stored order is, and who made it so, when nothing of it may change here: the ERP
    // closed or cancelled it, the seller cancelled it on this computer, or it waits for the ERP's
    // state. Empty for an order that may change.
    static QString porQueSomenteConsulta(const Pedido &armazenado);
};

// A writer met a stored order the seller's action may not write: nothing was written. Carries the
// order as stored and the seller's words of why.
class AcaoRecusada : public PlainError {
public:
    AcaoRecusada(const QString &recusa, std::optional<Pedido> armazenado)
        : PlainError(recusa)
        , armazenado_(std::move(armazenado)) {}
    const std::optional<Pedido> &armazenado() const { return armazenado_; }

private:
    std::optional<Pedido> armazenado_;
};
