/*
 * Downloads cities page by page and merges them into the local table. sincronizarCidades() first
 * decides whether to run and how much to ask for, then loads the whole table into an Indice, so
 * that each city received is matched in memory instead of by a query. Each object goes through
 * mapApiCidadeToModel(), is matched, and is then updated or inserted; indexarCidade() puts the
 * outcome back into the index for the objects that follow. The date that gates the next download
 * is recorded last, after the page loop.
 */
#include "modules/sync/services/SyncCidadesApi.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncPageLoop.h"
#include "modules/sync/services/SyncWatermarks.h"
#include "utils/JsonValues.h"

#include <QDebug>

namespace {

using L = QLatin1StringView;

constexpr int kDiasEntreDownloads = 15;

std::optional<qint64> intValue(const QJsonObject &json, JsonValues::Keys keys) {
    return JsonValues::readInt(json, keys);
}

std::optional<QString> stringValue(const QJsonObject &json, JsonValues::Keys keys) {
    return JsonValues::readText(json, keys);
}

// Used both to fill the index and to search it, so a code stored with stray spaces still matches;
// a blank code counts as none.
std::optional<QString> trimmedIbge(const Cidade &cidade) {
    if (!cidade.ibge || cidade.ibge->trimmed().isEmpty())
        return std::nullopt;
    return cidade.ibge->trimmed();
}

} // namespace

SyncCount SyncCidadesApi::sincronizarCidades(DatabaseHelper &db, DrevantApiService &api, const Clock &clock) {
    const QList<Cidade> ativas = db.getAllCidades();
    const bool forcado = std::any_of(ativas.cbegin(), ativas.cend(),
                                     [](const Cidade &c) { return c.descCidade.trimmed().isEmpty(); });
    if (!forcado && !db.podeSincronizar(SyncControlKeys::cidades, kDiasEntreDownloads, clock)) {
        const std::optional<QDateTime> ultima = db.getUltimaSincronizacao(SyncControlKeys::cidades);
        qDebug().noquote() << "[SYNC API] Sincronizacao de cidades ignorada. Ultima sincronizacao:"
                           << (ultima ? ultima->toString(Qt::ISODate) : QStringLiteral("nunca"));
        // Skipping is not a failure: the plain 0 converts to a SyncCount that is complete.
        return 0;
    }

    DrevantApiService::QueryParams query;
    // With no "updatedSince" the request is unfiltered, which is the case for a forced run and for
    // a first one that has no recorded date.
    if (!forcado)
        if (const std::optional<QDateTime> ultima = db.getUltimaSincronizacao(SyncControlKeys::cidades))
            query.append({QStringLiteral("updatedSince"), SyncWatermarks::sinceText(*ultima)});

    Indice indice;
    for (const DbRow &row :
         db.database()->query(QStringLiteral("SELECT * FROM cidades ORDER BY desc_cidade")))
        indexarCidade(indice, Cidade::fromMap(row));

    const std::shared_ptr<Database> connection = db.database();
    int inseridas = 0;
    int atualizadas = 0;
    const SyncPageLoopConfig config{.path = QStringLiteral("cidades"),
                                    .limit = 500,
                                    .extraQuery = query,
                                    .listKeys = {L("cidades")},
                                    .unaccentedMark = true,
                                    .totalPages = SyncTotalPages::totalPagesOnly,
                                    .what = QStringLiteral("cidades"),
                                    .prefetchNextPage = true};
    const SyncLoopEnd end =
        SyncPageLoop::run(api, clock, config, [&](const QJsonArray &list, const QJsonObject &) {
            if (list.isEmpty())
                return;
            // What a page counts is only added once it is committed.
            int novasDaPagina = 0;
            int atualizadasDaPagina = 0;
            connection->transaction([&] {
                SyncPageLoop::forEachObject(
                    list, QStringLiteral("cidade"), *connection, [&](const QJsonObject &json) {
                        Cidade server = mapApiCidadeToModel(json);
                        std::optional<Cidade> local;
                        // The IBGE code is tried only when the server sent no id; an id that is
                        // not in the index leaves `local` empty.
                        if (server.idCidade) {
                            if (const auto it = indice.porId.constFind(*server.idCidade);
                                it != indice.porId.constEnd())
                                local = *it;
                        } else if (const std::optional<QString> ibge = trimmedIbge(server)) {
                            if (const auto it = indice.porIbge.constFind(*ibge);
                                it != indice.porIbge.constEnd())
                                local = *it;
                        }
                        if (local && local->id) {
                            // The server's value wins where it sent one, and the stored value
                            // fills the gaps: an object with id 7, no IBGE code and a blank name
                            // keeps the stored code and name. situacao has no such fallback,
                            // because the mapping has already turned an absent one into "A", so a
                            // stored inactive city becomes "A" when the server leaves the field
                            // out.
                            const Cidade merged{
                                .id = local->id,
                                .idCidade = server.idCidade ? server.idCidade : local->idCidade,
                                .idUf = server.idUf ? server.idUf : local->idUf,
                                .codFilial = server.codFilial ? server.codFilial : local->codFilial,
                                .idPais = server.idPais ? server.idPais : local->idPais,
                                .codCidade = server.codCidade ? server.codCidade : local->codCidade,
                                .descCidade = server.descCidade.trimmed().isEmpty() ? local->descCidade
                                                                                    : server.descCidade,
                                .ibge = server.ibge ? server.ibge : local->ibge,
                                .situacao = server.situacao,
                            };
                            if (db.updateCidade(merged) > 0)
                                ++atualizadasDaPagina;
                            // Done after the write, so that if the write throws the index still
                            // describes the row as stored.
                            indexarCidade(indice, merged);
                            return;
                        }
                        // The row id must be set before indexing: if the same city comes again, it
                        // takes the update branch only when the indexed copy has an id, and would
                        // otherwise be inserted a second time.
                        server.id = db.insertCidade(server);
                        indexarCidade(indice, server);
                        ++novasDaPagina;
                    });
            });
            inseridas += novasDaPagina;
            atualizadas += atualizadasDaPagina;
        });

    // A download that stopped early is tried again at the next run, not 15 days later.
    const bool completo =
        end == SyncLoopEnd::lastPage && db.registrarSincronizacao(SyncControlKeys::cidades, clock);
    qDebug().noquote() << "[SYNC API] Sincronizacao de cidades concluida:" << inseridas << "nova(s),"
                       << atualizadas << "atualizada(s)";
    // The count is also incomplete when the last page was reached but registrarSincronizacao()
    // returned false.
    return {inseridas, completo};
}

