#include "database/modules/DatabaseClientes.h"

#include "database/Database.h"
#include "database/RowModelAccess.h"

#include <stdexcept>

namespace {

using Access = RowModelAccess;

int atualizarTipo(Database &db, const QString &table, const QVariantMap &values,
                  const std::optional<qint64> &id, const char *mensagemSemId) {
    if (!id)
        throw std::invalid_argument(mensagemSemId);
    return db.updateRows(table, values, QStringLiteral("id = ?"), {*id});
}

} // namespace

QList<TipoEndereco> DatabaseClientes::getAllTiposEndereco(Database &db, std::optional<qint64> codFilial) {
    return Access::list<TipoEndereco>(
        db.query(QStringLiteral("SELECT * FROM tipos_endereco WHERE (situacao IS NULL OR situacao = 'A') "
                                "AND (?1 IS NULL OR cod_filial = ?1) ORDER BY cod_tipo_end ASC"),
                 {nullable(codFilial)}));
}

std::optional<TipoEndereco> DatabaseClientes::getTipoEnderecoPadrao(Database &db, qint64 codFilial) {
    return Access::first<TipoEndereco>(db.queryFirst(
        QStringLiteral("SELECT * FROM tipos_endereco WHERE cod_filial = ? AND desc_endereco = ? LIMIT 1"),
        {codFilial, QStringLiteral("PADRÃO")}));
}

qint64 DatabaseClientes::insertTipoEndereco(Database &db, const TipoEndereco &tipo) {
    return Access::insert(db, tipo);
}

int DatabaseClientes::updateTipoEndereco(Database &db, const TipoEndereco &tipo) {
    return atualizarTipo(db, QStringLiteral("tipos_endereco"), tipo.toMap(), tipo.id,
                         "Não é possível atualizar tipo de endereço sem ID");
}

QList<TipoTelefone> DatabaseClientes::getAllTiposTelefone(Database &db, std::optional<qint64> codFilial) {
    return Access::list<TipoTelefone>(
        db.query(QStringLiteral("SELECT * FROM tipos_telefone WHERE (situacao IS NULL OR situacao = 'A') "
                                "AND (?1 IS NULL OR cod_filial = ?1) ORDER BY cod_tip_tel ASC"),
                 {nullable(codFilial)}));
}

qint64 DatabaseClientes::insertTipoTelefone(Database &db, const TipoTelefone &tipo) {
    return Access::insert(db, tipo);
}

int DatabaseClientes::updateTipoTelefone(Database &db, const TipoTelefone &tipo) {
    return atualizarTipo(db, QStringLiteral("tipos_telefone"), tipo.toMap(), tipo.id,
                         "Não é possível atualizar tipo de telefone sem ID");
}
