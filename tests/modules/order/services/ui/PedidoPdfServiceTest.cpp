// The order document: its texts as tables, then the PDF itself read back with the poppler
// tools. Lives with the UI tests because laying out text needs a QGuiApplication.

#include "modules/order/services/PedidoPdfService.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncPedidosEnviarApi.h"
#include "shared/errors/PlainError.h"
#include "support/order/OrderSeed.h"
#include "support/pdf/PdfTools.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Hands the service whatever logo bytes a test put in the field. The optional starts empty, so a
// test that sets nothing builds its documents without a logo.
struct LogoFixo final : PedidoLogoSource {
    std::optional<QByteArray> bytes;
    std::optional<QByteArray> getLogoBytes() override { return bytes; }
};

// Draws a 240 x 80 blue picture with an orange square at its left end and encodes it in memory as
// a real PNG, so that the image reader accepts it and the poppler tools find it as an image in the
// PDF.
QByteArray pngLogo() {
    QImage image(240, 80, QImage::Format_RGB32);
    image.fill(QColor(0x1E, 0x88, 0xE5));
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 80; ++y)
            image.setPixelColor(x, y, QColor(0xFF, 0xB3, 0x00));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Collapses runs of blanks so that a test can name a row of the table in one line.
QString compacto(const QString &texto) {
    // Newlines are left out of the class on purpose: the tests split the result into lines and
    // match texts that end in a line break. "TOTAL   6,00" becomes "TOTAL 6,00".
    static const QRegularExpression brancos(QStringLiteral("[ \\t]+"));
    return QString(texto).replace(brancos, QStringLiteral(" "));
}

// The flow's texts of one laid-out page, in drawing order.
QStringList textosDaPagina(const PdfPagina &pagina) {
    // Joins the runs of each block, so a label and its value match as one string such as "TIPO DE
    // PAGAMENTO: Pix" however the block divides them. Callers that use contains() on the list
    // compare whole entries, not parts of them.
    QStringList textos;
    for (const PdfBloco &bloco : pagina.blocos) {
        QString texto;
        for (const PdfTrecho &trecho : bloco.trechos)
            texto += trecho.texto;
        // Blocks that carry no text are left out, so the list holds just what can be read on the
        // page.
        if (!texto.isEmpty())
            textos << texto;
    }
    return textos;
}

// The test framework builds a new fixture for each test, so the seeded data, the logo and the
// folder are not shared between tests, and order ids such as 42 can be used again.
class PedidoPdfServiceTest : public ::testing::Test {
protected:
    OrderSeed seed;
    LogoFixo logo;
    // Holds the generated PDFs and is deleted with its contents when the fixture goes away.
    QTemporaryDir dir;
    // Local id of the boxed product, known once SetUp has run.
    qint64 caixa = 0;

    // The seed has to be prepared first, because the product and the address below are added to
    // the data it creates.
    void SetUp() override {
        seed.prepararPedidos();
        // The unit "cx" together with a fraction of 12 makes this the product whose unit prints as
        // "CX C/ 12UN".
        caixa = seed.produto(QStringLiteral("Refrigerante Cola 2L"),
                             {{"codigo", "C300"}, {"unidade", "cx"}, {"fracao_qtde", 12.0}});
        // Gives the first client an address, phone and state registration in its own row. The
        // expected client boxes quote these values, so a change here has to be made there too.
        seed.db().execute(
            QStringLiteral("UPDATE clientes SET endereco = 'Rua das Flores', numero = '120', "
                           "bairro = 'Centro', cidade = 'Curitiba', uf = 'PR', cep = '80010-000', "
                           "telefone = '41 3333-4444', inscricao_estadual = '9012345678' "
                           "WHERE id = ?"),
            {seed.cliente1});
    }

