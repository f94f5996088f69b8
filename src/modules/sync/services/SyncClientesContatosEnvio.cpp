/*
 * Sends clients' unsent contact rows to the server, one kind per call, with the table, the list
 * name and the row callbacks supplied by an Etapa. The run first picks the clients with pending
 * rows, then finds each one's server id, either stored locally or looked up in a map built from
 * the paged client list, and last reads the server's own rows and passes them to the Etapa's send
 * callback. A failure before the client loop ends the run, while one inside it leaves just that
 * client waiting; a reauthentication error leaves the run in both cases. The other methods deal
 * with a single row: choosing between PUT and POST, and writing the outcome back only after
 * reading the row again, so that an edit made meanwhile is kept.
 */
#include "modules/sync/services/SyncClientesContatosEnvio.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncClientesEnviarApi.h"
#include "modules/sync/services/SyncPageLoop.h"
#include "modules/sync/services/SyncRecusas.h"
#include "services/DrevantApiService.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "utils/ErrorText.h"
#include "utils/JsonValues.h"
#include "utils/LogText.h"

#include <QDebug>
#include <QJsonArray>

#include <cmath>
#include <limits>

namespace {

using L = QLatin1StringView;

// Clients requested per page of the map. The end of the list is found by the page total or an
// empty page, not by a page shorter than this.
constexpr int kLimiteMapa = 200;

// Reads a whole text as an integer, with an optional single sign and an optional 0x after it: "
// -0x1F " is trimmed, loses its sign, is read as 1F in base 16 and gives -31. Empty text, a lone
// sign or any leftover character gives none.
std::optional<qint64> lerTexto(const QString &bruto) {
    QString t = bruto.trimmed();
    bool negativo = false;
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) {
        negativo = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    }
    if (t.isEmpty())
        return std::nullopt;
    // Checked by hand because toLongLong is more tolerant: it would take a second sign, as in
    // "+-5", or inner spaces after the sign, as in "- 5". Both give none here.
    for (const QChar c : std::as_const(t)) {
        const bool decimal = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool hex = (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                         (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!decimal && !(base == 16 && hex))
            return std::nullopt;
    }
    // The magnitude is converted without its sign, so it must fit a positive qint64; anything
    // larger gives none instead of wrapping.
    bool ok = false;
    const qint64 valor = t.toLongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    return negativo ? -valor : valor;
}

} // namespace

std::optional<qint64> SyncClientesContatosEnvio::lerInteiro(const QJsonValue &value) {
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.isDouble())
        return JsonValues::lenientInt(value); // only the text form differs: sign and "0x" here
    const std::optional<QString> text = JsonValues::scalarText(value);
    return text ? lerTexto(*text) : std::nullopt;
}

// The fallback key is consulted only when the first is absent or null. A value that is present but
// unreadable gives none, even if the fallback holds a good number.
std::optional<qint64> SyncClientesContatosEnvio::intValue(const QJsonObject &map, L key, L fallback) {
    QJsonValue value = map.value(key);
    if ((value.isUndefined() || value.isNull()) && !fallback.isEmpty())
        value = map.value(fallback);
    return lerInteiro(value);
}

// Comparison key for an address: trimmed, lower-case parts joined with a bar. Empty parts are
// dropped, not kept as gaps, so "Rua A", no number, "Centro" gives "rua a|centro"; an address with
// no text at all gives an empty key.
QString SyncClientesContatosEnvio::chaveEndereco(const QJsonValue &endereco, const QJsonValue &numero,
                                                 const QJsonValue &bairro, const QJsonValue &cidade,
                                                 const QJsonValue &cep) {
    QStringList partes;
    for (const QJsonValue &parte : {endereco, numero, bairro, cidade, cep}) {
        const QString texto = JsonValues::scalarText(parte).value_or(QString()).trimmed().toLower();
        if (!texto.isEmpty())
            partes.append(texto);
    }
    return partes.join(QLatin1Char('|'));
}

