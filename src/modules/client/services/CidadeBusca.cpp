/*
 * Finds cities for a typed text in two passes and builds a short secondary description of a city.
 * pesquisar asks the database first and returns at once when that finds something. Otherwise it
 * walks the active cities and compares name, IBGE code and code, each passed through normalizar
 * like the search text. No state is kept between calls.
 */
#include "modules/client/services/CidadeBusca.h"

#include "database/DatabaseHelper.h"

#include <QDebug>

namespace {

struct Troca {
    const char16_t *de;
    QChar para;
};

// Only lower-case letters are listed because normalizar lowers the text before it looks here; a
// new pair must be lower case too.
const Troca kTrocas[] = {
    {u"áàâãä", QLatin1Char('a')}, {u"éèêë", QLatin1Char('e')}, {u"íìîï", QLatin1Char('i')},
    {u"óòôõö", QLatin1Char('o')}, {u"úùûü", QLatin1Char('u')}, {u"ç", QLatin1Char('c')},
};

// codCidade wins over idCidade, as in descricaoSecundaria, so the second pass matches the same
// number that the description gives.
QString codigo(const Cidade &cidade) {
    if (cidade.codCidade)
        return QString::number(*cidade.codCidade);
    if (cidade.idCidade)
        return QString::number(*cidade.idCidade);
    return {};
}

} // namespace

// Both sides of a comparison must pass through here: "São" and "SAO" both give "sao".
QString CidadeBusca::normalizar(const QString &texto) {
    QString result = texto.toLower();
    for (QChar &c : result)
        for (const Troca &troca : kTrocas)
            if (QStringView(troca.de).contains(c))
                c = troca.para;
    return result;
}

QString CidadeBusca::descricaoSecundaria(const Cidade &cidade) {
    QStringList partes;
    const QString ibge = cidade.ibge.value_or(QString()).trimmed();
    if (!ibge.isEmpty())
        partes << QStringLiteral("IBGE ") + ibge;
    if (cidade.codCidade)
        partes << QStringLiteral("Codigo ") + QString::number(*cidade.codCidade);
    else if (cidade.idCidade)
        partes << QStringLiteral("ID ") + QString::number(*cidade.idCidade);
    return partes.join(QStringLiteral(" - "));
}

QList<Cidade> CidadeBusca::pesquisar(DatabaseHelper &database, const QString &texto) {
    const QString termo = texto.trimmed();
    try {
        QList<Cidade> cidades = database.getAllCidades(
            termo.isEmpty() ? std::nullopt : std::optional<QString>(termo), kLimiteFiltro);
        // An empty search ends here even without results, so procurado below is never empty and
        // cannot match every city.
        if (!cidades.isEmpty() || termo.isEmpty())
            return cidades;

        const QString procurado = normalizar(termo);
        QList<Cidade> encontradas;
        for (const Cidade &cidade : database.getAllCidades()) {
            if (normalizar(cidade.descCidade).contains(procurado) ||
                normalizar(cidade.ibge.value_or(QString())).contains(procurado) ||
                normalizar(codigo(cidade)).contains(procurado)) {
                encontradas.append(cidade);
                if (encontradas.size() == kLimiteTolerante)
                    break;
            }
        }
        return encontradas;
    } catch (const std::exception &e) {
        // getAllCidades answers failures with an empty list; opening the file may still throw.
        qWarning().noquote() << "⚠️ Erro ao buscar cidades:" << e.what();
        return {};
    }
}
