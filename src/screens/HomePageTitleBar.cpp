// The home screen's title bar: the logo (three quick taps release the sync cooldown once), the
// title and version, the server indicator, the settings and the logout.
#include "screens/HomePage.h"
#include "screens/HomePageShared.h"

#include "app/MainWindow.h"
#include "app/Navigator.h"
#include "platform/Clock.h"
#include "providers/AppStateProvider.h"
#include "providers/SyncRateLimitProvider.h"
#include "shared/theme/ThemeMetrics.h"
#include "utils/AppVersion.h"
#include "utils/DrevantHost.h"
#include "widgets/ConfirmDialog.h"
#include "widgets/ElidedLabel.h"
#include "widgets/PaintedIcons.h"
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ThemeMetrics;
using namespace homepage;

namespace {

// The filled cloud's colour in refreshServerIndicator; the outlined cloud of any other host is a
// faint white.
const QColor kNuvemProducao(0x81, 0xD4, 0xFA);

} // namespace

// Lays the bar out from left to right and connects its buttons to the methods below. The server
// indicator stays empty until refreshServerIndicator paints it.
QWidget *HomePage::buildTitleBar() {
    titleBar_ = new QFrame(this);
    titleBar_->setObjectName(QStringLiteral("homeTitleBar"));
    titleBar_->setMinimumHeight(kAppBarHeight);

    logo_ = new QToolButton(titleBar_);
    logo_->setObjectName(QStringLiteral("logoButton"));
    logo_->setAutoRaise(true);
    logo_->setFocusPolicy(Qt::NoFocus);
    const QPixmap logo(QString::fromLatin1(kLogoResource));
    if (logo.isNull()) {
        // Nothing to draw, but the place and its taps stay.
        logo_->setFixedSize(kLogoHeight, kLogoHeight);
    } else {
        // Keeps the picture's proportions. The multiplication comes first because the division is
        // of integers: at a height of 40, a 300 by 200 picture gives 40 * 300 / 200 = 60, while
        // 300 / 200 taken first would give 40. A pixmap that is not null has a height above zero.
        const QSize size(kLogoHeight * logo.width() / logo.height(), kLogoHeight);
        logo_->setIcon(QIcon(logo));
        logo_->setIconSize(size);
        logo_->setFixedSize(size);
    }
    connect(logo_, &QToolButton::clicked, this, &HomePage::tocarLogo);

    auto *title = new ElidedLabel(tr("Corvenne Tarnelo"), titleBar_);
    title->setObjectName(QStringLiteral("homeTitle"));
    auto *version = new QLabel(QStringLiteral("v") + AppVersion::version(), titleBar_);
    version->setObjectName(QStringLiteral("homeVersion"));
    version->setTextFormat(Qt::PlainText);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(title);
    titles->addWidget(version);

    serverIndicator_ = new QLabel(titleBar_);
    serverIndicator_->setObjectName(QStringLiteral("serverIndicator"));
    // Decoration only: nothing for screen readers, no action.
    serverIndicator_->setAccessibleName(QString());
    serverIndicator_->setFocusPolicy(Qt::NoFocus);

    auto *settings = new QToolButton(titleBar_);
    settings->setObjectName(QStringLiteral("settingsButton"));
    settings->setToolTip(tr("Configurações"));
    settings->setAccessibleName(tr("Configurações"));
    settings->setIcon(PaintedIcons::settings(Qt::white));
    settings->setIconSize(QSize(kIconSize, kIconSize));
    connect(settings, &QToolButton::clicked, this, &HomePage::abrirConfiguracoes);

    auto *logout = new QToolButton(titleBar_);
    logout->setObjectName(QStringLiteral("logoutButton"));
    logout->setToolTip(tr("Sair"));
    logout->setAccessibleName(tr("Sair"));
    logout->setIcon(PaintedIcons::logout(Qt::white));
    logout->setIconSize(QSize(kIconSize, kIconSize));
    connect(logout, &QToolButton::clicked, this, &HomePage::sair);

    auto *row = new QHBoxLayout(titleBar_);
    row->setContentsMargins(kSpaceL, kSpaceS, kSpaceS, kSpaceS);
    row->setSpacing(kSpaceM);
    row->addWidget(logo_, 0, Qt::AlignVCenter);
    // The only item with a stretch factor: the titles take the spare width and push the indicator
    // and the two buttons to the right edge.
    row->addLayout(titles, 1);
    row->addWidget(serverIndicator_, 0, Qt::AlignVCenter);
    row->addWidget(settings, 0, Qt::AlignVCenter);
    row->addWidget(logout, 0, Qt::AlignVCenter);
    return titleBar_;
}

