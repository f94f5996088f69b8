/*
 * Writes database files as older versions left them, opens them through DatabaseHelper so that the
 * migrations and the start-up pass run, and checks what comes out. Snapshots read over a separate
 * connection before and after show that rows and values were kept, or that a failed upgrade left
 * no trace. SchemaShape compares an upgraded schema with that of a new file, while other tests
 * look at logged warnings or traced statements. The helper is one shared instance, so it has to be
 * closed and reset before its file is rewritten.
 */
#include "database/DatabaseHelper.h"
#include "database/DatabaseMigrations.h"
#include "database/modules/DatabaseGeral.h"
#include "support/LegacyDatabaseFixtures.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

namespace F = LegacyDatabaseFixtures;

// Everything a file holds: version, schema objects and every row of every table by rowid.
struct Snapshot {
    int version = 0;
    QStringList schema; // "type name: sql", sorted
    QMap<QString, QMap<qint64, DbRow>> rows;
};

// Sorts its own copy and joins it, so two lists compare equal whatever their order and a mismatch
// prints one item per line.
std::string listed(QStringList items) {
    items.sort();
    return items.join(QStringLiteral("\n")).toStdString();
}

// Opens the file with Database::open, not through the helper, so that taking a snapshot does not
// itself start an upgrade.
Snapshot takeSnapshot(const QString &path) {
    auto db = Database::open(path);
    Snapshot s;
    s.version = db->userVersion();
    for (const DbRow &object : db->query("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"))
        s.schema << object["type"].toString() + " " + object["name"].toString() + ": " +
                        object["sql"].toString();
    for (const DbRow &table :
         db->query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")) {
        const QString name = table["name"].toString();
        // operator[] makes the entry even for a table without rows, so the loss of an empty table
        // is noticed too.
        auto &byId = s.rows[name];
        // The alias keeps the row id apart from the table's own columns, and take() then removes
        // it from the row, leaving just the real columns to compare. SQLite has no rowid on a
        // WITHOUT ROWID table, so this query would fail on one.
        for (DbRow row : db->query(QString("SELECT rowid AS _rowid_, * FROM \"%1\"").arg(name))) {
            const qint64 rowid = row.take("_rowid_").toLongLong();
            byId.insert(rowid, row);
        }
    }
    // Closed before returning, since callers go on to open the same file through the helper.
    db->close();
    return s;
}

// NULL arrives as an invalid QVariant: two NULLs are the same, NULL and a value are not. The type
// is compared as well because QVariant's == converts between number types, so an integer 0 would
// otherwise pass for the 0.0 expected in a REAL column.
bool sameValue(const QVariant &a, const QVariant &b) {
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a.typeId() == b.typeId() && a == b;
}

QString show(const QVariant &v) {
    return v.isValid() ? QString("%1 (%2)").arg(v.toString(), v.typeName()) : QStringLiteral("NULL");
}

// Every value of `before` is still in `after`, by table, row id and column, except the columns
// the upgrade drops on purpose.
void expectNothingLost(const Snapshot &before, const Snapshot &after,
                       const QSet<QString> &droppedColumns = {}) {
    // Goes by what `before` holds, so tables, rows and columns that the upgrade adds are not
    // reported. A failed ASSERT in here leaves just this function; the calling test carries on.
    for (auto table = before.rows.cbegin(); table != before.rows.cend(); ++table) {
        ASSERT_TRUE(after.rows.contains(table.key())) << "table lost: " << table.key().toStdString();
        const auto &afterRows = after.rows[table.key()];
        for (auto row = table->cbegin(); row != table->cend(); ++row) {
            ASSERT_TRUE(afterRows.contains(row.key()))
                << "row lost: " << table.key().toStdString() << " #" << row.key();
            const DbRow &now = afterRows[row.key()];
            for (auto column = row->cbegin(); column != row->cend(); ++column) {
                const QString qualified = table.key() + "." + column.key();
                // A column dropped on purpose is exempt from both checks, but it is not required
                // to be gone.
                if (droppedColumns.contains(qualified))
                    continue;
                // Needed next to the value check: value() on a missing column gives an invalid
                // QVariant, which would match an old NULL and hide the loss.
                EXPECT_TRUE(now.contains(column.key())) << "column lost: " << qualified.toStdString();
                EXPECT_TRUE(sameValue(column.value(), now.value(column.key())))
                    << qualified.toStdString() << " #" << row.key() << ": "
                    << show(column.value()).toStdString() << " became "
                    << show(now.value(column.key())).toStdString();
            }
        }
    }
}

