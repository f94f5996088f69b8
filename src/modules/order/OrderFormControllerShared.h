#pragma once

#include "models/FormaPagamento.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// What the files of OrderFormController share.
namespace orderform {

// The item of `lista` whose local id is `id`; none without an id or a match.
template <typename T> std::optional<T> porId(const QList<T> &lista, const std::optional<qint64> &id) {
    if (!id)
        return std::nullopt;
    for (const T &item : lista)
        if (item.id == id)
            return item;
    return std::nullopt;
}

// A database value as a whole number; none for NULL or another kind.
inline std::optional<qint64> inteiro(const QVariant &valor) {
    if (!valor.isValid() || valor.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 v = valor.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

inline std::optional<QString> textoDe(const QVariant &valor) {
    if (!valor.isValid() || valor.isNull())
        return std::nullopt;
    return valor.toString();
}

// A payment form made from a client's authorisation row, where no synchronised form stands for it.
inline FormaPagamento formaDeAutorizacao(qint64 idForma, const QString &descricao, const QDateTime &agora) {
    FormaPagamento forma;
    forma.idForma = idForma;
    forma.descricao = descricao;
    forma.ordemExibicao = 0;
    forma.dataCriacao = agora;
    forma.ultimaSincronizacao = agora;
    forma.sincronizado = false;
    return forma;
}

} // namespace orderform
