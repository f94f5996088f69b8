// The start-up pass on a healthy file of realistic size: 20,000 clients with 60,000 contacts,
// 20,000 products and 10,000 orders.
//
//   StartupChecksBench prepare DIR   builds DIR/databases/tarnelo.db (run once)
//   StartupChecksBench pass DIR      opens the file, which runs the pass, and prints the time taken
//   StartupChecksBench open DIR      the same open without the pass (to subtract from "pass")
//
// Time the whole "pass" and "open" processes with an external timer, e.g. /usr/bin/time.

#include "database/DatabaseHelper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <cstdio>

namespace {

// Each client gets one address, one e-mail and one phone, which makes the 60,000 contacts.
constexpr int kClientes = 20000;
constexpr int kProdutos = 20000;
constexpr int kPedidos = 10000;
constexpr int kLojas = 5;

// Writes every id explicitly instead of reading it back, so later rows can compute the ids they
// refer to. This needs tables that do not hold these ids yet, which is why main resets the
// database first. Parents go in before the rows that point at them.
void fill(Database &db) {
    // A single transaction spares a commit for each of the several hundred thousand inserts.
    db.transaction([&] {
        db.execute("INSERT INTO vendedores (id, id_pessoa, nome, data_criacao) VALUES (1, 900001, 'V', 'd')");
        for (int i = 1; i <= kLojas; ++i)
            db.execute(
                "INSERT INTO lojas (id, nome, codigo, cnpj, tenant_cnpj, data_criacao) VALUES (?, ?, ?, ?, "
                "'12345678000199', 'd')",
                {i, QString("Loja %1").arg(i), QString::number(i), QString("0000000000%1").arg(i)});
        // Ten price tables, payment forms and payment conditions; the products and orders below
        // refer only to number 1 of each.
        for (int i = 1; i <= 10; ++i) {
            db.execute("INSERT INTO tabelas_preco (id, nome, codigo, ordem_exibicao, data_criacao) "
                       "VALUES (?, ?, ?, ?, 'd')",
                       {i, QString("Tabela %1").arg(i), QString("T%1").arg(i), i});
            db.execute(
                "INSERT INTO formas_pagamento (id, id_forma, codigo, cod_filial, tenant_cnpj, descricao, "
                "data_criacao) VALUES (?, ?, ?, 1, '12345678000199', 'f', 'd')",
                {i, i, QString::number(i)});
            db.execute("INSERT INTO condicoes_pagamento (id, id_condicao, codigo, cod_filial, tenant_cnpj, "
                       "descricao, data_criacao) VALUES (?, ?, ?, 1, '12345678000199', 'c', 'd')",
                       {i, i, QString::number(i)});
            // The condition above has the same number in id and id_condicao, so this row matches
            // it by either column.
            db.execute("INSERT INTO condicoes_pagamento_detalhe (id_condicao, parcela, dias, data_criacao) "
                       "VALUES (?, 1, 30, 'd')",
                       {i});
        }
        for (int i = 1; i <= 5000; ++i)
            db.execute(
                "INSERT INTO cidades (id_cidade, desc_cidade, ibge, data_criacao) VALUES (?, ?, ?, 'd')",
                {i, QString("Cidade %1").arg(i), QString::number(3500000 + i)});
        for (int i = 1; i <= kClientes; ++i) {
            // Even numbers are companies with a CNPJ and no CPF, odd ones people with a CPF and no
            // CNPJ. The number is padded with zeros to the document's length: client 2 gets the
            // CNPJ 00000000000002, client 1 the CPF 00000000001.
            const bool company = i % 2 == 0;
            db.execute(
                "INSERT INTO clientes (id, id_pessoa, razao_social, cnpj, cpf, data_criacao, sincronizado) "
                "VALUES (?, ?, ?, ?, ?, 'd', 1)",
                {i, 100000 + i, QString("Cliente %1").arg(i),
                 company ? QVariant(QString("%1").arg(i, 14, 10, QChar('0'))) : QVariant(),
                 company ? QVariant() : QVariant(QString("%1").arg(i, 11, 10, QChar('0')))});
            // Each kind of remote id starts from its own base (100000 for people, 200000 for
            // addresses, 300000 for e-mails, 400000 for phones). With 20,000 clients the ranges do
            // not overlap.
            db.execute(
                "INSERT INTO enderecos_cliente (id_cliente, id_pes_end, endereco, numero, bairro, cidade, "
                "cep, padrao, sincronizado) VALUES (?, ?, 'Rua das Flores', ?, 'Centro', 'São Paulo', "
                "'01000-000', 1, 1)",
                {i, 200000 + i, QString::number(i)});
            db.execute("INSERT INTO emails_cliente (id_cliente, id_email, email, padrao, sincronizado) "
                       "VALUES (?, ?, ?, 1, 1)",
                       {i, 300000 + i, QString("cliente%1@exemplo.com.br").arg(i)});
            // Eight padded digits follow the 9, so client 42 gets (11) 900000042.
            db.execute(
                "INSERT INTO telefones_cliente (id_cliente, id_telefone, telefone, padrao, sincronizado) "
                "VALUES (?, ?, ?, 1, 1)",
                {i, 400000 + i, QString("(11) 9%1").arg(i, 8, 10, QChar('0'))});
            // Spreads the clients evenly, 4,000 to a store: client 4 goes to store 5 and client 5
            // to store 1.
            db.execute("INSERT INTO clientes_lojas (id_cliente, id_loja, data_vinculacao) VALUES (?, ?, 'd')",
                       {i, 1 + i % kLojas});
        }
        for (int i = 1; i <= kProdutos; ++i) {
            db.execute("INSERT INTO produtos (id, descricao, codigo, id_produto_hadrel, preco, data_criacao) "
                       "VALUES (?, ?, ?, ?, 10.0, 'd')",
                       {i, QString("Produto %1").arg(i), QString("P%1").arg(i), 500000 + i});
            // Repeats the product's own price of 10.0 in price table 1, the table the orders use.
            db.execute(
                "INSERT INTO produtos_tabelas_preco (id_produto, id_tabela_preco, preco, data_criacao) "
                "VALUES (?, 1, 10.0, 'd')",
                {i});
            // The prefix and ten padded digits make a 13-digit bar code, different for each
            // product.
            db.execute("INSERT INTO produto_embalagens (id_produto, cod_barra, embalagem) VALUES (?, ?, 1)",
                       {i, QString("789%1").arg(i, 10, 10, QChar('0'))});
        }
        for (int i = 1; i <= kPedidos; ++i) {
            // The remainder runs from 0 to 19,999, so adding 1 always gives an existing client. As
            // 7 shares no factor with 20,000, the 10,000 orders fall on different clients: order 1
            // on client 8, order 2 on client 15.
            const int cliente = 1 + (i * 7) % kClientes;
            const int loja = 1 + i % kLojas;
            // The three client columns must describe the same client as the rows above: order 1
            // stores id 8, person 100008 and the name Cliente 8. The store number also serves as
            // the branch code.
            db.execute(
                "INSERT INTO pedidos (id, codigo, id_vendedor, id_loja, cod_filial, id_cliente, "
                "id_tabela_preco, data_pedido, data_criacao, id_ped_venda_hadrel, id_pessoa_cliente, "
                "cliente_snapshot, id_forma, id_condicao, status) VALUES (?, ?, 1, ?, ?, ?, 1, 'd', 'd', ?, "
                "?, ?, 1, 1, 'sincronizado')",
                {i, QString("PED%1").arg(i), loja, loja, cliente, 600000 + i, 100000 + cliente,
                 QString("Cliente %1").arg(cliente)});
            // One item an order, for a product picked as the client was, here with a step of 13:
            // order 1 takes product 14. The total equals quantity times price.
            db.execute(
                "INSERT INTO pedidos_itens (id_pedido, id_produto, quantidade, preco_unitario, valor_total) "
                "VALUES (?, ?, 1, 10.0, 10.0)",
                {i, 1 + (i * 13) % kProdutos});
        }
    });
}

// Returns 2 for main to pass on, so a wrong call can be told from a finished run, which returns 0.
// The text goes to stderr and stays out of the printed timings.
int usage() {
    std::fputs("usage: StartupChecksBench prepare|pass|open DIR\n", stderr);
    return 2;
}

} // namespace

