/*
 * Sends the unsynchronised phones through SyncClientesContatosEnvio::executarLinhas, which gets
 * three callbacks: one lists a client's pending rows, one sends a single row, one describes a
 * refused row. Sending a row looks for its entry in the server's list, hands the body to
 * enviarLinha and writes the outcome on a copy of the row. The ERP ids stored that way let a later
 * run match by id before it falls back on the digits. The digits-only form of a number is both the
 * filter for what is sent and the matching key.
 */
#include "modules/sync/services/SyncClientesEnviarTelefonesApi.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncClientesContatosEnvio.h"
#include "services/DrevantApiService.h"
#include "utils/JsonValues.h"

#include <QDebug>

namespace {

using Api = SyncClientesEnviarTelefonesApi;
using Envio = SyncClientesContatosEnvio;
using L = QLatin1StringView;

// Keeps only ASCII digits, so "(11) 5555-0100" and "1155550100" compare equal. A country prefix
// stays: "+55 11 5555-0100" gives "551155550100", another key.
QString digitos(const QString &texto) {
    QString d;
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d.append(c);
    return d;
}

// Looks the row up by its local id in a fresh read of the client's phones; nullopt when the list
// no longer holds it.
std::optional<QVariantMap> releitura(DatabaseHelper &db, const TelefoneCliente &t) {
    for (const TelefoneCliente &atual : db.getTelefonesCliente(t.idCliente))
        if (atual.id == t.id)
            return atual.toMap();
    return std::nullopt;
}

// Answers false when enviarLinha gives no answer, and the row is then left as it was. The phone
// must have a local id, since it is dereferenced for the log name and for the write.
bool enviarTelefone(DatabaseHelper &db, DrevantApiService &api, qint64 remoto,
                    const QList<QJsonObject> &servidor, const TelefoneCliente &telefone,
                    const std::optional<QString> &nomeUsuario, const Clock &clock) {
    const std::optional<QJsonObject> existente = Api::_encontrarTelefoneExistente(servidor, telefone);
    const std::optional<Envio::Resposta> resposta = Envio::enviarLinha(
        api, QStringLiteral("clientes/%1/telefones").arg(remoto), existente,
        Api::_buildTelefoneData(telefone, nomeUsuario), QStringLiteral("Telefone %1").arg(*telefone.id));
    if (!resposta)
        return false;
    // The changes go on a copy because the untouched row still serves as the "before" state of the
    // protected write.
    TelefoneCliente resultado = telefone;
    resultado.ultimaSincronizacao = clock.now();
    resultado.sincronizado = true;
    resultado.erroEnvio.reset();
    resultado.erroTipo.reset();
    if (resposta->criado) {
        // Read as the e-mail's creation answer is: without the ERP id, a later change of the
        // digits could not find this entry again and would create a second one.
        if (resposta->data.isObject()) {
            // Each id is replaced only when the answer carries it; a missing one leaves the row's
            // own value.
            if (const auto id = Api::_intValue(resposta->data.toObject(), L("idTelefoneHadrel")))
                resultado.idTelefone = id;
            if (const auto cod = Api::_intValue(resposta->data.toObject(), L("codTelefone")))
                resultado.codTelefone = cod;
        }
    } else if (!resultado.idTelefone) {
        // Matched by the digits: the server entry's ERP ids keep later changes on that entry.
        resultado.idTelefone = Api::_intValue(*existente, L("idTelefoneHadrel"), L("id_telefone_hadrel"));
        // A code the row already has wins over the server entry's.
        if (!resultado.codTelefone)
            resultado.codTelefone = Api::_intValue(*existente, L("codTelefone"), L("cod_telefone"));
    }
    // The callbacks capture locals by reference, so they are valid only until this function
    // returns.
    Envio::gravarProtegido(db, {.tabela = QStringLiteral("telefones_cliente"),
                                .id = *telefone.id,
                                .antes = telefone.toMap(),
                                .reler = [&] { return releitura(db, telefone); },
                                .gravar = [&] { db.updateTelefoneCliente(resultado); },
                                .ids = {{QStringLiteral("id_telefone"), resultado.idTelefone},
                                        {QStringLiteral("cod_telefone"), resultado.codTelefone}}});
    return true;
}

} // namespace

SyncCount SyncClientesEnviarTelefonesApi::enviarTelefonesPendentes(DatabaseHelper &db, DrevantApiService &api,
                                                                   const std::optional<QString> &nomeUsuario,
                                                                   const Clock &clock) {
    return Envio::executarLinhas<TelefoneCliente>(
        db, api, QStringLiteral("telefones"), false,
        [&](qint64 idCliente) {
            // A text such as "ramal" has no digits, so its row is passed over and stays
            // unsynchronised.
            QList<TelefoneCliente> lista;
            for (const TelefoneCliente &t : db.getTelefonesCliente(idCliente))
                if (!t.sincronizado && !digitos(t.telefone).isEmpty())
                    lista.append(t);
            return lista;
        },
        [&](const TelefoneCliente &linha, qint64 remoto, const QList<QJsonObject> &servidor) {
            return enviarTelefone(db, api, remoto, servidor, linha, nomeUsuario, clock);
        },
        [](const TelefoneCliente &linha, const QString &cliente) {
            return RegistroRecusado::telefone(linha.telefone, cliente);
        });
}

std::optional<QJsonObject>
SyncClientesEnviarTelefonesApi::_encontrarTelefoneExistente(const QList<QJsonObject> &servidor,
                                                            const TelefoneCliente &telefone) {
    // The guard matters because two empty optionals compare equal: without it, a phone with no ERP
    // id would match the first server entry that has none either.
    if (telefone.idTelefone)
        for (const QJsonObject &entrada : servidor)
            if (_intValue(entrada, L("idTelefoneHadrel"), L("id_telefone_hadrel")) == telefone.idTelefone)
                return entrada;
    // Also reached when the phone has an ERP id that no server entry carries. The first entry with
    // equal digits wins. A phone without digits would match an entry without a number, which the
    // filter on pending rows rules out.
    const QString alvo = digitos(telefone.telefone);
    for (const QJsonObject &entrada : servidor)
        if (digitos(JsonValues::scalarText(entrada.value(L("telefone"))).value_or(QString())) == alvo)
            return entrada;
    return std::nullopt;
}

std::optional<qint64> SyncClientesEnviarTelefonesApi::_intValue(const QJsonObject &map, L key, L fallback) {
    return Envio::intValue(map, key, fallback);
}

QJsonObject SyncClientesEnviarTelefonesApi::_buildTelefoneData(const TelefoneCliente &t,
                                                               const std::optional<QString> &nomeUsuario) {
    // The ids come from the row, not from the matched server entry.
    return {
        {QStringLiteral("idTelefoneHadrel"), Envio::inteiro(t.idTelefone)},
        {QStringLiteral("nomeUsuario"), Envio::texto(nomeUsuario)},
        {QStringLiteral("codTelefone"), Envio::inteiro(t.codTelefone)},
        {QStringLiteral("idTipoTelefone"), Envio::inteiro(t.idTipoTelefone)},
        {QStringLiteral("descTipoTelefone"), Envio::texto(t.descTipoTelefone)},
        {QStringLiteral("telefone"), t.telefone.trimmed()},
        {QStringLiteral("padrao"), t.padrao},
        {QStringLiteral("observacao"), Envio::texto(t.observacao)},
    };
}
