#pragma once

#include <QJsonArray>
#include <QJsonObject>

class DrevantApiService;

// The branches the ERP grants a person: the login checks that there is at least one, and the
// home screen limits the store choice to them.
class UsuarioPermissaoService {
public:
    struct FiliaisDisponiveis {
        QJsonArray filiais;   // the branch objects as the server sent them
        bool offline = false; // the server could not be asked: the user may work offline
    };

    static UsuarioPermissaoService &instance();
    explicit UsuarioPermissaoService(DrevantApiService &api);

    // Never throws: any failure of the request (connection, status, rate limit, expired
    // session) answers no branches and offline.
    FiliaisDisponiveis listarFiliaisDisponiveis(qint64 idPessoa);

    // The branch list of an answer: "data" when it is a list, else the first list under data's
    // known keys, else under the answer's own keys ("companies" only inside "data").
    static QJsonArray extrairFiliais(const QJsonObject &answer);

private:
    DrevantApiService &api_;
};
