/*
 * Serves catalogue rows as paged lists and generates such rows. The serve functions register a
 * list per endpoint and, except for stock, filter it by the request's "since"; the list they
 * return is where a test scripts faults. Stock has a handler of its own that turns an after_id
 * cursor into a numbered page of the same list. The generators depend on nothing but their
 * arguments: odd rows use camel-case keys and even rows snake-case, so two neighbouring rows cover
 * both spellings.
 */
#include "support/erp/FakeErpCatalogo.h"

#include "utils/DateTimeCodec.h"

#include <QJsonDocument>
#include <QTimeZone>

namespace fakeerp {

namespace {

const QDateTime kInicio = QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC);

// The camel spelling wins when both hold text. A value that is not a string is passed over, so a
// row whose only change time is a number counts as having none.
std::optional<QDateTime> changeOf(const QJsonObject &row) {
    for (const char *key : {"updatedAt", "updated_at"})
        if (const QJsonValue value = row.value(QLatin1String(key)); value.isString())
            return DateTimeCodec::fromIso(value.toString());
    return std::nullopt;
}

// Rows changed at or after the request's "since"; every row without one.
bool changedSince(const QJsonObject &row, const LoggedRequest &request) {
    const std::optional<QString> since = request.queryValue(QStringLiteral("since"));
    if (!since)
        return true;
    const std::optional<QDateTime> from = DateTimeCodec::fromIso(*since);
    const std::optional<QDateTime> changed = changeOf(row);
    // A missing or unreadable time on either side lets the row through. The bound is inclusive:
    // with since at 00:05, generated row 5, stamped 00:05, is listed and row 4 is not.
    return !from || !changed || *changed >= *from;
}

FakeErpPagedList &serve(FakeErpServer &erp, const char *path, const char *listKey, const QJsonArray &rows,
                        int limit) {
    FakeErpPagedList &list = erp.servePagedList(QString::fromLatin1(path), QString::fromLatin1(listKey), rows,
                                                FakeErpPagedList::Options{.defaultLimit = limit});
    list.setFilter(changedSince);
    return list;
}

} // namespace

FakeErpPagedList &serveProdutos(FakeErpServer &erp, const QJsonArray &rows) {
    return serve(erp, "produtos", "produtos", rows, 500);
}

FakeErpPagedList &serveEmbalagens(FakeErpServer &erp, const QJsonArray &rows) {
    return serve(erp, "produtos/embalagens", "embalagens", rows, 1000);
}

FakeErpPagedList &serveFotos(FakeErpServer &erp, const QJsonArray &rows) {
    return serve(erp, "produtos/fotos", "fotos", rows, 100);
}

FakeErpPagedList &servePrecosTabela(FakeErpServer &erp, const QJsonArray &rows) {
    return serve(erp, "tabelas-preco/produtos", "produtos", rows, 1000);
}

FakeErpPagedList &serveEstoque(FakeErpServer &erp, const QJsonArray &rows, EstoqueModo modo) {
    FakeErpPagedList &list = erp.servePagedList(QStringLiteral("produtos/estoque"), QStringLiteral("estoque"),
                                                rows, FakeErpPagedList::Options{.defaultLimit = 1000});
    if (modo == EstoqueModo::pagina)
        return list;
    // Takes over the route while the list stays behind it, so rows, scripted faults and delays
    // still come from there. The handler keeps a reference, so the list must live as long as the
    // route.
    erp.appRoute("GET", QStringLiteral("produtos/estoque")).handle([&list](const LoggedRequest &request) {
        const std::optional<QString> after = request.queryValue(QStringLiteral("after_id"));
        // Even in cursor mode, a request without after_id gets a plain numbered page.
        if (!after)
            return list.answer(request);
        // The batch after the id is a numbered page of the same list.
        const QJsonArray all = list.rows();
        const int limit =
            request.queryValue(QStringLiteral("limit")).value_or(QStringLiteral("1000")).toInt();
        int before = 0;
        // Counts the leading rows up to after_id and stops at the first larger id, so the rows
        // must be sorted by ascending id. With ids 1 to 2500 and after_id 1000, before is 1000.
        while (before < all.size() &&
               all.at(before).toObject().value("id").toInteger() <= after->toLongLong())
            ++before;
        LoggedRequest paged = request;
        // With before 1000 and limit 1000 this asks for page 1000 / 1000 + 1 = 2, rows 1001 to
        // 2000. It fits when after_id closes a whole batch of the same limit. qMax avoids a
        // division by zero when limit is 0 or unreadable.
        paged.query = {{QStringLiteral("page"), QString::number(before / qMax(1, limit) + 1)},
                       {QStringLiteral("limit"), QString::number(limit)}};
        ScriptedReply reply = list.answer(paged);
        const QJsonObject answer = QJsonDocument::fromJson(reply.body).object();
        // A scripted fault goes out untouched, so the client meets it as it was scripted.
        if (reply.status != 200 || answer.value("success") != QJsonValue(true) ||
            !answer.value("data").isObject())
            return reply;
        QJsonObject data = answer.value("data").toObject();
        const QJsonArray batch = data.value("estoque").toArray();
        // With 2500 rows and after_id 2000 the batch has 500 rows, and 2000 + 500 is not below
        // 2500, so this is the last one.
        const bool hasMore = before + batch.size() < all.size();
        // Takes the place of any numbered pagination in the data. An empty batch has no last id,
        // hence the null.
        data.insert("pagination",
                    QJsonObject{{"cursorMode", true},
                                {"hasMore", hasMore},
                                {"nextAfterId", batch.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                                : batch.last().toObject().value("id")}});
        ScriptedReply cursor = FakeErpServer::okReply(data);
        // okReply starts a fresh reply, so a delay scripted for the page has to be carried over.
        cursor.delay = reply.delay;
        return cursor;
    });
    return list;
}

