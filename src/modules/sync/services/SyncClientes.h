#pragma once

#include "models/Cliente.h"

#include <QList>

class DatabaseHelper;

// Local clients that are one real client (same ERP person id, same CNPJ digits or, for a client
// without CNPJ, same CPF digits) folded into one row. Works on the local database only; nothing
// is sent.
class SyncClientes {
public:
    struct Resultado {
        int gruposProcessados = 0;     // groups of two or more
        int clientesConsolidados = 0;  // kept clients written
        int clientesRemovidos = 0;     // duplicates deleted
        QList<qint64> idsRemovidos;    // in deletion order
        QList<qint64> idsConsolidados; // in group order
    };

    // Groups the clients in getAllClientes order by the first member's own keys, keeps the best
    // member of each group (an ERP person id, then more filled fields, then the newer creation),
    // fills its empty fields from the others and deletes them. Each group is one transaction:
    // the duplicates' orders, route stops and visits, contacts, photos, store links and (when
    // the kept client has none) responsible person move to the kept client, the duplicates are
    // deleted, and only then is the merged row written, so a CNPJ or CPF it takes from a
    // duplicate no longer collides with the duplicate's row. A failure rolls that group back
    // and reaches the caller; the groups before it stay done. No group: no write.
    static Resultado corrigirDuplicatas(DatabaseHelper &db);

    // One point per non-empty razao_social, nome_fantasia, cnpj, cpf, email, endereco, telefone
    // and inscricao_estadual (blanks count).
    static int camposPreenchidos(const Cliente &cliente);
};
