/*
 * Reduces repeated payment forms and conditions to one row per key and sorts what is left. Both
 * kinds go through the same template, which takes a key function and a rule for choosing between
 * two rows of one key. The key comes from the description when there is one, and otherwise from
 * the code or an id. Descriptions and codes are normalised first, so differences in case or
 * spacing do not split a group.
 */
#include "services/OrdemExibicao.h"

#include <QHash>

#include <algorithm>

namespace {

template <typename T, typename Chave, typename Preferir>
QList<T> deduplicar(const QList<T> &itens, Chave chave, Preferir preferir) {
    // Holds the current winner of each key, with posicao mapping the key to its index here. A
    // better row replaces the winner in place, so the indexes stay valid; sorting has to wait
    // until the loop is over.
    QList<T> titulares;
    QHash<QString, qsizetype> posicao;
    for (const T &item : itens) {
        // A row with neither description, code nor id is keyed by how many keys exist so far.
        const QString k = chave(item, posicao.size());
        const auto it = posicao.constFind(k);
        if (it == posicao.cend()) {
            posicao.insert(k, titulares.size());
            titulares.append(item);
        } else if (preferir(titulares.at(*it), item)) {
            titulares[*it] = item;
        }
    }
    // Stable, so rows equal in both order and description stay in the sequence in which their keys
    // first appeared.
    std::stable_sort(titulares.begin(), titulares.end(), [](const T &a, const T &b) {
        if (a.ordemExibicao != b.ordemExibicao)
            return a.ordemExibicao < b.ordemExibicao;
        return a.descricao.toLower() < b.descricao.toLower();
    });
    return titulares;
}

// The prefixes keep the sources apart: code 7 becomes "cod:7" and id 7 becomes "id:7", so the two
// never merge.
template <typename T> QString chaveDeReserva(const T &item, std::optional<qint64> idErp, qsizetype chaves) {
    const QString codigo = OrdemExibicao::normalizar(item.codigo.value_or(QString()));
    if (!codigo.isEmpty())
        return QStringLiteral("cod:") + codigo;
    if (idErp)
        return QStringLiteral("id:") + QString::number(*idErp);
    if (item.id)
        return QStringLiteral("id:") + QString::number(*item.id);
    return QStringLiteral("id:") + QString::number(chaves);
}

// The tests are alternatives, not a ranking. A current row with an ERP id and order 5 still gives
// way to a new one without an ERP id but with order 2.
template <typename T> bool preferir(const T &atual, const T &novo, bool atualTemIdErp, bool novoTemIdErp) {
    if (!atualTemIdErp && novoTemIdErp)
        return true;
    if (atual.codigo.value_or(QString()).trimmed().isEmpty() &&
        !novo.codigo.value_or(QString()).trimmed().isEmpty())
        return true;
    return novo.ordemExibicao < atual.ordemExibicao;
}

} // namespace

QString OrdemExibicao::normalizar(const QString &texto) {
    return texto.simplified().toUpper();
}

bool OrdemExibicao::preferirForma(const FormaPagamento &atual, const FormaPagamento &novo) {
    return preferir(atual, novo, atual.idForma.has_value(), novo.idForma.has_value());
}

bool OrdemExibicao::preferirCondicao(const CondicaoPagamento &atual, const CondicaoPagamento &novo) {
    return preferir(atual, novo, atual.idCondicao.has_value(), novo.idCondicao.has_value());
}

QList<FormaPagamento> OrdemExibicao::deduplicarFormas(const QList<FormaPagamento> &formas) {
    return deduplicar(
        formas,
        [](const FormaPagamento &f, qsizetype chaves) {
            const QString descricao = normalizar(f.descricao);
            if (!descricao.isEmpty())
                return QStringLiteral("desc:") + descricao;
            return chaveDeReserva(f, f.idForma, chaves);
        },
        &preferirForma);
}

QList<CondicaoPagamento> OrdemExibicao::deduplicarCondicoes(const QList<CondicaoPagamento> &condicoes) {
    return deduplicar(
        condicoes,
        [](const CondicaoPagamento &c, qsizetype chaves) {
            const QString descricao = normalizar(c.descricao);
            // Instalments are part of the key: "Boleto" with 2 and with 3 gives "desc:BOLETO:2"
            // and "desc:BOLETO:3", two rows. Without a description they play no part.
            if (!descricao.isEmpty())
                return QStringLiteral("desc:%1:%2").arg(descricao).arg(c.parcelas);
            return chaveDeReserva(c, c.idCondicao, chaves);
        },
        &preferirCondicao);
}
