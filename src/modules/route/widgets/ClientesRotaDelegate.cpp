/*
 * Paints the rows of a client list and handles the mouse on them without a widget per row.
 * Painting, clicks and tooltips all take their rectangles from areas(), so what is drawn and what
 * reacts stay aligned. The content of a row comes from the model's roles. A click changes nothing
 * here: it goes out as a signal with the client's id, and the row looks different only once the
 * model reports a new state.
 */
#include "modules/route/widgets/ClientesRotaDelegate.h"

#include "modules/route/widgets/ClientesRotaModel.h"
#include "shared/theme/AppTheme.h"
#include "widgets/PaintedIcons.h"
#include "widgets/ToggleSwitch.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr int kMargem = 12;
constexpr int kBadge = 36;
constexpr int kSeta = 32;
constexpr int kSwitchW = 52;
constexpr int kSwitchH = 32;

} // namespace

// Lays the row out from both ends, with the text taking what is left between. QRect::right() is
// left + width - 1, hence the + 1 for the switch. In a row from x 0 to 399 the badge covers 12 to
// 47, the switch 336 to 387, the down arrow 300 to 331, the up arrow 266 to 297 and the text 59 to
// 254.
ClientesRotaDelegate::Areas ClientesRotaDelegate::areas(const QRect &linha) {
    Areas a;
    const int meio = linha.center().y();
    a.badge = QRect(linha.left() + kMargem, meio - kBadge / 2, kBadge, kBadge);
    a.interruptor = QRect(linha.right() - kMargem - kSwitchW + 1, meio - kSwitchH / 2, kSwitchW, kSwitchH);
    a.descer = QRect(a.interruptor.left() - 4 - kSeta, meio - kSeta / 2, kSeta, kSeta);
    a.subir = QRect(a.descer.left() - 2 - kSeta, meio - kSeta / 2, kSeta, kSeta);
    // The width starts at 0 because setRight() then stretches it up to the arrows. Their room is
    // kept for clients off the route too, so the text keeps its width when the switch changes.
    a.texto = QRect(a.badge.right() + kMargem, linha.top() + 6, 0, linha.height() - 12);
    a.texto.setRight(a.subir.left() - kMargem);
    return a;
}

QSize ClientesRotaDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
    return {option.rect.width(), kAltura};
}

void ClientesRotaDelegate::paint(QPainter *p, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const {
    const AppTheme::Colors &cores = AppTheme::current().colors;
    const Areas a = areas(option.rect);
    const bool naRota = index.data(ClientesRotaModel::NaRotaRole).toBool();
    // The view uses the same painter for its other rows, so the pen, brush, font and hint set
    // below must be undone by the restore() at the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);

    // A thin divider between entries.
    if (index.row() > 0) {
        p->setPen(QPen(cores.cardBorder, 1));
        p->drawLine(option.rect.topLeft() + QPoint(kMargem, 0), option.rect.topRight() - QPoint(kMargem, 0));
    }

    p->setPen(Qt::NoPen);
    p->setBrush(naRota ? cores.primary : cores.surfaceContainerHighest);
    p->drawEllipse(a.badge);
    QFont badgeFont = option.font;
    badgeFont.setBold(true);
    p->setFont(badgeFont);
    p->setPen(naRota ? QColor(Qt::white) : cores.onSurface);
    p->drawText(a.badge, Qt::AlignCenter, index.data(ClientesRotaModel::BadgeRole).toString());

    const QStringList subtitulo = index.data(ClientesRotaModel::SubtituloRole).toStringList();
    QFont titulo = option.font;
    titulo.setPixelSize(15);
    QFont pequeno = option.font;
    pequeno.setPixelSize(12);
    const QFontMetrics mt(titulo);
    const QFontMetrics mp(pequeno);
    const int alturaTexto = mt.height() + int(subtitulo.size()) * mp.height();
    // Centres the title and its subtitle lines as one block. With an 18 px title and two 15 px
    // lines the block is 48 px high, so in the 56 px text area of a 68 px row it starts 4 px down.
    int y = a.texto.top() + (a.texto.height() - alturaTexto) / 2;
    p->setFont(titulo);
    p->setPen(cores.onSurface);
    p->drawText(QRect(a.texto.left(), y, a.texto.width(), mt.height()), Qt::AlignLeft | Qt::AlignVCenter,
                mt.elidedText(index.data().toString(), Qt::ElideRight, a.texto.width()));
    y += mt.height();
    p->setFont(pequeno);
    p->setPen(cores.textSecondary);
    for (const QString &linha : subtitulo) {
        p->drawText(QRect(a.texto.left(), y, a.texto.width(), mp.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    mp.elidedText(linha, Qt::ElideRight, a.texto.width()));
        y += mp.height();
    }

    // Arrows exist only for clients in the route, and editorEvent() and helpEvent() test the same
    // role. An arrow that cannot move the client is dimmed, not hidden. The icon is 22 px, but the
    // whole 32 px square takes the click.
    if (naRota) {
        const auto seta = [&](const QRect &r, QIcon (*icone)(const QColor &), bool ativa) {
            QColor cor = cores.onSurface;
            if (!ativa)
                cor.setAlphaF(0.3f);
            icone(cor).paint(p, r.adjusted(5, 5, -5, -5));
        };
        seta(a.subir, &PaintedIcons::arrowUp, index.data(ClientesRotaModel::PodeSubirRole).toBool());
        seta(a.descer, &PaintedIcons::arrowDown, index.data(ClientesRotaModel::PodeDescerRole).toBool());
    }
    ToggleSwitch::paint(*p, a.interruptor.topLeft(), option.palette, naRota,
                        index.data(ClientesRotaModel::TemIdRole).toBool());
    p->restore();
}

bool ClientesRotaDelegate::editorEvent(QEvent *event, QAbstractItemModel *,
                                       const QStyleOptionViewItem &option, const QModelIndex &index) {
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const Areas a = areas(option.rect);
    const QPoint pos = mouse->position().toPoint();
    const bool naRota = index.data(ClientesRotaModel::NaRotaRole).toBool();
    const QVariant id = index.data(ClientesRotaModel::IdClienteRole);
    // A click on a control is consumed even if it can do nothing, as with a client without an id
    // or a dimmed arrow. The index is not read after an emit, since a directly connected receiver
    // may reset the model.
    if (a.interruptor.contains(pos)) {
        if (id.isValid())
            emit alternar(id.toLongLong(), !naRota);
        return true;
    }
    if (naRota && a.subir.contains(pos)) {
        if (id.isValid() && index.data(ClientesRotaModel::PodeSubirRole).toBool())
            emit mover(id.toLongLong(), true);
        return true;
    }
    if (naRota && a.descer.contains(pos)) {
        if (id.isValid() && index.data(ClientesRotaModel::PodeDescerRole).toBool())
            emit mover(id.toLongLong(), false);
        return true;
    }
    return false;
}

bool ClientesRotaDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                     const QStyleOptionViewItem &option, const QModelIndex &index) {
    if (event->type() == QEvent::ToolTip && index.data(ClientesRotaModel::NaRotaRole).toBool()) {
        const Areas a = areas(option.rect);
        if (a.subir.contains(event->pos())) {
            QToolTip::showText(event->globalPos(), tr("Subir na ordem"), view);
            return true;
        }
        if (a.descer.contains(event->pos())) {
            QToolTip::showText(event->globalPos(), tr("Descer na ordem"), view);
            return true;
        }
    }
    // Elsewhere on the row the base class shows the model's ToolTipRole, the client's name.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
