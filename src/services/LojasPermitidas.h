#pragma once

#include "models/Loja.h"
#include "models/Usuario.h"
#include "services/UsuarioPermissaoService.h"

#include <QJsonValue>
#include <QList>

#include <functional>
#include <optional>

// Which local stores the home screen offers: the branches the ERP grants the logged-in person,
// every local store while the ERP cannot be asked, none when it grants nothing.
class LojasPermitidas {
public:
    // The branch grants of an ERP person (UsuarioPermissaoService::listarFiliaisDisponiveis in the
    // application). May throw; the offer then holds no store.
    using ConsultaFiliais = std::function<UsuarioPermissaoService::FiliaisDisponiveis(qint64 idPessoa)>;

    struct Oferta {
        QList<Loja> lojas;
        // The user may switch stores: more than one branch granted, or more than one local store
        // while offline.
        bool temMultiplasLojas = false;
    };

    // The branch code of one granted entry: the first usable value under cod_filial, codFilial,
    // codigo_filial, codigoFilial, codigo, code, storeCode, store_code, branchCode, branch_code.
    // A number counts with its fraction cut off; a text counts when, trimmed, it is a whole
    // number. No usable value (or an entry that is not an object): none.
    static std::optional<qint64> codigoFilialPermitida(const QJsonValue &filial);

    // The stores to offer among `locais` (in their order). Without a user every local store;
    // a user without ERP person id gets none. Runs the query on the calling thread.
    static Oferta ofertar(const std::optional<Usuario> &usuario, const QList<Loja> &locais,
                          const ConsultaFiliais &consulta);
};
