#pragma once

#include "modules/sync/models/SyncRun.h"

#include "models/Vendedor.h"
#include "platform/Clock.h"

#include <QJsonObject>

class DatabaseHelper;
class DrevantApiService;

// Step 2: the ERP sellers into `vendedores`, in full at every run, matched by ERP person id.
// Of the keys a field may come under, the first one present decides, even with null.
class SyncVendedoresApi {
public:
    // Sellers inserted or updated (every match counts, changed or not).
    static SyncCount sincronizarVendedores(DatabaseHelper &db, DrevantApiService &api,
                                           const Clock &clock = Clock::system());

private:
    static Vendedor mapApiVendedorToModel(const QJsonObject &json, const QDateTime &now);
};
