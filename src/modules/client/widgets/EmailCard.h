#pragma once

#include "models/EmailCliente.h"

#include <QFrame>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

// One e-mail address of the client's e-mail section. Every edit hands the trimmed address on,
// valid or not: the check only drives the "E-mail inválido" text. The card writes nothing.
class EmailCard : public QFrame {
    Q_OBJECT
public:
    explicit EmailCard(QWidget *parent = nullptr);

    // Shows the entry at the card's position; with preencher the field takes its stored address.
    void mostrar(const EmailCliente &email, bool podeRemover, bool podeDefinirPadrao, bool preencher);

    std::function<void()> onRemover;
    std::function<void()> onDefinirPadrao;
    std::function<void(const EmailCliente &)> onChanged;

protected:
    void changeEvent(QEvent *event) override;

private:
    void salvarEmail();
    void refreshLook();

    EmailCliente email_;
    QLabel *icon_;
    QLabel *title_;
    QToolButton *definirPadrao_;
    QLabel *estrelaPadrao_;
    QToolButton *remover_;
    QLineEdit *campo_;
    QLabel *erro_;
};
