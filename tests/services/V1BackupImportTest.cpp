/*
 * Drives the import of a legacy SQLite backup into the local database and checks both what it
 * reports and what it leaves in the tables. A test builds a legacy file row by row, passes it to
 * run() with an optional map from the file's store ids to chosen local stores, then compares the
 * imported and skipped counters and the message. Where nothing may change, text dumps of the
 * database taken before and after are compared. The last test works differently: it runs the
 * import in a separate process, so that it can be killed midway. Table-driven tests reuse one
 * database for their cases, so a case has to leave it fit for the next one.
 */
#include "services/V1BackupImportFixture.h"

#include "support/LegacyImportDataset.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using V = QVariantMap;
using Counters = QMap<QString, int>;

class V1BackupImportTest : public V1BackupImportFixture {};

// One large file and one set of store choices exercise many rules in a single run. Both counter
// maps are compared whole, so a missing key, a wrong number or an extra key fails the test. A new
// counter in the importer therefore has to be added here if this data triggers it.
TEST_F(V1BackupImportTest, EachRuleOfTheReferenceStepsCountsUnderItsKey) {
    const V1BackupImportResult result = run(cadastros().write(path("cadastros.db")), cadastrosChoices());
    ASSERT_TRUE(result.success) << result.message.toStdString();
    EXPECT_EQ(result.message,
              "Importacao concluida. Confira os totais e sincronize depois para reconciliar com o servidor.");
    EXPECT_EQ(result.imported, (Counters{{"cidades", 1},
                                         {"tipos_endereco", 1},
                                         {"lojas", 1},
                                         {"vendedores", 1},
                                         {"produtos", 1},
                                         {"tabelas_preco", 1},
                                         {"formas_pagamento", 1},
                                         {"condicoes_pagamento", 1},
                                         {"condicoes_pagamento_detalhe", 2}}));
    EXPECT_EQ(result.skipped, (Counters{{"cidades", 1},
                                        {"cidades_existente", 1},
                                        {"lojas_existentes", 1},
                                        {"lojas_mapeadas_manualmente", 1},
                                        {"lojas_mapeamento_manual_invalido", 1},
                                        {"lojas_mapeamento_manual_sem_cnpj_destino", 1},
                                        {"vendedores_existentes", 2},
                                        {"vendedores_sem_nome", 1},
                                        {"produtos_existentes_id_hadrel", 3},
                                        {"produtos_existentes_codigo", 2},
                                        {"produtos_existentes_barra", 1},
                                        {"produtos_sem_chave_confiavel", 1},
                                        {"produtos_barra_duplicada_sem_codigo_hadrel", 2},
                                        {"tabelas_preco_existentes", 2},
                                        {"formas_pagamento_existentes", 2},
                                        {"condicoes_pagamento_existentes", 1},
                                        {"condicoes_pagamento_detalhe_existente", 1},
                                        {"condicoes_pagamento_detalhe_sem_condicao", 1}}));

    // What went in, as the file had it, with the company of the file as the tenant.
    const auto loja =
        db->queryFirst("SELECT nome, codigo, cnpj, tenant_cnpj FROM lojas WHERE nome = 'Loja 2'");
    ASSERT_TRUE(loja);
    EXPECT_EQ(loja->value("cnpj"), "44.555.666/0001-77");
    EXPECT_EQ(loja->value("tenant_cnpj"), "99888777000166");
    EXPECT_EQ(count("vendedores"), 2) << "JOÃO  SILVA and maria found the local sellers";
    EXPECT_EQ(count("produtos", "codigo = 'N1' AND id_produto_hadrel = 900"), 1);
    EXPECT_EQ(count("tabelas_preco", "nome = 'tabela  promo'"), 1);
    EXPECT_EQ(
        count("formas_pagamento", "codigo = '10' AND cod_filial = 2 AND tenant_cnpj = '99888777000166'"), 1);
    EXPECT_EQ(count("condicoes_pagamento_detalhe", "id_condicao = " + QString::number(condicao30)), 2);
    // Two details were imported, so the total of three also shows that the one already there was
    // neither removed nor doubled.
    EXPECT_EQ(count("condicoes_pagamento_detalhe"), 3);
    EXPECT_EQ(count("cidades"), 2);
}

