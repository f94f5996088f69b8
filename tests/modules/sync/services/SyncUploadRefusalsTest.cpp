// Whole synchronisation runs whose uploads the ERP turns down, one record and one way at a time:
// the server refusing the record (400 with its message, 200 with "success" false, a link in
// "rejected") or failing on the way (500, a proxy's HTML page, a redirect). What the run reports
// and records, what the record keeps, what the log says, and what the next run sends.

#include "support/LogFileCapture.h"
#include "support/QtTestPrinters.h"
#include "support/sync/SyncUploadsRun.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

using namespace uploadsrun;
using Refusal = FakeErpServer::Refusal;

// The way an upload is turned down: one of the server's answers, or (links only) the link named
// in the answer's "rejected" list.
struct Recusa {
    std::optional<Refusal> resposta;
    const char *nome;

    bool doRegistro() const { return !resposta || FakeErpServer::refusesTheRecord(*resposta); }
};

const Recusa kRecusas[] = {
    {Refusal::status500, "status500"},       {Refusal::status400, "status400"},
    {Refusal::successFalse, "successFalse"}, {Refusal::html200, "html200"},
    {Refusal::redirect301, "redirect301"},   {std::nullopt, "rejected"},
};

// One upload step of the table: the record it has to send, how the run names the step, how
// the server turns it down, and how the test reads the record and counts the writes.
struct Envio {
    const char *nome;
    QString parte; // as the run's message names it
    bool temRejeitados = false;
    std::function<qint64(SyncUploadsRun &)> preparar; // the record's id
    std::function<void(SyncUploadsRun &, Refusal)> recusar;
    std::function<bool(SyncUploadsRun &, qint64)> pendente;
    // The reason the record keeps, where it has a place for one (none: no such place).
    std::function<std::optional<QString>(SyncUploadsRun &, qint64)> motivo;
    std::function<int(SyncUploadsRun &)> escritas;
    std::function<QString(SyncUploadsRun &, qint64)> registro; // how the log names it
    int escritasNaRecusa = 1;      // writes the turned-down run makes (none when a search is refused)
    QString naMensagem{};          // how the run's message names it to the seller (none: counted only)
    bool motivoSoDaRecusa = false; // it keeps a reason only when refused, not after a failure on the way
    // What a refusal of it is, after its name: a record the server turned down, or (an order sent
    // before, written again only to carry a change) the change that did not reach the ERP.
    QString fraseDaRecusa = QStringLiteral("recusado pelo servidor: “%1”. Corrija e sincronize novamente.");
};

using T = SyncUploadsRun;

// (upload step, way it is turned down): every step with every answer, and the links also with
// their list of rejected items.
class SyncUploadRefusalsTest : public SyncUploadsRun,
                               public testing::WithParamInterface<std::pair<int, int>> {};

// A contact kind of steps 6 to 8: one pending row of the client the server knows.
Envio contato(const char *nome, const QString &parte, const QString &tipo, const QString &tabela,
              const QString &rotulo, const QString &naMensagem, std::function<qint64(T &)> inserir) {
    return {nome,
            parte,
            false,
            std::move(inserir),
            [tipo](T &t, Refusal r) { t.clientes.refuseNext("POST", r, kMotivo, tipo); },
            [tabela](T &t, qint64 id) { return t.contato(tabela, id) != 1; },
            [tabela](T &t, qint64 id) -> std::optional<QString> {
                const QVariant motivo = t.db.database()->scalar(
                    QStringLiteral("SELECT erro_envio FROM %1 WHERE id = ?").arg(tabela), {id});
                return motivo.isNull() ? std::nullopt : std::optional(motivo.toString());
            },
            [tipo](T &t) {
                return t.escritas("POST", QStringLiteral("clientes/%1/%2").arg(kRemotoCliente).arg(tipo));
            },
            [rotulo](T &t, qint64 id) {
                return QStringLiteral("%1 %2 do cliente %3").arg(rotulo).arg(id).arg(t.seed.cliente1);
            },
            1,
            naMensagem + QStringLiteral(" de Mercado Central Ltda"),
            true};
}

// The client the server knows, edited here: located by a search ("GET"), then updated ("PUT").
Envio clienteAlterado(const char *nome, const QByteArray &recusado, int escritasNaRecusa) {
    return {nome,
            QStringLiteral("Envio de clientes"),
            false,
            [](T &t) {
                t.sql(
                    "UPDATE clientes SET sincronizado = 0, nome_fantasia = 'Mercado do Centro' WHERE id = ?",
                    {t.seed.cliente1});
                return t.seed.cliente1;
            },
            [recusado](T &t, Refusal r) { t.clientes.refuseNext(recusado, r, kMotivo); },
            [](T &t, qint64 id) { return !t.db.getCliente(id)->sincronizado; },
            [](T &t, qint64 id) { return t.db.getCliente(id)->erroEnvio; },
            [](T &t) { return t.escritas("PUT", QStringLiteral("clientes/%1").arg(kRemotoCliente)); },
            [](T &, qint64 id) { return QStringLiteral("Cliente %1 (ERP %2)").arg(id).arg(kPessoaCliente); },
            escritasNaRecusa,
            QStringLiteral("Cliente Mercado Central Ltda")};
}

