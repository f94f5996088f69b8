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

#include "support/erp/FakeErpServer.h"

#include <QDateTime>
#include <QTimeZone>
#include <QMap>

#include <functional>
#include <memory>
#include <mutex>

namespace fakeerp {

class FakeErpClientStore {
public:
    using PageHook = std::function<void(const LoggedRequest &request)>;

    explicit FakeErpClientStore(FakeErpServer &erp,
                                QDateTime firstStamp = QDateTime(QDate(2024, 3, 5), QTime(10, 0),
                                                                 Qt::UTC));

    // Adds a record, stamped with the next time; an "id" is assigned when the record has none.
    qint64 add(QJsonObject record);
    void addAll(const QJsonArray &records);
    // Merges the changes into the record and stamps it again.
    void update(qint64 id, const QJsonObject &changes);
    void remove(qint64 id);
    // Records exactly as given, no stamping (for records of unusual shape).
    void setRaw(const QJsonArray &records);
    QJsonArray records() const;

    // The stamp the next change gets.
    void setNextStamp(const QDateTime &stamp);
    // Called on the server's thread before a page is answered.
    void setPageHook(PageHook hook);

    FakeErpPagedList &list() { return *list_; }

private:
    void publish();

    struct Shared {
        std::mutex mutex;
        PageHook hook;
    };
    std::shared_ptr<FakeErpPagedList> list_;
    std::shared_ptr<Shared> shared_;
    QMap<qint64, QJsonObject> records_;
    QDateTime nextStamp_;
    qint64 nextId_ = 1;
};

// Record i (from 1): distinct server id, person id, punctuated CNPJ (odd i) or CPF (even i), the
// camel-case spelling for odd i and the snake-case one for even i.
QJsonObject cliente(int i);
// "12.345.678/0001-90"-style text of i, and "123.456.789-01"-style.
QString cnpjPontuado(int i);
QString cpfPontuado(int i);

} // namespace fakeerp
