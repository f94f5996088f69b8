#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncClientesApi.h"

// Where the client download finds a local client for a record: by ERP person id, a company by its
// 14 CNPJ digits, a person by its 11 CPF digits. A company row may hold its owner's CPF: that CPF
// names the owner, never the company, so it finds nothing (nor does a company's record find a
// person by the CPF it carries).

SyncClientesApi::Indices SyncClientesApi::lerIndices(DatabaseHelper &db) {
    // Only the keys: the full row is read for the clients a record hits.
    // Read unsorted: sorting every client by name for every page would cost more than the rest
    // of the read. Where two clients share a document, the one later by name takes the key, as
    // in a read by name; person ids are unique.
    Indices indices;
    const std::shared_ptr<Database> database = db.database();
    QHash<QString, QList<qint64>> partilhados; // document digits -> the clients sharing them
    const auto indexar = [&](QHash<QString, qint64> &porDocumento, const QString &chave, int digitos,
                             qint64 id) {
        if (chave.size() != digitos)
            return;
        const auto existente = porDocumento.constFind(chave);
        if (existente != porDocumento.constEnd() && *existente != id) {
            QList<qint64> &ids = partilhados[chave];
            if (ids.isEmpty())
                ids.append(*existente);
            ids.append(id);
        }
        porDocumento.insert(chave, id);
    };
    const auto texto = [](const QVariant &valor) {
        return valor.isNull() ? std::nullopt : std::optional(valor.toString());
    };
    database->forEachRowValues(QStringLiteral("SELECT id, id_pessoa, cnpj, cpf FROM clientes"), {},
                               [&](const QVariantList &row) {
                                   const qint64 id = row[0].toLongLong();
                                   if (!row[1].isNull())
                                       indices.porIdPessoa.insert(row[1].toLongLong(), id);
                                   const std::optional<QString> cnpj = texto(row[2]);
                                   indexar(indices.porCnpj, _normDigits(cnpj), 14, id);
                                   indexar(indices.porCpf, _cpfDePessoa(texto(row[3]), cnpj), 11, id);
                               });
    for (auto it = partilhados.cbegin(); it != partilhados.cend(); ++it) {
        QString marcadores;
        QVariantList ids;
        for (const qint64 id : it.value()) {
            marcadores += marcadores.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
            ids.append(id);
        }
        const QVariant ultimo = database->scalar(
            QStringLiteral("SELECT id FROM clientes WHERE id IN (%1) ORDER BY razao_social DESC LIMIT 1")
                .arg(marcadores),
            ids);
        (it.key().size() == 14 ? indices.porCnpj : indices.porCpf).insert(it.key(), ultimo.toLongLong());
    }
    return indices;
}

void SyncClientesApi::_adicionarIndicesCliente(const Cliente &cliente, Indices &indices) {
    if (!cliente.id)
        return;
    if (cliente.idPessoa)
        indices.porIdPessoa.insert(*cliente.idPessoa, *cliente.id);
    if (const QString cnpj = _normDigits(cliente.cnpj); cnpj.size() == 14)
        indices.porCnpj.insert(cnpj, *cliente.id);
    if (const QString cpf = _cpfDePessoa(cliente.cpf, cliente.cnpj); cpf.size() == 11)
        indices.porCpf.insert(cpf, *cliente.id);
}

void SyncClientesApi::_moverIndicesCliente(const Cliente &antes, const Cliente &depois, Indices &indices) {
    if (!depois.id) {
        _removerIndicesCliente(antes, indices);
        return;
    }
    const qint64 id = *depois.id;
    // A key the client keeps points at it again (a shared document moves to the client just
    // written, as when read by name). It is not noted as removed: the lookup that note serves
    // runs only for a key the index lacks, and whatever drops this key later notes it then.
    if (antes.idPessoa && antes.idPessoa != depois.idPessoa)
        indices.porIdPessoa.remove(*antes.idPessoa);
    if (depois.idPessoa)
        indices.porIdPessoa.insert(*depois.idPessoa, id);
    const auto mover = [&](QHash<QString, qint64> &porDocumento, const QString &chaveAntes,
                           const QString &chaveDepois, int digitos) {
        if (chaveAntes.size() == digitos && chaveAntes != chaveDepois && porDocumento.remove(chaveAntes))
            indices.documentosRemovidos.insert(chaveAntes);
        if (chaveDepois.size() == digitos)
            porDocumento.insert(chaveDepois, id);
    };
    mover(indices.porCnpj, _normDigits(antes.cnpj), _normDigits(depois.cnpj), 14);
    mover(indices.porCpf, _cpfDePessoa(antes.cpf, antes.cnpj), _cpfDePessoa(depois.cpf, depois.cnpj), 11);
}

void SyncClientesApi::_removerIndicesCliente(const Cliente &cliente, Indices &indices) {
    if (cliente.idPessoa)
        indices.porIdPessoa.remove(*cliente.idPessoa);
    if (const QString cnpj = _normDigits(cliente.cnpj); cnpj.size() == 14 && indices.porCnpj.remove(cnpj))
        indices.documentosRemovidos.insert(cnpj);
    if (const QString cpf = _cpfDePessoa(cliente.cpf, cliente.cnpj);
        cpf.size() == 11 && indices.porCpf.remove(cpf))
        indices.documentosRemovidos.insert(cpf);
}

QString SyncClientesApi::_cpfDePessoa(const std::optional<QString> &cpf, const std::optional<QString> &cnpj) {
    if (_normDigits(cnpj).size() == 14)
        return {};
    return _normDigits(cpf);
}

QString SyncClientesApi::_normDigits(const std::optional<QString> &text) {
    QString digits;
    if (!text)
        return digits;
    digits.reserve(text->size());
    for (const QChar c : *text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    return digits;
}
