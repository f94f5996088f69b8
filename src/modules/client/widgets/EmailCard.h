#pragma once

#include "models/EmailCliente.h"

#include "modules/client/widgets/ContatoCard.h"

class QLabel;
class QLineEdit;

// One e-mail address of the client's e-mail section. Every edit hands the trimmed address on,
// valid or not: the check only drives the "E-mail inválido" text. The card writes nothing.
class EmailCard : public ContatoCard {
    Q_OBJECT
public:
    explicit EmailCard(QWidget *parent = nullptr);

    // Shows the entry at the card's position; with preencher the field takes its stored address.
    void mostrar(const EmailCliente &email, bool podeRemover, bool podeDefinirPadrao, bool preencher);

    std::function<void(const EmailCliente &)> onChanged;

protected:
    void refreshLook() override;

private:
    void salvarEmail();

    EmailCliente email_;
    QLineEdit *campo_;
    QLabel *erro_;
};