const QList<Envio> &envios() {
    static const QList<Envio> lista{
        {"clientes", QStringLiteral("Envio de clientes"), false,
         [](T &t) {
             return t.db.insertCliente({.razaoSocial = QStringLiteral("Padaria Nova"),
                                        .cpf = QStringLiteral("98765432100"),
                                        .dataCriacao = t.rig.clock.now(),
                                        .novoCliente = true});
         },
         [](T &t, Refusal r) { t.clientes.refuseNext("POST", r, kMotivo); },
         [](T &t, qint64 id) { return !t.db.getCliente(id)->sincronizado; },
         [](T &t, qint64 id) { return t.db.getCliente(id)->erroEnvio; },
         [](T &t) { return t.escritas("POST", QStringLiteral("clientes")); },
         [](T &, qint64 id) { return QStringLiteral("Cliente %1 (novo)").arg(id); }, 1,
         QStringLiteral("Cliente Padaria Nova")},
        clienteAlterado("clientesAlterados", "PUT", 1),
        // Without the search the client cannot be located: no update goes.
        clienteAlterado("buscaClienteAlterado", "GET", 0),
        contato("enderecos", QStringLiteral("Envio de endereços"), QStringLiteral("enderecos"),
                QStringLiteral("enderecos_cliente"), QStringLiteral("Endereço"),
                QStringLiteral("Endereço Rua das Flores, 10"),
                [](T &t) {
                    return t.db.insertEnderecoCliente({.idCliente = t.seed.cliente1,
                                                       .endereco = QStringLiteral("Rua das Flores"),
                                                       .numero = QStringLiteral("10"),
                                                       .cidade = QStringLiteral("Campinas"),
                                                       .cep = QStringLiteral("13010-000")},
                                                      t.rig.clock);
                }),
        contato("emails", QStringLiteral("Envio de e-mails"), QStringLiteral("emails"),
                QStringLiteral("emails_cliente"), QStringLiteral("E-mail"),
                QStringLiteral("E-mail compras@mercado.com.br"),
                [](T &t) {
                    return t.db.insertEmailCliente(
                        {.idCliente = t.seed.cliente1, .email = QStringLiteral("compras@mercado.com.br")},
                        t.rig.clock);
                }),
        contato("telefones", QStringLiteral("Envio de telefones"), QStringLiteral("telefones"),
                QStringLiteral("telefones_cliente"), QStringLiteral("Telefone"),
                QStringLiteral("Telefone (19) 99876-5432"),
                [](T &t) {
                    return t.db.insertTelefoneCliente(
                        {.idCliente = t.seed.cliente1, .telefone = QStringLiteral("(19) 99876-5432")},
                        t.rig.clock);
                }),
        {"vinculos", QStringLiteral("Vínculos cliente-loja"), true,
         [](T &t) {
             t.sql(
                 "UPDATE clientes_lojas SET pendente_sync = 1, ativo = 0, edited_at = ? WHERE id_cliente = ?",
                 {QStringLiteral("2024-03-01T10:00:00.000Z"), t.seed.cliente1});
             return t.seed.cliente1;
         },
         [](T &t, Refusal r) { t.lojas.refuseNextPost(r, kMotivo); },
         [](T &t, qint64 id) {
             return t.db.database()
                        ->scalar(
                            "SELECT pendente_sync FROM clientes_lojas WHERE id_cliente = ? AND id_loja = ?",
                            {id, t.seed.loja})
                        .toInt() == 1;
         },
         nullptr, [](T &t) { return t.escritas("POST", QStringLiteral("clientes-lojas/sync")); },
         [](T &t, qint64 id) {
             return QStringLiteral("Vínculo do cliente %1 com a loja %2 (filial 2)").arg(id).arg(t.seed.loja);
         }},
        {"pedidos", QStringLiteral("Envio de pedidos"), false,
         [](T &t) { return t.seed.pedidoFinalizado(QStringLiteral("PED1"), t.rig.clock.now()); },
         [](T &t, Refusal r) { t.pedidos.refuseNext("POST", r, kMotivo); },
         [](T &t, qint64 id) { return !t.db.getPedido(id)->sincronizado; },
         [](T &t, qint64 id) { return t.db.getPedido(id)->erroEnvio; },
         [](T &t) { return t.escritas("POST", QStringLiteral("pedidos")); },
         [](T &, qint64 id) { return QStringLiteral("Pedido %1 (código PED1)").arg(id); }, 1,
         QStringLiteral("Pedido PED1 de Mercado Central Ltda")},
        // An order the ERP holds already, sent again after a change: an update.
        {"pedidosAlterados", QStringLiteral("Envio de pedidos"), false,
         [](T &t) {
             t.pedidos.put(QJsonObject{{"idPedidoApp", "ALT1"},
                                       {"idVendedor", OrderSeed::kPessoaVendedor},
                                       {"idPedVendaHadrel", 770},
                                       {"codPedVendaHadrel", "PV770"},
                                       {"syncStatus", "synced"},
                                       {"status", "finalizado"},
                                       {"valorTotal", 51.8}});
             const qint64 id = t.seed.pedidoFinalizado(QStringLiteral("ALT1"), t.rig.clock.now());
             // Changed since the run that sent it: its change goes as an update.
             t.sql("UPDATE pedidos SET id_ped_venda_hadrel = 770, alterado_apos_envio = 1 WHERE id = ?",
                   {id});
             return id;
         },
         [](T &t, Refusal r) { t.pedidos.refuseNext("PUT", r, kMotivo); },
         [](T &t, qint64 id) { return !t.db.getPedido(id)->sincronizado; },
         [](T &t, qint64 id) { return t.db.getPedido(id)->erroEnvio; },
         [](T &t) { return t.escritas("PUT", QString()); },
         [](T &, qint64 id) { return QStringLiteral("Pedido %1 (código ALT1)").arg(id); }, 1,
         QStringLiteral("Pedido ALT1 de Mercado Central Ltda"), false,
         QStringLiteral("a alteração salva neste computador não chegou ao ERP; o servidor respondeu: “%1”. "
                        "Resolva com o escritório.")},
        {"cancelamentos", QStringLiteral("Cancelamentos de pedidos"), false,
         [](T &t) {
             t.pedidos.put(QJsonObject{{"idPedidoApp", "CAN1"},
                                       {"idVendedor", OrderSeed::kPessoaVendedor},
                                       {"idPedVendaHadrel", 880},
                                       {"codPedVendaHadrel", "PV880"},
                                       {"syncStatus", "synced"},
                                       {"status", "finalizado"}});
             const qint64 id = t.seed.pedidoFinalizado(QStringLiteral("CAN1"), t.rig.clock.now());
             t.sql("UPDATE pedidos SET status = 'cancelado', sincronizado = 0, id_ped_venda_hadrel = 880, "
                   "cod_ped_venda_hadrel = 'PV880' WHERE id = ?",
                   {id});
             return id;
         },
         [](T &t, Refusal r) { t.pedidos.refuseNext("DELETE", r, kMotivo); },
         [](T &t, qint64 id) { return !t.db.getPedido(id)->sincronizado; },
         [](T &t, qint64 id) { return t.db.getPedido(id)->erroEnvio; },
         [](T &t) { return t.escritas("DELETE", QString()); },
         [](T &, qint64 id) { return QStringLiteral("Cancelamento do pedido %1 (código CAN1)").arg(id); }, 1,
         QStringLiteral("Cancelamento do pedido CAN1 de Mercado Central Ltda"), false,
         QStringLiteral("recusado pelo servidor: “%1”. Resolva com o escritório.")},
    };
    return lista;
}

