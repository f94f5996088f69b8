/*
 * Lays out an order as a printable document without drawing anything. Construtor turns each
 * section, and each row of the item table, into a Peca whose blocks are placed from its own
 * top-left corner; the sections measure their text through PdfTexto to learn their heights.
 * paginar then stacks the pieces in the order they were added, moves their blocks to page
 * coordinates and opens a new page when a piece does not fit.
 */
#include "modules/order/services/PedidoPdfLayout.h"

#include "modules/order/PedidoCalculosHelper.h"
#include "modules/order/services/PedidoPdfService.h"
#include "shared/errors/PlainError.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace {

// A4 portrait in points and the document's fixed measures.
constexpr qreal kLarguraPagina = 595.28;
constexpr qreal kAlturaPagina = 841.89;
constexpr qreal kMargem = 32;
// 531.28 points, the width that every piece and the item table fill.
constexpr qreal kLarguraConteudo = kLarguraPagina - 2 * kMargem;
constexpr qreal kPreenchimentoCelula = 1.5;
constexpr qreal kFoto = 22;
constexpr qreal kEntreCaixas = 8;

const QColor kCinzaRegua(0xBD, 0xBD, 0xBD);
const QColor kCinzaGrade(0x9E, 0x9E, 0x9E);
const QColor kFundoCabecalho(0xE0, 0xE0, 0xE0);
const QColor kFundoTotais(0xEE, 0xEE, 0xEE);
const QColor kCinzaLetra(0x75, 0x75, 0x75);
const QColor kCinzaRodape(0x61, 0x61, 0x61);

PdfBloco texto(const QRectF &area, const QList<PdfTrecho> &trechos, int tamanho,
               Qt::Alignment alinhamento = Qt::AlignLeft, const QColor &cor = Qt::black) {
    PdfBloco bloco;
    bloco.tipo = PdfBloco::Tipo::texto;
    bloco.area = area;
    bloco.trechos = trechos;
    bloco.tamanho = tamanho;
    bloco.alinhamento = alinhamento;
    bloco.cor = cor;
    return bloco;
}

// A default QColor is invalid, which desenharBloco takes as no fill or no outline; the table's
// grid uses this to draw outlines alone.
PdfBloco retangulo(const QRectF &area, const QColor &fundo, const QColor &contorno = {}, qreal espessura = 0,
                   qreal raio = 0) {
    PdfBloco bloco;
    bloco.tipo = PdfBloco::Tipo::retangulo;
    bloco.area = area;
    bloco.fundo = fundo;
    bloco.contorno = contorno;
    bloco.espessura = espessura;
    bloco.raio = raio;
    return bloco;
}

// Sets linha and leaves area empty. paginar moves both fields of a block, so it need not know
// which one is in use.
PdfBloco linha(const QLineF &l, const QColor &cor, qreal espessura) {
    PdfBloco bloco;
    bloco.tipo = PdfBloco::Tipo::linha;
    bloco.linha = l;
    bloco.cor = cor;
    bloco.espessura = espessura;
    return bloco;
}

PdfBloco imagem(const QRectF &area, const QImage &img) {
    PdfBloco bloco;
    bloco.tipo = PdfBloco::Tipo::imagem;
    bloco.area = area;
    bloco.imagem = img;
    return bloco;
}

// A piece of the flow: blocks placed from (0, 0) at the content area's left edge, the gap
// wanted above it and its height. Only whole pieces move to the next page.
struct Peca {
    // Dropped when the piece comes first on a page.
    qreal lacuna = 0;
    qreal altura = 0;
    QList<PdfBloco> blocos;
};

