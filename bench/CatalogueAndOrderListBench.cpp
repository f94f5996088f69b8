// The catalogue's page query over 50,000 products and the order list's query over a month of
// 5,000 orders of one seller and store (with 15,000 orders of other months, sellers and stores
// around them), as the catalogue and the order list ask for them.
//
// Usage: CatalogueAndOrderListBench [repetitions]   (default 50; 0 times the set-up alone)
// Prints the rows each query gave and the mean time of one call.

#include "database/DatabaseHelper.h"
#include "utils/DateTimeCodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// The cases in main lean on this size: the rare term P49999 is the code of the last product, and
// the offset of 24,000 must stay below the product count. A smaller catalogue leaves both with no
// row to find.
constexpr int kProdutos = 50000;
constexpr int kPedidosNoMes = 5000;
constexpr int kOutrosPedidos = 15000;
constexpr int kClientes = 2000;
const QString kCriacao = QStringLiteral("2024-03-05T14:07:09.120");

// Product i takes word i % 14 and the number i / 14, so a word comes back every 14 products. CAFE
// heads 3,572 of the 50,000 descriptions, which makes a single word a broad term.
const char *const kPalavras[] = {"CAFE",  "ARROZ", "FEIJAO", "ACUCAR",   "OLEO",    "LEITE", "MACARRAO",
                                 "SABAO", "AGUA",  "SUCO",   "BISCOITO", "FARINHA", "SAL",   "MOLHO"};

// Row ids that fill hands to main. The filter there uses vendedor and loja; the other two serve
// inside fill, for orders the filter has to leave out.
struct Ids {
    qint64 vendedor = 0;
    qint64 loja = 0;
    qint64 outroVendedor = 0;
    qint64 outraLoja = 0;
};

// Inserts parents before children, since stock rows need the product's id and orders need the ids
// of seller, store and client. One transaction holds it all, which spares a commit for each of the
// more than 150,000 rows. The lambda fills ids by reference, so they are set once the transaction
// call returns.
Ids fill(Database &db) {
    Ids ids;
    db.transaction([&] {
        ids.vendedor =
            db.insertRow(QStringLiteral("vendedores"), {{QStringLiteral("nome"), QStringLiteral("Ana")},
                                                        {QStringLiteral("data_criacao"), kCriacao}});
        ids.outroVendedor =
            db.insertRow(QStringLiteral("vendedores"), {{QStringLiteral("nome"), QStringLiteral("Bia")},
                                                        {QStringLiteral("data_criacao"), kCriacao}});
        ids.loja = db.insertRow(QStringLiteral("lojas"), {{QStringLiteral("nome"), QStringLiteral("Centro")},
                                                          {QStringLiteral("codigo"), QStringLiteral("3")},
                                                          {QStringLiteral("data_criacao"), kCriacao}});
        ids.outraLoja =
            db.insertRow(QStringLiteral("lojas"), {{QStringLiteral("nome"), QStringLiteral("Norte")},
                                                   {QStringLiteral("codigo"), QStringLiteral("4")},
                                                   {QStringLiteral("data_criacao"), kCriacao}});

        for (int i = 0; i < kProdutos; ++i) {
            // Product 15 becomes "ARROZ 1 115G": word 15 % 14 = 1, number 15 / 14 = 1, weight 100
            // + 15.
            const QString descricao = QStringLiteral("%1 %2 %3G")
                                          .arg(QString::fromLatin1(kPalavras[i % std::size(kPalavras)]))
                                          .arg(i / std::size(kPalavras))
                                          .arg(100 + i % 900);
            // The id is kept for the two stock rows below. The bar code is 789 and ten zero-padded
            // digits, so product 42 gets 7890000000042.
            const qint64 id = db.insertRow(
                QStringLiteral("produtos"),
                {{QStringLiteral("descricao"), descricao},
                 {QStringLiteral("codigo"), QStringLiteral("P%1").arg(i)},
                 {QStringLiteral("codigo_barras"), QStringLiteral("789%1").arg(i, 10, 10, QLatin1Char('0'))},
                 {QStringLiteral("unidade"), QStringLiteral("UN")},
                 {QStringLiteral("preco"), 1.0 + i % 500},
                 {QStringLiteral("id_produto_hadrel"), 100000 + i},
                 {QStringLiteral("data_criacao"), kCriacao},
                 {QStringLiteral("sincronizado"), 1}});
            // Stock in two branches; about a third has none left in branch 3.
            for (int filial : {3, 4})
                db.insertRow(QStringLiteral("produtos_estoque"),
                             {{QStringLiteral("id_produto"), id},
                              {QStringLiteral("cod_filial"), filial},
                              {QStringLiteral("saldo_atual"), double(i % 3)},
                              {QStringLiteral("data_criacao"), kCriacao}});
        }

        // Ids in insertion order, so that order i can take client i % 2000.
        QList<qint64> clientes;
        for (int i = 0; i < kClientes; ++i)
            clientes << db.insertRow(
                QStringLiteral("clientes"),
                {{QStringLiteral("razao_social"), QStringLiteral("CLIENTE %1 LTDA").arg(i)},
                 {QStringLiteral("nome_fantasia"), QStringLiteral("Mercado %1").arg(i)},
                 {QStringLiteral("cnpj"), QStringLiteral("%1").arg(10000000000000LL + i * 7919LL)},
                 {QStringLiteral("data_criacao"), kCriacao}});

        const QDateTime marco(QDate(2024, 3, 1), QTime(7, 0));
        const int totalPedidos = kPedidosNoMes + kOutrosPedidos;
        for (int i = 0; i < totalPedidos; ++i) {
            // Month orders are 518.4 seconds apart, from 1 March 07:00 to the early morning of 31
            // March. The others count from 1 January with i itself, not from zero: order 5,000
            // lands 7,855,000 seconds on, on 1 April, and the last near the end of December. With
            // a lower kPedidosNoMes some of them would fall in March and join the month's result.
            // The qint64 matters, as 4,999 * 30 * 86,400 exceeds 32 bits.
            const bool doMes = i < kPedidosNoMes;
            // The month's orders spread over March; the others over the year, or of another seller or store.
            const QDateTime quando =
                doMes ? marco.addSecs(qint64(i) * 30 * 86400 / kPedidosNoMes)
                      : QDateTime(QDate(2024, 1, 1), QTime(9, 0)).addSecs(qint64(i) * 1571);
            // In both conditions || binds before ?:, so a month order has the main seller and
            // store whatever i is. Of the others, even i go to the second seller and multiples of
            // 3 to the second store. The remaining third shares both with the month's orders and
            // is told apart by date alone.
            db.insertRow(
                QStringLiteral("pedidos"),
                {{QStringLiteral("codigo"),
                  QStringLiteral("%1%2").arg(i).arg(quando.toString(QStringLiteral("ddMM")))},
                 {QStringLiteral("id_vendedor"), doMes || i % 2 ? ids.vendedor : ids.outroVendedor},
                 {QStringLiteral("id_loja"), doMes || i % 3 ? ids.loja : ids.outraLoja},
                 {QStringLiteral("id_cliente"), clientes.at(i % kClientes)},
                 {QStringLiteral("data_pedido"), DateTimeCodec::toIso(quando)},
                 {QStringLiteral("valor_total"), 100.0 + i % 1000},
                 {QStringLiteral("subtotal"), 100.0 + i % 1000},
                 {QStringLiteral("status"), i % 4 ? QStringLiteral("enviado") : QStringLiteral("rascunho")},
                 {QStringLiteral("data_criacao"), DateTimeCodec::toIso(quando)}});
        }
    });
    return ids;
}

