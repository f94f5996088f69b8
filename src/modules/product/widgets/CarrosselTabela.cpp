/*
 * Lays out headings and value cells as a grid inside a scroll area with hidden bars. Each resize
 * runs aplicarLayout, which picks the column width, sets the grid's minimum width and the area's
 * height, and refreshes the arrows. The horizontal scroll bar holds the position for everything
 * else: the arrows animate its value, and its signals decide which arrows remain visible. The
 * layout and arrow rules are pure functions of their arguments, apart from the widgets.
 */
#include "modules/product/widgets/CarrosselTabela.h"

#include "modules/order/widgets/OrderUi.h"
#include "shared/theme/AppTheme.h"
#include "widgets/PaintedIcons.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace OrderUi;

namespace {

// Makes one arrow, hidden until atualizarSetas shows it. A radius of 14 on a 28 px square makes it
// round. The caller's parent owns it and no layout places it; posicionarSetas does.
QToolButton *seta(IconPainter painter, const QString &nome, QWidget *parent) {
    auto *botao = new QToolButton(parent);
    botao->setObjectName(nome);
    botao->setIcon(painter(Qt::white));
    botao->setIconSize(QSize(18, 18));
    botao->setFixedSize(28, 28);
    botao->setCursor(Qt::PointingHandCursor);
    botao->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 14px; }")
                             .arg(css(AppTheme::current().colors.primary)));
    botao->hide();
    return botao;
}

} // namespace

// With 300 px, 2 columns get 150 each and do not scroll, while 3 would get 100 and so become 120
// with scrolling. Exactly 120 still fits. Zero or fewer columns return an empty layout before the
// division.
CarrosselTabela::Layout CarrosselTabela::calcularLayout(double disponivel, int colunas) {
    if (colunas <= 0)
        return {};
    const double largura = disponivel / colunas;
    if (largura < kLarguraMinima)
        return {double(kLarguraMinima), true};
    return {largura, false};
}

// With a maximum of 60, position 0 shows the right arrow, 30 shows both and 60 the left one. A
// maximum of 0 shows neither.
CarrosselTabela::Setas CarrosselTabela::calcularSetas(double offset, double maximo) {
    return {offset > 0.1, offset < maximo - 0.1};
}

// Headings and cells are paired by index, so both lists must follow the same order and length. A
// heading without a cell gets an empty box. Placed cells become children of the grid.
CarrosselTabela::CarrosselTabela(const QString &titulo, const QColor &cor, const QStringList &cabecalhos,
                                 const QList<QWidget *> &celulas, bool semSetas, QWidget *parent)
    : QFrame(parent)
    , cabecalhos_(cabecalhos)
    , semSetas_(semSetas) {
    setObjectName(QStringLiteral("tabela_") + titulo);
    const AppTheme::Colors &cores = AppTheme::current().colors;
    const QColor linha = tom(cinza(), 0.35);
    setStyleSheet(
        QStringLiteral("CarrosselTabela { border: 1px solid %1; border-radius: 8px; }").arg(css(linha)));
    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0); // the style's border is the frame
    coluna->setSpacing(0);
    if (!titulo.isEmpty()) {
        QLabel *faixa = rotulo(titulo, QStringLiteral("background: %1; color: white; font-weight: 700;"
                                                      " padding: 4px 8px; border-top-left-radius: 7px;"
                                                      " border-top-right-radius: 7px;")
                                           .arg(css(cor)));
        faixa->setObjectName(QStringLiteral("lblTituloTabela"));
        coluna->addWidget(faixa);
    }
    rolagem_ = new QScrollArea(this);
    rolagem_->setObjectName(QStringLiteral("rolagemTabela"));
    rolagem_->setFrameShape(QFrame::NoFrame);
    // Hiding the bar does not disable it: its range and value still drive the scrolling, the
    // arrows and the animation.
    rolagem_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rolagem_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rolagem_->setWidgetResizable(true);
    grade_ = new QWidget;
    grade_->setObjectName(QStringLiteral("gradeTabela"));
    auto *grid = new QGridLayout(grade_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (int i = 0; i < cabecalhos.size(); ++i) {
        // Thin lines between the columns and under the headings, none after the last column.
        const QString direita = i + 1 < cabecalhos.size() ? css(linha) : QStringLiteral("transparent");
        const QString borda = QStringLiteral("border-right: 1px solid %1; border-bottom: 1px solid %2;")
                                  .arg(direita, css(linha));
        QLabel *cabecalho = rotulo(
            cabecalhos[i],
            QStringLiteral("color: %1; font-weight: 700; padding: 4px; %2").arg(css(cores.primary), borda));
        cabecalho->setObjectName(QStringLiteral("cabecalho_%1").arg(i));
        cabecalho->setAlignment(Qt::AlignCenter);
        cabecalho->setWordWrap(true);
        // Room for two lines of text plus the 4 px padding above and below: a line spacing of 16
        // gives 40.
        cabecalho->setMaximumHeight(cabecalho->fontMetrics().lineSpacing() * 2 + 8);
        // Ignoring the width hint keeps a long heading from widening its column. The cells do the
        // same, and with equal stretches the columns come out equal.
        cabecalho->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        grid->addWidget(cabecalho, 0, i);
        auto *celula = new QFrame;
        celula->setObjectName(QStringLiteral("celula_%1").arg(i));
        // The values sit on the base colour of the look in use (white in the light one).
        celula->setStyleSheet(
            QStringLiteral("QFrame#celula_%1 { background: palette(base); border-right: 1px solid %2; }")
                .arg(i)
                .arg(direita));
        celula->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *centro = new QVBoxLayout(celula);
        centro->setContentsMargins(4, 6, 4, 6);
        if (i < celulas.size())
            centro->addWidget(celulas[i], 0, Qt::AlignCenter);
        grid->addWidget(celula, 1, i);
        grid->setColumnStretch(i, 1);
    }
    rolagem_->setWidget(grade_);
    coluna->addWidget(rolagem_);
    // Children of the scroll area rather than of the grid, so they stay in place while the columns
    // move beneath them.
    setaEsquerda_ = seta(&PaintedIcons::chevronLeft, QStringLiteral("btnSetaEsquerda"), rolagem_);
    setaDireita_ = seta(&PaintedIcons::chevronRight, QStringLiteral("btnSetaDireita"), rolagem_);
    connect(setaEsquerda_, &QToolButton::clicked, this, &CarrosselTabela::rolarEsquerda);
    connect(setaDireita_, &QToolButton::clicked, this, &CarrosselTabela::rolarDireita);
    QScrollBar *barra = rolagem_->horizontalScrollBar();
    connect(barra, &QScrollBar::valueChanged, this, &CarrosselTabela::atualizarSetas);
    connect(barra, &QScrollBar::rangeChanged, this, &CarrosselTabela::atualizarSetas);
    // Each animation step changes the bar's value and so emits valueChanged, which updates the
    // arrows during the movement as well as at its end.
    animacao_ = new QPropertyAnimation(barra, "value", this);
    animacao_->setDuration(kAnimacaoMs);
    animacao_->setEasingCurve(QEasingCurve::InOutCubic);
    // The column width is computed from the viewport, so the viewport's own resize has to be
    // noticed, not just the frame's.
    rolagem_->viewport()->installEventFilter(this);
    if (cabecalhos.isEmpty())
        hide();
}

