#pragma once

#include "modules/sync/models/SyncRun.h"

#include "models/TipoTelefone.h"
#include "platform/Clock.h"

#include <QJsonObject>

class DatabaseHelper;
class DrevantApiService;

// Step 20: the phone types of every branch into `tipos_telefone` (`baixarTipos`), at most every
// 7 days.
class SyncTiposTelefoneApi {
public:
    // Types inserted.
    static SyncCount sincronizarTiposTelefone(DatabaseHelper &db, DrevantApiService &api,
                                              const Clock &clock = Clock::system());

private:
    static TipoTelefone mapApiTipoToModel(const QJsonObject &json);
};
