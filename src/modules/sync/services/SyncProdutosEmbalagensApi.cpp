/*
 * Brings `produto_embalagens` in line with the server's list, page by page, writing only what is
 * new or changed. The stored rows are first read into a hash by key; each page is compared with
 * that hash, its new rows gather in a multi-row insert and its changed rows are updated one at a
 * time. The hash, the keys of each product and the set of products already replaced are shared by
 * the pages, whereas the count and the change times are kept per page and taken over after its
 * commit. The watermarks are registered only when the last page was reached.
 */
#include "modules/sync/services/SyncProdutosEmbalagensApi.h"

#include "database/DatabaseHelper.h"
#include "database/MultiRowInsert.h"
#include "modules/sync/services/SyncPageLoop.h"
#include "modules/sync/services/SyncProdutoLookup.h"
#include "modules/sync/services/SyncWatermarks.h"
#include "utils/JsonValues.h"

#include <QDebug>
#include <QHash>
#include <QSet>

using namespace std::chrono_literals;

namespace {

using L = QLatin1StringView;

// The same pair goes to `decidir` before the download and to `registrar` after it, so the marks a
// run writes are the ones the next run reads.
const SyncWatermarks::Chaves kChaves{SyncControlKeys::produtoEmbalagensApiSince,
                                     SyncControlKeys::produtoEmbalagensLastFullSync};

// The seven columns, the seven placeholders of `kInsertRow` and the values given to `novos.add`
// must keep one order.
const QString kInsertHead = QStringLiteral(
    "INSERT INTO produto_embalagens (id_produto, cod_barra, embalagem, preco_venda, preco_pacote, "
    "descricao_etiqueta, inativo)");
const QString kInsertRow = QStringLiteral("(?, ?, ?, ?, ?, ?, ?)");
// The new row's id, and what its key is made of.
const QString kInsertReturning = QStringLiteral("RETURNING id, id_produto, cod_barra, embalagem");
// Takes the seven values in the insert's order, then the row id as the eighth.
const QString kUpdate = QStringLiteral(
    "UPDATE produto_embalagens SET id_produto = ?, cod_barra = ?, embalagem = ?, preco_venda = ?, "
    "preco_pacote = ?, descricao_etiqueta = ?, inativo = ? WHERE id = ?");
const QString kDeleteDoProduto = QStringLiteral("DELETE FROM produto_embalagens WHERE id_produto = ?");

// The value's text, trimmed; an empty text stays empty (the barcode and the label keep it).
std::optional<QString> trimmedText(const QJsonObject &json, JsonValues::Keys keys) {
    const std::optional<QString> text = JsonValues::scalarText(JsonValues::firstPresent(json, keys));
    // An absent value stays nullopt instead of turning into an empty text, because
    // `embalagemMudou` treats the two as different.
    return text ? std::optional(text->trimmed()) : std::nullopt;
}

std::optional<double> decimal(const QJsonObject &json, JsonValues::Keys keys) {
    return JsonValues::readDecimal(json, keys);
}

// Only a true boolean or the ERP's "S" flag marks a packaging inactive (not 1, nor "true").
bool marcaInativo(const QJsonValue &value) {
    // Comparing whole JSON values compares their type too, which is what keeps the number 1 and
    // the text "true" out.
    return value == QJsonValue(true) || value == QJsonValue(QStringLiteral("S")) ||
           value == QJsonValue(QStringLiteral("s"));
}

} // namespace

