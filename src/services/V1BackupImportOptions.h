#pragma once

#include <QHash>

// The store choices the user made in the import wizard: a store id of the file to the id of a
// local store. Every store of the file without CNPJ digits needs one.
struct V1BackupImportOptions {
    QHash<qint64, qint64> mapeamentoManualLojas;

    explicit V1BackupImportOptions(QHash<qint64, qint64> mapeamento = {})
        : mapeamentoManualLojas(std::move(mapeamento)) {}
};
