/*
 * Searches clients by plain substring over keys normalised once per list, so each search only has
 * to normalise the typed text.
 */
#include "modules/order/ClienteBusca.h"

namespace {

// Keeps ASCII digits only, so "12.345/0001" becomes "123450001" and punctuation never affects a
// match.
QString digitos(const QString &texto) {
    QString d;
    d.reserve(texto.size());
    for (const QChar c : texto)
        if (c >= u'0' && c <= u'9')
            d.append(c);
    return d;
}

} // namespace

namespace ClienteBusca {

// Keys keep the order of the clients; the positions filtrar() returns are valid only for that same
// list, unchanged.
Indice::Indice(const QList<Cliente> &clientes) {
    chaves_.reserve(clientes.size());
    for (const Cliente &c : clientes)
        chaves_.append({c.razaoSocial.toLower(), c.nomeFantasia.value_or(QString()).toLower(),
                        digitos(c.cnpj.value_or(QString()))});
}

QList<int> Indice::filtrar(const QString &texto) const {
    const QString termo = texto.trimmed().toLower();
    QList<int> posicoes;
    if (termo.isEmpty()) {
        posicoes.reserve(chaves_.size());
        for (int i = 0; i < chaves_.size(); ++i)
            posicoes.append(i);
        return posicoes;
    }
    // "12.3" is also searched as "123". The emptiness test below matters: every string contains
    // the empty string, so a text without digits would otherwise match every client.
    const QString termoDigitos = digitos(termo);
    for (int i = 0; i < chaves_.size(); ++i) {
        const Chave &c = chaves_[i];
        if (c.razao.contains(termo) || c.fantasia.contains(termo) ||
            (!termoDigitos.isEmpty() && c.cnpjDigitos.contains(termoDigitos)))
            posicoes.append(i);
    }
    return posicoes;
}

QList<Cliente> filtrarClientes(const QList<Cliente> &clientes, const QString &texto) {
    QList<Cliente> resultado;
    for (const int i : Indice(clientes).filtrar(texto))
        resultado.append(clientes[i]);
    return resultado;
}

} // namespace ClienteBusca
