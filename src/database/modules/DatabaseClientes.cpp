/*
 * Reads and writes clients and the rows that hang from them, such as addresses, phones, e-mails
 * and photos, as SQL on the Database given by the caller. Rows become models through
 * RowModelAccess, and models go back as maps of column values. Addresses and e-mails are folded
 * instead of duplicated: their writes look for an equal row of the same client and merge into it,
 * all in one transaction. A client write needs the cod_pessoa migration check first, which runs in
 * each single write or once when an EscritaClientes is built.
 */
#include "database/modules/DatabaseClientes.h"

#include "database/Database.h"
#include "database/DatabaseMigrations.h"
#include "database/RowModelAccess.h"
#include "database/modules/DatabaseClientesShared.h"
#include "database/modules/DatabaseGeral.h"
#include "models/ConfigPostgres.h"
#include "utils/DateTimeCodec.h"

#include <QDebug>
#include <QSet>

#include <stdexcept>

namespace {

using databaseclientes::flagSet;

using Access = RowModelAccess;

// Table names given to the shared helpers below, which splice them into the SQL text because a
// placeholder cannot stand for a table.
const QString kEnderecos = QStringLiteral("enderecos_cliente");
const QString kTelefones = QStringLiteral("telefones_cliente");
const QString kEmails = QStringLiteral("emails_cliente");

// ISO text for a date written straight into a row map; where a model is still at hand, its date
// field is filled from the clock instead.
QString agora(const Clock &clock) {
    return DateTimeCodec::toIso(clock.now());
}

// Where the row to write has no value for a column, the found row's value is written back.
void keepFoundWhereNull(QVariantMap &row, const DbRow &found, std::initializer_list<const char *> columns) {
    // A column absent from the map counts as NULL too, since value() then gives an invalid
    // QVariant. With id_pes_end NULL in the row and 77 in the found row, 77 is written; with 80 in
    // the row, 80 stays.
    for (const char *column : columns) {
        const QString name = QString::fromLatin1(column);
        if (row.value(name).isNull())
            row.insert(name, found.value(name));
    }
}

// Writes the row into the found row (under the found row's id) and answers that id.
qint64 writeInto(Database &db, const QString &table, QVariantMap row, qint64 foundId) {
    // Without this the UPDATE would also try to renumber the found row to the model's id. The map
    // is a copy, so the caller's row keeps its id. NULLs left in it do overwrite stored values,
    // which is why callers that want to keep some run keepFoundWhereNull first.
    row.remove(QStringLiteral("id"));
    db.updateRows(table, row, QStringLiteral("id = ?"), {foundId});
    return foundId;
}

// The table is always one of ours, never outside input. The new default must belong to the
// client: a row of another client would otherwise become a second default of that client.
void setPadrao(Database &db, const QString &table, qint64 id, qint64 idCliente) {
    // One transaction, so that a failure of the second statement also undoes the first and the
    // client keeps the default it had.
    db.transaction([&] {
        // Clearing goes first because it covers all rows of the client: run second, it would wipe
        // the new default as well. For client 7 with addresses 3 (default) and 5, choosing 5 sets
        // both to 0 and then 5 to 1.
        db.update(QStringLiteral("UPDATE %1 SET padrao = 0 WHERE id_cliente = ?").arg(table), {idCliente});
        db.update(QStringLiteral("UPDATE %1 SET padrao = 1 WHERE id = ? AND id_cliente = ?").arg(table),
                  {id, idCliente});
    });
}

int deleteById(Database &db, const QString &table, qint64 id) {
    return db.deleteRows(table, QStringLiteral("id = ?"), {id});
}

// ---- Clients

// The stored documents as the lookups compare them with digits (see the header).
const QString kCnpjSemPontuacao =
    QStringLiteral("replace(replace(replace(cnpj, '.', ''), '-', ''), '/', '')");
// Takes out dots, dashes and spaces, where the CNPJ expression takes out slashes: '111.222.333-44'
// becomes '11122233344'. A NULL document stays NULL and so equals nothing. The lookups and
// getClientesComDocumentos use the same expressions, so a change here reaches both.
const QString kCpfSemPontuacao = QStringLiteral("replace(replace(replace(cpf, '.', ''), '-', ''), ' ', '')");

// Shared by the CNPJ and CPF lookups, which differ only in semPontuacao. That argument is spliced
// in as an SQL expression, so it must be one of the two constants above.
std::optional<Cliente> clientePorDocumento(Database &db, const QString &documento,
                                           const QString &semPontuacao, std::optional<qint64> excluirId) {
    const QString digitos = ConfigPostgres::somenteDigitos(documento);
    // Empty digits would equal a stored document that is blank or only punctuation, and an
    // unrelated client would be returned.
    if (digitos.isEmpty())
        return std::nullopt;
    // The parameters are numbered because ?2 appears twice; when it is NULL the exclusion is
    // switched off. There is no ORDER BY, so which of several clients with the same document comes
    // back is not fixed.
    return Access::first<Cliente>(db.queryFirst(
        QStringLiteral("SELECT * FROM clientes WHERE %1 = ?1 AND (?2 IS NULL OR id <> ?2) LIMIT 1")
            .arg(semPontuacao),
        {digitos, nullable(excluirId)}));
}

// Rows come back as they are stored, with no model in between. Both table and orderBy go into the
// statement's text, so they must be constants of the caller.
DbRows linhasDoCliente(Database &db, const QString &table, const QString &orderBy, qint64 idCliente) {
    return db.query(
        QStringLiteral("SELECT * FROM %1 WHERE id_cliente = ? ORDER BY %2 ASC").arg(table, orderBy),
        {idCliente});
}

// Removes all of one client's rows in the table, unlike deleteById, which takes a single row by
// its own id.
int apagarDoCliente(Database &db, const QString &table, qint64 idCliente) {
    return db.deleteRows(table, QStringLiteral("id_cliente = ?"), {idCliente});
}

// ---- Addresses

// The client's row that is the same address as the model: by ERP address id first (preferring
// synchronised, then default, then older rows); else by the normalised content that the
// composite unique index compares, for a street that is not blank (preferring rows with an ERP
// id, then synchronised, default and older rows).
std::optional<DbRow> findExistingEnderecoCliente(Database &db, const EnderecoCliente &e) {
    // An ERP id that matches nothing is not the end of the search: the content comparison below
    // still runs, so an address that brings a new ERP id can match a row stored without one. "IS
    // 1" gives 0 for NULL, so NULL and 0 rank alike and the lower id decides between them.
    if (e.idPesEnd) {
        if (auto row =
                db.queryFirst(QStringLiteral("SELECT * FROM enderecos_cliente "
                                             "WHERE id_cliente = ? AND id_pes_end = ? "
                                             "ORDER BY (sincronizado IS 1) DESC, (padrao IS 1) DESC, id "
                                             "LIMIT 1"),
                              {e.idCliente, *e.idPesEnd}))
            return row;
    }
    // NULL, empty and blank fields compare as equal, and so do texts that differ in outer spaces:
    // 'Rua A ' with a NULL number matches 'rua a' with number ''. Only postcode, street, number,
    // district and city take part; two rows that differ in another column are still the same
    // address. These expressions must stay in step with the unique index, or a refused insert
    // would find no row to merge into.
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
    // Only the ERP pair is kept. Any other column of the map replaces the stored one, even when it
    // is NULL.
    keepFoundWhereNull(row, found, {"id_pes_end", "cod_pes_end"});
    return writeInto(db, kEnderecos, std::move(row), found.value(QStringLiteral("id")).toLongLong());
}

// The body of the address upsert; runs inside the caller's transaction.
qint64 upsertEndereco(Database &db, const EnderecoCliente &endereco) {
    // With no ERP id only the content can tell that the address is known, so the search comes
    // before the insert.
    if (!endereco.idPesEnd) {
        const std::optional<DbRow> found = findExistingEnderecoCliente(db, endereco);
        return found ? mergeIntoEqualAddress(db, endereco.toMap(), *found) : Access::insert(db, endereco);
    }
    // An address with an ERP id tries the insert first. Zero means that a unique key refused it
    // and nothing was written; any other value is the new row's id, and no search is needed.
    if (const qint64 inserted = Access::insert(db, endereco, ConflictAlgorithm::Ignore); inserted != 0)
        return inserted;
    // The same ERP id under the same client is the same address whatever its content, so this
    // check goes before the content comparison. Here nothing of the stored row is kept: a NULL in
    // the model clears the column.
    const QVariant sameErpId = db.scalar(
        QStringLiteral("SELECT id FROM enderecos_cliente WHERE id_cliente = ? AND id_pes_end = ? LIMIT 1"),
        {endereco.idCliente, *endereco.idPesEnd});
    if (!sameErpId.isNull())
        return writeInto(db, kEnderecos, endereco.toMap(), sameErpId.toLongLong());
    // The ignored insert collided with an equal address under another ERP id (or none), or
    // with a row id: the equal address takes the values; otherwise the plain insert reports
    // the collision.
    const std::optional<DbRow> found = findExistingEnderecoCliente(db, endereco);
    return found ? mergeIntoEqualAddress(db, endereco.toMap(), *found) : Access::insert(db, endereco);
}

// ---- E-mails

// The client's row that is the same e-mail, leaving out excludeId: by ERP e-mail id first
// (preferring synchronised, default, older rows); else by the normalised address of the
// unique index, for an address that is not blank (preferring rows with an ERP id first).
std::optional<DbRow> findExistingEmailCliente(Database &db, qint64 idCliente, const QString &email,
                                              std::optional<qint64> idEmail,
                                              std::optional<qint64> excludeId = std::nullopt) {
    // The insert passes no excludeId and searches all the client's rows; the update passes the
    // edited row's id, so that it finds only another row. As with addresses, an ERP id without a
    // match falls through to the comparison by text.
    if (idEmail) {
        if (auto row = db.queryFirst(
                QStringLiteral("SELECT * FROM emails_cliente "
                               "WHERE id_cliente = ?1 AND id_email = ?2 AND (?3 IS NULL OR id <> ?3) "
                               "ORDER BY (sincronizado IS 1) DESC, (padrao IS 1) DESC, id "
                               "LIMIT 1"),
                {idCliente, *idEmail, nullable(excludeId)}))
            return row;
    }
    // The blank test keeps rows without an address from counting as equal to each other; such
    // e-mails can be matched by ERP id alone. ' A@x ' and 'a@x' are the same e-mail here.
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
    // The trimming is done in the map because the model is const. Callers take the address for
    // their search from this row, so they look for the same text that they will store.
    QVariantMap row = email.toMap();
    row.insert(QStringLiteral("email"), email.email.trimmed());
    return row;
}

int atualizarTipo(Database &db, const QString &table, const QVariantMap &values,
                  const std::optional<qint64> &id, const char *mensagemSemId) {
    // Checked before the statement is built, because reading an empty optional below would be
    // undefined behaviour. The caller gets the message as std::invalid_argument and nothing is
    // written.
    if (!id)
        throw std::invalid_argument(mensagemSemId);
    return db.updateRows(table, values, QStringLiteral("id = ?"), {*id});
}

} // namespace

