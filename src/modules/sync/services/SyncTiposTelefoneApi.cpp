/*
 * Supplies the phone-type side of the shared type download. It describes the table, the API path,
 * the mapper and the database methods, then leaves the gate, the matching and the writing to
 * baixarTipos. The mapper turns one API object into a model, trying alternative spellings and
 * filling in defaults.
 */
#include "modules/sync/services/SyncTiposTelefoneApi.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncTiposDownload.h"
#include "utils/JsonValues.h"

namespace {
using L = QLatin1StringView;
}

SyncCount SyncTiposTelefoneApi::sincronizarTiposTelefone(DatabaseHelper &db, DrevantApiService &api,
                                                         const Clock &clock) {
    // `erpId` names the field used with the branch to match stored rows, so it has to be the same
    // field the mapper fills from the server's id. `controlKey` is separate from that of the
    // address types, so each list keeps its own 7-day gate.
    static const SyncTiposDownload<TipoTelefone> download{.table = QStringLiteral("tipos_telefone"),
                                                          .path = QStringLiteral("tipos-telefone"),
                                                          .listKey = L("tiposTelefone"),
                                                          .controlKey = SyncControlKeys::tiposTelefone,
                                                          .what = QStringLiteral("tipos de telefone"),
                                                          .erpId = &TipoTelefone::idTipoTelefone,
                                                          .fromApi = &mapApiTipoToModel,
                                                          .insert = &DatabaseHelper::insertTipoTelefone,
                                                          .update = &DatabaseHelper::updateTipoTelefone};
    // `ignorarPrazo` is left at its default of false, so the gate always applies here, even when
    // the local table is empty.
    return baixarTipos(db, api, clock, download);
}

// The id's key groups are tried from specific to general, stopping at the first that gives a
// number. If none does, the id is 0 and baixarTipos leaves the type out.
TipoTelefone SyncTiposTelefoneApi::mapApiTipoToModel(const QJsonObject &json) {
    std::optional<qint64> id =
        JsonValues::readInt(json, {L("idTipoTelefoneHadrel"), L("id_tipo_telefone_hadrel")});
    if (!id)
        id = JsonValues::readInt(json, {L("idTipo"), L("id_tipo_telefone")});
    if (!id)
        id = JsonValues::readInt(json, {L("id"), L("id_tipo")});
    // A type without any readable description is still kept, with an empty name, because matching
    // depends on the branch and id alone.
    std::optional<QString> nome =
        JsonValues::readText(json, {L("descTipoTelefone"), L("desc_tipo_telefone")});
    if (!nome)
        nome = JsonValues::readText(json, {L("nom_tip_tel")});
    if (!nome)
        nome = JsonValues::readText(json, {L("descricao")});
    // A missing code takes the id, so id 3 without a code gives `codTipTel` 3, and 0 if the id is
    // missing too. The abbreviation has no default and stays unset, while a missing status becomes
    // "A".
    return TipoTelefone{
        .idTipoTelefone = id.value_or(0),
        .codFilial = JsonValues::readInt(json, {L("codFilial"), L("cod_filial")}).value_or(0),
        .codTipTel = JsonValues::readInt(json, {L("codTipoTel"), L("cod_tip_tel")}).value_or(id.value_or(0)),
        .nomTipTel = nome.value_or(QString()),
        .sglTipTel = JsonValues::readText(json, {L("sglTipoTel"), L("sgl_tip_tel")}),
        .situacao = JsonValues::readText(json, {L("situacao"), L("sit")}).value_or(QStringLiteral("A")),
    };
}