// The property holds the state last painted, so a call that changes nothing stops early. Before
// the first call it is unset and equals neither true nor false, so that call paints in either
// case.
void HomePage::refreshServerIndicator() {
    const bool producao = isDrevantHostProducaoCorvenne(hostDrevant_);
    if (serverIndicator_->property("producao") == QVariant(producao))
        return;
    serverIndicator_->setProperty("producao", producao);
    QColor faint(Qt::white);
    faint.setAlphaF(0.38f);
    serverIndicator_->setPixmap(producao ? iconPixmap(&PaintedIcons::cloudFilled, kNuvemProducao, kIconSize)
                                         : iconPixmap(&PaintedIcons::cloud, faint, kIconSize));
}

// Opens the settings only from the page on top, so a second click while another page covers this
// one does not push them twice.
void HomePage::abrirConfiguracoes() {
    if (!ativa() || context_.navigator.currentPage() != this)
        return;
    // The endpoint may change in the settings: the server indicator follows it.
    QPointer<HomePage> self(this);
    // The callback may run after this page is gone, hence the guarded pointer instead of a bare
    // this.
    context_.navigator.pushNamed(QString::fromLatin1(MainWindow::kConfigRoute), [self](const QVariant &) {
        if (self)
            self->lerHostDrevant();
    });
}

void HomePage::sair() {
    if (!ativa())
        return;
    QPointer<HomePage> self(this);
    // The page may have been destroyed or become inactive while the question was open. The order
    // matters: self is tested before ativa(), which would otherwise be called on a deleted object.
    if (!ConfirmDialog::ask(this, tr("Sair"), tr("Deseja realmente sair do aplicativo?"), tr("Sair")) ||
        !self || !ativa())
        return;
    // Set before the calls below, so that whatever they set off already finds it true.
    encerrada_ = true;
    // Logged before setUsuarioLogado clears the user it names.
    if (const std::optional<Usuario> &usuario = context_.appState.usuario())
        qInfo().noquote() << "🚪 [HOME] Logout de" << usuario->usuario;
    // Only the remembered login goes: the database, the ERP tokens and the chosen store and
    // seller stay for the next login.
    try {
        // The callback is optional, and an exception from it is only logged: the user still
        // leaves.
        if (context_.esquecerLoginLembrado)
            context_.esquecerLoginLembrado();
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [HOME] Login lembrado não esquecido:" << texto(e);
    }
    context_.appState.setUsuarioLogado(std::nullopt);
    // A rerun planned after a rate limit must not start for a user who has left.
    context_.syncRateLimit.cancelRetry();
    // Comes last, so nothing here touches the page once its route has been replaced.
    context_.navigator.replaceNamed(QString::fromLatin1(MainWindow::kLoginRoute));
}

// Counts taps that follow one another closely. Each gap is measured from the tap before, not from
// the first: with a limit of 500 ms, taps at 0, 400 and 800 count 1, 2 and 3, and one at 1400
// starts again at 1. A gap of exactly the limit still counts.
void HomePage::tocarLogo() {
    if (!ativa())
        return;
    const QDateTime agora = context_.clock.now();
    if (!ultimoToqueLogo_ || ultimoToqueLogo_->msecsTo(agora) > kIntervaloToquesMs)
        toquesLogo_ = 0;
    // Stored only after the comparison above, which needs the previous tap's time.
    ultimoToqueLogo_ = agora;
    if (++toquesLogo_ >= kToquesLiberacao) {
        // Both are cleared, so a further tap starts a new series instead of releasing again at
        // once.
        toquesLogo_ = 0;
        ultimoToqueLogo_.reset();
        cooldownLiberadoUmaVez_ = true;
        // Redrawn now, so that the button does not keep showing a cooldown until some later
        // refresh.
        refreshSyncButton();
    }
}
