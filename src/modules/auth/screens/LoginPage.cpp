/*
 * Shows the login form and runs each login attempt on a worker, while the widgets stay on the
 * user-interface thread. A typed login and a remembered one take the same path: turn busy, start
 * the flow in a pool, and end in finish(), which reports a failure, frees the form and announces
 * success last. Questions the flow asks on the way come back through an interaction object that
 * opens dialogs on the user-interface thread while the worker waits. Services and flow sit in a
 * shared runtime that a login job holds too, so deleting the page does not take them from a
 * running login.
 */
#include "modules/auth/screens/LoginPage.h"

#include "database/DatabaseHelper.h"
#include "modules/auth/screens/CompanyGroupSelectionDialog.h"
#include "modules/auth/screens/LoginBackground.h"
#include "modules/auth/screens/PivraUpdateNotice.h"
#include "modules/auth/screens/TwoFactorDialog.h"
#include "modules/auth/services/ErpUserLinker.h"
#include "modules/auth/services/LoginFlow.h"
#include "modules/auth/services/LoginInteraction.h"
#include "modules/auth/services/RememberedPivraLoginService.h"
#include "platform/Clock.h"
#include "platform/PreferenceStore.h"
#include "platform/ui/QtUrlOpener.h"
#include "services/DrevantApiService.h"
#include "services/DrevantAuthService.h"
#include "services/UsuarioPermissaoService.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "utils/AppVersion.h"
#include "utils/ThreadCalls.h"
#include "widgets/BrandLogo.h"
#include "widgets/BusyButton.h"
#include "widgets/MessageBar.h"
#include "widgets/MessageDialog.h"
#include "widgets/PaintedIcons.h"
#include "widgets/ThemedIcon.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QFutureWatcher>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <atomic>

using namespace ThemeMetrics;

namespace {

constexpr int kColumnMaxWidth = 430;
// Side of the square status dot; refreshStyle() rounds its corners by half of this, 10 / 2 = 5,
// which makes it a circle.
constexpr int kPillDot = 10;

// Plain text format keeps markup in a string from being interpreted. Wrapping is on by default, so
// callers whose text must stay on one line turn it off again.
QLabel *plainLabel(const QString &text, QWidget *parent, const char *role = nullptr) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (role)
        label->setProperty("role", role);
    return label;
}

} // namespace

// ---- What the login asks, answered with this screen's dialogs

namespace {

// Answers the login's questions from its worker by showing dialogs on the user-interface thread
// and waiting for them. Once the screen is gone, every question gets "no".
class ScreenInteraction : public LoginInteraction {
public:
    ScreenInteraction(QPointer<LoginPage> page, UrlOpener &opener)
        : page_(std::move(page))
        , opener_(opener) {}

    std::optional<PivraSession> twoFactorSession(const TwoFactorChallenge &challenge,
                                                 const Verify &verify) override {
        // Stays empty if the page is gone, which the flow receives as "no session". The lambda may
        // fill this local by reference because onUiThread() returns only after the call has run.
        std::optional<PivraSession> session;
        onUiThread([&] {
            TwoFactorDialog dialog(challenge, verify, page_);
            dialog.exec();
            // Read while the dialog still exists; it is empty after a cancel.
            session = dialog.session();
        });
        return session;
    }
    std::optional<CompanyGroupAccess> chooseCompanyGroup(const QList<CompanyGroupAccess> &groups) override {
        std::optional<CompanyGroupAccess> chosen;
        onUiThread([&] { chosen = CompanyGroupSelectionDialog::choose(page_, groups); });
        return chosen;
    }
    bool confirmUpdate(const PivraManagedAppUpdateDecision &decision) override {
        // Starts as false so that a login whose screen is gone does not go on past the update
        // question.
        bool proceed = false;
        onUiThread([&] { proceed = PivraUpdateNotice::ask(page_, decision, opener_); });
        return proceed;
    }
    void setStatus(const QString &status) override {
        onUiThread([&] { page_->setStatus(status); });
    }
    bool isShown() const override { return shown.load(); }

