/*
 * Lets the user mix an opaque colour from three sliders and see it at once. The sliders hold the
 * only copy of the colour: color() reads them, and refresh() derives the hex text and the preview
 * from it after every change. pick() wraps the dialog in one blocking call.
 */
#include "widgets/ColorPickerDialog.h"

#include "shared/theme/ThemeMetrics.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

ColorPickerDialog::ColorPickerDialog(const QString &title, Argb initial, QWidget *parent)
    : QDialog(parent)
    , preview_(new QFrame(this))
    , hex_(new QLabel(this))
    , channels_(new QGridLayout) {
    using namespace ThemeMetrics;
    setWindowTitle(title);
    setObjectName(QStringLiteral("colorPickerDialog"));
    setMinimumWidth(380);

    auto *heading = new QLabel(title, this);
    heading->setProperty("role", "cardTitle");
    heading->setTextFormat(Qt::PlainText);

    preview_->setObjectName(QStringLiteral("colorPreview"));
    preview_->setFixedHeight(48);
    hex_->setObjectName(QStringLiteral("hexLabel"));
    hex_->setTextFormat(Qt::PlainText);
    hex_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    const QColor start = QColor::fromRgba(initial);
    // The grid has no parent yet; addLayout() below hands it to the dialog's layout, which then
    // owns it.
    channels_->setHorizontalSpacing(kSpaceM);
    channels_->setVerticalSpacing(kSpaceM);
    channels_->setColumnStretch(1, 1);
    red_ = addChannel(tr("Vermelho"), QStringLiteral("redSlider"), start.red());
    green_ = addChannel(tr("Verde"), QStringLiteral("greenSlider"), start.green());
    blue_ = addChannel(tr("Azul"), QStringLiteral("blueSlider"), start.blue());

    auto *cancel = new QPushButton(tr("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("variant", "text");
    auto *apply = new QPushButton(tr("Aplicar"), this);
    apply->setObjectName(QStringLiteral("applyButton"));
    // Makes Enter apply the colour when no other button has the focus.
    apply->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(kSpaceS);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(apply);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSpaceXl, kSpaceXl, kSpaceXl, kSpaceL);
    layout->setSpacing(kSpaceL);
    layout->addWidget(heading);
    layout->addWidget(preview_);
    layout->addWidget(hex_);
    layout->addLayout(channels_);
    layout->addSpacing(kSpaceS);
    layout->addLayout(buttons);
    // Fills the hex text and the preview for the first time, as no slider has signalled yet. It
    // must come after all three sliders are assigned, since color() reads each of them.
    refresh();
}

QSlider *ColorPickerDialog::addChannel(const QString &name, const QString &objectName, int value) {
    // An empty QGridLayout already counts one row, so the channels land in rows 1, 2 and 3, and
    // row 0 stays empty without taking room.
    const int row = channels_->rowCount();
    auto *label = new QLabel(name, this);
    label->setTextFormat(Qt::PlainText);
    auto *slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(objectName);
    slider->setRange(0, 255);
    slider->setValue(value);
    auto *number = new QLabel(this);
    // Room for three digits keeps the slider from changing its length as the number goes from 9 to
    // 100.
    number->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000")));
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    number->setNum(value);
    // Connected only after setValue(): during construction that signal would reach refresh() while
    // some slider pointers are still unset. This is also why the number gets its first value by
    // hand.
    connect(slider, &QSlider::valueChanged, number, qOverload<int>(&QLabel::setNum));
    connect(slider, &QSlider::valueChanged, this, &ColorPickerDialog::refresh);
    channels_->addWidget(label, row, 0);
    channels_->addWidget(slider, row, 1);
    channels_->addWidget(number, row, 2);
    return slider;
}

Argb ColorPickerDialog::color() const {
    // The alpha is always full, whatever the initial colour had: 0x80FF0000 comes back as
    // 0xFFFF0000 even if no slider moves.
    return qRgba(red_->value(), green_->value(), blue_->value(), 0xFF);
}

// Returns the label as shown, prefix included, for example "HEX: #FF0000".
QString ColorPickerDialog::hexText() const {
    return hex_->text();
}

void ColorPickerDialog::refresh() {
    const QColor current = QColor::fromRgba(color());
    hex_->setText(QStringLiteral("HEX: ") + current.name(QColor::HexRgb).toUpper());
    // The selector repeats the object name given in the constructor; if the two differ, the
    // preview loses its colour.
    preview_->setStyleSheet(QStringLiteral("QFrame#colorPreview { background: %1; border-radius: %2px; }")
                                .arg(current.name(QColor::HexRgb))
                                .arg(ThemeMetrics::kInputRadius));
}

// Blocks in exec() until the dialog closes, while events go on being handled. An empty result
// means it was cancelled, which differs from applying the initial colour unchanged.
std::optional<Argb> ColorPickerDialog::pick(QWidget *parent, const QString &title, Argb initial) {
    ColorPickerDialog dialog(title, initial, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.color();
}
