/*
 * Downloads prices page by page and merges them into the local table, with two lookups (table code
 * to local id, product to local id) and an in-memory copy of the stored prices deciding between
 * insert, update and skip. New rows collect in a batch, while changed rows are updated one by one
 * after the batch is flushed, so an update finds a row queued earlier in the same page. The
 * in-memory copy follows each accepted write and is shared by all pages of a run. The stored times
 * of the download move only after the loop reports the last page.
 */
#include "modules/sync/services/SyncProdutosTabelasPrecoApi.h"

#include "database/DatabaseHelper.h"
#include "database/MultiRowInsert.h"
#include "modules/sync/services/SyncPageLoop.h"
#include "modules/sync/services/SyncProdutoLookup.h"
#include "modules/sync/services/SyncWatermarks.h"
#include "utils/DateTimeCodec.h"
#include "utils/JsonValues.h"

#include <QDebug>
#include <QHash>
#include <QSet>

#include <cmath>
#include <cstdlib>

using namespace std::chrono_literals;

namespace {

using L = QLatin1StringView;

const SyncWatermarks::Chaves kChaves{SyncControlKeys::produtosTabelasPrecoApiSince,
                                     SyncControlKeys::produtosTabelasPrecoLastFullSync};

const QString kInsertHead =
    QStringLiteral("INSERT INTO produtos_tabelas_preco (id_produto, id_tabela_preco, preco, "
                   "data_criacao, ultima_sincronizacao, sincronizado)");
// The five placeholders follow the column order of kInsertHead and the value order given to
// novos.add; the sixth column is the literal 1, since a downloaded row starts as synchronised.
const QString kInsertRow = QStringLiteral("(?, ?, ?, ?, ?, 1)");
// By the (product, table) key, unique in the table: a row inserted by this download is updated
// without having read its id back.
const QString kUpdate =
    QStringLiteral("UPDATE produtos_tabelas_preco SET preco = ?, ultima_sincronizacao = ?, sincronizado = 1 "
                   "WHERE id_produto = ? AND id_tabela_preco = ?");

// What is known of one stored row without reading it again. It must change with each write to the
// table, because later pages compare against it.
struct PrecoGuardado {
    double preco = 0;
    bool sincronizado = false;
};

// Product and table ids in one key; local ids stay far below 2^32.
quint64 chave(qint64 idProduto, qint64 idTabela) {
    // The product fills the upper 32 bits and the table the lower ones: product 3 and table 7 give
    // 3 * 4294967296 + 7 = 12884901895. A table id of 2^32 or more would spill into the product's
    // half and mix up rows.
    return (quint64(idProduto) << 32) ^ quint64(idTabela);
}

} // namespace

bool SyncProdutosTabelasPrecoApi::dentroDaTolerancia(double stored, double server) {
    // Both prices are rounded to whole ten-thousandths before subtracting. 10.00 and 10.01 become
    // 100000 and 100100, a difference of 100, so they agree; 10.00 and 10.02 differ by 200 and do
    // not.
    return std::llabs(std::llround(stored * 10000) - std::llround(server * 10000)) <= 100;
}

