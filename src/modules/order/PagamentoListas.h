#pragma once

#include "models/CondicaoPagamento.h"
#include "models/FormaPagamento.h"

#include <QList>

#include <optional>

// The payment forms and conditions the order form offers: the master data holds them per
// company and branch, often more than once; these rules keep one of each, prefer the copy of the
// order's branch, order them for display, find a stored order's choice again and match a
// selection against a list.
class PagamentoListas {
public:
    // Only the branch's forms and the branchless ones (all of them when that would leave none),
    // one per key ("desc:" upper-cased trimmed description, else "cod:" code, else "id:" ERP or
    // local id), a copy of the branch replacing another copy; sorted for display.
    static QList<FormaPagamento> deduplicarFormasPagamento(const QList<FormaPagamento> &formas,
                                                           std::optional<qint64> codFilial);
    // The same branch filter; one per chaveCondicaoPagamento, a copy with a local id, an ERP id or
    // the branch replacing one without; sorted for display.
    static QList<CondicaoPagamento> deduplicarCondicoesPagamento(const QList<CondicaoPagamento> &condicoes,
                                                                 std::optional<qint64> codFilial);
    static QString chaveCondicaoPagamento(const CondicaoPagamento &condicao, int posicao);

    // Display order: ordem_exibicao, then the lower-cased description by code unit.
    static void ordenarFormasPagamentoLista(QList<FormaPagamento> &formas);
    static void ordenarCondicoesPagamentoLista(QList<CondicaoPagamento> &condicoes);

    // A stored order keeps local ids; ids that are ERP ids are found by the second search.
    static std::optional<FormaPagamento> formaPagamentoPorIdPedido(const QList<FormaPagamento> &formas,
                                                                   qint64 id);
    static std::optional<CondicaoPagamento>
    condicaoPagamentoPorIdPedido(const QList<CondicaoPagamento> &condicoes, qint64 id);

    // Whether an entry of a list stands for the selection: both with an ERP id, when those are
    // equal; else both with a local id, when those are equal; else the same non-empty trimmed
    // upper-cased code and the same branch (both absent counts as the same).
    static bool mesmaFormaPagamento(const FormaPagamento &entrada, const FormaPagamento &selecionada);
    static bool mesmaCondicaoPagamento(const CondicaoPagamento &entrada,
                                       const CondicaoPagamento &selecionada);
    // The first entry of the list that matches the selection, or none.
    static std::optional<int> formaSelecionadaNaLista(const std::optional<FormaPagamento> &selecionada,
                                                      const QList<FormaPagamento> &lista);
    static std::optional<int> condicaoSelecionadaNaLista(const std::optional<CondicaoPagamento> &selecionada,
                                                         const QList<CondicaoPagamento> &lista);

    // A form paid in cash: its upper-cased description contains "DINHEIRO".
    static bool formaEmDinheiro(const std::optional<FormaPagamento> &forma);
};
