#include "modules/sync/services/SyncPedidosUtils.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

std::optional<qint64> SyncPedidosUtils::codFilialFromLojaCodigo(const std::optional<QString> &codigo) {
    if (!codigo)
        return std::nullopt;
    const QString text = codigo->trimmed();
    if (text.isEmpty())
        return std::nullopt;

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
    if (rounded < double(std::numeric_limits<qint64>::min()) ||
        rounded >= double(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(rounded);
}
