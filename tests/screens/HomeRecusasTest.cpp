// The home screen's notice of records not sent: what each reads, that it outlives the screen,
// that it goes as records are corrected, sent or dismissed, and whose records it lists.

#include "screens/HomePage.h"

#include "database/Database.h"
#include "modules/order/widgets/PedidoStatusVisual.h"
#include "modules/sync/services/SyncService.h"
#include "screens/HomePageFixture.h"
#include "support/Screenshots.h"
#include "widgets/ConfirmDialog.h"
#include "widgets/MessageBar.h"

#include <QApplication>
#include <QLabel>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gmock/gmock.h>

namespace {

class HomeRecusasTest : public HomeSyncFixture {
public:
    // The dismissal's question, open over the screen: its text, answered yes or no (pictured
    // first under `foto`, when given).
    QString responderDispensa(bool sim, const QString &foto = {}) {
        auto *pergunta = page->findChild<ConfirmDialog *>("dispensarCancelamentosPergunta");
        if (!pergunta) {
            ADD_FAILURE() << "no question before the dismissal";
            return {};
        }
        if (!foto.isEmpty())
            Screenshots::renderLightAndDark(*pergunta, foto);
        QStringList textos;
        for (const QLabel *label : pergunta->findChildren<QLabel *>())
            textos << label->text();
        (sim ? pergunta->confirmButton() : pergunta->cancelButton())->click();
        QApplication::processEvents();
        return textos.join('|');
    }
    QStringList listados() const {
        QStringList nomes;
        for (const RegistroRecusado &r : page->recusasPendentes())
            nomes << r.registro;
        return nomes;
    }
};

// A run whose only fault is records the ERP refused names them with the server's words, and
// leaves a notice of its own instead of the incomplete-run one: syncing again meets the same
// refusals. The notice is read from the reasons the records keep, so it outlives the screen and
// goes record by record as each is corrected or sent; a refused cancellation, which nothing here
// corrects, goes once the seller dismisses it.
TEST_F(HomeRecusasTest, RefusedRecordsAreNamedAndStayOnTheHomeScreenUntilCorrected) {
    // An order the ERP refused, one whose cancellation it refused, a phone it refused; and one
    // finished order to send. The client is one the ERP knows.
    helper().database()->update("UPDATE clientes SET id_pessoa = 7001 WHERE id = ?", {cliente});
    const qint64 recusado = pedido(centro, vendedor, "erro_sync", false);
    helper().database()->update(
        "UPDATE pedidos SET codigo = 'PED-12', erro_envio = ? WHERE id = ?",
        {"Exception: Dados inválidos: acrescimoPercentual\nDetalhes: {acrescimoPercentual: máximo 100}",
         recusado});
    const qint64 cancelado = pedido(centro, vendedor, "cancelado", false);
    helper().database()->update(
        "UPDATE pedidos SET codigo = 'PED-9', id_ped_venda_hadrel = 880, erro_envio = ?, "
        "erro_tipo = 'recusa' WHERE id = ?",
        {"Pedido já faturado.", cancelado});
    const qint64 telefone =
        helper().insertTelefoneCliente({.idCliente = cliente, .telefone = "(19) 3232-1010"});
    helper().database()->update("UPDATE telefones_cliente SET erro_envio = ? WHERE id = ?",
                                {"Exception: Telefone sem DDD válido.", telefone});
    pedido(centro, vendedor, "finalizado", false);
    syncRateLimit.marcarSincronizacaoParcial(); // an earlier run stopped early

    using S = RegistroRecusado::Situacao;
    const QList<RegistroRecusado> recusas{
        {"Telefone (19) 3232-1010 de Mercado Bom Preço", "Telefone sem DDD válido."},
        {"Pedido PED-12 de Mercado Bom Preço", "Dados inválidos: acrescimoPercentual\nDetalhes: {…}"},
        {"Cancelamento do pedido PED-9 de Mercado Bom Preço", "Pedido já faturado.",
         S::cancelamentoRecusado}};
    const QList<std::pair<QString, int>> partes{
        {"Envio de telefones", 1}, {"Envio de pedidos", 1}, {"Cancelamentos de pedidos", 1}};
    QSignalSpy lidas(page, &HomePage::recusasCarregadas);
    botao()->click();
    runs->last().finish(
        {SyncResult{false, SyncService::mensagemNaoConcluida({}, partes, recusas), {}, {}, partes, recusas},
         nullptr});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !lidas.isEmpty() && page->recusasPendentes().size() == 3; }, 5000));

    EXPECT_EQ(ultimaMensagem().text,
              "Sincronização com recusas. O servidor recusou 3 registros (Envio de telefones: 1, Envio de "
              "pedidos: 1, Cancelamentos de pedidos: 1). Telefone (19) 3232-1010 de Mercado Bom Preço — "
              "recusado pelo servidor: “Telefone sem DDD válido”. Corrija e sincronize novamente. Pedido "
              "PED-12 de Mercado Bom Preço — recusado pelo servidor: “Dados inválidos: acrescimoPercentual "
              "Detalhes: {…}”. Corrija e sincronize novamente. Cancelamento do pedido PED-9 de Mercado Bom "
              "Preço — recusado pelo servidor: “Pedido já faturado”. Resolva com o escritório.");
    EXPECT_EQ(ultimaMensagem().background, MessageBar::warningColor());
    EXPECT_FALSE(bannerVisivel()) << "syncing again cannot help a refused record";
    EXPECT_FALSE(syncRateLimit.sincronizacaoParcialPendente());
    EXPECT_EQ(page->cancelamentosPendentes(), 1);

    const QWidget *aviso = page->findChild<QWidget *>("recusasAviso");
    ASSERT_TRUE(aviso->isVisibleTo(page));
    for (const Screenshots::Rendered &r :
         Screenshots::renderLightAndDark(*page->window(), "home-sync-recusas")) {
        // The notice is tinted in the error colour in both looks, its text readable on it.
        const QColor fundo = Screenshots::fillOf(r, *page->window(), *aviso, 6);
        EXPECT_GT(fundo.red(), fundo.blue()) << r.dark;
        EXPECT_TRUE(Screenshots::anyPixel(r, *page->window(), *aviso, Screenshots::isRed)) << r.dark;
    }
    EXPECT_THAT(
        Screenshots::shownTexts(*page->window()),
        testing::IsSupersetOf(
            {"3 registros não foram enviados",
             "Telefone (19) 3232-1010 de Mercado Bom Preço — recusado pelo servidor: “Telefone sem DDD "
             "válido”. Corrija e sincronize novamente.\n"
             "Cancelamento do pedido PED-9 de Mercado Bom Preço — recusado pelo servidor: “Pedido já "
             "faturado”. Resolva com o escritório.\n"
             "Pedido PED-12 de Mercado Bom Preço — recusado pelo servidor: “Dados inválidos: "
             "acrescimoPercentual Detalhes: {acrescimoPercentual: máximo 100}”. Corrija e sincronize "
             "novamente.",
             "Dispensar cancelamentos recusados", "3 a enviar (1 cancelamento)"}));
    EXPECT_THAT(Screenshots::shownTexts(*page->window()),
                testing::Not(testing::Contains("Opa, alguns dados ainda não foram atualizados!")));

    // A new screen (a restart) finds them again in the database.
    navigator.pop();
    page = abrirHome();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->recusasPendentes().size() == 3; }, 5000));
    EXPECT_TRUE(page->findChild<QWidget *>("recusasAviso")->isVisibleTo(page));

    // Corrected here (a save clears the reason) or sent: each leaves the notice.
    helper().database()->update("UPDATE pedidos SET status = 'finalizado', erro_envio = NULL WHERE id = ?",
                                {recusado});
    helper().database()->update("UPDATE telefones_cliente SET sincronizado = 1, erro_envio = NULL");
    page->carregarPedidosAEnviar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->recusasPendentes().size() == 1; }, 5000));
    EXPECT_EQ(page->findChild<QLabel *>("recusasAvisoTexto")->text(),
              "Cancelamento do pedido PED-9 de Mercado Bom Preço — recusado pelo servidor: “Pedido já "
              "faturado”. Resolva com o escritório.");

    // Settled with the office: dismissed, it waits no more, for the notice, the badge and the runs.
    auto *dispensar = page->findChild<QPushButton *>("recusasAvisoDispensar");
    ASSERT_TRUE(dispensar->isVisibleTo(page));
    MessageBar::clearHistory();
    dispensar->click();
    responderDispensa(true);
    dispensar->click(); // a second click while the first is written does nothing
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->recusasPendentes().isEmpty(); }, 5000));
    QTest::qWait(50);
    EXPECT_TRUE(MessageBar::history().isEmpty()) << "a dismissal that took reports no failure";
    EXPECT_FALSE(page->findChild<QWidget *>("recusasAviso")->isVisibleTo(page));
    EXPECT_EQ(page->cancelamentosPendentes(), 0);
    const Pedido depois = *helper().getPedido(cancelado);
    EXPECT_EQ(depois.status, "cancelado");
    EXPECT_TRUE(depois.sincronizado) << "no run sends it again";
    EXPECT_FALSE(depois.erroEnvio);
    EXPECT_TRUE(depois.aguardaEstadoErp()) << "until a run brings the ERP's state back";
}

