#pragma once

#include "modules/sync/models/SyncRun.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QJsonObject>

#include <optional>

class DatabaseHelper;
class DrevantApiService;

// Step 15: the price of each product in each price table into `produtos_tabelas_preco`, each
// page in one transaction. Rows are matched by (product, table) through in-memory indexes; a
// synchronised price that moved by one cent or less is not rewritten. Never deletes.
class SyncProdutosTabelasPrecoApi {
public:
    // Prices inserted plus prices updated.
    static SyncCount sincronizarProdutosTabelasPreco(DatabaseHelper &db, DrevantApiService &api,
                                                     const Clock &clock = Clock::system());

    // Within one cent, compared in ten-thousandths so that 1.00→1.01 and 10.00→10.01 agree
    // (in binary doubles one of them would come out just above 0.01).
    static bool dentroDaTolerancia(double stored, double server);

private:
    static std::optional<QDateTime> dateTimeValue(const QJsonObject &json);
};
