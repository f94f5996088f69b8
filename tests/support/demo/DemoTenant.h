#pragma once

// A company that looks real, served by the project's fake identity platform and fake ERP API on
// two loopback ports: what `make demo` points the application at, and what the demo road test
// drives. A food distributor's group with two stores, three sellers, a few hundred products with
// photos, packagings, two price tables and stock, the real Brazilian cities, payment forms and
// conditions, four dozen clients with contacts and store links, and a handful of orders already
// in the ERP. It takes what the application sends (clients and their contacts, store links,
// orders, route copies) and keeps it while it lives.
//
//   DemoTenant tenant;                                   // listening once constructed
//   EndpointConfigRepository(store).save({.pivraApiBaseUrl = tenant.pivraUrl()});
//   ... sign in as DemoTenant::vendedor() ...
//   ... tenant.pedidos().count() ...

#include "support/erp/FakeErpClientes.h"
#include "support/erp/FakeErpClientesLojas.h"
#include "support/erp/FakeErpPedidos.h"
#include "support/erp/FakeErpServer.h"
#include "support/pivra/FakePivraServer.h"

#include <memory>

class DemoTenant {
public:
    struct Login {
        QString email;
        QString senha;
    };
    // The seller: e-mail and password are enough.
    static Login vendedor();
    // The maker's support user: the password, then the two-factor code, then the company group.
    static Login suporte();
    static QString codigoDoisFatores();

    DemoTenant();
    ~DemoTenant();
    DemoTenant(const DemoTenant &) = delete;
    DemoTenant &operator=(const DemoTenant &) = delete;

    QString pivraUrl() const;
    QString erpUrl() const;

    FakePivraServer &pivra();
    FakeErpServer &erp();
    FakeErpPedidos &pedidos();
    fakeerp::FakeErpClientStore &clientes();
    fakeerp::FakeErpClientesLojas &vinculos();

private:
    struct Servers;
    std::unique_ptr<Servers> d_;
};
