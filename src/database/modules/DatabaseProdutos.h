#pragma once

#include <QList>

#include <optional>

class Database;

// Data access of products, their photos, packagings, table prices and stock. Stateless; every routine takes
// the connection first, and errors reach the caller.
class DatabaseProdutos {
public:
};
