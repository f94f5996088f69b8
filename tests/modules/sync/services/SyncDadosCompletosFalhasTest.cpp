// The complete-data batch when something is not as it should be, seen through whole runs: what
// the server got wrong (an entry, a kind, a client object) costs only itself and never keeps the
// run incomplete; a read the selection needs that fails leaves the step incomplete and the
// clients marked; and only the marks of clients no longer on the device go before the batch.

#include "database/DatabaseHelper.h"
#include "database/modules/DatabaseSyncControl.h"
#include "modules/sync/services/SyncRateLimitService.h"
#include "support/LogFileCapture.h"
#include "support/erp/ErpClientRig.h"
#include "support/erp/FakeErpDadosCompletos.h"
#include "support/sync/ClientDataSnapshot.h"
#include "support/sync/SyncRunOutcome.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

constexpr int kClientes = 60;  // two slices, 50 and 10
constexpr qint64 kErrado = 12; // the client the server gets wrong, in the first slice

const char *const kTabelas[] = {"emails_cliente",
                                "telefones_cliente",
                                "enderecos_cliente",
                                "clientes_fotos",
                                "responsaveis",
                                "clientes_formas_pagamento",
                                "clientes_condicoes_pagamento",
                                "clientes_tabelas_preco"};

class SyncDadosCompletosFalhasTest : public testing::Test {
protected:
    SyncDadosCompletosFalhasTest() {
        rig.clock.setNow(QDateTime(QDate(2024, 3, 6), QTime(12, 0)));
        rig.signIn();
        db.database()->transaction([&] {
            for (int i = 1; i <= kClientes; ++i) {
                // A complete row: only the marks bring these clients to the batch.
                Cliente c{.idPessoa = i,
                          .razaoSocial = QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')),
                          .sincronizado = true};
                c.telefone = QStringLiteral("1");
                c.email = QStringLiteral("a@b.c");
                c.endereco = QStringLiteral("Rua");
                c.dataCriacao = rig.clock.now();
                locais.insert(i, db.insertCliente(c));
                db.insertTabelaPreco(TabelaPreco{.nome = QStringLiteral("Tabela %1").arg(i),
                                                 .codigo = QStringLiteral("T%1").arg(i),
                                                 .dataCriacao = rig.clock.now()});
            }
        });
    }

    // Every client marked and its data at the server, nothing of it on the device yet.
    void prepararServidor() {
        for (const char *tabela : kTabelas)
            db.database()->execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabela)));
        for (int i = 1; i <= kClientes; ++i) {
            servidor.set(i, fakeerp::dadosCompletos(i));
            DatabaseSyncControl::marcarDadosCompletosPendentes(*db.database(), i);
        }
        servidor.failWith(std::nullopt);
        rig.erp.http().clearLog();
    }
    // A run whose only step is the batch.
    QString sincronizar() {
        return syncRunOutcome(rig, rateLimit, syncOnly(&SyncOperations::sincronizarDadosCompletos));
    }
    QSet<qint64> marcados() { return DatabaseSyncControl::getDadosCompletosPendentes(*db.database()); }
    QSet<qint64> todos() {
        QSet<qint64> ids;
        for (int i = 1; i <= kClientes; ++i)
            ids.insert(i);
        return ids;
    }
    int linhas(const char *tabela, qint64 idPessoa) {
        return db.database()
            ->scalar(
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id_cliente = ?").arg(QLatin1String(tabela)),
                {locais.value(idPessoa)})
            .toInt();
    }

    DatabaseHelper &db = DatabaseHelper::instance();
    ErpClientRig rig;
    SyncRateLimitService rateLimit{rig.preferences, rig.clock};
    fakeerp::FakeErpDadosCompletos servidor{rig.erp};
    QMap<qint64, qint64> locais; // ERP person id -> local id
};

