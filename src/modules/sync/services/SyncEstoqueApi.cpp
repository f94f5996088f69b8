#include "modules/sync/services/SyncEstoqueApi.h"

#include "database/DatabaseHelper.h"
#include "database/MultiRowInsert.h"
#include "modules/sync/services/SyncNextRequest.h"
#include "modules/sync/services/SyncPageLoop.h"
#include "modules/sync/services/SyncProdutoLookup.h"
#include "modules/sync/services/SyncWatermarks.h"
#include "platform/StopFlag.h"
#include "services/DrevantApiService.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/RateLimitException.h"
#include "utils/DateTimeCodec.h"
#include "utils/JsonValues.h"
#include "utils/LogText.h"
#include "utils/TestHook.h"

#include <QDebug>
#include <QSet>

using namespace std::chrono_literals;

namespace {

using L = QLatin1StringView;

const SyncWatermarks::Chaves kChaves{SyncControlKeys::estoqueApiSince, SyncControlKeys::estoqueLastFullSync};
constexpr int kLimite = 1000;

const QString kInsertHead =
    QStringLiteral("INSERT INTO produtos_estoque (id_produto, cod_filial, saldo_atual, "
                   "data_criacao, ultima_sincronizacao, sincronizado)");
const QString kInsertRow = QStringLiteral("(?, ?, ?, ?, ?, 1)");
// By the (product, branch) key, unique in the table: a row inserted by this download is
// rewritten without having read its id back.
const QString kUpdate =
    QStringLiteral("UPDATE produtos_estoque SET saldo_atual = ?, ultima_sincronizacao = ?, "
                   "sincronizado = 1 WHERE id_produto = ? AND cod_filial = ?");

// Product id and branch code in one key; local ids stay far below 2^32.
quint64 chave(qint64 idProduto, qint64 codFilial) {
    return (quint64(idProduto) << 32) ^ quint64(quint32(codFilial));
}

// What one download keeps: the products and the stored rows' keys, the count, and whether a
// row failed that the next run must bring again (stock rows carry no change time).
struct Estado {
    std::shared_ptr<Database> connection;
    SyncProdutoLookup produtos;
    QSet<quint64> guardados; // (product, branch)
    int count = 0;
    SyncWatermarks::MaisRecente linhas;
};

TestHook<> &aoGravarPagina() {
    static TestHook<> hook;
    return hook;
}

} // namespace

