/*
 * Uploads pending client addresses through the shared row loop of SyncClientesContatosEnvio, and
 * stores the ERP ids that later runs use to find the same entry. A row is matched with the
 * server's list by id or by a key built from its main fields, then sent, and the answer decides
 * which ids it keeps. Here an accepted answer alone does not settle a row: it is marked
 * synchronised when an ERP id is known. Addresses with an empty key are held back and reported in
 * the log.
 */
#include "modules/sync/services/SyncClientesEnviarEnderecosApi.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncClientesContatosEnvio.h"
#include "services/DrevantApiService.h"
#include "utils/JsonValues.h"

#include <QDebug>

namespace {

using Api = SyncClientesEnviarEnderecosApi;
using Envio = SyncClientesContatosEnvio;
using L = QLatin1StringView;

const QString kTipo = QStringLiteral("enderecos");

QJsonValue texto(const std::optional<QString> &value) {
    return Envio::texto(value);
}

// An empty key means the address has nothing to be recognised by on the server, so a repeated
// upload could not be matched with an earlier one.
bool semChave(const EnderecoCliente &e) {
    return Api::_chaveEndereco(e).isEmpty();
}

// Reads the client's addresses again and picks the one with the same local id; none means that the
// row has gone since it was listed.
std::optional<QVariantMap> releitura(DatabaseHelper &db, const EnderecoCliente &e) {
    for (const EnderecoCliente &atual : db.getEnderecosCliente(e.idCliente))
        if (atual.id == e.id)
            return atual.toMap();
    return std::nullopt;
}

// antes is the row as it was sent and resultado the row to store. Both must describe the same
// local row, and antes.id must be set because it is dereferenced.
void gravar(DatabaseHelper &db, const EnderecoCliente &antes, const EnderecoCliente &resultado) {
    Envio::gravarProtegido(db, {.tabela = QStringLiteral("enderecos_cliente"),
                                .id = *antes.id,
                                .antes = antes.toMap(),
                                .reler = [&] { return releitura(db, antes); },
                                .gravar = [&] { db.updateEnderecoCliente(resultado); },
                                .ids = {{QStringLiteral("id_pes_end"), resultado.idPesEnd},
                                        {QStringLiteral("cod_pes_end"), resultado.codPesEnd}}});
}

// One pending address; answers whether an accepted answer was written back.
bool enviarEndereco(DatabaseHelper &db, DrevantApiService &api, qint64 remoto,
                    const QList<QJsonObject> &servidor, const EnderecoCliente &endereco,
                    const std::optional<QString> &nomeUsuario, const Clock &clock) {
    // The match is made before the request because it is needed twice: enviarLinha receives it
    // with the body, and the update branch below takes missing ids from it.
    const std::optional<QJsonObject> existente = Api::_encontrarEnderecoExistente(servidor, endereco);
    const std::optional<Envio::Resposta> resposta = Envio::enviarLinha(
        api, QStringLiteral("clientes/%1/enderecos").arg(remoto), existente,
        Api::_buildEnderecoData(endereco, nomeUsuario), QStringLiteral("Endereço %1").arg(*endereco.id));
    if (!resposta)
        return false;
    // Unlike the times and errors, sincronizado is not set here: each branch below derives it from
    // the ids it ends up with.
    EnderecoCliente resultado = endereco;
    resultado.ultimaSincronizacao = clock.now();
    resultado.erroEnvio.reset();
    resultado.erroTipo.reset();
    const auto idDe = [](const QJsonObject &o) {
        return Api::_intValue(o, L("idPesEndHadrel"), L("id_pes_end_hadrel"));
    };
    const auto codDe = [](const QJsonObject &o) {
        return Api::_intValue(o, L("codPesEnd"), L("cod_pes_end"));
    };
    // This branch dereferences existente, so it relies on an answer that is not a creation
    // implying a matched entry. Data that is not an object reads as an empty object, and the ids
    // then come from the row or the entry.
    if (!resposta->criado) {
        const QJsonObject data = resposta->data.toObject();
        // A row matched by its key takes the server entry's ERP ids when it has none, so that a
        // later change of the address updates that entry instead of creating another.
        resultado.idPesEnd = idDe(data);
        // The order is answer, row, matched entry. If the answer has no id, the row has none and
        // the entry has 41, the row takes 41 and counts as synchronised.
        if (!resultado.idPesEnd)
            resultado.idPesEnd = endereco.idPesEnd ? endereco.idPesEnd : idDe(*existente);
        resultado.codPesEnd = codDe(data);
        if (!resultado.codPesEnd)
            resultado.codPesEnd = endereco.codPesEnd ? endereco.codPesEnd : codDe(*existente);
        // With no id from any of the three sources the row is still written, but stays pending and
        // is offered again by the next listing.
        resultado.sincronizado = resultado.idPesEnd.has_value();
        gravar(db, endereco, resultado);
        return true;
    }
    // Without data there is no id to store, so nothing is written and the row is not counted. It
    // stays pending, and the next run can match it by key with the entry just created.
    if (resposta->data.isUndefined() || resposta->data.isNull()) {
        qWarning().noquote() << "⚠️ [SYNC API] Endereço" << *endereco.id
                             << "criado sem dados na resposta";
        return false;
    }
    // Absent and null data have already returned above, so this catches lists, texts, numbers and
    // booleans. The exception leaves before gravar, with the row unchanged, and is not caught in
    // this function.
    if (!resposta->data.isObject())
        throw JsonTypeError(QStringLiteral("JSON inesperado: \"data\" deveria ser objeto, recebido %1")
                                .arg(JsonValues::typeName(resposta->data)));
    // The ids read from the answer are kept apart from the row's old ones, because the
    // synchronised mark below depends on which of them was found.
    const std::optional<qint64> idLido = idDe(resposta->data.toObject());
    const std::optional<qint64> codLido = codDe(resposta->data.toObject());
    resultado.idPesEnd = idLido ? idLido : endereco.idPesEnd;
    resultado.codPesEnd = codLido ? codLido : endereco.codPesEnd;
    // An old id is not enough after a creation. A row with idPesEnd 12 whose answer carries no id
    // keeps 12 but stays pending; with 58 in the answer it stores 58 and is done. Both cases
    // return true, so the count includes rows that are still pending.
    resultado.sincronizado = idLido.has_value();
    gravar(db, endereco, resultado);
    return true;
}

} // namespace