    // Atomic because the page writes it on the user-interface thread, in its show and hide events
    // and its destructor, while isShown() can be asked from the worker.
    std::atomic<bool> shown{false};

private:
    // The page is only looked at on its own thread, where it can be gone but not half gone.
    void onUiThread(const std::function<void()> &call) {
        // The application object names the thread here, not the page, because the page may already
        // be deleted when the worker asks.
        callOnThreadOf(QCoreApplication::instance(), [this, &call] {
            if (page_)
                call();
        });
    }

    QPointer<LoginPage> page_;
    UrlOpener &opener_;
};

} // namespace

// Everything a login needs, kept alive by the worker that runs it even if the screen goes.
struct LoginPage::Runtime {
    // Dependencies that are not given fall back to the process-wide ones. Those that are given are
    // kept as references, so they must outlive this runtime, which can itself outlive the page
    // while a login job still holds it.
    Runtime(LoginPage *page, AppStateProvider &appState, const Dependencies &d)
        : endpoints(d.endpoints)
        , drevantApi(d.drevantApi ? *d.drevantApi : DrevantApiService::instance())
        , drevantAuth(d.drevantAuth ? *d.drevantAuth : DrevantAuthService::instance())
        , clock(d.clock ? *d.clock : Clock::system())
        , auth(endpoints, d.http)
        , updates(endpoints, d.http)
        , remembered(d.preferences ? *d.preferences : PreferenceStore::instance(), clock)
        , permissoes(drevantApi)
        , linker(drevantApi, DatabaseHelper::instance(), permissoes, clock)
        , opener(d.urlOpener ? *d.urlOpener : defaultOpener)
        , interaction(page, opener)
        , flow(LoginFlow::Services{auth, updates, endpoints, remembered, linker, drevantAuth,
                                   DatabaseHelper::instance(), clock},
               appState, interaction) {}

    // Members are built in the order declared here, whatever the initialiser list says. Services
    // come after the endpoints and references they are built from, and the flow comes last because
    // it takes nearly all of them.
    EndpointConfigRepository endpoints;
    DrevantApiService &drevantApi;
    DrevantAuthService &drevantAuth;
    const Clock &clock;
    PivraAuthService auth;
    PivraManagedAppUpdateService updates;
    RememberedPivraLoginService remembered;
    UsuarioPermissaoService permissoes;
    ErpUserLinker linker;
    // Must stay above `opener`, which refers to it when no other opener is given.
    QtUrlOpener defaultOpener;
    UrlOpener &opener;
    // Holds the page only through a QPointer, so the runtime never keeps the page alive, while the
    // page shares ownership of the runtime.
    ScreenInteraction interaction;
    LoginFlow flow;
};

// ---- The screen

LoginPage::LoginPage(AppStateProvider &appState, QWidget *parent)
    : LoginPage(appState, Dependencies{}, parent) {}

