/*
 * Shows the theme mode and custom colour choices and passes the user's changes to ThemeProvider.
 * The page keeps no copy of the chosen values: the controls' handlers call a provider setter
 * through change(), and the provider's changed signal leads to refresh(), which sets the controls
 * from the provider again. Icons follow a separate path, since they are painted in theme colours
 * and have to be made anew when the palette changes.
 */
#include "screens/ConfigTemaPage.h"

#include "platform/PreferenceStore.h"
#include "providers/ThemeProvider.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/AppBar.h"
#include "widgets/ColorDot.h"
#include "widgets/ColorPickerDialog.h"
#include "widgets/FlowLayout.h"
#include "widgets/PaintedIcons.h"
#include "widgets/ToggleSwitch.h"

#include <QButtonGroup>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace ThemeMetrics;

namespace {

// One row of the mode card. The label is the untranslated source text, and the icon is a function,
// so it can be painted again in another colour.
struct ModeOption {
    AppThemeMode mode;
    const char *label;
    const char *objectName;
    QIcon (*icon)(const QColor &);
};

// QT_TRANSLATE_NOOP only marks the texts for extraction; tr() looks them up when the buttons are
// built, so the context must stay "ConfigTemaPage". The row order is the order on screen, and
// refreshIcons() also relies on it.
const ModeOption kModeOptions[] = {
    {AppThemeMode::system, QT_TRANSLATE_NOOP("ConfigTemaPage", "Corvenne"), "modeSystem",
     &PaintedIcons::palette},
    {AppThemeMode::light, QT_TRANSLATE_NOOP("ConfigTemaPage", "Tema claro"), "modeLight", &PaintedIcons::sun},
    {AppThemeMode::dark, QT_TRANSLATE_NOOP("ConfigTemaPage", "Tema escuro"), "modeDark", &PaintedIcons::moon},
};

QFrame *newCard(QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setProperty("role", "card");
    return card;
}

QLabel *newLabel(const QString &text, const char *role, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    // Shows the text literally, so characters that look like markup are not interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setProperty("role", role);
    label->setWordWrap(true);
    return label;
}

} // namespace

ConfigTemaPage::ConfigTemaPage(ThemeProvider &theme, QWidget *parent)
    : QWidget(parent)
    , theme_(theme) {
    setObjectName(QStringLiteral("configTemaPage"));

    appBar_ = new AppBar(tr("Tema do aplicativo"), this);
    appBar_->setTitleIcon(&PaintedIcons::palette);
    connect(appBar_, &AppBar::backClicked, this, &ConfigTemaPage::backRequested);

    // Created without a parent: adding it to the layout of `content` gives it one, and the scroll
    // area later takes ownership of `content` through setWidget().
    auto *column = new QWidget;
    column->setMaximumWidth(kContentMaxWidth);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(kSpaceL);
    columnLayout->addWidget(buildModeCard());
    columnLayout->addWidget(buildColorsCard());
    columnLayout->addStretch();

    auto *content = new QWidget;
    auto *contentLayout = new QHBoxLayout(content);
    contentLayout->setContentsMargins(kSpaceXl, kSpaceXl, kSpaceXl, kSpaceXl);
    // The column takes spare width first, up to kContentMaxWidth. Beyond that the stretches on
    // both sides share the rest, which keeps it centred in a wide window.
    contentLayout->addStretch();
    contentLayout->addWidget(column, 1);
    contentLayout->addStretch();

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar_);
    layout->addWidget(scroll, 1);

    // Connected after the cards are built, because refresh() uses the button group, the switch and
    // the colour sections without checking for null.
    connect(&theme_, &ThemeProvider::changed, this, &ConfigTemaPage::refresh);
    refresh();
    // Needed once by hand, as changeEvent() paints the icons only on a later palette change.
    refreshIcons();
}