// The dump is taken after the first run, so the comparison covers the second run alone. The
// imported map must be empty, which means not even a key with a count of zero may appear in it.
TEST_F(V1BackupImportTest, RunningTheSameFileAgainAddsNoRows) {
    const QString file = cadastros().write(path("duas-vezes.db"));
    ASSERT_TRUE(run(file, cadastrosChoices()).success);
    const QStringList once = DatabaseDump::of(*db);
    const V1BackupImportResult again = run(file, cadastrosChoices());
    ASSERT_TRUE(again.success) << again.message.toStdString();
    EXPECT_TRUE(again.imported.isEmpty()) << again.imported.keys().join(",").toStdString();
    EXPECT_EQ(DatabaseDump::of(*db), once);
}

TEST_F(V1BackupImportTest, StoresWithoutCnpjNeedAChosenStoreBeforeAnythingIsWritten) {
    LegacyFileBuilder file;
    // The three stores differ in how the CNPJ is given: a full one, one of punctuation only, and
    // none. "--" holds no digits and counts as missing just like an absent value. The product is
    // there to show later that the import goes on past the stores.
    file.row("lojas",
             V{{"id", 1}, {"nome", "Matriz"}, {"cnpj", "11.222.333/0001-81"}, {"data_criacao", kCriado}})
        .row("lojas",
             V{{"id", 2}, {"nome", " Filial "}, {"codigo", " 7 "}, {"cnpj", "--"}, {"data_criacao", kCriado}})
        .row("lojas", V{{"id", "3"}, {"nome", "Deposito"}, {"codigo", ""}, {"data_criacao", kCriado}})
        .row("produtos", V{{"id", 1}, {"descricao", "Novo"}, {"codigo", "X9"}, {"data_criacao", kCriado}});
    const QString path1 = file.write(path("sem-cnpj.db"));
    const QStringList before = DatabaseDump::of(*db);

    // With no choices, both stores lacking a CNPJ are named in one message. The names come out
    // trimmed, " Filial " with code " 7 " becoming "Filial/codigo 7", and an empty code makes the
    // message fall back to the id in the file.
    V1BackupImportResult result = run(path1);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message,
              "O backup tem lojas sem CNPJ. Confirme manualmente a loja real antes de importar: "
              "Filial/codigo 7, Deposito (id antigo 3).");
    EXPECT_TRUE(result.imported.isEmpty());
    EXPECT_EQ(DatabaseDump::of(*db), before);

    // The map goes from the store id in the file to the id of a local store. Choosing for store 2
    // alone still refuses the import, and the message now names only the store that remains.
    result = run(path1, {{2, matriz}});
    EXPECT_EQ(result.message,
              "O backup tem lojas sem CNPJ. Confirme manualmente a loja real antes de importar: "
              "Deposito (id antigo 3).");

    // Store 3 has its id stored as the text "3" and is still found under the integer key 3. Two
    // stores of the file may point to the same local store.
    result = run(path1, {{2, matriz}, {3, matriz}});
    ASSERT_TRUE(result.success) << result.message.toStdString();
    EXPECT_EQ(result.skipped.value("lojas_mapeadas_manualmente"), 2);
    EXPECT_EQ(result.imported.value("produtos"), 1);
}

