// Started by the start-up check tests: runs the start-up pass on a database file and dies the
// way a killed process does (no rollback, no close) just before the first statement whose text
// holds the given fragment. Exit code 9: it died there; 0: the pass never ran such a statement.
#include "database/Database.h"
#include "database/DatabaseMigrations.h"

#include <sqlite3.h>

#include <cstring>
#include <unistd.h>

namespace {

const char *stopBefore = nullptr;

int dieBeforeStatement(unsigned, void *, void *, void *sql) {
    if (std::strstr(static_cast<const char *>(sql), stopBefore))
        _exit(9);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3)
        return 2;
    stopBefore = argv[2];
    const auto db = Database::open(QString::fromLocal8Bit(argv[1]));
    db->execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    sqlite3_trace_v2(db->handle(), SQLITE_TRACE_STMT, &dieBeforeStatement, nullptr);
    DatabaseMigrations::aplicarMigracoesManuais(*db);
    return 0;
}
