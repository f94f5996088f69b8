#pragma once

#include "platform/Clock.h"
#include "services/DrevantApiService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <any>
#include <exception>
#include <functional>

class Database;

// What a download does when a page fails: the request, the answer's envelope or pagination,
// or the page's own writes.
// Whatever the rule, a DrevantReauthRequiredException leaves the download: without the
// session no later request can succeed.
enum class SyncPageErrors {
    // A rate limit (RateLimitException, or a text with a rate-limit mark) leaves the download
    // as a RateLimitException; anything else is logged and ends the loop early.
    standard,
    // Everything, rate limits included, is logged and ends the loop early.
    swallowAll,
    // Rate limits as in standard; anything else leaves the download unchanged.
    escapeOthers,
};

// Where the total number of pages is read.
enum class SyncTotalPages {
    totalPagesOrSnakeCase, // "totalPages", else "total_pages"
    totalPagesOnly,
};

// How a page loop ended. lastPage: the pagination said there is no further page (or there was
// no pagination). stoppedEarly: an answer without success or data, a page error that was only
// logged, or a server that did not move on to the next page; the rows seen are then only part
// of the list, so a download writes no watermark and removes nothing after it.
enum class SyncLoopEnd { lastPage, stoppedEarly };

struct SyncPageLoopConfig {
    QString path{}; // relative to the application base ("produtos/estoque")
    int limit = 0;  // page size
    DrevantApiService::QueryParams extraQuery{};
    QList<QLatin1StringView> listKeys{}; // the list under data: the first key present
    SyncPageErrors errors = SyncPageErrors::standard;
    // Also the unaccented "Muitas requisicoes" marks a rate limit.
    bool unaccentedMark = false;
    SyncTotalPages totalPages = SyncTotalPages::totalPagesOrSnakeCase;
    // An absent or empty list ends the loop without reading the pagination.
    bool emptyListEnds = false;
    QString what{}; // for the log lines ("usuários")
    // Asks for the next page on a worker thread while the handler writes this one, which hides
    // the server's time (SyncNextRequest). Off unless the download asks: only for a handler
    // that never uses the API itself. A page error, including the failure of the page asked
    // for early, is handled as without it.
    bool prefetchNextPage = false;
};

// The page loop every master-data download shares: page 1, 2, ... with "page" and "limit"
// (decimal text) and the download's own parameters, until the pagination says the last page
// was answered. There is no page limit of its own; a page number that does not advance ends
// the loop (early) instead of asking for the same page for ever. A run asked to stop
// (StopFlag) leaves the loop before the next page, with StopFlag::Stopped, which no page rule
// handles.
class SyncPageLoop {
public:
    // Called with each answered list (possibly empty) and its data object. What it throws is a
    // page error, handled by the configured rule. The transactions it commits on its own thread
    // do not wait for the disk (Database::RelaxedCommits); a long log they leave is copied into
    // the file on this thread once the handler has returned, before the next page is written.
    using PageHandler = std::function<void(const QJsonArray &list, const QJsonObject &data)>;

    static SyncLoopEnd run(DrevantApiService &api, const Clock &clock, const SyncPageLoopConfig &config,
                           const PageHandler &handlePage);

    // The same for a download that makes each page's items ready before it writes them (reads
    // them into its models, say): prepare runs on the worker that fetched the page early, so
    // that the writer finds the page ready, else on this thread just before the handler, which
    // gets what it answered. It touches neither the database nor the API, and keeps an item's
    // failure for the handler to meet in its turn; what it throws on this thread is a page
    // error. On the worker, a page whose envelope or list is not as expected is left for this
    // thread, where it fails as it would without the worker.
    using PagePreparer = std::function<std::any(const QJsonArray &list)>;
    using PreparedPageHandler =
        std::function<void(const QJsonArray &list, const QJsonObject &data, std::any &prepared)>;
    static SyncLoopEnd run(DrevantApiService &api, const Clock &clock, const SyncPageLoopConfig &config,
                           const PagePreparer &prepare, const PreparedPageHandler &handlePage);

    // The error's text, as the rate-limit marks are searched in.
    static QString errorText(const std::exception &error);
    // "Muitas requisições", "RATE_LIMIT" or "429" (and "Muitas requisicoes" with unaccentedMark).
    static bool marksRateLimit(const QString &text, bool unaccentedMark);
    // For a page error under the standard or escapeOthers rule: a rate limit (or its mark) is
    // thrown as a RateLimitException; otherwise returns.
    static void throwIfRateLimit(const std::exception &error, bool unaccentedMark, const Clock &clock);

    // Each item of the list that is an object, given to handle; an item that is not an object,
    // or whose handling throws, is logged and skipped.
    static void forEachObject(const QJsonArray &list, const QString &what,
                              const std::function<void(const QJsonObject &)> &handle);
    // The same for items written in one transaction on `transaction`: an item that fails after
    // SQLite itself ended that transaction (a full disk, an I/O error) fails the page instead,
    // since the items after it would be written outside it, one commit each, while the page's
    // earlier ones are gone.
    static void forEachObject(const QJsonArray &list, const QString &what, Database &transaction,
                              const std::function<void(const QJsonObject &)> &handle);
    // The log line of an item skipped by its error (also of a row whose insert, made later with
    // others, the database refused).
    static void logItemError(const QString &what, const std::exception &error);
    // The page numbers of a pagination object, read leniently: the page answered (else
    // `requested`) and the total (else 1).
    static int answeredPage(const QJsonObject &pagination, int requested);
    static int totalPages(const QJsonObject &pagination, SyncTotalPages where);

private:
    static void forEachObject(const QJsonArray &list, const QString &what, Database *transaction,
                              const std::function<void(const QJsonObject &)> &handle);
};