// A text block in a column of the flow; gives the height it takes.
qreal porTexto(Peca &peca, qreal x, qreal y, qreal largura, const QList<PdfTrecho> &trechos, int tamanho,
               Qt::Alignment alinhamento = Qt::AlignLeft, const QColor &cor = Qt::black) {
    // Measured at the same size and width as the block is drawn. y is the caller's to advance, by
    // the height returned.
    const qreal altura = PdfTexto::altura(trechos, tamanho, largura);
    peca.blocos.append(texto(QRectF(x, y, largura, altura), trechos, tamanho, alinhamento, cor));
    return altura;
}

// "<label>: " in bold and the value, 8 points, 1 point below.
qreal campo(Peca &peca, qreal x, qreal y, qreal largura, const QString &rotulo, const QString &valor) {
    return porTexto(peca, x, y, largura, {{rotulo + QStringLiteral(": "), true}, {valor, false}}, 8) + 1;
}

// Only a missing value becomes a dash; an empty text stays empty.
QString ouTraco(const std::optional<QString> &valor) {
    return valor ? *valor : QStringLiteral("-");
}

// The logo contained in a box 36 points high and no wider than its own pixel width in points.
struct Logo {
    QImage imagem;
    QSizeF tamanho;
};

// No bytes means no logo, but bytes that cannot be decoded raise a PlainError and so stop the
// whole document. lerFoto, in contrast, answers with a null image.
std::optional<Logo> lerLogo(const std::optional<QByteArray> &bytes) {
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    QByteArray copia = *bytes;
    QBuffer buffer(&copia);
    buffer.open(QIODevice::ReadOnly);
    QImageReader leitor(&buffer);
    QImage img = leitor.read();
    if (img.isNull())
        throw PlainError(leitor.errorString());
    const qreal proporcao = qreal(img.width()) / img.height();
    // First 36 points high, then reduced if that is wider than the image has pixels. An image of
    // 100 by 20 would become 180 by 36 and ends as 100 by 20; one of 800 by 400 stays at 72 by 36.
    QSizeF tamanho(36 * proporcao, 36);
    if (tamanho.width() > img.width())
        tamanho = QSizeF(img.width(), img.width() / proporcao);
    // Four pixels a point is sharp on paper and keeps a large logo from bloating the file.
    if (img.height() > 4 * tamanho.height())
        img = img.scaledToHeight(qRound(4 * tamanho.height()), Qt::SmoothTransformation);
    // The size in points was settled before the pixels were reduced, so scaling does not alter the
    // place the logo takes.
    return Logo{img, tamanho};
}

// A product photo cropped to a square (cover), decoded at about four times its 22-point box.
QImage lerFoto(const std::optional<QByteArray> &bytes) {
    if (!bytes || bytes->isEmpty())
        return {};
    QByteArray copia = *bytes;
    QBuffer buffer(&copia);
    buffer.open(QIODevice::ReadOnly);
    QImageReader leitor(&buffer);
    const QSize original = leitor.size();
    const int alvo = qRound(4 * kFoto);
    // The reader scales while decoding, so a large photo need not be held in full. The shorter
    // side becomes 88 pixels: 800 by 600 is read as 117 by 88. When the format does not tell its
    // size beforehand, the photo is read as it is.
    if (original.isValid() && std::min(original.width(), original.height()) > alvo) {
        const qreal fator = qreal(alvo) / std::min(original.width(), original.height());
        leitor.setScaledSize(QSize(std::max(1, qRound(original.width() * fator)),
                                   std::max(1, qRound(original.height() * fator))));
    }
    const QImage img = leitor.read();
    if (img.isNull())
        return {};
    // The square is taken from the middle: from 117 by 88, the 88 columns starting at column 14.
    const int lado = std::min(img.width(), img.height());
    return img.copy((img.width() - lado) / 2, (img.height() - lado) / 2, lado, lado);
}

// direita does more than align: such a cell is shrunk to fit, while the others break into more
// lines.
struct Coluna {
    QString cabecalho;
    qreal largura; // 0: the remaining width
    bool direita;
};

