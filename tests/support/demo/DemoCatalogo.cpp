/*
 * Builds a fixed grocery catalogue and serves it as the JSON rows of an ERP: products, packages,
 * photos, price tables and stock. The products are every kind in kTipos combined with every brand
 * in kMarcas, made once by produtos(); the feeds with rows per product read that list and share
 * codProduto as their key. No clock or random value enters, so prices, barcodes and balances
 * repeat from run to run. A product's indice leads back to its kind and brand, from which
 * fotoProduto draws its picture.
 */
#include "support/demo/DemoCatalogo.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace demo {

namespace {

// Picks the outline in contorno; a new value needs a case there, or its package is drawn from an
// empty path.
enum class Forma { pacote, garrafa, caixa, lata };

// preco is for one unit at a brand factor of 1.00, and porEmbalagem is how many units the
// embalagem holds. nome and conteudo are read as UTF-8, unidade and embalagem as Latin-1, so keep
// the last two to ASCII.
struct Tipo {
    const char *nome;
    const char *conteudo;
    const char *unidade;
    Forma forma;
    double preco;
    int porEmbalagem;
    const char *embalagem;
};

// What a grocery distributor sells; each kind comes in every brand below.
const Tipo kTipos[] = {
    {"Arroz Tipo 1", "5 kg", "PCT", Forma::pacote, 24.90, 6, "Fardo"},
    {"Arroz Parboilizado", "5 kg", "PCT", Forma::pacote, 23.50, 6, "Fardo"},
    {"Feijão Carioca", "1 kg", "PCT", Forma::pacote, 8.49, 10, "Fardo"},
    {"Feijão Preto", "1 kg", "PCT", Forma::pacote, 8.99, 10, "Fardo"},
    {"Açúcar Cristal", "5 kg", "PCT", Forma::pacote, 19.90, 6, "Fardo"},
    {"Açúcar Refinado", "1 kg", "PCT", Forma::pacote, 4.79, 10, "Fardo"},
    {"Farinha de Trigo", "1 kg", "PCT", Forma::pacote, 5.49, 10, "Fardo"},
    {"Fubá Mimoso", "1 kg", "PCT", Forma::pacote, 4.29, 10, "Fardo"},
    {"Macarrão Espaguete", "500 g", "PCT", Forma::pacote, 4.19, 20, "Fardo"},
    {"Macarrão Parafuso", "500 g", "PCT", Forma::pacote, 4.29, 20, "Fardo"},
    {"Café Torrado e Moído", "500 g", "PCT", Forma::pacote, 16.90, 10, "Caixa"},
    {"Sal Refinado", "1 kg", "PCT", Forma::pacote, 2.49, 10, "Fardo"},
    {"Biscoito Cream Cracker", "400 g", "PCT", Forma::pacote, 5.99, 20, "Caixa"},
    {"Papel Higiênico Folha Dupla", "12 rolos", "PCT", Forma::pacote, 21.90, 4, "Fardo"},
    {"Óleo de Soja", "900 ml", "UN", Forma::garrafa, 7.99, 20, "Caixa"},
    {"Vinagre de Álcool", "750 ml", "UN", Forma::garrafa, 3.49, 12, "Caixa"},
    {"Detergente Líquido", "500 ml", "UN", Forma::garrafa, 2.59, 24, "Caixa"},
    {"Água Sanitária", "1 L", "UN", Forma::garrafa, 3.99, 12, "Caixa"},
    {"Amaciante de Roupas", "2 L", "UN", Forma::garrafa, 12.90, 6, "Caixa"},
    {"Refrigerante de Guaraná", "2 L", "UN", Forma::garrafa, 8.99, 6, "Fardo"},
    {"Suco de Uva Integral", "1 L", "UN", Forma::garrafa, 11.90, 12, "Caixa"},
    {"Água Mineral sem Gás", "1,5 L", "UN", Forma::garrafa, 2.79, 6, "Fardo"},
    {"Leite UHT Integral", "1 L", "UN", Forma::caixa, 5.29, 12, "Caixa"},
    {"Leite UHT Desnatado", "1 L", "UN", Forma::caixa, 5.49, 12, "Caixa"},
    {"Creme de Leite", "200 g", "UN", Forma::caixa, 3.49, 24, "Caixa"},
    {"Sabão em Pó", "1 kg", "UN", Forma::caixa, 14.90, 12, "Caixa"},
    {"Achocolatado em Pó", "400 g", "UN", Forma::caixa, 8.49, 24, "Caixa"},
    {"Chá Mate Tostado", "250 g", "UN", Forma::caixa, 7.29, 20, "Caixa"},
    {"Aveia em Flocos", "450 g", "UN", Forma::caixa, 6.99, 20, "Caixa"},
    {"Molho de Tomate", "340 g", "UN", Forma::lata, 2.99, 24, "Caixa"},
    {"Milho Verde", "200 g", "UN", Forma::lata, 3.79, 24, "Caixa"},
    {"Ervilha", "200 g", "UN", Forma::lata, 3.59, 24, "Caixa"},
    {"Sardinha em Óleo", "125 g", "UN", Forma::lata, 6.49, 50, "Caixa"},
    {"Leite Condensado", "395 g", "UN", Forma::lata, 6.99, 27, "Caixa"},
    {"Extrato de Tomate", "350 g", "UN", Forma::lata, 4.49, 24, "Caixa"},
    {"Atum Ralado", "170 g", "UN", Forma::lata, 8.99, 48, "Caixa"},
};

struct Marca {
    const char *nome;
    double fator; // its prices against the kind's
    QRgb cor;
};

// The order counts, here and in kTipos: a product's code and barcodes come from its position, so
// an entry put in the middle renumbers the products after it.
const Marca kMarcas[] = {
    {"Boa Safra", 1.00, 0xFF2E7D32},      {"Vale Verde", 0.94, 0xFF00897B},
    {"Sabor do Campo", 1.08, 0xFFC62828}, {"Dona Clara", 1.15, 0xFF6A1B9A},
    {"Bom Dia", 0.89, 0xFFF9A825},        {"Serra Fina", 1.22, 0xFF1565C0},
    {"Recanto", 0.97, 0xFF5D4037},        {"Estrela do Vale", 1.04, 0xFFEF6C00},
    {"Canto Doce", 1.11, 0xFFAD1457},
};

constexpr int kNumeroMarcas = int(std::size(kMarcas));

// Undoes the numbering of gerarProdutos, where indice starts at 1 and the brand changes fastest:
// 12 gives kind 11 / 9 = 1, the parboiled rice, and in marcaDe brand 11 % 9 = 2, Sabor do Campo.
// Swapping the loops there would make both functions answer wrongly.
const Tipo &tipoDe(const Produto &p) {
    return kTipos[(p.indice - 1) / kNumeroMarcas];
}
const Marca &marcaDe(const Produto &p) {
    return kMarcas[(p.indice - 1) % kNumeroMarcas];
}

// Rounds to two decimals: 24.90 × 0.94 = 23.406 becomes 23.41.
double centavos(double valor) {
    return std::round(valor * 100) / 100;
}

// A GTIN (EAN-13 or DUN-14) of the digits given plus their check digit.
QString gtin(const QString &digitos) {
    // Weights run 3, 1, 3, 1 from the right, so the same loop serves 12 and 13 digits. For
    // 789123400001 the sum is 61 and the check digit 10 - 1 = 9.
    int soma = 0;
    for (qsizetype i = 0; i < digitos.size(); ++i) {
        const int d = digitos.at(digitos.size() - 1 - i).digitValue();
        soma += i % 2 == 0 ? d * 3 : d;
    }
    // The outer % 10 turns 10 into 0 when the sum is a multiple of ten.
    return digitos + QString::number((10 - soma % 10) % 10);
}

QList<Produto> gerarProdutos() {
    QList<Produto> lista;
    int indice = 0;
    for (const Tipo &tipo : kTipos)
        for (const Marca &marca : kMarcas) {
            // Raised before use, so it starts at 1: 36 kinds in 9 brands give codes 10001 to
            // 10324.
            ++indice;
            lista.append(Produto{
                .indice = indice,
                .codigo = QString::number(10000 + indice),
                .descricao = QStringLiteral("%1 %2 %3")
                                 .arg(QString::fromUtf8(tipo.nome), QString::fromUtf8(marca.nome),
                                      QString::fromUtf8(tipo.conteudo)),
                .unidade = QString::fromLatin1(tipo.unidade),
                .idProdutoHadrel = 200000 + indice,
                .preco = centavos(tipo.preco * marca.fator),
                .porEmbalagem = tipo.porEmbalagem,
                .nomeEmbalagem = QStringLiteral("%1 com %2")
                                     .arg(QString::fromLatin1(tipo.embalagem))
                                     .arg(tipo.porEmbalagem),
                .codigoBarras = gtin(QStringLiteral("7891234%1").arg(indice, 5, 10, QLatin1Char('0'))),
            });
        }
    return lista;
}

// The package's outline, in a 100 × 100 box.
QPainterPath contorno(Forma forma) {
    QPainterPath path;
    switch (forma) {
    case Forma::pacote:
        path.moveTo(24, 16);
        path.lineTo(76, 16);
        path.quadTo(84, 55, 78, 90);
        path.lineTo(22, 90);
        path.quadTo(16, 55, 24, 16);
        break;
    case Forma::garrafa:
        path.addRoundedRect(32, 34, 36, 58, 8, 8);
        path.addRect(43, 14, 14, 22);
        path.addRoundedRect(41, 8, 18, 8, 2, 2);
        break;
    case Forma::caixa:
        path.addRect(24, 20, 44, 72);
        path.moveTo(24, 20);
        path.lineTo(36, 10);
        path.lineTo(80, 10);
        path.lineTo(68, 20);
        path.closeSubpath();
        path.moveTo(68, 20);
        path.lineTo(80, 10);
        path.lineTo(80, 82);
        path.lineTo(68, 92);
        path.closeSubpath();
        break;
    case Forma::lata:
        path.addRoundedRect(26, 24, 48, 62, 4, 4);
        path.addEllipse(26, 18, 48, 12);
        path.addEllipse(26, 80, 48, 12);
        break;
    }
    return path.simplified();
}

} // namespace

