#include "modules/route/widgets/ClientesPuladosSheet.h"

#include "modules/route/widgets/ClienteAvatar.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ThemeMetrics;

namespace {

const QColor kRoxo(0x8E, 0x24, 0xAA);
const QColor kAzul(0x21, 0x96, 0xF3);

// A line that looks at its client when tapped.
class LinhaPulado : public QFrame {
public:
    LinhaPulado(std::function<void()> onTap, QWidget *parent)
        : QFrame(parent)
        , onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onTap_();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> onTap_;
};

QLabel *plain(const QString &text, const QString &style, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

} // namespace

ClientesPuladosSheet::ClientesPuladosSheet(const QList<Cliente> &pulados, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("clientesPuladosSheet"));
    setModal(true);
    setAttribute(Qt::WA_TranslucentBackground);
    const AppTheme::Colors &cores = AppTheme::current().colors;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSpaceL, kSpaceS, kSpaceL, kSpaceL);
    layout->setSpacing(kSpaceM);

    auto *alca = new QFrame(this);
    alca->setFixedSize(40, 4);
    alca->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(cores.outline.name()));
    layout->addWidget(alca, 0, Qt::AlignHCenter);

    auto *cabecalho = new QHBoxLayout;
    cabecalho->setSpacing(kSpaceS);
    auto *icone = new QLabel(this);
    icone->setFixedSize(24, 24);
    icone->setPixmap(PaintedIcons::skip(kRoxo).pixmap(24, 24));
    cabecalho->addWidget(icone);
    auto *titulo =
        plain(tr("Clientes Pulados (") + QString::number(pulados.size()) + QStringLiteral(")"),
              QStringLiteral("color: %1; font-size: 18px; font-weight: 700;").arg(kRoxo.name()), this);
    titulo->setObjectName(QStringLiteral("sheetTitle"));
    cabecalho->addWidget(titulo, 1);
    layout->addLayout(cabecalho);

    auto *conteudo = new QWidget;
    auto *coluna = new QVBoxLayout(conteudo);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    for (const Cliente &cliente : pulados)
        coluna->addWidget(buildLinha(cliente));
    coluna->addStretch();
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(conteudo);
    scroll->viewport()->setAutoFillBackground(false);
    conteudo->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);
}

QWidget *ClientesPuladosSheet::buildLinha(const Cliente &cliente) {
    const AppTheme::Colors &cores = AppTheme::current().colors;
    const qint64 id = cliente.id.value_or(0);
    auto *linha = new LinhaPulado([this, id] { escolher(EscolhaPulado::Acao::verCliente, id); }, this);
    linha->setObjectName(QStringLiteral("puladoLinha"));
    auto *h = new QHBoxLayout(linha);
    h->setContentsMargins(kSpaceS, kSpaceS, kSpaceS, kSpaceS);
    h->setSpacing(kSpaceM);

    auto *badge = new QLabel(linha);
    badge->setFixedSize(40, 40);
    badge->setPixmap(ClienteAvatar::letraEmCirculo(cliente.razaoSocial, 40, QColor(0xE1, 0xBE, 0xE7), 16));
    h->addWidget(badge);

    auto *nomes = new QVBoxLayout;
    nomes->setSpacing(2);
    auto *razao = plain(cliente.razaoSocial, QStringLiteral("font-weight: 700;"), linha);
    razao->setWordWrap(true);
    nomes->addWidget(razao);
    const QString fantasia = cliente.nomeFantasia.value_or(QString());
    nomes->addWidget(plain(fantasia.isEmpty() ? tr("Sem nome fantasia") : fantasia,
                           QStringLiteral("color: %1; font-size: 12px;").arg(cores.textSecondary.name()),
                           linha));
    h->addLayout(nomes, 1);

    const auto botao = [&](const char *nome, const QString &dica, QIcon (*icone)(const QColor &),
                           const QColor &cor, EscolhaPulado::Acao acao) {
        auto *b = new QToolButton(linha);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        b->setIcon(icone(cor));
        b->setIconSize(QSize(24, 24));
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QToolButton::clicked, this, [this, acao, id] { escolher(acao, id); });
        h->addWidget(b);
    };
    botao("verClienteButton", tr("Ver cliente"), &PaintedIcons::chevronRight, kAzul,
          EscolhaPulado::Acao::verCliente);
    botao("iniciarPedidoButton", tr("Iniciar pedido"), &PaintedIcons::routeCartPlus, QColor(0x43, 0xA0, 0x47),
          EscolhaPulado::Acao::iniciarPedido);
    linhas_.append(linha);
    return linha;
}

void ClientesPuladosSheet::escolher(EscolhaPulado::Acao acao, qint64 idCliente) {
    escolha_ = EscolhaPulado{acao, idCliente};
    accept();
}

void ClientesPuladosSheet::showEvent(QShowEvent *event) {
    // Docked at the bottom of the window that holds the screen, over its whole width.
    if (QWidget *janela = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect area = janela->geometry();
        const int altura = int(area.height() * 0.6);
        setFixedSize(area.width(), altura);
        move(area.x(), area.y() + area.height() - altura);
    } else {
        setMinimumSize(420, 480);
    }
    QDialog::showEvent(event);
}

void ClientesPuladosSheet::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r = rect();
    const qreal raio = 20;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + raio);
    path.quadTo(r.topLeft(), QPointF(r.left() + raio, r.top()));
    path.lineTo(r.right() - raio, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + raio));
    path.lineTo(r.bottomRight());
    path.closeSubpath();
    painter.fillPath(path, AppTheme::current().colors.surface);
}
