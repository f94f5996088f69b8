/*
 * Shows the state of a running synchronisation and leaves the decision to close to whoever opened
 * it. The constructor builds the column of widgets and fills it through setProgress(), the same
 * path that later reports take. Each report overwrites the arrow, label, bar and step text
 * together, and label() and etapas() read back what those widgets show. Neither Esc nor the close
 * button ends the dialog from here.
 */
#include "widgets/SyncProgressDialog.h"

#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PlainLabel.h"
#include "widgets/SyncDirectionArrow.h"
#include "widgets/SyncImportantNotice.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

using namespace ThemeMetrics;

SyncProgressDialog::SyncProgressDialog(QWidget *parent)
    : QDialog(parent)
    , arrow_(new SyncDirectionArrow(SyncProgressDirection::download, 52, this))
    , label_(new PlainLabel(QString(), nullptr, this))
    , bar_(new QProgressBar(this))
    , etapas_(new QLabel(this)) {
    setObjectName(QStringLiteral("syncProgressDialog"));
    setWindowTitle(tr("Sincronizando..."));
    setMinimumWidth(380);

    auto *title = new QLabel(tr("Sincronizando..."), this);
    title->setObjectName(QStringLiteral("syncProgressTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 600;").arg(kTitleTextPx + 2));

    label_->setObjectName(QStringLiteral("syncProgressLabel"));
    label_->setAlignment(Qt::AlignCenter);
    bar_->setObjectName(QStringLiteral("syncProgressBar"));
    bar_->setTextVisible(false);
    bar_->setFixedHeight(10);
    etapas_->setObjectName(QStringLiteral("syncProgressSteps"));
    etapas_->setAlignment(Qt::AlignCenter);
    etapas_->setTextFormat(Qt::PlainText);
    etapas_->setProperty("role", "hint");

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kSpaceXl, kSpaceXl, kSpaceXl, kSpaceXl);
    column->setSpacing(kSpaceM);
    column->addWidget(arrow_, 0, Qt::AlignHCenter);
    column->addWidget(title);
    column->addWidget(new SyncImportantNotice(this));
    column->addWidget(label_);
    column->addWidget(bar_);
    column->addWidget(etapas_);

    const QColor primary = AppTheme::current().colors.primary;
    // The track is the primary colour at alpha 50 of 255. HexArgb writes that alpha into the style
    // sheet, where a plain name() would drop it and paint the track as solid as the chunk.
    bar_->setStyleSheet(
        QStringLiteral("QProgressBar { border: none; border-radius: 5px; background: %1; } "
                       "QProgressBar::chunk { border-radius: 5px; background: %2; }")
            .arg(QColor(primary.red(), primary.green(), primary.blue(), 50).name(QColor::HexArgb),
                 primary.name()));
    setProgress(inicio());
}

void SyncProgressDialog::setProgress(const SyncProgress &progress) {
    arrow_->setDirection(progress.direction);
    label_->setText(progress.label);
    // QProgressBar turns into a busy indicator when its range is 0 to 0, so a total of 0 becomes a
    // maximum of 1 and the bar stays empty.
    bar_->setRange(0, qMax(1, progress.total));
    // Only the bar is clamped: step 25 of 20 fills it, while the text below still reads "25 de 20
    // etapas".
    bar_->setValue(qBound(0, progress.step, qMax(1, progress.total)));
    etapas_->setText(tr("%1 de %2 etapas").arg(progress.step).arg(progress.total));
}

QString SyncProgressDialog::label() const {
    return label_->text();
}

QString SyncProgressDialog::etapas() const {
    return etapas_->text();
}

void SyncProgressDialog::reject() {
    // Esc: the run decides when this closes.
}

void SyncProgressDialog::closeEvent(QCloseEvent *event) {
    // Ignoring the event keeps the window open; the signal then leaves the answer to its receiver.
    event->ignore();
    emit fecharPedido();
}