TEST_F(SyncDadosCompletosFalhasTest, WhatTheServerGotWrongCostsOnlyItself) {
    struct Case {
        const char *name;
        std::function<void()> errar; // spoils client 12's data
        const char *tabela;          // the table of client 12 left without rows
        const char *log;             // the line that says what was passed over
    };
    const auto tipo = [&](const char *chave, const QJsonValue &valor) {
        return [this, chave, valor] {
            QJsonObject dados = fakeerp::dadosCompletos(kErrado);
            dados.insert(QLatin1String(chave), valor);
            servidor.set(kErrado, dados);
        };
    };
    const QList<Case> cases{
        {"e-mails as an object", tipo("emails", QJsonObject{}), "emails_cliente", "cliente 12 - emails"},
        {"phones as an object", tipo("telefones", QJsonObject{}), "telefones_cliente",
         "cliente 12 - telefones"},
        {"addresses as a text", tipo("enderecos", "x"), "enderecos_cliente", "cliente 12 - enderecos"},
        {"photos as an object", tipo("fotos", QJsonObject{}), "clientes_fotos", "cliente 12 - fotos"},
        {"the responsible person as a list", tipo("responsavel", QJsonArray{}), "responsaveis",
         "cliente 12 - responsavel"},
        {"payment forms as an object", tipo("formasPagamento", QJsonObject{}), "clientes_formas_pagamento",
         "cliente 12 - formasPagamento"},
        {"payment conditions as a number", tipo("condicoesPagamento", 5), "clientes_condicoes_pagamento",
         "cliente 12 - condicoesPagamento"},
        {"price tables as an object", tipo("tabelasPreco", QJsonObject{}), "clientes_tabelas_preco",
         "cliente 12 - tabelasPreco"},
        {"a phone the database refuses",
         [&] {
             db.database()->execute("CREATE TRIGGER recusa_telefone BEFORE INSERT ON telefones_cliente "
                                    "WHEN NEW.telefone = '(19) 3333-12' "
                                    "BEGIN SELECT RAISE(ABORT, 'telefone recusado'); END");
         },
         "telefones_cliente", "telefone ignorado:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prepararServidor();
        c.errar();
        LogFileCapture log;

        EXPECT_EQ(sincronizar(), "") << "one bad entry must never keep the run incomplete";
        EXPECT_EQ(servidor.requests().size(), 2);
        EXPECT_TRUE(marcados().isEmpty());
        for (int i = 1; i <= kClientes; ++i)
            for (const char *tabela : kTabelas)
                EXPECT_EQ(linhas(tabela, i) == 0,
                          i == kErrado && QLatin1String(tabela) == QLatin1String(c.tabela))
                    << i << " " << tabela;
        const QStringList linhasDoLog = log.finish();
        EXPECT_TRUE(std::any_of(linhasDoLog.cbegin(), linhasDoLog.cend(), [&](const QString &l) {
            return l.contains(QLatin1String(c.log));
        })) << linhasDoLog.join('\n').toStdString();
        db.database()->execute("DROP TRIGGER IF EXISTS recusa_telefone");
    }
}

// The clients the batch must ask for are read from the marks and the client list; when either
// read fails the step cannot know it fetched them all.
TEST_F(SyncDadosCompletosFalhasTest, ASelectionThatCannotBeReadLeavesTheStepIncomplete) {
    struct Case {
        const char *name;
        const char *tabela; // moved away for the run
    };
    for (const Case &c :
         {Case{"the marks", "clientes_dados_completos_pendentes"}, Case{"the clients", "clientes"}}) {
        SCOPED_TRACE(c.name);
        prepararServidor();
        db.database()->execute(QStringLiteral("ALTER TABLE %1 RENAME TO fora").arg(QLatin1String(c.tabela)));
        const QString fim = sincronizar();
        db.database()->execute(QStringLiteral("ALTER TABLE fora RENAME TO %1").arg(QLatin1String(c.tabela)));

        EXPECT_TRUE(fim.startsWith("Sincronização incompleta: Dados completos de clientes"))
            << fim.toStdString();
        EXPECT_EQ(marcados(), todos()) << "every client waits for the next run";
        EXPECT_EQ(linhas("telefones_cliente", 1), 0);
    }
}

// Before it asks for anything, the batch forgets the marks of clients no longer on the device,
// and only those: every other mark stays until its client's data is applied.
TEST_F(SyncDadosCompletosFalhasTest, OnlyTheMarksOfClientsGoneAreClearedBeforeTheBatch) {
    struct Case {
        const char *name;
        std::optional<ScriptedReply> resposta;
        QSet<qint64> depois;
    };
    const QList<Case> cases{
        {"the answers arrive", std::nullopt, {}},
        {"every request fails", FakeErpServer::failureReply(500, "INTERNAL", "Falha interna"), todos()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prepararServidor();
        DatabaseSyncControl::marcarDadosCompletosPendentes(*db.database(), 999); // a client gone
        servidor.failWith(c.resposta);
        std::optional<QSet<qint64>> noPrimeiroPedido;
        servidor.setHook([&](const LoggedRequest &) {
            if (!noPrimeiroPedido)
                noPrimeiroPedido = marcados();
        });

        sincronizar();
        servidor.setHook({});
        EXPECT_EQ(noPrimeiroPedido, todos());
        EXPECT_EQ(marcados(), c.depois);
    }
}

// SQLite may end an answer's whole transaction by itself (a full disk, an I/O error; here a
// trigger's RAISE(ROLLBACK) on one of client 12's rows): the answer then fails whole. Its fifty
// clients keep their marks, none of their rows is kept, not even those written before the
// failing one or those after it (each would otherwise go in on its own commit, outside the
// answer's transaction), and the next run applies the answer as an uninterrupted run would.
// The failing row is written by its entry (a photo) or among the answer's new rows (a phone).
TEST_F(SyncDadosCompletosFalhasTest, AnAnswerSQLiteRollsBackKeepsItsClientsMarkedAndComesWhole) {
    prepararServidor();
    ASSERT_EQ(sincronizar(), "");
    const QStringList inteiro = clientDataSnapshot(*db.database());
    QSet<qint64> primeiraFatia;
    for (int i = 1; i <= 50; ++i)
        primeiraFatia.insert(i);

    for (const char *tabela : {"clientes_fotos", "telefones_cliente"}) {
        SCOPED_TRACE(tabela);
        prepararServidor();
        db.database()->execute(
            QStringLiteral("CREATE TRIGGER desfaz BEFORE INSERT ON %1 WHEN NEW.id_cliente = %2 "
                           "BEGIN SELECT RAISE(ROLLBACK, 'disco cheio'); END")
                .arg(QLatin1String(tabela))
                .arg(locais.value(kErrado)));

        EXPECT_EQ(sincronizar(), "Sincronização incompleta: Dados completos de clientes.");
        EXPECT_EQ(marcados(), primeiraFatia);
        for (int i = 1; i <= kClientes; ++i)
            for (const char *t : kTabelas)
                EXPECT_EQ(linhas(t, i) == 0, i <= 50) << i << " " << t;

        db.database()->execute("DROP TRIGGER desfaz");
        EXPECT_EQ(sincronizar(), "");
        EXPECT_TRUE(marcados().isEmpty());
        EXPECT_EQ(clientDataDifference(inteiro, clientDataSnapshot(*db.database())), "");
    }
}

} // namespace
