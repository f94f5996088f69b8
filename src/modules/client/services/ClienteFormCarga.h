#pragma once

#include "models/Loja.h"
#include "modules/client/services/ClienteFormDados.h"

class DatabaseHelper;

namespace ClienteFormCarga {

// The branch the form works for: the selected store's code read as a whole integer (blanks
// around it ignored), else 1. "7.5" is not a branch code.
qint64 codFilialDaLoja(const std::optional<Loja> &loja);

// The stored person type, or when none (or a blank one) is stored, "F" for a client with only a
// CPF, else "J".
QString tipoPessoaInicial(const Cliente &cliente);

// Only the two regimes the form offers; anything else opens as none.
std::optional<QString> regimeInicial(const std::optional<QString> &regime);

// The form's data for a stored client: its fields, payment terms, contacts, addresses (a default
// address from the client's own columns when none is stored and the branch has a "PADRÃO" type),
// its city and its responsible person. Failures are logged; reads that end the load early leave
// the rest as it stood, with the matching *Lidos flag cleared.
ClienteFormDados carregar(DatabaseHelper &database, const Cliente &cliente, qint64 codFilial);

} // namespace ClienteFormCarga
