#pragma once

#include "models/TipoEndereco.h"
#include "models/TipoTelefone.h"

#include <QList>

#include <optional>

class Database;

// Data access of clients and their contacts. Stateless; every routine takes the connection
// first, and errors reach the caller.
class DatabaseClientes {
public:
    // Address and phone types of a branch (a NULL situacao counts as active).
    static QList<TipoEndereco> getAllTiposEndereco(Database &db,
                                                   std::optional<qint64> codFilial = std::nullopt);
    // The type described exactly "PADRÃO" of the branch.
    static std::optional<TipoEndereco> getTipoEnderecoPadrao(Database &db, qint64 codFilial);
    static qint64 insertTipoEndereco(Database &db, const TipoEndereco &tipo);
    // Throws std::invalid_argument, touching nothing, when the type has no local id.
    static int updateTipoEndereco(Database &db, const TipoEndereco &tipo);
    static QList<TipoTelefone> getAllTiposTelefone(Database &db,
                                                   std::optional<qint64> codFilial = std::nullopt);
    static qint64 insertTipoTelefone(Database &db, const TipoTelefone &tipo);
    static int updateTipoTelefone(Database &db, const TipoTelefone &tipo);
};
