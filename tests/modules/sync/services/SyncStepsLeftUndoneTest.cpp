// Steps that could not do all their work say so: the run ends as an incomplete one naming them,
// records no completion, and the run after the fault is gone completes the work.

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncClientesApi.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "modules/sync/services/SyncService.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpCatalogo.h"
#include "support/erp/FakeErpClientes.h"
#include "support/erp/FakeErpClientesLojas.h"
#include "support/erp/FakeErpLocalidades.h"
#include "support/order/OrderSeed.h"
#include "support/sync/SyncRunOutcome.h"

#include <QJsonArray>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

const QDateTime kAgora(QDate(2024, 3, 6), QTime(12, 0), Qt::UTC);

// Every write of the event on the table fails while the trigger is there, as a full disk or a
// failing file would fail it: an error of the moment, not a refusal by a key or a constraint.
QString falhaAo(const char *evento, const char *tabela) {
    return QStringLiteral("CREATE TRIGGER falha BEFORE %1 ON %2 "
                          "BEGIN SELECT abs(-9223372036854775807 - 1); END")
        .arg(QLatin1StringView(evento), QLatin1StringView(tabela));
}

class SyncStepsLeftUndoneTest : public testing::Test {
public:
    SyncStepsLeftUndoneTest() {
        seed.prepararPedidos();
        rig.clock.setNow(kAgora.toLocalTime());
        rig.signIn();
    }

    void sql(const QString &statement) { db.database()->executeScript(statement); }
    SyncResult rodar(const SyncOperations &ops) { return syncRunResult(rig, rateLimit, ops); }
    bool completa() { return db.getUltimaSincronizacao(SyncControlKeys::sincronizacaoCompleta).has_value(); }
    int contar(const QString &sqlText) { return db.database()->scalar(sqlText).toInt(); }
    // The seed's product under the code of the fake catalogue's product 1.
    void produtoDoCatalogo() {
        sql("UPDATE produtos SET codigo = 'P00001' WHERE id = " + QString::number(seed.produtoUnidade));
    }
    // The fake catalogue's products 1 to 3 here (the first is the seed's), in `catalogo`.
    void produtosDoCatalogo() {
        if (!catalogo.isEmpty())
            return;
        produtoDoCatalogo();
        catalogo = {seed.produtoUnidade, seed.produto("Produto 2", {{"codigo", "P00002"}}),
                    seed.produto("Produto 3", {{"codigo", "P00003"}})};
    }
    QString produto2() const { return QString::number(catalogo.at(1)); }

    // A download step arranged to bring three rows, the second of them the one a fault hits.
    struct Download {
        const char *etapa;
        const char *counter;
        std::function<void(SyncStepsLeftUndoneTest &, SyncOperations &)> arrange;
        // Where the rows go (none: no page of it is written in one transaction), and the
        // condition that picks the second row.
        const char *tabela;
        std::function<QString(SyncStepsLeftUndoneTest &)> segunda;
        QString guardados; // what of the rows is stored: `linhas` once all are
        int linhas = 3;
    };
    static QList<Download> downloads();

    DatabaseHelper &db = DatabaseHelper::instance();
    OrderSeed seed;
    ErpClientRig rig;
    SyncRateLimitService rateLimit{rig.preferences, rig.clock};
    fakeerp::FakeErpClientStore servidor{rig.erp};
    fakeerp::FakeErpClientesLojas vinculos{rig.erp};
    QList<qint64> catalogo;
};

