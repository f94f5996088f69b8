#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QVariantMap>

// How an import went: rows inserted or updated ("imported") and rows mapped to an existing
// local row or passed over ("skipped"), counted by key. A key is present only once counted.
struct V1BackupImportResult {
    bool success = true;
    QString message;
    QMap<QString, int> imported;
    QMap<QString, int> skipped;

    explicit V1BackupImportResult(bool success = true, QString message = {})
        : success(success)
        , message(std::move(message)) {}

    void countImported(const QString &key) { ++imported[key]; }
    void countSkipped(const QString &key) { ++skipped[key]; }
    QVariantMap toMap() const;
};
