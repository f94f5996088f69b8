// The order form's state, its offered lists: the price tables, payment forms and conditions the
// chosen client and branch may use, and the choices a new order starts with.
#include "modules/order/OrderFormController.h"
#include "modules/order/OrderFormControllerShared.h"

#include "database/DatabaseHelper.h"
#include "modules/order/FinancialPrecision.h"
#include "modules/order/OrderNumberText.h"
#include "modules/order/PagamentoListas.h"
#include "modules/order/PedidoCalculosHelper.h"
#include "modules/order/PedidoItemPrecos.h"
#include "modules/sync/services/SyncPedidosUtils.h"
#include "platform/Clock.h"
#include "providers/AppStateProvider.h"

#include <QDebug>

using namespace orderform;

// Limits the price tables to those linked to the client, keeping the order of tabelasPreco_.
// Without a client it offers the full list and drops the choice; a client with no linked tables
// also gets the full list, but there the choice stays.
void OrderFormController::atualizarTabelasPrecoDisponiveis() {
    if (!clienteSelecionado_ || !clienteSelecionado_->id) {
        tabelasPrecoDisponiveis_ = tabelasPreco_;
        tabelaPrecoSelecionada_.reset();
        return;
    }
    try {
        leitura();
        const DbRows rows = database_.getClienteTabelasPreco(*clienteSelecionado_->id);
        if (rows.isEmpty()) {
            tabelasPrecoDisponiveis_ = tabelasPreco_;
            return;
        }
        QList<TabelaPreco> oferecidas;
        for (const TabelaPreco &t : std::as_const(tabelasPreco_)) {
            // The later check of the chosen table goes through porId, which finds a table by its
            // local id, so a table without one is not offered.
            if (!t.id)
                continue;
            for (const DbRow &row : rows) {
                // A link may name the table by id, code or name, and one match is enough. inteiro
                // gives none for a NULL id_tabela, which cannot equal t.id, known to be set here.
                const bool porIdTabela = inteiro(row.value(QStringLiteral("id_tabela"))) == t.id;
                const QVariant cod = row.value(QStringLiteral("cod_tabela"));
                // Codes are compared as trimmed text, so " 12 " in the row matches "12" in the
                // table, while "012" does not.
                const bool porCodigo = t.codigo && !cod.isNull() && cod.isValid() &&
                                       cod.toString().trimmed() == t.codigo->trimmed();
                const QVariant desc = row.value(QStringLiteral("desc_tabela"));
                const bool porNome =
                    !desc.isNull() && desc.isValid() && desc.toString().trimmed() == t.nome.trimmed();
                if (porIdTabela || porCodigo || porNome) {
                    oferecidas.append(t);
                    // Stops at the first matching row, so a table linked twice is offered once.
                    break;
                }
            }
        }
        tabelasPrecoDisponiveis_ = oferecidas;
        // The choice is cleared before the items are recalculated, so the recalculation starts
        // with no table chosen instead of one the client may not use.
        if (tabelaPrecoSelecionada_ && !porId(oferecidas, tabelaPrecoSelecionada_->id)) {
            tabelaPrecoSelecionada_.reset();
            if (!itens_.isEmpty())
                recalcularTodosItensComNovaTabela();
        }
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [ORDER FORM] tabelas do cliente não lidas:" << error.what();
        // A failed read falls back to the full list, so the seller can still choose a table.
        tabelasPrecoDisponiveis_ = tabelasPreco_;
    }
}

// Offers the forms the client is authorised for, passed through deduplicarFormasPagamento with the
// branch. No client clears the choice; a client without authorisations, or a failed read, gets the
// general list.
void OrderFormController::atualizarFormasPagamentoDisponiveis() {
    const std::optional<qint64> filial = codFilialSelecionada();
    if (!clienteSelecionado_ || !clienteSelecionado_->id) {
        formasPagamentoDisponiveis_ = PagamentoListas::deduplicarFormasPagamento(formasPagamento_, filial);
        formaPagamentoSelecionada_.reset();
        return;
    }
    try {
        leitura();
        const DbRows rows = database_.getClienteFormasPagamento(*clienteSelecionado_->id);
        if (rows.isEmpty()) {
            // With no synchronised forms, the list is built from the authorisations of all clients
            // and kept in formasPagamento_, so a later call that finds it filled takes the
            // synchronised path below.
            if (formasPagamento_.isEmpty())
                formasPagamento_ = formasDasAutorizacoesDeTodosClientes();
            formasPagamentoDisponiveis_ =
                PagamentoListas::deduplicarFormasPagamento(formasPagamento_, filial);
            return;
        }
        QList<FormaPagamento> oferecidas;
        if (!formasPagamento_.isEmpty()) {
            QSet<qint64> ids;
            for (const DbRow &row : rows)
                if (const auto id = inteiro(row.value(QStringLiteral("id_forma"))))
                    ids.insert(*id);
            // Walking the form's own list instead of the rows keeps its order and its full
            // records. A form without idForma cannot be matched to an authorisation.
            for (const FormaPagamento &f : std::as_const(formasPagamento_))
                if (f.idForma && ids.contains(*f.idForma))
                    oferecidas.append(f);
        } else {
            const QDateTime agora = clock_.now();
            for (const DbRow &row : rows) {
                const auto id = inteiro(row.value(QStringLiteral("id_forma")));
                const auto desc = textoDe(row.value(QStringLiteral("desc_forma")));
                // formaDeAutorizacao sets no local id, so such a form is recognised by idForma
                // alone, as in the check of the choice below.
                if (id && desc)
                    oferecidas.append(formaDeAutorizacao(*id, *desc, agora));
            }
        }
        formasPagamentoDisponiveis_ = PagamentoListas::deduplicarFormasPagamento(oferecidas, filial);
        // The choice is looked for in the list as it was before duplicates were removed, by
        // idForma: a chosen 3 stays if a form with idForma 3 is offered. A choice without idForma
        // is dropped.
        if (formaPagamentoSelecionada_) {
            bool oferecida = false;
            for (const FormaPagamento &f : std::as_const(oferecidas))
                oferecida = oferecida || (f.idForma && f.idForma == formaPagamentoSelecionada_->idForma);
            if (!oferecida)
                formaPagamentoSelecionada_.reset();
        }
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [ORDER FORM] formas do cliente não lidas:" << error.what();
        formasPagamentoDisponiveis_ = PagamentoListas::deduplicarFormasPagamento(formasPagamento_, filial);
    }
}

