/*
 * Runs the legacy backup analysis against small SQLite files built on the spot and compares the
 * preview with values worked out by hand. The value readers are tested first without any database,
 * because the preview's trimming, digit stripping and number parsing follow the same rules. The
 * other tests share a fixture that dumps the local database in SetUp and compares it again in
 * TearDown, so each of them, including those that expect an error, also proves that analysing a
 * file neither changes local data nor leaves a file attached.
 */
#include "services/V1BackupImportService.h"

#include "database/DatabaseHelper.h"
#include "services/V1BackupSource.h"
#include "services/V1BackupValues.h"
#include "shared/errors/PlainError.h"
#include "support/DatabaseDump.h"
#include "support/LegacyFileBuilder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using V = QVariantMap;

class V1BackupAnalysisTest : public testing::Test {
protected:
    void SetUp() override {
        helper.database()->execute("INSERT INTO lojas (nome, data_criacao) VALUES ('Local', 'x')");
        // The dump is taken after the insert, so the store row is part of the state TearDown
        // expects to find again.
        localDump = DatabaseDump::of(*helper.database());
    }
    void TearDown() override {
        // Whatever happened, the local database is as it was, with no file left attached.
        EXPECT_EQ(DatabaseDump::attachedSchemas(*helper.database()), QStringList{"main"});
        EXPECT_EQ(DatabaseDump::of(*helper.database()), localDump);
        helper.closeAndReset();
    }
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }

    // The analysis' error text, or "" when it succeeded.
    QString failureOf(const QString &file) {
        // PlainError is caught ahead of std::exception because the messages compared come from its
        // textForm(); other errors, such as SQLite's own, are read through what().
        try {
            V1BackupImportService(helper).analisar(file);
        } catch (const PlainError &e) {
            return e.textForm();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    DatabaseHelper &helper = DatabaseHelper::instance();
    QStringList localDump;
    QTemporaryDir dir;
};

// These readers need no database, so the test does without the fixture and its dump comparison.
TEST(V1BackupValuesTest, ReadValuesWhateverTheirStoredType) {
    using namespace V1BackupValues;
    // A stored number is cut towards zero (12.9 gives 12, -3.5 gives -3), while a text must be a
    // whole number once trimmed: "12.0" has no integer value. The text form keeps a real's
    // decimal, so 12.0 reads "12.0" and not "12".
    const struct {
        QVariant value;
        std::optional<qint64> asInt;
        QString text;
    } cases[] = {
        {qint64(12), 12, "12"},
        {12.0, 12, "12.0"},
        {12.9, 12, "12.9"},
        {-3.5, -3, "-3.5"},
        {" 12 ", 12, "12"},
        {"+7", 7, "+7"},
        {"12.0", std::nullopt, "12.0"},
        {"abc", std::nullopt, "abc"},
        {"", std::nullopt, ""},
        {QVariant(), std::nullopt, ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(asInt(c.value), c.asInt) << c.value.toString().toStdString();
        EXPECT_EQ(text(c.value), c.text) << c.value.toString().toStdString();
    }
    // Runs of spaces and tabs shrink to one space, the ends are trimmed and accented letters are
    // upper-cased too, so ã becomes Ã.
    EXPECT_EQ(normalizeText(" joão \t  da  silva "), "JOÃO DA SILVA");
    EXPECT_EQ(normalizeText(QVariant()), "");
    EXPECT_EQ(digitsOnly("11.222.333/0001-81"), "11222333000181");
    // A CNPJ stored as an integer must give the same digits as one stored as punctuated text.
    EXPECT_EQ(digitsOnly(qint64(11222333000181)), "11222333000181");
    EXPECT_EQ(digitsOnly(QVariant()), "");
    // Upper-cases and keeps only plain letters and digits; a barcode made of accented letters
    // alone therefore ends up empty.
    EXPECT_EQ(barcode(" 789-ab.1 "), "789AB1");
    EXPECT_EQ(barcode("çã"), "");
    EXPECT_EQ(asNumber("12.50"), 12.5);
    EXPECT_EQ(asNumber(qint64(7)), 7.0);
    // A decimal comma is not read as a number, nor is "inf", so such a total counts as absent
    // instead of becoming a wrong amount.
    EXPECT_EQ(asNumber("12,5"), std::nullopt);
    EXPECT_EQ(asNumber("abc"), std::nullopt);
    EXPECT_EQ(asNumber("inf"), std::nullopt);
    EXPECT_EQ(asNumber(QVariant()), std::nullopt);
}

TEST_F(V1BackupAnalysisTest, PreviewShowsWhatTheFileHolds) {
    LegacyFileBuilder file;
    // The expected company CNPJ is the second of these three: neither the first row nor the blank
    // last one.
    file.companyCnpj("99.999.999/0001-99").companyCnpj("11.222.333/0001-81").companyCnpj("  ");
    // Four stores go in and three come out: "abc" has no readable integer id, while the text "12"
    // reads as 12.
    file.row("lojas", V{{"id", 1}, {"nome", " Matriz "}, {"codigo", " 1 "}, {"cnpj", "11.222.333/0001-81"}})
        .row("lojas", V{{"id", "12"}, {"nome", "Filial texto"}, {"codigo", QVariant()}, {"cnpj", QVariant()}})
        .row("lojas", V{{"id", "abc"}, {"nome", "Sem id"}})
        .row("lojas", V{{"id", 3}, {"nome", "Sem pedidos"}, {"cnpj", "44.555.666/0001-77"}});
    // Clients 1 and 2 write the same CNPJ with different punctuation, which makes the single
    // duplicate document. Client 2 holds a CNPJ and a CPF and counts in both totals, so 2 with
    // CNPJ, 2 with CPF and 1 without document add up to 5 for 4 clients. Its blank razao_social
    // makes the preview fall back to nome_fantasia.
    file.row("clientes", V{{"id", 1}, {"razao_social", "Mercado Bom Preço"}, {"cnpj", "11.111.111/0001-11"}})
        .row("clientes", V{{"id", 2},
                           {"razao_social", " "},
                           {"nome_fantasia", "Padaria Sol"},
                           {"cnpj", "11111111/0001-11"},
                           {"cpf", "123.456.789-09"}})
        .row("clientes", V{{"id", 3}, {"razao_social", "Só CPF"}, {"cpf", "98765432100"}})
        .row("clientes", V{{"id", 4}, {"razao_social", "Sem documento"}, {"cnpj", " "}});
    // Eight orders of store 1: two share the newest date, the higher id first.
    const struct {
        int id;
        QString data;
        QVariant cliente;
        QVariant total;
    } pedidos[] = {
        {10, "2024-01-01", 1, 10.0},  {11, "2024-03-01", 2, "12.50"},    {12, "2024-03-01", 9, "12,5"},
        {13, "2024-02-01", 1, "abc"}, {14, "2024-01-05", 1, qint64(7)},  {15, "2023-12-01", 1, 1.0},
        {16, "2023-11-01", 1, 2.0},   {17, "2024-02-15", 2, QVariant()},
    };
    // The codes are padded with spaces on purpose; the preview is expected to show them trimmed.
    for (const auto &p : pedidos)
        file.row("pedidos", V{{"id", p.id},
                              {"codigo", QString(" P%1 ").arg(p.id)},
                              {"id_loja", 1},
                              {"id_cliente", p.cliente},
                              {"data_pedido", p.data},
                              {"valor_total", p.total}});
    // The store id is text here as it is in the store's own row, and the order must still land
    // under store 12.
    file.row("pedidos", V{{"id", 20},
                          {"codigo", "T1"},
                          {"id_loja", "12"},
                          {"id_cliente", 3},
                          {"data_pedido", "2024-05-05"},
                          {"valor_total", 5}});
    // Only equal stored barcodes make a group: "789-2" appears twice and is reported as 7892,
    // whereas "7891" and "789-1" are not reported although both lose their hyphen to the same
    // code.
    file.row("produtos", V{{"id", 1}, {"descricao", "Zeta"}, {"codigo_barras", "789-2"}, {"preco", 3.5}})
        .row("produtos", V{{"id", 2},
                           {"descricao", "Alfa"},
                           {"codigo", "A1"},
                           {"codigo_barras", "789-2"},
                           {"unidade", "UN"},
                           {"preco", "4.25"}})
        .row("produtos", V{{"id", 3}, {"descricao", "Hífen"}, {"codigo_barras", "7891"}})
        .row("produtos", V{{"id", 4}, {"descricao", "Sem hífen"}, {"codigo_barras", "789-1"}})
        .row("produtos", V{{"id", 0}, {"descricao", "Id zero"}, {"codigo_barras", "555"}})
        .row("produtos", V{{"id", "x"}, {"descricao", "Id texto"}, {"codigo_barras", "555"}});

    const V1BackupImportPreview preview = V1BackupImportService(helper).analisar(file.write(path("v1.db")));

    EXPECT_EQ(preview.sourceCompanyCnpj, "11222333000181");
    // The size is asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(preview.lojas.size(), 3);
    const V1BackupLojaPreview &matriz = preview.lojas[0];
    EXPECT_EQ(matriz.id, 1);
    EXPECT_EQ(matriz.nome, "Matriz");
    EXPECT_EQ(matriz.codigo, "1");
    EXPECT_EQ(matriz.cnpj, "11222333000181");
    QStringList amostra;
    // Each order is flattened into one string so that a single comparison covers order and
    // content; "none" keeps a missing total apart from a total of 0.
    for (const V1BackupPedidoPreview &p : matriz.pedidosAmostra)
        amostra << QString("%1|%2|%3|%4")
                       .arg(p.codigo, p.dataPedido, p.cliente,
                            p.valorTotal ? QString::number(*p.valorTotal) : QString("none"));
    // The sample holds six of the eight orders, newest first, so P15 and P16 with the oldest dates
    // fall off. P12 comes before P11 on the shared date, shows no client because client 9 is not
    // in the file, and has no total because "12,5" is not a number.
    EXPECT_EQ(amostra,
              QStringList({"P12|2024-03-01||none", "P11|2024-03-01|Padaria Sol|12.5",
                           "P17|2024-02-15|Padaria Sol|none", "P13|2024-02-01|Mercado Bom Preço|none",
                           "P14|2024-01-05|Mercado Bom Preço|7", "P10|2024-01-01|Mercado Bom Preço|10"}));
    EXPECT_EQ(preview.lojas[1].id, 3) << "ordered by the stored id, text after numbers";
    EXPECT_TRUE(preview.lojas[1].pedidosAmostra.isEmpty());
    EXPECT_EQ(preview.lojas[2].id, 12);
    EXPECT_EQ(preview.lojas[2].cnpj, "");
    EXPECT_EQ(preview.lojas[2].codigo, "");
    ASSERT_EQ(preview.lojas[2].pedidosAmostra.size(), 1);
    EXPECT_EQ(preview.lojas[2].pedidosAmostra[0].cliente, "Só CPF");

    EXPECT_EQ(preview.clientesTotal, 4);
    EXPECT_EQ(preview.clientesComCnpj, 2);
    EXPECT_EQ(preview.clientesComCpf, 2);
    EXPECT_EQ(preview.clientesSemDocumento, 1);
    EXPECT_EQ(preview.documentosDuplicados, QStringList{"11111111000111"});

    ASSERT_EQ(preview.produtosDuplicadosPorBarra.size(), 2);
    EXPECT_EQ(preview.produtosDuplicadosPorBarra[0].codigoBarras, "555");
    EXPECT_TRUE(preview.produtosDuplicadosPorBarra[0].produtos.isEmpty()) << "ids 0 and x are dropped";
    const V1BackupProdutoDuplicadoPreview &dup = preview.produtosDuplicadosPorBarra[1];
    EXPECT_EQ(dup.codigoBarras, "7892");
    // Alfa has id 2 and Zeta id 1, so this order shows that the group is not sorted by id.
    ASSERT_EQ(dup.produtos.size(), 2);
    EXPECT_EQ(dup.produtos[0].descricao, "Alfa");
    EXPECT_EQ(dup.produtos[0].codigo, "A1");
    EXPECT_EQ(dup.produtos[0].unidade, "UN");
    EXPECT_EQ(dup.produtos[0].preco, 4.25);
    EXPECT_EQ(dup.produtos[1].id, 1);
    EXPECT_EQ(dup.produtos[1].codigoBarras, "7892");

    // The map form must keep a missing total as an invalid QVariant, so that a reader can tell it
    // from zero.
    const QVariantMap map = preview.toMap();
    EXPECT_EQ(map.value("sourceCompanyCnpj"), "11222333000181");
    const QVariantMap lojaMap = map.value("lojas").toList().first().toMap();
    EXPECT_EQ(lojaMap.value("pedidosAmostra").toList().first().toMap().value("codigo"), "P12");
    EXPECT_FALSE(lojaMap.value("pedidosAmostra").toList().first().toMap().value("valorTotal").isValid());
}

TEST_F(V1BackupAnalysisTest, EarlyFilesWithoutLaterColumnsStillPreview) {
    // Stores without a cnpj column, orders without a code, a company table without a CNPJ.
    LegacyFileBuilder file;
    file.withoutColumn("lojas", "cnpj").withoutColumn("pedidos", "codigo");
    // This file has a config_postgres row but no CNPJ in it; the second file below lacks the
    // table. Both must give an empty company CNPJ and no error.
    file.row("config_postgres", V{{"id", 1}, {"host", "10.0.0.5"}});
    file.row("lojas", V{{"id", 1}, {"nome", "Matriz"}, {"codigo", "1"}});
    file.row("pedidos", V{{"id", 1}, {"id_loja", 1}, {"data_pedido", "2023-06-10"}, {"valor_total", 9.5}});

    const V1BackupImportPreview preview =
        V1BackupImportService(helper).analisar(file.write(path("antigo.db")));
    EXPECT_EQ(preview.sourceCompanyCnpj, "");
    ASSERT_EQ(preview.lojas.size(), 1);
    EXPECT_EQ(preview.lojas[0].cnpj, "");
    ASSERT_EQ(preview.lojas[0].pedidosAmostra.size(), 1);
    EXPECT_EQ(preview.lojas[0].pedidosAmostra[0].codigo, "");

    LegacyFileBuilder noCpf;
    // The one-digit CNPJ still counts as a CNPJ, so the total does not depend on a full-length
    // document.
    noCpf.withoutColumn("clientes", "cpf")
        .row("clientes", V{{"id", 1}, {"razao_social", "A"}, {"cnpj", "1"}});
    const V1BackupImportPreview counts =
        V1BackupImportService(helper).analisar(noCpf.write(path("sem-cpf.db")));
    EXPECT_EQ(counts.sourceCompanyCnpj, "") << "no config_postgres table";
    EXPECT_EQ(counts.clientesComCnpj, 1);
    EXPECT_EQ(counts.clientesComCpf, 0);
}

TEST_F(V1BackupAnalysisTest, UnusableFilesRaiseTheirReason) {
    QFile text(path("texto.db"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // Without SQLite's header the file exists but cannot be read as a database, which brings out
    // SQLite's own error text.
    text.write("não é um banco de dados, apenas texto suficiente para ocupar um cabeçalho inteiro........");
    text.close();
    // The missing tables are named in a fixed order: the last but one case removes pedidos first,
    // yet the message lists clientes before it.
    const struct {
        QString file;
        QString message;
    } cases[] = {
        {path("nenhum.db"), "Exception: Arquivo de backup nao encontrado."},
        {LegacyFileBuilder().withoutTable("pedidos_itens").write(path("sem-itens.db")),
         "Exception: backup nao parece ser do Tarnelo V1/V2. Faltam: pedidos_itens"},
        {LegacyFileBuilder().withoutTable("pedidos").withoutTable("clientes").write(path("sem-dois.db")),
         "Exception: backup nao parece ser do Tarnelo V1/V2. Faltam: clientes, pedidos"},
        {helper.getDatabaseFilePath(),
         "Exception: o arquivo escolhido e o proprio banco de dados em uso, escolha um backup."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failureOf(c.file), c.message) << c.file.toStdString();
    EXPECT_TRUE(failureOf(path("texto.db")).startsWith("file is not a database"))
        << failureOf(path("texto.db")).toStdString();
}

TEST_F(V1BackupAnalysisTest, FileIsAttachedReadOnlyWhateverItsPath) {
    // The characters #, ? and % have a meaning in a file: URI, so a path placed in one unescaped
    // would name another file. The space and the accents cover plain quoting and encoding.
    const QString odd = path("pasta #1 ?%20 ação/backup antigo.db");
    LegacyFileBuilder().row("lojas", V{{"id", 1}, {"nome", "Loja"}}).write(odd);
    QFile original(odd);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();

    EXPECT_EQ(V1BackupImportService(helper).analisar(odd).lojas.size(), 1);
    {
        // The source is declared after the lock and so is destroyed first, while the mutex is
        // still held. It must be gone before TearDown, which accepts no schema but main.
        auto db = helper.database();
        std::lock_guard lock(db->mutex());
        V1BackupSource source(*db, odd, "v1_check", helper.getDatabaseFilePath());
        EXPECT_TRUE(source.hasTable("lojas"));
        // The write names the attached schema directly, so the refusal comes from how the file is
        // attached and not from the importer's restraint.
        EXPECT_THROW(db->execute("INSERT INTO v1_check.lojas (id) VALUES (2)"), DatabaseError);
    }
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), before);
}

} // namespace
