/*
 * Implements the download shared by the reference-type lists, with everything that differs between
 * them supplied by a SyncTiposDownload. It checks the time gate, indexes the stored rows, then
 * walks the pages, updating known types and inserting new ones. The gate is renewed only after the
 * last page was reached, so an interrupted download stays due.
 */
#include "modules/sync/services/SyncTiposDownload.h"

#include "database/DatabaseHelper.h"
#include "models/TipoEndereco.h"
#include "models/TipoTelefone.h"
#include "modules/sync/services/SyncPageLoop.h"

#include <QDebug>
#include <QHash>

namespace {

constexpr int kDiasEntreDownloads = 7;

} // namespace

template <typename Tipo>
SyncCount baixarTipos(DatabaseHelper &db, DrevantApiService &api, const Clock &clock,
                      const SyncTiposDownload<Tipo> &download, bool ignorarPrazo) {
    if (!ignorarPrazo && !db.podeSincronizar(download.controlKey, kDiasEntreDownloads, clock))
        return 0;

    // Both parts of the key are needed because branches may use the same ERP id: (1, 5) and (2, 5)
    // are two different types. One read up front replaces a query for each downloaded item.
    QHash<std::pair<qint64, qint64>, qint64> indice; // (branch, ERP id) → row id
    for (const DbRow &row :
         db.database()->query(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(download.table))) {
        // Rows come in id order and a later insert replaces an earlier one, so if two rows share a
        // key the one with the highest id is the one updated.
        const Tipo tipo = Tipo::fromMap(row);
        if (tipo.id)
            indice.insert({tipo.codFilial, tipo.*download.erpId}, *tipo.id);
    }

    int count = 0;
    const SyncPageLoopConfig config{.path = download.path,
                                    .limit = 500,
                                    .listKeys = {download.listKey},
                                    .errors = SyncPageErrors::swallowAll,
                                    .totalPages = SyncTotalPages::totalPagesOnly,
                                    .what = download.what,
                                    .prefetchNextPage = true};
    const SyncLoopEnd end =
        SyncPageLoop::run(api, clock, config, [&](const QJsonArray &list, const QJsonObject &) {
            for (const QJsonValue &item : list) {
                if (!item.isObject())
                    continue;
                Tipo tipo = download.fromApi(item.toObject());
                const qint64 erpId = tipo.*download.erpId;
                // The mappers give 0 when no id was found, and such types could not be told apart
                // in the index.
                if (erpId == 0)
                    continue;
                if (const auto known = indice.constFind({tipo.codFilial, erpId});
                    known != indice.constEnd()) {
                    // A type mapped from the API has no local row id, so the update needs the one
                    // from the index to address the stored row.
                    tipo.id = *known;
                    (db.*download.update)(tipo);
                    continue;
                }
                // The new row joins the index at once, so the same type appearing again in this
                // download updates it instead of inserting a duplicate.
                indice.insert({tipo.codFilial, erpId}, (db.*download.insert)(tipo));
                ++count;
            }
        });

    // The order of the operands matters: the gate row is written only if the loop ended at the
    // last page. If writing it fails, the result is reported as incomplete too.
    const bool completo =
        end == SyncLoopEnd::lastPage && db.registrarSincronizacao(download.controlKey, clock);
    QString what = download.what;
    // Indexing the first character requires a non-empty string.
    if (!what.isEmpty())
        what[0] = what[0].toUpper();
    qDebug().noquote() << "[SYNC API]" << what << "sincronizados:" << count << "novo(s).";
    return {count, completo};
}

// The template's body is visible only in this source file, so each type used elsewhere has to be
// instantiated here. Supporting another type takes another such line, or its callers will not
// link.
template SyncCount baixarTipos<TipoEndereco>(DatabaseHelper &, DrevantApiService &, const Clock &,
                                             const SyncTiposDownload<TipoEndereco> &, bool);
template SyncCount baixarTipos<TipoTelefone>(DatabaseHelper &, DrevantApiService &, const Clock &,
                                             const SyncTiposDownload<TipoTelefone> &, bool);
