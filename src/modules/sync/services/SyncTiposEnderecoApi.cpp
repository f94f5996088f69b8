#include "modules/sync/services/SyncTiposEnderecoApi.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncTiposDownload.h"
#include "utils/JsonValues.h"

#include <QSet>

namespace {

using L = QLatin1StringView;

std::optional<qint64> intValue(const QJsonObject &json, JsonValues::Keys keys) {
    return JsonValues::readInt(json, keys);
}

std::optional<QString> stringValue(const QJsonObject &json, JsonValues::Keys keys) {
    return JsonValues::readText(json, keys);
}

} // namespace

SyncCount SyncTiposEnderecoApi::sincronizarTiposEndereco(DatabaseHelper &db, DrevantApiService &api,
                                                         const Clock &clock) {
    static const SyncTiposDownload<TipoEndereco> download{.table = QStringLiteral("tipos_endereco"),
                                                          .path = QStringLiteral("tipos-endereco"),
                                                          .listKey = L("tiposEndereco"),
                                                          .controlKey = SyncControlKeys::tiposEndereco,
                                                          .what = QStringLiteral("tipos de endereco"),
                                                          .erpId = &TipoEndereco::idTipoEnd,
                                                          .fromApi = &mapApiTipoToModel,
                                                          .insert = &DatabaseHelper::insertTipoEndereco,
                                                          .update = &DatabaseHelper::updateTipoEndereco};
    return baixarTipos(db, api, clock, download, pareceFallbackLegado(db.getAllTiposEndereco()));
}

TipoEndereco SyncTiposEnderecoApi::mapApiTipoToModel(const QJsonObject &json) {
    std::optional<qint64> id = intValue(json, {L("idTipoEnderecoHadrel"), L("id_tipo_endereco_hadrel")});
    if (!id)
        id = intValue(json, {L("idTipo"), L("id_tipo_end")});
    if (!id)
        id = intValue(json, {L("id"), L("id_tipo")});
    std::optional<qint64> codigo = intValue(json, {L("codTipoEnd"), L("cod_tipo_end")});
    if (!codigo)
        codigo = intValue(json, {L("codTipEnd"), L("cod_tip_end")});
    std::optional<QString> descricao = stringValue(json, {L("descTipoEndereco"), L("desc_tipo_endereco")});
    if (!descricao)
        descricao = stringValue(json, {L("descEndereco"), L("desc_endereco")});
    if (!descricao)
        descricao = stringValue(json, {L("descTipEnd"), L("desc_tip_end")});
    if (!descricao)
        descricao = stringValue(json, {L("descricao")});
    return TipoEndereco{
        .idTipoEnd = id.value_or(0),
        .codFilial = intValue(json, {L("codFilial"), L("cod_filial")}).value_or(0),
        .codTipoEnd = codigo.value_or(id.value_or(0)),
        .descEndereco = descricao.value_or(QString()),
        .situacao = stringValue(json, {L("situacao"), L("sit")}).value_or(QStringLiteral("A")),
    };
}

bool SyncTiposEnderecoApi::pareceFallbackLegado(const QList<TipoEndereco> &tipos) {
    if (tipos.size() > 2)
        return false;
    QSet<QString> descricoes;
    for (const TipoEndereco &tipo : tipos)
        descricoes.insert(TipoEndereco::normalizarDescricao(tipo.descEndereco));
    return descricoes.contains(QStringLiteral("PRINCIPAL")) && descricoes.contains(QStringLiteral("ENTREGA"));
}
