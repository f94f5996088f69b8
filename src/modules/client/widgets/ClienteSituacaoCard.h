#pragma once

#include "models/Cliente.h"

#include <QFrame>

#include <optional>

class QLabel;

// The client's situation in the ERP, read-only, at the top of the client data: red with a block
// icon when the client is blocked, blue with an information icon otherwise. Hidden when the
// client has no situation text (an empty text still shows the card).
class ClienteSituacaoCard : public QFrame {
    Q_OBJECT
public:
    explicit ClienteSituacaoCard(QWidget *parent = nullptr);

    // The client the form was opened with; none for a new client.
    void setCliente(const std::optional<Cliente> &cliente);
    void setSituacao(const std::optional<QString> &descricaoSituacao, bool bloqueado);
    bool bloqueado() const { return bloqueado_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void refreshLook();

    QLabel *icon_;
    QLabel *caption_;
    QLabel *text_;
    bool bloqueado_ = false;
};
