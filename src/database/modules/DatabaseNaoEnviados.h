#pragma once

#include <QString>

class Database;

// What this device holds that the servers do not have: the work a seller would lose with the
// file (a restore replaces it whole). Two kinds: records an upload still has to send, each
// counted by the rule its upload picks what it sends by, and work no synchronisation ever sends,
// which exists on this device only.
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

    // Device only: draft orders, routes (their stops with them), route runs and the visit
    // outcomes recorded in those runs. The route copy on the ERP server is sent only when the
    // seller asks, so it is no synchronisation's.
    int rascunhos = 0;
    int rotas = 0;
    int execucoesRota = 0;
    int visitas = 0;

    int aEnviar() const {
        return pedidos + cancelamentos + clientes + enderecos + telefones + emails + vinculos;
    }
    int soNoAparelho() const { return rascunhos + rotas + execucoesRota + visitas; }
    int total() const { return aEnviar() + soNoAparelho(); }
    bool operator==(const DadosNaoEnviados &) const = default;
};

class DatabaseNaoEnviados {
public:
    // One read of every count; errors (DatabaseError) reach the caller.
    static DadosNaoEnviados contar(Database &db);
    // The work schema `origem` holds that schema `outro` of the same connection ("main" or an
    // attached file) lacks or holds otherwise, each kind picked as contar picks it. A row
    // `outro` has under the same id with the same values (an order's items and a route's stops
    // alike) is held there. Route runs, visit outcomes and client-store links are compared by what
    // they hold, never by the time of their last change: a row that differs only there (a run
    // saved again as its screen closes) is the same work. A table `outro` lacks holds nothing.
    static DadosNaoEnviados contarFaltando(Database &db, const QString &origem, const QString &outro);
};
