/*
 * Downloads the stores page by page and merges each into the local table. SyncPageLoop fetches the
 * pages and passes the items one at a time; each item becomes a Loja, is looked up among the local
 * stores, and is then inserted or written over its match. The result carries the number of inserts
 * and whether the download reached its last page.
 */
#include "modules/sync/services/SyncLojasApi.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncPageLoop.h"
#include "utils/JsonValues.h"

#include <QDebug>

namespace {

using L = QLatin1StringView;

// The text of the first value that is not null, as received (an empty text counts).
std::optional<QString> readString(const QJsonObject &json, JsonValues::Keys keys) {
    // An empty text ends the search: {"nomeFantasia": "", "nome_fantasia": "X"} gives "", not "X".
    return JsonValues::scalarText(JsonValues::firstPresent(json, keys));
}

QString digitos(const std::optional<QString> &text) {
    return text ? ConfigPostgres::somenteDigitos(*text) : QString();
}

} // namespace

SyncCount SyncLojasApi::sincronizarLojas(DatabaseHelper &db, DrevantApiService &api, const Clock &clock) {
    const std::optional<QString> tenant = db.getTenantCnpjAtual();
    int count = 0;
    const SyncPageLoopConfig config{.path = QStringLiteral("lojas"),
                                    .limit = 200,
                                    .listKeys = {L("lojas")},
                                    .what = QStringLiteral("lojas"),
                                    .prefetchNextPage = true};
    const SyncLoopEnd end =
        SyncPageLoop::run(api, clock, config, [&](const QJsonArray &list, const QJsonObject &) {
            // An exception thrown for one store is logged inside forEachObject and the loop goes
            // on with the next, so a malformed store costs only itself.
            SyncPageLoop::forEachObject(list, QStringLiteral("loja"), [&](const QJsonObject &json) {
                const QDateTime now = clock.now();
                const Loja server = mapApiLojaToModel(json, tenant, now);
                // A store without a branch code is neither inserted nor used to update a local
                // one.
                if (server.codigo.value_or(QString()).isEmpty())
                    return;
                // Read again for every store, so that stores inserted just now take part.
                const std::optional<Loja> local = encontrarLojaExistente(db.getAllLojas(), server, tenant);
                if (!local) {
                    db.insertLoja(server);
                    ++count;
                    return;
                }
                // Starting from the local row keeps what the server does not decide, such as
                // dataCriacao; the row built from the answer carries the present moment there.
                Loja atualizada = *local;
                atualizada.nome = server.nome;
                atualizada.codigo = server.codigo;
                // An absent CNPJ or tenant must not erase the one already stored, since later runs
                // match on them.
                atualizada.cnpj = server.cnpj ? server.cnpj : local->cnpj;
                atualizada.tenantCnpj = tenant ? tenant : local->tenantCnpj;
                atualizada.ultimaSincronizacao = now;
                db.updateLoja(atualizada);
            });
        });
    qDebug().noquote() << "[SYNC API] Lojas novas:" << count;
    // Stores written before an early stop stay counted; only the second value tells the run that
    // pages are lacking.
    return {count, end == SyncLoopEnd::lastPage};
}

Loja SyncLojasApi::mapApiLojaToModel(const QJsonObject &json, const std::optional<QString> &tenantCnpj,
                                     const QDateTime &now) {
    QString nome = readString(json, {L("nomeFantasia"), L("nome_fantasia")}).value_or(QString());
    // The trade name comes first; the registered name serves when that is absent or empty.
    if (nome.isEmpty())
        nome = readString(json, {L("razaoSocial"), L("razao_social")}).value_or(QString());

    std::optional<QString> cnpj = readString(json, {L("cnpj")});
    // An empty "cnpj" counts as absent, so that "cnpj_filial" is consulted.
    if (cnpj && cnpj->isEmpty())
        cnpj.reset();
    if (!cnpj) {
        const QJsonValue filial = json.value(L("cnpj_filial"));
        if (!filial.isUndefined() && !filial.isNull()) {
            // Unlike the fields read through readString, this one accepts text only: a number here
            // rejects the store.
            if (!filial.isString())
                throw JsonTypeError(
                    QStringLiteral("JSON inesperado: \"cnpj_filial\" deveria ser texto, recebido %1")
                        .arg(JsonValues::typeName(filial)));
            cnpj = filial.toString();
        }
    }
    return Loja{
        .nome = nome,
        .codigo = readString(json, {L("codFilial"), L("cod_filial"), L("codigoFilial"), L("codigo_filial"),
                                    L("filial"), L("codigo"), L("branchCode"), L("branch_code"),
                                    L("storeCode"), L("store_code")}),
        .cnpj = cnpj,
        .tenantCnpj = tenantCnpj,
        .dataCriacao = now,
        .ultimaSincronizacao = now,
    };
}

std::optional<Loja> SyncLojasApi::encontrarLojaExistente(const QList<Loja> &candidatas, const Loja &server,
                                                         const std::optional<QString> &tenantCnpj) {
    // Both sides are reduced to digits, so 12.345.678/0001-90 equals 12345678000190. The first
    // match wins over a match by code or name.
    const QString cnpj = digitos(server.cnpj);
    if (!cnpj.isEmpty())
        for (const Loja &loja : candidatas)
            if (digitos(loja.cnpj) == cnpj)
                return loja;

    const QString codigo = server.codigo.value_or(QString()).trimmed();
    const QString tenant = tenantCnpj.value_or(QString());
    if (!tenant.isEmpty() && !codigo.isEmpty())
        for (const Loja &loja : candidatas)
            if (digitos(loja.tenantCnpj) == tenant && loja.codigo.value_or(QString()).trimmed() == codigo)
                return loja;

    // Last resort, for local rows that neither CNPJ nor code could match. An empty name would pair
    // unrelated nameless stores, so it matches nothing.
    const QString nome = normalizarNome(server.nome);
    if (nome.isEmpty())
        return std::nullopt;
    std::optional<Loja> unica;
    for (const Loja &loja : candidatas) {
        if (normalizarNome(loja.nome) != nome)
            continue;
        // Two local stores "Centro" and "CENTRO " both match "Centro", so none is returned and the
        // caller inserts a new store.
        if (unica)
            return std::nullopt; // the name alone does not tell them apart
        unica = loja;
    }
    return unica;
}

QString SyncLojasApi::normalizarNome(const QString &nome) {
    return nome.simplified().toUpper();
}