// Only the JSON boolean true counts. A missing field, the number 1 or the text "true" is a
// failure.
bool SyncClientesContatosEnvio::sucesso(const QJsonObject &answer) {
    return answer.value(L("success")) == QJsonValue(true);
}

// Gives an empty string when the error or its message is missing or of another type, so callers
// supply their own wording where they need one.
QString SyncClientesContatosEnvio::mensagem(const QJsonObject &answer) {
    return answer.value(L("error")).toObject().value(L("message")).toString();
}

// No value becomes an explicit JSON null. An undefined value would not do, since QJsonObject drops
// the key when one is inserted.
QJsonValue SyncClientesContatosEnvio::texto(const std::optional<QString> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue SyncClientesContatosEnvio::inteiro(const std::optional<qint64> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Walks the client list from page 1 and maps ERP person ids to server ids. A bad answer ends the
// walk but keeps the pairs already read, with completo false so that the caller knows ids may be
// missing; an exception from the request itself is not caught here.
SyncClientesContatosEnvio::MapaRemoto
SyncClientesContatosEnvio::mapaIdPessoaParaIdRemoto(DrevantApiService &api, bool naoObjetoFalha) {
    MapaRemoto mapa;
    qint64 paginas = 1;
    for (qint64 pagina = 1; pagina <= paginas; ++pagina) {
        const QJsonObject answer =
            api.get(QStringLiteral("clientes"), {{QStringLiteral("page"), QString::number(pagina)},
                                                 {QStringLiteral("limit"), QString::number(kLimiteMapa)}});
        const QJsonValue data = answer.value(L("data"));
        const QJsonValue clientes = data.toObject().value(L("clientes"));
        if (!sucesso(answer) || !data.isObject() || !clientes.isArray()) {
            qWarning().noquote() << "⚠️ [SYNC API] Lista de clientes do servidor sem a página" << pagina
                                 << LogText::outside(mensagem(answer));
            mapa.completo = false;
            break;
        }
        const QJsonArray lista = clientes.toArray();
        if (lista.isEmpty())
            break;
        const QJsonValue paginacao = data.toObject().value(L("pagination"));
        // The total is taken again from each page that carries pagination: a total of 3 on page 1
        // makes the loop go on to pages 2 and 3. Pagination without a readable total counts as 1
        // and ends the loop after this page, while a page without pagination leaves the earlier
        // total standing.
        if (!paginacao.isUndefined() && !paginacao.isNull())
            paginas = intValue(paginacao.toObject(), L("totalPages"), L("total_pages")).value_or(1);
        for (const QJsonValue &item : lista) {
            if (!item.isObject()) {
                if (naoObjetoFalha)
                    throw JsonTypeError(
                        QStringLiteral("JSON inesperado: cliente deveria ser objeto, recebido %1")
                            .arg(JsonValues::typeName(item)));
                continue;
            }
            const QJsonObject cliente = item.toObject();
            const auto id = intValue(cliente, L("id"));
            const auto idPessoa = intValue(cliente, L("idPessoaHadrel"), L("id_pessoa_hadrel"));
            // A client lacking either id is left out without making the map incomplete.
            if (id && idPessoa)
                mapa.ids.insert(*idPessoa, *id);
        }
    }
    return mapa;
}

// One client's rows of the given kind as the server holds them. An absent or null list means no
// rows, but a failed answer or a list of another type throws, so that it is not mistaken for an
// empty one. With naoObjetoFalha an item that is not an object throws too; otherwise it is
// skipped.
QList<QJsonObject> SyncClientesContatosEnvio::listaDoCliente(DrevantApiService &api, qint64 idRemoto,
                                                             const QString &tipo, bool naoObjetoFalha) {
    const QJsonObject answer =
        api.get(QStringLiteral("clientes/") + QString::number(idRemoto) + QLatin1Char('/') + tipo);
    const QJsonValue data = answer.value(L("data"));
    if (!sucesso(answer) || !data.isObject())
        throw std::runtime_error(
            QStringLiteral("lista de %1 sem resposta válida: %2").arg(tipo, mensagem(answer)).toStdString());
    const QJsonValue lista = data.toObject().value(tipo);
    if (lista.isUndefined() || lista.isNull())
        return {};
    if (!lista.isArray())
        throw JsonTypeError(QStringLiteral("JSON inesperado: \"%1\" deveria ser lista, recebido %2")
                                .arg(tipo, JsonValues::typeName(lista)));
    QList<QJsonObject> entradas;
    for (const QJsonValue &item : lista.toArray()) {
        if (item.isObject())
            entradas.append(item.toObject());
        else if (naoObjetoFalha)
            throw JsonTypeError(
                QStringLiteral("JSON inesperado: item de \"%1\" deveria ser objeto, recebido %2")
                    .arg(tipo, JsonValues::typeName(item)));
    }
    return entradas;
}

namespace {

// How the log names a client whose rows wait: its local id, its ERP code and its name.
QString clienteNoLog(const Cliente &cliente) {
    // Both texts go into a single arg call, so a "%3" inside one of them is not taken for a
    // placeholder.
    return QStringLiteral("%1 (código %2, \"%3\")")
        .arg(cliente.id.value_or(0))
        .arg(cliente.codPessoa ? QString::number(*cliente.codPessoa) : QStringLiteral("nenhum"),
             LogText::outside(cliente.razaoSocial));
}

void logClientePendente(const QString &tipo, const Cliente &cliente, const QString &motivo) {
    qWarning().noquote() << "⚠️ [SYNC API]" << tipo << "do cliente" << clienteNoLog(cliente)
                         << "ficam pendentes:" << motivo;
}

} // namespace

SyncCount SyncClientesContatosEnvio::executar(DatabaseHelper &db, DrevantApiService &api,
                                              const Etapa &etapa) {
    QList<Cliente> trabalho;
    MapaRemoto mapa;
    try {
        // One query finds the clients that may have rows to send, rather than one per client
        // (tens of thousands after a first synchronisation, nearly all with nothing to send).
        Database::requireIdentifier(etapa.tabela);
        QSet<qint64> talvez;
        for (const QVariantList &linha :
             db.database()
                 ->queryTable(QStringLiteral("SELECT DISTINCT id_cliente FROM %1 WHERE sincronizado IS NOT 1")
                                  .arg(etapa.tabela))
                 .rows)
            talvez.insert(linha.value(0).toLongLong());
        if (talvez.isEmpty())
            return 0;
        // The query only narrows the search; the Etapa's own count decides. A client with neither
        // a server id nor a person id is passed over, as there is nothing to find it by on the
        // server.
        for (const Cliente &cliente : db.getAllClientes())
            if (cliente.id && talvez.contains(*cliente.id) && (cliente.idPessoa || cliente.idRemoto) &&
                etapa.pendentes(*cliente.id) > 0)
                trabalho.append(cliente);
        if (trabalho.isEmpty())
            return 0;
        bool algumComRemoto = false;
        // Addresses fetch the map on every run with work to do; the other kinds fetch it only when
        // some client has a person id but no server id. With an empty map, addresses still go on
        // if at least one client has its server id, while the other kinds stop.
        bool precisaMapa = etapa.enderecos;
        for (const Cliente &cliente : std::as_const(trabalho)) {
            algumComRemoto = algumComRemoto || cliente.idRemoto.has_value();
            precisaMapa = precisaMapa || (!cliente.idRemoto && cliente.idPessoa);
        }
        if (precisaMapa) {
            mapa = mapaIdPessoaParaIdRemoto(api, etapa.enderecos);
            // Nothing goes when the map that was needed came out empty, not even for the clients
            // that have their server id; every one of them waits.
            if (mapa.ids.isEmpty() && (!etapa.enderecos || !algumComRemoto)) {
                for (const Cliente &cliente : std::as_const(trabalho))
                    logClientePendente(etapa.tipo, cliente,
                                       QStringLiteral("a lista de clientes do servidor veio vazia"));
                return SyncCount(0, false);
            }
        }
    } catch (const std::exception &e) {
        // Must come before the logging: a reauthentication error has to reach the caller, not end
        // as an incomplete count.
        DrevantReauthRequiredException::rethrowIfReauth(e);
        qWarning().noquote() << "⚠️ [SYNC API] Envio de" << etapa.tipo
                             << "interrompido:" << LogText::failure(e);
        // Nothing has been sent by this point, so a count of zero is exact.
        return SyncCount(0, false);
    }

    // Starts from the state of the map: one cut short keeps the whole step incomplete, even if
    // each client in the loop is sent.
    SyncCount contagem(0, mapa.completo);
    for (const Cliente &cliente : std::as_const(trabalho)) {
        // The id stored with the client wins over the map, which serves only those without one.
        std::optional<qint64> remoto = cliente.idRemoto;
        if (!remoto && cliente.idPessoa && mapa.ids.contains(*cliente.idPessoa))
            remoto = mapa.ids.value(*cliente.idPessoa);
        if (!remoto) {
            // Its rows cannot go without the server's id of the client: they wait, and the step
            // says so.
            contagem.complete = false;
            // The person id has a value here: the work list holds only clients with one of the two
            // ids, and this one has no server id.
            logClientePendente(etapa.tipo, cliente,
                               QStringLiteral("a lista de clientes do servidor não traz o ERP %1%2")
                                   .arg(*cliente.idPessoa)
                                   .arg(mapa.completo ? QString() : QStringLiteral(" (lista incompleta)")));
            continue;
        }
        // Caught per client so that one failure does not stop those after it. The totals are added
        // once the callback returns; if it throws, what it had counted for this client is not
        // included.
        try {
            const QList<QJsonObject> servidor = listaDoCliente(api, *remoto, etapa.tipo, etapa.enderecos);
            const SyncCount doCliente = etapa.enviar(cliente, *remoto, servidor);
            contagem.count += doCliente.count;
            contagem.recusados += doCliente.recusados;
            contagem.recusas.append(doCliente.recusas);
            contagem.complete = contagem.complete && doCliente.complete;
        } catch (const std::exception &e) {
            DrevantReauthRequiredException::rethrowIfReauth(e);
            contagem.complete = false;
            logClientePendente(etapa.tipo, cliente, LogText::failure(e));
        }
    }
    qDebug().noquote() << "[SYNC API]" << etapa.tipo << "enviados:" << contagem.count
                       << "recusados:" << contagem.recusados;
    return contagem;
}

// Stores the result of a send without undoing an edit made while the request was under way. The
// row is read again inside the transaction: if it is gone, nothing is written; if it still equals
// the earlier copy, the full write runs; if it differs, only the ids that have a value are set and
// the other columns keep the newer edit.
void SyncClientesContatosEnvio::gravarProtegido(DatabaseHelper &db, const Gravacao &g) {
    db.database()->transaction([&] {
        const std::optional<QVariantMap> atual = g.reler();
        if (!atual)
            return;
        if (*atual == g.antes) {
            g.gravar();
            return;
        }
        QStringList colunas;
        QVariantList valores;
        for (const auto &[coluna, valor] : g.ids) {
            if (!valor)
                continue;
            colunas.append(coluna + QStringLiteral(" = ?"));
            valores.append(*valor);
        }
        // With no id to store, the statement would have an empty SET list, which is not valid SQL.
        if (colunas.isEmpty())
            return;
        // Goes last because the placeholder of the WHERE clause follows those of the SET list.
        valores.append(g.id);
        db.database()->update(QStringLiteral("UPDATE ") + g.tabela + QStringLiteral(" SET ") +
                                  colunas.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = ?"),
                              valores);
    });
}

// Sends one row: PUT when the matching server row has an id, POST when there is no match or its id
// is absent or null. None means that nothing was sent and the row waits; an answer without success
// throws RecusaDoServidor. The second field of the result is true when the row was created by
// POST.
std::optional<SyncClientesContatosEnvio::Resposta>
SyncClientesContatosEnvio::enviarLinha(DrevantApiService &api, const QString &base,
                                       const std::optional<QJsonObject> &existente, const QJsonObject &body,
                                       const QString &rotulo) {
    const QJsonValue idServidor = existente ? existente->value(L("id")) : QJsonValue(QJsonValue::Undefined);
    const bool atualizar = !idServidor.isUndefined() && !idServidor.isNull();
    QJsonObject answer;
    if (atualizar) {
        // An id that is present but unreadable must not fall through to POST, which would create a
        // second row beside the one the server already has.
        const std::optional<qint64> id = lerInteiro(idServidor);
        if (!id) {
            qWarning().noquote() << "⚠️ [SYNC API]" << rotulo
                                 << "fica pendente: id do servidor não é inteiro";
            return std::nullopt;
        }
        answer = api.put(base + QLatin1Char('/') + QString::number(*id), body);
    } else {
        answer = api.post(base, body);
    }
    if (!sucesso(answer)) {
        const QString motivo = mensagem(answer);
        throw RecusaDoServidor(motivo.isEmpty() ? QStringLiteral("Erro desconhecido") : motivo);
    }
    return Resposta{answer.value(L("data")), !atualizar};
}

// Counts a failed row in contagem under a readable label, such as "Telefone 7 do cliente 12", with
// 0 for a row without an id. Returns true when the error is classed as anything but a plain falha.
bool SyncClientesContatosEnvio::falhaDaLinha(const QString &tipo, std::optional<qint64> id, qint64 idCliente,
                                             const std::exception &error, SyncCount &contagem,
                                             const QString &nome) {
    static const QHash<QString, QString> rotulos{{QStringLiteral("enderecos"), QStringLiteral("Endereço")},
                                                 {QStringLiteral("emails"), QStringLiteral("E-mail")},
                                                 {QStringLiteral("telefones"), QStringLiteral("Telefone")}};
    const QString registro = QStringLiteral("%1 %2 do cliente %3")
                                 .arg(rotulos.value(tipo, tipo))
                                 .arg(id.value_or(0))
                                 .arg(idCliente);
    return SyncRecusas::contarFalha(error, registro, contagem, nome) != TipoMotivo::falha;
}

// Records why a row was refused, but only if the row still matches what was sent: comum reduces
// the row just read to the form of antes, and a difference or a missing row leaves it untouched,
// since the reason would then describe older data.
void SyncClientesContatosEnvio::gravarMotivo(DatabaseHelper &db, const QString &tabela, qint64 id,
                                             const QVariantMap &antes,
                                             const std::function<QVariantMap(const QVariantMap &)> &comum,
                                             const std::exception &error) {
    const QString motivo = SyncClientesEnviarApi::_limitarErro(errorText(error));
    try {
        Database::requireIdentifier(tabela);
        db.database()->transaction([&] {
            const DbRows linhas =
                db.database()->query(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(tabela), {id});
            if (linhas.isEmpty() || comum(linhas.first()) != antes)
                return;
            db.database()->update(
                QStringLiteral("UPDATE %1 SET erro_envio = ?, erro_tipo = ? WHERE id = ?").arg(tabela),
                {motivo, tipomotivo::texto(SyncRecusas::tipo(error)), id});
        });
    } catch (const std::exception &e) {
        // Failing to store the reason is only logged, so it does not interrupt the caller's
        // handling of the refusal itself.
        qWarning().noquote() << "⚠️ [SYNC API] Motivo da recusa de" << tabela << id
                             << "não registrado:" << LogText::failure(e);
    }
}