SyncCount SyncProdutosEmbalagensApi::sincronizarProdutosEmbalagens(DatabaseHelper &db, DrevantApiService &api,
                                                                   const Clock &clock) {
    const std::shared_ptr<Database> connection = db.database();
    const SyncProdutoLookup produtos =
        SyncProdutoLookup::load(*connection, SyncProdutoLookup::Repeated::lastWins);
    // Without local products no packaging could be matched, so the step ends before any request
    // and leaves the watermarks as they are.
    if (produtos.isEmpty())
        return 0;
    // Decided once, before the first page: it supplies the query, tells whether pages replace a
    // product's rows, and goes back to `registrar` at the end.
    const SyncWatermarks::Modo modo = SyncWatermarks::decidir(db, kChaves, 12h, clock);

    // An entry whose id is 0 is a row still waiting in the multi-row insert; the others carry the
    // id of their table row.
    QHash<Chave, Embalagem> porChave;
    QHash<qint64, QList<Chave>> chavesPorProduto; // so a product's rows leave the index at once
    const auto indexar = [&](const Chave &chave, const Embalagem &embalagem) {
        // The key joins its product's list only the first time, so overwriting an entry does not
        // list it twice.
        if (!porChave.contains(chave))
            chavesPorProduto[embalagem.idProduto].append(chave);
        porChave.insert(chave, embalagem);
    };
    // Read in id order: should two rows give the same key, such as barcodes "789" and " 789" with
    // equal units, the one with the higher id holds the entry.
    connection->forEachRowValues(
        QStringLiteral(
            "SELECT id, id_produto, cod_barra, embalagem, preco_venda, preco_pacote, descricao_etiqueta, "
            "inativo FROM produto_embalagens ORDER BY id"),
        {}, [&](const QVariantList &row) {
            const auto text = [](const QVariant &v) {
                return v.isNull() ? std::nullopt : std::optional(v.toString());
            };
            const auto real = [](const QVariant &v) {
                return v.isNull() ? std::nullopt : std::optional(v.toDouble());
            };
            const Embalagem stored{.id = row[0].toLongLong(),
                                   .idProduto = row[1].toLongLong(),
                                   .codBarra = text(row[2]),
                                   .embalagem = row[3].toDouble(),
                                   .precoVenda = real(row[4]),
                                   .precoPacote = real(row[5]),
                                   .descricaoEtiqueta = text(row[6]),
                                   .inativo = row[7].isNull() ? 0 : int(row[7].toLongLong())};
            indexar(embalagemKey(stored), stored);
        });

    QSet<qint64> substituidos; // products whose packagings this full run already replaced
    SyncWatermarks::MaisRecente maisRecente;
    int count = 0;

    const SyncPageLoopConfig config{.path = QStringLiteral("produtos/embalagens"),
                                    .limit = 1000,
                                    .extraQuery = modo.query(),
                                    .listKeys = {L("embalagens")},
                                    .errors = SyncPageErrors::escapeOthers,
                                    .unaccentedMark = true,
                                    .totalPages = SyncTotalPages::totalPagesOnly,
                                    .what = QStringLiteral("embalagens"),
                                    .prefetchNextPage = true};

    const SyncLoopEnd end =
        SyncPageLoop::run(api, clock, config, [&](const QJsonArray &list, const QJsonObject &) {
            if (list.isEmpty())
                return;
            // The in-memory state follows the page only when it commits; a failing page ends the
            // download, so what it changed here is never read again.
            int countDaPagina = 0;
            // Starts as a copy, not empty, so that this page adds to what the earlier pages
            // recorded.
            SyncWatermarks::MaisRecente maisRecenteDaPagina = maisRecente;
            // New rows wait to be inserted many to a statement, until the page's end or an
            // update; their ids come back by their keys.
            MultiRowInsert novos(*connection, kInsertHead, kInsertRow, kInsertReturning);
            // Position n in this list, in `alteradosNovos` and among the rows added to `novos` is
            // the same row, so the three must grow together.
            QList<Chave> chavesNovas;                       // the key of each waiting row
            QList<std::optional<QDateTime>> alteradosNovos; // and its change time
            const auto inserirNovos = [&] {
                QSet<qsizetype> recusadas;
                // The first callback receives the position of a refused row, the second the
                // RETURNING values of an inserted one.
                novos.flush(
                    [&](qsizetype row, const std::exception &error) {
                        SyncPageLoop::logItemError(QStringLiteral("embalagem"), error);
                        // The row was indexed and counted when it was queued; both are undone
                        // here, so a later item with this key is taken as new again.
                        porChave.remove(chavesNovas.at(row));
                        --countDaPagina;
                        maisRecenteDaPagina.falhou(alteradosNovos.at(row), error);
                        recusadas.insert(row);
                    },
                    [&](const QVariantList &row) {
                        // The key is rebuilt by the same function that made it, so a NULL or
                        // untrimmed barcode still finds its entry, and the order in which rows
                        // come back does not matter.
                        const Chave chave = embalagemKey(Embalagem{
                            .idProduto = row[1].toLongLong(),
                            .codBarra = row[2].isNull() ? std::nullopt : std::optional(row[2].toString()),
                            .embalagem = row[3].toDouble()});
                        if (const auto it = porChave.find(chave); it != porChave.end())
                            it->id = row[0].toLongLong();
                    });
                // Change times count as written only now, once it is known which of the queued
                // rows were refused.
                for (qsizetype row = 0; row < alteradosNovos.size(); ++row)
                    if (!recusadas.contains(row))
                        maisRecenteDaPagina.escrito(alteradosNovos.at(row));
                // Emptied with each flush, so the next row queued is position 0 in both lists.
                chavesNovas.clear();
                alteradosNovos.clear();
            };
            connection->transaction([&] {
                // Full runs only: a delta page may list just some of a product's packagings, and
                // deleting the rest would lose them. The deletions for the whole page come before
                // any comparison, so the listed rows then find no stored entry and are inserted.
                if (!modo.delta) {
                    for (const QJsonValue &item : list) {
                        if (!item.isObject())
                            continue;
                        const std::optional<qint64> idProduto = produtoFromApi(produtos, item.toObject());
                        // A product's packagings may be spread over several pages. Without this
                        // check the second page would delete the rows the first one had just
                        // written.
                        if (!idProduto || substituidos.contains(*idProduto))
                            continue;
                        substituidos.insert(*idProduto);
                        // Every stored row is in the index, so a product without keys has none.
                        const QList<Chave> chaves = chavesPorProduto.take(*idProduto);
                        if (chaves.isEmpty())
                            continue;
                        // Table and index must be emptied together: a key left behind would turn
                        // the insert into an update of a deleted row.
                        connection->remove(kDeleteDoProduto, {*idProduto});
                        for (const Chave &chave : chaves)
                            porChave.remove(chave);
                    }
                }
                // A row that cannot be read or written is skipped with a warning: one odd row
                // must not hold back every later step of every run.
                SyncPageLoop::forEachObject(
                    list, QStringLiteral("embalagem"), *connection, [&](const QJsonObject &json) {
                        const std::optional<qint64> idProduto = produtoFromApi(produtos, json);
                        if (!idProduto)
                            return;
                        const std::optional<QDateTime> alterado = dateTimeValue(json);
                        Embalagem candidato = mapApiToModel(json, *idProduto);
                        const Chave chave = embalagemKey(candidato);
                        auto stored = porChave.constFind(chave);
                        if (stored == porChave.constEnd()) {
                            // Queued and indexed at once with id 0, so a second item with the same
                            // key is compared with this one instead of being queued twice.
                            novos.add({candidato.idProduto, nullable(candidato.codBarra), candidato.embalagem,
                                       nullable(candidato.precoVenda), nullable(candidato.precoPacote),
                                       nullable(candidato.descricaoEtiqueta), candidato.inativo});
                            chavesNovas.append(chave);
                            alteradosNovos.append(alterado);
                            indexar(chave, candidato);
                            ++countDaPagina;
                            return;
                        }
                        // The returns inside this callback leave only the callback, so an
                        // unchanged row still passes its change time through `gravar`.
                        maisRecenteDaPagina.gravar(alterado, [&] {
                            if (!embalagemMudou(*stored, candidato))
                                return;
                            // Example: a page lists one key at price 10, then at 12. The first is
                            // waiting with id 0; the second differs, so the flush inserts the
                            // first and fetches its id, and the update then writes 12.
                            if (stored->id == 0) {
                                inserirNovos(); // it is one of the rows waiting: its id comes with it
                                // The flush may have removed entries from the hash, so the earlier
                                // iterator cannot be used any more. If the insert was refused the
                                // entry is gone, and there is no row to update.
                                stored = porChave.constFind(chave);
                                if (stored == porChave.constEnd() || stored->id == 0)
                                    return;
                            }
                            // A mapped packaging has id 0; the stored id is needed for the WHERE
                            // and must stay in the index entry that replaces the old one.
                            candidato.id = stored->id;
                            connection->update(kUpdate, {candidato.idProduto, nullable(candidato.codBarra),
                                                         candidato.embalagem, nullable(candidato.precoVenda),
                                                         nullable(candidato.precoPacote),
                                                         nullable(candidato.descricaoEtiqueta),
                                                         candidato.inativo, candidato.id});
                            // Keeps the index equal to the table, so a repeat of this key later in
                            // the download is compared with the values just written.
                            porChave.insert(chave, candidato);
                            ++countDaPagina;
                        });
                    });
                // Still inside the transaction, so the last queued rows commit with their page and
                // refusals are taken off the count before it is added to the total.
                inserirNovos();
            });
            count += countDaPagina;
            maisRecente = maisRecenteDaPagina;
        });

    // The short-circuit matters: after an early stop `registrar` is not called and the old marks
    // stay for the next run.
    const bool marcas =
        end == SyncLoopEnd::lastPage && SyncWatermarks::registrar(db, kChaves, modo, maisRecente, clock);
    qDebug().noquote() << "[SYNC API] Embalagens sincronizadas:" << count;
    return {count, marcas && maisRecente.todasGravadas()};
}

