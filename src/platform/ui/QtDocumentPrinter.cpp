#include "platform/ui/QtDocumentPrinter.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

#include <stdexcept>

QtDocumentPrinter::QtDocumentPrinter(QWidget *parent)
    : parent_(parent) {}

void QtDocumentPrinter::imprimir(const PrintJob &job) {
    QPrinter printer(QPrinter::HighResolution);
    if (!printer.isValid())
        throw std::runtime_error("nenhuma impressora disponível");
    printer.setDocName(job.nome);
    printer.setPageSize(job.pagina);
    printer.setFullPage(true);
    QPrintPreviewDialog dialog(&printer, parent_);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&job](QPrinter *device) {
        // The dialog's page setup may have changed the format: the document is laid out on A4.
        device->setPageSize(job.pagina);
        job.desenhar(*device);
    });
    dialog.exec();
}
