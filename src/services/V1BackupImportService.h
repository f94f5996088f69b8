#pragma once

#include "services/V1BackupImportOptions.h"
#include "services/V1BackupImportPreview.h"
#include "services/V1BackupImportResult.h"

#include <QString>

class DatabaseHelper;

// Reads a database file of the previous product generation ("V1"), or of this one, attached
// read-only to the local connection: the analysis shows what it holds, the import (run by
// V1BackupImportRun) merges it into the local database. One object per analysis or import.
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

private:
    DatabaseHelper &database_;
};
