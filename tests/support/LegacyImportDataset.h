/*
 * Generates both sides of a merge from plain counters, so that each run yields the same data.
 * writeFile() creates the schema and fills the file in one transaction, with foreign ids computed
 * by modulo so that they land on rows it has inserted. seedLocal() fills the clientes table of a
 * database that the caller has opened and that already has this table. The two meet in cnpjOf(),
 * which turns the same number into the same CNPJ on either side.
 */
#pragma once

// A large database file of the previous product generation, and a local database to merge it
// into, for the legacy import's benchmark and kill test. Header-only: the benchmarks include it
// too. `scale` 1 is the full size: 20,000 clients, 5,000 products, 50,000 orders with 150,000
// items in the file, and 10,000 clients already in the local database (half of them sharing a
// CNPJ with the file's).

#include "database/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace LegacyImportDataset {

// The columns are typed here, unlike the tables of LegacyFileBuilder. writeFile() gives no value
// for cpf or sincronizado, so they stay NULL and 0.
inline constexpr const char *kSchema = R"sql(
CREATE TABLE config_postgres (id INTEGER PRIMARY KEY, host TEXT, port INTEGER, cnpj TEXT);
CREATE TABLE lojas (id INTEGER PRIMARY KEY, nome TEXT, codigo TEXT, cnpj TEXT, data_criacao TEXT);
CREATE TABLE vendedores (id INTEGER PRIMARY KEY, nome TEXT, codigo TEXT, data_criacao TEXT);
CREATE TABLE clientes (id INTEGER PRIMARY KEY, razao_social TEXT, nome_fantasia TEXT, cnpj TEXT, cpf TEXT,
    telefone TEXT, email TEXT, endereco TEXT, numero TEXT, bairro TEXT, cidade TEXT, uf TEXT, cep TEXT,
    observacoes TEXT, data_criacao TEXT, sincronizado INTEGER DEFAULT 0);
CREATE TABLE produtos (id INTEGER PRIMARY KEY, descricao TEXT, codigo TEXT, codigo_barras TEXT, unidade TEXT,
    preco REAL, id_produto_hadrel INTEGER, data_criacao TEXT);
CREATE TABLE tabelas_preco (id INTEGER PRIMARY KEY, nome TEXT, codigo TEXT, data_criacao TEXT);
CREATE TABLE pedidos (id INTEGER PRIMARY KEY, codigo TEXT, id_vendedor INTEGER, id_loja INTEGER,
    id_cliente INTEGER, id_tabela_preco INTEGER, data_pedido TEXT, valor_total REAL, observacoes TEXT,
    status TEXT, data_criacao TEXT);
CREATE TABLE pedidos_itens (id INTEGER PRIMARY KEY, id_pedido INTEGER, id_produto INTEGER, quantidade REAL,
    preco_unitario REAL, valor_total REAL);
)sql";

// Fourteen digits, different for each i: 7 gives 10000000000007. The last two come from the
// addition, not from a check-digit sum. The LL constant is needed because the value doesn't fit in
// 32 bits.
inline QString cnpjOf(int i) {
    return QStringLiteral("%1").arg(10000000000000LL + i);
}