QList<TipoEndereco> DatabaseClientes::getAllTiposEndereco(Database &db, std::optional<qint64> codFilial) {
    // A NULL situacao passes along with 'A'. Without codFilial the kinds of all branches come
    // back; with one, rows whose cod_filial is NULL drop out, because NULL equals nothing.
    return Access::list<TipoEndereco>(
        db.query(QStringLiteral("SELECT * FROM tipos_endereco WHERE (situacao IS NULL OR situacao = 'A') "
                                "AND (?1 IS NULL OR cod_filial = ?1) ORDER BY cod_tipo_end ASC"),
                 {nullable(codFilial)}));
}

std::optional<TipoEndereco> DatabaseClientes::getTipoEnderecoPadrao(Database &db, qint64 codFilial) {
    // The description must match exactly, accent and capitals included. Unlike the list above,
    // this read does not look at situacao, so it can give a kind that the list leaves out.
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
    // The same filter as for address kinds: codFilial 2 gives only the rows of branch 2, and no
    // codFilial gives every branch. A situacao other than NULL or 'A' hides the row.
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
    // The default comes first, and SQLite puts NULL last in a descending order: ids 4 (padrao 0),
    // 6 (1) and 9 (NULL) come out as 6, 4, 9.
    return Access::list<EnderecoCliente>(db.query(
        QStringLiteral("SELECT * FROM enderecos_cliente WHERE id_cliente = ? ORDER BY padrao DESC, id ASC"),
        {idCliente}));
}

