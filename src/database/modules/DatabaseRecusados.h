#pragma once

#include "models/RegistroRecusado.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class Database;

// The records that wait for a correction because the ERP refused them, read from the reason
// each keeps until it is sent or saved again: the home screen's notice and the client cards
// show them, so they survive a restart and go once the records do.
class DatabaseRecusados {
public:
    // How a cancellation the server refused begins its reason (a failure on the way reads
    // otherwise).
    static QString prefixoCancelamentoRecusado() {
        return QStringLiteral("Cancelamento recusado pelo servidor: ");
    }

    // Every refused record, each named as the seller knows it, in the order a run meets them:
    // clients and their addresses, e-mails and phones not sent that hold a reason, then orders of
    // the store (of the seller when given; none without a store) the upload refused or held back
    // and cancellations the server refused. Errors (DatabaseError) reach the caller.
    static QList<RegistroRecusado> listar(Database &db, std::optional<qint64> idLoja,
                                          std::optional<qint64> idVendedor);
    // The clients with an address, e-mail or phone waiting with a reason; among `entre` only,
    // when given (a few clients: their rows are found by the client's index, not read whole).
    static QSet<qint64> clientesComContatoRecusado(Database &db,
                                                   const std::optional<QList<qint64>> &entre = std::nullopt);
    // That client's refused addresses, e-mails and phones, named without the client.
    static QList<RegistroRecusado> contatosRecusados(Database &db, qint64 idCliente);
};
