#include "modules/sync/services/SyncPageLoop.h"

#include "database/Database.h"
#include "modules/sync/services/SyncNextRequest.h"
#include "platform/StopFlag.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/RateLimitException.h"
#include "utils/JsonValues.h"
#include "utils/LogText.h"

#include <QDebug>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace {

int clampPage(qint64 value) {
    return int(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max() - 1));
}

QJsonArray listOf(const QJsonObject &data, const QList<QLatin1StringView> &keys);

// What prepare makes of a page fetched early, on the worker; none when the page is not as the
// loop expects it (the loop meets that on its own thread) or prepare fails there.
std::any preparedAhead(const SyncPageLoop::PagePreparer &prepare, const QJsonObject &answer,
                       const QList<QLatin1StringView> &keys) {
    try {
        const QJsonValue data = answer.value(QLatin1StringView("success")) == QJsonValue(true)
                                    ? answer.value(QLatin1StringView("data"))
                                    : QJsonValue();
        if (!data.isObject())
            return {};
        return prepare(listOf(data.toObject(), keys));
    } catch (...) {
        return {};
    }
}

QJsonArray listOf(const QJsonObject &data, const QList<QLatin1StringView> &keys) {
    for (const QLatin1StringView key : keys) {
        const QJsonValue value = data.value(key);
        if (value.isUndefined() || value.isNull())
            continue;
        if (!value.isArray())
            throw JsonTypeError(QStringLiteral("JSON inesperado: \"%1\" deveria ser lista, recebido %2")
                                    .arg(key, JsonValues::typeName(value)));
        return value.toArray();
    }
    return {};
}

} // namespace

SyncLoopEnd SyncPageLoop::run(DrevantApiService &api, const Clock &clock, const SyncPageLoopConfig &config,
                              const PageHandler &handlePage) {
    return run(api, clock, config, nullptr,
               [&handlePage](const QJsonArray &list, const QJsonObject &data, std::any &) {
                   handlePage(list, data);
               });
}

SyncLoopEnd SyncPageLoop::run(DrevantApiService &api, const Clock &clock, const SyncPageLoopConfig &config,
                              const PagePreparer &prepare, const PreparedPageHandler &handlePage) {
    const auto request = [&api, &config](int page) {
        DrevantApiService::QueryParams query{{QStringLiteral("page"), QString::number(page)},
                                             {QStringLiteral("limit"), QString::number(config.limit)}};
        query.append(config.extraQuery);
        return api.get(config.path, query);
    };
    // What the worker made of the page it fetched early: written by it before it answers, read
    // here once the answer is taken. Outlives the worker.
    std::any madeAhead;
    // Ends with the loop, waiting for a page asked for early that is still on its way.
    std::optional<SyncNextRequest> ahead;
    if (config.prefetchNextPage)
        ahead.emplace(api);
    int page = 1;
    for (;;) {
        try {
            const bool fetchedAhead = ahead && ahead->pending();
            QJsonObject answer = fetchedAhead ? ahead->take() : request(page);
            // Between pages: a run asked to stop writes no further page, not even one that was
            // fetched early or came while the stop was asked (each request checks before it goes).
            StopFlag::throwIfRaised();
            std::any prepared = fetchedAhead ? std::exchange(madeAhead, {}) : std::any();
            int current = page;
            std::optional<int> following;
            bool advances = false;
            {
                // Every reference into the page is taken in this block, so that once it ends the
                // answer holds the last one and the whole page is freed where it was parsed.
                if (answer.value(QLatin1StringView("success")) != QJsonValue(true))
                    return SyncLoopEnd::stoppedEarly;
                const QJsonValue dataValue = answer.value(QLatin1StringView("data"));
                if (dataValue.isUndefined() || dataValue.isNull())
                    return SyncLoopEnd::stoppedEarly;
                if (!dataValue.isObject())
                    throw JsonTypeError(
                        QStringLiteral("JSON inesperado: \"data\" deveria ser objeto, recebido %1")
                            .arg(JsonValues::typeName(dataValue)));
                const QJsonObject data = dataValue.toObject();
                const QJsonArray list = listOf(data, config.listKeys);
                if (config.emptyListEnds && list.isEmpty())
                    return SyncLoopEnd::lastPage;

                // The page after this one, read before this one is written; none after the last.
                const QJsonValue pagination = data.value(QLatin1StringView("pagination"));
                if (pagination.isObject()) {
                    current = answeredPage(pagination.toObject(), page);
                    if (current < totalPages(pagination.toObject(), config.totalPages))
                        following = current + 1;
                }
                advances = following && *following > page;
                if (ahead && advances)
                    ahead->start([&request, &prepare, &madeAhead, &config, next = *following] {
                        QJsonObject nextAnswer = request(next);
                        if (prepare)
                            madeAhead = preparedAhead(prepare, nextAnswer, config.listKeys);
                        return nextAnswer;
                    });
                if (prepare && !prepared.has_value())
                    prepared = prepare(list);

                // A page that a power cut drops comes again: its step's watermark is written
                // after it, and the log keeps commits in order. The guard's end copies the log
                // into the file if the page left it long, the shared connection released.
                const Database::RelaxedCommits relaxed;
                handlePage(list, data, prepared);
            }
            if (ahead) {
                ahead->release(std::move(answer));
                ahead->release(std::move(prepared));
            }

            if (!following)
                return SyncLoopEnd::lastPage;
            if (!advances) {
                qWarning().noquote() << "⚠️ [SYNC API]" << config.what
                                     << "- o servidor respondeu a página" << current << "ao pedido da página"
                                     << page << "; paginação interrompida";
                return SyncLoopEnd::stoppedEarly;
            }
            page = *following;
        } catch (const std::exception &error) {
            DrevantReauthRequiredException::rethrowIfReauth(error);
            if (config.errors != SyncPageErrors::swallowAll)
                throwIfRateLimit(error, config.unaccentedMark, clock);
            if (config.errors == SyncPageErrors::escapeOthers)
                throw;
            qWarning().noquote() << "❌ [SYNC API] Erro ao buscar" << config.what << "(página" << page
                                 << "):" << LogText::failure(error);
            return SyncLoopEnd::stoppedEarly;
        }
    }
}

