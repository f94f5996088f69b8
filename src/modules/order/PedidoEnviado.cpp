/*
 * Turns the values an order's update carries into compact JSON text and back. The two column
 * tables drive both directions: writing picks their columns out of a row map, and reading checks
 * the kind of each and lays it over a row map, from which the order or item is built. Reading is
 * all or nothing: one missing column or value of the wrong kind gives no record at all. The
 * server's ids travel in an optional "erp" object, whose product list is matched to the items by
 * position.
 */
#include "modules/order/PedidoEnviado.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

enum class Tipo { inteiro, real, texto };

// `coluna` is the key in both the row map and the JSON; `tipo` is checked only on reading. Adding
// a column to a table makes the texts already kept without it unreadable, because ler() refuses a
// missing key.
struct Campo {
    const char *coluna;
    Tipo tipo;
};

// The columns of an order an update carries, and of each item.
constexpr Campo kPedido[] = {
    {"id_cliente", Tipo::inteiro},
    {"cod_filial", Tipo::inteiro},
    {"id_loja", Tipo::inteiro},
    {"id_tabela_preco", Tipo::inteiro},
    {"data_pedido", Tipo::texto},
    {"tipo", Tipo::texto},
    {"id_forma", Tipo::inteiro},
    {"id_condicao", Tipo::inteiro},
    {"observacoes", Tipo::texto},
    {"valor_total", Tipo::real},
    {"subtotal", Tipo::real},
    {"desconto", Tipo::real},
    {"desconto_percentual", Tipo::real},
    {"acrescimo", Tipo::real},
    {"acrescimo_percentual", Tipo::real},
    {"frete", Tipo::real},
    {"seguro", Tipo::real},
    {"outras_despesas", Tipo::real},
};
constexpr Campo kItem[] = {
    {"id_produto", Tipo::inteiro},        {"quantidade", Tipo::real},          {"preco_unitario", Tipo::real},
    {"preco_negociado", Tipo::real},      {"desconto_percentual", Tipo::real}, {"desconto_valor", Tipo::real},
    {"acrescimo_percentual", Tipo::real}, {"acrescimo_valor", Tipo::real},     {"valor_total", Tipo::real},
};

template <std::size_t N> QJsonObject escrever(const QVariantMap &linha, const Campo (&campos)[N]) {
    QJsonObject objeto;
    // A column the map lacks gives an invalid QVariant, which is written as null, so every key of
    // the table is present for ler() to find.
    for (const Campo &c : campos)
        objeto.insert(QLatin1StringView(c.coluna),
                      QJsonValue::fromVariant(linha.value(QLatin1StringView(c.coluna))));
    return objeto;
}

// The kept values over `linha`; false when one is of another kind.
template <std::size_t N> bool ler(const QJsonObject &objeto, const Campo (&campos)[N], QVariantMap &linha) {
    for (const Campo &c : campos) {
        const QString coluna = QLatin1StringView(c.coluna);
        const QJsonValue v = objeto.value(coluna);
        if (v.isUndefined())
            return false;
        // A kept null has to replace what `linha` already holds: an order sent without notes reads
        // back without them, even if it has notes now.
        if (v.isNull()) {
            linha.insert(coluna, QVariant());
            continue;
        }
        switch (c.tipo) {
        case Tipo::inteiro:
            if (!v.isDouble())
                return false;
            linha.insert(coluna, v.toInteger());
            break;
        case Tipo::real:
            if (!v.isDouble())
                return false;
            linha.insert(coluna, v.toDouble());
            break;
        case Tipo::texto:
            if (!v.isString())
                return false;
            linha.insert(coluna, v.toString());
            break;
        }
    }
    return true;
}

} // namespace

