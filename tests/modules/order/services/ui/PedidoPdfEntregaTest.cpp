// Delivering an order's document from a screen, over recording platform services: no test
// opens a real viewer, printer or mail application.

#include "modules/order/services/ui/PedidoPdfEntrega.h"

#include "modules/order/services/PedidoPdfService.h"
#include "modules/order/widgets/CompartilharPedidoDialog.h"
#include "platform/InMemoryPreferenceStore.h"
#include "platform/RecordingDocumentFileOpener.h"
#include "platform/RecordingDocumentPrinter.h"
#include "platform/RecordingShareSheet.h"
#include "services/LogoPedidoService.h"
#include "support/Screenshots.h"
#include "support/order/OrderSeed.h"
#include "support/pdf/PdfTools.h"
#include "widgets/MessageBar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Counts the document writes (each asks for the folder once).
class DocumentosContados final : public DocumentsLocation {
public:
    explicit DocumentosContados(QString path)
        : fixo_(std::move(path)) {}
    // Counting sits here alone; existingPath() below passes through uncounted, so asking whether
    // the folder exists is not taken for a write.
    QString path() override {
        ++chamadas;
        return fixo_.path();
    }
    QString existingPath() override { return fixo_.existingPath(); }
    // Public so that tests can read it and set it back to zero between steps.
    int chamadas = 0;

private:
    FixedDocumentsLocation fixo_;
};

