/*
 * Turns raw lists of payment forms and conditions into sorted choices, and finds a stored or
 * selected one in them again. Both deduplications take the same path: filter by branch, build a
 * text key for an entry, keep the first entry of a key and note its position in a hash, let a
 * better copy take over that position, then sort. The positions hold only until the sort, so it
 * comes last. The templates carry the rules the two types share, and nothing is kept between
 * calls.
 */
#include "modules/order/PagamentoListas.h"

#include <QHash>

#include <algorithm>

namespace {

// An absent text and one of blanks both become empty, which the callers read as having no text at
// all.
QString normal(const std::optional<QString> &texto) {
    return texto ? texto->trimmed().toUpper() : QString();
}

template <typename T> QList<T> filtrarFilial(const QList<T> &lista, std::optional<qint64> codFilial) {
    if (!codFilial)
        return lista;
    QList<T> filtrada;
    // For branch 2, a list with entries of branch 2, of branch 3 and of none keeps the first and
    // the last.
    for (const T &item : lista)
        if (!item.codFilial || *item.codFilial == *codFilial)
            filtrada.append(item);
    return filtrada.isEmpty() ? lista : filtrada;
}

template <typename T> void ordenar(QList<T> &lista) {
    // The sort is stable, so entries equal in both fields stay in the order they came in.
    std::stable_sort(lista.begin(), lista.end(), [](const T &a, const T &b) {
        if (a.ordemExibicao != b.ordemExibicao)
            return a.ordemExibicao < b.ordemExibicao;
        return a.descricao.toLower() < b.descricao.toLower();
    });
}

// The ERP id comes as a pointer to member because the two types name that field differently. The
// first kind of id that both sides carry decides alone: ERP ids 7 and 8 mean no match, even when
// the local ids or the codes agree.
template <typename T, typename IdErp> bool mesma(const T &entrada, const T &selecionada, IdErp idErp) {
    // An object matches itself even with no id and no code, where the tests below would say no.
    if (&entrada == &selecionada)
        return true;
    if (entrada.*idErp && selecionada.*idErp)
        return *(entrada.*idErp) == *(selecionada.*idErp);
    if (entrada.id && selecionada.id)
        return *entrada.id == *selecionada.id;
    const QString a = normal(entrada.codigo);
    // Without the test for empty, two entries that both lack a code would match on that alone.
    return !a.isEmpty() && a == normal(selecionada.codigo) && entrada.codFilial == selecionada.codFilial;
}

} // namespace

QList<FormaPagamento> PagamentoListas::deduplicarFormasPagamento(const QList<FormaPagamento> &formas,
                                                                 std::optional<qint64> codFilial) {
    QList<FormaPagamento> mantidas;
    QHash<QString, int> posicoes;
    for (const FormaPagamento &forma : filtrarFilial(formas, codFilial)) {
        QString chave;
        // The description goes before the code, so two forms with different codes and one
        // description become one choice. The prefixes keep a code of 10 apart from an id of 10 in
        // the hash.
        if (const QString d = normal(forma.descricao); !d.isEmpty())
            chave = QStringLiteral("desc:") + d;
        else if (const QString c = normal(forma.codigo); !c.isEmpty())
            chave = QStringLiteral("cod:") + c;
        else
            chave = QStringLiteral("id:") + QString::number(forma.idForma ? *forma.idForma
                                                            : forma.id    ? *forma.id
                                                                          : posicoes.size());
        const auto found = posicoes.constFind(chave);
        if (found == posicoes.constEnd()) {
            // The hash holds the place in mantidas, so a later copy can take over the place of an
            // earlier one while the other positions stay right.
            posicoes.insert(chave, int(mantidas.size()));
            mantidas.append(forma);
        } else if (mantidas[*found].codFilial != codFilial && forma.codFilial == codFilial) {
            // Without a branch, a branchless copy counts as the branch's.
            mantidas[*found] = forma;
        }
    }
    ordenarFormasPagamentoLista(mantidas);
    return mantidas;
}

QString PagamentoListas::chaveCondicaoPagamento(const CondicaoPagamento &c, int posicao) {
    // This key has no branch in it, so copies of one condition from several branches meet here.
    // The code and description keys do carry the branch, with an absent one written as 0.
    if (c.idCondicao)
        return QStringLiteral("hadrel:") + QString::number(*c.idCondicao);
    const QString filial = QString::number(c.codFilial.value_or(0));
    if (const QString codigo = normal(c.codigo); !codigo.isEmpty())
        return QStringLiteral("cod:") + filial + u':' + codigo;
    // With parcelas in the key, equal descriptions stay apart when it differs: for branch 1, "A
    // PRAZO" with 2 and with 3 gives "desc:1:A PRAZO:2" and "desc:1:A PRAZO:3".
    if (const QString descricao = normal(c.descricao); !descricao.isEmpty())
        return QStringLiteral("desc:") + filial + u':' + descricao + u':' + QString::number(c.parcelas);
    return QStringLiteral("id:") + QString::number(c.id ? *c.id : posicao);
}

