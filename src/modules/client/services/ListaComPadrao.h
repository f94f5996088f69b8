#pragma once

#include <QList>

#include <optional>

// The rules the client form's phone and e-mail lists share: one entry is the default one and
// stands first, and the default entry is never removed while it is the only one. T has a bool
// member `padrao`. Each entry carries a key that stays with it when it moves, so a card can tell
// "the same entry, edited" from "another entry now at my position".
template <typename T> struct ItemComPadrao {
    T valor;
    quint64 chave = 0;
};

namespace ListaComPadrao {

template <typename T> void tirarPadraoDeTodos(QList<ItemComPadrao<T>> &lista) {
    for (ItemComPadrao<T> &item : lista)
        item.valor.padrao = false;
}

// Every entry loses the mark; the one at `posicao` gets it and moves to the front.
template <typename T> void definirComoPadrao(QList<ItemComPadrao<T>> &lista, int posicao) {
    tirarPadraoDeTodos(lista);
    lista[posicao].valor.padrao = true;
    lista.move(posicao, 0);
}

// An edited entry replaces its own; one that comes back marked default becomes the only default
// and moves to the front.
template <typename T> void atualizar(QList<ItemComPadrao<T>> &lista, int posicao, const T &editado) {
    if (!editado.padrao) {
        lista[posicao].valor = editado;
        return;
    }
    tirarPadraoDeTodos(lista);
    lista[posicao].valor = editado;
    lista.move(posicao, 0);
}

// False (nothing changes) for the default entry while it is the only one. A removed default
// passes the mark to the new first entry.
template <typename T> bool remover(QList<ItemComPadrao<T>> &lista, int posicao) {
    const bool eraPadrao = lista[posicao].valor.padrao;
    if (eraPadrao && lista.size() == 1)
        return false;
    lista.removeAt(posicao);
    if (eraPadrao && !lista.isEmpty())
        lista[0].valor.padrao = true;
    return true;
}

// Whether the form's list differs from the one it gave last time, as far as the section cares:
// one of the two absent, other lengths, or another row (by local or ERP id) at some position.
template <typename T, typename MesmaLinha>
bool mudou(const std::optional<QList<T>> &antiga, const std::optional<QList<T>> &nova,
           MesmaLinha mesmaLinha) {
    if (antiga.has_value() != nova.has_value())
        return true;
    if (!antiga)
        return false;
    if (antiga->size() != nova->size())
        return true;
    for (qsizetype i = 0; i < antiga->size(); ++i)
        if (!mesmaLinha(antiga->at(i), nova->at(i)))
            return true;
    return false;
}

template <typename T> QList<T> valores(const QList<ItemComPadrao<T>> &lista) {
    QList<T> result;
    result.reserve(lista.size());
    for (const ItemComPadrao<T> &item : lista)
        result.append(item.valor);
    return result;
}

} // namespace ListaComPadrao