// Keeps a reference to the order's data, which must outlive the object. One object builds one
// document, since construir adds to pecas_ and never clears it.
class Construtor {
public:
    Construtor(const DadosPedidoPdf &dados, bool comFotos)
        : dados_(dados)
        , comFotos_(comFotos) {}

    PdfDocumento construir() {
        const std::optional<Logo> logo = lerLogo(dados_.logo);
        // The footer's height has to be known before paginar, which takes it off the space of each
        // page. The order of the calls that follow is the order on paper.
        prepararRodape();
        pecas_.append(cabecalho(logo));
        pecas_.append(numeroCliente());
        pecas_.append(caixasCliente());
        pecas_.append(barraItens());
        tabela();
        pecas_.append(pagamentoETotais());
        return paginar();
    }

private:
    const DadosPedidoPdf &dados_;
    bool comFotos_;
    QList<Peca> pecas_;
    std::optional<QString> rodape_;
    qreal alturaRodape_ = 0;

    // Without a footer text the height stays 0 and the flow reaches down to the margin.
    void prepararRodape() {
        rodape_ = PedidoPdfService::_rodapeSnapshotCliente(dados_.pedido);
        if (rodape_)
            alturaRodape_ = PdfTexto::altura({{*rodape_, false}}, 7, kLarguraConteudo);
    }

    // The number and date are measured first and set at the right; the company gets what lies
    // between them and the logo.
    Peca cabecalho(const std::optional<Logo> &logo) {
        Peca peca;
        qreal x = 0;
        qreal altura = 0;
        if (logo) {
            peca.blocos.append(imagem(QRectF(QPointF(0, 0), logo->tamanho), logo->imagem));
            x = logo->tamanho.width() + 12;
            altura = logo->tamanho.height();
        }
        const QString numero =
            QStringLiteral("PEDIDO N° ") + PedidoPdfService::textoNumero(dados_.pedido, dados_.numero);
        const QString emitido =
            QStringLiteral("EMITIDO: ") + dados_.pedido.dataPedido.toString(QStringLiteral("dd/MM/yyyy")) +
            QStringLiteral(" às ") + dados_.pedido.dataPedido.toString(QStringLiteral("HH:mm:ss"));
        // At most half the content, so long texts there break instead of pushing the company out.
        // The extra point keeps a text from wrapping in a box exactly as wide as itself.
        const qreal larguraDireita = std::min(
            kLarguraConteudo / 2,
            std::max(PdfTexto::largura({{numero, true}}, 12), PdfTexto::largura({{emitido, false}}, 8)) + 1);
        const qreal xDireita = kLarguraConteudo - larguraDireita;
        qreal yDireita = porTexto(peca, xDireita, 0, larguraDireita, {{numero, true}}, 12, Qt::AlignRight);
        // The second line starts 1 point below the first, and the same point is added to the
        // running height: 13.8 + 1 + 9.2 makes 24 when neither line breaks.
        yDireita +=
            1 + porTexto(peca, xDireita, yDireita + 1, larguraDireita, {{emitido, false}}, 8, Qt::AlignRight);

        const QString fantasia = dados_.dadosFilial.value(QStringLiteral("fantasia"));
        const QString razao = dados_.dadosFilial.value(QStringLiteral("razao_social"));
        const QString nomeLoja = dados_.loja ? dados_.loja->nome : QString();
        // The first name that is not empty: fantasia, then razao_social, then the loja's name.
        const QString empresa = !fantasia.isEmpty() ? fantasia : !razao.isEmpty() ? razao : nomeLoja;
        const QString segundaLinha = !razao.isEmpty() ? razao : nomeLoja;
        // With a logo 72 wide and a right column of 120, x is 84 and 315.28 points remain. The
        // floor of 40 keeps a very wide logo from leaving no width or a negative one; the text may
        // then run under the right column.
        const qreal larguraEmpresa = std::max<qreal>(xDireita - 12 - x, 40);
        qreal yEmpresa = porTexto(peca, x, 0, larguraEmpresa, {{empresa, true}}, 11);
        if (!segundaLinha.isEmpty())
            yEmpresa += porTexto(peca, x, yEmpresa, larguraEmpresa, {{segundaLinha, false}}, 8);
        // The logo and the two columns grow independently, and the tallest sets the height.
        peca.altura = std::max({altura, yDireita, yEmpresa});
        return peca;
    }

