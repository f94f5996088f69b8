/*
 * Saves a seller's routes to a JSON file and restores them, with scripted file dialogs, a fixed
 * clock and a recorded sleep in place of the real ones. A test queues a dialog answer, calls the
 * service and compares its message, the file or the database rows. Restoring replaces the routes
 * of the seller it is given, looks up each stop's client by document or id, and ties existing
 * orders to the new routes by route name. Failed restores are checked by comparing dumps of the
 * seed, since they must leave the data as it was.
 */
#include "services/SyncRotasBackupService.h"

#include "platform/ScriptedFileDialogs.h"
#include "platform/Sleeper.h"

#include "support/route/RotaSeed.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SyncRotasBackupServiceTest : public testing::Test {
protected:
    // The file is closed when the function returns, so the bytes can be read by then. Writing a
    // name again replaces its content, which lets a loop reuse one name.
    QString escrever(const QString &nome, const QByteArray &bytes) {
        const QString caminho = dir.filePath(nome);
        QFile f(caminho);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return caminho;
    }
    // Queues one dialog answer for the one restore it runs. A vendedor of 0 stands for the
    // fixture's own seller.
    QVariantMap recuperar(const QString &caminho, qint64 vendedor = 0) {
        dialogs.answerOpenPath(caminho);
        return service.recuperarBackup(dialogs, vendedor ? vendedor : seed.vendedor, seed.loja);
    }
    // Routes of the seller as "name[active]: client names by order".
    QStringList rotas(qint64 vendedor = 0) {
        // Lines come in id order, which is the order the routes were inserted in. The inner join
        // leaves out a stop whose client row is missing.
        QStringList linhas;
        for (const DbRow &r : seed.rows("SELECT * FROM rotas WHERE id_vendedor = ? ORDER BY id",
                                        {vendedor ? vendedor : seed.vendedor})) {
            QStringList nomes;
            for (const DbRow &c :
                 seed.rows("SELECT c.razao_social AS n FROM rotas_clientes rc JOIN clientes c ON "
                           "c.id = rc.id_cliente WHERE rc.id_rota = ? ORDER BY rc.ordem",
                           {r["id"]}))
                nomes << c["n"].toString();
            linhas << QStringLiteral("%1[%2]: %3")
                          .arg(r["nome"].toString())
                          .arg(r["ativa"].toInt())
                          .arg(nomes.join(","));
        }
        return linhas;
    }
    // Three active routes and an inactive one; stops of a CNPJ client, a CPF client and a deleted one.
    void semear() {
        // Beta is seeded before Alfa, so a file that lists Alfa first shows sorting by name and
        // not by id.
        cnpj = seed.cliente("Mercearia CNPJ", {{"cnpj", "12.345.678/0001-90"}});
        cpf = seed.cliente("João CPF", {{"cpf", "123.456.789-09"}});
        // Must be created right after cpf: the expected file gives this client's id as cpf + 1.
        const qint64 apagado = seed.cliente("Apagado");
        seed.rota("Beta", {cpf, apagado},
                  {{"tipo_frequencia", "diaSemana"},
                   {"dia_semana", 3},
                   {"proxima_execucao", "2025-03-12T00:00:00.000"}});
        seed.rota("Alfa", {cnpj, cpf},
                  {{"tipo_frequencia", "aCadaXDias"},
                   {"intervalo_dias", 7},
                   {"data_inicio", "2025-03-01T00:00:00.000"}});
        seed.rota("Gama", {});
        seed.rota("Delta", {cnpj}, {{"ativa", 0}});
        // Deleted last, because Beta's stop has to be made while the client exists.
        seed.apagarCliente(apagado);
    }

    RotaSeed seed;
    // Gives the 20250305_143012 in the suggested file name, the data_backup of a saved file and
    // the creation date of a restored route that brings none.
    ManualClock clock{QDateTime(QDate(2025, 3, 5), QTime(14, 30, 12))};
    RecordingSleeper sleeper;
    ScriptedFileDialogs dialogs;
    // Built from the seed, clock and sleeper above, so they must stay declared before it.
    SyncRotasBackupService service{seed.helper(), clock, sleeper};
    QTemporaryDir tmp;
    // Takes its path from tmp, which must therefore be declared first.
    QDir dir{tmp.path()};
    qint64 cnpj = 0;
    qint64 cpf = 0;
};

