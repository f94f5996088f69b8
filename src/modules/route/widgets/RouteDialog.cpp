/*
 * Provides a modal dialog that callers fill piece by piece: title, body texts or widgets, then
 * buttons. Each button closes the dialog through `done` with its own result code, and `run` hands
 * that code back after executing and deleting the dialog. Texts and buttons appear in the order
 * they are added.
 */
#include "modules/route/widgets/RouteDialog.h"

#include "shared/theme/ThemeMetrics.h"
#include "widgets/ColoredButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ThemeMetrics;

RouteDialog::RouteDialog(const QString &titulo, QWidget *parent)
    : QDialog(parent)
    , titleIcon_(new QLabel(this))
    , title_(new QLabel(titulo, this))
    , body_(new QVBoxLayout)
    , buttons_(new QHBoxLayout) {
    setObjectName(QStringLiteral("routeDialog"));
    setWindowTitle(titulo);
    setModal(true);
    // A hidden widget takes no room in a layout, so the title starts at the left edge until
    // `setTitleIcon` shows the icon.
    titleIcon_->hide();
    title_->setObjectName(QStringLiteral("dialogTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setProperty("role", "cardTitle");
    title_->setWordWrap(true);

    auto *header = new QHBoxLayout;
    header->setSpacing(kSpaceS);
    header->addWidget(titleIcon_);
    header->addWidget(title_, 1);

    body_->setSpacing(kSpaceM);
    // The stretch has to come before the buttons, as it is what pushes them to the right.
    buttons_->addStretch();
    buttons_->setSpacing(kSpaceS);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSpaceXl, kSpaceXl, kSpaceXl, kSpaceL);
    layout->setSpacing(kSpaceL);
    layout->addLayout(header);
    layout->addLayout(body_, 1);
    layout->addLayout(buttons_);
    setMinimumWidth(420);
}

void RouteDialog::setTitleIcon(IconPainter icone, const QColor &cor, int px) {
    titleIcon_->setFixedSize(px, px);
    titleIcon_->setPixmap(icone(cor).pixmap(px, px));
    titleIcon_->show();
}

QLabel *RouteDialog::addText(const QString &texto, const QString &style) {
    auto *label = new QLabel(texto, this);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    body_->addWidget(label);
    return label;
}

QPushButton *RouteDialog::addButton(const QString &texto, int resultado, const char *objectName) {
    auto *button = new QPushButton(texto, this);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setProperty("variant", "text");
    // Push buttons in a QDialog are auto-default unless told otherwise, which would let Enter
    // choose an answer the user did not pick.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, resultado] { done(resultado); });
    buttons_->addWidget(button);
    return button;
}

QPushButton *RouteDialog::addColoredButton(const QString &texto, const QColor &cor, int resultado,
                                           const char *objectName, IconPainter icone) {
    auto *button = new ColoredButton(texto, cor, ColoredButton::Style::filled, this);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setAutoDefault(false);
    if (icone)
        button->setIconPainter(icone);
    connect(button, &QPushButton::clicked, this, [this, resultado] { done(resultado); });
    buttons_->addWidget(button);
    return button;
}

QString RouteDialog::titulo() const {
    return title_->text();
}

// Takes over the dialog, which must be allocated with `new` and not used by the caller afterwards.
// Closing with Escape gives QDialog::Rejected, a real result of 0, which differs from the empty
// result.
std::optional<int> RouteDialog::run(RouteDialog *dialog) {
    // `exec` runs a nested event loop in which the parent, and the dialog with it, can be
    // destroyed. QPointer then becomes null, so the check below avoids deleting the dialog a
    // second time.
    QPointer<RouteDialog> guard(dialog);
    const int result = dialog->exec();
    if (!guard)
        return std::nullopt;
    delete dialog;
    return result;
}
