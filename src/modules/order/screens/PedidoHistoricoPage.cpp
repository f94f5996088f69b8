/*
 * Shows the recorded changes of one order as a column of cards whose details open and close with a
 * click. The constructor builds three stacked views (loading, empty, list) and starts the first
 * read; the reload button and F5 start the same read again. The read goes through the executor
 * given by the owner, and its completion stores the rows in the page and has the cards rebuilt
 * from them. The order in which the views are added matters, because they are selected by index.
 */
#include "modules/order/screens/PedidoHistoricoPage.h"

#include "database/DatabaseHelper.h"
#include "modules/order/widgets/OrderUi.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/AppBar.h"
#include "widgets/BusyIndicator.h"
#include "widgets/PaintedIcons.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <memory>

using namespace OrderUi;

namespace {

const QColor kRoxo(0x8E, 0x24, 0xAA);

// The head of an entry: a tap expands or collapses its details.
class Cabecalho : public QWidget {
public:
    // A plain callback instead of a signal, so the class needs no Q_OBJECT. While it is unset,
    // clicks do nothing.
    std::function<void()> onClique;

protected:
    // The callback runs before the base handler, so it must not delete this widget.
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton && onClique)
            onClique();
        QWidget::mouseReleaseEvent(event);
    }
};

QLabel *iconeCircular(IconPainter painter, const QColor &cor) {
    QLabel *label = icone(painter, cor, 22);
    label->setAlignment(Qt::AlignCenter);
    // The radius of 20px in the style below is half of this side, which makes the background a
    // circle; change both together.
    label->setFixedSize(40, 40);
    label->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border-radius: 20px; }").arg(css(tom(cor, 0.15))));
    return label;
}

// The name serves as object name and as the selector in the style sheet. QLabel derives from
// QFrame, so a rule for QFrame without the name would also draw the border and background around
// the labels inside.
QWidget *caixaValor(const QString &nome, const QString &rotuloTexto, const QString &valor, IconPainter marca,
                    const QColor &cor) {
    auto *caixa = new QFrame;
    caixa->setObjectName(nome);
    caixa->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }")
            .arg(nome, css(tom(cor, 0.08)), css(tom(cor, 0.4))));
    auto *coluna = new QVBoxLayout(caixa);
    coluna->setContentsMargins(ThemeMetrics::kSpaceS, ThemeMetrics::kSpaceS, ThemeMetrics::kSpaceS,
                               ThemeMetrics::kSpaceS);
    coluna->setSpacing(ThemeMetrics::kSpaceXs);
    auto *topo = new QHBoxLayout;
    topo->addWidget(icone(marca, cor, 16));
    topo->addWidget(
        rotulo(rotuloTexto, QStringLiteral("color: %1; font-weight: 700; font-size: 12px;").arg(css(cor))),
        1);
    coluna->addLayout(topo);
    QLabel *texto = rotulo(valor);
    texto->setObjectName(QStringLiteral("lblValor"));
    texto->setWordWrap(true);
    // Lets the user select the value with the mouse in order to copy it.
    texto->setTextInteractionFlags(Qt::TextSelectableByMouse);
    coluna->addWidget(texto);
    return caixa;
}

} // namespace

// Looks the type up by exact, case-sensitive match. A type that is not in the table gets the blue
// information icon, so rows with new types still show.
PedidoHistoricoPage::Aparencia PedidoHistoricoPage::aparenciaTipo(const QString &tipo) {
    struct Item {
        const char *tipo;
        Aparencia aparencia;
    };
    // The table is static: its colours are taken on the first call and kept for as long as the
    // program runs.
    static const Item tabela[] = {
        {"criado", {&PaintedIcons::plusCircle, verde()}},
        {"alterado", {&PaintedIcons::pencil, laranja()}},
        {"item_adicionado", {&PaintedIcons::cart, verde()}},
        {"item_removido", {&PaintedIcons::cart, vermelho()}},
        {"item_alterado", {&PaintedIcons::note, laranja()}},
        {"cancelado", {&PaintedIcons::block, vermelho()}},
        {"excluido", {&PaintedIcons::trash, vermelho()}},
        {"erro_sincronizacao", {&PaintedIcons::warning, vermelho()}},
    };
    for (const Item &item : tabela)
        if (tipo == QLatin1String(item.tipo))
            return item.aparencia;
    return {&PaintedIcons::info, azul()};
}