TEST_F(SyncRotasBackupServiceTest, SavesTheActiveRoutesAsTheFixedFile) {
    semear();
    // The answer has no extension; the service adds .json.
    dialogs.answerSave(dir.filePath("rotas"));
    const QVariantMap r = service.salvarBackup(dialogs, seed.vendedor, seed.loja);
    const QString caminho = dir.filePath("rotas.json");
    ASSERT_TRUE(r["success"].toBool()) << r["message"].toString().toStdString();
    EXPECT_EQ(r["message"], "Backup de 3 rota(s) salvo com sucesso!\nArquivo: " + caminho);
    EXPECT_EQ(r["quantidadeRotas"], 3);
    EXPECT_EQ(dialogs.saveRequests()[0].title, "Salvar Backup de Rotas");
    EXPECT_EQ(dialogs.saveRequests()[0].suggestedName,
              QStringLiteral("backup_rotas_%1_%2_20250305_143012.json").arg(seed.vendedor).arg(seed.loja));
    // The service asks for one pause of 100 ms; the sleeper records it.
    EXPECT_EQ(sleeper.waitsMs(), QList<qint64>{100});
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString v = QString::number(seed.vendedor), l = QString::number(seed.loja);
    // Compared as text, since parsing would lose the key order and the indentation. Delta is
    // missing because it is inactive, documents are reduced to their digits, and the deleted
    // client's stop keeps its id and order but has no document. The arguments are filled in by one
    // call, so an inserted value is not searched for further place markers.
    const QString esperado =
        QStringLiteral(R"({
  "id_vendedor": %1,
  "id_loja": %2,
  "data_backup": "2025-03-05T14:30:12.000",
  "versao_backup": "2.0",
  "rotas": [
    {
      "nome": "Alfa",
      "id_vendedor": %1,
      "id_loja": %2,
      "data_criacao": "2025-01-10T09:00:00.000",
      "ativa": true,
      "tipo_frequencia": "aCadaXDias",
      "dia_semana": null,
      "intervalo_dias": 7,
      "dia_mes": null,
      "data_inicio": "2025-03-01T00:00:00.000",
      "proxima_execucao": null,
      "clientes": [
        {
          "id_cliente": %3,
          "ordem": 1,
          "data_criacao": "2025-01-10T09:00:00.000",
          "cnpj": "12345678000190"
        },
        {
          "id_cliente": %4,
          "ordem": 2,
          "data_criacao": "2025-01-10T09:00:00.000",
          "cpf": "12345678909"
        }
      ]
    },
    {
      "nome": "Beta",
      "id_vendedor": %1,
      "id_loja": %2,
      "data_criacao": "2025-01-10T09:00:00.000",
      "ativa": true,
      "tipo_frequencia": "diaSemana",
      "dia_semana": 3,
      "intervalo_dias": null,
      "dia_mes": null,
      "data_inicio": null,
      "proxima_execucao": "2025-03-12T00:00:00.000",
      "clientes": [
        {
          "id_cliente": %4,
          "ordem": 1,
          "data_criacao": "2025-01-10T09:00:00.000",
          "cpf": "12345678909"
        },
        {
          "id_cliente": %5,
          "ordem": 2,
          "data_criacao": "2025-01-10T09:00:00.000"
        }
      ]
    },
    {
      "nome": "Gama",
      "id_vendedor": %1,
      "id_loja": %2,
      "data_criacao": "2025-01-10T09:00:00.000",
      "ativa": true,
      "tipo_frequencia": "nenhuma",
      "dia_semana": null,
      "intervalo_dias": null,
      "dia_mes": null,
      "data_inicio": null,
      "proxima_execucao": null,
      "clientes": []
    }
  ]
})")
            .arg(v, l, QString::number(cnpj), QString::number(cpf), QString::number(cpf + 1));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).toStdString(), esperado.toStdString());
}