std::optional<EnderecoCliente> DatabaseClientes::getEnderecoPadraoCliente(Database &db, qint64 idCliente) {
    // Only a row marked as default will do. A client whose addresses are all unmarked gives
    // nullopt, with no fallback to the first address.
    return Access::first<EnderecoCliente>(db.queryFirst(
        QStringLiteral("SELECT * FROM enderecos_cliente WHERE id_cliente = ? AND padrao = 1 LIMIT 1"),
        {idCliente}));
}

QHash<qint64, EnderecoCliente> DatabaseClientes::getEnderecosPadrao(Database &db) {
    QHash<qint64, EnderecoCliente> enderecos;
    // Index order (client, padrao, rowid): the first row of each client is the one the single
    // read's LIMIT 1 gives. Positional rows: one per client of the whole base.
    const DbTable tabela = db.queryTable(
        QStringLiteral("SELECT * FROM enderecos_cliente WHERE padrao = 1 ORDER BY id_cliente, rowid"));
    const auto &schema = EnderecoCliente::schema();
    // Column positions are worked out once for the whole result, so that the loop does not look up
    // names for each row.
    const QList<qsizetype> posicoes = schema.positionsIn(tabela.columns);
    const qsizetype colunaCliente = tabela.columns.indexOf(QStringLiteral("id_cliente"));
    for (const QVariantList &row : tabela.rows) {
        const qint64 idCliente = row.value(colunaCliente).toLongLong();
        // Only addresses that were converted are in the hash. If a client's first default row
        // cannot be read, its next default row still gets a chance: with row 11 unreadable and row
        // 12 good, the client gets 12.
        if (enderecos.contains(idCliente))
            continue;
        // Caught inside the loop, so that one unreadable row does not cost the other clients their
        // addresses. Errors of another type still leave the method.
        try {
            enderecos.insert(idCliente, schema.fromValues(posicoes, row));
        } catch (const RowConversionError &e) {
            qWarning().noquote() << "Endereço padrão do cliente" << idCliente << "ignorado:" << e.what();
        }
    }
    return enderecos;
}

