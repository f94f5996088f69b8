/*
 * Answers whether the server is configured and whether it responds, looking at the local row first
 * so that no request leaves without a configuration.
 */
#include "modules/sync/services/SyncConnection.h"

#include "database/DatabaseHelper.h"
#include "services/DrevantApiService.h"
#include "shared/errors/RateLimitException.h"
#include "utils/LogText.h"

#include <QDebug>

bool SyncConnection::hasConfiguration() {
    return db_.getConfigPostgres().has_value();
}

bool SyncConnection::testConnection() {
    try {
        if (!db_.getConfigPostgres())
            return false;
        return api_.testConnection();
    } catch (const RateLimitException &) {
        // Caught ahead of the general handler, which would turn the rate limit into a plain false.
        throw;
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [SYNC] Teste de conexão falhou:" << LogText::failure(error);
        return false;
    }
}
