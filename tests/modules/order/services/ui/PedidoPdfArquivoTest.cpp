// The order document as a file, the order summary and the order logo. With the UI tests
// because building a document needs a QGuiApplication.

#include "modules/order/services/PedidoPdfService.h"

#include "database/DatabaseHelper.h"
#include "platform/InMemoryPreferenceStore.h"
#include "services/LogoPedidoService.h"
#include "shared/errors/PlainError.h"
#include "support/FileSizeLimit.h"
#include "support/order/OrderSeed.h"
#include "support/pdf/PdfTools.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that is missing or cannot be opened reads as an empty array, the same as an empty file,
// so callers see no separate error.
QByteArray ler(const QString &caminho) {
    QFile file(caminho);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE leaves just this function when the open fails, which is why it returns void; the
// calling test carries on. Opening for writing truncates, so old content is replaced, and the
// QFile destructor flushes the bytes before the caller looks at the path.
void gravar(const QString &caminho, const QByteArray &bytes) {
    QFile file(caminho);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A real encoded picture rather than arbitrary bytes, because the logo test also has the PDF
// builder decode it and counts the images in the result.
QByteArray jpeg() {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(0x2E, 0x7D, 0x32));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Members are built from top to bottom and several take earlier ones: the folder needs the
// temporary directory, the logo service needs preferences and folder, the PDF service needs all of
// them and the clock. Moving a line above something it uses would hand over an object that does
// not exist yet. Destruction runs the other way, so the directory goes after the services.
class PedidoPdfArquivoTest : public ::testing::Test {
protected:
    OrderSeed seed;
    QTemporaryDir dir;
    FixedDocumentsLocation documentos{dir.filePath("Documentos")};
    InMemoryPreferenceStore preferencias;
    LogoPedidoService logo{preferencias, documentos};
    // A clock set by hand makes file names predictable: 2025-03-05 14:07:09 becomes the suffix
    // 20250305_140709. The orders are dated 09:30, so a name taken from the order's own date would
    // not match.
    ManualClock clock{QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9))};
    PedidoPdfService service{seed.helper(), logo, documentos, clock};

    void SetUp() override { seed.prepararPedidos(); }

    // The fixed id and the seeded seller, store and client overwrite whatever the caller set;
    // other fields pass through. The returned copy matches what was inserted, and a test can then
    // let it grow stale on purpose. As the id is 42 each time, the tests that save more than once
    // empty the table first.
    Pedido salvo(Pedido pedido = {}) {
        pedido.id = 42;
        pedido.idVendedor = seed.vendedor;
        pedido.idLoja = seed.loja;
        pedido.idCliente = seed.cliente1;
        pedido.dataPedido = QDateTime(QDate(2025, 3, 5), QTime(9, 30));
        pedido.dataCriacao = pedido.dataPedido;
        seed.helper().insertPedido(pedido);
        return pedido;
    }

    // Reads the row again, so changes the service made in the database show up here and not in the
    // caller's copy.
    std::optional<Pedido> armazenado() { return seed.helper().getPedido(42); }
};

TEST_F(PedidoPdfArquivoTest, WritesTheDocumentUnderItsOrderAndTime) {
    const Pedido pedido = salvo({.status = QStringLiteral("finalizado")});
    const QString arquivo = service.gerarPdfArquivo(pedido, LayoutRelatorioPedido::padrao);
    // The name carries the plain id 42, while the page title pads it to six digits, 000042.
    EXPECT_EQ(arquivo, dir.filePath("Documentos/pedido_42_20250305_140709.pdf"));
    EXPECT_TRUE(PdfTools::texto(arquivo).contains(QStringLiteral("PEDIDO N° 000042")));

    // The same second again replaces the file.
    gravar(arquivo, "old");
    // The layout has no part in the name, so another layout within the same second lands on the
    // same path. Starting with %PDF proves the planted "old" is gone.
    EXPECT_EQ(service.gerarPdfArquivo(pedido, LayoutRelatorioPedido::comFotos), arquivo);
    EXPECT_TRUE(ler(arquivo).startsWith("%PDF"));

    Pedido semId = pedido;
    // The row stays in the database; the refusal rests on the object passed in having no id.
    semId.id.reset();
    try {
        service.gerarPdfArquivo(semId, LayoutRelatorioPedido::padrao);
        // Reached when nothing was thrown. The catch block is used instead of EXPECT_THROW because
        // the exact user text is compared as well.
        ADD_FAILURE() << "an unsaved order was written";
    } catch (const PlainError &e) {
        EXPECT_EQ(e.textForm(), "Exception: Pedido não possui ID. Salve o pedido antes de gerar o PDF.");
    }
}

