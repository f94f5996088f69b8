/*
 * Downloads the payment conditions page by page and merges each one into the local tables. An item
 * goes through mapApiCondicaoToModel, which checks its shape, and then processar, which looks for
 * the stored row with encontrar, inserts or updates it, and lets mesmasParcelas decide whether the
 * instalments are replaced. Mapping ends before the transaction opens, and each condition has a
 * transaction of its own, so a failing one does not undo those already committed.
 */
#include "modules/sync/services/SyncCondicoesPagamentoApi.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncPageLoop.h"
#include "utils/JsonValues.h"

#include <QDebug>

#include <algorithm>

namespace {

using L = QLatin1StringView;

// Two full passes, not one either-or test: a row with the same id wins even when a row sharing
// only the code stands earlier in the list. Both passes also require the same codFilial, and two
// absent branches compare as equal.
std::optional<CondicaoPagamento> encontrar(const QList<CondicaoPagamento> &candidatas,
                                           const CondicaoPagamento &server) {
    if (server.idCondicao)
        for (const CondicaoPagamento &condicao : candidatas)
            if (condicao.idCondicao == server.idCondicao && condicao.codFilial == server.codFilial)
                return condicao;
    // An absent or empty code identifies nothing; without this test, two conditions with no code
    // in the same branch would be taken for one.
    if (!server.codigo.value_or(QString()).isEmpty())
        for (const CondicaoPagamento &condicao : candidatas)
            if (condicao.codigo == server.codigo && condicao.codFilial == server.codFilial)
                return condicao;
    return std::nullopt;
}

} // namespace

SyncCount SyncCondicoesPagamentoApi::sincronizarCondicoesPagamento(DatabaseHelper &db, DrevantApiService &api,
                                                                   const Clock &clock) {
    const std::optional<QString> tenant = db.getTenantCnpjAtual();
    int count = 0;
    const SyncPageLoopConfig config{.path = QStringLiteral("condicoes-pagamento"),
                                    .limit = 200,
                                    .listKeys = {L("condicoesPagamento")},
                                    .errors = SyncPageErrors::swallowAll,
                                    .what = QStringLiteral("condições de pagamento"),
                                    .prefetchNextPage = true};
    const SyncLoopEnd end =
        SyncPageLoop::run(api, clock, config, [&](const QJsonArray &list, const QJsonObject &) {
            SyncPageLoop::forEachObject(
                list, QStringLiteral("condição de pagamento"), [&](const QJsonObject &json) {
                    // The count grows only after processar returns, so a condition whose
                    // transaction throws is not counted.
                    if (processar(db, mapApiCondicaoToModel(json), tenant, clock.now()))
                        ++count;
                });
        });
    qDebug().noquote() << "[SYNC API] Condições de pagamento sincronizadas:" << count;
    // Any end other than the last page is reported as incomplete, while the count still holds what
    // was written until then.
    return {count, end == SyncLoopEnd::lastPage};
}

// Both lists are taken by value because they are sorted here: the caller still inserts the
// received instalments in the order they came. Stored 1, 2, 3 against received 3, 1, 2 are the
// same when their other fields match.
bool SyncCondicoesPagamentoApi::mesmasParcelas(QList<CondicaoPagamentoDetalhe> guardadas,
                                               QList<CondicaoPagamentoDetalhe> recebidas) {
    const auto porParcela = [](const CondicaoPagamentoDetalhe &a, const CondicaoPagamentoDetalhe &b) {
        return a.parcela < b.parcela;
    };
    // The sort is stable, so instalments that share a number keep their relative order and are
    // compared in that order.
    std::stable_sort(guardadas.begin(), guardadas.end(), porParcela);
    std::stable_sort(recebidas.begin(), recebidas.end(), porParcela);
    // Given both ends, std::equal also answers false for lists of different lengths, so an
    // instalment added or dropped counts as a difference.
    return std::equal(guardadas.cbegin(), guardadas.cend(), recebidas.cbegin(), recebidas.cend(),
                      [](const CondicaoPagamentoDetalhe &a, const CondicaoPagamentoDetalhe &b) {
                          return a.codFilial == b.codFilial && a.parcela == b.parcela && a.dias == b.dias &&
                                 a.juros == b.juros && a.desconto == b.desconto;
                      });
}

