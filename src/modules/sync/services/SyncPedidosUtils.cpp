/*
 * Reads a store's code text as the branch number of the ERP, and records on an order and in its
 * history that its upload failed. The two jobs share no state. The first tries the text as an
 * integer, then as a decimal, and gives none when neither fits. The second reads the order again
 * inside a transaction, compares it with the caller's copy, and only then writes the history row
 * and the new status.
 */
#include "modules/sync/services/SyncPedidosUtils.h"

#include "database/DatabaseHelper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>
#include <limits>

std::optional<qint64> SyncPedidosUtils::codFilialFromLojaCodigo(const std::optional<QString> &codigo) {
    if (!codigo)
        return std::nullopt;
    const QString text = codigo->trimmed();
    if (text.isEmpty())
        return std::nullopt;

    // The sign is captured apart from the digits: "-0x1F" gives "-" and "0x1F", mid(2) drops the
    // "0x", and 31 is negated to -31.
    static const QRegularExpression integer(QStringLiteral(R"(^([+-]?)(?:(0[xX][0-9A-Fa-f]+)|([0-9]+))$)"));
    if (const auto m = integer.match(text); m.hasMatch()) {
        bool ok = false;
        const bool hex = !m.captured(2).isEmpty();
        const qint64 magnitude =
            hex ? m.captured(2).mid(2).toLongLong(&ok, 16) : m.captured(3).toLongLong(&ok, 10);
        if (ok)
            return m.captured(1) == QLatin1String("-") ? -magnitude : magnitude;
        // Too large for an integer: read it as a decimal below.
    }

    static const QRegularExpression decimal(
        QStringLiteral(R"(^[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?$)"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double rounded = std::round(value); // halves away from zero
    // The upper test is >= because the largest qint64 becomes 2^63 as a double, one more than
    // fits; the lower limit is exact. So "-9223372036854775808", whose magnitude overflows above,
    // is still accepted here.
    if (rounded < double(std::numeric_limits<qint64>::min()) ||
        rounded >= double(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(rounded);
}

namespace {

// The result can be three characters longer than limite: with 500, a text of 501 characters
// becomes 503, while one of 500 is unchanged.
QString cortar(const QString &text, int limite) {
    return text.size() > limite ? text.left(limite) + QStringLiteral("...") : text;
}

// A JSON string literal, escaped as QJsonDocument escapes it.
QString jsonString(const QString &text) {
    // The text goes through a one-element array, whose brackets are then cut off: a"b becomes
    // ["a\"b"], eight bytes, and the middle six are the literal.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

void SyncPedidosUtils::registrarErroSincronizacao(DatabaseHelper &db, const Pedido &pedido,
                                                  const QString &erro, const QString &stackTrace,
                                                  const Clock &clock, TipoMotivo tipo) {
    try {
        if (!pedido.id)
            return;
        // Cut before jsonString escapes it, so the cut cannot split an escape sequence and break
        // the stored JSON.
        const QString erroTexto = cortar(erro, 500);
        const QString traceTexto = cortar(stackTrace, 1000);
        db.database()->transaction([&] {
            const std::optional<Pedido> atual = db.getPedido(*pedido.id);
            if (!atual)
                return;
            // Only the row: the write below touches no item, and an item edit saved meanwhile
            // is sent with the order at the next run whatever status the row carries.
            if (atual->toMap() != pedido.toMap()) {
                qInfo("pedido %lld alterado durante o envio: erro não gravado",
                      static_cast<long long>(*pedido.id));
                return;
            }
            // Key order matters to readers of the log: status, erro, stack_trace.
            const QString valorNovo = QStringLiteral(R"({"status":"erro_sync","erro":%1,"stack_trace":%2})")
                                          .arg(jsonString(erroTexto), jsonString(traceTexto));
            // Both texts were filled in by a single arg call, so a "%2" inside the error text is
            // not taken for a placeholder.
            db.insertPedidoHistorico({.idPedido = *pedido.id,
                                      .idPedVendaHadrel = atual->idPedVendaHadrel,
                                      .dataAlteracao = clock.now(),
                                      .tipoAlteracao = QStringLiteral("erro_sincronizacao"),
                                      .campoAlterado = QStringLiteral("status"),
                                      .valorAnterior = atual->status,
                                      .valorNovo = valorNovo,
                                      .descricao = QStringLiteral("Erro na sincronização: ") + erroTexto,
                                      .origem = QStringLiteral("app"),
                                      .usuarioHadrel = QString()});
            // The mark of a change not yet on the server (alterado_apos_envio) stays.
            db.database()->update(
                QStringLiteral(
                    "UPDATE pedidos SET status = 'erro_sync', sincronizado = 0, erro_envio = ?, "
                    "erro_tipo = ?, alterado_via_erp = 0, servidor_updated_at = NULL WHERE id = ?"),
                {erroTexto, tipomotivo::texto(tipo), *pedido.id});
        });
    } catch (const std::exception &e) {
        qWarning("registrarErroSincronizacao: %s", e.what());
    } catch (...) {
        qWarning("registrarErroSincronizacao: unknown failure");
    }
}
