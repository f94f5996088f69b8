// The home screen's notice of records not sent: what each reads, that it outlives the screen,
// that it goes as records are corrected, sent or dismissed, and whose records it lists.

#include "screens/HomePage.h"

#include "database/Database.h"
#include "models/RegistroRecusado.h"
#include "modules/order/widgets/PedidoCardDelegate.h"
#include "modules/order/widgets/PedidoStatusVisual.h"
#include "modules/sync/services/SyncService.h"
#include "screens/HomePageFixture.h"
#include "screens/RegistrosPendentesDialog.h"
#include "shared/theme/AppTheme.h"
#include "support/QtTestPrinters.h"
#include "support/Screenshots.h"
#include "widgets/ConfirmDialog.h"
#include "widgets/DialogPlacement.h"
#include "widgets/MessageBar.h"

#include <QApplication>
#include <QLabel>

#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

class HomeRecusasTest : public HomeSyncFixture {
public:
    // The dismissal's question, open over the screen: its text, answered yes or no (pictured
    // first under `foto`, when given).
    QString responderDispensa(bool sim, const QString &foto = {},
                              const QString &nome = "dispensarCancelamentosPergunta") {
        auto *pergunta = page->findChild<ConfirmDialog *>(nome);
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
    // A new client not sent, with the reason it keeps and its kind.
    qint64 novoCliente(const QString &nome, const QVariant &erro, const QVariant &tipo) {
        return helper().database()->insertRow("clientes", {{"razao_social", nome},
                                                           {"novo_cliente", 1},
                                                           {"sincronizado", 0},
                                                           {"erro_envio", erro},
                                                           {"erro_tipo", tipo},
                                                           {"data_criacao", "2025-03-10T09:00:00.000"}});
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
        {SyncResult{false, SyncService::mensagemNaoConcluida({}, partes), {}, {}, partes, recusas}, nullptr});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !lidas.isEmpty() && page->recusasPendentes().size() == 3; }, 60000));

    // Short: what happened, the counts, and where the records are, which the notice now holds.
    EXPECT_EQ(
        ultimaMensagem().text,
        "Sincronização com recusas. O servidor recusou 3 registros (Envio de telefones: 1, Envio de "
        "pedidos: 1, Cancelamentos de pedidos: 1). 3 registros não foram enviados: os registros e o que "
        "fazer com cada um estão no aviso da tela inicial.");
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
             "Dispensar cancelamentos recusados", "Ver a lista completa", "3 a enviar (1 cancelamento)"}));
    EXPECT_THAT(Screenshots::shownTexts(*page->window()),
                testing::Not(testing::Contains("Opa, alguns dados ainda não foram atualizados!")));

    // A new screen (a restart) finds them again in the database.
    navigator.pop();
    page = abrirHome();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->recusasPendentes().size() == 3; }, 60000));
    EXPECT_TRUE(page->findChild<QWidget *>("recusasAviso")->isVisibleTo(page));

    // Corrected here (a save clears the reason) or sent: each leaves the notice.
    helper().database()->update("UPDATE pedidos SET status = 'finalizado', erro_envio = NULL WHERE id = ?",
                                {recusado});
    helper().database()->update("UPDATE telefones_cliente SET sincronizado = 1, erro_envio = NULL");
    page->carregarPedidosAEnviar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->recusasPendentes().size() == 1; }, 60000));
    EXPECT_EQ(page->findChild<QLabel *>("recusasAvisoTexto")->text(),
              "Cancelamento do pedido PED-9 de Mercado Bom Preço — recusado pelo servidor: “Pedido já "
              "faturado”. Resolva com o escritório.");

    // Settled with the office: dismissed, it is no problem any more, for the notice, the badge and
    // the runs; it only waits for the ERP's state, apart and calm.
    auto *dispensar = page->findChild<QPushButton *>("recusasAvisoDispensar");
    ASSERT_TRUE(dispensar->isVisibleTo(page));
    MessageBar::clearHistory();
    dispensar->click();
    responderDispensa(true);
    dispensar->click(); // a second click while the first is written does nothing
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return page->recusasPendentes().size() == 1 && page->recusasPendentes().first().espera(); },
        60000));
    QTest::qWait(50);
    EXPECT_TRUE(MessageBar::history().isEmpty()) << "a dismissal that took reports no failure";
    EXPECT_FALSE(page->findChild<QWidget *>("recusasAviso")->isVisibleTo(page));
    EXPECT_TRUE(page->findChild<QWidget *>("esperasAviso")->isVisibleTo(page));
    EXPECT_EQ(
        page->findChild<QLabel *>("esperasAvisoTexto")->text(),
        "Cancelamento do pedido PED-9 de Mercado Bom Preço — recusa dispensada: o pedido aguarda a "
        "situação do ERP, que volta na próxima sincronização no lugar do que foi salvo neste computador. "
        "Até lá, fica apenas para consulta.");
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->recusasPendentes().size() == 1; }, 60000));
        db.execute(c.antes);
        MessageBar::clearHistory();
        page->findChild<QPushButton *>("recusasAvisoDispensar")->click();
        responderDispensa(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !MessageBar::history().isEmpty(); }, 60000));
        db.execute(c.depois);
        EXPECT_TRUE(ultimaMensagem().text.startsWith(
            "Não foi possível dispensar os cancelamentos recusados: " + c.motivo))
            << ultimaMensagem().text.toStdString();
        EXPECT_EQ(ultimaMensagem().background, MessageBar::errorColor());
    }
}

