#pragma once

#include <QPageSize>
#include <QString>

#include <functional>

class QPagedPaintDevice;

// One document handed to the print dialog. Qt cannot print PDF bytes, so the job paints its
// pages on whatever device the dialog prints or previews on.
struct PrintJob {
    QString nome;     // the job's name in the print queue
    QPageSize pagina; // forced on the printer, whatever the dialog offers
    std::function<void(QPagedPaintDevice &)> desenhar;
};

// The system's print dialog with a preview. Runs on the user-interface thread.
class DocumentPrinter {
public:
    virtual ~DocumentPrinter() = default;

    // Returns once the dialog is closed, printed or cancelled. Throws std::runtime_error when
    // the dialog cannot be shown.
    virtual void imprimir(const PrintJob &job) = 0;
};
