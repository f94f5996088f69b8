/*
 * Lets the user set an hour and a minute with two spin boxes, each between its own up and down
 * buttons, and returns the result as a QTime. The constructor lays out everything in a grid and
 * connects the buttons to the spin boxes, which hold the only copy of the chosen time. pick()
 * wraps the whole exchange: it builds the dialog, runs it and reads time() only after it was
 * accepted.
 */
#include "widgets/TimePickerDialog.h"

#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Hours and minutes always show two digits, as on a clock.
class TwoDigitSpinBox : public QSpinBox {
public:
    TwoDigitSpinBox(int maximum, QWidget *parent)
        : QSpinBox(parent) {
        setRange(0, maximum);
        // Stepping up from 23 or 59 gives 00, and stepping down from 00 gives the maximum. The two
        // boxes are independent, so a minute that wraps does not change the hour.
        setWrapping(true);
        setAlignment(Qt::AlignCenter);
        // The dialog draws its own step buttons above and below, large enough to tap.
        setButtonSymbols(QAbstractSpinBox::NoButtons);
    }

protected:
    // Pads to two digits in base 10, so 7 shows as "07". Only the text changes; value() stays 7.
    QString textFromValue(int value) const override {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    }
};

} // namespace

TimePickerDialog::TimePickerDialog(QTime initial, QWidget *parent)
    : QDialog(parent)
    , hour_(new TwoDigitSpinBox(23, this))
    , minute_(new TwoDigitSpinBox(59, this)) {
    using namespace ThemeMetrics;
    setObjectName(QStringLiteral("timePickerDialog"));
    setWindowTitle(tr("Selecionar horário"));
    // An invalid QTime reports -1 for its hour and minute, so the dialog starts at 00:00 instead.
    if (!initial.isValid())
        initial = QTime(0, 0);

    auto *heading = new QLabel(tr("Selecionar horário"), this);
    heading->setProperty("role", "cardTitle");

    hour_->setObjectName(QStringLiteral("hourSpin"));
    hour_->setValue(initial.hour());
    minute_->setObjectName(QStringLiteral("minuteSpin"));
    minute_->setValue(initial.minute());
    // The application's rule sets the size of every spin box's text; the clock digits are larger.
    const QString bigText = QStringLiteral("font-size: %1px;").arg(kTitleTextPx * 2);
    for (QSpinBox *spin : {hour_, minute_}) {
        spin->setStyleSheet(bigText);
        spin->setMinimumWidth(110);
    }

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(kSpaceS);
    grid->setVerticalSpacing(kSpaceXs);
    const QColor arrowColor = palette().color(QPalette::Highlight);
    int column = 0;
    // The hour takes grid column 0 and the minute column 2, which leaves column 1 free for the
    // colon. The rows are up button, digits, down button and caption.
    for (QSpinBox *spin : {hour_, minute_}) {
        auto *up = new QToolButton(this);
        // The names derive from the spin box, for example "hourSpinUp" and "minuteSpinDown".
        up->setObjectName(spin->objectName() + QStringLiteral("Up"));
        up->setIcon(PaintedIcons::chevronUp(arrowColor));
        auto *down = new QToolButton(this);
        down->setObjectName(spin->objectName() + QStringLiteral("Down"));
        down->setIcon(PaintedIcons::chevronDown(arrowColor));
        for (QToolButton *button : {up, down}) {
            button->setAutoRaise(true);
            button->setIconSize(QSize(kIconSize, kIconSize));
            button->setCursor(Qt::PointingHandCursor);
            // Holding a button down emits clicked repeatedly, so the value keeps stepping until
            // release.
            button->setAutoRepeat(true);
        }
        connect(up, &QToolButton::clicked, spin, &QSpinBox::stepUp);
        connect(down, &QToolButton::clicked, spin, &QSpinBox::stepDown);
        grid->addWidget(up, 0, column, Qt::AlignHCenter);
        grid->addWidget(spin, 1, column);
        grid->addWidget(down, 2, column, Qt::AlignHCenter);
        column += 2;
    }
    auto *colon = new QLabel(QStringLiteral(":"), this);
    colon->setStyleSheet(bigText);
    grid->addWidget(colon, 1, 1);
    auto *hourLabel = new QLabel(tr("Hora"), this);
    hourLabel->setProperty("role", "hint");
    hourLabel->setAlignment(Qt::AlignCenter);
    auto *minuteLabel = new QLabel(tr("Minuto"), this);
    minuteLabel->setProperty("role", "hint");
    minuteLabel->setAlignment(Qt::AlignCenter);
    grid->addWidget(hourLabel, 3, 0);
    grid->addWidget(minuteLabel, 3, 2);

    auto *cancel = new QPushButton(tr("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("variant", "text");
    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    // Enter confirms the time through the default button.
    ok->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(kSpaceS);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSpaceXl, kSpaceXl, kSpaceXl, kSpaceL);
    layout->setSpacing(kSpaceL);
    layout->addWidget(heading);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    hour_->setFocus();
}

QTime TimePickerDialog::time() const {
    // The ranges 0-23 and 0-59 make this a valid time for every state of the boxes; the seconds
    // are zero.
    return QTime(hour_->value(), minute_->value());
}

std::optional<QTime> TimePickerDialog::pick(QWidget *parent, QTime initial) {
    // The dialog lives on the stack while exec() blocks, so its time is copied out before it is
    // destroyed.
    TimePickerDialog dialog(initial, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.time();
}