// Each kind of record the notices list reads as what the seller can do about it, in light and
// dark: the server's refusal (correct it), a refused cancellation (settle it with the office, and
// dismiss it), a record that cannot go until corrected here (what is missing), an order waiting
// for its client (which client, and nothing to correct on the order), and a failure on the way
// (it goes at the next run). The server's refusals come first. What only waits for the ERP (an
// order the server holds, a dismissed cancellation) is no problem: it has a notice of its own, in
// a calm tone, with neither the error's red nor its icon.
TEST_F(HomeRecusasTest, TheNoticeWordsEachKindOfRecordByWhatTheSellerCanDo) {
    Database &db = *helper().database();
    const auto retido = [&](const char *codigo, qint64 idCliente, const QString &erro, const char *tipo) {
        const qint64 id = pedido(centro, vendedor, "erro_sync", false);
        db.update("UPDATE pedidos SET codigo = ?, id_cliente = ?, erro_envio = ?, erro_tipo = ? WHERE id = ?",
                  {codigo, idCliente, erro, tipo, id});
    };
    // An order the ERP closed or cancelled before a change saved here reached it, as a run stores it.
    const auto encerradoAntes = [&](const char *codigo, const char *status) {
        db.update("UPDATE pedidos SET codigo = ?, id_ped_venda_hadrel = 936, erro_envio = ?, "
                  "erro_tipo = 'encerrado_antes_da_alteracao' WHERE id = ?",
                  {codigo,
                   RegistroRecusado::motivoEncerradoAntesDaAlteracao(QLatin1String(status) ==
                                                                     QLatin1String("cancelado")),
                   pedido(centro, vendedor, status, true)});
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
        bool espera = false;              // the calm notice of the waits for the ERP
        bool dispensarAlteracoes = false; // the dismissal of changes that did not reach the ERP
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
                 {"Sem permissão para cancelar pedidos da filial 1.",
                  pedido(centro, vendedor, "cancelado", false)});
         },
         "Um registro não foi enviado",
         "Cancelamento do pedido PED-8 de Mercado Bom Preço — o servidor respondeu: “Sem permissão para "
         "cancelar "
         "pedidos da filial 1”. Sincronizar de novo não muda a resposta: resolva com o escritório.",
         true},
        {"cancelamento-id-nao-numerico",
         [&] {
             db.update(
                 "UPDATE pedidos SET codigo = 'PED-7', erro_envio = 'PV-7', erro_tipo = 'id_nao_numerico' "
                 "WHERE id = ?",
                 {pedido(centro, vendedor, "cancelado", false)});
         },
         "Um registro não foi enviado",
         "Cancelamento do pedido PED-7 de Mercado Bom Preço — o aplicativo encontrou o pedido no servidor "
         "com o "
         "id “PV-7”, que não é um número, e não tem como enviar o cancelamento com ele. Sincronizar de novo "
         "não "
         "muda isso: resolva com o escritório.",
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
         false, true},
        {"dispensado-aguarda-entrada",
         [&] {
             db.update("UPDATE pedidos SET codigo = 'PED-25', erro_tipo = 'dispensado' WHERE id = ?",
                       {pedido(centro, vendedor, "cancelado", true)});
         },
         "Um pedido aguarda a entrada no ERP",
         "Cancelamento do pedido PED-25 de Mercado Bom Preço — recusa dispensada: o pedido aguarda a entrada "
         "no ERP, e a situação do ERP volta na primeira sincronização depois dela, no lugar do que foi salvo "
         "neste computador. Até lá, fica apenas para consulta.",
         false, true},
        {"dispensado-aguarda-situacao",
         [&] {
             db.update(
                 "UPDATE pedidos SET codigo = 'PED-26', id_ped_venda_hadrel = 926, erro_tipo = 'dispensado' "
                 "WHERE id = ?",
                 {pedido(centro, vendedor, "cancelado", true)});
         },
         "Um pedido aguarda o ERP",
         "Cancelamento do pedido PED-26 de Mercado Bom Preço — recusa dispensada: o pedido aguarda a "
         "situação do ERP, que volta na próxima sincronização no lugar do que foi salvo neste computador. "
         "Até lá, fica apenas para consulta.",
         false, true},
        // Read as what it is even while its client lacks the ERP's person id.
        {"alteracao-recusada",
         [&] {
             retido("PED-27", cliente,
                    "Erro ao atualizar pedido na API: Pedido já sincronizado (SYNCED_ORDER)",
                    "alteracao_recusada");
         },
         "Um registro não foi enviado",
         "Pedido PED-27 de Mercado Bom Preço — a alteração salva neste computador não chegou ao ERP; o "
         "servidor respondeu: “Pedido já sincronizado (SYNCED_ORDER)”. Resolva com o escritório.",
         false},
        // A change that did not reach the ERP, offered for dismissal from a button of its own: refused
        // for good while marked, or come too late for an order the ERP closed or cancelled (no error's
        // record, though it is told with them; never named as a cancellation).
        {"alteracao-recusada-dispensavel",
         [&] {
             db.update("UPDATE clientes SET id_pessoa = 7001 WHERE id = ?", {cliente});
             retido("PED-35", cliente,
                    "Erro ao atualizar pedido na API: Pedido já sincronizado (SYNCED_ORDER)",
                    "alteracao_recusada");
             db.update("UPDATE pedidos SET alterado_apos_envio = 1 WHERE codigo = 'PED-35'");
         },
         "Um registro não foi enviado",
         "Pedido PED-35 de Mercado Bom Preço — a alteração salva neste computador não chegou ao ERP; o "
         "servidor respondeu: “Pedido já sincronizado (SYNCED_ORDER)”. Resolva com o escritório.",
         false, false, true},
        {"fechado-antes-da-alteracao", [&] { encerradoAntes("PED-36", "fechado"); },
         "Um registro não foi enviado",
         "Pedido PED-36 de Mercado Bom Preço — o ERP fechou o pedido antes de receber a alteração salva "
         "neste "
         "computador; a alteração não chegou ao ERP. Resolva com o escritório.",
         false, false, true},
        {"cancelado-antes-da-alteracao", [&] { encerradoAntes("PED-37", "cancelado"); },
         "Um registro não foi enviado",
         "Pedido PED-37 de Mercado Bom Preço — o ERP cancelou o pedido antes de receber a alteração salva "
         "neste computador; a alteração não chegou ao ERP. Resolva com o escritório.",
         false, false, true},
        // A dismissed change waits for the ERP's copy, in the words of a dismissed cancellation.
        {"alteracao-dispensada-aguarda-situacao",
         [&] {
             db.update(
                 "UPDATE pedidos SET codigo = 'PED-38', id_ped_venda_hadrel = 938, erro_tipo = 'dispensado' "
                 "WHERE id = ?",
                 {pedido(centro, vendedor, "enviado", false)});
         },
         "Um pedido aguarda o ERP",
         "Pedido PED-38 de Mercado Bom Preço — recusa dispensada: o pedido aguarda a situação do ERP, que "
         "volta na próxima sincronização no lugar do que foi salvo neste computador. Até lá, fica apenas "
         "para "
         "consulta.",
         false, true},
        {"alteracao-dispensada-aguarda-entrada",
         [&] {
             db.update("UPDATE pedidos SET codigo = 'PED-39', erro_tipo = 'dispensado' WHERE id = ?",
                       {pedido(centro, vendedor, "enviado", false)});
         },
         "Um pedido aguarda a entrada no ERP",
         "Pedido PED-39 de Mercado Bom Preço — recusa dispensada: o pedido aguarda a entrada no ERP, e a "
         "situação do ERP volta na primeira sincronização depois dela, no lugar do que foi salvo neste "
         "computador. Até lá, fica apenas para consulta.",
         false, true},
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return !lidas.isEmpty(); }, 60000));
        const QString aviso = c.espera ? "esperasAviso" : "recusasAviso";
        EXPECT_EQ(page->findChild<QLabel *>(aviso + "Titulo")->text(), c.titulo);
        EXPECT_EQ(page->findChild<QLabel *>(aviso + "Texto")->text(), c.texto);
        EXPECT_EQ(page->findChild<QPushButton *>("recusasAvisoDispensar")->isVisibleTo(page), c.dispensar);
        EXPECT_EQ(page->findChild<QPushButton *>("recusasAvisoDispensarAlteracoes")->isVisibleTo(page),
                  c.dispensarAlteracoes);
        QWidget *recusas = page->findChild<QWidget *>("recusasAviso");
        QWidget *esperas = page->findChild<QWidget *>("esperasAviso");
        EXPECT_EQ(recusas->isVisibleTo(page), !c.espera);
        EXPECT_EQ(esperas->isVisibleTo(page), c.espera);
        for (const Screenshots::Rendered &r :
             Screenshots::renderLightAndDark(*page->window(), QStringLiteral("home-recusas-%1").arg(c.nome)))
            if (c.espera) {
                EXPECT_FALSE(Screenshots::anyPixel(r, *page->window(), *esperas, Screenshots::isRed))
                    << r.dark;
                const QColor fundo = Screenshots::fillOf(r, *page->window(), *esperas, 6);
                EXPECT_GE(fundo.blue(), fundo.red()) << "a calm tone, " << r.dark;
            } else {
                EXPECT_TRUE(Screenshots::anyPixel(r, *page->window(), *recusas, Screenshots::isRed))
                    << r.dark;
            }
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->recusasPendentes().size() == 7; }, 60000));
    EXPECT_EQ(page->findChild<QLabel *>("recusasAvisoTitulo")->text(), "6 registros não foram enviados");
    EXPECT_EQ(page->findChild<QLabel *>("esperasAvisoTitulo")->text(), "Um pedido aguarda a entrada no ERP");
    const QStringList linhas = page->findChild<QLabel *>("recusasAvisoTexto")->text().split('\n');
    ASSERT_EQ(linhas.size(), 4);
    EXPECT_TRUE(linhas[0].startsWith("Cliente Padaria Nova — recusado")) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[1].startsWith("Pedido PED-31 de Mercado Bom Preço — recusado"))
        << linhas[1].toStdString();
    EXPECT_TRUE(linhas[2].startsWith("Cliente sem nome — não pode ser enviado")) << linhas[2].toStdString();
    EXPECT_EQ(linhas[3], "E mais 3.");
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->recusasPendentes().size() == 4; }, 60000));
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
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return page->recusasPendentes().size() == 4 && !dispensar->isVisibleTo(page); }, 60000));
    EXPECT_FALSE(dispensar->isVisibleTo(page));
    const Pedido depois = *helper().getPedido(cancelado);
    EXPECT_TRUE(depois.sincronizado);
    EXPECT_TRUE(depois.aguardaEstadoErp());
    EXPECT_EQ(PedidoStatusVisual::de(depois).texto, "Enviado") << "not read as cancelled";
    EXPECT_EQ(db.scalar("SELECT count(*) FROM pedidos WHERE erro_tipo = 'recusa'").toInt(), 3)
        << "the refused orders stay as they were";
}

