#pragma once

#include "modules/sync/models/SyncRun.h"

#include "models/Cidade.h"
#include "platform/Clock.h"

#include <QHash>
#include <QJsonObject>

#include <optional>

class DatabaseHelper;
class DrevantApiService;

// Step 18: the cities into `cidades`, at most every 15 days and then only those changed since
// the last download ("updatedSince"); at once and in full while a stored active city has no
// name. Cities are matched by ERP id, else by IBGE code, among every stored city (inactive
// ones too, so a city the server lists again is updated instead of colliding with the unique
// keys). Each page is one transaction; a city that fails loses only itself. The gate row moves
// only after a download that reached its last page.
class SyncCidadesApi {
public:
    // Cities inserted (updates are only logged).
    static SyncCount sincronizarCidades(DatabaseHelper &db, DrevantApiService &api,
                                        const Clock &clock = Clock::system());

private:
    struct Indice {
        QHash<qint64, Cidade> porId;
        QHash<QString, Cidade> porIbge;
    };
    static Cidade mapApiCidadeToModel(const QJsonObject &json);
    static void indexarCidade(Indice &indice, const Cidade &cidade);
};
