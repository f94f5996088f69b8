/*
 * Plays the ERP's client endpoints over an in-memory store: list and search, create and change,
 * and the contacts of each client. The route handlers and the store object share one state block
 * guarded by a mutex. The list endpoint reads a separate paged list, which gets a fresh copy of
 * the rows after each change. A write is stored first and only then meets a scripted fault, so a
 * caller can see a failure although its data is in. The functions at the end generate sample
 * clients.
 */
#include "support/erp/FakeErpClientes.h"

#include "utils/DateTimeCodec.h"

#include <QRegularExpression>

namespace fakeerp {

namespace {

// Converted to UTC before the Z is attached; otherwise a local time would be labelled as UTC.
QString stampText(const QDateTime &stamp) {
    return stamp.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

// Looks at dataAtualizacao alone. The bound is inclusive, and a row without a readable stamp is
// listed whatever "since" says.
bool changedSince(const QJsonObject &row, const LoggedRequest &request) {
    const std::optional<QString> since = request.queryValue(QStringLiteral("since"));
    if (!since)
        return true;
    const std::optional<QDateTime> from = DateTimeCodec::fromIso(*since);
    const std::optional<QDateTime> stamp =
        DateTimeCodec::fromIso(row.value(QLatin1StringView("dataAtualizacao")).toString());
    return !from || !stamp || *stamp >= *from;
}

} // namespace

// Owned jointly by the store and the route handlers, so a request that arrives after the store is
// gone still finds its state. Once construction is over, everything here except erp, which is set
// once, is used under the mutex.
struct FakeErpClientStore::Shared {
    mutable std::mutex mutex;
    PageHook hook;
    // The map keeps the records in ascending id order, so the order of the listing does not depend
    // on the order of writes.
    QMap<qint64, QJsonObject> records;
    QDateTime nextStamp;
    qint64 nextId = 1;
    // Uploads.
    QMap<QString, QList<Fault>> faults; // by "<method> <kind>"
    // When false, a created client has no idPessoaHadrel until assignPersonId gives it one.
    bool personIdOnCreate = true;
    std::function<void(const LoggedRequest &)> onWrite;
    // By client id, then by kind.
    QMap<qint64, QMap<QString, QJsonArray>> contatos;
    // By kind; a kind that was not set counts as true.
    QMap<QString, bool> idsInAnswer;
    qint64 nextContatoId = 1;
    FakeErpServer *erp = nullptr;

