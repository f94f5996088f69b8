#pragma once

#include <QVariantMap>

class Clock;
class DatabaseHelper;
class DrevantApiService;
class DrevantAuthService;

// The copy of a seller's routes kept on the ERP API server: `enviar` sends the local routes,
// `baixar` replaces the local routes with the server's copy. Both first make sure the server is
// configured, answers and has a session; those failures and the request's own failures reach
// the caller, while the server's refusals come back as result maps ("success", "message").
// Blocking: screens run them on a worker.
class RotasRemoteSyncService {
public:
    static RotasRemoteSyncService &instance();
    RotasRemoteSyncService(DatabaseHelper &database, DrevantApiService &api, DrevantAuthService &auth,
                           Clock &clock);

    QVariantMap enviar(qint64 codFilial, qint64 idLoja, qint64 idPessoaVendedor, qint64 idVendedor);
    QVariantMap baixar(qint64 codFilial, qint64 idLoja, qint64 idPessoaVendedor, qint64 idVendedor);

    // Throws PlainError without a configuration or when the health check fails, and
    // DrevantReauthRequiredException when there is no session and no saved login works.
    void garantirApiPronta();

private:
    DatabaseHelper &database_;
    DrevantApiService &api_;
    DrevantAuthService &auth_;
    Clock &clock_;
};
