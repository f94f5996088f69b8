#pragma once

#include "models/EmailCliente.h"
#include "modules/sync/models/SyncRun.h"
#include "platform/Clock.h"

#include <QJsonObject>
#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <optional>

class DatabaseHelper;
class DrevantApiService;

// Step 7: client e-mails created or changed on this device go to the ERP API, as the addresses
// do (SyncClientesEnviarEnderecosApi): matched by ERP e-mail id, else by the address in lower
// case, then updated or created. A server id that is not a whole number sends nothing.
class SyncClientesEnviarEmailsApi {
public:
    // Answers how many e-mails were written back after an accepted answer (counted as
    // SyncClientesContatosEnvio::executar counts). Never throws.
    static SyncCount enviarEmailsPendentes(DatabaseHelper &db, DrevantApiService &api,
                                           const std::optional<QString> &nomeUsuario,
                                           const Clock &clock = Clock::system());

    // ---- Helpers ----
    static std::optional<QJsonObject> _encontrarEmailExistente(const QList<QJsonObject> &servidor,
                                                               const EmailCliente &email);
    static std::optional<qint64> _intValue(const std::optional<QJsonObject> &map, QLatin1StringView key,
                                           QLatin1StringView fallback = {});
    // The request body (5 members), the address trimmed.
    static QJsonObject _buildEmailData(const EmailCliente &email, const std::optional<QString> &nomeUsuario);
};