// Compares the origin as stored, in lower case; the upper case seen on the card is applied only to
// the label. Any other origin is blue.
QColor PedidoHistoricoPage::corOrigem(const QString &origem) {
    return origem == QLatin1String("hadrel") ? kRoxo : azul();
}

PedidoHistoricoPage::PedidoHistoricoPage(DatabaseHelper &database, qint64 idPedido, worker::Executor executor,
                                         QWidget *parent)
    : QWidget(parent)
    , database_(database)
    , idPedido_(idPedido)
    , executor_(std::move(executor)) {
    setObjectName(QStringLiteral("pedidoHistoricoPage"));
    auto *appBar = new AppBar(tr("Histórico de Alterações"), this);
    appBar->setTitleIcon(&PaintedIcons::history);
    connect(appBar, &AppBar::backClicked, this, &PedidoHistoricoPage::backRequested);
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    raiz->addWidget(appBar);
    auto *topo = new QHBoxLayout;
    topo->setContentsMargins(ThemeMetrics::kSpaceL, ThemeMetrics::kSpaceXs, ThemeMetrics::kSpaceL, 0);
    topo->addStretch(1);
    QToolButton *recarregar = botaoIcone(&PaintedIcons::refresh, azul(), tr("Recarregar"), this);
    recarregar->setObjectName(QStringLiteral("btnRecarregar"));
    connect(recarregar, &QToolButton::clicked, this, &PedidoHistoricoPage::carregar);
    topo->addWidget(recarregar);
    raiz->addLayout(topo);
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    // With the context set above, F5 works only while the focus is on this page or a widget inside
    // it, so it does not fire for other pages of the same window.
    connect(f5, &QShortcut::activated, this, &PedidoHistoricoPage::carregar);

    auto *corpo = new QWidget;
    // The order of addWidget sets the indexes used by carregar and mostrar: 0 is loading, 1 is
    // empty and 2 is the list.
    estados_ = new QStackedLayout(corpo);
    estados_->addWidget(BusyIndicator::page(corpo));
    auto *vazio = new QWidget;
    vazio->setObjectName(QStringLiteral("vazio"));
    auto *vazioColuna = new QVBoxLayout(vazio);
    vazioColuna->addStretch(1);
    vazioColuna->addWidget(icone(&PaintedIcons::history, cinza(), 72), 0, Qt::AlignCenter);
    QLabel *vazioTexto =
        rotulo(tr("Nenhuma alteração registrada"), QStringLiteral("color: gray; font-size: 17px;"));
    vazioTexto->setObjectName(QStringLiteral("lblVazio"));
    vazioColuna->addWidget(vazioTexto, 0, Qt::AlignCenter);
    // One part of stretch above and two below place the content above the middle: of 300 spare
    // pixels, 100 go above it and 200 below.
    vazioColuna->addStretch(2);
    estados_->addWidget(vazio);
    auto *rolagem = new QScrollArea;
    rolagem->setObjectName(QStringLiteral("listaHistorico"));
    // The inner widget follows the width of the scroll area, which lets the wrapped texts adapt
    // when the window is resized.
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    auto *lista = new QWidget;
    listaLayout_ = new QVBoxLayout(lista);
    listaLayout_->setContentsMargins(ThemeMetrics::kSpaceL, ThemeMetrics::kSpaceS, ThemeMetrics::kSpaceL,
                                     ThemeMetrics::kSpaceL);
    listaLayout_->setSpacing(ThemeMetrics::kSpaceS);
    // This stretch stays last and pushes the cards to the top; mostrar inserts them before it.
    listaLayout_->addStretch(1);
    rolagem->setWidget(lista);
    estados_->addWidget(rolagem);
    raiz->addWidget(corpo, 1);
    // Has to come last: it uses the stack, and its completion fills the list layout, so both must
    // exist even if the executor finishes at once.
    carregar();
}