// A dismissal that does not take says so in red, with the reason: a write the database refused,
// or an order that is no longer a refused cancellation when written.
TEST_F(HomeRecusasTest, ADismissalThatFailsSaysWhy) {
    Database &db = *helper().database();
    const struct {
        const char *nome;
        const char *antes;  // run after the notice is read, before the click
        const char *depois; // undoes it
        QString motivo;
    } cases[] = {
        {"escrita-recusada",
         "CREATE TRIGGER sem_escrita BEFORE UPDATE ON pedidos BEGIN SELECT RAISE(ABORT, 'disco cheio'); END",
         "DROP TRIGGER sem_escrita", "disco cheio"},
        {"pedido-mudou", "UPDATE pedidos SET sincronizado = 1, erro_envio = NULL", "SELECT 1",
         "1 pedido mudou desde a leitura"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        db.update("DELETE FROM pedidos");
        const qint64 cancelado = pedido(centro, vendedor, "cancelado", false);
        db.update("UPDATE pedidos SET codigo = 'PED-9', erro_envio = ?, erro_tipo = 'recusa' WHERE id = ?",
                  {"Pedido já faturado.", cancelado});
        page->carregarPedidosAEnviar();
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->recusasPendentes().size() == 1; }, 5000));
        db.execute(c.antes);
        MessageBar::clearHistory();
        page->findChild<QPushButton *>("recusasAvisoDispensar")->click();
        responderDispensa(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !MessageBar::history().isEmpty(); }, 5000));
        db.execute(c.depois);
        EXPECT_TRUE(ultimaMensagem().text.startsWith(
            "Não foi possível dispensar os cancelamentos recusados: " + c.motivo))
            << ultimaMensagem().text.toStdString();
        EXPECT_EQ(ultimaMensagem().background, MessageBar::errorColor());
    }
}

