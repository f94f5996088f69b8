#include "modules/client/services/EmailValidacao.h"

#include <QRegularExpression>

bool validarEmail(const QString &texto) {
    if (texto.isEmpty())
        return false;
    // Explicit ASCII classes: Qt's \w would take accented letters. anchoredPattern ends at \z,
    // so no line break may follow the address.
    static const QRegularExpression padrao(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Za-z0-9_.-]+@([A-Za-z0-9_-]+\\.)+[A-Za-z0-9_-]{2,4}")));
    return padrao.match(texto).hasMatch();
}
