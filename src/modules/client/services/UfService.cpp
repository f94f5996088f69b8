/*
 * Finds a state's abbreviation from its cities' IBGE codes and remembers it per database
 * connection. The mutex guards the cache and its connection marker, and is not held while the
 * cities are read.
 */
#include "modules/client/services/UfService.h"

#include "database/DatabaseHelper.h"
#include "modules/client/services/EstadosIbge.h"

#include <QDebug>

UfService &UfService::instance() {
    // The local static is initialised once, even when several threads make the first call
    // together.
    static UfService service(DatabaseHelper::instance());
    return service;
}

UfService::UfService(DatabaseHelper &database)
    : database_(database) {}

std::optional<QString> UfService::buscarUfPorIdUf(qint64 idUf) {
    QList<Cidade> cidades;
    std::shared_ptr<Database> connection;
    try {
        connection = database_.database();
        {
            std::lock_guard lock(mutex_);
            // A closed connection locks to null and so differs from an open one, which empties the
            // cache.
            if (cacheConnection_.lock() != connection) {
                cache_.clear();
                cacheConnection_ = connection;
            }
            const auto cached = cache_.constFind(idUf);
            if (cached != cache_.cend())
                return *cached;
        }
        cidades = database_.getCidadesByUf(idUf);
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [UF] Erro ao buscar cidades da UF" << idUf << ":" << e.what();
        return std::nullopt;
    }
    for (const Cidade &cidade : cidades) {
        if (!cidade.ibge)
            continue;
        if (const std::optional<QString> uf = EstadosIbge::ufPorCodigoMunicipio(*cidade.ibge)) {
            std::lock_guard lock(mutex_);
            // The cache may have passed to another connection during the read; the answer is then
            // returned but not stored.
            if (cacheConnection_.lock() == connection)
                cache_.insert(idUf, *uf);
            return uf;
        }
    }
    return std::nullopt;
}

QHash<qint64, QString> UfService::carregarUfsParaIdUfs(const QSet<qint64> &idUfs) {
    QHash<qint64, QString> ufs;
    for (const qint64 idUf : idUfs)
        if (const std::optional<QString> uf = buscarUfPorIdUf(idUf))
            ufs.insert(idUf, *uf);
    return ufs;
}
