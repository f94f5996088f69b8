/*
 * Downloads the active price tables page by page and merges them into the local database by code.
 * Each item is mapped to a model, looked up by its code, then either merged into the stored row or
 * inserted at the end of the display order. A local table absent from the answer is left as it is.
 * The result counts insertions and is complete only when the page loop reached the last page.
 */
#include "modules/sync/services/SyncTabelasPrecoApi.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncPageLoop.h"
#include "utils/JsonValues.h"

#include <QDebug>

namespace {

using L = QLatin1StringView;

} // namespace

SyncCount SyncTabelasPrecoApi::sincronizarTabelasPreco(DatabaseHelper &db, DrevantApiService &api,
                                                       const Clock &clock) {
    int count = 0;
    const SyncPageLoopConfig config{.path = QStringLiteral("tabelas-preco"),
                                    .limit = 200,
                                    .extraQuery = {{QStringLiteral("ativo"), QStringLiteral("true")}},
                                    .listKeys = {L("tabelasPreco")},
                                    .unaccentedMark = true,
                                    .what = QStringLiteral("tabelas de preço"),
                                    .prefetchNextPage = true};
    const SyncLoopEnd end =
        SyncPageLoop::run(api, clock, config, [&](const QJsonArray &list, const QJsonObject &) {
            if (list.isEmpty())
                return;
            // Read again for each page, so it takes in what earlier pages inserted. If the highest
            // position is 7, two new tables get 8 and 9, and the next page starts at 10. An empty
            // page returns before this query.
            int proximaOrdem = db.getMaxOrdemTabelaPreco() + 1;
            SyncPageLoop::forEachObject(
                list, QStringLiteral("tabela de preço"), [&](const QJsonObject &json) {
                    const TabelaPreco server = mapApiTabelaToModel(json);
                    // The code is the only key for matching, so a table without one is skipped; it
                    // could not be recognised at the next run.
                    if (!server.codigo)
                        return;
                    const QDateTime now = clock.now();
                    if (const std::optional<TabelaPreco> local = db.getTabelaPrecoByCodigo(*server.codigo)) {
                        // Starting from the stored row keeps what the server does not send, such
                        // as the row's id, its `ordemExibicao` and its `dataCriacao`. A code
                        // repeated in the download ends up here the second time and is not counted
                        // again.
                        TabelaPreco atualizada = *local;
                        atualizada.nome = server.nome;
                        atualizada.codigo = server.codigo;
                        atualizada.tipo = server.tipo;
                        atualizada.percentual = server.percentual;
                        atualizada.ultimaSincronizacao = now;
                        atualizada.sincronizado = true;
                        db.updateTabelaPreco(atualizada);
                        return;
                    }
                    TabelaPreco nova = server;
                    nova.ordemExibicao = proximaOrdem;
                    nova.dataCriacao = now;
                    nova.ultimaSincronizacao = now;
                    nova.sincronizado = true;
                    db.insertTabelaPreco(nova);
                    // Moves on only after the insert returns, so updated and skipped tables leave
                    // no gaps in the display order.
                    ++proximaOrdem;
                    ++count;
                });
        });
    qDebug().noquote() << "[SYNC API] Tabelas de preço novas:" << count;
    return {count, end == SyncLoopEnd::lastPage};
}

// `descricao` is read only when neither spelling of the more specific key gives a text. The name
// falls back to an empty string, but the code stays optional so that the caller can tell a missing
// code and skip the table.
TabelaPreco SyncTabelasPrecoApi::mapApiTabelaToModel(const QJsonObject &json) {
    std::optional<QString> nome = JsonValues::readText(json, {L("descTabela"), L("desc_tabela")});
    if (!nome)
        nome = JsonValues::readText(json, {L("descricao")});
    return TabelaPreco{
        .nome = nome.value_or(QString()),
        .codigo = JsonValues::readText(json, {L("codTabela"), L("cod_tabela")}),
        .tipo = JsonValues::readText(json, {L("tipo")}),
        .percentual = JsonValues::readDecimal(json, {L("percentual")}),
    };
}
