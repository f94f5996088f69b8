#include "modules/route/widgets/CardClienteDetalhadoWidget.h"

#include "modules/route/widgets/InfoRowWidget.h"
#include "modules/route/widgets/StatusChipWidget.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ThemeMetrics;

namespace {

constexpr int kAvatarPx = 56;

} // namespace

CardClienteDetalhadoWidget::CardClienteDetalhadoWidget(const Cliente &cliente,
                                                       std::optional<StatusVisita> status,
                                                       EnderecoVisitaUtils::Fallback formatarEndereco,
                                                       std::optional<QString> justificativa,
                                                       DatabaseHelper &db, UrlOpener &opener, QWidget *parent)
    : CardClienteBase(cliente, std::move(formatarEndereco), opener, parent) {
    setObjectName(QStringLiteral("cardClienteDetalhado"));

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
    lerEmSegundoPlano(db, true);
}

bool CardClienteDetalhadoWidget::mostrarNomeFantasia(const Cliente &cliente) {
    if (!cliente.nomeFantasia)
        return false;
    const QString fantasia = cliente.nomeFantasia->trimmed();
    return !fantasia.isEmpty() && fantasia.toLower() != cliente.razaoSocial.trimmed().toLower();
}

QWidget *CardClienteDetalhadoWidget::buildHeader(std::optional<StatusVisita> status,
                                                 const std::optional<QString> &justificativa) {
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpaceL);
    row->addWidget(criarAvatar(kAvatarPx, kAccent, 22, std::nullopt, header), 0, Qt::AlignTop);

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
    auto *enderecoBox = new QFrame(this);
    enderecoBox->setObjectName(QStringLiteral("enderecoBox"));
    enderecoBox->setStyleSheet(
        QStringLiteral("QFrame#enderecoBox { background: rgba(0, 107, 118, 15); "
                       "border: 1px solid rgba(0, 107, 118, 50); border-radius: 10px; }"
                       "QFrame#enderecoBox QLabel { background: transparent; border: none; }"));
    auto *box = new QVBoxLayout(enderecoBox);
    box->setContentsMargins(kSpaceM, kSpaceM, kSpaceM, kSpaceM);
    box->setSpacing(kSpaceS);
    auto *titulo = new QHBoxLayout;
    titulo->setSpacing(kSpaceS);
    titulo->addWidget(iconLabel(&PaintedIcons::routeLocation, kAccent, 20, enderecoBox));
    titulo->addWidget(textLabel(tr("Endereço"), QStringLiteral("font-weight: 600;"), enderecoBox), 1);
    box->addLayout(titulo);
    QLabel *enderecoLabel = criarEnderecoTexto(QString(), enderecoBox);
    enderecoLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->addWidget(enderecoLabel);
    QPushButton *mapa = criarBotaoMapa(tr("Abrir no mapa"), "outlined", enderecoBox);
    mapa->setObjectName(QStringLiteral("abrirMapaButton"));
    box->addWidget(mapa, 0, Qt::AlignLeft);

    auto *holder = new QWidget(this);
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(criarEnderecoCarregando());
    holderLayout->addWidget(enderecoBox);
    definirEnderecoVisivel(enderecoBox);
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
    CardClienteBase::aplicar(lido);
    if (telefone_ && lido.tipoTelefone && !lido.tipoTelefone->isEmpty())
        telefone_->setValor(*cliente_.telefone + QStringLiteral(" (") + *lido.tipoTelefone +
                            QLatin1Char(')'));
}
