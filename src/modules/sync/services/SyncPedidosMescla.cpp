#include "modules/sync/services/SyncPedidosMescla.h"

#include "database/DatabaseHelper.h"
#include "modules/order/OrderNumberText.h"
#include "modules/order/PedidoCalculosHelper.h"
#include "modules/order/PedidoConteudo.h"
#include "modules/sync/services/SyncPedidosApi.h"
#include "modules/sync/services/SyncPedidosUtils.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

using Itens = QList<PedidoItem>;
using Helper = PedidoCalculosHelper;
using Lado = PedidoEnviado;

QVariant opcional(const std::optional<qint64> &v) {
    return v ? QVariant(*v) : QVariant();
}

QString ouNenhuma(const std::optional<QString> &texto) {
    return texto && !texto->trimmed().isEmpty() ? texto->trimmed() : QStringLiteral("nenhuma");
}

// A value named by an ERP id this computer has no row for.
QString doErp(const std::optional<qint64> &erp) {
    return erp ? QStringLiteral("código %1 do ERP").arg(*erp) : QStringLiteral("nenhuma");
}

// The order's own discount or increase: its R$ part (the stored one less what the items apply)
// and its percentage, as an update carries them.
QVariant ajuste(const Lado &l, bool desconto) {
    const Helper::AjustesPedido a = Helper::ajustesArmazenados(l.pedido, l.itens);
    const std::optional<double> valor = desconto ? a.descontoValor : a.acrescimoValor;
    const double percentual = desconto ? l.pedido.descontoPercentual : l.pedido.acrescimoPercentual;
    return QVariantList{PedidoConteudo::centavos(valor.value_or(0)),
                        PedidoConteudo::quatroDecimais(percentual)};
}

QString textoDoAjuste(const Lado &l, bool desconto) {
    const double percentual = desconto ? l.pedido.descontoPercentual : l.pedido.acrescimoPercentual;
    if (percentual > 0)
        return OrderNumberText::fixed(percentual, 2) + QLatin1Char('%');
    const Helper::AjustesPedido a = Helper::ajustesArmazenados(l.pedido, l.itens);
    return OrderNumberText::reais((desconto ? a.descontoValor : a.acrescimoValor).value_or(0));
}

// One value the seller can change, as an update carries it: how it compares, how it is taken
// from one side, and how the seller reads the office's.
struct Campo {
    const char *nome;
    bool dinheiro; // part of the order's money: a mix of both sides makes the totals again
    QVariant (*chave)(const Lado &);
    void (*copiar)(Lado &destino, const Lado &origem);
    QString (*texto)(DatabaseHelper &, const Lado &);
};

