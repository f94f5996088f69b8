#pragma once

#include "models/TipoEndereco.h"
#include "modules/client/models/CnpjData.h"
#include "modules/client/services/ClienteFormDados.h"

// The company-registry answer applied to the form.
namespace ClienteCnpjPreenchimento {

// The registry's regime as the form offers it: the two known texts as they are, else by whether
// it mentions "simples". None for a blank text.
std::optional<QString> regime(const std::optional<QString> &texto);

// Names only where empty, the state registration always, a phone and an e-mail only when the form
// has none, the regime, and the registry's address on the first address (tipoPadrao: the
// branch's "PADRÃO" type, used when the form has no address yet).
void aplicar(ClienteFormDados &dados, const CnpjData &data, qint64 idCliente,
             const std::optional<TipoEndereco> &tipoPadrao, const QDateTime &agora);

void atualizarEndereco(QList<EnderecoCliente> &enderecos, const CnpjData &data, qint64 idCliente,
                       const std::optional<TipoEndereco> &tipoPadrao);

} // namespace ClienteCnpjPreenchimento
