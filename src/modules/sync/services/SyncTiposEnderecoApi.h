#pragma once

#include "modules/sync/models/SyncRun.h"

#include "models/TipoEndereco.h"
#include "platform/Clock.h"

#include <QJsonObject>
#include <QList>

class DatabaseHelper;
class DrevantApiService;

// Step 19: the address types of every branch into `tipos_endereco` (`baixarTipos`), at most
// every 7 days, and at once while the only local types are the two built-in fallbacks.
class SyncTiposEnderecoApi {
public:
    // Types inserted.
    static SyncCount sincronizarTiposEndereco(DatabaseHelper &db, DrevantApiService &api,
                                              const Clock &clock = Clock::system());

private:
    static TipoEndereco mapApiTipoToModel(const QJsonObject &json);
    // At most two local types, described Principal and Entrega in any spelling.
    static bool pareceFallbackLegado(const QList<TipoEndereco> &tipos);
};
