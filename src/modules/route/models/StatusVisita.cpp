/*
 * Converts visit outcomes to their stored words and back, with the reverse lookup built on the
 * forward one so that the two cannot disagree.
 */
#include "modules/route/models/StatusVisita.h"

QString statusVisitaPalavra(StatusVisita status) {
    switch (status) {
    case StatusVisita::visitado:
        return QStringLiteral("visitado");
    case StatusVisita::comPedido:
        return QStringLiteral("com_pedido");
    case StatusVisita::semPedido:
        return QStringLiteral("sem_pedido");
    }
    return {};
}

// Compares exactly, case included; a new outcome must be added to this list to be readable.
std::optional<StatusVisita> statusVisitaDaPalavra(const QString &palavra) {
    for (const StatusVisita status :
         {StatusVisita::visitado, StatusVisita::comPedido, StatusVisita::semPedido})
        if (palavra == statusVisitaPalavra(status))
            return status;
    return std::nullopt;
}