    // The caller holds the mutex. Each call uses up one second, so a first stamp of 10:00:00 is
    // followed by 10:00:01, and two writes share a stamp only if setNextStamp moves the time back.
    void stamp(QJsonObject &record) {
        record.insert(QStringLiteral("dataAtualizacao"), stampText(nextStamp));
        nextStamp = nextStamp.addSecs(1);
    }
    QJsonArray rows() const {
        QJsonArray rows;
        for (const QJsonObject &record : records)
            rows.append(record);
        return rows;
    }
    // Each pair such as "POST clientes" has a queue of its own, used up in order, one fault per
    // write.
    std::optional<Fault> takeFault(const QByteArray &method, const QString &kind) {
        QList<Fault> &queue = faults[QString::fromLatin1(method) + QLatin1Char(' ') + kind];
        if (queue.isEmpty())
            return std::nullopt;
        return queue.takeFirst();
    }
    // The data is already stored when this runs; a fault changes just what the caller gets to see
    // of it.
    ScriptedReply answer(std::optional<Fault> fault, const QJsonObject &data) const {
        if (!fault)
            return FakeErpServer::okReply(data);
        switch (*fault) {
        case Fault::closeAfterCommit:
            return ScriptedReply::closeAbruptly();
        case Fault::stallAfterCommit:
            return FakeErpServer::okReply(data).stalled();
        case Fault::errorAfterCommit:
            return FakeErpServer::failureReply(500, "INTERNAL_ERROR", "Erro interno");
        case Fault::notJsonAfterCommit:
            return ScriptedReply::bytes(200, "<html>ok</html>", "text/html");
        }
        return FakeErpServer::okReply(data);
    }
};

namespace {

QString digitsOf(const QString &text) {
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits.append(c);
    return digits;
}

// The snake spelling is tried only when the camel one is missing or null; an empty camel text
// counts as present. A value that is not a string reads as empty.
QString textOf(const QJsonObject &record, const char *camel, const char *snake = nullptr) {
    const QJsonValue value = record.value(QLatin1StringView(camel));
    if ((value.isUndefined() || value.isNull()) && snake)
        return record.value(QLatin1StringView(snake)).toString();
    return value.toString();
}

// A search text made of digits and document punctuation looks up documents; anything else
// names.
bool matchesSearch(const QJsonObject &record, const QString &search) {
    if (search.isEmpty())
        return true;
    static const QRegularExpression documento(QStringLiteral(R"(^[0-9.\-/\s]+$)"));
    if (documento.match(search).hasMatch()) {
        // Documents are compared whole and without punctuation: "12.345.678/0001-99" finds a
        // client stored with 12345678000199, but its first eight digits alone do not.
        const QString digits = digitsOf(search);
        return digitsOf(textOf(record, "cpf")) == digits || digitsOf(textOf(record, "cnpj")) == digits;
    }
    return textOf(record, "razaoSocial", "razao_social").contains(search, Qt::CaseInsensitive);
}

// A CPF counts only with exactly 11 digits, otherwise the CNPJ is taken at whatever length. A
// record with neither gives an empty text, which callers must not treat as a match.
QString documentDigits(const QJsonObject &record) {
    const QString cpf = digitsOf(textOf(record, "cpf"));
    return cpf.size() == 11 ? cpf : digitsOf(textOf(record, "cnpj"));
}

// What makes two entries of a kind the same for one client.
QString contactKey(const QString &kind, const QJsonObject &entry) {
    if (kind == QLatin1String("emails"))
        return entry.value(QLatin1StringView("email")).toString().trimmed().toLower();
    // Compares digits alone, so "(11) 5555-0100" and "1155550100" are the same phone.
    if (kind == QLatin1String("telefones"))
        return digitsOf(entry.value(QLatin1StringView("telefone")).toString());
    // Empty parts are left out: "Rua A", "10" and "13010-000" without district and city give "rua
    // a|10|13010-000". Other fields do not tell two addresses apart.
    QStringList parts;
    for (const char *key : {"endereco", "numero", "bairro", "cidade", "cep"}) {
        const QString part = entry.value(QLatin1StringView(key)).toString().trimmed().toLower();
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QLatin1Char('|'));
}

// Names of the two id fields that an entry gets besides "id"; they differ by kind.
struct ContactIds {
    const char *id;
    const char *code;
};

// Whatever is neither an e-mail nor a phone is taken as an address; the route pattern lets no
// fourth kind in.
ContactIds contactIds(const QString &kind) {
    if (kind == QLatin1String("emails"))
        return {"idEmailHadrel", "codEmail"};
    if (kind == QLatin1String("telefones"))
        return {"idTelefoneHadrel", "codTelefone"};
    return {"idPesEndHadrel", "codPesEnd"};
}

// A regular expression group for the route patterns. The same names are the keys of contatos and
// the field that holds the list in a contact answer.
const QString kContactKinds = QStringLiteral("(enderecos|emails|telefones)");
const QString kClientes = QStringLiteral("clientes");

} // namespace

// The handlers capture copies of the two shared pointers and not this, so they do not depend on
// the store object staying alive.
FakeErpClientStore::FakeErpClientStore(FakeErpServer &erp, QDateTime firstStamp)
    : list_(std::make_shared<FakeErpPagedList>(QStringLiteral("clientes"), QJsonArray{},
                                               FakeErpPagedList::Options{.defaultLimit = 250}))
    , shared_(std::make_shared<Shared>()) {
    shared_->nextStamp = std::move(firstStamp);
    shared_->erp = &erp;
    list_->setFilter(changedSince);
    const std::shared_ptr<Shared> s = shared_;
    const std::shared_ptr<FakeErpPagedList> list = list_;

    erp.appRoute("GET", QStringLiteral("clientes")).handle([list, s](const LoggedRequest &request) {
        // The hook is copied under the lock and run outside it, before the page is cut. It may
        // therefore change the store, and the page being asked for already shows the change.
        PageHook hook;
        {
            std::lock_guard lock(s->mutex);
            hook = s->hook;
        }
        if (hook)
            hook(request);
        const std::optional<QString> search = request.queryValue(QStringLiteral("search"));
        if (!search)
            return list->answer(request);
        // A search ignores "since" and page numbers: it goes through the rows in list order and
        // collects up to limit matches, 100 by default.
        const int limit = request.queryValue(QStringLiteral("limit")).value_or(QStringLiteral("100")).toInt();
        QJsonArray found;
        for (const QJsonValue &row : list->rows())
            if (found.size() < limit && matchesSearch(row.toObject(), *search))
                found.append(row);
        return FakeErpServer::okReply(QJsonObject{{QStringLiteral("clientes"), found}});
    });

    // The last step of a successful write. It locks the mutex again, and std::mutex is not
    // recursive, so a handler must leave its own locked block before calling it.
    const auto finish = [list, s](const LoggedRequest &request, const QByteArray &method, const QString &kind,
                                  const QJsonObject &data) {
        std::function<void(const LoggedRequest &)> hook;
        ScriptedReply reply;
        QJsonArray rows;
        {
            std::lock_guard lock(s->mutex);
            reply = s->answer(s->takeFault(method, kind), data);
            hook = s->onWrite;
            rows = s->rows();
        }
        // The list is refreshed before the hook runs, so a hook that calls records() sees this
        // write. Both happen outside the lock, which leaves the hook free to call the store.
        list->setRows(rows);
        if (hook)
            hook(request);
        return reply;
    };

    erp.appRoute("POST", QStringLiteral("clientes")).handle([s, finish](const LoggedRequest &request) {
        QJsonObject record = request.jsonBody();
        {
            std::lock_guard lock(s->mutex);
            // Checked before anything is stored and before a fault is taken, so a scripted fault
            // waits for a later write that gets through. Repeating a create whose answer was lost
            // ends here with a 409, since the first attempt was stored.
            const QString digits = documentDigits(record);
            for (const QJsonObject &other : std::as_const(s->records))
                if (!digits.isEmpty() && documentDigits(other) == digits)
                    return FakeErpServer::failureReply(409, "DUPLICATE",
                                                       "Cliente já cadastrado com este documento");
            const qint64 id = s->nextId++;
            // Replaces any id the body brought along.
            record.insert(QStringLiteral("id"), id);
            // The first created client of an empty store gets id 1 and person id 500001.
            if (s->personIdOnCreate)
                record.insert(QStringLiteral("idPessoaHadrel"), 500000 + id);
            s->stamp(record);
            s->records.insert(id, record);
        }
        return finish(request, "POST", QStringLiteral("clientes"), record);
    });

    erp.appRouteMatching("PUT", QStringLiteral(R"(clientes/\d+)"))
        .handle([s, finish](const LoggedRequest &request) {
            QJsonObject record;
            {
                std::lock_guard lock(s->mutex);
                // Counted from the end of the path, so a prefix before "clientes" makes no
                // difference.
                const qint64 id = request.path.section(QLatin1Char('/'), -1).toLongLong();
                if (!s->records.contains(id))
                    return FakeErpServer::failureReply(404, "NOT_FOUND", "Cliente não encontrado");
                QJsonObject &stored = s->records[id];
                const QJsonObject body = request.jsonBody();
                // A merge: fields absent from the body keep their value, while a null in the body
                // is stored as null, unlike in the contact PUT below.
                for (auto it = body.begin(); it != body.end(); ++it)
                    stored.insert(it.key(), it.value());
                // Put back after the merge, because the body may carry another id.
                stored.insert(QStringLiteral("id"), id);
                s->stamp(stored);
                record = stored;
            }
            return finish(request, "PUT", QStringLiteral("clientes"), record);
        });

    erp.appRouteMatching("GET", QStringLiteral(R"(clientes/\d+/)") + kContactKinds)
        .handle([s](const LoggedRequest &request) {
            std::lock_guard lock(s->mutex);
            // For "clientes/42/emails" the part before the last is the client, 42, and the last is
            // the kind.
            const qint64 id = request.path.section(QLatin1Char('/'), -2, -2).toLongLong();
            const QString kind = request.path.section(QLatin1Char('/'), -1);
            if (!s->records.contains(id))
                return FakeErpServer::failureReply(404, "NOT_FOUND", "Cliente não encontrado");
            // A known client without contacts of this kind gets an empty list, not a 404, and
            // value() adds no entry to the maps.
            return FakeErpServer::okReply(QJsonObject{{kind, s->contatos.value(id).value(kind)}});
        });

    erp.appRouteMatching("POST", QStringLiteral(R"(clientes/\d+/)") + kContactKinds)
        .handle([s, finish](const LoggedRequest &request) {
            const QString kind = request.path.section(QLatin1Char('/'), -1);
            QJsonObject answer;
            {
                std::lock_guard lock(s->mutex);
                const qint64 id = request.path.section(QLatin1Char('/'), -2, -2).toLongLong();
                if (!s->records.contains(id))
                    return FakeErpServer::failureReply(404, "NOT_FOUND", "Cliente não encontrado");
                QJsonObject entry = request.jsonBody();
                // operator[] creates the client's map and list on first use. The reference points
                // into shared state and is good only under this lock.
                QJsonArray &entries = s->contatos[id][kind];
                for (const QJsonValue &other : std::as_const(entries))
                    if (contactKey(kind, other.toObject()) == contactKey(kind, entry))
                        return FakeErpServer::failureReply(409, "DUPLICATE", "Contato já cadastrado");
                // One counter serves all clients and kinds. The first contact gets id 1, with 7001
                // and 9001 in its two ERP fields.
                const qint64 entryId = s->nextContatoId++;
                const ContactIds ids = contactIds(kind);
                entry.insert(QStringLiteral("id"), entryId);
                entry.insert(QLatin1StringView(ids.id), 7000 + entryId);
                entry.insert(QLatin1StringView(ids.code), 9000 + entryId);
                entries.append(entry);
                answer = entry;
                // Only the answer loses the ids. The stored entry keeps them, so the caller can
                // still learn them from a later GET.
                if (!s->idsInAnswer.value(kind, true)) {
                    answer.remove(QLatin1StringView(ids.id));
                    answer.remove(QLatin1StringView(ids.code));
                }
            }
            return finish(request, "POST", kind, answer);
        });

    erp.appRouteMatching("PUT",
                         QStringLiteral(R"(clientes/\d+/)") + kContactKinds + QStringLiteral(R"(/\d+)"))
        .handle([s, finish](const LoggedRequest &request) {
            const QString kind = request.path.section(QLatin1Char('/'), -2, -2);
            QJsonObject entry;
            {
                std::lock_guard lock(s->mutex);
                // For "clientes/42/emails/3", counted from the end: entry 3, kind emails, client
                // 42.
                const qint64 id = request.path.section(QLatin1Char('/'), -3, -3).toLongLong();
                const qint64 entryId = request.path.section(QLatin1Char('/'), -1).toLongLong();
                if (!s->records.contains(id))
                    return FakeErpServer::failureReply(404, "NOT_FOUND", "Cliente não encontrado");
                QJsonArray &entries = s->contatos[id][kind];
                qsizetype at = -1;
                // An entry without a numeric id reads as -1, which the digits-only pattern can
                // never ask for. If an id occurs twice, the last entry wins.
                for (qsizetype i = 0; i < entries.size(); ++i)
                    if (entries.at(i).toObject().value(QLatin1StringView("id")).toInteger(-1) == entryId)
                        at = i;
                if (at < 0)
                    return FakeErpServer::failureReply(404, "NOT_FOUND", "Contato não encontrado");
                entry = entries.at(at).toObject();
                const QJsonObject body = request.jsonBody();
                // Nulls are skipped, so a contact field cannot be cleared by sending null; an
                // empty text does overwrite.
                for (auto it = body.begin(); it != body.end(); ++it)
                    if (!it.value().isNull())
                        entry.insert(it.key(), it.value());
                // entry is a copy, so the merged version has to be written back into the array.
                entries.replace(at, entry);
            }
            return finish(request, "PUT", kind, entry);
        });
}

// Keeps a positive id, replacing any record already stored under it; a missing, zero or negative
// one gets the next free number. The id in use is returned.
qint64 FakeErpClientStore::add(QJsonObject record) {
    {
        std::lock_guard lock(shared_->mutex);
        qint64 id = record.value(QLatin1StringView("id")).toInteger(0);
        if (id <= 0) {
            id = shared_->nextId;
            record.insert(QStringLiteral("id"), id);
        }
        // Keeps the counter above every id added: after 100005 the next is 100006, while adding id
        // 3 later leaves it alone.
        shared_->nextId = std::max(shared_->nextId, id + 1);
        shared_->stamp(record);
        shared_->records.insert(id, record);
    }
    // publish takes the mutex itself, so the block above must have ended.
    publish();
    return record.value(QLatin1StringView("id")).toInteger();
}

void FakeErpClientStore::addAll(const QJsonArray &records) {
    for (const QJsonValue &record : records)
        add(record.toObject());
}

// The id must be known: operator[] would otherwise start a new record holding just the changes and
// a stamp.
void FakeErpClientStore::update(qint64 id, const QJsonObject &changes) {
    {
        std::lock_guard lock(shared_->mutex);
        QJsonObject &record = shared_->records[id];
        for (auto it = changes.begin(); it != changes.end(); ++it)
            record.insert(it.key(), it.value());
        shared_->stamp(record);
    }
    publish();
}

// The contacts are not removed. Their routes answer 404 while the client is missing, and adding a
// client with the same id brings them back.
void FakeErpClientStore::remove(qint64 id) {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->records.remove(id);
    }
    publish();
}

// The rows go straight to the list, unstamped and in whatever shape they have. The store's own
// records are emptied, so the next add, update or accepted write publishes the map again and the
// raw rows disappear.
void FakeErpClientStore::setRaw(const QJsonArray &records) {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->records.clear();
    }
    list_->setRows(records);
}