TEST_P(SyncUploadRefusalsTest, TheRunTellsTheRefusalAndTheNextRunSendsTheRecordOnce) {
    const Envio &envio = envios().at(GetParam().first);
    const Recusa &recusa = kRecusas[GetParam().second];
    const qint64 id = envio.preparar(*this);
    if (recusa.resposta)
        envio.recusar(*this, *recusa.resposta);
    else
        lojas.rejectBranch(2, kMotivo);

    LogFileCapture log;
    const SyncResult primeira = rodar();
    const QStringList linhas = log.finish();

    // The run says what happened, by the step's own name. A failure on the way leaves its step
    // incomplete and the run records no completion; a refusal waits for the seller, and the run,
    // whose every step ran, completes. A refused record is named as the seller knows it, with the
    // server's own words, and what to do.
    EXPECT_FALSE(primeira.sucesso);
    EXPECT_EQ(primeira.mensagem,
              !recusa.doRegistro()
                  ? QStringLiteral("Sincronização incompleta: %1.").arg(envio.parte)
                  : QStringLiteral("Sincronização com recusas. O servidor recusou 1 registro (%1: 1).")
                        .arg(envio.parte));
    QStringList nomeados;
    for (const RegistroRecusado &r : primeira.recusas)
        nomeados << RegistroRecusado::linha(r);
    EXPECT_EQ(nomeados, !recusa.doRegistro() || envio.naMensagem.isEmpty()
                            ? QStringList()
                            : QStringList{envio.naMensagem + QStringLiteral(" — ") +
                                          envio.fraseDaRecusa.arg(
                                              QStringLiteral("Cliente sem limite de crédito disponível"))});
    EXPECT_EQ(completa(), recusa.doRegistro());
    EXPECT_EQ(envio.escritas(*this), envio.escritasNaRecusa);

    // The record waits, with the server's reason in a sentence, never a page.
    EXPECT_TRUE(envio.pendente(*this, id));
    if (envio.motivo && envio.motivoSoDaRecusa && !recusa.doRegistro()) {
        EXPECT_FALSE(envio.motivo(*this, id)) << "a failure on the way is nothing to correct";
    } else if (envio.motivo) {
        const std::optional<QString> motivo = envio.motivo(*this, id);
        ASSERT_TRUE(motivo) << "the record keeps no reason";
        if (recusa.resposta == Refusal::html200)
            EXPECT_TRUE(motivo->contains("O servidor respondeu com uma página HTML (HTTP 200)."))
                << motivo->toStdString();
        else if (recusa.resposta == Refusal::redirect301)
            EXPECT_TRUE(motivo->contains("O servidor respondeu com uma página HTML (HTTP 301)."))
                << motivo->toStdString();
        else
            EXPECT_TRUE(motivo->contains(kMotivo)) << motivo->toStdString();
        EXPECT_FALSE(motivo->contains('<')) << motivo->toStdString();
    }

    // One line names the record and what happened to it; no page reaches the log.
    const QString registro = envio.registro(*this, id);
    const QStringList sobreORegistro = linhas.filter(
        registro + (recusa.doRegistro() ? " recusado pelo servidor: " : " não enviado, fica pendente: "));
    EXPECT_EQ(sobreORegistro.size(), 1) << linhas.join('\n').toStdString();
    if (recusa.doRegistro()) {
        EXPECT_EQ(sobreORegistro.filter(kMotivo).size(), sobreORegistro.size()) << "the server's words";
    }
    for (const QString &linha : linhas)
        EXPECT_FALSE(linha.contains("<html") || linha.contains("xxxxxxxx")) << linha.toStdString();

    // The next run sends it once and ends clean.
    rig.erp.http().clearLog();
    lojas.rejectBranch(2, QString());
    const SyncResult segunda = rodar();
    EXPECT_EQ(segunda.mensagem, "Sincronização concluída");
    EXPECT_TRUE(completa());
    EXPECT_EQ(envio.escritas(*this), 1);
    EXPECT_FALSE(envio.pendente(*this, id));
    if (envio.motivo) {
        EXPECT_FALSE(envio.motivo(*this, id)) << "a record taken keeps no reason of its refusal";
    }
}

