/*
 * Turns a client's stored address into one line of text, and such a line into a map link. The
 * database read yields an optional row, the formatter switches to the caller's fallback when that
 * row gives no text, and the link builder percent-encodes the text by hand before QUrl parses it.
 * The functions share no mutable state, and a missing result travels as an empty optional or an
 * empty string.
 */
#include "modules/route/services/EnderecoVisitaUtils.h"

#include "BuildSettings.h"
#include "database/DatabaseHelper.h"

#include <QDebug>

std::optional<EnderecoCliente>
EnderecoVisitaUtils::carregarEnderecoPreferidoCliente(DatabaseHelper &database,
                                                      std::optional<qint64> idCliente) {
    if (!idCliente)
        return std::nullopt;
    // Both reads share one try block, so a std::exception from the default lookup also skips the
    // list lookup and the caller gets no address.
    try {
        if (std::optional<EnderecoCliente> padrao = database.getEnderecoPadraoCliente(*idCliente))
            return padrao;
        const QList<EnderecoCliente> enderecos = database.getEnderecosCliente(*idCliente);
        if (enderecos.isEmpty())
            return std::nullopt;
        return enderecos.first();
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [ROTA] Endereço do cliente não lido:" << e.what();
        return std::nullopt;
    }
}

QString EnderecoVisitaUtils::formatarEnderecoResolvido(const Cliente &cliente,
                                                       const std::optional<EnderecoCliente> &endereco,
                                                       const Fallback &fallback) {
    // A row whose fields are all blank counts as no row, so the fallback is used for it too.
    if (endereco) {
        const QString linha = textoEnderecoTabela(*endereco);
        if (!linha.trimmed().isEmpty())
            return linha;
    }
    // Calling an empty std::function would throw, so an unset fallback gives an empty string
    // instead.
    return fallback ? fallback(cliente) : QString();
}

QString EnderecoVisitaUtils::textoEnderecoTabela(const EnderecoCliente &e) {
    QStringList partes;
    // Skipping blank values here keeps the join from leaving empty ", , " gaps: "Rua A", "10", a
    // blank complement and postal code "123" give "Rua A, 10, CEP: 123". The prefix is added only
    // once the value is known to have text.
    const auto add = [&partes](const std::optional<QString> &valor, const QString &prefixo = {}) {
        if (valor && !valor->trimmed().isEmpty())
            partes.append(prefixo + valor->trimmed());
    };
    add(e.endereco);
    add(e.numero);
    add(e.complemento);
    add(e.bairro);
    // An attached city replaces the row's own, even when its name is empty.
    if (e.cidadeSelecionada)
        add(e.cidadeSelecionada->descCidade);
    else
        add(e.cidade);
    add(e.uf);
    add(e.cep, QStringLiteral("CEP: "));
    add(e.pontoReferencia, QStringLiteral("Ref.: "));
    return partes.join(QStringLiteral(", "));
}

QByteArray EnderecoVisitaUtils::codificarComponente(const QString &texto) {
    static const QByteArray mantidos = QByteArrayLiteral("-_.!~*'()");
    QByteArray saida;
    for (const char c : texto.toUtf8()) {
        // Plain char may be signed, so without the cast the bytes of accented letters could turn
        // negative and produce wrong hex. "ã" is the bytes C3 A3 and becomes "%C3%A3".
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            mantidos.contains(c)) {
            saida.append(c);
        } else {
            saida.append('%');
            // An escape needs two digits: a line feed is 10, which prints as "a", is padded to
            // "0a" and ends as "%0A".
            saida.append(QByteArray::number(byte, 16).rightJustified(2, '0').toUpper());
        }
    }
    return saida;
}

QString EnderecoVisitaUtils::mapaBase() {
    return QString::fromLatin1(BuildSettings::kMapsBaseUrl);
}

std::optional<QUrl> EnderecoVisitaUtils::linkMapa(const QString &texto, const QString &base) {
    const QString limpo = texto.trimmed();
    if (limpo.isEmpty())
        return std::nullopt;
    QString raiz = base.trimmed();
    // The path appended below starts with a slash, so trailing slashes on the base would double
    // it.
    while (raiz.endsWith(QLatin1Char('/')))
        raiz.chop(1);
    const QUrl baseUrl(raiz, QUrl::StrictMode);
    // A base with its own query or fragment is refused, because the appended path would land
    // inside that part instead of the path.
    if (!baseUrl.isValid() || baseUrl.scheme() != QLatin1String("https") || baseUrl.host().isEmpty() ||
        baseUrl.hasQuery() || baseUrl.hasFragment())
        return std::nullopt;
    // The text goes in already encoded, and is read back as encoded: nothing is encoded twice.
    const QUrl link = QUrl::fromEncoded(raiz.toLatin1() + QByteArrayLiteral("/maps/dir/?api=1&destination=") +
                                            codificarComponente(limpo),
                                        QUrl::StrictMode);
    if (!link.isValid())
        return std::nullopt;
    return link;
}