qint64 DatabaseClientes::insertEnderecoCliente(Database &db, const EnderecoCliente &endereco,
                                               const Clock &clock) {
    // Works on a copy, as the argument is const. A creation date that came with the model, from a
    // synchronisation for instance, is kept; the clock only fills an empty one.
    EnderecoCliente linha = endereco;
    if (!linha.dataCriacao)
        linha.dataCriacao = clock.now();
    // Reads, then one write (the ignored insert writes nothing).
    return db.transactionForOneWrite([&] { return upsertEndereco(db, linha); });
}

qint64 DatabaseClientes::updateEnderecoCliente(Database &db, const EnderecoCliente &endereco,
                                               const Clock &clock) {
    // The meaning of the result changes here: without an id the answer is the id of the inserted
    // or merged row, while the path below answers a count of rows.
    if (!endereco.id)
        return insertEnderecoCliente(db, endereco, clock);
    const qint64 id = *endereco.id;
    // A merge deletes one row and rewrites another. Outside a transaction, a failure between the
    // two would lose the edited address.
    return db.transaction([&]() -> qint64 {
        QVariantMap row = endereco.toMap();
        // The search does not leave out the edited row, so it may well find that same row. When
        // several rows match, the finder's ranking picks the one that stays, even if the edited
        // row matches too.
        const std::optional<DbRow> found = findExistingEnderecoCliente(db, endereco);
        // Finding nothing is treated like finding the edited row itself: both end in the plain
        // update below, and beyond it found is sure to hold a row.
        const qint64 foundId = found ? found->value(QStringLiteral("id")).toLongLong() : id;
        if (foundId == id)
            return db.updateRows(kEnderecos, row, QStringLiteral("id = ?"), {id});
        // The edit took on the content or ERP id of another row. Say row 5 now equals row 3, which
        // has ERP id 77, and row 5 has none: row 5 is deleted, row 3 takes its values and keeps
        // 77. The creation date is in the list because an update, unlike an insert, does not fill
        // it from the clock.
        keepFoundWhereNull(row, *found, {"id_pes_end", "cod_pes_end", "data_criacao"});
        // The edited row goes first, so that the values it still holds (its ERP id, its old
        // content) cannot collide with the merged row.
        deleteById(db, kEnderecos, id);
        writeInto(db, kEnderecos, row, foundId);
        // Reported as one row updated, as the plain update would. The edited id no longer exists
        // after a merge, so a caller that still holds it must read the addresses again.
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
    // Default first, then by phone as text; there is no further tie-break, so equal numbers have
    // no fixed order.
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

// Phones are not folded as addresses and e-mails are: there is no search for an equal row, and a
// collision with a unique key is left to the insert to report. With a single statement, no
// transaction is opened here.
qint64 DatabaseClientes::insertTelefoneCliente(Database &db, const TelefoneCliente &telefone,
                                               const Clock &clock) {
    TelefoneCliente linha = telefone;
    if (!linha.dataCriacao)
        linha.dataCriacao = clock.now();
    return Access::insert(db, linha);
}

int DatabaseClientes::updateTelefoneCliente(Database &db, const TelefoneCliente &telefone) {
    // Writes the model to its own row. An edit that makes it equal to another phone does not merge
    // the two.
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
    // The date goes into the map, not the model, because the row has already been built from the
    // model.
    if (!email.dataCriacao)
        row.insert(QStringLiteral("data_criacao"), agora(clock));
    return db.transactionForOneWrite([&] {
        // Most e-mails are new, and the insert says so in one statement; one that the unique
        // indexes refuse (the same ERP id or the same address) is left out and folds below.
        if (const qint64 inserted = db.insertRow(kEmails, row, ConflictAlgorithm::Ignore); inserted != 0)
            return inserted;
        // Reached only when the insert was refused. No row is excluded, since the new e-mail has
        // no row of its own yet.
        const std::optional<DbRow> found = findExistingEmailCliente(
            db, email.idCliente, row.value(QStringLiteral("email")).toString(), email.idEmail);
        if (!found)
            return db.insertRow(kEmails, row); // reports why the row was refused
        // The creation date is not in this list, as the row has one by now: the merged row takes
        // the new e-mail's date, not the found one's.
        keepFoundWhereNull(row, *found, {"id_email", "cod_email"});
        // The insert never takes the default away from a row that had it.
        const bool padrao = flagSet(found->value(QStringLiteral("padrao"))) || email.padrao;
        // The flag is on when either side has it: stored 1 with incoming 0 gives 1, stored 0 with
        // incoming 1 gives 1, and only 0 with 0 gives 0. It must be set after emailRow, whose map
        // carries the incoming flag alone.
        row.insert(QStringLiteral("padrao"), qint64(padrao ? 1 : 0));
        return writeInto(db, kEmails, row, found->value(QStringLiteral("id")).toLongLong());
    });
}

qint64 DatabaseClientes::updateEmailCliente(Database &db, const EmailCliente &email, const Clock &clock) {
    // As with addresses, a model without an id is inserted, and the answer is then a row id
    // instead of a count.
    if (!email.id)
        return insertEmailCliente(db, email, clock);
    const qint64 id = *email.id;
    return db.transaction([&]() -> qint64 {
        QVariantMap row = emailRow(email);
        // The edited row's own id is left out, so whatever is found here is a different row that
        // has to be merged. The address update does this the other way, comparing ids after the
        // search.
        const std::optional<DbRow> found = findExistingEmailCliente(
            db, email.idCliente, row.value(QStringLiteral("email")).toString(), email.idEmail, id);
        if (!found)
            return db.updateRows(kEmails, row, QStringLiteral("id = ?"), {id});
        // A missing ERP id or creation date is filled from the row that stays. For an edited row 5
        // with no id_email and an equal row 3 with id_email 40, row 3 ends with the edited values
        // and 40.
        keepFoundWhereNull(row, *found, {"id_email", "cod_email", "data_criacao"});
        // Unlike the insert, the merged row is default only when the edited e-mail is. The
        // edited row goes first so that its ERP id cannot collide with the merged row.
        deleteById(db, kEmails, id);
        writeInto(db, kEmails, row, found->value(QStringLiteral("id")).toLongLong());
        // One e-mail counts as updated, though one row was deleted and another written. The
        // surviving row's id is not reported, and the edited id is gone.
        return 1;
    });
}

void DatabaseClientes::setEmailPadrao(Database &db, qint64 id, qint64 idCliente) {
    setPadrao(db, kEmails, id, idCliente);
}

int DatabaseClientes::deleteEmailCliente(Database &db, qint64 id) {
    return deleteById(db, kEmails, id);
}

// ---- Clients

std::optional<Cliente> DatabaseClientes::getCliente(Database &db, qint64 id) {
    return Access::byId<Cliente>(db, id);
}

QList<DatabaseClientes::ClienteLido> DatabaseClientes::getClientesLidos(Database &db,
                                                                        const QList<qint64> &ids) {
    // Each read pairs the model with the values as they were stored; EscritaClientes::update
    // compares against that pair to skip needless writes.
    return Access::readsByIds<Cliente>(db, ids);
}

QList<Cliente> DatabaseClientes::getAllClientes(Database &db) {
    // Positional rows: the list screens read tens of thousands of clients at a time. Equal names
    // keep the order of their ids, so that the first screenful read alone is the same.
    return Access::list<Cliente>(
        db.queryTable(QStringLiteral("SELECT * FROM clientes ORDER BY razao_social, id")));
}

QList<Cliente> DatabaseClientes::getPrimeirosClientes(Database &db, int limite) {
    // The ordering must stay the same as in getAllClientes: with limite 50 these are exactly the
    // first 50 clients of that list. SQLite takes a negative limit as no limit.
    return Access::list<Cliente>(
        db.queryTable(QStringLiteral("SELECT * FROM clientes ORDER BY razao_social, id LIMIT ?"), {limite}));
}

QList<Cliente> DatabaseClientes::getClientesByLoja(Database &db, qint64 idLoja) {
    // The grouping gives each client once even when clientes_lojas links it to the shop in several
    // active rows. A client whose links to the shop are all inactive is left out.
    return Access::list<Cliente>(
        db.queryTable(QStringLiteral("SELECT c.* FROM clientes c "
                                     "JOIN clientes_lojas cl ON cl.id_cliente = c.id "
                                     "WHERE cl.id_loja = ? AND cl.ativo = 1 "
                                     "GROUP BY c.id ORDER BY c.razao_social"),
                      {idLoja}));
}

QList<qint64> DatabaseClientes::getIdsClientesByLoja(Database &db, qint64 idLoja) {
    // Answers the same clients as getClientesByLoja, without reading whole rows or building
    // models. No order is asked for, so callers must not count on one.
    QList<qint64> ids;
    db.forEachRowValues(QStringLiteral("SELECT DISTINCT c.id FROM clientes c "
                                       "JOIN clientes_lojas cl ON cl.id_cliente = c.id "
                                       "WHERE cl.id_loja = ? AND cl.ativo = 1"),
                        {idLoja}, [&ids](const QVariantList &row) { ids.append(row.at(0).toLongLong()); });
    return ids;
}

std::optional<Cliente> DatabaseClientes::getClienteByCnpj(Database &db, const QString &cnpj,
                                                          std::optional<qint64> excluirId) {
    // With excluirId 7, client 7 is passed over, but another client with the same digits is still
    // found.
    return clientePorDocumento(db, cnpj, kCnpjSemPontuacao, excluirId);
}

std::optional<Cliente> DatabaseClientes::getClienteByCpf(Database &db, const QString &cpf,
                                                         std::optional<qint64> excluirId) {
    return clientePorDocumento(db, cpf, kCpfSemPontuacao, excluirId);
}

std::optional<Cliente> DatabaseClientes::getPessoaByCpf(Database &db, const QString &cpf) {
    // Like getClienteByCpf, but a row that also has a full CNPJ does not count, because there the
    // CPF sits on a company's record.
    const QString digitos = ConfigPostgres::somenteDigitos(cpf);
    if (digitos.isEmpty())
        return std::nullopt;
    std::optional<qint64> pessoa;
    // A CNPJ has 14 digits, so any other length, zero included, marks a person. If clients 3 (with
    // a CNPJ) and 8 (without) share the CPF, the answer is 8. The length is tested in code, on the
    // digits alone, so the stored punctuation does not matter.
    db.forEachRowValues(
        QStringLiteral("SELECT id, cnpj FROM clientes WHERE %1 = ? ORDER BY id").arg(kCpfSemPontuacao),
        {digitos}, [&](const QVariantList &row) {
            // The callback goes on running for later rows, so testing pessoa first is what keeps
            // the lowest id.
            if (!pessoa && ConfigPostgres::somenteDigitos(row[1].toString()).size() != 14)
                pessoa = row[0].toLongLong();
        });
    // Only the id was kept from the scan; the full client is read once the scan has ended. If
    // every match is a company, the answer is nullopt.
    return pessoa ? getCliente(db, *pessoa) : std::nullopt;
}

DbTable DatabaseClientes::getClientesComDocumentos(Database &db) {
    // The bare documents follow all of the table's own columns and have no alias, so they are to
    // be taken by position from the end: CNPJ next to last, CPF last.
    return db.queryTable(QStringLiteral("SELECT *, %1, %2 FROM clientes ORDER BY id")
                             .arg(kCnpjSemPontuacao, kCpfSemPontuacao));
}

std::optional<Cliente> DatabaseClientes::getClienteByIdPessoa(Database &db, qint64 idPessoa) {
    return Access::first<Cliente>(
        db.queryFirst(QStringLiteral("SELECT * FROM clientes WHERE id_pessoa = ? LIMIT 1"), {idPessoa}));
}

std::optional<Cliente> DatabaseClientes::getClienteByIdRemoto(Database &db, qint64 idRemoto) {
    return Access::first<Cliente>(
        db.queryFirst(QStringLiteral("SELECT * FROM clientes WHERE id_remoto = ? LIMIT 1"), {idRemoto}));
}

qint64 DatabaseClientes::insertCliente(Database &db, const Cliente &cliente) {
    // The check runs on every call, before the write. Code that writes many clients can use
    // EscritaClientes, which runs it only once.
    DatabaseMigrations::verificarEaplicarMigracaoCodPessoa(db);
    return Access::insert(db, cliente);
}

int DatabaseClientes::updateCliente(Database &db, const Cliente &cliente) {
    DatabaseMigrations::verificarEaplicarMigracaoCodPessoa(db);
    return Access::updateById(db, cliente);
}

DatabaseClientes::EscritaClientes::EscritaClientes(Database &db)
    : db_(db) {
    // Both insert and update below rely on this having run, and do not repeat it.
    DatabaseMigrations::verificarEaplicarMigracaoCodPessoa(db);
}

qint64 DatabaseClientes::EscritaClientes::insert(const Cliente &cliente) {
    return Access::insert(db_, cliente);
}

int DatabaseClientes::EscritaClientes::update(const Cliente &cliente) {
    return Access::updateById(db_, cliente);
}

int DatabaseClientes::EscritaClientes::update(const Cliente &cliente, const ClienteLido &lido) {
    // The ids are compared first, so that a read of one client can never cause the write of
    // another to be skipped. The stored values are those of the moment of reading: lido has to be
    // newer than the last change to the row, or the comparison is made with old values.
    if (cliente.id == lido.model.id && Access::holds(lido.stored, cliente))
        return 0;
    // The zero above means that nothing had to be written, so callers must not take it as a sign
    // that the client does not exist.
    return Access::updateById(db_, cliente);
}

int DatabaseClientes::deleteCliente(Database &db, qint64 id) {
    // The statement names only the clientes table; what becomes of the client's addresses, phones
    // and other linked rows depends on the schema or on the caller.
    return deleteById(db, QStringLiteral("clientes"), id);
}

// ---- Responsible person

std::optional<Responsavel> DatabaseClientes::getResponsavelByCliente(Database &db, qint64 idCliente) {
    return Access::first<Responsavel>(db.queryFirst(
        QStringLiteral("SELECT * FROM responsaveis WHERE id_cliente = ? LIMIT 1"), {idCliente}));
}

QHash<qint64, QString> DatabaseClientes::getNomesResponsaveis(Database &db) {
    QHash<qint64, QString> nomes;
    // Remembers each client whose first row has been seen, even when that row has no name. Testing
    // nomes instead would let a later row's name stand in for the first one: a client with a NULL
    // name followed by a filled one gets no entry.
    QSet<qint64> vistos;
    db.forEachRowValues(
        QStringLiteral("SELECT id_cliente, nome FROM responsaveis ORDER BY id_cliente, rowid"), {},
        [&](const QVariantList &values) {
            const qint64 idCliente = values.at(0).toLongLong();
            if (vistos.contains(idCliente))
                return;
            vistos.insert(idCliente);
            // A client without an entry thus either has no responsible person or has one with no
            // name.
            if (values.at(1).isValid() && !values.at(1).isNull())
                nomes.insert(idCliente, values.at(1).toString());
        });
    return nomes;
}

qint64 DatabaseClientes::insertResponsavel(Database &db, const Responsavel &responsavel) {
    return Access::insert(db, responsavel);
}

int DatabaseClientes::updateResponsavel(Database &db, const Responsavel &responsavel) {
    return Access::updateById(db, responsavel);
}

int DatabaseClientes::deleteResponsavel(Database &db, qint64 id) {
    return deleteById(db, QStringLiteral("responsaveis"), id);
}

// ---- Photos

std::optional<ClienteFoto> DatabaseClientes::getClienteFotoPadrao(Database &db, qint64 idCliente) {
    // Two steps: the photo marked as default, else the one with the lowest cod_foto. Photos 2 and
    // 5 with no mark give 2; with 5 marked, they give 5.
    std::optional<DbRow> row = db.queryFirst(
        QStringLiteral("SELECT * FROM clientes_fotos WHERE id_cliente = ? AND padrao = 1 LIMIT 1"),
        {idCliente});
    if (!row)
        row = db.queryFirst(
            QStringLiteral("SELECT * FROM clientes_fotos WHERE id_cliente = ? ORDER BY cod_foto ASC LIMIT 1"),
            {idCliente});
    if (!row)
        return std::nullopt;
    // The choice is already made at this point: when the chosen photo cannot be converted, no
    // other photo is tried.
    try {
        return ClienteFoto::fromMap(*row);
    } catch (const RowConversionError &e) {
        // A picture is decoration: the screens show the client without one.
        qWarning().noquote() << "Foto padrão do cliente" << idCliente << "ignorada:" << e.what();
        return std::nullopt;
    }
}

QList<ClienteFoto> DatabaseClientes::getClienteFotosByCliente(Database &db, qint64 idCliente) {
    // The marked photo leads and the rest follow by cod_foto, the same two criteria that the
    // single read uses.
    return Access::list<ClienteFoto>(
        db.query(QStringLiteral(
                     "SELECT * FROM clientes_fotos WHERE id_cliente = ? ORDER BY padrao DESC, cod_foto ASC"),
                 {idCliente}));
}

qint64 DatabaseClientes::insertClienteFoto(Database &db, const ClienteFoto &foto) {
    return Access::insert(db, foto);
}

int DatabaseClientes::updateClienteFoto(Database &db, const ClienteFoto &foto) {
    return Access::updateById(db, foto);
}

int DatabaseClientes::deleteClienteFotosByCliente(Database &db, qint64 idCliente) {
    // Takes the default photo too, so getClienteFotoPadrao finds nothing until a new one is
    // inserted.
    return apagarDoCliente(db, QStringLiteral("clientes_fotos"), idCliente);
}

// ---- Authorised payment forms, conditions and price tables

DbRows DatabaseClientes::getClienteFormasPagamento(Database &db, qint64 idCliente) {
    // Sorted by the description held in the row itself, so the list can be read without a join to
    // another table.
    return linhasDoCliente(db, QStringLiteral("clientes_formas_pagamento"), QStringLiteral("desc_forma"),
                           idCliente);
}

qint64 DatabaseClientes::insertClienteFormaPagamento(Database &db, qint64 idCliente, qint64 idForma,
                                                     const QString &descForma) {
    return db.insertRow(QStringLiteral("clientes_formas_pagamento"),
                        {{QStringLiteral("id_cliente"), idCliente},
                         {QStringLiteral("id_forma"), idForma},
                         {QStringLiteral("desc_forma"), descForma}});
}

// Clears the client's whole list. To replace it, the caller deletes and then inserts each form; if
// that must be all or nothing, the transaction has to be the caller's, since neither method opens
// one.
int DatabaseClientes::deleteClienteFormasPagamento(Database &db, qint64 idCliente) {
    return apagarDoCliente(db, QStringLiteral("clientes_formas_pagamento"), idCliente);
}

DbRows DatabaseClientes::getClienteCondicoesPagamento(Database &db, qint64 idCliente) {
    // The description is the sort key here as well, so a changed text can move a condition within
    // the list.
    return linhasDoCliente(db, QStringLiteral("clientes_condicoes_pagamento"),
                           QStringLiteral("desc_condicao"), idCliente);
}

qint64 DatabaseClientes::insertClienteCondicaoPagamento(Database &db, qint64 idCliente, qint64 idCondicao,
                                                        const QString &descCondicao) {
    return db.insertRow(QStringLiteral("clientes_condicoes_pagamento"),
                        {{QStringLiteral("id_cliente"), idCliente},
                         {QStringLiteral("id_condicao"), idCondicao},
                         {QStringLiteral("desc_condicao"), descCondicao}});
}

int DatabaseClientes::deleteClienteCondicoesPagamento(Database &db, qint64 idCliente) {
    return apagarDoCliente(db, QStringLiteral("clientes_condicoes_pagamento"), idCliente);
}

DbRows DatabaseClientes::getClienteTabelasPreco(Database &db, qint64 idCliente) {
    return linhasDoCliente(db, QStringLiteral("clientes_tabelas_preco"), QStringLiteral("desc_tabela"),
                           idCliente);
}

qint64 DatabaseClientes::insertClienteTabelaPreco(Database &db, qint64 idCliente, qint64 idTabela,
                                                  const QString &descTabela,
                                                  const std::optional<QString> &codTabela) {
    // An absent codTabela is stored as NULL, not as empty text, so readers can tell that there is
    // no code.
    return db.insertRow(QStringLiteral("clientes_tabelas_preco"),
                        {{QStringLiteral("id_cliente"), idCliente},
                         {QStringLiteral("id_tabela"), idTabela},
                         {QStringLiteral("desc_tabela"), descTabela},
                         {QStringLiteral("cod_tabela"), nullable(codTabela)}});
}

// Works by client, not by price table: one single table cannot be withdrawn with it, only the
// entire list.
int DatabaseClientes::deleteClienteTabelasPreco(Database &db, qint64 idCliente) {
    return apagarDoCliente(db, QStringLiteral("clientes_tabelas_preco"), idCliente);
}