    Peca numeroCliente() {
        Peca peca;
        peca.lacuna = 10;
        const QString codigo = PedidoPdfService::codigoCliente(dados_.cliente);
        peca.altura =
            porTexto(peca, 0, 0, kLarguraConteudo,
                     {{QStringLiteral("INFORMAÇÕES DO CLIENTE N°: ") + codigo, true}}, 9, Qt::AlignHCenter);
        return peca;
    }

    Peca caixasCliente() {
        Peca peca;
        peca.lacuna = 4;
        const auto &c = dados_.cliente;
        // Two boxes of 261.64 points with 8 between them; the right one starts at 269.64.
        const qreal largura = (kLarguraConteudo - kEntreCaixas) / 2;
        const QList<std::pair<QString, QString>> esquerda = {
            {QStringLiteral("RAZÃO SOCIAL"), c ? c->razaoSocial : QStringLiteral("-")},
            {QStringLiteral("ENDEREÇO"), PedidoPdfService::_enderecoCliente(c)},
            {QStringLiteral("CIDADE"), PedidoPdfService::textoCidade(c)},
            {QStringLiteral("CONTATO"), PedidoPdfService::textoContato(c)},
        };
        const QList<std::pair<QString, QString>> direita = {
            {QStringLiteral("FANTASIA"), c ? ouTraco(c->nomeFantasia) : QStringLiteral("-")},
            {QStringLiteral("VENDEDOR"), PedidoPdfService::textoVendedor(dados_.vendedor)},
            {QStringLiteral("CEP"), PedidoPdfService::textoCepTelefone(c)},
            {QStringLiteral("IE/RG"), c ? ouTraco(c->inscricaoEstadual) : QStringLiteral("-")},
        };
        // Each side keeps its own running height, as a long address may break into several lines
        // without moving the fields on the other side.
        qreal alturas[2] = {0, 0};
        for (int lado = 0; lado < 2; ++lado) {
            const qreal x = lado == 0 ? 0 : largura + kEntreCaixas;
            for (const auto &[rotulo, valor] : lado == 0 ? esquerda : direita)
                alturas[lado] += campo(peca, x, alturas[lado], largura, rotulo, valor);
        }
        // Both rules lie at the height of the taller side. They are 1 point thick and drawn around
        // their middle, so half a point up puts the lower edge on the end of the piece.
        const qreal altura = std::max(alturas[0], alturas[1]) + 2;
        for (int lado = 0; lado < 2; ++lado) {
            const qreal x = lado == 0 ? 0 : largura + kEntreCaixas;
            peca.blocos.append(linha(QLineF(x, altura - 0.5, x + largura, altura - 0.5), kCinzaRegua, 1));
        }
        peca.altura = altura;
        return peca;
    }

    Peca barraItens() {
        Peca peca;
        peca.lacuna = 6;
        const qreal altura = PdfTexto::alturaLinha(8) + 4;
        // The background goes in before the text, since blocks are drawn in the order of the list.
        // The bar is 13.2 points high, with 2 above and below the line.
        peca.blocos.append(retangulo(QRectF(0, 0, kLarguraConteudo, altura), kCinzaRegua));
        porTexto(peca, 0, 2, kLarguraConteudo, {{QStringLiteral("ITENS DO PEDIDO"), true}}, 8,
                 Qt::AlignHCenter);
        peca.altura = altura;
        return peca;
    }

