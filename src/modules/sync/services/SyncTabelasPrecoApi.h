#pragma once

#include "modules/sync/models/SyncRun.h"

#include "models/TabelaPreco.h"
#include "platform/Clock.h"

#include <QJsonObject>

class DatabaseHelper;
class DrevantApiService;

// Step 14: the active price tables into `tabelas_preco`, in full at every run, matched by
// code. A new table goes after the last display position; a known one keeps the user's order.
class SyncTabelasPrecoApi {
public:
    // Tables inserted (updates are not counted).
    static SyncCount sincronizarTabelasPreco(DatabaseHelper &db, DrevantApiService &api,
                                             const Clock &clock = Clock::system());

private:
    static TabelaPreco mapApiTabelaToModel(const QJsonObject &json);
};