    // Builds the order in memory and writes nothing. Tests that need its row or items call inserir
    // and item afterwards, with the same id.
    Pedido pedidoBase(qint64 id = 42) {
        Pedido pedido;
        pedido.id = id;
        pedido.idVendedor = seed.vendedor;
        pedido.idLoja = seed.loja;
        pedido.idCliente = seed.cliente1;
        // These two ids are expected to print as "Boleto Bancário" and "30/60".
        pedido.idForma = 2;
        pedido.idCondicao = 10;
        // Single-digit day, month and minute, so the printed "05/03/2025 às 14:07:09" also checks
        // the leading zeros.
        pedido.dataPedido = QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9));
        pedido.dataCriacao = pedido.dataPedido;
        pedido.status = QStringLiteral("finalizado");
        // Printed as it stands on the line "Cliente (registrado no pedido)". A blank snapshot
        // leaves that line out.
        pedido.clienteSnapshot = QStringLiteral("Mercado Central Ltda - 12345678000190");
        return pedido;
    }

    // The payment columns may hold ERP ids (orders of earlier releases), which the schema's keys
    // to the local rows do not know: written with the keys off.
    void inserir(const Pedido &pedido) {
        seed.db().execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
        seed.helper().insertPedido(pedido);
        seed.db().execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    }

    // Stores the line as given: the total is not worked out from quantity and price, so the caller
    // must pass figures that agree. Without a negotiated price or a discount the columns stay
    // empty.
    void item(qint64 idPedido, qint64 idProduto, double quantidade, double preco, double total,
              std::optional<double> negociado = {}, std::optional<double> descontoPercentual = {}) {
        seed.helper().insertPedidoItem({.idPedido = idPedido,
                                        .idProduto = idProduto,
                                        .quantidade = quantidade,
                                        .precoUnitario = preco,
                                        .precoNegociado = negociado,
                                        .descontoPercentual = descontoPercentual,
                                        .valorTotal = total});
    }

    // The fixture order: a box, a negotiated price with a discount and an item whose product
    // row is gone.
    Pedido pedidoCompleto() {
        // The totals follow from the three lines: 60 + 72 + 5.50 = 137.50 gross, less 7.20 gives
        // 130.30, and 7.20 / 137.50 is 5.236 %, printed as 5,24.
        Pedido pedido = pedidoBase();
        pedido.subtotal = 137.5;
        pedido.desconto = 7.2;
        pedido.descontoPercentual = 5.236;
        pedido.valorTotal = 130.3;
        inserir(pedido);
        item(42, caixa, 2, 30, 60);
        // The negotiated 24.00 replaces the list price of 25.90: 3 x 24 = 72, less 10 % (7.20)
        // gives 64.80.
        item(42, seed.produtoUnidade, 3, 25.9, 64.8, 24.0, 10.0);
        // Product 9999 has no row, so its line can be stored just while the keys are off. The
        // document shows it as "000000 Produto #9999".
        seed.db().execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
        item(42, 9999, 1, 5.5, 5.5);
        seed.db().execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        return pedido;
    }

    // The file object closes when the function returns, which flushes the bytes before a poppler
    // tool opens the path. Writing the same name again replaces the earlier file.
    QString escrever(const QByteArray &pdf, const QString &nome) {
        const QString caminho = dir.filePath(nome);
        QFile file(caminho);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        return caminho;
    }

    // Builds a new service for each document, with the logo as it is at that moment, so logo.bytes
    // must be set before the call. The order comes from the caller's object, while its items are
    // those stored under its id.
    QString gerar(const Pedido &pedido, LayoutRelatorioPedido layout, const QString &nome) {
        PedidoPdfService service(seed.helper(), logo);
        return escrever(service.gerarPdfBytes(pedido, layout), nome);
    }

    // An order of n items of the boxed product.
    Pedido pedidoComItens(int n, qint64 id = 43) {
        // Even positions take the unit product and odd ones the box, with quantities running from
        // 1 to 9 and then again from 1. Item i = 3 is a box with quantity 4 and total 10.00.
        Pedido pedido = pedidoBase(id);
        inserir(pedido);
        for (int i = 0; i < n; ++i)
            item(id, i % 2 ? caixa : seed.produtoUnidade, 1 + i % 9, 2.5, 2.5 * (1 + i % 9));
        return pedido;
    }
};

