#pragma once

#include "support/http/ScriptedLoopbackServer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <functional>
#include <mutex>

// A list the fake ERP server hands out page by page ("page" from 1 and "limit" from the query,
// the page's rows under the list key beside "pagination"), with faults scripted per page.
//
//   FakeErpPagedList &users = erp.servePagedList("users", "usuarios", rows, {.defaultLimit = 100});
//   users.failPage(2, FakeErpPagedList::Fault::httpStatus(429), 3); // three 429s, then page 2 itself
//
// Thread-safe: the server answers on its own threads while the test changes the list.
class FakeErpPagedList {
public:
    // How the pagination object is written.
    enum class Pagination {
        standard,          // {page, limit, total, totalPages}
        textPageRealTotal, // {"page": "2", "totalPages": 3.0}
        snakeCaseOnly,     // {page, limit, total, total_pages}
        none,              // no pagination object
    };

    // What a page answers instead of its rows.
    struct Fault {
        enum class Kind { status, notJson, successFalse, dataNotObject, abruptClose, delay };
        Kind kind = Kind::status;
        int status = 500;
        std::chrono::milliseconds wait{0}; // delay: answer the page normally after this wait
        QString message{};                 // status: the error message (else a usual one)

        static Fault httpStatus(int code, const QString &message = {}) {
            return Fault{Kind::status, code, {}, message};
        }
        static Fault notJson() { return Fault{Kind::notJson, 200, {}, {}}; }
        static Fault successFalse() { return Fault{Kind::successFalse, 200, {}, {}}; }
        static Fault dataNotObject() { return Fault{Kind::dataNotObject, 200, {}, {}}; }
        static Fault abruptClose() { return Fault{Kind::abruptClose, 0, {}, {}}; }
        static Fault delay(std::chrono::milliseconds wait) { return Fault{Kind::delay, 200, wait, {}}; }
        // The page never comes within any client's time limit (ScriptedReply::kStall).
        static Fault stall() { return delay(ScriptedReply::kStall); }
    };

    struct Options {
        int defaultLimit = 100;
        Pagination pagination = Pagination::standard;
    };

    // Keeps a row for a request (the entity's own query filters, such as "since").
    using Filter = std::function<bool(const QJsonObject &row, const LoggedRequest &request)>;

    FakeErpPagedList(QString listKey, QJsonArray rows, Options options);

    void setRows(const QJsonArray &rows);
    QJsonArray rows() const;
    void setFilter(Filter filter);
    void setPagination(Pagination pagination);
    // The next `times` requests of that page get the fault.
    void failPage(int page, const Fault &fault, int times = 1);
    void clearFaults();

    // The answer to one request (what the route replies).
    ScriptedReply answer(const LoggedRequest &request);
    // The data object of a page: rows under the list key and the pagination.
    QJsonObject pageData(const LoggedRequest &request) const;

private:
    ScriptedReply okPage(const LoggedRequest &request) const;

    struct PendingFault {
        Fault fault;
        int remaining = 0;
    };

    mutable std::mutex mutex_;
    QString listKey_;
    QJsonArray rows_;
    Options options_;
    Filter filter_;
    QHash<int, QList<PendingFault>> faults_;
};
