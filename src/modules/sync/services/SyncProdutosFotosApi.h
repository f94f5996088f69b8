#pragma once

#include "modules/sync/models/SyncRun.h"
#include "platform/Clock.h"

#include <QByteArray>
#include <optional>

class DatabaseHelper;
class DrevantApiService;

// Step 10: product photos (Base64 on the wire, bytes in `produtos_fotos`). A server photo
// rewrites the product's first stored photo (its default one when the server's is the default)
// or becomes its first; an unchanged image is not rewritten. Nothing escapes: a failing photo
// or page is logged and the run goes on. Changes since the stored time are asked for; that time
// moves only after a download that reached its last page.
class SyncProdutosFotosApi {
public:
    // Photos inserted plus photos updated.
    static SyncCount sincronizarProdutosFotos(DatabaseHelper &db, DrevantApiService &api,
                                              const Clock &clock = Clock::system());

private:
    // An absent first array is never equal.
    static bool bytesEquals(const std::optional<QByteArray> &a, const QByteArray &b);
};
