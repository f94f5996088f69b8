/*
 * Turns a tab-separated resource of municipalities into a list on first use and answers from that
 * one copy. municipio() scans it by name and state, and cidade() shapes a found entry into a JSON
 * row. A resource that cannot be opened throws.
 */
#include "support/demo/DemoCidades.h"

#include <QFile>
#include <QStringDecoder>

#include <stdexcept>

namespace demo {

namespace {

QList<Municipio> lerMunicipios() {
    QFile arquivo(QStringLiteral(":/demo/municipios-ibge.tsv"));
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::runtime_error("a lista de municípios não está no programa");
    QList<Municipio> lista;
    QStringDecoder utf8(QStringDecoder::Utf8);
    for (const QByteArray &linha : arquivo.readAll().split('\n')) {
        if (linha.isEmpty() || linha.startsWith('#'))
            continue;
        const qsizetype tab = linha.indexOf('\t');
        // The code comes before the tab and the name after it: "3550308", a tab and "São Paulo"
        // give state 3550308 / 100000 = 35.
        lista.append({linha.left(tab).toInt(), utf8(linha.mid(tab + 1))});
    }
    return lista;
}

} // namespace

const QList<Municipio> &municipios() {
    static const QList<Municipio> lista = lerMunicipios();
    return lista;
}

std::optional<Municipio> municipio(const QString &nome, int codigoUf) {
    // Names recur across states, so both must match; accents and case count.
    for (const Municipio &m : municipios())
        if (m.codigoUf() == codigoUf && m.nome == nome)
            return m;
    return std::nullopt;
}

QJsonObject cidade(const Municipio &municipio, int idCidade) {
    return QJsonObject{
        {"idCidade", idCidade},
        {"idUf", municipio.codigoUf()},
        {"codCidade", idCidade},
        {"descCidade", municipio.nome},
        {"ibge", QString::number(municipio.ibge)},
        {"situacao", "A"},
    };
}

} // namespace demo