// Checks the static text helpers on values made by hand, so each rule for empty, blank and missing
// data can be seen without building a document.
TEST_F(PedidoPdfServiceTest, CellTexts) {
    // A draft prints its own id even when it holds an ERP number: 7731 is ignored and the text is
    // "000042".
    Pedido rascunho = pedidoBase();
    rascunho.status = QStringLiteral("rascunho");
    rascunho.codPedVendaHadrel = QStringLiteral("7731");
    Pedido comCodigo = pedidoBase();
    comCodigo.codPedVendaHadrel = QStringLiteral("123");
    Pedido codigoLongo = pedidoBase();
    codigoLongo.codPedVendaHadrel = QStringLiteral("ABCD1234");
    Pedido pendente = pedidoBase();
    pendente.codPedVendaHadrel = QString();
    // Short numbers are padded to six characters, 123 to "000123", while a longer code such as
    // "ABCD1234" is kept whole. An order that is not a draft and has no ERP number falls back to
    // its own id and counts as "pendente".
    const struct {
        Pedido pedido;
        const char *texto;
        const char *tipo;
    } numeros[] = {{rascunho, "000042", "rascunho"},
                   {comCodigo, "000123", "normal"},
                   {codigoLongo, "ABCD1234", "normal"},
                   {pendente, "000042", "pendente"}};
    for (const auto &c : numeros) {
        const NumeroPedidoDocumento numero = PedidoPdfService::_obterNumeroPedido(c.pedido);
        EXPECT_EQ(PedidoPdfService::textoNumero(c.pedido, numero), c.texto);
        EXPECT_EQ(numero.tipo, c.tipo);
    }

    // Wraps the product in an optional so that the table can also hold a case with no product.
    const auto produto = [](std::optional<QString> unidade, std::optional<double> fracao) {
        return std::optional(Produto{.id = 7, .descricao = "X", .unidade = unidade, .fracaoQtde = fracao});
    };
    // The box unit is recognised regardless of case and surrounding blanks, and the fraction is
    // rounded, so 12.6 gives 13. A fraction of 1, a missing fraction, another unit or no product
    // gives plain "UN".
    const struct {
        std::optional<Produto> produto;
        const char *texto;
    } unidades[] = {{produto("cx", 12), "CX C/ 12UN"},
                    {produto(" CAIXA ", 12.6), "CX C/ 13UN"},
                    {produto("cx", 1), "UN"},
                    {produto("cx", std::nullopt), "UN"},
                    {produto("KG", 12), "UN"},
                    {produto(std::nullopt, 12), "UN"},
                    {std::nullopt, "UN"}};
    for (const auto &c : unidades)
        EXPECT_EQ(PedidoPdfService::textoUnidade(c.produto), c.texto) << c.texto;

    const PedidoItem item{.idProduto = 77};
    // The code is padded to six characters. A product without a code shows its id instead, and a
    // missing product shows zeros, with the id taken from the order item.
    EXPECT_EQ(PedidoPdfService::codigoProduto(Produto{.id = 7, .codigo = "B200"}), "00B200");
    EXPECT_EQ(PedidoPdfService::codigoProduto(Produto{.id = 7}), "000007");
    EXPECT_EQ(PedidoPdfService::codigoProduto(std::nullopt) + ' ' +
                  PedidoPdfService::descricaoProduto(item, std::nullopt),
              "000000 Produto #77");

    Cliente cliente{.razaoSocial = "R",
                    .cnpj = "1",
                    .cpf = "2",
                    .endereco = "Rua A",
                    .numero = "",
                    .bairro = " ",
                    .cidade = "Curitiba",
                    .uf = "PR"};
    // An empty part is dropped together with its separator, but a part that holds a blank is kept.
    // The empty number disappears, and the one-space district leaves "Rua A", " - " and the space
    // itself.
    EXPECT_EQ(PedidoPdfService::_enderecoCliente(cliente), "Rua A -  ");
    EXPECT_EQ(PedidoPdfService::_enderecoCliente(Cliente{}), "-");
    EXPECT_EQ(PedidoPdfService::_enderecoCliente(std::nullopt), "-");
    EXPECT_EQ(PedidoPdfService::textoCidade(cliente), "Curitiba-PR");
    EXPECT_EQ(PedidoPdfService::textoCidade(Cliente{.cidade = "-"}), "-");
    EXPECT_EQ(PedidoPdfService::textoCidade(std::nullopt), "-");
    // An empty or blank field becomes a dash while the phone label stays. With no client at all
    // the text is a single dash without the label.
    const struct {
        std::optional<Cliente> cliente;
        const char *texto;
    } cepTelefone[] = {
        {Cliente{.telefone = "41 3333-4444", .cep = "80010-000"}, "80010-000 TELEFONE: 41 3333-4444"},
        {Cliente{.telefone = "41 3333-4444", .cep = ""}, "- TELEFONE: 41 3333-4444"},
        {Cliente{.telefone = " ", .cep = "80010-000"}, "80010-000 TELEFONE: -"},
        {Cliente{}, "- TELEFONE: -"},
        {std::nullopt, "-"}};
    for (const auto &c : cepTelefone)
        EXPECT_EQ(PedidoPdfService::textoCepTelefone(c.cliente), c.texto) << c.texto;
    // This client has both documents, and the CNPJ is the one printed. The CPF is used when there
    // is no CNPJ.
    EXPECT_EQ(PedidoPdfService::textoContato(cliente), "CNPJ/CPF: 1");
    EXPECT_EQ(PedidoPdfService::textoContato(Cliente{.cpf = "2"}), "CNPJ/CPF: 2");
    EXPECT_EQ(PedidoPdfService::textoContato(Cliente{}), "CNPJ/CPF: -");
    EXPECT_EQ(PedidoPdfService::textoVendedor(Vendedor{.id = 3, .nome = "Ana"}), "00003-Ana");
    EXPECT_EQ(PedidoPdfService::textoVendedor(std::nullopt), "-");

    // Brazilian format: a dot between thousands, a comma before the decimals and two decimals,
    // rounded, so -3.456 reads "-3,46".
    EXPECT_EQ(PedidoPdfService::_fmtBr(0), "0,00");
    EXPECT_EQ(PedidoPdfService::_fmtBr(1234.5), "1.234,50");
    EXPECT_EQ(PedidoPdfService::_fmtBr(1e6), "1.000.000,00");
    EXPECT_EQ(PedidoPdfService::_fmtBr(-3.456), "-3,46");

    // The store's code counts as a branch number if it is a whole number once trimmed, so "01"
    // gives 1. "1.0" and "A1" give no branch rather than a partial number.
    const struct {
        std::optional<QString> codigo;
        std::optional<qint64> filial;
    } filiais[] = {{" 12 ", 12},         {"01", 1},          {"1.0", std::nullopt},
                   {"A1", std::nullopt}, {"", std::nullopt}, {std::nullopt, std::nullopt}};
    for (const auto &c : filiais)
        EXPECT_EQ(PedidoPdfService::codigoFilialDaLoja(Loja{.nome = "L", .codigo = c.codigo}), c.filial)
            << c.codigo.value_or("none").toStdString();
    EXPECT_EQ(PedidoPdfService::codigoFilialDaLoja(std::nullopt), std::nullopt);
}

