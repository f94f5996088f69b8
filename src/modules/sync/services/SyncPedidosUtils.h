#pragma once

#include "models/Pedido.h"
#include "models/TipoMotivo.h"
#include "platform/Clock.h"

#include <QString>

#include <optional>

class DatabaseHelper;

class SyncPedidosUtils {
public:
    // The ERP branch code of a store, read from the store's code text: an integer
    // (decimal or "0x" hexadecimal, optional sign), or a decimal rounded half away from
    // zero. Empty or non-numeric text gives none.
    static std::optional<qint64> codFilialFromLojaCodigo(const std::optional<QString> &codigo);

    // Records a failed upload: a change-log row and the order marked "erro_sync", not
    // synchronised, with the error text (cut to 500 characters + "...") and no server time, in
    // one transaction. `pedido` is the order as the failed send read it: a row that reads
    // otherwise now was saved meanwhile (a cancellation, an edit), and a failure of an older
    // version must not undo it, so nothing is written and the edit stays pending for the next
    // run. Never throws; when nothing can be written the order stays as it was.
    // `tipo` says what the text is (the server's refusal, a check here that the order fails, a
    // failure on the way, a change the server refused...), stored with it.
    static void registrarErroSincronizacao(DatabaseHelper &db, const Pedido &pedido, const QString &erro,
                                           const QString &stackTrace = {},
                                           const Clock &clock = Clock::system(),
                                           TipoMotivo tipo = TipoMotivo::falha);
};