TEST_F(SyncRotasBackupServiceTest, SaveAnswersEveryOtherCase) {
    EXPECT_EQ(service.salvarBackup(dialogs, seed.vendedor, seed.loja)["message"],
              "Nenhuma rota encontrada para fazer backup");
    // With no routes to save, the service answers before it opens the dialog.
    EXPECT_TRUE(dialogs.saveRequests().isEmpty());
    // One route is enough to get past the empty check, so each case below reaches the dialog.
    seed.rota("Alfa", {});
    struct Caso {
        ScriptedFileDialogs::SaveAnswer resposta;
        QString mensagem; // "" for a saved file, whose path is checked
        QString arquivo;
    };
    // The extension check is case-sensitive: x.JSON becomes x.JSON.json, while y.json stays as it
    // is. The last case names a folder that does not exist, so the write itself fails.
    const QList<Caso> casos = {
        {ScriptedFileDialogs::Cancel{}, "Operação cancelada pelo usuário", ""},
        {FileDialogError("x", "sem portal"), "Erro ao abrir diálogo de seleção de arquivo: ", ""},
        {dir.filePath("x.JSON"), "", dir.filePath("x.JSON.json")},
        {dir.filePath("y.json"), "", dir.filePath("y.json")},
        {dir.filePath("nao/existe/z"), "Erro ao salvar backup: ", ""},
    };
    for (const Caso &caso : casos) {
        dialogs.answerSave(caso.resposta);
        const QVariantMap r = service.salvarBackup(dialogs, seed.vendedor, seed.loja);
        if (caso.mensagem.isEmpty()) {
            EXPECT_TRUE(r["success"].toBool());
            EXPECT_EQ(r["caminhoArquivo"], caso.arquivo);
            EXPECT_TRUE(QFile::exists(caso.arquivo));
        } else {
            EXPECT_FALSE(r["success"].toBool());
            // Only the start is compared, because the rest of an error message holds details of
            // the failure.
            EXPECT_TRUE(r["message"].toString().startsWith(caso.mensagem))
                << r["message"].toString().toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("nao/existe/z.json")));
}

