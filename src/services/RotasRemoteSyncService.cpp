/*
 * Sends a seller's active local routes to the server as a JSON backup, and replaces the local
 * routes with the copy fetched from there. Both directions start at garantirApiPronta, which
 * settles configuration, connection and tokens before any request goes out. Building the payload
 * and writing it into the database are left to SyncRotasBackupService's static functions, so the
 * server copy and the file backup share one route format. A refusal comes back as a result map,
 * while failures are thrown.
 */
#include "services/RotasRemoteSyncService.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncConnection.h"
#include "platform/Clock.h"
#include "services/DrevantApiService.h"
#include "services/DrevantAuthService.h"
#include "services/SyncRotasBackupService.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/PlainError.h"
#include "utils/DateTimeCodec.h"
#include "utils/LogText.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Refusals here take the same map shape as those of the file backup, so a caller reads both alike.
constexpr auto falha = &SyncRotasBackupService::falha;

// The text of "error"."message" when the answer has one.
std::optional<QString> mensagemErro(const QJsonObject &resposta) {
    // Looking a key up in an object without it gives an undefined value, so a missing "error" and
    // one that is a plain text both end at the isObject test.
    const QJsonValue erro = resposta.value(QStringLiteral("error"));
    if (!erro.isObject())
        return std::nullopt;
    const QJsonValue mensagem = erro.toObject().value(QStringLiteral("message"));
    if (mensagem.isUndefined() || mensagem.isNull())
        return std::nullopt;
    // QJsonDocument holds an array or an object, not a bare value, so a message that is no text is
    // wrapped in an array and the brackets are cut off again: 42 becomes [42], then 42.
    return mensagem.isString()
               ? mensagem.toString()
               : QString::fromUtf8(QJsonDocument(QJsonArray{mensagem}).toJson(QJsonDocument::Compact))
                     .mid(1)
                     .chopped(1);
}

} // namespace

RotasRemoteSyncService &RotasRemoteSyncService::instance() {
    static RotasRemoteSyncService service(DatabaseHelper::instance(), DrevantApiService::instance(),
                                          DrevantAuthService::instance(), Clock::system());
    return service;
}

// The four references are kept, not owned: what they refer to must outlive the service.
RotasRemoteSyncService::RotasRemoteSyncService(DatabaseHelper &database, DrevantApiService &api,
                                               DrevantAuthService &auth, Clock &clock)
    : database_(database)
    , api_(api)
    , auth_(auth)
    , clock_(clock) {}

void RotasRemoteSyncService::garantirApiPronta() {
    SyncConnection conexao(database_, api_);
    if (!conexao.hasConfiguration())
        throw PlainError(QStringLiteral("Configure o Drevant nas definições."));
    if (!conexao.testConnection())
        throw PlainError(QStringLiteral("Não foi possível conectar ao Drevant."));
    // The automatic login runs only when no tokens are saved, and the caller is asked for a
    // password only when that login fails as well.
    if (!auth_.temTokensSalvos() && !auth_.tentarLoginAutomatico())
        throw DrevantReauthRequiredException(QStringLiteral("Informe usuário e senha para usar o servidor."));
    auth_.carregarTokens();
    try {
        auth_.refreshAccessToken();
    } catch (const DrevantReauthRequiredException &) {
        // This handler must stay before the general one, which would otherwise log the demand for
        // a new login as a passing failure and go on.
        throw;
    } catch (const std::exception &e) {
        // The tokens in hand may still be good: the request itself will tell.
        qWarning().noquote() << "⚠️ [ROTAS] Renovação do token falhou:" << LogText::failure(e);
    }
    // Comes after the renewal, so that the API client loads what the renewal left rather than the
    // tokens from before it.
    api_.carregarTokens(true);
}