// Reads the published list, so raw rows show up here, whereas record() looks in the map and does
// not find them.
QJsonArray FakeErpClientStore::records() const {
    return list_->rows();
}

std::optional<QJsonObject> FakeErpClientStore::record(qint64 id) const {
    std::lock_guard lock(shared_->mutex);
    if (!shared_->records.contains(id))
        return std::nullopt;
    return shared_->records.value(id);
}

void FakeErpClientStore::setNextStamp(const QDateTime &stamp) {
    std::lock_guard lock(shared_->mutex);
    shared_->nextStamp = stamp;
}

void FakeErpClientStore::setPageHook(PageHook hook) {
    std::lock_guard lock(shared_->mutex);
    shared_->hook = std::move(hook);
}

void FakeErpClientStore::publish() {
    QJsonArray rows;
    {
        std::lock_guard lock(shared_->mutex);
        rows = shared_->rows();
    }
    list_->setRows(rows);
}

void FakeErpClientStore::faultNext(const QByteArray &method, Fault fault, const QString &kind) {
    std::lock_guard lock(shared_->mutex);
    // The key must be spelled as in takeFault: method, one space, kind.
    shared_->faults[QString::fromLatin1(method) + QLatin1Char(' ') + kind].append(fault);
}

// Puts a ready-made refusal on the route itself instead of in the fault queues that finish reads.
// For GET the kind plays no part: the refusal goes to the client list.
void FakeErpClientStore::refuseNext(const QByteArray &method, FakeErpServer::Refusal refusal,
                                    const QString &message, const QString &kind) {
    FakeErpServer &erp = *shared_->erp;
    const bool cliente = kind == QLatin1String("clientes");
    if (method == "GET") {
        erp.appRoute("GET", kClientes).then(FakeErpServer::refusalReply(refusal, message));
        return;
    }
    // The patterns repeat those of the constructor and must change together with them. The contact
    // routes are shared by the three kinds, so a refusal meant for emails sits on the route that
    // phones and addresses use too.
    ScriptedLoopbackServer::Route &route =
        method == "POST"
            ? (cliente ? erp.appRoute("POST", kind)
                       : erp.appRouteMatching("POST", QStringLiteral(R"(clientes/\d+/)") + kContactKinds))
            : erp.appRouteMatching("PUT", cliente ? QStringLiteral(R"(clientes/\d+)")
                                                  : QStringLiteral(R"(clientes/\d+/)") + kContactKinds +
                                                        QStringLiteral(R"(/\d+)"));
    route.then(FakeErpServer::refusalReply(refusal, message));
}

