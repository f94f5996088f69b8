#pragma once

class Database;

class DatabaseMigrations {
public:
    // Brings a file stored at oldVersion (1..52) to newVersion, inside the open's transaction.
    static void onUpgrade(Database &db, int oldVersion, int newVersion);
    // The idempotent checks run after every open; a failing check is logged, never thrown.
    static void aplicarMigracoesManuais(Database &db);
};