// Collects warning lines while alive.
class WarningCapture {
public:
    WarningCapture() {
        // Lines from an earlier capture are still in the shared list, so they are cleared before
        // the handler goes in.
        lines().clear();
        previous_ =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
                // Other message types are swallowed while capturing; they are not passed on to the
                // previous handler.
                if (type == QtWarningMsg)
                    lines() << text;
            });
    }
    // Done in the destructor so that the previous handler comes back even when the open being
    // watched throws.
    ~WarningCapture() { qInstallMessageHandler(previous_); }
    // Static because a QtMessageHandler is a plain function pointer, so the lambda cannot capture
    // an object. The one list serves all instances: a second capture created while another is
    // alive would wipe the first one's lines.
    static QStringList &lines() {
        static QStringList captured;
        return captured;
    }

private:
    QtMessageHandler previous_;
};

class SchemaUpgradeTest : public testing::Test {
protected:
    void SetUp() override { helper().setLifecycle(DatabaseLifecycle::standard()); }
    // The helper outlives the test, so a database left open here would still be open when the next
    // test starts.
    void TearDown() override { helper().closeAndReset(); }

    static DatabaseHelper &helper() { return DatabaseHelper::instance(); }
    static QString path() { return helper().getDatabaseFilePath(); }

    static void writeFixture(int version, const QStringList &scripts) {
        // Closes first, so that the file is not replaced under an open connection and the next
        // helper().database() has to open the new one, upgrading it.
        helper().closeAndReset();
        F::writeDatabaseFile(path(), version, scripts);
    }
    // Opens through the facade (upgrade and start-up pass), then closes again.
    static void openAndClose() {
        helper().database();
        helper().closeAndReset();
    }
    // Goes through the helper, so the first call after writeFixture also runs the upgrade. Names
    // come in the table's column order, which some callers compare.
    static QStringList columns(const QString &table) {
        QStringList names;
        for (const DbRow &row : helper().database()->query("SELECT name FROM pragma_table_info(?)", {table}))
            names << row["name"].toString();
        return names;
    }
};

// What a created index compares: its statement from ON on, blanks next to punctuation dropped
// and other runs of blanks made one, so that only the spelling of the same key may differ. The
// keys on expressions (address, e-mail and phone) show up only here.
QString indexDefinition(const QVariant &sql) {
    // SQLite stores no statement for the indexes it makes itself for UNIQUE and PRIMARY KEY
    // constraints.
    if (sql.isNull())
        return QStringLiteral("<automatic>");
    static const QRegularExpression on(QStringLiteral("\\sON\\s"));
    static const QRegularExpression blanksByPunctuation(QStringLiteral("\\s*([(),])\\s*"));
    QString definition = sql.toString().mid(sql.toString().indexOf(on)).simplified();
    return definition.replace(blanksByPunctuation, QStringLiteral("\\1"));
}

// Tables with their columns (name, type, NOT NULL, default, key) and indexes (table, unique,
// origin, partial, key columns, definition), as PRAGMA table_info and index_list and the
// schema table report them. Column order is left out on purpose: added columns come last on
// an upgraded file.
struct SchemaShape {
    QMap<QString, QSet<QString>> columns;
    QMap<QString, QString> indexes;
};

