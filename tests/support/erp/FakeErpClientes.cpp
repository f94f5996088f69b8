#include "support/erp/FakeErpClientes.h"

#include "utils/DateTimeCodec.h"

namespace fakeerp {

namespace {

QString stampText(const QDateTime &stamp) {
    return stamp.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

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

FakeErpClientStore::FakeErpClientStore(FakeErpServer &erp, QDateTime firstStamp)
    : list_(std::make_shared<FakeErpPagedList>(QStringLiteral("clientes"), QJsonArray{},
                                               FakeErpPagedList::Options{.defaultLimit = 250}))
    , shared_(std::make_shared<Shared>())
    , nextStamp_(std::move(firstStamp)) {
    list_->setFilter(changedSince);
    erp.appRoute("GET", QStringLiteral("clientes"))
        .handle([list = list_, shared = shared_](const LoggedRequest &request) {
            PageHook hook;
            {
                std::lock_guard lock(shared->mutex);
                hook = shared->hook;
            }
            if (hook)
                hook(request);
            return list->answer(request);
        });
}

qint64 FakeErpClientStore::add(QJsonObject record) {
    qint64 id = record.value(QLatin1StringView("id")).toInteger(0);
    if (id <= 0) {
        id = nextId_;
        record.insert(QStringLiteral("id"), id);
    }
    nextId_ = std::max(nextId_, id + 1);
    record.insert(QStringLiteral("dataAtualizacao"), stampText(nextStamp_));
    nextStamp_ = nextStamp_.addSecs(1);
    records_.insert(id, record);
    publish();
    return id;
}

void FakeErpClientStore::addAll(const QJsonArray &records) {
    for (const QJsonValue &record : records)
        add(record.toObject());
}

void FakeErpClientStore::update(qint64 id, const QJsonObject &changes) {
    QJsonObject &record = records_[id];
    for (auto it = changes.begin(); it != changes.end(); ++it)
        record.insert(it.key(), it.value());
    record.insert(QStringLiteral("dataAtualizacao"), stampText(nextStamp_));
    nextStamp_ = nextStamp_.addSecs(1);
    publish();
}

void FakeErpClientStore::remove(qint64 id) {
    records_.remove(id);
    publish();
}

void FakeErpClientStore::setRaw(const QJsonArray &records) {
    records_.clear();
    list_->setRows(records);
}

QJsonArray FakeErpClientStore::records() const {
    return list_->rows();
}

void FakeErpClientStore::setNextStamp(const QDateTime &stamp) {
    nextStamp_ = stamp;
}

void FakeErpClientStore::setPageHook(PageHook hook) {
    std::lock_guard lock(shared_->mutex);
    shared_->hook = std::move(hook);
}

void FakeErpClientStore::publish() {
    QJsonArray rows;
    for (const QJsonObject &record : std::as_const(records_))
        rows.append(record);
    list_->setRows(rows);
}

QString cnpjPontuado(int i) {
    const QString d =
        QStringLiteral("%1").arg(10000000 + i, 8, 10, QLatin1Char('0')) + QStringLiteral("000190");
    return QStringLiteral("%1.%2.%3/%4-%5")
        .arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
}

QString cpfPontuado(int i) {
    const QString d = QStringLiteral("%1").arg(200000000 + i, 9, 10, QLatin1Char('0')) + QStringLiteral("01");
    return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
}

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
