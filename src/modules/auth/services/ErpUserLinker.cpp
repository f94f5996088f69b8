/*
 * Turns an accepted platform session into a local user row tied to the ERP, then decides whether
 * that user may work. garantirUsuarioLocal looks for the user in the ERP's lists, falls back on
 * ids already held when none matches, and inserts or refreshes the row. validarUsuarioOperacional
 * must run after the application state has been given that user, because outside the staff path it
 * reads the seller held there; the staff path copies the session's stores into the local table
 * instead. ERP answers pass through small readers that accept several spellings and types for one
 * field. A failed ERP request is logged and counts as nothing found, so the fallbacks apply.
 */
#include "modules/auth/services/ErpUserLinker.h"

#include "core/network/ApiException.h"
#include "database/DatabaseHelper.h"
#include "platform/Clock.h"
#include "providers/AppStateProvider.h"
#include "services/DrevantApiService.h"
#include "services/UsuarioPermissaoService.h"
#include "utils/JsonValues.h"
#include "utils/LogText.h"
#include "utils/ThreadCalls.h"

#include <QDebug>
#include <QRegularExpression>

#include <cmath>

namespace {

using Keys = std::initializer_list<const char *>;

// A missing key reads as undefined and an explicit null as null; both count as no value, so the
// readers go on to the next key.
bool present(const QJsonValue &value) {
    return !value.isUndefined() && !value.isNull();
}

// The ERP answers' readers: exact keys, the first key that gives a value wins.
QString readString(const QJsonObject &map, Keys keys) {
    for (const char *key : keys) {
        const QJsonValue value = map.value(QLatin1String(key));
        if (!present(value))
            continue;
        const QString text = JsonValues::toDisplayText(value);
        // Blank text does not end the search, but the text found goes back untrimmed, so callers
        // that compare it must trim it. With "login" holding two blanks and "usuario" holding
        // "ana", the result is "ana".
        if (!text.trimmed().isEmpty())
            return text;
    }
    return QString();
}

// Gives the first key whose value reads as a whole number. Text that is no number is passed over
// rather than ending the search, which lets a key list mix ids with login names.
std::optional<qint64> readInt(const QJsonObject &map, Keys keys) {
    for (const char *key : keys) {
        const QJsonValue value = map.value(QLatin1String(key));
        if (!present(value))
            continue;
        if (value.isDouble()) {
            // An integer kept as 64 bits is taken as it is; going through double would round ids
            // above 2^53, turning 9007199254740993 into 9007199254740992.
            const QVariant number = value.toVariant();
            if (number.typeId() == QMetaType::LongLong)
                return number.toLongLong();
            // Fractions are cut toward zero, so 12.9 gives 12. The bound stays just under 2^63
            // (about 9.22e18), because converting a double outside the range of qint64 is
            // undefined.
            const double whole = std::trunc(value.toDouble());
            if (std::isfinite(whole) && std::abs(whole) < 9.2e18)
                return qint64(whole);
            continue;
        }
        // The whole trimmed text must be a decimal number: " 42 " gives 42, while "42a" fails and
        // the next key is tried.
        bool ok = false;
        const qint64 parsed = JsonValues::toDisplayText(value).trimmed().toLongLong(&ok, 10);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

// A false result means either a stated no or no usable answer. A word outside the two lists does
// not decide; the next key gets its turn.
bool readBool(const QJsonObject &map, Keys keys) {
    for (const char *key : keys) {
        const QJsonValue value = map.value(QLatin1String(key));
        if (value.isBool())
            return value.toBool();
        if (!present(value))
            continue;
        const QString text = JsonValues::toDisplayText(value).trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("s") ||
            text == QLatin1String("sim"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("n") ||
            text == QLatin1String("nao"))
            return false;
    }
    return false;
}

// The list under `key`, in "data" when that is an object, else in the answer itself.
QJsonValue listUnder(const QJsonObject &answer, const QString &key) {
    // The result may be undefined or something other than a list. Callers pass it through
    // toArray(), which then gives an empty array, so an unexpected answer reads as no entries.
    const QJsonValue data = answer.value(QStringLiteral("data"));
    return data.isObject() ? data.toObject().value(key) : answer.value(key);
}

QString digits(const QString &text) {
    return ConfigPostgres::somenteDigitos(text);
}

// Tests for empty, not blank, so the caller trims first.
std::optional<QString> nonEmpty(const QString &text) {
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

ErpUserLinker::ErpUserLinker()
    : ErpUserLinker(DrevantApiService::instance(), DatabaseHelper::instance(),
                    UsuarioPermissaoService::instance(), Clock::system()) {}

// Holds references, not copies: the four objects must outlive the linker.
ErpUserLinker::ErpUserLinker(DrevantApiService &api, DatabaseHelper &database,
                             UsuarioPermissaoService &permissoes, const Clock &clock)
    : api_(api)
    , database_(database)
    , permissoes_(permissoes)
    , clock_(clock) {}

// ---- Local user

Usuario ErpUserLinker::garantirUsuarioLocal(const PivraSession &session, const QString &emailDigitado) {
    const QString login = session.email.isEmpty() ? emailDigitado.trimmed() : session.email;
    // Whatever its "ativo": the login is unique, so an inactive row must be taken up again, not
    // inserted beside (which the unique index refuses, locking the user out for good).
    const std::optional<Usuario> local = database_.getUsuarioByLogin(login);
    // Resolved before any write, so a refusal here or just below leaves the usuarios table as it
    // was.
    const HadrelUserLink link = resolverVinculoHadrel(login, session, local);
    if (!link.idPessoa)
        throw ApiException(
            QStringLiteral("O usuario do Pivra nao esta vinculado a uma pessoa/vendedor do Hadrel. "
                           "Vincule o usuario ao vendedor correto antes de usar o Tarnelo."));
    const QString nome = melhorNomeUsuario(login, session.userName, link.nome);

    if (!local) {
        // The password field gets one fixed marker; nothing derived from the typed password is
        // stored.
        Usuario novo{.nome = nome,
                     .usuario = login,
                     .senhaHash = kSenhaHashPivra,
                     .idPessoa = link.idPessoa,
                     .idUsuarioHadrel = link.idUsuarioHadrel,
                     .dataCriacao = clock_.now(),
                     .ativo = true};
        // The value from the insert becomes the id of the returned user, so the caller holds the
        // stored row's identity and not a record without one.
        novo.id = database_.insertUsuario(novo);
        return novo;
    }
    Usuario usuario = *local;
    usuario.nome = nome;
    usuario.idPessoa = link.idPessoa;
    // A link without an ERP user id does not erase one learnt at an earlier login. The person id
    // needs no such fallback, since its absence was refused above.
    usuario.idUsuarioHadrel = link.idUsuarioHadrel ? link.idUsuarioHadrel : local->idUsuarioHadrel;
    usuario.ativo = true;
    // Writes when one of the four refreshed fields differs, so repeating an unchanged login costs
    // no update.
    if (usuario.nome != local->nome || usuario.idPessoa != local->idPessoa ||
        usuario.idUsuarioHadrel != local->idUsuarioHadrel || !local->ativo)
        database_.updateUsuario(usuario);
    return usuario;
}

// Works in two passes. The first wants something that looks like a real name: not empty, without
// "@" and different from the login in any letter case. The second settles for whatever text
// exists, link before session, and finally the login. With login "caixa1", link name "CAIXA1" and
// session name "Caixa Central", the link name is passed over and "Caixa Central" is returned.
QString ErpUserLinker::melhorNomeUsuario(const QString &login, const QString &nomeSessao,
                                         const std::optional<QString> &nomeVinculo) {
    for (const QString &candidate : {nomeVinculo.value_or(QString()).trimmed(), nomeSessao.trimmed()}) {
        if (!candidate.isEmpty() && !candidate.contains(QLatin1Char('@')) &&
            candidate.compare(login, Qt::CaseInsensitive) != 0)
            return candidate;
    }
    const QString vinculo = nomeVinculo.value_or(QString()).trimmed();
    const QString fallback = vinculo.isEmpty() ? nomeSessao.trimmed() : vinculo;
    return fallback.isEmpty() ? login : fallback;
}

// ---- ERP link

HadrelUserLink ErpUserLinker::resolverVinculoHadrel(const QString &login, const PivraSession &session,
                                                    const std::optional<Usuario> &local) {
    // The session's person id serves twice: as a search key here, and as the preferred person id
    // in the link built at the end.
    const std::optional<qint64> idSessao = session.hadrelPersonId;
    const std::optional<HadrelUserLink> found = buscarVinculoUsuarioDrevant(login, idSessao);
    if (!found) {
        // The ERP knows no matching user or cannot be asked: the person id of the session or of
        // an earlier login is trusted, without a seller check.
        if (idSessao)
            return {idSessao, session.hadrelUserId, session.userName, true, false};
        if (local && local->idPessoa)
            return {local->idPessoa, local->idUsuarioHadrel, local->nome, true, false};
        // Nobody supplies a person id. The empty link is no error here; garantirUsuarioLocal
        // refuses it with its own text.
        return {};
    }
    // Such a match came by login, since a match by person needs the two ids to be equal. The
    // person id of the session does not stand in for the missing one: the user has to be connected
    // in the ERP.
    if (!found->idPessoa)
        throw ApiException(
            QStringLiteral("O usuario existe no Hadrel, mas nao esta conectado a um funcionario/pessoa. "
                           "No Hadrel, vincule o usuario a um funcionario antes de usar o Tarnelo."));
    // Tested after the person id, so the user is told of the first missing step before the second.
    if (!found->ehVendedor)
        throw ApiException(QStringLiteral(
            "O funcionario vinculado a este usuario nao esta marcado como Vendedor no Hadrel. Abra o "
            "cadastro da pessoa/funcionario, va em Emprego/Funcao, marque Vendedor e sincronize "
            "novamente."));
    // Each field has its own order of trust: the session's person id goes before the ERP's, but
    // the ERP's user id goes before the session's. The ERP's name is taken on a login match; a
    // match by person id alone may be another login of that person, so the session's name is used
    // then.
    return HadrelUserLink{
        .idPessoa = idSessao ? idSessao : found->idPessoa,
        .idUsuarioHadrel = found->idUsuarioHadrel ? found->idUsuarioHadrel : session.hadrelUserId,
        .nome = found->encontradoPorLogin ? found->nome : std::optional(session.userName),
        .ehVendedor = true,
        .encontradoPorLogin = found->encontradoPorLogin,
    };
}

std::optional<HadrelUserLink> ErpUserLinker::buscarVinculoUsuarioDrevant(const QString &login,
                                                                         std::optional<qint64> idPessoa) {
    const QString norm = login.trimmed().toLower();
    // With neither a login nor a person id nothing could match, so no request is sent.
    if (norm.isEmpty() && !idPessoa)
        return std::nullopt;
    using Query = DrevantApiService::QueryParams;
    // Queries run from narrowest to widest and stop at the first match. Person 12 with login "ana"
    // gives three requests at most: by person, by search text, then the plain list. Without a
    // person id there are two.
    QList<Query> queries;
    if (idPessoa)
        queries.append(Query{{"id_pessoa", QString::number(*idPessoa)}, {"limit", "1"}, {"ativo", "true"}});
    // The login as typed: the server's search decides about letter case and blanks.
    if (!norm.isEmpty())
        queries.append(Query{{"search", login}, {"limit", "100"}, {"ativo", "true"}});
    // The plain list is the last resort for a user the filtered queries did not bring; it asks for
    // 250 users at most.
    queries.append(Query{{"limit", "250"}, {"ativo", "true"}});

    for (const Query &query : std::as_const(queries)) {
        QList<QJsonObject> users;
        // The try sits inside the loop, so a failed request leaves the list empty and the next
        // query still runs.
        try {
            users = listaUsuariosDrevant(api_.get(QStringLiteral("users"), query));
        } catch (const std::exception &e) {
            qWarning().noquote() << "⚠️ [LOGIN] Busca de usuários do Drevant falhou; segue a próxima:"
                                 << LogText::failure(e);
        }
        // Each returned user is compared again here, because a search may also bring others whose
        // text merely resembles the login.
        for (const QJsonObject &user : std::as_const(users))
            if (std::optional<HadrelUserLink> link = vinculoDrevantSeCorresponde(user, idPessoa, norm))
                return link;
    }
    // Also reached when the requests failed; the caller cannot tell that from an unknown user and
    // treats both alike.
    return std::nullopt;
}

QList<QJsonObject> ErpUserLinker::listaUsuariosDrevant(const QJsonObject &answer) {
    const QJsonValue data = answer.value(QStringLiteral("data"));
    const QJsonObject object = data.isObject() ? data.toObject() : answer;
    // The second spelling is tried when the first key is missing altogether. A key that is present
    // but null or empty stands, and gives no users.
    QJsonValue list = object.value(QStringLiteral("usuarios"));
    if (list.isUndefined())
        list = object.value(QStringLiteral("users"));
    QList<QJsonObject> users;
    for (const QJsonValue &item : list.toArray())
        if (item.isObject())
            users.append(item.toObject());
    return users;
}

// Compares one ERP user with the login and the person id; either is enough. The login must arrive
// trimmed and in lower case, as buscarVinculoUsuarioDrevant prepares it, because the ERP's texts
// are brought to that form and compared directly.
std::optional<HadrelUserLink> ErpUserLinker::vinculoDrevantSeCorresponde(const QJsonObject &user,
                                                                         std::optional<qint64> idPessoa,
                                                                         const QString &norm) {
    const QString uLogin = readString(user, {"login", "usuario", "email"}).trimmed().toLower();
    const QString uEmail = readString(user, {"email", "userEmail"}).trimmed().toLower();
    const std::optional<qint64> uPessoa =
        readInt(user, {"idPessoa", "idPessoaHadrel", "hadrelPersonId", "id_pessoa"});
    // The emptiness test matters: a record without login and e-mail reads as two empty texts,
    // which would equal an empty login.
    const bool porLogin = !norm.isEmpty() && (norm == uLogin || norm == uEmail);
    // The presence test comes first because two empty optionals compare equal; without it a record
    // lacking a person id would match a session lacking one.
    const bool porPessoa = idPessoa && idPessoa == uPessoa;
    if (!porLogin && !porPessoa)
        return std::nullopt;

    // A readable seller id or a true seller flag in the user's own record settles the question
    // without a further request.
    bool ehVendedor = readInt(user, {"idVendedor", "id_vendedor", "sellerId"}).has_value() ||
                      readBool(user, {"isSeller", "is_seller", "vendedor", "seller"});
    // The sellers' list costs another request, so it is asked when the record itself does not say
    // and there is a person id to look for.
    if (!ehVendedor && uPessoa)
        ehVendedor = idPessoaEhVendedor(*uPessoa);
    // The last user id keys may hold login names; readInt skips those that are no number, so a
    // login of "57" gives 57 while "ana" gives none. The name may be an empty text inside a filled
    // optional, which melhorNomeUsuario passes over.
    return HadrelUserLink{
        .idPessoa = uPessoa,
        .idUsuarioHadrel =
            readInt(user, {"idUsuarioHadrel", "id_usuario_hadrel", "hadrelUserId", "idUsuario", "id_usuario",
                           "codigoUsuarioHadrel", "codigo_usuario_hadrel", "codUsuario", "cod_usuario",
                           "codigoUsuario", "codigo_usuario", "loginHadrel", "login_hadrel", "hadrelLogin",
                           "hadrel_login", "codLogin", "cod_login", "login"}),
        .nome = readString(user, {"nome", "name", "desc_usuario", "nomePessoa", "nome_pessoa", "razaoSocial",
                                  "razao_social"}),
        .ehVendedor = ehVendedor,
        .encontradoPorLogin = porLogin,
    };
}

// A failed request or an answer without the list counts as not a seller, and resolverVinculoHadrel
// then refuses the login. The request asks for 250 sellers at most.
bool ErpUserLinker::idPessoaEhVendedor(qint64 idPessoa) {
    try {
        const QJsonValue list = listUnder(api_.get(QStringLiteral("vendedores"), {{"limit", "250"}}),
                                          QStringLiteral("vendedores"));
        // An entry without a readable id gives an empty optional, which does not equal a number,
        // so it is passed over.
        for (const QJsonValue &item : list.toArray())
            if (item.isObject() &&
                readInt(item.toObject(), {"idPessoaHadrel", "id_pessoa_hadrel", "hadrelPersonId", "idPessoa",
                                          "id_pessoa"}) == idPessoa)
                return true;
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [LOGIN] Lista de vendedores do Drevant não lida:"
                             << LogText::failure(e);
    }
    return false;
}

// ---- May the user work?

void ErpUserLinker::validarUsuarioOperacional(const Usuario &usuario, AppStateProvider &appState,
                                              const std::optional<PivraSession> &session) {
    // Staff leave here without the seller and branch checks. No session at all means the checks
    // below apply.
    if (session && session->isStaff) {
        garantirLojasAutorizadasDoPivra(*session, appState);
        // Read after the stores were copied, so rows just inserted count.
        const QList<Loja> lojas = database_.getAllLojas();
        callOnThreadOf(&appState, [&appState, &lojas] {
            // Covers a session that grants no named store, for which the copying returns before it
            // touches the selection. A store already chosen is kept.
            if (!appState.loja() && lojas.size() == 1)
                appState.setLoja(lojas.first());
        });
        return;
    }
    // Has to precede the branch request below, which dereferences the person id.
    if (!usuario.idPessoa)
        throw ApiException(QStringLiteral("Login autorizado no Pivra, mas este usuario ainda nao esta "
                                          "vinculado a uma pessoa/funcionario do Hadrel. "
                                          "Corrija no Pivra em Usuarios do Pivra vinculando o usuario ao "
                                          "funcionario correto. No Hadrel, confirme "
                                          "que a pessoa existe e esta marcada como vendedor em "
                                          "Emprego/Funcao. Depois sincronize os usuarios "
                                          "novamente."));
    bool temVendedor = false;
    // The next line reads the flag set inside the lambda, so the call has to finish before it
    // returns. The seller itself is loaded earlier, when LoginFlow puts the user into the
    // application state.
    callOnThreadOf(&appState, [&appState, &temVendedor] { temVendedor = appState.vendedor().has_value(); });
    if (!temVendedor)
        throw ApiException(QStringLiteral("Login autorizado no Pivra, mas nao encontrei vendedor do Hadrel "
                                          "para este usuario. No Hadrel, vincule o "
                                          "usuario a um funcionario e marque esse funcionario como Vendedor "
                                          "em Emprego/Funcao. Depois sincronize "
                                          "vendedores e usuarios."));
    const UsuarioPermissaoService::FiliaisDisponiveis filiais =
        permissoes_.listarFiliaisDisponiveis(*usuario.idPessoa);
    // Tested before the empty list: without an answer from the ERP, an empty list proves nothing
    // about the user's branches, so the user may go on.
    if (filiais.offline)
        return;
    if (filiais.filiais.isEmpty())
        throw ApiException(
            QStringLiteral("Drevant respondeu zero filiais para a pessoa Hadrel %1. Libere a filial no "
                           "Hadrel/Drevant e sincronize novamente; o app nao usa loja do Pivra como "
                           "fallback para cod_filial.")
                .arg(*usuario.idPessoa));
}

QString ErpUserLinker::normalizarComparacao(const QString &text) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    // For example, "  Loja   Centro " becomes "LOJA CENTRO". Both sides of a comparison have to
    // pass through here.
    return text.trimmed().replace(spaces, QStringLiteral(" ")).toUpper();
}

void ErpUserLinker::garantirLojasAutorizadasDoPivra(const PivraSession &session, AppStateProvider &appState) {
    QList<StoreAccess> stores;
    // Flattens the groups into one list. Stores without a name are left out, since the name is
    // written to the local row.
    for (const CompanyGroupAccess &group : session.companyGroups)
        for (const StoreAccess &store : group.stores)
            if (!store.name.trimmed().isEmpty())
                stores.append(store);
    // With nothing granted, local rows and the selected store both stay untouched.
    if (stores.isEmpty())
        return;

    const QList<Loja> locais = database_.getAllLojas();
    const std::optional<QString> tenant = database_.getTenantCnpjAtual();
    // One time for the whole run, so the rows it touches carry the same stamp.
    const QDateTime now = clock_.now();
    QList<Loja> autorizadas;
    for (const StoreAccess &store : std::as_const(stores)) {
        QString codigo = store.code.trimmed();
        // The platform's own code goes first; each store without one costs a request to the ERP.
        if (codigo.isEmpty())
            codigo = resolverCodigoFilialDrevant(store).value_or(QString()).trimmed();
        // No code is ever made up: a store the ERP does not know keeps none.
        const bool semCodigo = codigo.isEmpty();
        const std::optional<QString> cnpj = nonEmpty(store.document.trimmed());

        // The same document however it is punctuated (the store download keeps the ERP's
        // writing, the platform sends digits), else the same branch code of the company, which
        // the unique key (company, code) would not take twice; the name only without a document.
        const auto mesmoTenant = [&tenant](const Loja &l) {
            // With no company known, rows of whatever company pass. Otherwise the row's digits are
            // compared with the tenant as it stands, which relies on it being stored without
            // punctuation, as LoginFlow writes it.
            return !tenant || digits(l.tenantCnpj.value_or(QString())) == *tenant;
        };
        const auto primeira =
            [&locais](const std::function<bool(const Loja &)> &match) -> std::optional<Loja> {
            for (const Loja &l : locais)
                if (match(l))
                    return l;
            return std::nullopt;
        };
        // Stays empty when the document has no digits, and the document match is then skipped;
        // otherwise it would hit local rows that have no document.
        const QString documento = cnpj ? digits(*cnpj) : QString();
        std::optional<Loja> local;
        if (!documento.isEmpty())
            local = primeira([&](const Loja &l) { return digits(l.cnpj.value_or(QString())) == documento; });
        if (!local && !semCodigo)
            local = primeira([&](const Loja &l) {
                return mesmoTenant(l) && l.codigo.value_or(QString()).trimmed() == codigo;
            });
        if (!local && !cnpj)
            local = primeira([&](const Loja &l) {
                return mesmoTenant(l) && normalizarComparacao(l.nome) == normalizarComparacao(store.name);
            });

        if (!local) {
            // Without a branch code the field stays null rather than holding an empty text.
            Loja nova{.nome = store.name.trimmed(),
                      .codigo = semCodigo ? std::nullopt : std::optional(codigo),
                      .cnpj = cnpj,
                      .tenantCnpj = tenant,
                      .dataCriacao = now,
                      .ultimaSincronizacao = now};
            nova.id = database_.insertLoja(nova);
            autorizadas.append(nova);
            continue;
        }
        // A code found now replaces the stored one; without one, the stored code normally stays.
        // For a store with id "88" and no code found, a row holding "03" keeps it, while a row
        // holding "88" loses it.
        std::optional<QString> manter = semCodigo ? local->codigo : std::optional(codigo);
        // The platform's internal store id once stored as a code is no branch code.
        if (semCodigo && manter && manter->trimmed() == store.id.trimmed())
            manter.reset();
        // Starts from the stored row so that its id and the fields not set here survive. A missing
        // document or company likewise leaves the stored value alone.
        Loja atualizada = *local;
        atualizada.nome = store.name.trimmed();
        atualizada.codigo = manter;
        atualizada.cnpj = cnpj ? cnpj : local->cnpj;
        atualizada.tenantCnpj = tenant ? tenant : local->tenantCnpj;
        atualizada.ultimaSincronizacao = now;
        database_.updateLoja(atualizada);
        autorizadas.append(atualizada);
    }

    // Read again to include the inserts, and read here so that the lambda does no database work on
    // the application state's thread.
    const QList<Loja> todas = database_.getAllLojas();
    callOnThreadOf(&appState, [&appState, &autorizadas, &todas] {
        const std::optional<Loja> &selecionada = appState.loja();
        // A selected store outside the granted ones is dropped first, so the choice below starts
        // from the corrected selection.
        if (selecionada && selecionada->id) {
            bool autorizada = false;
            for (const Loja &l : autorizadas)
                autorizada = autorizada || l.id == selecionada->id;
            if (!autorizada)
                appState.setLoja(std::nullopt);
        }
        // At least one granted store was written above, so a single row in the table is that store
        // and can be selected outright. With more rows, the only granted store is chosen just when
        // nothing is selected.
        if (todas.size() == 1)
            appState.setLoja(todas.first());
        else if (autorizadas.size() == 1 && !appState.loja())
            appState.setLoja(autorizadas.first());
    });
}

// Finds a branch code by document or name in the ERP's store list. The first matching entry that
// has a code wins; a failed request gives none, and the store is then kept without a code.
std::optional<QString> ErpUserLinker::resolverCodigoFilialDrevant(const StoreAccess &store) {
    try {
        const QJsonValue list =
            listUnder(api_.get(QStringLiteral("lojas"), {{"limit", "500"}}), QStringLiteral("lojas"));
        const QString alvoNome = normalizarComparacao(store.name);
        const QString alvoDoc = digits(store.document);
        for (const QJsonValue &value : list.toArray()) {
            if (!value.isObject())
                continue;
            const QJsonObject item = value.toObject();
            const QString doc = digits(readString(item, {"cnpj", "document", "documento"}));
            // The trade name is preferred; the legal name serves when there is none.
            QString nome = readString(item, {"nomeFantasia", "nome_fantasia"});
            if (nome.isEmpty())
                nome = readString(item, {"razaoSocial", "razao_social", "nome"});
            nome = normalizarComparacao(nome);
            // Names match when one contains the other, so "LOJA CENTRO" fits "CENTRO". Both must
            // be non-empty, because every text contains the empty one.
            const bool match = (!alvoDoc.isEmpty() && alvoDoc == doc) ||
                               (!alvoNome.isEmpty() && !nome.isEmpty() &&
                                (alvoNome == nome || alvoNome.contains(nome) || nome.contains(alvoNome)));
            if (!match)
                continue;
            const QString codigo =
                readString(item, {"codFilial", "cod_filial", "codigoFilial", "codigo_filial", "filial",
                                  "codigo", "branchCode", "branch_code", "storeCode", "store_code"})
                    .trimmed();
            // A matching entry without a code does not end the search; a later one may still have
            // it.
            if (!codigo.isEmpty())
                return codigo;
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [LOGIN] Lojas do Drevant não lidas para o código de filial:"
                             << LogText::failure(e);
    }
    return std::nullopt;
}