void CarrosselTabela::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    aplicarLayout();
}

// Watches without consuming: the event goes on to the base class, so the scroll area still handles
// its resize.
bool CarrosselTabela::eventFilter(QObject *watched, QEvent *event) {
    if (watched == rolagem_->viewport() && event->type() == QEvent::Resize) {
        aplicarLayout();
        posicionarSetas();
    }
    return QFrame::eventFilter(watched, event);
}

// Five columns in 400 px would get 80 each, so they become 120, the grid is at least 600 wide and
// 200 px remain to scroll.
void CarrosselTabela::aplicarLayout() {
    layout_ = calcularLayout(rolagem_->viewport()->width(), colunas());
    // Scrolling: every column is exactly the minimum, so the grid is as wide as all of them;
    // otherwise the grid follows the viewport and the equal stretches share it.
    grade_->setMinimumWidth(layout_.rola ? int(std::lround(layout_.largura * colunas())) : 0);
    // With the vertical bar off, a lower area would cut the values, so the height is tied to what
    // the grid asks for.
    rolagem_->setFixedHeight(grade_->sizeHint().height());
    atualizarSetas();
}

// A table that does not scroll, or was built without arrows, gets a default Setas, which hides
// both.
void CarrosselTabela::atualizarSetas() {
    const QScrollBar *barra = rolagem_->horizontalScrollBar();
    const Setas novas =
        layout_.rola && !semSetas_ ? calcularSetas(barra->value(), barra->maximum()) : Setas{};
    setas_ = novas;
    setaEsquerda_->setVisible(novas.esquerda);
    setaDireita_->setVisible(novas.direita);
    posicionarSetas();
}

// QRect::right is the last pixel inside, hence 3 here against 4 on the left: in a 300 px viewport
// the right arrow starts at 299 - 28 - 3 = 268 and ends at 295, leaving 4 px. Raising keeps both
// above the viewport.
void CarrosselTabela::posicionarSetas() {
    const QRect area = rolagem_->viewport()->geometry();
    const int y = area.center().y() - setaEsquerda_->height() / 2;
    setaEsquerda_->move(area.left() + 4, y);
    setaDireita_->move(area.right() - setaDireita_->width() - 3, y);
    setaEsquerda_->raise();
    setaDireita_->raise();
}

// At the minimum width two columns are 240 px. The step starts from the current position, even in
// the middle of an animation.
void CarrosselTabela::rolarEsquerda() {
    rolarPara(rolagem_->horizontalScrollBar()->value() - int(std::lround(2 * layout_.largura)));
}

void CarrosselTabela::rolarDireita() {
    rolarPara(rolagem_->horizontalScrollBar()->value() + int(std::lround(2 * layout_.largura)));
}

// Keeps the target within the bar's range: from 100 with a maximum of 200, a step right aims at
// 340 and ends at 200. The running animation is stopped first so the new one starts from where the
// table stands.
void CarrosselTabela::rolarPara(int alvo) {
    if (!layout_.rola)
        return;
    const QScrollBar *barra = rolagem_->horizontalScrollBar();
    animacao_->stop();
    animacao_->setStartValue(barra->value());
    animacao_->setEndValue(std::clamp(alvo, 0, barra->maximum()));
    animacao_->start();
}
