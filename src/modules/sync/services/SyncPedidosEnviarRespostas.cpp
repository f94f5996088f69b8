/*
 * Judges the server's answers and reads fields out of its order records. For a field, _apiValue
 * picks the first key spelling that holds a value and a _parse method converts it; a missing or
 * unusable one comes back as none, so callers test for a value instead of catching. Whole answers
 * are different: exigirSucesso and exigirAceite turn one without success into an exception, and
 * lerPedido and _buscarPedidoApiPorCodigo rely on the first of them.
 */
#include "modules/sync/services/SyncPedidosEnviarApi.h"

#include "modules/order/FinancialPrecision.h"
#include "modules/sync/services/SyncPedidosCopia.h"
#include "modules/sync/services/SyncPedidosEnviarComum.h"
#include "modules/sync/services/SyncRecusas.h"
#include "shared/errors/ErpAnswerError.h"
#include "shared/errors/PlainError.h"

#include <cmath>

// Reading the server's answers and order records. The readers never fail: a value of another
// kind reads as none.

using Api = SyncPedidosEnviarApi;

namespace pedidosenviar {

// Only the JSON boolean true counts. The text "true", the number 1 and a missing key all read as
// failure.
bool sucesso(const QJsonObject &answer) {
    return answer.value(QStringLiteral("success")) == QJsonValue(true);
}

// None covers both a failed answer and a successful one whose data is not an object, so a caller
// that must tell them apart checks sucesso first.
std::optional<QJsonObject> dataObjeto(const QJsonObject &answer) {
    if (!sucesso(answer) || !answer.value(QStringLiteral("data")).isObject())
        return std::nullopt;
    return answer.value(QStringLiteral("data")).toObject();
}

// Qt's conversions give an empty object or string for a value of another kind, so a missing error,
// an error sent as plain text and a blank message all end in the fallback wording.
QString mensagemErro(const QJsonObject &answer) {
    const QString message = answer.value(QStringLiteral("error"))
                                .toObject()
                                .value(QStringLiteral("message"))
                                .toString()
                                .trimmed();
    return message.isEmpty() ? QStringLiteral("Erro desconhecido") : message;
}

void exigirSucesso(const QJsonObject &answer, const QString &what) {
    if (!sucesso(answer))
        throw PlainError(what + mensagemErro(answer));
}

// Differs from exigirSucesso in the exception type, which lets a handler recognise a refusal by
// the server. It also carries the message without the prefix.
void exigirAceite(const QJsonObject &answer, const QString &what) {
    if (!sucesso(answer))
        throw RecusaDoServidor(what + mensagemErro(answer), mensagemErro(answer));
}

// A 404 counts only when the server sent a message with it, since a bare 404 does not show that
// the order is what is missing. The NOT_FOUND code is enough under any status, and other exception
// types give false.
bool naoEncontrado(const std::exception &error) {
    const auto *resposta = dynamic_cast<const ErpAnswerError *>(&error);
    return resposta && ((resposta->status() == 404 && resposta->serverMessage()) ||
                        resposta->code() == QLatin1String("NOT_FOUND"));
}

// Throws when the server reports failure; none means success without an order object.
std::optional<QJsonObject> lerPedido(DrevantApiService &api, qint64 id) {
    const QJsonObject answer = api.get(caminhoPedido(id));
    exigirSucesso(answer, QStringLiteral("Erro ao ler pedido na API: "));
    return dataObjeto(answer);
}

// Stricter than _parseIntApi: the text "12" and the number 12.5 both give none here, while
// _parseIntApi reads both as 12.
std::optional<qint64> idInteiro(const QJsonObject &record) {
    const QJsonValue id = record.value(QStringLiteral("id"));
    if (!id.isDouble())
        return std::nullopt;
    const double value = id.toDouble();
    if (!std::isfinite(value) || std::trunc(value) != value)
        return std::nullopt;
    return static_cast<qint64>(value);
}

// The first key holding a value decides. If updatedAt is present but is not a date, the later keys
// are not tried.
std::optional<QDateTime> servidorTempo(const QJsonObject &record) {
    return Api::_parseDateTimeApi(
        Api::_apiValue(record, {"updatedAt", "updated_at", "sourceUpdatedAt", "source_updated_at"}));
}

// Accepts an object holding the list under kPedidos, or the bare list unless objetoApenas is set.
// Any other shape gives an empty list.
QJsonArray listaPedidos(const QJsonObject &answer, bool objetoApenas) {
    const QJsonValue data = answer.value(QStringLiteral("data"));
    if (data.isObject())
        return data.toObject().value(kPedidos).toArray();
    if (data.isArray() && !objetoApenas)
        return data.toArray();
    return {};
}

DrevantApiService::QueryParams consulta(const QString &key, const QString &codigo) {
    return {{key, codigo}, {QStringLiteral("limit"), QStringLiteral("1")}};
}

// Ignores case and outer spaces, so " ab-1" matches "AB-1". A record with no code, or a blank one,
// never matches, not even an empty codigo.
bool mesmoCodigo(const QJsonObject &record, const QString &codigo) {
    const auto app = Api::_apiIdPedidoApp(record);
    return app && app->trimmed().toLower() == codigo.trimmed().toLower();
}

bool sincronizado(const QJsonObject &record) {
    return Api::_apiSyncStatus(record) == QStringLiteral("synced");
}

QString caminhoPedido(qint64 id) {
    return kPedidos + QLatin1Char('/') + QString::number(id);
}

QString textoDe(const QJsonValue &value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Below 9.0e15 a double holds whole numbers exactly, so an id prints as plain digits:
        // 123.0 gives "123". Other numbers get 17 significant digits, enough to restore the same
        // double.
        if (std::trunc(d) == d && std::abs(d) < 9.0e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 17);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

} // namespace pedidosenviar

using namespace pedidosenviar;

namespace {
bool ausente(const QJsonValue &value) {
    return value.isUndefined() || value.isNull();
}
} // namespace

// The order of the keys is their priority. Null is passed over, so valorTotal null with
// valor_total 10 gives 10, but an empty string counts as a value and ends the search.
QJsonValue SyncPedidosEnviarApi::_apiValue(const QJsonObject &record, const QStringList &keys) {
    for (const QString &key : keys) {
        const QJsonValue value = record.value(key);
        if (!value.isUndefined() && !value.isNull())
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

// Numbers and booleans are accepted as text too, so a code sent as 42 reads "42". Blank text gives
// none.
std::optional<QString> SyncPedidosEnviarApi::_parseStringApi(const QJsonValue &value) {
    if (ausente(value))
        return std::nullopt;
    const QString text = textoDe(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// A JSON number loses its fraction (12.9 gives 12), but text must be a whole integer, so "12.9"
// gives none.
std::optional<qint64> SyncPedidosEnviarApi::_parseIntApi(const QJsonValue &value) {
    if (ausente(value))
        return std::nullopt;
    if (value.isDouble()) {
        const double d = std::trunc(value.toDouble());
        // The limit sits just under the largest qint64, about 9.22e18, because converting a double
        // beyond that range is undefined.
        if (!std::isfinite(d) || std::abs(d) > 9.2e18)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    bool ok = false;
    const qint64 parsed = textoDe(value).trimmed().toLongLong(&ok);
    return ok ? std::optional(parsed) : std::nullopt;
}

std::optional<double> SyncPedidosEnviarApi::_parseDoubleApi(const QJsonValue &value) {
    if (ausente(value))
        return std::nullopt;
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    // A decimal comma is accepted: "83,70" gives 83.7. Thousands separators are not: "1.234,56"
    // turns into "1.234.56" and gives none.
    const double parsed = textoDe(value).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(parsed) ? std::optional(parsed) : std::nullopt;
}

// Only ISO text is read, so a numeric timestamp gives none. Qt takes text without an offset as
// local time.
std::optional<QDateTime> SyncPedidosEnviarApi::_parseDateTimeApi(const QJsonValue &value) {
    if (ausente(value) || !value.isString())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    return parsed.isValid() ? std::optional(parsed) : std::nullopt;
}

std::optional<double> SyncPedidosEnviarApi::_apiValorTotal(const QJsonObject &r) {
    return _parseDoubleApi(_apiValue(r, {"valorTotal", "valor_total"}));
}
std::optional<qint64> SyncPedidosEnviarApi::_apiIdVendedor(const QJsonObject &r) {
    return _parseIntApi(_apiValue(r, {"idVendedor", "id_vendedor"}));
}
std::optional<QString> SyncPedidosEnviarApi::_apiIdPedidoApp(const QJsonObject &r) {
    return _parseStringApi(_apiValue(r, {"idPedidoApp", "id_pedido_app"}));
}
std::optional<QString> SyncPedidosEnviarApi::_apiCodPedVendaHadrel(const QJsonObject &r) {
    return _parseStringApi(_apiValue(r, {"codPedVendaHadrel", "cod_ped_venda_hadrel"}));
}
std::optional<qint64> SyncPedidosEnviarApi::_apiIdPedVendaHadrel(const QJsonObject &r) {
    return _parseIntApi(_apiValue(r, {"idPedVendaHadrel", "id_ped_venda_hadrel"}));
}
// Lowered here so that callers such as sincronizado can compare with lowercase words whatever case
// the server uses.
std::optional<QString> SyncPedidosEnviarApi::_apiSyncStatus(const QJsonObject &r) {
    const auto s = _parseStringApi(_apiValue(r, {"syncStatus", "sync_status"}));
    return s ? std::optional(s->toLower()) : std::nullopt;
}
std::optional<QString> SyncPedidosEnviarApi::_apiSyncError(const QJsonObject &r) {
    return _parseStringApi(_apiValue(r, {"syncError", "sync_error", "erroEnvio", "erro_envio"}));
}
std::optional<QString> SyncPedidosEnviarApi::_apiPedidoStatus(const QJsonObject &r) {
    const auto s = _parseStringApi(_apiValue(r, {"status"}));
    return s ? std::optional(s->toLower()) : std::nullopt;
}

bool SyncPedidosEnviarApi::temParidade(double local, const std::optional<double> &servidor) {
    return servidor && FinancialPrecision::roundTo(std::abs(local - *servidor)) <= 0.02;
}

// A record without a status compares unequal to both words, so it is not terminal.
bool SyncPedidosEnviarApi::_apiPedidoTerminal(const QJsonObject &record) {
    const auto status = _apiPedidoStatus(record);
    return status == QStringLiteral("fechado") || status == QStringLiteral("cancelado");
}

// Asks under each key spelling in turn and returns the first record with this code. With recusa, a
// failed answer leaves its message there and the next spelling is still tried; without it, the
// failure throws. recusa can therefore be filled even when a record is returned, so look at the
// record first.
std::optional<QJsonObject> SyncPedidosEnviarApi::_buscarPedidoApiPorCodigo(DrevantApiService &api,
                                                                           const QString &codigo,
                                                                           std::optional<QString> *recusa) {
    const QString code = codigo.trimmed();
    if (code.isEmpty())
        return std::nullopt;
    for (const QString &key : {QStringLiteral("idPedidoApp"), QStringLiteral("id_pedido_app")}) {
        const QJsonObject answer = api.get(kPedidos, consulta(key, code));
        if (recusa && !sucesso(answer)) {
            *recusa = mensagemErro(answer);
            continue;
        }
        exigirSucesso(answer, kFalhaBusca);
        const QJsonArray lista = listaPedidos(answer);
        if (lista.isEmpty() || !lista.first().isObject())
            continue;
        const QJsonObject record = lista.first().toObject();
        // The record's own code is checked rather than trusting the filter, so a different order
        // in the answer is never taken for this one.
        if (mesmoCodigo(record, code))
            return record;
    }
    return std::nullopt;
}
