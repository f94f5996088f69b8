#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

class Database;
class DatabaseHelper;

// The state abbreviation (UF) of a state id of the local city table (cidades.id_uf), found
// from the IBGE codes of that state's active cities. Answers are cached while the same database
// connection stays open, so repeated address cards do not read the city table again, and a
// restored or reset database starts afresh; a state without an answer is asked again next time
// (its cities may get codes at the next synchronisation).
class UfService {
public:
    static UfService &instance();

    explicit UfService(DatabaseHelper &database);

    // The abbreviation, or none (no city of that state with a known IBGE prefix, or a failed read).
    std::optional<QString> buscarUfPorIdUf(qint64 idUf);
    // Every id of the set that has an abbreviation, with it; the others are left out.
    QHash<qint64, QString> carregarUfsParaIdUfs(const QSet<qint64> &idUfs);

private:
    DatabaseHelper &database_;
    std::mutex mutex_;
    std::weak_ptr<Database> cacheConnection_; // the connection the cached answers were read from
    QHash<qint64, QString> cache_;
};
