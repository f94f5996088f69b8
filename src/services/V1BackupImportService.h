#pragma once

#include "services/V1BackupImportOptions.h"
#include "services/V1BackupImportPreview.h"
#include "services/V1BackupImportResult.h"

#include <QString>

#include <exception>
#include <functional>

class Database;
class DatabaseHelper;

// Reads a database file of the previous product generation ("V1"), or of this one, attached
// read-only to the local connection: the analysis shows what it holds, the import merges it into the
// local database, step by step (V1BackupCadastrosImport and the steps after it). One object per analysis or
// import.
class V1BackupImportService {
public:
    static constexpr const char *kPreviewAlias = "v1_preview";
    static constexpr const char *kImportAlias = "v1_import";

    explicit V1BackupImportService(DatabaseHelper &database);

    // Never writes the local database. Throws PlainError for the service's own
    // failures and DatabaseError for the file's; the file is detached on every path.
    V1BackupImportPreview analisar(const QString &path);

    // Merges the file into the local database in one transaction. Every failure of the
    // import comes back in the result (nothing of it stays); only a failure to open the local
    // database throws. Other database calls wait until it ends.
    V1BackupImportResult importar(const QString &path, const V1BackupImportOptions &options);

    // How a failure reads after "Erro ao ...: " (the service's own failures as "Exception: "
    // and their message, the database's as its message).
    static QString failureText(const std::exception &e);

    // Runs after a child row of the import was refused and undone; tests end the transaction.
    void setChildRowErrorHook(std::function<void(Database &)> hook) { childRowErrorHook_ = std::move(hook); }

private:
    DatabaseHelper &database_;
    std::function<void(Database &)> childRowErrorHook_;
};
