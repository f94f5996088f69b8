#pragma once

#include <QString>

// The on-screen form of a client's phone number. Only the digits are stored; the mask exists on
// screen alone. Only ASCII digits count: full-width or other scripts' digits are dropped.
namespace TelefoneMascara {

inline constexpr int kMaxDigitos = 11;

// The mask over all the digits of a stored number: "(1", "(11) 3333", "(11) 3333-4444",
// "(11) 98765-4321"; a stored number of more than 11 digits keeps all of them in the last group.
QString mascarar(const QString &armazenado);

struct Edicao {
    QString texto;
    int cursor = 0;
    bool operator==(const Edicao &) const = default;
};

// One edit of the number field: the text before (as shown, with its cursor) and the text the
// edit produced. Keeps the first 11 digits of the new text, in the mask. The cursor goes to the
// end, except when the edit kept the number of digits (a mask character deleted, say): then it
// stays before the same digit as it was.
Edicao formatEditUpdate(const QString &textoAntigo, int cursorAntigo, const QString &textoNovo);

} // namespace TelefoneMascara
