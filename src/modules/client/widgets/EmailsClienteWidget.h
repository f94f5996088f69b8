#pragma once

#include "models/EmailCliente.h"
#include "modules/client/widgets/CartoesComPadrao.h"
#include "modules/client/widgets/EmailCard.h"
#include "modules/client/widgets/SecaoContatosCliente.h"

#include <functional>
#include <optional>

// The e-mails section of the client form: the client's addresses one card at a time, each
// checked as typed, with the default-address rule (one default, always first, never removed
// while it is the only address). Hands the whole working list to the form after every change;
// never touches the database.
class EmailsClienteWidget : public SecaoContatosCliente {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const QList<EmailCliente> &)>;

    // emails: the form's list, none when it holds no address.
    EmailsClienteWidget(std::optional<qint64> idCliente, const std::optional<QList<EmailCliente>> &emails,
                        OnChanged onChanged, QWidget *parent = nullptr);

    // The form's list after a rebuild; taken over only when it is another list (other length, or
    // another row by local or ERP id at some position).
    void setEmails(const std::optional<QList<EmailCliente>> &emails) { cartoes_.receber(emails); }

    QList<EmailCliente> emails() const { return cartoes_.valores(); }

protected:
    void adicionar() override { cartoes_.adicionarNovo(idCliente_); }

private:
    std::optional<qint64> idCliente_;
    OnChanged onChanged_;
    CartoesComPadrao<EmailCliente, EmailCard> cartoes_;
};
