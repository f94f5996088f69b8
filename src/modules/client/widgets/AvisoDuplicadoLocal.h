#pragma once

#include <QFrame>

class QLabel;

// The pale amber box under a CPF or CNPJ that another client on this device already has (or
// under the state registration, with the registry's rate-limit text). The text is shown as plain
// text: it carries another client's name or a server's words.
class AvisoDuplicadoLocal : public QFrame {
    Q_OBJECT
public:
    enum class Icone { aviso, info };
    explicit AvisoDuplicadoLocal(Icone icone = Icone::aviso, QWidget *parent = nullptr);

    void setMensagem(const QString &mensagem);
    QString mensagem() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void refreshLook();

    Icone icone_;
    QLabel *icon_;
    QLabel *texto_;
};