// Each kind of record the notice lists reads as what the seller can do about it, in light and
// dark: the server's refusal (correct it), a refused cancellation (settle it with the office, and
// dismiss it), a record that cannot go until corrected here (what is missing), an order waiting
// for its client (which client, and nothing to correct on the order), and a failure on the way
// (it goes at the next run). The server's refusals come first.
TEST_F(HomeRecusasTest, TheNoticeWordsEachKindOfRecordByWhatTheSellerCanDo) {
    Database &db = *helper().database();
    const auto novoCliente = [&](const QString &nome, const QVariant &erro, const QVariant &tipo) {
        return db.insertRow("clientes", {{"razao_social", nome},
                                         {"novo_cliente", 1},
                                         {"sincronizado", 0},
                                         {"erro_envio", erro},
                                         {"erro_tipo", tipo},
                                         {"data_criacao", "2025-03-10T09:00:00.000"}});
    };
    const auto retido = [&](const char *codigo, qint64 idCliente, const QString &erro, const char *tipo) {
        const qint64 id = pedido(centro, vendedor, "erro_sync", false);
        db.update("UPDATE pedidos SET codigo = ?, id_cliente = ?, erro_envio = ?, erro_tipo = ? WHERE id = ?",
                  {codigo, idCliente, erro, tipo, id});
    };
    const QString esperando =
        "Cliente ainda aguardando o codigo do Hadrel. Sincronize novamente; assim que o "
        "cadastro for confirmado, o pedido sera enviado automaticamente.";
    const struct {
        const char *nome;
        std::function<void()> preparar;
        QString titulo;
        QString texto;
        bool dispensar;
    } cases[] = {
        {"recusado",
         [&] {
             retido("PED-12", cliente, "Exception: Erro ao criar pedido na API: Cliente sem limite.",
                    "recusa");
         },
         "Um registro não foi enviado",
         "Pedido PED-12 de Mercado Bom Preço — recusado pelo servidor: “Cliente sem limite”. Corrija e "
         "sincronize novamente.",
         false},
        {"cancelamento-recusado",
         [&] {
             db.update(
                 "UPDATE pedidos SET codigo = 'PED-9', erro_envio = ?, erro_tipo = 'recusa' WHERE id = ?",
                 {"Pedido já faturado.", pedido(centro, vendedor, "cancelado", false)});
         },
         "Um registro não foi enviado",
         "Cancelamento do pedido PED-9 de Mercado Bom Preço — recusado pelo servidor: “Pedido já faturado”. "
         "Resolva com o escritório.",
         true},
        {"resposta",
         [&] {
             db.update("UPDATE clientes SET id_pessoa = 7001 WHERE id = ?", {cliente});
             retido("PED-13", cliente, "Vendedor sem acesso à filial 1", "resposta");
         },
         "Um registro não foi enviado",
         "Pedido PED-13 de Mercado Bom Preço — o servidor respondeu: “Vendedor sem acesso à filial 1”. "
         "Sincronizar de novo não muda a resposta: resolva com o escritório.",
         false},
        {"cancelamento-resposta",
         [&] {
             db.update(
                 "UPDATE pedidos SET codigo = 'PED-8', erro_envio = ?, erro_tipo = 'resposta' WHERE id = ?",
                 {"pedido informado com o id “PV-8”, que não é um número",
                  pedido(centro, vendedor, "cancelado", false)});
         },
         "Um registro não foi enviado",
         "Cancelamento do pedido PED-8 de Mercado Bom Preço — o servidor respondeu: “pedido informado com o "
         "id "
         "“PV-8”, que não é um número”. Sincronizar de novo não muda a resposta: resolva com o escritório.",
         true},
        {"corrigir", [&] { novoCliente(" ", "CPF ou CNPJ incompleto.", "correcao"); },
         "Um registro não foi enviado",
         "Cliente sem nome — não pode ser enviado: CPF ou CNPJ incompleto. Corrija-o neste computador.",
         false},
        // Its client, refused, comes first.
        {"aguarda-correcao",
         [&] {
             retido("PED-20", novoCliente("Padaria Nova", "CPF já cadastrado em outra filial.", "recusa"),
                    esperando, "correcao");
         },
         "2 registros não foram enviados",
         "Cliente Padaria Nova — recusado pelo servidor: “CPF já cadastrado em outra filial”. Corrija e "
         "sincronize novamente.\n"
         "Pedido PED-20 de Padaria Nova — aguarda a correção do cliente Padaria Nova. Nada a corrigir no "
         "pedido.",
         false},
        {"aguarda-erp",
         [&] { retido("PED-21", novoCliente("Casa Verde", QVariant(), QVariant()), esperando, "correcao"); },
         "Um registro não foi enviado",
         "Pedido PED-21 de Casa Verde — aguarda o ERP cadastrar o cliente Casa Verde. Nada a corrigir: será "
         "enviado em seguida.",
         false},
        {"cliente-bloqueado",
         [&] {
             db.update("UPDATE clientes SET id_pessoa = 7001 WHERE id = ?", {cliente});
             retido("PED-14", cliente,
                    "Exception: Cliente bloqueado para vendas (Inadimplente). Pedido nao enviado ao Hadrel.",
                    "bloqueio");
         },
         "Um registro não foi enviado",
         "Pedido PED-14 de Mercado Bom Preço — não pode ser enviado: Cliente bloqueado para vendas "
         "(Inadimplente). Pedido nao enviado ao Hadrel. Só o escritório pode desbloquear o cliente no ERP; "
         "nada "
         "a corrigir neste computador.",
         false},
        // Its client, which failed on the way, goes first at the next run.
        {"aguarda-envio-cliente",
         [&] {
             retido("PED-23", novoCliente("Casa Azul", "Falha HTTP 503: Serviço indisponível", "falha"),
                    esperando, "correcao");
         },
         "2 registros não foram enviados",
         "Cliente Casa Azul — não enviado por falha na comunicação (Falha HTTP 503: Serviço indisponível). "
         "Será enviado na próxima sincronização.\n"
         "Pedido PED-23 de Casa Azul — aguarda o envio do cliente Casa Azul, que não chegou ao ERP por falha "
         "na comunicação. O cliente vai primeiro na próxima sincronização; nada a corrigir no pedido.",
         false},
        {"recebido-aguarda-erp",
         [&] {
             db.update("UPDATE clientes SET id_pessoa = 7001 WHERE id = ?", {cliente});
             const qint64 id = pedido(centro, vendedor, "enviado", false);
             db.update(
                 "UPDATE pedidos SET codigo = 'PED-24', erro_envio = ?, erro_tipo = 'aguarda_erp' "
                 "WHERE id = ?",
                 {"duplicate key value violates unique constraint \"app_pedidos_id_pedido_app_key\"", id});
         },
         "Um pedido aguarda a entrada no ERP",
         "Pedido PED-24 de Mercado Bom Preço — recebido pelo servidor, aguarda a entrada no ERP. Nada a "
         "corrigir e nada a reenviar.",
         false},
        // Read as what it is even while its client lacks the ERP's person id.
        {"alteracao-recusada",
         [&] {
             retido("PED-25", cliente,
                    "Erro ao atualizar pedido na API: Pedido já sincronizado (SYNCED_ORDER)",
                    "alteracao_recusada");
         },
         "Um registro não foi enviado",
         "Pedido PED-25 de Mercado Bom Preço — a alteração salva neste computador não chegou ao ERP; o "
         "servidor respondeu: “Pedido já sincronizado (SYNCED_ORDER)”. Resolva com o escritório.",
         false},
        {"falhou",
         [&] {
             db.update("UPDATE clientes SET id_pessoa = 7001 WHERE id = ?", {cliente});
             retido("PED-22", cliente, "Falha HTTP 503: Serviço indisponível", "falha");
         },
         "Um registro não foi enviado",
         "Pedido PED-22 de Mercado Bom Preço — não enviado por falha na comunicação (Falha HTTP 503: Serviço "
         "indisponível). Será enviado na próxima sincronização.",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        db.update("DELETE FROM pedidos");
        db.update("DELETE FROM clientes WHERE id <> ?", {cliente});
        db.update("UPDATE clientes SET id_pessoa = NULL");
        c.preparar();
        QSignalSpy lidas(page, &HomePage::recusasCarregadas);
        page->carregarPedidosAEnviar();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !lidas.isEmpty(); }, 5000));
        EXPECT_EQ(page->findChild<QLabel *>("recusasAvisoTitulo")->text(), c.titulo);
        EXPECT_EQ(page->findChild<QLabel *>("recusasAvisoTexto")->text(), c.texto);
        EXPECT_EQ(page->findChild<QPushButton *>("recusasAvisoDispensar")->isVisibleTo(page), c.dispensar);
        Screenshots::renderLightAndDark(*page->window(), QStringLiteral("home-recusas-%1").arg(c.nome));
    }

    // Together: the server's refusals on the visible lines first, the rest counted.
    db.update("DELETE FROM pedidos");
    db.update("DELETE FROM clientes WHERE id <> ?", {cliente});
    db.update("UPDATE clientes SET id_pessoa = 7001");
    retido("PED-30", cliente, "Falha HTTP 503: Serviço indisponível", "falha");
    retido("PED-31", cliente, "Exception: Cliente sem limite.", "recusa");
    retido("PED-32", novoCliente("Padaria Nova", "CPF já cadastrado.", "recusa"), esperando, "correcao");
    retido("PED-33", novoCliente("Casa Verde", QVariant(), QVariant()), esperando, "correcao");
    novoCliente("", "Razão social em branco.", "correcao");
    retido("PED-34", cliente, "duplicate key value", "aguarda_erp");
    db.update("UPDATE pedidos SET status = 'enviado' WHERE codigo = 'PED-34'");
    page->carregarPedidosAEnviar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->recusasPendentes().size() == 7; }, 5000));
    EXPECT_EQ(page->findChild<QLabel *>("recusasAvisoTitulo")->text(),
              "6 registros não foram enviados; um pedido aguarda a entrada no ERP");
    const QStringList linhas = page->findChild<QLabel *>("recusasAvisoTexto")->text().split('\n');
    ASSERT_EQ(linhas.size(), 4);
    EXPECT_TRUE(linhas[0].startsWith("Cliente Padaria Nova — recusado")) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[1].startsWith("Pedido PED-31 de Mercado Bom Preço — recusado"))
        << linhas[1].toStdString();
    EXPECT_TRUE(linhas[2].startsWith("Cliente sem nome — não pode ser enviado")) << linhas[2].toStdString();
    EXPECT_EQ(linhas[3], "E mais 4.");
    Screenshots::renderLightAndDark(*page->window(), "home-recusas-todas");
}