// Walks through the fallbacks in turn: the store whose code matches, the first store by name, and
// a made-up name when no store can be read. The later steps destroy the table, so their order
// matters.
TEST_F(PedidoPdfServiceTest, StoreHeadingData) {
    PedidoPdfService service(seed.helper(), logo);
    // The store's one name is expected under both name keys.
    const auto dados = [](const char *codigo, const char *nome) {
        return QMap<QString, QString>{{"cod_filial", codigo}, {"razao_social", nome}, {"fantasia", nome}};
    };
    // Sorts before "Loja Centro", so the two stores can be told apart when the lookup falls back
    // to the first name.
    seed.helper().insertLoja(
        {.nome = "Atacado Norte", .codigo = QString("01"), .dataCriacao = QDateTime::currentDateTime()});
    EXPECT_TRUE(service._buscarDadosFilial(std::nullopt).isEmpty());
    EXPECT_EQ(service._buscarDadosFilial(2), dados("2", "Loja Centro"));
    // "01" is not branch 1: the first store by name stands in.
    EXPECT_EQ(service._buscarDadosFilial(1), dados("01", "Atacado Norte"));

    // Rows that refer to a store could block the delete while the keys are on. They stay off for
    // the remaining steps of this test.
    seed.db().execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    seed.db().execute(QStringLiteral("DELETE FROM lojas"));
    EXPECT_EQ(service._buscarDadosFilial(12), dados("12", "Filial 12"));
    // With the table renamed the query itself fails, and the caller still gets the same made-up
    // heading instead of an error.
    seed.db().execute(QStringLiteral("ALTER TABLE lojas RENAME TO lojas_fora"));
    EXPECT_EQ(service._buscarDadosFilial(12), dados("12", "Filial 12"));
}

// Builds one order in both layouts and looks for the same texts in each, so the photo layout may
// add a column but must not lose or change any of the listed data.
TEST_F(PedidoPdfServiceTest, BothLayoutsShowTheOrder) {
    logo.bytes = pngLogo();
    const Pedido pedido = pedidoCompleto();
    for (const auto layout : {LayoutRelatorioPedido::padrao, LayoutRelatorioPedido::comFotos}) {
        const bool fotos = layout == LayoutRelatorioPedido::comFotos;
        SCOPED_TRACE(fotos ? "comFotos" : "padrao");
        const QString arquivo = gerar(pedido, layout, fotos ? "fotos.pdf" : "padrao.pdf");
        const QString texto = compacto(PdfTools::texto(arquivo));
        // Pads the seller's id to five digits and the client's to six, as the document does: id 1
        // reads "00001" and "000001".
        const QString vendedor =
            QStringLiteral("VENDEDOR: %1-Ana Souza").arg(seed.vendedor, 5, 10, QLatin1Char('0'));
        const QString cliente =
            QStringLiteral("INFORMAÇÕES DO CLIENTE N°: %1").arg(seed.cliente1, 6, 10, QLatin1Char('0'));
        // Texts of neighbouring boxes run together because the tool prints what stands at the same
        // height on one line. In an item row the figures are unit price, quantity, gross value,
        // discount in percent, discount in money and total. The totals row adds the quantities
        // too: 2 + 3 + 1 = 6.
        for (const QString &esperado :
             {QStringLiteral("Loja Centro PEDIDO N° 000042"),
              QStringLiteral("Loja Centro EMITIDO: 05/03/2025 às 14:07:09"),
              cliente,
              QStringLiteral("RAZÃO SOCIAL: Mercado Central Ltda FANTASIA: Mercado Central"),
              QStringLiteral("ENDEREÇO: Rua das Flores - 120 - Centro"),
              vendedor,
              QStringLiteral("CIDADE: Curitiba-PR CEP: 80010-000 TELEFONE: 41 3333-4444"),
              QStringLiteral("CONTATO: CNPJ/CPF: 12345678000190 IE/RG: 9012345678"),
              QStringLiteral("ITENS DO PEDIDO"),
              QStringLiteral("00C300 Refrigerante Cola 2L CX C/ 12UN 30,00 2,00 60,00 0,00 0,00 60,00"),
              QStringLiteral("00A100 Arroz Tipo 1 5kg UN 24,00 3,00 72,00 10,00 7,20 64,80"),
              QStringLiteral("000000 Produto #9999 UN 5,50 1,00 5,50 0,00 0,00 5,50"),
              QStringLiteral("TOTAL 6,00 137,50 7,20 130,30"),
              QStringLiteral("TIPO DE PAGAMENTO: Boleto Bancário"),
              QStringLiteral("SUBTOTAL (R$): 137,50"),
              QStringLiteral("FORMA DE PAGAMENTO: 30/60"),
              QStringLiteral("DESCONTO (%): 5,24"),
              QStringLiteral("DESCONTO (R$): 7,20"),
              QStringLiteral("TOTAL (R$): 130,30"),
              QStringLiteral("Cliente (registrado no pedido): Mercado Central Ltda - 12345678000190")})
            EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
        // The photo column's heading must appear in the photo layout and be absent from the other.
        EXPECT_EQ(texto.contains(QStringLiteral("FOTO")), fotos);
        const QString info = PdfTools::info(arquivo);
        EXPECT_TRUE(info.contains(QStringLiteral("595 x 842 pts (A4)"))) << info.toStdString();
        // The logo, and in the photo layout the one product with a readable photo.
        EXPECT_EQ(PdfTools::imagens(arquivo).size(), fotos ? 2 : 1);
    }
}