namespace {

QJsonValue ouNulo(const std::optional<qint64> &id) {
    return id ? QJsonValue(*id) : QJsonValue(QJsonValue::Null);
}

// An id kept in "erp": a whole number or null; anything else does not read.
bool lerId(const QJsonValue &v, std::optional<qint64> &id) {
    if (v.isNull()) {
        id.reset();
        return true;
    }
    // toInteger() gives 0 for a number with a fraction, so comparing back catches it: 12.5 becomes
    // 0 and is refused, while 12 passes. A missing key is undefined, neither null nor a number,
    // and is refused too.
    if (!v.isDouble() || v.toDouble() != static_cast<double>(v.toInteger()))
        return false;
    id = v.toInteger();
    return true;
}

QJsonObject escreverErp(const IdsErp &erp) {
    QJsonArray produtos;
    // A product without a server id is written as null, not skipped, or the later ids would move
    // to the wrong items.
    for (const std::optional<qint64> &produto : erp.produtos)
        produtos.append(ouNulo(produto));
    return {{"id_tabela_preco", ouNulo(erp.tabelaPreco)},
            {"id_forma", ouNulo(erp.forma)},
            {"id_condicao", ouNulo(erp.condicao)},
            {"produtos", produtos}};
}

// `itens` is the number of items read from the same text: 3 items with 2 products give none. An id
// may be null, but its key must be there.
std::optional<IdsErp> lerErp(const QJsonObject &objeto, qsizetype itens) {
    IdsErp erp;
    const QJsonValue produtos = objeto.value(QStringLiteral("produtos"));
    if (!lerId(objeto.value(QStringLiteral("id_tabela_preco")), erp.tabelaPreco) ||
        !lerId(objeto.value(QStringLiteral("id_forma")), erp.forma) ||
        !lerId(objeto.value(QStringLiteral("id_condicao")), erp.condicao) || !produtos.isArray() ||
        produtos.toArray().size() != itens)
        return std::nullopt;
    for (const QJsonValue &v : produtos.toArray()) {
        std::optional<qint64> produto;
        if (!lerId(v, produto))
            return std::nullopt;
        erp.produtos.append(produto);
    }
    return erp;
}

} // namespace

QString PedidoEnviado::texto(const Pedido &pedido, const QList<PedidoItem> &itens,
                             const std::optional<IdsErp> &erp) {
    QJsonArray itensJson;
    for (const PedidoItem &item : itens)
        itensJson.append(escrever(item.toMap(), kItem));
    QJsonObject raiz{{"pedido", escrever(pedido.toMap(), kPedido)}, {"itens", itensJson}};
    // Without ids the key is left out altogether, which ler() accepts as a record with none; an
    // object of null ids would read as ids known to be empty.
    if (erp)
        raiz.insert(QStringLiteral("erp"), escreverErp(*erp));
    return QString::fromUtf8(QJsonDocument(raiz).toJson(QJsonDocument::Compact));
}

std::optional<PedidoEnviado> PedidoEnviado::ler(const Pedido &pedido, const std::optional<QString> &texto) {
    if (!texto)
        return std::nullopt;
    // Text that is not JSON gives a null document and so an empty object, which the check below
    // refuses like JSON lacking either part.
    const QJsonDocument doc = QJsonDocument::fromJson(texto->toUtf8());
    const QJsonObject raiz = doc.object();
    if (!raiz.value(QStringLiteral("pedido")).isObject() || !raiz.value(QStringLiteral("itens")).isArray())
        return std::nullopt;
    try {
        QVariantMap linha = pedido.toMap();
        // The leading :: is needed: inside this member a plain ler would find the class's own
        // overloads, not the template above.
        if (!::ler(raiz.value(QStringLiteral("pedido")).toObject(), kPedido, linha))
            return std::nullopt;
        PedidoEnviado enviado{Pedido::fromMap(linha), {}, std::nullopt};
        for (const QJsonValue &v : raiz.value(QStringLiteral("itens")).toArray()) {
            // The kept items carry no order id, so it comes from `pedido`, or is 0 when the order
            // has none yet.
            QVariantMap item{{QStringLiteral("id_pedido"), pedido.id.value_or(0)}};
            if (!v.isObject() || !::ler(v.toObject(), kItem, item))
                return std::nullopt;
            enviado.itens.append(PedidoItem::fromMap(item));
        }
        // Read after the items, whose count it is checked against. An "erp" that does not read
        // rejects the whole record instead of passing for one without ids.
        if (raiz.contains(QStringLiteral("erp"))) {
            enviado.erp = lerErp(raiz.value(QStringLiteral("erp")).toObject(), enviado.itens.size());
            if (!enviado.erp)
                return std::nullopt;
        }
        return enviado;
    } catch (const std::exception &) {
        return std::nullopt; // a row that does not read is no record of what was sent
    }
}

// Takes the order and items as they stood before the change being saved; given the new values, it
// would record as sent something that never was.
std::optional<QString> PedidoEnviado::deVersaoAnterior(const Pedido &armazenado,
                                                       const QList<PedidoItem> &itens) {
    const bool emRepouso =
        armazenado.status == QStringLiteral("enviado") || armazenado.status == QStringLiteral("sincronizado");
    // ler() and emEnvio() are tested for a record that reads, so a kept text that does not read
    // counts as no record here.
    if (!emRepouso || armazenado.alteradoAposEnvio || ler(armazenado) || emEnvio(armazenado))
        return std::nullopt;
    return texto(armazenado, itens);
}