QList<CondicaoPagamento>
PagamentoListas::deduplicarCondicoesPagamento(const QList<CondicaoPagamento> &condicoes,
                                              std::optional<qint64> codFilial) {
    QList<CondicaoPagamento> mantidas;
    QHash<QString, int> posicoes;
    const QList<CondicaoPagamento> filtradas = filtrarFilial(condicoes, codFilial);
    for (int i = 0; i < filtradas.size(); ++i) {
        const CondicaoPagamento &nova = filtradas[i];
        const QString chave = chaveCondicaoPagamento(nova, i);
        const auto found = posicoes.constFind(chave);
        if (found == posicoes.constEnd()) {
            posicoes.insert(chave, int(mantidas.size()));
            mantidas.append(nova);
            continue;
        }
        const CondicaoPagamento &mantida = mantidas[*found];
        const bool melhor = (!mantida.id && nova.id) || (!mantida.idCondicao && nova.idCondicao) ||
                            (codFilial && mantida.codFilial != codFilial && nova.codFilial == codFilial);
        // A copy that brings nothing better is dropped, so among equals the first one stays.
        if (melhor)
            mantidas[*found] = nova;
    }
    ordenarCondicoesPagamentoLista(mantidas);
    return mantidas;
}

void PagamentoListas::ordenarFormasPagamentoLista(QList<FormaPagamento> &formas) {
    ordenar(formas);
}

void PagamentoListas::ordenarCondicoesPagamentoLista(QList<CondicaoPagamento> &condicoes) {
    ordenar(condicoes);
}

std::optional<FormaPagamento> PagamentoListas::formaPagamentoPorIdPedido(const QList<FormaPagamento> &formas,
                                                                         qint64 id) {
    // The whole list is searched by local id before any ERP id is compared. For id 5, an entry
    // whose idForma is 5 loses to one whose local id is 5, even when it stands earlier. An absent
    // id equals no number.
    for (const FormaPagamento &f : formas)
        if (f.id == id)
            return f;
    for (const FormaPagamento &f : formas)
        if (f.idForma == id)
            return f;
    return std::nullopt;
}

std::optional<CondicaoPagamento>
PagamentoListas::condicaoPagamentoPorIdPedido(const QList<CondicaoPagamento> &condicoes, qint64 id) {
    for (const CondicaoPagamento &c : condicoes)
        if (c.id == id)
            return c;
    for (const CondicaoPagamento &c : condicoes)
        if (c.idCondicao == id)
            return c;
    return std::nullopt;
}

bool PagamentoListas::mesmaFormaPagamento(const FormaPagamento &entrada, const FormaPagamento &selecionada) {
    return mesma(entrada, selecionada, &FormaPagamento::idForma);
}

bool PagamentoListas::mesmaCondicaoPagamento(const CondicaoPagamento &entrada,
                                             const CondicaoPagamento &selecionada) {
    return mesma(entrada, selecionada, &CondicaoPagamento::idCondicao);
}

std::optional<int> PagamentoListas::formaSelecionadaNaLista(const std::optional<FormaPagamento> &selecionada,
                                                            const QList<FormaPagamento> &lista) {
    if (!selecionada)
        return std::nullopt;
    // The index is good only for this list in its present order; after a new sort or filter it has
    // to be looked up again.
    for (int i = 0; i < lista.size(); ++i)
        if (mesmaFormaPagamento(lista[i], *selecionada))
            return i;
    return std::nullopt;
}

std::optional<int>
PagamentoListas::condicaoSelecionadaNaLista(const std::optional<CondicaoPagamento> &selecionada,
                                            const QList<CondicaoPagamento> &lista) {
    if (!selecionada)
        return std::nullopt;
    for (int i = 0; i < lista.size(); ++i)
        if (mesmaCondicaoPagamento(lista[i], *selecionada))
            return i;
    return std::nullopt;
}

bool PagamentoListas::formaEmDinheiro(const std::optional<FormaPagamento> &forma) {
    // No form chosen counts as not cash.
    return forma && forma->descricao.toUpper().contains(QStringLiteral("DINHEIRO"));
}