// The notices name their first records; either opens the whole list: every record they count,
// in their order and in their words, the records not sent first under the error's colour, the
// waits for the ERP apart. Twenty-four records of every kind: the list scrolls, and the dialog
// keeps inside a 1366x768 window. The dismissal of refused cancellations is there too, asked over
// the list.
TEST_F(HomeRecusasTest, EitherNoticeOpensTheWholeListOfEveryRecordItCounts) {
    Database &db = *helper().database();
    db.update("UPDATE clientes SET id_pessoa = 7001 WHERE id = ?", {cliente});
    int n = 0;
    const auto doPedido = [&](const char *status, bool sincronizado, qint64 idCliente, const QVariant &erro,
                              const QVariant &tipo, const QVariant &idErp = {}) {
        const qint64 id = pedido(centro, vendedor, status, sincronizado);
        db.update("UPDATE pedidos SET codigo = ?, id_cliente = ?, erro_envio = ?, erro_tipo = ?, "
                  "id_ped_venda_hadrel = ?, data_pedido = ? WHERE id = ?",
                  {QStringLiteral("PED-%1").arg(++n, 2, 10, QChar('0')), idCliente, erro, tipo, idErp,
                   QStringLiteral("2025-03-10T09:%1:00.000").arg(n, 2, 10, QChar('0')), id});
    };
    const qint64 padaria = novoCliente("Padaria Nova", "CPF já cadastrado em outra filial.", "recusa");
    novoCliente(" ", "Razão social em branco.", "correcao");
    const qint64 casaAzul = novoCliente("Casa Azul", "Falha HTTP 503: Serviço indisponível", "falha");
    novoCliente("Loja Sete", "Sem permissão para cadastrar clientes na filial 1.", "resposta");
    const qint64 casaVerde = novoCliente("Casa Verde", QVariant(), QVariant());
    db.insertRow("enderecos_cliente", {{"id_cliente", cliente},
                                       {"endereco", "Rua das Flores"},
                                       {"numero", "10"},
                                       {"erro_envio", "CEP inexistente."},
                                       {"erro_tipo", "recusa"}});
    db.insertRow("emails_cliente", {{"id_cliente", cliente},
                                    {"email", "compras@bompreco.com.br"},
                                    {"erro_envio", "Sem permissão para alterar e-mails."},
                                    {"erro_tipo", "resposta"}});
    db.insertRow("telefones_cliente", {{"id_cliente", cliente},
                                       {"telefone", "(19) 3232-1010"},
                                       {"erro_envio", "Exception: Telefone sem DDD válido."}});
    for (const char *motivo : {"Exception: Cliente sem limite.", "Exception: Tabela de preço inativa.",
                               "Exception: Produto fora de linha."})
        doPedido("erro_sync", false, cliente, motivo, "recusa");
    doPedido("erro_sync", false, cliente, "Vendedor sem acesso à filial 1", "resposta");
    doPedido("erro_sync", false, cliente, "Exception: Cliente bloqueado para vendas (Inadimplente).",
             "bloqueio");
    doPedido("erro_sync", false, cliente,
             "Erro ao atualizar pedido na API: Pedido já sincronizado (SYNCED_ORDER)", "alteracao_recusada");
    doPedido("erro_sync", false, cliente, "Falha HTTP 502: Bad Gateway", "falha");
    const QString esperando = "Cliente ainda aguardando o codigo do Hadrel.";
    doPedido("erro_sync", false, padaria, esperando, "correcao");
    doPedido("erro_sync", false, casaAzul, esperando, "correcao");
    doPedido("erro_sync", false, casaVerde, esperando, "correcao");
    for (int i = 0; i < 2; ++i)
        doPedido("enviado", false, cliente, "duplicate key value (app_pedidos_id_pedido_app_key)",
                 "aguarda_erp");
    doPedido("cancelado", false, cliente, "Pedido já faturado.", "recusa", 880);
    doPedido("cancelado", false, cliente, "Sem permissão para cancelar pedidos da filial 1.", "resposta",
             881);
    doPedido("cancelado", false, cliente, "PV-000006", "id_nao_numerico");
    doPedido("cancelado", true, cliente, QVariant(), "dispensado");
    doPedido("cancelado", true, cliente, QVariant(), "dispensado", 882);
    stack.resize(1366, 600);
    page->carregarPedidosAEnviar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->recusasPendentes().size() == 24; }, 60000));

    // A click anywhere on the notice opens the list.
    QWidget *aviso = page->findChild<QWidget *>("recusasAviso");
    QTest::mouseClick(aviso, Qt::LeftButton, {}, QPoint(aviso->width() / 2, 8));
    RegistrosPendentesDialog *lista = page->listaRegistros();
    ASSERT_TRUE(lista);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(lista));
    const QStringList textos = lista->textos();
    ASSERT_EQ(textos.size(), 26) << textos.join('\n').toStdString();
    EXPECT_EQ(textos.first(), "20 registros não foram enviados");
    EXPECT_EQ(textos.at(21), "4 pedidos aguardam o ERP");
    // In the notice's order: the server's refusals first, the waits for the ERP apart, last.
    QStringList esperados;
    const QList<RegistroRecusado> ordenados = RegistroRecusado::ordenados(page->recusasPendentes());
    for (const RegistroRecusado &r : ordenados)
        esperados << RegistroRecusado::linha(r);
    esperados.insert(20, "4 pedidos aguardam o ERP");
    esperados.prepend("20 registros não foram enviados");
    EXPECT_EQ(textos, esperados);
    EXPECT_EQ(textos.at(1),
              "Cliente Loja Sete — o servidor respondeu: “Sem permissão para cadastrar clientes "
              "na filial 1”. Sincronizar de novo não muda a resposta: resolva com o escritório.");
    EXPECT_EQ(ordenados.at(19).registro, "Pedido PED-05 de Mercado Bom Preço") << "the last one not sent";
    EXPECT_EQ(
        textos.at(22),
        "Cancelamento do pedido PED-17 de Mercado Bom Preço — recusa dispensada: o pedido aguarda a "
        "situação do ERP, que volta na próxima sincronização no lugar do que foi salvo neste computador. "
        "Até lá, fica apenas para consulta.");
    EXPECT_EQ(textos.last(),
              "Pedido PED-11 de Mercado Bom Preço — recebido pelo servidor, aguarda a entrada no "
              "ERP. Nada a corrigir e nada a reenviar.");
    EXPECT_EQ(lista->findChild<QLabel *>("registrosTitulo")->text(),
              "20 registros não foram enviados; 4 pedidos aguardam o ERP");

    // It scrolls, and keeps inside the window.
    auto *area = lista->findChild<QScrollArea *>("registrosLista");
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0) << "twenty-four records scroll";
    EXPECT_LE(lista->height(), 768);
    EXPECT_LE(lista->width(), 1366);
    EXPECT_TRUE(page->window()->geometry().contains(lista->geometry()))
        << "window " << page->window()->geometry().height() << ", list " << lista->geometry().top() << "+"
        << lista->height();
    // Kept under TARNELO_SCREENSHOT_DIR, light and dark, from the top and scrolled to the end.
    Screenshots::renderLightAndDark(*lista, "home-registros-lista");
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    Screenshots::renderLightAndDark(*lista, "home-registros-lista-fim");

    // The dismissal, asked over the list: every refused cancellation, with the server's words.
    auto *dispensar = lista->findChild<QPushButton *>("registrosDispensar");
    ASSERT_TRUE(dispensar->isVisibleTo(lista));
    dispensar->click();
    auto *pergunta = lista->findChild<ConfirmDialog *>("dispensarCancelamentosPergunta");
    ASSERT_TRUE(pergunta) << "the question opens over the list";
    QStringList perguntaTextos;
    for (const QLabel *label : pergunta->findChildren<QLabel *>())
        perguntaTextos << label->text();
    EXPECT_TRUE(perguntaTextos.contains("Dispensar 3 cancelamentos recusados"))
        << perguntaTextos.join('|').toStdString();
    EXPECT_TRUE(perguntaTextos.join('|').contains(
        "• Cancelamento do pedido PED-15 de Mercado Bom Preço: “PV-000006”"))
        << perguntaTextos.join('|').toStdString();
    pergunta->cancelButton()->click();
    lista->findChild<QPushButton *>("registrosFechar")->click();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(page->listaRegistros());

    // The notice of the waits opens the same list.
    page->findChild<QPushButton *>("esperasAvisoVerTodos")->click();
    ASSERT_TRUE(page->listaRegistros());
    EXPECT_EQ(page->listaRegistros()->textos(), textos);
    page->listaRegistros()->findChild<QPushButton *>("registrosFechar")->click();
}