    // The cells of each row in tabela must follow this same order and number, because linhaTabela
    // pairs them by index.
    QList<Coluna> colunas() const {
        QList<Coluna> lista;
        if (comFotos_)
            lista.append({QStringLiteral("FOTO"), 28, true});
        lista.append({QStringLiteral("PRODUTO"), 0, false});
        lista.append({QStringLiteral("TM."), 52, true});
        lista.append({QStringLiteral("VLR UNIT.\n(R$)"), 32, true});
        lista.append({QStringLiteral("QUANT."), 26, true});
        lista.append({QStringLiteral("VALOR\n(R$)"), 34, true});
        lista.append({QStringLiteral("DESC\n(%)"), 26, true});
        lista.append({QStringLiteral("DESC\n(R$)"), 32, true});
        lista.append({QStringLiteral("TOTAL\n(R$)"), 36, true});
        qreal fixas = 0;
        for (const Coluna &coluna : lista)
            fixas += coluna.largura;
        // The product column takes what the others leave: 531.28 - 238 = 293.28 points, or 265.28
        // with photos. Only one column may have width 0, or each of them would be given the whole
        // remainder.
        for (Coluna &coluna : lista)
            if (coluna.largura == 0)
                coluna.largura = kLarguraConteudo - fixas;
        return lista;
    }

    // The defaults describe a number: regular type, aligned right. A plain Celula{} is an empty
    // cell that still gets its outline.
    struct Celula {
        QString texto{};
        bool negrito = false;
        bool direita = true;
        // Photo column: the image, or the placeholder's letter.
        bool foto = false;
        // When null, letra is drawn on a grey square instead.
        QImage imagem{};
        QString letra{};
    };

    // A right-aligned cell (a header or a number) never breaks inside a word: what is wider than
    // its cell is drawn smaller. Two hundredths of slack keep the scaled line from wrapping.
    static qreal escalaQueCabe(const Celula &celula, qreal largura) {
        if (!celula.direita || celula.texto.isEmpty())
            return 1;
        const qreal natural = PdfTexto::largura({{celula.texto, celula.negrito}}, 7);
        // A text 40 wide in an inner width of 29 needs 0.725, which is cut to 0.72 and lowered to
        // 0.71. Laid out at 29 / 0.71, about 40.8, it then stays on one line.
        return natural <= largura ? 1 : std::floor(largura / natural * 100) / 100 - 0.01;
    }

