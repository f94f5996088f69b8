#include "database/modules/DatabaseClientes.h"

#include "database/Database.h"
#include "database/RowModelAccess.h"
#include "utils/DateTimeCodec.h"

#include <stdexcept>

namespace {

using Access = RowModelAccess;

const QString kEnderecos = QStringLiteral("enderecos_cliente");
const QString kTelefones = QStringLiteral("telefones_cliente");
const QString kEmails = QStringLiteral("emails_cliente");

QString agora(const Clock &clock) {
    return DateTimeCodec::toIso(clock.now());
}

bool flagSet(const QVariant &value) {
    return !value.isNull() && rowmodel::ValueTraits<bool>::read(value, {}).value_or(false);
}

// Where the row to write has no value for a column, the found row's value is written back.
void keepFoundWhereNull(QVariantMap &row, const DbRow &found, std::initializer_list<const char *> columns) {
    for (const char *column : columns) {
        const QString name = QString::fromLatin1(column);
        if (row.value(name).isNull())
            row.insert(name, found.value(name));
    }
}

// Writes the row into the found row (under the found row's id) and answers that id.
qint64 writeInto(Database &db, const QString &table, QVariantMap row, qint64 foundId) {
    row.remove(QStringLiteral("id"));
    db.updateRows(table, row, QStringLiteral("id = ?"), {foundId});
    return foundId;
}

// The table is always one of ours, never outside input. The new default must belong to the
// client: a row of another client would otherwise become a second default of that client.
void setPadrao(Database &db, const QString &table, qint64 id, qint64 idCliente) {
    db.transaction([&] {
        db.update(QStringLiteral("UPDATE %1 SET padrao = 0 WHERE id_cliente = ?").arg(table), {idCliente});
        db.update(QStringLiteral("UPDATE %1 SET padrao = 1 WHERE id = ? AND id_cliente = ?").arg(table),
                  {id, idCliente});
    });
}

int deleteById(Database &db, const QString &table, qint64 id) {
    return db.deleteRows(table, QStringLiteral("id = ?"), {id});
}

// ---- Addresses

// The client's row that is the same address as the model: by ERP address id first (preferring
// synchronised, then default, then older rows); else by the normalised content that the
// composite unique index compares, for a street that is not blank (preferring rows with an ERP
// id, then synchronised, default and older rows).
std::optional<DbRow> findExistingEnderecoCliente(Database &db, const EnderecoCliente &e) {
    if (e.idPesEnd) {
        if (auto row =
                db.queryFirst(QStringLiteral("SELECT * FROM enderecos_cliente "
                                             "WHERE id_cliente = ? AND id_pes_end = ? "
                                             "ORDER BY (sincronizado IS 1) DESC, (padrao IS 1) DESC, id "
                                             "LIMIT 1"),
                              {e.idCliente, *e.idPesEnd}))
            return row;
    }
    return db.queryFirst(
        QStringLiteral(
            "SELECT * FROM enderecos_cliente "
            "WHERE id_cliente = ?1 AND trim(coalesce(?3, '')) <> '' "
            "AND lower(trim(coalesce(cep, ''))) = lower(trim(coalesce(?2, ''))) "
            "AND lower(trim(coalesce(endereco, ''))) = lower(trim(coalesce(?3, ''))) "
            "AND lower(trim(coalesce(numero, ''))) = lower(trim(coalesce(?4, ''))) "
            "AND lower(trim(coalesce(bairro, ''))) = lower(trim(coalesce(?5, ''))) "
            "AND lower(trim(coalesce(cidade, ''))) = lower(trim(coalesce(?6, ''))) "
            "ORDER BY (id_pes_end IS NOT NULL) DESC, (sincronizado IS 1) DESC, (padrao IS 1) DESC, id "
            "LIMIT 1"),
        {e.idCliente, nullable(e.cep), nullable(e.endereco), nullable(e.numero), nullable(e.bairro),
         nullable(e.cidade)});
}

// An equal address found: it takes the row's values and keeps its ERP ids where the row has none.
qint64 mergeIntoEqualAddress(Database &db, QVariantMap row, const DbRow &found) {
    keepFoundWhereNull(row, found, {"id_pes_end", "cod_pes_end"});
    return writeInto(db, kEnderecos, std::move(row), found.value(QStringLiteral("id")).toLongLong());
}

// The body of the address upsert; runs inside the caller's transaction.
qint64 upsertEndereco(Database &db, const EnderecoCliente &endereco, const QVariantMap &row) {
    if (!endereco.idPesEnd) {
        const std::optional<DbRow> found = findExistingEnderecoCliente(db, endereco);
        return found ? mergeIntoEqualAddress(db, row, *found) : db.insertRow(kEnderecos, row);
    }
    if (const qint64 inserted = db.insertRow(kEnderecos, row, ConflictAlgorithm::Ignore); inserted != 0)
        return inserted;
    const QVariant sameErpId = db.scalar(
        QStringLiteral("SELECT id FROM enderecos_cliente WHERE id_cliente = ? AND id_pes_end = ? LIMIT 1"),
        {endereco.idCliente, *endereco.idPesEnd});
    if (!sameErpId.isNull())
        return writeInto(db, kEnderecos, row, sameErpId.toLongLong());
    // The ignored insert collided with an equal address under another ERP id (or none), or
    // with a row id: the equal address takes the values; otherwise the plain insert reports
    // the collision.
    const std::optional<DbRow> found = findExistingEnderecoCliente(db, endereco);
    return found ? mergeIntoEqualAddress(db, row, *found) : db.insertRow(kEnderecos, row);
}

// ---- E-mails

// The client's row that is the same e-mail, leaving out excludeId: by ERP e-mail id first
// (preferring synchronised, default, older rows); else by the normalised address of the
// unique index, for an address that is not blank (preferring rows with an ERP id first).
std::optional<DbRow> findExistingEmailCliente(Database &db, qint64 idCliente, const QString &email,
                                              std::optional<qint64> idEmail,
                                              std::optional<qint64> excludeId = std::nullopt) {
    if (idEmail) {
        if (auto row = db.queryFirst(
                QStringLiteral("SELECT * FROM emails_cliente "
                               "WHERE id_cliente = ?1 AND id_email = ?2 AND (?3 IS NULL OR id <> ?3) "
                               "ORDER BY (sincronizado IS 1) DESC, (padrao IS 1) DESC, id "
                               "LIMIT 1"),
                {idCliente, *idEmail, nullable(excludeId)}))
            return row;
    }
    return db.queryFirst(
        QStringLiteral("SELECT * FROM emails_cliente "
                       "WHERE id_cliente = ?1 AND trim(?2) <> '' "
                       "AND lower(trim(email)) = lower(trim(?2)) AND (?3 IS NULL OR id <> ?3) "
                       "ORDER BY (id_email IS NOT NULL) DESC, (sincronizado IS 1) DESC, "
                       "(padrao IS 1) DESC, id "
                       "LIMIT 1"),
        {idCliente, email, nullable(excludeId)});
}

// The model's row with the e-mail trimmed (the stored text keeps the given letter case).
QVariantMap emailRow(const EmailCliente &email) {
    QVariantMap row = email.toMap();
    row.insert(QStringLiteral("email"), email.email.trimmed());
    return row;
}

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

// ---- Addresses

QList<EnderecoCliente> DatabaseClientes::getEnderecosCliente(Database &db, qint64 idCliente) {
    return Access::list<EnderecoCliente>(db.query(
        QStringLiteral("SELECT * FROM enderecos_cliente WHERE id_cliente = ? ORDER BY padrao DESC, id ASC"),
        {idCliente}));
}

std::optional<EnderecoCliente> DatabaseClientes::getEnderecoPadraoCliente(Database &db, qint64 idCliente) {
    return Access::first<EnderecoCliente>(db.queryFirst(
        QStringLiteral("SELECT * FROM enderecos_cliente WHERE id_cliente = ? AND padrao = 1 LIMIT 1"),
        {idCliente}));
}

qint64 DatabaseClientes::insertEnderecoCliente(Database &db, const EnderecoCliente &endereco,
                                               const Clock &clock) {
    QVariantMap row = endereco.toMap();
    if (!endereco.dataCriacao)
        row.insert(QStringLiteral("data_criacao"), agora(clock));
    return db.transaction([&] { return upsertEndereco(db, endereco, row); });
}

qint64 DatabaseClientes::updateEnderecoCliente(Database &db, const EnderecoCliente &endereco,
                                               const Clock &clock) {
    if (!endereco.id)
        return insertEnderecoCliente(db, endereco, clock);
    const qint64 id = *endereco.id;
    return db.transaction([&]() -> qint64 {
        QVariantMap row = endereco.toMap();
        const std::optional<DbRow> found = findExistingEnderecoCliente(db, endereco);
        const qint64 foundId = found ? found->value(QStringLiteral("id")).toLongLong() : id;
        if (foundId == id)
            return db.updateRows(kEnderecos, row, QStringLiteral("id = ?"), {id});
        keepFoundWhereNull(row, *found, {"id_pes_end", "cod_pes_end", "data_criacao"});
        // The edited row goes first, so that the values it still holds (its ERP id, its old
        // content) cannot collide with the merged row.
        deleteById(db, kEnderecos, id);
        writeInto(db, kEnderecos, row, foundId);
        return 1;
    });
}

void DatabaseClientes::setEnderecoPadrao(Database &db, qint64 id, qint64 idCliente) {
    setPadrao(db, kEnderecos, id, idCliente);
}

int DatabaseClientes::deleteEnderecoCliente(Database &db, qint64 id) {
    return deleteById(db, kEnderecos, id);
}

// ---- Phones

QList<TelefoneCliente> DatabaseClientes::getTelefonesCliente(Database &db, qint64 idCliente) {
    return Access::list<TelefoneCliente>(db.query(
        QStringLiteral(
            "SELECT * FROM telefones_cliente WHERE id_cliente = ? ORDER BY padrao DESC, telefone ASC"),
        {idCliente}));
}

std::optional<TelefoneCliente> DatabaseClientes::getTelefonePadraoCliente(Database &db, qint64 idCliente) {
    return Access::first<TelefoneCliente>(db.queryFirst(
        QStringLiteral("SELECT * FROM telefones_cliente WHERE id_cliente = ? AND padrao = 1 LIMIT 1"),
        {idCliente}));
}

qint64 DatabaseClientes::insertTelefoneCliente(Database &db, const TelefoneCliente &telefone,
                                               const Clock &clock) {
    QVariantMap row = telefone.toMap();
    if (!telefone.dataCriacao)
        row.insert(QStringLiteral("data_criacao"), agora(clock));
    return db.insertRow(kTelefones, row);
}

int DatabaseClientes::updateTelefoneCliente(Database &db, const TelefoneCliente &telefone) {
    return Access::updateById(db, telefone);
}

void DatabaseClientes::setTelefonePadrao(Database &db, qint64 id, qint64 idCliente) {
    setPadrao(db, kTelefones, id, idCliente);
}

int DatabaseClientes::deleteTelefoneCliente(Database &db, qint64 id) {
    return deleteById(db, kTelefones, id);
}

// ---- E-mails

QList<EmailCliente> DatabaseClientes::getEmailsCliente(Database &db, qint64 idCliente) {
    return Access::list<EmailCliente>(db.query(
        QStringLiteral("SELECT * FROM emails_cliente WHERE id_cliente = ? ORDER BY padrao DESC, email ASC"),
        {idCliente}));
}

qint64 DatabaseClientes::insertEmailCliente(Database &db, const EmailCliente &email, const Clock &clock) {
    QVariantMap row = emailRow(email);
    if (!email.dataCriacao)
        row.insert(QStringLiteral("data_criacao"), agora(clock));
    return db.transaction([&] {
        const std::optional<DbRow> found = findExistingEmailCliente(
            db, email.idCliente, row.value(QStringLiteral("email")).toString(), email.idEmail);
        if (!found)
            return db.insertRow(kEmails, row);
        keepFoundWhereNull(row, *found, {"id_email", "cod_email"});
        // The insert never takes the default away from a row that had it.
        const bool padrao = flagSet(found->value(QStringLiteral("padrao"))) || email.padrao;
        row.insert(QStringLiteral("padrao"), qint64(padrao ? 1 : 0));
        return writeInto(db, kEmails, row, found->value(QStringLiteral("id")).toLongLong());
    });
}

qint64 DatabaseClientes::updateEmailCliente(Database &db, const EmailCliente &email, const Clock &clock) {
    if (!email.id)
        return insertEmailCliente(db, email, clock);
    const qint64 id = *email.id;
    return db.transaction([&]() -> qint64 {
        QVariantMap row = emailRow(email);
        const std::optional<DbRow> found = findExistingEmailCliente(
            db, email.idCliente, row.value(QStringLiteral("email")).toString(), email.idEmail, id);
        if (!found)
            return db.updateRows(kEmails, row, QStringLiteral("id = ?"), {id});
        keepFoundWhereNull(row, *found, {"id_email", "cod_email", "data_criacao"});
        // Unlike the insert, the merged row is default only when the edited e-mail is. The
        // edited row goes first so that its ERP id cannot collide with the merged row.
        deleteById(db, kEmails, id);
        writeInto(db, kEmails, row, found->value(QStringLiteral("id")).toLongLong());
        return 1;
    });
}

void DatabaseClientes::setEmailPadrao(Database &db, qint64 id, qint64 idCliente) {
    setPadrao(db, kEmails, id, idCliente);
}

int DatabaseClientes::deleteEmailCliente(Database &db, qint64 id) {
    return deleteById(db, kEmails, id);
}
