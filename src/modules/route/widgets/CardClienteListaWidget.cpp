#include "modules/route/widgets/CardClienteListaWidget.h"

#include "modules/route/widgets/StatusChipWidget.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ThemeMetrics;

namespace {

constexpr int kAvatarPx = 48;
const QColor kAzul(0x21, 0x96, 0xF3);
const QColor kCinza(0x75, 0x75, 0x75);

} // namespace

CardClienteListaWidget::CardClienteListaWidget(const Cliente &cliente, std::optional<StatusVisita> status,
                                               std::function<void()> onTap,
                                               EnderecoVisitaUtils::Fallback formatarEndereco,
                                               std::optional<QString> justificativa, DatabaseHelper &db,
                                               UrlOpener &opener, QWidget *parent)
    : CardClienteBase(cliente, std::move(formatarEndereco), opener, parent)
    , onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("cardClienteLista"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(cliente_.razaoSocial);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSpaceM, kSpaceM, kSpaceM, kSpaceM);
    layout->setSpacing(kSpaceS);

    auto *topo = new QHBoxLayout;
    topo->setSpacing(kSpaceM);
    topo->addWidget(criarAvatar(kAvatarPx, kAzul, 20, QColor(0xE0, 0xE0, 0xE0), this), 0, Qt::AlignTop);
    auto *nomes = new QVBoxLayout;
    nomes->setSpacing(2);
    auto *razao = textLabel(cliente_.razaoSocial, QStringLiteral("font-size: 16px; font-weight: 700;"), this);
    razao->setObjectName(QStringLiteral("razaoSocial"));
    nomes->addWidget(razao);
    if (cliente_.nomeFantasia) {
        auto *fantasia =
            textLabel(*cliente_.nomeFantasia, QStringLiteral("font-size: 12px; color: #757575;"), this);
        fantasia->setObjectName(QStringLiteral("nomeFantasia"));
        nomes->addWidget(fantasia);
    }
    nomes->addWidget(new StatusChipWidget(status, justificativa, this), 0, Qt::AlignLeft);
    topo->addLayout(nomes, 1);
    topo->addWidget(iconLabel(&PaintedIcons::chevronRight, kCinza, 20, this), 0, Qt::AlignVCenter);
    layout->addLayout(topo);

    auto *enderecoLinha = new QWidget(this);
    auto *linha = new QHBoxLayout(enderecoLinha);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->setSpacing(kSpaceXs);
    linha->addWidget(iconLabel(&PaintedIcons::routeLocation, kCinza, 16, enderecoLinha), 0, Qt::AlignTop);
    linha->addWidget(criarEnderecoTexto(QStringLiteral("font-size: 12px; color: #757575;"), enderecoLinha),
                     1);
    QPushButton *mapa = criarBotaoMapa(tr("Mapa"), "text", enderecoLinha);
    mapa->setObjectName(QStringLiteral("mapaButton"));
    linha->addWidget(mapa, 0, Qt::AlignVCenter);
    layout->addWidget(enderecoLinha);
    layout->addWidget(criarEnderecoCarregando());
    definirEnderecoVisivel(enderecoLinha);

    if (cliente_.descricaoSituacao) {
        const bool bloqueado = cliente_.bloqueado;
        auto *box = new QFrame(this);
        box->setObjectName(QStringLiteral("situacaoBox"));
        box->setProperty("bloqueado", bloqueado);
        box->setStyleSheet(bloqueado ? QStringLiteral("QFrame#situacaoBox { background: #FFEBEE; "
                                                      "border: 1px solid #EF9A9A; border-radius: 6px; }")
                                     : QStringLiteral("QFrame#situacaoBox { background: #E3F2FD; "
                                                      "border: 1px solid #90CAF9; border-radius: 6px; }"));
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(kSpaceS, kSpaceXs, kSpaceS, kSpaceXs);
        row->setSpacing(kSpaceXs);
        row->addWidget(iconLabel(bloqueado ? &PaintedIcons::routeBlock : &PaintedIcons::info,
                                 bloqueado ? QColor(0xE5, 0x39, 0x35) : QColor(0x1E, 0x88, 0xE5), 14, box));
        auto *texto = textLabel(tr("Situação: ") + *cliente_.descricaoSituacao,
                                QStringLiteral("background: transparent; font-size: 11px; color: %1;")
                                    .arg(bloqueado ? QStringLiteral("#B71C1C") : QStringLiteral("#0D47A1")),
                                box);
        texto->setObjectName(QStringLiteral("situacaoTexto"));
        row->addWidget(texto, 1);
        layout->addWidget(box);
    }
    mostrarEndereco();
    lerEmSegundoPlano(db, false);
}

void CardClienteListaWidget::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) {
        onTap_(); // may rebuild the list this card belongs to: nothing of the card is used after it
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void CardClienteListaWidget::keyPressEvent(QKeyEvent *event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) &&
        onTap_) {
        onTap_();
        return;
    }
    QFrame::keyPressEvent(event);
}