TEST_F(V1BackupImportTest, StoreRules) {
    // The counter is the key expected to reach 1, whether the importer reports it as imported or
    // as skipped. A non-empty tenant marks the cases that insert a store.
    const struct {
        const char *name;
        bool companyCnpj;
        QVariant cnpj;
        QString counter;
        QString tenant; // of the new store; "" when none is inserted
    } cases[] = {
        {"matching CNPJ with other punctuation", true, "11.222.333/0001-81", "lojas_existentes", ""},
        {"matching CNPJ stored as a number", true, qint64(11222333000181), "lojas_existentes", ""},
        {"new store, company CNPJ as tenant", true, "44.555.666/0001-77", "lojas", "99888777000166"},
        {"new store, its own CNPJ as tenant", false, "44.555.666/0001-77", "lojas", "44555666000177"},
    };
    for (const auto &c : cases) {
        LegacyFileBuilder file;
        // Without a company CNPJ in the file, the new store's own CNPJ becomes its tenant, reduced
        // to digits: "44.555.666/0001-77" gives "44555666000177".
        if (c.companyCnpj)
            file.companyCnpj("99.888.777/0001-66");
        file.row("lojas", V{{"id", 1},
                            {"nome", "Loja do arquivo"},
                            {"codigo", "2"},
                            {"cnpj", c.cnpj},
                            {"data_criacao", kCriado}});
        const V1BackupImportResult result = run(file.write(path(QString("loja-%1.db").arg(c.name))));
        ASSERT_TRUE(result.success) << c.name << ": " << result.message.toStdString();
        // QMap::value() gives 0 for a missing key, so the sum is 1 when exactly one of the two
        // maps counted the store under this key.
        EXPECT_EQ(result.imported.value(c.counter) + result.skipped.value(c.counter), 1) << c.name;
        if (!c.tenant.isEmpty()) {
            EXPECT_EQ(db->scalar("SELECT tenant_cnpj FROM lojas WHERE nome = 'Loja do arquivo'"), c.tenant)
                << c.name;
            // The last two cases use the same CNPJ. If the first inserted store stayed, the second
            // would match it and be counted as existing instead of new.
            db->execute("DELETE FROM lojas WHERE nome = 'Loja do arquivo'");
        }
    }
}

TEST_F(V1BackupImportTest, ProductRules) {
    // Builds a product row that varies only in the three values a product can be matched by: ERP
    // id, code and barcode. A null QVariant() stands for a key the product doesn't have.
    const auto produto = [](int id, const QVariant &hadrel, const QVariant &codigo, const QVariant &barras) {
        return V{{"id", id},
                 {"descricao", QString("Produto %1").arg(id)},
                 {"id_produto_hadrel", hadrel},
                 {"codigo", codigo},
                 {"codigo_barras", barras},
                 {"data_criacao", kCriado}};
    };
    // The rows of a case form one file, and both maps are the complete expected result. Barcodes
    // are compared without hyphens and case, so "XY-9" and "xy9" clash: with no code on either row
    // both are skipped, while a row with code "Q1" is still imported and only the other is
    // skipped. In the 903 case the ERP id matches nothing, so code "P1" decides.
    const struct {
        const char *name;
        QList<V> rows;
        Counters imported;
        Counters skipped;
    } cases[] = {
        {"a barcode two local products carry is no key",
         {produto(1, QVariant(), QVariant(), "555")},
         {{"produtos", 1}},
         {}},
        {"barcodes differing by a hyphen and case are one",
         {produto(1, QVariant(), QVariant(), "XY-9"), produto(2, QVariant(), QVariant(), "xy9")},
         {},
         {{"produtos_barra_duplicada_sem_codigo_hadrel", 2}}},
        {"a shared barcode with a code still goes in",
         {produto(1, QVariant(), "Q1", "XY-9"), produto(2, QVariant(), QVariant(), "xy9")},
         {{"produtos", 1}},
         {{"produtos_barra_duplicada_sem_codigo_hadrel", 1}}},
        {"the same ERP id twice: the second finds the first",
         {produto(1, 901, QVariant(), QVariant()), produto(2, "901", QVariant(), QVariant())},
         {{"produtos", 1}},
         {{"produtos_existentes_id_hadrel", 1}}},
        {"an unknown ERP id falls back to the code",
         {produto(1, 903, "P1", QVariant())},
         {},
         {{"produtos_existentes_codigo", 1}}},
        {"ids stored as text, a real and letters",
         {produto(0, QVariant(), "R1", QVariant()), produto(0, QVariant(), "R2", QVariant()),
          produto(0, QVariant(), "R3", QVariant())},
         {{"produtos", 2}},
         {}},
    };
    for (const auto &c : cases) {
        LegacyFileBuilder file;
        QList<V> rows = c.rows;
        // The helper takes an integer id, so this case, picked by the start of its name,
        // overwrites the ids afterwards. The text "12" and the real 13.0 are accepted, while the
        // row with "abc" is left out without being counted: two rows imported, none skipped.
        if (QString(c.name).startsWith("ids")) {
            rows[0]["id"] = "12";
            rows[1]["id"] = 13.0;
            rows[2]["id"] = "abc";
        }
        for (const V &row : rows)
            file.row("produtos", row);
        const QStringList before = DatabaseDump::of(*db);
        const V1BackupImportResult result = run(file.write(path(QString("produto-%1.db").arg(c.name))));
        ASSERT_TRUE(result.success) << c.name << ": " << result.message.toStdString();
        EXPECT_EQ(result.imported, c.imported) << c.name;
        EXPECT_EQ(result.skipped, c.skipped) << c.name;
        // Removes what the case added, so that its codes, barcodes and ERP ids can't match in
        // later cases. This relies on the fixture's own products having ids up to 4; a fixture
        // product with a higher id would be deleted too, and the next check would fail.
        db->execute("DELETE FROM produtos WHERE id > 4");
        EXPECT_EQ(DatabaseDump::of(*db).filter("produtos|").size(), before.filter("produtos|").size());
    }
}

