#pragma once

#include "models/EnderecoCliente.h"
#include "models/TipoEndereco.h"

#include <QList>
#include <QSet>

#include <optional>

// The rules of a client's address list in the client form: one default address, the only one
// that may carry a default type ("PADRÃO"/"PRINCIPAL"), always first once chosen; a demoted
// default takes a billing type in its place. Plain functions over the list and the loaded types,
// so the section only shows what they decide.
namespace EnderecosRegras {

// The height of the address cards' page view: 62 % of the window's height, within 420 to 560.
int alturaAreaCartoes(int alturaTela);

// The address's type is a default type: by its type id when a loaded type has it, else by its
// description.
bool temTipoPadrao(const EnderecoCliente &endereco, const QList<TipoEndereco> &tipos);

// The default type ids the other addresses hold: a card offers none of them but its own.
QSet<qint64> tiposBloqueadosParaEndereco(const QList<EnderecoCliente> &lista,
                                         const QList<TipoEndereco> &tipos, int posicao);

// The type for an address that loses the default-like status: a billing type nobody else uses,
// else a non-default type nobody else uses, else any non-default type; none without one.
std::optional<TipoEndereco> tipoSubstitutoParaPadrao(const QList<TipoEndereco> &tipos,
                                                     const QSet<qint64> &usados);

// Leaves one default-like address (padrao set, or a default type): the first marked one, else
// the first; the others lose the mark and take a replacement type when there is one.
void garantirTipoPadraoUnico(QList<EnderecoCliente> &lista, const QList<TipoEndereco> &tipos);

// The first address of a client: the first default type (else the first type), or without any
// type loaded the built-in "PADRÃO" without a type id.
EnderecoCliente criarEnderecoPadrao(const QList<TipoEndereco> &tipos, qint64 idCliente, qint64 codFilial);

// The type of an added address: the first non-default type no address has, else the first
// non-default type, else the first type. None without types.
std::optional<TipoEndereco> tipoParaNovoEndereco(const QList<EnderecoCliente> &lista,
                                                 const QList<TipoEndereco> &tipos);

// A card's edit. One that comes back marked default becomes the only default and moves to the
// front, the previous default taking the billing type. Returns whether it moved to the front.
bool atualizarEndereco(QList<EnderecoCliente> &lista, const QList<TipoEndereco> &tipos, int posicao,
                       const EnderecoCliente &editado);

// The star: the address becomes the default (its type unchanged) and moves to the front.
void definirComoPadrao(QList<EnderecoCliente> &lista, const QList<TipoEndereco> &tipos, int posicao);

// False (nothing changes) for the default address while it is the only one. A removed default
// passes the mark to the new first address.
bool removerEndereco(QList<EnderecoCliente> &lista, int posicao);

// The form's list is the same as far as the section cares: same rows, same street fields.
bool listasIguais(const QList<EnderecoCliente> &a, const QList<EnderecoCliente> &b);

} // namespace EnderecosRegras
