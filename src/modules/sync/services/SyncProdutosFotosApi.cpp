/*
 * Downloads product photos page by page and writes those whose bytes or default flag differ from
 * what is stored. Each photo is matched to a local product by code, decoded from base64, and then
 * either inserted or written over one of the product's photos. `maisRecente` follows the change
 * times across all pages and settles at the end which time is registered as the next run's
 * `since`. An error while preparing the download is logged and returned as an incomplete step, not
 * thrown.
 */
#include "modules/sync/services/SyncProdutosFotosApi.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncPageLoop.h"
#include "modules/sync/services/SyncProdutoLookup.h"
#include "modules/sync/services/SyncWatermarks.h"
#include "utils/JsonValues.h"
#include "utils/LogText.h"

#include <QDebug>

namespace {

using L = QLatin1StringView;

// The server's "padrao": a boolean, absent (or null) meaning false; anything else is an error.
bool padraoOf(const QJsonObject &json) {
    const QJsonValue value = json.value(L("padrao"));
    if (value.isUndefined() || value.isNull())
        return false;
    // A number such as 1 is refused, not read as true. The exception leaves the photo's callback
    // before anything is written for it.
    if (!value.isBool())
        throw JsonTypeError(
            QStringLiteral("JSON inesperado: \"padrao\" recebido como %1").arg(JsonValues::typeName(value)));
    return value.toBool();
}

} // namespace