const QList<Produto> &produtos() {
    // Built at the first call and kept until the process ends, so callers may hold on to the
    // reference.
    static const QList<Produto> lista = gerarProdutos();
    return lista;
}

// Must agree with the 8 percent that tabelasPrecoErp gives for this table: 24.90 makes 22.908,
// rounded to 22.91.
double precoAtacado(const Produto &produto) {
    return centavos(produto.preco * 0.92);
}

QJsonArray produtosErp() {
    QJsonArray rows;
    for (const Produto &p : produtos())
        rows.append(QJsonObject{
            {"codProduto", p.codigo},
            {"descricao", p.descricao},
            {"codigoBarras", p.codigoBarras},
            {"unidadeSigla", p.unidade},
            {"precoVenda", p.preco},
            {"fracaoQtde", 1},
            {"idProdutoHadrel", p.idProdutoHadrel},
        });
    return rows;
}

// The package's barcode is a 1, the unit barcode without its check digit, and a new check digit:
// 7891234000019 becomes 17891234000016. Prices scale with the units inside: six at 24.90 make
// 149.40, or 144.92 as precoPacote, 3 percent lower.
QJsonArray embalagensErp() {
    QJsonArray rows;
    for (const Produto &p : produtos())
        rows.append(QJsonObject{
            {"codProduto", p.codigo},
            {"codBarra", gtin(QLatin1Char('1') + p.codigoBarras.left(12))},
            {"embalagem", p.porEmbalagem},
            {"precoVenda", centavos(p.preco * p.porEmbalagem)},
            {"precoPacote", centavos(p.preco * p.porEmbalagem * 0.97)},
            {"descricaoEtiqueta", p.nomeEmbalagem},
            {"inativo", "N"},
        });
    return rows;
}