// The counts are cut to whole numbers: a scale of 0.01 gives 200 clients, 50 products and 500
// orders. The scale must leave at least one client and one product when there are orders, because
// both counts are used as divisors below.
inline void writeFile(const QString &path, double scale = 1.0) {
    const int clientes = int(20000 * scale);
    const int produtos = int(5000 * scale);
    const int pedidos = int(50000 * scale);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    auto db = Database::open(path);
    db->executeScript(QString::fromUtf8(kSchema));
    // One transaction around all the inserts spares a commit for each row, which would dominate
    // the time at full size.
    db->transaction([&] {
        db->execute("INSERT INTO config_postgres (id, host, port, cnpj) VALUES (1, 'erp', 443, "
                    "'12.345.678/0001-90')");
        db->execute("INSERT INTO lojas (id, nome, codigo, cnpj, data_criacao) VALUES "
                    "(1, 'Matriz', '1', '12.345.678/0001-90', '2023-01-10T10:00:00')");
        // Ids 1 to 5, the range that 1 + o % 5 gives for the orders.
        for (int v = 1; v <= 5; ++v)
            db->execute("INSERT INTO vendedores (id, nome, codigo, data_criacao) VALUES (?, ?, ?, ?)",
                        {v, QStringLiteral("Vendedor %1").arg(v), QString::number(v), "2023-01-10T10:00:00"});
        db->execute(
            "INSERT INTO tabelas_preco (id, nome, codigo, data_criacao) VALUES (1, 'Padrão', 'T1', 'x')");
        // The client's id is also its number for cnpjOf(), stored as bare digits; seedLocal()
        // relies on both.
        for (int c = 1; c <= clientes; ++c)
            db->execute(
                "INSERT INTO clientes (id, razao_social, nome_fantasia, cnpj, telefone, email, endereco, "
                "numero, bairro, cidade, uf, cep, observacoes, data_criacao) "
                "VALUES (?, ?, ?, ?, '(11) 4002-8922', 'contato@exemplo.com.br', 'Rua São Bento', '100', "
                "'Centro', 'São Paulo', 'SP', '01010-000', 'Entregar após 14h', '2023-03-05T14:20:00')",
                {c, QStringLiteral("Comércio %1 Ltda").arg(c), QStringLiteral("Loja %1").arg(c), cnpjOf(c)});
        // Product 42 gets the bar code 7890000000042, its number padded to ten digits after the
        // 789, and the price 10.42.
        for (int p = 1; p <= produtos; ++p)
            db->execute("INSERT INTO produtos (id, descricao, codigo, codigo_barras, unidade, preco, "
                        "id_produto_hadrel, "
                        "data_criacao) VALUES (?, ?, ?, ?, 'UN', ?, ?, '2023-01-15T10:00:00')",
                        {p, QStringLiteral("Produto %1").arg(p), QStringLiteral("P%1").arg(p),
                         QStringLiteral("789%1").arg(p, 10, 10, QChar('0')), 10.0 + p / 100.0, 100000 + p});
        // Counts on across orders to keep item ids unique: order 1 has items 1 to 3, order 2 has 4
        // to 6.
        qint64 item = 0;
        // At full size order 19999 goes to client 20000 and order 20000 wraps to client 1, so each
        // client has two or three orders. The total of 30 is the sum of the three items of 10.
        for (int o = 1; o <= pedidos; ++o) {
            db->execute("INSERT INTO pedidos (id, codigo, id_vendedor, id_loja, id_cliente, id_tabela_preco, "
                        "data_pedido, valor_total, status, data_criacao) VALUES (?, ?, ?, 1, ?, 1, ?, ?, "
                        "'finalizado', ?)",
                        {o, QStringLiteral("V1-%1").arg(o), 1 + o % 5, 1 + o % clientes,
                         "2023-06-10T10:15:00", 30.0, "2023-06-10T10:15:00"});
            // Takes three products in a row, wrapping at the end: at full size order 1 has
            // products 4, 5 and 6, and order 1666 has 4999, 5000 and 1.
            for (int k = 0; k < 3; ++k)
                db->execute(
                    "INSERT INTO pedidos_itens (id, id_pedido, id_produto, quantidade, preco_unitario, "
                    "valor_total) VALUES (?, ?, ?, 1, 10, 10)",
                    {++item, o, 1 + (o * 3 + k) % produtos});
        }
    });
    db->close();
}

// Local clients, half of them with a CNPJ that the file's clients also carry (formatted).
inline void seedLocal(Database &db, double scale = 1.0) {
    const int clientes = int(10000 * scale);
    db.transaction([&] {
        for (int c = 1; c <= clientes; ++c) {
            // An even c keeps its number and so the CNPJ of the file's client c; an odd one moves
            // past the file's range, 3 becoming 1000003. Half are shared only if the file has
            // clients up to that c, as it does when both functions get the same scale.
            const int shared = c % 2 == 0 ? c : 1000000 + c;
            const QString digits = cnpjOf(shared);
            // 10000000000004 becomes 10.000.000/0000-04, so as text it differs from the file's
            // value and only the digits agree.
            const QString formatted = QStringLiteral("%1.%2.%3/%4-%5")
                                          .arg(digits.mid(0, 2), digits.mid(2, 3), digits.mid(5, 3),
                                               digits.mid(8, 4), digits.mid(12, 2));
            db.execute("INSERT INTO clientes (razao_social, cnpj, data_criacao) VALUES (?, ?, ?)",
                       {QStringLiteral("Cliente local %1").arg(c), formatted, "2024-01-01T00:00:00.000"});
        }
    });
}

} // namespace LegacyImportDataset
