/*
 * Lays out a page's title bar as back button, stretch, icon and title, stretch, and a blank widget
 * that balances the back button. Icons are pixmaps with their colour painted in, so refreshIcons()
 * draws the back and title icons again at construction, when the title icon is set and when the
 * style or palette changes. The bar only reports backClicked(); closing the page is left to
 * whoever listens.
 */
#include "widgets/AppBar.h"

#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"
#include "widgets/ThemedIcon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

AppBar::AppBar(const QString &title, QWidget *parent)
    : QFrame(parent)
    , back_(new QToolButton(this))
    , balance_(new QWidget(this))
    , icon_(new QLabel(this))
    , title_(new QLabel(title, this)) {
    using namespace ThemeMetrics;
    setProperty("role", "appBar");
    setObjectName(QStringLiteral("appBar"));
    setFixedHeight(kAppBarHeight);

    back_->setObjectName(QStringLiteral("backButton"));
    back_->setIconSize(QSize(kIconSize, kIconSize));
    back_->setToolTip(tr("Voltar"));
    back_->setCursor(Qt::PointingHandCursor);
    connect(back_, &QToolButton::clicked, this, &AppBar::backClicked);

    title_->setObjectName(QStringLiteral("appBarTitle"));
    title_->setProperty("role", "appBarTitle");
    title_->setTextFormat(Qt::PlainText);
    icon_->setFixedSize(kIconSize, kIconSize);
    icon_->hide();

    // The title stays centred on the bar whether or not the back button shows: the right side
    // reserves the same width as the button.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(kSpaceS, 0, kSpaceS, 0);
    layout->setSpacing(kSpaceS);
    layout->addWidget(back_);
    layout->addStretch();
    layout->addWidget(icon_);
    layout->addWidget(title_);
    layout->addStretch();
    // Measured after setIconSize(), because the button's size hint depends on its icon size. A
    // later change of that size would have to update this width too.
    balance_->setFixedWidth(back_->sizeHint().width());
    balance_->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(balance_);
    refreshIcons();
}

// Keeps the function and not a finished icon, so that the icon can be drawn again in another
// colour. A null pointer takes the icon off the bar.
void AppBar::setTitleIcon(QIcon (*icon)(const QColor &)) {
    iconPainter_ = icon;
    refreshIcons();
}

void AppBar::setBackVisible(bool visible) {
    // Button and counterweight change together: hiding just one would push the title sideways by
    // half of the width that went missing.
    back_->setVisible(visible);
    balance_->setVisible(visible);
}

QToolButton *AppBar::addActionButton(QIcon (*icon)(const QColor &), const QString &toolTip,
                                     const QString &objectName) {
    auto *button = new IconButton(icon, &AppTheme::Colors::onLeading, this);
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    button->setIconSize(QSize(ThemeMetrics::kIconSize, ThemeMetrics::kIconSize));
    button->setCursor(Qt::PointingHandCursor);
    // The cast relies on the constructor having installed a QHBoxLayout; another kind of layout
    // there would break it.
    auto *row = static_cast<QHBoxLayout *>(layout());
    // Inserting at the index of balance_ puts each new button to the right of those added earlier,
    // so they read in the order of the calls.
    row->insertWidget(row->indexOf(balance_), button);
    balance_->hide();
    return button;
}

QString AppBar::title() const {
    return title_->text();
}

void AppBar::changeEvent(QEvent *event) {
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        refreshIcons();
    QFrame::changeEvent(event);
}

void AppBar::refreshIcons() {
    const QColor color = AppTheme::current().colors.onLeading;
    back_->setIcon(PaintedIcons::back(color));
    // Without a painter the label is hidden, so it takes no room beside the title.
    icon_->setVisible(iconPainter_ != nullptr);
    if (iconPainter_)
        icon_->setPixmap(iconPainter_(color).pixmap(ThemeMetrics::kIconSize, ThemeMetrics::kIconSize));
}
