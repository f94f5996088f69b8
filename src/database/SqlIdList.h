#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

// A list of ids bound into one fixed "IN (?, ..., ?)" of kSize places: the ids, then NULL for
// the places left (NULL matches nothing). The statement's text, and so its prepared statement,
// is the same whatever the list's length; a longer list goes in chunks.
//
//   for (const QVariantList &ids : SqlIdList::chunks(idClientes))
//       db.queryTable("SELECT * FROM t WHERE id_cliente IN (" + SqlIdList::marks() + ")", ids);
struct SqlIdList {
    static constexpr qsizetype kSize = 50;

    static const QString &marks() {
        static const QString text = QStringLiteral("?") + QStringLiteral(",?").repeated(kSize - 1);
        return text;
    }

    static QList<QVariantList> chunks(const QList<qint64> &ids) {
        QList<QVariantList> lists;
        for (qsizetype start = 0; start < ids.size(); start += kSize) {
            QVariantList values;
            values.reserve(kSize);
            for (qsizetype i = start; i < qMin(start + kSize, ids.size()); ++i)
                values.append(ids[i]);
            while (values.size() < kSize)
                values.append(QVariant());
            lists.append(values);
        }
        return lists;
    }
};
