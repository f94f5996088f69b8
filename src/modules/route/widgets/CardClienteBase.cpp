#include "modules/route/widgets/CardClienteBase.h"

#include "database/DatabaseHelper.h"
#include "modules/route/widgets/AbrirEnderecoNoMapa.h"
#include "modules/route/widgets/ClienteAvatar.h"
#include "utils/WorkerTask.h"
#include "widgets/PaintedIcons.h"

#include <QDebug>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

const QColor CardClienteBase::kAccent(0x00, 0x6B, 0x76);

CardClienteBase::CardClienteBase(const Cliente &cliente, EnderecoVisitaUtils::Fallback formatarEndereco,
                                 UrlOpener &opener, QWidget *parent)
    : QFrame(parent)
    , cliente_(cliente)
    , formatarEndereco_(std::move(formatarEndereco))
    , opener_(opener) {
    setProperty("role", "card");
}

std::optional<QString> CardClienteBase::obterTipoTelefone(DatabaseHelper &db,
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

QString CardClienteBase::avatar() const {
    return avatar_->property("avatar").toString();
}

QLabel *CardClienteBase::criarAvatar(int px, const QColor &fundo, int fontePx,
                                     std::optional<QColor> fundoFotoInvalida, QWidget *parent) {
    avatarPx_ = px;
    fundoFotoInvalida_ = fundoFotoInvalida;
    avatar_ = new QLabel(parent);
    avatar_->setObjectName(QStringLiteral("avatar"));
    avatar_->setFixedSize(px, px);
    avatar_->setPixmap(ClienteAvatar::letraEmCirculo(cliente_.razaoSocial, px, fundo, fontePx));
    avatar_->setProperty("avatar", QStringLiteral("letra"));
    avatar_->setAccessibleName(ClienteAvatar::letra(cliente_.razaoSocial));
    return avatar_;
}

QLabel *CardClienteBase::criarEnderecoTexto(const QString &style, QWidget *parent) {
    enderecoLabel_ = textLabel(QString(), style, parent);
    enderecoLabel_->setObjectName(QStringLiteral("enderecoTexto"));
    return enderecoLabel_;
}

QPushButton *CardClienteBase::criarBotaoMapa(const QString &texto, const char *variante, QWidget *parent) {
    auto *mapa = new QPushButton(texto, parent);
    mapa->setProperty("variant", variante);
    mapa->setIcon(PaintedIcons::routeMap(kAccent));
    mapa->setCursor(Qt::PointingHandCursor);
    connect(mapa, &QPushButton::clicked, this,
            [this] { abrirEnderecoNoMapaExterno(this, endereco_, opener_); });
    return mapa;
}

QProgressBar *CardClienteBase::criarEnderecoCarregando() {
    enderecoCarregando_ = new QProgressBar(this);
    enderecoCarregando_->setObjectName(QStringLiteral("enderecoCarregando"));
    enderecoCarregando_->setRange(0, 0);
    enderecoCarregando_->setTextVisible(false);
    enderecoCarregando_->setFixedHeight(2);
    return enderecoCarregando_;
}

void CardClienteBase::lerEmSegundoPlano(DatabaseHelper &db, bool comTipoTelefone) {
    const std::optional<qint64> id = cliente_.id;
    DatabaseHelper *database = &db;
    worker::run(
        this,
        [database, id, comTipoTelefone] {
            Lido lido;
            if (!id)
                return lido;
            try {
                if (const std::optional<ClienteFoto> foto = database->getClienteFotoPadrao(*id))
                    lido.foto = foto->foto;
            } catch (const std::exception &e) {
                qWarning().noquote() << "⚠️ [ROTA] Foto do cliente não lida:" << e.what();
            }
            if (comTipoTelefone)
                lido.tipoTelefone = obterTipoTelefone(*database, id);
            lido.endereco = EnderecoVisitaUtils::carregarEnderecoPreferidoCliente(*database, id);
            return lido;
        },
        [this](WorkerOutcome<Lido> outcome) { aplicar(outcome.value.value_or(Lido{})); });
}

void CardClienteBase::aplicar(const Lido &lido) {
    carregando_ = false;
    if (lido.foto && !lido.foto->isEmpty()) {
        QImage imagem;
        if (imagem.loadFromData(*lido.foto)) {
            avatar_->setPixmap(ClienteAvatar::fotoEmCirculo(imagem, avatarPx_));
            avatar_->setProperty("avatar", QStringLiteral("foto"));
        } else if (fundoFotoInvalida_) {
            avatar_->setPixmap(ClienteAvatar::circuloVazio(avatarPx_, *fundoFotoInvalida_));
            avatar_->setProperty("avatar", QStringLiteral("vazio"));
        }
    }
    endereco_ = EnderecoVisitaUtils::formatarEnderecoResolvido(cliente_, lido.endereco, formatarEndereco_);
    mostrarEndereco();
}

void CardClienteBase::mostrarEndereco() {
    if (carregando_)
        endereco_ = EnderecoVisitaUtils::formatarEnderecoResolvido(cliente_, std::nullopt, formatarEndereco_);
    const bool vazio = endereco_.trimmed().isEmpty();
    enderecoLabel_->setText(endereco_);
    enderecoVisivel_->setVisible(!vazio);
    enderecoCarregando_->setVisible(vazio && carregando_);
}

QLabel *CardClienteBase::textLabel(const QString &text, const QString &style, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}

QLabel *CardClienteBase::iconLabel(QIcon (*painter)(const QColor &), const QColor &color, int px,
                                   QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setFixedSize(px, px);
    label->setPixmap(painter(color).pixmap(px, px));
    return label;
}