QJsonArray fotosErp() {
    QJsonArray rows;
    for (const Produto &p : produtos())
        rows.append(QJsonObject{
            {"codProduto", p.codigo},
            {"foto", QString::fromLatin1(fotoProduto(p).toBase64())},
            {"padrao", true},
        });
    return rows;
}

QJsonArray tabelasPrecoErp() {
    return {
        QJsonObject{{"codTabela", kTabelaVarejo}, {"descTabela", "Varejo"}, {"tipo", "+"}, {"percentual", 0}},
        QJsonObject{
            {"codTabela", kTabelaAtacado}, {"descTabela", "Atacado"}, {"tipo", "-"}, {"percentual", 8}},
    };
}

QJsonArray precosTabelaErp() {
    QJsonArray rows;
    for (const Produto &p : produtos()) {
        rows.append(QJsonObject{{"codTabela", kTabelaVarejo}, {"codProduto", p.codigo}, {"preco", p.preco}});
        rows.append(
            QJsonObject{{"codTabela", kTabelaAtacado}, {"codProduto", p.codigo}, {"preco", precoAtacado(p)}});
    }
    return rows;
}

// Balances follow from indice and branch alone. Product 5 in branch 1 gives 35 + 3 = 38, a
// multiple of 19, so it is out of stock; in branch 2 it gives 41, and so (185 + 22) % 480 + 12 =
// 219. Balances other than zero lie between 12 and 491.
QJsonArray estoqueErp() {
    QJsonArray rows;
    int id = 0;
    for (int filial = 1; filial <= 2; ++filial)
        for (const Produto &p : produtos()) {
            // Some products run out in a branch; the others have a few boxes.
            const int saldo =
                (p.indice * 7 + filial * 3) % 19 == 0 ? 0 : (p.indice * 37 + filial * 11) % 480 + 12;
            // The id runs on across the branches: 1 to 324 in the first, 325 to 648 in the second.
            rows.append(QJsonObject{
                {"id", ++id}, {"codProduto", p.codigo}, {"codFilial", filial}, {"saldoAtual", saldo}});
        }
    return rows;
}