SyncCount SyncEstoqueApi::sincronizarEstoque(DatabaseHelper &db, DrevantApiService &api, const Clock &clock) {
    Estado estado;
    bool chegouAoFim = false;
    SyncWatermarks::Modo modo;
    const QDateTime inicio = clock.now().toUTC();

    // Writes one batch in one transaction; a row that fails is logged and skipped. A batch that
    // a power cut drops comes again: the watermark is written only after the last one, at the
    // connection's own level, so its commit need not wait for the disk.
    const auto processarPagina = [&](const QJsonArray &list) {
        if (list.isEmpty())
            return;
        const QString agora = DateTimeCodec::toIso(clock.now());
        // What a batch counts is only added once it is committed.
        int doLote = 0;
        // New rows wait to be inserted many to a statement, until the batch's end or a rewrite.
        MultiRowInsert novos(*estado.connection, kInsertHead, kInsertRow);
        QList<quint64> chavesNovas; // the key of each waiting row
        const auto inserirNovos = [&] {
            novos.flush([&](qsizetype row, const std::exception &error) {
                SyncPageLoop::logItemError(QStringLiteral("estoque"), error);
                estado.guardados.remove(chavesNovas.at(row));
                --doLote;
                estado.linhas.falhou(std::nullopt, error);
            });
            chavesNovas.clear();
        };
        const Database::RelaxedCommits relaxed;
        estado.connection->transaction([&] {
            aoGravarPagina()();
            SyncPageLoop::forEachObject(
                list, QStringLiteral("estoque"), *estado.connection, [&](const QJsonObject &json) {
                    const std::optional<qint64> codFilial =
                        JsonValues::readInt(json, {L("codFilial"), L("cod_filial")});
                    if (!codFilial)
                        return;
                    const std::optional<qint64> idProduto = estado.produtos.resolve(json);
                    if (!idProduto)
                        return;
                    const double saldo =
                        JsonValues::readDecimal(json, {L("saldoAtual"), L("saldo_atual")}).value_or(0);
                    const quint64 key = chave(*idProduto, *codFilial);
                    if (!estado.guardados.contains(key)) {
                        novos.add({*idProduto, *codFilial, saldo, agora, agora});
                        chavesNovas.append(key);
                        estado.guardados.insert(key);
                        ++doLote;
                        return;
                    }
                    estado.linhas.gravar(std::nullopt, [&] {
                        if (novos.pending() > 0)
                            inserirNovos(); // the row may be one of them
                        if (estado.connection->update(kUpdate, {saldo, agora, *idProduto, *codFilial}) > 0)
                            ++doLote;
                    });
                });
            inserirNovos();
        });
        estado.count += doLote;
    };

    try {
        estado.connection = db.database();
        estado.produtos = SyncProdutoLookup::load(*estado.connection, SyncProdutoLookup::Repeated::firstWins);
        estado.connection->forEachRowValues(
            QStringLiteral("SELECT id_produto, cod_filial FROM produtos_estoque"), {},
            [&](const QVariantList &row) {
                estado.guardados.insert(chave(row[0].toLongLong(), row[1].toLongLong()));
            });
        modo = SyncWatermarks::decidir(db, kChaves, 2s, clock);

        // Cursor mode, as long as the server confirms it. The next cursor's page is asked for
        // while a page is written: the overlap hides the server's time.
        bool modoPagina = false;
        qint64 afterId = 0;
        const auto pedir = [&](qint64 depois) {
            DrevantApiService::QueryParams query{{QStringLiteral("limit"), QString::number(kLimite)},
                                                 {QStringLiteral("after_id"), QString::number(depois)}};
            query.append(modo.query());
            return api.get(QStringLiteral("produtos/estoque"), query);
        };
        SyncNextRequest seguinte(api);
        for (bool primeira = true;; primeira = false) {
            std::optional<QJsonObject> data;
            try {
                data = parseDataPayload(seguinte.pending() ? seguinte.take() : pedir(afterId));
            } catch (const std::exception &error) {
                SyncPageLoop::throwIfRateLimit(error, false, clock);
                qWarning().noquote() << "❌ [SYNC API] Erro ao buscar estoque (cursor after_id=" << afterId
                                     << "):" << LogText::failure(error);
                throw;
            }
            // Between batches: a run asked to stop writes no further batch, not even one fetched
            // early or come while the stop was asked.
            StopFlag::throwIfRaised();
            if (!data) {
                modoPagina = primeira;
                break;
            }
            std::optional<qint64> proximo;
            bool temMais = false;
            {
                // The batch's references end with this block: the page is then freed where it
                // was parsed.
                const QJsonObject pagination = data->value(L("pagination")).toObject();
                if (primeira && !isCursorPagination(pagination)) {
                    modoPagina = true;
                    break;
                }
                const QJsonValue lista = data->value(L("estoque"));
                if (!lista.isUndefined() && !lista.isNull() && !lista.isArray())
                    throw JsonTypeError(QStringLiteral("JSON inesperado: \"estoque\" deveria ser lista"));
                proximo = readNextAfterId(pagination);
                temMais = pagination.value(L("hasMore")) == QJsonValue(true) && proximo;
                if (temMais && *proximo > afterId)
                    seguinte.start([&pedir, depois = *proximo] { return pedir(depois); });
                processarPagina(lista.toArray());
            }
            seguinte.release(*std::move(data));
            if (!temMais) {
                chegouAoFim = true;
                break;
            }
            if (*proximo <= afterId) {
                qWarning().noquote() << "⚠️ [SYNC API] estoque - o cursor não avançou de" << afterId
                                     << "; paginação interrompida";
                break;
            }
            afterId = *proximo;
        }

        if (modoPagina) {
            const SyncPageLoopConfig config{.path = QStringLiteral("produtos/estoque"),
                                            .limit = kLimite,
                                            .extraQuery = modo.query(),
                                            .listKeys = {L("estoque")},
                                            .what = QStringLiteral("estoque da API"),
                                            .prefetchNextPage = true};
            chegouAoFim =
                SyncPageLoop::run(api, clock, config, [&](const QJsonArray &list, const QJsonObject &) {
                    processarPagina(list);
                }) == SyncLoopEnd::lastPage;
        }
    } catch (const RateLimitException &) {
        throw;
    } catch (const DrevantReauthRequiredException &) {
        throw;
    } catch (const std::exception &error) {
        qWarning().noquote() << "❌ [SYNC API] Erro na sincronização de estoque:" << LogText::failure(error);
        return {estado.count, false};
    }

    // Rows carry no change time: the next delta asks from when this download began, unless a
    // row failed to be written; then both rows stay, so the next run asks for it again.
    bool completo = chegouAoFim && estado.linhas.todasGravadas();
    if (completo)
        completo = SyncWatermarks::registrar(db, kChaves, modo, inicio, clock);
    qDebug().noquote() << "[SYNC API] Estoque sincronizado:" << estado.count;
    return {estado.count, completo};
}

void SyncEstoqueApi::setGanchoAoGravarPaginaParaTeste(std::function<void()> gancho) {
    aoGravarPagina().set(std::move(gancho));
}

bool SyncEstoqueApi::isCursorPagination(const QJsonObject &pagination) {
    return pagination.value(L("cursorMode")) == QJsonValue(true);
}

std::optional<qint64> SyncEstoqueApi::readNextAfterId(const QJsonObject &pagination) {
    return JsonValues::lenientInt(pagination.value(L("nextAfterId")));
}

std::optional<QJsonObject> SyncEstoqueApi::parseDataPayload(const QJsonObject &answer) {
    if (answer.value(L("success")) != QJsonValue(true))
        return std::nullopt;
    const QJsonValue data = answer.value(L("data"));
    if (data.isUndefined() || data.isNull())
        return std::nullopt;
    if (!data.isObject())
        throw JsonTypeError(QStringLiteral("JSON inesperado: \"data\" deveria ser objeto, recebido %1")
                                .arg(JsonValues::typeName(data)));
    return data.toObject();
}