// The runtime comes first and only stores the page pointer, as no widget exists yet. The widgets
// follow, and the first styling comes after them because it looks some of them up by name.
LoginPage::LoginPage(AppStateProvider &appState, Dependencies dependencies, QWidget *parent)
    : QWidget(parent)
    , appState_(appState)
    , runtime_(std::make_shared<Runtime>(this, appState, dependencies)) {
    setObjectName(QStringLiteral("loginPage"));
    // Created before the scroll area and the settings button, so it lies beneath both of them.
    background_ = new LoginBackground(this);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The viewport leaves its own background unpainted, to let background_ behind it show through.
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto *contentLayout = new QHBoxLayout(content);
    contentLayout->setContentsMargins(kSpaceXl, kSpaceXl * 2, kSpaceXl, kSpaceXl);
    contentLayout->addStretch();
    // Being the only item with a stretch factor, the column takes the width first, up to its
    // maximum; the two stretches share the rest equally. With 1000 pixels between the margins the
    // column gets 430 and each side 285, which keeps it centred.
    contentLayout->addWidget(buildColumn(), 1);
    contentLayout->addStretch();
    // This makes the column a descendant of the page. The findChild() calls in refreshStyle() find
    // nothing before it.
    scroll->setWidget(content);
    scroll_ = scroll;

    settingsButton_ = new IconButton(&PaintedIcons::settings, &AppTheme::Colors::onSurface, this);
    settingsButton_->setObjectName(QStringLiteral("settingsButton"));
    settingsButton_->setToolTip(tr("Configuracoes"));
    settingsButton_->setIconSize(QSize(kIconSize, kIconSize));
    settingsButton_->setCursor(Qt::PointingHandCursor);
    connect(settingsButton_, &QToolButton::clicked, this, [this] {
        if (!busy_)
            emit settingsRequested();
    });

    // The first styling shows the pill as not configured, since pivraConfigured_ starts as false.
    // reloadSettings() reads the real state in the background and styles again when it has it.
    refreshStyle();
    reloadSettings();
}

LoginPage::~LoginPage() {
    // A login job may still hold the runtime after this, and from here on isShown() tells it that
    // there is no screen.
    runtime_->interaction.shown = false;
}

// Returns the column without a parent; adding it to the content's layout gives it one. Object
// names set here and in the two builders below are also the keys by which refreshStyle() finds
// several of these widgets.
QWidget *LoginPage::buildColumn() {
    auto *column = new QWidget;
    column->setMaximumWidth(kColumnMaxWidth);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpaceM);

    layout->addWidget(new BrandLogo(column), 0, Qt::AlignHCenter);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(kSpaceS);
    titleRow->addStretch();
    QLabel *name = plainLabel(QStringLiteral("Tarnelo"), column);
    name->setObjectName(QStringLiteral("loginTitle"));
    // Without wrapping, the two halves of the title stay side by side on one line.
    name->setWordWrap(false);
    QLabel *v2 = plainLabel(QStringLiteral("V2"), column);
    v2->setObjectName(QStringLiteral("loginTitleAccent"));
    v2->setWordWrap(false);
    titleRow->addWidget(name);
    titleRow->addWidget(v2);
    titleRow->addStretch();
    layout->addLayout(titleRow);

    QLabel *tagline = plainLabel(tr("Mais vendas. Mais resultados. Sempre com você."), column, "hint");
    tagline->setAlignment(Qt::AlignHCenter);
    layout->addWidget(tagline);
    layout->addWidget(buildPill(), 0, Qt::AlignHCenter);

    status_ = plainLabel(QString(), column);
    status_->setObjectName(QStringLiteral("loginStatus"));
    status_->setAlignment(Qt::AlignHCenter);
    // A hidden label takes no room in the layout, so the form moves down only once setStatus() has
    // something to show.
    status_->hide();
    layout->addWidget(status_);
    layout->addSpacing(kSpaceS);
    layout->addWidget(buildFormCard());
    layout->addSpacing(kSpaceS);

    QLabel *version = plainLabel(tr("Versão ") + AppVersion::getFullVersion(), column, "hint");
    version->setObjectName(QStringLiteral("loginVersion"));
    version->setAlignment(Qt::AlignHCenter);
    layout->addWidget(version);
    QLabel *footer = plainLabel(tr("Corvenne · Força de vendas conectada ao seu ERP"), column, "hint");
    footer->setObjectName(QStringLiteral("loginFooter"));
    footer->setAlignment(Qt::AlignHCenter);
    layout->addWidget(footer);
    layout->addStretch();
    return column;
}

