#pragma once

#include "models/Cliente.h"

#include <QList>
#include <QString>

// The client search of the order form: the trimmed lower-cased text found in the razão social
// or the fantasy name, or its digits found in the CNPJ's digits. Accents are compared as typed;
// the order of the list is kept and nothing is left out for length.
namespace ClienteBusca {

QList<Cliente> filtrarClientes(const QList<Cliente> &clientes, const QString &texto);

// The same search over keys prepared once, for a list searched on every keystroke: the
// positions of the matching clients in the list it was built from.
class Indice {
public:
    explicit Indice(const QList<Cliente> &clientes);
    QList<int> filtrar(const QString &texto) const;

private:
    struct Chave {
        QString razao;
        QString fantasia;
        QString cnpjDigitos;
    };
    QList<Chave> chaves_;
};

} // namespace ClienteBusca