    // The header row shares one type size, the smallest any of its cells needs.
    Peca linhaTabela(const QList<Coluna> &cols, const QList<Celula> &celulas, const QColor &fundo,
                     qreal lacuna, bool cabecalho = false) {
        // Works in two rounds: the first finds each cell's scale and the height of the tallest,
        // the second places the blocks, since the background, the photo and the grid need that
        // height.
        Peca peca;
        peca.lacuna = lacuna;
        QList<qreal> escalas;
        for (qsizetype i = 0; i < cols.size(); ++i)
            escalas << escalaQueCabe(celulas.at(i), cols.at(i).largura - 2 * kPreenchimentoCelula);
        if (cabecalho)
            escalas.fill(*std::min_element(escalas.cbegin(), escalas.cend()));
        qreal alturaConteudo = 0;
        for (qsizetype i = 0; i < cols.size(); ++i) {
            const Celula &celula = celulas.at(i);
            // A photo counts 22 points. A text is measured at full size in the width enlarged by
            // its scale, then its height is reduced by that scale, just as it will be drawn.
            const qreal altura =
                celula.foto
                    ? kFoto
                    : escalas.at(i) *
                          PdfTexto::altura({{celula.texto, celula.negrito}}, 7,
                                           (cols.at(i).largura - 2 * kPreenchimentoCelula) / escalas.at(i));
            alturaConteudo = std::max(alturaConteudo, altura);
        }
        // A row of single lines is 8.05 + 3 = 11.05 points high; a row with a photo is at least
        // 25.
        const qreal altura = alturaConteudo + 2 * kPreenchimentoCelula;
        // Background first, then contents, then the grid, so that each is painted over the one
        // before.
        if (fundo.isValid())
            peca.blocos.append(retangulo(QRectF(0, 0, kLarguraConteudo, altura), fundo));
        qreal x = 0;
        for (qsizetype i = 0; i < cols.size(); ++i) {
            const Celula &celula = celulas.at(i);
            const qreal largura = cols.at(i).largura;
            if (celula.foto) {
                // Centred both ways: 3 points from the sides of the 28-point column. Texts, on the
                // other hand, start at the top of their cell.
                const QRectF caixa(x + (largura - kFoto) / 2, (altura - kFoto) / 2, kFoto, kFoto);
                if (!celula.imagem.isNull()) {
                    peca.blocos.append(imagem(caixa, celula.imagem));
                } else {
                    peca.blocos.append(retangulo(caixa, kFundoTotais, {}, 0, 2));
                    const qreal alturaLetra = PdfTexto::alturaLinha(8);
                    peca.blocos.append(
                        texto(QRectF(caixa.x(), caixa.y() + (kFoto - alturaLetra) / 2, kFoto, alturaLetra),
                              {{celula.letra, true}}, 8, Qt::AlignHCenter, kCinzaLetra));
                }
            } else if (!celula.texto.isEmpty()) {
                const qreal escala = escalas.at(i);
                const qreal interna = largura - 2 * kPreenchimentoCelula;
                // area has the size on paper, already scaled. desenharBloco divides its width by
                // escala again and so gets the same width, and the same line breaks, as measured
                // here.
                PdfBloco bloco = texto(
                    QRectF(x + kPreenchimentoCelula, kPreenchimentoCelula, interna,
                           escala * PdfTexto::altura({{celula.texto, celula.negrito}}, 7, interna / escala)),
                    {{celula.texto, celula.negrito}}, 7, celula.direita ? Qt::AlignRight : Qt::AlignLeft);
                bloco.escala = escala;
                peca.blocos.append(bloco);
            }
            x += largura;
        }
        // The grid: every cell's outline, 0.5 point.
        x = 0;
        for (const Coluna &coluna : cols) {
            peca.blocos.append(retangulo(QRectF(x, 0, coluna.largura, altura), {}, kCinzaGrade, 0.5));
            x += coluna.largura;
        }
        peca.altura = altura;
        return peca;
    }