// A change saved here that did not reach the ERP is settled from a button of its own, apart from
// refused cancellations: a change the ERP refused for good, and an order the ERP closed or
// cancelled before the change reached it. The question names each order, with the server's words
// for a refusal, says which of the two the ERP did to a closed one, and what follows: the notice
// goes, nothing is sent, and the ERP's copy replaces what was saved here at the next run. On a yes only those
// are dismissed: the refused change waits for the ERP's copy (apart and calm, no longer to send), the closed
// order's notice goes, the refused cancellation stays with its own button. A change that changed since read
// is told in red.
TEST_F(HomeRecusasTest, AChangeThatDidNotReachTheErpIsDismissedFromItsOwnButton) {
    Database &db = *helper().database();
    db.update("UPDATE clientes SET id_pessoa = 7001 WHERE id = ?", {cliente});
    const QString recusa = "Erro ao atualizar pedido na API: Pedido já sincronizado (SYNCED_ORDER)";
    const auto alteracaoRecusada = [&](const char *codigo, qint64 idErp) {
        const qint64 id = pedido(centro, vendedor, "erro_sync", false);
        db.update(
            "UPDATE pedidos SET codigo = ?, id_ped_venda_hadrel = ?, alterado_apos_envio = 1, "
            "observacoes = 'Entregar cedo', erro_envio = ?, erro_tipo = 'alteracao_recusada' WHERE id = ?",
            {codigo, idErp, recusa, id});
        return id;
    };
    const qint64 recusada = alteracaoRecusada("PED-40", 940);
    const qint64 fechado = pedido(centro, vendedor, "fechado", true);
    db.update("UPDATE pedidos SET codigo = 'PED-41', id_ped_venda_hadrel = 941, erro_envio = ?, "
              "erro_tipo = 'encerrado_antes_da_alteracao' WHERE id = ?",
              {RegistroRecusado::motivoEncerradoAntesDaAlteracao(false), fechado});
    const qint64 cancelado = pedido(centro, vendedor, "cancelado", false);
    db.update("UPDATE pedidos SET codigo = 'PED-9', id_ped_venda_hadrel = 880, erro_envio = 'Pedido já "
              "faturado.', erro_tipo = 'recusa' WHERE id = ?",
              {cancelado});
    page->carregarPedidosAEnviar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->recusasPendentes().size() == 3; }, 60000));
    EXPECT_EQ(page->pedidosAEnviar(), 1) << "the refused change is still to send";
    auto *alteracoes = page->findChild<QPushButton *>("recusasAvisoDispensarAlteracoes");
    auto *cancelamentos = page->findChild<QPushButton *>("recusasAvisoDispensar");
    ASSERT_TRUE(alteracoes->isVisibleTo(page));
    EXPECT_TRUE(cancelamentos->isVisibleTo(page));
    EXPECT_EQ(alteracoes->text(), "Dispensar alterações não enviadas");
    EXPECT_TRUE(page->window()->rect().contains(
        QRect(alteracoes->mapTo(page->window(), QPoint(0, 0)), alteracoes->size())))
        << "the button fits the window's width";
    Screenshots::renderLightAndDark(*page->window(), "home-recusas-alteracoes");

    // No: nothing is dismissed.
    alteracoes->click();
    const QString pergunta = responderDispensa(false, {}, "dispensarAlteracoesPergunta");
    EXPECT_EQ(
        pergunta,
        "Dispensar 2 alterações não enviadas|Depois de resolver com o escritório, esta "
        "alteração deixa de ser enviada, e a cópia do pedido no ERP substitui o que foi salvo neste "
        "computador na próxima sincronização:\n\n"
        "• Pedido PED-40 de Mercado Bom Preço: “Pedido já sincronizado (SYNCED_ORDER)”\n\n"
        "O ERP fechou este pedido antes de receber a alteração. O aviso sai, nada é enviado, e a cópia do "
        "pedido no ERP substitui o que foi salvo neste computador na próxima sincronização:\n\n"
        "• Pedido PED-41 de Mercado Bom Preço: fechado no ERP antes da alteração")
        << pergunta.toStdString();
    QTest::qWait(50);
    EXPECT_EQ(helper().getPedido(recusada)->status, "erro_sync");
    EXPECT_TRUE(helper().getPedido(fechado)->erroEnvio);

    const QVariantMap antes = db.query("SELECT * FROM pedidos WHERE id = ?", {recusada}).value(0);
    MessageBar::clearHistory();
    alteracoes->click();
    responderDispensa(true, "home-recusas-dispensar-alteracoes-pergunta", "dispensarAlteracoesPergunta");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return page->recusasPendentes().size() == 2 && !alteracoes->isVisibleTo(page); }, 60000));
    QTest::qWait(50);
    EXPECT_TRUE(MessageBar::history().isEmpty()) << "a dismissal that took reports no failure";
    EXPECT_TRUE(cancelamentos->isVisibleTo(page)) << "the refused cancellation keeps its own button";
    EXPECT_EQ(page->findChild<QLabel *>("recusasAvisoTexto")->text(),
              "Cancelamento do pedido PED-9 de Mercado Bom Preço — recusado pelo servidor: “Pedido já "
              "faturado”. Resolva com o escritório.");
    EXPECT_EQ(
        page->findChild<QLabel *>("esperasAvisoTexto")->text(),
        "Pedido PED-40 de Mercado Bom Preço — recusa dispensada: o pedido aguarda a situação do ERP, que "
        "volta na próxima sincronização no lugar do que foi salvo neste computador. Até lá, fica apenas "
        "para consulta.");
    EXPECT_EQ(page->pedidosAEnviar(), 0) << "nothing to send: the ERP's copy comes back";
    Screenshots::renderLightAndDark(*page->window(), "home-recusas-alteracoes-dispensadas");
    // The refused change: sent as before the change, waiting for the ERP's copy; the seller's values
    // stay until it comes.
    QVariantMap esperado = antes;
    for (const auto &[coluna, valor] :
         std::initializer_list<std::pair<QString, QVariant>>{{"status", "enviado"},
                                                             {"sincronizado", 0},
                                                             {"alterado_apos_envio", 0},
                                                             {"erro_envio", QVariant()},
                                                             {"erro_tipo", "dispensado"}})
        esperado.insert(coluna, valor);
    EXPECT_EQ(db.query("SELECT * FROM pedidos WHERE id = ?", {recusada}).value(0), esperado);
    EXPECT_TRUE(helper().getPedido(recusada)->aguardaEstadoErp());
    const Pedido encerrado = *helper().getPedido(fechado);
    EXPECT_EQ(encerrado.status, "fechado");
    EXPECT_FALSE(encerrado.erroEnvio);
    EXPECT_TRUE(encerrado.dispensado()) << "the next run takes the ERP's copy whole";
    EXPECT_EQ(helper().getPedido(cancelado)->erroEnvio, "Pedido já faturado.");

    // A change read before it changed is not dismissed, and the seller is told.
    const qint64 outra = alteracaoRecusada("PED-42", 942);
    page->carregarPedidosAEnviar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return alteracoes->isVisibleTo(page); }, 60000));
    db.update("UPDATE pedidos SET erro_envio = 'Pedido faturado.' WHERE id = ?", {outra});
    MessageBar::clearHistory();
    alteracoes->click();
    responderDispensa(true, {}, "dispensarAlteracoesPergunta");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !MessageBar::history().isEmpty(); }, 60000));
    EXPECT_EQ(ultimaMensagem().text,
              "Não foi possível dispensar as alterações não enviadas: 1 pedido mudou desde a leitura");
    EXPECT_EQ(ultimaMensagem().background, MessageBar::errorColor());
    EXPECT_EQ(helper().getPedido(outra)->status, "erro_sync");
}

