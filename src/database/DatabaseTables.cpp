#include "database/DatabaseTables.h"

#include "database/Database.h"

void DatabaseTables::createAllTables(Database &) {}
