/*
 * Shows the total of the orders and a row of status counters, and turns a tap on a counter into a
 * filter request. The constructor makes one tile for each entry of kDefinicoes and records it in
 * tiles_ with its key. A tap only calls the callback; the selection on screen changes when
 * setDados() is next called with the new filter. The order of kDefinicoes, tiles_ and the counts
 * in setDados() must agree.
 */
#include "widgets/pedidos/RodapeStatusPedidosWidget.h"

#include "modules/order/OrderNumberText.h"
#include "widgets/PaintedIcons.h"
#include "widgets/StatusCounterTile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// label is the text on the tile and the name tile() searches for, while chave is the key passed to
// the filter callback: the tile "SINC" filters by "sincronizado".
struct Definicao {
    const char *label;
    const char *chave;
    QIcon (*icone)(const QColor &);
    QColor normal;
    QColor selecionada;
};

// Material 400 shades, 300 when selected (amber 600 / 300 for the errors).
const Definicao kDefinicoes[] = {
    {"RASCUNHO", "rascunho", &PaintedIcons::pencil, QColor(0xFF, 0xA7, 0x26), QColor(0xFF, 0xB7, 0x4D)},
    {"FINALIZADO", "finalizado", &PaintedIcons::checkCircle, QColor(0x42, 0xA5, 0xF5),
     QColor(0x64, 0xB5, 0xF6)},
    {"ENVIADO", "enviado", &PaintedIcons::cloudUpload, QColor(0x26, 0xC6, 0xDA), QColor(0x4D, 0xD0, 0xE1)},
    {"SINC", "sincronizado", &PaintedIcons::cloudDone, QColor(0x66, 0xBB, 0x6A), QColor(0x81, 0xC7, 0x84)},
    {"FECHADO", "fechado", &PaintedIcons::lock, QColor(0x26, 0xA6, 0x9A), QColor(0x4D, 0xB6, 0xAC)},
    {"CANCELADO", "cancelado", &PaintedIcons::cancelCircle, QColor(0xEF, 0x53, 0x50),
     QColor(0xE5, 0x73, 0x73)},
    {"ERRO SYNC", "erro_sincronizacao", &PaintedIcons::warning, QColor(0xFF, 0xB3, 0x00),
     QColor(0xFF, 0xD5, 0x4F)},
};

} // namespace

RodapeStatusPedidosWidget::RodapeStatusPedidosWidget(OnFiltro onFiltroSelecionado, QWidget *parent)
    : RodapeEscuro(QStringLiteral("rodapeStatusPedidos"),
                   QStringLiteral("#totalPedidos { color: white; font-size: 15px; font-weight: 700; }"),
                   parent)
    , onFiltroSelecionado_(std::move(onFiltroSelecionado))
    , total_(new QLabel(this)) {
    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(4, 6, 4, 6);
    coluna->setSpacing(4);
    total_->setObjectName(QStringLiteral("totalPedidos"));
    total_->setTextFormat(Qt::PlainText);
    total_->setAlignment(Qt::AlignCenter);
    coluna->addWidget(total_);
    auto *linha = new QHBoxLayout;
    linha->setSpacing(2);
    for (const Definicao &d : kDefinicoes) {
        auto *tile = new StatusCounterTile(d.icone, QString::fromUtf8(d.label), this);
        tile->setObjectName(QStringLiteral("tile_%1").arg(QString::fromUtf8(d.label)));
        tile->setColors(d.normal, d.selecionada);
        const QString chave = QString::fromLatin1(d.chave);
        connect(tile, &StatusCounterTile::clicked, this, [this, chave] {
            // filtroAtivo_ is read at the time of the tap, not when the connection is made. With
            // "enviado" active, a tap on that tile sends nullopt and a tap on "fechado" sends
            // "fechado".
            if (onFiltroSelecionado_)
                onFiltroSelecionado_(chave == filtroAtivo_ ? std::nullopt : std::optional<QString>(chave));
        });
        linha->addWidget(tile, 1);
        tiles_.append({tile, chave});
    }
    coluna->addLayout(linha);
    // Gives the tiles and the total defined content, with no filter selected, before the first
    // data arrives.
    setDados({}, std::nullopt);
}

void RodapeStatusPedidosWidget::setDados(const PedidoLista::Contadores &c,
                                         const std::optional<QString> &filtroAtivo) {
    filtroAtivo_ = filtroAtivo;
    total_->setText(tr("Total dos pedidos: ") + OrderNumberText::moeda(c.total));
    // Matched to the tiles by position alone, so a status added to or moved in kDefinicoes needs
    // the same change here; too few counts would make the loop read past the array.
    const qint64 contagens[] = {c.rascunho, c.finalizado, c.enviado,          c.sincronizado,
                                c.fechado,  c.cancelado,  c.erroSincronizacao};
    for (int i = 0; i < tiles_.size(); ++i) {
        tiles_[i].widget->setCount(contagens[i]);
        // An empty filter equals no key, so every tile is then deselected.
        tiles_[i].widget->setSelected(tiles_[i].chave == filtroAtivo);
    }
}

QString RodapeStatusPedidosWidget::textoTotal() const {
    return total_->text();
}

// Compares with the label the tile shows, not with its key, and returns null when none matches.
StatusCounterTile *RodapeStatusPedidosWidget::tile(const QString &label) const {
    for (const Tile &t : tiles_)
        if (t.widget->label() == label)
            return t.widget;
    return nullptr;
}
