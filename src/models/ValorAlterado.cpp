/*
 * Keeps the list of changed values an order tells of: stores it as compact JSON, reads it back,
 * merges newer changes into it and words it in Portuguese. Reading is all or nothing: a text that
 * is not a well-formed list becomes one entry holding the whole text. That entry has an empty
 * valor, which the merging and the wording both test for. Merging rests on mesmoValor, which
 * treats an item and its parts as one value.
 */
#include "models/ValorAlterado.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace {

const QLatin1StringView kValor("valor");
const QLatin1StringView kNome("nome");
const QLatin1StringView kDe("de");
const QLatin1StringView kPara("para");
const QLatin1StringView kQuem("quem");

// These names are written into the stored JSON and compared when it is read, so changing one makes
// texts already stored stop reading as values.
QLatin1StringView nomeDe(ValorAlterado::Quem quem) {
    return quem == ValorAlterado::Quem::escritorio ? QLatin1StringView("escritorio")
                                                   : QLatin1StringView("erp");
}

// None is written as JSON null, which keeps it apart from an empty string when read back.
QJsonValue opcional(const std::optional<QString> &texto) {
    return texto ? QJsonValue(*texto) : QJsonValue(QJsonValue::Null);
}

// An optional text of a kept value: a string, null or missing; anything else does not read.
bool lerOpcional(const QJsonObject &objeto, QLatin1StringView chave, std::optional<QString> &texto) {
    // A missing key gives Undefined; then, as for null, texto is left as the caller set it.
    const QJsonValue v = objeto.value(chave);
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isString())
        return false;
    texto = v.toString();
    return true;
}

