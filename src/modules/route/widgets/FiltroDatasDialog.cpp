/*
 * Lets the user set or clear the two ends of a date range. Calendar picks and the remove buttons
 * go through setInicio() and setFim(), which store the date and call atualizar() to bring labels
 * and buttons in line. The dates live only in this dialog, so the caller reads them with inicio()
 * and fim() once it is accepted.
 */
#include "modules/route/widgets/FiltroDatasDialog.h"

#include "shared/theme/AppTheme.h"
#include "widgets/PaintedIcons.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

FiltroDatasDialog::FiltroDatasDialog(std::optional<QDate> inicio, std::optional<QDate> fim, QDate hoje,
                                     QDate limite, QWidget *parent)
    : RouteDialog(tr("Filtros de Data"), parent)
    , inicio_(inicio)
    , fim_(fim)
    , hoje_(hoje)
    , limite_(limite)
    , inicioLabel_(new QLabel(this))
    , fimLabel_(new QLabel(this))
    , removerInicio_(new QPushButton(tr("Remover data inicial"), this))
    , removerFim_(new QPushButton(tr("Remover data final"), this)) {
    setObjectName(QStringLiteral("filtroDatasDialog"));
    // Adds one row to the body, the label and a button that runs abrir. The callback is moved into
    // the connection because it must outlive this constructor.
    const auto linha = [this](QLabel *label, const char *nome, std::function<void()> abrir) {
        label->setTextFormat(Qt::PlainText);
        auto *h = new QHBoxLayout;
        h->addWidget(label, 1);
        auto *calendario = new QToolButton(this);
        calendario->setObjectName(QString::fromLatin1(nome));
        calendario->setIcon(PaintedIcons::routeCalendar(AppTheme::current().colors.accent));
        calendario->setIconSize(QSize(22, 22));
        calendario->setAutoRaise(true);
        connect(calendario, &QToolButton::clicked, this, [abrir = std::move(abrir)] { abrir(); });
        h->addWidget(calendario);
        body()->addLayout(h);
    };
    inicioLabel_->setObjectName(QStringLiteral("inicioLabel"));
    fimLabel_->setObjectName(QStringLiteral("fimLabel"));
    linha(inicioLabel_, "inicioCalendario", [this] {
        // An empty result means the calendar was dismissed, so the date stays as it was. Passing
        // it on to setInicio() would clear the date, which is the job of the remove button.
        if (const std::optional<QDate> d = escolher(calendarioMinimo(), inicio_.value_or(hoje_)))
            setInicio(d);
    });
    removerInicio_->setObjectName(QStringLiteral("removerInicioButton"));
    removerInicio_->setProperty("variant", "text");
    connect(removerInicio_, &QPushButton::clicked, this, [this] { setInicio(std::nullopt); });
    body()->addWidget(removerInicio_, 0, Qt::AlignLeft);
    linha(fimLabel_, "fimCalendario", [this] {
        // The end cannot be picked before the start; without a start the general minimum applies.
        const QDate minimo = inicio_.value_or(calendarioMinimo());
        // With a start after today, the calendar opens on the start date.
        const QDate inicial = fim_.value_or(std::max(hoje_, minimo));
        if (const std::optional<QDate> d = escolher(minimo, inicial))
            setFim(d);
    });
    removerFim_->setObjectName(QStringLiteral("removerFimButton"));
    removerFim_->setProperty("variant", "text");
    connect(removerFim_, &QPushButton::clicked, this, [this] { setFim(std::nullopt); });
    body()->addWidget(removerFim_, 0, Qt::AlignLeft);

    addButton(tr("Cancelar"), QDialog::Rejected, "cancelButton");
    addColoredButton(tr("Aplicar"), AppTheme::current().colors.accent, QDialog::Accepted, "aplicarButton");
    // Sets the first label texts and hides the remove button of a date that is not set. It needs
    // the labels and buttons created above.
    atualizar();
}

QDate FiltroDatasDialog::calendarioMinimo() {
    return QDate(2000, 1, 1);
}

void FiltroDatasDialog::setInicio(std::optional<QDate> data) {
    inicio_ = data;
    atualizar();
}

void FiltroDatasDialog::setFim(std::optional<QDate> data) {
    fim_ = data;
    atualizar();
}

// Must run after each change of inicio_ or fim_, as nothing else refreshes the widgets. 5 March
// 2024 reads 05/03/2024, and a missing date reads "Não definida".
void FiltroDatasDialog::atualizar() {
    const auto texto = [](const std::optional<QDate> &d) {
        return d ? d->toString(QStringLiteral("dd/MM/yyyy")) : tr("Não definida");
    };
    inicioLabel_->setText(tr("Data Inicial: ") + texto(inicio_));
    fimLabel_->setText(tr("Data Final: ") + texto(fim_));
    removerInicio_->setVisible(inicio_.has_value());
    removerFim_->setVisible(fim_.has_value());
}

std::optional<QDate> FiltroDatasDialog::escolher(const QDate &minimo, const QDate &inicial) {
    QDialog dialogo(this);
    dialogo.setObjectName(QStringLiteral("calendarioDialog"));
    auto *layout = new QVBoxLayout(&dialogo);
    auto *calendario = new QCalendarWidget(&dialogo);
    calendario->setDateRange(minimo, limite_);
    // The opening date may lie outside the range: with the end on 5 May and the start since moved
    // to 10 May, the calendar opens on 10 May. std::clamp needs its lower bound not to exceed the
    // upper, hence the max() for a start later than limite_.
    calendario->setSelectedDate(std::clamp(inicial, minimo, std::max(minimo, limite_)));
    layout->addWidget(calendario);
    // Double-clicking a date or pressing Enter on it accepts at once; a date selected with a
    // single click is confirmed with "OK".
    connect(calendario, &QCalendarWidget::activated, &dialogo, &QDialog::accept);
    auto *ok = new QPushButton(tr("OK"), &dialogo);
    connect(ok, &QPushButton::clicked, &dialogo, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    if (dialogo.exec() != QDialog::Accepted)
        return std::nullopt;
    // Read before the return destroys the local dialog and the calendar it owns.
    return calendario->selectedDate();
}
