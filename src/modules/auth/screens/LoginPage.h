#pragma once

#include "core/config/EndpointConfigRepository.h"

#include <QWidget>

#include <memory>

class AppStateProvider;
class BusyButton;
class Clock;
class DrevantApiService;
class DrevantAuthService;
class HttpClient;
class IconButton;
class PreferenceStore;
class QLabel;
class QLineEdit;
struct LoginFailure;
struct LoginResult;
class UrlOpener;

// The first screen: signs the seller in against the identity platform (two-factor code, company
// group, update notice) and into the ERP, or enters by itself with a remembered login right
// after it is first shown. The work runs on a worker, one attempt at a time, while the buttons
// are disabled; the screen only shows questions, progress and failures.
//
// It leaves through signals: homeRequested (replace the route with "/home") and
// settingsRequested (open the endpoint settings, then call reloadSettings()).
class LoginPage : public QWidget {
    Q_OBJECT
public:
    // What the screen works with; anything not given is the process-wide one.
    struct Dependencies {
        EndpointConfigRepository endpoints{};
        PreferenceStore *preferences = nullptr;
        HttpClient *http = nullptr; // the identity platform's
        DrevantApiService *drevantApi = nullptr;
        DrevantAuthService *drevantAuth = nullptr;
        const Clock *clock = nullptr;
        UrlOpener *urlOpener = nullptr;
    };

    explicit LoginPage(AppStateProvider &appState, QWidget *parent = nullptr);
    LoginPage(AppStateProvider &appState, Dependencies dependencies, QWidget *parent = nullptr);
    ~LoginPage() override;

    // A login or a remembered entry is under way.
    bool isBusy() const { return busy_; }
    bool isPivraConfigured() const { return pivraConfigured_; }
    // The bold line under the status pill (what the login is doing); empty hides it.
    void setStatus(const QString &status);

public slots:
    // Reads the endpoint settings again for the status pill.
    void reloadSettings();
    void login();
    void enterWithRememberedLogin();

signals:
    void homeRequested();
    void settingsRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Runtime;

    QWidget *buildColumn();
    QWidget *buildFormCard();
    QWidget *buildPill();
    void setBusy(bool busy);
    void showFieldErrors(const QString &emailError, const QString &passwordError);
    void finish(const LoginResult &result);
    void showFailure(const LoginFailure &failure);
    void refreshStyle();

    AppStateProvider &appState_;
    std::shared_ptr<Runtime> runtime_;
    bool busy_ = false;
    bool pivraConfigured_ = false;
    bool rememberedEntryTried_ = false;
    bool passwordShown_ = false;

    QWidget *background_ = nullptr;
    QWidget *scroll_ = nullptr;
    IconButton *settingsButton_ = nullptr;
    QLabel *pillDot_ = nullptr;
    QLabel *pillText_ = nullptr;
    QLabel *status_ = nullptr;
    QLineEdit *email_ = nullptr;
    QLabel *emailError_ = nullptr;
    QLineEdit *password_ = nullptr;
    QLabel *passwordError_ = nullptr;
    QAction *eye_ = nullptr;
    BusyButton *loginButton_ = nullptr;
};
