/*
 * Binds the real table creation, migrations and start-up pass to the steps run when the database
 * opens.
 */
#include "database/DatabaseLifecycle.h"

#include "database/DatabaseMigrations.h"
#include "database/DatabaseTables.h"

// The members are filled by position. create and startupPass have the same type, so swapping them
// would still compile.
DatabaseLifecycle DatabaseLifecycle::standard() {
    return {
        &DatabaseTables::createAllTables,
        &DatabaseMigrations::onUpgrade,
        &DatabaseMigrations::aplicarMigracoesManuais,
    };
}