QWidget *ConfigTemaPage::buildModeCard() {
    auto *card = newCard(this);
    card->setObjectName(QStringLiteral("modeCard"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceM);
    layout->setSpacing(kSpaceXs);
    layout->addWidget(newLabel(tr("Modo de tema"), "cardTitle", card));
    layout->addSpacing(kSpaceXs);

    modeGroup_ = new QButtonGroup(this);
    for (const ModeOption &option : kModeOptions) {
        auto *button = new QRadioButton(tr(option.label), card);
        button->setObjectName(QString::fromLatin1(option.objectName));
        button->setIconSize(QSize(kIconSize, kIconSize));
        button->setCursor(Qt::PointingHandCursor);
        // The enum value serves as the button id, so the click handler can cast it back and
        // refresh() can find the button by mode. QButtonGroup reserves -1 for "assign an id", so
        // no mode may have that value.
        modeGroup_->addButton(button, int(option.mode));
        modeButtons_.append(button);
        layout->addWidget(button);
    }
    // idClicked comes from clicks, not from setChecked(), so when refresh() checks a button it
    // does not write the mode back to the provider.
    connect(modeGroup_, &QButtonGroup::idClicked, this,
            [this](int id) { change([this, id] { theme_.setMode(AppThemeMode(id)); }); });
    return card;
}

QWidget *ConfigTemaPage::buildColorsCard() {
    auto *card = newCard(this);
    card->setObjectName(QStringLiteral("colorsCard"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    layout->setSpacing(kSpaceL);

    auto *switchRow = new QHBoxLayout;
    switchRow->setSpacing(kSpaceL);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(kSpaceXs);
    texts->addWidget(newLabel(tr("Personalizar cores"), "cardTitle", card));
    texts->addWidget(newLabel(tr("Defina cores principais para AppBar, botões e destaques."), "hint", card));
    switchRow->addLayout(texts, 1);
    customSwitch_ = new ToggleSwitch(card);
    customSwitch_->setObjectName(QStringLiteral("customColorsSwitch"));
    customSwitch_->setAccessibleName(tr("Personalizar cores"));
    switchRow->addWidget(customSwitch_, 0, Qt::AlignVCenter);
    layout->addLayout(switchRow);
    connect(customSwitch_, &ToggleSwitch::clicked, this,
            [this](bool on) { change([this, on] { theme_.setUseCustomColors(on); }); });

    // Must be assigned before the buildColorSection() calls below, which use it as the parent of
    // their widgets. Keeping the divider and both sections in one widget lets refresh() hide them
    // together.
    colorSections_ = new QWidget(card);
    colorSections_->setObjectName(QStringLiteral("colorSections"));
    auto *sections = new QVBoxLayout(colorSections_);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(kSpaceL);
    auto *divider = new QFrame(colorSections_);
    divider->setProperty("role", "divider");
    sections->addWidget(divider);
    sections->addWidget(buildColorSection(true));
    sections->addWidget(buildColorSection(false));
    layout->addWidget(colorSections_);
    return card;
}

// Builds either colour section from the same code; `primary` selects the texts, the object names,
// the dot list and the provider setter.
QWidget *ConfigTemaPage::buildColorSection(bool primary) {
    auto *section = new QWidget(colorSections_);
    section->setObjectName(primary ? QStringLiteral("primarySection") : QStringLiteral("secondarySection"));
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpaceS);
    layout->addWidget(newLabel(primary ? tr("Cor primária") : tr("Cor secundária"), "sectionTitle", section));
    layout->addWidget(
        newLabel(primary ? tr("Ex.: topo das telas e botões principais (Salvar, Entrar, Sincronizar).")
                         : tr("Ex.: botões alternativos, avisos e destaques menos prioritários."),
                 "hint", section));

    auto *dots = new QWidget(section);
    dots->setObjectName(primary ? QStringLiteral("primaryDots") : QStringLiteral("secondaryDots"));
    auto *flow = new FlowLayout(dots, kSpaceS);
    // A reference, so the dots are appended to the member list that refresh() walks later, not to
    // a copy.
    QList<ColorDot *> &list = primary ? primaryDots_ : secondaryDots_;
    for (const Argb color : ThemeProvider::kPresetColors) {
        auto *dot = new ColorDot(color, dots);
        flow->addWidget(dot);
        list.append(dot);
        // `color` is captured by value, so each dot keeps its own preset after the loop has moved
        // on.
        connect(dot, &ColorDot::clicked, this, [this, primary, color] {
            change([this, primary, color] {
                primary ? theme_.setPrimaryColor(color) : theme_.setSecondaryColor(color);
            });
        });
    }
    layout->addSpacing(kSpaceXs);
    layout->addWidget(dots);
    layout->addSpacing(kSpaceXs);

    auto *custom = new QPushButton(
        primary ? tr("Cor primária personalizada") : tr("Cor secundária personalizada"), section);
    custom->setObjectName(primary ? QStringLiteral("customPrimaryButton")
                                  : QStringLiteral("customSecondaryButton"));
    custom->setProperty("variant", "outlined");
    custom->setIconSize(QSize(18, 18));
    custom->setCursor(Qt::PointingHandCursor);
    // Both sections add their button here, since refreshIcons() treats the two alike.
    customButtons_.append(custom);
    connect(custom, &QPushButton::clicked, this, [this, primary] { pickCustomColor(primary); });
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(custom);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);
    return section;
}

// Reads everything from the provider, so it can run at any time and more than once, whichever
// control or other code caused the change.
void ConfigTemaPage::refresh() {
    // button() returns null when no button has that id; the checked button is then left as it was.
    if (QAbstractButton *current = modeGroup_->button(int(theme_.mode())))
        current->setChecked(true);
    customSwitch_->setChecked(theme_.useCustomColors());
    colorSections_->setVisible(theme_.useCustomColors());
    // Selection is by exact colour. A colour picked in the dialog that matches no preset leaves
    // every dot in the row unselected. The dots are updated even while the sections are hidden, so
    // they are right when the switch shows them.
    for (ColorDot *dot : std::as_const(primaryDots_))
        dot->setSelected(dot->color() == theme_.primaryColor());
    for (ColorDot *dot : std::as_const(secondaryDots_))
        dot->setSelected(dot->color() == theme_.secondaryColor());
}

void ConfigTemaPage::refreshIcons() {
    const AppTheme::Colors &colors = AppTheme::current().colors;
    // Index i must mean the same mode in both lists, which holds because buildModeCard() appends
    // one button per table row. For example, i = 2 is the dark mode button and gets the moon.
    for (int i = 0; i < modeButtons_.size(); ++i)
        modeButtons_[i]->setIcon(kModeOptions[i].icon(colors.textSecondary));
    for (QPushButton *button : std::as_const(customButtons_))
        button->setIcon(PaintedIcons::palette(colors.accent));
}

// A painted icon keeps the colour it was made with, so a palette change has to replace it. The
// event is then passed on so that QWidget still does its own handling.
void ConfigTemaPage::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange)
        refreshIcons();
    QWidget::changeEvent(event);
}

void ConfigTemaPage::pickCustomColor(bool primary) {
    const QString title = primary ? tr("Escolher cor primária") : tr("Escolher cor secundária");
    const Argb current = primary ? theme_.primaryColor() : theme_.secondaryColor();
    // The dialog starts from the colour in use. An empty result means nothing was chosen, and the
    // provider is then not called.
    const std::optional<Argb> chosen = ColorPickerDialog::pick(this, title, current);
    if (!chosen)
        return;
    change([this, primary, color = *chosen] {
        primary ? theme_.setPrimaryColor(color) : theme_.setSecondaryColor(color);
    });
}

// The common route for writes to the provider. The setter runs before this returns, and a
// PreferenceError from it is logged here instead of escaping into Qt's signal handling; other
// exception types are not caught.
void ConfigTemaPage::change(const std::function<void()> &setter) {
    try {
        setter();
    } catch (const PreferenceError &e) {
        qWarning().noquote() << "⚠️ [THEME] Preferência de tema não gravada:" << e.what();
    }
}
