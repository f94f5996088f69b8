#pragma once

#include <QList>

#include <optional>

class Database;

// Data access of routes, their stops, runs and visit outcomes. Stateless; every routine takes the connection
// first, and errors reach the caller.
class DatabaseRotas {
public:
};
