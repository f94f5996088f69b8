/*
 * Builds the on-screen phone mask and works out where the cursor goes after an edit. Each edit is
 * reduced to digits, cut to kMaxDigitos and masked afresh, so the old text serves only to place
 * the cursor.
 */
#include "modules/client/services/TelefoneMascara.h"

#include "utils/SomenteDigitos.h"

namespace {

bool ehDigito(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

QString TelefoneMascara::mascarar(const QString &armazenado) {
    const QString d = somenteDigitos(armazenado);
    const qsizetype n = d.size();
    if (n == 0)
        return {};
    if (n <= 2)
        return QLatin1Char('(') + d;
    const QString ddd = QLatin1Char('(') + d.left(2) + QStringLiteral(") ");
    if (n <= 6)
        return ddd + d.mid(2);
    // Up to 10 digits split 4-4, and 11 split 5-4, so the hyphen shifts right when the eleventh
    // digit arrives.
    const int primeiroGrupo = n <= 10 ? 4 : 5;
    return ddd + d.mid(2, primeiroGrupo) + QLatin1Char('-') + d.mid(2 + primeiroGrupo);
}

TelefoneMascara::Edicao TelefoneMascara::formatEditUpdate(const QString &textoAntigo, int cursorAntigo,
                                                          const QString &textoNovo) {
    if (textoNovo.isEmpty())
        return {QString(), 0};
    const QString todos = somenteDigitos(textoNovo);
    const QString d = todos.left(kMaxDigitos);
    if (d.isEmpty())
        return {QString(), 0};
    const QString texto = mascarar(d);

    const QString digitosAntigos = somenteDigitos(textoAntigo);
    // Counts the digits before the cut, so typing a twelfth is a change and sends the cursor to
    // the end.
    if (cursorAntigo >= 0 && cursorAntigo < textoAntigo.size() && digitosAntigos.size() == todos.size()) {
        const int k = int(somenteDigitos(textoAntigo.left(cursorAntigo)).size());
        int vistos = 0;
        for (int i = 0; i < texto.size(); ++i) {
            if (!ehDigito(texto[i]))
                continue;
            // Deleting the hyphen of "(11) 3333-4444" with the old cursor at 9 gives k = 6; the
            // digit with six before it is at index 10, just after the restored hyphen.
            if (vistos == k)
                return {texto, i};
            ++vistos;
        }
    }
    return {texto, int(texto.size())};
}
