#pragma once

#include "models/Loja.h"
#include "models/Usuario.h"
#include "modules/auth/models/PivraSession.h"

#include <QJsonObject>

#include <optional>

class AppStateProvider;
class Clock;
class DatabaseHelper;
class DrevantApiService;
class UsuarioPermissaoService;

// The ERP ids and name found for a login.
struct HadrelUserLink {
    std::optional<qint64> idPessoa{};
    std::optional<qint64> idUsuarioHadrel{};
    std::optional<QString> nome{};
    bool ehVendedor = false;
    bool encontradoPorLogin = false; // by login or e-mail, not only by person id
};

// Ties the user the identity platform accepted to the ERP: the local usuarios row with the ERP
// person and user ids, the check that the person sells, and the check that the ERP grants a
// branch (for staff instead: the platform's stores copied into lojas with their branch codes).
//
// Every refusal is an ApiException with the user's text; texts that begin with "Login autorizado
// no Pivra," are the ones the login shows in its "Acesso incompleto" dialog. ERP requests that
// fail are passed over (no users found, not a seller, no branch code, offline); database
// failures end the login. Blocking: run it on a worker. The application state is only touched
// on its own thread.
class ErpUserLinker {
public:
    static inline const QString kSenhaHashPivra = QStringLiteral("pivra-auth");

    // The process-wide ERP API client, database, branch service and clock.
    ErpUserLinker();
    ErpUserLinker(DrevantApiService &api, DatabaseHelper &database, UsuarioPermissaoService &permissoes,
                  const Clock &clock);

    // The local user of the session's login (the typed e-mail when the session has none),
    // created or refreshed with the ERP ids and the best name.
    Usuario garantirUsuarioLocal(const PivraSession &session, const QString &emailDigitado = {});
    // The user may work: seller and branches for everyone but staff; for staff, the stores the
    // platform grants. Without a session (a remembered login) the user counts as not staff.
    void validarUsuarioOperacional(const Usuario &usuario, AppStateProvider &appState,
                                   const std::optional<PivraSession> &session = std::nullopt);

    static QString melhorNomeUsuario(const QString &login, const QString &nomeSessao,
                                     const std::optional<QString> &nomeVinculo);
    // Trimmed, runs of white space as one blank, upper case.
    static QString normalizarComparacao(const QString &text);
    static QList<QJsonObject> listaUsuariosDrevant(const QJsonObject &answer);

    HadrelUserLink resolverVinculoHadrel(const QString &login, const PivraSession &session,
                                         const std::optional<Usuario> &local);
    std::optional<HadrelUserLink> buscarVinculoUsuarioDrevant(const QString &login,
                                                              std::optional<qint64> idPessoa);

private:
    std::optional<HadrelUserLink> vinculoDrevantSeCorresponde(const QJsonObject &user,
                                                              std::optional<qint64> idPessoa,
                                                              const QString &loginNormalizado);
    bool idPessoaEhVendedor(qint64 idPessoa);
    void garantirLojasAutorizadasDoPivra(const PivraSession &session, AppStateProvider &appState);
    std::optional<QString> resolverCodigoFilialDrevant(const StoreAccess &store);

    DrevantApiService &api_;
    DatabaseHelper &database_;
    UsuarioPermissaoService &permissoes_;
    const Clock &clock_;
};
