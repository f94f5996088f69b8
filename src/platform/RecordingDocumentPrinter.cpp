/*
 * Runs a job's painting against a PDF writer over a byte array, then stores the bytes with the
 * job's name and page size.
 */
#include "platform/RecordingDocumentPrinter.h"

#include <QBuffer>
#include <QPdfWriter>

#include <stdexcept>

void RecordingDocumentPrinter::imprimir(const PrintJob &job) {
    // A failing printer throws before painting, so nothing is recorded.
    if (falhar)
        throw std::runtime_error("PlatformException(print_error)");
    QByteArray pdf;
    {
        // The scope ends the writer, then its buffer, before the bytes are stored.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(job.pagina);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        job.desenhar(writer);
    }
    impressos.append({job.nome, job.pagina, pdf});
}