// Sets up only the structure. The dot's colour and the text depend on pivraConfigured_ and are
// filled in by refreshStyle().
QWidget *LoginPage::buildPill() {
    auto *pill = new QFrame;
    pill->setObjectName(QStringLiteral("pivraPill"));
    auto *layout = new QHBoxLayout(pill);
    layout->setContentsMargins(kSpaceM, kSpaceXs + 2, kSpaceM, kSpaceXs + 2);
    layout->setSpacing(kSpaceS);
    pillDot_ = new QLabel(pill);
    pillDot_->setObjectName(QStringLiteral("pivraPillDot"));
    pillDot_->setFixedSize(kPillDot, kPillDot);
    pillText_ = plainLabel(QString(), pill);
    pillText_->setObjectName(QStringLiteral("pivraPillText"));
    pillText_->setWordWrap(false);
    layout->addWidget(pillDot_);
    layout->addWidget(pillText_);
    return pill;
}

// Fields, error labels and button go on an inner form, which is then placed in the styled card.
// The error labels start hidden and are switched by showFieldErrors().
QWidget *LoginPage::buildFormCard() {
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(kSpaceS, kSpaceS, kSpaceS, kSpaceS);
    layout->setSpacing(kSpaceS);
    const AppTheme::Colors &colors = AppTheme::current().colors;

    email_ = new QLineEdit(form);
    email_->setObjectName(QStringLiteral("emailField"));
    email_->setPlaceholderText(tr("E-mail do Pivra"));
    email_->setAccessibleName(tr("E-mail do Pivra"));
    // These hints steer on-screen keyboards and do not validate; login() itself only checks that
    // the field is not empty.
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    email_->addAction(PaintedIcons::mail(colors.textSecondary), QLineEdit::LeadingPosition)
        ->setObjectName(QStringLiteral("emailIcon"));
    emailError_ = plainLabel(QString(), form);
    emailError_->setObjectName(QStringLiteral("emailError"));
    emailError_->hide();

    password_ = new QLineEdit(form);
    password_->setObjectName(QStringLiteral("passwordField"));
    password_->setPlaceholderText(tr("Senha"));
    password_->setAccessibleName(tr("Senha"));
    password_->setEchoMode(QLineEdit::Password);
    password_->addAction(PaintedIcons::lock(colors.textSecondary), QLineEdit::LeadingPosition)
        ->setObjectName(QStringLiteral("passwordIcon"));
    // Gets its icon and tooltip from refreshStyle(), which picks them to match passwordShown_.
    eye_ = password_->addAction(QIcon(), QLineEdit::TrailingPosition);
    eye_->setObjectName(QStringLiteral("togglePassword"));
    connect(eye_, &QAction::triggered, this, [this] {
        // The flag flips first because both the echo mode and the restyling below are derived from
        // it.
        passwordShown_ = !passwordShown_;
        password_->setEchoMode(passwordShown_ ? QLineEdit::Normal : QLineEdit::Password);
        refreshStyle();
    });
    passwordError_ = plainLabel(QString(), form);
    passwordError_->setObjectName(QStringLiteral("passwordError"));
    passwordError_->hide();
    // Return in the e-mail field moves on to the password, and Return there logs in. setFocus()
    // has overloads, so qOverload<>() picks the one without arguments.
    connect(email_, &QLineEdit::returnPressed, password_, qOverload<>(&QWidget::setFocus));
    connect(password_, &QLineEdit::returnPressed, this, &LoginPage::login);

    loginButton_ = new BusyButton(tr("Entrar"), form);
    loginButton_->setObjectName(QStringLiteral("loginButton"));
    loginButton_->setCursor(Qt::PointingHandCursor);
    loginButton_->setFixedHeight(44);
    // The button and the Return key share this slot, and its busy check turns a second trigger
    // into nothing.
    connect(loginButton_, &QPushButton::clicked, this, &LoginPage::login);

    layout->addWidget(email_);
    layout->addWidget(emailError_);
    layout->addWidget(password_);
    layout->addWidget(passwordError_);
    layout->addSpacing(kSpaceS);
    layout->addWidget(loginButton_);
    // A frosted panel in the theme's surface colour (restyled with the theme), lifted by a shadow.
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("loginFormCard"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    cardLayout->addWidget(form);
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 6);
    // An alpha of 40 out of 255 is about 16 percent black.
    shadow->setColor(QColor(0, 0, 0, 40));
    // The card takes ownership of the effect.
    card->setGraphicsEffect(shadow);
    return card;
}