TEST_F(PedidoPdfArquivoTest, AFailedWriteKeepsThePreviousFileWhole) {
    const Pedido pedido = salvo({.status = QStringLiteral("finalizado")});
    const QString arquivo = service.gerarPdfArquivo(pedido, LayoutRelatorioPedido::padrao);
    const QByteArray antes = ler(arquivo);
    {
        // The clock has not moved, so this write aims at the very file saved above. The braces
        // lift the limit before the bytes are read back and before the next file is written.
        FileSizeLimit disco(512);
        EXPECT_THROW(service.gerarPdfArquivo(pedido, LayoutRelatorioPedido::padrao), std::runtime_error);
    }
    EXPECT_EQ(ler(arquivo), antes);

    // A plain file stands where a parent folder would be needed, so "arquivo/Documentos" cannot be
    // created whatever permissions the test runs with.
    gravar(dir.filePath("arquivo"), "x");
    FixedDocumentsLocation impossivel(dir.filePath("arquivo/Documentos"));
    PedidoPdfService semPasta(seed.helper(), logo, impossivel, clock);
    EXPECT_THROW(semPasta.gerarPdfArquivo(pedido, LayoutRelatorioPedido::padrao), std::runtime_error);
}

TEST_F(PedidoPdfArquivoTest, SynchronisedOrderWithoutErpCodeGoesBackToTheQueue) {
    const QDateTime servidor(QDate(2025, 3, 4), QTime(8, 0));
    // Every field the service might clear or keep starts with a recognisable value, so the checks
    // below can tell a reset field from a preserved one.
    const Pedido base{.codigo = QStringLiteral("5010503ABCD"),
                      .observacoes = QStringLiteral("como gravado"),
                      .status = QStringLiteral("sincronizado"),
                      .sincronizado = true,
                      .idPedVendaHadrel = 900,
                      .codPedVendaHadrel = QString(),
                      .idPessoaCliente = 77,
                      .erroEnvio = QStringLiteral("falha antiga"),
                      .clienteSnapshot = QStringLiteral("Mercado Central Ltda"),
                      .servidorUpdatedAt = servidor,
                      .alteradoViaErp = true};
    Pedido comCodigo = base;
    comCodigo.codPedVendaHadrel = QStringLiteral("123");
    Pedido naoSincronizado = base;
    naoSincronizado.sincronizado = false;
    // An order goes back when the flag is set and the ERP code is empty; each of the two other
    // cases breaks one of these conditions. The third keeps the status text "sincronizado" and
    // drops just the flag, which shows that the status text alone is not enough.
    const struct {
        const char *caso;
        Pedido pedido;
        bool volta;
    } casos[] = {{"synchronised without code", base, true},
                 {"with an ERP code", comCodigo, false},
                 {"not synchronised", naoSincronizado, false}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        seed.db().execute(QStringLiteral("DELETE FROM pedidos"));
        Pedido pedido = salvo(c.pedido);
        // The caller's copy is older than the row: its notes must not come back.
        pedido.observacoes = QStringLiteral("cópia da tela");
        const QString arquivo = service.gerarPdfArquivo(pedido, LayoutRelatorioPedido::padrao);
        // Read after the document was made. The stored notes, ids and snapshot must survive in all
        // three cases, so going back to the queue may change the sync fields but must not write
        // the caller's whole order over the row.
        const Pedido depois = *armazenado();
        EXPECT_EQ(depois.observacoes, QStringLiteral("como gravado"));
        EXPECT_EQ(depois.idPedVendaHadrel, 900);
        EXPECT_EQ(depois.codigo, QStringLiteral("5010503ABCD"));
        EXPECT_EQ(depois.clienteSnapshot, QStringLiteral("Mercado Central Ltda"));
        EXPECT_EQ(depois.idPessoaCliente, 77);
        if (c.volta) {
            // Back in the queue, the order looks as if it had not been sent: the old error, the
            // server time and the ERP mark are gone, yet the number 900 checked above is kept.
            EXPECT_EQ(depois.status, "finalizado");
            EXPECT_FALSE(depois.sincronizado);
            EXPECT_FALSE(depois.alteradoViaErp);
            EXPECT_EQ(depois.erroEnvio, std::nullopt);
            EXPECT_EQ(depois.servidorUpdatedAt, std::nullopt);
            EXPECT_EQ(depois.codPedVendaHadrel, QString());
            EXPECT_TRUE(PdfTools::texto(arquivo).contains(QStringLiteral("PEDIDO N° 000042")));
        } else {
            EXPECT_EQ(depois.status, c.pedido.status);
            EXPECT_EQ(depois.sincronizado, c.pedido.sincronizado);
            EXPECT_EQ(depois.erroEnvio, QStringLiteral("falha antiga"));
            EXPECT_EQ(depois.servidorUpdatedAt, servidor);
        }
    }

    // A sync stored the order as sent meanwhile: the stale copy re-queues nothing.
    seed.db().execute(QStringLiteral("DELETE FROM pedidos"));
    // This copy still has the flag and the empty code, so judging by it alone would re-queue the
    // order. The row, with code 777, has to decide.
    const Pedido copia = salvo(base);
    seed.db().execute(QStringLiteral("UPDATE pedidos SET cod_ped_venda_hadrel = '777' WHERE id = 42"));
    service.gerarPdfArquivo(copia, LayoutRelatorioPedido::padrao);
    EXPECT_EQ(armazenado()->status, "sincronizado");
    EXPECT_TRUE(armazenado()->sincronizado);
}

