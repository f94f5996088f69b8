#include "modules/sync/services/SyncPedidosMescla.h"

#include "database/DatabaseHelper.h"
#include "modules/order/OrderNumberText.h"
#include "modules/order/PedidoCalculosHelper.h"
#include "modules/order/PedidoConteudo.h"

#include <algorithm>

namespace {

using Itens = QList<PedidoItem>;
using Helper = PedidoCalculosHelper;

QVariant opcional(const std::optional<qint64> &v) {
    return v ? QVariant(*v) : QVariant();
}

QString ouNenhuma(const std::optional<QString> &texto) {
    return texto && !texto->trimmed().isEmpty() ? texto->trimmed() : QStringLiteral("nenhuma");
}

// The order's own discount or increase: its R$ part (the stored one less what the items apply)
// and its percentage, as an update carries them.
QVariant ajuste(const Pedido &p, const Itens &itens, bool desconto) {
    const Helper::AjustesPedido a = Helper::ajustesArmazenados(p, itens);
    const std::optional<double> valor = desconto ? a.descontoValor : a.acrescimoValor;
    const double percentual = desconto ? p.descontoPercentual : p.acrescimoPercentual;
    return QVariantList{PedidoConteudo::centavos(valor.value_or(0)),
                        PedidoConteudo::quatroDecimais(percentual)};
}

QString textoDoAjuste(const Pedido &p, const Itens &itens, bool desconto) {
    const double percentual = desconto ? p.descontoPercentual : p.acrescimoPercentual;
    if (percentual > 0)
        return OrderNumberText::fixed(percentual, 2) + QLatin1Char('%');
    const Helper::AjustesPedido a = Helper::ajustesArmazenados(p, itens);
    return OrderNumberText::reais((desconto ? a.descontoValor : a.acrescimoValor).value_or(0));
}

// One value the seller can change, as an update carries it: how it compares, how it is taken
// from one side, and how the seller reads the office's.
struct Campo {
    const char *nome;
    bool dinheiro; // part of the order's money: a mix of both sides makes the totals again
    QVariant (*chave)(const Pedido &, const Itens &);
    void (*copiar)(Pedido &destino, const Pedido &origem);
    QString (*texto)(DatabaseHelper &, const Pedido &, const Itens &);
};

const Campo kCampos[] = {
    {"Cliente", false, [](const Pedido &p, const Itens &) { return QVariant(p.idCliente); },
     [](Pedido &d, const Pedido &o) {
         d.idCliente = o.idCliente;
         d.idPessoaCliente = o.idPessoaCliente;
         d.clienteSnapshot = o.clienteSnapshot;
     },
     [](DatabaseHelper &db, const Pedido &p, const Itens &) {
         const std::optional<Cliente> c = db.getCliente(p.idCliente);
         return c ? c->razaoSocial.simplified() : QString::number(p.idCliente);
     }},
    {"Filial", false, [](const Pedido &p, const Itens &) { return opcional(p.codFilial); },
     [](Pedido &d, const Pedido &o) {
         d.codFilial = o.codFilial;
         d.idLoja = o.idLoja;
     },
     [](DatabaseHelper &db, const Pedido &p, const Itens &) {
         const std::optional<Loja> l = db.getLoja(p.idLoja);
         return l ? l->nome : QString::number(p.codFilial.value_or(0));
     }},
    {"Tabela de preço", false, [](const Pedido &p, const Itens &) { return opcional(p.idTabelaPreco); },
     [](Pedido &d, const Pedido &o) { d.idTabelaPreco = o.idTabelaPreco; },
     [](DatabaseHelper &db, const Pedido &p, const Itens &) {
         const std::optional<TabelaPreco> t =
             p.idTabelaPreco ? db.getTabelaPreco(*p.idTabelaPreco) : std::nullopt;
         return t ? t->nome : QStringLiteral("nenhuma");
     }},
    {"Data do pedido", false,
     [](const Pedido &p, const Itens &) { return QVariant(PedidoConteudo::minuto(p.dataPedido)); },
     [](Pedido &d, const Pedido &o) { d.dataPedido = o.dataPedido; },
     [](DatabaseHelper &, const Pedido &p, const Itens &) {
         return p.dataPedido.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
     }},
    {"Tipo", false, [](const Pedido &p, const Itens &) { return QVariant(static_cast<int>(p.tipo)); },
     [](Pedido &d, const Pedido &o) { d.tipo = o.tipo; },
     [](DatabaseHelper &, const Pedido &p, const Itens &) {
         return p.tipo == TipoPedido::bonificacao ? QStringLiteral("Bonificação") : QStringLiteral("Venda");
     }},
    {"Forma de pagamento", false, [](const Pedido &p, const Itens &) { return opcional(p.idForma); },
     [](Pedido &d, const Pedido &o) { d.idForma = o.idForma; },
     [](DatabaseHelper &db, const Pedido &p, const Itens &) {
         const std::optional<FormaPagamento> f = p.idForma ? db.getFormaPagamento(*p.idForma) : std::nullopt;
         return f ? ouNenhuma(f->descricao) : QStringLiteral("nenhuma");
     }},
    {"Condição de pagamento", false, [](const Pedido &p, const Itens &) { return opcional(p.idCondicao); },
     [](Pedido &d, const Pedido &o) { d.idCondicao = o.idCondicao; },
     [](DatabaseHelper &db, const Pedido &p, const Itens &) {
         const std::optional<CondicaoPagamento> c =
             p.idCondicao ? db.getCondicaoPagamento(*p.idCondicao) : std::nullopt;
         return c ? ouNenhuma(c->descricao) : QStringLiteral("nenhuma");
     }},
    {"Observações", false,
     [](const Pedido &p, const Itens &) { return QVariant(PedidoConteudo::texto(p.observacoes)); },
     [](Pedido &d, const Pedido &o) { d.observacoes = o.observacoes; },
     [](DatabaseHelper &, const Pedido &p, const Itens &) {
         const QString texto = PedidoConteudo::texto(p.observacoes);
         return texto.isEmpty() ? QStringLiteral("sem observações") : texto;
     }},
    {"Frete", true,
     [](const Pedido &p, const Itens &) { return QVariant(PedidoConteudo::centavos(p.frete)); },
     [](Pedido &d, const Pedido &o) { d.frete = o.frete; },
     [](DatabaseHelper &, const Pedido &p, const Itens &) { return OrderNumberText::reais(p.frete); }},
    {"Seguro", true,
     [](const Pedido &p, const Itens &) { return QVariant(PedidoConteudo::centavos(p.seguro)); },
     [](Pedido &d, const Pedido &o) { d.seguro = o.seguro; },
     [](DatabaseHelper &, const Pedido &p, const Itens &) { return OrderNumberText::reais(p.seguro); }},
    {"Outras despesas", true,
     [](const Pedido &p, const Itens &) { return QVariant(PedidoConteudo::centavos(p.outrasDespesas)); },
     [](Pedido &d, const Pedido &o) { d.outrasDespesas = o.outrasDespesas; },
     [](DatabaseHelper &, const Pedido &p, const Itens &) {
         return OrderNumberText::reais(p.outrasDespesas);
     }},
    {"Desconto", true, [](const Pedido &p, const Itens &i) { return ajuste(p, i, true); },
     [](Pedido &d, const Pedido &o) { d.descontoPercentual = o.descontoPercentual; },
     [](DatabaseHelper &, const Pedido &p, const Itens &i) { return textoDoAjuste(p, i, true); }},
    {"Acréscimo", true, [](const Pedido &p, const Itens &i) { return ajuste(p, i, false); },
     [](Pedido &d, const Pedido &o) { d.acrescimoPercentual = o.acrescimoPercentual; },
     [](DatabaseHelper &, const Pedido &p, const Itens &i) { return textoDoAjuste(p, i, false); }},
};

// A product's lines as an update carries them, in any order.
QList<QVariantList> chaves(const Itens &linhas) {
    QList<QVariantList> out;
    for (const PedidoItem &i : linhas)
        out.append(
            {PedidoConteudo::quatroDecimais(i.quantidade), PedidoConteudo::quatroDecimais(i.precoUnitario),
             PedidoConteudo::quatroDecimais(i.precoNegociado.value_or(i.precoUnitario)),
             PedidoConteudo::quatroDecimais(i.descontoPercentual.value_or(0)),
             PedidoConteudo::centavos(i.descontoValor.value_or(0)),
             PedidoConteudo::quatroDecimais(i.acrescimoPercentual.value_or(0)),
             PedidoConteudo::centavos(i.acrescimoValor.value_or(0)), PedidoConteudo::centavos(i.valorTotal)});
    std::sort(out.begin(), out.end(), [](const QVariantList &a, const QVariantList &b) {
        for (qsizetype k = 0; k < a.size(); ++k)
            if (a[k].toLongLong() != b[k].toLongLong())
                return a[k].toLongLong() < b[k].toLongLong();
        return false;
    });
    return out;
}

Itens linhasDe(const Itens &itens, qint64 produto) {
    Itens out;
    for (const PedidoItem &i : itens)
        if (i.idProduto == produto)
            out.append(i);
    return out;
}

QString textoDasLinhas(const Itens &linhas) {
    if (linhas.isEmpty())
        return QStringLiteral("fora do pedido");
    QStringList partes;
    for (const PedidoItem &i : linhas)
        partes.append(
            QStringLiteral("quantidade %1, %2")
                .arg(OrderNumberText::quantidade(i.quantidade), OrderNumberText::reais(i.valorTotal)));
    return partes.join(QStringLiteral("; "));
}

} // namespace

