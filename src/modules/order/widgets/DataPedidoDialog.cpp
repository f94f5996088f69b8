/*
 * Puts a calendar limited to a date range in a dialog that can be confirmed or cancelled. The
 * calendar itself holds the selected day, so data() returns one even after a cancel, and callers
 * need the dialog's result to know whether the day was confirmed.
 */
#include "modules/order/widgets/DataPedidoDialog.h"

#include "shared/theme/ThemeMetrics.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DataPedidoDialog::DataPedidoDialog(QDate inicial, QDate minima, QDate maxima, QWidget *parent)
    : QDialog(parent)
    , calendario_(new QCalendarWidget(this)) {
    setObjectName(QStringLiteral("dataPedidoPicker"));
    setWindowTitle(tr("Data do pedido"));
    calendario_->setObjectName(QStringLiteral("calendarioPedido"));
    calendario_->setDateRange(minima, maxima);
    // Needs minima to be no later than maxima. With a range of 1 to 10 May, an initial 15 May
    // opens at 10 May and an initial 28 April at 1 May.
    calendario_->setSelectedDate(qBound(minima, inicial, maxima));
    calendario_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendario_->setGridVisible(false);

    auto *heading = new QLabel(tr("Selecionar data"), this);
    heading->setProperty("role", "hint");
    auto *cancelar = new QPushButton(tr("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("cancelButton"));
    cancelar->setProperty("variant", "text");
    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Double-clicking a day or pressing Enter on it confirms at once; a single click only moves
    // the selection.
    connect(calendario_, &QCalendarWidget::activated, this, &QDialog::accept);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cancelar);
    botoes->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(ThemeMetrics::kSpaceXl, ThemeMetrics::kSpaceXl, ThemeMetrics::kSpaceXl,
                               ThemeMetrics::kSpaceL);
    layout->setSpacing(ThemeMetrics::kSpaceL);
    layout->addWidget(heading);
    layout->addWidget(calendario_);
    layout->addLayout(botoes);
}

QDate DataPedidoDialog::data() const {
    return calendario_->selectedDate();
}
