/*
 * Synchronises the links between clients and branches both ways: the pending local ones go up in
 * one request, then the server's changes come down page by page from a saved cursor. The upload
 * remembers each row sent under its local client id and branch code, and the entries of the answer
 * are traced back to those pairs before a row is cleared or a refusal logged. The download asks
 * for the next page while it applies the current one, and moves the cursor only after a page is
 * written. Rate-limit and reauthentication exceptions from the requests leave both directions, so
 * one raised by the upload also prevents the download.
 */
#include "modules/sync/services/SyncClientesLojasApi.h"

#include "database/DatabaseHelper.h"
#include "database/modules/DatabaseClientes.h"
#include "models/Loja.h"
#include "modules/sync/services/SyncNextRequest.h"
#include "modules/sync/services/SyncPageLoop.h"
#include "modules/sync/services/SyncRecusas.h"
#include "platform/PreferenceStore.h"
#include "platform/StopFlag.h"
#include "services/DrevantApiService.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/RateLimitException.h"
#include "utils/DateTimeCodec.h"
#include "utils/JsonValues.h"
#include "utils/LogText.h"
#include "utils/OrderedJson.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QSet>

namespace {

using L = QLatin1StringView;

// A NULL column has to become nullopt first, as toString would turn it into an empty text.
std::optional<qint64> codigoFilial(const QVariant &codigo) {
    return Loja::codigoNumerico(codigo.isNull() ? std::nullopt : std::optional(codigo.toString()));
}

// Keeps NULL apart from 0: toLongLong on a null value gives 0, which would then pass for an id.
std::optional<qint64> inteiroOuNada(const QVariant &valor) {
    return valor.isNull() ? std::nullopt : std::optional(valor.toLongLong());
}

// The confirmation's numbers: a JSON number, truncated; another type fails the answer.
std::optional<qint64> numero(const QJsonObject &entrada, L chave) {
    const QJsonValue valor = entrada.value(chave);
    // Absent and null mean "not given" and are no error, so a confirmation may name the client by
    // just one of its two ids.
    if (valor.isUndefined() || valor.isNull())
        return std::nullopt;
    if (!valor.isDouble())
        throw JsonTypeError(QStringLiteral("JSON inesperado: \"%1\" deveria ser número, recebido %2")
                                .arg(chave, JsonValues::typeName(valor)));
    return qint64(valor.toDouble());
}

// Falls back only when the first key is absent or null; an empty text or a 0 there is kept. With
// both keys missing the result is undefined, which callers must allow for.
QJsonValue primeiro(const QJsonObject &row, L chave, L alternativa) {
    const QJsonValue valor = row.value(chave);
    return valor.isUndefined() || valor.isNull() ? row.value(alternativa) : valor;
}

QString texto(const std::exception &error) {
    return LogText::failure(error);
}

// A link as it was sent: its row only stops being pending while it is still so.
struct Enviado {
    // Kept here because the map's key holds the branch code, while clearing the pending mark needs
    // the local store id.
    qint64 idLoja = 0;
    QVariant editedAt; // the row's own value (NULL when it had none)
};

QString nomeNoLog(qint64 idCliente, qint64 idLoja, qint64 codFilial) {
    return QStringLiteral("Vínculo do cliente %1 com a loja %2 (filial %3)")
        .arg(idCliente)
        .arg(idLoja)
        .arg(codFilial);
}

} // namespace

// An incomplete upload does not hold back the download; the two outcomes are reported separately,
// in envioCompleto and completo.
SyncClientesLojasApi::Resultado SyncClientesLojasApi::sincronizar(DatabaseHelper &db, DrevantApiService &api,
                                                                  PreferenceStore &preferences,
                                                                  const Clock &clock) {
    Resultado resultado;
    const SyncCount envio = enviar(db, api, clock);
    resultado.enviados = envio.count;
    resultado.recusados = envio.recusados;
    resultado.envioCompleto = envio.complete;
    const SyncCount recebidos = receber(db, api, preferences, clock);
    resultado.recebidos = recebidos.count;
    resultado.completo = recebidos.complete;
    qDebug().noquote() << "[SYNC API] Vínculos cliente-loja: enviados" << resultado.enviados << "recebidos"
                       << resultado.recebidos;
    return resultado;
}

