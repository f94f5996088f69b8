#pragma once

#include "models/TelefoneCliente.h"
#include "modules/sync/models/SyncRun.h"
#include "platform/Clock.h"

#include <QJsonObject>
#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <optional>

class DatabaseHelper;
class DrevantApiService;

// Step 8: client phones created or changed on this device go to the ERP API, as the addresses
// do (SyncClientesEnviarEnderecosApi): matched by ERP phone id, else by the digits, then
// updated or created. A phone without any digit is never sent.
class SyncClientesEnviarTelefonesApi {
public:
    // Answers how many phones were written back after an accepted answer (counted as
    // SyncClientesContatosEnvio::executar counts). Never throws.
    static SyncCount enviarTelefonesPendentes(DatabaseHelper &db, DrevantApiService &api,
                                              const std::optional<QString> &nomeUsuario,
                                              const Clock &clock = Clock::system());

    // ---- Helpers ----
    static std::optional<QJsonObject> _encontrarTelefoneExistente(const QList<QJsonObject> &servidor,
                                                                  const TelefoneCliente &telefone);
    static std::optional<qint64> _intValue(const QJsonObject &map, QLatin1StringView key,
                                           QLatin1StringView fallback = {});
    // The request body (8 members), the number trimmed.
    static QJsonObject _buildTelefoneData(const TelefoneCliente &telefone,
                                          const std::optional<QString> &nomeUsuario);
};
