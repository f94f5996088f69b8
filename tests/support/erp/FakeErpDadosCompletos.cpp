/*
 * Answers the batch request for clients' complete data by person id, and generates the data for
 * it. Each request passes the hook, then a forced reply if one is set, then the size limit, and
 * only then are the ids looked up, first in the data given to set() or setRaw() and then in a
 * linked client store, whose contact lists take precedence. The setters and the route handler
 * share that state under one mutex. The generators derive everything from the client's index, so a
 * test can compute the expected values again, and addClientes() fills both fakes with matching
 * clients.
 */
#include "support/erp/FakeErpDadosCompletos.h"

namespace fakeerp {

FakeErpDadosCompletos::FakeErpDadosCompletos(FakeErpServer &erp)
    : erp_(erp)
    , route_(erp.appRoute("POST", QStringLiteral("clientes/dados-completos-batch")))
    , shared_(std::make_shared<Shared>()) {
    route_.handle([shared = shared_](const LoggedRequest &request) {
        Hook hook;
        {
            std::lock_guard lock(shared->mutex);
            // The hook is called on a copy with the mutex released, so it can use the setters. A
            // failWith() or set() made there already affects the request being answered.
            hook = shared->hook;
        }
        if (hook)
            hook(request);
        {
            std::lock_guard lock(shared->mutex);
            // The reply is copied and stays set, so every request gets it until failWith() is
            // given an empty optional. The hook has run by then, even for a failing request.
            if (shared->falha)
                return *shared->falha;
        }
        const QJsonArray ids = request.jsonBody().value(QLatin1StringView("idPessoas")).toArray();
        std::lock_guard lock(shared->mutex);
        // The whole batch is refused, not cut down. Repeated ids count separately, and exactly
        // maxIds ids are still accepted.
        if (ids.size() > shared->maxIds)
            return FakeErpServer::failureReply(413, QStringLiteral("PAYLOAD_TOO_LARGE"),
                                               QStringLiteral("Payload muito grande"));
        QJsonArray clientes;
        // Clients are answered in the order asked, and an id asked twice is answered twice. An id
        // found in neither source is left out without an error, so the list can be shorter than
        // the request or empty.
        for (const QJsonValue &id : ids) {
            const qint64 idPessoa = id.toInteger();
            std::optional<QJsonObject> cliente;
            if (const auto it = shared->clientes.constFind(idPessoa); it != shared->clientes.constEnd())
                cliente = *it;
            // The store is read anew for each id, so contacts uploaded since the last request are
            // included. The scan does not stop at a match: if two records share a person id, the
            // later one's lists win.
            if (shared->store)
                for (const QJsonValue &valor : shared->store->records()) {
                    const QJsonObject record = valor.toObject();
                    // Store records come in both spellings: cliente() uses camel case for odd
                    // indexes and snake case for even ones. Looking for one only would lose half
                    // of the clients. When both are present, the camel-case one decides.
                    const QJsonValue pessoa = record.contains(QLatin1StringView("idPessoaHadrel"))
                                                  ? record.value(QLatin1StringView("idPessoaHadrel"))
                                                  : record.value(QLatin1StringView("id_pessoa_hadrel"));
                    if (pessoa.toInteger() != idPessoa)
                        continue;
                    // A person known only to the store is still answered, with just the id and the
                    // three contact lists.
                    if (!cliente)
                        cliente = QJsonObject{{QStringLiteral("idPessoaHadrel"), idPessoa}};
                    // These replace lists of the same name from set(), even with an empty one;
                    // other fields, such as "fotos", are kept. The store files contacts under the
                    // record's own "id", not under the person id used for the match.
                    for (const char *kind : {"enderecos", "emails", "telefones"})
                        cliente->insert(
                            QLatin1String(kind),
                            shared->store->contatos(record.value(QLatin1StringView("id")).toInteger(),
                                                    QString::fromLatin1(kind)));
                }
            if (cliente)
                clientes.append(*cliente);
        }
        return FakeErpServer::okReply(QJsonObject{{QStringLiteral("clientes"), clientes}});
    });
}

// Writes the person id into the data so that it agrees with the key. setRaw() skips this, which
// allows an answer whose id is missing or different.
void FakeErpDadosCompletos::set(qint64 idPessoa, const QJsonObject &dados) {
    QJsonObject cliente = dados;
    cliente.insert(QStringLiteral("idPessoaHadrel"), idPessoa);
    setRaw(idPessoa, cliente);
}

void FakeErpDadosCompletos::setRaw(qint64 idPessoa, const QJsonObject &cliente) {
    std::lock_guard lock(shared_->mutex);
    shared_->clientes.insert(idPessoa, cliente);
}

QJsonObject FakeErpDadosCompletos::dados(qint64 idPessoa) const {
    std::lock_guard lock(shared_->mutex);
    // Gives an empty object for an unknown person. Contact lists taken from a linked store are not
    // included, as they are merged only into the answer.
    return shared_->clientes.value(idPessoa);
}

void FakeErpDadosCompletos::answerContactsFrom(FakeErpClientStore &store) {
    std::lock_guard lock(shared_->mutex);
    // Only the address is kept, so the store must outlive every request answered here.
    shared_->store = &store;
}

void FakeErpDadosCompletos::setMaxIds(int maxIds) {
    std::lock_guard lock(shared_->mutex);
    shared_->maxIds = maxIds;
}

void FakeErpDadosCompletos::setHook(Hook hook) {
    std::lock_guard lock(shared_->mutex);
    shared_->hook = std::move(hook);
}

void FakeErpDadosCompletos::failWith(std::optional<ScriptedReply> reply) {
    std::lock_guard lock(shared_->mutex);
    shared_->falha = std::move(reply);
}

QList<QList<qint64>> FakeErpDadosCompletos::requests() const {
    QList<QList<qint64>> lista;
    // Read from the server's log rather than recorded by the handler; one inner list per request,
    // with the ids in the order sent.
    for (const LoggedRequest &request : erp_.appRequests(QStringLiteral("clientes/dados-completos-batch"))) {
        QList<qint64> ids;
        for (const QJsonValue &id : request.jsonBody().value(QLatin1StringView("idPessoas")).toArray())
            ids.append(id.toInteger());
        lista.append(ids);
    }
    return lista;
}

QString fotoPng(int i) {
    // A 1x1 PNG; what follows its end chunk is ignored by decoders and tells the photos apart.
    QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASU"
        "VORK5CYII=");
    // The number goes after the decoded bytes and not after the base64 text, so the result as a
    // whole is still valid base64.
    png.append(QByteArray::number(i));
    return QString::fromLatin1(png.toBase64());
}