SyncCount SyncClientesEnviarEnderecosApi::enviarEnderecosPendentes(DatabaseHelper &db, DrevantApiService &api,
                                                                   const std::optional<QString> &nomeUsuario,
                                                                   const Clock &clock) {
    // Raised by the listing callback below while executarLinhas runs, so the total is complete
    // once that call has returned.
    int semChaves = 0;
    const SyncCount enviados = Envio::executarLinhas<EnderecoCliente>(
        db, api, kTipo, true,
        [&](qint64 idCliente) {
            QList<EnderecoCliente> lista;
            for (const EnderecoCliente &e : db.getEnderecosCliente(idCliente)) {
                // Synchronised rows are dropped before the key is tested; otherwise the warning
                // would also count addresses that are not waiting to be sent.
                if (e.sincronizado)
                    continue;
                if (semChave(e))
                    ++semChaves;
                else
                    lista.append(e);
            }
            return lista;
        },
        [&](const EnderecoCliente &linha, qint64 remoto, const QList<QJsonObject> &servidor) {
            return enviarEndereco(db, api, remoto, servidor, linha, nomeUsuario, clock);
        },
        [](const EnderecoCliente &linha, const QString &cliente) {
            return RegistroRecusado::endereco(linha.endereco, linha.numero, linha.cidade, cliente);
        });
    // The held-back addresses are not part of the returned count; this log line is where they are
    // reported.
    if (semChaves > 0)
        qWarning().noquote() << "⚠️ [SYNC API]" << semChaves
                             << "endereço(s) sem rua, número, bairro, cidade nem CEP ficam só no aparelho";
    return enviados;
}

