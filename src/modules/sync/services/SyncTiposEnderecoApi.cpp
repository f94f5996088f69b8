#include "modules/sync/services/SyncTiposEnderecoApi.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncPageLoop.h"
#include "utils/JsonValues.h"

#include <QDebug>
#include <QHash>
#include <QSet>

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

SyncCount SyncTiposEnderecoApi::sincronizarTiposEndereco(DatabaseHelper &db, DrevantApiService &api,
                                                         const Clock &clock) {
    if (!pareceFallbackLegado(db.getAllTiposEndereco()) &&
        !db.podeSincronizar(SyncControlKeys::tiposEndereco, kDiasEntreDownloads, clock))
        return 0;

    QHash<std::pair<qint64, qint64>, qint64> indice; // (branch, ERP id) → row id
    for (const DbRow &row :
         db.database()->query(QStringLiteral("SELECT * FROM tipos_endereco ORDER BY id"))) {
        const TipoEndereco tipo = TipoEndereco::fromMap(row);
        if (tipo.id)
            indice.insert({tipo.codFilial, tipo.idTipoEnd}, *tipo.id);
    }

    int count = 0;
    const SyncPageLoopConfig config{.path = QStringLiteral("tipos-endereco"),
                                    .limit = 500,
                                    .listKeys = {L("tiposEndereco")},
                                    .errors = SyncPageErrors::swallowAll,
                                    .totalPages = SyncTotalPages::totalPagesOnly,
                                    .what = QStringLiteral("tipos de endereco")};
    const SyncLoopEnd end =
        SyncPageLoop::run(api, clock, config, [&](const QJsonArray &list, const QJsonObject &) {
            for (const QJsonValue &item : list) {
                if (!item.isObject())
                    continue;
                TipoEndereco tipo = mapApiTipoToModel(item.toObject());
                if (tipo.idTipoEnd == 0)
                    continue;
                if (const auto known = indice.constFind({tipo.codFilial, tipo.idTipoEnd});
                    known != indice.constEnd()) {
                    tipo.id = *known;
                    db.updateTipoEndereco(tipo);
                    continue;
                }
                indice.insert({tipo.codFilial, tipo.idTipoEnd}, db.insertTipoEndereco(tipo));
                ++count;
            }
        });

    if (end == SyncLoopEnd::lastPage)
        db.registrarSincronizacao(SyncControlKeys::tiposEndereco, clock);
    qDebug().noquote() << "[SYNC API] Tipos de endereco sincronizados:" << count << "novo(s).";
    return {count, end == SyncLoopEnd::lastPage};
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