// Reads a flag sent as a boolean, a number or a text: true, 2 and " S " all give true, while 0 and
// "n" give false. Anything else, such as "x" or a missing key, gives nullopt, which receber takes
// as active.
std::optional<bool> SyncClientesLojasApi::_boolValue(const QJsonObject &row) {
    const QJsonValue valor = row.value(L("ativo"));
    if (valor.isBool())
        return valor.toBool();
    if (valor.isDouble())
        return valor.toDouble() != 0;
    if (valor.isString()) {
        const QString t = valor.toString().trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("s") || t == QLatin1String("1"))
            return true;
        if (t == QLatin1String("false") || t == QLatin1String("n") || t == QLatin1String("0"))
            return false;
    }
    return std::nullopt;
}

// Sends the pending links as one batch and sorts the answer into applied, refused and unanswered
// pairs. A link needs a numeric branch code and at least one of the client's two server ids to be
// included. Only links the server lists as applied have their pending mark cleared here; a failed
// request clears none.
SyncCount SyncClientesLojasApi::enviar(DatabaseHelper &db, DrevantApiService &api, const Clock &clock) {
    Database &database = *db.database();
    const DbRows pendentes = DatabaseClientes::getClienteLojaPendentesSync(database);
    OrderedJson itens = OrderedJson::array();
    QHash<std::pair<qint64, qint64>, Enviado> enviados; // (client, branch code) -> the row sent
    for (const DbRow &row : pendentes) {
        const std::optional<qint64> codFilial = codigoFilial(row.value(QStringLiteral("loja_codigo")));
        const std::optional<qint64> idPessoa = inteiroOuNada(row.value(QStringLiteral("id_pessoa")));
        const std::optional<qint64> idRemoto = inteiroOuNada(row.value(QStringLiteral("id_remoto")));
        if (!codFilial || (!idPessoa && !idRemoto))
            continue; // stays pending until it can be named to the server
        const QVariant ativo = row.value(QStringLiteral("ativo"));
        const QVariant editedAt = row.value(QStringLiteral("edited_at"));
        OrderedJson item = OrderedJson::object();
        item.insert(QStringLiteral("codFilial"), *codFilial);
        // NULL counts as active; otherwise only 1 does, so 0 and 2 both go out as false.
        item.insert(QStringLiteral("ativo"), ativo.isNull() || ativo.toLongLong() == 1);
        // A row without an edit time is sent with the current UTC time, but the map below keeps
        // the NULL, because the later clearing is given the row's own value and not the one made
        // up for the request.
        item.insert(QStringLiteral("editedAt"),
                    editedAt.isNull() ? DateTimeCodec::toIso(clock.now().toUTC()) : editedAt.toString());
        if (idPessoa)
            item.insert(QStringLiteral("idPessoaHadrel"), *idPessoa);
        if (idRemoto)
            item.insert(QStringLiteral("idClienteRemoto"), *idRemoto);
        itens.append(std::move(item));
        // The map holds one entry per pair, so its size counts distinct pairs rather than items in
        // the request.
        enviados.insert({row.value(QStringLiteral("id_cliente")).toLongLong(), *codFilial},
                        Enviado{row.value(QStringLiteral("id_loja")).toLongLong(), editedAt});
    }
    // With no link that can be named to the server, no request is made.
    if (enviados.isEmpty())
        return 0;

    // Every link of the request refused at once, with the server's reason.
    const auto recusarTodos = [&enviados](const QString &motivo) {
        // Used both for an answer without success and for an exception that eRecusa recognises.
        // The count is marked complete, since the server did decide on each pair, unlike a failure
        // that leaves them waiting.
        for (auto it = enviados.constBegin(); it != enviados.constEnd(); ++it)
            SyncRecusas::logRecusa(nomeNoLog(it.key().first, it->idLoja, it.key().second), motivo);
        return SyncCount(0, true, int(enviados.size()));
    };

    OrderedJson corpo = OrderedJson::object();
    corpo.insert(QStringLiteral("items"), std::move(itens));
    try {
        const QJsonObject resposta = api.postJson(QStringLiteral("clientes-lojas/sync"), corpo.toJson(false));
        const QJsonValue data = resposta.value(L("data"));
        // Only a JSON true passes: a missing member, 1 or the text "true" is handled as a refusal.
        // If the error object or its message is missing, the Qt conversions give an empty text and
        // the generic reason is used.
        if (resposta.value(L("success")) != QJsonValue(true)) {
            const QString motivo = resposta.value(L("error")).toObject().value(L("message")).toString();
            return recusarTodos(motivo.isEmpty() ? QStringLiteral("Erro desconhecido") : motivo);
        }
        if (data.isUndefined() || data.isNull()) {
            qWarning().noquote()
                << "⚠️ [SYNC API] Vínculos cliente-loja: resposta sem dados; ficam pendentes";
            return SyncCount(0, false);
        }
        // A details member that is missing or of another type becomes an empty object, so each
        // pair ends up unanswered and pending instead of confirmed.
        const QJsonObject detalhes = data.toObject().value(L("details")).toObject();
        // The pair a confirmation or refusal names, among those sent.
        const auto parEnviado = [&](const QJsonObject &entrada) -> std::optional<std::pair<qint64, qint64>> {
            const std::optional<qint64> codFilial = numero(entrada, L("codFilial"));
            const std::optional<qint64> idPessoa = numero(entrada, L("idPessoaHadrel"));
            const std::optional<qint64> idRemoto = numero(entrada, L("idClienteRemoto"));
            if (!codFilial)
                return std::nullopt;
            // The server's ids are translated into the local client id, by person id first and by
            // remote id only if that finds nobody. For example, branch 3 with person 70, stored
            // locally as client 5, gives the pair (5, 3), accepted only if that pair was sent.
            std::optional<Cliente> cliente;
            if (idPessoa)
                cliente = DatabaseClientes::getClienteByIdPessoa(database, *idPessoa);
            if (!cliente && idRemoto)
                cliente = DatabaseClientes::getClienteByIdRemoto(database, *idRemoto);
            if (!cliente || !cliente->id || !enviados.contains({*cliente->id, *codFilial}))
                return std::nullopt;
            return std::pair{*cliente->id, *codFilial};
        };
        // Each pair sent counts once: applied, else rejected, else unanswered.
        QSet<std::pair<qint64, qint64>> aplicadosEnviados;
        const QJsonArray aplicados = detalhes.value(L("applied")).toArray();
        for (const QJsonValue &valor : aplicados) {
            if (!valor.isObject())
                continue;
            const auto par = parEnviado(valor.toObject());
            if (!par)
                continue;
            aplicadosEnviados.insert(*par);
            // operator[] would add an empty entry for an unknown pair and so distort the totals
            // below; parEnviado has already made sure that the pair is present.
            const Enviado &enviado = enviados[*par];
            DatabaseClientes::limparPendenteClienteLojaPorPar(database, par->first, enviado.idLoja,
                                                              enviado.editedAt);
        }
        QSet<std::pair<qint64, qint64>> rejeitados;
        for (const QJsonValue &valor : detalhes.value(L("rejected")).toArray()) {
            if (!valor.isObject())
                continue;
            const QJsonObject entrada = valor.toObject();
            QString motivo = JsonValues::scalarText(entrada.value(L("motivo"))).value_or(QString());
            if (motivo.isEmpty())
                motivo = QStringLiteral("Motivo não informado");
            const auto par = parEnviado(entrada);
            if (!par) {
                // Says nothing of what was sent: no pair of this request waits on it.
                qWarning().noquote()
                    << "⚠️ [SYNC API] Vínculos cliente-loja: recusa sem vínculo enviado (filial"
                    << JsonValues::scalarText(entrada.value(L("codFilial"))).value_or(QStringLiteral("?")) +
                           QStringLiteral("):")
                    << LogText::outside(motivo);
                continue;
            }
            // A pair listed as both applied and rejected counts as applied, and a repeated refusal
            // is logged once. This keeps the two sets disjoint, which the subtraction below
            // depends on.
            if (aplicadosEnviados.contains(*par) || rejeitados.contains(*par))
                continue;
            rejeitados.insert(*par);
            SyncRecusas::logRecusa(nomeNoLog(par->first, enviados[*par].idLoja, par->second), motivo);
        }
        // With 10 pairs sent, 7 applied and 2 rejected, 1 is unanswered and the upload is reported
        // as incomplete.
        const int semResposta = int(enviados.size() - aplicadosEnviados.size() - rejeitados.size());
        if (semResposta > 0)
            qWarning().noquote() << "⚠️ [SYNC API] Vínculos cliente-loja:" << semResposta
                                 << "sem confirmação do servidor ficam pendentes";
        return SyncCount(int(aplicados.size()), semResposta == 0, int(rejeitados.size()));
    } catch (const RateLimitException &) {
        // Handlers are tried in order, so this one and the next must stay ahead of the general one
        // for the caller to receive these exceptions.
        throw;
    } catch (const DrevantReauthRequiredException &) {
        throw;
    } catch (const std::exception &error) {
        // An error that is a refusal closes the batch with each pair counted as refused; another
        // error leaves the pairs pending and the upload incomplete.
        if (SyncRecusas::eRecusa(error))
            return recusarTodos(texto(error));
        for (auto it = enviados.constBegin(); it != enviados.constEnd(); ++it)
            SyncRecusas::logPendente(nomeNoLog(it.key().first, it->idLoja, it.key().second), texto(error));
        return SyncCount(0, false);
    }
}

