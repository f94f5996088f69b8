/*
 * Asks for the ERP password again and runs the login on a worker thread while the dialog stays
 * open. connectToServer() checks the password, locks the controls through setConnecting() and
 * starts the call; the watcher's finished signal brings the answer back to the dialog's thread,
 * which either accepts or unlocks and shows the error. While connecting_ is set, a second attempt
 * and reject() are both ignored. showDrevantReloginDialog() settles which user to ask, runs the
 * dialog and reloads the tokens after a success.
 */
#include "widgets/DrevantReloginDialog.h"

#include "services/DrevantAuthService.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "utils/ThreadCalls.h"
#include "widgets/BusyButton.h"
#include "widgets/MessageDialog.h"
#include "widgets/PaintedIcons.h"
#include "widgets/ThemedIcon.h"

#include <QAction>
#include <QEvent>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QtConcurrent>

using namespace ThemeMetrics;

namespace {

// Plain text keeps a user name or a server message that contains markup from being rendered as
// rich text.
QLabel *plainLabel(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

DrevantReloginDialog::DrevantReloginDialog(const QString &usuario, LoginCall login, QWidget *parent)
    : QDialog(parent)
    , usuario_(usuario)
    , login_(std::move(login))
    , password_(new QLineEdit(this))
    , error_(plainLabel(QString(), this))
    , cancel_(new QPushButton(tr("Cancelar"), this))
    , connect_(new BusyButton(tr("Conectar"), this)) {
    setObjectName(QStringLiteral("drevantReloginDialog"));
    setWindowTitle(tr("Conectar ao servidor"));
    setModal(true);
    setMinimumWidth(420);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(kSpaceS);
    titleRow->addWidget(new IconLabel(&PaintedIcons::cloudOff, &AppTheme::Colors::accent, kIconSize, this));
    QLabel *title = plainLabel(windowTitle(), this);
    title->setProperty("role", "cardTitle");
    titleRow->addWidget(title, 1);

    QLabel *text =
        plainLabel(tr("Sua conexão expirou. Por favor, forneça novamente a senha para continuar."), this);

    auto *userRow = new QHBoxLayout;
    userRow->setSpacing(kSpaceM);
    userRow->addWidget(
        new IconLabel(&PaintedIcons::person, &AppTheme::Colors::textSecondary, kIconSize, this), 0,
        Qt::AlignVCenter);
    auto *userTexts = new QVBoxLayout;
    userTexts->setSpacing(0);
    QLabel *caption = plainLabel(tr("Usuário"), this);
    caption->setProperty("role", "hint");
    QLabel *name = plainLabel(usuario_, this);
    name->setObjectName(QStringLiteral("reloginUser"));
    name->setProperty("role", "sectionTitle");
    userTexts->addWidget(caption);
    userTexts->addWidget(name);
    userRow->addLayout(userTexts, 1);

    error_->setObjectName(QStringLiteral("reloginError"));
    error_->hide();

    QLabel *passwordLabel = plainLabel(tr("Senha"), this);
    passwordLabel->setProperty("role", "hint");
    password_->setObjectName(QStringLiteral("reloginPassword"));
    password_->setAccessibleName(tr("Senha"));
    password_->setEchoMode(QLineEdit::Password);
    // The bullet the user expects, whatever the platform style would draw.
    password_->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
    // Created without an icon; refreshIcons() supplies it at the end of the constructor and again
    // after each toggle.
    eye_ = password_->addAction(QIcon(), QLineEdit::TrailingPosition);
    eye_->setObjectName(QStringLiteral("togglePassword"));
    connect(eye_, &QAction::triggered, this, [this] {
        passwordShown_ = !passwordShown_;
        password_->setEchoMode(passwordShown_ ? QLineEdit::Normal : QLineEdit::Password);
        refreshIcons();
    });
    connect(password_, &QLineEdit::returnPressed, this, &DrevantReloginDialog::connectToServer);

    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setProperty("variant", "text");
    // QDialog lets Enter click an auto-default button, so with this left on, Enter in the password
    // field could cancel as well as connect.
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &DrevantReloginDialog::reject);
    connect_->setObjectName(QStringLiteral("connectButton"));
    connect_->setAutoDefault(false);
    connect(connect_, &QPushButton::clicked, this, &DrevantReloginDialog::connectToServer);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(kSpaceS);
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(connect_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSpaceXl, kSpaceXl, kSpaceXl, kSpaceL);
    layout->setSpacing(kSpaceM);
    layout->addLayout(titleRow);
    layout->addWidget(text);
    layout->addLayout(userRow);
    layout->addWidget(error_);
    layout->addWidget(passwordLabel);
    layout->addWidget(password_);
    layout->addSpacing(kSpaceS);
    layout->addLayout(buttons);

    refreshIcons();
    password_->setFocus();
}

// isVisibleTo() asks whether the label itself was hidden, so the message can be read even while
// the dialog is not on screen.
QString DrevantReloginDialog::errorMessage() const {
    return error_->isVisibleTo(this) ? error_->text() : QString();
}

// The icon and tooltip name what a click will do: a shown password gets the crossed eye and
// "Ocultar". The error colour is set here too, because a style sheet holds a fixed value that does
// not follow the theme.
void DrevantReloginDialog::refreshIcons() {
    const AppTheme::Colors &colors = AppTheme::current().colors;
    eye_->setIcon(passwordShown_ ? PaintedIcons::eyeOff(colors.textSecondary)
                                 : PaintedIcons::eye(colors.textSecondary));
    eye_->setToolTip(passwordShown_ ? tr("Ocultar") : tr("Mostrar"));
    error_->setStyleSheet(QStringLiteral("color: %1;").arg(colors.error.name()));
}

void DrevantReloginDialog::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange)
        refreshIcons();
    QDialog::changeEvent(event);
}