// An update of the seller's that went in place of values the office had given names them, in the
// calm notice apart from the refusals, whole, until the seller has read them and dismisses them from
// the notice's own button; the order itself stays as it is.
TEST_F(HomeRecusasTest, TheOfficesValuesAChangeReplacedAreToldUntilRead) {
    Database &db = *helper().database();
    db.update("UPDATE clientes SET id_pessoa = 7001 WHERE id = ?", {cliente});
    const QString aviso = QString::fromUtf8(
        "o escritório tinha alterado Observações para “ESCRITÓRIO: cliente pediu entrega só na sexta” e "
        "Condição de pagamento para “30/60”");
    const qint64 id = pedido(centro, vendedor, "enviado", false);
    db.update(
        "UPDATE pedidos SET codigo = 'PED-60', id_ped_venda_hadrel = 960, aviso_escritorio = ? WHERE id = ?",
        {aviso, id});
    stack.resize(1366, 768);
    page->carregarPedidosAEnviar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->recusasPendentes().size() == 1; }, 60000));
    EXPECT_FALSE(page->findChild<QWidget *>("recusasAviso")->isVisibleTo(page)) << "nothing to correct";
    EXPECT_EQ(page->findChild<QLabel *>("esperasAvisoTitulo")->text(),
              "Uma alteração do escritório foi substituída pela sua");
    EXPECT_EQ(page->findChild<QLabel *>("esperasAvisoTexto")->text(),
              "Pedido PED-60 de Mercado Bom Preço — " + aviso + "; foi enviada a sua alteração.");
    auto *dispensar = page->findChild<QPushButton *>("esperasAvisoDispensarAvisos");
    ASSERT_TRUE(dispensar->isVisibleTo(page));
    EXPECT_EQ(dispensar->text(), "Dispensar avisos lidos");
    Screenshots::renderLightAndDark(*page->window(), "home-aviso-escritorio-substituido");

    dispensar->click();
    const QString pergunta =
        responderDispensa(true, "home-aviso-escritorio-dispensar-pergunta", "dispensarAvisosPergunta");
    EXPECT_EQ(pergunta, "Dispensar o aviso lido|O aviso sai; o pedido fica como está e "
                        "nada é enviado:\n\n• Pedido PED-60 de Mercado Bom Preço: " +
                            aviso)
        << pergunta.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->recusasPendentes().isEmpty(); }, 60000));
    EXPECT_FALSE(page->findChild<QWidget *>("esperasAviso")->isVisibleTo(page));
    const Pedido p = *helper().getPedido(id);
    EXPECT_FALSE(p.avisoEscritorio);
    EXPECT_EQ(p.status, "enviado") << "nothing else of the order changes";
    EXPECT_EQ(p.idPedVendaHadrel, 960);
}

// The whole list offers the dismissal of changes that did not reach the ERP beside that of refused
// cancellations, each while a record of its kind is listed, and asks over the list; once
// dismissed, the list shows the dismissed change among the waits and the closed order no more.
TEST_F(HomeRecusasTest, TheListOffersTheDismissalOfChangesAndAsksOverIt) {
    Database &db = *helper().database();
    db.update("UPDATE clientes SET id_pessoa = 7001 WHERE id = ?", {cliente});
    db.update(
        "UPDATE pedidos SET codigo = 'PED-50', id_ped_venda_hadrel = 950, alterado_apos_envio = 1, "
        "erro_envio = 'Pedido já sincronizado (SYNCED_ORDER)', erro_tipo = 'alteracao_recusada' WHERE id = ?",
        {pedido(centro, vendedor, "erro_sync", false)});
    db.update("UPDATE pedidos SET codigo = 'PED-51', id_ped_venda_hadrel = 951, erro_envio = ?, "
              "erro_tipo = 'encerrado_antes_da_alteracao' WHERE id = ?",
              {RegistroRecusado::motivoEncerradoAntesDaAlteracao(true),
               pedido(centro, vendedor, "cancelado", true)});
    db.update("UPDATE pedidos SET codigo = 'PED-9', id_ped_venda_hadrel = 880, erro_envio = 'Pedido já "
              "faturado.', erro_tipo = 'recusa' WHERE id = ?",
              {pedido(centro, vendedor, "cancelado", false)});
    stack.resize(1366, 600);
    page->carregarPedidosAEnviar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->recusasPendentes().size() == 3; }, 60000));
    page->findChild<QPushButton *>("recusasAvisoVerTodos")->click();
    RegistrosPendentesDialog *lista = page->listaRegistros();
    ASSERT_TRUE(lista);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(lista));
    const QString cancelada =
        "Pedido PED-51 de Mercado Bom Preço — o ERP cancelou o pedido antes de receber a "
        "alteração salva neste computador; a alteração não chegou ao ERP. Resolva com o "
        "escritório.";
    EXPECT_TRUE(lista->textos().contains(cancelada)) << lista->textos().join('\n').toStdString();
    auto *alteracoes = lista->findChild<QPushButton *>("registrosDispensarAlteracoes");
    ASSERT_TRUE(alteracoes->isVisibleTo(lista));
    EXPECT_TRUE(lista->findChild<QPushButton *>("registrosDispensar")->isVisibleTo(lista));
    EXPECT_TRUE(page->window()->geometry().contains(lista->geometry()));
    // As tall as its lines: no empty band between the last one and the buttons.
    const auto folgaSobAUltimaLinha = [&] {
        auto *area = lista->findChild<QScrollArea *>("registrosLista");
        const QList<QLabel *> linhas = area->findChildren<QLabel *>("registroLinha");
        const QLabel *ultima = linhas.last();
        return area->viewport()->height() - ultima->mapTo(area->viewport(), QPoint(0, ultima->height())).y();
    };
    EXPECT_LE(folgaSobAUltimaLinha(), 24);
    Screenshots::renderLightAndDark(*lista, "home-registros-lista-alteracoes");

    alteracoes->click();
    auto *pergunta = lista->findChild<ConfirmDialog *>("dispensarAlteracoesPergunta");
    ASSERT_TRUE(pergunta) << "the question opens over the list";
    // The order the ERP cancelled is told as cancelled, from its stored state.
    QStringList palavras;
    for (const QLabel *label : pergunta->findChildren<QLabel *>())
        palavras << label->text();
    EXPECT_TRUE(palavras.join('|').contains(
        "O ERP cancelou este pedido antes de receber a alteração. O aviso sai, nada é enviado, e a cópia do "
        "pedido no ERP substitui o que foi salvo neste computador na próxima sincronização:\n\n"
        "• Pedido PED-51 de Mercado Bom Preço: cancelado no ERP antes da alteração"))
        << palavras.join('|').toStdString();
    Screenshots::renderLightAndDark(*pergunta, "home-registros-dispensar-cancelado-antes-pergunta");
    pergunta->confirmButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alteracoes->isVisibleTo(lista); }, 60000));
    const QStringList textos = lista->textos();
    EXPECT_FALSE(textos.contains(cancelada)) << "its notice went";
    EXPECT_TRUE(textos.contains("Um pedido aguarda o ERP")) << textos.join('\n').toStdString();
    EXPECT_TRUE(lista->findChild<QPushButton *>("registrosDispensar")->isVisibleTo(lista));
    Screenshots::renderLightAndDark(*lista, "home-registros-lista-alteracoes-dispensadas");
    lista->findChild<QPushButton *>("registrosFechar")->click();
}