SchemaShape shapeOf(Database &db) {
    SchemaShape shape;
    for (const DbRow &table :
         db.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")) {
        const QString name = table["name"].toString();
        for (const DbRow &c : db.query("SELECT * FROM pragma_table_info(?)", {name}))
            shape.columns[name] << QString("%1 %2 notnull=%3 default=%4 pk=%5")
                                       .arg(c["name"].toString(), c["type"].toString(),
                                            c["notnull"].toString(), c["dflt_value"].toString(),
                                            c["pk"].toString());
        for (const DbRow &i : db.query("SELECT * FROM pragma_index_list(?)", {name})) {
            QStringList keys;
            // The name is NULL for a key that is an expression. The placeholder keeps its position
            // among the keys, and indexDefinition supplies its text. Sorting by seqno matters,
            // because an index on (a,b) is not one on (b,a).
            for (const DbRow &k :
                 db.query("SELECT name FROM pragma_index_info(?) ORDER BY seqno", {i["name"]}))
                keys << (k["name"].isValid() ? k["name"].toString() : QStringLiteral("<expr>"));
            const QVariant sql =
                db.scalar("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?", {i["name"]});
            // Index names are unique within a database, so the name alone is the key; the table
            // goes into the text, so an index that sits on another table counts as different.
            shape.indexes.insert(i["name"].toString(),
                                 QString("%1 unique=%2 origin=%3 partial=%4 (%5) %6")
                                     .arg(name, i["unique"].toString(), i["origin"].toString(),
                                          i["partial"].toString(), keys.join(','), indexDefinition(sql)));
        }
    }
    return shape;
}

struct GoodFixture {
    const char *name;
    int version;
    QStringList (*scripts)();
    QSet<QString> droppedColumns;
};

// Written as "table.column", the form expectNothingLost builds when it looks a column up.
const QSet<QString> kFormerConfigColumns = {"config_postgres.database",
                                            "config_postgres.usuario_criptografado",
                                            "config_postgres.senha_criptografada"};

TEST_F(SchemaUpgradeTest, UpgradeKeepsEveryRowAndReopeningChangesNothing) {
    // The version 52 file is given no exemptions: each of its columns must still be there after
    // the upgrade.
    const GoodFixture fixtures[] = {
        {"version 1", 1, &F::version1, kFormerConfigColumns},
        {"version 1 holding objects later steps make", 1, &F::version1WithLaterTables, kFormerConfigColumns},
        {"version 33", 33, &F::version33, kFormerConfigColumns},
        {"version 52", 52, &F::version52, {}},
    };
    for (const GoodFixture &fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        writeFixture(fixture.version, fixture.scripts());
        // Has to be taken before the helper opens the file, since that open already upgrades it.
        const Snapshot before = takeSnapshot(path());

        openAndClose();
        const Snapshot upgraded = takeSnapshot(path());
        EXPECT_EQ(upgraded.version, DatabaseLifecycle::kCurrentVersion);
        expectNothingLost(before, upgraded, fixture.droppedColumns);

        // The first start made everything: later ones change nothing.
        openAndClose();
        const Snapshot reopened = takeSnapshot(path());
        EXPECT_EQ(listed(reopened.schema), listed(upgraded.schema));
        EXPECT_TRUE(reopened.rows == upgraded.rows);
    }
}

