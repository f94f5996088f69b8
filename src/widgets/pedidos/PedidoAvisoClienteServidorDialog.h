#pragma once

class QDialog;
class QWidget;

// The note about an order whose client the company's system no longer lists, so that the client
// remains only on this device. Opens without blocking over `parent` and deletes itself when
// closed; it changes nothing. Shown by the order list and the order form.
QDialog *showPedidoAvisoClienteServidorDialog(QWidget *parent);