// The totals row adds up the lines it stands under: three items of R$ 0,335, each 0,34 to the
// cent, read VALOR 1,02 and DESC 0,00, not the unrounded gross (1,01) and a negative discount.
TEST_F(PedidoPdfServiceTest, TheTotalsRowAddsUpItsLines) {
    Pedido pedido = pedidoBase();
    pedido.subtotal = 1.02;
    pedido.valorTotal = 1.02;
    inserir(pedido);
    // The unrounded price less the stored total would be -0.005 on each line. Rounding the gross
    // to 0.34 before subtracting makes each line's discount zero, and so their sum.
    for (int i = 0; i < 3; ++i)
        item(42, seed.produtoUnidade, 1, 0.335, 0.34);
    const QString texto =
        compacto(PdfTools::texto(gerar(pedido, LayoutRelatorioPedido::padrao, "centavos.pdf")));
    EXPECT_EQ(texto.count(QStringLiteral("00A100 Arroz Tipo 1 5kg UN 0,34 1,00 0,34 0,00 0,00 0,34")), 3)
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("TOTAL 3,00 1,02 0,00 1,02"))) << texto.toStdString();
}

// The order form stores the local ids of the payment form and condition; orders of earlier
// releases hold ERP ids. The document finds both, and prints the form whose ERP id the upload
// sends.
TEST_F(PedidoPdfServiceTest, PaymentTermsByLocalIdThenByErpId) {
    // The returned value is the row's local id, while id_forma holds the ERP id, here 10. The test
    // depends on keeping the two apart.
    const qint64 pix = seed.row("formas_pagamento", {{"id_forma", 10}, {"descricao", "Pix"}});
    // A form whose ERP id equals Pix's local id: the local id wins, as in the upload.
    seed.row("formas_pagamento", {{"id_forma", pix}, {"descricao", "Cheque"}});
    // Tied to branch 2, so the same ERP id must be found for an order of that branch and not for
    // one of branch 1.
    seed.row("formas_pagamento", {{"id_forma", 20}, {"cod_filial", 2}, {"descricao", "Cartão"}});
    // The last column is the condition's text. When the order has no condition, the form's name is
    // printed there as well, as for "Cartão", and with neither found both lines show a dash.
    const struct {
        std::optional<qint64> forma;
        std::optional<qint64> condicao;
        qint64 filial;
        const char *tipo;
        const char *formaPagamento;
    } casos[] = {
        {pix, seed.condicao3060, 2, "Pix", "30/60"}, // local ids, as the order form saves
        {10, 11, 2, "Pix", "À Vista"},               // ERP ids of an older order
        {20, std::nullopt, 2, "Cartão", "Cartão"},   // ERP id of the order's branch
        {20, std::nullopt, 1, "-", "-"},             // another branch's form
        {std::nullopt, 999, 2, "-", "-"},
    };
    PedidoPdfService service(seed.helper(), logo);
    for (const auto &c : casos) {
        Pedido pedido = pedidoBase();
        pedido.idForma = c.forma;
        pedido.idCondicao = c.condicao;
        pedido.codFilial = c.filial;
        // The order is not stored here: its data is gathered from the object alone, and the
        // laid-out page is read directly without writing a PDF.
        const DadosPedidoPdf dados = service.reunirDados(pedido);
        const QStringList textos =
            textosDaPagina(PedidoPdfService::construir(dados, LayoutRelatorioPedido::padrao).paginas.first());
        SCOPED_TRACE(c.tipo);
        EXPECT_TRUE(textos.contains(QStringLiteral("TIPO DE PAGAMENTO: ") + QString::fromUtf8(c.tipo)));
        EXPECT_TRUE(
            textos.contains(QStringLiteral("FORMA DE PAGAMENTO: ") + QString::fromUtf8(c.formaPagamento)));
        // Compares with the upload's own lookup where the document found a form. For Pix the local
        // id goes in and both sides must arrive at ERP id 10. The dash cases have nothing to
        // compare.
        if (dados.formaPagamento) {
            EXPECT_EQ(SyncPedidosEnviarApi::_resolverIdFormaHadrel(seed.helper(), c.forma, c.filial),
                      dados.formaPagamento->idForma);
        }
        if (dados.condicaoPagamento) {
            EXPECT_EQ(SyncPedidosEnviarApi::_resolverIdCondicaoHadrel(seed.helper(), c.condicao, c.filial),
                      dados.condicaoPagamento->idCondicao);
        }
    }
}