// Delivery is asynchronous: PedidoPdfEntrega has the service build the document, hands it to a
// recorder and reports through a callback, with messages going to MessageBar. The helpers below
// start a delivery and run the event loop until its callback fires. Two locations name the same
// folder: the counted one serves the PDF service, the other the logo and the opener, whose lookups
// would otherwise disturb the count.
class PedidoPdfEntregaTest : public ::testing::Test {
protected:
    OrderSeed seed;
    QTemporaryDir dir;
    DocumentosContados documentos{dir.filePath("Documentos")};
    FixedDocumentsLocation pastaDoAbridor{dir.filePath("Documentos")};
    InMemoryPreferenceStore preferencias;
    LogoPedidoService logo{preferencias, pastaDoAbridor};
    ManualClock clock{QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9))};
    PedidoPdfService service{seed.helper(), logo, documentos, clock};
    RecordingDocumentPrinter impressora;
    RecordingDocumentFileOpener abridor{pastaDoAbridor};
    RecordingShareSheet compartilhamento;
    // The delivery is given the addresses of the recorders, which are declared above it and
    // therefore outlive it.
    PedidoPdfEntrega entrega{service, {&impressora, &abridor, &compartilhamento}};
    // Held by pointer so that a test can destroy the screen while a delivery is still running.
    std::unique_ptr<QWidget> tela = std::make_unique<QWidget>();
    // Follows from the order id and the fixed clock, so every save in these tests aims at this one
    // path.
    const QString arquivo = dir.filePath("Documentos/pedido_42_20250305_140709.pdf");

    void SetUp() override {
        seed.prepararPedidos();
        // The message history is static and outlasts a test; without this, checks for an empty
        // history or a given count would see messages from earlier tests.
        MessageBar::clearHistory();
        tela->resize(480, 360);
        tela->show();
    }

    // The default status is "finalizado", which keeps the file step from changing the row unless a
    // test asks for a synchronised order.
    Pedido salvo(Pedido pedido = {.status = QStringLiteral("finalizado")}) {
        pedido.id = 42;
        pedido.idVendedor = seed.vendedor;
        pedido.idLoja = seed.loja;
        pedido.idCliente = seed.cliente1;
        pedido.dataPedido = QDateTime(QDate(2025, 3, 5), QTime(9, 30));
        pedido.dataCriacao = pedido.dataPedido;
        seed.helper().insertPedido(pedido);
        return pedido;
    }

    // Works on its own copy, so the stored row and the caller's order keep id 42 for the next
    // step.
    static Pedido semId(Pedido pedido) {
        pedido.id.reset();
        return pedido;
    }

    // Takes the flag by reference because the callback sets it while events are processed; a copy
    // would stay false. The 60 seconds are an upper bound, and the wait ends once the flag is
    // true.
    static bool esperar(const bool &pronto) {
        return QTest::qWaitFor([&] { return pronto; }, 60000);
    }

    // Turns the callback into a return value. An empty result can mean a failed save or a wait
    // that ran out; the expectation on the wait tells the two apart.
    std::optional<QString> salvar(const Pedido &pedido, bool abrir = false) {
        bool pronto = false;
        std::optional<QString> resultado;
        entrega.salvarPdf(tela.get(), pedido, LayoutRelatorioPedido::padrao, abrir,
                          [&](std::optional<QString> r) {
                              resultado = r;
                              pronto = true;
                          });
        EXPECT_TRUE(esperar(pronto));
        return resultado;
    }

    // The returned text is a read error alone. Failures to build or print reach the user as
    // messages and come back empty, so callers check the message history for those.
    std::optional<QString> imprimir(const Pedido &pedido) {
        bool pronto = false;
        std::optional<QString> erroLeitura;
        entrega.gerarEPdf(tela.get(), pedido, LayoutRelatorioPedido::padrao, [&](std::optional<QString> e) {
            erroLeitura = e;
            pronto = true;
        });
        EXPECT_TRUE(esperar(pronto));
        return erroLeitura;
    }

    // With no message yet this gives a default entry, so a comparison fails with readable values
    // instead of reading past an empty list.
    MessageBar::Shown ultima() const {
        const auto historico = MessageBar::history();
        return historico.isEmpty() ? MessageBar::Shown{} : historico.last();
    }

    CompartilharPedidoDialog *dialogoCompartilhar() {
        // The dialog answered before may still wait for its deletion.
        CompartilharPedidoDialog *aberto = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                // Visibility separates the dialog now on screen from an answered one that is still
                // a child of the screen. The result is null when none appears in time.
                for (auto *dialog : tela->findChildren<CompartilharPedidoDialog *>())
                    if (dialog->isVisible())
                        aberto = dialog;
                return aberto != nullptr;
            },
            60000);
        return aberto;
    }

    // The share call returns while the dialog is still open, which lets this helper find it and
    // press the button with the given object name. A null name closes the window instead. The
    // callback has to fire whichever way the dialog ends.
    void compartilhar(const Pedido &pedido, const char *botao) {
        bool pronto = false;
        entrega.compartilharPedido(tela.get(), pedido, LayoutRelatorioPedido::padrao, [&] { pronto = true; });
        CompartilharPedidoDialog *dialog = dialogoCompartilhar();
        ASSERT_NE(dialog, nullptr);
        if (botao)
            dialog->findChild<QPushButton *>(botao)->click();
        else
            dialog->close();
        EXPECT_TRUE(esperar(pronto));
    }
};

TEST_F(PedidoPdfEntregaTest, SavesTheFileAndOffersToOpenIt) {
    const Pedido pedido = salvo();
    EXPECT_EQ(salvar(pedido), arquivo);
    EXPECT_TRUE(PdfTools::texto(arquivo).contains(QStringLiteral("PEDIDO N° 000042")));
    const MessageBar::Shown mensagem = ultima();
    EXPECT_EQ(mensagem.text, "PDF salvo com sucesso!\n" + arquivo);
    EXPECT_EQ(mensagem.background, MessageBar::successColor());
    EXPECT_EQ(mensagem.actionText, "Abrir");
    // Saving by itself opens nothing; the file goes to the opener once the message's action is
    // triggered.
    EXPECT_TRUE(abridor.opened.isEmpty());
    MessageBar::current(tela.get())->triggerAction();
    ASSERT_EQ(abridor.opened.size(), 1);
    EXPECT_EQ(abridor.opened[0], QUrl::fromLocalFile(arquivo));

    // Opened at once: no action on the message.
    abridor.opened.clear();
    EXPECT_EQ(salvar(pedido, true), arquivo);
    EXPECT_EQ(ultima().text, "PDF salvo com sucesso!\n" + arquivo);
    EXPECT_EQ(ultima().actionText, QString());
    EXPECT_EQ(abridor.opened.size(), 1);
}