std::vector<std::pair<int, int>> casos() {
    std::vector<std::pair<int, int>> lista;
    for (int e = 0; e < envios().size(); ++e)
        for (int r = 0; r < int(std::size(kRecusas)); ++r)
            if (kRecusas[r].resposta || envios().at(e).temRejeitados)
                lista.emplace_back(e, r);
    return lista;
}

INSTANTIATE_TEST_SUITE_P(UploadStepsAndRefusals, SyncUploadRefusalsTest, testing::ValuesIn(casos()),
                         [](const testing::TestParamInfo<std::pair<int, int>> &info) {
                             return std::string(envios().at(info.param.first).nome) + "_" +
                                    kRecusas[info.param.second].nome;
                         });

TEST_F(SyncUploadsRun, AChangedClientTheSearchDoesNotFindWaitsAndTheRunSaysSo) {
    sql("UPDATE clientes SET sincronizado = 0, nome_fantasia = 'Mercado do Centro' WHERE id = ?",
        {seed.cliente1});
    const QJsonObject noServidor = *clientes.record(kRemotoCliente);
    clientes.remove(kRemotoCliente);

    LogFileCapture log;
    const SyncResult primeira = rodar();
    const QStringList linhas = log.finish();
    EXPECT_EQ(primeira.mensagem, "Sincronização incompleta: Envio de clientes.");
    EXPECT_FALSE(completa());
    EXPECT_EQ(escritas("PUT", QString()), 0);
    const Cliente cliente = *db.getCliente(seed.cliente1);
    EXPECT_FALSE(cliente.sincronizado);
    EXPECT_FALSE(cliente.erroEnvio) << "nothing the seller could correct";
    EXPECT_EQ(linhas
                  .filter(QStringLiteral("Cliente %1 (ERP %2) não enviado, fica pendente: ")
                              .arg(seed.cliente1)
                              .arg(kPessoaCliente))
                  .size(),
              1)
        << linhas.join('\n').toStdString();

    // Found again: the change goes once and the run ends clean.
    clientes.add(noServidor);
    rig.erp.http().clearLog();
    EXPECT_EQ(rodar().mensagem, "Sincronização concluída");
    EXPECT_TRUE(completa());
    EXPECT_EQ(escritas("PUT", QStringLiteral("clientes/%1").arg(kRemotoCliente)), 1);
    EXPECT_TRUE(db.getCliente(seed.cliente1)->sincronizado);
    EXPECT_EQ(clientes.record(kRemotoCliente)->value("nomeFantasia"), "Mercado do Centro");
}

