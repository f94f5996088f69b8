#pragma once

#include <QList>

#include <optional>

class Database;

// Data access of orders, their items and their change history. Stateless; every routine takes the connection
// first, and errors reach the caller.
class DatabasePedidos {
public:
};