void FakeErpClientStore::setPersonIdOnCreate(bool atOnce) {
    std::lock_guard lock(shared_->mutex);
    shared_->personIdOnCreate = atOnce;
}

// Goes through update, so the client gets a new stamp and shows up again in a listing asked for
// changes since its last one.
void FakeErpClientStore::assignPersonId(qint64 id, qint64 idPessoa) {
    update(id, {{QStringLiteral("idPessoaHadrel"), idPessoa}});
}

// Called from finish, so a write answered with 404 or 409 by its handler does not reach it, while
// one with a scripted fault does.
void FakeErpClientStore::onWrite(std::function<void(const LoggedRequest &)> hook) {
    std::lock_guard lock(shared_->mutex);
    shared_->onWrite = std::move(hook);
}

QJsonArray FakeErpClientStore::contatos(qint64 idCliente, const QString &kind) const {
    std::lock_guard lock(shared_->mutex);
    return shared_->contatos.value(idCliente).value(kind);
}

// Replaces the whole list as given, with no ids assigned and no check for duplicates. An entry
// without an "id" of its own can be read but not addressed by a PUT. The client's stamp stays as
// it was.
void FakeErpClientStore::setContatos(qint64 idCliente, const QString &kind, const QJsonArray &entries) {
    std::lock_guard lock(shared_->mutex);
    shared_->contatos[idCliente][kind] = entries;
}

