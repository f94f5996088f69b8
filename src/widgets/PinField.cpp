/*
 * Builds a labelled PIN entry whose digits can be shown or hidden, with an error line beneath. The
 * constructor wires up the child widgets once, and refresh() then sets whatever depends on hidden_
 * or the theme. It runs at the end of construction, after each press of the eye and on palette or
 * style changes.
 */
#include "widgets/PinField.h"

#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

PinField::PinField(const QString &label, QWidget *parent)
    : QWidget(parent)
    , label_(new QLabel(label, this))
    , edit_(new QLineEdit(this))
    , eye_(new QAction(this))
    , error_(new QLabel(this)) {
    using namespace ThemeMetrics;
    label_->setTextFormat(Qt::PlainText);
    label_->setProperty("role", "sectionTitle");

    edit_->setObjectName(QStringLiteral("pinEdit"));
    edit_->setPlaceholderText(QStringLiteral("••••••"));
    // The 6 in the pattern below repeats kDigits, so change both together. The pattern accepts
    // zero to six digits, which means a short PIN counts as valid input here and callers must
    // check the length themselves.
    edit_->setMaxLength(kDigits);
    // ASCII digits only: other scripts' digits would hash differently from what the user sees.
    edit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), edit_));
    edit_->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    edit_->setProperty("pin", true); // the theme hides the digits behind "•"
    edit_->addAction(eye_, QLineEdit::TrailingPosition);
    label_->setBuddy(edit_);

    eye_->setObjectName(QStringLiteral("eyeAction"));
    connect(eye_, &QAction::triggered, this, [this] {
        hidden_ = !hidden_;
        refresh();
    });

    error_->setObjectName(QStringLiteral("pinError"));
    // Plain text keeps any markup in a message from being interpreted.
    error_->setTextFormat(Qt::PlainText);
    error_->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpaceXs);
    layout->addWidget(label_);
    layout->addWidget(edit_);
    layout->addWidget(error_);
    // Giving focus to the PinField puts the cursor in the edit.
    setFocusProxy(edit_);
    refresh();
}

QString PinField::text() const {
    return edit_->text();
}

void PinField::clear() {
    edit_->clear();
}

void PinField::setLabel(const QString &label) {
    label_->setText(label);
}

QString PinField::label() const {
    return label_->text();
}

void PinField::setErrorText(const QString &text) {
    error_->setText(text);
    error_->setVisible(!text.isEmpty());
    edit_->setProperty("error", !text.isEmpty());
    // A style sheet does not re-evaluate its property selectors when a dynamic property changes,
    // so the edit is unpolished and polished to pick up the new "error" value.
    edit_->style()->unpolish(edit_);
    edit_->style()->polish(edit_);
    edit_->updateGeometry();
}

QString PinField::errorText() const {
    return error_->text();
}

void PinField::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refresh();
    QWidget::changeEvent(event);
}

void PinField::refresh() {
    const AppTheme::Colors &colors = AppTheme::current().colors;
    edit_->setEchoMode(hidden_ ? QLineEdit::Password : QLineEdit::Normal);
    // The icon and tooltip show what a press will do, not the present state.
    eye_->setIcon(hidden_ ? PaintedIcons::eye(colors.textSecondary)
                          : PaintedIcons::eyeOff(colors.textSecondary));
    eye_->setToolTip(hidden_ ? tr("Mostrar senha") : tr("Ocultar senha"));
    // Set on the error label, so the resulting StyleChange goes to that label. Set on the PinField
    // itself, it would come back through changeEvent() into this method.
    error_->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;")
                              .arg(colors.error.name())
                              .arg(ThemeMetrics::kSmallTextPx));
}
