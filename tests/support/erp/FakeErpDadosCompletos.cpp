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
            hook = shared->hook;
        }
        if (hook)
            hook(request);
        const QJsonArray ids = request.jsonBody().value(QLatin1StringView("idPessoas")).toArray();
        std::lock_guard lock(shared->mutex);
        if (ids.size() > shared->maxIds)
            return FakeErpServer::failureReply(413, QStringLiteral("PAYLOAD_TOO_LARGE"),
                                               QStringLiteral("Payload muito grande"));
        QJsonArray clientes;
        for (const QJsonValue &id : ids)
            if (const auto it = shared->clientes.constFind(id.toInteger()); it != shared->clientes.constEnd())
                clientes.append(*it);
        return FakeErpServer::okReply(QJsonObject{{QStringLiteral("clientes"), clientes}});
    });
}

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
    return shared_->clientes.value(idPessoa);
}

void FakeErpDadosCompletos::setMaxIds(int maxIds) {
    std::lock_guard lock(shared_->mutex);
    shared_->maxIds = maxIds;
}

void FakeErpDadosCompletos::setHook(Hook hook) {
    std::lock_guard lock(shared_->mutex);
    shared_->hook = std::move(hook);
}

QList<QList<qint64>> FakeErpDadosCompletos::requests() const {
    QList<QList<qint64>> lista;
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
    png.append(QByteArray::number(i));
    return QString::fromLatin1(png.toBase64());
}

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

} // namespace fakeerp