    // Adds one piece for the headings, one for each item and one for the totals, so pages can
    // change between any two rows. The headings are a single piece and appear once, at the table's
    // start.
    void tabela() {
        const QList<Coluna> cols = colunas();
        QList<Celula> cabecalho;
        for (const Coluna &coluna : cols)
            cabecalho.append({.texto = coluna.cabecalho, .negrito = true, .direita = coluna.direita});
        pecas_.append(linhaTabela(cols, cabecalho, kFundoCabecalho, 2, true));

        for (const PedidoItem &item : dados_.itens) {
            const auto achado = dados_.produtos.constFind(item.idProduto);
            // An item whose product is not in the map is still printed; the text functions then
            // receive nullopt.
            const std::optional<Produto> produto =
                achado == dados_.produtos.cend() ? std::nullopt : std::optional(*achado);
            QList<Celula> celulas;
            if (comFotos_) {
                Celula foto{.foto = true};
                foto.imagem = lerFoto(dados_.fotos.value(item.idProduto));
                const QString descricao = produto ? produto->descricao : QString();
                // The first letter of the description stands in for a missing photo, or a question
                // mark if there is no description.
                foto.letra = descricao.isEmpty() ? QStringLiteral("?") : descricao.left(1).toUpper();
                celulas.append(foto);
            }
            const PedidoCalculosHelper::LinhaDocumento linha = PedidoCalculosHelper::linhaDocumento(item);
            celulas.append({.texto = PedidoPdfService::codigoProduto(produto) + QLatin1Char(' ') +
                                     PedidoPdfService::descricaoProduto(item, produto),
                            .direita = false});
            celulas.append({.texto = PedidoPdfService::textoUnidade(produto)});
            // A negotiated price replaces the unit price in the column.
            celulas.append(
                {.texto = PedidoPdfService::_fmtBr(item.precoNegociado.value_or(item.precoUnitario))});
            celulas.append({.texto = PedidoPdfService::_fmtBr(item.quantidade)});
            celulas.append({.texto = PedidoPdfService::_fmtBr(linha.bruto)});
            celulas.append({.texto = PedidoPdfService::_fmtBr(item.descontoPercentual.value_or(0))});
            celulas.append({.texto = PedidoPdfService::_fmtBr(linha.desconto)});
            celulas.append({.texto = PedidoPdfService::_fmtBr(item.valorTotal)});
            // No gap between rows, which makes their outlines join into one grid.
            pecas_.append(linhaTabela(cols, celulas, {}, 0));
        }

        const PedidoCalculosHelper::TotaisDocumento totais =
            PedidoCalculosHelper::totaisDocumento(dados_.itens);
        QList<Celula> linhaTotais;
        // Empty cells keep the totals under their columns: one for the photo when there is one,
        // then those for TM., unit price and discount percentage, which have no sum.
        if (comFotos_)
            linhaTotais.append(Celula{});
        linhaTotais.append({.texto = QStringLiteral("TOTAL"), .negrito = true, .direita = false});
        linhaTotais.append(Celula{});
        linhaTotais.append(Celula{});
        linhaTotais.append({.texto = PedidoPdfService::_fmtBr(totais.quantidade), .negrito = true});
        linhaTotais.append({.texto = PedidoPdfService::_fmtBr(totais.bruto), .negrito = true});
        linhaTotais.append(Celula{});
        linhaTotais.append({.texto = PedidoPdfService::_fmtBr(totais.desconto), .negrito = true});
        linhaTotais.append({.texto = PedidoPdfService::_fmtBr(totais.total), .negrito = true});
        pecas_.append(linhaTabela(cols, linhaTotais, kFundoTotais, 0));
    }

    // Payment texts at the left, the order's totals at the right, both starting at the piece's
    // top. The totals are the order's own stored values, not sums of the table above.
    Peca pagamentoETotais() {
        Peca peca;
        peca.lacuna = 10;
        const QList<std::pair<QString, double>> resumo = {
            {QStringLiteral("SUBTOTAL (R$): "), dados_.pedido.subtotal},
            {QStringLiteral("DESCONTO (%): "), dados_.pedido.descontoPercentual},
            {QStringLiteral("DESCONTO (R$): "), dados_.pedido.desconto},
        };
        const QString rotuloTotal = QStringLiteral("TOTAL (R$): ");
        // The widest label sets the column, so all labels end at the same x. The total is measured
        // at its own size, 9, the others at 8.
        qreal larguraRotulos = PdfTexto::largura({{rotuloTotal, true}}, 9);
        for (const auto &[rotulo, valor] : resumo)
            larguraRotulos = std::max(larguraRotulos, PdfTexto::largura({{rotulo, true}}, 8));
        larguraRotulos += 1;
        constexpr qreal kCaixaValor = 52;
        // Laid out from the right edge. With labels 70 wide the block takes 158 points: labels
        // start at 385.28, values at 467.28, and these end at 519.28, 12 points before the edge.
        const qreal larguraDireita = 12 + larguraRotulos + 12 + kCaixaValor + 12;
        const qreal xRotulos = kLarguraConteudo - larguraDireita + 12;
        const qreal xValores = xRotulos + larguraRotulos + 12;

        qreal y = 0;
        for (const auto &[rotulo, valor] : resumo) {
            const qreal a = porTexto(peca, xRotulos, y, larguraRotulos, {{rotulo, true}}, 8, Qt::AlignRight);
            porTexto(peca, xValores, y, kCaixaValor, {{PedidoPdfService::_fmtBr(valor), false}}, 8,
                     Qt::AlignRight);
            // Advances by the label's height plus a point; the value beside it shares the same y.
            y += a + 1;
        }
        y += 2;
        const qreal a = porTexto(peca, xRotulos, y, larguraRotulos, {{rotuloTotal, true}}, 9, Qt::AlignRight);
        porTexto(peca, xValores, y, kCaixaValor, {{PedidoPdfService::_fmtBr(dados_.pedido.valorTotal), true}},
                 9, Qt::AlignRight);
        y += a;

        const qreal larguraEsquerda = kLarguraConteudo - larguraDireita;
        const QString forma = dados_.formaPagamento ? dados_.formaPagamento->descricao : QStringLiteral("-");
        // Without a payment condition the text of forma is repeated, which may itself be the dash.
        const QString condicao = dados_.condicaoPagamento ? dados_.condicaoPagamento->descricao : forma;
        qreal yEsquerda = porTexto(peca, 0, 0, larguraEsquerda,
                                   {{QStringLiteral("TIPO DE PAGAMENTO: ") + forma, true}}, 8) +
                          1;
        yEsquerda += porTexto(peca, 0, yEsquerda, larguraEsquerda,
                              {{QStringLiteral("FORMA DE PAGAMENTO: ") + condicao, true}}, 8);
        peca.altura = std::max(y, yEsquerda);
        return peca;
    }