SyncCount SyncProdutosFotosApi::sincronizarProdutosFotos(DatabaseHelper &db, DrevantApiService &api,
                                                         const Clock &clock) {
    SyncPageLoopConfig config{.path = QStringLiteral("produtos/fotos"),
                              .limit = 100,
                              .listKeys = {L("fotos")},
                              .errors = SyncPageErrors::swallowAll,
                              .what = QStringLiteral("fotos de produtos"),
                              .prefetchNextPage = true};
    // Declared outside the try because the page callback below uses both; the callback is reached
    // only if the block filled them.
    SyncProdutoLookup produtos;
    std::shared_ptr<Database> connection;
    try {
        connection = db.database();
        // With no earlier synchronisation registered, `since` is left out and the request is not
        // limited by date.
        if (const std::optional<QDateTime> since =
                db.getUltimaSincronizacao(SyncControlKeys::produtosFotosApi))
            config.extraQuery.append({QStringLiteral("since"), SyncWatermarks::sinceText(*since)});
        produtos = SyncProdutoLookup::load(*connection, SyncProdutoLookup::Repeated::lastWins);
    } catch (const std::exception &error) {
        // Nothing was asked for: the step says so, and the next run tries again.
        qWarning().noquote() << "❌ [SYNC API] Erro geral na sincronização de fotos de produtos:"
                             << LogText::failure(error);
        return {0, false};
    }

    SyncWatermarks::MaisRecente maisRecente;
    int count = 0;
    const SyncLoopEnd end =
        SyncPageLoop::run(api, clock, config, [&](const QJsonArray &list, const QJsonObject &) {
            if (list.isEmpty())
                return;
            // The page in one transaction (one wait for the disk a page, not one a photo), each
            // photo in a savepoint of its own, so a photo that fails leaves the others written.
            // What a page counts is only added once it is committed.
            int daPagina = 0;
            connection->transaction([&] {
                SyncPageLoop::forEachObject(
                    list, QStringLiteral("foto individual"), *connection, [&](const QJsonObject &json) {
                        const std::optional<QString> codigo =
                            JsonValues::readText(json, {L("codProduto"), L("cod_produto")});
                        // Matched by product code alone; no ERP id is passed.
                        const std::optional<qint64> idProduto = produtos.resolve(codigo, std::nullopt);
                        const QJsonValue base64 = json.value(L("foto"));
                        if (!idProduto || !base64.isString())
                            return;
                        // Strict decoding: by default Qt skips invalid characters, which would
                        // store a damaged image as if it were good.
                        const auto decoded = QByteArray::fromBase64Encoding(
                            base64.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                        if (!decoded) {
                            qWarning().noquote()
                                << "⚠️ [SYNC API] Erro ao decodificar foto base64: texto inválido";
                            return;
                        }
                        const QByteArray &bytes = *decoded;
                        // An empty text decodes without error to zero bytes; stopping here keeps
                        // it from replacing a stored photo with nothing.
                        if (bytes.isEmpty())
                            return;
                        const bool padrao = padraoOf(json);
                        const std::optional<QDateTime> alterado =
                            JsonValues::readDate(json, {L("updatedAt"), L("updated_at")});

                        // Returning early from the inner callback still completes `gravar`, so an
                        // unchanged photo has its change time taken into account like a written
                        // one.
                        maisRecente.gravar(alterado, [&] {
                            // Nested in the page's transaction, so reading the stored photos and
                            // writing the result stand or fall together for this photo.
                            connection->transaction([&] {
                                const QList<ProdutoFoto> stored = db.getProdutoFotosByProduto(*idProduto);
                                // Starts from the first stored photo; an incoming default prefers
                                // the stored default. With stored A (not default) and B (default),
                                // an incoming default goes over B and any other over A. The
                                // pointer refers into `stored`, which must not change while it is
                                // in use.
                                const ProdutoFoto *target = stored.isEmpty() ? nullptr : &stored.first();
                                if (padrao)
                                    for (const ProdutoFoto &foto : stored)
                                        if (foto.padrao.value_or(false)) {
                                            target = &foto;
                                            break;
                                        }
                                const QDateTime agora = clock.now();
                                // Reached only when the product has no stored photo at all;
                                // otherwise an existing row is reused.
                                if (!target) {
                                    db.insertProdutoFoto(ProdutoFoto{.idProduto = *idProduto,
                                                                     .foto = bytes,
                                                                     .padrao = padrao,
                                                                     .dataCriacao = agora,
                                                                     .ultimaSincronizacao = agora,
                                                                     .sincronizado = true});
                                    ++daPagina;
                                    return;
                                }
                                // Same flag and same bytes mean no write, no count and no new
                                // synchronisation time. A stored flag that is absent compares as
                                // false.
                                if (target->padrao.value_or(false) == padrao &&
                                    bytesEquals(target->foto, bytes))
                                    return;
                                // Copied from the stored row so that its id, creation time and the
                                // other fields not set below survive the update.
                                ProdutoFoto atualizada = *target;
                                atualizada.foto = bytes;
                                atualizada.padrao = padrao;
                                atualizada.ultimaSincronizacao = agora;
                                atualizada.sincronizado = true;
                                db.updateProdutoFoto(atualizada);
                                ++daPagina;
                            });
                        });
                    });
            });
            // Added after the transaction returns, so a page that was rolled back adds nothing.
            count += daPagina;
        });

    // A download that stopped early asks for the same changes again next time, and so does one
    // whose failed photo had no change time to hold the row at.
    bool completo = end == SyncLoopEnd::lastPage && maisRecente.todasGravadas();
    // While `reter` holds, nothing is registered and the next run starts from the same `since`.
    // Otherwise the tracked time is registered, or the current time when there is none. The call
    // stands before `completo` in the condition so that it runs even when `completo` is already
    // false.
    if (end == SyncLoopEnd::lastPage && !maisRecente.reter())
        completo = db.registrarSincronizacaoEm(SyncControlKeys::produtosFotosApi,
                                               maisRecente.valor().value_or(clock.now()).toUTC()) &&
                   completo;
    qDebug().noquote() << "[SYNC API] Fotos de produtos sincronizadas:" << count;
    return {count, completo};
}

bool SyncProdutosFotosApi::bytesEquals(const std::optional<QByteArray> &a, const QByteArray &b) {
    // A stored photo without bytes never counts as equal, so it is overwritten by the one
    // received.
    return a && *a == b;
}