// Shows the loading view, then passes the executor two functions: one that reads and one that
// applies the result to the page. The cards already built stay behind the loading view until
// mostrar replaces them.
void PedidoHistoricoPage::carregar() {
    carregando_ = true;
    estados_->setCurrentIndex(0);
    struct Leitura {
        QList<PedidoHistorico> linhas;
        bool ok = false;
    };
    // Both functions share this result, as carregar has returned by the time they may run. The
    // first fills it and the second reads it, so the page's own fields are changed only in the
    // second.
    auto leitura = std::make_shared<Leitura>();
    // The pointer and the id are copied so that the read does not use the page object.
    DatabaseHelper *database = &database_;
    const qint64 id = idPedido_;
    executor_(
        this,
        [database, id, leitura] {
            try {
                leitura->linhas = database->getHistoricoPedido(id);
                // Set only after the read has returned, so an exception leaves it false and the
                // completion can tell a failure from an order with no history.
                leitura->ok = true;
            } catch (const std::exception &error) {
                qWarning().noquote() << "⚠️ [HISTÓRICO] não lido:" << error.what();
            }
        },
        [this, leitura] {
            // A failed read ends the loading and keeps what was shown.
            if (leitura->ok)
                historico_ = leitura->linhas;
            carregando_ = false;
            // Called after carregando_ is cleared; otherwise the loading view would stay selected.
            mostrar();
        });
}

// Rebuilds every card from historico_. Since new cards start collapsed, details that were open
// close again on each reload.
void PedidoHistoricoPage::mostrar() {
    // Deleting a widget also takes it out of its layout, so only the stretch remains and the new
    // cards can start again at index 0.
    qDeleteAll(entradas_);
    entradas_.clear();
    for (int i = 0; i < historico_.size(); ++i) {
        QWidget *w = entrada(historico_[i], i);
        // Inserting at i keeps the order of the rows and the stretch at the end: with two rows,
        // the cards take 0 and 1 and the stretch moves to 2. The layout also gives the card its
        // parent, which then owns it.
        listaLayout_->insertWidget(i, w);
        entradas_.append(w);
    }
    estados_->setCurrentIndex(carregando_ ? 0 : historico_.isEmpty() ? 1 : 2);
}

