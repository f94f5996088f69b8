/*
 * Runs the poppler tools as child processes and turns their output into text, numbers or file
 * lists. Each function builds its arguments and hands them to rodar(), which waits for the tool
 * and returns its standard output or throws. No state is kept between calls, so paginas() runs
 * pdfinfo afresh each time.
 */
#include "support/pdf/PdfTools.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <stdexcept>

namespace {

QString rodar(const QString &programa, const QStringList &argumentos) {
    // An empty path means the tool was not found on the PATH; checking here gives that case its
    // own message.
    const QString caminho = QStandardPaths::findExecutable(programa);
    if (caminho.isEmpty())
        throw std::runtime_error(programa.toStdString() + " is not installed (poppler-utils)");
    QProcess processo;
    processo.start(caminho, argumentos);
    // The wait is at most 60 seconds and also fails if the process never started. The exit status
    // is tested before the code, which means something only after a normal exit.
    if (!processo.waitForFinished(60000) || processo.exitStatus() != QProcess::NormalExit ||
        processo.exitCode() != 0)
        throw std::runtime_error(
            (programa + QStringLiteral(" failed: ") + QString::fromUtf8(processo.readAllStandardError()))
                .toStdString());
    return QString::fromUtf8(processo.readAllStandardOutput());
}

} // namespace

QString PdfTools::texto(const QString &arquivo, int primeira, int ultima) {
    QStringList argumentos{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    // Zero or less leaves the option out, so the tool's own first or last page applies: (3, 0)
    // reads from page 3 to the end.
    if (primeira > 0)
        argumentos << QStringLiteral("-f") << QString::number(primeira);
    if (ultima > 0)
        argumentos << QStringLiteral("-l") << QString::number(ultima);
    // The "-" sends the text to standard output, where rodar() collects it.
    argumentos << arquivo << QStringLiteral("-");
    return rodar(QStringLiteral("pdftotext"), argumentos);
}

QString PdfTools::info(const QString &arquivo) {
    return rodar(QStringLiteral("pdfinfo"), {arquivo});
}

int PdfTools::paginas(const QString &arquivo) {
    // Multiline mode lets ^ match at the start of any line, as the page count is not on the first.
    static const QRegularExpression linha(QStringLiteral(R"(^Pages:\s+(\d+))"),
                                          QRegularExpression::MultilineOption);
    const auto m = linha.match(info(arquivo));
    if (!m.hasMatch())
        throw std::runtime_error("pdfinfo gave no page count");
    return m.captured(1).toInt();
}

QStringList PdfTools::imagens(const QString &arquivo) {
    QStringList linhas = rodar(QStringLiteral("pdfimages"), {QStringLiteral("-list"), arquivo})
                             .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two header lines: the titles and a rule.
    return linhas.mid(2);
}

// The tool pads page numbers to equal width, so sorting by name gives page order.
QStringList PdfTools::paraPng(const QString &arquivo, const QString &prefixo, int dpi) {
    rodar(QStringLiteral("pdftoppm"),
          {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), arquivo, prefixo});
    const QFileInfo base(prefixo);
    QStringList arquivos;
    for (const QFileInfo &f :
         QDir(base.absolutePath())
             .entryInfoList({base.fileName() + QStringLiteral("-*.png")}, QDir::Files, QDir::Name))
        arquivos << f.absoluteFilePath();
    return arquivos;
}