TEST_F(PedidoPdfEntregaTest, ASaveThatFailsShowsWhyAndGivesNothing) {
    const Pedido pedido = salvo();
    QFile bloqueio(dir.filePath("arquivo"));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    // Its parent is the plain file just created, so the folder cannot be made. The second delivery
    // shares the recorders, and the checks on messages and opened files cover both.
    DocumentosContados impossivel(dir.filePath("arquivo/Documentos"));
    PedidoPdfService semPasta(seed.helper(), logo, impossivel, clock);
    PedidoPdfEntrega entregaSemPasta(semPasta, {&impressora, &abridor, &compartilhamento});

    EXPECT_EQ(salvar(semId(pedido)), std::nullopt);
    EXPECT_EQ(ultima().text,
              "Erro ao salvar PDF: Exception: Pedido não possui ID. Salve o pedido antes de gerar o PDF.");
    EXPECT_EQ(ultima().background, MessageBar::errorColor());
    EXPECT_TRUE(QDir(dir.filePath("Documentos")).entryList(QDir::Files).isEmpty());

    bool pronto = false;
    // The placeholder shows that the callback really delivered an empty result, since a variable
    // that began empty would pass untouched.
    std::optional<QString> resultado = QStringLiteral("?");
    entregaSemPasta.salvarPdf(tela.get(), pedido, LayoutRelatorioPedido::padrao, false,
                              [&](std::optional<QString> r) {
                                  resultado = r;
                                  pronto = true;
                              });
    ASSERT_TRUE(esperar(pronto));
    EXPECT_EQ(resultado, std::nullopt);
    // Just the prefix is compared, as the rest is the text of the underlying write error.
    EXPECT_TRUE(ultima().text.startsWith("Erro ao salvar PDF: ")) << ultima().text.toStdString();
    EXPECT_EQ(ultima().background, MessageBar::errorColor());
    EXPECT_TRUE(abridor.opened.isEmpty());
}

TEST_F(PedidoPdfEntregaTest, AClosedScreenGetsNoMessageButTheFileIsWritten) {
    const Pedido pedido = salvo();
    bool pronto = false;
    std::optional<QString> resultado;
    entrega.salvarPdf(tela.get(), pedido, LayoutRelatorioPedido::padrao, true, [&](std::optional<QString> r) {
        resultado = r;
        pronto = true;
    });
    // Destroyed before the event loop runs again, so the completion finds no screen. The callback
    // must still deliver the path, while both the message and the requested opening are dropped.
    tela.reset();
    ASSERT_TRUE(esperar(pronto));
    EXPECT_EQ(resultado, arquivo);
    EXPECT_TRUE(QFile::exists(arquivo));
    EXPECT_TRUE(MessageBar::history().isEmpty());
    EXPECT_TRUE(abridor.opened.isEmpty());
}

TEST_F(PedidoPdfEntregaTest, PrintsTheSamePagesWithoutTouchingTheOrder) {
    // An order the file step would put back in the queue: printing leaves it alone.
    const Pedido pedido = salvo({.status = QStringLiteral("sincronizado"),
                                 .sincronizado = true,
                                 .idPedVendaHadrel = 900,
                                 .codPedVendaHadrel = QString()});
    EXPECT_EQ(imprimir(pedido), std::nullopt);
    ASSERT_EQ(impressora.impressos.size(), 1);
    EXPECT_EQ(impressora.impressos[0].nome, "Document");
    EXPECT_EQ(impressora.impressos[0].pagina.id(), QPageSize::A4);
    // The text reader works on a path, so the printed bytes are first written out; the explicit
    // close flushes them before reading.
    const QString impresso = dir.filePath("impresso.pdf");
    QFile file(impresso);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(impressora.impressos[0].pdf);
    file.close();
    EXPECT_TRUE(PdfTools::texto(impresso).contains(QStringLiteral("PEDIDO N° 000042")));
    // Saving this same order would have moved it to "finalizado".
    EXPECT_EQ(seed.helper().getPedido(42)->status, "sincronizado");
    EXPECT_EQ(documentos.chamadas, 0) << "printing wrote a file";
    EXPECT_TRUE(MessageBar::history().isEmpty());
}