// Configures the helper fully before its first database() call, since that call opens the file
// with whatever directory and lifecycle are set by then.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return usage();
    const QString mode = QString::fromLocal8Bit(argv[1]);
    qputenv("TARNELO_DATA_DIR", argv[2]);
    // Set before any database work, so that writing debug lines does not add to the measured time.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); // warnings still show
    DatabaseHelper &helper = DatabaseHelper::instance();

    if (mode == "prepare") {
        // Clears what an earlier prepare left in DIR, whose rows would clash with the fixed ids
        // that fill writes.
        helper.resetLocalDatabase();
        fill(*helper.database());
        // The second open completes the schema (the store CNPJ index), so the file is healthy.
        helper.closeAndReset();
        helper.database();
        std::printf("prepared %s\n", qPrintable(helper.getDatabaseFilePath()));
        return 0;
    }
    if (mode == "open" || mode == "pass") {
        // Only the lifecycle differs between the two modes; both then run the same timed open, so
        // subtracting one from the other leaves the cost of the pass.
        if (mode == "open") {
            DatabaseLifecycle lifecycle = DatabaseLifecycle::standard();
            lifecycle.startupPass = nullptr;
            helper.setLifecycle(lifecycle);
        }
        // Started after the setup, so the printed figure covers the open alone; the whole process
        // is what the external timer measures.
        QElapsedTimer timer;
        timer.start();
        helper.database();
        // Nanoseconds divided by 1e6 give milliseconds: 12,340,000 ns prints as 12.3 ms.
        std::printf("%s: %.1f ms\n", argv[1], double(timer.nsecsElapsed()) / 1e6);
        return 0;
    }
    // An unknown mode ends here before any database has been opened or reset.
    return usage();
}
