#pragma once

#include "models/CondicaoPagamento.h"
#include "models/CondicaoPagamentoDetalhe.h"
#include "modules/sync/models/SyncRun.h"
#include "platform/Clock.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

class DatabaseHelper;
class DrevantApiService;

// Step 13: the payment conditions and their instalments into `condicoes_pagamento` and
// `condicoes_pagamento_detalhe`, in full at every run, matched like the payment forms. A
// condition sent with instalments gets exactly those, rewritten only when they differ from the
// stored ones (in any order of the list); the condition and the replacement of its instalments
// are one transaction, so an instalment that cannot be written leaves the stored condition and
// instalments as they were. A failed page, a rate limit included, only ends the
// download.
class SyncCondicoesPagamentoApi {
public:
    // Conditions inserted or changed (instalments are not counted).
    static SyncCount sincronizarCondicoesPagamento(DatabaseHelper &db, DrevantApiService &api,
                                                   const Clock &clock = Clock::system());

private:
    struct ServerCondicao {
        CondicaoPagamento condicao;
        QJsonArray detalhes; // empty: the stored instalments stay
    };
    static ServerCondicao mapApiCondicaoToModel(const QJsonObject &json);
    static bool processar(DatabaseHelper &db, const ServerCondicao &server,
                          const std::optional<QString> &tenant, const QDateTime &now);
    // The same instalments (branch, number, days, interest, discount), whatever their order.
    static bool mesmasParcelas(QList<CondicaoPagamentoDetalhe> guardadas,
                               QList<CondicaoPagamentoDetalhe> recebidas);
};
