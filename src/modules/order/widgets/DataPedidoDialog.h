#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;

// Picks the order's day between two dates (dataPedidoPicker): a calendar, "Cancelar" and "OK".
// An initial day outside the range opens at the nearest end of it.
class DataPedidoDialog : public QDialog {
    Q_OBJECT
public:
    DataPedidoDialog(QDate inicial, QDate minima, QDate maxima, QWidget *parent = nullptr);

    QDate data() const;
    QCalendarWidget *calendario() const { return calendario_; }

private:
    QCalendarWidget *calendario_;
};
