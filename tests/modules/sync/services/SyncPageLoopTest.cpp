/*
 * Drives SyncPageLoop against a fake ERP that serves 25 rows in three pages and can be told to
 * fail on a chosen one. The fixture's run() fills in the common settings, collects the ids the
 * handler sees and returns how the loop ended; the server's request log shows which pages were
 * asked for. Tests judge a run by those three things together. Later tests turn on
 * prefetchNextPage, where a worker fetches and prepares the next page while the handler is busy,
 * and require the same outcome as without it.
 */
#include "modules/sync/services/SyncPageLoop.h"
#include "modules/sync/services/SyncNextRequest.h"

#include "database/Database.h"
#include "database/DatabaseHelper.h"

#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/PlainError.h"
#include "shared/errors/RateLimitException.h"
#include "support/LogFileCapture.h"
#include "support/erp/ErpClientRig.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

using namespace std::chrono_literals;
using Fault = FakeErpPagedList::Fault;
using Pagination = FakeErpPagedList::Pagination;

namespace {

// 25 rows in pages of 10: pages 1 and 2 full, page 3 with five.
class SyncPageLoopTest : public testing::Test {
protected:
    SyncPageLoopTest() { rig.signIn(); }

    // Returns the list so that a test can chain a fault, as in serve().failPage(2, ...). The ids
    // run from 1 to 25, which makes page 2 the ids 11 to 20.
    FakeErpPagedList &serve(Pagination pagination = Pagination::standard) {
        return rig.erp.servePagedList(
            QStringLiteral("itens"), QStringLiteral("itens"),
            FakeErpServer::generate(25,
                                    [](int i) {
                                        return QJsonObject{{"id", i}};
                                    }),
            FakeErpPagedList::Options{.defaultLimit = 10, .pagination = pagination});
    }

    // afterPage(n) runs in the handler of the n-th page answered, after its rows are seen.
    SyncLoopEnd run(SyncPageLoopConfig config = {}, const std::function<void(int)> &afterPage = {}) {
        // These settings overwrite whatever the caller passed, so a test gives just the rule it is
        // about.
        config.path = QStringLiteral("itens");
        config.limit = 10;
        config.listKeys = {QLatin1StringView("itens")};
        config.what = QStringLiteral("itens");
        // Several tests call run() more than once; clearing here keeps the rows of one run out of
        // the next.
        seen.clear();
        int pages = 0;
        return SyncPageLoop::run(
            rig.api, rig.clock, config, [&](const QJsonArray &list, const QJsonObject &) {
                // forEachObject swallows what a single row throws, whereas afterPage is called
                // outside it: an exception from there reaches the loop and counts as a failed
                // page.
                SyncPageLoop::forEachObject(list, QStringLiteral("item"), [this](const QJsonObject &row) {
                    seen.append(row.value("id").toInt());
                });
                if (afterPage)
                    afterPage(++pages);
            });
    }
    // Can be polled from inside a handler to learn whether the next page's request has already
    // reached the server.
    bool asked(int page) const { return pagesAsked().contains(QString::number(page)); }

    // Pages in the order the server logged them, repeats included; a request without a page
    // parameter shows as "-". The log grows until clearLog(), so tests with several runs clear it
    // between them.
    QStringList pagesAsked() const {
        QStringList pages;
        for (const LoggedRequest &r : rig.erp.appRequests(QStringLiteral("itens")))
            pages.append(r.queryValue(QStringLiteral("page")).value_or(QStringLiteral("-")));
        return pages;
    }

