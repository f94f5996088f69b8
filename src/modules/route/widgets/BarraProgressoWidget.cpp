/*
 * Shows a position in a route as a bar and a label, both set once in the constructor from a
 * zero-based index. The accessors read the values back from the child widgets, so no separate copy
 * is kept.
 */
#include "modules/route/widgets/BarraProgressoWidget.h"

#include "shared/theme/ThemeMetrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

using namespace ThemeMetrics;

BarraProgressoWidget::BarraProgressoWidget(int indiceAtual, int total, QWidget *parent)
    : QFrame(parent)
    , barra_(new QProgressBar(this))
    , texto_(new QLabel(this)) {
    // The style sheet below selects this name, which keeps the tint on the frame and off its
    // children.
    setObjectName(QStringLiteral("barraProgresso"));
    // A light blue over either look's background.
    setStyleSheet(QStringLiteral("QFrame#barraProgresso { background: rgba(33, 150, 243, 38); }"));
    auto *linha = new QHBoxLayout(this);
    linha->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    linha->setSpacing(kSpaceL);

    barra_->setTextVisible(false);
    barra_->setFixedHeight(8);
    // QProgressBar treats a 0 to 0 range as a busy indicator, so an empty route still gets a
    // maximum of 1.
    barra_->setRange(0, std::max(total, 1));
    // Index 2 of 5 sets the value 3, which fracao() reports as 0.6. The clamp keeps an index
    // outside the route within the bar's range, since QProgressBar ignores values beyond it.
    barra_->setValue(std::clamp(indiceAtual + 1, 0, std::max(total, 1)));
    barra_->setStyleSheet(
        QStringLiteral("QProgressBar { background: #E0E0E0; border: none; border-radius: 4px; }"
                       "QProgressBar::chunk { background: #2196F3; border-radius: 4px; }"));
    linha->addWidget(barra_, 1);

    texto_->setTextFormat(Qt::PlainText);
    texto_->setText(QString::number(indiceAtual + 1) + QStringLiteral("/") + QString::number(total));
    texto_->setStyleSheet(QStringLiteral("font-weight: 700; color: #1E88E5; background: transparent;"));
    linha->addWidget(texto_);
}

QString BarraProgressoWidget::texto() const {
    return texto_->text();
}

double BarraProgressoWidget::fracao() const {
    return barra_->maximum() > 0 ? double(barra_->value()) / barra_->maximum() : 0.0;
}
