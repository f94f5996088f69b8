#include "modules/order/widgets/PedidoCardDelegate.h"

#include "models/RegistroRecusado.h"
#include "modules/order/OrderNumberText.h"
#include "modules/order/PedidoLista.h"
#include "modules/order/widgets/PedidoListaModel.h"
#include "modules/order/widgets/PedidoStatusVisual.h"
#include "shared/theme/AppTheme.h"
#include "utils/DateTimeCodec.h"
#include "widgets/PaintedIcons.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kMargemV = 6;
constexpr int kMargemH = 10;
constexpr int kPadding = 12;
constexpr int kAvatar = PedidoListaModel::kFoto;
constexpr int kBotao = 36;
constexpr int kAlturaErro = 34;
constexpr int kLarguraMinima = 320;

QFont fonte(const QFont &base, int px, bool negrito = false) {
    QFont f = base;
    f.setPixelSize(px);
    f.setBold(negrito);
    return f;
}

// A chip: a rounded label, optionally with an icon, on `fundo`, at most `maximo` wide: a text that
// does not fit ends in an ellipsis inside the chip, never past the card's edge. Gives its width, 0
// when not even the ellipsis fits (nothing drawn).
int chip(QPainter &p, const QPoint &origem, const QString &inteiro, const QColor &fundo, const QColor &cor,
         IconPainter icone, int maximo) {
    const QFontMetrics fm(p.font());
    const int icon = icone ? 14 : 0;
    const int extra = 16 + (icon ? icon + 4 : 0);
    const QString texto = fm.elidedText(inteiro, Qt::ElideRight, maximo - extra);
    if (texto.isEmpty() || (texto != inteiro && texto == QStringLiteral("…")))
        return 0;
    const int largura = fm.horizontalAdvance(texto) + extra;
    const QRect r(origem, QSize(largura, 22));
    p.setPen(Qt::NoPen);
    p.setBrush(fundo);
    p.drawRoundedRect(r, 11, 11);
    int x = r.left() + 8;
    if (icone) {
        p.drawPixmap(x, r.top() + 4, icone(cor).pixmap(icon, icon));
        x += icon + 4;
    }
    p.setPen(cor);
    p.drawText(QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft, texto);
    return largura;
}

} // namespace

PedidoCardDelegate::PedidoCardDelegate(QObject *parent)
    : QStyledItemDelegate(parent) {}

int PedidoCardDelegate::altura(bool motivo) {
    return 2 * kMargemV + 2 * kPadding + 20 + 4 + 18 + 4 + 16 + 6 + 22 + 6 + 20 +
           (motivo ? kAlturaErro + 6 : 0);
}

bool PedidoCardDelegate::comMotivo(const Pedido &pedido) {
    return PedidoLista::temErroEnvio(pedido) || PedidoLista::temAviso(pedido);
}

PedidoCardDelegate::Geometria PedidoCardDelegate::geometria(const QRect &linha, const CartaoPedido &cartao) {
    return geometria(linha, comMotivo(cartao.pedido), cartao.cliente && cartao.cliente->avisoClienteServidor);
}

PedidoCardDelegate::Geometria PedidoCardDelegate::geometria(const QRect &linha, bool motivo, bool aviso) {
    Geometria g;
    // The card's height is its own: the last row is taller by the room left under it.
    g.cartao = QRect(linha.left() + kMargemH, linha.top() + kMargemV, linha.width() - 2 * kMargemH,
                     altura(motivo) - 2 * kMargemV);
    const QRect dentro = g.cartao.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    g.avatar = QRect(dentro.left(), dentro.top(), kAvatar, kAvatar);
    g.menu = QRect(dentro.right() - kBotao + 1, dentro.top(), kBotao, kBotao);
    if (aviso)
        g.aviso = QRect(g.menu.left() - kBotao, dentro.top(), kBotao, kBotao);
    const int direita = (aviso ? g.aviso.left() : g.menu.left()) - 4;
    g.conteudo =
        QRect(QPoint(g.avatar.right() + 1 + kPadding, dentro.top()), QPoint(direita, dentro.bottom()));
    if (motivo) {
        const int topo = dentro.top() + 20 + 4 + 18 + 4 + 16 + 6 + 22 + 6;
        g.erro = QRect(g.conteudo.left(), topo, dentro.right() - g.conteudo.left() + 1, kAlturaErro);
    }
    return g;
}

