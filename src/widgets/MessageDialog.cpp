/*
 * Builds a modal dialog as one column: title row, a content area that takes the spare height, and
 * a button row. The caller adds buttons and optional content, then runs it. A button ends the
 * dialog with its own answer, while Esc and the close button go through reject(), which can be
 * switched off. Changing the line height replaces what the label holds, so the plain text is kept
 * beside it.
 */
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
    , titleIcon_(new QLabel(this))
    , text_(new QLabel(text, this))
    , content_(new QVBoxLayout)
    , buttons_(new QHBoxLayout) {
    setObjectName(QStringLiteral("messageDialog"));
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(420);
    setMaximumWidth(560);

    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setProperty("role", "cardTitle");
    titleLabel->setWordWrap(true);
    titleIcon_->setObjectName(QStringLiteral("dialogTitleIcon"));
    titleIcon_->setAlignment(Qt::AlignTop);
    titleIcon_->hide();
    text_->setObjectName(QStringLiteral("dialogText"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    content_->setSpacing(kSpaceM);
    content_->addWidget(text_);
    buttons_->setSpacing(kSpaceS);
    // The stretch comes first, so buttons added later line up on the right in the order of the
    // calls.
    buttons_->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSpaceXl, kSpaceXl, kSpaceXl, kSpaceL);
    layout->setSpacing(kSpaceL);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(kSpaceS);
    titleRow->addWidget(titleIcon_, 0, Qt::AlignTop);
    titleRow->addWidget(titleLabel, 1);
    layout->addLayout(titleRow);
    layout->addLayout(content_, 1);
    layout->addLayout(buttons_);
}

QPushButton *MessageDialog::addButton(const QString &text, bool answer, ButtonStyle style,
                                      const QString &objectName) {
    auto *button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    // Buttons in a dialog are auto-default, and Enter would press the focused one; here only a
    // Filled button is made the default.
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
    // Calls done() directly rather than reject(), so a negative answer closes even a dialog that
    // is not dismissible.
    connect(button, &QPushButton::clicked, this, [this, answer] { done(answer ? Accepted : Rejected); });
    buttons_->addWidget(button);
    return button;
}

void MessageDialog::setTitleIcon(const QIcon &icon) {
    titleIcon_->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(kIconSize, kIconSize));
    titleIcon_->setVisible(!icon.isNull());
}

void MessageDialog::setTitleIcon(const QIcon &icon, int size, IconPlacement placement) {
    titleIcon_->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(QSize(size, size), devicePixelRatio()));
    titleIcon_->setFixedSize(size, size);
    titleIcon_->setVisible(!icon.isNull());
    if (placement == IconPlacement::AboveTitle) {
        // The cast relies on the constructor's outer QVBoxLayout. Inserting the icon at its top
        // also takes it out of the title row.
        auto *column = static_cast<QVBoxLayout *>(layout());
        column->insertWidget(0, titleIcon_, 0, Qt::AlignHCenter);
        findChild<QLabel *>(QStringLiteral("dialogTitle"))->setAlignment(Qt::AlignHCenter);
    }
}

void MessageDialog::addContent(QWidget *widget) {
    content_->addWidget(widget);
}

void MessageDialog::addContentAboveText(QWidget *widget) {
    content_->insertWidget(0, widget);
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
    // Measured once, from the text as it is now: 300 px of text asks for 300, 900 px for 420 and
    // scrolls. A line height set afterwards is not counted.
    scroll->setMinimumHeight(qBound(kSpaceXl, text_->heightForWidth(largura), 420));
    scroll->setMaximumHeight(420);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop); // short text starts at the top, not mid-area
    scroll->setWidget(text_);
    content_->insertWidget(0, scroll, 1);
}

void MessageDialog::setLineHeight(int percent) {
    // Read through text(), which returns the saved plain text on a second call, so the earlier
    // markup isn't escaped again.
    plainText_ = text();
    // Rich text only to carry the spacing: the text itself is escaped, every character shown.
    QString html = plainText_.toHtmlEscaped();
    // Escaping has to come first, or the line breaks put in here would be shown as text.
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    text_->setTextFormat(Qt::RichText);
    // The text goes in with the last arg(), so a %1 written inside it stays as it is.
    text_->setText(QStringLiteral("<p style=\"line-height:%1%; margin:0\">%2</p>").arg(percent).arg(html));
}

QString MessageDialog::text() const {
    return plainText_.isNull() ? text_->text() : plainText_;
}

bool MessageDialog::ask(QWidget *parent, const QString &title, const QString &text, const QString &cancelText,
                        const QString &confirmText, ButtonStyle confirmStyle) {
    MessageDialog dialog(title, text, parent);
    dialog.addButton(cancelText, false, ButtonStyle::Text, QStringLiteral("cancelButton"));
    dialog.addButton(confirmText, true, confirmStyle, QStringLiteral("confirmButton"));
    // Blocks until answered; Esc or closing the window also counts as false.
    return dialog.exec() == Accepted;
}

void MessageDialog::reject() {
    // QDialog sends both Esc and the window's close request here, so returning without the base
    // call keeps the dialog open.
    if (dismissible_)
        QDialog::reject();
}