// The whole list tells an order the ERP changed and an office's value a change of the seller's
// replaced, each in its own words; "Dispensar avisos lidos" asks in a dialog of its own over the list,
// with its own edge on the theme's raised surface, in light and dark; once answered, both notices go
// and the order's card no longer reads "Alterado via ERP".
TEST_F(HomeRecusasTest, TheListsReadNoticesAreDismissedFromADialogOfItsOwn) {
    Database &db = *helper().database();
    db.update("UPDATE clientes SET id_pessoa = 7001 WHERE id = ?", {cliente});
    const QString alteracoes =
        QString::fromUtf8("Frete de “R$ 12.50” para “R$ 20.00”; Total de “R$ 54.55” para “R$ 62.05”");
    const qint64 alterado = pedido(centro, vendedor, "sincronizado", true);
    db.update("UPDATE pedidos SET codigo = 'PED-70', id_ped_venda_hadrel = 970, alterado_via_erp = 1, "
              "alteracoes_erp = ? WHERE id = ?",
              {alteracoes, alterado});
    const QString aviso =
        QString::fromUtf8("o escritório tinha alterado Observações para “ESCRITÓRIO: entregar só na sexta”");
    const qint64 substituido = pedido(centro, vendedor, "enviado", false);
    db.update("UPDATE pedidos SET codigo = 'PED-71', id_ped_venda_hadrel = 971, aviso_escritorio = ? "
              "WHERE id = ?",
              {aviso, substituido});
    stack.resize(1366, 600);
    page->carregarPedidosAEnviar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->recusasPendentes().size() == 2; }, 60000));
    page->findChild<QPushButton *>("esperasAvisoVerTodos")->click();
    RegistrosPendentesDialog *lista = page->listaRegistros();
    ASSERT_TRUE(lista);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(lista));
    EXPECT_THAT(lista->textos(),
                testing::IsSupersetOf(
                    {"Pedido PED-70 de Mercado Bom Preço — o ERP alterou " + alteracoes +
                         ". O pedido mostra os valores do ERP.",
                     "Pedido PED-71 de Mercado Bom Preço — " + aviso + "; foi enviada a sua alteração."}))
        << lista->textos().join('\n').toStdString();
    Screenshots::renderLightAndDark(*lista, "home-registros-lista-alterado-erp");

    auto *dispensar = lista->findChild<QPushButton *>("registrosDispensarAvisos");
    ASSERT_TRUE(dispensar->isVisibleTo(lista));
    dispensar->click();
    auto *pergunta = lista->findChild<ConfirmDialog *>("dispensarAvisosPergunta");
    ASSERT_TRUE(pergunta) << "the question opens over the list";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pergunta));
    EXPECT_TRUE(pergunta->isWindow()) << "a dialog of its own, not a part of the list";
    EXPECT_TRUE(page->window()->geometry().contains(pergunta->geometry()));
    QHash<bool, AppTheme::Colors> coresDoLook;
    for (const auto &r : Screenshots::renderLightAndDark(
             *pergunta, "home-registros-dispensar-avisos-pergunta",
             [&](bool dark) { coresDoLook.insert(dark, AppTheme::current().colors); })) {
        const AppTheme::Colors cores = coresDoLook.value(r.dark);
        const int meio = pergunta->height() / 2;
        // Its edge, all round, in the theme's outline; inside it, the theme's raised surface, not the
        // list's own.
        for (const QPoint ponto :
             {QPoint(0, meio), QPoint(pergunta->width() - 1, meio), QPoint(pergunta->width() / 2, 0),
              QPoint(pergunta->width() / 2, pergunta->height() - 1)})
            EXPECT_EQ(Screenshots::colourAt(r, *pergunta, *pergunta, ponto).rgb(), cores.outline.rgb())
                << ponto.x() << "," << ponto.y() << " dark " << r.dark;
        const QColor dentro = Screenshots::colourAt(r, *pergunta, *pergunta, QPoint(6, meio));
        EXPECT_EQ(dentro.rgb(), cores.surfaceContainerHigh.rgb()) << r.dark;
        EXPECT_NE(dentro.rgb(), cores.surface.rgb()) << r.dark;
    }
    QStringList palavras;
    for (const QLabel *label : pergunta->findChildren<QLabel *>())
        palavras << label->text();
    EXPECT_EQ(palavras.join('|'),
              "Dispensar 2 avisos lidos|Os avisos saem; cada pedido fica como está e nada é enviado:\n\n"
              "• Pedido PED-71 de Mercado Bom Preço: " +
                  aviso + "\n• Pedido PED-70 de Mercado Bom Preço: " + alteracoes)
        << palavras.join('|').toStdString();
    pergunta->confirmButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->recusasPendentes().isEmpty(); }, 60000));
    const Pedido p = *helper().getPedido(alterado);
    EXPECT_FALSE(p.alteracoesErp);
    QStringList chips;
    for (const PedidoCardDelegate::Chip &chip : PedidoCardDelegate::chips(p))
        chips << chip.texto;
    EXPECT_FALSE(chips.contains("Alterado via ERP")) << chips.join(", ").toStdString();
    EXPECT_FALSE(helper().getPedido(substituido)->avisoEscritorio);
}

// A server's long answer reads whole in the list, wrapped, its last words (what to do) included,
// in light and dark; the notice keeps a short line, cut after a whole word with "…".
TEST_F(HomeRecusasTest, TheListShowsAServersLongAnswerWholeAndTheNoticeAShortLine) {
    Database &db = *helper().database();
    db.update("UPDATE clientes SET id_pessoa = 7001 WHERE id = ?", {cliente});
    const QString resposta =
        "Desconto de 12% acima do limite de 10,00% permitido para a tabela Atacado na filial 1, "
        "conforme a política comercial vigente, que considera o prazo médio de recebimento, o risco de "
        "crédito do cliente e o custo financeiro da condição de pagamento escolhida (30/60/90 dias). Para "
        "seguir, peça ao supervisor comercial a liberação do desconto no ERP ou refaça o pedido com "
        "desconto menor, dentro do limite da tabela, e envie outra vez na nova sincronização.";
    ASSERT_EQ(resposta.size(), 453);
    // The short line's room ends inside "recebimento": a cut there, not after "de", shows.
    ASSERT_EQ(resposta.mid(RegistroRecusado::kMaxMotivo - 3, 6), "recebi");
    db.update("UPDATE pedidos SET codigo = 'PED-40', erro_envio = ?, erro_tipo = 'recusa' WHERE id = ?",
              {"Exception: Erro ao criar pedido na API: " + resposta,
               pedido(centro, vendedor, "erro_sync", false)});
    stack.resize(1366, 600);
    page->carregarPedidosAEnviar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->recusasPendentes().size() == 1; }, 60000));

    // The notice: a short line, cut after a whole word.
    EXPECT_EQ(page->findChild<QLabel *>("recusasAvisoTexto")->text(),
              "Pedido PED-40 de Mercado Bom Preço — recusado pelo servidor: “Desconto de 12% acima do "
              "limite de 10,00% permitido para a tabela Atacado na filial 1, conforme a política comercial "
              "vigente, que considera o prazo médio de…”. Corrija e sincronize novamente.");

    // The list: the whole answer (without its closing full stop, which the sentence gives).
    page->findChild<QPushButton *>("recusasAvisoVerTodos")->click();
    RegistrosPendentesDialog *lista = page->listaRegistros();
    ASSERT_TRUE(lista);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(lista));
    const QString inteira = "Pedido PED-40 de Mercado Bom Preço — recusado pelo servidor: “" +
                            resposta.chopped(1) + "”. Corrija e sincronize novamente.";
    EXPECT_EQ(lista->textos(), (QStringList{"Um registro não foi enviado", inteira}));
    auto *area = lista->findChild<QScrollArea *>("registrosLista");
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QApplication::processEvents();
    const QLabel *linha = lista->findChild<QLabel *>("registroLinha");
    ASSERT_TRUE(linha);
    // Wrapped, and whole inside the list's view: its last line is not cut off.
    EXPECT_GE(linha->height(), linha->heightForWidth(linha->width())) << "the label is cut";
    const QRect naVista(linha->mapTo(area->viewport(), QPoint(0, 0)), linha->size());
    EXPECT_TRUE(area->viewport()->rect().contains(naVista))
        << "view " << area->viewport()->height() << ", label " << naVista.top() << "+" << naVista.height();
    EXPECT_TRUE(page->window()->geometry().contains(lista->geometry()));
    for (const Screenshots::Rendered &r :
         Screenshots::renderLightAndDark(*lista, "home-registros-resposta-longa")) {
        // Its text drawn down to the label's last line, in both looks.
        const QRect ultimaLinha(0, linha->height() - linha->fontMetrics().height(), linha->width(),
                                linha->fontMetrics().height());
        EXPECT_TRUE(Screenshots::drawsIn(r, *lista, *linha, ultimaLinha)) << r.dark;
    }
    EXPECT_THAT(Screenshots::shownTexts(*lista), testing::Contains(inteira.toStdString()));
    lista->findChild<QPushButton *>("registrosFechar")->click();
}