QSize PedidoCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const {
    const auto *model = qobject_cast<const PedidoListaModel *>(index.model());
    if (model && !model->temLinha(index.row()))
        return {0, 0};
    const bool ultima = index.row() == index.model()->rowCount() - 1;
    // The view widens each row to its viewport; a width taken from the option would be the one
    // of an earlier layout, and leave the cards wider than the view once its scroll bar shows.
    return {kLarguraMinima, altura(model && model->temBotaoMotivo(index.row())) + (ultima ? folgaFinal_ : 0)};
}

void PedidoCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const {
    const auto *model = qobject_cast<const PedidoListaModel *>(index.model());
    const CartaoPedido *cartao = model ? model->cartao(index.row()) : nullptr;
    if (!cartao)
        return;
    const CartaoPedido &c = *cartao;
    const Pedido &pedido = c.pedido;
    const bool erroEnvio = PedidoLista::temErroEnvio(pedido);
    const Geometria g = geometria(option.rect, c);
    const PedidoStatusVisual status = PedidoStatusVisual::de(pedido);
    const AppTheme::Theme &tema = AppTheme::current();
    const bool escuro = tema.dark;

    QPainter &p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // Background and border: a missing client first, then an upload error.
    QColor fundo = escuro ? tema.colors.card : QColor(Qt::white);
    QColor borda(0xBD, 0xBD, 0xBD);
    qreal espessura = 1.5;
    if (!c.cliente) {
        fundo = escuro ? QColor(0x4A, 0x21, 0x21) : QColor(0xFF, 0xEB, 0xEE);
        borda = QColor(0xF4, 0x43, 0x36);
        espessura = 2;
    } else if (erroEnvio) {
        fundo = escuro ? QColor(0x45, 0x36, 0x12) : QColor(0xFF, 0xF8, 0xE1);
        borda = QColor(0xFF, 0xA0, 0x00);
    } else if (escuro) {
        borda = tema.colors.cardBorder;
    }
    p.setPen(QPen(borda, espessura));
    p.setBrush(fundo);
    p.drawRoundedRect(QRectF(g.cartao).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
    if (option.state & QStyle::State_MouseOver) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(128, 128, 128, 20));
        p.drawRoundedRect(QRectF(g.cartao), 12, 12);
    }

    // Avatar: the photo, else the status colour with the initial or a cart, and the badge.
    if (!c.foto.isNull()) {
        p.drawPixmap(g.avatar.topLeft(), c.foto);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(status.cor);
        p.drawEllipse(g.avatar);
        const QString razao = c.cliente ? c.cliente->razaoSocial.trimmed() : QString();
        if (razao.isEmpty()) {
            p.drawPixmap(g.avatar.adjusted(14, 14, -14, -14), PaintedIcons::cart(Qt::white).pixmap(28, 28));
        } else {
            p.setPen(Qt::white);
            p.setFont(fonte(option.font, 22, true));
            p.drawText(g.avatar, Qt::AlignCenter, razao.left(1).toUpper());
        }
    }
    const QRect badge(g.avatar.right() - 19, g.avatar.bottom() - 19, 22, 22);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(status.cor);
    p.drawEllipse(badge);
    p.drawPixmap(badge.adjusted(4, 4, -4, -4), status.icone(Qt::white).pixmap(14, 14));

    // Text column.
    // The dark tints of the red and amber cards are dark too: the text stays light on them.
    const QColor texto = escuro ? tema.colors.onSurface : QColor(0x21, 0x21, 0x21);
    const QColor cinza = escuro ? tema.colors.textSecondary : QColor(0x75, 0x75, 0x75);
    int y = g.conteudo.top();
    const int x = g.conteudo.left();
    const int w = g.conteudo.width();
    p.setFont(fonte(option.font, 16, true));
    p.setPen(texto);
    p.drawText(QRect(x, y, w, 20), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(PedidoListaModel::titulo(pedido), Qt::ElideRight, w));
    y += 24;
    p.setFont(fonte(option.font, 14));
    if (!c.cliente) {
        p.drawPixmap(x, y + 1, PaintedIcons::warning(QColor(0xC6, 0x28, 0x28)).pixmap(16, 16));
        p.setPen(QColor(0xC6, 0x28, 0x28));
        p.drawText(QRect(x + 20, y, w - 20, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(tr("Cliente não encontrado — toque para vincular"),
                                              Qt::ElideRight, w - 20));
    } else {
        p.drawText(QRect(x, y, w, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(c.cliente->razaoSocial, Qt::ElideRight, w));
    }
    y += 22;
    p.setFont(fonte(option.font, 12));
    p.setPen(cinza);
    p.drawText(QRect(x, y, w, 16), Qt::AlignLeft | Qt::AlignVCenter,
               pedido.dataPedido.isValid() ? pedido.dataPedido.toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                                           : QString());
    y += 22;

    // Chips.
    p.setFont(fonte(option.font, 11, true));
    int cx = x;
    for (const Chip &marca : chips(pedido)) {
        const int largura = chip(p, {cx, y}, marca.texto, marca.fundo, marca.cor, marca.icone, x + w - cx);
        if (largura == 0)
            break;
        cx += largura + 6;
    }
    y += 28;

    if (!g.erro.isEmpty()) {
        const QColor ambar(0xFF, 0xA0, 0x00);
        p.setPen(QPen(ambar, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(g.erro).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
        p.setFont(fonte(option.font, 13, true));
        // An order the ERP closed or cancelled first is no upload error: only a notice to read.
        const QString rotulo = erroEnvio ? tr("Ver motivo do erro") : tr("Ver aviso");
        const int largura = p.fontMetrics().horizontalAdvance(rotulo) + 22;
        const int inicio = g.erro.center().x() - largura / 2;
        p.drawPixmap(inicio, g.erro.center().y() - 8,
                     PaintedIcons::info(QColor(0xE6, 0x5C, 0x00)).pixmap(16, 16));
        p.setPen(QColor(0xE6, 0x5C, 0x00));
        p.drawText(QRect(inicio + 22, g.erro.top(), largura, g.erro.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, rotulo);
        y = g.erro.bottom() + 7;
    }

    p.setFont(fonte(option.font, 15, true));
    p.setPen(QColor(0x2E, 0x7D, 0x32));
    if (escuro)
        p.setPen(QColor(0x81, 0xC7, 0x84));
    p.drawText(QRect(x, y, w, 20), Qt::AlignLeft | Qt::AlignVCenter,
               tr("Valor: ") + OrderNumberText::reais(pedido.valorTotal));

    // Trailing buttons.
    if (!g.aviso.isEmpty())
        p.drawPixmap(g.aviso.adjusted(7, 7, -7, -7),
                     PaintedIcons::note(QColor(0x21, 0x96, 0xF3)).pixmap(22, 22));
    p.drawPixmap(g.menu.adjusted(7, 7, -7, -7), PaintedIcons::moreVert(texto).pixmap(22, 22));
    p.restore();
}

QList<PedidoCardDelegate::Chip> PedidoCardDelegate::chips(const Pedido &pedido) {
    const PedidoStatusVisual status = PedidoStatusVisual::de(pedido);
    const bool bonificacao = pedido.tipo == TipoPedido::bonificacao;
    QList<Chip> lista{
        {bonificacao ? tr("BONIF.") : tr("VENDA"),
         bonificacao ? QColor(0x9C, 0x27, 0xB0) : QColor(0x21, 0x96, 0xF3), Qt::white},
        {status.texto, status.cor, Qt::white},
    };
    // The ERP still holds this order live until it takes the cancellation.
    if (pedido.cancelamentoPendente())
        lista.append({tr("Cancelamento pendente"), QColor(0xFF, 0xEB, 0xEE), QColor(0xC6, 0x28, 0x28),
                      &PaintedIcons::cloudUpload});
    // What the order waits for, when it only waits for the ERP (nothing to correct), or that a
    // change saved here came too late for an order the ERP closed or cancelled.
    if (const std::optional<RegistroRecusado::Situacao> situacao = RegistroRecusado::situacaoDoPedido(pedido))
        if (const std::optional<QString> etiqueta = RegistroRecusado::etiqueta(*situacao))
            lista.append(
                RegistroRecusado::espera(*situacao)
                    ? Chip{*etiqueta, QColor(0xE0, 0xF7, 0xFA), QColor(0x00, 0x69, 0x7A), &PaintedIcons::sync}
                    : Chip{*etiqueta, QColor(0xFF, 0xEC, 0xB3), QColor(0x8A, 0x4B, 0x00),
                           &PaintedIcons::warning});
    // The ERP's changes the order tells until read: drawn from the same words its "Ver aviso" and
    // the home screen's notice show, so the chip goes with them when the seller dismisses them. The
    // bare flag a run or an earlier version raised without words names nothing to read.
    if (pedido.alteracoesErp && !pedido.alteracoesErp->trimmed().isEmpty())
        lista.append({*RegistroRecusado::etiqueta(RegistroRecusado::Situacao::alteradoNoErp),
                      QColor(0xFF, 0xE0, 0xB2), QColor(0xE6, 0x51, 0x00), &PaintedIcons::sync});
    // The seller's change went in place of values the office had given: the home screen's notice
    // names them until read.
    if (pedido.avisoEscritorio && !pedido.avisoEscritorio->trimmed().isEmpty())
        lista.append({*RegistroRecusado::etiqueta(RegistroRecusado::Situacao::escritorioSubstituido),
                      QColor(0xFF, 0xEC, 0xB3), QColor(0x8A, 0x4B, 0x00), &PaintedIcons::warning});
    if (pedido.codPedVendaHadrel && !pedido.codPedVendaHadrel->isEmpty())
        lista.append({tr("Hadrel: #") + *pedido.codPedVendaHadrel, QColor(0x60, 0x7D, 0x8B), Qt::white});
    return lista;
}

PedidoCardDelegate::Alvo PedidoCardDelegate::alvo(const PedidoListaModel &model, int row, const QRect &linha,
                                                  const QPoint &pos) {
    const CartaoPedido *cartao = model.cartao(row);
    if (!cartao)
        return Alvo::cartao;
    const Geometria g = geometria(linha, *cartao);
    if (g.menu.contains(pos))
        return Alvo::menu;
    if (!g.aviso.isEmpty() && g.aviso.contains(pos))
        return Alvo::aviso;
    if (!g.erro.isEmpty() && g.erro.contains(pos))
        return Alvo::erro;
    return Alvo::cartao;
}

bool PedidoCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                     const QStyleOptionViewItem &option, const QModelIndex &index) {
    const auto *pedidos = qobject_cast<const PedidoListaModel *>(model);
    if (!pedidos || !pedidos->temLinha(index.row()) || event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
        return false;
    const QPoint pos = mouse->position().toPoint();
    if (!geometria(option.rect, pedidos->temBotaoMotivo(index.row()), false).cartao.contains(pos))
        return false;
    emit acionado(index.row(), alvo(*pedidos, index.row(), option.rect, pos));
    return true;
}
