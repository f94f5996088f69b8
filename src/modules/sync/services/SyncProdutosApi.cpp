/*
 * Downloads the product catalogue page by page into the local products table. A run first clears
 * out unusable local products, lets SyncWatermarks choose between a delta and a full download, and
 * loads the remaining products into an Indice. Each record is mapped, matched by code or ERP id,
 * and inserted or merged, and the Indice is updated at once so that later records see the result.
 * After a full download that reached its last page, products the server no longer lists are
 * removed. The watermarks are recorded last, and only when the steps before them were complete.
 */
#include "modules/sync/services/SyncProdutosApi.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncPageLoop.h"
#include "modules/sync/services/SyncWatermarks.h"
#include "utils/DateTimeCodec.h"
#include "utils/JsonValues.h"
#include "utils/LogText.h"

#include <QDebug>

using namespace std::chrono_literals;

namespace {

using L = QLatin1StringView;

const SyncWatermarks::Chaves kChaves{SyncControlKeys::produtosApiSince,
                                     SyncControlKeys::produtosLastFullSync};

// The product ids the clean-up removes: no code, and on no order.
const QString kSemCodigoSemPedido =
    QStringLiteral("SELECT id FROM produtos WHERE trim(coalesce(codigo, '')) = '' AND id NOT IN "
                   "(SELECT id_produto FROM pedidos_itens WHERE id_produto IS NOT NULL)");

// Values are bound by position, so the list at the insert call must keep this column order. The
// last column is the fixed 1, not a bound value.
const QString kInsert = QStringLiteral(
    "INSERT INTO produtos (descricao, codigo, codigo_barras, unidade, preco, fracao_qtde, id_produto_hadrel, "
    "data_criacao, ultima_sincronizacao, sincronizado) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1)");
// data_criacao is left out, so an update keeps the date the row was created with. The row id is
// bound last.
const QString kUpdate =
    QStringLiteral("UPDATE produtos SET descricao = ?, codigo = ?, codigo_barras = ?, unidade = ?, preco = "
                   "?, fracao_qtde = ?, "
                   "id_produto_hadrel = ?, ultima_sincronizacao = ?, sincronizado = 1 WHERE id = ?");

std::optional<QString> text(const QJsonObject &json, JsonValues::Keys keys) {
    return JsonValues::readText(json, keys);
}

// A blank code counts as no code: " 12 " gives "12" and "  " gives none. Indexing and searching
// both use this, so products without a code never match each other through an empty key.
std::optional<QString> trimmedCode(const std::optional<QString> &codigo) {
    if (!codigo)
        return std::nullopt;
    const QString trimmed = codigo->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

} // namespace

void SyncProdutosApi::Indice::load(Database &db) {
    db.forEachRowValues(
        QStringLiteral("SELECT id, descricao, codigo, codigo_barras, unidade, preco, fracao_qtde, "
                       "id_produto_hadrel, sincronizado FROM produtos ORDER BY descricao"),
        {}, [&](const QVariantList &row) {
            // NULL stays apart from an empty text or zero, because produtoMudou compares the
            // optionals and a NULL read as 0 would hide a change.
            const auto textOrNone = [](const QVariant &v) {
                return v.isNull() ? std::nullopt : std::optional(v.toString());
            };
            const auto realOrNone = [](const QVariant &v) {
                return v.isNull() ? std::nullopt : std::optional(v.toDouble());
            };
            produtos_.append(Produto{
                .id = row[0].toLongLong(),
                .descricao = row[1].toString(),
                .codigo = textOrNone(row[2]),
                .codigoBarras = textOrNone(row[3]),
                .unidade = textOrNone(row[4]),
                .preco = realOrNone(row[5]),
                .fracaoQtde = realOrNone(row[6]),
                .idProdutoHadrel = row[7].isNull() ? std::nullopt : std::optional(row[7].toLongLong()),
                .sincronizado = row[8].toLongLong() == 1,
            });
            // The position in produtos_ is the slot that both hashes store. With replace false,
            // the first product by description keeps a code or ERP id that several share.
            index(int(produtos_.size()) - 1, false);
        });
}

// Gives a slot for at and put, not a database id. A code that is unknown here falls through to the
// ERP id, so a product whose code changed on the server is updated instead of inserted a second
// time.
std::optional<int> SyncProdutosApi::Indice::find(const std::optional<QString> &codigo,
                                                 std::optional<qint64> idHadrel) const {
    if (const std::optional<QString> code = trimmedCode(codigo))
        if (const auto it = porCodigo_.constFind(*code); it != porCodigo_.constEnd())
            return *it;
    if (idHadrel)
        if (const auto it = porHadrel_.constFind(*idHadrel); it != porHadrel_.constEnd())
            return *it;
    return std::nullopt;
}

// With a slot the product there is overwritten; without one it is appended, which leaves the slots
// already handed out valid. Its keys then replace earlier ones, unlike during load, so the product
// written last is the one found.
void SyncProdutosApi::Indice::put(const Produto &produto, std::optional<int> slot) {
    if (slot) {
        produtos_[*slot] = produto;
    } else {
        produtos_.append(produto);
        slot = int(produtos_.size()) - 1;
    }
    index(*slot, true);
}

void SyncProdutosApi::Indice::index(int slot, bool replace) {
    const Produto &produto = produtos_[slot];
    if (const std::optional<QString> code = trimmedCode(produto.codigo))
        if (replace || !porCodigo_.contains(*code))
            porCodigo_.insert(*code, slot);
    if (produto.idProdutoHadrel)
        if (replace || !porHadrel_.contains(*produto.idProdutoHadrel))
            porHadrel_.insert(*produto.idProdutoHadrel, slot);
}

void SyncProdutosApi::limparProdutosInvalidosLocais(Database &db) {
    // Stock and table prices refer to products without cascading: they go first, and only
    // those of the products that go.
    db.transaction([&] {
        // The subquery runs again in each statement, so deleting the products first would leave
        // nothing for these two to match. Its IS NOT NULL test matters too: with one NULL in the
        // list, NOT IN is never true and no product would be selected.
        db.remove(QStringLiteral("DELETE FROM produtos_estoque WHERE id_produto IN (") + kSemCodigoSemPedido +
                  QLatin1Char(')'));
        db.remove(QStringLiteral("DELETE FROM produtos_tabelas_preco WHERE id_produto IN (") +
                  kSemCodigoSemPedido + QLatin1Char(')'));
        const int removidos = db.remove(QStringLiteral("DELETE FROM produtos WHERE id IN (") +
                                        kSemCodigoSemPedido + QLatin1Char(')'));
        if (removidos > 0)
            qDebug().noquote() << "[SYNC API]" << removidos << "produto(s) sem código removido(s).";
    });
}

SyncCount SyncProdutosApi::sincronizarProdutos(DatabaseHelper &db, DrevantApiService &api,
                                               const Clock &clock) {
    const std::shared_ptr<Database> connection = db.database();
    // Must come before the index is loaded, or the index would hold rows that no longer exist and
    // an update through it would change nothing.
    limparProdutosInvalidosLocais(*connection);
    const SyncWatermarks::Modo modo = SyncWatermarks::decidir(db, kChaves, 12h, clock);
    Indice indice;
    indice.load(*connection);

    // Collects codes over all pages of the run; the removal at the end compares the local products
    // with it.
    QSet<QString> codigosVistos;
    SyncWatermarks::MaisRecente maisRecente;
    int count = 0;

    const SyncPageLoopConfig config{.path = QStringLiteral("produtos"),
                                    .limit = 500,
                                    .extraQuery = modo.query(),
                                    .listKeys = {L("produtos")},
                                    .unaccentedMark = true,
                                    .what = QStringLiteral("produtos"),
                                    .prefetchNextPage = true};

    const SyncLoopEnd end =
        SyncPageLoop::run(api, clock, config, [&](const QJsonArray &list, const QJsonObject &) {
            if (list.isEmpty())
                return;
            // Taken once per page, so the products a page inserts share one creation time.
            const QString agora = DateTimeCodec::toIso(clock.now());
            // What a page counts is only added once it is committed.
            int daPagina = 0;
            connection->transaction([&] {
                SyncPageLoop::forEachObject(
                    list, QStringLiteral("produto"), *connection, [&](const QJsonObject &json) {
                        const std::optional<QDateTime> alterado = dateTimeValue(json);
                        // The server's change time is stored when the record has one, otherwise
                        // the page's time.
                        const QString ultima = alterado ? DateTimeCodec::toIso(*alterado) : agora;

                        Produto candidato = mapApiProdutoToModel(json);
                        // Noted before the write is tried, so a product whose write fails still
                        // counts as listed by the server and is not removed for that reason.
                        if (const std::optional<QString> code = trimmedCode(candidato.codigo))
                            codigosVistos.insert(*code);

                        // The write is handed over together with its change time because
                        // todasGravadas and the watermark are both worked out from maisRecente. A
                        // return inside this function ends only the one record.
                        maisRecente.gravar(alterado, [&] {
                            const std::optional<int> slot =
                                indice.find(candidato.codigo, candidato.idProdutoHadrel);
                            if (!slot) {
                                candidato.id = connection->insert(
                                    kInsert, {candidato.descricao, nullable(candidato.codigo),
                                              nullable(candidato.codigoBarras), nullable(candidato.unidade),
                                              nullable(candidato.preco), nullable(candidato.fracaoQtde),
                                              nullable(candidato.idProdutoHadrel), agora, ultima});
                                // Matches the 1 that kInsert writes, so a repeat of this record
                                // later in the run is not taken for a change.
                                candidato.sincronizado = true;
                                indice.put(candidato);
                                ++daPagina;
                                return;
                            }
                            const Produto &local = indice.at(*slot);
                            // The description is taken from the server as it is, while a code,
                            // barcode, unit or ERP id missing from the record keeps the local
                            // value. A price replaces the local one only when above zero: with
                            // 12.50 here, a server price of 0 leaves 12.50 and 9.90 gives 9.90. An
                            // inserted product has no such rule and takes the price as sent.
                            const Produto merged{
                                .id = local.id,
                                .descricao = candidato.descricao,
                                .codigo = candidato.codigo ? candidato.codigo : local.codigo,
                                .codigoBarras =
                                    candidato.codigoBarras ? candidato.codigoBarras : local.codigoBarras,
                                .unidade = candidato.unidade ? candidato.unidade : local.unidade,
                                .preco =
                                    candidato.preco && *candidato.preco > 0 ? candidato.preco : local.preco,
                                .fracaoQtde = candidato.fracaoQtde ? candidato.fracaoQtde : local.fracaoQtde,
                                .idProdutoHadrel = candidato.idProdutoHadrel ? candidato.idProdutoHadrel
                                                                             : local.idProdutoHadrel,
                                .sincronizado = true,
                            };
                            // An unchanged product is neither written nor counted, and its
                            // ultima_sincronizacao stays as it was. The comparison has to come
                            // before put, which overwrites the local side of it.
                            if (produtoMudou(local, merged)) {
                                connection->update(kUpdate,
                                                   {merged.descricao, nullable(merged.codigo),
                                                    nullable(merged.codigoBarras), nullable(merged.unidade),
                                                    nullable(merged.preco), nullable(merged.fracaoQtde),
                                                    nullable(merged.idProdutoHadrel), ultima, merged.id});
                                ++daPagina;
                            }
                            indice.put(merged, slot);
                        });
                    });
            });
            // Reached only if the transaction did not throw, so a page that failed adds nothing.
            count += daPagina;
        });

    // A row the database failed to write leaves the step short of its work; the watermark still
    // moves up to it, never past it.
    const bool escritos = maisRecente.todasGravadas();
    bool completo = end == SyncLoopEnd::lastPage;
    // A delta download lists only part of the catalogue, so a code missing from it proves nothing.
    // Without the check for an empty set, a full download that gave no codes would mark every
    // synchronised product with a code for removal.
    if (completo && !modo.delta && !codigosVistos.isEmpty()) {
        const SyncCount removidos = removerProdutosNaoSincronizados(db, codigosVistos);
        qDebug().noquote() << "[SYNC API]" << removidos.count << "produto(s) removido(s).";
        completo = removidos.complete;
    }
    // A removal that could not do its work counts as a download that stopped early: the
    // watermarks stay, and the next run downloads in full again. Watermarks that cannot be
    // written leave the step short too.
    if (completo)
        completo = SyncWatermarks::registrar(db, kChaves, modo, maisRecente, clock);
    qDebug().noquote() << "[SYNC API] Produtos sincronizados:" << count;
    // The count covers inserted and changed products, not removed ones. A failed row makes the
    // result incomplete even when the watermarks were recorded.
    return {count, completo && escritos};
}

SyncProdutosApi::Produto SyncProdutosApi::mapApiProdutoToModel(const QJsonObject &json) {
    // The second description is read only when the first is absent, and the unit below works the
    // same way.
    std::optional<QString> descricao = text(json, {L("descricao")});
    if (!descricao)
        descricao = text(json, {L("descricaoPdv"), L("descricao_pdv")});
    std::optional<QString> unidade = text(json, {L("unidadeSigla"), L("unidade_sigla")});
    if (!unidade)
        unidade = text(json, {L("unidadeDescricao"), L("unidade_descricao")});
    // A missing price stays none, which is what lets the merge keep the local one. The row id is
    // not set here: it comes from the insert or from the matched local product.
    return Produto{
        .descricao = descricao.value_or(QString()),
        .codigo = text(json, {L("codProduto"), L("cod_produto")}),
        .codigoBarras = text(json, {L("codigoBarras"), L("codigo_barras")}),
        .unidade = unidade,
        .preco = JsonValues::readDecimal(json, {L("precoVenda"), L("preco_venda")}),
        .fracaoQtde = JsonValues::readDecimal(json, {L("fracaoQtde"), L("fracao_qtde")}).value_or(1.0),
        .idProdutoHadrel = JsonValues::readInt(json, {L("idProdutoHadrel"), L("id_produto_hadrel")}),
    };
}

// A field left out of this comparison would not be saved when it alone changed. sincronizado is
// included so that a local row not yet marked is written even if its values are equal, as merged
// has it true.
bool SyncProdutosApi::produtoMudou(const Produto &local, const Produto &merged) {
    return local.codigo != merged.codigo || local.descricao != merged.descricao ||
           local.codigoBarras != merged.codigoBarras || local.unidade != merged.unidade ||
           local.preco != merged.preco || local.fracaoQtde != merged.fracaoQtde ||
           local.idProdutoHadrel != merged.idProdutoHadrel || local.sincronizado != merged.sincronizado;
}

std::optional<QDateTime> SyncProdutosApi::dateTimeValue(const QJsonObject &json) {
    return JsonValues::readDate(json,
                                {L("updatedAt"), L("updated_at"), L("sourceUpdatedAt"),
                                 L("source_updated_at"), L("ultimaSincronizacao"), L("ultima_sincronizacao"),
                                 L("dataAtualizacao"), L("data_atualizacao")});
}

SyncCount SyncProdutosApi::removerProdutosNaoSincronizados(DatabaseHelper &db,
                                                           const QSet<QString> &codigosVistos) {
    // The products are gathered first and deleted after the query has ended, so the table does not
    // change while it is being read.
    QList<std::pair<qint64, QString>> ausentes;
    try {
        db.database()->forEachRowValues(
            QStringLiteral("SELECT id, codigo FROM produtos WHERE sincronizado = 1 ORDER BY descricao"), {},
            [&](const QVariantList &row) {
                // Trimmed like the codes in codigosVistos, or a stored " 12 " would look absent. A
                // product with a blank code cannot be compared and is kept, as is one not marked
                // synchronised, which the query skips.
                const QString codigo = row[1].toString().trimmed();
                if (!codigo.isEmpty() && !codigosVistos.contains(codigo))
                    ausentes.append({row[0].toLongLong(), codigo});
            });
    } catch (const std::exception &error) {
        qWarning().noquote() << "[SYNC API] Erro ao buscar produtos locais para remocao:"
                             << LogText::failure(error);
        // Reported as incomplete, which keeps the caller from recording the watermarks.
        return {0, false};
    }
    int removidos = 0;
    bool completo = true;
    for (const auto &[id, codigo] : ausentes) {
        // Each product has its own try, so one that cannot be deleted does not stop the rest. If
        // one of three is refused by a foreign key and the other deletions return 1 each, the
        // result is 2 and still complete.
        try {
            removidos += db.deleteProduto(id);
        } catch (const std::exception &error) {
            // One an order item refers to stays for good; any other failure is the pass's own.
            completo = completo && DatabaseError::refusedByForeignKey(error);
            qWarning().noquote() << "[SYNC API] Erro ao remover produto" << codigo << ":"
                                 << LogText::failure(error);
        }
    }
    return {removidos, completo};
}