// However long the list and however short the window, the dismissals and "Fechar" sit under the
// list, never over its last lines: where the window is shorter than the dialog, the list gives up
// height (it scrolls) and the buttons keep theirs. Its last line, scrolled to, shows whole above
// them. Light and dark, pictured.
TEST_F(HomeRecusasTest, TheListsButtonsSitBelowItsLinesHoweverShortTheWindow) {
    Database &db = *helper().database();
    db.update("UPDATE clientes SET id_pessoa = 7001 WHERE id = ?", {cliente});
    int n = 0;
    const auto doPedido = [&](const char *status, bool sincronizado, const QVariant &erro,
                              const QVariant &tipo, const QVariant &idErp, const QVariant &aviso = {},
                              int alterado = 0) {
        const qint64 id = pedido(centro, vendedor, status, sincronizado);
        db.update("UPDATE pedidos SET codigo = ?, erro_envio = ?, erro_tipo = ?, id_ped_venda_hadrel = ?, "
                  "aviso_escritorio = ?, alterado_apos_envio = ?, data_pedido = ? WHERE id = ?",
                  {QStringLiteral("PED-%1").arg(++n, 2, 10, QChar('0')), erro, tipo, idErp, aviso, alterado,
                   QStringLiteral("2025-03-10T09:%1:00.000").arg(n, 2, 10, QChar('0')), id});
    };
    for (int i = 0; i < 12; ++i)
        doPedido("erro_sync", false, "Exception: Tabela de preço inativa para o cliente nesta filial.",
                 "recusa", {});
    doPedido("cancelado", false, "Pedido já faturado.", "recusa", 880);
    doPedido("erro_sync", false, "Erro ao atualizar pedido na API: Pedido já sincronizado (SYNCED_ORDER)",
             "alteracao_recusada", 881, {}, 1);
    doPedido("fechado", true, RegistroRecusado::motivoEncerradoAntesDaAlteracao(false),
             "encerrado_antes_da_alteracao", 882);
    doPedido("enviado", false, {}, {}, 883,
             QString::fromUtf8("o escritório tinha alterado Observações para “entregar só na sexta”"));
    const struct {
        const char *nome;
        int altura; // of the window
    } janelas[] = {{"a window as tall as the screen", page->screen()->availableGeometry().height()},
                   {"a short window", 480}};
    for (const auto &janela : janelas) {
        SCOPED_TRACE(janela.nome);
        stack.resize(1366, janela.altura);
        page->carregarPedidosAEnviar();
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->recusasPendentes().size() == 16; }, 60000));
        page->findChild<QPushButton *>("recusasAvisoVerTodos")->click();
        RegistrosPendentesDialog *lista = page->listaRegistros();
        ASSERT_TRUE(lista);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(lista));
        QApplication::processEvents();
        auto *area = lista->findChild<QScrollArea *>("registrosLista");
        QList<QPushButton *> botoes;
        for (const char *nome : {"registrosDispensar", "registrosDispensarAlteracoes",
                                 "registrosDispensarAvisos", "registrosFechar"}) {
            auto *botao = lista->findChild<QPushButton *>(nome);
            ASSERT_TRUE(botao) << nome;
            EXPECT_TRUE(botao->isVisibleTo(lista)) << nome << ": the list offers it";
            botoes << botao;
        }
        // The buttons under the list's view, whole inside the dialog, which keeps inside the window;
        // the last line, scrolled to, whole inside the view.
        const auto confere = [&](const char *look) {
            SCOPED_TRACE(look);
            EXPECT_TRUE(page->window()->geometry().contains(lista->geometry()))
                << "window " << page->window()->geometry().height() << ", list " << lista->geometry().top()
                << "+" << lista->height();
            const QRect vista(area->viewport()->mapTo(lista, QPoint(0, 0)), area->viewport()->size());
            EXPECT_GE(vista.height(), RegistrosPendentesDialog::kAlturaMinimaLista - 2 * area->frameWidth());
            EXPECT_GT(area->verticalScrollBar()->maximum(), 0) << "sixteen records scroll";
            for (QPushButton *botao : std::as_const(botoes)) {
                const std::string nome = botao->objectName().toStdString();
                const QRect onde(botao->mapTo(lista, QPoint(0, 0)), botao->size());
                EXPECT_GE(onde.top(), vista.bottom() + 1)
                    << nome << " drawn over the list: button at " << onde.top() << ", list down to "
                    << vista.bottom();
                EXPECT_TRUE(lista->rect().contains(onde)) << nome << " cut off by the dialog's edge";
                EXPECT_GE(botao->height(), botao->minimumSizeHint().height()) << nome << " squeezed";
            }
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            QApplication::processEvents();
            const QList<QLabel *> linhas = area->findChildren<QLabel *>("registroLinha");
            ASSERT_FALSE(linhas.isEmpty()) << "the record shows no line";
            const QLabel *ultima = linhas.last();
            const QRect naVista(ultima->mapTo(area->viewport(), QPoint(0, 0)), ultima->size());
            EXPECT_TRUE(area->viewport()->rect().contains(naVista))
                << "view " << area->viewport()->height() << ", last line " << naVista.top() << "+"
                << naVista.height();
        };
        confere("as it opened");
        // Pictured scrolled to the end, as it keeps itself in each look: inside its window.
        const auto fotos = Screenshots::renderLightAndDark(
            *lista,
            janela.altura == 480 ? "home-registros-lista-botoes-janela-baixa" : "home-registros-lista-botoes",
            [&](bool dark) {
                placeInsideWindow(*lista);
                QApplication::processEvents();
                confere(dark ? "dark" : "light");
            });
        for (const Screenshots::Rendered &r : fotos)
            for (QPushButton *botao : std::as_const(botoes))
                EXPECT_TRUE(Screenshots::drawsIn(r, *lista, *botao)) << botao->text().toStdString() << r.dark;
        EXPECT_THAT(
            Screenshots::shownTexts(*lista),
            testing::IsSupersetOf({"Dispensar cancelamentos recusados", "Dispensar alterações não enviadas",
                                   "Dispensar avisos lidos", "Fechar"}));
        lista->findChild<QPushButton *>("registrosFechar")->click();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// While a run shows its progress, nothing under it takes input, the notices included: a click
// or a key on either notice, on its buttons or on the dismissal opens nothing and dismisses
// nothing. Once the run has ended, the same click opens the list.
TEST_F(HomeRecusasTest, DuringARunTheNoticesTakeNoClickNorKey) {
    Database &db = *helper().database();
    db.update("UPDATE clientes SET id_pessoa = 7001 WHERE id = ?", {cliente});
    const qint64 cancelado = pedido(centro, vendedor, "cancelado", false);
    db.update("UPDATE pedidos SET codigo = 'PED-9', id_ped_venda_hadrel = 880, erro_envio = ?, "
              "erro_tipo = 'recusa' WHERE id = ?",
              {"Pedido já faturado.", cancelado});
    db.update(
        "UPDATE pedidos SET codigo = 'PED-10', erro_envio = 'Exception: Sem limite.', erro_tipo = 'recusa' "
        "WHERE id = ?",
        {pedido(centro, vendedor, "erro_sync", false)});
    db.update(
        "UPDATE pedidos SET codigo = 'PED-11', erro_envio = 'duplicate key value', erro_tipo = 'aguarda_erp' "
        "WHERE id = ?",
        {pedido(centro, vendedor, "enviado", false)});
    page->carregarPedidosAEnviar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->recusasPendentes().size() == 3; }, 60000));
    const QStringList alvos{"recusasAviso", "esperasAviso", "recusasAvisoVerTodos", "esperasAvisoVerTodos",
                            "recusasAvisoDispensar"};
    for (const QString &alvo : alvos)
        ASSERT_TRUE(page->findChild<QWidget *>(alvo)->isVisibleTo(page)) << alvo.toStdString();

    botao()->click();
    ASSERT_TRUE(page->sincronizando());
    ASSERT_TRUE(page->progressoDialog() && page->progressoDialog()->isVisible());
    for (const QString &alvo : alvos) {
        SCOPED_TRACE(alvo.toStdString());
        QWidget *w = page->findChild<QWidget *>(alvo);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, qMin(8, w->height() / 2)));
        for (const Qt::Key tecla : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(w, tecla);
        QApplication::processEvents();
        EXPECT_FALSE(page->listaRegistros()) << "the list opened";
        EXPECT_FALSE(page->findChild<ConfirmDialog *>("dispensarCancelamentosPergunta"))
            << "the dismissal was asked";
    }
    QTest::qWait(50);
    const Pedido cancelamento = *helper().getPedido(cancelado);
    EXPECT_FALSE(cancelamento.sincronizado) << "dismissed during the run";
    EXPECT_EQ(cancelamento.erroEnvio, "Pedido já faturado.");

    // The run over, the same click opens the list.
    runs->last().finish({SyncResult{true, "Sincronização concluída", {}}, nullptr});
    ASSERT_FALSE(page->sincronizando());
    QWidget *aviso = page->findChild<QWidget *>("recusasAviso");
    QTest::mouseClick(aviso, Qt::LeftButton, {}, QPoint(aviso->width() / 2, 8));
    ASSERT_TRUE(page->listaRegistros());
    page->listaRegistros()->findChild<QPushButton *>("registrosFechar")->click();
}