const Campo kCampos[] = {
    {"Cliente", false, [](const Lado &l) { return QVariant(l.pedido.idCliente); },
     [](Lado &d, const Lado &o) {
         d.pedido.idCliente = o.pedido.idCliente;
         d.pedido.idPessoaCliente = o.pedido.idPessoaCliente;
         d.pedido.clienteSnapshot = o.pedido.clienteSnapshot;
     },
     [](DatabaseHelper &db, const Lado &l) {
         const std::optional<Cliente> c = db.getCliente(l.pedido.idCliente);
         return c ? c->razaoSocial.simplified() : QString::number(l.pedido.idCliente);
     }},
    {"Filial", false, [](const Lado &l) { return opcional(l.pedido.codFilial); },
     [](Lado &d, const Lado &o) {
         d.pedido.codFilial = o.pedido.codFilial;
         d.pedido.idLoja = o.pedido.idLoja;
     },
     [](DatabaseHelper &db, const Lado &l) {
         // The store only when it is the branch's: a branch this computer lacks keeps the old store.
         const std::optional<Loja> loja = db.getLoja(l.pedido.idLoja);
         return loja && SyncPedidosUtils::codFilialFromLojaCodigo(loja->codigo) == l.pedido.codFilial
                    ? loja->nome
                    : QStringLiteral("filial %1").arg(l.pedido.codFilial.value_or(0));
     }},
    {"Tabela de preço", false, [](const Lado &l) { return opcional(l.erp->tabelaPreco); },
     [](Lado &d, const Lado &o) {
         d.pedido.idTabelaPreco = o.pedido.idTabelaPreco;
         d.erp->tabelaPreco = o.erp->tabelaPreco;
     },
     [](DatabaseHelper &db, const Lado &l) {
         const std::optional<TabelaPreco> t =
             l.pedido.idTabelaPreco ? db.getTabelaPreco(*l.pedido.idTabelaPreco) : std::nullopt;
         return t ? t->nome : doErp(l.erp->tabelaPreco);
     }},
    {"Data do pedido", false,
     [](const Lado &l) { return QVariant(PedidoConteudo::minuto(l.pedido.dataPedido)); },
     [](Lado &d, const Lado &o) { d.pedido.dataPedido = o.pedido.dataPedido; },
     [](DatabaseHelper &, const Lado &l) {
         return l.pedido.dataPedido.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
     }},
    {"Tipo", false, [](const Lado &l) { return QVariant(static_cast<int>(l.pedido.tipo)); },
     [](Lado &d, const Lado &o) { d.pedido.tipo = o.pedido.tipo; },
     [](DatabaseHelper &, const Lado &l) {
         return l.pedido.tipo == TipoPedido::bonificacao ? QStringLiteral("Bonificação")
                                                         : QStringLiteral("Venda");
     }},
    {"Forma de pagamento", false, [](const Lado &l) { return opcional(l.erp->forma); },
     [](Lado &d, const Lado &o) {
         d.pedido.idForma = o.pedido.idForma;
         d.erp->forma = o.erp->forma;
     },
     [](DatabaseHelper &db, const Lado &l) {
         const std::optional<FormaPagamento> f =
             l.pedido.idForma ? db.getFormaPagamento(*l.pedido.idForma) : std::nullopt;
         return f ? ouNenhuma(f->descricao) : doErp(l.erp->forma);
     }},
    {"Condição de pagamento", false, [](const Lado &l) { return opcional(l.erp->condicao); },
     [](Lado &d, const Lado &o) {
         d.pedido.idCondicao = o.pedido.idCondicao;
         d.erp->condicao = o.erp->condicao;
     },
     [](DatabaseHelper &db, const Lado &l) {
         const std::optional<CondicaoPagamento> c =
             l.pedido.idCondicao ? db.getCondicaoPagamento(*l.pedido.idCondicao) : std::nullopt;
         return c ? ouNenhuma(c->descricao) : doErp(l.erp->condicao);
     }},
    {"Observações", false,
     [](const Lado &l) { return QVariant(PedidoConteudo::texto(l.pedido.observacoes)); },
     [](Lado &d, const Lado &o) { d.pedido.observacoes = o.pedido.observacoes; },
     [](DatabaseHelper &, const Lado &l) {
         const QString texto = PedidoConteudo::texto(l.pedido.observacoes);
         return texto.isEmpty() ? QStringLiteral("sem observações") : texto;
     }},
    {"Frete", true, [](const Lado &l) { return QVariant(PedidoConteudo::centavos(l.pedido.frete)); },
     [](Lado &d, const Lado &o) { d.pedido.frete = o.pedido.frete; },
     [](DatabaseHelper &, const Lado &l) { return OrderNumberText::reais(l.pedido.frete); }},
    {"Seguro", true, [](const Lado &l) { return QVariant(PedidoConteudo::centavos(l.pedido.seguro)); },
     [](Lado &d, const Lado &o) { d.pedido.seguro = o.pedido.seguro; },
     [](DatabaseHelper &, const Lado &l) { return OrderNumberText::reais(l.pedido.seguro); }},
    {"Outras despesas", true,
     [](const Lado &l) { return QVariant(PedidoConteudo::centavos(l.pedido.outrasDespesas)); },
     [](Lado &d, const Lado &o) { d.pedido.outrasDespesas = o.pedido.outrasDespesas; },
     [](DatabaseHelper &, const Lado &l) { return OrderNumberText::reais(l.pedido.outrasDespesas); }},
    {"Desconto", true, [](const Lado &l) { return ajuste(l, true); },
     [](Lado &d, const Lado &o) { d.pedido.descontoPercentual = o.pedido.descontoPercentual; },
     [](DatabaseHelper &, const Lado &l) { return textoDoAjuste(l, true); }},
    {"Acréscimo", true, [](const Lado &l) { return ajuste(l, false); },
     [](Lado &d, const Lado &o) { d.pedido.acrescimoPercentual = o.pedido.acrescimoPercentual; },
     [](DatabaseHelper &, const Lado &l) { return textoDoAjuste(l, false); }},
};