// A refused cancellation behind "E mais" can still be dismissed: the notice offers the dismissal
// for every refused cancellation it counts, the question lists each one it will dismiss with the
// server's words (the seller reads them there), and only those are dismissed, only on a yes.
// Dismissed, the order waits for the ERP's state: the order list does not read it as cancelled.
TEST_F(HomeRecusasTest, EveryRefusedCancellationTheNoticeCountsCanBeReadAndDismissed) {
    Database &db = *helper().database();
    helper().database()->update("UPDATE clientes SET id_pessoa = 7001 WHERE id = ?", {cliente});
    // The cancellation first: the three refused orders are newer and lead the notice.
    const qint64 cancelado = pedido(centro, vendedor, "cancelado", false);
    db.update("UPDATE pedidos SET codigo = 'PED-9', id_ped_venda_hadrel = 880, erro_envio = ?, "
              "erro_tipo = 'recusa' WHERE id = ?",
              {"Exception: Pedido já faturado.", cancelado});
    for (const char *codigo : {"PED-1", "PED-2", "PED-3"})
        db.update(
            "UPDATE pedidos SET codigo = ?, erro_envio = 'Exception: Sem limite.', erro_tipo = 'recusa' "
            "WHERE id = ?",
            {codigo, pedido(centro, vendedor, "erro_sync", false)});
    page->carregarPedidosAEnviar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->recusasPendentes().size() == 4; }, 5000));
    const QStringList linhas = page->findChild<QLabel *>("recusasAvisoTexto")->text().split('\n');
    ASSERT_EQ(linhas.size(), 4);
    EXPECT_EQ(linhas.last(), "E mais 1.") << "the cancellation is not among the lines shown";
    auto *dispensar = page->findChild<QPushButton *>("recusasAvisoDispensar");
    ASSERT_TRUE(dispensar->isVisibleTo(page)) << "a refused cancellation the notice counts";
    Screenshots::renderLightAndDark(*page->window(), "home-recusas-cancelamento-quarto");

    // No: nothing is dismissed.
    dispensar->click();
    const QString pergunta = responderDispensa(false);
    EXPECT_TRUE(
        pergunta.contains("• Cancelamento do pedido PED-9 de Mercado Bom Preço: “Pedido já faturado”"))
        << pergunta.toStdString();
    EXPECT_FALSE(pergunta.contains("PED-1")) << "only the cancellations it dismisses";
    QTest::qWait(50);
    EXPECT_FALSE(helper().getPedido(cancelado)->sincronizado);

    dispensar->click();
    responderDispensa(true, "home-recusas-dispensar-pergunta");
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->recusasPendentes().size() == 3; }, 5000));
    EXPECT_FALSE(dispensar->isVisibleTo(page));
    const Pedido depois = *helper().getPedido(cancelado);
    EXPECT_TRUE(depois.sincronizado);
    EXPECT_TRUE(depois.aguardaEstadoErp());
    EXPECT_EQ(PedidoStatusVisual::de(depois).texto, "Aguardando o ERP") << "not read as cancelled";
    EXPECT_EQ(db.scalar("SELECT count(*) FROM pedidos WHERE erro_tipo = 'recusa'").toInt(), 3)
        << "the refused orders stay as they were";
}

