#pragma once

#include "modules/auth/models/PivraLoginResult.h"

#include <QDialog>

#include <functional>
#include <optional>

class BusyButton;
class QLineEdit;
class QPushButton;

// Asks for the security code of a two-factor challenge and verifies it. A refused code leaves
// the dialog open with the reason in the message bar (laid out above the buttons), for another try; a
// verified code closes it with the session. "Cancelar" (or Esc, while nothing runs) closes it without one.
class TwoFactorDialog : public QDialog {
    Q_OBJECT
public:
    // Checks a code; runs on a worker and may throw (the reason is shown).
    using Verify = std::function<PivraLoginResult(const QString &code)>;

    TwoFactorDialog(const TwoFactorChallenge &challenge, Verify verify, QWidget *parent = nullptr);

    // The session of the verified code; none when cancelled or answered with another challenge.
    const std::optional<PivraSession> &session() const { return session_; }
    bool isVerifying() const { return verifying_; }

public slots:
    void reject() override;

private:
    void validate();
    void setVerifying(bool verifying);

    Verify verify_;
    std::optional<PivraSession> session_;
    bool verifying_ = false;
    QLineEdit *code_;
    QPushButton *cancel_;
    BusyButton *validate_;
};
