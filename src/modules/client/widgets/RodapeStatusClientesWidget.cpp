/*
 * Builds a row of counter tiles from a fixed table and turns clicks on them into filter requests.
 * A click does not change the selection itself: it passes the wanted filter to the callback, and
 * the tiles change when the owner calls setDados with new counts and the filter now in force.
 */
#include "modules/client/widgets/RodapeStatusClientesWidget.h"

#include "widgets/PaintedIcons.h"
#include "widgets/StatusCounterTile.h"

#include <QHBoxLayout>

namespace {

// Describes one tile. chave is the filter value reported on a click, and icone is a function that
// paints the icon in a given colour rather than a finished icon.
struct Definicao {
    const char *label;
    const char *chave; // nullptr: TOTAL
    QIcon (*icone)(const QColor &);
    QColor normal;
    QColor selecionada;
};

// Material shades: grey 400 / white, orange 400/300, green 400/300, blue 400/300, amber 600/300,
// deep orange 500/300.
const Definicao kDefinicoes[] = {
    {"TOTAL", nullptr, &PaintedIcons::people, QColor(0xBD, 0xBD, 0xBD), QColor(Qt::white)},
    {"NOVOS", "novo", &PaintedIcons::plusCircle, QColor(0xFF, 0xA7, 0x26), QColor(0xFF, 0xB7, 0x4D)},
    {"SINCRONIZADOS", "sincronizado", &PaintedIcons::cloud, QColor(0x66, 0xBB, 0x6A),
     QColor(0x81, 0xC7, 0x84)},
    {"PENDENTES", "modificado", &PaintedIcons::history, QColor(0x42, 0xA5, 0xF5), QColor(0x64, 0xB5, 0xF6)},
    {"INCOMPLETOS", "incompleto", &PaintedIcons::warning, QColor(0xFF, 0xB3, 0x00), QColor(0xFF, 0xD5, 0x4F)},
    {"ERRO SYNC", "erro_sincronizacao", &PaintedIcons::cloudOff, QColor(0xFF, 0x57, 0x22),
     QColor(0xFF, 0x8A, 0x65)},
};

} // namespace

RodapeStatusClientesWidget::RodapeStatusClientesWidget(OnFiltro onFiltroSelecionado, QWidget *parent)
    : RodapeEscuro(QStringLiteral("rodapeStatusClientes"), {}, parent)
    , onFiltroSelecionado_(std::move(onFiltroSelecionado)) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 6, 4, 6);
    layout->setSpacing(2);
    for (const Definicao &d : kDefinicoes) {
        auto *tile = new StatusCounterTile(d.icone, QString::fromLatin1(d.label), this);
        tile->setObjectName(QStringLiteral("tile_%1").arg(QString::fromLatin1(d.label)));
        tile->setColors(d.normal, d.selecionada);
        const std::optional<QString> chave =
            d.chave ? std::optional<QString>(QString::fromLatin1(d.chave)) : std::nullopt;
        // chave is copied into the handler, while filtroAtual_ is read at the time of the click.
        // With "novo" in force, NOVOS reports none and PENDENTES reports "modificado".
        connect(tile, &StatusCounterTile::clicked, this, [this, chave] {
            if (!onFiltroSelecionado_)
                return;
            // TOTAL always clears; another tile toggles its own filter.
            onFiltroSelecionado_(!chave || chave == filtroAtual_ ? std::nullopt : chave);
        });
        layout->addWidget(tile, 1);
        tiles_.append({tile, chave});
    }
    // Starts with zero counts and TOTAL selected, as its missing key equals the missing filter.
    setDados({}, std::nullopt);
}

void RodapeStatusClientesWidget::setDados(const Contagens &c, const std::optional<QString> &filtroAtual) {
    filtroAtual_ = filtroAtual;
    // Counts are matched to tiles by position, so this order must follow kDefinicoes. A row added
    // there needs a count here, or the loop would read past the array.
    const qint64 contagens[] = {c.total, c.novos, c.sincronizados, c.pendentes, c.incompletos, c.erroSync};
    for (int i = 0; i < tiles_.size(); ++i) {
        tiles_[i].widget->setCount(contagens[i]);
        tiles_[i].widget->setSelected(tiles_[i].chave == filtroAtual);
    }
}

// Finds a tile by its exact label, such as "ERRO SYNC", and returns nullptr when none has it.
StatusCounterTile *RodapeStatusClientesWidget::tile(const QString &label) const {
    for (const Tile &t : tiles_)
        if (t.widget->label() == label)
            return t.widget;
    return nullptr;
}