// The client boxes for clients with and without their own address, an address list, a phone
// and an e-mail. A client made in the app has its address only in its list until the server
// sends it back.
TEST_F(PedidoPdfServiceTest, ClientBoxesFromTheRowOrTheDefaultAddress) {
    // Adds one row to a client's address list. The number, district and state are the same in each
    // row, so the street, city and postal code tell the addresses apart.
    const auto endereco = [&](qint64 cliente, const char *rua, const char *cidade, const char *cep,
                              bool padrao) {
        seed.row("enderecos_cliente", {{"id_cliente", cliente},
                                       {"endereco", QString::fromUtf8(rua)},
                                       {"numero", "1000"},
                                       {"bairro", "Bela Vista"},
                                       {"cidade", QString::fromUtf8(cidade)},
                                       {"uf", "SP"},
                                       {"cep", cep},
                                       {"padrao", padrao ? 1 : 0}});
    };
    // Made in the app: its phone and e-mail copied to the row, its addresses only in the list.
    const qint64 doApp = seed.cliente("Empório Novo", {{"telefone", "11 98888-7777"}, {"email", "a@b.com"}});
    // The address that is not the default goes in first, so a lookup that just took the first row
    // would print Santos and fail.
    endereco(doApp, "Rua Augusta", "Santos", "11010-000", false);
    endereco(doApp, "Av. Paulista", "São Paulo", "01310-100", true);
    // Its own address wins over a default one in the list.
    endereco(seed.cliente1, "Av. Paulista", "São Paulo", "01310-100", true);
    // Nothing at all: blank columns and no list.
    const qint64 vazio = seed.cliente("Bar Vazio", {{"cep", ""}});
    // For the empty client, the dash followed straight by the next label shows that no stray
    // separators are printed.
    const struct {
        qint64 cliente;
        QStringList linhas;
    } casos[] = {
        {doApp,
         {"ENDEREÇO: Av. Paulista - 1000 - Bela Vista",
          "CIDADE: São Paulo-SP CEP: 01310-100 TELEFONE: 11 98888-7777"}},
        {seed.cliente1,
         {"ENDEREÇO: Rua das Flores - 120 - Centro",
          "CIDADE: Curitiba-PR CEP: 80010-000 TELEFONE: 41 3333-4444"}},
        {vazio, {"ENDEREÇO: - VENDEDOR:", "CIDADE: - CEP: - TELEFONE: -"}},
    };
    qint64 id = 60;
    for (const auto &c : casos) {
        // The id goes up before use, so the three orders are 61, 62 and 63, each with its own row
        // and its own PDF name.
        Pedido pedido = pedidoBase(++id);
        pedido.idCliente = c.cliente;
        inserir(pedido);
        item(id, caixa, 1, 30, 30);
        const QString texto = compacto(
            PdfTools::texto(gerar(pedido, LayoutRelatorioPedido::padrao, QStringLiteral("c%1.pdf").arg(id))));
        for (const QString &linha : c.linhas)
            EXPECT_TRUE(texto.contains(linha)) << linha.toStdString() << "\n" << texto.toStdString();
    }
    // The e-mail summary shows the same address.
    Pedido pedido = pedidoBase(61);
    // Order 61 is already stored for this same client by the first pass of the loop, so it is not
    // inserted again.
    pedido.idCliente = doApp;
    const QString resumo = PedidoPdfService(seed.helper(), logo)._gerarTextoPedido(pedido);
    EXPECT_TRUE(
        resumo.contains(QStringLiteral("Endereço: Av. Paulista, 1000\nBairro: Bela Vista\nSão Paulo - SP\n"
                                       "CEP: 01310-100\n")))
        << resumo.toStdString();
}

// Headers and numbers never break inside a word: a text wider than its cell is drawn smaller.
// Orders of 1 and 200 items, in both layouts.
TEST_F(PedidoPdfServiceTest, HeadersAndNumbersStayWhole) {
    const Pedido curto = pedidoComItens(1, 70);
    const Pedido longo = pedidoComItens(200, 71);
    // Makes the quantity wide enough to need "1.234,00". The documents are built later and read
    // the items from the database, so the change reaches them.
    seed.db().execute(QStringLiteral("UPDATE pedidos_itens SET quantidade = 1234 WHERE id_pedido = 70"));
    // Matches a whole item line from start to end, so a number or name broken over two lines is
    // not counted. The leading blanks may include a form feed at the top of a page. Totals are
    // multiples of 2.50, from 2,50 to 22,50, hence the last digit 0.
    static const QRegularExpression linhaItem(
        QStringLiteral("^\\s*00(A100 Arroz Tipo 1 5kg UN|C300 Refrigerante Cola 2L CX C/ 12UN) 2,50 [1-9],00 "
                       "[0-9]+,[0-9]0 0,00 0,00 [0-9]+,[0-9]0$"));
    for (const auto layout : {LayoutRelatorioPedido::padrao, LayoutRelatorioPedido::comFotos}) {
        SCOPED_TRACE(layout == LayoutRelatorioPedido::padrao ? "padrao" : "comFotos");
        const QString um = compacto(PdfTools::texto(gerar(curto, layout, "um.pdf")));
        // The line break at the end shows that the headings fit on one line, up to the last
        // column.
        EXPECT_TRUE(um.contains(QStringLiteral("PRODUTO TM. VLR UNIT. QUANT. VALOR DESC DESC TOTAL\n")))
            << um.toStdString();
        EXPECT_TRUE(um.contains(QStringLiteral(" 1.234,00 "))) << um.toStdString();

        const QString arquivo = gerar(longo, layout, "duzentos.pdf");
        const int paginas = PdfTools::paginas(arquivo);
        EXPECT_GE(paginas, 4);
        const QStringList linhas = compacto(PdfTools::texto(arquivo)).split(QLatin1Char('\n'));
        // One matching line for each of the 200 items, over all pages: none lost, repeated or
        // split.
        EXPECT_EQ(linhas.filter(linhaItem).size(), 200);
        // The payment and totals box must come on the last page, after the whole table.
        EXPECT_TRUE(
            compacto(PdfTools::texto(arquivo, paginas, paginas)).contains(QStringLiteral("TOTAL (R$): ")));
    }
}

