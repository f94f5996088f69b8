// The home screen's bottom bar: the time of the last synchronisation and the sync button, with its
// spinner, icon and second line (the automatic retry's wait or the cooldown's countdown).
#include "screens/HomePage.h"
#include "screens/HomePageShared.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncRunner.h"
#include "platform/Clock.h"
#include "providers/SyncRateLimitProvider.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "utils/DataHoraRelativa.h"
#include "utils/DrevantHost.h"
#include "widgets/BusyIndicator.h"
#include "widgets/PaintedIcons.h"
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace ThemeMetrics;
using namespace homepage;

namespace {

// Room for the label and the second line (countdown, retry time) under it.
constexpr int kSyncButtonHeight = 52;

} // namespace

// Creates the widgets, but neither texts nor icons: refreshBottomBar and refreshSyncButton fill
// those in. Both use the pointers set here without a check, so this must run before either of
// them.
QWidget *HomePage::buildBottomBar() {
    bottomBar_ = new QFrame(this);
    bottomBar_->setObjectName(QStringLiteral("homeBottomBar"));
    auto *column = new QVBoxLayout(bottomBar_);
    column->setContentsMargins(kSpaceL, kSpaceM, kSpaceL, kSpaceL);
    column->setSpacing(kSpaceM);

    // The stretch at each end keeps the icon and its text together in the middle, whatever the
    // text's length.
    auto *row = new QHBoxLayout;
    row->setSpacing(kSpaceS);
    ultimaSincronizacaoIcon_ = new QLabel(bottomBar_);
    ultimaSincronizacaoLabel_ = new QLabel(bottomBar_);
    ultimaSincronizacaoLabel_->setObjectName(QStringLiteral("ultimaSincronizacaoLabel"));
    ultimaSincronizacaoLabel_->setTextFormat(Qt::PlainText);
    row->addStretch();
    row->addWidget(ultimaSincronizacaoIcon_);
    row->addWidget(ultimaSincronizacaoLabel_);
    row->addStretch();
    column->addLayout(row);

    // The button's own text stays empty: its content is a row of the icon (or a spinner) and two
    // lines of text.
    syncButton_ = new QPushButton(bottomBar_);
    // This name and those of the two labels below are the selectors of the style sheet in
    // refreshSyncButton: renamed here alone, they would lose their colours and sizes.
    syncButton_->setObjectName(QStringLiteral("syncButton"));
    syncButton_->setCursor(Qt::PointingHandCursor);
    syncSpinner_ = new BusyIndicator(syncButton_, 20);
    syncIcon_ = new QLabel(syncButton_);
    syncLabel_ = new QLabel(syncButton_);
    syncLabel_->setObjectName(QStringLiteral("syncButtonLabel"));
    syncLabel_->setTextFormat(Qt::PlainText);
    syncSubLabel_ = new QLabel(syncButton_);
    syncSubLabel_->setObjectName(QStringLiteral("syncButtonSubLabel"));
    syncSubLabel_->setTextFormat(Qt::PlainText);
    // The children cover most of the button, so mouse events pass through them: a click on the
    // icon or the text is the button's own. The casts give the braced list one element type,
    // without which the loop would not compile.
    for (QWidget *w : {syncSpinner_, static_cast<QWidget *>(syncIcon_), static_cast<QWidget *>(syncLabel_),
                       static_cast<QWidget *>(syncSubLabel_)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(syncLabel_, 0, Qt::AlignHCenter);
    texts->addWidget(syncSubLabel_, 0, Qt::AlignHCenter);
    // A hidden widget takes no room in a layout, so the spinner and the icon can trade places here
    // and the content stays centred.
    auto *content = new QHBoxLayout(syncButton_);
    content->setContentsMargins(kSpaceL, kSpaceS, kSpaceL, kSpaceS);
    content->setSpacing(kSpaceS);
    content->addStretch();
    content->addWidget(syncSpinner_, 0, Qt::AlignVCenter);
    content->addWidget(syncIcon_, 0, Qt::AlignVCenter);
    content->addLayout(texts);
    content->addStretch();
    connect(syncButton_, &QPushButton::clicked, this, &HomePage::aoPressionarSync);
    column->addWidget(syncButton_);
    return bottomBar_;
}

// The text depends on the clock's present time as well as on the stored one, so it has to be built
// again as time passes, even with no new synchronisation. With no stored time the else branch
// never dereferences the optional.
void HomePage::refreshBottomBar() {
    if (ultimaSincronizacao_) {
        ultimaSincronizacaoIcon_->setPixmap(iconPixmap(&PaintedIcons::history, Qt::white, 18));
        ultimaSincronizacaoLabel_->setText(
            tr("Última atualização: ") +
            DataHoraRelativa::formatarDataHora(*ultimaSincronizacao_, context_.clock.now()));
    } else {
        ultimaSincronizacaoIcon_->setPixmap(iconPixmap(&PaintedIcons::info, Qt::white, 18));
        ultimaSincronizacaoLabel_->setText(tr("Nenhuma sincronização realizada"));
    }
}

// Derives the whole look of the button from the current state, so it can be called after any
// change. A running synchronisation decides the icon and the label first, then a wait for the
// automatic retry, then the cooldown; the colours follow the wait alone.
void HomePage::refreshSyncButton() {
    const AppTheme::Colors &c = AppTheme::current().colors;
    const bool aguardando = context_.syncRateLimit.isWaitingForRetry();
    // A wait for the retry outranks the cooldown. With both in force, bloqueado is false: the
    // button shows the clock and the retry's time, and stays enabled if nothing is running and
    // there is a runner.
    const bool bloqueado = manualSyncBloqueadoPorCooldown() && !aguardando;
    syncButton_->setEnabled(!sincronizando_ && !bloqueado && syncRunner_);

    const QColor fundo = aguardando ? c.secondary : QColor(Qt::white);
    const QColor frente = aguardando ? QColor(Qt::white) : c.primary;
    syncButton_->setProperty("fundo", fundo);
    syncButton_->setProperty("frente", frente);
    // Three quarters of the normal background's opacity for the disabled state: white becomes
    // #bfffffff. The style below has to write it with HexArgb, as a plain name() would drop the
    // alpha.
    QColor fundoInativo = fundo;
    fundoInativo.setAlphaF(0.75f);
    // The height is the style's: the application's button padding and minimum would otherwise
    // leave two lines of text no room. Its own layout places the icon and the lines.
    const QString estilo =
        QStringLiteral("#syncButton { background: %1; border: none; border-radius: %2px; padding: 0px; "
                       "min-height: %7px; } "
                       "#syncButton:disabled { background: %3; } #syncButton QLabel { "
                       "color: %4; background: transparent; } #syncButtonLabel { "
                       "font-weight: 600; font-size: %5px; } #syncButtonSubLabel { "
                       "font-size: %6px; }")
            .arg(fundo.name())
            .arg(kButtonRadius)
            .arg(fundoInativo.name(QColor::HexArgb), frente.name())
            .arg(kCardTitleTextPx)
            .arg(kSmallTextPx)
            .arg(kSyncButtonHeight);
    // Setting a style sheet makes Qt polish the button and its labels again, even when the text is
    // the same, so a refresh that changes no colour skips it.
    if (syncButton_->styleSheet() != estilo)
        syncButton_->setStyleSheet(estilo);

    // Chosen even while a synchronisation runs, when the icon is hidden behind the spinner. The
    // host matters only when there is neither a wait nor a cooldown.
    IconPainter icone = nullptr;
    if (aguardando)
        icone = &PaintedIcons::clock;
    else if (bloqueado)
        icone = &PaintedIcons::timer;
    else
        icone = drevantSyncButtonIcon(hostDrevant_) == DrevantSyncIcon::CloudSync ? &PaintedIcons::cloudSync
                                                                                  : &PaintedIcons::sync;
    // Exactly one of the two is visible, in the same place of the row.
    syncSpinner_->setVisible(sincronizando_);
    syncIcon_->setVisible(!sincronizando_);
    syncIcon_->setPixmap(iconPixmap(icone, frente, kIconSize));
    // Names what is shown as text, since a pixmap cannot be told apart by reading it. The running
    // state comes first because the spinner then replaces whichever icon was chosen above.
    syncIcon_->setProperty("icone", sincronizando_                      ? QStringLiteral("spinner")
                                    : aguardando                        ? QStringLiteral("clock")
                                    : bloqueado                         ? QStringLiteral("timer")
                                    : icone == &PaintedIcons::cloudSync ? QStringLiteral("cloudSync")
                                                                        : QStringLiteral("sync"));

    // The cooldown has no label of its own: the button still reads "Sincronizar", disabled, and
    // the second line says when it is available.
    syncLabel_->setText(sincronizando_ ? tr("Sincronizando...")
                        : aguardando   ? tr("Aguardando retry automático")
                                       : tr("Sincronizar"));
    QString segunda;
    if (aguardando) {
        const QString falta = context_.syncRateLimit.formattedTimeUntilRetry();
        // With no time to show, the line stays empty rather than ending at its colon.
        if (!falta.isEmpty())
            segunda = tr("Nova tentativa em: ") + falta;
    } else if (bloqueado) {
        // An empty optional leaves the second line out, though the button stays disabled.
        if (const std::optional<QString> contador = formatarContadorCooldown())
            segunda = tr("Disponível em ") + *contador;
    }
    syncSubLabel_->setText(segunda);
    // Hidden rather than left blank, so that the label alone is centred in the button's height.
    syncSubLabel_->setVisible(!segunda.isEmpty());
}

// The last synchronisation may have changed while another screen was open over this one (a
// restore, the automatic retry): read again whenever the screen shows.
void HomePage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    carregarUltimaSincronizacao();
    // A client or contact corrected behind another screen takes its record off the notice.
    carregarRecusas();
    // Started after the reads above and stopped in hideEvent, so that it does not keep ticking for
    // a page nobody sees.
    relogioUltimaSincronizacao_->start();
}

void HomePage::hideEvent(QHideEvent *event) {
    relogioUltimaSincronizacao_->stop();
    QWidget::hideEvent(event);
}

// A failed read is only logged: the earlier time and its text stay on the bar. The exception must
// not leave this method, because showEvent calls it from inside Qt's event handling.
void HomePage::carregarUltimaSincronizacao() {
    if (!ativa())
        return;
    try {
        ultimaSincronizacao_ = context_.database.getUltimaSincronizacaoGeral();
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [HOME] Última sincronização não lida:" << texto(e);
        return;
    }
    refreshBottomBar();
}