void FakeErpClientStore::setIdsInCreateAnswer(const QString &kind, bool on) {
    std::lock_guard lock(shared_->mutex);
    shared_->idsInAnswer[kind] = on;
}

// For i = 7 the digits are 10000007 and 000190, which gives 10.000.007/0001-90. The last two
// digits are fixed, not computed as check digits.
QString cnpjPontuado(int i) {
    const QString d =
        QStringLiteral("%1").arg(10000000 + i, 8, 10, QLatin1Char('0')) + QStringLiteral("000190");
    return QStringLiteral("%1.%2.%3/%4-%5")
        .arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
}

// For i = 8 this gives 200.000.008-01, again with a fixed ending.
QString cpfPontuado(int i) {
    const QString d = QStringLiteral("%1").arg(200000000 + i, 9, 10, QLatin1Char('0')) + QStringLiteral("01");
    return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
}

// Odd clients are companies with a CNPJ and camel-case keys, even ones have a CPF and snake-case
// keys. Branches go round as 2, 3, 1 from i = 1. There is no dataAtualizacao, since add stamps the
// record.
QJsonObject cliente(int i) {
    const bool camel = i % 2 == 1;
    QJsonObject record{
        {QStringLiteral("id"), 100000 + i},
        {camel ? QStringLiteral("idPessoaHadrel") : QStringLiteral("id_pessoa_hadrel"), 500000 + i},
        {camel ? QStringLiteral("razaoSocial") : QStringLiteral("razao_social"),
         QStringLiteral("Cliente %1 Ltda").arg(i, 5, 10, QLatin1Char('0'))},
        {camel ? QStringLiteral("nomeFantasia") : QStringLiteral("nome_fantasia"),
         QStringLiteral("Loja %1").arg(i)},
        {camel ? QStringLiteral("codFilial") : QStringLiteral("cod_filial"), 1 + i % 3},
        {QStringLiteral("cidade"), QStringLiteral("Campinas")},
        {QStringLiteral("uf"), QStringLiteral("SP")},
        {QStringLiteral("cep"), QStringLiteral("13010-000")},
        {QStringLiteral("endereco"), QStringLiteral("Rua %1").arg(i)},
        {QStringLiteral("bloqueado"), false},
    };
    if (camel)
        record.insert(QStringLiteral("cnpj"), cnpjPontuado(i));
    else
        record.insert(QStringLiteral("cpf"), cpfPontuado(i));
    return record;
}

} // namespace fakeerp
