#pragma once

#include "modules/sync/models/SyncRun.h"

#include "platform/Clock.h"

#include <QJsonObject>
#include <QLatin1StringView>
#include <QString>

class DatabaseHelper;
class DrevantApiService;

// What tells one reference-type list of the branches (address types, phone types) from another.
template <typename Tipo> struct SyncTiposDownload {
    QString table;             // the local table, read whole (inactive types too) to match rows
    QString path;              // the API path, read in pages of 500
    QLatin1StringView listKey; // the list under each page's data
    QString controlKey;        // the sync_control row that lets the download run every 7 days
    QString what;              // the types' name in the log lines ("tipos de telefone")
    qint64 Tipo::*erpId;       // a type is matched by (branch, this id); 0 is skipped
    Tipo (*fromApi)(const QJsonObject &json);
    qint64 (DatabaseHelper::*insert)(const Tipo &tipo);
    int (DatabaseHelper::*update)(const Tipo &tipo);
};

// Downloads the types of every branch into the download's table, at most every 7 days unless
// `ignorarPrazo`. A type is matched by (branch, ERP id) among every stored type and rewritten;
// only new ones count. Nothing escapes the page loop: a failure ends the download without its
// gate row, so the next run tries again. Made for TipoEndereco and TipoTelefone.
template <typename Tipo>
SyncCount baixarTipos(DatabaseHelper &db, DrevantApiService &api, const Clock &clock,
                      const SyncTiposDownload<Tipo> &download, bool ignorarPrazo = false);