QByteArray fotoProduto(const Produto &produto) {
    const Tipo &tipo = tipoDe(produto);
    const QColor cor = QColor::fromRgb(marcaDe(produto).cor);
    QImage imagem(240, 240, QImage::Format_ARGB32_Premultiplied);
    imagem.fill(Qt::white);
    {
        // The enclosing block ends the painter before the image is saved below.
        QPainter painter(&imagem);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fundo(0, 0, 0, 240);
        fundo.setColorAt(0, QColor(0xFA, 0xFA, 0xFA));
        fundo.setColorAt(1, QColor(0xE6, 0xE9, 0xEC));
        painter.fillRect(imagem.rect(), fundo);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 28));
        painter.drawEllipse(QRectF(50, 206, 140, 18)); // the shadow it stands on

        // From here one unit of the 100 × 100 outline box is 2.4 pixels of the 240-pixel image;
        // the background and shadow above are in plain pixels. A package's foot at 90 lands at
        // 216, within the shadow's 206 to 224.
        painter.scale(2.4, 2.4);
        const QPainterPath forma = contorno(tipo.forma);
        QLinearGradient corpo(0, 0, 100, 0);
        corpo.setColorAt(0, cor.darker(115));
        corpo.setColorAt(0.45, cor.lighter(125));
        corpo.setColorAt(1, cor.darker(130));
        painter.setBrush(corpo);
        painter.setPen(QPen(cor.darker(160), 1.2));
        painter.drawPath(forma);

        // The label: a light band with the kind's own stripe and two lines of "print".
        painter.setClipPath(forma);
        // Ten degrees of hue per kind, counted from 0: product 12, of kind 1, gets 10. The 36
        // kinds use 0 to 350; a 37th would repeat the first.
        const QColor faixa = QColor::fromHsv((produto.indice - 1) / kNumeroMarcas * 10 % 360, 120, 230);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 225));
        // Spans the whole width of the box; the clip set above trims it to the package's outline.
        painter.drawRect(QRectF(0, 46, 100, 26));
        painter.setBrush(faixa);
        painter.drawRect(QRectF(0, 46, 100, 5));
        painter.setBrush(cor.darker(140));
        painter.drawRoundedRect(QRectF(34, 56, 32, 4), 2, 2);
        painter.drawRoundedRect(QRectF(40, 63, 20, 3), 1.5, 1.5);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    return png;
}

} // namespace demo