// The values kept in `texto`, none when it is not such a list.
std::optional<ValorAlterado::Lista> lerValores(const QString &texto) {
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(texto.toUtf8(), &erro);
    // An empty array passes and gives an empty list, which differs from nullopt: emValores says
    // true for "[]".
    if (erro.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    ValorAlterado::Lista valores;
    for (const QJsonValue &v : doc.array()) {
        const QJsonObject o = v.toObject();
        // One bad entry rejects the whole list, so nothing is dropped silently; ler then keeps the
        // text whole.
        if (!v.isObject() || !o.value(kValor).isString() || !o.value(kNome).isString())
            return std::nullopt;
        ValorAlterado valor{o.value(kValor).toString(), o.value(kNome).toString(), {}, {}, {}};
        // The entry starts as erp, the enum's zero value. A missing or unknown name matches
        // neither side and rejects the list.
        const QString quem = o.value(kQuem).toString();
        if (quem == nomeDe(ValorAlterado::Quem::escritorio))
            valor.quem = ValorAlterado::Quem::escritorio;
        else if (quem != nomeDe(ValorAlterado::Quem::erp))
            return std::nullopt;
        if (!lerOpcional(o, kDe, valor.de) || !lerOpcional(o, kPara, valor.para))
            return std::nullopt;
        valores.append(valor);
    }
    return valores;
}

QString entreAspas(const QString &texto) {
    return QStringLiteral("“") + texto + QStringLiteral("”");
}

// "A", "A e B", "A, B e C".
QString emLista(const QStringList &partes) {
    // Covers zero and one part: partes.last() below needs a part, and a single one takes no " e ".
    if (partes.size() < 2)
        return partes.join(QString());
    return partes.mid(0, partes.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") +
           partes.last();
}

} // namespace

ValorAlterado ValorAlterado::guardadas(const QString &palavras, Quem quem) {
    return {QString(), palavras.trimmed(), std::nullopt, std::nullopt, quem};
}

bool ValorAlterado::mesmoValor(const ValorAlterado &outro) const {
    // Two kept texts both have an empty valor and would otherwise count as equal, so com would
    // drop one of them.
    if (guardadas() || outro.guardadas())
        return false;
    // The slash must come right after the shorter path: "item/900/0/preco" lies within "item/900",
    // but "item/9001" does not. The size test runs first and keeps at() in range.
    const auto dentro = [](const QString &parte, const QString &todo) {
        return parte.size() > todo.size() && parte.startsWith(todo) &&
               parte.at(todo.size()) == QLatin1Char('/');
    };
    return valor == outro.valor || dentro(valor, outro.valor) || dentro(outro.valor, valor);
}

std::optional<QString> ValorAlterado::texto(const Lista &valores) {
    if (valores.isEmpty())
        return std::nullopt;
    QJsonArray lista;
    for (const ValorAlterado &v : valores)
        lista.append(QJsonObject{{kValor, v.valor},
                                 {kNome, v.nome},
                                 {kDe, opcional(v.de)},
                                 {kPara, opcional(v.para)},
                                 {kQuem, QString(nomeDe(v.quem))}});
    return QString::fromUtf8(QJsonDocument(lista).toJson(QJsonDocument::Compact));
}

bool ValorAlterado::emValores(const QString &texto) {
    return lerValores(texto).has_value();
}

ValorAlterado::Lista ValorAlterado::ler(const std::optional<QString> &texto, Quem quem) {
    if (!texto || texto->trimmed().isEmpty())
        return {};
    if (std::optional<Lista> valores = lerValores(*texto))
        return *valores;
    return {guardadas(*texto, quem)};
}

ValorAlterado::Lista ValorAlterado::com(Lista antes, const Lista &novos, const Lista &substituidos) {
    // Dropping before appending moves a changed value to the end of the list. With
    // "item/900/0/preco" in antes and "item/900" in novos, the price entry goes and the item entry
    // is added. Entries within novos replace one another the same way.
    for (const ValorAlterado &novo : novos) {
        antes.removeIf([&](const ValorAlterado &anterior) { return anterior.mesmoValor(novo); });
        antes.append(novo);
    }
    // This runs after the merge, so it also removes entries that have just come from novos.
    antes.removeIf([&](const ValorAlterado &v) {
        return std::any_of(substituidos.cbegin(), substituidos.cend(),
                           [&](const ValorAlterado &s) { return v.mesmoValor(s); });
    });
    return antes;
}

namespace {
const QLatin1StringView kSituacao("situacao");
} // namespace

ValorAlterado ValorAlterado::situacaoDoErp(const QString &status) {
    QString rotulo = status;
    // at(0) needs at least one character. "fechado" becomes "Fechado" for display, and statusDoErp
    // lowers it again.
    if (!rotulo.isEmpty())
        rotulo[0] = rotulo.at(0).toUpper();
    return {kSituacao, QStringLiteral("a situação do pedido"), std::nullopt, rotulo, Quem::erp};
}

std::optional<QString> ValorAlterado::statusDoErp(const Lista &valores) {
    // The office's entries and those without a new value are passed over; the first match wins.
    for (const ValorAlterado &v : valores)
        if (v.quem == Quem::erp && v.valor == kSituacao && v.para)
            return v.para->toLower();
    return std::nullopt;
}

QString ValorAlterado::palavras(const Lista &valores) {
    QStringList partes;
    // The office's values in a row are told in one sentence.
    QStringList doEscritorio;
    // Ends a run of office values by joining them into one sentence. It does nothing when no run
    // is open, so it can be called before any other kind of entry.
    const auto fecharEscritorio = [&] {
        if (doEscritorio.isEmpty())
            return;
        partes.append(QStringLiteral("o escritório tinha alterado ") + emLista(doEscritorio));
        doEscritorio.clear();
    };
    for (const ValorAlterado &v : valores) {
        // Tested before quem, so words kept whole for the office are shown as they are and don't
        // join its sentence.
        if (v.guardadas()) {
            fecharEscritorio();
            partes.append(v.nome);
            continue;
        }
        if (v.quem == Quem::escritorio) {
            doEscritorio.append(v.nome + QStringLiteral(" para ") + entreAspas(v.para.value_or(QString())));
            continue;
        }
        fecharEscritorio();
        QString parte = v.nome;
        if (v.de)
            parte += QStringLiteral(" de ") + entreAspas(*v.de);
        parte += QStringLiteral(" para ") + entreAspas(v.para.value_or(QString()));
        partes.append(parte);
    }
    // A list ending in office values still has its run open here; without this call they would be
    // missing from the text.
    fecharEscritorio();
    return partes.join(QStringLiteral("; "));
}
