/*
 * Supplies the address-type side of the shared type download: the table, the API path, the mapper
 * and the database methods that baixarTipos works with. It also decides whether the time gate
 * applies, by checking if the local types look like the built-in pair. The mapper accepts several
 * spellings of each field and fills in defaults.
 */
#include "modules/sync/services/SyncTiposEnderecoApi.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncTiposDownload.h"
#include "utils/JsonValues.h"

#include <QSet>

namespace {
using L = QLatin1StringView;
}

SyncCount SyncTiposEnderecoApi::sincronizarTiposEndereco(DatabaseHelper &db, DrevantApiService &api,
                                                         const Clock &clock) {
    // Static because the description is the same at every call; only the database, API, clock and
    // gate decision vary.
    static const SyncTiposDownload<TipoEndereco> download{.table = QStringLiteral("tipos_endereco"),
                                                          .path = QStringLiteral("tipos-endereco"),
                                                          .listKey = L("tiposEndereco"),
                                                          .controlKey = SyncControlKeys::tiposEndereco,
                                                          .what = QStringLiteral("tipos de endereco"),
                                                          .erpId = &TipoEndereco::idTipoEnd,
                                                          .fromApi = &mapApiTipoToModel,
                                                          .insert = &DatabaseHelper::insertTipoEndereco,
                                                          .update = &DatabaseHelper::updateTipoEndereco};
    // The local types are examined before baixarTipos runs, so the decision rests on what was
    // stored before this download. Once a third type is among them, the 7-day gate applies again.
    return baixarTipos(db, api, clock, download, pareceFallbackLegado(db.getAllTiposEndereco()));
}

TipoEndereco SyncTiposEnderecoApi::mapApiTipoToModel(const QJsonObject &json) {
    // The key groups go from the most specific to the most general, and a later group is read only
    // if the earlier ones gave nothing. A generic `id` therefore never replaces an
    // `idTipoEnderecoHadrel` that could be read. With no id at all the result is 0, which makes
    // baixarTipos skip the type.
    std::optional<qint64> id =
        JsonValues::readInt(json, {L("idTipoEnderecoHadrel"), L("id_tipo_endereco_hadrel")});
    if (!id)
        id = JsonValues::readInt(json, {L("idTipo"), L("id_tipo_end")});
    if (!id)
        id = JsonValues::readInt(json, {L("id"), L("id_tipo")});
    // A missing code takes the id's value further down: an item with id 7 and no code gets
    // `codTipoEnd` 7.
    std::optional<qint64> codigo = JsonValues::readInt(json, {L("codTipoEnd"), L("cod_tipo_end")});
    if (!codigo)
        codigo = JsonValues::readInt(json, {L("codTipEnd"), L("cod_tip_end")});
    std::optional<QString> descricao =
        JsonValues::readText(json, {L("descTipoEndereco"), L("desc_tipo_endereco")});
    if (!descricao)
        descricao = JsonValues::readText(json, {L("descEndereco"), L("desc_endereco")});
    if (!descricao)
        descricao = JsonValues::readText(json, {L("descTipEnd"), L("desc_tip_end")});
    if (!descricao)
        descricao = JsonValues::readText(json, {L("descricao")});
    // A missing branch becomes 0, which is then part of the key the type is matched by. A missing
    // status becomes "A".
    return TipoEndereco{
        .idTipoEnd = id.value_or(0),
        .codFilial = JsonValues::readInt(json, {L("codFilial"), L("cod_filial")}).value_or(0),
        .codTipoEnd = codigo.value_or(id.value_or(0)),
        .descEndereco = descricao.value_or(QString()),
        .situacao = JsonValues::readText(json, {L("situacao"), L("sit")}).value_or(QStringLiteral("A")),
    };
}

// Both descriptions must be present: an empty list, a single type or two types with the same
// description give false, and the normal gate then decides.
bool SyncTiposEnderecoApi::pareceFallbackLegado(const QList<TipoEndereco> &tipos) {
    if (tipos.size() > 2)
        return false;
    QSet<QString> descricoes;
    // Normalising before the comparison lets differences in spelling pass, and the set makes the
    // order of the two types irrelevant.
    for (const TipoEndereco &tipo : tipos)
        descricoes.insert(TipoEndereco::normalizarDescricao(tipo.descEndereco));
    return descricoes.contains(QStringLiteral("PRINCIPAL")) && descricoes.contains(QStringLiteral("ENTREGA"));
}
