#pragma once

#include <QString>
#include <QStringList>

// The poppler command-line tools, run on a PDF file for the document tests. A tool that is
// missing or fails throws std::runtime_error: the tests fail, never skip.
namespace PdfTools {

// pdftotext -layout of the whole file, or of pages primeira..ultima (counted from 1).
QString texto(const QString &arquivo, int primeira = 0, int ultima = 0);
// pdfinfo's output ("Pages:", "Page size:" ...).
QString info(const QString &arquivo);
int paginas(const QString &arquivo);
// The image rows of pdfimages -list (header lines left out).
QStringList imagens(const QString &arquivo);
// pdftoppm -png at the resolution: writes <prefixo>-<n>.png per page; gives the files written.
QStringList paraPng(const QString &arquivo, const QString &prefixo, int dpi = 110);

} // namespace PdfTools