// Builds one card from a visible head and a hidden block of details. The card is returned without
// a parent, and the index only makes its object name unique.
QWidget *PedidoHistoricoPage::entrada(const PedidoHistorico &linha, int indice) {
    QFrame *cartao = card();
    cartao->setObjectName(QStringLiteral("historico_%1").arg(indice));
    auto *coluna = new QVBoxLayout(cartao);
    coluna->setContentsMargins(ThemeMetrics::kSpaceM, ThemeMetrics::kSpaceS, ThemeMetrics::kSpaceM,
                               ThemeMetrics::kSpaceS);
    auto *cabecalho = new Cabecalho;
    cabecalho->setObjectName(QStringLiteral("cabecalho"));
    cabecalho->setCursor(Qt::PointingHandCursor);
    auto *linhaTopo = new QHBoxLayout(cabecalho);
    linhaTopo->setContentsMargins(0, 0, 0, 0);
    linhaTopo->setSpacing(ThemeMetrics::kSpaceM);
    const Aparencia aparencia = aparenciaTipo(linha.tipoAlteracao);
    QLabel *marca = iconeCircular(aparencia.icone, aparencia.cor);
    marca->setObjectName(QStringLiteral("iconeTipo"));
    marca->setProperty("cor", aparencia.cor);
    linhaTopo->addWidget(marca, 0, Qt::AlignTop);
    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    QLabel *titulo =
        rotulo(linha.descricao.value_or(linha.tipoAlteracao), QStringLiteral("font-weight: 700;"));
    titulo->setObjectName(QStringLiteral("lblTitulo"));
    titulo->setWordWrap(true);
    textos->addWidget(titulo);
    auto *quando = new QHBoxLayout;
    quando->addWidget(icone(&PaintedIcons::clock, cinza(), 14));
    // The stored time as it was written, in the offset it was written with.
    QLabel *data = rotulo(linha.dataAlteracao.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                          QStringLiteral("color: gray; font-size: 12px;"));
    data->setObjectName(QStringLiteral("lblData"));
    quando->addWidget(data, 1);
    textos->addLayout(quando);
    auto *origemLinha = new QHBoxLayout;
    origemLinha->setSpacing(ThemeMetrics::kSpaceS);
    const QColor cor = corOrigem(linha.origem);
    QLabel *origem = rotulo(linha.origem.toUpper(),
                            QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 1px 6px;"
                                           " font-size: 10px; font-weight: 700;")
                                .arg(css(cor), css(tom(cor, 0.10))));
    origem->setObjectName(QStringLiteral("lblOrigem"));
    origem->setProperty("cor", cor);
    origemLinha->addWidget(origem);
    // Shown only when a name is stored and is not empty, so no bare "Por: " appears.
    if (linha.usuarioHadrel && !linha.usuarioHadrel->isEmpty()) {
        origemLinha->addWidget(icone(&PaintedIcons::person, cinza(), 14));
        QLabel *usuario =
            rotulo(tr("Por: ") + *linha.usuarioHadrel, QStringLiteral("color: gray; font-size: 12px;"));
        usuario->setObjectName(QStringLiteral("lblUsuario"));
        origemLinha->addWidget(usuario);
    }
    origemLinha->addStretch(1);
    textos->addLayout(origemLinha);
    linhaTopo->addLayout(textos, 1);
    auto *seta = icone(&PaintedIcons::chevronDown, cinza(), 20);
    linhaTopo->addWidget(seta, 0, Qt::AlignVCenter);
    coluna->addWidget(cabecalho);

    auto *detalhes = new QWidget;
    detalhes->setObjectName(QStringLiteral("detalhes"));
    auto *det = new QVBoxLayout(detalhes);
    det->setContentsMargins(52, ThemeMetrics::kSpaceXs, 0, ThemeMetrics::kSpaceXs);
    det->setSpacing(ThemeMetrics::kSpaceS);
    if (linha.campoAlterado) {
        QLabel *campo = rotulo(tr("Campo: ") + *linha.campoAlterado, QStringLiteral("font-weight: 700;"));
        campo->setObjectName(QStringLiteral("lblCampo"));
        det->addWidget(campo);
    }
    // Each box depends on its value being present, not on its text: a stored empty value still
    // gets a box, while a row with only a new value shows just that one.
    if (linha.valorAnterior)
        det->addWidget(caixaValor(QStringLiteral("valorAnterior"), tr("Valor Anterior"), *linha.valorAnterior,
                                  &PaintedIcons::minus, vermelho()));
    if (linha.valorNovo)
        det->addWidget(caixaValor(QStringLiteral("valorNovo"), tr("Valor Novo"), *linha.valorNovo,
                                  &PaintedIcons::plus, verde()));
    detalhes->hide();
    coluna->addWidget(detalhes);
    // isHidden reads the widget's own flag, whereas isVisible would also be false when a parent is
    // hidden. The plain pointer holds because the head and the details belong to the same card and
    // are deleted with it.
    cabecalho->onClique = [detalhes] { detalhes->setHidden(!detalhes->isHidden()); };
    return cartao;
}
