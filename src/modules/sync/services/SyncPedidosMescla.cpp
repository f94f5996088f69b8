#include "modules/sync/services/SyncPedidosMescla.h"

#include "database/DatabaseHelper.h"
#include "modules/order/OrderNumberText.h"
#include "modules/order/PedidoConteudo.h"
#include "modules/sync/services/SyncPedidosMesclaLinhas.h"
#include "modules/sync/services/SyncPedidosMesclaTotais.h"
#include "modules/sync/services/SyncPedidosUtils.h"

#include <QSet>

#include <algorithm>

namespace {

using Itens = QList<PedidoItem>;
using DaLinha = SyncPedidosMesclaLinhas;
using Chave = DaLinha::Chave;
using Totais = SyncPedidosMesclaTotais;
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

// The order's own discount or increase as it compares: in the unit the order keeps it.
QVariant ajuste(const Lado &l, bool desconto) {
    const QList<qint64> chave = Totais::chave(Totais::ajuste(l, desconto));
    return QVariantList{chave.at(0), chave.at(1)};
}

// One value of the order the seller can change, as an update carries it: which it is, how it
// compares, how it is taken from one side, and how the seller reads it.
struct Campo {
    const char *valor;
    const char *nome;
    bool dinheiro; // part of the order's money: a mix of both sides makes the totals again
    QVariant (*chave)(const Lado &);
    void (*copiar)(Lado &destino, const Lado &origem);
    // As the seller reads it; `outro`: the other side of the words, whose unit a discount or
    // increase of none is written in.
    QString (*texto)(DatabaseHelper &, const Lado &lado, const Lado &outro);
};

const Campo kCampos[] = {
    {"cliente", "Cliente", false, [](const Lado &l) { return QVariant(l.pedido.idCliente); },
     [](Lado &d, const Lado &o) {
         d.pedido.idCliente = o.pedido.idCliente;
         d.pedido.idPessoaCliente = o.pedido.idPessoaCliente;
         d.pedido.clienteSnapshot = o.pedido.clienteSnapshot;
     },
     [](DatabaseHelper &db, const Lado &l, const Lado &) {
         const std::optional<Cliente> c = db.getCliente(l.pedido.idCliente);
         return c ? c->razaoSocial.simplified() : QString::number(l.pedido.idCliente);
     }},
    {"filial", "Filial", false, [](const Lado &l) { return opcional(l.pedido.codFilial); },
     [](Lado &d, const Lado &o) {
         d.pedido.codFilial = o.pedido.codFilial;
         d.pedido.idLoja = o.pedido.idLoja;
     },
     [](DatabaseHelper &db, const Lado &l, const Lado &) {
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
     [](DatabaseHelper &db, const Lado &l, const Lado &) {
         const std::optional<TabelaPreco> t =
             l.pedido.idTabelaPreco ? db.getTabelaPreco(*l.pedido.idTabelaPreco) : std::nullopt;
         return t ? t->nome : doErp(l.erp->tabelaPreco);
     }},
    {"data_pedido", "Data do pedido", false,
     [](const Lado &l) { return QVariant(PedidoConteudo::minuto(l.pedido.dataPedido)); },
     [](Lado &d, const Lado &o) { d.pedido.dataPedido = o.pedido.dataPedido; },
     [](DatabaseHelper &, const Lado &l, const Lado &) {
         return l.pedido.dataPedido.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
     }},
    {"tipo", "Tipo", false, [](const Lado &l) { return QVariant(static_cast<int>(l.pedido.tipo)); },
     [](Lado &d, const Lado &o) { d.pedido.tipo = o.pedido.tipo; },
     [](DatabaseHelper &, const Lado &l, const Lado &) {
         return l.pedido.tipo == TipoPedido::bonificacao ? QStringLiteral("Bonificação")
                                                         : QStringLiteral("Venda");
     }},
    {"forma", "Forma de pagamento", false, [](const Lado &l) { return opcional(l.erp->forma); },
     [](Lado &d, const Lado &o) {
         d.pedido.idForma = o.pedido.idForma;
         d.erp->forma = o.erp->forma;
     },
     [](DatabaseHelper &db, const Lado &l, const Lado &) {
         const std::optional<FormaPagamento> f =
             l.pedido.idForma ? db.getFormaPagamento(*l.pedido.idForma) : std::nullopt;
         return f ? ouNenhuma(f->descricao) : doErp(l.erp->forma);
     }},
    {"condicao", "Condição de pagamento", false, [](const Lado &l) { return opcional(l.erp->condicao); },
     [](Lado &d, const Lado &o) {
         d.pedido.idCondicao = o.pedido.idCondicao;
         d.erp->condicao = o.erp->condicao;
     },
     [](DatabaseHelper &db, const Lado &l, const Lado &) {
         const std::optional<CondicaoPagamento> c =
             l.pedido.idCondicao ? db.getCondicaoPagamento(*l.pedido.idCondicao) : std::nullopt;
         return c ? ouNenhuma(c->descricao) : doErp(l.erp->condicao);
     }},
    {"observacoes", "Observações", false,
     [](const Lado &l) { return QVariant(PedidoConteudo::texto(l.pedido.observacoes)); },
     [](Lado &d, const Lado &o) { d.pedido.observacoes = o.pedido.observacoes; },
     [](DatabaseHelper &, const Lado &l, const Lado &) {
         const QString texto = PedidoConteudo::texto(l.pedido.observacoes);
         return texto.isEmpty() ? QStringLiteral("sem observações") : texto;
     }},
    {"frete", "Frete", true, [](const Lado &l) { return QVariant(PedidoConteudo::centavos(l.pedido.frete)); },
     [](Lado &d, const Lado &o) { d.pedido.frete = o.pedido.frete; },
     [](DatabaseHelper &, const Lado &l, const Lado &) { return OrderNumberText::reais(l.pedido.frete); }},
    {"seguro", "Seguro", true,
     [](const Lado &l) { return QVariant(PedidoConteudo::centavos(l.pedido.seguro)); },
     [](Lado &d, const Lado &o) { d.pedido.seguro = o.pedido.seguro; },
     [](DatabaseHelper &, const Lado &l, const Lado &) { return OrderNumberText::reais(l.pedido.seguro); }},
    {"outras_despesas", "Outras despesas", true,
     [](const Lado &l) { return QVariant(PedidoConteudo::centavos(l.pedido.outrasDespesas)); },
     [](Lado &d, const Lado &o) { d.pedido.outrasDespesas = o.pedido.outrasDespesas; },
     [](DatabaseHelper &, const Lado &l, const Lado &) {
         return OrderNumberText::reais(l.pedido.outrasDespesas);
     }},
    {"desconto", "Desconto", true, [](const Lado &l) { return ajuste(l, true); },
     [](Lado &d, const Lado &o) { d.pedido.descontoPercentual = o.pedido.descontoPercentual; },
     [](DatabaseHelper &, const Lado &l, const Lado &o) {
         return Totais::texto(Totais::ajuste(l, true), Totais::ajuste(o, true));
     }},
    {"acrescimo", "Acréscimo", true, [](const Lado &l) { return ajuste(l, false); },
     [](Lado &d, const Lado &o) { d.pedido.acrescimoPercentual = o.pedido.acrescimoPercentual; },
     [](DatabaseHelper &, const Lado &l, const Lado &o) {
         return Totais::texto(Totais::ajuste(l, false), Totais::ajuste(o, false));
     }},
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

// A product's lines as their parts, in any order.
QList<Chave> chaves(const Itens &linhas) {
    QList<Chave> out;
    for (const PedidoItem &i : linhas)
        out.append(DaLinha::chave(i));
    std::sort(out.begin(), out.end());
    return out;
}

// Whether the lines name a product this computer has no row for.
bool semProdutoLocal(const Linhas &linhas) {
    return std::any_of(linhas.itens.cbegin(), linhas.itens.cend(),
                       [](const PedidoItem &i) { return i.idProduto == 0; });
}

QString textoDasLinhas(const Itens &linhas) {
    if (linhas.isEmpty())
        return DaLinha::texto(nullptr);
    QStringList partes;
    for (const PedidoItem &i : linhas)
        partes.append(DaLinha::texto(&i));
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

// What is told of one line of a product: a part of it (`parte`), or the line whole.
struct Dito {
    const DaLinha::Parte *parte = nullptr;
    Valor::Quem quem = Valor::Quem::erp;
    std::optional<QString> de;
    QString para;
};

// One line of a product once merged: the line the order then holds (none when it leaves the
// order), and what is told of it.
struct LinhaMesclada {
    std::optional<PedidoItem> linha;
    std::optional<qint64> produtoErp;
    // Where it stands: the seller's lines in the seller's order, then the copy's in the copy's.
    std::pair<int, qsizetype> ordem{};
    Chave assinatura; // of the line as it stood, for a line that leaves the order
    QList<Dito> ditos;
};

// The product's told values, each named by its line's place in what the order then holds (a line
// that leaves it after those), as every path names them; a product of one line is named as the
// product.
ValorAlterado::Lista nomear(QList<LinhaMesclada> &linhas, qint64 produto, const QString &nomeProduto) {
    std::stable_sort(linhas.begin(), linhas.end(), [](const LinhaMesclada &a, const LinhaMesclada &b) {
        if (a.linha.has_value() != b.linha.has_value())
            return a.linha.has_value();
        return a.linha ? a.ordem < b.ordem : a.assinatura < b.assinatura;
    });
    const qsizetype mantidas = std::count_if(linhas.cbegin(), linhas.cend(),
                                             [](const LinhaMesclada &l) { return l.linha.has_value(); });
    ValorAlterado::Lista valores;
    for (qsizetype i = 0; i < linhas.size(); ++i)
        for (const Dito &d : std::as_const(linhas.at(i).ditos)) {
            QString valor = valorDoProduto(produto);
            QString nome;
            if (d.parte) {
                // "o preço de Açúcar Cristal 1kg", with the line when the product has several.
                valor += QStringLiteral("/%1/%2").arg(i).arg(QLatin1StringView(d.parte->valor));
                nome = QString::fromUtf8(d.parte->nome) + QStringLiteral(" de ") + nomeProduto;
            } else {
                if (linhas.size() > 1)
                    valor += QStringLiteral("/%1").arg(i);
                nome = QStringLiteral("o item ") + nomeProduto;
            }
            if (mantidas > 1 && linhas.at(i).linha)
                nome += QStringLiteral(" (linha %1)").arg(i + 1);
            valores.append({valor, nome, d.de, d.para, d.quem});
        }
    return valores;
}

const PedidoItem *na(const Linhas &lado, const std::optional<qsizetype> &i) {
    return i ? &lado.itens.at(*i) : nullptr;
}

Chave chaveOuNenhuma(const PedidoItem *linha) {
    return linha ? DaLinha::chave(*linha) : Chave{};
}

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

const QString kTotal = QStringLiteral("total");
const QString kNomeTotal = QStringLiteral("Total");

// Which side the order's money is taken from, where the sides differ.
struct Dinheiro {
    bool doVendedor = false;
    bool doEscritorio = false;
};

// One line met on the four sides, merged: each part a value of its own where every side holds the
// line, else the line whole.
LinhaMesclada mesclarLinha(const DaLinha::Linha &g, const Linhas &l, const Linhas &o, const Linhas &b,
                           const Linhas &e, SyncPedidosMescla::Resultado &r, Dinheiro &dinheiro) {
    const PedidoItem *li = na(l, g.em[DaLinha::vendedor]);
    const PedidoItem *oi = na(o, g.em[DaLinha::copia]);
    const PedidoItem *bi = na(b, g.em[DaLinha::base]);
    const PedidoItem *ei = na(e, g.em[DaLinha::enviado]);
    LinhaMesclada m;
    m.ordem = li ? std::pair{0, *g.em[DaLinha::vendedor]} : std::pair{1, g.em[DaLinha::copia].value_or(0)};
    for (const PedidoItem *lado : {ei, bi, li, oi})
        if (lado && m.assinatura.isEmpty())
            m.assinatura = DaLinha::assinatura(*lado);
    if (!g.temTodos()) {
        // The line whole: one side added it, or removed it.
        const Decisao d =
            decidir(chaveOuNenhuma(li), chaveOuNenhuma(oi), chaveOuNenhuma(bi), chaveOuNenhuma(ei));
        if (d.daCopia) {
            if (oi) {
                m.linha = *oi;
                m.produtoErp = o.produtos.at(*g.em[DaLinha::copia]);
            }
            m.ditos.append({nullptr, Valor::Quem::erp, DaLinha::texto(li), DaLinha::texto(oi)});
            r.doEscritorio = true;
            dinheiro.doEscritorio = true;
            return m;
        }
        if (d.substituido)
            m.ditos.append({nullptr, Valor::Quem::escritorio, std::nullopt, DaLinha::texto(oi)});
        if (li) {
            m.linha = *li;
            m.produtoErp = l.produtos.at(*g.em[DaLinha::vendedor]);
        }
        if (d.doVendedor) {
            r.doVendedor = true;
            dinheiro.doVendedor = true;
        }
        return m;
    }
    PedidoItem linha = *li;
    bool tomada = false;
    for (const DaLinha::Parte &parte : DaLinha::partes()) {
        const Decisao d = decidir(parte.chave(*li), parte.chave(*oi), parte.chave(*bi), parte.chave(*ei));
        if (d.daCopia) {
            parte.copiar(linha, *oi);
            m.ditos.append({&parte, Valor::Quem::erp, parte.texto(*li, *oi), parte.texto(*oi, *li)});
            r.doEscritorio = true;
            dinheiro.doEscritorio = true;
            tomada = true;
            continue;
        }
        if (d.substituido)
            m.ditos.append({&parte, Valor::Quem::escritorio, std::nullopt, parte.texto(*oi, *li)});
        if (d.doVendedor) {
            r.doVendedor = true;
            dinheiro.doVendedor = true;
        }
    }
    // A line all of the copy's is the copy's, its total included; one mixing both sides has its
    // amounts made again from its values.
    if (tomada && DaLinha::chave(linha) == DaLinha::chave(*oi))
        linha = *oi;
    else if (tomada)
        DaLinha::refazer(linha);
    m.linha = linha;
    m.produtoErp = l.produtos.at(*g.em[DaLinha::vendedor]);
    return m;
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
    Dinheiro dinheiro;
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
            r.alteracoes.append(
                doErpValor(valor, nome, c.texto(db, vendedor, copia), c.texto(db, copia, vendedor)));
            r.doEscritorio = true;
            dinheiro.doEscritorio = dinheiro.doEscritorio || c.dinheiro;
            daCopia.insert(valor);
            continue;
        }
        if (d.substituido)
            r.substituidos.append(doEscritorioValor(valor, nome, c.texto(db, copia, vendedor)));
        // The order's own value goes: what the seller changed, or what was sent and the copy does
        // not show yet.
        if (d.doVendedor) {
            r.doVendedor = true;
            dinheiro.doVendedor = dinheiro.doVendedor || c.dinheiro;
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
        dinheiro.doEscritorio = dinheiro.doEscritorio || (semLocal && !l.itens.isEmpty());
        const auto kl = chaves(l.itens);
        const auto ko = chaves(o.itens);
        const auto kb = chaves(b.itens);
        const auto ke = chaves(e.itens);
        if (ke != kb)
            (ko == ke ? conhecidoDoEnviado : conhecidoDaBase) = true;
        acrescentar(r.conhecido, ko == ke && ke != kb ? e : b, idPedido);
        const QString nomeProduto = nomeDoProduto(db, o.itens.isEmpty() ? l : o, produto);

        const std::optional<QList<DaLinha::Linha>> pares =
            DaLinha::parear({&l.itens, &o.itens, &b.itens, &e.itens});
        if (!pares) {
            // The lines do not pair one to one: the product's lines are one value.
            const Decisao d = decidir(kl, ko, kb, ke);
            const QString nome = QStringLiteral("o item ") + nomeProduto;
            if (d.daCopia) {
                acrescentar(r.pedido, o, idPedido);
                r.alteracoes.append(doErpValor(valorDoProduto(produto), nome, textoDasLinhas(l.itens),
                                               textoDasLinhas(o.itens)));
                r.doEscritorio = true;
                dinheiro.doEscritorio = true;
                continue;
            }
            if (d.substituido)
                r.substituidos.append(
                    doEscritorioValor(valorDoProduto(produto), nome, textoDasLinhas(o.itens)));
            acrescentar(r.pedido, l, idPedido);
            if (d.doVendedor) {
                r.doVendedor = true;
                dinheiro.doVendedor = true;
            }
            continue;
        }

        // Line by line: each line a value of its own, each part of a line every side holds too.
        QList<LinhaMesclada> linhas;
        for (const DaLinha::Linha &g : *pares)
            linhas.append(mesclarLinha(g, l, o, b, e, r, dinheiro));
        for (const Valor &v : nomear(linhas, produto, nomeProduto))
            (v.quem == Valor::Quem::erp ? r.alteracoes : r.substituidos).append(v);
        Linhas m;
        for (const LinhaMesclada &x : std::as_const(linhas))
            if (x.linha) {
                m.itens.append(*x.linha);
                m.produtos.append(x.produtoErp);
            }
        acrescentar(r.pedido, m, idPedido);
    }

    // What the server is known to hold: the last record's money, the one being sent's when the copy
    // shows all of it, or made again when it shows part of it.
    if (conhecidoDoEnviado && !conhecidoDaBase)
        Totais::deUmLado(r.conhecido, enviado);
    else if (conhecidoDoEnviado)
        Totais::refazer(r.conhecido,
                        conhecidosDoEnviado.contains(QStringLiteral("desconto")) ? enviado : base,
                        conhecidosDoEnviado.contains(QStringLiteral("acrescimo")) ? enviado : base);

    // The ERP's own total (one the copy's parts do not make, as when the ERP takes an order in at
    // another total): the order takes it while the seller changed none of the money; otherwise the
    // seller's goes and the ERP's is told.
    const bool totalDoErp =
        Totais::difere(copia, base) && Totais::difere(copia, enviado) && Totais::proprio(copia);
    if (totalDoErp && !dinheiro.doVendedor) {
        dinheiro.doEscritorio = true;
        r.doEscritorio = true;
    }

    // The money: one side's as it stands, or, when both gave to it, made again from the order's
    // lines as a save makes it.
    if (!(dinheiro.doEscritorio && dinheiro.doVendedor))
        Totais::deUmLado(r.pedido, dinheiro.doEscritorio ? copia : vendedor);
    else
        Totais::refazer(r.pedido, daCopia.contains(QStringLiteral("desconto")) ? copia : vendedor,
                        daCopia.contains(QStringLiteral("acrescimo")) ? copia : vendedor);

    // The total the order then reads: the ERP's own one the seller's change replaced, or where the
    // copy's values moved it from what the seller's order read.
    if (totalDoErp && Totais::difere(r.pedido, copia))
        r.substituidos.append(
            doEscritorioValor(kTotal, kNomeTotal, OrderNumberText::reais(copia.pedido.valorTotal)));
    else if (r.doEscritorio && Totais::difere(r.pedido, vendedor))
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
                                         c.texto(db, enviado, copia), c.texto(db, copia, enviado)));
    // The items as the merge meets them: a product's lines met line to line, each part a value of
    // its own where every side holds the line, else the line whole; the product's lines together
    // where they do not pair one to one.
    for (const qint64 produto : produtosDe({&enviado, &copia, &base, &vendedor})) {
        const Linhas o = linhasDe(copia, produto);
        const Linhas b = linhasDe(base, produto);
        const Linhas e = linhasDe(enviado, produto);
        const Linhas l = linhasDe(vendedor, produto);
        const QString nomeProduto = nomeDoProduto(db, o.itens.isEmpty() ? e : o, produto);
        const std::optional<QList<DaLinha::Linha>> pares =
            DaLinha::parear({&l.itens, &o.itens, &b.itens, &e.itens});
        if (!pares) {
            if (doErpMudou(chaves(o.itens), chaves(b.itens), chaves(e.itens), chaves(l.itens)))
                alteracoes.append(doErpValor(valorDoProduto(produto), QStringLiteral("o item ") + nomeProduto,
                                             textoDasLinhas(e.itens), textoDasLinhas(o.itens)));
            continue;
        }
        // Each line named by its place in the copy, which the order takes.
        QList<LinhaMesclada> linhas;
        for (const DaLinha::Linha &g : *pares) {
            const PedidoItem *li = na(l, g.em[DaLinha::vendedor]);
            const PedidoItem *oi = na(o, g.em[DaLinha::copia]);
            const PedidoItem *bi = na(b, g.em[DaLinha::base]);
            const PedidoItem *ei = na(e, g.em[DaLinha::enviado]);
            LinhaMesclada m;
            if (oi) {
                m.linha = *oi;
                m.ordem = {1, *g.em[DaLinha::copia]};
            }
            for (const PedidoItem *lado : {ei, bi, li})
                if (lado && m.assinatura.isEmpty())
                    m.assinatura = DaLinha::assinatura(*lado);
            if (!g.temTodos()) {
                if (doErpMudou(chaveOuNenhuma(oi), chaveOuNenhuma(bi), chaveOuNenhuma(ei),
                               chaveOuNenhuma(li)))
                    m.ditos.append({nullptr, Valor::Quem::erp, DaLinha::texto(ei), DaLinha::texto(oi)});
            } else {
                for (const DaLinha::Parte &parte : DaLinha::partes())
                    if (doErpMudou(parte.chave(*oi), parte.chave(*bi), parte.chave(*ei), parte.chave(*li)))
                        m.ditos.append(
                            {&parte, Valor::Quem::erp, parte.texto(*ei, *oi), parte.texto(*oi, *ei)});
            }
            linhas.append(m);
        }
        alteracoes.append(nomear(linhas, produto, nomeProduto));
    }
    // Totals within 0.02 of each other agree (the ERP's rounding).
    if (Totais::difere(copia, base) && Totais::difere(copia, enviado) && Totais::difere(copia, vendedor))
        alteracoes.append(doErpValor(kTotal, kNomeTotal, OrderNumberText::reais(enviado.pedido.valorTotal),
                                     OrderNumberText::reais(copia.pedido.valorTotal)));
    return alteracoes;
}