TEST_F(SchemaUpgradeTest, ColumnsAddedToOldRowsHoldTheirDefaults) {
    writeFixture(1, F::version1());
    // The first open after writeFixture runs the upgrade, so the rows read below are ones that
    // were already in the old file.
    auto db = helper().database();

    struct Expected {
        const char *table;
        qint64 id;
        const char *column;
        // Left empty, it stands for NULL. Otherwise its type must be the one the database returns,
        // as sameValue compares types: qint64(0) for an integer column, 0.0 for a real one.
        QVariant value;
    };
    const Expected expected[] = {
        {"clientes", 1, "id_pessoa", {}},
        {"clientes", 1, "inscricao_estadual", {}},
        {"clientes", 1, "tem_pendencia_financeira", qint64(0)},
        {"clientes", 5, "bloqueado", qint64(0)},
        {"clientes", 2, "id_situacao", {}},
        {"clientes", 2, "horario_atendimento", {}},
        {"clientes", 2, "orgao_publico", qint64(0)},
        {"produtos", 2, "fracao_qtde", {}},
        {"tabelas_preco", 1, "tipo", {}},
        {"rotas", 1, "tipo_frequencia", QString("nenhuma")},
        {"rotas", 2, "proxima_execucao", {}},
        {"pedidos", 1, "id_rota", {}},
        {"pedidos", 1, "tipo", QString("VENDA")},
        {"pedidos", 7, "id_ped_venda_hadrel", {}},
        {"pedidos", 7, "id_forma", {}},
        {"pedidos", 7, "id_condicao", {}},
        {"pedidos", 1, "subtotal", 0.0},
        {"pedidos", 2, "acrescimo_percentual", 0.0},
        {"pedidos", 2, "outras_despesas", 0.0},
        {"pedidos", 7, "cod_ped_venda_hadrel", {}},
        {"pedidos_itens", 2, "desconto_valor", {}},
        {"pedidos_itens", 2, "acrescimo_valor", {}},
        {"pedidos_itens", 3, "valor_outras_despesas", {}},
        {"config_postgres", 3, "cnpj", {}},
        // Filled in by the start-up checks that the upgrade and the pass run.
        {"clientes", 1, "aviso_cliente_servidor", qint64(0)},
        {"clientes_lojas", 1, "ativo", qint64(1)},
        {"clientes_lojas", 1, "pendente_sync", qint64(0)},
        {"lojas", 2, "tenant_cnpj", {}},
        {"tabelas_preco", 2, "ordem_exibicao", qint64(0)},
        {"tabelas_preco", 3, "ordem_exibicao", qint64(1)},
        {"tabelas_preco", 1, "ordem_exibicao", qint64(2)},
        {"pedidos", 1, "cliente_snapshot", QString("12.345.678/0001-90 · Açougue Irmãos Conceição Ltda")},
        {"pedidos", 2, "cliente_snapshot", QString("123.456.789-09 · Maria José da Silva")},
        {"pedidos", 1, "cod_filial", qint64(1)},
        {"pedidos", 7, "cod_filial", qint64(12)},
        {"pedidos", 7, "id_pessoa_cliente", {}},
        {"pedidos", 7, "alterado_via_erp", qint64(0)},
        {"pedidos", 7, "alterado_apos_envio", qint64(0)},
    };
    for (const Expected &e : expected) {
        // A table name cannot be bound as a parameter, so it is put into the text; the id is
        // bound.
        const auto row = db->queryFirst(QString("SELECT * FROM %1 WHERE id = ?").arg(e.table), {e.id});
        ASSERT_TRUE(row) << e.table << " #" << e.id;
        // Checked before the value: a column that was never added would read as NULL and satisfy
        // the entries that expect NULL.
        ASSERT_TRUE(row->contains(e.column)) << e.table << "." << e.column << " missing";
        EXPECT_TRUE(sameValue(row->value(e.column), e.value))
            << e.table << "." << e.column << " #" << e.id << " is "
            << show(row->value(e.column)).toStdString();
    }
}