QList<SyncStepsLeftUndoneTest::Download> SyncStepsLeftUndoneTest::downloads() {
    using T = SyncStepsLeftUndoneTest;
    const SyncOperations standard = SyncOperations::standard();
    const auto noProduto2 = [](T &t) { return "NEW.id_produto = " + t.produto2(); };
    return {
        {"Fotos de produtos", "fotosProdutos",
         [=](T &t, SyncOperations &ops) {
             ops.sincronizarProdutosFotos = standard.sincronizarProdutosFotos;
             t.produtosDoCatalogo();
             t.sql("DELETE FROM produtos_fotos");
             fakeerp::serveFotos(t.rig.erp, {fakeerp::foto(1), fakeerp::foto(2), fakeerp::foto(3)});
         },
         "produtos_fotos", noProduto2, "SELECT COUNT(*) FROM produtos_fotos"},
        {"Preços", "produtosTabelasPreco",
         [=](T &t, SyncOperations &ops) {
             ops.sincronizarProdutosTabelasPreco = standard.sincronizarProdutosTabelasPreco;
             t.produtosDoCatalogo();
             t.sql("UPDATE tabelas_preco SET codigo = 'T1' WHERE id = " + QString::number(t.seed.tabela10));
             fakeerp::servePrecosTabela(t.rig.erp,
                                        {fakeerp::precoTabela(1, 3, 1), fakeerp::precoTabela(2, 3, 1),
                                         fakeerp::precoTabela(3, 3, 1)});
         },
         "produtos_tabelas_preco", noProduto2,
         "SELECT COUNT(*) FROM produtos_tabelas_preco WHERE sincronizado = 1"},
        {"Estoque", "estoque",
         [=](T &t, SyncOperations &ops) {
             ops.sincronizarEstoque = standard.sincronizarEstoque;
             t.produtosDoCatalogo();
             fakeerp::serveEstoque(t.rig.erp,
                                   {fakeerp::estoque(1, 3), fakeerp::estoque(2, 3), fakeerp::estoque(3, 3)});
         },
         "produtos_estoque", noProduto2, "SELECT COUNT(*) FROM produtos_estoque"},
        {"Embalagens",
         "produtosEmbalagens",
         [=](T &t, SyncOperations &ops) {
             ops.sincronizarProdutosEmbalagens = standard.sincronizarProdutosEmbalagens;
             t.produtosDoCatalogo();
             fakeerp::serveEmbalagens(t.rig.erp,
                                      {fakeerp::embalagem(1), fakeerp::embalagem(2), fakeerp::embalagem(3)});
         },
         // A page of packagings that fails ends the run, as its rule says: no case of its own.
         nullptr,
         {},
         "SELECT COUNT(*) FROM produto_embalagens WHERE cod_barra LIKE '1789%'"},
        {"Cidades", "cidades",
         [=](T &t, SyncOperations &ops) {
             ops.sincronizarCidades = standard.sincronizarCidades;
             fakeerp::serveCidades(t.rig.erp, {fakeerp::cidade(1), fakeerp::cidade(2), fakeerp::cidade(3)});
         },
         "cidades", [](T &) { return QString("NEW.id_cidade = 2"); }, "SELECT COUNT(*) FROM cidades"},
        {"Tipos de endereço",
         "tiposEndereco",
         [=](T &t, SyncOperations &ops) {
             ops.sincronizarTiposEndereco = standard.sincronizarTiposEndereco;
             fakeerp::serveTiposEndereco(
                 t.rig.erp, {fakeerp::tipoEndereco(1), fakeerp::tipoEndereco(2), fakeerp::tipoEndereco(3)});
         },
         nullptr,
         {},
         "SELECT COUNT(*) FROM tipos_endereco"},
        // Each client comes with its complete-data mark.
        {"Clientes", "clientesRecebidos",
         [=](T &t, SyncOperations &ops) {
             ops.sincronizarClientes = standard.sincronizarClientes;
             for (int i = 1; i <= 3; ++i)
                 t.servidor.add(fakeerp::cliente(i));
         },
         "clientes", [](T &) { return QString("NEW.id_pessoa = 500002"); },
         "SELECT (SELECT COUNT(*) FROM clientes WHERE id_pessoa > 500000) + "
         "(SELECT COUNT(*) FROM clientes_dados_completos_pendentes)",
         6},
        // Last: its full download removes the local products the server does not list.
        {"Produtos", "produtos",
         [=](T &t, SyncOperations &ops) {
             ops.sincronizarProdutos = standard.sincronizarProdutos;
             fakeerp::serveProdutos(t.rig.erp,
                                    {fakeerp::produto(7), fakeerp::produto(8), fakeerp::produto(9)});
         },
         "produtos", [](T &) { return QString("NEW.codigo = 'P00008'"); },
         "SELECT COUNT(*) FROM produtos WHERE codigo IN ('P00007', 'P00008', 'P00009')"},
    };
}