TEST_F(V1BackupImportTest, EarlyAndCurrentFilesImport) {
    // Stores without a cnpj column, as the first version of this application's own schema had:
    // every store needs a chosen store, and then the run goes on.
    LegacyFileBuilder early;
    // A missing column is treated like a store with no CNPJ, so the first run asks for a choice
    // and the second, with store 1 mapped, goes on to import the product.
    early.withoutColumn("lojas", "cnpj")
        .row("lojas", V{{"id", 1}, {"nome", "Matriz"}, {"codigo", "1"}, {"data_criacao", kCriado}})
        .row("produtos", V{{"id", 1}, {"descricao", "Velho"}, {"codigo", "V1"}, {"data_criacao", kCriado}});
    const QString earlyPath = early.write(path("antigo.db"));
    EXPECT_EQ(run(earlyPath).message,
              "O backup tem lojas sem CNPJ. Confirme manualmente a loja real antes de "
              "importar: Matriz/codigo 1.");
    V1BackupImportResult result = run(earlyPath, {{1, matriz}});
    ASSERT_TRUE(result.success) << result.message.toStdString();
    EXPECT_EQ(result.imported.value("produtos"), 1);

    // Extra tables and columns of the file are left alone.
    LegacyFileBuilder extra;
    extra
        .row("lojas", V{{"id", 1},
                        {"nome", "Nova"},
                        {"cnpj", "55.555.555/0001-55"},
                        {"coluna_nova", "x"},
                        {"data_criacao", kCriado}})
        .row("tabela_desconhecida", V{{"id", 1}, {"valor", "y"}});
    result = run(extra.write(path("extra.db")));
    ASSERT_TRUE(result.success) << result.message.toStdString();
    EXPECT_EQ(result.imported.value("lojas"), 1);

    // A copy of a current database imports onto itself without adding anything.
    helper.closeAndReset();
    ASSERT_TRUE(QFile::copy(helper.getDatabaseFilePath(), path("atual.db")));
    db = helper.database();
    const QStringList before = DatabaseDump::of(*db);
    // The copied database holds a local store without a CNPJ, so even an import of its own data
    // needs a choice for that store.
    result = run(path("atual.db"), {{lojaSemCnpj, matriz}});
    ASSERT_TRUE(result.success) << result.message.toStdString();
    EXPECT_TRUE(result.imported.isEmpty()) << result.imported.keys().join(",").toStdString();
    EXPECT_EQ(DatabaseDump::of(*db), before);
}