// Works like the payment forms, but has no list built from authorisations: a client whose
// authorised ids match nothing in condicoesPagamento_ ends up with nothing to choose from.
void OrderFormController::atualizarCondicoesPagamentoDisponiveis() {
    const std::optional<qint64> filial = codFilialSelecionada();
    if (!clienteSelecionado_ || !clienteSelecionado_->id) {
        condicoesPagamentoDisponiveis_ =
            PagamentoListas::deduplicarCondicoesPagamento(condicoesPagamento_, filial);
        condicaoPagamentoSelecionada_.reset();
        return;
    }
    try {
        leitura();
        const DbRows rows = database_.getClienteCondicoesPagamento(*clienteSelecionado_->id);
        if (rows.isEmpty()) {
            condicoesPagamentoDisponiveis_ =
                PagamentoListas::deduplicarCondicoesPagamento(condicoesPagamento_, filial);
        } else {
            QSet<qint64> ids;
            for (const DbRow &row : rows)
                if (const auto id = inteiro(row.value(QStringLiteral("id_condicao"))))
                    ids.insert(*id);
            QList<CondicaoPagamento> oferecidas;
            for (const CondicaoPagamento &c : std::as_const(condicoesPagamento_))
                if (c.idCondicao && ids.contains(*c.idCondicao))
                    oferecidas.append(c);
            condicoesPagamentoDisponiveis_ =
                PagamentoListas::deduplicarCondicoesPagamento(oferecidas, filial);
        }
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [ORDER FORM] condições do cliente não lidas:" << error.what();
        condicoesPagamentoDisponiveis_ =
            PagamentoListas::deduplicarCondicoesPagamento(condicoesPagamento_, filial);
    }
    // Also runs after a failed read, so with a client the choice is always taken from the list
    // just set.
    realinharCondicaoSelecionadaComListaDisponivel();
}

// Returns the first listed entry that shares idCondicao or, failing that, the local id. A choice
// with id 12 and idCondicao 5 thus finds an entry with id 40 and idCondicao 5, and the caller gets
// id 40.
std::optional<CondicaoPagamento>
OrderFormController::condicaoNaListaDisponivel(const std::optional<CondicaoPagamento> &c) const {
    if (!c)
        return std::nullopt;
    for (const CondicaoPagamento &e : condicoesPagamentoDisponiveis_) {
        if (e.idCondicao && c->idCondicao && *e.idCondicao == *c->idCondicao)
            return e;
        if (e.id && c->id && *e.id == *c->id)
            return e;
    }
    return std::nullopt;
}

// Replaces the choice with the list's own record, or clears it when the list does not have it.
void OrderFormController::realinharCondicaoSelecionadaComListaDisponivel() {
    condicaoPagamentoSelecionada_ = condicaoNaListaDisponivel(condicaoPagamentoSelecionada_);
}

// Expects the offered lists to be up to date, since the defaults are their first entries. A form
// opened on a stored order keeps that order's own choices.
void OrderFormController::definirFormaECondicaoPadraoNovoPedido() {
    if (argumentos_.pedido)
        return;
    if (tipoPedido_ == TipoPedido::bonificacao || formasPagamentoDisponiveis_.isEmpty()) {
        formaPagamentoSelecionada_.reset();
        condicaoPagamentoSelecionada_.reset();
        return;
    }
    // Sorting is done in place and must come before first(); it also changes the order in which
    // the offered lists stand afterwards.
    PagamentoListas::ordenarFormasPagamentoLista(formasPagamentoDisponiveis_);
    PagamentoListas::ordenarCondicoesPagamentoLista(condicoesPagamentoDisponiveis_);
    formaPagamentoSelecionada_ = formasPagamentoDisponiveis_.first();
    // A cash form takes no condition, so the choice is left empty, which salvarPedido accepts for
    // cash.
    if (PagamentoListas::formaEmDinheiro(formaPagamentoSelecionada_) ||
        condicoesPagamentoDisponiveis_.isEmpty())
        condicaoPagamentoSelecionada_.reset();
    else
        condicaoPagamentoSelecionada_ = condicoesPagamentoDisponiveis_.first();
}
