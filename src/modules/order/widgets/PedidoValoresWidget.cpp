/*
 * Lets the user type order-level expenses, discounts and increases, and keeps the fields, the
 * shared texts and the two panels in step. A keystroke goes through editado, which writes to
 * textos_, empties the partner field, refreshes the panels and then calls onValoresChanged. In the
 * other direction, the changed signal of textos_ refills the fields and refreshes the panels
 * without running that callback. campos_ maps each Campo, as an int, to its line edit and must be
 * filled before a field is wired or refreshed.
 */
#include "modules/order/widgets/PedidoValoresWidget.h"

#include "modules/order/widgets/OrderUi.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/Animations.h"
#include "widgets/PaintedIcons.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

using namespace OrderUi;
using Campo = PedidoValoresTextos::Campo;

namespace {

constexpr int kAnimacaoMs = 200;

// The other way of stating the same adjustment, percentage or amount. The expense fields have
// none, so editing one leaves the others alone.
std::optional<Campo> parceiro(Campo campo) {
    switch (campo) {
    case Campo::descontoPercentual:
        return Campo::descontoValor;
    case Campo::descontoValor:
        return Campo::descontoPercentual;
    case Campo::acrescimoPercentual:
        return Campo::acrescimoValor;
    case Campo::acrescimoValor:
        return Campo::acrescimoPercentual;
    default:
        return std::nullopt;
    }
}

} // namespace

PedidoValoresWidget::PedidoValoresWidget(PedidoValoresTextos &textos, QWidget *parent)
    : QWidget(parent)
    , textos_(textos) {
    setObjectName(QStringLiteral("pedidoValores"));
    // Has to be installed before criarPainel, which adds its frame through layout().
    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(ThemeMetrics::kSpaceS);
    despesas_ = criarPainel(QStringLiteral("Despesas"), tr("Despesas Adicionais"), &PaintedIcons::cart,
                            conteudoDespesas(), {Campo::frete, Campo::seguro, Campo::outrasDespesas});
    descontos_ = criarPainel(
        QStringLiteral("Descontos"), tr("Desconto / Acréscimo"), &PaintedIcons::percent, conteudoDescontos(),
        {Campo::descontoPercentual, Campo::descontoValor, Campo::acrescimoPercentual, Campo::acrescimoValor});
    // Texts set by the form (a stored order being loaded) show in the fields at once.
    connect(&textos_, &PedidoValoresTextos::changed, this, [this] {
        refrescarCampos();
        refrescarPaineis();
    });
    // textos_ may already hold values when the widget is created, so the fields, badges and
    // reasons are brought in line with it here.
    refrescarCampos();
    refrescarPaineis();
}

PedidoValoresWidget::Painel PedidoValoresWidget::criarPainel(const QString &nome, const QString &titulo,
                                                             IconPainter icon, QWidget *conteudo,
                                                             QList<Campo> campos) {
    QFrame *frame = card(this);
    auto *coluna = new QVBoxLayout(frame);
    coluna->setContentsMargins(ThemeMetrics::kSpaceM, ThemeMetrics::kSpaceS, ThemeMetrics::kSpaceM,
                               ThemeMetrics::kSpaceS);
    Painel painel;
    painel.header = new QPushButton(frame);
    painel.header->setObjectName(QStringLiteral("header") + nome);
    painel.header->setFlat(true);
    painel.header->setCursor(Qt::PointingHandCursor);
    painel.header->setMinimumHeight(36);
    painel.header->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    auto *linha = new QHBoxLayout(painel.header);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->addWidget(new IconLabel(icon, &AppTheme::Colors::accent, 20, painel.header));
    QLabel *tituloLabel = rotulo(titulo, QStringLiteral("font-weight: 600;"));
    linha->addWidget(tituloLabel);
    painel.badge = rotulo(tr("Preenchido"), QStringLiteral("color: white; background: %1; border-radius: 8px;"
                                                           " padding: 1px 8px; font-size: 11px;")
                                                .arg(css(verde())));
    painel.badge->setObjectName(QStringLiteral("badge") + nome);
    painel.badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    linha->addWidget(painel.badge);
    linha->addStretch(1);
    painel.seta = rotulo({});
    painel.seta->setFixedSize(20, 20);
    linha->addWidget(painel.seta);
    coluna->addWidget(painel.header);
    painel.conteudo = conteudo;
    conteudo->setParent(frame);
    // The explicit hide keeps the content closed when the frame is shown, in line with the
    // expanded flags, which start as false.
    conteudo->setVisible(false);
    coluna->addWidget(conteudo);
    // Outside the content, so that a closed panel still says what it refuses.
    const LinhaErro erro = linhaErro({}, QStringLiteral("erro") + nome, frame);
    painel.erro = erro.widget;
    painel.erroTexto = erro.texto;
    painel.erro->hide();
    painel.campos = std::move(campos);
    coluna->addWidget(painel.erro);
    layout()->addWidget(frame);
    // The handler picks the member panel by name and does not capture painel, a local that is gone
    // after the return. A name other than "Despesas" toggles the discount panel, so a third panel
    // would need its own branch.
    connect(painel.header, &QPushButton::clicked, this, [this, nome] {
        if (nome == QStringLiteral("Despesas"))
            alternar(despesas_, despesasExpandido_);
        else
            alternar(descontos_, descontosExpandido_);
    });
    return painel;
}

