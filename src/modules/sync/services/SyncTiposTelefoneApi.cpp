#include "modules/sync/services/SyncTiposTelefoneApi.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncTiposDownload.h"
#include "utils/JsonValues.h"

namespace {

using L = QLatin1StringView;

std::optional<qint64> intValue(const QJsonObject &json, JsonValues::Keys keys) {
    return JsonValues::readInt(json, keys);
}

std::optional<QString> stringValue(const QJsonObject &json, JsonValues::Keys keys) {
    return JsonValues::readText(json, keys);
}

} // namespace

SyncCount SyncTiposTelefoneApi::sincronizarTiposTelefone(DatabaseHelper &db, DrevantApiService &api,
                                                         const Clock &clock) {
    static const SyncTiposDownload<TipoTelefone> download{.table = QStringLiteral("tipos_telefone"),
                                                          .path = QStringLiteral("tipos-telefone"),
                                                          .listKey = L("tiposTelefone"),
                                                          .controlKey = SyncControlKeys::tiposTelefone,
                                                          .what = QStringLiteral("tipos de telefone"),
                                                          .erpId = &TipoTelefone::idTipoTelefone,
                                                          .fromApi = &mapApiTipoToModel,
                                                          .insert = &DatabaseHelper::insertTipoTelefone,
                                                          .update = &DatabaseHelper::updateTipoTelefone};
    return baixarTipos(db, api, clock, download);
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