TEST_F(SchemaUpgradeTest, UpgradedRowsReadBackThroughTheDataAccessLayer) {
    writeFixture(1, F::version1());
    auto db = helper().database();

    QStringList tabelas;
    for (const TabelaPreco &tabela : DatabaseGeral::getAllTabelasPreco(*db))
        tabelas << QString("%1=%2").arg(tabela.nome).arg(tabela.ordemExibicao);
    // The order ignores case. Compared by bytes, the lowercase "atacado" would come after
    // "Varejo"; here it gets 0. The numbers belong to rows 2, 3 and 1, so they do not follow the
    // ids either.
    EXPECT_EQ(tabelas.join(", ").toStdString(), "atacado=0, Balcão=1, Varejo=2");

    const auto loja = DatabaseGeral::getLoja(*db, 2, std::nullopt);
    ASSERT_TRUE(loja);
    EXPECT_EQ(loja->nome, QString("Filial Ribeirão Preto"));
    // The blanks belong to the old value: the upgrade must leave stored text as it was.
    EXPECT_EQ(loja->codigo, QString(" 12 "));

    const auto vendedor = DatabaseGeral::getVendedor(*db, 4);
    ASSERT_TRUE(vendedor);
    EXPECT_EQ(vendedor->nome, QString("Mônica Araújo"));
    // The upgrade adds this column, so an old row must read back as an empty optional, not as 0.
    EXPECT_FALSE(vendedor->idPessoa);

    const auto config = DatabaseGeral::getConfigPostgres(*db);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->id, 3);
    EXPECT_EQ(config->host, QString("erp.exemplo.com.br"));
    EXPECT_FALSE(config->cnpj);
}

TEST_F(SchemaUpgradeTest, ConfigPostgresIsRebuiltOnlyWhenItHoldsFormerColumns) {
    writeFixture(33, F::version33());
    EXPECT_EQ(columns("config_postgres"),
              QStringList({"id", "host", "port", "data_criacao", "ultima_atualizacao", "cnpj"}));
    const DbRows rows =
        helper().database()->query("SELECT id, host, port, cnpj FROM config_postgres ORDER BY id");
    ASSERT_EQ(rows.size(), 2);
    // The ids 3 and 7 leave gaps on purpose: a rebuild that numbered the rows afresh would give 1
    // and 2.
    EXPECT_EQ(rows[0]["id"].toLongLong(), 3);
    EXPECT_EQ(rows[0]["host"].toString(), QString("erp.exemplo.com.br"));
    EXPECT_EQ(rows[0]["port"].toLongLong(), 5432);
    EXPECT_EQ(rows[1]["id"].toLongLong(), 7);
    EXPECT_EQ(rows[1]["port"].toLongLong(), 8080);
    EXPECT_FALSE(rows[1]["cnpj"].isValid());
    // A new row continues after the highest kept id, as before the rebuild.
    EXPECT_EQ(helper().database()->insert(
                  "INSERT INTO config_postgres (host, port, data_criacao) VALUES ('h', 1, 'd')"),
              8);

    // This table has the extra column apelido, which the rebuilt table above lacks. Finding both
    // the column and its value afterwards shows that the table was left in place.
    writeFixture(33, F::version33WithCurrentConfig());
    EXPECT_EQ(columns("config_postgres"),
              QStringList({"id", "host", "port", "apelido", "data_criacao", "ultima_atualizacao", "cnpj"}));
    EXPECT_EQ(helper().database()->scalar("SELECT apelido FROM config_postgres WHERE id = 2").toString(),
              QString("Produção"));
}

TEST_F(SchemaUpgradeTest, VersionFiftyTwoRunsOnlyTheTenantStep) {
    writeFixture(52, F::version52());
    auto db = helper().database();
    // Indexes that only the earlier steps make.
    EXPECT_FALSE(db->indexExists("idx_pedidos_id_rota")) << "step 10 ran";
    EXPECT_FALSE(db->indexExists("idx_pedidos_id_forma")) << "step 18 ran";
    EXPECT_FALSE(db->indexExists("idx_usuarios_id_usuario_hadrel")) << "step 39 ran";
    // Step 53 itself: the tenant columns, empty on the rows already there.
    for (const char *table : {"lojas", "formas_pagamento", "condicoes_pagamento"}) {
        ASSERT_TRUE(db->columnExists(table, "tenant_cnpj")) << table;
        EXPECT_EQ(
            db->scalar(QString("SELECT COUNT(*) FROM %1 WHERE tenant_cnpj IS NOT NULL").arg(table)).toInt(),
            0);
    }
}