// Wires a field that is already in campos_. Callers must insert the edit first, because value()
// returns a null pointer for a missing key.
QLineEdit *PedidoValoresWidget::campo(QWidget *, Campo campo, const QString &nome) {
    QLineEdit *edit = campos_.value(int(campo));
    edit->setObjectName(nome);
    // textEdited fires for the user's typing but not for setText, so refilling the fields from
    // textos_ does not count as an edit and cannot loop back here.
    connect(edit, &QLineEdit::textEdited, this, [this, campo, edit] { editado(campo, edit->text()); });
    return edit;
}

QWidget *PedidoValoresWidget::conteudoDespesas() {
    auto *conteudo = new QWidget(this);
    auto *grade = new QVBoxLayout(conteudo);
    grade->setContentsMargins(0, ThemeMetrics::kSpaceXs, 0, ThemeMetrics::kSpaceXs);
    auto *linha = new QHBoxLayout;
    const struct {
        Campo campo;
        const char *nome;
        QString titulo;
        IconPainter icone;
    } defs[] = {{Campo::frete, "txtFrete", tr("Frete"), &PaintedIcons::truck},
                {Campo::seguro, "txtSeguro", tr("Seguro"), &PaintedIcons::shield},
                {Campo::outrasDespesas, "txtOutrasDespesas", tr("Outras Despesas"), &PaintedIcons::receipt}};
    for (const auto &def : defs) {
        const CampoDecimal c = campoDecimal(def.titulo, QStringLiteral("R$ "), {}, def.icone, conteudo);
        campos_.insert(int(def.campo), c.edit);
        campo(conteudo, def.campo, QString::fromLatin1(def.nome));
        // The first two fields share a row and this one gets a row of its own. It enters the
        // column first, which is why the shared row is inserted at index 0 afterwards.
        if (def.campo == Campo::outrasDespesas)
            grade->addWidget(c.widget);
        else
            linha->addWidget(c.widget);
    }
    grade->insertLayout(0, linha);
    return conteudo;
}

