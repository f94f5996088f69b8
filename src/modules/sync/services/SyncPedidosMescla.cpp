#include "modules/sync/services/SyncPedidosMescla.h"

#include "database/DatabaseHelper.h"
#include "modules/order/OrderNumberText.h"
#include "modules/order/PedidoCalculosHelper.h"
#include "modules/order/PedidoConteudo.h"
#include "modules/sync/services/SyncPedidosUtils.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

using Itens = QList<PedidoItem>;
using Helper = PedidoCalculosHelper;
using Lado = PedidoEnviado;
using Valor = ValorAlterado;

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

// One value of the order the seller can change, as an update carries it: which it is, how it
// compares, how it is taken from one side, and how the seller reads it.
struct Campo {
    const char *valor;
    const char *nome;
    bool dinheiro; // part of the order's money: a mix of both sides makes the totals again
    QVariant (*chave)(const Lado &);
    void (*copiar)(Lado &destino, const Lado &origem);
    QString (*texto)(DatabaseHelper &, const Lado &);
};

const Campo kCampos[] = {
    {"cliente", "Cliente", false, [](const Lado &l) { return QVariant(l.pedido.idCliente); },
     [](Lado &d, const Lado &o) {
         d.pedido.idCliente = o.pedido.idCliente;
         d.pedido.idPessoaCliente = o.pedido.idPessoaCliente;
         d.pedido.clienteSnapshot = o.pedido.clienteSnapshot;
     },
     [](DatabaseHelper &db, const Lado &l) {
         const std::optional<Cliente> c = db.getCliente(l.pedido.idCliente);
         return c ? c->razaoSocial.simplified() : QString::number(l.pedido.idCliente);
     }},
    {"filial", "Filial", false, [](const Lado &l) { return opcional(l.pedido.codFilial); },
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
    {"tabela_preco", "Tabela de preço", false, [](const Lado &l) { return opcional(l.erp->tabelaPreco); },
     [](Lado &d, const Lado &o) {
         d.pedido.idTabelaPreco = o.pedido.idTabelaPreco;
         d.erp->tabelaPreco = o.erp->tabelaPreco;
     },
     [](DatabaseHelper &db, const Lado &l) {
         const std::optional<TabelaPreco> t =
             l.pedido.idTabelaPreco ? db.getTabelaPreco(*l.pedido.idTabelaPreco) : std::nullopt;
         return t ? t->nome : doErp(l.erp->tabelaPreco);
     }},
    {"data_pedido", "Data do pedido", false,
     [](const Lado &l) { return QVariant(PedidoConteudo::minuto(l.pedido.dataPedido)); },
     [](Lado &d, const Lado &o) { d.pedido.dataPedido = o.pedido.dataPedido; },
     [](DatabaseHelper &, const Lado &l) {
         return l.pedido.dataPedido.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
     }},
    {"tipo", "Tipo", false, [](const Lado &l) { return QVariant(static_cast<int>(l.pedido.tipo)); },
     [](Lado &d, const Lado &o) { d.pedido.tipo = o.pedido.tipo; },
     [](DatabaseHelper &, const Lado &l) {
         return l.pedido.tipo == TipoPedido::bonificacao ? QStringLiteral("Bonificação")
                                                         : QStringLiteral("Venda");
     }},
    {"forma", "Forma de pagamento", false, [](const Lado &l) { return opcional(l.erp->forma); },
     [](Lado &d, const Lado &o) {
         d.pedido.idForma = o.pedido.idForma;
         d.erp->forma = o.erp->forma;
     },
     [](DatabaseHelper &db, const Lado &l) {
         const std::optional<FormaPagamento> f =
             l.pedido.idForma ? db.getFormaPagamento(*l.pedido.idForma) : std::nullopt;
         return f ? ouNenhuma(f->descricao) : doErp(l.erp->forma);
     }},
    {"condicao", "Condição de pagamento", false, [](const Lado &l) { return opcional(l.erp->condicao); },
     [](Lado &d, const Lado &o) {
         d.pedido.idCondicao = o.pedido.idCondicao;
         d.erp->condicao = o.erp->condicao;
     },
     [](DatabaseHelper &db, const Lado &l) {
         const std::optional<CondicaoPagamento> c =
             l.pedido.idCondicao ? db.getCondicaoPagamento(*l.pedido.idCondicao) : std::nullopt;
         return c ? ouNenhuma(c->descricao) : doErp(l.erp->condicao);
     }},
    {"observacoes", "Observações", false,
     [](const Lado &l) { return QVariant(PedidoConteudo::texto(l.pedido.observacoes)); },
     [](Lado &d, const Lado &o) { d.pedido.observacoes = o.pedido.observacoes; },
     [](DatabaseHelper &, const Lado &l) {
         const QString texto = PedidoConteudo::texto(l.pedido.observacoes);
         return texto.isEmpty() ? QStringLiteral("sem observações") : texto;
     }},
    {"frete", "Frete", true, [](const Lado &l) { return QVariant(PedidoConteudo::centavos(l.pedido.frete)); },
     [](Lado &d, const Lado &o) { d.pedido.frete = o.pedido.frete; },
     [](DatabaseHelper &, const Lado &l) { return OrderNumberText::reais(l.pedido.frete); }},
    {"seguro", "Seguro", true,
     [](const Lado &l) { return QVariant(PedidoConteudo::centavos(l.pedido.seguro)); },
     [](Lado &d, const Lado &o) { d.pedido.seguro = o.pedido.seguro; },
     [](DatabaseHelper &, const Lado &l) { return OrderNumberText::reais(l.pedido.seguro); }},
    {"outras_despesas", "Outras despesas", true,
     [](const Lado &l) { return QVariant(PedidoConteudo::centavos(l.pedido.outrasDespesas)); },
     [](Lado &d, const Lado &o) { d.pedido.outrasDespesas = o.pedido.outrasDespesas; },
     [](DatabaseHelper &, const Lado &l) { return OrderNumberText::reais(l.pedido.outrasDespesas); }},
    {"desconto", "Desconto", true, [](const Lado &l) { return ajuste(l, true); },
     [](Lado &d, const Lado &o) { d.pedido.descontoPercentual = o.pedido.descontoPercentual; },
     [](DatabaseHelper &, const Lado &l) { return textoDoAjuste(l, true); }},
    {"acrescimo", "Acréscimo", true, [](const Lado &l) { return ajuste(l, false); },
     [](Lado &d, const Lado &o) { d.pedido.acrescimoPercentual = o.pedido.acrescimoPercentual; },
     [](DatabaseHelper &, const Lado &l) { return textoDoAjuste(l, false); }},
};

// ---- Items ----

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

using Chave = QList<qint64>;

// The price a unit is sold at with up to 4 decimals, as an update carries it: "R$ 4.79", "R$ 4.7925".
QString preco(double valor) {
    return PedidoConteudo::quatroDecimais(valor) % 100 == 0
               ? OrderNumberText::reais(valor)
               : QStringLiteral("R$ ") + OrderNumberText::fixed(valor, 4);
}

// A line's discount or increase as its total applies it: a percentage in (0, 100] wins over the R$
// amount, which then says nothing (the ERP may give it as the percentage comes to, or not at all).
bool percentualAplicado(const std::optional<double> &percentual) {
    return percentual && *percentual > 0 && *percentual <= 100;
}

Chave chaveDoAjuste(const std::optional<double> &percentual, const std::optional<double> &valor) {
    return percentualAplicado(percentual) ? Chave{1, PedidoConteudo::quatroDecimais(*percentual)}
                                          : Chave{0, PedidoConteudo::centavos(valor.value_or(0))};
}

// As the seller reads it: the percentage that applies, else the amount in R$.
QString ajusteDaLinha(const std::optional<double> &percentual, const std::optional<double> &valor) {
    if (percentualAplicado(percentual))
        return OrderNumberText::fixed(*percentual, 2) + QLatin1Char('%');
    return OrderNumberText::reais(valor.value_or(0));
}

// One part of a line the seller changes apart from the rest, as an update carries it: the quantity,
// the price (the unit and the negotiated price together: the price the line is sold at), the
// discount and the increase (each as the line's total applies it). The line's total is made of them.
struct Parte {
    const char *valor;
    const char *nome;
    Chave (*chave)(const PedidoItem &);
    void (*copiar)(PedidoItem &destino, const PedidoItem &origem);
    QString (*texto)(const PedidoItem &);
};

const Parte kPartes[] = {
    {"quantidade", "a quantidade",
     [](const PedidoItem &i) { return Chave{PedidoConteudo::quatroDecimais(i.quantidade)}; },
     [](PedidoItem &d, const PedidoItem &o) { d.quantidade = o.quantidade; },
     [](const PedidoItem &i) { return OrderNumberText::quantidade(i.quantidade); }},
    {"preco", "o preço",
     [](const PedidoItem &i) {
         return Chave{PedidoConteudo::quatroDecimais(i.precoUnitario),
                      PedidoConteudo::quatroDecimais(i.precoNegociado.value_or(i.precoUnitario))};
     },
     [](PedidoItem &d, const PedidoItem &o) {
         d.precoUnitario = o.precoUnitario;
         d.precoNegociado = o.precoNegociado;
     },
     [](const PedidoItem &i) {
         const double negociado = i.precoNegociado.value_or(i.precoUnitario);
         return PedidoConteudo::quatroDecimais(negociado) == PedidoConteudo::quatroDecimais(i.precoUnitario)
                    ? preco(i.precoUnitario)
                    : preco(i.precoUnitario) + QStringLiteral(", negociado ") + preco(negociado);
     }},
    {"desconto", "o desconto",
     [](const PedidoItem &i) { return chaveDoAjuste(i.descontoPercentual, i.descontoValor); },
     [](PedidoItem &d, const PedidoItem &o) {
         d.descontoPercentual = o.descontoPercentual;
         d.descontoValor = o.descontoValor;
     },
     [](const PedidoItem &i) { return ajusteDaLinha(i.descontoPercentual, i.descontoValor); }},
    {"acrescimo", "o acréscimo",
     [](const PedidoItem &i) { return chaveDoAjuste(i.acrescimoPercentual, i.acrescimoValor); },
     [](PedidoItem &d, const PedidoItem &o) {
         d.acrescimoPercentual = o.acrescimoPercentual;
         d.acrescimoValor = o.acrescimoValor;
     },
     [](const PedidoItem &i) { return ajusteDaLinha(i.acrescimoPercentual, i.acrescimoValor); }},
};

// Every part of a line, one after another: two lines alike here are one line to the merge.
Chave chaveDaLinha(const PedidoItem &item) {
    Chave chave;
    for (const Parte &p : kPartes)
        chave.append(p.chave(item));
    return chave;
}

// A product's lines as their parts, in any order.
QList<Chave> chaves(const Itens &linhas) {
    QList<Chave> out;
    for (const PedidoItem &i : linhas)
        out.append(chaveDaLinha(i));
    std::sort(out.begin(), out.end());
    return out;
}

// A product's lines merge one by one when every side lists as many of them.
bool linhaALinha(std::initializer_list<const Linhas *> lados) {
    const qsizetype n = (*lados.begin())->itens.size();
    return n > 0 &&
           std::all_of(lados.begin(), lados.end(), [n](const Linhas *l) { return l->itens.size() == n; });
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

// How a value of the order is named alike on every path (ValorAlterado::valor).
QString valorDoProduto(qint64 produto) {
    return QStringLiteral("item/%1").arg(produto);
}

QString valorDaParte(qint64 produto, qsizetype linha, const Parte &parte) {
    return valorDoProduto(produto) + QStringLiteral("/%1/%2").arg(linha).arg(QLatin1StringView(parte.valor));
}

// "o preço de Açúcar Cristal 1kg", with the line when the product has several.
QString nomeDaParte(const Parte &parte, const QString &produto, qsizetype linha, qsizetype linhas) {
    QString nome = QString::fromUtf8(parte.nome) + QStringLiteral(" de ") + produto;
    if (linhas > 1)
        nome += QStringLiteral(" (linha %1)").arg(linha + 1);
    return nome;
}

Valor doErpValor(const QString &valor, const QString &nome, const QString &de, const QString &para) {
    return {valor, nome, de, para, Valor::Quem::erp};
}

Valor doEscritorioValor(const QString &valor, const QString &nome, const QString &para) {
    return {valor, nome, std::nullopt, para, Valor::Quem::escritorio};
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

// The products of the sides, each once, in the order the first side that has it lists it.
QList<qint64> produtosDe(std::initializer_list<const Lado *> lados) {
    QList<qint64> produtos;
    for (const Lado *lado : lados)
        for (qsizetype i = 0; i < lado->itens.size(); ++i)
            if (!produtos.contains(chaveDoItem(*lado, i)))
                produtos.append(chaveDoItem(*lado, i));
    return produtos;
}

// ---- Totals ----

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

const QString kTotal = QStringLiteral("total");
const QString kNomeTotal = QStringLiteral("Total");

// What each side did to one value, and what the merge makes of it.
struct Decisao {
    bool daCopia = false;     // the copy's goes: the office changed it, the seller did not
    bool substituido = false; // both changed it: the seller's goes, the office's is told
    bool doVendedor = false;  // the order's goes and the copy lacks it
};

template <typename T> Decisao decidir(const T &l, const T &o, const T &b, const T &e) {
    // The office's: what the copy holds other than what this computer sent or took.
    const bool doEscritorio = o != b && o != e;
    Decisao d;
    if (l == e && doEscritorio) {
        d.daCopia = true;
        return d;
    }
    d.substituido = l != e && doEscritorio && o != l;
    d.doVendedor = o != l;
    return d;
}

// The ERP changed it: the copy holds other than what was sent or taken, and other than the order.
template <typename T> bool doErpMudou(const T &o, const T &b, const T &e, const T &l) {
    return o != b && o != e && o != l;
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
        const QString valor = QLatin1StringView(c.valor);
        const QVariant l = c.chave(vendedor);
        const QVariant o = c.chave(copia);
        const QVariant b = c.chave(base);
        const QVariant e = c.chave(enviado);
        // What the server holds of it is known: the copy shows it as it was being sent.
        if (e != b) {
            const bool mostra = o == e;
            if (mostra) {
                c.copiar(r.conhecido, enviado);
                conhecidosDoEnviado.insert(valor);
            }
            if (c.dinheiro)
                (mostra ? conhecidoDoEnviado : conhecidoDaBase) = true;
        }
        const Decisao d = decidir(l, o, b, e);
        const QString nome = QString::fromUtf8(c.nome);
        if (d.daCopia) {
            c.copiar(r.pedido, copia);
            r.alteracoes.append(doErpValor(valor, nome, c.texto(db, vendedor), c.texto(db, copia)));
            r.doEscritorio = true;
            dinheiroDoEscritorio = dinheiroDoEscritorio || c.dinheiro;
            daCopia.insert(valor);
            continue;
        }
        if (d.substituido)
            r.substituidos.append(doEscritorioValor(valor, nome, c.texto(db, copia)));
        // The order's own value goes: what the seller changed, or what was sent and the copy does
        // not show yet.
        if (d.doVendedor) {
            r.doVendedor = true;
            dinheiroDoVendedor = dinheiroDoVendedor || c.dinheiro;
        }
    }

    const qint64 idPedido = vendedor.pedido.id.value_or(0);
    for (const qint64 produto : produtosDe({&vendedor, &copia, &enviado, &base})) {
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
        const QString nomeProduto = nomeDoProduto(db, o.itens.isEmpty() ? l : o, produto);

        if (!linhaALinha({&l, &o, &b, &e})) {
            // The product's lines as one value: added, removed, or another number of them.
            const Decisao d = decidir(kl, ko, kb, ke);
            const QString nome = QStringLiteral("o item ") + nomeProduto;
            if (d.daCopia) {
                acrescentar(r.pedido, o, idPedido);
                r.alteracoes.append(doErpValor(valorDoProduto(produto), nome, textoDasLinhas(l.itens),
                                               textoDasLinhas(o.itens)));
                r.doEscritorio = true;
                dinheiroDoEscritorio = true;
                continue;
            }
            if (d.substituido)
                r.substituidos.append(
                    doEscritorioValor(valorDoProduto(produto), nome, textoDasLinhas(o.itens)));
            acrescentar(r.pedido, l, idPedido);
            if (d.doVendedor) {
                r.doVendedor = true;
                dinheiroDoVendedor = true;
            }
            continue;
        }

        // Line by line, each part of a line a value of its own.
        Linhas m = l;
        const qsizetype n = l.itens.size();
        for (qsizetype i = 0; i < n; ++i) {
            PedidoItem &linha = m.itens[i];
            const PedidoItem &li = l.itens.at(i);
            const PedidoItem &oi = o.itens.at(i);
            bool tomada = false;
            for (const Parte &parte : kPartes) {
                const Decisao d = decidir(parte.chave(li), parte.chave(oi), parte.chave(b.itens.at(i)),
                                          parte.chave(e.itens.at(i)));
                const QString valor = valorDaParte(produto, i, parte);
                const QString nome = nomeDaParte(parte, nomeProduto, i, n);
                if (d.daCopia) {
                    parte.copiar(linha, oi);
                    r.alteracoes.append(doErpValor(valor, nome, parte.texto(li), parte.texto(oi)));
                    r.doEscritorio = true;
                    dinheiroDoEscritorio = true;
                    tomada = true;
                    continue;
                }
                if (d.substituido)
                    r.substituidos.append(doEscritorioValor(valor, nome, parte.texto(oi)));
                if (d.doVendedor) {
                    r.doVendedor = true;
                    dinheiroDoVendedor = true;
                }
            }
            // A line all of the copy's is the copy's, its total included; one mixing both sides has
            // its total made again.
            if (tomada && chaveDaLinha(linha) == chaveDaLinha(oi))
                linha = oi;
            else if (tomada)
                linha.valorTotal = Helper::recalcularValorTotalItem(Helper::valoresDe(linha));
        }
        acrescentar(r.pedido, m, idPedido);
    }

    // What the server is known to hold: the last record's money, the one being sent's when the copy
    // shows all of it, or made again when it shows part of it.
    if (conhecidoDoEnviado && !conhecidoDaBase)
        totaisDe(r.conhecido, enviado);
    else if (conhecidoDoEnviado)
        refazerTotais(r.conhecido, conhecidosDoEnviado.contains(QStringLiteral("desconto")) ? enviado : base,
                      conhecidosDoEnviado.contains(QStringLiteral("acrescimo")) ? enviado : base);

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
        refazerTotais(r.pedido, daCopia.contains(QStringLiteral("desconto")) ? copia : vendedor,
                      daCopia.contains(QStringLiteral("acrescimo")) ? copia : vendedor);

    // The total the order then reads: the ERP's own one the seller's change replaced, or where the
    // copy's values moved it from what the seller's order read.
    if (totalDoErp && totalDifere(r.pedido, copia))
        r.substituidos.append(
            doEscritorioValor(kTotal, kNomeTotal, OrderNumberText::reais(copia.pedido.valorTotal)));
    else if (r.doEscritorio && totalDifere(r.pedido, vendedor))
        r.alteracoes.append(doErpValor(kTotal, kNomeTotal, OrderNumberText::reais(vendedor.pedido.valorTotal),
                                       OrderNumberText::reais(r.pedido.pedido.valorTotal)));
    return r;
}

ValorAlterado::Lista SyncPedidosMescla::alteracoesDoErp(DatabaseHelper &db, const Lado &base,
                                                        const std::optional<Lado> &emEnvio,
                                                        const Lado &vendedor, const Lado &copia) {
    const Lado &enviado = emEnvio ? *emEnvio : base;
    ValorAlterado::Lista alteracoes;
    for (const Campo &c : kCampos)
        if (doErpMudou(c.chave(copia), c.chave(base), c.chave(enviado), c.chave(vendedor)))
            alteracoes.append(doErpValor(QLatin1StringView(c.valor), QString::fromUtf8(c.nome),
                                         c.texto(db, enviado), c.texto(db, copia)));
    // The items as the merge meets them: a product's lines one by one where every side lists as
    // many, each part a value of its own; else the product's lines together.
    for (const qint64 produto : produtosDe({&enviado, &copia, &base, &vendedor})) {
        const Linhas o = linhasDe(copia, produto);
        const Linhas b = linhasDe(base, produto);
        const Linhas e = linhasDe(enviado, produto);
        const Linhas l = linhasDe(vendedor, produto);
        const QString nomeProduto = nomeDoProduto(db, o.itens.isEmpty() ? e : o, produto);
        if (!linhaALinha({&l, &o, &b, &e})) {
            if (doErpMudou(chaves(o.itens), chaves(b.itens), chaves(e.itens), chaves(l.itens)))
                alteracoes.append(doErpValor(valorDoProduto(produto), QStringLiteral("o item ") + nomeProduto,
                                             textoDasLinhas(e.itens), textoDasLinhas(o.itens)));
            continue;
        }
        const qsizetype n = o.itens.size();
        for (qsizetype i = 0; i < n; ++i)
            for (const Parte &parte : kPartes)
                if (doErpMudou(parte.chave(o.itens.at(i)), parte.chave(b.itens.at(i)),
                               parte.chave(e.itens.at(i)), parte.chave(l.itens.at(i))))
                    alteracoes.append(doErpValor(valorDaParte(produto, i, parte),
                                                 nomeDaParte(parte, nomeProduto, i, n),
                                                 parte.texto(e.itens.at(i)), parte.texto(o.itens.at(i))));
    }
    // Totals within 0.02 of each other agree (the ERP's rounding).
    if (totalDifere(copia, base) && totalDifere(copia, enviado) && totalDifere(copia, vendedor))
        alteracoes.append(doErpValor(kTotal, kNomeTotal, OrderNumberText::reais(enviado.pedido.valorTotal),
                                     OrderNumberText::reais(copia.pedido.valorTotal)));
    return alteracoes;
}