TEST_F(SchemaUpgradeTest, UpgradedFileDiffersFromNewFileOnlyByStepIndexesAndColumnOrder) {
    // After the reset the next open makes a new database, so `created` holds the schema of the
    // create step and not of an upgrade.
    helper().resetLocalDatabase();
    // The shape is a copy made of text, so it stays usable once writeFixture closes this database
    // and replaces the file.
    const SchemaShape created = shapeOf(*helper().database());
    writeFixture(1, F::version1());
    const SchemaShape upgraded = shapeOf(*helper().database());

    EXPECT_EQ(listed(upgraded.columns.keys()), listed(created.columns.keys()));
    for (auto table = created.columns.cbegin(); table != created.columns.cend(); ++table) {
        // The sets are subtracted both ways. A column that differs just in its default shows up
        // twice, once in each list, since the default is part of its text.
        const QSet<QString> have = upgraded.columns.value(table.key());
        EXPECT_EQ(listed((have - table.value()).values()), "")
            << "only on the upgraded file, in " << table.key().toStdString();
        EXPECT_EQ(listed((table.value() - have).values()), "")
            << "only on a new file, in " << table.key().toStdString();
    }

    // Plain indexes the steps make that a new file doesn't have, and the two that come with
    // tipos_telefone when the start-up pass (not the create step) makes that table.
    const QSet<QString> extraOnUpgraded = {"idx_clientes_id_pessoa",    "idx_pedidos_id_rota",
                                           "idx_usuarios_id_pessoa",    "idx_pedidos_id_ped_venda_hadrel",
                                           "idx_pedidos_id_forma",      "idx_pedidos_id_condicao",
                                           "idx_tipos_telefone_filial", "idx_tipos_telefone_id"};
    // An index missing from the upgraded file gives an empty string here, which equals no
    // definition, so this loop catches missing indexes as well as different ones.
    for (auto index = created.indexes.cbegin(); index != created.indexes.cend(); ++index)
        EXPECT_EQ(upgraded.indexes.value(index.key()).toStdString(), index.value().toStdString())
            << index.key().toStdString();
    // The opposite direction must match the list exactly. A step that makes one more index of its
    // own, or a create step that starts to make one of these, calls for a change to
    // extraOnUpgraded.
    QSet<QString> onlyUpgraded;
    for (auto index = upgraded.indexes.cbegin(); index != upgraded.indexes.cend(); ++index)
        if (!created.indexes.contains(index.key()))
            onlyUpgraded << index.key();
    EXPECT_EQ(listed(onlyUpgraded.values()), listed(extraOnUpgraded.values()));
}

struct FailingFixture {
    const char *name;
    int version;
    QStringList (*scripts)();
};

TEST_F(SchemaUpgradeTest, StepThatEndsRollsBackTheWholeUpgradeAtEveryOpen) {
    const FailingFixture fixtures[] = {
        {"version 8 without rotas", 8, &F::version8WithoutRotas},
        // Steps 2 to 8 run before step 9 fails: they must be undone as well.
        {"version 1 without rotas", 1, &F::version1WithoutRotas},
    };
    for (const FailingFixture &fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        writeFixture(fixture.version, fixture.scripts());
        const Snapshot before = takeSnapshot(path());

        QString firstError;
        // The helper is not reset between the attempts, so a failed open must not leave it holding
        // a database: the second call has to try the upgrade again and fail in the same way.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                helper().database();
                ADD_FAILURE() << "the open should fail";
            } catch (const DatabaseError &e) {
                // With the first fixture this looks for "versão 8 para 53 (passo 9)": the version
                // of the file, the target and the step that failed. The 53 is written out, so the
                // text must change along with the current version.
                EXPECT_TRUE(e.message().contains(QString("versão %1 para 53 (passo 9)").arg(fixture.version)))
                    << e.message().toStdString();
                EXPECT_TRUE(e.message().contains("rotas")) << e.message().toStdString();
                // SQLite's general error code, which is also what a statement naming a missing
                // table gets.
                EXPECT_EQ(e.code(), SQLITE_ERROR);
                if (attempt == 0)
                    firstError = e.message();
                else
                    EXPECT_EQ(e.message(), firstError);
            }
            // Read over a new connection, so it shows what was really left in the file after the
            // rollback.
            const Snapshot after = takeSnapshot(path());
            EXPECT_EQ(after.version, fixture.version);
            EXPECT_EQ(after.schema, before.schema);
            EXPECT_EQ(after.rows, before.rows);
        }
    }
}

