#pragma once

#include "models/CondicaoPagamento.h"
#include "models/FormaPagamento.h"

#include <QList>

#include <optional>

// The rules behind the screens that order payment forms, conditions and price tables.
//
// The same form or condition is synchronised once per branch; the ordering screen shows each
// once, choosing the copy that is most complete, and writes the order of the copies it shows.
class OrdemExibicao {
public:
    // One row per description (a condition: description and instalments), else per code, else
    // per ERP or local id, sorted by display order and then by lower-case description.
    static QList<FormaPagamento> deduplicarFormas(const QList<FormaPagamento> &formas);
    static QList<CondicaoPagamento> deduplicarCondicoes(const QList<CondicaoPagamento> &condicoes);

    // Whether `novo` replaces `atual` as the shown copy: it has an ERP id the other lacks, or a
    // code the other lacks, or a strictly smaller display order. Among equals the first stays.
    static bool preferirForma(const FormaPagamento &atual, const FormaPagamento &novo);
    static bool preferirCondicao(const CondicaoPagamento &atual, const CondicaoPagamento &novo);

    // Moves the item dropped at gap `newIndex` (0 = before the first, size = after the last).
    template <typename T> static void mover(QList<T> &items, int oldIndex, int newIndex) {
        if (oldIndex < newIndex)
            --newIndex;
        items.insert(newIndex, items.takeAt(oldIndex));
    }

    // The local ids in the shown order, or none when a row has no id (then nothing is written).
    template <typename T> static std::optional<QList<qint64>> idsParaGravar(const QList<T> &items) {
        QList<qint64> ids;
        ids.reserve(items.size());
        for (const T &item : items) {
            if (!item.id)
                return std::nullopt;
            ids.append(*item.id);
        }
        return ids;
    }

    // Trimmed, inner runs of white space as one blank, upper case.
    static QString normalizar(const QString &texto);
};