TEST_F(V1BackupImportTest, AnyRefusedStatementLeavesTheDatabaseAsItWas) {
    // Two damaged inputs are prepared here: a file of plain letters with no SQLite header, and a
    // valid backup cut to half its size, which keeps its header but loses its later pages.
    QFile text(path("texto.db"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    text.close();
    const QString good = cadastros().write(path("bom.db"));
    QFile::copy(good, path("cortado.db"));
    QFile::resize(path("cortado.db"), QFileInfo(good).size() / 2);

    // The cases fail at different stages: file not found, unreadable content, a missing table, and
    // constraints hit while rows are being inserted. The star allows for trailing error text that
    // the test doesn't pin down.
    const struct {
        QString name;
        QString file;
        QString message; // the whole message, or its start when it ends with "*"
    } cases[] = {
        {"store without data_criacao",
         LegacyFileBuilder()
             .row("lojas", V{{"id", 1}, {"nome", "Sem data"}, {"cnpj", "77.777.777/0001-77"}})
             .write(path("sem-data.db")),
         "Erro ao importar: NOT NULL constraint failed: lojas.data_criacao*"},
        {"new seller with the person id of a local one",
         LegacyFileBuilder()
             .row("vendedores", V{{"id", 1}, {"nome", "Outro"}, {"id_pessoa", 77}, {"data_criacao", kCriado}})
             .write(path("pessoa.db")),
         "Erro ao importar: UNIQUE constraint failed: vendedores.id_pessoa*"},
        {"no order items", LegacyFileBuilder().withoutTable("pedidos_itens").write(path("sem-itens.db")),
         "Erro ao importar: Exception: backup nao parece ser do Tarnelo V1/V2. Faltam: pedidos_itens"},
        {"not a database", path("texto.db"), "Erro ao importar: file is not a database*"},
        {"half a file", path("cortado.db"), "Erro ao importar: *"},
        {"no file", path("nenhum.db"), "Arquivo de backup nao encontrado."},
    };
    // One dump serves the whole loop, because a failed import may not change anything. A change
    // left by one case would show up in the later ones as well.
    const QStringList before = DatabaseDump::of(*db);
    for (const auto &c : cases) {
        const V1BackupImportResult result = run(c.file, cadastrosChoices());
        EXPECT_FALSE(result.success) << c.name.toStdString();
        // chopped(1) drops the star, leaving the required start of the message. For the half file
        // this is only "Erro ao importar: ", so the error that follows is left open.
        if (c.message.endsWith('*'))
            EXPECT_TRUE(result.message.startsWith(c.message.chopped(1)))
                << c.name.toStdString() << ": " << result.message.toStdString();
        else
            EXPECT_EQ(result.message, c.message) << c.name.toStdString();
        EXPECT_TRUE(result.imported.isEmpty() && result.skipped.isEmpty()) << c.name.toStdString();
        EXPECT_EQ(DatabaseDump::of(*db), before) << c.name.toStdString();
        // The list must hold main alone, so a failed import may not leave another schema attached
        // to the connection.
        EXPECT_EQ(DatabaseDump::attachedSchemas(*db), QStringList{"main"}) << c.name.toStdString();
    }
}

TEST_F(V1BackupImportTest, FullDiskDuringTheProductsUndoesEverything) {
    LegacyFileBuilder file = cadastros();
    // The 400 descriptions of 900 characters come to 360,000 characters, far more than the 20
    // extra pages allowed below can take: at SQLite's default page size of 4096 bytes those are
    // 81,920 bytes. The space therefore runs out partway through the inserts.
    for (int i = 0; i < 400; ++i)
        file.row("produtos", V{{"id", 1000 + i},
                               {"descricao", QString(900, QChar('d'))},
                               {"codigo", QString("F%1").arg(i)},
                               {"data_criacao", kCriado}});
    const QString path1 = file.write(path("cheio.db"));
    const QStringList before = DatabaseDump::of(*db);
    const qint64 pages = db->scalar("PRAGMA main.page_count").toLongLong();
    // SQLite then refuses to grow the file past this page count and reports it as a full disk. The
    // limit belongs to the connection and isn't stored in the file, so it only works if the import
    // writes through this same connection.
    db->scalar(QString("PRAGMA main.max_page_count = %1").arg(pages + 20));

    const V1BackupImportResult result = run(path1, cadastrosChoices());
    // Lifted straight after the run, before the checks, so the small limit doesn't stay on the
    // connection.
    db->scalar("PRAGMA main.max_page_count = 1073741823");
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.message.startsWith("Erro ao importar: database or disk is full"))
        << result.message.toStdString();
    // SQLite may roll back by itself when the disk is full, or leave that to the caller. Either
    // way no transaction may still be open afterwards.
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(DatabaseDump::of(*db), before);
}

// An import killed at any moment leaves the database as it was before it, or (killed after
// its commit) wholly imported.
TEST_F(V1BackupImportTest, KilledImportLeavesTheDatabaseAsItWas) {
    // The import runs in a program of its own, because a kill has to end the whole process, with
    // no destructor or rollback code getting a chance to run.
    const QString probe = QStringLiteral(TARNELO_TEST_BINARY_DIR "/import_probe");
    const QString legacy = path("grande.db");
    LegacyImportDataset::writeFile(legacy, 0.1);
    LegacyImportDataset::seedLocal(*db, 0.1);
    // Closed so that the seeded database can be copied as a file. This copy is the starting point
    // of every probe run, and its dump is one of the two states accepted later.
    helper.closeAndReset();
    const QString base = path("base.db");
    ASSERT_TRUE(QFile::copy(helper.getDatabaseFilePath(), base));
    const QStringList baseDump = DatabaseDump::ofFile(base);

    const QString dataDir = path("probe-data");
    const QString probeDb = QDir(dataDir).filePath("databases/tarnelo.db");
    // Deletes the whole directory rather than just the database file. A journal left by a killed
    // run would otherwise lie beside the fresh copy and could be played back into it.
    const auto reset = [&] {
        QDir(QFileInfo(probeDb).absolutePath()).removeRecursively();
        QDir().mkpath(QFileInfo(probeDb).absolutePath());
        ASSERT_TRUE(QFile::copy(base, probeDb));
    };
    // One undisturbed run provides two things: the time an import takes, which sets the range for
    // the kills, and the dump of the finished import, the other accepted state.
    reset();
    QElapsedTimer timer;
    timer.start();
    QProcess whole;
    whole.start(probe, {dataDir, legacy});
    ASSERT_TRUE(whole.waitForFinished(60000));
    ASSERT_EQ(whole.exitStatus(), QProcess::NormalExit) << whole.readAllStandardOutput().toStdString();
    ASSERT_EQ(whole.exitCode(), 0) << whole.readAllStandardOutput().toStdString();
    const int runMs = int(timer.elapsed());
    const QStringList importedDump = DatabaseDump::ofFile(probeDb);
    // If the import changed nothing, the two accepted states would be the same and the loop below
    // would prove nothing.
    ASSERT_NE(importedDump, baseDump);

    int unchanged = 0;
    for (int i = 0; i < 20; ++i) {
        reset();
        QProcess run;
        run.start(probe, {dataDir, legacy});
        ASSERT_TRUE(run.waitForStarted());
        // bounded(n) gives 0 to n - 1, so the wait lies between zero and four fifths of the
        // measured time: for 1000 ms the bound is 801 and the longest wait 800 ms. The + 1 keeps
        // the bound above zero.
        QThread::msleep(QRandomGenerator::global()->bounded(runMs * 4 / 5 + 1));
        run.kill();
        // The process must be gone before the database is opened here, or it could still hold the
        // file.
        run.waitForFinished();
        // The first open plays back the journal the killed import left.
        auto reopened = Database::open(probeDb);
        EXPECT_EQ(reopened->scalar("PRAGMA integrity_check").toString(), "ok") << "iteration " << i;
        const QStringList dump = DatabaseDump::of(*reopened);
        // Anything between the two states, such as some tables filled and others not, fails the
        // test. The integrity check alone wouldn't notice that, since a half-done import can still
        // be a well-formed database.
        EXPECT_TRUE(dump == baseDump || dump == importedDump) << "iteration " << i;
        unchanged += dump == baseDump;
    }
    // This number is printed and not checked, because where the kills land depends on the speed
    // and load of the machine.
    std::printf("killed imports: %d of 20 left the database as it was\n", unchanged);
    // The connection was closed before the base copy was made, so db is given a live one again
    // before the test ends.
    db = helper.database();
}

} // namespace
