#pragma once

#include "modules/sync/models/SyncRun.h"
#include "shared/errors/PlainError.h"

#include <QString>

#include <exception>
#include <optional>

// The server refused a record in an answer that reached us whole: the record's write was
// answered with "success" not true, or the record was named among the rejected. The text is
// the one the record keeps; `palavras` the server's own words in it, when the text says more
// ("Erro ao criar pedido na API: " before them).
class RecusaDoServidor : public PlainError {
public:
    explicit RecusaDoServidor(const QString &texto, std::optional<QString> palavras = std::nullopt)
        : PlainError(texto)
        , palavras_(std::move(palavras)) {}

    QString palavrasDoServidor() const { return palavras_.value_or(message()); }

private:
    std::optional<QString> palavras_;
};

// The server answered about the record in a way the next run will not change, without refusing
// its data (an order it holds under an id no request can carry): for the office to settle.
class RespostaDuradoura : public PlainError {
public:
    using PlainError::PlainError;
};

// The server holds the order under an id that is not a number, which no request can carry: what
// this application found, for the office to settle. The text is the id, as the server gave it.
class IdNaoNumerico : public RespostaDuradoura {
public:
    using RespostaDuradoura::RespostaDuradoura;
};

// The server's copy of an order has items this computer cannot read (a quantity given as text, a
// product id with a fraction): nothing of it can be judged, merged or taken, and the next run meets
// the same copy. The text is what the reader found.
class CopiaIlegivel : public RespostaDuradoura {
public:
    using RespostaDuradoura::RespostaDuradoura;
};

// The server's copy names a value this computer does not have yet and an update cannot carry (the
// client, which goes by this computer's own row): the seller's change waits, the text names the
// value, and a run that brings it sends the change.
class SemCorrespondencia : public PlainError {
public:
    using PlainError::PlainError;
};

// How the uploads tell a record the server refused from one that failed on the way, and the
// log line each gets.
class SyncRecusas {
public:
    // Whether a failure of one record's upload is the server refusing that record: a
    // RecusaDoServidor, an answer 4xx with the server's own message (but 401, 403, 404, 408 and
    // 429, which say nothing of the record), or a body too large. The record keeps the server's
    // reason, waits for a correction and counts as refused. Anything else failed on the way (5xx,
    // a page that is not the API's, a redirect, a time-out, a lost connection, an answer of
    // another shape): the record stays pending as it was and its step is incomplete.
    static bool eRecusa(const std::exception &error);
    // What the failure leaves on the record (stored with its text): a refusal (eRecusa), an
    // answer the next run will not change (RespostaDuradoura, or a 403 in the server's own
    // words; an order under an id that is not a number has a kind of its own), else a failure on
    // the way, the only one a next run may mend by itself.
    static TipoMotivo tipo(const std::exception &error);

    // One record's upload failed: a session that ended is thrown on; otherwise the record is
    // counted in its step's answer as tipo() tells (a refusal adds one refused; an answer that
    // will not change is named but neither refused nor left for the next run; a failure on the
    // way leaves the step incomplete) and logged with the server's text. `nome` is how the seller knows the
    // record (RegistroRecusado), named in the run's message as its kind reads (`cancelamento`: the record is
    // an order's cancellation; `pedido`: the order the record is of). Answers the kind.
    static TipoMotivo contarFalha(const std::exception &error, const QString &registro, SyncCount &contagem,
                                  const QString &nome = {}, bool cancelamento = false,
                                  std::optional<qint64> pedido = std::nullopt);

    // One warning line per record ("Pedido 12 (código A-1)") with the server's text.
    static void logRecusa(const QString &registro, const QString &texto);
    static void logPendente(const QString &registro, const QString &texto);
    // A record the checks here kept from going (it counts as refused as well).
    static void logRecusaAntesDoEnvio(const QString &registro, const QString &texto);
    // A failure's own words for such a line: a plain error's message, never a type's name.
    static QString texto(const std::exception &error);
    // What the server said of a refused record, without what we add around it.
    static QString palavrasDoServidor(const std::exception &error);
};
