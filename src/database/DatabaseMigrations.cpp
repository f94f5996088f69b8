#include "database/DatabaseMigrations.h"

#include "database/Database.h"

void DatabaseMigrations::onUpgrade(Database &, int, int) {}
