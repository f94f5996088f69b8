/*
 * Turns a request's query into one page of a list held in memory, or into a scripted fault. A
 * request enters at answer(), which spends a fault waiting for that page if there is one, and
 * otherwise goes through okPage() to pageData(), where the rows are filtered, counted and cut.
 * Rows, options, filter and faults share one mutex that a thread can't lock twice, so a method
 * must release it before calling another that takes it.
 */
#include "support/erp/FakeErpPagedList.h"

#include "support/erp/FakeErpServer.h"

#include <thread>

FakeErpPagedList::FakeErpPagedList(QString listKey, QJsonArray rows, Options options)
    : listKey_(std::move(listKey))
    , rows_(std::move(rows))
    , options_(options) {}

void FakeErpPagedList::setRows(const QJsonArray &rows) {
    std::lock_guard lock(mutex_);
    rows_ = rows;
}

QJsonArray FakeErpPagedList::rows() const {
    std::lock_guard lock(mutex_);
    return rows_;
}

void FakeErpPagedList::setFilter(Filter filter) {
    std::lock_guard lock(mutex_);
    filter_ = std::move(filter);
}

void FakeErpPagedList::setPagination(Pagination pagination) {
    std::lock_guard lock(mutex_);
    options_.pagination = pagination;
}

// Faults of a page wait in the order they were added: three 429s and then one 500 for page 2 give
// four failing answers before its rows.
void FakeErpPagedList::failPage(int page, const Fault &fault, int times) {
    std::lock_guard lock(mutex_);
    faults_[page].append(PendingFault{fault, times});
}

void FakeErpPagedList::clearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

ScriptedReply FakeErpPagedList::answer(const LoggedRequest &request) {
    // A missing, non-numeric, zero or negative page counts as page 1, so faults are looked up
    // under the same number that pageData() serves.
    const int page =
        qMax(1, request.queryValue(QStringLiteral("page")).value_or(QStringLiteral("1")).toInt());
    // The fault is copied out and the lock dropped before the reply is built, because okPage()
    // locks the same mutex.
    std::optional<Fault> fault;
    {
        std::lock_guard lock(mutex_);
        QList<PendingFault> &pending = faults_[page];
        if (!pending.isEmpty()) {
            fault = pending.first().fault;
            if (--pending.first().remaining <= 0)
                pending.removeFirst();
        }
    }
    if (!fault)
        return okPage(request);
    switch (fault->kind) {
    case Fault::Kind::status: {
        const bool rateLimit = fault->status == 429;
        const QString message = !fault->message.isEmpty() ? fault->message
                                : rateLimit               ? QStringLiteral("Limite de requisições excedido")
                                                          : QStringLiteral("Erro interno do servidor");
        return FakeErpServer::failureReply(
            fault->status, rateLimit ? QStringLiteral("RATE_LIMITED") : QStringLiteral("INTERNAL_ERROR"),
            message);
    }
    case Fault::Kind::notJson:
        return ScriptedReply::bytes(200, "<html>Erro no gateway</html>", "text/html");
    case Fault::Kind::successFalse:
        return ScriptedReply::json(200,
                                   FakeErpServer::failure(QStringLiteral("FALHA"), QStringLiteral("Falhou")));
    case Fault::Kind::dataNotObject:
        return ScriptedReply::json(200, QJsonObject{{"success", true}, {"data", QJsonArray{1, 2}}});
    case Fault::Kind::abruptClose:
        return ScriptedReply::closeAbruptly();
    case Fault::Kind::delay: {
        // The page is built before the wait, so rows changed during the delay don't show in it.
        ScriptedReply reply = okPage(request);
        reply.after(fault->wait);
        return reply;
    }
    }
    return okPage(request);
}

ScriptedReply FakeErpPagedList::okPage(const LoggedRequest &request) const {
    ScriptedReply reply = FakeErpServer::okReply(pageData(request));
    bool realTotal = false;
    {
        std::lock_guard lock(mutex_);
        realTotal = options_.pagination == Pagination::textPageRealTotal;
    }
    // QJsonDocument writes a whole double without its fraction; the wire text must say 3.0.
    if (realTotal)
        reply.body = QString::fromUtf8(reply.body)
                         .replace(QRegularExpression(QStringLiteral("\"totalPages\":(\\d+)")),
                                  QStringLiteral("\"totalPages\":\\1.0"))
                         .toUtf8();
    return reply;
}

QJsonObject FakeErpPagedList::pageData(const LoggedRequest &request) const {
    std::lock_guard lock(mutex_);
    QJsonArray rows;
    // Filtering comes before counting, so total and totalPages describe the rows this request can
    // see. The filter runs under the lock and must not call back into the list.
    if (filter_) {
        for (const QJsonValue &row : rows_)
            if (filter_(row.toObject(), request))
                rows.append(row);
    } else {
        rows = rows_;
    }
    const int page =
        qMax(1, request.queryValue(QStringLiteral("page")).value_or(QStringLiteral("1")).toInt());
    const int limit = qMax(
        1,
        request.queryValue(QStringLiteral("limit")).value_or(QString::number(options_.defaultLimit)).toInt());
    const int total = int(rows.size());
    // Rounds up: 1200 rows at 500 a page give (1200 + 499) / 500 = 3. An empty list still has one
    // page.
    const int totalPages = qMax(1, (total + limit - 1) / limit);
    QJsonArray slice;
    // Page 3 of those 1200 rows takes indexes 1000 to 1199; a page past the end gets an empty
    // list. The product is worked out in qsizetype because a huge page number could overflow int.
    for (qsizetype i = qsizetype(page - 1) * limit; i < qMin<qsizetype>(total, qsizetype(page) * limit); ++i)
        slice.append(rows.at(i));

    QJsonObject data{{listKey_, slice}};
    switch (options_.pagination) {
    case Pagination::standard:
        data.insert(
            "pagination",
            QJsonObject{{"page", page}, {"limit", limit}, {"total", total}, {"totalPages", totalPages}});
        break;
    case Pagination::textPageRealTotal:
        data.insert("pagination",
                    QJsonObject{{"page", QString::number(page)}, {"totalPages", double(totalPages)}});
        break;
    case Pagination::snakeCaseOnly:
        data.insert(
            "pagination",
            QJsonObject{{"page", page}, {"limit", limit}, {"total", total}, {"total_pages", totalPages}});
        break;
    case Pagination::none:
        break;
    }
    return data;
}
