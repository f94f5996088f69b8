/*
 * Downloads the active users and brings the local user records into line with them, matched by
 * login. Each item is mapped to a ServerUsuario, given the best available display name, then
 * compared with the stored user and inserted, updated or left alone. The name may come from a
 * locally stored seller, so the result also depends on what earlier downloads left in the
 * database. Both new and changed users are counted.
 */
#include "modules/sync/services/SyncUsuariosApi.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncPageLoop.h"
#include "utils/JsonValues.h"

#include <QCryptographicHash>
#include <QDebug>

namespace {

using L = QLatin1StringView;

// The first key whose text, trimmed, is not empty gives its text as received.
QString readString(const QJsonObject &json, JsonValues::Keys keys) {
    // Keys are tried in the order given, and a blank value does not hide a later one: with `nome`
    // holding only spaces and `name` holding "Ana", the result is "Ana".
    for (const QLatin1StringView key : keys) {
        const std::optional<QString> text = JsonValues::scalarText(json.value(key));
        if (text && !text->trimmed().isEmpty())
            return *text;
    }
    return {};
}

// Rejects texts that merely repeat an account: blank ones, those with an "@", and the login itself
// in any letter case. For login "vend01", "VEND01" is rejected and "Ana Lima" accepted.
bool pareceNomeDePessoa(const QString &text, const QString &login) {
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && !trimmed.contains(QLatin1Char('@')) &&
           trimmed.compare(login, Qt::CaseInsensitive) != 0;
}

} // namespace

SyncCount SyncUsuariosApi::sincronizarUsuarios(DatabaseHelper &db, DrevantApiService &api,
                                               const Clock &clock) {
    int count = 0;
    const SyncPageLoopConfig config{.path = QStringLiteral("users"),
                                    .limit = 100,
                                    .extraQuery = {{QStringLiteral("ativo"), QStringLiteral("true")}},
                                    .listKeys = {L("usuarios"), L("users")},
                                    .what = QStringLiteral("usuários"),
                                    .prefetchNextPage = true};
    const SyncLoopEnd end =
        SyncPageLoop::run(api, clock, config, [&](const QJsonArray &list, const QJsonObject &) {
            SyncPageLoop::forEachObject(list, QStringLiteral("usuário"), [&](const QJsonObject &json) {
                // processar returns false for a user that already matches, so a repeated run with
                // no changes on the server does not count that user again.
                if (processar(db, mapApiUsuarioToModel(json), clock))
                    ++count;
            });
        });
    qDebug().noquote() << "[SYNC API] Usuários sincronizados:" << count;
    return {count, end == SyncLoopEnd::lastPage};
}

// The order of the keys is the order of preference. An email serves as the login only when `login`
// and `usuario` are blank, and `login` is the last key tried for `idUsuarioHadrel`. A user without
// a readable active flag is taken as active.
SyncUsuariosApi::ServerUsuario SyncUsuariosApi::mapApiUsuarioToModel(const QJsonObject &json) {
    return ServerUsuario{
        .nome = readString(json, {L("nome"), L("name"), L("desc_usuario"), L("nomePessoa"), L("nome_pessoa"),
                                  L("razaoSocial"), L("razao_social")}),
        .login = readString(json, {L("login"), L("usuario"), L("email")}),
        .idPessoa = JsonValues::readFirstInt(json, {L("idPessoa"), L("id_pessoa")}),
        .idUsuarioHadrel = JsonValues::readFirstInt(
            json,
            {L("idUsuarioHadrel"),       L("id_usuario_hadrel"), L("idUsuario"),    L("id_usuario"),
             L("hadrelUserId"),          L("userIdHadrel"),      L("erpUserId"),    L("codigoUsuarioHadrel"),
             L("codigo_usuario_hadrel"), L("codUsuario"),        L("cod_usuario"),  L("codigoUsuario"),
             L("codigo_usuario"),        L("loginHadrel"),       L("login_hadrel"), L("hadrelLogin"),
             L("hadrel_login"),          L("codLogin"),          L("cod_login"),    L("login")}),
        .ativo = JsonValues::readBool(json, {L("ativo"), L("sit")}).value_or(true),
    };
}

// Prefers the server's name if it looks like a person's, then the name of the seller with the same
// person id, provided that passes the same test.
QString SyncUsuariosApi::resolverNomeUsuario(DatabaseHelper &db, const ServerUsuario &server) {
    const QString nome = server.nome.trimmed();
    if (pareceNomeDePessoa(nome, server.login))
        return nome;
    if (server.idPessoa) {
        // Users come before sellers in the step table, so this finds a seller stored before the
        // current run's seller download.
        if (const std::optional<Vendedor> vendedor = db.getVendedorByPessoa(*server.idPessoa)) {
            const QString nomeVendedor = vendedor->nome.trimmed();
            if (pareceNomeDePessoa(nomeVendedor, server.login))
                return nomeVendedor;
        }
    }
    // With no better name found, even a rejected text such as an email is kept. The login is used
    // only when the server sent no name at all.
    return nome.isEmpty() ? server.login : nome;
}

// Returns true when a record was written, which is what the caller counts. The name is resolved
// before the comparison, so a better name found through a seller is enough to cause an update.
bool SyncUsuariosApi::processar(DatabaseHelper &db, const ServerUsuario &server, const Clock &clock) {
    const QString nome = resolverNomeUsuario(db, server);
    const std::optional<Usuario> local = db.getUsuarioByLogin(server.login);
    if (!local) {
        // One reading of the clock serves the whole new record.
        const QDateTime now = clock.now();
        const QByteArray semente = (QStringLiteral("temp_") + server.login + QLatin1Char('_') +
                                    QString::number(now.toMSecsSinceEpoch()))
                                       .toUtf8();
        db.insertUsuario(Usuario{
            .nome = nome,
            .usuario = server.login,
            .senhaHash =
                QString::fromLatin1(QCryptographicHash::hash(semente, QCryptographicHash::Sha256).toHex()),
            .idPessoa = server.idPessoa,
            .idUsuarioHadrel = server.idUsuarioHadrel,
            .dataCriacao = now,
            .ativo = server.ativo,
        });
        return true;
    }
    // The comparison uses the resolved name rather than the one received. When name, both ids and
    // the active flag all match, nothing is written.
    if (local->nome == nome && local->idPessoa == server.idPessoa &&
        local->idUsuarioHadrel == server.idUsuarioHadrel && local->ativo == server.ativo)
        return false;
    // Working on a copy of the stored user keeps the fields not assigned below, among them
    // `senhaHash` and `dataCriacao`, so an update from the server does not replace the local
    // password.
    Usuario atualizado = *local;
    atualizado.nome = nome;
    atualizado.usuario = server.login;
    // An id absent from the answer leaves the stored one in place: a local 42 stays 42 when the
    // server sends none and becomes 50 when it sends 50.
    atualizado.idPessoa = server.idPessoa ? server.idPessoa : local->idPessoa;
    atualizado.idUsuarioHadrel = server.idUsuarioHadrel ? server.idUsuarioHadrel : local->idUsuarioHadrel;
    atualizado.ativo = server.ativo;
    db.updateUsuario(atualizado);
    return true;
}
