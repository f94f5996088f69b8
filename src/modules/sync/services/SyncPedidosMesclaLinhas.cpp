#include "modules/sync/services/SyncPedidosMesclaLinhas.h"

#include "modules/order/OrderNumberText.h"
#include "modules/order/PedidoCalculosHelper.h"
#include "modules/order/PedidoConteudo.h"

#include <algorithm>

namespace {

using L = SyncPedidosMesclaLinhas;
using Chave = L::Chave;
using Helper = PedidoCalculosHelper;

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

// As the seller reads it: the percentage that applies, else the amount in R$; none in the unit of
// the other side's, so that both sides of the words name one unit.
QString ajusteDaLinha(const std::optional<double> &percentual, const std::optional<double> &valor,
                      const std::optional<double> &percentualDaOutra) {
    if (percentualAplicado(percentual))
        return OrderNumberText::fixed(*percentual, 2) + QLatin1Char('%');
    if (PedidoConteudo::centavos(valor.value_or(0)) == 0 && percentualAplicado(percentualDaOutra))
        return OrderNumberText::fixed(0, 2) + QLatin1Char('%');
    return OrderNumberText::reais(valor.value_or(0));
}

const std::array<L::Parte, 4> kPartes{{
    {"quantidade", "a quantidade",
     [](const PedidoItem &i) { return Chave{PedidoConteudo::quatroDecimais(i.quantidade)}; },
     [](PedidoItem &d, const PedidoItem &o) { d.quantidade = o.quantidade; },
     [](const PedidoItem &i, const PedidoItem &) { return OrderNumberText::quantidade(i.quantidade); }},
    {"preco", "o preço",
     [](const PedidoItem &i) {
         return Chave{PedidoConteudo::quatroDecimais(i.precoUnitario),
                      PedidoConteudo::quatroDecimais(i.precoNegociado.value_or(i.precoUnitario))};
     },
     [](PedidoItem &d, const PedidoItem &o) {
         d.precoUnitario = o.precoUnitario;
         d.precoNegociado = o.precoNegociado;
     },
     [](const PedidoItem &i, const PedidoItem &) {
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
     [](const PedidoItem &i, const PedidoItem &outra) {
         return ajusteDaLinha(i.descontoPercentual, i.descontoValor, outra.descontoPercentual);
     }},
    {"acrescimo", "o acréscimo",
     [](const PedidoItem &i) { return chaveDoAjuste(i.acrescimoPercentual, i.acrescimoValor); },
     [](PedidoItem &d, const PedidoItem &o) {
         d.acrescimoPercentual = o.acrescimoPercentual;
         d.acrescimoValor = o.acrescimoValor;
     },
     [](const PedidoItem &i, const PedidoItem &outra) {
         return ajusteDaLinha(i.acrescimoPercentual, i.acrescimoValor, outra.acrescimoPercentual);
     }},
}};

// The lines of the four sides as they are met, one line to each entry.
class Pareamento {
public:
    explicit Pareamento(const std::array<const L::Itens *, L::kLados> &lados)
        : lados_(lados) {
        for (qsizetype i = 0; i < lados_[L::enviado]->size(); ++i) {
            L::Linha linha;
            linha.em[L::enviado] = i;
            linhas_.append(linha);
        }
    }

    // Every line of `lado`.
    QList<qsizetype> todas(L::Lado lado) const {
        QList<qsizetype> out;
        for (qsizetype x = 0; x < lados_[lado]->size(); ++x)
            out.append(x);
        return out;
    }
    // The entries holding a line of some side of `referencias` and of none of `sem`.
    QList<qsizetype> entradas(std::initializer_list<L::Lado> referencias,
                              std::initializer_list<L::Lado> sem = {}) const {
        QList<qsizetype> out;
        for (qsizetype g = 0; g < linhas_.size(); ++g) {
            const auto tem = [&](L::Lado r) { return linhas_.at(g).em[r].has_value(); };
            if (std::any_of(referencias.begin(), referencias.end(), tem) &&
                std::none_of(sem.begin(), sem.end(), tem))
                out.append(g);
        }
        return out;
    }

    // Meets the `livres` lines of `lado` with the `candidatas` entries, compared with their lines of
    // `referencias`: the lines left over, none when lines are left over on both sides in different
    // numbers.
    std::optional<QList<qsizetype>> juntar(L::Lado lado, QList<qsizetype> livres, QList<qsizetype> candidatas,
                                           std::initializer_list<L::Lado> referencias) {
        const L::Itens &itens = *lados_[lado];
        // Equal lines first: those alike on most sides before.
        QList<Par> iguais;
        for (const qsizetype x : std::as_const(livres)) {
            const Chave chave = L::chave(itens.at(x));
            for (const qsizetype g : std::as_const(candidatas)) {
                if (std::none_of(referencias.begin(), referencias.end(),
                                 [&](L::Lado r) { return chaveEm(g, r) == chave; }))
                    continue;
                int pontos = 0;
                for (int s = 0; s < L::kLados; ++s)
                    pontos += linhas_.at(g).em[s] && chaveEm(g, L::Lado(s)) == chave;
                iguais.append({x, g, pontos});
            }
        }
        tomar(lado, iguais, livres, candidatas);

        // The rest, one to one.
        if (livres.isEmpty() || candidatas.isEmpty())
            return livres;
        if (livres.size() != candidatas.size())
            return std::nullopt;
        QList<Par> restantes;
        for (const qsizetype x : std::as_const(livres))
            for (const qsizetype g : std::as_const(candidatas)) {
                const PedidoItem &referencia = linhaEm(g, referencias);
                int pontos = 0;
                for (const L::Parte &p : kPartes)
                    pontos += p.chave(itens.at(x)) == p.chave(referencia);
                restantes.append({x, g, pontos});
            }
        tomar(lado, restantes, livres, candidatas);
        return livres;
    }

    // Lines of `lado` no other side holds: each an entry of its own.
    void novas(L::Lado lado, const QList<qsizetype> &livres) {
        for (const qsizetype x : livres) {
            L::Linha linha;
            linha.em[lado] = x;
            linhas_.append(linha);
        }
    }

    QList<L::Linha> linhas() const { return linhas_; }

private:
    struct Par {
        qsizetype linha; // of the side being met
        qsizetype entrada;
        int pontos;
    };

    Chave chaveEm(qsizetype g, L::Lado lado) const {
        const std::optional<qsizetype> &i = linhas_.at(g).em[lado];
        return i ? L::chave(lados_[lado]->at(*i)) : Chave{};
    }
    // The entry's line of the first of `referencias` that holds one.
    const PedidoItem &linhaEm(qsizetype g, std::initializer_list<L::Lado> referencias) const {
        for (const L::Lado r : referencias)
            if (const std::optional<qsizetype> &i = linhas_.at(g).em[r])
                return lados_[r]->at(*i);
        return lados_[*referencias.begin()]->first(); // never: candidates hold a reference
    }
    // What an entry holds on every side, for ties.
    QList<Chave> assinaturaDe(qsizetype g) const {
        QList<Chave> out;
        for (int s = 0; s < L::kLados; ++s) {
            const std::optional<qsizetype> &i = linhas_.at(g).em[s];
            out.append(i ? L::assinatura(lados_[s]->at(*i)) : Chave{});
        }
        return out;
    }

    // Takes the pairs by most points, ties going by what the lines hold, each line and entry once.
    void tomar(L::Lado lado, QList<Par> pares, QList<qsizetype> &livres, QList<qsizetype> &candidatas) {
        const L::Itens &itens = *lados_[lado];
        std::stable_sort(pares.begin(), pares.end(), [&](const Par &a, const Par &b) {
            if (a.pontos != b.pontos)
                return a.pontos > b.pontos;
            const Chave sa = L::assinatura(itens.at(a.linha));
            const Chave sb = L::assinatura(itens.at(b.linha));
            if (sa != sb)
                return sa < sb;
            return assinaturaDe(a.entrada) < assinaturaDe(b.entrada);
        });
        for (const Par &p : std::as_const(pares)) {
            if (!livres.contains(p.linha) || !candidatas.contains(p.entrada))
                continue;
            linhas_[p.entrada].em[lado] = p.linha;
            livres.removeOne(p.linha);
            candidatas.removeOne(p.entrada);
        }
    }

    const std::array<const L::Itens *, L::kLados> &lados_;
    QList<L::Linha> linhas_;
};

} // namespace

const std::array<SyncPedidosMesclaLinhas::Parte, 4> &SyncPedidosMesclaLinhas::partes() {
    return kPartes;
}

SyncPedidosMesclaLinhas::Chave SyncPedidosMesclaLinhas::chave(const PedidoItem &linha) {
    Chave chave;
    for (const Parte &p : kPartes)
        chave.append(p.chave(linha));
    return chave;
}

SyncPedidosMesclaLinhas::Chave SyncPedidosMesclaLinhas::assinatura(const PedidoItem &linha) {
    Chave c = chave(linha);
    c << PedidoConteudo::centavos(linha.descontoValor.value_or(0))
      << PedidoConteudo::centavos(linha.acrescimoValor.value_or(0))
      << PedidoConteudo::centavos(linha.valorTotal) << (linha.precoNegociado ? 1 : 0) << linha.idProduto;
    return c;
}

QString SyncPedidosMesclaLinhas::texto(const PedidoItem *linha) {
    if (!linha)
        return QStringLiteral("fora do pedido");
    return QStringLiteral("quantidade %1, %2")
        .arg(OrderNumberText::quantidade(linha->quantidade), OrderNumberText::reais(linha->valorTotal));
}

void SyncPedidosMesclaLinhas::refazer(PedidoItem &linha) {
    const Helper::AjustesItem a = Helper::ajustesItem(Helper::valoresDe(linha));
    const auto refeito = [](const std::optional<double> &percentual, const std::optional<double> &valor,
                            double aplicado) -> std::optional<double> {
        if (!valor || *valor <= 0)
            return valor;
        return percentualAplicado(percentual) ? std::optional(aplicado) : valor;
    };
    linha.descontoValor = refeito(linha.descontoPercentual, linha.descontoValor, a.desconto);
    linha.descontoValor = Helper::descontoValorAplicado(linha);
    linha.acrescimoValor = refeito(linha.acrescimoPercentual, linha.acrescimoValor, a.acrescimo);
    linha.valorTotal = Helper::recalcularValorTotalItem(Helper::valoresDe(linha));
}

bool SyncPedidosMesclaLinhas::Linha::temTodos() const {
    return std::all_of(em.cbegin(), em.cend(),
                       [](const std::optional<qsizetype> &i) { return i.has_value(); });
}

std::optional<QList<SyncPedidosMesclaLinhas::Linha>>
SyncPedidosMesclaLinhas::parear(const std::array<const Itens *, kLados> &lados) {
    Pareamento p(lados);
    for (const Lado lado : {base, vendedor}) {
        const std::optional<QList<qsizetype>> restantes =
            p.juntar(lado, p.todas(lado), p.entradas({enviado}), {enviado});
        if (!restantes)
            return std::nullopt;
        p.novas(lado, *restantes);
    }
    std::optional<QList<qsizetype>> restantes =
        p.juntar(copia, p.todas(copia), p.entradas({enviado, base}), {enviado, base});
    // Lines the office added meet those the seller added: one line both keyed in is one value.
    if (restantes)
        restantes = p.juntar(copia, *restantes, p.entradas({vendedor}, {enviado, base}), {vendedor});
    if (!restantes)
        return std::nullopt;
    p.novas(copia, *restantes);
    return p.linhas();
}
