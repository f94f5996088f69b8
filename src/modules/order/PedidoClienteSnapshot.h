#pragma once

#include "models/Cliente.h"

#include <QString>

#include <optional>

// The one line that names an order's client as it was when the order was written
// (pedidos.cliente_snapshot): the formatted document, " · ", the name. Documents still name
// the client after the client row changes or goes. Readers treat the column as plain text:
// older rows hold other layouts.
class PedidoClienteSnapshot {
public:
    // Document: the trimmed cnpj when not blank, else the trimmed cpf; masked by its digit count
    // (11 as a CPF, 14 as a CNPJ, whichever column held it), any other count as typed. Name: the
    // trimmed razao_social when not blank, else the trimmed nome_fantasia. Either part alone
    // when the other is empty; none when both are.
    static std::optional<QString> fromCliente(const Cliente &cliente);

    static QString formatarCpf(const QString &digitos);  // ddd.ddd.ddd-dd; other lengths unchanged
    static QString formatarCnpj(const QString &digitos); // dd.ddd.ddd/dddd-dd; other lengths unchanged

private:
    static QString docLinha(const Cliente &cliente);
};
