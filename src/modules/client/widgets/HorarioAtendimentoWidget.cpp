/*
 * Shows a service-hours interval as two clickable boxes and lets the user change either end
 * through a time picker. A stored string is parsed into inicio_ and fim_, and refresh paints both
 * boxes from those two fields. A click runs the picker, stores the chosen time, repaints, and
 * passes the newly formatted interval to the callback. Loading a value through the constructor or
 * setValor repaints without calling the callback, so a form can fill the widget without receiving
 * its own value back as a change.
 */
#include "modules/client/widgets/HorarioAtendimentoWidget.h"

#include "modules/client/services/HorarioAtendimento.h"
#include "modules/client/widgets/ClienteFormStyle.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"
#include "widgets/TimePickerDialog.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ThemeMetrics;

namespace {

// Where each picker opens when its box has no time yet.
const QTime kInicioPadrao(8, 0);
const QTime kFimPadrao(18, 0);

} // namespace

HorarioAtendimentoWidget::HorarioAtendimentoWidget(const std::optional<QString> &valor, OnChanged onChanged,
                                                   QWidget *parent)
    : QWidget(parent)
    , valor_(valor)
    , onChanged_(std::move(onChanged))
    , picker_(&TimePickerDialog::pick) {
    setObjectName(QStringLiteral("horarioAtendimentoWidget"));
    QPushButton *inicio = buildBox(tr("Horário Início"), "horaInicioBox", inicioValue_, inicioIcon_);
    QPushButton *fim = buildBox(tr("Horário Fim"), "horaFimBox", fimValue_, fimIcon_);
    connect(inicio, &QPushButton::clicked, this, &HorarioAtendimentoWidget::selecionarHorarioInicio);
    connect(fim, &QPushButton::clicked, this, &HorarioAtendimentoWidget::selecionarHorarioFim);

    auto *boxes = new QHBoxLayout;
    boxes->setSpacing(kSpaceM);
    boxes->addWidget(inicio, 1);
    boxes->addWidget(fim, 1);
    auto *note = new QLabel(tr("Apenas no app (não sincroniza com ERP). Usado para cálculo de rotas."), this);
    note->setObjectName(QStringLiteral("horarioNota"));
    note->setProperty("role", "hint");
    note->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpaceS);
    layout->addLayout(boxes);
    layout->addWidget(note);
    // Must come after both buildBox calls: it ends in refresh, which dereferences the value and
    // icon labels that buildBox creates.
    carregarHorarios();
}

// Builds one box as a button with its own layout and hands the value and icon labels back through
// the reference parameters, so refresh can update them later. The value label is named after the
// box, e.g. "horaInicioBox" gives "horaInicioBoxValor".
QPushButton *HorarioAtendimentoWidget::buildBox(const QString &title, const char *objectName, QLabel *&value,
                                                QLabel *&icon) {
    auto *box = new QPushButton(this);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setAccessibleName(title);
    box->setCursor(Qt::PointingHandCursor);
    auto *caption = new QLabel(title, box);
    caption->setProperty("role", "hint");
    value = new QLabel(box);
    value->setObjectName(QString::fromLatin1(objectName) + QStringLiteral("Valor"));
    QFont font = value->font();
    font.setPixelSize(kCardTitleTextPx);
    font.setBold(true);
    value->setFont(font);
    icon = new QLabel(box);
    icon->setFixedSize(kIconSize, kIconSize);
    // The labels cover most of the button, so mouse events have to pass through them to reach it.
    for (QLabel *label : {caption, value, icon})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(caption);
    texts->addWidget(value);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(kSpaceM, kSpaceS, kSpaceM, kSpaceS);
    layout->setSpacing(kSpaceS);
    layout->addWidget(icon);
    layout->addLayout(texts, 1);
    return box;
}

void HorarioAtendimentoWidget::setValor(const std::optional<QString> &valor) {
    // valor_ is the last value handed in and is not updated by a pick. If it is none and only the
    // start has been picked, the callback reports none; a form that echoes that none back stops
    // here, and the half-filled start time survives.
    if (valor == valor_)
        return;
    valor_ = valor;
    carregarHorarios();
}

void HorarioAtendimentoWidget::carregarHorarios() {
    const HorarioAtendimento::Intervalo intervalo = HorarioAtendimento::parseHorario(valor_);
    inicio_ = intervalo.inicio;
    fim_ = intervalo.fim;
    refresh();
}

QString HorarioAtendimentoWidget::formatarHorario(const std::optional<QTime> &hora) {
    return hora ? hora->toString(QStringLiteral("HH:mm")) : tr("Não definido");
}

void HorarioAtendimentoWidget::selecionarHorarioInicio() {
    selecionar(inicio_, kInicioPadrao);
}

void HorarioAtendimentoWidget::selecionarHorarioFim() {
    selecionar(fim_, kFimPadrao);
}

// Shared by both boxes: hora is a reference to inicio_ or fim_, so the assignment changes the
// field itself. The picker opens at the current time, or at padrao when there is none. Cancelling
// returns before the field, the boxes or the callback are touched.
void HorarioAtendimentoWidget::selecionar(std::optional<QTime> &hora, QTime padrao) {
    const std::optional<QTime> escolhido = picker_(this, hora.value_or(padrao));
    if (!escolhido)
        return;
    hora = escolhido;
    refresh();
    notificarMudanca();
}

// An empty formatted string is reported as none, so the receiver never gets an empty text as a
// value.
void HorarioAtendimentoWidget::notificarMudanca() {
    const QString valor = HorarioAtendimento::formatHorario(inicio_, fim_);
    if (onChanged_)
        onChanged_(valor.isEmpty() ? std::nullopt : std::optional<QString>(valor));
}

void HorarioAtendimentoWidget::refresh() {
    inicioValue_->setText(formatarHorario(inicio_));
    fimValue_->setText(formatarHorario(fim_));
    const AppTheme::Colors &colors = AppTheme::current().colors;
    for (QLabel *icon : {inicioIcon_, fimIcon_})
        icon->setPixmap(PaintedIcons::clock(colors.accent).pixmap(kIconSize, kIconSize));
    // The box is a button holding a layout: its height must come from the two lines it shows, as
    // the application's button rule would otherwise keep it one text line high.
    const int altura = 2 * kSpaceS + QFontMetrics(font()).lineSpacing() + 2 +
                       QFontMetrics(inicioValue_->font()).lineSpacing() + 2;
    // The markers are filled by number, not by position: the two colours take %1 and %2, then the
    // radius %3, the accent %4 and the height %5, although %5 stands before %4 in the text.
    const QString style =
        QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: %3px; "
                       "padding: 0px; min-height: %5px; } QPushButton:hover { border-color: %4; }")
            .arg(colors.inputFill.name(), colors.inputBorder.name())
            .arg(kInputRadius)
            .arg(colors.accent.name())
            .arg(altura);
    // buildBox creates each value label as a child of its button, so parentWidget() is the box to
    // style. Changing that parentage would put the button rule on another widget.
    for (QLabel *value : {inicioValue_, fimValue_}) {
        ClienteFormStyle::aplicarEstilo(value->parentWidget(), style);
        ClienteFormStyle::aplicarEstilo(value, QStringLiteral("color: %1;").arg(colors.onSurface.name()));
    }
}

// Colours are baked into pixmaps and style strings, so a palette change needs a full refresh to
// replace them.
void HorarioAtendimentoWidget::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange)
        refresh();
    QWidget::changeEvent(event);
}
