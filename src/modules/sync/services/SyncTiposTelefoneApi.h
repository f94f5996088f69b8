#pragma once

#include "modules/sync/models/SyncRun.h"

#include "models/TipoTelefone.h"
#include "platform/Clock.h"

#include <QJsonObject>

class DatabaseHelper;
class DrevantApiService;

// Step 20: the phone types of every branch into `tipos_telefone`, at most every 7 days. A type
// is matched by (branch, ERP id) among every stored type, inactive ones too, and rewritten;
// only new ones count. Nothing escapes the page loop: a failure ends the download without its
// gate row, so the next run tries again.
class SyncTiposTelefoneApi {
public:
    // Types inserted.
    static SyncCount sincronizarTiposTelefone(DatabaseHelper &db, DrevantApiService &api,
                                              const Clock &clock = Clock::system());

private:
    static TipoTelefone mapApiTipoToModel(const QJsonObject &json);
};
