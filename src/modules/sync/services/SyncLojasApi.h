#pragma once

#include "modules/sync/models/SyncRun.h"

#include "models/Loja.h"
#include "platform/Clock.h"

#include <QJsonObject>
#include <QList>

#include <optional>

class DatabaseHelper;
class DrevantApiService;

// Step 3: the company's stores (branches) into `lojas`, in full at every run. A store is found
// by its CNPJ, else by the tenant and branch code, else by a name only one local store has.
class SyncLojasApi {
public:
    // Stores inserted (updates are not counted).
    static SyncCount sincronizarLojas(DatabaseHelper &db, DrevantApiService &api,
                                      const Clock &clock = Clock::system());

private:
    static Loja mapApiLojaToModel(const QJsonObject &json, const std::optional<QString> &tenantCnpj,
                                  const QDateTime &now);
    static std::optional<Loja> encontrarLojaExistente(const QList<Loja> &candidatas, const Loja &server,
                                                      const std::optional<QString> &tenantCnpj);
    // Trimmed, runs of white space as one blank, upper case.
    static QString normalizarNome(const QString &nome);
};
