#include "widgets/MessageDialog.h"

#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace ThemeMetrics;

MessageDialog::MessageDialog(const QString &title, const QString &text, QWidget *parent)
    : QDialog(parent)
    , title_(new QLabel(title, this))
    , text_(new QLabel(text, this))
    , layout_(new QVBoxLayout(this))
    , titleRow_(new QHBoxLayout)
    , content_(new QVBoxLayout)
    , buttons_(new QHBoxLayout) {
    setObjectName(QStringLiteral("messageDialog"));
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(420);
    setMaximumWidth(560);

    title_->setObjectName(QStringLiteral("dialogTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setProperty("role", "cardTitle");
    title_->setWordWrap(true);
    text_->setObjectName(QStringLiteral("dialogText"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    content_->setSpacing(kSpaceM);
    content_->addWidget(text_);
    buttons_->setSpacing(kSpaceS);
    buttons_->addStretch();

    titleRow_->setSpacing(kSpaceS);
    titleRow_->addWidget(title_, 1);

    layout_->setContentsMargins(kSpaceXl, kSpaceXl, kSpaceXl, kSpaceL);
    layout_->setSpacing(kSpaceL);
    layout_->addLayout(titleRow_);
    layout_->addLayout(content_, 1);
    layout_->addLayout(buttons_);
}

QPushButton *MessageDialog::addButton(const QString &text, bool answer, ButtonStyle style,
                                      const QString &objectName) {
    auto *button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    switch (style) {
    case ButtonStyle::Text:
        button->setProperty("variant", "text");
        break;
    case ButtonStyle::Destructive:
        button->setProperty("variant", "text");
        button->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().colors.error.name()));
        break;
    case ButtonStyle::Filled:
        button->setDefault(true);
        break;
    }
    connect(button, &QPushButton::clicked, this, [this, answer] { done(answer ? Accepted : Rejected); });
    buttons_->addWidget(button);
    return button;
}

void MessageDialog::addContent(QWidget *widget) {
    content_->addWidget(widget);
}

void MessageDialog::setScrollingText(bool scrolling) {
    if (!scrolling)
        return;
    content_->removeWidget(text_);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("dialogScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // As tall as the text at the narrowest width the dialog takes, up to the area's limit: a
    // short text leaves no empty band, a long one scrolls.
    const int largura = minimumWidth() - 2 * kSpaceXl;
    scroll->setMinimumHeight(qBound(kSpaceXl, text_->heightForWidth(largura), 420));
    scroll->setMaximumHeight(420);
    // The label fills the area; a short text starts at its top rather than in its middle.
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setWidget(text_);
    content_->insertWidget(0, scroll, 1);
}

void MessageDialog::setTitleIcon(const QIcon &icon, int size, IconPlacement placement) {
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("dialogIcon"));
    label->setPixmap(icon.pixmap(QSize(size, size), devicePixelRatio()));
    label->setFixedSize(size, size);
    if (placement == IconPlacement::BeforeTitle) {
        titleRow_->insertWidget(0, label, 0, Qt::AlignVCenter);
        return;
    }
    layout_->insertWidget(0, label, 0, Qt::AlignHCenter);
    title_->setAlignment(Qt::AlignHCenter);
}

QString MessageDialog::text() const {
    return text_->text();
}

bool MessageDialog::ask(QWidget *parent, const QString &title, const QString &text, const QString &cancelText,
                        const QString &confirmText, ButtonStyle confirmStyle) {
    MessageDialog dialog(title, text, parent);
    dialog.addButton(cancelText, false, ButtonStyle::Text, QStringLiteral("cancelButton"));
    dialog.addButton(confirmText, true, confirmStyle, QStringLiteral("confirmButton"));
    return dialog.exec() == Accepted;
}

void MessageDialog::reject() {
    if (dismissible_)
        QDialog::reject();
}