TEST_F(PedidoPdfEntregaTest, PrintFailuresAreToldApart) {
    const Pedido pedido = salvo();

    // A missing id is shown without the "Exception:" part and for 4 seconds, where the print and
    // build failures below stay for 5.
    EXPECT_EQ(imprimir(semId(pedido)), std::nullopt);
    EXPECT_EQ(ultima().text, "Erro: Pedido não possui ID. Salve o pedido antes de gerar o PDF.");
    EXPECT_EQ(ultima().durationMs, 4000);
    EXPECT_EQ(ultima().background, MessageBar::errorColor());

    impressora.falhar = true;
    EXPECT_EQ(imprimir(pedido), std::nullopt);
    EXPECT_EQ(ultima().text, "Erro ao salvar PDF: PlatformException(print_error)");
    EXPECT_EQ(ultima().durationMs, 5000);
    // Restored so that the next failure can come from building the document and not from the
    // printer.
    impressora.falhar = false;

    // Logo bytes no image reader takes: the document cannot be built.
    QFile ruim(dir.filePath("logo.png"));
    ASSERT_TRUE(ruim.open(QIODevice::WriteOnly));
    ruim.write("isto nao e uma imagem");
    ruim.close();
    // Setting the logo succeeds because its bytes are copied without being decoded; the bad image
    // surfaces later, when a document tries to use it.
    ASSERT_TRUE(logo.setLogoFromFile(ruim.fileName()));
    EXPECT_EQ(imprimir(pedido), std::nullopt);
    EXPECT_TRUE(ultima().text.startsWith("Erro ao construir PDF: ")) << ultima().text.toStdString();
    EXPECT_EQ(ultima().durationMs, 5000);
    // Removed so that the read failure below is not hidden by the logo error.
    logo.clearLogo();
    EXPECT_TRUE(impressora.impressos.isEmpty());

    // A read failure is the caller's: here, the order form's export error.
    MessageBar::clearHistory();
    // Renaming the item table makes the query for the order's items fail while the order row stays
    // readable. The name is put back at the end.
    seed.db().execute(QStringLiteral("ALTER TABLE pedidos_itens RENAME TO pedidos_itens_fora"));
    const std::optional<QString> erro = imprimir(pedido);
    ASSERT_TRUE(erro.has_value());
    EXPECT_TRUE(MessageBar::history().isEmpty());
    QString falha;
    bool pronto = false;
    entrega.exportar(tela.get(), pedido, PedidoExportador::Acao::imprimir, LayoutRelatorioPedido::padrao,
                     [&](const QString &e) {
                         falha = e;
                         pronto = true;
                     });
    ASSERT_TRUE(esperar(pronto));
    // The export passes on the very text that printing returned, so the form can show it in its
    // own way.
    EXPECT_EQ(falha, *erro);
    seed.db().execute(QStringLiteral("ALTER TABLE pedidos_itens_fora RENAME TO pedidos_itens"));
}

TEST_F(PedidoPdfEntregaTest, ShareAsksHowThenOpensOrSends) {
    const Pedido pedido = salvo();

    // Cancelling and closing the window count as the same answer: no file, no message, and the
    // callback still runs.
    compartilhar(pedido, "btnCancelar");
    compartilhar(pedido, nullptr);
    EXPECT_EQ(documentos.chamadas, 0);
    EXPECT_TRUE(MessageBar::history().isEmpty());

    compartilhar(pedido, "btnAbrirPdf");
    const auto historico = MessageBar::history();
    // The progress message comes first and the outcome second; neither cancelled attempt left an
    // entry.
    ASSERT_EQ(historico.size(), 2);
    EXPECT_EQ(historico[0].text, "Gerando PDF...");
    EXPECT_EQ(historico[0].durationMs, 2000);
    EXPECT_EQ(historico[1].text, "PDF aberto: " + arquivo);
    EXPECT_EQ(historico[1].durationMs, 3000);
    EXPECT_EQ(historico[1].background, MessageBar::successColor());
    ASSERT_EQ(abridor.opened.size(), 1);
    EXPECT_EQ(abridor.opened[0], QUrl::fromLocalFile(arquivo));
    EXPECT_TRUE(compartilhamento.compartilhados().isEmpty());

    // Reset so that the two writes counted next both belong to the email choice. With the clock
    // standing still they share one path, and one item reaches the share sheet.
    documentos.chamadas = 0;
    compartilhar(pedido, "btnEnviarEmail");
    EXPECT_EQ(documentos.chamadas, 2) << "the share writes its own file after the choice's";
    EXPECT_EQ(compartilhamento.compartilhados().size(), 1);

    MessageBar::clearHistory();
    // The dialog still appears for an unsaved order; the missing id is noticed after the choice,
    // when the file is to be written.
    compartilhar(semId(pedido), "btnAbrirPdf");
    EXPECT_EQ(
        ultima().text,
        "Erro ao compartilhar pedido: Exception: Pedido não possui ID. Salve o pedido antes de gerar o PDF.");
}