// The same shape for every client, with ids set apart by index: i = 3 gives addresses 7030 and
// 7031, phone 8003, e-mail 9003 and photo 6003. The CPF takes only the last digit of i, so clients
// 3 and 13 have the same one for "responsavel".
QJsonObject dadosCompletos(int i) {
    const QString n = QString::number(i);
    return QJsonObject{
        {QStringLiteral("enderecos"), QJsonArray{QJsonObject{{"idPesEndHadrel", 7000 + i * 10},
                                                             {"codPesEnd", 1},
                                                             {"idTipoEnd", 1},
                                                             {"descTipoEndereco", "PADRÃO"},
                                                             {"endereco", "Rua " + n},
                                                             {"numero", "10"},
                                                             {"bairro", "Centro"},
                                                             {"cidade", "Campinas"},
                                                             {"uf", "SP"},
                                                             {"cep", "13000-000"},
                                                             {"padrao", true}},
                                                 QJsonObject{{"idPesEndHadrel", 7000 + i * 10 + 1},
                                                             {"endereco", "Avenida " + n},
                                                             {"numero", "200"},
                                                             {"cidade", "Campinas"},
                                                             {"padrao", false}}}},
        {QStringLiteral("telefones"),
         QJsonArray{
             QJsonObject{{"idTelefoneHadrel", 8000 + i}, {"telefone", "(19) 3333-" + n}, {"padrao", true}}}},
        {QStringLiteral("emails"),
         QJsonArray{QJsonObject{
             {"idEmailHadrel", 9000 + i}, {"email", "cliente" + n + "@exemplo.com"}, {"padrao", true}}}},
        {QStringLiteral("fotos"),
         QJsonArray{QJsonObject{{"idFotoHadrel", 6000 + i}, {"foto", fotoPng(i)}, {"padrao", true}}}},
        {QStringLiteral("responsavel"),
         QJsonObject{{"nome", "Responsável " + n}, {"cpf", "123.456.789-0" + n.right(1)}}},
        {QStringLiteral("formasPagamento"), QJsonArray{QJsonObject{{"idForma", 1}, {"descForma", "Boleto"}}}},
        {QStringLiteral("condicoesPagamento"),
         QJsonArray{QJsonObject{{"idCondicao", 2}, {"descCondicao", "30 dias"}}}},
        {QStringLiteral("tabelasPreco"),
         QJsonArray{QJsonObject{{"idTabela", 3}, {"descTabela", "Tabela " + n}, {"codTabela", "T" + n}}}},
    };
}