TEST_F(SyncStepsLeftUndoneTest, AStepThatCouldNotDoItsWorkLeavesTheRunIncompleteUntilItDoes) {
    const SyncOperations standard = SyncOperations::standard();
    const struct {
        const char *name;
        const char *etapa; // the step named, none when the run completes
        std::function<void(SyncStepsLeftUndoneTest &, SyncOperations &)> arrange;
        QString fault;      // what makes the step fail
        QString cure;       // what takes the fault away
        QString leftUndone; // the count of what the step had to do, 0 once done
    } cases[] = {
        {"the photos' first reads fail", "Fotos de produtos",
         [&](SyncStepsLeftUndoneTest &t, SyncOperations &ops) {
             ops.sincronizarProdutosFotos = standard.sincronizarProdutosFotos;
             t.produtoDoCatalogo();
             fakeerp::serveFotos(t.rig.erp, {fakeerp::foto(1)});
         },
         "ALTER TABLE produtos RENAME COLUMN codigo TO codigo_antigo",
         "ALTER TABLE produtos RENAME COLUMN codigo_antigo TO codigo",
         "SELECT COUNT(*) FROM produtos_fotos WHERE sincronizado = 0"},
        {"a product the server no longer lists cannot be removed", "Produtos",
         [&](SyncStepsLeftUndoneTest &t, SyncOperations &ops) {
             ops.sincronizarProdutos = standard.sincronizarProdutos;
             t.sql("INSERT INTO produtos (descricao, codigo, sincronizado, data_criacao) "
                   "VALUES ('Fora de linha', 'X9', 1, 'x')");
             fakeerp::serveProdutos(t.rig.erp, {fakeerp::produto(1)});
         },
         "CREATE TRIGGER falha BEFORE DELETE ON produtos WHEN OLD.codigo = 'X9' "
         "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END",
         "DROP TRIGGER falha", "SELECT COUNT(*) FROM produtos WHERE codigo = 'X9'"},
        {"a client the server no longer lists cannot be removed", "Clientes",
         [&](SyncStepsLeftUndoneTest &t, SyncOperations &ops) {
             ops.sincronizarClientes = standard.sincronizarClientes;
             t.sql("INSERT INTO clientes (id_pessoa, razao_social, sincronizado, data_criacao) "
                   "VALUES (950, 'Fora da carteira', 1, 'x')");
             t.servidor.add(fakeerp::cliente(1));
         },
         "CREATE TRIGGER falha BEFORE DELETE ON clientes WHEN OLD.id_pessoa = 950 "
         "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END",
         "DROP TRIGGER falha", "SELECT COUNT(*) FROM clientes WHERE id_pessoa = 950"},
        {"the server's links come in another shape", "Vínculos cliente-loja",
         [&](SyncStepsLeftUndoneTest &t, SyncOperations &ops) {
             ops.sincronizarClientesLojas = standard.sincronizarClientesLojas;
             t.sql("UPDATE clientes SET id_pessoa = 7001 WHERE id = " + QString::number(t.seed.cliente2));
             t.sql("UPDATE lojas SET tenant_cnpj = '" + ErpClientRig::cnpjDigits() + "'");
             t.vinculos.setRows(QJsonArray{fakeerp::vinculo(7001, 2, false, "2024-03-06T11:00:00.000Z")}, {});
         },
         "", "",
         "SELECT COUNT(*) FROM clientes_lojas WHERE ativo = 1 AND id_cliente = " +
             QString::number(seed.cliente2)},
        // A row the database fails to write: the downloads that follow change times move their
        // watermark up to it, stock (without change times) leaves its watermarks as they were.
        {"a stock row fails to be written", "Estoque",
         [&](SyncStepsLeftUndoneTest &t, SyncOperations &ops) {
             ops.sincronizarEstoque = standard.sincronizarEstoque;
             t.produtoDoCatalogo();
             fakeerp::serveEstoque(t.rig.erp, {fakeerp::estoque(1, 1), fakeerp::estoque(2, 1)});
         },
         falhaAo("INSERT", "produtos_estoque"), "DROP TRIGGER falha",
         "SELECT 2 - COUNT(*) FROM produtos_estoque WHERE id_produto = " +
             QString::number(seed.produtoUnidade)},
        {"a table price fails to be written", "Preços",
         [&](SyncStepsLeftUndoneTest &t, SyncOperations &ops) {
             ops.sincronizarProdutosTabelasPreco = standard.sincronizarProdutosTabelasPreco;
             t.produtoDoCatalogo();
             t.sql("UPDATE tabelas_preco SET codigo = 'T1' WHERE id = " + QString::number(t.seed.tabela10));
             fakeerp::servePrecosTabela(t.rig.erp, {fakeerp::precoTabela(1, 1, 1)});
         },
         falhaAo("INSERT", "produtos_tabelas_preco"), "DROP TRIGGER falha",
         "SELECT COUNT(*) = 0 FROM produtos_tabelas_preco WHERE preco = 11 AND id_tabela_preco = " +
             QString::number(seed.tabela10)},
        {"a packaging fails to be written", "Embalagens",
         [&](SyncStepsLeftUndoneTest &t, SyncOperations &ops) {
             ops.sincronizarProdutosEmbalagens = standard.sincronizarProdutosEmbalagens;
             t.produtoDoCatalogo();
             fakeerp::serveEmbalagens(t.rig.erp, {fakeerp::embalagem(1)});
         },
         falhaAo("INSERT", "produto_embalagens"), "DROP TRIGGER falha",
         "SELECT COUNT(*) = 0 FROM produto_embalagens WHERE id_produto = " +
             QString::number(seed.produtoUnidade)},
        {"a product photo fails to be written", "Fotos de produtos",
         [&](SyncStepsLeftUndoneTest &t, SyncOperations &ops) {
             ops.sincronizarProdutosFotos = standard.sincronizarProdutosFotos;
             t.produtoDoCatalogo();
             t.sql("DELETE FROM produtos_fotos");
             fakeerp::serveFotos(t.rig.erp, {fakeerp::foto(1)});
         },
         falhaAo("INSERT", "produtos_fotos"), "DROP TRIGGER falha",
         "SELECT COUNT(*) = 0 FROM produtos_fotos"},
        {"a client fails to be written", "Clientes",
         [&](SyncStepsLeftUndoneTest &t, SyncOperations &ops) {
             ops.sincronizarClientes = standard.sincronizarClientes;
             t.servidor.add(fakeerp::cliente(3));
         },
         falhaAo("INSERT", "clientes"), "DROP TRIGGER falha",
         "SELECT COUNT(*) = 0 FROM clientes WHERE id_pessoa = 500003"},
        // Last: its full download removes the local products the server does not list.
        {"a product fails to be written", "Produtos",
         [&](SyncStepsLeftUndoneTest &t, SyncOperations &ops) {
             ops.sincronizarProdutos = standard.sincronizarProdutos;
             fakeerp::serveProdutos(t.rig.erp, {fakeerp::produto(7)});
         },
         falhaAo("INSERT", "produtos"), "DROP TRIGGER falha",
         "SELECT COUNT(*) = 0 FROM produtos WHERE codigo = 'P00007'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SyncOperations ops;
        c.arrange(*this, ops);
        if (!c.fault.isEmpty())
            sql(c.fault);
        else // the links case: one answer whose data is a list
            vinculos.getRoute().then(
                FakeErpServer::okReply(QJsonArray{QJsonObject{{"vinculos", QJsonArray{}}}}));

        SyncResult r = rodar(ops);
        EXPECT_FALSE(r.sucesso);
        EXPECT_EQ(r.mensagem, QString("Sincronização incompleta: %1.").arg(c.etapa));
        EXPECT_FALSE(completa());
        EXPECT_GT(contar(c.leftUndone), 0) << "the work is still to do";

        if (!c.cure.isEmpty())
            sql(c.cure);
        r = rodar(ops);
        EXPECT_EQ(r.mensagem, "Sincronização concluída") << r.incompletos.join(", ").toStdString();
        EXPECT_TRUE(completa());
        EXPECT_EQ(contar(c.leftUndone), 0) << "done by the run after the fault";
        sql("DELETE FROM sync_control");
    }
}

// A watermark the database does not take leaves its download's step incomplete, though its
// rows are stored: the next run asks again for what this one brought, and records it.
TEST_F(SyncStepsLeftUndoneTest, AStepWhoseWatermarkCannotBeWrittenIsIncomplete) {
    for (const Download &d : downloads()) {
        SCOPED_TRACE(d.etapa);
        SyncOperations ops;
        d.arrange(*this, ops);
        sql("CREATE TRIGGER falha BEFORE INSERT ON sync_control WHEN NEW.tipo_sync <> "
            "'sincronizacao_completa' "
            "BEGIN SELECT abs(-9223372036854775807 - 1); END");

        SyncResult r = rodar(ops);
        EXPECT_EQ(r.mensagem, QString("Sincronização incompleta: %1.").arg(d.etapa));
        EXPECT_FALSE(completa());
        EXPECT_EQ(contar(d.guardados), d.linhas) << "the rows themselves are stored";

        sql("DROP TRIGGER falha");
        r = rodar(ops);
        EXPECT_EQ(r.mensagem, "Sincronização concluída") << r.incompletos.join(", ").toStdString();
        EXPECT_GT(
            contar("SELECT COUNT(*) FROM sync_control WHERE tipo_sync NOT IN ('sincronizacao_completa', "
                   "'sincronizacao_iniciada')"),
            0);
        sql("DELETE FROM sync_control");
    }
}

// The same in a delta: its since row, the only watermark it writes (the clients' own, or through
// the writer the catalogue downloads share), is not taken, and the step is not done.
TEST_F(SyncStepsLeftUndoneTest, ADeltaWhoseSinceRowCannotBeWrittenIsIncomplete) {
    const QStringList comDelta{"Preços", "Estoque", "Embalagens", "Clientes", "Produtos"};
    for (const Download &d : downloads()) {
        if (!comDelta.contains(QString::fromUtf8(d.etapa)))
            continue;
        SCOPED_TRACE(d.etapa);
        SyncOperations ops;
        d.arrange(*this, ops);
        ASSERT_EQ(rodar(ops).mensagem, "Sincronização concluída");
        rig.clock.advanceSecs(60);
        rig.erp.http().clearLog();
        sql("CREATE TRIGGER falha BEFORE UPDATE ON sync_control WHEN NEW.tipo_sync <> "
            "'sincronizacao_completa' BEGIN SELECT abs(-9223372036854775807 - 1); END");

        SyncResult r = rodar(ops);
        bool delta = false;
        for (const LoggedRequest &request : rig.erp.requests())
            delta = delta || request.queryValue("since").has_value();
        EXPECT_TRUE(delta) << "the second download is a delta";
        EXPECT_EQ(r.mensagem, QString("Sincronização incompleta: %1.").arg(d.etapa));

        sql("DROP TRIGGER falha");
        r = rodar(ops);
        EXPECT_EQ(r.mensagem, "Sincronização concluída") << r.incompletos.join(", ").toStdString();
        sql("DELETE FROM sync_control");
    }
}

// A run whose own end the database does not take is not a completed one: the home screen would
// show the previous run's time as the last synchronisation, and no notice.
TEST_F(SyncStepsLeftUndoneTest, ARunWhoseEndCannotBeRecordedIsNotComplete) {
    ASSERT_EQ(rodar({}).mensagem, "Sincronização concluída");
    const std::optional<QDateTime> anterior =
        db.getUltimaSincronizacao(SyncControlKeys::sincronizacaoCompleta);
    rig.clock.advanceSecs(600);
    for (const char *evento : {"INSERT", "UPDATE"})
        sql(QStringLiteral("CREATE TRIGGER falha_%1 BEFORE %1 ON sync_control "
                           "BEGIN SELECT abs(-9223372036854775807 - 1); END")
                .arg(QLatin1StringView(evento)));

    const SyncResult r = rodar({});
    EXPECT_FALSE(r.sucesso);
    EXPECT_EQ(r.mensagem, "Sincronização incompleta: Registro da sincronização.");
    EXPECT_EQ(db.getUltimaSincronizacao(SyncControlKeys::sincronizacaoCompleta), anterior);

    sql("DROP TRIGGER falha_INSERT; DROP TRIGGER falha_UPDATE");
    EXPECT_EQ(rodar({}).mensagem, "Sincronização concluída");
    EXPECT_GT(db.getUltimaSincronizacao(SyncControlKeys::sincronizacaoCompleta), anterior);

    // Only the start is not taken: the end is not recorded half, with a completion the start no
    // longer matches.
    const std::optional<QDateTime> concluida =
        db.getUltimaSincronizacao(SyncControlKeys::sincronizacaoCompleta);
    rig.clock.advanceSecs(600);
    sql("CREATE TRIGGER falha BEFORE UPDATE ON sync_control WHEN NEW.tipo_sync = 'sincronizacao_iniciada' "
        "BEGIN SELECT abs(-9223372036854775807 - 1); END");
    const SyncResult semInicio = rodar({});
    EXPECT_EQ(semInicio.mensagem, "Sincronização incompleta: Registro da sincronização.");
    EXPECT_EQ(db.getUltimaSincronizacao(SyncControlKeys::sincronizacaoCompleta), concluida);
    sql("DROP TRIGGER falha");
}

// The machine's clock moves between any two readings. A completed run's start and completion are
// still the one instant, so that the file (a backup of it) reads as a completed run's.
TEST_F(SyncStepsLeftUndoneTest, ACompletedRunReadsCompleteHoweverTheClockMovesMeanwhile) {
    // A millisecond later at each reading: the stored texts keep milliseconds.
    class RelogioQueAnda : public Clock {
    public:
        QDateTime now() const override { return kAgora.toLocalTime().addMSecs(leituras_++); }

    private:
        mutable std::atomic<qint64> leituras_{0};
    } relogio;
    SyncService service(SyncService::Services{db,
                                              rig.api,
                                              rig.auth,
                                              rateLimit,
                                              relogio,
                                              [] { return false; },
                                              [] { return PivraManagedAppUpdateDecision{}; },
                                              {}});
    ASSERT_EQ(service.sincronizar({}, {}).mensagem, "Sincronização concluída");
    EXPECT_EQ(db.getUltimaSincronizacao(SyncControlKeys::sincronizacaoIniciada),
              db.getUltimaSincronizacao(SyncControlKeys::sincronizacaoCompleta));
    EXPECT_FALSE(DatabaseSyncControl::ultimaSincronizacaoIncompleta(*db.database()));
}

// SQLite may end a page's whole transaction by itself (a full disk, an I/O error; here a
// trigger's RAISE(ROLLBACK) on the page's second row): the page then fails whole. Nothing of it
// is stored, not even the rows after the failing one, which would otherwise be written outside
// the transaction one commit each; the step counts none of it and is incomplete; and the next
// run brings the page whole.
TEST_F(SyncStepsLeftUndoneTest, APageSQLiteRollsBackIsStoredAndCountedNotAtAllUntilTheNextRun) {
    for (const Download &d : downloads()) {
        if (!d.tabela)
            continue;
        SCOPED_TRACE(d.etapa);
        SyncOperations ops;
        d.arrange(*this, ops);
        sql(QStringLiteral("CREATE TRIGGER desfaz BEFORE INSERT ON %1 WHEN %2 "
                           "BEGIN SELECT RAISE(ROLLBACK, 'disco cheio'); END")
                .arg(QLatin1StringView(d.tabela), d.segunda(*this)));

        SyncResult r = rodar(ops);
        EXPECT_EQ(r.mensagem, QString("Sincronização incompleta: %1.").arg(d.etapa));
        EXPECT_EQ(r.detalhes.value(d.counter), 0) << "nothing of the page was stored";
        EXPECT_EQ(contar(d.guardados), 0);

        sql("DROP TRIGGER desfaz");
        r = rodar(ops);
        EXPECT_EQ(r.mensagem, "Sincronização concluída") << r.incompletos.join(", ").toStdString();
        EXPECT_EQ(r.detalhes.value(d.counter), 3);
        EXPECT_EQ(contar(d.guardados), d.linhas);
        sql("DELETE FROM sync_control");
    }
}

// The since row of a delta never passes a client the database failed to write: the next delta
// asks for it again, however much newer the clients written after it are. A failed client that
// carries no change time holds the row where it was.
TEST_F(SyncStepsLeftUndoneTest, AClientTheDatabaseFailedToWriteComesWithTheNextDelta) {
    SyncOperations ops;
    ops.sincronizarClientes = SyncOperations::standard().sincronizarClientes;
    const QDateTime onze(QDate(2024, 3, 6), QTime(11, 0), Qt::UTC);
    for (const bool semData : {false, true}) {
        SCOPED_TRACE(semData ? "client without change time" : "client with change time");
        sql("DELETE FROM sync_control");
        sql("DELETE FROM clientes WHERE id_pessoa > 500000");
        servidor.setRaw({});
        const qint64 primeiro = servidor.add(fakeerp::cliente(1));
        ASSERT_EQ(rodar(ops).mensagem, "Sincronização concluída");
        const std::optional<QDateTime> sinceAntes =
            db.getUltimaSincronizacao(SyncControlKeys::clientesApiSince);

        // The ERP adds client 2, then changes client 1 a minute later; here no new client can be
        // written for now.
        servidor.setNextStamp(onze);
        servidor.add(fakeerp::cliente(2));
        servidor.setNextStamp(onze.addSecs(60));
        servidor.update(primeiro, {{"razaoSocial", "Cliente Um Renomeado"}});
        if (semData) {
            QJsonArray registros = servidor.records();
            QJsonObject segundo = registros.at(1).toObject();
            segundo.remove("dataAtualizacao");
            registros.replace(1, segundo);
            servidor.setRaw(registros);
        }
        sql("CREATE TRIGGER falha BEFORE INSERT ON clientes BEGIN DELETE FROM tabela_que_sumiu; END");
        EXPECT_EQ(rodar(ops).mensagem, "Sincronização incompleta: Clientes.");
        ASSERT_EQ(contar("SELECT COUNT(*) FROM clientes WHERE razao_social = 'Cliente Um Renomeado'"), 1);
        ASSERT_EQ(contar("SELECT COUNT(*) FROM clientes WHERE id_pessoa = 500002"), 0);
        EXPECT_EQ(db.getUltimaSincronizacao(SyncControlKeys::clientesApiSince), semData ? sinceAntes : onze);

        sql("DROP TRIGGER falha");
        EXPECT_EQ(rodar(ops).mensagem, "Sincronização concluída");
        EXPECT_TRUE(rig.erp.appRequests("clientes").last().queryValue("since").has_value()) << "a delta";
        EXPECT_EQ(contar("SELECT COUNT(*) FROM clientes WHERE id_pessoa = 500002"), 1);
    }
}

} // namespace