SyncCount SyncProdutosTabelasPrecoApi::sincronizarProdutosTabelasPreco(DatabaseHelper &db,
                                                                       DrevantApiService &api,
                                                                       const Clock &clock) {
    const std::shared_ptr<Database> connection = db.database();
    // Keyed by the trimmed code, so " A1 " is found as "A1". Tables without an id or with a blank
    // code are left out, and of two tables with the same code the later one wins.
    QHash<QString, qint64> tabelas;
    for (const TabelaPreco &tabela : db.getAllTabelasPreco())
        if (tabela.id && tabela.codigo && !tabela.codigo->trimmed().isEmpty())
            tabelas.insert(tabela.codigo->trimmed(), *tabela.id);
    const SyncProdutoLookup produtos =
        SyncProdutoLookup::load(*connection, SyncProdutoLookup::Repeated::lastWins);
    // Without tables or products no price could be matched, so nothing is requested and the stored
    // times stay as they are.
    if (tabelas.isEmpty() || produtos.isEmpty())
        return 0;

    // Loaded once, before the first page, so that deciding about a price needs no query per row.
    QHash<quint64, PrecoGuardado> guardados;
    connection->forEachRowValues(
        QStringLiteral("SELECT id_produto, id_tabela_preco, preco, sincronizado FROM produtos_tabelas_preco"),
        {}, [&](const QVariantList &row) {
            guardados.insert(chave(row[0].toLongLong(), row[1].toLongLong()),
                             PrecoGuardado{row[2].toDouble(), row[3].toLongLong() == 1});
        });
    const SyncWatermarks::Modo modo = SyncWatermarks::decidir(db, kChaves, 12h, clock);

    SyncWatermarks::MaisRecente maisRecente;
    int count = 0;
    const SyncPageLoopConfig config{.path = QStringLiteral("tabelas-preco/produtos"),
                                    .limit = 1000,
                                    .extraQuery = modo.query(),
                                    .listKeys = {L("produtos")},
                                    .unaccentedMark = true,
                                    .what = QStringLiteral("preços por tabela"),
                                    .prefetchNextPage = true};
    const SyncLoopEnd end =
        SyncPageLoop::run(api, clock, config, [&](const QJsonArray &list, const QJsonObject &) {
            if (list.isEmpty())
                return;
            // One time for the whole page, also used for rows that carry no change time of their
            // own.
            const QString agora = DateTimeCodec::toIso(clock.now());
            // What a page counts is only added once it is committed.
            int daPagina = 0;
            // New rows wait to be inserted many to a statement, until the page's end or an update.
            MultiRowInsert novos(*connection, kInsertHead, kInsertRow);
            QList<quint64> chavesNovas;                     // the key of each waiting row
            QList<std::optional<QDateTime>> alteradosNovos; // and its change time
            // Writes the waiting rows and settles each one's outcome. Entry n of chavesNovas and
            // alteradosNovos must belong to waiting row n, since the flush reports a refused row
            // by its index alone; hence the three are filled together and both lists are emptied
            // here.
            const auto inserirNovos = [&] {
                QSet<qsizetype> recusadas;
                novos.flush([&](qsizetype row, const std::exception &error) {
                    SyncPageLoop::logItemError(QStringLiteral("preço por tabela"), error);
                    // The row was entered in the index when queued. Taking it out again lets a
                    // later occurrence of the same price be tried as a new insert instead of an
                    // update that matches nothing.
                    guardados.remove(chavesNovas.at(row));
                    --daPagina;
                    maisRecente.falhou(alteradosNovos.at(row), error);
                    recusadas.insert(row);
                });
                // Rows count as written only now, after the flush; while queued they were not in
                // the database yet.
                for (qsizetype row = 0; row < alteradosNovos.size(); ++row)
                    if (!recusadas.contains(row))
                        maisRecente.escrito(alteradosNovos.at(row));
                chavesNovas.clear();
                alteradosNovos.clear();
            };
            connection->transaction([&] {
                SyncPageLoop::forEachObject(
                    list, QStringLiteral("preço por tabela"), *connection, [&](const QJsonObject &json) {
                        const std::optional<QString> codTabela =
                            JsonValues::readText(json, {L("codTabela"), L("cod_tabela")});
                        const auto tabela = codTabela ? tabelas.constFind(*codTabela) : tabelas.constEnd();
                        // A price whose table or product is unknown here is skipped without
                        // counting as a failure.
                        if (tabela == tabelas.constEnd())
                            return;
                        const std::optional<qint64> idProduto = produtos.resolve(json);
                        if (!idProduto)
                            return;
                        const std::optional<double> preco = JsonValues::readDecimal(json, {L("preco")});
                        // Missing, non-finite, zero and negative prices are ignored, and a price
                        // already stored stays as it is.
                        if (!preco || !std::isfinite(*preco) || *preco <= 0)
                            return;
                        const std::optional<QDateTime> alterado = dateTimeValue(json);
                        const QString ultima = alterado ? DateTimeCodec::toIso(*alterado) : agora;

                        const quint64 key = chave(*idProduto, *tabela);
                        const auto guardado = guardados.find(key);
                        if (guardado == guardados.end()) {
                            novos.add({*idProduto, *tabela, *preco, agora, ultima});
                            chavesNovas.append(key);
                            alteradosNovos.append(alterado);
                            // Entered before the row is really inserted, so that a repeat of the
                            // same pair in this page takes the update path instead of queuing a
                            // second row with the same unique key.
                            guardados.insert(key, PrecoGuardado{*preco, true});
                            ++daPagina;
                            return;
                        }
                        maisRecente.gravar(alterado, [&] {
                            // The comparison is with the stored price, so small steps cannot add
                            // up unnoticed: with 10.00 stored, 10.01 is skipped, but a later 10.02
                            // is written. A row not marked as synchronised is written even at the
                            // same price, to set its mark.
                            if (guardado->sincronizado && dentroDaTolerancia(guardado->preco, *preco))
                                return;
                            if (novos.pending() > 0)
                                inserirNovos(); // the row may be one of them
                            // No row is matched when the queued insert it relied on was just
                            // refused; then there is nothing to count or remember.
                            if (connection->update(kUpdate, {*preco, ultima, *idProduto, *tabela}) == 0)
                                return;
                            // Looked up again because the flush may have removed entries from the
                            // hash, which makes the earlier iterator unusable.
                            const auto atualizado = guardados.find(key);
                            atualizado->preco = *preco;
                            atualizado->sincronizado = true;
                            ++daPagina;
                        });
                    });
                // Has to run inside the transaction, so the last waiting rows are committed with
                // their page and refused ones are taken off daPagina before it is added to the
                // total.
                inserirNovos();
            });
            count += daPagina;
        });

    // The order of the operands matters: registrar is not called when the loop ended before the
    // last page, so the next run asks for the same changes again.
    const bool marcas =
        end == SyncLoopEnd::lastPage && SyncWatermarks::registrar(db, kChaves, modo, maisRecente, clock);
    qDebug().noquote() << "[SYNC API] Preços por tabela sincronizados:" << count;
    return {count, marcas && maisRecente.todasGravadas()};
}

// Accepts three fields, each in two spellings. Without a usable date the caller stores the page's
// time instead.
std::optional<QDateTime> SyncProdutosTabelasPrecoApi::dateTimeValue(const QJsonObject &json) {
    return JsonValues::readDate(json, {L("updatedAt"), L("updated_at"), L("sourceUpdatedAt"),
                                       L("source_updated_at"), L("ultimaSincronizacao"),
                                       L("ultima_sincronizacao")});
}
