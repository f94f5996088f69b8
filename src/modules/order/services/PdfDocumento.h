#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPagedPaintDevice;

// A laid-out document: pages of blocks already placed, in points from the page's top-left
// corner. The document builders decide every position (so pagination is known before
// anything is drawn); PdfDocumento::desenhar draws the same pages on any paged device, a
// QPdfWriter for the file or a QPrinter for the print dialog.
//
// Text is plain text in runs of regular or bold type, drawn in the one document family
// ("Helvetica", or a face with its metrics) at whole point sizes, optionally scaled down.
struct PdfTrecho {
    QString texto;
    bool negrito = false;
};

struct PdfBloco {
    enum class Tipo { texto, retangulo, linha, imagem };
    Tipo tipo = Tipo::texto;
    QRectF area;
    // texto
    QList<PdfTrecho> trechos;
    int tamanho = 8;
    // The text is drawn at tamanho × escala, laid out in the area's width at that size: a table
    // cell shrinks a text that would otherwise break inside a word or a number.
    qreal escala = 1;
    QColor cor = Qt::black;
    Qt::Alignment alinhamento = Qt::AlignLeft;
    // retangulo: fill, optional rule around it and corner radius
    QColor fundo;
    QColor contorno;
    qreal espessura = 0;
    qreal raio = 0;
    // linha
    QLineF linha;
    // imagem: drawn into area whole (the builder has already cropped or fitted it)
    QImage imagem;
};

struct PdfPagina {
    QRectF recorte;         // where the flow may draw; what a block puts beyond it is cut
    QList<PdfBloco> blocos; // the flow, clipped to recorte
    QList<PdfBloco> rodape; // the footer, below recorte
};

class PdfDocumento {
public:
    QSizeF tamanhoPagina;
    qreal margem = 0;
    QList<PdfPagina> paginas;

    // Draws every page on the device, one device page per document page; the painter is
    // scaled so that one unit is one point whatever the device's resolution.
    void desenhar(QPagedPaintDevice &dispositivo) const;
    // The PDF file of the document (A4 pages as laid out), built in memory.
    QByteArray paraPdf(const QString &titulo = {}) const;
};

// Measuring and breaking text exactly as PdfDocumento draws it.
class PdfTexto {
public:
    static constexpr qreal kEntrelinha = 1.15; // line height as a multiple of the type size

    static qreal alturaLinha(int tamanho) { return tamanho * kEntrelinha; }
    // Width of the runs on one line, without breaking.
    static qreal largura(const QList<PdfTrecho> &trechos, int tamanho);
    // Number of lines the runs take in the width (words, then anywhere in a word too long
    // for a line; a "\n" starts a new line).
    static int linhas(const QList<PdfTrecho> &trechos, int tamanho, qreal largura);
    static qreal altura(const QList<PdfTrecho> &trechos, int tamanho, qreal largura) {
        return linhas(trechos, tamanho, largura) * alturaLinha(tamanho);
    }
};