QWidget *PedidoValoresWidget::caixaAjuste(const QString &titulo, const QColor &cor, IconPainter icon,
                                          Campo percentual, Campo valor) {
    auto *caixa = new QFrame(this);
    caixa->setObjectName(QStringLiteral("caixaAjuste"));
    // The selector by object name keeps the border and background off child frames and labels,
    // which would otherwise pick up the same style.
    caixa->setStyleSheet(
        QStringLiteral("QFrame#caixaAjuste { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(css(tom(cor, 0.08)), css(tom(cor, 0.4))));
    auto *coluna = new QVBoxLayout(caixa);
    auto *cabecalho = new QHBoxLayout;
    cabecalho->addWidget(icone(icon, cor, 18));
    cabecalho->addWidget(rotulo(titulo, QStringLiteral("color: %1; font-weight: 600;").arg(css(cor))));
    cabecalho->addStretch(1);
    coluna->addLayout(cabecalho);
    auto *linha = new QHBoxLayout;
    const CampoDecimal pct = campoDecimal({}, {}, QStringLiteral("%"), nullptr, caixa);
    const CampoDecimal rs = campoDecimal({}, QStringLiteral("R$ "), {}, nullptr, caixa);
    for (QLineEdit *edit : {pct.edit, rs.edit}) {
        edit->setAlignment(Qt::AlignCenter);
        edit->setPlaceholderText(QStringLiteral("0,00"));
    }
    // Both edits are registered before the calls to campo below, which look them up by these keys.
    campos_.insert(int(percentual), pct.edit);
    campos_.insert(int(valor), rs.edit);
    // The percentage field alone decides the names of both edits, so percentual and valor must
    // come from the same pair.
    const bool desconto = percentual == Campo::descontoPercentual;
    campo(caixa, percentual,
          desconto ? QStringLiteral("txtDescontoPercentual") : QStringLiteral("txtAcrescimoPercentual"));
    campo(caixa, valor, desconto ? QStringLiteral("txtDescontoValor") : QStringLiteral("txtAcrescimoValor"));
    linha->addWidget(pct.widget, 1);
    linha->addWidget(rotulo(tr("ou"), QStringLiteral("color: gray;")));
    linha->addWidget(rs.widget, 1);
    coluna->addLayout(linha);
    return caixa;
}

QWidget *PedidoValoresWidget::conteudoDescontos() {
    auto *conteudo = new QWidget(this);
    auto *linha = new QHBoxLayout(conteudo);
    linha->setContentsMargins(0, ThemeMetrics::kSpaceXs, 0, ThemeMetrics::kSpaceXs);
    linha->addWidget(caixaAjuste(tr("Desconto"), vermelho(), &PaintedIcons::trendDown,
                                 Campo::descontoPercentual, Campo::descontoValor));
    linha->addWidget(caixaAjuste(tr("Acréscimo"), verde(), &PaintedIcons::trendUp, Campo::acrescimoPercentual,
                                 Campo::acrescimoValor));
    return conteudo;
}

void PedidoValoresWidget::editado(Campo campo, const QString &texto) {
    textos_.setTexto(campo, texto);
    // Emptying the partner is not an edit of the partner: it runs none of this for it.
    if (const auto outro = parceiro(campo); outro && !texto.isEmpty()) {
        textos_.setTexto(*outro, QString());
        campos_.value(int(*outro))->clear();
    }
    // The callback comes last, so whoever listens finds textos_ and the panels already reflecting
    // the edit.
    refrescarPaineis();
    if (onValoresChanged)
        onValoresChanged();
}

// expandido must be the flag that belongs to painel; it is taken by reference because
// refrescarPaineis reads the members.
void PedidoValoresWidget::alternar(Painel &painel, bool &expandido) {
    expandido = !expandido;
    painel.conteudo->setVisible(expandido);
    // Only opening fades in; closing hides the content at once.
    if (expandido && Animations::enabled()) {
        auto *efeito = new QGraphicsOpacityEffect(painel.conteudo);
        painel.conteudo->setGraphicsEffect(efeito);
        auto *fade = new QPropertyAnimation(efeito, "opacity", painel.conteudo);
        fade->setDuration(kAnimacaoMs);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        // Removing the effect also deletes it, since the widget owns it, so the content is painted
        // through an effect only during the fade. Using the content as context drops the
        // connection if the widget is destroyed first.
        connect(fade, &QPropertyAnimation::finished, painel.conteudo,
                [conteudo = painel.conteudo] { conteudo->setGraphicsEffect(nullptr); });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // The badge and the arrow depend on the flag just flipped.
    refrescarPaineis();
}

void PedidoValoresWidget::refrescarCampos() {
    for (auto it = campos_.constBegin(); it != campos_.constEnd(); ++it) {
        const QString texto = textos_.texto(Campo(it.key()));
        // Setting an equal text would still move the cursor to the end and clear the undo history,
        // which would disturb the field being typed in.
        if (it.value()->text() != texto)
            it.value()->setText(texto);
    }
}

void PedidoValoresWidget::refrescarPaineis() {
    // A text test, no trimming: a field holding a single space counts as filled.
    const auto preenchido = [this](std::initializer_list<Campo> campos) {
        for (Campo c : campos)
            if (!textos_.texto(c).isEmpty())
                return true;
        return false;
    };
    const bool despesas = preenchido({Campo::frete, Campo::seguro, Campo::outrasDespesas});
    const bool descontos = preenchido(
        {Campo::descontoPercentual, Campo::descontoValor, Campo::acrescimoPercentual, Campo::acrescimoValor});
    // The badge stands in for fields that are out of sight: with "15" as freight it shows while
    // the panel is closed and goes away once it opens. Text that is refused counts as filled too.
    despesas_.badge->setVisible(despesas && !despesasExpandido_);
    descontos_.badge->setVisible(descontos && !descontosExpandido_);
    refrescarErro(despesas_);
    refrescarErro(descontos_);
    const QColor seta = AppTheme::current().colors.textSecondary;
    despesas_.seta->setPixmap(
        (despesasExpandido_ ? PaintedIcons::chevronUp(seta) : PaintedIcons::chevronDown(seta))
            .pixmap(20, 20));
    descontos_.seta->setPixmap(
        (descontosExpandido_ ? PaintedIcons::chevronUp(seta) : PaintedIcons::chevronDown(seta))
            .pixmap(20, 20));
}

// Gathers the reasons in the order of painel.campos, one per line, so two refused fields give two
// lines. With none, the error row is hidden and takes no space.
void PedidoValoresWidget::refrescarErro(Painel &painel) {
    QStringList motivos;
    for (const Campo campo : std::as_const(painel.campos))
        if (const QString motivo = textos_.motivoRecusa(campo); !motivo.isEmpty())
            motivos << motivo;
    painel.erroTexto->setText(motivos.join(u'\n'));
    painel.erro->setVisible(!motivos.isEmpty());
}

// Blocks typing only: the headers still open and close the panels, and setText still fills
// read-only fields, so a stored order's values appear.
void PedidoValoresWidget::setSomenteLeitura(bool somenteLeitura) {
    for (QLineEdit *edit : std::as_const(campos_))
        edit->setReadOnly(somenteLeitura);
}