std::optional<QJsonObject>
SyncClientesEnviarEnderecosApi::_encontrarEnderecoExistente(const QList<QJsonObject> &servidor,
                                                            const EnderecoCliente &endereco) {
    // The id is tried first, so an address edited here still finds its entry although its key has
    // changed. The comparison needs a value on both sides: an entry without a readable id cannot
    // match.
    if (endereco.idPesEnd)
        for (const QJsonObject &entrada : servidor)
            if (_intValue(entrada, L("idPesEndHadrel"), L("id_pes_end_hadrel")) == endereco.idPesEnd)
                return entrada;
    const QString chave = _chaveEndereco(endereco);
    // Without this exit an empty key would equal that of any server entry whose key is empty too,
    // and tie the row to an unrelated address. A match by id has already returned by then.
    if (chave.isEmpty())
        return std::nullopt;
    // When several entries share the key, the first in the server's order is taken.
    for (const QJsonObject &entrada : servidor)
        if (_chaveEnderecoMap(entrada) == chave)
            return entrada;
    return std::nullopt;
}

QString SyncClientesEnviarEnderecosApi::_chaveEndereco(const EnderecoCliente &e) {
    // The local fields are turned into JSON values so that rows and server entries pass through
    // the same normalisation; the two keys are comparable only while both callers give the same
    // five fields in the same order. Complement and state are left out, so addresses differing
    // just in those share a key.
    return _normalizarChaveEndereco(texto(e.endereco), texto(e.numero), texto(e.bairro), texto(e.cidade),
                                    texto(e.cep));
}

QString SyncClientesEnviarEnderecosApi::_chaveEnderecoMap(const QJsonObject &e) {
    return _normalizarChaveEndereco(e.value(L("endereco")), e.value(L("numero")), e.value(L("bairro")),
                                    e.value(L("cidade")), e.value(L("cep")));
}

QString SyncClientesEnviarEnderecosApi::_normalizarChaveEndereco(const QJsonValue &endereco,
                                                                 const QJsonValue &numero,
                                                                 const QJsonValue &bairro,
                                                                 const QJsonValue &cidade,
                                                                 const QJsonValue &cep) {
    return Envio::chaveEndereco(endereco, numero, bairro, cidade, cep);
}

std::optional<qint64> SyncClientesEnviarEnderecosApi::_intValue(const QJsonObject &map, L key, L fallback) {
    return Envio::intValue(map, key, fallback);
}

QJsonObject SyncClientesEnviarEnderecosApi::_buildEnderecoData(const EnderecoCliente &e,
                                                               const std::optional<QString> &nomeUsuario) {
    // The ids sent are those the row had before this request, even if it was matched by key.
    // codPais is the one field with a default: a row without a country code sends kCodPaisPadrao.
    return {
        {QStringLiteral("idPesEndHadrel"), Envio::inteiro(e.idPesEnd)},
        {QStringLiteral("nomeUsuario"), texto(nomeUsuario)},
        {QStringLiteral("codPesEnd"), Envio::inteiro(e.codPesEnd)},
        {QStringLiteral("idTipoEnd"), Envio::inteiro(e.idTipoEnd)},
        {QStringLiteral("descTipoEndereco"), texto(e.descTipoEndereco)},
        {QStringLiteral("endereco"), texto(e.endereco)},
        {QStringLiteral("numero"), texto(e.numero)},
        {QStringLiteral("complemento"), texto(e.complemento)},
        {QStringLiteral("bairro"), texto(e.bairro)},
        {QStringLiteral("cidade"), texto(e.cidade)},
        {QStringLiteral("uf"), texto(e.uf)},
        {QStringLiteral("cep"), texto(e.cep)},
        {QStringLiteral("ibge"), texto(e.ibge)},
        {QStringLiteral("codPais"),
         e.codPais ? QJsonValue(*e.codPais) : QJsonValue(QLatin1String(kCodPaisPadrao))},
        {QStringLiteral("pontoReferencia"), texto(e.pontoReferencia)},
        {QStringLiteral("padrao"), e.padrao},
    };
}
