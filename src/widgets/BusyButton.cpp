#include "widgets/BusyButton.h"

#include "widgets/BusyIndicator.h"

namespace {
constexpr int kIndicatorDiameter = 18;
const QString kBusyGap = QStringLiteral("      ");
} // namespace

BusyButton::BusyButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
    , indicator_(new BusyIndicator(this, kIndicatorDiameter))
    , idleText_(text) {
    indicator_->setAttribute(Qt::WA_TransparentForMouseEvents);
    indicator_->hide();
}

void BusyButton::setBusy(bool busy, const QString &busyText) {
    if (busy && !busy_) {
        idleText_ = text();
        idleIcon_ = icon();
    }
    busy_ = busy;
    setEnabled(!busy);
    if (busy) {
        setIcon(QIcon());
        // Room on the left of a label for the arc; without a label the arc stands alone.
        setText(busyText.isEmpty() ? QString() : kBusyGap + busyText);
    } else {
        setText(idleText_);
        setIcon(idleIcon_);
    }
    indicator_->setVisible(busy);
    placeIndicator();
}

void BusyButton::resizeEvent(QResizeEvent *event) {
    QPushButton::resizeEvent(event);
    placeIndicator();
}

void BusyButton::placeIndicator() {
    const QSize size = indicator_->sizeHint();
    int x = (width() - size.width()) / 2;
    if (!text().isEmpty()) {
        // The label is drawn centred with its leading blanks; the arc sits inside those blanks.
        const int labelStart = (width() - fontMetrics().horizontalAdvance(text())) / 2;
        const int blanks = fontMetrics().horizontalAdvance(kBusyGap);
        x = labelStart + (blanks - size.width()) / 2;
    }
    indicator_->setGeometry(QRect(QPoint(x, (height() - size.height()) / 2), size));
}
