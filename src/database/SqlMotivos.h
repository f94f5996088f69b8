#pragma once

#include "models/TipoMotivo.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Kinds of reason (TipoMotivo) in a statement: bound, never written into its text, so that the
// stored words of each kind stay in one place and a list of kinds is one parameter whatever its
// length.
//
//   db.queryTable("SELECT ... WHERE " + SqlMotivos::em("t.erro_tipo"),
//                 {SqlMotivos::lista(RegistroRecusado::tiposDeEspera())});
struct SqlMotivos {
    // True when `coluna` holds one of the kinds bound in its place (NULL holds none).
    static QString em(const QString &coluna) {
        return QStringLiteral("instr(?, '|' || %1 || '|') > 0").arg(coluna);
    }
    // The value bound for em().
    static QVariant lista(const QList<TipoMotivo> &tipos) {
        QStringList textos;
        for (const TipoMotivo tipo : tipos)
            textos.append(tipomotivo::texto(tipo));
        return QStringLiteral("|") + textos.join(QLatin1Char('|')) + QStringLiteral("|");
    }
    // One kind, bound as itself.
    static QVariant um(TipoMotivo tipo) { return tipomotivo::texto(tipo); }
};