// Orders kept from going here: one the checks refuse waits for a correction as one the server
// refused does (marked "erro_sync" and named, though not counted as refused by the server); one
// the preparation has to pass over (what it needs is missing here or on the ERP) is left as it is
// and the run is incomplete; one whose preparation failed (this database) keeps the failure and
// the run is incomplete. Each time one line says why, and once corrected the order goes up once.
TEST_F(SyncUploadsRun, AnOrderKeptBackHereWaitsAndTheRunSaysSo) {
    enum Desfecho { recusado, adiado, falhou };
    const qint64 outroVendedor = seed.row("vendedores", {{"nome", "Bruno"}, {"id_pessoa", 7}});
    const struct {
        const char *name;
        QString codigo;
        Desfecho desfecho;
        QString motivo;
        std::function<void(T &, qint64)> recusar;
        std::function<void(T &, qint64)> corrigir;
    } cases[] = {
        {"the client is blocked", "BLQ1", recusado, "Cliente bloqueado para vendas",
         [](T &t, qint64) { t.sql("UPDATE clientes SET bloqueado = 1 WHERE id = ?", {t.seed.cliente1}); },
         [](T &t, qint64) { t.sql("UPDATE clientes SET bloqueado = 0 WHERE id = ?", {t.seed.cliente1}); }},
        {"another seller's order", "VND1", recusado, "Pedido pertence ao vendedor Hadrel 7",
         [&](T &t, qint64 id) {
             t.sql("UPDATE pedidos SET id_vendedor = ? WHERE id = ?", {outroVendedor, id});
         },
         [](T &t, qint64 id) {
             t.sql("UPDATE pedidos SET id_vendedor = ? WHERE id = ?", {t.seed.vendedor, id});
         }},
        {"a product the ERP does not know", "PRD1", adiado, "produto A100 não encontrado no Hadrel",
         [](T &t, qint64) {
             t.sql("UPDATE produtos SET id_produto_hadrel = NULL WHERE id = ?", {t.seed.produtoUnidade});
         },
         [](T &t, qint64) { t.pedidos.addProduto("A100", 900); }},
        {"a store without its branch code", "FIL1", adiado, "loja sem código de filial",
         [](T &t, qint64 id) {
             t.sql("UPDATE pedidos SET cod_filial = NULL WHERE id = ?", {id});
             t.sql("UPDATE lojas SET codigo = NULL WHERE id = ?", {t.seed.loja});
         },
         [](T &t, qint64) { t.sql("UPDATE lojas SET codigo = '2' WHERE id = ?", {t.seed.loja}); }},
        {"a seller without its person id", "VDP1", adiado, "vendedor sem código de pessoa no Hadrel",
         [](T &t, qint64) {
             t.sql("UPDATE vendedores SET id_pessoa = NULL, codigo = NULL WHERE id = ?", {t.seed.vendedor});
         },
         [](T &t, qint64) {
             t.sql("UPDATE vendedores SET id_pessoa = ? WHERE id = ?",
                   {OrderSeed::kPessoaVendedor, t.seed.vendedor});
         }},
        {"the product's ERP id cannot be stored", "GRV1", falhou, "integer overflow",
         [](T &t, qint64) {
             t.sql("UPDATE produtos SET id_produto_hadrel = NULL WHERE id = ?", {t.seed.produtoUnidade});
             t.pedidos.addProduto("A100", 900);
             t.sql("CREATE TEMP TRIGGER falha_produto BEFORE UPDATE ON produtos "
                   "BEGIN SELECT abs(-9223372036854775807 - 1); END");
         },
         [](T &t, qint64) { t.sql("DROP TRIGGER temp.falha_produto"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = seed.pedidoFinalizado(c.codigo, rig.clock.now());
        c.recusar(*this, id);
        rig.erp.http().clearLog();

        LogFileCapture log;
        const SyncResult primeira = rodar();
        const QStringList linhas = log.finish();
        if (c.desfecho == recusado) {
            // Named as the seller knows it, with the reason and what to do; the server refused
            // nothing.
            EXPECT_EQ(primeira.mensagem, "Sincronização com pendências.");
            ASSERT_EQ(primeira.recusas.size(), 1);
            const QString linha = RegistroRecusado::linha(primeira.recusas.first());
            EXPECT_TRUE(linha.startsWith(
                QStringLiteral("Pedido %1 de Mercado Central Ltda — não pode ser enviado: %2")
                    .arg(c.codigo, c.motivo)))
                << linha.toStdString();
            // Only the office lifts the ERP's block; the other seller's order is corrected here.
            const QString oQueFazer = c.codigo == "BLQ1"
                                          ? ". Só o escritório pode desbloquear o cliente no ERP; nada a "
                                            "corrigir neste computador."
                                          : ". Corrija-o neste computador.";
            EXPECT_TRUE(linha.endsWith(oQueFazer)) << linha.toStdString();
            EXPECT_EQ(db.getPedido(id)->tipoMotivo(),
                      c.codigo == "BLQ1" ? TipoMotivo::bloqueio : TipoMotivo::correcao);
            EXPECT_TRUE(primeira.recusados.isEmpty());
        } else {
            EXPECT_EQ(primeira.mensagem, "Sincronização incompleta: Envio de pedidos.");
        }
        // Kept back, the order waits for a correction, not for a run: the run completes. Put off,
        // its step stopped early.
        EXPECT_EQ(completa(), c.desfecho == recusado);
        EXPECT_EQ(escritas("POST", QStringLiteral("pedidos")), 0);
        EXPECT_EQ(db.getPedido(id)->status, c.desfecho == adiado ? "finalizado" : "erro_sync");
        const QStringList sobreOPedido = linhas.filter(
            QStringLiteral("Pedido %1 (código %2) ").arg(id).arg(c.codigo) +
            (c.desfecho == recusado ? "recusado antes do envio: " : "não enviado, fica pendente: "));
        EXPECT_EQ(sobreOPedido.size(), 1) << linhas.join('\n').toStdString();
        EXPECT_EQ(sobreOPedido.filter(c.motivo).size(), sobreOPedido.size())
            << linhas.join('\n').toStdString();

        c.corrigir(*this, id);
        rig.erp.http().clearLog();
        EXPECT_EQ(rodar().mensagem, "Sincronização concluída");
        EXPECT_EQ(escritas("POST", QStringLiteral("pedidos")), 1);
        EXPECT_TRUE(db.getPedido(id)->sincronizado);
        sql("DELETE FROM sync_control");
    }
}

// The search for the client's ERP person id, made before an order whose client has none goes,
// failing on the way: the order did not go for a fault of the road, not of the order, so the run
// is incomplete and counts no refusal; the next run finds the client and sends the order once.
TEST_F(SyncUploadsRun, AnOrderWhoseClientSearchFailedOnTheWayLeavesTheRunIncomplete) {
    const struct {
        const char *name;
        ScriptedReply falha;
    } cases[] = {
        // Past the client's time-out: a hang-up on a kept-alive connection is sent again by
        // libcurl itself, and would be answered.
        {"no answer", FakeErpServer::okReply(QJsonObject{}).stalled()},
        {"500", FakeErpServer::refusalReply(Refusal::status500, kMotivo)},
        {"HTML page", FakeErpServer::refusalReply(Refusal::html200, kMotivo)},
    };
    rig.limitRequests();
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sql("UPDATE clientes SET id_pessoa = NULL WHERE id = ?", {seed.cliente1});
        const QString codigo = QStringLiteral("BCL%1").arg(++n);
        const qint64 id = seed.pedidoFinalizado(codigo, rig.clock.now());
        rig.erp.appRoute("GET", "clientes").then(c.falha);
        rig.erp.http().clearLog();

        LogFileCapture log;
        const SyncResult primeira = rodar();
        const QStringList linhas = log.finish();
        EXPECT_EQ(primeira.mensagem, "Sincronização incompleta: Envio de pedidos.");
        EXPECT_TRUE(primeira.recusados.isEmpty());
        EXPECT_FALSE(completa());
        EXPECT_EQ(escritas("POST", QStringLiteral("pedidos")), 0);
        EXPECT_FALSE(db.getPedido(id)->sincronizado);
        EXPECT_TRUE(db.getPedido(id)->erroEnvio.value_or("").contains("aguardando o codigo do Hadrel"));
        EXPECT_FALSE(db.getCliente(seed.cliente1)->idPessoa);
        EXPECT_EQ(
            linhas
                .filter(
                    QStringLiteral("Pedido %1 (código %2) não enviado, fica pendente: ").arg(id).arg(codigo))
                .size(),
            1)
            << linhas.join('\n').toStdString();

        rig.erp.http().clearLog();
        EXPECT_EQ(rodar().mensagem, "Sincronização concluída");
        EXPECT_EQ(escritas("POST", QStringLiteral("pedidos")), 1);
        EXPECT_TRUE(db.getPedido(id)->sincronizado);
        EXPECT_EQ(db.getCliente(seed.cliente1)->idPessoa, kPessoaCliente);
        sql("DELETE FROM sync_control");
    }
}

// A confirmation pass that did not get its answers leaves the run incomplete, naming it, and the
// orders it could not confirm wait for the next pass, which confirms them.
TEST_F(SyncUploadsRun, AConfirmationPassCutShortLeavesTheRunIncompleteUntilAPassConfirms) {
    const SyncOperations ops = syncOnly(&SyncOperations::atualizarPedidosComDadosHadrel);
    const SyncRunArgs args{.idPessoa = OrderSeed::kPessoaVendedor};
    const struct {
        const char *name;
        int fase; // 1: the recent orders' list fails; 2: the batch and the order's own read fail
        Refusal falha;
    } cases[] = {
        {"recent list 500", 1, Refusal::status500},
        {"recent list HTML", 1, Refusal::html200},
        {"recent list without success", 1, Refusal::successFalse},
        {"batch and read 500", 2, Refusal::status500},
        {"batch and read HTML", 2, Refusal::html200},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString codigo = QStringLiteral("CONF%1").arg(++n);
        // Sent from here and confirmed by the ERP. Phase 1 finds an order by its code; phase 2
        // asks for one that has its ERP id but not its code, and that the server changed long
        // ago (out of phase 1's 30 days).
        const qint64 id = seed.pedidoFinalizado(codigo, rig.clock.now());
        const qint64 servidor = pedidos.put(QJsonObject{{"idPedidoApp", codigo},
                                                        {"idVendedor", OrderSeed::kPessoaVendedor},
                                                        {"syncStatus", "synced"},
                                                        {"status", "finalizado"},
                                                        {"valorTotal", 51.8}});
        pedidos.change(servidor, {{"idPedVendaHadrel", servidor},
                                  {"codPedVendaHadrel", QStringLiteral("PV%1").arg(servidor)}});
        sql("UPDATE pedidos SET status = 'enviado' WHERE id = ?", {id});
        if (c.fase == 2) {
            pedidos.change(servidor, {{"updatedAt", "2020-01-01T00:00:00.000Z"}});
            sql("UPDATE pedidos SET id_ped_venda_hadrel = ? WHERE id = ?", {servidor, id});
            rig.erp.appRoute("POST", "pedidos/batch").then(FakeErpServer::refusalReply(c.falha, kMotivo));
            rig.erp.appRouteMatching("GET", R"(pedidos/\d+)")
                .then(FakeErpServer::refusalReply(c.falha, kMotivo));
        } else {
            rig.erp.appRoute("GET", "pedidos").then(FakeErpServer::refusalReply(c.falha, kMotivo));
        }

        const SyncResult primeira = syncRunResult(rig, rateLimit, ops, args);
        EXPECT_EQ(primeira.mensagem, "Sincronização incompleta: Confirmação de pedidos.");
        EXPECT_FALSE(completa());
        EXPECT_FALSE(db.getPedido(id)->codPedVendaHadrel);

        EXPECT_EQ(syncRunResult(rig, rateLimit, ops, args).mensagem, "Sincronização concluída");
        EXPECT_TRUE(completa());
        EXPECT_EQ(db.getPedido(id)->codPedVendaHadrel, QStringLiteral("PV%1").arg(servidor));
        EXPECT_EQ(db.getPedido(id)->status, "sincronizado");
        sql("DELETE FROM sync_control");
    }
}

// A cancelled order is found by its code. A look-up that was not answered, or answered without
// "success" under either key, tells nothing of whether the server holds the order: its ERP id,
// when it has one, is still tried, but the API's 404 there no longer means the order is gone (the
// id may name nothing while the code names the order). The cancellation waits, with its reason
// on the order when the ERP knows the order, the run says so, and the next run, whose look-up
// answers, cancels the order the server held all along.
TEST_F(SyncUploadsRun, ACancellationWhoseLookUpFailedWaitsForOneThatAnswers) {
    const ScriptedReply semSucesso = FakeErpServer::refusalReply(Refusal::successFalse, kMotivo);
    const ScriptedReply nada = FakeErpServer::okReply(QJsonObject{{"pedidos", QJsonArray()}});
    const ScriptedReply erro = FakeErpServer::refusalReply(Refusal::status500, kMotivo);
    const ScriptedReply pagina = FakeErpServer::refusalReply(Refusal::html200, kMotivo);
    // Found, but under an "id" that names nothing: the look-up answered, yet it did not find
    // the order missing, so the ERP id's 404 still tells nothing.
    const ScriptedReply semIdLegivel = FakeErpServer::okReply(
        QJsonObject{{"pedidos", QJsonArray{QJsonObject{{"idPedidoApp", "BUS8"}, {"id", "x"}}}}});
    const struct {
        const char *codigo;
        const char *name;
        QList<ScriptedReply> busca; // the first look-up's answers, in order
        bool comIdErp;              // the order has an ERP id, which names no order on the server
        bool apagaPorIdErp;         // the DELETE by that id goes (and meets the API's 404)
        QString motivo;             // in the reason and the log line
    } cases[] = {
        {"BUS1", "500", {erro}, false, false, kMotivo},
        {"BUS2", "HTML", {pagina}, false, false, "página HTML"},
        {"BUS3", "without success", {semSucesso, semSucesso}, false, false, kMotivo},
        {"BUS4", "500 with an ERP id", {erro}, true, false, kMotivo},
        {"BUS5", "without success, then 500, with an ERP id", {semSucesso, erro}, true, false, kMotivo},
        {"BUS6", "without success with an ERP id", {semSucesso, semSucesso}, true, true, kMotivo},
        {"BUS7", "without success, then nothing, with an ERP id", {semSucesso, nada}, true, true, kMotivo},
        {"BUS8", "found without a readable id, with an ERP id", {semIdLegivel}, true, true, "não encontrado"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Created on the server, cancelled here.
        const QString codigo = QString::fromLatin1(c.codigo);
        const qint64 servidor = pedidos.put(QJsonObject{
            {"idPedidoApp", codigo}, {"idVendedor", OrderSeed::kPessoaVendedor}, {"status", "finalizado"}});
        const qint64 id = seed.pedidoFinalizado(codigo, rig.clock.now());
        sql("UPDATE pedidos SET status = 'cancelado', sincronizado = 0, id_ped_venda_hadrel = ? WHERE id = ?",
            {c.comIdErp ? QVariant(4400 + ++n) : QVariant(), id});
        rig.erp.appRoute("GET", "pedidos").thenEach(c.busca);
        rig.erp.http().clearLog();

        LogFileCapture log;
        const SyncResult primeira = rodar();
        const QStringList linhas = log.finish();
        EXPECT_EQ(primeira.mensagem, "Sincronização incompleta: Cancelamentos de pedidos.");
        EXPECT_FALSE(completa());
        EXPECT_EQ(escritas("DELETE", QString()), c.apagaPorIdErp ? 1 : 0);
        const Pedido depois = *db.getPedido(id);
        EXPECT_EQ(depois.status, "cancelado");
        EXPECT_FALSE(depois.sincronizado);
        if (c.comIdErp) {
            const QString motivo = depois.erroEnvio.value_or(QString());
            EXPECT_EQ(depois.erroTipo, TipoMotivo::falha) << "a failure on the way";
            EXPECT_TRUE(motivo.contains(c.motivo)) << motivo.toStdString();
        } else {
            EXPECT_FALSE(depois.erroEnvio) << "the server may never have had it";
        }
        const QStringList sobreOPedido =
            linhas.filter(QStringLiteral("Cancelamento do pedido %1 (código %2) não enviado, fica pendente: ")
                              .arg(id)
                              .arg(codigo));
        EXPECT_EQ(sobreOPedido.size(), 1) << linhas.join('\n').toStdString();
        EXPECT_EQ(sobreOPedido.filter(c.motivo).size(), sobreOPedido.size())
            << linhas.join('\n').toStdString();
        EXPECT_TRUE(linhas.filter("dado como feito").isEmpty()) << linhas.join('\n').toStdString();
        EXPECT_EQ(pedidos.record(servidor)->value("status"), "finalizado");

        rig.erp.http().clearLog();
        const SyncResult segunda = rodar();
        EXPECT_EQ(segunda.mensagem, "Sincronização concluída");
        EXPECT_EQ(segunda.detalhes.value("cancelamentosEnviados"), 1);
        // The DELETE goes by the id found under its code; the cancelled copy is then read once.
        QStringList pedidosNoServidor;
        for (const LoggedRequest &r : rig.erp.appRequests(QStringLiteral("pedidos/%1").arg(servidor)))
            pedidosNoServidor << r.method + "?" + r.rawQuery;
        EXPECT_EQ(pedidosNoServidor, QStringList({"DELETE?", "GET?"})) << "by the id found under its code";
        EXPECT_EQ(escritas("DELETE", QString()), 1);
        EXPECT_TRUE(db.getPedido(id)->sincronizado);
        EXPECT_FALSE(db.getPedido(id)->erroEnvio);
        EXPECT_EQ(pedidos.record(servidor)->value("status"), "cancelado");
        sql("DELETE FROM sync_control");
    }
}

// The DELETE of an order not found by its code, answered 404 by the API itself: the ERP does not
// hold the order, and the cancellation is done. A proxy's 404 page, or a 404 for the order just
// found by its code, tells nothing of the order: it waits, and the run says so.
TEST_F(SyncUploadsRun, ACancellationTheErpDoesNotHoldIsDoneOnlyOnTheApisOwnNotFound) {
    const ScriptedReply paginaNaoEncontrada =
        ScriptedReply::bytes(404, "<html><body><h1>404 Not Found</h1></body></html>", "text/html");
    const struct {
        const char *name;
        bool noServidor; // the server holds it under its code
        std::optional<ScriptedReply> resposta;
        const char *mensagem;
    } cases[] = {
        {"the API's 404 for its ERP id", false, std::nullopt, "Sincronização concluída"},
        {"a proxy's 404 page", false, paginaNaoEncontrada,
         "Sincronização incompleta: Cancelamentos de pedidos."},
        {"the API's 404 for the order found by its code", true,
         FakeErpServer::failureReply(404, "NOT_FOUND", "Pedido não encontrado (NOT_FOUND)"),
         "Sincronização incompleta: Cancelamentos de pedidos."},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString codigo = QStringLiteral("SUM%1").arg(++n);
        const qint64 erpId = 990 + n;
        if (c.noServidor)
            pedidos.change(pedidos.put(QJsonObject{{"idPedidoApp", codigo}, {"status", "finalizado"}}),
                           {{"idPedVendaHadrel", erpId}});
        const qint64 id = seed.pedidoFinalizado(codigo, rig.clock.now());
        sql("UPDATE pedidos SET status = 'cancelado', sincronizado = 0, id_ped_venda_hadrel = ? WHERE id = ?",
            {erpId, id});
        if (c.resposta)
            rig.erp.appRouteMatching("DELETE", R"(pedidos/\d+)").then(*c.resposta);
        rig.erp.http().clearLog();

        LogFileCapture log;
        const SyncResult r = rodar();
        const QStringList linhas = log.finish();
        EXPECT_EQ(r.mensagem, c.mensagem);
        EXPECT_EQ(escritas("DELETE", QString()), 1);
        EXPECT_EQ(r.detalhes.value("cancelamentosEnviados"), 0) << "the server accepted nothing";
        const bool feito = !c.resposta;
        EXPECT_EQ(db.getPedido(id)->sincronizado, feito);
        EXPECT_EQ(linhas
                      .filter(QStringLiteral("Cancelamento do pedido %1 (código %2) dado como feito")
                                  .arg(id)
                                  .arg(codigo))
                      .size(),
                  feito ? 1 : 0)
            << linhas.join('\n').toStdString();

        if (!feito) {
            EXPECT_EQ(rodar().mensagem, "Sincronização concluída");
            EXPECT_TRUE(db.getPedido(id)->sincronizado);
            EXPECT_FALSE(db.getPedido(id)->erroEnvio);
        }
        sql("DELETE FROM sync_control");
    }
}

TEST_F(SyncUploadsRun, ACancellationTheServerNeverHadIsNothingToSend) {
    // Cancelled before it was ever sent: no ERP id, and the server answers its code with nothing.
    const qint64 id = seed.pedidoFinalizado(QStringLiteral("RAS1"), rig.clock.now());
    sql("UPDATE pedidos SET status = 'cancelado', sincronizado = 0 WHERE id = ?", {id});

    const SyncResult r = rodar();
    EXPECT_EQ(r.mensagem, "Sincronização concluída");
    EXPECT_TRUE(completa());
    EXPECT_EQ(escritas("DELETE", QString()), 0);
    EXPECT_EQ(db.getPedido(id)->status, "cancelado");
    EXPECT_FALSE(db.getPedido(id)->erroEnvio);
    EXPECT_EQ(db.countCancelamentosPendentes(seed.loja, std::nullopt), 0);
}

} // namespace
