#pragma once

#include "modules/order/PedidoExportador.h"

#include <QDialog>

class QRadioButton;

// "Exportar/Compartilhar Pedido": the report layout ("Padrão (tabular)" chosen at opening, or
// "Com fotos") and the four ways out; each emits `escolhido` with the layout and closes.
// "Cancelar" or closing emits nothing.
class ExportarPedidoDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExportarPedidoDialog(QWidget *parent = nullptr);

signals:
    void escolhido(PedidoExportador::Acao acao, PedidoExportador::Layout layout);

private:
    QRadioButton *padrao_;
    QRadioButton *comFotos_;
};