// The row id stays unset, since it comes from the match or from the insert. An absent name becomes
// an empty text, which the merge reads as "not sent".
Cidade SyncCidadesApi::mapApiCidadeToModel(const QJsonObject &json) {
    return Cidade{
        .idCidade = intValue(json, {L("idCidade"), L("id_cidade"), L("id_cidade_hadrel")}),
        .idUf = intValue(json, {L("idUf"), L("id_uf")}),
        .codFilial = intValue(json, {L("codFilial"), L("cod_filial")}),
        .idPais = intValue(json, {L("idPais"), L("id_pais")}),
        .codCidade = intValue(json, {L("codCidade"), L("cod_cidade")}),
        .descCidade = stringValue(json, {L("descCidade"), L("desc_cidade")}).value_or(QString()),
        .ibge = stringValue(json, {L("ibge")}),
        .situacao = stringValue(json, {L("situacao"), L("sit")}).value_or(QStringLiteral("A")),
    };
}

// An existing entry under the same key is replaced. A city with neither an id nor an IBGE code is
// left out, so nothing can match it later.
void SyncCidadesApi::indexarCidade(Indice &indice, const Cidade &cidade) {
    if (cidade.idCidade)
        indice.porId.insert(*cidade.idCidade, cidade);
    if (const std::optional<QString> ibge = trimmedIbge(cidade))
        indice.porIbge.insert(*ibge, cidade);
}