struct GoesOnCase {
    const char *name;
    int version;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    QStringList (*scripts)();
    // Start of the expected line; filter() looks for it inside each captured line, and the rest of
    // the message is not compared.
    const char *warning;
    // "Later" means in running order, not by number: the step 38 case looks for sync_control from
    // step 37, because steps 39 to 37 run in reverse.
    const char *table;  // a later step's work, done all the same
    const char *column; // nullptr: the table itself
};

TEST_F(SchemaUpgradeTest, StepThatGoesOnLogsItsWarningAndTheUpgradeCompletes) {
    // Steps 4 to 8 add their columns without looking; 22 to 25 look first, so they fail only
    // where the table is missing or in the way.
    const GoesOnCase cases[] = {
        {"step 4, fracao_qtde already there", 3,
         [] { return F::version3With("ALTER TABLE produtos ADD COLUMN fracao_qtde REAL"); },
         "Aviso ao adicionar fracao_qtde: ", "clientes", "id_pessoa"},
        {"step 5, id_pessoa already there", 4,
         [] { return F::version3With("ALTER TABLE clientes ADD COLUMN id_pessoa INTEGER"); },
         "Aviso ao adicionar id_pessoa: ", "clientes", "inscricao_estadual"},
        {"step 6, inscricao_estadual already there", 3, &F::version3WithInscricaoEstadual,
         "Aviso ao adicionar inscricao_estadual: ", "clientes", "bloqueado"},
        {"step 7, tem_pendencia_financeira already there", 6,
         [] {
             // The file is stamped version 6, so steps up to 6 are skipped and step 7 is the one
             // that meets the column already in place.
             return F::version3With(
                 "ALTER TABLE clientes ADD COLUMN tem_pendencia_financeira INTEGER DEFAULT 0");
         },
         "Aviso ao adicionar campos de pendência/bloqueio: ", "clientes", "id_situacao"},
        {"step 8, id_situacao already there", 7,
         [] { return F::version3With("ALTER TABLE clientes ADD COLUMN id_situacao INTEGER"); },
         "Aviso ao adicionar campos de situação: ", "clientes", "horario_atendimento"},
        {"step 22, clientes missing", 21,
         [] { return F::version3With("DROP TABLE clientes_lojas; DROP TABLE clientes"); },
         "❌ Erro ao aplicar migração versão 22: ", "responsaveis", nullptr},
        {"step 23, clientes missing", 22,
         [] { return F::version3With("DROP TABLE clientes_lojas; DROP TABLE clientes"); },
         "❌ Erro ao aplicar migração versão 23: ", "responsaveis", nullptr},
        {"step 24, an index holds the name responsaveis", 23,
         [] { return F::version3With("CREATE INDEX responsaveis ON clientes (nome_fantasia)"); },
         "❌ Erro ao aplicar migração versão 24: ", "tipos_endereco", nullptr},
        {"step 25, cidades in an older shape", 24,
         [] {
             // The failing step must also spare the row in this table: `before` is taken once
             // these scripts have run, so expectNothingLost looks for it afterwards.
             return F::version3With(
                 "CREATE TABLE cidades (id INTEGER PRIMARY KEY AUTOINCREMENT, descricao TEXT NOT NULL);"
                 "INSERT INTO cidades (id, descricao) VALUES (1, 'São José dos Campos')");
         },
         "❌ Erro ao aplicar migração versão 25: ", "tipos_endereco", nullptr},
        {"step 38, vendedores missing", 36, &F::version36WithoutVendedores,
         "❌ Erro ao adicionar coluna id_pessoa à tabela vendedores: ", "sync_control", nullptr},
    };
    for (const GoesOnCase &c : cases) {
        SCOPED_TRACE(c.name);
        writeFixture(c.version, c.scripts());
        const Snapshot before = takeSnapshot(path());
        {
            // Must exist before the first open, because the warnings are logged during the
            // upgrade. The block ends the capture ahead of the remaining checks.
            WarningCapture warnings;
            helper().database();
            // Exactly one such line is allowed, so the start-up pass in the same open must not
            // repeat the warning.
            EXPECT_EQ(WarningCapture::lines().filter(c.warning).size(), 1)
                << WarningCapture::lines().join('\n').toStdString();
        }
        auto db = helper().database();
        EXPECT_EQ(db->userVersion(), DatabaseLifecycle::kCurrentVersion);
        if (c.column)
            EXPECT_TRUE(db->columnExists(c.table, c.column));
        else
            EXPECT_TRUE(db->tableExists(c.table));
        helper().closeAndReset();
        // The exemption is harmless where nothing was dropped, as it just skips the comparison of
        // those columns.
        expectNothingLost(before, takeSnapshot(path()), kFormerConfigColumns);
    }
}