// The key items are met by: their product's ERP id (the local id, negated, for a product whose
// ERP id is not known).
qint64 chaveDoItem(const Lado &l, qsizetype i) {
    return l.erp->produtos.value(i).value_or(-l.itens.at(i).idProduto);
}

// A product's lines of one side, with their ERP ids.
struct Linhas {
    Itens itens;
    QList<std::optional<qint64>> produtos;
};

Linhas linhasDe(const Lado &l, qint64 chave) {
    Linhas out;
    for (qsizetype i = 0; i < l.itens.size(); ++i)
        if (chaveDoItem(l, i) == chave) {
            out.itens.append(l.itens.at(i));
            out.produtos.append(l.erp->produtos.value(i));
        }
    return out;
}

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

// Whether the lines name a product this computer has no row for.
bool semProdutoLocal(const Linhas &linhas) {
    return std::any_of(linhas.itens.cbegin(), linhas.itens.cend(),
                       [](const PedidoItem &i) { return i.idProduto == 0; });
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

QString nomeDoProduto(DatabaseHelper &db, const Linhas &linhas, qint64 chave) {
    const qint64 local = linhas.itens.isEmpty() ? 0 : linhas.itens.first().idProduto;
    const std::optional<Produto> p = local != 0 ? db.getProduto(local) : std::nullopt;
    if (p)
        return p->descricao.simplified();
    return chave > 0 ? QStringLiteral("produto %1 do ERP").arg(chave)
                     : QStringLiteral("produto %1").arg(-chave);
}

void acrescentar(Lado &destino, const Linhas &linhas, qint64 idPedido) {
    for (qsizetype i = 0; i < linhas.itens.size(); ++i) {
        PedidoItem item = linhas.itens.at(i);
        item.id.reset();
        item.idPedido = idPedido;
        destino.itens.append(item);
        destino.erp->produtos.append(linhas.produtos.at(i));
    }
}

// The order's totals made again as a save makes them, each adjustment from the side it was taken
// from: by its percentage when it has one (so that the percentage and the amount agree on the
// merged items), else by its R$ part.
void refazerTotais(Lado &m, const Lado &ladoDoDesconto, const Lado &ladoDoAcrescimo) {
    Pedido &p = m.pedido;
    Helper::AjustesPedido ajustes{.frete = p.frete, .seguro = p.seguro, .outrasDespesas = p.outrasDespesas};
    const auto aceito = [](double percentual) { return percentual > 0 && percentual <= 100; };
    if (aceito(ladoDoDesconto.pedido.descontoPercentual))
        ajustes.descontoPercentual = ladoDoDesconto.pedido.descontoPercentual;
    else
        ajustes.descontoValor =
            Helper::ajustesArmazenados(ladoDoDesconto.pedido, ladoDoDesconto.itens).descontoValor;
    if (aceito(ladoDoAcrescimo.pedido.acrescimoPercentual))
        ajustes.acrescimoPercentual = ladoDoAcrescimo.pedido.acrescimoPercentual;
    else
        ajustes.acrescimoValor =
            Helper::ajustesArmazenados(ladoDoAcrescimo.pedido, ladoDoAcrescimo.itens).acrescimoValor;
    const Helper::ResumoPedido resumo = Helper::calcularResumo(m.itens, ajustes);
    p.subtotal = resumo.subtotal;
    p.desconto = resumo.totalDescontos;
    p.acrescimo = resumo.totalAcrescimos;
    p.valorTotal = resumo.total;
}

// Two totals differ beyond the 0.02 the ERP's rounding may move one by.
bool totalDifere(const Lado &a, const Lado &b) {
    return std::abs(PedidoConteudo::centavos(a.pedido.valorTotal) -
                    PedidoConteudo::centavos(b.pedido.valorTotal)) > 2;
}

// The total is one of its own: not what its items and adjustments make.
bool totalProprio(const Lado &l) {
    const Helper::ResumoPedido resumo =
        Helper::calcularResumo(l.itens, Helper::ajustesArmazenados(l.pedido, l.itens));
    return std::abs(PedidoConteudo::centavos(resumo.total) - PedidoConteudo::centavos(l.pedido.valorTotal)) >
           2;
}

void totaisDe(Lado &m, const Lado &lado) {
    m.pedido.valorTotal = lado.pedido.valorTotal;
    m.pedido.subtotal = lado.pedido.subtotal;
    m.pedido.desconto = lado.pedido.desconto;
    m.pedido.acrescimo = lado.pedido.acrescimo;
}

} // namespace

