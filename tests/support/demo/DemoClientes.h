#pragma once

// The demo tenant's clients: four dozen shops, restaurants and bakeries around the two
// branches (Campinas and Sorocaba, in real municipalities with their IBGE codes), with their
// contacts, responsible persons, payment forms, conditions and price tables, their links to the
// stores, and a handful of orders the seller took earlier.

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

namespace demo {

struct ClienteDemo {
    int indice = 0;       // from 1
    QJsonObject registro; // as "GET clientes" lists it
    QJsonObject contatos; // "enderecos", "telefones", "emails"
    QJsonObject dados;    // the rest of the complete data
    QList<int> filiais;   // the stores it is linked to
    qint64 idPessoa() const { return registro.value("idPessoaHadrel").toInteger(); }
};

const QList<ClienteDemo> &clientes();
// The links of every client to its stores, as "GET clientes-lojas" lists them.
QJsonArray vinculosErp();
// Orders of the first seller, already in the ERP, dated in the days before `agora`.
QList<QJsonObject> pedidosDoServidor(const QDateTime &agora);

} // namespace demo
