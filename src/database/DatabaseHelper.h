#pragma once

#include "database/Database.h"
#include "database/DatabaseLifecycle.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>

// The only way into the local database file. Owns the process's one connection, opens it on
// first use (create or upgrade, then the start-up pass) and forwards the data operations of
// the module classes.
class DatabaseHelper {
public:
    static DatabaseHelper &instance();

    // The open connection; opens the file on first use. Throws DatabaseError when the file
    // cannot be opened, created or upgraded (nothing is kept, the next call tries again).
    std::shared_ptr<Database> database();

    QString getDatabaseFilePath() const;
    // Closes the connection, if any; the next database() opens the file again.
    void closeAndReset();
    // Replaces the file by a new empty database. Throws when the old file cannot be deleted.
    void resetLocalDatabase();

    // Digits of the CNPJ in the config_postgres row; none without row, value or digits.
    std::optional<QString> getTenantCnpjAtual();

    // Test seam: replaces the create, upgrade and start-up steps (closes any open connection).
    void setLifecycle(DatabaseLifecycle lifecycle);

private:
    DatabaseHelper();
    std::shared_ptr<Database> openFile();

    std::recursive_mutex openMutex_;
    std::shared_ptr<Database> connection_;
    DatabaseLifecycle lifecycle_;
};
