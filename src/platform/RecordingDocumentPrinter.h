#pragma once

#include "platform/DocumentPrinter.h"

#include <QByteArray>
#include <QList>

// Prints into a PDF in memory and records each job (tests): what a person would have seen in
// the preview can be read back with the PDF tools.
class RecordingDocumentPrinter : public DocumentPrinter {
public:
    struct Impresso {
        QString nome;
        QPageSize pagina;
        QByteArray pdf; // the pages the job painted
    };

    bool falhar = false; // the dialog cannot be shown
    QList<Impresso> impressos;

    void imprimir(const PrintJob &job) override;
};
