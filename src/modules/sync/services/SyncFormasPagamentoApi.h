#pragma once

#include "modules/sync/models/SyncRun.h"

#include "models/FormaPagamento.h"
#include "platform/Clock.h"

#include <QJsonObject>

#include <optional>

class DatabaseHelper;
class DrevantApiService;

// Step 12: the payment forms of the company into `formas_pagamento`, in full at every run,
// matched by ERP id and branch, else by code and branch. A failed page, a rate limit included,
// only ends the download: the run goes on.
class SyncFormasPagamentoApi {
public:
    // Forms inserted or changed.
    static SyncCount sincronizarFormasPagamento(DatabaseHelper &db, DrevantApiService &api,
                                                const Clock &clock = Clock::system());

private:
    static FormaPagamento mapApiFormaToModel(const QJsonObject &json);
};
