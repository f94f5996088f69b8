#pragma once

#include "platform/DocumentPrinter.h"

#include <QPointer>
#include <QWidget>

// The desktop's print preview (QPrintPreviewDialog over a QPrinter), parented to a window.
class QtDocumentPrinter : public DocumentPrinter {
public:
    explicit QtDocumentPrinter(QWidget *parent = nullptr);
    void imprimir(const PrintJob &job) override;

private:
    QPointer<QWidget> parent_;
};
