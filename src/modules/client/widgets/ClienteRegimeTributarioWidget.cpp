/*
 * Lets the user choose a tax regime and mark the client as a public body, and passes each choice
 * to a callback. Values travel in two directions that must not mix: setValores() fills the
 * controls with their signals blocked, while a choice by the user goes out through the callbacks.
 * refreshLook() colours the public-body card from the check box's state, so it runs after each
 * change of the mark and of the palette.
 */
#include "modules/client/widgets/ClienteRegimeTributarioWidget.h"

#include "modules/client/widgets/ClienteFormStyle.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace ThemeMetrics;
using ClienteFormStyle::Tom;

namespace {

// The stored value is the entry's own text; the first entry stands for none.
const char *const kRegimes[] = {QT_TRANSLATE_NOOP("ClienteRegimeTributarioWidget", "Simples Nacional"),
                                QT_TRANSLATE_NOOP("ClienteRegimeTributarioWidget", "Regime Normal")};

} // namespace

// The icon and the check box are created as children of the card, so the card has to be
// initialised before them; the order of the members in the class ensures it.
ClienteRegimeTributarioWidget::ClienteRegimeTributarioWidget(RegimeCallback onRegimeChanged,
                                                             FlagCallback onOrgaoPublicoChanged,
                                                             QWidget *parent)
    : QWidget(parent)
    , onRegimeChanged_(std::move(onRegimeChanged))
    , onOrgaoPublicoChanged_(std::move(onOrgaoPublicoChanged))
    , regime_(new QComboBox(this))
    , orgaoPublicoCard_(new QFrame(this))
    , orgaoPublicoIcon_(new QLabel(orgaoPublicoCard_))
    , orgaoPublico_(new QCheckBox(tr("Órgão Público"), orgaoPublicoCard_)) {
    setObjectName(QStringLiteral("regimeTributarioWidget"));
    auto *label = new QLabel(tr("Regime Tributário"), this);
    label->setProperty("role", "sectionTitle");

    regime_->setObjectName(QStringLiteral("regimeCombo"));
    // Added without data, so its itemData() is an invalid QVariant; the handler below tells "none"
    // from a regime by that.
    regime_->addItem(tr("Selecione..."));
    // Text and data are the same string: the data is what the callback receives and what
    // setValores() searches for.
    for (const char *regime : kRegimes)
        regime_->addItem(QString::fromUtf8(regime), QString::fromUtf8(regime));
    // activated comes only from the user's choice, not from setCurrentIndex(). It also comes when
    // the entry already current is chosen again, so the callback may receive an unchanged value.
    connect(regime_, &QComboBox::activated, this, [this](int index) {
        const QVariant value = regime_->itemData(index);
        // Entry 0 reports nullopt and entry 1 reports "Simples Nacional".
        if (onRegimeChanged_)
            onRegimeChanged_(value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt);
    });

    orgaoPublicoCard_->setObjectName(QStringLiteral("orgaoPublicoCard"));
    orgaoPublico_->setObjectName(QStringLiteral("orgaoPublicoCheck"));
    orgaoPublicoIcon_->setFixedSize(kIconSize, kIconSize);
    // Unlike activated, toggled also fires when the code changes the mark, which is why
    // setValores() blocks it.
    connect(orgaoPublico_, &QCheckBox::toggled, this, [this](bool checked) {
        refreshLook();
        if (onOrgaoPublicoChanged_)
            onOrgaoPublicoChanged_(checked);
    });
    auto *cardLayout = new QHBoxLayout(orgaoPublicoCard_);
    cardLayout->setContentsMargins(kSpaceM, kSpaceS, kSpaceM, kSpaceS);
    cardLayout->setSpacing(kSpaceS);
    cardLayout->addWidget(orgaoPublico_);
    cardLayout->addWidget(orgaoPublicoIcon_);
    cardLayout->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpaceS);
    layout->addWidget(label);
    layout->addWidget(regime_);
    layout->addSpacing(kSpaceXs);
    layout->addWidget(orgaoPublicoCard_);
    refreshLook();
}

// Fills both controls without calling the callbacks, so that loading a client is not reported as a
// choice. The blockers last until the method returns.
void ClienteRegimeTributarioWidget::setValores(const std::optional<QString> &regime, bool orgaoPublico) {
    const QSignalBlocker blockRegime(regime_);
    // The match is exact, including case: "simples nacional" gives -1, as does a missing regime,
    // and both end on entry 0.
    const int index = regime ? regime_->findData(*regime, Qt::UserRole, Qt::MatchExactly) : -1;
    regime_->setCurrentIndex(index < 0 ? 0 : index);
    const QSignalBlocker blockFlag(orgaoPublico_);
    orgaoPublico_->setChecked(orgaoPublico);
    // The blocked toggled signal can't repaint the card, so it is done here.
    refreshLook();
}

// Derives the card's look from the check box alone: red and tinted when marked, otherwise a plain
// outline with the same corner radius.
void ClienteRegimeTributarioWidget::refreshLook() {
    const bool marcado = orgaoPublico_->isChecked();
    const QColor iconColor =
        marcado ? ClienteFormStyle::cor(Tom::vermelho) : ClienteFormStyle::cor(Tom::neutro);
    orgaoPublicoIcon_->setPixmap(PaintedIcons::publicBuilding(iconColor).pixmap(kIconSize, kIconSize));
    ClienteFormStyle::aplicarEstilo(
        orgaoPublicoCard_,
        marcado
            ? ClienteFormStyle::caixaTingida(QStringLiteral("#orgaoPublicoCard"), Tom::vermelho, kInputRadius)
            : QStringLiteral("#orgaoPublicoCard { background: transparent; border: 1px solid %1; "
                             "border-radius: %2px; }")
                  .arg(AppTheme::current().colors.inputBorder.name())
                  .arg(kInputRadius));
    orgaoPublicoCard_->setProperty("tone", marcado ? "error" : "neutral");
}

// The icon and the style sheet have their colours written into them, so a palette change needs
// them rebuilt.
void ClienteRegimeTributarioWidget::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange)
        refreshLook();
    QWidget::changeEvent(event);
}