// A seller is told of the orders of their own only, as the orders card counts them; staff, of
// every order of the store.
TEST_F(HomeRecusasTest, TheNoticeListsTheSellersOwnOrdersOnly) {
    const qint64 outro =
        helper().insertVendedor({.idPessoa = 43, .nome = "Bruno Lima", .dataCriacao = agora()});
    Database &db = *helper().database();
    for (const auto &[codigo, idVendedor] : {std::pair{"PED-A", vendedor}, std::pair{"PED-B", outro}})
        db.update("UPDATE pedidos SET codigo = ?, erro_envio = 'Exception: Sem limite.' WHERE id = ?",
                  {codigo, pedido(centro, idVendedor, "erro_sync", false)});
    for (const bool staff : {false, true}) {
        SCOPED_TRACE(staff ? "staff" : "seller");
        login(42, staff);
        navigator.pop();
        page = abrirHome();
        page->carregarPedidosAEnviar();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->recusasPendentes().isEmpty(); }, 5000));
        EXPECT_EQ(listados(), staff ? QStringList({"Pedido PED-B de Mercado Bom Preço",
                                                   "Pedido PED-A de Mercado Bom Preço"})
                                    : QStringList{"Pedido PED-A de Mercado Bom Preço"});
    }
}

} // namespace
