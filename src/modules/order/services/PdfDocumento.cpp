/*
 * Paints documents whose blocks already have their places, and measures text for the code that
 * places them. Measuring and drawing both build their lines in montar, so a height computed
 * beforehand is the height painted later. paraPdf sets up a writer in memory and hands it to
 * desenhar, which goes through the pages and gives each block to desenharBloco.
 */
#include "modules/order/services/PdfDocumento.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// Pixel sizes at one unit per point: the same type size on any device the painter is scaled to.
QFont fonte(int tamanho) {
    QFont font;
    font.setFamilies({QStringLiteral("Helvetica"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::Helvetica);
    font.setPixelSize(tamanho);
    // Without hinting the glyph widths are not fitted to a device's pixels, so lines break alike
    // on each device.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Joins the runs into one text, with bold as format ranges over it, and breaks it into lines of
// fixed height.
std::unique_ptr<QTextLayout> montar(const QList<PdfTrecho> &trechos, int tamanho, qreal largura,
                                    Qt::Alignment alinhamento, bool quebrar) {
    QString texto;
    QList<QTextLayout::FormatRange> formatos;
    for (const PdfTrecho &trecho : trechos) {
        if (trecho.negrito && !trecho.texto.isEmpty()) {
            QTextCharFormat negrito;
            negrito.setFontWeight(QFont::Bold);
            // The range starts where the joined text ends so far: after a bold "CEP: " of five
            // characters, the value begins at 5 and stays regular.
            formatos.append({static_cast<int>(texto.size()), static_cast<int>(trecho.texto.size()), negrito});
        }
        texto += trecho.texto;
    }
    // One character replaces one character, so the ranges above keep their places.
    texto.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(texto, fonte(tamanho));
    QTextOption opcao;
    opcao.setWrapMode(quebrar ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    opcao.setAlignment(alinhamento & Qt::AlignHorizontal_Mask);
    layout->setTextOption(opcao);
    layout->setFormats(formatos);
    layout->beginLayout();
    qreal y = 0;
    for (QTextLine linha = layout->createLine(); linha.isValid(); linha = layout->createLine()) {
        // Without wrapping the width is practically unlimited; with it, at least 1, even for an
        // area of no width.
        linha.setLineWidth(quebrar ? std::max<qreal>(largura, 1) : std::numeric_limits<int>::max() / 4.0);
        // The extra leading goes above the glyphs, half of it, so a line sits centred in its height.
        linha.setPosition(QPointF(0, y + (PdfTexto::alturaLinha(tamanho) - linha.height()) / 2));
        // Advances by the fixed height, 9.2 at size 8, and not by the font's own: PdfTexto::altura
        // multiplies the line count by the same figure.
        y += PdfTexto::alturaLinha(tamanho);
    }
    layout->endLayout();
    return layout;
}

void desenharBloco(QPainter &painter, const PdfBloco &bloco) {
    switch (bloco.tipo) {
    case PdfBloco::Tipo::texto: {
        // Laid out in the width before scaling: an area 30 wide at scale 0.75 gives lines of 40,
        // which the painter shrinks back to 30.
        const auto layout =
            montar(bloco.trechos, bloco.tamanho, bloco.area.width() / bloco.escala, bloco.alinhamento, true);
        painter.save();
        painter.translate(bloco.area.topLeft());
        painter.scale(bloco.escala, bloco.escala);
        painter.setPen(bloco.cor);
        layout->draw(&painter, QPointF(0, 0));
        painter.restore();
        break;
    }
    case PdfBloco::Tipo::retangulo:
        // No rule means no pen at all, since a pen of width 0 would still draw a hairline.
        painter.setPen(bloco.contorno.isValid() && bloco.espessura > 0 ? QPen(bloco.contorno, bloco.espessura)
                                                                       : QPen(Qt::NoPen));
        painter.setBrush(bloco.fundo.isValid() ? QBrush(bloco.fundo) : QBrush(Qt::NoBrush));
        if (bloco.raio > 0)
            painter.drawRoundedRect(bloco.area, bloco.raio, bloco.raio);
        else
            painter.drawRect(bloco.area);
        break;
    case PdfBloco::Tipo::linha:
        painter.setPen(QPen(bloco.cor, bloco.espessura, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(bloco.linha);
        break;
    case PdfBloco::Tipo::imagem:
        painter.drawImage(bloco.area, bloco.imagem);
        break;
    }
}

} // namespace

qreal PdfTexto::largura(const QList<PdfTrecho> &trechos, int tamanho) {
    const auto layout = montar(trechos, tamanho, 0, Qt::AlignLeft, false);
    qreal maior = 0;
    // A text with line breaks is as wide as its widest line.
    for (int i = 0; i < layout->lineCount(); ++i)
        maior = std::max(maior, layout->lineAt(i).naturalTextWidth());
    return maior;
}

int PdfTexto::linhas(const QList<PdfTrecho> &trechos, int tamanho, qreal largura) {
    // Even an empty text takes up one line.
    return std::max(1, montar(trechos, tamanho, largura, Qt::AlignLeft, true)->lineCount());
}

void PdfDocumento::desenhar(QPagedPaintDevice &dispositivo) const {
    QPainter painter(&dispositivo);
    // 1 on a device of 72 dots per inch, about 8.33 on one of 600.
    const qreal escala = dispositivo.logicalDpiX() / 72.0;
    for (qsizetype i = 0; i < paginas.size(); ++i) {
        if (i > 0)
            dispositivo.newPage();
        // Reset first, or the scale would multiply from page to page. newPage comes only between
        // pages because the device opens with one.
        painter.resetTransform();
        painter.scale(escala, escala);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(paginas.at(i).recorte);
        for (const PdfBloco &bloco : paginas.at(i).blocos)
            desenharBloco(painter, bloco);
        // The footer lies outside recorte and would be cut away.
        painter.setClipping(false);
        for (const PdfBloco &bloco : paginas.at(i).rodape)
            desenharBloco(painter, bloco);
    }
}

QByteArray PdfDocumento::paraPdf(const QString &titulo) const {
    QByteArray bytes;
    {
        // The inner scope destroys the writer, then the buffer, before bytes is returned. The page
        // has no margins of its own, as the blocks' positions already include them.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        writer.setTitle(titulo);
        writer.setCreator(QStringLiteral("Tarnelo"));
        desenhar(writer);
    }
    return bytes;
}