TEST_F(PedidoPdfServiceTest, OnlyTheItemsTableBreaksAcrossPages) {
    const Pedido pedido = pedidoComItens(120);
    const QString arquivo = gerar(pedido, LayoutRelatorioPedido::padrao, "longo.pdf");
    const int paginas = PdfTools::paginas(arquivo);
    ASSERT_GE(paginas, 2);
    for (int p = 1; p <= paginas; ++p) {
        const QString pagina = PdfTools::texto(arquivo, p, p);
        // The table's heading is printed once and not repeated on later pages, while the line with
        // the recorded client stands on each page.
        EXPECT_EQ(pagina.contains(QStringLiteral("PRODUTO")), p == 1) << p;
        EXPECT_TRUE(pagina.contains(QStringLiteral("Cliente (registrado no pedido): "))) << p;
    }

    // The item count whose table ends at a page's bottom: the payment and totals row goes whole
    // to the next page.
    PedidoPdfService service(seed.helper(), logo);
    // Gathered once. The search below swaps the item list and lays the document out again, without
    // going back to the database.
    DadosPedidoPdf dados = service.reunirDados(pedido);
    const QList<PedidoItem> todos = dados.itens;
    int encontrado = 0;
    // Tries one more item at a time and stops at the first count that fits the case, so the test
    // does not depend on a fixed number of rows per page.
    for (int n = 20; n < todos.size() && !encontrado; ++n) {
        dados.itens = todos.mid(0, n);
        const PdfDocumento documento = PedidoPdfService::construir(dados, LayoutRelatorioPedido::padrao);
        const QStringList primeira = textosDaPagina(documento.paginas.first());
        // The entries are compared whole: "TOTAL" is the label of the table's last row, and "TOTAL
        // (R$): " belongs to the payment box. The wanted case has the first on page one and the
        // second missing from it.
        if (documento.paginas.size() == 2 && primeira.contains(QStringLiteral("TOTAL")) &&
            !primeira.contains(QStringLiteral("TOTAL (R$): "))) {
            encontrado = n;
            const QStringList segunda = textosDaPagina(documento.paginas.at(1));
            EXPECT_TRUE(segunda.contains(QStringLiteral("TIPO DE PAGAMENTO: -")) ||
                        segunda.filter(QStringLiteral("TIPO DE PAGAMENTO: ")).size() == 1);
            EXPECT_TRUE(segunda.contains(QStringLiteral("TOTAL (R$): ")));
            EXPECT_TRUE(segunda.contains(QStringLiteral("SUBTOTAL (R$): ")));
            // Writes the same laid-out document as a real PDF, to check that its second page also
            // has the totals and no item row. Item rows would show up by their unit, "UN ".
            const QString arquivoLimite = escrever(documento.paraPdf(), "limite.pdf");
            const QString texto = PdfTools::texto(arquivoLimite, 2, 2);
            EXPECT_TRUE(texto.contains(QStringLiteral("TOTAL (R$): "))) << texto.toStdString();
            EXPECT_FALSE(texto.contains(QStringLiteral("UN "))) << texto.toStdString();
        }
    }
    // Without this the test would pass having checked nothing if no item count met the condition.
    EXPECT_GT(encontrado, 0);
}

TEST_F(PedidoPdfServiceTest, EmptyAndMissingParts) {
    // No items, no client, seller, store or payment, a blank snapshot and no logo.
    Pedido pedido = pedidoBase(44);
    // The ids 999 have no rows behind them, so these parts are looked up and not found, while the
    // payment ids are absent altogether.
    pedido.idCliente = 999;
    pedido.idVendedor = 999;
    pedido.idLoja = 999;
    pedido.idForma.reset();
    pedido.idCondicao.reset();
    pedido.clienteSnapshot = QStringLiteral("   ");
    inserir(pedido);
    const QString texto =
        compacto(PdfTools::texto(gerar(pedido, LayoutRelatorioPedido::comFotos, "vazio.pdf")));
    // A client that is not found prints as number 000000, not as the 999 the order holds. Each
    // missing text becomes a dash and the sums read 0,00.
    for (const char *esperado :
         {"INFORMAÇÕES DO CLIENTE N°: 000000", "RAZÃO SOCIAL: - FANTASIA: -", "ENDEREÇO: - VENDEDOR: -",
          "CIDADE: - CEP: -", "CONTATO: CNPJ/CPF: - IE/RG: -", "TOTAL 0,00 0,00 0,00 0,00",
          "TIPO DE PAGAMENTO: -", "FORMA DE PAGAMENTO: -", "TOTAL (R$): 0,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Cliente (registrado no pedido)")));
    // No store and no logo: the heading is the number alone.
    EXPECT_TRUE(texto.trimmed().startsWith(QStringLiteral("PEDIDO N° 000044"))) << texto.toStdString();

    // With the store and no logo, the heading starts with the company.
    const Pedido comLoja = pedidoComItens(1, 45);
    const QString comEmpresa =
        compacto(PdfTools::texto(gerar(comLoja, LayoutRelatorioPedido::padrao, "semlogo.pdf")));
    EXPECT_TRUE(comEmpresa.trimmed().startsWith(QStringLiteral("Loja Centro PEDIDO N° 000045")));
    EXPECT_TRUE(PdfTools::imagens(gerar(comLoja, LayoutRelatorioPedido::padrao, "semlogo2.pdf")).isEmpty());
}