    ErpClientRig rig;
    // Ids in the order they were handled. It keeps its content when run() throws, so tests can
    // still check which rows came before the error.
    QList<int> seen;
};

TEST_F(SyncPageLoopTest, FollowsEveryPaginationForm) {
    // `where` says under which key the loop looks for the number of pages. The fourth case sends
    // the snake case key to a loop that reads the other one: no total is found, so one page is all
    // it asks for.
    const struct {
        Pagination pagination;
        SyncTotalPages where;
        QStringList pages;
    } cases[] = {
        {Pagination::standard, SyncTotalPages::totalPagesOrSnakeCase, {"1", "2", "3"}},
        {Pagination::textPageRealTotal, SyncTotalPages::totalPagesOrSnakeCase, {"1", "2", "3"}},
        {Pagination::snakeCaseOnly, SyncTotalPages::totalPagesOrSnakeCase, {"1", "2", "3"}},
        {Pagination::snakeCaseOnly, SyncTotalPages::totalPagesOnly, {"1"}},
        {Pagination::none, SyncTotalPages::totalPagesOrSnakeCase, {"1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.pagination));
        rig.erp.http().clearLog();
        serve(c.pagination);
        // An answer without a usable total ends the loop as a normal last page, not as a failure.
        EXPECT_EQ(run({.totalPages = c.where}), SyncLoopEnd::lastPage);
        EXPECT_EQ(pagesAsked(), c.pages);
        // Three pages bring 10 + 10 + 5 = 25 rows, a single one 10.
        EXPECT_EQ(seen.size(), c.pages.size() == 3 ? 25 : 10);
    }
    const LoggedRequest first = rig.erp.appRequests(QStringLiteral("itens")).first();
    EXPECT_EQ(first.rawQuery, "page=1&limit=10");
}

// A page's commit does not wait for the disk (a page lost to a power cut comes again); what the
// download writes after the loop, its watermark, does.
TEST_F(SyncPageLoopTest, OnlyThePagesCommitWithoutWaitingForTheDisk) {
    // A database file of its own, so the synchronous setting changed here does not touch the one
    // the other tests share.
    QTemporaryDir dir;
    const auto db = Database::open(dir.filePath("t.db"));
    // SQLite reports FULL as 2 and NORMAL as 1; at NORMAL in WAL mode a commit does not sync to
    // disk.
    db->execute("PRAGMA synchronous = FULL");
    // Reads the level inside a transaction, which is the level that transaction commits with.
    const auto levelOfACommit = [&] {
        return db->transaction([&] { return db->scalar("PRAGMA synchronous").toInt(); });
    };
    serve();
    QList<int> levels;
    SyncPageLoopConfig config{
        .path = QStringLiteral("itens"), .limit = 10, .listKeys = {QLatin1StringView("itens")}};
    // The loop is never handed this database, yet commits made in its handler must run at the
    // lower level.
    EXPECT_EQ(SyncPageLoop::run(rig.api, rig.clock, config,
                                [&](const QJsonArray &, const QJsonObject &) {
                                    levels << levelOfACommit();
                                    // Leaving through an exception on page 2 checks that the level
                                    // is put back on the error path as well.
                                    if (levels.size() == 2)
                                        throw std::runtime_error("página com defeito");
                                }),
              SyncLoopEnd::stoppedEarly);
    EXPECT_EQ(levels, (QList<int>{1, 1}));
    // Back to FULL for the same connection once the loop is over.
    EXPECT_EQ(levelOfACommit(), 2);
}

TEST_F(SyncPageLoopTest, AFailingSecondPageStopsEarlyWithTheFirstPageWhole) {
    rig.limitRequests();
    // `times` is how many requests for page 2 get the fault before the server answers normally
    // again, so it must cover any repeat made below the loop.
    const struct {
        const char *name;
        Fault fault;
        int times;
    } cases[] = {
        {"500", Fault::httpStatus(500), 1},
        {"tempo esgotado", Fault::stall(), 1},
        {"nao e JSON", Fault::notJson(), 1},
        {"success false", Fault::successFalse(), 1},
        {"data nao e objeto", Fault::dataNotObject(), 1},
        // libcurl may send a GET again on a fresh connection once.
        {"conexao encerrada", Fault::abruptClose(), 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rig.erp.http().clearLog();
        serve().failPage(2, c.fault, c.times);
        EXPECT_EQ(run(), SyncLoopEnd::stoppedEarly);
        // Page 1 stays as handled and nothing of page 2 gets through, not even in part.
        EXPECT_EQ(seen, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        // The loop does not skip the faulty page and carry on with the next one.
        EXPECT_FALSE(pagesAsked().contains("3"));
    }
}

TEST_F(SyncPageLoopTest, RateLimitsByRule) {
    // Each case fails page 2 and states whether a RateLimitException must leave the loop. The text
    // of a 500 can mark a rate limit as well as status 429, and swallowAll turns both into an
    // ordinary early stop.
    const struct {
        const char *name;
        Fault fault;
        // Has to outlast the client's own repeats, or a later try would succeed and no rule would
        // be tested: three for a 429, four for the RATE_LIMIT text, which is the first request
        // plus three more.
        int times;
        SyncPageErrors errors;
        // Whether "Muitas requisicoes", written without its accents, counts as a rate limit; the
        // last two cases differ in this alone.
        bool unaccented;
        bool rateLimit;
    } cases[] = {
        {"429 tres vezes", Fault::httpStatus(429), 3, SyncPageErrors::standard, false, true},
        {"429 engolido", Fault::httpStatus(429), 3, SyncPageErrors::swallowAll, false, false},
        {"429 no texto", Fault::httpStatus(500, "Falha 429 no gateway"), 1, SyncPageErrors::standard, false,
         true},
        {"429 no texto engolido", Fault::httpStatus(500, "Falha 429 no gateway"), 1,
         SyncPageErrors::swallowAll, false, false},
        // The client itself asks again three times after a rate-limit text.
        {"RATE_LIMIT", Fault::httpStatus(500, "RATE_LIMIT excedido"), 4, SyncPageErrors::escapeOthers, false,
         true},
        {"sem acento", Fault::httpStatus(500, "Muitas requisicoes"), 1, SyncPageErrors::standard, true, true},
        {"sem acento sem a marca", Fault::httpStatus(500, "Muitas requisicoes"), 1, SyncPageErrors::standard,
         false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        serve().failPage(2, c.fault, c.times);
        const SyncPageLoopConfig config{.errors = c.errors, .unaccentedMark = c.unaccented};
        if (c.rateLimit) {
            try {
                run(config);
                // Reached only if run() returned, that is, if the rate limit was swallowed.
                ADD_FAILURE() << "sem limite de requisições";
            } catch (const RateLimitException &e) {
                // The wait is 900 seconds, 15 minutes, counted from the rig's clock and not the
                // machine's.
                EXPECT_EQ(e.retryAfter(), rig.clock.now().addSecs(900));
            }
        } else {
            EXPECT_EQ(run(config), SyncLoopEnd::stoppedEarly);
        }
        // Holds for both endings: page 1 was handled before page 2 failed.
        EXPECT_EQ(seen.size(), 10);
    }
}

TEST_F(SyncPageLoopTest, OtherErrorsEscapeOnlyWhenTheDownloadSaysSo) {
    // Under the standard rule this same 500 just stops the loop; with escapeOthers the caller gets
    // the client's error with its message.
    serve().failPage(2, Fault::httpStatus(500));
    try {
        run({.errors = SyncPageErrors::escapeOthers});
        ADD_FAILURE() << "o erro não saiu";
    } catch (const PlainError &e) {
        EXPECT_EQ(e.message(), "Erro interno do servidor");
    }
}

TEST_F(SyncPageLoopTest, AServersLongTextIsLoggedAsOneShortLine) {
    // A server whose error message quotes a whole stack trace.
    QString trace = QStringLiteral("NullPointerException em GatewayPedidos\n");
    // Grows past 3 * 1024 * 1024 = 3,145,728 characters, in many lines.
    while (trace.size() < 3 * 1024 * 1024)
        trace += QStringLiteral("    at br.example.gateway.Pedidos.listar(Pedidos.java:42)\n");
    serve().failPage(1, Fault::httpStatus(500, trace));
    // The answer is larger than a log file may grow (it would pass the file's limit as one line);
    // how long it takes to arrive is not what is looked at here, so a loaded machine may take its
    // time over it.
    rig.api.setTimeouts({.request = HttpTimeouts::withTotal(std::chrono::seconds(120))});
    // Has to exist before the run, since the line looked for is written during it.
    LogFileCapture log;

    EXPECT_EQ(run(), SyncLoopEnd::stoppedEarly);

    const QStringList lines = log.finish();
    const QStringList failure = lines.filter("Erro ao buscar itens (página");
    ASSERT_EQ(failure.size(), 1) << lines.join('\n').left(2000).toStdString();
    // The line break and the four blanks before "at" have become a single space, so the start of
    // the trace reads on in one line.
    EXPECT_TRUE(failure.first().contains("NullPointerException em GatewayPedidos at br.example"))
        << failure.first().toStdString();
    // Checks all captured lines, not just the loop's own, so the long text cannot slip into the
    // log through another message either.
    for (const QString &line : lines)
        EXPECT_LT(line.size(), 1000) << line.left(200).toStdString();
}

TEST_F(SyncPageLoopTest, APageThatDoesNotAdvanceStopsTheLoop) {
    // A server that answers page 1 whatever it is asked.
    rig.erp.appRoute("GET", QStringLiteral("itens")).handle([](const LoggedRequest &) {
        return FakeErpServer::okReply(
            QJsonObject{{"itens", QJsonArray{QJsonObject{{"id", 1}}}},
                        {"pagination", QJsonObject{{"page", 1}, {"totalPages", 3}}}});
    });
    // Page 1 says 1 of 3, so page 2 is asked for; its answer calls itself page 1 again. The loop
    // stops there instead of taking the same rows once more, and page 3 is not requested.
    EXPECT_EQ(run(), SyncLoopEnd::stoppedEarly);
    EXPECT_EQ(pagesAsked(), (QStringList{"1", "2"}));
}

TEST_F(SyncPageLoopTest, AnEmptyListEndsTheLoopOnlyWhereTheDownloadSaysSo) {
    // Echoes the page asked for, so the pages do advance and the empty list is the one thing that
    // could end the loop early.
    rig.erp.appRoute("GET", QStringLiteral("itens")).handle([](const LoggedRequest &r) {
        return FakeErpServer::okReply(
            QJsonObject{{"itens", QJsonArray{}},
                        {"pagination", QJsonObject{{"page", r.queryValue("page").value_or("1").toInt()},
                                                   {"totalPages", 2}}}});
    });
    // With emptyListEnds the first empty page is the last, although the total promises two; by
    // default the total decides and page 2 is asked for too.
    EXPECT_EQ(run({.emptyListEnds = true}), SyncLoopEnd::lastPage);
    EXPECT_EQ(pagesAsked(), QStringList{"1"});
    rig.erp.http().clearLog();
    EXPECT_EQ(run(), SyncLoopEnd::lastPage);
    EXPECT_EQ(pagesAsked(), (QStringList{"1", "2"}));
}

// ---- The next page asked for while a page is written ----

// The handler writes each page in a transaction of the database the client reads its address
// and company from: the next page's request goes out meanwhile all the same.
TEST_F(SyncPageLoopTest, TheNextPageIsAskedForWhileAPageIsWritten) {
    serve();
    // Must be the shared database: with another one the open transaction could not get in the way
    // of the client's reads.
    const auto db = DatabaseHelper::instance().database();
    QList<bool> askedMeanwhile;
    EXPECT_EQ(run({.prefetchNextPage = true},
                  [&](int page) {
                      // Page 3 is the last and has no successor to wait for.
                      if (page < 3)
                          db->transaction([&] {
                              // Waits inside the open transaction. If the request needed that
                              // transaction to finish first, neither could go on and the wait
                              // would give up with false.
                              askedMeanwhile << FakeErpServer::waitUntil([&] { return asked(page + 1); });
                          });
                  }),
              SyncLoopEnd::lastPage);
    EXPECT_EQ(askedMeanwhile, (QList<bool>{true, true}));
    EXPECT_EQ(seen.size(), 25);
    // A page fetched early is used as it is, not asked for again when its turn comes.
    EXPECT_EQ(pagesAsked(), (QStringList{"1", "2", "3"}));
}

// A page the writer is done with is freed by the worker that parsed it, not on the writer's
// thread; with no worker yet it is freed at once, and nothing outlives the object.
TEST_F(SyncPageLoopTest, AWrittenPageIsFreedOnTheWorker) {
    serve();
    // The deleter below may run on the worker while the test thread reads the list.
    std::mutex mutex;
    QList<std::thread::id> freedOn;
    // The returned pointer is the sole owner and is moved into release(), so the deleter runs, and
    // notes its thread, at the moment the page is really let go.
    const auto spent = [&] {
        return std::shared_ptr<int>(new int(0), [&](int *p) {
            const std::lock_guard lock(mutex);
            freedOn.append(std::this_thread::get_id());
            delete p;
        });
    };
    const auto freed = [&] {
        const std::lock_guard lock(mutex);
        return freedOn.size();
    };
    {
        SyncNextRequest next(rig.api);
        // No request has been started, so there is no worker to hand the page to and it is freed
        // within the call.
        next.release(spent());
        EXPECT_EQ(freed(), 1);
        // Starting a request brings the worker into being; pages released from here on are its to
        // free.
        next.start([&] { return rig.api.get(QStringLiteral("itens"), {}); });
        next.release(spent());
        EXPECT_TRUE(next.take().value("success").toBool());
        EXPECT_TRUE(FakeErpServer::waitUntil([&] { return freed() == 2; }));
        // May still be waiting for the worker when the block ends; the object's destructor must
        // see to it that it is freed.
        next.release(spent());
    }
    // The object is gone by now and all three deleters have run, so the list can be read without
    // the lock. Which thread freed the third page is left open.
    ASSERT_EQ(freedOn.size(), 3);
    EXPECT_EQ(freedOn[0], std::this_thread::get_id());
    EXPECT_NE(freedOn[1], std::this_thread::get_id());
}

// A page asked for early that fails ends the loop as it would have when asked for after the
// handler: the same end or failure, the same rows seen, the same requests.
TEST_F(SyncPageLoopTest, APageAskedForEarlyFailsAsOneAskedForLater) {
    rig.limitRequests();
    const struct {
        const char *name;
        // Sets the server up afresh; called before each of the two runs because a run uses up the
        // planned failures.
        std::function<void()> fault;
    } cases[] = {
        {"500", [&] { serve().failPage(2, Fault::httpStatus(500)); }},
        {"tempo esgotado", [&] { serve().failPage(2, Fault::stall()); }},
        {"429 tres vezes", [&] { serve().failPage(2, Fault::httpStatus(429), 3); }},
        {"sessao expirada, renovacao recusada",
         [&] {
             serve();
             rig.erp.expireSessionAfter(1);
         }},
    };
    // Turns each way the loop can end into text, so that a normal return and an exception can be
    // compared as plain values together with the rows seen and the pages asked for.
    const auto outcome = [&](bool prefetch) {
        // The case with the expired session leaves the client signed out, so each run signs in
        // again.
        rig.signIn();
        rig.erp.http().clearLog();
        QString end;
        try {
            end = run({.prefetchNextPage = prefetch}) == SyncLoopEnd::lastPage ? "lastPage" : "stoppedEarly";
        } catch (const RateLimitException &e) {
            end = QStringLiteral("rate limit for %1 s").arg(rig.clock.now().secsTo(e.retryAfter()));
        } catch (const DrevantReauthRequiredException &) {
            end = "reauth";
        }
        return std::tuple(end, seen, pagesAsked());
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.fault();
        const auto later = outcome(false);
        // Without this, a fault that did not take effect would give two complete runs, equal to
        // each other, and prove nothing.
        EXPECT_NE(std::get<0>(later), "lastPage");
        c.fault();
        EXPECT_EQ(outcome(true), later);
    }
}

// A handler that fails while the next page is on its way ends the loop by its rule; run()
// returns only once that request is over, and asks for nothing after it.
TEST_F(SyncPageLoopTest, AHandlerErrorEndsTheLoopOnceThePageAskedForEarlyIsOver) {
    FakeErpPagedList &list = serve();
    // Set in the server's handler and read by the test once run() is back, hence atomic.
    std::atomic<bool> secondAnswered = false;
    rig.erp.appRoute("GET", QStringLiteral("itens")).handle([&](const LoggedRequest &r) {
        if (r.queryValue("page") == QStringLiteral("2")) {
            // The flag is set only after the pause: a run() that returned without waiting for the
            // request would find it still false.
            std::this_thread::sleep_for(300ms);
            secondAnswered = true;
        }
        return list.answer(r);
    });
    for (const SyncPageErrors errors : {SyncPageErrors::standard, SyncPageErrors::escapeOthers}) {
        SCOPED_TRACE(int(errors));
        rig.erp.http().clearLog();
        secondAnswered = false;
        bool escaped = false;
        try {
            EXPECT_EQ(run({.errors = errors, .prefetchNextPage = true},
                          [&](int) {
                              // Makes sure page 2 is really on its way before the handler fails;
                              // otherwise the error could come before there was anything to wait
                              // for.
                              EXPECT_TRUE(FakeErpServer::waitUntil([&] { return asked(2); }));
                              throw std::runtime_error("página com defeito");
                          }),
                      SyncLoopEnd::stoppedEarly);
        } catch (const std::runtime_error &) {
            escaped = true;
        }
        // Asking early does not change the rule: a standard loop reports stoppedEarly, and
        // escapeOthers lets the handler's exception through.
        EXPECT_EQ(escaped, errors == SyncPageErrors::escapeOthers);
        EXPECT_TRUE(secondAnswered);
        EXPECT_EQ(pagesAsked(), (QStringList{"1", "2"}));
        // Page 2 was answered, but its rows never reach the handler.
        EXPECT_EQ(seen.size(), 10);
    }
}

// Each page is made ready once: a page asked for early by the worker that fetched it, any other
// on the loop's thread; the handler gets what was made of its own page. A page the worker
// cannot read is made ready, and fails, on the loop's thread as without the worker.
TEST_F(SyncPageLoopTest, EachPageIsMadeReadyOnceOnTheWorkerWhenAskedForEarly) {
    FakeErpPagedList &list = serve();
    const auto idsOf = [](const QJsonArray &items) {
        QList<int> ids;
        for (const QJsonValue &item : items)
            ids.append(item.toObject().value("id").toInt());
        return ids;
    };
    const auto pageRange = [](int first, int last) {
        QList<int> ids;
        for (int id = first; id <= last; ++id)
            ids.append(id);
        return ids;
    };
    const std::thread::id mainThread = std::this_thread::get_id();
    // Which page the server spoils, none when empty; set before each run and read by the route
    // below.
    std::optional<int> badPage;
    rig.erp.appRoute("GET", QStringLiteral("itens")).handle([&](const LoggedRequest &r) {
        // The answer itself succeeds and is valid JSON; just the list has the wrong type, so the
        // fault shows when the page is read, not when it is fetched.
        if (badPage && r.queryValue("page") == QString::number(*badPage))
            return FakeErpServer::okReply(
                QJsonObject{{"itens", "não é lista"}, {"pagination", QJsonObject{{"totalPages", 3}}}});
        return list.answer(r);
    });
    for (const bool prefetch : {false, true}) {
        for (const std::optional<int> bad : {std::optional<int>(), std::optional<int>(2)}) {
            SCOPED_TRACE(testing::Message() << "prefetch " << prefetch << ", bad page " << bad.value_or(0));
            badPage = bad;
            std::mutex mutex;
            QList<std::pair<QList<int>, bool>> made; // each page made ready, and whether on this thread
            QList<QList<int>> handed;
            // This form of run() takes two functions: the first prepares a page and returns the
            // result as std::any, the second handles the page and receives that result.
            const SyncLoopEnd end = SyncPageLoop::run(
                rig.api, rig.clock,
                {.path = "itens",
                 .limit = 10,
                 .listKeys = {QLatin1StringView("itens")},
                 .what = "itens",
                 .prefetchNextPage = prefetch},
                [&](const QJsonArray &items) -> std::any {
                    // With prefetching this function runs on the worker, so `made` needs the lock;
                    // `handed` belongs to the loop's thread alone.
                    const std::lock_guard lock(mutex);
                    made.append({idsOf(items), std::this_thread::get_id() == mainThread});
                    return idsOf(items);
                },
                [&](const QJsonArray &items, const QJsonObject &, std::any &prepared) {
                    // Compares the prepared ids with those of the page in hand, which would differ
                    // if the result of a neighbouring page were passed on.
                    EXPECT_EQ(std::any_cast<QList<int>>(prepared), idsOf(items));
                    handed.append(std::any_cast<QList<int>>(prepared));
                });
            const std::lock_guard lock(mutex);
            if (bad) {
                EXPECT_EQ(end, SyncLoopEnd::stoppedEarly);
                EXPECT_EQ(handed, (QList<QList<int>>{pageRange(1, 10)}));
                // Page 1 is prepared on this thread in both modes, and the spoiled page 2 never
                // gets as far as the preparing function.
                EXPECT_EQ(made, (QList<std::pair<QList<int>, bool>>{{pageRange(1, 10), true}}));
                continue;
            }
            EXPECT_EQ(end, SyncLoopEnd::lastPage);
            EXPECT_EQ(handed, (QList<QList<int>>{pageRange(1, 10), pageRange(11, 20), pageRange(21, 25)}));
            // The flag is true for this thread. Nothing precedes page 1, so it is prepared here
            // either way; pages 2 and 3 move to the worker when prefetching is on.
            EXPECT_EQ(made, (QList<std::pair<QList<int>, bool>>{{pageRange(1, 10), true},
                                                                {pageRange(11, 20), !prefetch},
                                                                {pageRange(21, 25), !prefetch}}));
        }
    }
}

TEST_F(SyncPageLoopTest, ItemsThatAreNotObjectsOrFailAreSkipped) {
    QList<int> handled;
    // Four items, two handled: the number 7 is not an object and id 2 throws. Id 3 comes after
    // both and must still be reached.
    SyncPageLoop::forEachObject(
        QJsonArray{QJsonObject{{"id", 1}}, 7, QJsonObject{{"id", 2}}, QJsonObject{{"id", 3}}},
        QStringLiteral("item"), [&](const QJsonObject &row) {
            if (row.value("id").toInt() == 2)
                throw std::runtime_error("falhou");
            handled.append(row.value("id").toInt());
        });
    EXPECT_EQ(handled, (QList<int>{1, 3}));
}

} // namespace
