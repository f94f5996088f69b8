/*
 * Brings the file's clients into the local table, then the rows that depend on them.
 * importClientes loads the local documents into two indexes, walks the file's rows by ascending
 * id, merges each into the client found by document or inserts it, and records file id to local id
 * in ctx.clientes. importClienteDependencias translates parent ids through that map, so it has to
 * run second. The store links also need ctx.lojas filled beforehand. A dependent row whose parent
 * is not mapped is counted as skipped.
 */
#include "services/V1BackupClientesImport.h"

#include "services/V1BackupImportContext.h"
#include "services/V1BackupImportResult.h"
#include "services/V1BackupSource.h"
#include "services/V1BackupValues.h"

#include <map>
#include <set>

namespace V1BackupClientesImport {

using namespace V1BackupValues;

namespace {

const QString kClientes = QStringLiteral("clientes");
const QString kCnpj = QStringLiteral("cnpj");
const QString kCpf = QStringLiteral("cpf");
const QString kIdCliente = QStringLiteral("id_cliente");

// What the synchronisation keeps on a client: an old copy must not undo it.
const QStringList kClienteBookkeeping = {QStringLiteral("id_pessoa"),
                                         QStringLiteral("cod_pessoa"),
                                         QStringLiteral("id_remoto"),
                                         QStringLiteral("sincronizado"),
                                         QStringLiteral("ultima_sincronizacao"),
                                         QStringLiteral("novo_cliente"),
                                         QStringLiteral("erro_envio"),
                                         QStringLiteral("erro_tipo")};

// What a link change still to be sent keeps: an old copy must not undo it.
const QStringList kVinculoPendente = {QStringLiteral("pendente_sync"), QStringLiteral("edited_at"),
                                      QStringLiteral("updated_at_remoto"), QStringLiteral("ativo")};

// A document as the local clients store it, with the usual mask taken out.
QString unmaskedDoc(const QVariant &value) {
    // Just these four characters go: "12.345.678/0001-90" becomes "12345678000190". A letter
    // stays, so a document holding one keeps a key of its own.
    return text(value)
        .remove(QLatin1Char('.'))
        .remove(QLatin1Char('-'))
        .remove(QLatin1Char('/'))
        .remove(QLatin1Char(' '));
}

// Local clients by one of their documents: for each unmasked document, the ids that carry it,
// the lowest first. Kept up to date as clients go in or change, so every lookup of the run
// answers as a query on the table would.
class DocIndex {
public:
    // Moves a client from its old document to the new one. An empty document leaves the client out
    // of the index, so a blank never matches another blank.
    void set(qint64 id, const QString &doc) {
        if (const auto old = docOf_.find(id); old != docOf_.end()) {
            if (old->second == doc)
                return;
            auto &ids = ids_[old->second];
            ids.erase(id);
            // A set left without ids is dropped with its key, because find dereferences begin()
            // without testing for an empty set.
            if (ids.empty())
                ids_.erase(old->second);
            docOf_.erase(old);
        }
        if (doc.isEmpty())
            return;
        ids_[doc].insert(id);
        docOf_[id] = doc;
    }
    std::optional<qint64> find(const QString &doc) const {
        const auto it = ids_.find(doc);
        // std::set keeps ids ascending, so begin() is the lowest: with clients 7 and 3 under one
        // document the answer is 3.
        return it == ids_.end() ? std::nullopt : std::optional(*it->second.begin());
    }

private:
    // The two maps mirror each other: an id is in ids_[doc] exactly when docOf_[id] is doc. Only
    // set changes them, and it changes both.
    std::map<QString, std::set<qint64>> ids_;
    // The reverse direction, which lets set find a client's old document without scanning ids_.
    std::map<qint64, QString> docOf_;
};

// Identifies a link by its local client and store. When two file clients map to one local client,
// their links to the same store meet in one row, since the lookup runs for each file row and sees
// links inserted earlier.
void importClientesLojas(V1BackupImportContext &ctx) {
    const QString table = QStringLiteral("clientes_lojas");
    if (!ctx.bothHave(table))
        return;
    ctx.forEachSourceRow(table, [&](const DbRow &row) {
        const std::optional<qint64> cliente = ctx.mapped(ctx.clientes, row.value(kIdCliente));
        const std::optional<qint64> loja = ctx.mapped(ctx.lojas, row.value(QStringLiteral("id_loja")));
        if (!cliente || !loja) {
            ctx.result.countSkipped(QStringLiteral("clientes_lojas_sem_mapeamento"));
            return;
        }
        QVariantMap copy = ctx.filtered(row, table);
        // The filtered copy still carries the file's ids in these two columns; both must be
        // overwritten before any write.
        copy.insert(kIdCliente, *cliente);
        copy.insert(QStringLiteral("id_loja"), *loja);
        const std::optional<DbRow> existing = ctx.db.queryFirst(
            QStringLiteral(
                "SELECT id, pendente_sync FROM clientes_lojas WHERE id_cliente = ? AND id_loja = ? "
                "ORDER BY id LIMIT 1"),
            {*cliente, *loja});
        if (existing) {
            // A NULL flag converts to 0, so such a link counts as not pending and its columns are
            // open to the file's values.
            const bool pendente = existing->value(QStringLiteral("pendente_sync")).toLongLong() != 0;
            ctx.mergeInto(table, existing->value(QStringLiteral("id")).toLongLong(), copy,
                          pendente ? kVinculoPendente : QStringList());
        } else {
            ctx.insert(table, copy);
        }
        ctx.result.countImported(table);
    });
}

// The suffix makes the counter key of an unmapped row, for example "emails_cliente_sem_cliente".
void copyClienteChildTable(V1BackupImportContext &ctx, const QString &table) {
    ctx.copyChildTable(table, kIdCliente, ctx.clientes, QStringLiteral("_sem_cliente"));
}

} // namespace

void importClientes(V1BackupImportContext &ctx) {
    DocIndex byCnpj;
    DocIndex byCpf;
    const bool localCnpj = ctx.localHasColumn(kClientes, kCnpj);
    const bool localCpf = ctx.localHasColumn(kClientes, kCpf);
    // A document column the local table lacks is selected as NULL, so the statement stays valid on
    // either schema.
    for (const DbRow &row : ctx.db.query(QStringLiteral("SELECT id, %1 AS cnpj, %2 AS cpf FROM clientes")
                                             .arg(localCnpj ? kCnpj : QStringLiteral("NULL"),
                                                  localCpf ? kCpf : QStringLiteral("NULL")))) {
        const qint64 id = row.value(QStringLiteral("id")).toLongLong();
        byCnpj.set(id, unmaskedDoc(row.value(kCnpj)));
        byCpf.set(id, unmaskedDoc(row.value(kCpf)));
    }
    // Re-indexes only the columns really written. A merge drops a NULL CPF from the copy, so the
    // stored CPF and its index entry both stay.
    const auto remember = [&](qint64 id, const QVariantMap &written) {
        if (written.contains(kCnpj))
            byCnpj.set(id, unmaskedDoc(written.value(kCnpj)));
        if (written.contains(kCpf))
            byCpf.set(id, unmaskedDoc(written.value(kCpf)));
    };

    ctx.forEachSourceRow(kClientes, [&](const DbRow &row) {
        // Without a readable id there is nothing to map dependent rows from, so the row is passed
        // over without a count.
        const std::optional<qint64> id = asInt(row.value(QStringLiteral("id")));
        if (!id)
            return;
        const QString cnpj = digitsOnly(row.value(kCnpj));
        const QString cpf = digitsOnly(row.value(kCpf));
        if (cnpj.isEmpty() && cpf.isEmpty()) {
            ctx.result.countSkipped(QStringLiteral("clientes_sem_documento"));
            return;
        }
        // A client with a CNPJ is never looked up by its CPF.
        const std::optional<qint64> local = !cnpj.isEmpty() ? byCnpj.find(cnpj) : byCpf.find(cpf);

        QVariantMap copy = ctx.filtered(row, kClientes);
        const QString razaoSocial = QStringLiteral("razao_social");
        // A blank name takes the trade name, else the CNPJ, else the CPF. The document check above
        // guarantees that one of the last two is not empty.
        if (text(copy.value(razaoSocial)).isEmpty()) {
            const QString fantasia = text(row.value(QStringLiteral("nome_fantasia")));
            copy.insert(razaoSocial, !fantasia.isEmpty() ? fantasia : !cnpj.isEmpty() ? cnpj : cpf);
        }
        if (!local) {
            const qint64 localId = ctx.insert(kClientes, copy);
            ctx.clientes.insert(*id, localId);
            // Makes the new client visible to later rows: if file clients 10 and 25 share a CNPJ
            // and 10 goes in as local 4, then 25 is merged into 4 and both file ids map to 4.
            remember(localId, copy);
            ctx.result.countImported(kClientes);
            return;
        }
        // mergeInto returns the columns left after its filtering, which is what the indexes must
        // follow, not the full copy.
        remember(*local, ctx.mergeInto(kClientes, *local, copy, kClienteBookkeeping));
        ctx.clientes.insert(*id, *local);
        ctx.result.countImported(QStringLiteral("clientes_atualizados"));
    });
}

void importClienteDependencias(V1BackupImportContext &ctx) {
    importClientesLojas(ctx);
    // Unlike the store links, these rows are not looked up first: each is offered as an insert,
    // and the local constraints decide whether it goes in.
    for (const QString &table : {QStringLiteral("responsaveis"), QStringLiteral("enderecos_cliente"),
                                 QStringLiteral("emails_cliente"), QStringLiteral("telefones_cliente"),
                                 QStringLiteral("clientes_fotos")})
        copyClienteChildTable(ctx, table);
}

} // namespace V1BackupClientesImport
