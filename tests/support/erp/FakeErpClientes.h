#pragma once

// The ERP API's clients as the fake serves them: a store of records keyed by the server's own
// "id", each change stamping "dataAtualizacao" with the store's clock (one second later every
// time), and "GET clientes" paging the store with "page", "limit" (250 by default) and "since"
// (records changed at or after it). The page handler can run a hook first, so a test can act
// while the application waits for a page.
//
//   fakeerp::FakeErpClientStore clientes(rig.erp);
//   const qint64 id = clientes.add(fakeerp::cliente(1));
//   clientes.update(id, {{"razaoSocial", "Novo Nome"}});
//   clientes.list().failPage(2, FakeErpPagedList::Fault::httpStatus(500));
//
// The uploads' routes are served too:
// - "GET clientes?search=...&limit=N": document digits whatever the punctuation on either side,
//   else the records whose name contains the text (any case); no pagination;
// - "POST clientes" stores the body under a new id, with "idPessoaHadrel" at once unless
//   setPersonIdOnCreate(false) (then assignPersonId); a second create with the same CPF or CNPJ
//   digits is refused with 409; "PUT clientes/<id>" merges the body (404 when unknown);
// - per client "enderecos", "emails", "telefones": "GET clientes/<id>/<kind>", "POST" and
//   "PUT clientes/<id>/<kind>/<entry id>". Every entry created gets a server "id" and an ERP id
//   and code ("idPesEndHadrel"/"codPesEnd", "idEmailHadrel"/"codEmail",
//   "idTelefoneHadrel"/"codTelefone"), given in the creation answer unless switched off per
//   kind; a second create of the same address key, lower-case e-mail or phone digits for one
//   client is refused with 409; 404 for an unknown client or entry.
// Faults that must not change the store (429, non-JSON, "success": false) are queued on the
// routes with then(); the commit faults of faultNext store first.

#include "support/erp/FakeErpServer.h"

#include <QDateTime>
#include <QMap>
#include <QTimeZone>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace fakeerp {

class FakeErpClientStore {
public:
    using PageHook = std::function<void(const LoggedRequest &request)>;

    // What a write answers after it was stored.
    enum class Fault {
        closeAfterCommit,   // hang up without answering
        stallAfterCommit,   // answer after ScriptedReply::kStall
        errorAfterCommit,   // answer 500
        notJsonAfterCommit, // answer 200 with a body that is not JSON
    };

    explicit FakeErpClientStore(FakeErpServer &erp,
                                QDateTime firstStamp = QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC));

    // Adds a record, stamped with the next time; an "id" is assigned when the record has none.
    qint64 add(QJsonObject record);
    void addAll(const QJsonArray &records);
    // Merges the changes into the record and stamps it again.
    void update(qint64 id, const QJsonObject &changes);
    void remove(qint64 id);
    // Records exactly as given, no stamping (for records of unusual shape).
    void setRaw(const QJsonArray &records);
    QJsonArray records() const;
    std::optional<QJsonObject> record(qint64 id) const;

    // The stamp the next change gets.
    void setNextStamp(const QDateTime &stamp);
    // Called on the server's thread before a page is answered.
    void setPageHook(PageHook hook);

    FakeErpPagedList &list() { return *list_; }

    // ---- Uploads ----
    // The next write of that method ("POST" or "PUT") on that kind ("clientes", "enderecos",
    // "emails", "telefones") is stored and then answered with the fault.
    void faultNext(const QByteArray &method, Fault fault, const QString &kind = QStringLiteral("clientes"));
    // The next write of that method ("POST" or "PUT") on that kind ("clientes", or any contact
    // kind: the contact kinds share their routes) is turned down as `refusal` says, before
    // anything is stored. "GET" turns down the next "GET clientes" (a search or a page).
    void refuseNext(const QByteArray &method, FakeErpServer::Refusal refusal, const QString &message,
                    const QString &kind = QStringLiteral("clientes"));
    void setPersonIdOnCreate(bool atOnce);
    void assignPersonId(qint64 id, qint64 idPessoa);
    // Run on the server's thread after a write is stored, before it is answered.
    void onWrite(std::function<void(const LoggedRequest &)> hook);

    // A client's entries of a kind; setContatos stores them exactly as given.
    QJsonArray contatos(qint64 idCliente, const QString &kind) const;
    void setContatos(qint64 idCliente, const QString &kind, const QJsonArray &entries);
    // Whether a creation answer of that kind carries the ERP id and code.
    void setIdsInCreateAnswer(const QString &kind, bool on);

private:
    struct Shared;
    void publish();

    std::shared_ptr<FakeErpPagedList> list_;
    std::shared_ptr<Shared> shared_;
};

// Record i (from 1): distinct server id, person id, punctuated CNPJ (odd i) or CPF (even i), the
// camel-case spelling for odd i and the snake-case one for even i.
QJsonObject cliente(int i);
// "12.345.678/0001-90"-style text of i, and "123.456.789-01"-style.
QString cnpjPontuado(int i);
QString cpfPontuado(int i);

} // namespace fakeerp
