// DatabaseClientes: what several clients hold, read in one statement per table (the
// complete-data batch merges fifty clients at a time).

#include "database/modules/DatabaseClientes.h"

#include "database/Database.h"
#include "database/RowModelAccess.h"
#include "database/SqlIdList.h"

namespace {

using Access = RowModelAccess;

// The rows of several clients, each client's in the order its single read gives (`orderBy`),
// grouped by client. The table is one of ours, never outside input.
template <typename Model>
QHash<qint64, QList<Model>> linhasDosClientes(Database &db, const QList<qint64> &idClientes,
                                              const QString &orderBy) {
    QHash<qint64, QList<Model>> porCliente;
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE id_cliente IN (%2) ORDER BY id_cliente, %3")
                            .arg(Model::schema().table(), SqlIdList::marks(), orderBy);
    for (const QVariantList &ids : SqlIdList::chunks(idClientes))
        for (Model &model : Access::list<Model>(db.queryTable(sql, ids)))
            porCliente[model.idCliente].append(std::move(model));
    return porCliente;
}

} // namespace

QHash<qint64, QList<EnderecoCliente>>
DatabaseClientes::getEnderecosClientes(Database &db, const QList<qint64> &idClientes) {
    return linhasDosClientes<EnderecoCliente>(db, idClientes, QStringLiteral("padrao DESC, id ASC"));
}

QHash<qint64, QList<TelefoneCliente>>
DatabaseClientes::getTelefonesClientes(Database &db, const QList<qint64> &idClientes) {
    return linhasDosClientes<TelefoneCliente>(db, idClientes, QStringLiteral("padrao DESC, telefone ASC"));
}

QHash<qint64, QList<EmailCliente>> DatabaseClientes::getEmailsClientes(Database &db,
                                                                       const QList<qint64> &idClientes) {
    return linhasDosClientes<EmailCliente>(db, idClientes, QStringLiteral("padrao DESC, email ASC"));
}

QHash<qint64, Responsavel> DatabaseClientes::getResponsaveisClientes(Database &db,
                                                                     const QList<qint64> &idClientes) {
    // The single read takes a client's first row.
    QHash<qint64, Responsavel> responsaveis;
    const QHash<qint64, QList<Responsavel>> linhas =
        linhasDosClientes<Responsavel>(db, idClientes, QStringLiteral("rowid"));
    for (auto it = linhas.cbegin(); it != linhas.cend(); ++it)
        responsaveis.insert(it.key(), it->first());
    return responsaveis;
}