SyncPedidosMescla::Resultado SyncPedidosMescla::mesclar(DatabaseHelper &db, const Lado &base,
                                                        const std::optional<Lado> &emEnvio,
                                                        const Lado &vendedor, const Lado &copia) {
    // The seller's changes are judged against what the order was stored as when it last went
    // (what is being sent, else what was last sent); the office's against everything this computer
    // sent or took: a copy that shows any of it shows this computer's own value.
    const Lado &enviado = emEnvio ? *emEnvio : base;
    Resultado r{vendedor, {}, {}, false, false, base};
    for (Lado *lado : {&r.pedido, &r.conhecido}) {
        lado->itens.clear();
        lado->erp->produtos.clear();
    }
    // Which side the order's money was taken from, where the sides differ; which adjustments came
    // from the copy; whether what the server is known to hold mixes both records' money.
    bool dinheiroDoVendedor = false;
    bool dinheiroDoEscritorio = false;
    QSet<QString> daCopia;
    bool conhecidoDoEnviado = false;
    bool conhecidoDaBase = false;
    QSet<QString> conhecidosDoEnviado;
    for (const Campo &c : kCampos) {
        const QVariant l = c.chave(vendedor);
        const QVariant o = c.chave(copia);
        const QVariant b = c.chave(base);
        const QVariant e = c.chave(enviado);
        // What the server holds of it is known: the copy shows it as it was being sent.
        if (e != b) {
            const bool mostra = o == e;
            if (mostra) {
                c.copiar(r.conhecido, enviado);
                conhecidosDoEnviado.insert(QString::fromUtf8(c.nome));
            }
            if (c.dinheiro)
                (mostra ? conhecidoDoEnviado : conhecidoDaBase) = true;
        }
        const bool doEscritorio = o != b && o != e;
        if (l != e) {
            if (doEscritorio && o != l)
                r.substituidos.append(
                    QStringLiteral("%1 para “%2”").arg(QString::fromUtf8(c.nome), c.texto(db, copia)));
        } else if (doEscritorio) {
            c.copiar(r.pedido, copia);
            r.alteracoes.append(
                QStringLiteral("%1 de “%2” para “%3”")
                    .arg(QString::fromUtf8(c.nome), c.texto(db, vendedor), c.texto(db, copia)));
            r.doEscritorio = true;
            dinheiroDoEscritorio = dinheiroDoEscritorio || c.dinheiro;
            daCopia.insert(QString::fromUtf8(c.nome));
            continue;
        }
        // The order's own value goes: what the seller changed, or what was sent and the copy does
        // not show yet.
        if (o != l) {
            r.doVendedor = true;
            dinheiroDoVendedor = dinheiroDoVendedor || c.dinheiro;
        }
    }

    // The products of the seller's lines in their order, then those only another side has.
    QList<qint64> produtos;
    for (const Lado *lado : {&vendedor, &copia, &enviado, &base})
        for (qsizetype i = 0; i < lado->itens.size(); ++i)
            if (!produtos.contains(chaveDoItem(*lado, i)))
                produtos.append(chaveDoItem(*lado, i));
    const qint64 idPedido = vendedor.pedido.id.value_or(0);
    for (const qint64 produto : produtos) {
        const Linhas o = linhasDe(copia, produto);
        const Linhas b = linhasDe(base, produto);
        const Linhas e = linhasDe(enviado, produto);
        // Lines of a product this computer lacks are not on the order here: the seller left them
        // as they were sent, and the order's own totals may lack them.
        const bool semLocal = semProdutoLocal(e) || semProdutoLocal(o);
        const Linhas l = semLocal ? e : linhasDe(vendedor, produto);
        dinheiroDoEscritorio = dinheiroDoEscritorio || (semLocal && !l.itens.isEmpty());
        const auto kl = chaves(l.itens);
        const auto ko = chaves(o.itens);
        const auto kb = chaves(b.itens);
        const auto ke = chaves(e.itens);
        if (ke != kb)
            (ko == ke ? conhecidoDoEnviado : conhecidoDaBase) = true;
        acrescentar(r.conhecido, ko == ke && ke != kb ? e : b, idPedido);
        const bool doEscritorio = ko != kb && ko != ke;
        if (kl != ke) {
            if (doEscritorio && ko != kl)
                r.substituidos.append(
                    QStringLiteral("o item %1 para “%2”")
                        .arg(nomeDoProduto(db, o.itens.isEmpty() ? l : o, produto), textoDasLinhas(o.itens)));
        } else if (doEscritorio) {
            acrescentar(r.pedido, o, idPedido);
            r.alteracoes.append(QStringLiteral("o item %1 de “%2” para “%3”")
                                    .arg(nomeDoProduto(db, o.itens.isEmpty() ? l : o, produto),
                                         textoDasLinhas(l.itens), textoDasLinhas(o.itens)));
            r.doEscritorio = true;
            dinheiroDoEscritorio = true;
            continue;
        }
        acrescentar(r.pedido, l, idPedido);
        if (ko != kl) {
            r.doVendedor = true;
            dinheiroDoVendedor = true;
        }
    }

    // What the server is known to hold: the last record's money, the one being sent's when the copy
    // shows all of it, or made again when it shows part of it.
    if (conhecidoDoEnviado && !conhecidoDaBase)
        totaisDe(r.conhecido, enviado);
    else if (conhecidoDoEnviado)
        refazerTotais(r.conhecido, conhecidosDoEnviado.contains(QStringLiteral("Desconto")) ? enviado : base,
                      conhecidosDoEnviado.contains(QStringLiteral("Acréscimo")) ? enviado : base);

    // The ERP's own total (one the copy's parts do not make, as when the ERP takes an order in at
    // another total): the order takes it while the seller changed none of the money; otherwise the
    // seller's goes and the ERP's is told.
    const bool totalDoErp = totalDifere(copia, base) && totalDifere(copia, enviado) && totalProprio(copia);
    if (totalDoErp && !dinheiroDoVendedor) {
        dinheiroDoEscritorio = true;
        r.doEscritorio = true;
    }

    // The money: one side's as it stands, or, when both gave to it, made again as a save makes it.
    if (!(dinheiroDoEscritorio && dinheiroDoVendedor))
        totaisDe(r.pedido, dinheiroDoEscritorio ? copia : vendedor);
    else
        refazerTotais(r.pedido, daCopia.contains(QStringLiteral("Desconto")) ? copia : vendedor,
                      daCopia.contains(QStringLiteral("Acréscimo")) ? copia : vendedor);

    // The total the order then reads: the ERP's own one the seller's change replaced, or where the
    // copy's values moved it from what the seller's order read.
    if (totalDoErp && totalDifere(r.pedido, copia))
        r.substituidos.append(
            QStringLiteral("Total para “%1”").arg(OrderNumberText::reais(copia.pedido.valorTotal)));
    else if (r.doEscritorio && totalDifere(r.pedido, vendedor))
        r.alteracoes.append(QStringLiteral("Total de “%1” para “%2”")
                                .arg(OrderNumberText::reais(vendedor.pedido.valorTotal),
                                     OrderNumberText::reais(r.pedido.pedido.valorTotal)));
    return r;
}