TEST_F(SyncRotasBackupServiceTest, RestoreBringsTheSavedRoutesBackAndKeepsTheOrders) {
    semear();
    dialogs.answerSave(dir.filePath("copia.json"));
    ASSERT_TRUE(service.salvarBackup(dialogs, seed.vendedor, seed.loja)["success"].toBool());
    // Four routes at this point, the inactive Delta included; the file holds three.
    const QStringList antes = rotas();

    // Edit, delete, add, run one and order on one.
    const qint64 alfa = seed.rows("SELECT id FROM rotas WHERE nome = 'Alfa'")[0]["id"].toLongLong();
    // Once renamed, this route no longer matches any name in the file, so the order placed on it
    // below loses its route.
    seed.db->execute("UPDATE rotas SET nome = 'Alfa editada' WHERE id = ?", {alfa});
    seed.rota("Nova", {cnpj});
    const qint64 beta = seed.rows("SELECT id FROM rotas WHERE nome = 'Beta'")[0]["id"].toLongLong();
    // A run and its status hang on the old Beta route; both are expected to go with it.
    const qint64 e = seed.execucao(beta, QDate(2025, 3, 5));
    seed.status(e, cpf, "com_pedido");
    const qint64 pedido = seed.pedido(cpf, beta, QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
    const qint64 orfao = seed.pedido(cnpj, alfa, QDateTime(QDate(2025, 3, 5), QTime(9, 0)));

    const QVariantMap r = recuperar(dir.filePath("copia.json"));
    ASSERT_TRUE(r["success"].toBool()) << r["message"].toString().toStdString();
    // The file has 2 stops for Alfa, 2 for Beta and none for Gama. Beta's deleted client cannot be
    // found, which leaves 3 restored and 1 ignored.
    EXPECT_EQ(r["message"],
              "Backup recuperado com sucesso!\n3 rota(s) criada(s)\n3 cliente(s) na rota\n1 cliente(s) "
              "ignorados (não encontrados)");
    // Nova was added after the backup and is gone: the restore replaces the routes and does not
    // merge them.
    EXPECT_EQ(rotas(), (QStringList{"Alfa[1]: Mercearia CNPJ,João CPF", "Beta[1]: João CPF", "Gama[1]: "}));
    EXPECT_NE(antes, rotas()) << "the inactive route is gone";
    EXPECT_EQ(seed.count("rota_execucao"), 0);
    EXPECT_EQ(seed.count("rota_execucao_status"), 0);
    // The restored Beta is a new row, so its id is read again; the order must point to that one.
    const qint64 novaBeta = seed.rows("SELECT id FROM rotas WHERE nome = 'Beta'")[0]["id"].toLongLong();
    EXPECT_EQ(seed.rows("SELECT id_rota FROM pedidos WHERE id = ?", {pedido})[0]["id_rota"], novaBeta);
    EXPECT_TRUE(seed.rows("SELECT id_rota FROM pedidos WHERE id = ?", {orfao})[0]["id_rota"].isNull())
        << "its route's name is not in the file";
    EXPECT_EQ(seed.count("pedidos"), 2);

    // Another seller restoring the same file gets the routes as its own.
    const qint64 outro = seed.helper().insertVendedor(
        Vendedor{.idPessoa = 502, .nome = "Bia", .codigo = "8", .dataCriacao = clock.now()});
    // The file names the first seller in id_vendedor, but the routes go to the seller passed to
    // the call.
    ASSERT_TRUE(recuperar(dir.filePath("copia.json"), outro)["success"].toBool());
    EXPECT_EQ(rotas(outro).size(), 3);
    // The first seller's routes are still there, so a restore clears those of its own seller and
    // leaves the others.
    EXPECT_EQ(rotas().size(), 3);
}

TEST_F(SyncRotasBackupServiceTest, AFailedRestoreChangesNothing) {
    semear();
    // A route that restores without trouble, placed before the broken ones so that a failure comes
    // after good entries.
    const QString valida =
        QStringLiteral(R"({"nome": "A", "clientes": [{"id_cliente": %1, "ordem": 1}]})").arg(cnpj);
    struct Caso {
        const char *nome;
        QByteArray conteudo; // written to a file unless empty
        QString mensagem;
    };
    // A missing rotas key is an unknown structure, whereas null and an empty list count as an
    // empty backup. In the last two cases valid routes come before the bad entry, so the dump
    // shows whether any of them stayed.
    const QList<Caso> casos = {
        {"not JSON", "isto não é json", "Erro ao recuperar backup: "},
        {"truncated", R"({"rotas": [{"nome": "A")", "Erro ao recuperar backup: "},
        {"no rotas", R"({"versao_backup": "2.0"})", "Arquivo de backup inválido: estrutura não reconhecida"},
        {"null", R"({"rotas": null})", "Backup vazio ou não contém rotas"},
        {"empty", R"({"rotas": []})", "Backup vazio ou não contém rotas"},
        {"a 3rd route without nome",
         QStringLiteral(R"({"rotas": [%1, %1, {"ativa": true}]})").arg(valida).toUtf8(),
         "Erro ao recuperar backup: "},
        {"a stop without ordem",
         QStringLiteral(R"({"rotas": [%1, {"nome": "B", "clientes": [{"id_cliente": 1}]}]})")
             .arg(valida)
             .toUtf8(),
         "Erro ao recuperar backup: "},
    };
    // Taken after seeding and compared after each case, so a change made by one case is reported
    // under its own name.
    const QString antes = seed.dump();
    for (const Caso &caso : casos) {
        const QVariantMap r = recuperar(escrever("f.json", caso.conteudo));
        EXPECT_FALSE(r["success"].toBool()) << caso.nome;
        EXPECT_TRUE(r["message"].toString().startsWith(caso.mensagem))
            << caso.nome << ": " << r["message"].toString().toStdString();
        EXPECT_EQ(seed.dump(), antes) << caso.nome;
    }
    EXPECT_EQ(recuperar(dir.filePath("nenhum.json"))["message"], "Arquivo de backup não encontrado");
    // The dialog gives the file's bytes but no path. The service needs the path and refuses even
    // though the content is at hand.
    dialogs.answerOpen(PickedFile{.name = "x.json", .path = "", .bytes = QByteArray("{}")});
    EXPECT_EQ(service.recuperarBackup(dialogs, seed.vendedor, seed.loja)["message"],
              "Caminho do arquivo não disponível");
    // No answer is queued for this call, and the scripted dialog then counts as cancelled.
    EXPECT_EQ(service.recuperarBackup(dialogs, seed.vendedor, seed.loja)["message"],
              "Operação cancelada pelo usuário");
    dialogs.answerOpen(FileDialogError("x", "falhou"));
    EXPECT_TRUE(service.recuperarBackup(dialogs, seed.vendedor, seed.loja)["message"].toString().startsWith(
        "Erro ao abrir seletor de arquivo: "));

    // An insert refused at the 40th stop rolls everything back.
    QString paradas;
    // Builds 45 stops of the same client with ordem 1 to 45, putting a comma before each one but
    // the first.
    for (int i = 1; i <= 45; ++i)
        paradas +=
            QStringLiteral(R"(%1{"id_cliente": %2, "ordem": %3})").arg(i > 1 ? "," : "").arg(cnpj).arg(i);
    // The refusal comes in the middle of the write, when the earlier stops are already in and the
    // old routes are being replaced. Without one transaction around it all, the dump would differ.
    seed.db->execute("CREATE TRIGGER falha BEFORE INSERT ON rotas_clientes WHEN NEW.ordem = 40 "
                     "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END");
    const QVariantMap r = recuperar(escrever(
        "g.json", QStringLiteral(R"({"rotas": [{"nome": "A", "clientes": [%1]}]})").arg(paradas).toUtf8()));
    // The trigger's own text has to reach the user's message.
    EXPECT_TRUE(r["message"].toString().contains("disco cheio"));
    EXPECT_EQ(seed.dump(), antes);
}

TEST_F(SyncRotasBackupServiceTest, RouteFieldsReadAsTheFileHoldsThem) {
    // Each route tries one rule. An unknown tipo_frequencia becomes nenhuma, a missing ativa means
    // active, and a missing data_criacao takes the clock's time.
    const QByteArray arquivo = R"({"rotas": [
        {"nome": "zero", "ativa": 0, "tipo_frequencia": "semanal"},
        {"nome": "um", "ativa": 1, "tipo_frequencia": "diaMes", "dia_mes": 15.9},
        {"nome": "verdadeiro", "ativa": true},
        {"nome": "ausente", "data_criacao": "2025-02-01T10:00:00.123456"}]})"; // six-digit fractions read too
    ASSERT_TRUE(recuperar(escrever("c.json", arquivo))["success"].toBool());
    QStringList linhas;
    for (const DbRow &r : seed.rows("SELECT * FROM rotas ORDER BY id"))
        linhas << QStringLiteral("%1 %2 %3 %4 %5")
                      .arg(r["nome"].toString())
                      .arg(r["ativa"].toInt())
                      .arg(r["tipo_frequencia"].toString())
                      .arg(r["dia_mes"].toString())
                      .arg(r["data_criacao"].toString());
    // An empty dia_mes leaves two spaces in a row. 15.9 is cut to 15, not rounded to 16, and the
    // fraction .123456 is kept as .123.
    EXPECT_EQ(linhas.join("\n").toStdString(), (QStringList{"zero 0 nenhuma  2025-03-05T14:30:12.000",
                                                            "um 1 diaMes 15 2025-03-05T14:30:12.000",
                                                            "verdadeiro 1 nenhuma  2025-03-05T14:30:12.000",
                                                            "ausente 1 nenhuma  2025-02-01T10:00:00.123"})
                                                   .join("\n")
                                                   .toStdString());
}