// ---- Look

void LoginPage::refreshStyle() {
    // Rebuilds the looks from the current theme and from pivraConfigured_, passwordShown_ and
    // busy_, so callers change the flag first and then call this. Widgets found by name are used
    // directly: a name changed in a builder must be changed here and in the `#name` selectors as
    // well.
    const AppTheme::Colors &c = AppTheme::current().colors;
    findChild<QLabel *>(QStringLiteral("loginTitle"))
        ->setStyleSheet(
            QStringLiteral("font-size: 30px; font-weight: 700; color: %1;").arg(c.onSurface.name()));
    findChild<QLabel *>(QStringLiteral("loginTitleAccent"))
        ->setStyleSheet(
            QStringLiteral("font-size: 30px; font-weight: 700; color: %1;").arg(c.secondary.name()));
    status_->setStyleSheet(QStringLiteral("font-weight: 700;"));
    const QString errorSheet =
        QStringLiteral("color: %1; font-size: %2px;").arg(c.error.name()).arg(kSmallTextPx);
    emailError_->setStyleSheet(errorSheet);
    passwordError_->setStyleSheet(errorSheet);

    // HexArgb keeps the alpha in the colour's text, which plain name() would drop. A white surface
    // at 0.85 becomes #d9ffffff, as 0.85 of 255 is about 217, or d9.
    QColor pillFill = c.surface;
    pillFill.setAlphaF(0.85f);
    findChild<QFrame *>(QStringLiteral("pivraPill"))
        ->setStyleSheet(
            QStringLiteral("QFrame#pivraPill { background: %1; border: 1px solid %2; border-radius: 14px; }")
                .arg(pillFill.name(QColor::HexArgb), c.cardBorder.name()));
    // The card is a little more opaque in the dark theme. In the sheet below, the first arg()
    // fills %1 and %2 together and the second puts the radius into %3.
    QColor cardFill = c.surface;
    cardFill.setAlphaF(AppTheme::current().dark ? 0.92f : 0.88f);
    findChild<QFrame *>(QStringLiteral("loginFormCard"))
        ->setStyleSheet(QStringLiteral("QFrame#loginFormCard { background: %1; border: 1px solid %2; "
                                       "border-radius: %3px; }")
                            .arg(cardFill.name(QColor::HexArgb), c.cardBorder.name())
                            .arg(kCardRadius));
    // Green when configured, amber otherwise. Amber also covers settings that are not read yet or
    // could not be read.
    const QColor dot = pivraConfigured_ ? QColor(0x2E, 0x7D, 0x32) : QColor(0xF9, 0xA8, 0x25);
    pillDot_->setStyleSheet(
        QStringLiteral("background: %1; border-radius: %2px;").arg(dot.name()).arg(kPillDot / 2));
    pillText_->setText(tr("Pivra: ") + (pivraConfigured_ ? tr("configurado") : tr("não configurado")));

    eye_->setIcon(passwordShown_ ? PaintedIcons::eyeOff(c.textSecondary)
                                 : PaintedIcons::eye(c.textSecondary));
    eye_->setToolTip(passwordShown_ ? tr("Ocultar") : tr("Mostrar"));
    // The icon is taken away during a login, when setBusy() changes the text to "Entrando...".
    loginButton_->setIcon(busy_ ? QIcon() : PaintedIcons::login(c.onLeading));
    // The gradient runs from the primary colour to one 25 percent lighter. Hovering lightens both
    // ends, to 110 and 135, so the whole button brightens.
    loginButton_->setStyleSheet(
        QStringLiteral(
            "QPushButton#loginButton { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, "
            "stop:1 %2); color: %3; border: none; border-radius: 20px; font-size: 15px; }"
            "QPushButton#loginButton:hover { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
            "stop:0 %4, stop:1 %5); }"
            "QPushButton#loginButton:disabled { background: %6; color: %7; border: none; border-radius: "
            "20px; }")
            .arg(c.primary.name(), c.primary.lighter(125).name(), c.onLeading.name(),
                 c.primary.lighter(110).name(), c.primary.lighter(135).name(),
                 QColor(0x9E, 0x9E, 0x9E).name(), QColor(Qt::white).name()));
}