// Widened before multiplying, so that a large row number cannot overflow int.
QString changeTime(int i) {
    return DateTimeCodec::toIso(kInicio.addSecs(qint64(i) * 60));
}

// Pads to five digits, so 42 gives P00042; from 100000 on the code grows longer instead of being
// cut.
QString codigoProduto(int i) {
    return QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'));
}

// Barcodes are 789 and ten padded digits, 13 in all: row 7 has 7890000000007. Prices repeat every
// 100 rows: row 7 costs 8 and row 100 costs 1.
QJsonObject produto(int i) {
    const bool camel = i % 2 == 1;
    return QJsonObject{
        {camel ? "codProduto" : "cod_produto", codigoProduto(i)},
        {"descricao", QStringLiteral("Produto %1").arg(i)},
        {camel ? "codigoBarras" : "codigo_barras", QStringLiteral("789%1").arg(i, 10, 10, QLatin1Char('0'))},
        {camel ? "unidadeSigla" : "unidade_sigla", "UN"},
        {camel ? "precoVenda" : "preco_venda", 1 + i % 100},
        {camel ? "fracaoQtde" : "fracao_qtde", 1},
        {camel ? "idProdutoHadrel" : "id_produto_hadrel", 100000 + i},
        {camel ? "updatedAt" : "updated_at", changeTime(i)},
    };
}

// Prices follow those of produto(i): row 7 has a unit price of 8, so the box costs 48 and
// precoPacote is 44.
QJsonObject embalagem(int i) {
    const bool camel = i % 2 == 1;
    return QJsonObject{
        {camel ? "codProduto" : "cod_produto", codigoProduto(i)},
        {camel ? "codBarra" : "cod_barra", QStringLiteral("1789%1").arg(i, 9, 10, QLatin1Char('0'))},
        {"embalagem", 6},
        {camel ? "precoVenda" : "preco_venda", 6 * (1 + i % 100)},
        {camel ? "precoPacote" : "preco_pacote", 5.5 * (1 + i % 100)},
        {camel ? "descricaoEtiqueta" : "descricao_etiqueta", "Caixa 6"},
        {"inativo", "N"},
        {camel ? "updatedAt" : "updated_at", changeTime(i)},
    };
}

// Shades repeat every 200 rows, so photos 1 and 201 have the same bytes and differ in product code
// and change time.
QJsonObject foto(int i) {
    const bool camel = i % 2 == 1;
    return QJsonObject{
        {camel ? "codProduto" : "cod_produto", codigoProduto(i)},
        {"foto", QString::fromLatin1(tinyPng(i % 200).toBase64())},
        {"padrao", true},
        {camel ? "updatedAt" : "updated_at", changeTime(i)},
    };
}

// With 100 products and 3 tables, row 1 is product 1 in T1 and row 101 is product 1 in T2. Rows
// beyond products × tables stay in the last table, so row 301 repeats the product and table of row
// 201. products must be above zero.
QJsonObject precoTabela(int i, int products, int tables) {
    const int produto = (i - 1) % products + 1;
    const int tabela = qMin(tables, (i - 1) / products + 1);
    const bool camel = i % 2 == 1;
    return QJsonObject{
        {camel ? "codTabela" : "cod_tabela", QStringLiteral("T%1").arg(tabela)},
        {camel ? "codProduto" : "cod_produto", codigoProduto(produto)},
        {"preco", 10 + i % 50},
        {camel ? "updatedAt" : "updated_at", changeTime(i)},
    };
}

// The branch has no upper limit: with 100 products, row 250 is product 50 in branch 3. Its balance
// is 250 % 37 + 0.5 = 28.5; the half makes every balance fractional. These rows carry no change
// time.
QJsonObject estoque(int i, int products) {
    const bool camel = i % 2 == 1;
    return QJsonObject{
        {"id", i},
        {camel ? "codProduto" : "cod_produto", codigoProduto((i - 1) % products + 1)},
        {camel ? "codFilial" : "cod_filial", 1 + (i - 1) / products},
        {camel ? "saldoAtual" : "saldo_atual", double(i % 37) + 0.5},
    };
}

QJsonObject withField(QJsonObject row, const QString &camelKey, const QJsonValue &value) {
    QString snake;
    // Each capital becomes an underscore and its small letter. A row with neither spelling gets
    // the field under the camel key.
    for (const QChar c : camelKey)
        snake += c.isUpper() ? QStringLiteral("_") + c.toLower() : QString(c);
    row.insert(row.contains(snake) ? snake : camelKey, value);
    return row;
}

QList<QJsonValue> oddShapes() {
    return {QJsonArray{1}, QJsonObject{}, QStringLiteral("abc"), QJsonValue(QJsonValue::Null)};
}

QByteArray tinyPng(int shade) {
    // A valid 1×1 grey PNG; the shade byte sits in the (uncompressed) image data, which is
    // enough to make two images differ byte-wise.
    QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVR4nGNgAAAAAgABSK+kcQAAAABJRU5ErkJggg==");
    // The byte goes after the decoded image, and only the low eight bits count, so shade 256 gives
    // the same bytes as shade 0.
    png.append(char(shade & 0xff));
    return png;
}

} // namespace fakeerp