// A run's message is short: what happened, the counts, and where the records are. It sends the
// seller to the notice only for the records the notice holds once read again; one it does not
// hold (an order of another store than the one shown) is named in the message itself. When the
// next run can start comes last.
TEST_F(HomeRecusasTest, TheRunsMessageSendsToTheNoticeOnlyWhatTheNoticeHolds) {
    Database &db = *helper().database();
    db.update("UPDATE clientes SET id_pessoa = 7001 WHERE id = ?", {cliente});
    for (const auto &[codigo, loja] : {std::pair{"PED-12", centro}, std::pair{"PED-77", norte}})
        db.update(
            "UPDATE pedidos SET codigo = ?, erro_envio = 'Exception: Sem limite.', erro_tipo = 'recusa' "
            "WHERE id = ?",
            {codigo, pedido(loja, vendedor, "erro_sync", false)});
    const QList<RegistroRecusado> recusas{{"Pedido PED-12 de Mercado Bom Preço", "Sem limite."},
                                          {"Pedido PED-77 de Mercado Bom Preço", "Sem limite."}};
    const QList<std::pair<QString, int>> partes{{"Envio de pedidos", 2}};
    const QStringList incompletos{"Estoque"};
    QSignalSpy lidas(page, &HomePage::recusasCarregadas);
    botao()->click();
    runs->last().finish(
        {SyncResult{
             false, SyncService::mensagemNaoConcluida(incompletos, partes), {}, incompletos, partes, recusas},
         nullptr});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lidas.isEmpty() && !MessageBar::history().isEmpty(); }, 60000));
    EXPECT_EQ(
        ultimaMensagem().text,
        "Sincronização incompleta: Estoque. O servidor recusou 2 registros (Envio de pedidos: 2). Um "
        "registro "
        "não foi enviado: o registro e o que fazer estão no aviso da tela inicial. Pedido PED-77 de Mercado "
        "Bom Preço — recusado pelo "
        "servidor: “Sem limite”. Corrija e sincronize novamente. Nova tentativa disponível em 5 minutos.");
    EXPECT_EQ(ultimaMensagem().background, MessageBar::warningColor());
}

// With the notices above the menu, the home screen in the room a 1366x768 window leaves it puts
// "Pedidos" below the fold: the seller scrolls down to it and runs a synchronisation from there.
// Once the run's records are read, the notice its message points to comes into view (one the run
// has just raised too), and so does one the run changed without naming a record of it (a refusal
// corrected by the run). A run that names nothing and changes nothing leaves the page where the
// seller left it.
TEST_F(HomeRecusasTest, TheNoticeARunLeavesOrChangesComesIntoView) {
    Database &db = *helper().database();
    const auto recusar = [&](const char *codigo) {
        db.update(
            "UPDATE pedidos SET codigo = ?, erro_envio = 'Exception: Sem limite.', erro_tipo = 'recusa' "
            "WHERE id = ?",
            {codigo, pedido(centro, vendedor, "erro_sync", false)});
    };
    recusar("PED-10");
    recusar("PED-13");
    const qint64 enviado = pedido(centro, vendedor, "enviado", false);
    db.update("UPDATE pedidos SET codigo = 'PED-11' WHERE id = ?", {enviado});
    stack.resize(1366, 600);
    page->carregarPedidosAEnviar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->recusasPendentes().size() == 2; }, 60000));
    QApplication::processEvents();

    auto *scroll = page->findChild<QScrollArea *>("homeScroll");
    QScrollBar *barra = scroll->verticalScrollBar();
    const auto emVista = [&](const char *nome) {
        const QWidget *w = page->findChild<QWidget *>(nome);
        const QRect ondeEsta(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
        return w->isVisibleTo(page) && scroll->viewport()->rect().contains(ondeEsta);
    };
    using S = RegistroRecusado::Situacao;
    const struct {
        const char *nome;
        std::function<void()> noServidor; // what the run wrote
        SyncResult resultado;
        QStringList emVista; // the notices that must come into view; none: the page stays as it was
    } casos[] = {
        {"a wait appears, named",
         [&] {
             db.update("UPDATE pedidos SET erro_envio = 'duplicate key value', erro_tipo = 'aguarda_erp' "
                       "WHERE id = ?",
                       {enviado});
         },
         SyncResult{true,
                    "Sincronização concluída. Um pedido aguarda a entrada no ERP: nada a corrigir e nada a "
                    "reenviar.",
                    {},
                    {},
                    {},
                    {{"Pedido PED-11 de Mercado Bom Preço", "", S::recebidoAguardaErp}}},
         {"esperasAviso"}},
        {"a new refusal, named",
         [&] { recusar("PED-12"); },
         SyncResult{false,
                    "Sincronização com recusas. O servidor recusou 1 registro (Envio de pedidos: 1).",
                    {},
                    {},
                    {{"Envio de pedidos", 1}},
                    {{"Pedido PED-12 de Mercado Bom Preço", "Sem limite."}}},
         {"recusasAviso"}},
        {"a refusal corrected, unnamed",
         [&] { db.update("UPDATE pedidos SET sincronizado = 1, erro_envio = NULL WHERE codigo = 'PED-10'"); },
         SyncResult{true, "Sincronização concluída", {}},
         {"recusasAviso"}},
        {"nothing changed", [] {}, SyncResult{true, "Sincronização concluída", {}}, {}},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        clock.advanceSecs(HomePage::kCooldownSecs);
        page->tickCooldownManual();
        // Down to the menu, as the seller scrolls.
        barra->setValue(barra->maximum());
        QApplication::processEvents();
        ASSERT_GT(barra->value(), 0) << "the page does not scroll";
        ASSERT_TRUE(emVista("menu_pedidos"));
        ASSERT_FALSE(emVista("recusasAviso"));
        ASSERT_FALSE(emVista("esperasAviso"));
        const int rolada = barra->value();

        QSignalSpy lidas(page, &HomePage::recusasCarregadas);
        botao()->click();
        ASSERT_TRUE(page->sincronizando());
        caso.noServidor();
        runs->last().finish({caso.resultado, nullptr});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !lidas.isEmpty(); }, 60000));
        // The notices come into view once the page has laid out what the read changed.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return std::all_of(caso.emVista.cbegin(), caso.emVista.cend(), [&](const QString &aviso) {
                    return emVista(aviso.toLatin1().constData());
                });
            },
            60000));
        QApplication::processEvents(); // and stay there whatever the layout still does
        for (const QString &aviso : caso.emVista)
            EXPECT_TRUE(emVista(aviso.toLatin1().constData())) << aviso.toStdString() << " out of view";
        if (caso.emVista == QStringList{"recusasAviso"} && listados().size() == 4)
            Screenshots::renderLightAndDark(*page->window(), "home-aviso-em-vista-apos-sincronizacao");
        if (caso.emVista.isEmpty()) {
            EXPECT_EQ(barra->value(), rolada) << "scrolled with nothing to show";
        }
    }
    EXPECT_THAT(listados(), testing::UnorderedElementsAre("Pedido PED-12 de Mercado Bom Preço",
                                                          "Pedido PED-13 de Mercado Bom Preço",
                                                          "Pedido PED-11 de Mercado Bom Preço"));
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->recusasPendentes().isEmpty(); }, 60000));
        EXPECT_EQ(listados(), staff ? QStringList({"Pedido PED-B de Mercado Bom Preço",
                                                   "Pedido PED-A de Mercado Bom Preço"})
                                    : QStringList{"Pedido PED-A de Mercado Bom Preço"});
    }
}

} // namespace
