#include "database/DatabaseMigrations.h"

#include "database/Database.h"

void DatabaseMigrations::aplicarMigracoesManuais(Database &) {}
