#include "modules/route/widgets/CardClienteDetalhadoWidget.h"

#include "database/DatabaseHelper.h"
#include "modules/route/widgets/AbrirEnderecoNoMapa.h"
#include "modules/route/widgets/ClienteAvatar.h"
#include "modules/route/widgets/InfoRowWidget.h"
#include "modules/route/widgets/StatusChipWidget.h"
#include "shared/theme/ThemeMetrics.h"
#include "utils/WorkerTask.h"
#include "widgets/PaintedIcons.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ThemeMetrics;

namespace {

constexpr int kAvatarPx = 56;
const QColor kAccent(0x00, 0x6B, 0x76);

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

struct CardClienteDetalhadoWidget::Lido {
    std::optional<QByteArray> foto;
    std::optional<QString> tipoTelefone;
    std::optional<EnderecoCliente> endereco;
};

CardClienteDetalhadoWidget::CardClienteDetalhadoWidget(const Cliente &cliente,
                                                       std::optional<StatusVisita> status,
                                                       EnderecoVisitaUtils::Fallback formatarEndereco,
                                                       std::optional<QString> justificativa,
                                                       DatabaseHelper &db, UrlOpener &opener, QWidget *parent)
    : QFrame(parent)
    , cliente_(cliente)
    , formatarEndereco_(std::move(formatarEndereco))
    , opener_(opener) {
    setObjectName(QStringLiteral("cardClienteDetalhado"));
    setProperty("role", "card");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    layout->setSpacing(kSpaceM);
    layout->addWidget(buildHeader(status, justificativa));
    auto *divider = new QFrame(this);
    divider->setProperty("role", "divider");
    layout->addWidget(divider);

    auto *rows = new QVBoxLayout;
    rows->setSpacing(0);
    if (cliente_.cnpj)
        rows->addWidget(new InfoRowWidget(&PaintedIcons::routeBusiness, tr("CNPJ"), *cliente_.cnpj, this));
    if (cliente_.inscricaoEstadual)
        rows->addWidget(new InfoRowWidget(&PaintedIcons::badge, tr("IE"), *cliente_.inscricaoEstadual, this));
    if (cliente_.telefone) {
        telefone_ = new InfoRowWidget(&PaintedIcons::routePhone, tr("Telefone"), *cliente_.telefone, this);
        telefone_->setObjectName(QStringLiteral("telefoneRow"));
        rows->addWidget(telefone_);
    }
    layout->addLayout(rows);
    layout->addWidget(buildEndereco());
    if (cliente_.horarioAtendimento)
        layout->addWidget(new InfoRowWidget(&PaintedIcons::routeClock, tr("Horário preferencial"),
                                            *cliente_.horarioAtendimento, this));
    if (cliente_.descricaoSituacao)
        layout->addWidget(buildSituacao());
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
            lido.tipoTelefone = obterTipoTelefone(*database, id);
            lido.endereco = EnderecoVisitaUtils::carregarEnderecoPreferidoCliente(*database, id);
            return lido;
        },
        [this](WorkerOutcome<Lido> outcome) { aplicar(outcome.value.value_or(Lido{})); });
}

bool CardClienteDetalhadoWidget::mostrarNomeFantasia(const Cliente &cliente) {
    if (!cliente.nomeFantasia)
        return false;
    const QString fantasia = cliente.nomeFantasia->trimmed();
    return !fantasia.isEmpty() && fantasia.toLower() != cliente.razaoSocial.trimmed().toLower();
}

std::optional<QString> CardClienteDetalhadoWidget::obterTipoTelefone(DatabaseHelper &db,
                                                                     std::optional<qint64> idCliente) {
    if (!idCliente)
        return std::nullopt;
    try {
        const std::optional<TelefoneCliente> telefone = db.getTelefonePadraoCliente(*idCliente);
        return telefone ? telefone->descTipoTelefone : std::nullopt;
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [ROTA] Tipo do telefone não lido:" << e.what();
        return std::nullopt;
    }
}

QString CardClienteDetalhadoWidget::avatar() const {
    return avatar_->property("avatar").toString();
}

QWidget *CardClienteDetalhadoWidget::buildHeader(std::optional<StatusVisita> status,
                                                 const std::optional<QString> &justificativa) {
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpaceL);
    avatar_ = new QLabel(header);
    avatar_->setObjectName(QStringLiteral("avatar"));
    avatar_->setFixedSize(kAvatarPx, kAvatarPx);
    avatar_->setPixmap(ClienteAvatar::letraEmCirculo(cliente_.razaoSocial, kAvatarPx, kAccent, 22));
    avatar_->setProperty("avatar", QStringLiteral("letra"));
    avatar_->setAccessibleName(ClienteAvatar::letra(cliente_.razaoSocial));
    row->addWidget(avatar_, 0, Qt::AlignTop);

    auto *nomes = new QVBoxLayout;
    nomes->setSpacing(kSpaceXs);
    auto *razao =
        textLabel(cliente_.razaoSocial, QStringLiteral("font-size: 18px; font-weight: 700;"), header);
    razao->setObjectName(QStringLiteral("razaoSocial"));
    nomes->addWidget(razao);
    if (mostrarNomeFantasia(cliente_)) {
        auto *fantasia =
            textLabel(*cliente_.nomeFantasia, QStringLiteral("font-size: 14px; color: #757575;"), header);
        fantasia->setObjectName(QStringLiteral("nomeFantasia"));
        nomes->addWidget(fantasia);
    }
    nomes->addWidget(new StatusChipWidget(status, justificativa, header), 0, Qt::AlignLeft);
    nomes->addStretch();
    row->addLayout(nomes, 1);
    return header;
}