QVariantMap RotasRemoteSyncService::enviar(qint64 codFilial, qint64 idLoja, qint64 idPessoaVendedor,
                                           qint64 idVendedor) {
    garantirApiPronta();
    int quantidade = 0;
    OrderedJson rotas = SyncRotasBackupService::montarListaRotasParaPayload(*database_.database(), idVendedor,
                                                                            idLoja, &quantidade);
    // Stops before the request, so an empty list is never sent over a copy the server may hold.
    if (quantidade == 0)
        return falha(QStringLiteral("Nenhuma rota ativa para enviar"));
    OrderedJson corpo = OrderedJson::object();
    corpo.insert(QStringLiteral("id_pessoa_vendedor"), idPessoaVendedor);
    corpo.insert(QStringLiteral("cod_filial"), codFilial);
    corpo.insert(QStringLiteral("id_vendedor"), idVendedor);
    corpo.insert(QStringLiteral("id_loja"), idLoja);
    corpo.insert(QStringLiteral("rotas"), std::move(rotas));
    // Sent in UTC, unlike the file backup, which writes the clock's time unconverted.
    corpo.insert(QStringLiteral("data_backup"), DateTimeCodec::toIso(clock_.now().toUTC()));
    const QJsonObject resposta = api_.postJson(QStringLiteral("rotas/backup"), corpo.toJson(false));
    // Success must be the JSON boolean true: 1 or "true" counts as a refusal. Without an error
    // message the whole answer becomes the text, so the user still sees what came back.
    if (resposta.value(QStringLiteral("success")) != QJsonValue(true))
        return falha(mensagemErro(resposta).value_or(
            QString::fromUtf8(QJsonDocument(resposta).toJson(QJsonDocument::Compact))));
    const QJsonValue enviados =
        resposta.value(QStringLiteral("data")).toObject().value(QStringLiteral("quantidade_rotas"));
    // The server's own count wins when it gives one; a missing or null count leaves the number
    // sent. 12 or 12.0 is taken, while 12.5 or a text throws even though the server has answered
    // success.
    int contagem = quantidade;
    if (!enviados.isUndefined() && !enviados.isNull()) {
        if (!enviados.isDouble() || enviados.toDouble() != std::trunc(enviados.toDouble()))
            throw PlainError(QStringLiteral("\"quantidade_rotas\" não é um número inteiro"));
        contagem = enviados.toInt();
    }
    return {{QStringLiteral("success"), true},
            {QStringLiteral("message"), QStringLiteral("Servidor atualizado (%1 rota(s)).").arg(contagem)},
            {QStringLiteral("quantidadeRotas"), contagem}};
}

// Asks by person and branch only; idVendedor and idLoja are not sent, but decide which local
// routes are replaced and whom the new ones belong to.
QVariantMap RotasRemoteSyncService::baixar(qint64 codFilial, qint64 idLoja, qint64 idPessoaVendedor,
                                           qint64 idVendedor) {
    garantirApiPronta();
    const QJsonObject resposta =
        api_.get(QStringLiteral("rotas/backup"),
                 {{QStringLiteral("id_pessoa_vendedor"), QString::number(idPessoaVendedor)},
                  {QStringLiteral("cod_filial"), QString::number(codFilial)}});
    if (resposta.value(QStringLiteral("success")) != QJsonValue(true))
        return falha(mensagemErro(resposta).value_or(QStringLiteral("Falha ao baixar rotas")));
    const QJsonValue rotas = resposta.value(QStringLiteral("data")).toObject().value(QStringLiteral("rotas"));
    // A missing "data" or "rotas" also ends here, since the lookups then give undefined. An empty
    // list must be refused too: applying it would delete the local routes and put nothing in their
    // place.
    if (!rotas.isArray() || rotas.toArray().isEmpty())
        return falha(QStringLiteral("Servidor não tem rotas guardadas para este usuário/filial"));
    // The answer is in: only now does the database change, in one transaction.
    return SyncRotasBackupService::aplicarListaRotasFromPayload(*database_.database(), rotas.toArray(),
                                                                idVendedor, idLoja, clock_.now())
        .resultado(QStringLiteral("Rotas locais substituídas: %1 rota(s), %2 vínculos. %3 cliente(s) não "
                                  "encontrados (CNPJ/CPF)."));
}