QStringList SyncPedidosMescla::alteracoesDoErp(DatabaseHelper &db, const Lado &base,
                                               const std::optional<Lado> &emEnvio, const Lado &vendedor,
                                               const Lado &copia) {
    const Lado &enviado = emEnvio ? *emEnvio : base;
    const auto doErp = [](const auto &o, const auto &b, const auto &e, const auto &l) {
        return o != b && o != e && o != l;
    };
    QStringList alteracoes;
    for (const Campo &c : kCampos)
        if (doErp(c.chave(copia), c.chave(base), c.chave(enviado), c.chave(vendedor)))
            alteracoes.append(QStringLiteral("%1 de “%2” para “%3”")
                                  .arg(QString::fromUtf8(c.nome), c.texto(db, enviado), c.texto(db, copia)));
    QList<qint64> produtos;
    for (const Lado *lado : {&enviado, &copia, &base})
        for (qsizetype i = 0; i < lado->itens.size(); ++i)
            if (!produtos.contains(chaveDoItem(*lado, i)))
                produtos.append(chaveDoItem(*lado, i));
    for (const qint64 produto : produtos) {
        const Linhas o = linhasDe(copia, produto);
        const Linhas e = linhasDe(enviado, produto);
        // Lines differ as the download tells them apart (amounts within 0.02 alike).
        const auto difere = [&](const Lado &lado) {
            return SyncPedidosApi::_pedidoItensMudaram(linhasDe(lado, produto).itens, o.itens);
        };
        if (difere(base) && difere(enviado) && difere(vendedor))
            alteracoes.append(QStringLiteral("o item %1 de “%2” para “%3”")
                                  .arg(nomeDoProduto(db, o.itens.isEmpty() ? e : o, produto),
                                       textoDasLinhas(e.itens), textoDasLinhas(o.itens)));
    }
    // Totals within 0.02 of each other agree (the ERP's rounding).
    const auto difere = [&](const Lado &l) {
        return std::abs(PedidoConteudo::centavos(copia.pedido.valorTotal) -
                        PedidoConteudo::centavos(l.pedido.valorTotal)) > 2;
    };
    if (difere(base) && difere(enviado) && difere(vendedor))
        alteracoes.append(QStringLiteral("Total de “%1” para “%2”")
                              .arg(OrderNumberText::reais(enviado.pedido.valorTotal),
                                   OrderNumberText::reais(copia.pedido.valorTotal)));
    return alteracoes;
}

