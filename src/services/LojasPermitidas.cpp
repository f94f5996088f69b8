/*
 * Matches the branches granted to a person against the local stores by numeric code. The caller
 * supplies the query; each entry of its answer is reduced to a whole number, the numbers go into a
 * set, and the local list is filtered through that set. An empty answer offers the local stores
 * only if it is marked offline, and an exception leaves nothing to choose. No state is kept
 * between calls.
 */
#include "services/LojasPermitidas.h"

#include "utils/LogText.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <cmath>
#include <exception>

namespace {

// The whole text has to be a number: " 0012 " gives 12, while "12A" gives none.
std::optional<qint64> inteiro(const QString &texto) {
    bool ok = false;
    const qint64 valor = texto.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(valor) : std::nullopt;
}

// A JSON number as a whole number, fraction cut off; none when it does not fit.
std::optional<qint64> truncado(double numero) {
    const double inteiroParte = std::trunc(numero);
    // Converting a double outside the range of qint64 is undefined, so the limits sit just inside
    // it (about 9.22e18); NaN and infinity fail the first test. 7.9 arrives here as 7.
    if (!std::isfinite(inteiroParte) || inteiroParte < -9.2e18 || inteiroParte > 9.2e18)
        return std::nullopt;
    return qint64(inteiroParte);
}

} // namespace

std::optional<qint64> LojasPermitidas::codigoFilialPermitida(const QJsonValue &filial) {
    if (!filial.isObject())
        return std::nullopt;
    static const char *const kChaves[] = {"cod_filial", "codFilial",  "codigo_filial", "codigoFilial",
                                          "codigo",     "code",       "storeCode",     "store_code",
                                          "branchCode", "branch_code"};
    const QJsonObject objeto = filial.toObject();
    // The order of the keys is their priority, but an unusable value does not end the search: with
    // cod_filial "A1" and codigo 5 the result is 5.
    for (const char *chave : kChaves) {
        const QJsonValue valor = objeto.value(QLatin1String(chave));
        std::optional<qint64> codigo;
        if (valor.isDouble())
            codigo = truncado(valor.toDouble());
        else if (valor.isString())
            codigo = inteiro(valor.toString());
        // Other kinds (true, null, lists, objects) never read as a number.
        if (codigo)
            return codigo;
    }
    return std::nullopt;
}

LojasPermitidas::Oferta LojasPermitidas::ofertar(const std::optional<Usuario> &usuario,
                                                 const QList<Loja> &locais, const ConsultaFiliais &consulta) {
    if (!usuario)
        return {locais, false};
    if (!usuario->idPessoa)
        return {};
    try {
        const UsuarioPermissaoService::FiliaisDisponiveis resposta = consulta(*usuario->idPessoa);
        Oferta oferta;
        // Counts the granted entries before any code is read or matched: three grants of which one
        // exists locally give one store and still true.
        oferta.temMultiplasLojas = resposta.filiais.size() > 1;
        if (!resposta.filiais.isEmpty()) {
            QSet<qint64> permitidas;
            for (const QJsonValue &filial : resposta.filiais)
                if (const std::optional<qint64> codigo = codigoFilialPermitida(filial))
                    permitidas.insert(*codigo);
            for (const Loja &loja : locais) {
                // Both sides are compared as numbers. A store whose code yields none is left out,
                // whatever was granted.
                const std::optional<qint64> codigo = Loja::codigoNumerico(loja.codigo);
                if (codigo && permitidas.contains(*codigo))
                    oferta.lojas << loja;
            }
        } else if (resposta.offline) {
            // The ERP could not be asked: work goes on offline with every local store.
            oferta.lojas = locais;
            // The value set above came from the empty grant list and is false here, so it is taken
            // again from the local stores.
            oferta.temMultiplasLojas = locais.size() > 1;
        }
        return oferta;
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [HOME] Filiais permitidas não avaliadas; nenhuma loja oferecida:"
                             << LogText::failure(e);
        return {};
    } catch (...) {
        qWarning().noquote() << "⚠️ [HOME] Filiais permitidas não avaliadas; nenhuma loja oferecida.";
        return {};
    }
}
