/*
 * Lays out four equal counter tiles and connects each to a callback. The constructor works out the
 * colours, the selected tile and the tap actions from the counts and the active filter it is
 * given, and the tiles keep those values, so a new count or filter needs a new footer. A click
 * goes from `mouseReleaseEvent` through `tap` to the stored action. The first three actions report
 * a filter key or its removal, while the fourth calls `onVerPulados` and leaves the filter alone.
 */
#include "modules/route/widgets/RodapeResumosWidget.h"

#include "widgets/PaintedIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

const QColor kRotulo(0xBD, 0xBD, 0xBD);

QColor cor(bool selecionado, const QColor &ativo, const QColor &inativo) {
    return selecionado ? ativo : inativo;
}

} // namespace

RodapeResumosWidget::Tile::Tile(QIcon (*icone)(const QColor &), const QColor &cor, bool selecionado,
                                const QString &rotulo, int contagem, std::function<void()> onTap,
                                QWidget *parent)
    : QFrame(parent)
    , cor_(cor)
    , selecionado_(selecionado)
    , rotulo_(rotulo)
    , contagem_(contagem)
    , onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(rotulo);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Both styles have a 2 px border, transparent when not selected, so the content does not shift
    // when the selection moves. The QFrame rule also matches the labels, as QLabel derives from
    // QFrame, so the QLabel rule has to clear their border and background.
    if (selecionado)
        setStyleSheet(
            QStringLiteral("QFrame { background: rgba(255, 255, 255, 26); border: 2px solid %1; "
                           "border-radius: 8px; } QLabel { background: transparent; border: none; }")
                .arg(cor.name()));
    else
        setStyleSheet(QStringLiteral("QFrame { background: transparent; border: 2px solid transparent; } "
                                     "QLabel { background: transparent; border: none; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 6, 4, 6);
    layout->setSpacing(2);
    auto *iconLabel = new QLabel(this);
    iconLabel->setFixedSize(24, 24);
    iconLabel->setPixmap(icone(cor).pixmap(24, 24));
    layout->addWidget(iconLabel, 0, Qt::AlignHCenter);
    auto *numero = new QLabel(QString::number(contagem), this);
    numero->setObjectName(QStringLiteral("contagem"));
    numero->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700; color: %1;").arg(cor.name()));
    layout->addWidget(numero, 0, Qt::AlignHCenter);
    auto *texto = new QLabel(rotulo, this);
    texto->setTextFormat(Qt::PlainText);
    texto->setStyleSheet(QStringLiteral("font-size: 10px; color: %1;").arg(kRotulo.name()));
    texto->setAlignment(Qt::AlignHCenter);
    layout->addWidget(texto, 0, Qt::AlignHCenter);
}

// Runs the action without needing a mouse event. An empty function is ignored.
void RodapeResumosWidget::Tile::tap() {
    if (onTap_)
        onTap_();
}

void RodapeResumosWidget::Tile::mouseReleaseEvent(QMouseEvent *event) {
    // Only a left-button release inside the tile counts, so a press dragged off the tile and let
    // go there does nothing. The event position is relative to the tile, as is `rect()`.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        tap(); // may rebuild the footer: nothing of the tile is used after it
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

RodapeResumosWidget::RodapeResumosWidget(int pendentes, int atendidos, int naoAtendidos, int pulados,
                                         std::optional<QString> filtroAtivo,
                                         std::function<void(std::optional<QString>)> onFiltroSelecionado,
                                         std::function<void()> onVerPulados, QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("rodapeResumos"));
    setStyleSheet(QStringLiteral("QFrame#rodapeResumos { background: #212121; border: none; "
                                 "border-top: 2px solid #616161; }"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    // Makes the tap action for one key. Both lambdas capture by value because the action is called
    // long after the constructor's arguments are gone. With "pendente" active, tapping "pendente"
    // reports no filter and tapping "atendido" reports "atendido". With no active filter the
    // comparison is false, so the tapped key is reported.
    const auto filtro = [filtroAtivo, onFiltroSelecionado](const QString &chave) {
        return [filtroAtivo, onFiltroSelecionado, chave] {
            if (onFiltroSelecionado)
                onFiltroSelecionado(filtroAtivo == chave ? std::nullopt : std::optional(chave));
        };
    };
    // Capturing by reference is enough here because this test is used only while the constructor
    // runs.
    const auto ativo = [&filtroAtivo](const char *chave) { return filtroAtivo == QLatin1String(chave); };

    struct Def {
        const char *chave;
        QIcon (*icone)(const QColor &);
        QColor cor;
        QString rotulo;
        int contagem;
        std::function<void()> tap;
    };
    const bool pendente = ativo("pendente"), atendido = ativo("atendido"),
               naoAtendido = ativo("nao_atendido"), pulado = ativo("pulado");
    // The list order is the order of the tiles from left to right. The skipped tile turns grey at
    // a count of zero or less, whatever the active filter is.
    const QList<Def> defs = {
        {"pendente", &PaintedIcons::pending,
         cor(pendente, QColor(0x64, 0xB5, 0xF6), QColor(0xBD, 0xBD, 0xBD)), tr("PENDENTE"), pendentes,
         filtro(QStringLiteral("pendente"))},
        {"atendido", &PaintedIcons::checkCircle,
         cor(atendido, QColor(0x81, 0xC7, 0x84), QColor(0x66, 0xBB, 0x6A)), tr("ATENDIDO"), atendidos,
         filtro(QStringLiteral("atendido"))},
        {"nao_atendido", &PaintedIcons::cancelCircle,
         cor(naoAtendido, QColor(0xFF, 0xB7, 0x4D), QColor(0xFF, 0xA7, 0x26)), tr("NÃO ATENDIDO"),
         naoAtendidos, filtro(QStringLiteral("nao_atendido"))},
        {"pulado", &PaintedIcons::skip,
         pulados <= 0 ? QColor(0x9E, 0x9E, 0x9E)
                      : cor(pulado, QColor(0xBA, 0x68, 0xC8), QColor(0xAB, 0x47, 0xBC)),
         tr("PULADOS"), pulados,
         [pulados, onVerPulados] {
             // The count is the one given at construction, so a tile built with zero stays inert
             // for its whole life.
             if (pulados > 0 && onVerPulados)
                 onVerPulados();
         }},
    };
    for (const Def &def : defs) {
        auto *tile = new Tile(def.icone, def.cor, ativo(def.chave), def.rotulo, def.contagem, def.tap, this);
        // `tile()` finds the counter by this name. Tile declares no Q_OBJECT, so the search
        // matches on QFrame's type, and the "tile_" prefix plus the key is what tells a tile from
        // other frames.
        tile->setObjectName(QStringLiteral("tile_") + QLatin1String(def.chave));
        layout->addWidget(tile, 1);
    }
}

// Returns null when the key is none of the four.
RodapeResumosWidget::Tile *RodapeResumosWidget::tile(const QString &chave) const {
    return findChild<Tile *>(QStringLiteral("tile_") + chave);
}
