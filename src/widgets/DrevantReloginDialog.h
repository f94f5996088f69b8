#pragma once

#include <QDialog>
#include <QVariantMap>

#include <functional>
#include <optional>

class BusyButton;
class DrevantAuthService;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the password again when the ERP API session expired, and logs in with it. The
// dialog stays open on a refusal, showing why, so the user can correct the password; it closes
// with accept() only after a successful login.
class DrevantReloginDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinPasswordLength = 6;
    // The ERP login: "sucesso" and "mensagem", as DrevantAuthService::login answers. Runs on a
    // worker; it must not throw.
    using LoginCall = std::function<QVariantMap(const QString &usuario, const QString &senha)>;

    DrevantReloginDialog(const QString &usuario, LoginCall login, QWidget *parent = nullptr);

    bool isConnecting() const { return connecting_; }
    QString errorMessage() const;

public slots:
    void reject() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void connectToServer();
    void setConnecting(bool connecting);
    void showError(const QString &message);
    void refreshIcons();

    QString usuario_;
    LoginCall login_;
    bool connecting_ = false;
    bool passwordShown_ = false;
    QLineEdit *password_;
    QAction *eye_;
    QLabel *error_;
    QPushButton *cancel_;
    BusyButton *connect_;
};

// Asks the user of `login` (else the user of the last ERP login) for the password and logs in
// to the ERP API. True only when the login succeeded (the new tokens are then in use); false
// when the dialog was cancelled, no user is known (after telling so), or `context` is no longer
// shown. Never throws.
bool showDrevantReloginDialog(QWidget *context, const std::optional<QString> &login);
bool showDrevantReloginDialog(QWidget *context, const std::optional<QString> &login,
                              DrevantAuthService &auth);