// Each turn of the loop takes one page, works out which comes next, starts that request, applies
// the rows and then moves the cursor and page number. Every exit except the one after a last
// applied page leaves completo false, while pages already applied stay counted.
SyncCount SyncClientesLojasApi::receber(DatabaseHelper &db, DrevantApiService &api,
                                        PreferenceStore &preferences, const Clock &clock) {
    // With no saved cursor the text is empty and the request carries no "since" at all.
    QString since = preferences.getString(kSinceKey).value_or(QString());
    int pagina = 1;
    int recebidos = 0;
    bool completo = false; // only the pagination's last page (or a short last list) completes it
    std::optional<std::pair<int, QString>> anterior;
    const std::optional<QString> tenant = db.getTenantCnpjAtual();
    Database &database = *db.database();
    // Page and cursor are parameters, not captures, because a request started early must not
    // depend on pagina and since, which change while the loop goes on.
    const auto pedir = [&api](int numero, const QString &desde) {
        DrevantApiService::QueryParams query{{QStringLiteral("page"), QString::number(numero)},
                                             {QStringLiteral("limit"), QString::number(kPageSize)}};
        if (!desde.isEmpty())
            query.append({QStringLiteral("since"), desde});
        return api.get(QStringLiteral("clientes-lojas"), query);
    };
    // The next page is asked for while this one is applied: the overlap hides the server's time.
    SyncNextRequest seguinte(api);
    DatabaseClientes::ClientesDosVinculos clientes;
    for (;;) {
        // A server that keeps answering the same cursor would be asked the same page for ever.
        if (anterior && anterior->first == pagina && anterior->second == since)
            break;
        // Recorded before the request, so that the guard above and the early-request test below
        // compare against the page now being handled.
        anterior = std::pair{pagina, since};
        try {
            // An early request was made with the very values that pagina and since took at the end
            // of the previous turn, so its answer is the page this turn expects.
            const QJsonObject resposta = seguinte.pending() ? seguinte.take() : pedir(pagina, since);
            // Between pages: a run asked to stop applies no further page, not even one fetched
            // early or come while the stop was asked.
            StopFlag::throwIfRaised();
            const QJsonValue dataValue = resposta.value(L("data"));
            if (resposta.value(L("success")) != QJsonValue(true) || dataValue.isUndefined() ||
                dataValue.isNull())
                break;
            // Another shape is not an empty page: read as one, it would end the download as
            // complete with every later link missing.
            if (!dataValue.isObject())
                throw JsonTypeError(
                    QStringLiteral("JSON inesperado: \"data\" deveria ser objeto, recebido %1")
                        .arg(JsonValues::typeName(dataValue)));
            const QJsonObject data = dataValue.toObject();
            // A list missing under both names, or null, is read as an empty page; any other type
            // that is not an array fails the page.
            const QJsonValue linhas = primeiro(data, L("vinculos"), L("clientesLojas"));
            if (!linhas.isUndefined() && !linhas.isNull() && !linhas.isArray())
                throw JsonTypeError(QStringLiteral("JSON inesperado: lista de vínculos recebida como %1")
                                        .arg(JsonValues::typeName(linhas)));
            const QJsonArray rows = linhas.toArray();
            const QString proximo =
                JsonValues::scalarText(primeiro(data, L("nextSince"), L("next_since"))).value_or(QString());

            // The page asked for next, read before this one is applied; none when this one
            // completes the download (the pagination's last page, or a short last list).
            std::optional<int> proximaPagina;
            // Two ways of paging are understood. With a pagination object the page numbers decide;
            // without one, a list of at least kPageSize rows together with a new cursor means
            // there is more, and a shorter list is the last.
            const QJsonValue pagination = data.value(L("pagination"));
            if (!pagination.isObject()) {
                if (rows.size() >= kPageSize && !proximo.isEmpty())
                    proximaPagina = pagina; // the same page number, from the new cursor
            } else {
                const QJsonObject p = pagination.toObject();
                const std::optional<qint64> atual = JsonValues::lenientInt(p.value(L("page")));
                const int numero = atual ? int(*atual) : pagina;
                // Page 2 of 3 leads to 3, and page 3 of 3 to none. A missing page number is taken
                // as the one requested and a missing total as 1.
                if (numero < JsonValues::lenientInt(p.value(L("totalPages"))).value_or(1))
                    proximaPagina = numero + 1;
            }
            // An answer without a cursor keeps the current one, so the following page is asked for
            // from the same point.
            const QString proximoSince = proximo.isEmpty() ? since : proximo;
            // A next page equal to the current one is not requested, as the guard at the top will
            // end the loop. The page number and cursor are copied into the callback because they
            // go out of scope with this turn. pedir is held by reference, so it must stay declared
            // before seguinte and thus be destroyed after it.
            if (proximaPagina && std::pair{*proximaPagina, proximoSince} != *anterior)
                seguinte.start(
                    [&pedir, numero = *proximaPagina, proximoSince] { return pedir(numero, proximoSince); });

            // The page is applied in one transaction (one wait for the disk a page, not one a
            // link); each link row is read inside it, so a link the user changes meanwhile is
            // seen with its edit time. A page that fails writes nothing and keeps the cursor.
            // It commits waiting for the disk: the cursor saved after it lives in the
            // preference file, which the database's log does not keep in order with the page.
            QList<DatabaseClientes::ClienteLojaRemoto> remotos;
            for (const QJsonValue &valor : rows) {
                if (!valor.isObject())
                    continue;
                const QJsonObject row = valor.toObject();
                const std::optional<qint64> codFilial =
                    JsonValues::lenientInt(primeiro(row, L("codFilial"), L("cod_filial")));
                const QJsonValue updatedAt = primeiro(row, L("updatedAt"), L("updated_at"));
                // An entry without a branch code or update time is left out without failing the
                // page, and does not count as received.
                if (!codFilial || updatedAt.isUndefined() || updatedAt.isNull())
                    continue;
                remotos.append(DatabaseClientes::ClienteLojaRemoto{
                    .ativo = _boolValue(row).value_or(true),
                    .codFilial = *codFilial,
                    .idClienteRemoto =
                        JsonValues::lenientInt(primeiro(row, L("idClienteRemoto"), L("id_cliente_remoto"))),
                    .idPessoa =
                        JsonValues::lenientInt(primeiro(row, L("idPessoaHadrel"), L("id_pessoa_hadrel"))),
                    .updatedAt = JsonValues::scalarText(updatedAt).value_or(QString())});
            }
            DatabaseClientes::aplicarClientesLojasRemotos(database, remotos, tenant, clock, clientes);
            // Counts the links handed over for applying, whether or not they changed a row.
            recebidos += int(remotos.size());
            if (!proximo.isEmpty()) {
                // Reached only if the page was applied without an exception. Saving on each page
                // lets a later run continue from the last cursor stored, not from the start.
                preferences.setString(kSinceKey, proximo);
                since = proximo;
            }
            // Set after the last page is written, so a failure while applying it still reports an
            // incomplete download.
            if (!proximaPagina) {
                completo = true;
                break;
            }
            pagina = *proximaPagina;
        } catch (const RateLimitException &) {
            throw;
        } catch (const DrevantReauthRequiredException &) {
            throw;
        } catch (const std::exception &error) {
            qWarning().noquote() << "⚠️ [SYNC API] Vínculos cliente-loja: página" << pagina
                                 << "falhou:" << texto(error);
            // A failed page ends the download without retrying; the pages before it and their
            // saved cursor remain.
            break;
        }
    }
    return {recebidos, completo};
}