SyncPedidosMescla::Resultado SyncPedidosMescla::mesclar(DatabaseHelper &db, const PedidoEnviado &base,
                                                        const Pedido &vendedor, const Itens &itensVendedor,
                                                        const Pedido &copia, const Itens &itensCopia) {
    Resultado r{vendedor, {}, {}, false};
    // Which side the order's money was taken from, where the sides differ.
    bool dinheiroDoVendedor = false;
    bool dinheiroDoEscritorio = false;
    for (const Campo &c : kCampos) {
        const QVariant b = c.chave(base.pedido, base.itens);
        const QVariant l = c.chave(vendedor, itensVendedor);
        const QVariant o = c.chave(copia, itensCopia);
        if (l == o)
            continue;
        const bool vendedorMudou = l != b;
        if (vendedorMudou) {
            if (o != b)
                r.substituidos.append(QStringLiteral("%1 para “%2”")
                                          .arg(QString::fromUtf8(c.nome), c.texto(db, copia, itensCopia)));
            dinheiroDoVendedor = dinheiroDoVendedor || c.dinheiro;
            continue;
        }
        c.copiar(r.pedido, copia);
        r.doEscritorio = true;
        dinheiroDoEscritorio = dinheiroDoEscritorio || c.dinheiro;
    }

    // The products of the seller's lines in their order, then those only the copy has.
    QList<qint64> produtos;
    for (const Itens *lado : {&itensVendedor, &itensCopia, &base.itens})
        for (const PedidoItem &i : *lado)
            if (!produtos.contains(i.idProduto))
                produtos.append(i.idProduto);
    for (const qint64 produto : produtos) {
        const Itens l = linhasDe(itensVendedor, produto);
        const Itens o = linhasDe(itensCopia, produto);
        const QList<QVariantList> kl = chaves(l);
        const QList<QVariantList> ko = chaves(o);
        if (kl == ko) {
            r.itens.append(l);
            continue;
        }
        const QList<QVariantList> kb = chaves(linhasDe(base.itens, produto));
        if (kl != kb) {
            if (ko != kb) {
                const std::optional<Produto> p = db.getProduto(produto);
                const QString nome =
                    p ? p->descricao.simplified() : QStringLiteral("produto %1").arg(produto);
                r.substituidos.append(QStringLiteral("o item %1 para “%2”").arg(nome, textoDasLinhas(o)));
            }
            r.itens.append(l);
            dinheiroDoVendedor = true;
            continue;
        }
        r.itens.append(o);
        r.doEscritorio = true;
        dinheiroDoEscritorio = true;
    }
    for (PedidoItem &i : r.itens) {
        i.id.reset();
        i.idPedido = vendedor.id.value_or(0);
    }

    // The money: one side's as it stands, or, when both gave to it, made again as a save makes it.
    const Pedido &lado = dinheiroDoEscritorio && !dinheiroDoVendedor ? copia : vendedor;
    if (!(dinheiroDoEscritorio && dinheiroDoVendedor)) {
        r.pedido.valorTotal = lado.valorTotal;
        r.pedido.subtotal = lado.subtotal;
        r.pedido.desconto = lado.desconto;
        r.pedido.acrescimo = lado.acrescimo;
        return r;
    }
    // Each adjustment from the side the merge took it from.
    const auto de = [&](const char *nome) {
        const auto campo = std::find_if(std::begin(kCampos), std::end(kCampos),
                                        [&](const Campo &c) { return qstrcmp(c.nome, nome) == 0; });
        const bool doVendedor =
            campo->chave(vendedor, itensVendedor) != campo->chave(base.pedido, base.itens);
        return doVendedor ? std::pair<const Pedido *, const Itens *>{&vendedor, &itensVendedor}
                          : std::pair<const Pedido *, const Itens *>{&copia, &itensCopia};
    };
    const auto [pd, id] = de("Desconto");
    const auto [pa, ia] = de("Acréscimo");
    Helper::AjustesPedido ajustes{
        .frete = r.pedido.frete, .seguro = r.pedido.seguro, .outrasDespesas = r.pedido.outrasDespesas};
    ajustes.descontoValor = Helper::ajustesArmazenados(*pd, *id).descontoValor;
    ajustes.acrescimoValor = Helper::ajustesArmazenados(*pa, *ia).acrescimoValor;
    const Helper::ResumoPedido resumo = Helper::calcularResumo(r.itens, ajustes);
    r.pedido.subtotal = resumo.subtotal;
    r.pedido.desconto = resumo.totalDescontos;
    r.pedido.acrescimo = resumo.totalAcrescimos;
    r.pedido.valorTotal = resumo.total;
    return r;
}

QString SyncPedidosMescla::aviso(const QStringList &substituidos) {
    if (substituidos.isEmpty())
        return {};
    QString lista = substituidos.last();
    if (substituidos.size() > 1)
        lista = substituidos.mid(0, substituidos.size() - 1).join(QStringLiteral(", ")) +
                QStringLiteral(" e ") + lista;
    return QStringLiteral("o escritório tinha alterado ") + lista;
}
