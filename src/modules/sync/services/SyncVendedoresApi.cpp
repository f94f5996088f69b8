/*
 * Downloads the sellers page by page and writes them into the local table. An index of the local
 * rows by person id is built first; each object of a page is then mapped to a Vendedor and looked
 * up there, which decides between insert and update. The written row goes back into the index, so
 * the index follows the table for the whole run.
 */
#include "modules/sync/services/SyncVendedoresApi.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncPageLoop.h"
#include "utils/DateTimeCodec.h"
#include "utils/JsonValues.h"

#include <QDebug>
#include <QHash>

namespace {

using L = QLatin1StringView;

} // namespace

SyncCount SyncVendedoresApi::sincronizarVendedores(DatabaseHelper &db, DrevantApiService &api,
                                                   const Clock &clock) {
    // By person id, the first by name winning, as the local list is ordered.
    QHash<qint64, Vendedor> porPessoa;
    for (const Vendedor &vendedor : db.getAllVendedores())
        if (vendedor.idPessoa && !porPessoa.contains(*vendedor.idPessoa))
            porPessoa.insert(*vendedor.idPessoa, vendedor);

    int count = 0;
    const SyncPageLoopConfig config{.path = QStringLiteral("vendedores"),
                                    .limit = 100,
                                    .listKeys = {L("vendedores")},
                                    .emptyListEnds = true,
                                    .what = QStringLiteral("vendedores"),
                                    .prefetchNextPage = true};
    const SyncLoopEnd end =
        SyncPageLoop::run(api, clock, config, [&](const QJsonArray &list, const QJsonObject &) {
            SyncPageLoop::forEachObject(list, QStringLiteral("vendedor"), [&](const QJsonObject &json) {
                const QDateTime now = clock.now();
                // One reading of the clock serves the whole row, so the mapped dates and the
                // update below carry the same instant.
                Vendedor server = mapApiVendedorToModel(json, now);
                // Without a person id there is nothing to match on, so the object is passed over
                // and not counted.
                if (!server.idPessoa)
                    return;
                const auto local = porPessoa.constFind(*server.idPessoa);
                if (local == porPessoa.constEnd()) {
                    server.id = db.insertVendedor(server);
                } else {
                    // Starting from the local copy keeps its id and creation date; the mapped
                    // object has no id and its creation date is merely now.
                    Vendedor atualizado = *local;
                    atualizado.idPessoa = server.idPessoa;
                    atualizado.nome = server.nome;
                    // A code absent from the answer does not erase the stored one: local "15" with
                    // no code from the server stays "15".
                    atualizado.codigo = server.codigo ? server.codigo : local->codigo;
                    atualizado.ultimaSincronizacao = now;
                    db.updateVendedor(atualizado);
                    server = atualizado;
                }
                // A person id that comes twice in one run finds this entry the second time and is
                // updated, not inserted again. It needs the id that insertVendedor() returned. The
                // iterator above must not be used after this insert, which may rehash.
                porPessoa.insert(*server.idPessoa, server);
                ++count;
            });
        });
    qDebug().noquote() << "[SYNC API] Vendedores sincronizados:" << count;
    // The second value is true only when the loop ended at its last page, whatever the count.
    return {count, end == SyncLoopEnd::lastPage};
}

Vendedor SyncVendedoresApi::mapApiVendedorToModel(const QJsonObject &json, const QDateTime &now) {
    const std::optional<QString> ultima = JsonValues::scalarText(
        JsonValues::firstExisting(json, {L("ultimaSincronizacao"), L("ultima_sincronizacao")}));
    // A date that is missing or that fromIso() cannot read ends up as now in the returned seller.
    const std::optional<QDateTime> ultimaLida = ultima ? DateTimeCodec::fromIso(*ultima) : std::nullopt;
    return Vendedor{
        .idPessoa = JsonValues::lenientInt(
            JsonValues::firstExisting(json, {L("idPessoaHadrel"), L("id_pessoa_hadrel")})),
        .nome = JsonValues::scalarText(JsonValues::firstExisting(json, {L("nome"), L("name")}))
                    .value_or(QString()),
        .codigo = JsonValues::scalarText(
            JsonValues::firstExisting(json, {L("codPessoa"), L("cod_pessoa"), L("codigo")})),
        .dataCriacao = now,
        .ultimaSincronizacao = ultimaLida.value_or(now),
    };
}
