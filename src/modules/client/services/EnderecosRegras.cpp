/*
 * Decides which entry of a client's address list is the default and which type each entry carries.
 * Choosing a default runs in a fixed order: rebaixarPadraoAnterior clears the marks and retypes
 * the old default, the chosen address moves to the front, and garantirTipoPadraoUnico settles any
 * default-like addresses left over. The lists are changed in place, and the functions that change
 * one at posicao need it to be a valid index.
 */
#include "modules/client/services/EnderecosRegras.h"

#include <algorithm>
#include <cmath>

namespace EnderecosRegras {

int alturaAreaCartoes(int alturaTela) {
    // A height of 800 gives 496; 600 would give 372 and is raised to 420; 1000 would give 620 and
    // is cut to 560.
    return std::clamp(int(std::lround(alturaTela * 0.62)), 420, 560);
}

namespace {

bool descricaoPadrao(const QString &descricao) {
    const QString normalizada = TipoEndereco::normalizarDescricao(descricao);
    // The literals have no accent, so "PADRÃO" matches only as far as normalizarDescricao folds it
    // to "PADRAO".
    return normalizada == QLatin1String("PADRAO") || normalizada == QLatin1String("PRINCIPAL");
}

bool pareceFavorito(const EnderecoCliente &endereco, const QList<TipoEndereco> &tipos) {
    return endereco.padrao || temTipoPadrao(endereco, tipos);
}

void aplicarTipo(EnderecoCliente &endereco, const TipoEndereco &tipo) {
    endereco.idTipoEnd = tipo.idTipoEnd;
    endereco.descTipoEndereco = tipo.descEndereco;
}

// The type a previous default takes when another address is chosen: exactly "FATURAMENTO" as
// stored (upper-cased only), whoever else has it.
std::optional<TipoEndereco> tipoParaAntigoPadrao(const QList<TipoEndereco> &tipos) {
    for (const TipoEndereco &tipo : tipos)
        if (tipo.descEndereco.toUpper() == QLatin1String("FATURAMENTO"))
            return tipo;
    for (const TipoEndereco &tipo : tipos)
        if (!tipo.isPadrao())
            return tipo;
    // Reached only when every loaded type is a default one.
    if (!tipos.isEmpty())
        return tipos.first();
    return std::nullopt;
}

// Steps shared by an edit marked default and the star: the mark leaves every address, and the
// previous default (another position) takes the billing type. With no type loaded it keeps its
// own.
void rebaixarPadraoAnterior(QList<EnderecoCliente> &lista, const QList<TipoEndereco> &tipos, int posicao) {
    // The old default must be found before the marks are cleared, since the mark is the only
    // record of it. Nothing moves here, so the caller's posicao stays valid afterwards.
    int anterior = -1;
    for (int i = 0; i < lista.size(); ++i)
        if (lista[i].padrao) {
            anterior = i;
            break;
        }
    for (EnderecoCliente &endereco : lista)
        endereco.padrao = false;
    // Choosing the address that is already the default leaves its type alone.
    if (anterior >= 0 && anterior != posicao)
        if (const std::optional<TipoEndereco> tipo = tipoParaAntigoPadrao(tipos))
            aplicarTipo(lista[anterior], *tipo);
}

} // namespace

bool temTipoPadrao(const EnderecoCliente &endereco, const QList<TipoEndereco> &tipos) {
    // A loaded type with the address's id settles the answer, even against the address's own text:
    // an id loaded as "ENTREGA" is no default type although the description still says "PADRÃO".
    if (endereco.idTipoEnd)
        for (const TipoEndereco &tipo : tipos)
            if (tipo.idTipoEnd == *endereco.idTipoEnd)
                return tipo.isPadrao();
    const QString descricao = endereco.descTipoEndereco.value_or(QString()).trimmed();
    return !descricao.isEmpty() && descricaoPadrao(descricao);
}

QSet<qint64> tiposBloqueadosParaEndereco(const QList<EnderecoCliente> &lista,
                                         const QList<TipoEndereco> &tipos, int posicao) {
    QSet<qint64> bloqueados;
    // An address that is default by description alone has no id to block and is passed over.
    for (int i = 0; i < lista.size(); ++i)
        if (i != posicao && lista[i].idTipoEnd && temTipoPadrao(lista[i], tipos))
            bloqueados.insert(*lista[i].idTipoEnd);
    return bloqueados;
}

std::optional<TipoEndereco> tipoSubstitutoParaPadrao(const QList<TipoEndereco> &tipos,
                                                     const QSet<qint64> &usados) {
    for (const TipoEndereco &tipo : tipos)
        if (TipoEndereco::normalizarDescricao(tipo.descEndereco) == QLatin1String("FATURAMENTO") &&
            !usados.contains(tipo.idTipoEnd))
            return tipo;
    for (const TipoEndereco &tipo : tipos)
        if (!tipo.isPadrao() && !usados.contains(tipo.idTipoEnd))
            return tipo;
    // The last pass ignores usados: sharing an ordinary type is preferred to keeping a default
    // one. With only default types loaded the result is none.
    for (const TipoEndereco &tipo : tipos)
        if (!tipo.isPadrao())
            return tipo;
    return std::nullopt;
}

void garantirTipoPadraoUnico(QList<EnderecoCliente> &lista, const QList<TipoEndereco> &tipos) {
    if (lista.size() < 2)
        return;
    QList<int> favoritos;
    for (int i = 0; i < lista.size(); ++i)
        if (pareceFavorito(lista[i], tipos))
            favoritos.append(i);
    // A single default-like address is left as it is, even when it has the type but not the mark.
    if (favoritos.size() < 2)
        return;
    int mantido = favoritos.first();
    // The mark outweighs the type: if address 0 only has a default type and address 1 is marked,
    // address 1 is kept.
    for (int i : favoritos)
        if (lista[i].padrao) {
            mantido = i;
            break;
        }
    lista[mantido].padrao = true;
    for (int i : favoritos) {
        if (i == mantido)
            continue;
        lista[i].padrao = false;
        // Rebuilt for each address, because earlier rounds have changed types. With types 1
        // "PADRÃO", 2 "FATURAMENTO" and 3 "ENTREGA" and three addresses of type 1, the first is
        // kept, the second takes 2, and the third then finds 1 and 2 in use and takes 3.
        QSet<qint64> usados;
        for (int j = 0; j < lista.size(); ++j)
            if (j != i && lista[j].idTipoEnd)
                usados.insert(*lista[j].idTipoEnd);
        if (const std::optional<TipoEndereco> tipo = tipoSubstitutoParaPadrao(tipos, usados))
            aplicarTipo(lista[i], *tipo);
    }
}

EnderecoCliente criarEnderecoPadrao(const QList<TipoEndereco> &tipos, qint64 idCliente, qint64 codFilial) {
    EnderecoCliente endereco;
    endereco.idCliente = idCliente;
    endereco.padrao = true;
    endereco.sincronizado = false;
    if (tipos.isEmpty()) {
        const TipoEndereco embutido{.idTipoEnd = 0,
                                    .codFilial = codFilial,
                                    .codTipoEnd = 0,
                                    .descEndereco = QStringLiteral("PADRÃO")};
        // Only the description is taken over, not the placeholder id 0, so temTipoPadrao has to
        // judge this address by its text.
        endereco.descTipoEndereco = embutido.descEndereco;
        return endereco;
    }
    TipoEndereco escolhido = tipos.first();
    for (const TipoEndereco &tipo : tipos)
        if (tipo.isPadrao()) {
            escolhido = tipo;
            break;
        }
    aplicarTipo(endereco, escolhido);
    return endereco;
}

std::optional<TipoEndereco> tipoParaNovoEndereco(const QList<EnderecoCliente> &lista,
                                                 const QList<TipoEndereco> &tipos) {
    QSet<qint64> usados;
    for (const EnderecoCliente &endereco : lista)
        if (endereco.idTipoEnd)
            usados.insert(*endereco.idTipoEnd);
    for (const TipoEndereco &tipo : tipos)
        if (!tipo.isPadrao() && !usados.contains(tipo.idTipoEnd))
            return tipo;
    for (const TipoEndereco &tipo : tipos)
        if (!tipo.isPadrao())
            return tipo;
    if (!tipos.isEmpty())
        return tipos.first();
    return std::nullopt;
}

bool atualizarEndereco(QList<EnderecoCliente> &lista, const QList<TipoEndereco> &tipos, int posicao,
                       const EnderecoCliente &editado) {
    bool movido = false;
    if (editado.padrao) {
        // The demotion comes before the move because posicao refers to the old order. Editing C as
        // default in [A, B, C], with A the old default, retypes A and gives [C, A, B].
        rebaixarPadraoAnterior(lista, tipos, posicao);
        lista.removeAt(posicao);
        lista.prepend(editado);
        // Also reported when posicao was already 0 and the order stays the same.
        movido = true;
    } else {
        lista[posicao] = editado;
    }
    // Needed for an unmarked edit too, since the edit may have brought in a default type.
    garantirTipoPadraoUnico(lista, tipos);
    return movido;
}

void definirComoPadrao(QList<EnderecoCliente> &lista, const QList<TipoEndereco> &tipos, int posicao) {
    rebaixarPadraoAnterior(lista, tipos, posicao);
    EnderecoCliente escolhido = lista.takeAt(posicao);
    // The demotion cleared this address's mark as well, so it is set again; as the only marked
    // entry it is then the one garantirTipoPadraoUnico keeps.
    escolhido.padrao = true;
    lista.prepend(escolhido);
    garantirTipoPadraoUnico(lista, tipos);
}

bool removerEndereco(QList<EnderecoCliente> &lista, int posicao) {
    const bool eraPadrao = lista[posicao].padrao;
    if (eraPadrao && lista.size() == 1)
        return false;
    lista.removeAt(posicao);
    // Only the mark passes on; the new first address keeps its type. An unmarked last address can
    // be removed, which leaves the list empty.
    if (eraPadrao && !lista.isEmpty())
        lista[0].padrao = true;
    return true;
}

bool listasIguais(const QList<EnderecoCliente> &a, const QList<EnderecoCliente> &b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const EnderecoCliente &x = a[i];
        const EnderecoCliente &y = b[i];
        // Rows are compared by position, so a new order counts as a difference. The default mark
        // and the type are not compared: lists that differ only there are equal.
        if (x.id != y.id || x.idPesEnd != y.idPesEnd || x.endereco != y.endereco || x.numero != y.numero ||
            x.bairro != y.bairro || x.cidade != y.cidade || x.uf != y.uf || x.cep != y.cep)
            return false;
    }
    return true;
}

} // namespace EnderecosRegras