void LoginPage::changeEvent(QEvent *event) {
    // A palette change is taken as the sign of a new theme. One that arrives before the login
    // button exists is passed over, since refreshStyle() needs the finished form; the constructor
    // styles it later.
    if (event->type() == QEvent::PaletteChange && loginButton_)
        refreshStyle();
    QWidget::changeEvent(event);
}

// The background, the scroll area and the settings button are in no layout, so their places are
// set by hand here. The scroll area covers the whole page, and raise() keeps the button on top of
// it and clickable.
void LoginPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    background_->setGeometry(rect());
    scroll_->setGeometry(rect());
    const QSize button = settingsButton_->sizeHint();
    settingsButton_->setGeometry(width() - button.width() - kSpaceL, kSpaceL, button.width(),
                                 button.height());
    settingsButton_->raise();
}

void LoginPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Set on each show, whereas the remembered entry below is tried once per page. Its flag is set
    // before the timer starts, so a second show event cannot queue another try.
    runtime_->interaction.shown = true;
    if (!rememberedEntryTried_) {
        rememberedEntryTried_ = true;
        // After the first frame, so that the screen is there while the remembered login runs.
        QTimer::singleShot(0, this, &LoginPage::enterWithRememberedLogin);
    }
}

void LoginPage::hideEvent(QHideEvent *event) {
    runtime_->interaction.shown = false;
    QWidget::hideEvent(event);
}

// ---- Settings

void LoginPage::reloadSettings() {
    // The watcher is a child of the page, so deleting the page also drops the pending callback. It
    // is connected before setFuture(), so that a job that ends at once is not missed.
    auto *watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher] {
        pivraConfigured_ = watcher->result();
        watcher->deleteLater();
        refreshStyle();
    });
    // The job gets its own copy and touches neither the page nor the runtime.
    const EndpointConfigRepository endpoints = runtime_->endpoints;
    watcher->setFuture(QtConcurrent::run([endpoints] {
        // An exception let out of the job would come back out of watcher->result() on the
        // user-interface thread. Caught here, it counts as not configured.
        try {
            return endpoints.load().hasPivraApi();
        } catch (const std::exception &e) {
            qWarning().noquote() << "⚠️ [LOGIN] Configuração do Pivra não lida:" << e.what();
            return false;
        }
    }));
}

// ---- Login

void LoginPage::setBusy(bool busy) {
    // Set before refreshStyle() runs, which reads it to choose the button's icon. This flag is
    // also what keeps login() and enterWithRememberedLogin() to one attempt at a time.
    busy_ = busy;
    settingsButton_->setEnabled(!busy);
    email_->setEnabled(!busy);
    password_->setEnabled(!busy);
    loginButton_->setBusy(busy, busy ? tr("Entrando...") : QString());
    refreshStyle();
}

void LoginPage::setStatus(const QString &status) {
    // The worker reaches this through ScreenInteraction::setStatus(), and finish() calls it with
    // an empty text to remove the line again.
    status_->setText(status);
    status_->setVisible(!status.isEmpty());
}

void LoginPage::showFieldErrors(const QString &emailError, const QString &passwordError) {
    // An empty text hides its label, so passing two empty texts clears the errors of an earlier
    // try.
    emailError_->setText(emailError);
    emailError_->setVisible(!emailError.isEmpty());
    passwordError_->setText(passwordError);
    passwordError_->setVisible(!passwordError.isEmpty());
}

