#pragma once

#include <QDialog>

// "Compartilhar Pedido": open the order's PDF or send it by e-mail. The answer is read after
// the dialog closes; "Cancelar" or closing it answers nothing.
class CompartilharPedidoDialog : public QDialog {
    Q_OBJECT
public:
    enum class Escolha { nenhuma, abrir, email };

    explicit CompartilharPedidoDialog(QWidget *parent = nullptr);
    Escolha escolha() const { return escolha_; }

private:
    Escolha escolha_ = Escolha::nenhuma;
};