TEST_F(SyncRotasBackupServiceTest, StopsFindTheirClient) {
    // Has both documents, so the cases can set one against the other. The punctuation is stored,
    // yet a stop that gives bare digits must still match.
    const qint64 comCnpj = seed.cliente("CNPJ", {{"cnpj", "11.111.111/0001-11"}, {"cpf", "222.222.222-22"}});
    const qint64 outroCnpj = seed.cliente("Outro", {{"cnpj", "33.333.333/0001-33"}});
    const qint64 soCpf = seed.cliente("CPF", {{"cpf", "444.444.444-44"}});
    // Without a document, this client can be reached by id alone.
    const qint64 semDoc = seed.cliente("Sem");
    // Two clients with the same documents: the one the single lookups give (the first) wins.
    const qint64 primeiro =
        seed.cliente("Primeiro", {{"cnpj", "55.555.555/0001-55"}, {"cpf", "666.666.666-66"}});
    // The same documents as Primeiro but without punctuation, so the two are equal once reduced to
    // digits.
    seed.cliente("Segundo", {{"cnpj", "55555555000155"}, {"cpf", "66666666666"}});
    // Confirms what the single lookups answer before the cases hold resolverIdCliente to the same
    // choice.
    ASSERT_EQ(DatabaseClientes::getClienteByCnpj(*seed.db, "55555555000155")->id, primeiro);
    ASSERT_EQ(DatabaseClientes::getClienteByCpf(*seed.db, "66666666666")->id, primeiro);
    struct Caso {
        const char *nome;
        QString parada;
        std::optional<qint64> esperado;
    };
    // The CNPJ is looked at first, then the CPF, and the id last. A complete CNPJ settles it
    // alone: with 99999999000199, which nobody has, the result is no client, although the id
    // exists and the CPF matches. A CNPJ of 13 digits is treated as absent, so the id is used.
    // Falling back to the id after an unknown document could put a different client on the route,
    // since ids can differ between databases.
    const QList<Caso> casos = {
        {"id alone, present", QStringLiteral(R"({"id_cliente": %1})").arg(semDoc), semDoc},
        {"id alone, absent", R"({"id_cliente": 9999})", std::nullopt},
        {"id with its own CNPJ",
         QStringLiteral(R"({"id_cliente": %1, "cnpj": "11111111000111"})").arg(comCnpj), comCnpj},
        {"id with another client's CNPJ",
         QStringLiteral(R"({"id_cliente": %1, "cnpj": "33333333000133"})").arg(comCnpj), outroCnpj},
        {"id with a CNPJ nobody has",
         QStringLiteral(R"({"id_cliente": %1, "cnpj": "99999999000199"})").arg(comCnpj), std::nullopt},
        {"other CNPJ but equal CPF: the CNPJ decides",
         QStringLiteral(R"({"id_cliente": %1, "cnpj": "99999999000199", "cpf": "22222222222"})").arg(comCnpj),
         std::nullopt},
        {"CPF only", R"({"cpf": "444.444.444-44"})", soCpf},
        {"id with another CPF", QStringLiteral(R"({"id_cliente": %1, "cpf": "44444444444"})").arg(semDoc),
         soCpf},
        {"a CNPJ two clients share", R"({"id_cliente": 9999, "cnpj": "55555555000155"})", primeiro},
        {"a CPF two clients share", R"({"cpf": "66666666666"})", primeiro},
        {"13 digits: the id decides",
         QStringLiteral(R"({"id_cliente": %1, "cnpj": "1111111100011"})").arg(semDoc), semDoc},
    };
    // The resolver is called directly with the parsed stop, so no route or file is needed for
    // these cases.
    for (const Caso &caso : casos)
        EXPECT_EQ(SyncRotasBackupService::resolverIdCliente(
                      *seed.db, QJsonDocument::fromJson(caso.parada.toUtf8()).object()),
                  caso.esperado)
            << caso.nome;
}

} // namespace