TEST_F(PedidoPdfArquivoTest, SummaryText) {
    seed.db().execute(QStringLiteral("UPDATE clientes SET endereco = 'Rua das Flores', numero = '120', "
                                     "bairro = 'Centro', cidade = 'Curitiba', uf = 'PR', cep = '80010-000' "
                                     "WHERE id = ?"),
                      {seed.cliente1});
    // The total 1234.5 deliberately differs from the sum of the items, 43.2 + 2.0 = 45.2. The
    // summary prints 1234.50, so it takes the order's stored total and does not add up the lines.
    const Pedido pedido = salvo({.valorTotal = 1234.5,
                                 .observacoes = QStringLiteral("Entregar pela manhã"),
                                 .status = QStringLiteral("sincronizado"),
                                 .tipo = TipoPedido::bonificacao,
                                 .codPedVendaHadrel = QStringLiteral("123"),
                                 .clienteSnapshot = QStringLiteral("Mercado Central Ltda - 12345678000190")});
    // Two units at the negotiated 24.00 make 48.00; less 10 percent, 4.80, that is 43.20. The text
    // shows the negotiated price rather than 25.90, and the percentage rather than the amount when
    // both are present.
    seed.helper().insertPedidoItem({.idPedido = 42,
                                    .idProduto = seed.produtoUnidade,
                                    .quantidade = 2,
                                    .precoUnitario = 25.9,
                                    .precoNegociado = 24.0,
                                    .descontoPercentual = 10.0,
                                    .descontoValor = 4.8,
                                    .valorTotal = 43.2});
    // With no negotiated price the unit price 2.50 is shown, and with no percentage the discount
    // appears as an amount: 2.50 - 0.50 = 2.00.
    seed.helper().insertPedidoItem({.idPedido = 42,
                                    .idProduto = seed.produtoCaixa,
                                    .quantidade = 1,
                                    .precoUnitario = 2.5,
                                    .descontoValor = 0.5,
                                    .valorTotal = 2.0});
    const QString esperado =
        QString::fromUtf8("═══════════════════════════════════════\n"
                          "PEDIDO #123\n"
                          "Tipo: BONIFICAÇÃO\n"
                          "═══════════════════════════════════════\n"
                          "\n"
                          "Data: 05/03/2025 09:30\n"
                          "\n"
                          "CLIENTE:\n"
                          "Mercado Central Ltda\n"
                          "CNPJ: 12345678000190\n"
                          "Endereço: Rua das Flores, 120\n"
                          "Bairro: Centro\n"
                          "Curitiba - PR\n"
                          "CEP: 80010-000\n"
                          "\n"
                          "Vendedor: Ana Souza\n"
                          "Loja: Loja Centro\n"
                          "\n"
                          "═══════════════════════════════════════\n"
                          "ITENS DO PEDIDO\n"
                          "═══════════════════════════════════════\n"
                          "\n"
                          "1. Arroz Tipo 1 5kg\n"
                          "   Qtd: 2.00\n"
                          "   Preço Unit.: R$ 24.00\n"
                          "   Desconto: 10.00%\n"
                          "   Total: R$ 43.20\n"
                          "\n"
                          "2. Óleo de Soja 900ml\n"
                          "   Qtd: 1.00\n"
                          "   Preço Unit.: R$ 2.50\n"
                          "   Desconto: R$ 0.50\n"
                          "   Total: R$ 2.00\n"
                          "\n"
                          "═══════════════════════════════════════\n"
                          "TOTAL: R$ 1234.50\n"
                          "═══════════════════════════════════════\n"
                          "\n"
                          "OBSERVAÇÕES:\n"
                          "Entregar pela manhã\n"
                          "\n"
                          "---\n"
                          "Cliente (registrado no pedido): Mercado Central Ltda - 12345678000190\n");
    // Compared as UTF-8 std::string, for which GoogleTest prints a line by line difference when a
    // long text does not match.
    EXPECT_EQ(service._gerarTextoPedido(pedido).toStdString(), esperado.toStdString());

    // The number block by kind; a client without a street shows no address lines at all.
    seed.db().execute(QStringLiteral("UPDATE clientes SET endereco = NULL WHERE id = ?"), {seed.cliente1});
    // A draft stays a draft even with a code, an empty code means pending, and otherwise the ERP
    // code is the number. The type is left unset here and reads VENDA.
    const struct {
        const char *status;
        const char *codigo;
        const char *bloco;
    } numeros[] = {{"rascunho", "123", "RASCUNHO\n(Pedido em edição)\nTipo: VENDA\n"},
                   {"sincronizado", "", "PEDIDO PENDENTE\n(Pedido ainda não sincronizado)\nTipo: VENDA\n"},
                   {"finalizado", "123", "PEDIDO #123\nTipo: VENDA\n"}};
    for (const auto &c : numeros) {
        // Built in memory and not inserted: status and code come from this object, while client
        // and seller are looked up by their ids. Having no snapshot and no notes, it must also
        // lack those closing sections.
        const Pedido outro{.id = 42,
                           .idVendedor = seed.vendedor,
                           .idLoja = seed.loja,
                           .idCliente = seed.cliente1,
                           .status = QString::fromUtf8(c.status),
                           .codPedVendaHadrel = QString::fromUtf8(c.codigo)};
        const QString texto = service._gerarTextoPedido(outro);
        // The leading end of the ruler line pins the block to the top of the text, so a match
        // further inside a line would not count.
        EXPECT_TRUE(texto.contains(QStringLiteral("═\n") + QString::fromUtf8(c.bloco)))
            << texto.toStdString();
        // District, city and postal code are still in the client row. Finding the seller straight
        // after the CNPJ and one blank line shows that the missing street suppresses them all.
        EXPECT_TRUE(texto.contains(
            QStringLiteral("CLIENTE:\nMercado Central Ltda\nCNPJ: 12345678000190\n\nVendedor")));
        for (const char *ausente : {"Endereço", "Bairro", "Curitiba", "CEP", "OBSERVAÇÕES", "---"})
            EXPECT_FALSE(texto.contains(QString::fromUtf8(ausente))) << ausente;
    }
    // No seeded row has id 999. A failed lookup leaves its section out and the summary is still
    // produced, whereas a missing order id is refused.
    const Pedido semCliente{.id = 42, .idVendedor = 999, .idLoja = 999, .idCliente = 999};
    const QString texto = service._gerarTextoPedido(semCliente);
    EXPECT_FALSE(texto.contains(QStringLiteral("CLIENTE:")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Vendedor:")));
    EXPECT_THROW(service._gerarTextoPedido(Pedido{}), PlainError);
}

TEST_F(PedidoPdfArquivoTest, LogoIsACopyOfTheChosenBytes) {
    const QByteArray foto = jpeg();
    gravar(dir.filePath("escolhida.jpg"), foto);
    ASSERT_TRUE(logo.setLogoFromFile(dir.filePath("escolhida.jpg")));
    // The copy has a fixed .png name although the source is a JPEG: the bytes are stored
    // unchanged, without conversion.
    const QString copia = dir.filePath("Documentos/logo_pedido.png");
    EXPECT_EQ(logo.getLogoPath(), copia);
    EXPECT_EQ(ler(copia), foto);
    EXPECT_EQ(logo.getLogoBytes(), foto);
    const Pedido pedido = salvo({.status = QStringLiteral("finalizado")});
    // The order has no items and so no product photos; the single image found must be the logo.
    EXPECT_EQ(PdfTools::imagens(service.gerarPdfArquivo(pedido, LayoutRelatorioPedido::padrao)).size(), 1);

    // An unreadable source or a failing write: false, the old copy and the preference stay.
    EXPECT_FALSE(logo.setLogoFromFile(dir.filePath("nao-existe.png")));
    // Written before the limit starts, so the source can be read in full and the copy is what
    // fails: 65536 bytes against 4096.
    gravar(dir.filePath("grande.bin"), QByteArray(64 * 1024, 'x'));
    {
        FileSizeLimit disco(4096);
        EXPECT_FALSE(logo.setLogoFromFile(dir.filePath("grande.bin")));
    }
    EXPECT_EQ(ler(copia), foto);
    EXPECT_EQ(logo.getLogoPath(), copia);

    // A file removed by hand: no logo on documents, and clearing still forgets the path.
    QFile::remove(copia);
    // The preference still names the file, but without bytes to read the document is built with no
    // image instead of failing.
    EXPECT_EQ(logo.getLogoBytes(), std::nullopt);
    EXPECT_TRUE(PdfTools::imagens(service.gerarPdfArquivo(pedido, LayoutRelatorioPedido::padrao)).isEmpty());
    logo.clearLogo();
    EXPECT_EQ(logo.getLogoPath(), std::nullopt);
}

} // namespace