// Callback for sqlite3_trace_v2. For SQLITE_TRACE_STMT the last argument is the statement's text,
// which is copied here because SQLite owns the buffer. simplified() turns a statement spread over
// several lines into one, so fragments with single blanks can be found in it.
int traceStatement(unsigned, void *context, void *, void *sql) {
    static_cast<QStringList *>(context)->append(
        QString::fromUtf8(static_cast<const char *>(sql)).simplified());
    return 0;
}

TEST_F(SchemaUpgradeTest, VersionThirtySixRunsStepsThirtyNineToThirtySevenInReverseOrder) {
    // A file of its own, opened without the helper: the test calls onUpgrade directly, so the
    // trace holds no statements from the start-up pass.
    const QString file = path() + ".order";
    // Version 33 content stamped as 36, so that the upgrade begins with the steps above 36.
    F::writeDatabaseFile(file, 36, F::version33());
    auto db = Database::open(file);
    QStringList statements;
    sqlite3_trace_v2(db->handle(), SQLITE_TRACE_STMT, &traceStatement, &statements);
    db->transaction([&] { DatabaseMigrations::onUpgrade(*db, 36, 53); }, TransactionMode::Exclusive);
    // A zero mask and a null callback switch tracing off, so nothing run after the upgrade gets
    // into the list.
    sqlite3_trace_v2(db->handle(), 0, nullptr, nullptr);

    // Returns the position of the first match. With no match the test is already marked as failed,
    // so the -1 cannot make an order check pass silently.
    auto firstIndexOf = [&](const QString &fragment) {
        for (int i = 0; i < statements.size(); ++i)
            if (statements[i].contains(fragment))
                return i;
        ADD_FAILURE() << "not run: " << fragment.toStdString();
        return -1;
    };
    const int step39 = firstIndexOf("ALTER TABLE usuarios ADD COLUMN id_usuario_hadrel");
    const int step38 = firstIndexOf("ALTER TABLE vendedores ADD COLUMN id_pessoa");
    const int step37 = firstIndexOf("CREATE TABLE IF NOT EXISTS sync_control");
    // The three steps work on different tables, so the finished schema would not show in which
    // order they ran; the trace does.
    EXPECT_LT(step39, step38);
    EXPECT_LT(step38, step37);
    EXPECT_LT(step37, firstIndexOf("config_senha_bloqueio")) << "step 41 runs after them";
    EXPECT_TRUE(statements.filter("drevant_tokens").isEmpty()) << "step 36 is not for a version-36 file";
    db->close();
}

} // namespace
