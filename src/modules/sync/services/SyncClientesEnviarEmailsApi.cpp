/*
 * Uploads the client e-mails not yet marked as synchronised, row by row, and writes accepted
 * answers back to the local database. The entry point hands Envio::executarLinhas three callbacks:
 * one lists a client's pending rows, one sends a row, one describes a row for the refusal record.
 * Sending pairs the row with the server's list, builds the body, and after an accepted answer
 * stores a changed copy through gravarProtegido. No state is kept between calls; database, API and
 * clock are borrowed from the caller.
 */
#include "modules/sync/services/SyncClientesEnviarEmailsApi.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncClientesContatosEnvio.h"
#include "services/DrevantApiService.h"
#include "utils/JsonValues.h"

#include <QDebug>

namespace {

using Api = SyncClientesEnviarEmailsApi;
using Envio = SyncClientesContatosEnvio;
using L = QLatin1StringView;

std::optional<qint64> idDe(const std::optional<QJsonObject> &entrada) {
    return Api::_intValue(entrada, L("idEmailHadrel"), L("id_email_hadrel"));
}

// Finds the row again by its local id in a fresh read of the client's list. The result is none
// when the row is no longer there, and otherwise has the same toMap() form as the copy taken
// before sending, so the two can be compared.
std::optional<QVariantMap> releitura(DatabaseHelper &db, const EmailCliente &e) {
    for (const EmailCliente &atual : db.getEmailsCliente(e.idCliente))
        if (atual.id == e.id)
            return atual.toMap();
    return std::nullopt;
}

// The row must already have its local id, because email.id is dereferenced here without a check.
bool enviarEmail(DatabaseHelper &db, DrevantApiService &api, qint64 remoto,
                 const QList<QJsonObject> &servidor, const EmailCliente &email,
                 const std::optional<QString> &nomeUsuario, const Clock &clock) {
    const std::optional<QJsonObject> existente = Api::_encontrarEmailExistente(servidor, email);
    const std::optional<Envio::Resposta> resposta = Envio::enviarLinha(
        api, QStringLiteral("clientes/%1/emails").arg(remoto), existente,
        Api::_buildEmailData(email, nomeUsuario), QStringLiteral("E-mail %1").arg(*email.id));
    // Without an accepted answer the row is left as it was, so it is still pending.
    if (!resposta)
        return false;
    // The changes go into a copy: email must keep the values that were sent, since they become
    // .antes in the write below.
    EmailCliente resultado = email;
    resultado.ultimaSincronizacao = clock.now();
    resultado.sincronizado = true;
    resultado.erroEnvio.reset();
    resultado.erroTipo.reset();
    // For a created entry the ids come from the answer. One that is missing there leaves the row's
    // own value: with codEmail 2 stored and an answer holding just idEmailHadrel 70, the row ends
    // with 70 and 2. Data that is not an object changes neither id.
    if (resposta->criado) {
        const std::optional<QJsonObject> data =
            resposta->data.isObject() ? std::optional(resposta->data.toObject()) : std::nullopt;
        if (const auto id = Api::_intValue(data, L("idEmailHadrel")))
            resultado.idEmail = id;
        if (const auto cod = Api::_intValue(data, L("codEmail")))
            resultado.codEmail = cod;
    } else if (!resultado.idEmail) {
        // Matched by the address: the server entry's ERP ids keep later changes on that entry.
        resultado.idEmail = idDe(existente);
        // A code the row already has wins over the one in the matched entry.
        if (!resultado.codEmail)
            resultado.codEmail = Api::_intValue(existente, L("codEmail"), L("cod_email"));
    }
    // The ERP ids are passed twice, inside resultado and as separate columns, so they can be
    // stored without the rest of the row. The callbacks capture locals by reference and must run
    // before this function returns.
    Envio::gravarProtegido(db, {.tabela = QStringLiteral("emails_cliente"),
                                .id = *email.id,
                                .antes = email.toMap(),
                                .reler = [&] { return releitura(db, email); },
                                .gravar = [&] { db.updateEmailCliente(resultado, clock); },
                                .ids = {{QStringLiteral("id_email"), resultado.idEmail},
                                        {QStringLiteral("cod_email"), resultado.codEmail}}});
    return true;
}

} // namespace

SyncCount SyncClientesEnviarEmailsApi::enviarEmailsPendentes(DatabaseHelper &db, DrevantApiService &api,
                                                             const std::optional<QString> &nomeUsuario,
                                                             const Clock &clock) {
    return Envio::executarLinhas<EmailCliente>(
        db, api, QStringLiteral("emails"), false,
        [&](qint64 idCliente) {
            QList<EmailCliente> lista;
            // A blank address is passed over even when pending: a text of three spaces trims to
            // empty, is not sent and keeps its pending mark.
            for (const EmailCliente &e : db.getEmailsCliente(idCliente))
                if (!e.sincronizado && !e.email.trimmed().isEmpty())
                    lista.append(e);
            return lista;
        },
        [&](const EmailCliente &linha, qint64 remoto, const QList<QJsonObject> &servidor) {
            return enviarEmail(db, api, remoto, servidor, linha, nomeUsuario, clock);
        },
        [](const EmailCliente &linha, const QString &cliente) {
            return RegistroRecusado::email(linha.email, cliente);
        });
}

std::optional<QJsonObject>
SyncClientesEnviarEmailsApi::_encontrarEmailExistente(const QList<QJsonObject> &servidor,
                                                      const EmailCliente &email) {
    // The whole list is tried by id before any address is compared. For a row with id 7, an entry
    // with id 7 and another address wins over an earlier entry with id 3 and the same address. An
    // id the server list lacks falls through to the address.
    if (email.idEmail)
        for (const QJsonObject &entrada : servidor)
            if (idDe(entrada) == email.idEmail)
                return entrada;
    const QString alvo = email.email.trimmed().toLower();
    // An entry without a readable address counts as empty text here. Rows from
    // enviarEmailsPendentes are not blank, so such an entry cannot match them. With duplicates the
    // first entry is taken.
    for (const QJsonObject &entrada : servidor)
        if (JsonValues::scalarText(entrada.value(L("email"))).value_or(QString()).trimmed().toLower() == alvo)
            return entrada;
    return std::nullopt;
}

std::optional<qint64> SyncClientesEnviarEmailsApi::_intValue(const std::optional<QJsonObject> &map, L key,
                                                             L fallback) {
    return map ? Envio::intValue(*map, key, fallback) : std::nullopt;
}

QJsonObject SyncClientesEnviarEmailsApi::_buildEmailData(const EmailCliente &e,
                                                         const std::optional<QString> &nomeUsuario) {
    // The ids are the row's own, even when it was matched by address; the matched entry reaches
    // enviarLinha as a separate argument.
    return {
        {QStringLiteral("idEmailHadrel"), Envio::inteiro(e.idEmail)},
        {QStringLiteral("nomeUsuario"), Envio::texto(nomeUsuario)},
        {QStringLiteral("codEmail"), Envio::inteiro(e.codEmail)},
        {QStringLiteral("email"), e.email.trimmed()},
        {QStringLiteral("padrao"), e.padrao},
    };
}