QWidget *CardClienteDetalhadoWidget::buildEndereco() {
    enderecoBox_ = new QFrame(this);
    enderecoBox_->setObjectName(QStringLiteral("enderecoBox"));
    enderecoBox_->setStyleSheet(
        QStringLiteral("QFrame#enderecoBox { background: rgba(0, 107, 118, 15); "
                       "border: 1px solid rgba(0, 107, 118, 50); border-radius: 10px; }"
                       "QFrame#enderecoBox QLabel { background: transparent; border: none; }"));
    auto *box = new QVBoxLayout(enderecoBox_);
    box->setContentsMargins(kSpaceM, kSpaceM, kSpaceM, kSpaceM);
    box->setSpacing(kSpaceS);
    auto *titulo = new QHBoxLayout;
    titulo->setSpacing(kSpaceS);
    titulo->addWidget(iconLabel(&PaintedIcons::routeLocation, kAccent, 20, enderecoBox_));
    titulo->addWidget(textLabel(tr("Endereço"), QStringLiteral("font-weight: 600;"), enderecoBox_), 1);
    box->addLayout(titulo);
    enderecoLabel_ = textLabel(QString(), QString(), enderecoBox_);
    enderecoLabel_->setObjectName(QStringLiteral("enderecoTexto"));
    enderecoLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->addWidget(enderecoLabel_);
    auto *mapa = new QPushButton(tr("Abrir no mapa"), enderecoBox_);
    mapa->setObjectName(QStringLiteral("abrirMapaButton"));
    mapa->setProperty("variant", "outlined");
    mapa->setIcon(PaintedIcons::routeMap(kAccent));
    mapa->setCursor(Qt::PointingHandCursor);
    connect(mapa, &QPushButton::clicked, this,
            [this] { abrirEnderecoNoMapaExterno(this, endereco_, opener_); });
    box->addWidget(mapa, 0, Qt::AlignLeft);

    enderecoCarregando_ = new QProgressBar(this);
    enderecoCarregando_->setObjectName(QStringLiteral("enderecoCarregando"));
    enderecoCarregando_->setRange(0, 0);
    enderecoCarregando_->setTextVisible(false);
    enderecoCarregando_->setFixedHeight(2);

    auto *holder = new QWidget(this);
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(enderecoCarregando_);
    holderLayout->addWidget(enderecoBox_);
    return holder;
}

QWidget *CardClienteDetalhadoWidget::buildSituacao() {
    const bool bloqueado = cliente_.bloqueado;
    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("situacaoBox"));
    box->setProperty("bloqueado", bloqueado);
    box->setStyleSheet(
        bloqueado ? QStringLiteral("QFrame#situacaoBox { background: #FFF5F5; border: none; "
                                   "border-left: 4px solid #D32F2F; border-radius: 6px; }")
                  : QStringLiteral("QFrame#situacaoBox { background: rgba(0, 107, 118, 18); border: none; "
                                   "border-left: 4px solid #006B76; border-radius: 6px; }"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(kSpaceM, kSpaceS, kSpaceM, kSpaceS);
    row->setSpacing(kSpaceS);
    const QColor cor = bloqueado ? QColor(0xB7, 0x1C, 0x1C) : QColor(0x00, 0x5A, 0x63);
    row->addWidget(iconLabel(bloqueado ? &PaintedIcons::routeBlock : &PaintedIcons::info, cor, 20, box), 0,
                   Qt::AlignTop);
    auto *texto = textLabel(
        tr("Situação: ") + *cliente_.descricaoSituacao,
        QStringLiteral("background: transparent; color: %1; font-weight: 600;").arg(cor.name()), box);
    texto->setObjectName(QStringLiteral("situacaoTexto"));
    row->addWidget(texto, 1);
    return box;
}

void CardClienteDetalhadoWidget::aplicar(const Lido &lido) {
    carregando_ = false;
    if (lido.foto && !lido.foto->isEmpty()) {
        QImage imagem;
        if (imagem.loadFromData(*lido.foto)) {
            avatar_->setPixmap(ClienteAvatar::fotoEmCirculo(imagem, kAvatarPx));
            avatar_->setProperty("avatar", QStringLiteral("foto"));
        }
    }
    if (telefone_ && lido.tipoTelefone && !lido.tipoTelefone->isEmpty())
        telefone_->setValor(*cliente_.telefone + QStringLiteral(" (") + *lido.tipoTelefone +
                            QLatin1Char(')'));
    endereco_ = EnderecoVisitaUtils::formatarEnderecoResolvido(cliente_, lido.endereco, formatarEndereco_);
    mostrarEndereco();
}

void CardClienteDetalhadoWidget::mostrarEndereco() {
    if (carregando_)
        endereco_ = EnderecoVisitaUtils::formatarEnderecoResolvido(cliente_, std::nullopt, formatarEndereco_);
    const bool vazio = endereco_.trimmed().isEmpty();
    enderecoLabel_->setText(endereco_);
    enderecoBox_->setVisible(!vazio);
    enderecoCarregando_->setVisible(vazio && carregando_);
}
