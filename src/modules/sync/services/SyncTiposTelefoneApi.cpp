#include "modules/sync/services/SyncTiposTelefoneApi.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncPageLoop.h"
#include "utils/JsonValues.h"

#include <QDebug>
#include <QHash>

namespace {

using L = QLatin1StringView;

constexpr int kDiasEntreDownloads = 7;

std::optional<qint64> intValue(const QJsonObject &json, JsonValues::Keys keys) {
    return JsonValues::readInt(json, keys);
}

std::optional<QString> stringValue(const QJsonObject &json, JsonValues::Keys keys) {
    return JsonValues::readText(json, keys);
}

} // namespace

SyncCount SyncTiposTelefoneApi::sincronizarTiposTelefone(DatabaseHelper &db, DrevantApiService &api,
                                                         const Clock &clock) {
    if (!db.podeSincronizar(SyncControlKeys::tiposTelefone, kDiasEntreDownloads, clock))
        return 0;

    QHash<std::pair<qint64, qint64>, qint64> indice; // (branch, ERP id) → row id
    for (const DbRow &row :
         db.database()->query(QStringLiteral("SELECT * FROM tipos_telefone ORDER BY id"))) {
        const TipoTelefone tipo = TipoTelefone::fromMap(row);
        if (tipo.id)
            indice.insert({tipo.codFilial, tipo.idTipoTelefone}, *tipo.id);
    }

    int count = 0;
    const SyncPageLoopConfig config{.path = QStringLiteral("tipos-telefone"),
                                    .limit = 500,
                                    .listKeys = {L("tiposTelefone")},
                                    .errors = SyncPageErrors::swallowAll,
                                    .totalPages = SyncTotalPages::totalPagesOnly,
                                    .what = QStringLiteral("tipos de telefone")};
    const SyncLoopEnd end =
        SyncPageLoop::run(api, clock, config, [&](const QJsonArray &list, const QJsonObject &) {
            for (const QJsonValue &item : list) {
                if (!item.isObject())
                    continue;
                TipoTelefone tipo = mapApiTipoToModel(item.toObject());
                if (tipo.idTipoTelefone == 0)
                    continue;
                if (const auto known = indice.constFind({tipo.codFilial, tipo.idTipoTelefone});
                    known != indice.constEnd()) {
                    tipo.id = *known;
                    db.updateTipoTelefone(tipo);
                    continue;
                }
                indice.insert({tipo.codFilial, tipo.idTipoTelefone}, db.insertTipoTelefone(tipo));
                ++count;
            }
        });

    if (end == SyncLoopEnd::lastPage)
        db.registrarSincronizacao(SyncControlKeys::tiposTelefone, clock);
    qDebug().noquote() << "[SYNC API] Tipos de telefone sincronizados:" << count << "novo(s).";
    return {count, end == SyncLoopEnd::lastPage};
}

TipoTelefone SyncTiposTelefoneApi::mapApiTipoToModel(const QJsonObject &json) {
    std::optional<qint64> id = intValue(json, {L("idTipoTelefoneHadrel"), L("id_tipo_telefone_hadrel")});
    if (!id)
        id = intValue(json, {L("idTipo"), L("id_tipo_telefone")});
    if (!id)
        id = intValue(json, {L("id"), L("id_tipo")});
    std::optional<QString> nome = stringValue(json, {L("descTipoTelefone"), L("desc_tipo_telefone")});
    if (!nome)
        nome = stringValue(json, {L("nom_tip_tel")});
    if (!nome)
        nome = stringValue(json, {L("descricao")});
    return TipoTelefone{
        .idTipoTelefone = id.value_or(0),
        .codFilial = intValue(json, {L("codFilial"), L("cod_filial")}).value_or(0),
        .codTipTel = intValue(json, {L("codTipoTel"), L("cod_tip_tel")}).value_or(id.value_or(0)),
        .nomTipTel = nome.value_or(QString()),
        .sglTipTel = stringValue(json, {L("sglTipoTel"), L("sgl_tip_tel")}),
        .situacao = stringValue(json, {L("situacao"), L("sit")}).value_or(QStringLiteral("A")),
    };
}