QString SyncPageLoop::errorText(const std::exception &error) {
    return QString::fromUtf8(error.what());
}

bool SyncPageLoop::marksRateLimit(const QString &text, bool unaccentedMark) {
    return text.contains(QStringLiteral("Muitas requisições")) ||
           text.contains(QLatin1String("RATE_LIMIT")) || text.contains(QLatin1String("429")) ||
           (unaccentedMark && text.contains(QLatin1String("Muitas requisicoes")));
}

void SyncPageLoop::throwIfRateLimit(const std::exception &error, bool unaccentedMark, const Clock &clock) {
    if (const auto *rateLimit = dynamic_cast<const RateLimitException *>(&error))
        throw *rateLimit;
    if (marksRateLimit(errorText(error), unaccentedMark))
        throw RateLimitException::standard(clock);
}

void SyncPageLoop::forEachObject(const QJsonArray &list, const QString &what,
                                 const std::function<void(const QJsonObject &)> &handle) {
    forEachObject(list, what, nullptr, handle);
}

void SyncPageLoop::forEachObject(const QJsonArray &list, const QString &what, Database &transaction,
                                 const std::function<void(const QJsonObject &)> &handle) {
    forEachObject(list, what, &transaction, handle);
}

void SyncPageLoop::forEachObject(const QJsonArray &list, const QString &what, Database *transaction,
                                 const std::function<void(const QJsonObject &)> &handle) {
    for (const QJsonValue &item : list) {
        try {
            if (!item.isObject())
                throw JsonTypeError(
                    QStringLiteral("item deveria ser objeto, recebido %1").arg(JsonValues::typeName(item)));
            handle(item.toObject());
        } catch (const std::exception &error) {
            if (transaction && !transaction->inTransaction())
                throw;
            logItemError(what, error);
        }
    }
}

void SyncPageLoop::logItemError(const QString &what, const std::exception &error) {
    qWarning().noquote() << "⚠️ [SYNC API] Erro ao processar" << what << ":" << LogText::failure(error);
}

int SyncPageLoop::answeredPage(const QJsonObject &pagination, int requested) {
    const std::optional<qint64> page = JsonValues::readFirstInt(pagination, {QLatin1StringView("page")});
    return page ? clampPage(*page) : requested;
}

int SyncPageLoop::totalPages(const QJsonObject &pagination, SyncTotalPages where) {
    const std::optional<qint64> total =
        where == SyncTotalPages::totalPagesOnly
            ? JsonValues::readFirstInt(pagination, {QLatin1StringView("totalPages")})
            : JsonValues::readFirstInt(pagination,
                                       {QLatin1StringView("totalPages"), QLatin1StringView("total_pages")});
    return total ? clampPage(*total) : 1;
}