namespace {

// The value a line of the ERP's changes or of the office's replaced values tells of: the words
// before its " de “" or " para “" ("Frete", "o item Arroz Tipo 1 5kg", "Total").
QString valorDaLinha(const QString &linha) {
    qsizetype fim = -1;
    for (const QString &separador : {QStringLiteral(" de “"), QStringLiteral(" para “")}) {
        const qsizetype i = linha.indexOf(separador);
        if (i >= 0 && (fim < 0 || i < fim))
            fim = i;
    }
    return (fim < 0 ? linha : linha.left(fim)).trimmed();
}

} // namespace

std::optional<QString> SyncPedidosMescla::comAlteracoes(const std::optional<QString> &antes,
                                                        const QStringList &novas,
                                                        const QStringList &substituidos) {
    const QString kSeparador = QStringLiteral("; ");
    QStringList todas;
    if (const QString lidas = antes.value_or(QString()).trimmed(); !lidas.isEmpty())
        todas = lidas.split(kSeparador);
    for (const QString &nova : novas) {
        const QString valor = valorDaLinha(nova);
        todas.removeIf([&](const QString &linha) { return valorDaLinha(linha) == valor; });
        todas.append(nova);
    }
    for (const QString &substituido : substituidos) {
        const QString valor = valorDaLinha(substituido);
        todas.removeIf([&](const QString &linha) { return valorDaLinha(linha) == valor; });
    }
    return todas.isEmpty() ? std::nullopt : std::optional(todas.join(kSeparador));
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
