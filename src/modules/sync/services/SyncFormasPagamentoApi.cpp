/*
 * Downloads the payment forms page by page and merges each into the local table. Every item is
 * mapped by mapApiFormaToModel, matched against the stored forms by id and then by code, and
 * finally inserted, updated or left alone. Only inserts that took effect and updates add to the
 * count.
 */
#include "modules/sync/services/SyncFormasPagamentoApi.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncPageLoop.h"
#include "utils/JsonValues.h"

#include <QDebug>

namespace {

using L = QLatin1StringView;

} // namespace

SyncCount SyncFormasPagamentoApi::sincronizarFormasPagamento(DatabaseHelper &db, DrevantApiService &api,
                                                             const Clock &clock) {
    const std::optional<QString> tenant = db.getTenantCnpjAtual();
    int count = 0;
    const SyncPageLoopConfig config{.path = QStringLiteral("formas-pagamento"),
                                    .limit = 200,
                                    .listKeys = {L("formasPagamento")},
                                    .errors = SyncPageErrors::swallowAll,
                                    .what = QStringLiteral("formas de pagamento"),
                                    .prefetchNextPage = true};
    const SyncLoopEnd end =
        SyncPageLoop::run(api, clock, config, [&](const QJsonArray &list, const QJsonObject &) {
            SyncPageLoop::forEachObject(
                list, QStringLiteral("forma de pagamento"), [&](const QJsonObject &json) {
                    const FormaPagamento server = mapApiFormaToModel(json);
                    // Read again for each item, so a form repeated in the download matches the row
                    // inserted moments before instead of being inserted twice.
                    const QList<FormaPagamento> candidatas = db.getAllFormasPagamento();
                    std::optional<FormaPagamento> local;
                    // The id is tried over the whole list before the code is considered, so a form
                    // matching by id wins over an earlier one matching only by code. Either way
                    // codFilial must be equal, two absent branches included.
                    if (server.idForma)
                        for (const FormaPagamento &forma : candidatas)
                            if (forma.idForma == server.idForma && forma.codFilial == server.codFilial) {
                                local = forma;
                                break;
                            }
                    // An empty code is no key: forms without one would otherwise all match each
                    // other within a branch.
                    if (!local && !server.codigo.value_or(QString()).isEmpty())
                        for (const FormaPagamento &forma : candidatas)
                            if (forma.codigo == server.codigo && forma.codFilial == server.codFilial) {
                                local = forma;
                                break;
                            }

                    const QDateTime now = clock.now();
                    if (!local) {
                        FormaPagamento nova = server;
                        nova.tenantCnpj = tenant;
                        // Places the new form after the existing ones: a highest order of 7 gives
                        // 8.
                        nova.ordemExibicao = db.getMaxOrdemFormaPagamento() + 1;
                        nova.dataCriacao = now;
                        nova.ultimaSincronizacao = now;
                        nova.sincronizado = true;
                        // A row a unique index refuses is not stored, and not counted.
                        if (db.insertFormaPagamento(nova) > 0)
                            ++count;
                        return;
                    }
                    // An equal form is not written at all, so its ultimaSincronizacao stays as it
                    // was. The branch needs no comparison, because the match already required it
                    // to be equal.
                    if (local->descricao == server.descricao && local->idForma == server.idForma &&
                        local->codigo == server.codigo)
                        return;
                    // The copy carries over what the server does not send, such as ordemExibicao
                    // and dataCriacao; an id or code missing from the answer keeps its stored
                    // value too.
                    FormaPagamento atualizada = *local;
                    atualizada.idForma = server.idForma ? server.idForma : local->idForma;
                    atualizada.codigo = server.codigo ? server.codigo : local->codigo;
                    atualizada.codFilial = server.codFilial ? server.codFilial : local->codFilial;
                    atualizada.tenantCnpj = tenant ? tenant : local->tenantCnpj;
                    atualizada.descricao = server.descricao;
                    atualizada.ultimaSincronizacao = now;
                    atualizada.sincronizado = true;
                    db.updateFormaPagamento(atualizada);
                    ++count;
                });
        });
    qDebug().noquote() << "[SYNC API] Formas de pagamento sincronizadas:" << count;
    // Complete only when the last page was reached; forms written before an earlier end remain
    // stored and counted.
    return {count, end == SyncLoopEnd::lastPage};
}

FormaPagamento SyncFormasPagamentoApi::mapApiFormaToModel(const QJsonObject &json) {
    // The idFormaHadrel spellings take precedence, with the plain id as fallback. If neither is
    // there the id stays empty, and matching relies on the code alone.
    std::optional<qint64> idForma = JsonValues::readInt(json, {L("idFormaHadrel"), L("id_forma_hadrel")});
    if (!idForma)
        idForma = JsonValues::readInt(json, {L("idForma"), L("id_forma")});
    return FormaPagamento{
        .idForma = idForma,
        .codigo = JsonValues::readText(json, {L("codForma"), L("cod_forma")}),
        .codFilial = JsonValues::readInt(json, {L("codFilial"), L("cod_filial")}),
        .descricao = JsonValues::readText(json, {L("descricao")}).value_or(QString()),
    };
}
