/*
 * Runs the client search over a fixed list of five clients and compares the ids that come back,
 * order included. A client passes when one of its names holds the typed text, whatever the letter
 * case or outer blanks, or when its CNPJ holds the digits of that text.
 */
#include "modules/order/ClienteBusca.h"

#include <gtest/gtest.h>

namespace {

Cliente cliente(qint64 id, const QString &razao, std::optional<QString> fantasia = {},
                std::optional<QString> cnpj = {}) {
    return Cliente{.id = id, .razaoSocial = razao, .nomeFantasia = fantasia, .cnpj = cnpj};
}

QList<qint64> ids(const QList<Cliente> &clientes) {
    QList<qint64> r;
    for (const Cliente &c : clientes)
        r << *c.id;
    return r;
}

TEST(ClienteBuscaTest, MatchesNamesAndCnpjDigitsInListOrder) {
    const QList<Cliente> clientes = {
        cliente(1, QString::fromUtf8("Padaria São João"), QString("Pão Quente"),
                QString("12.345.678/0001-90")),
        cliente(2, "Mercado Central Ltda", QString("Central"), QString("98765432000110")),
        cliente(3, "Loja 12", {}, QString("11.111.111/0001-11")),
        cliente(4, QString::fromUtf8("Açougue Bom Corte"), QString(""), {}),
        cliente(5, "", {}, QString("55.123.456/0001-55")),
    };
    // A text without digits must not become an empty digit search, which would match every CNPJ:
    // "xyz" finds nobody, while "9" finds client 1 (ending in 000190) and client 2 (starting with
    // 987).
    const struct {
        const char *texto;
        QList<qint64> esperado;
    } cases[] = {
        {"", {1, 2, 3, 4, 5}},
        {"   ", {1, 2, 3, 4, 5}},
        {"  central ", {2}},
        {"MERCADO", {2}},
        {"pão", {1}},
        {"pao", {}}, // accents compared as typed
        {"SÃO", {1}},
        {"açougue", {4}},
        {"345.678/0001", {1}}, // punctuated fragment: its digits in the CNPJ's digits
        {"0001", {1, 2, 3, 5}},
        {"loja 12", {1, 3, 5}}, // the name, and every CNPJ holding "12"
        {"xyz", {}},
        {"9", {1, 2}},
    };
    for (const auto &caso : cases)
        EXPECT_EQ(ids(ClienteBusca::filtrarClientes(clientes, QString::fromUtf8(caso.texto))), caso.esperado)
            << caso.texto;
}

} // namespace
