#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class Database;

// What the complete-data batch leaves for the clients, free of local ids and times: one sorted
// line per address, phone, e-mail, photo, responsible person, payment form, payment condition
// and price table, each starting with the kind and the client's ERP person id. Two databases
// with equal snapshots hold the same complete data for the same clients.
QStringList clientDataSnapshot(Database &db);

// Lines per kind ("enderecos", "telefones", ...), for reports.
QMap<QString, int> clientDataCounts(const QStringList &snapshot);

// Empty when both hold the same lines; else how many lines of each kind `actual` lacks and holds
// beyond `expected` ("missing enderecos 3, telefones 1; extra emails 1").
QString clientDataDifference(const QStringList &expected, const QStringList &actual);