void LoginPage::login() {
    if (busy_)
        return;
    // Only the e-mail is trimmed, because spaces can be part of a password. An e-mail of nothing
    // but spaces therefore counts as missing, while such a password does not.
    const QString email = email_->text().trimmed();
    const QString senha = password_->text();
    // Both fields are judged before returning, so two empty fields show both errors at once.
    showFieldErrors(email.isEmpty() ? tr("Informe o e-mail cadastrado no Pivra.") : QString(),
                    senha.isEmpty() ? tr("Informe a senha do Pivra.") : QString());
    if (email.isEmpty() || senha.isEmpty())
        return;
    setBusy(true);
    auto *watcher = new QFutureWatcher<LoginResult>(this);
    connect(watcher, &QFutureWatcher<LoginResult>::finished, this, [this, watcher] {
        // Copied out of the watcher, so it stays valid even if finish() leads to the page and its
        // watcher being deleted.
        const LoginResult result = watcher->result();
        watcher->deleteLater();
        finish(result);
    });
    // The job captures the runtime and not `this`: the page may go while the flow still runs or
    // waits for an answer.
    const std::shared_ptr<Runtime> runtime = runtime_;
    watcher->setFuture(QtConcurrent::run(
        &longWorkPool(), [runtime, email, senha] { return runtime->flow.fazerLogin(email, senha); }));
}

void LoginPage::enterWithRememberedLogin() {
    // The timer fires after the show event, and by then the page may be hidden again or a typed
    // login may have started.
    if (busy_ || !isVisible())
        return;
    try {
        // Checked here first so that a start without a remembered login shows no work at all.
        if (!runtime_->remembered.loadValid())
            return;
    } catch (const std::exception &e) {
        // An unreadable remembered login is only logged, and the form stays ready for a typed one.
        qWarning().noquote() << "⚠️ [LOGIN] Sessão lembrada não lida:" << e.what();
        return;
    }
    setBusy(true);
    auto *watcher = new QFutureWatcher<LoginResult>(this);
    connect(watcher, &QFutureWatcher<LoginResult>::finished, this, [this, watcher] {
        const LoginResult result = watcher->result();
        watcher->deleteLater();
        // Fills only an empty field, so an e-mail typed before this attempt began is kept. It
        // comes before finish(), after which the page may be gone.
        if (result.emailToFill && email_->text().trimmed().isEmpty())
            email_->setText(*result.emailToFill);
        finish(result);
    });
    const std::shared_ptr<Runtime> runtime = runtime_;
    watcher->setFuture(
        QtConcurrent::run(&longWorkPool(), [runtime] { return runtime->flow.entrarComSessaoLembrada(); }));
}

void LoginPage::finish(const LoginResult &result) {
    // Shown while the page is still busy: the failure dialogs run their own event loop, and busy_
    // keeps another login from starting underneath them.
    if (result.failure)
        showFailure(*result.failure);
    setBusy(false);
    setStatus(QString());
    // Last: leaving replaces (and deletes) this page.
    if (result.enterHome)
        emit homeRequested();
}

void LoginPage::showFailure(const LoginFailure &failure) {
    // A hidden page shows nothing, yet finish() still frees the form for the next time.
    if (!isVisible())
        return;
    // A required update is checked first and wins over incomplete access; a failure that is
    // neither goes to the message bar.
    if (failure.updateRequired) {
        PivraUpdateNotice::showRequired(this, failure.downloadUrl, runtime_->opener);
        return;
    }
    if (failure.isIncompleteAccess()) {
        MessageDialog dialog(tr("Acesso incompleto"), failure.text, this);
        dialog.setObjectName(QStringLiteral("incompleteAccessDialog"));
        dialog.addButton(tr("Entendi"), true, MessageDialog::ButtonStyle::Filled, QStringLiteral("okButton"));
        dialog.exec();
        return;
    }
    // Kept until the user acts: the form under it says nothing of why the login stopped.
    MessageBar::error(this, failure.text, MessageBar::kUntilNextAction);
}