SyncCondicoesPagamentoApi::ServerCondicao
SyncCondicoesPagamentoApi::mapApiCondicaoToModel(const QJsonObject &json) {
    // The idCondicaoHadrel spellings come first; the plain id is read only when they give nothing.
    std::optional<qint64> idCondicao =
        JsonValues::readInt(json, {L("idCondicaoHadrel"), L("id_condicao_hadrel")});
    if (!idCondicao)
        idCondicao = JsonValues::readInt(json, {L("idCondicao"), L("id_condicao")});
    // An absent or null list passes and becomes an empty array below, which processar takes as
    // "leave the stored instalments alone". Any other type that is not a list is an error.
    const QJsonValue detalhes = json.value(L("detalhes"));
    if (!detalhes.isUndefined() && !detalhes.isNull() && !detalhes.isArray())
        throw JsonTypeError(QStringLiteral("JSON inesperado: \"detalhes\" deveria ser lista, recebido %1")
                                .arg(JsonValues::typeName(detalhes)));
    // Every instalment must be readable before anything is written.
    for (const QJsonValue &detalhe : detalhes.toArray())
        if (!detalhe.isObject())
            throw JsonTypeError(QStringLiteral("JSON inesperado: parcela deveria ser objeto, recebido %1")
                                    .arg(JsonValues::typeName(detalhe)));
    return ServerCondicao{
        .condicao =
            CondicaoPagamento{
                .idCondicao = idCondicao,
                .codigo = JsonValues::readText(json, {L("codCondicao"), L("cod_condicao")}),
                .codFilial = JsonValues::readInt(json, {L("codFilial"), L("cod_filial")}),
                .descricao = JsonValues::readText(json, {L("descricao")}).value_or(QString()),
                .parcelas = int(JsonValues::readInt(json, {L("parcelas")}).value_or(1)),
            },
        .detalhes = detalhes.toArray(),
    };
}

bool SyncCondicoesPagamentoApi::processar(DatabaseHelper &db, const ServerCondicao &server,
                                          const std::optional<QString> &tenant, const QDateTime &now) {
    const CondicaoPagamento &recebida = server.condicao;
    return db.database()->transaction([&] {
        // Read again for each condition, so one repeated in the download finds the row its first
        // appearance inserted.
        const std::optional<CondicaoPagamento> local = encontrar(db.getAllCondicoesPagamento(), recebida);
        bool contada = false;
        qint64 idLocal = 0;
        if (!local) {
            CondicaoPagamento nova = recebida;
            nova.tenantCnpj = tenant;
            // A new condition goes after the existing ones: with a highest order of 4 it gets 5.
            nova.ordemExibicao = db.getMaxOrdemCondicaoPagamento() + 1;
            nova.dataCriacao = now;
            nova.ultimaSincronizacao = now;
            nova.sincronizado = true;
            idLocal = db.insertCondicaoPagamento(nova);
            contada = true;
        } else {
            idLocal = *local->id;
            const bool igual = local->descricao == recebida.descricao &&
                               local->idCondicao == recebida.idCondicao && local->codigo == recebida.codigo &&
                               local->parcelas == recebida.parcelas;
            if (!igual) {
                // Starting from the stored row keeps what the server does not send, such as its
                // id, ordemExibicao and dataCriacao. An absent id or code likewise keeps the
                // stored value.
                CondicaoPagamento atualizada = *local;
                atualizada.idCondicao = recebida.idCondicao ? recebida.idCondicao : local->idCondicao;
                atualizada.codigo = recebida.codigo ? recebida.codigo : local->codigo;
                atualizada.codFilial = recebida.codFilial ? recebida.codFilial : local->codFilial;
                atualizada.tenantCnpj = tenant ? tenant : local->tenantCnpj;
                atualizada.descricao = recebida.descricao;
                atualizada.parcelas = recebida.parcelas;
                atualizada.ultimaSincronizacao = now;
                atualizada.sincronizado = true;
                db.updateCondicaoPagamento(atualizada);
                contada = true;
            }
        }
        // Runs for new, changed and unchanged conditions alike, since instalments can differ while
        // the condition itself is equal. In that case they are rewritten but contada stays false.
        if (!server.detalhes.isEmpty()) {
            QList<CondicaoPagamentoDetalhe> parcelas;
            for (const QJsonValue &value : server.detalhes) {
                const QJsonObject detalhe = value.toObject();
                // Instalments hang on the local row id and take the branch of the condition, not
                // one of their own. Missing fields get defaults: an object with only "dias": 30
                // becomes instalment 1, 30 days, with no interest or discount.
                parcelas.append(CondicaoPagamentoDetalhe{
                    .idCondicao = idLocal,
                    .codFilial = recebida.codFilial,
                    .parcela = int(JsonValues::readInt(detalhe, {L("parcela")}).value_or(1)),
                    .dias = int(JsonValues::readInt(detalhe, {L("dias")}).value_or(0)),
                    .juros = JsonValues::readDecimal(detalhe, {L("juros")}).value_or(0.0),
                    .desconto = JsonValues::readDecimal(detalhe, {L("desconto")}).value_or(0.0),
                    .dataCriacao = now,
                    .sincronizado = true,
                });
            }
            // Instalments the server sends as they are stored keep their rows (and ids).
            if (!mesmasParcelas(db.getCondicaoPagamentoDetalhes(idLocal), parcelas)) {
                db.deleteCondicaoPagamentoDetalhes(idLocal);
                for (const CondicaoPagamentoDetalhe &parcela : std::as_const(parcelas))
                    db.insertCondicaoPagamentoDetalhe(parcela);
            }
        }
        return contada;
    });
}