// Reads the clock once, after the last call, so the first, colder call counts in the mean: 50
// calls in 125,000,000 ns give 2.5 ms. With no repetitions the division is skipped and rows keeps
// the caller's value.
double meanMs(int repetitions, qsizetype &rows, const std::function<qsizetype()> &call) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < repetitions; ++i)
        rows = call();
    return repetitions > 0 ? timer.nsecsElapsed() / 1e6 / repetitions : 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Text that is not a number turns into 0 and so times the set-up alone.
    const int repetitions = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50;
    QTemporaryDir dir;
    // Has to come before the first use of DatabaseHelper, so that the database is made in the
    // temporary folder.
    qputenv("TARNELO_DATA_DIR", dir.path().toUtf8());

    DatabaseHelper &helper = DatabaseHelper::instance();
    const Ids ids = fill(*helper.database());

    struct Case {
        const char *name;
        std::function<qsizetype()> call;
    };
    // The last month orders fall on 31 March, so the query can reach 5,000 rows only if the end
    // day is counted in.
    const PedidosComFiltrosArgs mes{.idVendedor = ids.vendedor,
                                    .idLoja = ids.loja,
                                    .dataInicio = QDate(2024, 3, 1),
                                    .dataFim = QDate(2024, 3, 31)};
    // Clients whose nome_fantasia starts with "Mercado 1" number 1,111 of 2,000 and hold 2,333 of
    // the month's orders, so this search still keeps nearly half of them.
    PedidosComFiltrosArgs mesComBusca = mes;
    mesComBusca.filtro = QStringLiteral("mercado 1");
    // The lambdas hold helper and both filters by reference, so those must outlive the loop that
    // calls them. The deep page skips 400 * 60 = 24,000 rows, about the middle of the catalogue.
    const Case cases[] = {
        {"searchProdutos first page", [&] { return helper.searchProdutos({}).size(); }},
        {"searchProdutos page 400", [&] { return helper.searchProdutos({.offset = 400 * 60}).size(); }},
        {"searchProdutos term",
         [&] { return helper.searchProdutos({.termo = QStringLiteral("cafe 1")}).size(); }},
        {"searchProdutos term, stock",
         [&] {
             return helper
                 .searchProdutos(
                     {.somenteComEstoque = true, .termo = QStringLiteral("arroz"), .codFilial = 3})
                 .size();
         }},
        {"searchProdutos rare term",
         [&] { return helper.searchProdutos({.termo = QStringLiteral("P49999")}).size(); }},
        {"getPedidosComFiltros month", [&] { return helper.getPedidosComFiltros(mes).size(); }},
        {"getPedidosComFiltros month, search",
         [&] { return helper.getPedidosComFiltros(mesComBusca).size(); }},
    };
    for (const Case &c : cases) {
        qsizetype rows = 0;
        const double ms = meanMs(repetitions, rows, c.call);
        if (repetitions > 0)
            std::printf("%-36s %6lld rows  %8.3f ms per call\n", c.name, static_cast<long long>(rows), ms);
    }
    // Closed before dir goes out of scope, because QTemporaryDir then deletes the folder that
    // holds the database.
    helper.closeAndReset();
    return 0;
}
