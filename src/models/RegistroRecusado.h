#pragma once

#include "models/TipoMotivo.h"

#include <QList>
#include <QString>

#include <optional>

// A record that did not reach the ERP, named as the seller knows it ("Pedido A-12 de Mercado
// Sol"), with what the seller can do about it: correct it (the server refused it, in its words, or
// it cannot go as it is), wait for another record, for the ERP or for the next run (it failed on
// the way), or settle it with the office (a cancellation the server refused, an answer the next
// run will not change, a client the ERP blocks). A synchronisation names the records it met in its
// message; the home screen reads the ones still waiting from the database. Both word them here,
// from the kind each record stores (TipoMotivo), so the two read alike.
struct RegistroRecusado {
    // In the order the records are shown: what the server refused first.
    enum class Situacao {
        recusado,             // the server refused it: `motivo` in the server's words
        cancelamentoRecusado, // the server refused the cancellation: nothing here corrects it
        alteracaoRecusada,    // the server refused a change to an order it holds: for the office
        respostaDoServidor,   // an answer the next run will not change (`motivo`): for the office
        corrigir,             // cannot be sent until corrected here: `motivo` says what is missing
        clienteBloqueado,     // an order of a client the ERP blocks: only the office lifts it
        aguardaCorrecao,      // an order whose client (`aguarda`) needs a correction first
        aguardaEnvioCliente,  // an order whose client (`aguarda`) failed on the way: it goes first
        aguardaErp,           // an order whose client (`aguarda`) the ERP has not taken in yet
        recebidoAguardaErp,   // an order the server holds; the ERP has not taken it in yet
        falhou,               // failed on the way (`motivo`): goes at the next run
    };

    // How a record with a reason of that kind reads; `cancelamento`: the reason is about the
    // order's cancellation.
    static Situacao situacaoDe(TipoMotivo tipo, bool cancelamento = false);

    QString registro;
    QString motivo;
    Situacao situacao = Situacao::recusado;
    QString aguarda{};                // the client's name an order waits for
    std::optional<qint64> idPedido{}; // a refused cancellation's order, which the seller may dismiss

    bool operator==(const RegistroRecusado &) const = default;

    // Whether the server turned it down: refused it, or answered what the next run will not
    // change (a failure on the way, or a record kept back here, is neither).
    bool doServidor() const {
        return situacao == Situacao::recusado || situacao == Situacao::cancelamentoRecusado ||
               situacao == Situacao::alteracaoRecusada || situacao == Situacao::respostaDoServidor;
    }

    // An order by its code (its local number when it has none) and its client's name.
    static QString pedido(const std::optional<QString> &codigo, qint64 id, const QString &cliente);
    static QString cancelamento(const std::optional<QString> &codigo, qint64 id, const QString &cliente);
    static QString cliente(const QString &razaoSocial);
    // An address by its street and number (its city when it has no street), of its client.
    static QString endereco(const std::optional<QString> &rua, const std::optional<QString> &numero,
                            const std::optional<QString> &cidade, const QString &cliente);
    static QString email(const QString &email, const QString &cliente);
    static QString telefone(const QString &telefone, const QString &cliente);

    // A reason as a message shows it: without the "Exception: " that stored failures begin with,
    // the order upload's "Erro ao criar pedido na API: " before the server's words, nor a closing
    // full stop, on one line, and cut after kMaxMotivo characters.
    static constexpr int kMaxMotivo = 160;
    static QString motivoCurto(const QString &texto);
    // What the order upload writes before the server's words when it refuses a new order or a
    // change to one; motivoCurto leaves them out.
    static QString prefixoFalhaCriar() { return QStringLiteral("Erro ao criar pedido na API: "); }
    static QString prefixoFalhaAtualizar() { return QStringLiteral("Erro ao atualizar pedido na API: "); }

    // What a reason of that kind is, as a heading over its text ("Cancelamento recusado pelo
    // servidor").
    static QString rotulo(Situacao situacao);
    // The record and what the seller can do, as one sentence ("Pedido A-1 de X — recusado pelo
    // servidor: “motivo”. Corrija e sincronize novamente.").
    static QString linha(const RegistroRecusado &registro);
    // The records in the order they are shown: the server's refusals first, otherwise as given.
    static QList<RegistroRecusado> ordenados(QList<RegistroRecusado> registros);
    // The lines of the first `mostrar` of them (ordenados), then "E mais N." for the rest of
    // `total`.
    static constexpr int kMostrados = 3;
    static QStringList linhas(const QList<RegistroRecusado> &registros, int total, int mostrar = kMostrados);
    // The same lines without a count of the rest: a sentence that sends the seller to the home
    // screen's notice, which lists every record still waiting, when some are left out.
    static QStringList linhasComAviso(const QList<RegistroRecusado> &registros, int mostrar = kMostrados);
    // The records named one after another with their reasons ("Pedido A-1 de X: “motivo”; Cliente
    // Y: “motivo”"), the first `mostrar` of them, then " e mais N" for the rest of `total`.
    static QString listar(const QList<RegistroRecusado> &recusas, int total, int mostrar = kMostrados);
    // The home screen notice's title for `total` records.
    static QString titulo(int total);
    // The title for these records: the orders the server holds are not counted as not sent, but
    // as waiting for the ERP ("2 registros não foram enviados; 1 pedido aguarda a entrada no ERP").
    static QString titulo(const QList<RegistroRecusado> &registros);
};
