/*
 * Finds, reads, writes and removes a position tag inside a free text. Reading and removing both
 * locate the tag through primeiraTag, so they agree on which one is meant, and adding a position
 * first removes that tag and then appends the new one. numeroDaTag and lerNumero are the two ends
 * of the number format; both rest on <charconv>, so the system locale does not change the decimal
 * point.
 */
#include "modules/client/services/ClienteGeolocHelper.h"

#include <QDebug>
#include <QStringList>

#include <charconv>
#include <cmath>

namespace {

const QString kAbertura = QStringLiteral("[GEOLOC:");
const QChar kFechamento = QLatin1Char(']');

// Where the first tag starts and where its "]" is; none without both.
struct Intervalo {
    qsizetype inicio;
    qsizetype fim;
};

// The bracket is searched from the opening mark on, so a "]" earlier in the notes does not count:
// "a ] [GEOLOC:1,2]" gives inicio 4 and fim 15.
std::optional<Intervalo> primeiraTag(const QString &texto) {
    const qsizetype inicio = texto.indexOf(kAbertura);
    if (inicio < 0)
        return std::nullopt;
    const qsizetype fim = texto.indexOf(kFechamento, inicio);
    if (fim < 0)
        return std::nullopt;
    return Intervalo{inicio, fim};
}

} // namespace

bool ClienteGeolocHelper::temGeolocalizacao(const QString &texto) {
    return !texto.isEmpty() && texto.contains(kAbertura);
}

std::optional<ClienteGeolocHelper::Posicao> ClienteGeolocHelper::extrairGeolocalizacao(const QString &texto) {
    const std::optional<Intervalo> tag = primeiraTag(texto);
    if (!tag)
        return std::nullopt;
    const qsizetype inicioNumeros = tag->inicio + kAbertura.size();
    const QStringList partes =
        texto.mid(inicioNumeros, tag->fim - inicioNumeros).trimmed().split(QLatin1Char(','));
    // A decimal comma is refused here: "-23,5,-46,2" splits into four parts.
    if (partes.size() != 2)
        return std::nullopt;
    const std::optional<double> latitude = lerNumero(partes[0].trimmed());
    const std::optional<double> longitude = lerNumero(partes[1].trimmed());
    if (!latitude || !longitude)
        return std::nullopt;
    return Posicao{*latitude, *longitude};
}

QString ClienteGeolocHelper::adicionarGeolocalizacao(const QString &texto, double latitude,
                                                     double longitude) {
    // Both numbers are checked before the old tag is touched, so an invalid position leaves the
    // existing one in place.
    const QString lat = numeroDaTag(latitude);
    const QString lon = numeroDaTag(longitude);
    if (lat.isEmpty() || lon.isEmpty()) {
        // A tag that could not be read back is worse than no new tag.
        qWarning().noquote() << "⚠️ [GEOLOC] Posição inválida ignorada:" << latitude << longitude;
        return texto;
    }
    const QString base = removerGeolocalizacao(texto);
    const QString tag = kAbertura + lat + QLatin1Char(',') + lon + kFechamento;
    return base.isEmpty() ? tag : base + QLatin1Char('\n') + tag;
}

QString ClienteGeolocHelper::removerGeolocalizacao(const QString &texto) {
    const std::optional<Intervalo> tag = primeiraTag(texto);
    if (!tag)
        return texto;
    // Trimming drops the line break that adicionarGeolocalizacao put before the tag, so replacing
    // a position again and again does not pile up blank lines.
    const QString antes = texto.left(tag->inicio).trimmed();
    const QString depois = texto.mid(tag->fim + 1).trimmed();
    if (antes.isEmpty())
        return depois;
    if (depois.isEmpty())
        return antes;
    return antes + QLatin1Char('\n') + depois;
}

QString ClienteGeolocHelper::formatarGeolocalizacaoParaExibicao(double latitude, double longitude) {
    return QStringLiteral("Lat: %1, Lon: %2")
        .arg(QString::number(latitude, 'f', 6), QString::number(longitude, 'f', 6));
}

QString ClienteGeolocHelper::numeroDaTag(double valor) {
    if (!std::isfinite(valor))
        return {};
    // Fixed notation, shortest digits that read back to the same value (a double needs at most
    // a few hundred characters this way).
    char buffer[400];
    const auto [fim, erro] = std::to_chars(buffer, buffer + sizeof buffer, valor, std::chars_format::fixed);
    if (erro != std::errc())
        return {};
    // std::to_chars writes no terminating zero; the length comes from the end pointer.
    QString texto = QString::fromLatin1(buffer, fim - buffer);
    if (!texto.contains(QLatin1Char('.')))
        texto += QStringLiteral(".0");
    return texto;
}

std::optional<double> ClienteGeolocHelper::lerNumero(const QString &texto) {
    QByteArray bytes = texto.toUtf8();
    // std::from_chars takes no "+"; the tag's numbers may carry one.
    if (bytes.startsWith('+')) {
        bytes.remove(0, 1);
        // std::from_chars accepts a minus by itself, so without this test "+-5" would be read as
        // -5.
        if (bytes.startsWith('+') || bytes.startsWith('-'))
            return std::nullopt;
    }
    double valor = 0;
    const char *inicio = bytes.constData();
    const char *fim = inicio + bytes.size();
    // An empty text ends as an error here, and blanks are not skipped, which is why the caller
    // trims each part.
    const auto [parou, erro] = std::from_chars(inicio, fim, valor, std::chars_format::general);
    // The whole text must be the number; "nan", "inf" and out-of-range values are refused.
    if (erro != std::errc() || parou != fim || !std::isfinite(valor))
        return std::nullopt;
    return valor;
}