TEST_F(PedidoPdfEntregaTest, EmailHandsTheFileSubjectAndSummary) {
    const Pedido pedido =
        salvo({.observacoes = QStringLiteral("Entregar pela manhã"), .status = QStringLiteral("finalizado")});
    // Taken straight from the service, so the check on the mail's body compares against the real
    // summary without repeating its layout.
    const QString resumo = service._gerarTextoPedido(pedido);
    bool pronto = false;
    entrega.compartilharEmail(tela.get(), pedido, LayoutRelatorioPedido::comFotos, [&] { pronto = true; });
    ASSERT_TRUE(esperar(pronto));
    const auto enviados = compartilhamento.compartilhados();
    ASSERT_EQ(enviados.size(), 1);
    EXPECT_EQ(enviados[0].request.arquivo, arquivo);
    EXPECT_TRUE(enviados[0].bytes.startsWith("%PDF"));
    // The order has no ERP code, and the subject uses the id 42 with the date as day, month and
    // year.
    EXPECT_EQ(enviados[0].request.assunto, "Pedido #42 - 05/03/2025");
    EXPECT_EQ(enviados[0].request.texto, resumo);
    EXPECT_TRUE(MessageBar::history().isEmpty());

    pronto = false;
    entrega.compartilharEmail(tela.get(), semId(pedido), LayoutRelatorioPedido::padrao,
                              [&] { pronto = true; });
    ASSERT_TRUE(esperar(pronto));
    // The refusal ends in "texto" where a save says "PDF", so the summary is what rejects the
    // order. The count below stays at one: nothing more was shared.
    EXPECT_EQ(ultima().text,
              "Erro ao compartilhar por email: Exception: Pedido não possui ID. Salve o pedido "
              "antes de gerar o texto.");
    EXPECT_EQ(compartilhamento.compartilhados().size(), 1);
}

TEST_F(PedidoPdfEntregaTest, ShareDialogRendersInLightAndDark) {
    CompartilharPedidoDialog dialog;
    // Opening the PDF on a red button, sending it on a blue one.
    const QWidget &abrir = *dialog.findChild<QWidget *>("btnAbrirPdf");
    const QWidget &email = *dialog.findChild<QWidget *>("btnEnviarEmail");
    for (const auto &r : Screenshots::renderLightAndDark(dialog, "pedido-compartilhar")) {
        EXPECT_TRUE(Screenshots::isRed(Screenshots::fillOf(r, dialog, abrir, 6))) << r.dark;
        const QColor azul = Screenshots::fillOf(r, dialog, email, 6);
        // A margin instead of an exact colour lets the light and dark themes use different blues:
        // with red at 30, a blue of 91 passes and 90 does not.
        EXPECT_GT(azul.blue(), azul.red() + 60) << r.dark;
    }
    // ElementsAre fixes both the wording and the order of the texts, so an added label or a moved
    // button fails here.
    EXPECT_THAT(Screenshots::shownTexts(dialog),
                testing::ElementsAre("Compartilhar Pedido", "Como você deseja compartilhar o PDF do pedido?",
                                     "Cancelar", "Abrir PDF", "Enviar por Email"));
}

} // namespace