TEST_F(PedidoPdfServiceTest, BadBytesAndLongTexts) {
    // Two items are enough to bring in both products, the rice and the box, whose data is changed
    // below.
    const Pedido pedido = pedidoComItens(2);
    PedidoPdfService service(seed.helper(), logo);
    DadosPedidoPdf dados = service.reunirDados(pedido);

    // Logo bytes the reader refuses fail the build with the reader's own text.
    dados.logo = QByteArray("not an image at all");
    // The expected message comes from running the same bytes through Qt's reader, so the test does
    // not depend on Qt's wording or language. The buffer needs an array it may write to, hence the
    // copy, and the read must run before the error text is set.
    QByteArray copia = *dados.logo;
    QBuffer buffer(&copia);
    QImageReader leitor(&buffer);
    leitor.read();
    try {
        PedidoPdfService::construir(dados, LayoutRelatorioPedido::padrao);
        ADD_FAILURE() << "built with a broken logo";
    } catch (const PlainError &e) {
        EXPECT_EQ(e.message(), leitor.errorString());
        // Keeps the comparison above from passing with two empty texts.
        EXPECT_FALSE(e.message().isEmpty());
    }
    // The broken logo would stop the next build too, so it is removed before the photos are tried.
    dados.logo.reset();

    // A broken photo gives the placeholder; a very long description wraps.
    dados.fotos[seed.produtoUnidade] = QByteArray("garbage");
    // 5000 letters without a blank leave no place between words to wrap, so the text has to be
    // broken inside the word.
    dados.produtos[caixa].descricao = QString(5000, QLatin1Char('W'));
    const PdfDocumento documento = PedidoPdfService::construir(dados, LayoutRelatorioPedido::comFotos);
    const QString arquivo = escrever(documento.paraPdf(), "ruim.pdf");
    EXPECT_TRUE(PdfTools::imagens(arquivo).isEmpty());
    const QString texto = PdfTools::texto(arquivo);
    EXPECT_TRUE(texto.contains(QStringLiteral("TOTAL (R$): ")));
    // The placeholders' letters: "A" for the rice, "W" for the long description.
    QStringList textos;
    // Gathers the texts of all pages, because the long description may push a placeholder past the
    // first one. Each letter must be an entry of its own, not part of a word.
    for (const PdfPagina &pagina : documento.paginas)
        textos << textosDaPagina(pagina);
    EXPECT_TRUE(textos.contains(QStringLiteral("A")));
    EXPECT_TRUE(textos.contains(QStringLiteral("W")));
}

// Turns a short and a long order into PNG pages in both layouts and checks the page counts. The
// pictures can be kept for looking at.
TEST_F(PedidoPdfServiceTest, PicturesOfBothLayouts) {
    logo.bytes = pngLogo();
    const Pedido curto = pedidoCompleto();
    // Three pages in each layout: the photo rows are taller. For a client made in the app (its
    // address only in its list, no phone), paid as the order form stores it (local ids).
    const qint64 doApp = seed.cliente("Empório Novo", {{"cnpj", "11444777000161"}});
    seed.row("enderecos_cliente", {{"id_cliente", doApp},
                                   {"endereco", "Av. Paulista"},
                                   {"numero", "1000"},
                                   {"cidade", "São Paulo"},
                                   {"uf", "SP"},
                                   {"cep", "01310-100"},
                                   {"padrao", 1}});
    const qint64 pix = seed.row("formas_pagamento", {{"id_forma", 10}, {"descricao", "Pix"}});
    Pedido longoPadrao = pedidoComItens(150, 46);
    Pedido longoFotos = pedidoComItens(70, 47);
    // Changes the objects in memory and not their stored rows. That is enough, since gerar passes
    // the object itself to the service.
    for (Pedido *longo : {&longoPadrao, &longoFotos}) {
        longo->idCliente = doApp;
        longo->idForma = pix;
        longo->idCondicao = seed.condicaoVista;
    }
    // Names the folder that receives the pictures. When it is unset they go to the temporary
    // folder and disappear with it; the PDFs go there in either case.
    const QString destino = qEnvironmentVariable("TARNELO_SCREENSHOT_DIR");
    for (const auto layout : {LayoutRelatorioPedido::padrao, LayoutRelatorioPedido::comFotos}) {
        const bool padrao = layout == LayoutRelatorioPedido::padrao;
        const QString nome = padrao ? "pedido-padrao" : "pedido-fotos";
        const Pedido &longo = padrao ? longoPadrao : longoFotos;
        const QStringList paginasCurto =
            PdfTools::paraPng(gerar(curto, layout, nome + ".pdf"),
                              QDir(destino.isEmpty() ? dir.path() : destino).filePath(nome + "-1pag"));
        EXPECT_EQ(paginasCurto.size(), 1);
        const QStringList paginasLongo =
            PdfTools::paraPng(gerar(longo, layout, nome + "-longo.pdf"),
                              QDir(destino.isEmpty() ? dir.path() : destino).filePath(nome + "-3pag"));
        // 150 plain rows or 70 photo rows fill three pages. A change in row height or margins can
        // move this count, and then the item numbers above need adjusting.
        EXPECT_EQ(paginasLongo.size(), 3);
    }
}

} // namespace