// The lists vary with the divisors of i, so a large set mixes short, long and empty ones. For i =
// 35 there are two addresses (1000350 and 1000351), one phone, no e-mail, two payment forms, one
// payment condition, two price tables and a "responsavel".
QJsonObject dadosCompletosVariados(int i) {
    const QString n = QString::number(i);
    QJsonArray enderecos;
    for (int k = 0; k < 1 + (i % 7 == 0); ++k)
        enderecos.append(QJsonObject{{"idPesEndHadrel", 1000000 + i * 10 + k},
                                     {"codPesEnd", k + 1},
                                     {"idTipoEnd", k + 1},
                                     {"descTipoEndereco", k == 0 ? "PADRÃO" : "COBRANÇA"},
                                     {"endereco", QStringLiteral("Rua %1-%2").arg(n).arg(k)},
                                     {"numero", QString::number(10 + k)},
                                     {"bairro", "Centro"},
                                     {"cidade", "Campinas"},
                                     {"uf", "SP"},
                                     {"cep", "13010-000"},
                                     {"padrao", k == 0}});
    QJsonArray telefones;
    // Multiples of 4 get a second phone: i = 8 gives "(19) 30-0008" and "(19) 31-0008", the first
    // marked as default.
    for (int k = 0; k < 1 + (i % 4 == 0); ++k)
        telefones.append(
            QJsonObject{{"idTelefoneHadrel", 2000000 + i * 10 + k},
                        {"codTelefone", k + 1},
                        {"telefone", QStringLiteral("(19) 3%1-%2").arg(k).arg(i, 4, 10, QLatin1Char('0'))},
                        {"padrao", k == 0}});
    QJsonArray emails;
    // For multiples of 5 the "emails" key is still sent, with an empty list.
    if (i % 5 != 0)
        emails.append(QJsonObject{{"idEmailHadrel", 3000000 + i},
                                  {"codEmail", 1},
                                  {"email", "compras" + n + "@exemplo.com.br"},
                                  {"padrao", true}});
    QJsonArray formas{QJsonObject{{"idForma", 1}, {"descForma", "Boleto"}}};
    if (i % 2 == 1)
        formas.append(QJsonObject{{"idForma", 2}, {"descForma", "Pix"}});
    QJsonArray condicoes{QJsonObject{{"idCondicao", 1}, {"descCondicao", "À vista"}}};
    if (i % 3 == 0)
        condicoes.append(QJsonObject{{"idCondicao", 2}, {"descCondicao", "30 dias"}});
    QJsonArray tabelas;
    for (int k = 0; k < 1 + (i % 5 == 0); ++k) {
        // Ten tables, 1 to 10, are shared by all clients. The step of 3 keeps a client's two
        // tables different: i = 35 gets 6 and 9.
        const int t = 1 + (i + 3 * k) % 10;
        tabelas.append(QJsonObject{{"idTabela", t},
                                   {"descTabela", QStringLiteral("Tabela %1").arg(t)},
                                   {"codTabela", QStringLiteral("T%1").arg(t)}});
    }
    QJsonObject dados{
        {"enderecos", enderecos},    {"telefones", telefones},          {"emails", emails},
        {"formasPagamento", formas}, {"condicoesPagamento", condicoes}, {"tabelasPreco", tabelas}};
    // Unlike the empty e-mail list, "responsavel" is missing altogether for multiples of 3.
    if (i % 3 != 0)
        dados.insert("responsavel", QJsonObject{{"nome", "Responsável " + n},
                                                {"estadoCivil", "Casado"},
                                                {"cpf", cpfPontuado(i)},
                                                {"cidade", "Campinas"},
                                                {"uf", "SP"}});
    return dados;
}

void addClientes(FakeErpClientStore &store, FakeErpDadosCompletos &dados, int total) {
    // The main record carries an address, e-mail and phone of its own, as the ERP's do: such a
    // client never looks incomplete, so only what the synchronisation remembers brings its lists.
    store.addAll(FakeErpServer::generate(total, [](int i) {
        QJsonObject record = cliente(i);
        // This address differs from the "compras" one in the complete data, so the two sources can
        // be told apart.
        record.insert(QStringLiteral("email"), QStringLiteral("cliente%1@exemplo.com.br").arg(i));
        record.insert(QStringLiteral("telefone"),
                      QStringLiteral("(19) 3000-%1").arg(i, 4, 10, QLatin1Char('0')));
        return record;
    }));
    // The key 500000 + i has to equal the person id that cliente(i) writes, or the batch would not
    // find the client's data. The store is not linked here; after answerContactsFrom() its lists
    // replace the generated ones.
    for (int i = 1; i <= total; ++i)
        dados.set(500000 + i, dadosCompletosVariados(i));
}

} // namespace fakeerp