std::optional<qint64> SyncProdutosEmbalagensApi::produtoFromApi(const SyncProdutoLookup &produtos,
                                                                const QJsonObject &json) {
    return produtos.resolve(json);
}

SyncProdutosEmbalagensApi::Chave SyncProdutosEmbalagensApi::embalagemKey(const Embalagem &embalagem) {
    // Barcodes " 789 " and "789" give one key, as do an absent and an empty one. The test against
    // 0 also turns -0.0 into 0.0, which `Chave` needs because it compares and hashes the bytes of
    // the number.
    return Chave{.idProduto = embalagem.idProduto,
                 .codBarra = embalagem.codBarra.value_or(QString()).trimmed(),
                 .embalagem = embalagem.embalagem == 0 ? 0.0 : embalagem.embalagem};
}

SyncProdutosEmbalagensApi::Embalagem SyncProdutosEmbalagensApi::mapApiToModel(const QJsonObject &json,
                                                                              qint64 idProduto) {
    // The id stays 0 until a stored row or an insert supplies it. Missing units become 0, since
    // they are part of the key, while missing prices stay absent.
    return Embalagem{
        .idProduto = idProduto,
        .codBarra = trimmedText(json, {L("codBarra"), L("cod_barra")}),
        .embalagem = decimal(json, {L("embalagem")}).value_or(0),
        .precoVenda = decimal(json, {L("precoVenda"), L("preco_venda")}),
        .precoPacote = decimal(json, {L("precoPacote"), L("preco_pacote")}),
        .descricaoEtiqueta = trimmedText(json, {L("descricaoEtiqueta"), L("descricao_etiqueta")}),
        .inativo = marcaInativo(json.value(L("inativo"))) ? 1 : 0,
    };
}

bool SyncProdutosEmbalagensApi::embalagemMudou(const Embalagem &stored, const Embalagem &candidate) {
    // The product is left out because both sides were found under the same key. The barcode is
    // compared untrimmed, so a stored " 789" is rewritten when the server sends "789"; an absent
    // price also differs from a price of 0.
    return stored.codBarra != candidate.codBarra || stored.embalagem != candidate.embalagem ||
           stored.precoVenda != candidate.precoVenda || stored.precoPacote != candidate.precoPacote ||
           stored.descricaoEtiqueta != candidate.descricaoEtiqueta || stored.inativo != candidate.inativo;
}

std::optional<QDateTime> SyncProdutosEmbalagensApi::dateTimeValue(const QJsonObject &json) {
    return JsonValues::readDate(
        json, {L("updatedAt"), L("updated_at"), L("sourceUpdatedAt"), L("source_updated_at")});
}
