/*
 * Builds the action panel for a route visit: skip on top, then "no order" beside the order button,
 * and a finish button for the last client. Each callback is moved into the click handler of its
 * own button, so the panel keeps no copy. The order state changes only the label and icon of the
 * order button; the same callback runs in every state, so the caller must tell the cases apart.
 */
#include "modules/route/widgets/BotoesAcaoWidget.h"

#include "shared/theme/ThemeMetrics.h"
#include "widgets/ColoredButton.h"
#include "widgets/PaintedIcons.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace ThemeMetrics;

namespace {

const QColor kLaranja700(0xF5, 0x7C, 0x00);
const QColor kVermelho700(0xD3, 0x2F, 0x2F);
const QColor kAzul(0x21, 0x96, 0xF3);
const QColor kVerde(0x4C, 0xAF, 0x50);

// Creates one button and ties its click to the action. The object name is also the key that
// botao() searches by, so renaming it breaks lookups.
ColoredButton *novoBotao(const QString &texto, const QColor &cor, ColoredButton::Style estilo,
                         QIcon (*icone)(const QColor &), const char *nome, std::function<void()> acao,
                         QWidget *parent) {
    auto *b = new ColoredButton(texto, cor, estilo, parent);
    b->setObjectName(QString::fromLatin1(nome));
    b->setIconPainter(icone);
    b->setCursor(Qt::PointingHandCursor);
    // The parent is the connection's context, so the handler is dropped when the parent is
    // destroyed. An empty action makes the click do nothing instead of throwing.
    QObject::connect(b, &QPushButton::clicked, parent, [acao = std::move(acao)] {
        if (acao)
            acao();
    });
    return b;
}

} // namespace

BotoesAcaoWidget::BotoesAcaoWidget(Pedido pedido, bool ultimoCliente, std::function<void()> onSemPedido,
                                   std::function<void()> onIniciarPedido, std::function<void()> onPular,
                                   std::function<void()> onEncerrar, QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("botoesAcao"));
    // White in the light look; the dark look keeps its own base colour.
    setStyleSheet(QStringLiteral("QFrame#botoesAcao { background: palette(base); }"));
    auto *sombra = new QGraphicsDropShadowEffect(this);
    sombra->setBlurRadius(8);
    // The negative offset throws the shadow upwards, over the content above the panel.
    sombra->setOffset(0, -2);
    sombra->setColor(QColor(0, 0, 0, 30));
    setGraphicsEffect(sombra);

    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    coluna->setSpacing(kSpaceS);

    auto *pular = novoBotao(tr("Pular (voltar depois)"), kLaranja700, ColoredButton::Style::outlined,
                            &PaintedIcons::skip, "pularButton", std::move(onPular), this);
    // QColor::name() gives "#f57c00" for %1, so the text colour follows the constant.
    pular->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; "
                                        "font-weight: 600; padding: 8px; }")
                             .arg(kLaranja700.name()));
    coluna->addWidget(pular);

    auto *linha = new QHBoxLayout;
    linha->setSpacing(kSpaceL);
    // The stretch factors 1 and 2 give the order button the larger share of the row.
    linha->addWidget(novoBotao(tr("Sem Pedido"), kVermelho700, ColoredButton::Style::outlined,
                               &PaintedIcons::close, "semPedidoButton", std::move(onSemPedido), this),
                     1);
    // The last branch takes every remaining state, so a value added to the enum would get the edit
    // label. The icon choice below repeats the same order and must change with it.
    const QString rotulo = pedido == Pedido::nenhum            ? tr("Iniciar Pedido")
                           : pedido == Pedido::somenteConsulta ? tr("Consultar Pedido")
                                                               : tr("Ver/Editar Pedido");
    QIcon (*icone)(const QColor &) = pedido == Pedido::nenhum            ? &PaintedIcons::routeCartPlus
                                     : pedido == Pedido::somenteConsulta ? &PaintedIcons::eye
                                                                         : &PaintedIcons::routeEdit;
    linha->addWidget(novoBotao(rotulo, kAzul, ColoredButton::Style::filled, icone, "pedidoButton",
                               std::move(onIniciarPedido), this),
                     2);
    coluna->addLayout(linha);

    // For other clients the finish button is not created and onEncerrar is discarded unused.
    if (ultimoCliente) {
        // The layout already puts kSpaceS between buttons; adding the remainder brings this gap to
        // 12 pixels.
        coluna->addSpacing(12 - kSpaceS);
        coluna->addWidget(novoBotao(tr("Encerrar Rota"), kVerde, ColoredButton::Style::filled,
                                    &PaintedIcons::checkCircle, "encerrarButton", std::move(onEncerrar),
                                    this));
    }
}

QPushButton *BotoesAcaoWidget::botao(const char *nome) const {
    // Gives null when no button has that name, as with "encerrarButton" when the client is not the
    // last, so callers must check.
    return findChild<QPushButton *>(QString::fromLatin1(nome));
}