// An empty message hides the label, which is how a new attempt clears the previous error.
void DrevantReloginDialog::showError(const QString &message) {
    error_->setText(message);
    error_->setVisible(!message.isEmpty());
}

void DrevantReloginDialog::setConnecting(bool connecting) {
    connecting_ = connecting;
    password_->setEnabled(!connecting);
    eye_->setEnabled(!connecting);
    cancel_->setEnabled(!connecting);
    connect_->setBusy(connecting);
}

void DrevantReloginDialog::connectToServer() {
    // Both Enter and the button lead here, so this keeps a second login from starting beside the
    // first.
    if (connecting_)
        return;
    const QString senha = password_->text(); // as typed: blanks may be part of a password
    // Blanks count towards the length: one blank and five digits make 6 and pass, while five
    // characters stop here without a call to the server.
    if (senha.size() < kMinPasswordLength) {
        showError(tr("Informe a senha (mín. 6 caracteres)."));
        return;
    }
    showError(QString());
    setConnecting(true);

    // Owned by the dialog and connected before setFuture(), so a login that ends at once is still
    // reported.
    auto *watcher = new QFutureWatcher<QVariantMap>(this);
    QPointer<DrevantReloginDialog> guard(this);
    connect(watcher, &QFutureWatcher<QVariantMap>::finished, this, [this, guard, watcher] {
        const QVariantMap result = watcher->result();
        watcher->deleteLater();
        // An answer that arrives once the dialog is gone or hidden is dropped.
        if (!guard || !isVisible())
            return;
        setConnecting(false);
        // A missing key reads as false, so an empty map counts as a refusal and gets the general
        // message below.
        if (result.value(QStringLiteral("sucesso")).toBool()) {
            accept();
            return;
        }
        const QString message = result.value(QStringLiteral("mensagem")).toString();
        showError(message.isEmpty() ? tr("Não foi possível conectar.") : message);
    });
    // The worker gets copies of everything it needs and does not touch the dialog or its widgets
    // from its own thread.
    const LoginCall login = login_;
    const QString usuario = usuario_;
    watcher->setFuture(
        QtConcurrent::run(&longWorkPool(), [login, usuario, senha] { return login(usuario, senha); }));
}

// Esc, the window's close button and the cancel button all end up here, so this one check holds
// the dialog open during a login.
void DrevantReloginDialog::reject() {
    // Nothing leaves the dialog while the login is under way.
    if (!connecting_)
        QDialog::reject();
}

bool showDrevantReloginDialog(QWidget *context, const std::optional<QString> &login) {
    return showDrevantReloginDialog(context, login, DrevantAuthService::instance());
}

bool showDrevantReloginDialog(QWidget *context, const std::optional<QString> &login,
                              DrevantAuthService &auth) {
    // A login of blanks only counts as missing and falls back to the saved user.
    QString usuario = login.value_or(QString()).trimmed();
    if (usuario.isEmpty())
        usuario = auth.obterUsuarioSalvoParaReautenticacao().value_or(QString()).trimmed();
    // Checked before the notice as well, so a hidden context gets neither window.
    if (!context || !context->isVisible())
        return false;
    if (usuario.isEmpty()) {
        MessageDialog notice(
            QObject::tr("Usuário não identificado"),
            QObject::tr("Não foi possível obter o usuário desta sessão. Saia do aplicativo e faça "
                        "login novamente."),
            context);
        notice.addButton(QObject::tr("OK"), true, MessageDialog::ButtonStyle::Text,
                         QStringLiteral("okButton"));
        notice.exec();
        return false;
    }
    // The service is captured by reference and called on a pool thread, so it must outlive the
    // login.
    DrevantReloginDialog dialog(
        usuario, [&auth](const QString &u, const QString &s) { return auth.login(u, s); }, context);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Reached only after an accepted login, so a cancelled dialog leaves the tokens alone.
    auth.carregarTokens();
    return true;
}
