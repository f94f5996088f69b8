#include "modules/route/widgets/CardClienteListaWidget.h"

#include "database/DatabaseHelper.h"
#include "modules/route/widgets/AbrirEnderecoNoMapa.h"
#include "modules/route/widgets/ClienteAvatar.h"
#include "modules/route/widgets/StatusChipWidget.h"
#include "shared/theme/ThemeMetrics.h"
#include "utils/WorkerTask.h"
#include "widgets/PaintedIcons.h"

#include <QDebug>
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

QLabel *textLabel(const QString &text, const QString &style, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}

QLabel *iconLabel(QIcon (*painter)(const QColor &), const QColor &color, int px, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setFixedSize(px, px);
    label->setPixmap(painter(color).pixmap(px, px));
    return label;
}

} // namespace

struct CardClienteListaWidget::Lido {
    std::optional<QByteArray> foto;
    std::optional<EnderecoCliente> endereco;
};

CardClienteListaWidget::CardClienteListaWidget(const Cliente &cliente, std::optional<StatusVisita> status,
                                               std::function<void()> onTap,
                                               EnderecoVisitaUtils::Fallback formatarEndereco,
                                               std::optional<QString> justificativa, DatabaseHelper &db,
                                               UrlOpener &opener, QWidget *parent)
    : QFrame(parent)
    , cliente_(cliente)
    , onTap_(std::move(onTap))
    , formatarEndereco_(std::move(formatarEndereco))
    , opener_(opener) {
    setObjectName(QStringLiteral("cardClienteLista"));
    setProperty("role", "card");
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(cliente_.razaoSocial);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSpaceM, kSpaceM, kSpaceM, kSpaceM);
    layout->setSpacing(kSpaceS);

    auto *topo = new QHBoxLayout;
    topo->setSpacing(kSpaceM);
    avatar_ = new QLabel(this);
    avatar_->setObjectName(QStringLiteral("avatar"));
    avatar_->setFixedSize(kAvatarPx, kAvatarPx);
    avatar_->setPixmap(ClienteAvatar::letraEmCirculo(cliente_.razaoSocial, kAvatarPx, kAzul, 20));
    avatar_->setProperty("avatar", QStringLiteral("letra"));
    avatar_->setAccessibleName(ClienteAvatar::letra(cliente_.razaoSocial));
    topo->addWidget(avatar_, 0, Qt::AlignTop);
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

    enderecoLinha_ = new QWidget(this);
    auto *linha = new QHBoxLayout(enderecoLinha_);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->setSpacing(kSpaceXs);
    linha->addWidget(iconLabel(&PaintedIcons::routeLocation, kCinza, 16, enderecoLinha_), 0, Qt::AlignTop);
    enderecoLabel_ = textLabel(QString(), QStringLiteral("font-size: 12px; color: #757575;"), enderecoLinha_);
    enderecoLabel_->setObjectName(QStringLiteral("enderecoTexto"));
    linha->addWidget(enderecoLabel_, 1);
    auto *mapa = new QPushButton(tr("Mapa"), enderecoLinha_);
    mapa->setObjectName(QStringLiteral("mapaButton"));
    mapa->setProperty("variant", "text");
    mapa->setIcon(PaintedIcons::routeMap(QColor(0x00, 0x6B, 0x76)));
    mapa->setCursor(Qt::PointingHandCursor);
    connect(mapa, &QPushButton::clicked, this,
            [this] { abrirEnderecoNoMapaExterno(this, endereco_, opener_); });
    linha->addWidget(mapa, 0, Qt::AlignVCenter);
    layout->addWidget(enderecoLinha_);
    enderecoCarregando_ = new QProgressBar(this);
    enderecoCarregando_->setObjectName(QStringLiteral("enderecoCarregando"));
    enderecoCarregando_->setRange(0, 0);
    enderecoCarregando_->setTextVisible(false);
    enderecoCarregando_->setFixedHeight(2);
    layout->addWidget(enderecoCarregando_);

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

    const std::optional<qint64> id = cliente_.id;
    DatabaseHelper *database = &db;
    worker::run(
        this,
        [database, id] {
            Lido lido;
            if (!id)
                return lido;
            try {
                if (const std::optional<ClienteFoto> foto = database->getClienteFotoPadrao(*id))
                    lido.foto = foto->foto;
            } catch (const std::exception &e) {
                qWarning().noquote() << "⚠️ [ROTA] Foto do cliente não lida:" << e.what();
            }
            lido.endereco = EnderecoVisitaUtils::carregarEnderecoPreferidoCliente(*database, id);
            return lido;
        },
        [this](WorkerOutcome<Lido> outcome) { aplicar(outcome.value.value_or(Lido{})); });
}

QString CardClienteListaWidget::avatar() const {
    return avatar_->property("avatar").toString();
}

void CardClienteListaWidget::aplicar(const Lido &lido) {
    carregando_ = false;
    if (lido.foto && !lido.foto->isEmpty()) {
        QImage imagem;
        if (imagem.loadFromData(*lido.foto)) {
            avatar_->setPixmap(ClienteAvatar::fotoEmCirculo(imagem, kAvatarPx));
            avatar_->setProperty("avatar", QStringLiteral("foto"));
        } else {
            avatar_->setPixmap(ClienteAvatar::circuloVazio(kAvatarPx, QColor(0xE0, 0xE0, 0xE0)));
            avatar_->setProperty("avatar", QStringLiteral("vazio"));
        }
    }
    endereco_ = EnderecoVisitaUtils::formatarEnderecoResolvido(cliente_, lido.endereco, formatarEndereco_);
    mostrarEndereco();
}

void CardClienteListaWidget::mostrarEndereco() {
    if (carregando_)
        endereco_ = EnderecoVisitaUtils::formatarEnderecoResolvido(cliente_, std::nullopt, formatarEndereco_);
    const bool vazio = endereco_.trimmed().isEmpty();
    enderecoLabel_->setText(endereco_);
    enderecoLinha_->setVisible(!vazio);
    enderecoCarregando_->setVisible(vazio && carregando_);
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
