#pragma once

#include "modules/sync/models/SyncRun.h"
#include "platform/Clock.h"

#include <QJsonObject>
#include <QString>

#include <optional>

class DatabaseHelper;
class DrevantApiService;
struct Usuario;

// Step 1: the ERP users into `usuarios`, in full at every run. A user is matched by its login
// (active or not, so a user deactivated here is found again instead of colliding with the
// unique login) and takes the server's name, ERP ids and active flag.
class SyncUsuariosApi {
public:
    // Users inserted or updated.
    static SyncCount sincronizarUsuarios(DatabaseHelper &db, DrevantApiService &api,
                                         const Clock &clock = Clock::system());

private:
    struct ServerUsuario {
        QString nome;
        QString login;
        std::optional<qint64> idPessoa;
        std::optional<qint64> idUsuarioHadrel;
        bool ativo = true;
    };
    static ServerUsuario mapApiUsuarioToModel(const QJsonObject &json);
    // The best display name: a person's name, not an e-mail address or the login itself.
    static QString resolverNomeUsuario(DatabaseHelper &db, const ServerUsuario &server);
    static bool processar(DatabaseHelper &db, const ServerUsuario &server, const Clock &clock);
};
