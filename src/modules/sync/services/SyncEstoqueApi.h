#pragma once

#include "modules/sync/models/SyncRun.h"
#include "platform/Clock.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

class DatabaseHelper;
class DrevantApiService;

// Step 16: the stock balance of each product in each branch into `produtos_estoque`. Cursor
// paging ("after_id" / "nextAfterId") when the server confirms it on the first answer, numbered
// pages otherwise; each batch in one transaction that does not wait for the disk, every row
// received rewritten. Only a download that reached its end moves the watermarks (at the
// connection's own level), the since row to the moment it began.
class SyncEstoqueApi {
public:
    // Stock rows written (inserted or rewritten).
    static SyncCount sincronizarEstoque(DatabaseHelper &db, DrevantApiService &api,
                                        const Clock &clock = Clock::system());

    // The pagination confirms cursor paging.
    static bool isCursorPagination(const QJsonObject &pagination);
    static std::optional<qint64> readNextAfterId(const QJsonObject &pagination);
    // The answer's data object when success is true; none otherwise. Data that is not an
    // object is an error.
    static std::optional<QJsonObject> parseDataPayload(const QJsonObject &answer);

    // Called inside each batch's transaction, before its rows are written (tests).
    static void setGanchoAoGravarPaginaParaTeste(std::function<void()> gancho);
};
