#pragma once

class DatabaseHelper;
class DrevantApiService;

// Whether the ERP API server is configured (the config_postgres row) and answers its health
// check. The synchronisation run and the server copy of routes check both before their requests.
class SyncConnection {
public:
    SyncConnection(DatabaseHelper &db, DrevantApiService &api)
        : db_(db)
        , api_(api) {}

    DatabaseHelper &db() { return db_; }
    DrevantApiService &api() { return api_; }

    // True when the config_postgres row exists. Database failures reach the caller.
    bool hasConfiguration();
    // False without the row; otherwise the health check. A RateLimitException passes through;
    // any other failure is false.
    bool testConnection();

private:
    DatabaseHelper &db_;
    DrevantApiService &api_;
};