    // Places the pieces one below the other. y is the end of the last piece, and equals topo only
    // while nothing that takes up height is on the page.
    PdfDocumento paginar() {
        PdfDocumento documento;
        documento.tamanhoPagina = QSizeF(kLarguraPagina, kAlturaPagina);
        documento.margem = kMargem;
        const qreal topo = kMargem;
        const qreal fim = kAlturaPagina - kMargem;
        // The flow ends 6 points above the footer. With a footer of one line that is 809.89 - 8.05
        // - 6 = 795.84.
        const qreal fimFluxo = rodape_ ? fim - alturaRodape_ - 6 : fim;

        // Each page gets its own copy of the footer, set so that it ends at the bottom margin.
        auto novaPagina = [&] {
            PdfPagina pagina;
            pagina.recorte = QRectF(kMargem, topo, kLarguraConteudo, fimFluxo - topo);
            if (rodape_)
                pagina.rodape.append(
                    texto(QRectF(kMargem, fim - alturaRodape_, kLarguraConteudo, alturaRodape_),
                          {{*rodape_, false}}, 7, Qt::AlignLeft, kCinzaRodape));
            documento.paginas.append(pagina);
        };
        novaPagina();
        qreal y = topo;
        for (const Peca &peca : pecas_) {
            qreal inicio = y == topo ? topo : y + peca.lacuna;
            // At y = 780 a row of 25 points would end at 805, past 795.84, and goes to the next
            // page. The test on y leaves a piece taller than a page where it is when the page is
            // still empty; otherwise it would open a blank page before itself.
            if (y > topo && inicio + peca.altura > fimFluxo) {
                novaPagina();
                inicio = topo;
            }
            // Works on a copy of each block, since the pieces are const and keep their own
            // coordinates.
            for (PdfBloco bloco : peca.blocos) {
                bloco.area.translate(kMargem, inicio);
                bloco.linha.translate(kMargem, inicio);
                documento.paginas.last().blocos.append(bloco);
            }
            // A piece taller than a page is cut at the page's end; the next starts a new page.
            y = inicio + peca.altura;
        }
        return documento;
    }
};

} // namespace

PdfDocumento PedidoPdfLayout::montar(const DadosPedidoPdf &dados, bool comFotos) {
    // The builder lives only for this call, so its reference to dados does not outlast the
    // argument.
    return Construtor(dados, comFotos).construir();
}
