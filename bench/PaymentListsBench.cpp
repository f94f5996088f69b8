// Lists payment forms and payment conditions, 1,000 rows each, as the order form and the
// ordering screen do: tenant scoped, one branch, one row per group of duplicates.
//
// Usage: PaymentListsBench [listings]   (default 100; 0 times the set-up alone)
// Prints the rows listed and the mean time of one listing of each table.

#include "database/DatabaseHelper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRows = 1000;
const QString kTenant = QStringLiteral("12345678000190");

// A realistic mix: most rows distinct, some repeated under another code or in other letter
// case, a share without branch (every branch), a few of another tenant.
void fill(Database &db) {
    const QString criacao = QStringLiteral("2024-03-05T14:07:09.120");
    db.insertRow(QStringLiteral("config_postgres"), {{QStringLiteral("host"), QStringLiteral("erp")},
                                                     {QStringLiteral("port"), 443},
                                                     {QStringLiteral("cnpj"), kTenant},
                                                     {QStringLiteral("data_criacao"), criacao}});
    db.transaction([&] {
        for (int i = 0; i < kRows; ++i) {
            const QVariant tenant = i % 10 == 9 ? QVariant(QStringLiteral("99")) : QVariant(kTenant);
            const QVariant filial = i % 4 == 0 ? QVariant() : QVariant(1 + i % 3);
            const QString descricao =
                (i % 7 == 0 ? QStringLiteral(" FORMA %1 ") : QStringLiteral("Forma %1")).arg(i / 2);
            QVariantMap values = {
                {QStringLiteral("codigo"), i % 5 == 0 ? QVariant() : QVariant(QString::number(i))},
                {QStringLiteral("cod_filial"), filial},
                {QStringLiteral("tenant_cnpj"), tenant},
                {QStringLiteral("descricao"), descricao},
                {QStringLiteral("ordem_exibicao"), i % 50},
                {QStringLiteral("data_criacao"), criacao},
                {QStringLiteral("sincronizado"), 1}};
            QVariantMap forma = values;
            forma.insert(QStringLiteral("id_forma"), i % 3 == 0 ? QVariant() : QVariant(i));
            db.insertRow(QStringLiteral("formas_pagamento"), forma);
            values.insert(QStringLiteral("id_condicao"), i % 3 == 0 ? QVariant() : QVariant(i));
            values.insert(QStringLiteral("parcelas"), 1 + i % 4);
            db.insertRow(QStringLiteral("condicoes_pagamento"), values);
        }
    });
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int listings = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100;
    QTemporaryDir dir;
    qputenv("TARNELO_DATA_DIR", dir.path().toUtf8());

    DatabaseHelper &helper = DatabaseHelper::instance();
    fill(*helper.database());

    qsizetype formas = 0;
    qsizetype condicoes = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < listings; ++i)
        formas = helper.getAllFormasPagamento(1).size();
    const qint64 formasNs = timer.nsecsElapsed();
    timer.restart();
    for (int i = 0; i < listings; ++i)
        condicoes = helper.getAllCondicoesPagamento(1).size();
    const qint64 condicoesNs = timer.nsecsElapsed();

    if (listings > 0)
        std::printf("formas: %lld rows listed, %.3f ms per listing\n"
                    "condicoes: %lld rows listed, %.3f ms per listing\n",
                    static_cast<long long>(formas), formasNs / 1e6 / listings,
                    static_cast<long long>(condicoes), condicoesNs / 1e6 / listings);
    helper.closeAndReset();
    return 0;
}
