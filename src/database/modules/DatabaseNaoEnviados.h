#pragma once

class Database;

// What this device holds that the servers do not have yet: the work a seller would lose with
// the file (a restore replaces it whole). Each count follows the rule its upload uses to pick
// what it sends.
struct DadosNaoEnviados {
    // Finalised or refused ("erro_sync") orders not yet accepted.
    int pedidos = 0;
    // Cancellations of orders the ERP knows, not yet taken (Pedido::cancelamentoPendente).
    int cancelamentos = 0;
    // New or changed clients.
    int clientes = 0;
    // Addresses with something to send by (street, number, neighbourhood, city or postal code).
    int enderecos = 0;
    // Phones with a digit and non-blank e-mails: the uploads send no others.
    int telefones = 0;
    int emails = 0;
    // Client-store links changed here.
    int vinculos = 0;

    int total() const {
        return pedidos + cancelamentos + clientes + enderecos + telefones + emails + vinculos;
    }
    bool operator==(const DadosNaoEnviados &) const = default;
};

class DatabaseNaoEnviados {
public:
    // One read of every count; errors (DatabaseError) reach the caller.
    static DadosNaoEnviados contar(Database &db);
};
