// The product catalogue over 50,000 products with 250,000 stock rows (five branches each): its
// first page, a search term, the stock-only list, a deep page, and one card's details.
//
// Usage: ProductCatalogueBench [repetitions]   (default 50; 0 times the set-up alone)
// Prints the rows each call gave and the mean time of one call.

#include "database/DatabaseHelper.h"
#include "modules/product/ProdutoCardDetalhes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

constexpr int kProdutos = 50000;
constexpr int kFiliais = 5;
constexpr int kTabelas = 8;
const QString kCriacao = QStringLiteral("2024-03-05T14:07:09.120");

const char *const kPalavras[] = {"CAFE",  "ARROZ", "FEIJAO", "ACUCAR",   "OLEO",    "LEITE", "MACARRAO",
                                 "SABAO", "AGUA",  "SUCO",   "BISCOITO", "FARINHA", "SAL",   "MOLHO"};

void fill(Database &db) {
    db.transaction([&] {
        for (int f = 1; f <= kFiliais; ++f)
            db.insertRow(QStringLiteral("lojas"), {{QStringLiteral("nome"), QStringLiteral("Loja %1").arg(f)},
                                                   {QStringLiteral("codigo"), QString::number(f)},
                                                   {QStringLiteral("data_criacao"), kCriacao}});
        QList<qint64> tabelas;
        for (int t = 1; t <= kTabelas; ++t)
            tabelas << db.insertRow(
                QStringLiteral("tabelas_preco"),
                {{QStringLiteral("nome"), QStringLiteral("Tabela %1").arg(t)},
                 {QStringLiteral("tipo"), t % 2 ? QStringLiteral("+") : QStringLiteral("-")},
                 {QStringLiteral("percentual"), 2.5 * t},
                 {QStringLiteral("ordem_exibicao"), t},
                 {QStringLiteral("data_criacao"), kCriacao}});
        for (int i = 0; i < kProdutos; ++i) {
            const QString descricao = QStringLiteral("%1 %2 %3G")
                                          .arg(QString::fromLatin1(kPalavras[i % std::size(kPalavras)]))
                                          .arg(i / std::size(kPalavras))
                                          .arg(100 + i % 900);
            const qint64 id = db.insertRow(
                QStringLiteral("produtos"),
                {{QStringLiteral("descricao"), descricao},
                 {QStringLiteral("codigo"), QStringLiteral("P%1").arg(i)},
                 {QStringLiteral("codigo_barras"), QStringLiteral("789%1").arg(i, 10, 10, QLatin1Char('0'))},
                 {QStringLiteral("unidade"), QStringLiteral("UN")},
                 {QStringLiteral("preco"), 1.0 + i % 500},
                 {QStringLiteral("data_criacao"), kCriacao}});
            // Stock in every branch; in branch 3 only one product in ten has any left.
            for (int f = 1; f <= kFiliais; ++f)
                db.insertRow(QStringLiteral("produtos_estoque"),
                             {{QStringLiteral("id_produto"), id},
                              {QStringLiteral("cod_filial"), f},
                              {QStringLiteral("saldo_atual"), f == 3 ? double(i % 10 == 0) : double(i % 7)},
                              {QStringLiteral("data_criacao"), kCriacao}});
            if (i % 4 == 0)
                db.insertRow(QStringLiteral("produtos_tabelas_preco"),
                             {{QStringLiteral("id_produto"), id},
                              {QStringLiteral("id_tabela_preco"), tabelas.at(i % kTabelas)},
                              {QStringLiteral("preco"), 2.0 + i % 300},
                              {QStringLiteral("data_criacao"), kCriacao}});
            if (i % 3 == 0)
                db.insertRow(QStringLiteral("produto_embalagens"),
                             {{QStringLiteral("id_produto"), id},
                              {QStringLiteral("embalagem"), 12.0},
                              {QStringLiteral("preco_pacote"), 12.0 * (1.0 + i % 500)}});
        }
    });
}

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
    const int repetitions = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50;
    QTemporaryDir dir;
    qputenv("TARNELO_DATA_DIR", dir.path().toUtf8());

    DatabaseHelper &helper = DatabaseHelper::instance();
    fill(*helper.database());
    const Produto produto = *helper.getProduto(kProdutos / 2);

    struct Case {
        const char *name;
        std::function<qsizetype()> call;
    };
    const Case cases[] = {
        {"first page", [&] { return helper.searchProdutos({}).size(); }},
        {"term", [&] { return helper.searchProdutos({.termo = QStringLiteral("cafe 1")}).size(); }},
        {"stock only, branch 3",
         [&] { return helper.searchProdutos({.somenteComEstoque = true, .codFilial = 3}).size(); }},
        {"stock only, branch 3, term",
         [&] {
             return helper
                 .searchProdutos(
                     {.somenteComEstoque = true, .termo = QStringLiteral("arroz"), .codFilial = 3})
                 .size();
         }},
        {"deep page (400)", [&] { return helper.searchProdutos({.offset = 400 * 60}).size(); }},
        {"stock only, deep page (60)",
         [&] {
             return helper.searchProdutos({.somenteComEstoque = true, .codFilial = 3, .offset = 60 * 60})
                 .size();
         }},
        {"one card's details",
         [&] { return ProdutoCardDetalhes::carregar(helper, produto).precosTabelas.size(); }},
    };
    for (const Case &c : cases) {
        qsizetype rows = 0;
        const double ms = meanMs(repetitions, rows, c.call);
        if (repetitions > 0)
            std::printf("%-30s %6lld rows  %8.3f ms per call\n", c.name, static_cast<long long>(rows), ms);
    }
    helper.closeAndReset();
    return 0;
}
