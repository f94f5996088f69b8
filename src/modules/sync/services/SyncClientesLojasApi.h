#pragma once

#include "modules/sync/models/SyncRun.h"
#include "platform/Clock.h"

#include <QJsonObject>
#include <QString>

#include <optional>

class DatabaseHelper;
class DrevantApiService;
class PreferenceStore;

// Step 17: the links between clients and stores, both ways. The links changed on the device go
// up in one request; the server confirms each pair it applied (and names those it rejected, with
// its "motivo"), and only a row still as it was sent stops being pending (a link toggled again
// while the request was under way is sent next run; a rejected one is sent again too). Then the server's
// changes since the last run come down, page by page, and win over a local link only when they are newer
// (DatabaseClientes::aplicarClienteLojaRemoto).
class SyncClientesLojasApi {
public:
    static inline const QString kSinceKey = QStringLiteral("sync_clientes_lojas_since");
    static constexpr int kPageSize = 500;

    struct Resultado {
        int enviados = 0;
        int recebidos = 0;
        bool completo = true; // the download reached its last page
        // The upload: links the server refused (their reason is logged; they stay pending), and
        // whether every link sent got the server's word (a failure on the way, or a link the
        // answer neither applied nor rejected, leaves it pending and the upload incomplete).
        int recusados = 0;
        bool envioCompleto = true;
    };

    // A rate limit leaves as RateLimitException (one in the upload skips the download); other
    // failures are logged. Reading the pending links is not guarded.
    static Resultado sincronizar(DatabaseHelper &db, DrevantApiService &api, PreferenceStore &preferences,
                                 const Clock &clock = Clock::system());

    // A row's "ativo": a boolean; a number other than 0; a text "true", "s", "1" or "false",
    // "n", "0" in any case and with blanks around. Anything else none.
    static std::optional<bool> _boolValue(const QJsonObject &row);

private:
    static SyncCount enviar(DatabaseHelper &db, DrevantApiService &api, const Clock &clock);
    static SyncCount receber(DatabaseHelper &db, DrevantApiService &api, PreferenceStore &preferences,
                             const Clock &clock);
};
