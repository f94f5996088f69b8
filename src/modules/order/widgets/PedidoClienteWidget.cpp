/*
 * Shows the order's client, or a warning when there are no clients to choose from. The constructor
 * builds both faces once, and atualizar then switches between them and refreshes their texts,
 * icons and colours from the stored values. Those values arrive through setDados, which ends in
 * atualizar, while setClienteDoErp only stores its flag and so has to be called before it. A left
 * click on the client box goes through eventFilter to abrirModalBuscaCliente, and the client
 * picked there leaves through onClienteSelecionado. The widget does not adopt that client itself:
 * it shows it only when the owner hands it back with setDados.
 */
#include "modules/order/widgets/PedidoClienteWidget.h"

#include "database/DatabaseHelper.h"
#include "modules/order/widgets/BuscaClienteSheet.h"
#include "modules/order/widgets/ClienteAvatar.h"
#include "modules/order/widgets/OrderUi.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace OrderUi;

namespace {

constexpr int kAvatar = 36;

// Renders a themed icon to a square pixmap, for the labels whose icon or colour changes with the
// client and has to be set again on each refresh.
QPixmap pintar(IconPainter painter, const QColor &cor, int tamanho = 20) {
    return painter(cor).pixmap(tamanho, tamanho);
}

} // namespace

PedidoClienteWidget::PedidoClienteWidget(DatabaseHelper &database, QWidget *parent)
    : QFrame(parent)
    , database_(database) {
    setObjectName(QStringLiteral("pedidoCliente"));
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    // Nothing to offer: only the warning.
    aviso_ = new QFrame(this);
    aviso_->setObjectName(QStringLiteral("avisoSemClientes"));
    // The selector by object name keeps the background and border on this frame. A rule without it
    // would also reach the labels and the button inside.
    aviso_->setStyleSheet(
        QStringLiteral("#avisoSemClientes { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(css(tom(laranja(), 0.10)), css(tom(laranja(), 0.5))));
    {
        auto *coluna = new QVBoxLayout(aviso_);
        coluna->setContentsMargins(ThemeMetrics::kSpaceL, ThemeMetrics::kSpaceL, ThemeMetrics::kSpaceL,
                                   ThemeMetrics::kSpaceL);
        coluna->setSpacing(ThemeMetrics::kSpaceS);
        auto *topo = new QHBoxLayout;
        topo->addWidget(icone(&PaintedIcons::people, laranja(), 24));
        topo->addWidget(rotulo(tr("Nenhum cliente vinculado à loja"),
                               QStringLiteral("color: %1; font-weight: 700;").arg(css(laranja()))),
                        1);
        coluna->addLayout(topo);
        QLabel *texto =
            rotulo(tr("É necessário vincular um ou mais clientes à loja antes de criar um pedido."));
        texto->setWordWrap(true);
        coluna->addWidget(texto);
        auto *ir = new QPushButton(PaintedIcons::people(Qt::white), tr("Ir para Tela de Clientes"), aviso_);
        ir->setObjectName(QStringLiteral("btnIrParaClientes"));
        ir->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: "
                           "10px; padding: 8px 12px; font-weight: 600; }")
                .arg(css(laranja())));
        ir->setCursor(Qt::PointingHandCursor);
        coluna->addWidget(ir);
        // The list screen may stay open longer than this widget lives, so the closing function
        // holds a QPointer instead of a bare this: once the widget is destroyed, guarda is null
        // and nothing is reloaded. onRecarregar is looked up when the screen closes, not when the
        // button is clicked.
        connect(ir, &QPushButton::clicked, this, [this] {
            const QPointer<PedidoClienteWidget> guarda(this);
            const auto aoFechar = [guarda] {
                if (guarda && guarda->onRecarregar)
                    guarda->onRecarregar();
            };
            // With no opener set the click still has an effect: the reload runs at once, which can
            // bring in clients linked in the meantime.
            if (onAbrirListaClientes)
                onAbrirListaClientes(aoFechar);
            else
                aoFechar();
        });
    }
    raiz->addWidget(aviso_);

    conteudo_ = new QWidget(this);
    auto *coluna = new QVBoxLayout(conteudo_);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(ThemeMetrics::kSpaceS);

    auto *cabecalho = new QHBoxLayout;
    cabecalho->setSpacing(ThemeMetrics::kSpaceS);
    cabecalho->addWidget(new IconLabel(&PaintedIcons::person, &AppTheme::Colors::accent, 20, conteudo_));
    auto *titulo = new QLabel(conteudo_);
    titulo->setObjectName(QStringLiteral("rotuloCliente"));
    titulo->setTextFormat(Qt::RichText); // fixed text: the required mark in the error colour
    titulo->setText(
        tr("Cliente") +
        QStringLiteral("<span style=\"color:%1\"> *</span>").arg(AppTheme::current().colors.error.name()));
    titulo->setStyleSheet(QStringLiteral("font-weight: 600;"));
    cabecalho->addWidget(titulo);
    daRota_ = new QFrame(conteudo_);
    daRota_->setObjectName(QStringLiteral("badgeDaRota"));
    daRota_->setStyleSheet(
        QStringLiteral("#badgeDaRota { background: %1; border-radius: 8px; }").arg(css(tom(azul(), 0.14))));
    {
        auto *linha = new QHBoxLayout(daRota_);
        linha->setContentsMargins(6, 2, 8, 2);
        linha->setSpacing(4);
        linha->addWidget(icone(&PaintedIcons::route, azul(), 14));
        linha->addWidget(rotulo(
            tr("Da rota"), QStringLiteral("color: %1; font-size: 12px; font-weight: 600;").arg(css(azul()))));
    }
    cabecalho->addWidget(daRota_);
    badgeDoErp_ = new QFrame(conteudo_);
    badgeDoErp_->setObjectName(QStringLiteral("badgeClienteDoErp"));
    badgeDoErp_->setStyleSheet(QStringLiteral("#badgeClienteDoErp { background: %1; border-radius: 8px; }")
                                   .arg(css(tom(azul(), 0.14))));
    {
        auto *linha = new QHBoxLayout(badgeDoErp_);
        linha->setContentsMargins(6, 2, 8, 2);
        linha->setSpacing(4);
        linha->addWidget(icone(&PaintedIcons::sync, azul(), 14));
        linha->addWidget(
            rotulo(tr("Cliente do ERP"),
                   QStringLiteral("color: %1; font-size: 12px; font-weight: 600;").arg(css(azul()))));
    }
    cabecalho->addWidget(badgeDoErp_);
    cabecalho->addStretch(1);
    coluna->addLayout(cabecalho);

    caixa_ = new QFrame(conteudo_);
    caixa_->setObjectName(QStringLiteral("clienteBox"));
    caixa_->setProperty("role", "inputBox");
    // A QFrame has no click signal, so the box's mouse events are watched in eventFilter. An event
    // that a label inside the box ignores goes on to the box, so the name and the icons count as
    // part of the click area.
    caixa_->installEventFilter(this);
    {
        auto *linha = new QHBoxLayout(caixa_);
        linha->setContentsMargins(ThemeMetrics::kSpaceM, ThemeMetrics::kSpaceS, ThemeMetrics::kSpaceM,
                                  ThemeMetrics::kSpaceS);
        linha->setSpacing(ThemeMetrics::kSpaceM);
        avatar_ = new QLabel(caixa_);
        avatar_->setObjectName(QStringLiteral("clienteAvatar"));
        avatar_->setFixedSize(kAvatar, kAvatar);
        linha->addWidget(avatar_);
        iconePessoa_ = icone(&PaintedIcons::person, cinza(), 22, caixa_);
        linha->addWidget(iconePessoa_);
        nome_ = rotulo(QString(), {}, caixa_);
        nome_->setObjectName(QStringLiteral("clienteNome"));
        nome_->setMinimumWidth(40);
        // The Ignored policy keeps a long client name from widening the whole form: the label
        // takes whatever width is left over (stretch 1) and may shrink to the 40 pixels set above.
        nome_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        linha->addWidget(nome_, 1);
        iconeStatus_ = new QLabel(caixa_);
        iconeStatus_->setObjectName(QStringLiteral("clienteStatusIcone"));
        linha->addWidget(iconeStatus_);
        iconeBusca_ = icone(&PaintedIcons::search, cinza(), 22, caixa_);
        iconeBusca_->setObjectName(QStringLiteral("clienteBuscaIcone"));
        linha->addWidget(iconeBusca_);
    }
    coluna->addWidget(caixa_);

    {
        auto *texto = rotulo(tr("Cliente definido no ERP, fora da lista desta loja. O pedido o mantém até "
                                "você escolher outro."),
                             QStringLiteral("color: gray; font-size: 12px;"), conteudo_);
        texto->setObjectName(QStringLiteral("clienteDoErpLinha"));
        texto->setWordWrap(true);
        linhaDoErp_ = texto;
        coluna->addWidget(linhaDoErp_);
    }

    dica_ = new QWidget(conteudo_);
    dica_->setObjectName(QStringLiteral("dicaSelecioneCliente"));
    {
        auto *linha = new QHBoxLayout(dica_);
        linha->setContentsMargins(4, 0, 0, 0);
        linha->setSpacing(4);
        linha->addWidget(new IconLabel(&PaintedIcons::info, &AppTheme::Colors::error, 14, dica_));
        QLabel *texto = rotulo(
            tr("Selecione o cliente para continuar."),
            QStringLiteral("color: %1; font-size: 12px;").arg(AppTheme::current().colors.error.name()));
        linha->addWidget(texto, 1);
    }
    coluna->addWidget(dica_);

    status_ = new QFrame(conteudo_);
    status_->setObjectName(QStringLiteral("clienteStatus"));
    {
        auto *linha = new QHBoxLayout(status_);
        linha->setContentsMargins(ThemeMetrics::kSpaceM, ThemeMetrics::kSpaceS, ThemeMetrics::kSpaceM,
                                  ThemeMetrics::kSpaceS);
        linha->setSpacing(ThemeMetrics::kSpaceM);
        statusIcone_ = new QLabel(status_);
        linha->addWidget(statusIcone_);
        auto *textos = new QVBoxLayout;
        textos->setSpacing(0);
        statusRotulo_ =
            rotulo(tr("Situação do Cliente"), QStringLiteral("color: gray; font-size: 12px;"), status_);
        textos->addWidget(statusRotulo_);
        statusTexto_ = rotulo(QString(), {}, status_);
        statusTexto_->setObjectName(QStringLiteral("clienteSituacao"));
        statusTexto_->setWordWrap(true);
        textos->addWidget(statusTexto_);
        linha->addLayout(textos, 1);
    }
    coluna->addWidget(status_);
    raiz->addWidget(conteudo_);
    // clientes_ is still empty here, so the widget starts out as the warning until the first
    // setDados brings a list.
    atualizar();
}

// Replaces all four values together and redraws once, so no refresh mixes the client of one call
// with the list of another. The ERP mark is not among them and keeps its last value.
void PedidoClienteWidget::setDados(const std::optional<Cliente> &cliente, const QList<Cliente> &clientes,
                                   bool podeAlterarCliente, bool origemRota) {
    cliente_ = cliente;
    clientes_ = clientes;
    podeAlterar_ = podeAlterarCliente;
    origemRota_ = origemRota;
    atualizar();
}

// Does not redraw: the mark shows at the next setDados. Calling this after setDados would leave
// the badge one update behind.
void PedidoClienteWidget::setClienteDoErp(bool doErp) {
    doErp_ = doErp;
}

// The single rule for whether the client can be changed by the box: it decides the hand cursor,
// the search icon and whether the sheet opens. A route visit locks the client even when
// podeAlterar_ is true.
bool PedidoClienteWidget::caixaClicavel() const {
    return podeAlterar_ && !origemRota_;
}

void PedidoClienteWidget::atualizar() {
    const bool semClientes = clientes_.isEmpty();
    aviso_->setVisible(semClientes);
    conteudo_->setVisible(!semClientes);
    // The warning depends on the list alone, so it also replaces a client already set. The hidden
    // content may keep old texts, because the next call with a non-empty list goes through the
    // steps below and rewrites them.
    if (semClientes)
        return;

    daRota_->setVisible(origemRota_);
    // The flag alone is not enough: if it stays true after the client is cleared, neither the
    // badge nor its explanation may show next to "Selecione o cliente".
    const bool doErp = doErp_ && cliente_.has_value();
    badgeDoErp_->setVisible(doErp);
    linhaDoErp_->setVisible(doErp);
    const bool clicavel = caixaClicavel();
    caixa_->setCursor(clicavel ? Qt::PointingHandCursor : Qt::ArrowCursor);
    iconeBusca_->setVisible(clicavel);
    avatar_->setVisible(cliente_.has_value());
    iconePessoa_->setVisible(!cliente_);
    if (!cliente_) {
        nome_->setText(tr("Selecione o cliente"));
        nome_->setStyleSheet(QStringLiteral("QLabel { color: gray; }"));
        iconeStatus_->hide();
    } else {
        nome_->setText(cliente_->razaoSocial);
        nome_->setStyleSheet(QStringLiteral("QLabel { font-weight: 700; }"));
        QByteArray foto;
        // The default photo is read from the database on each refresh with a client that has an
        // id. A client without an id, a missing row and a row without a photo all leave foto
        // empty, and the avatar is then drawn from empty bytes and the name.
        if (cliente_->id) {
            try {
                // A photo that can't be read must not stop the form: the error goes to the log and
                // the refresh goes on as if there were no photo.
                if (const auto row = database_.getClienteFotoPadrao(*cliente_->id))
                    foto = row->foto.value_or(QByteArray());
            } catch (const std::exception &error) {
                qWarning().noquote() << "⚠️ [ORDER FORM] foto do cliente não lida:" << error.what();
            }
        }
        avatar_->setPixmap(ClienteAvatar::desenhar(foto, cliente_->razaoSocial, kAvatar));
        // The icon appears only when there is something to tell, and a block outranks the
        // description. A blocked client with a description gets the red block icon, an unblocked
        // one with a description the blue info icon, and one with neither gets none.
        const bool comStatus = cliente_->descricaoSituacao || cliente_->bloqueado;
        iconeStatus_->setVisible(comStatus);
        if (comStatus)
            iconeStatus_->setPixmap(cliente_->bloqueado ? pintar(&PaintedIcons::block, vermelho())
                                                        : pintar(&PaintedIcons::info, azul()));
        iconeStatus_->setProperty("bloqueado", cliente_->bloqueado);
    }
    // Tests podeAlterar_ alone. The order data card passes it as false on a route visit, so the
    // hint does not ask for a choice that the box would refuse.
    dica_->setVisible(podeAlterar_ && !cliente_);

    status_->setVisible(cliente_.has_value());
    if (cliente_) {
        // One colour sets the tone of the whole panel, namely background, border, icon and text.
        // Grey is the default, a description turns it blue, and a block turns it red whether or
        // not there is a description.
        QColor cor = cinza();
        IconPainter painter = &PaintedIcons::info;
        if (cliente_->bloqueado) {
            cor = vermelho();
            painter = &PaintedIcons::block;
        } else if (cliente_->descricaoSituacao) {
            cor = azul();
        }
        status_->setProperty("tom", cor.name());
        status_->setStyleSheet(QStringLiteral("#clienteStatus { background: %1; border: 1px solid %2; "
                                              "border-radius: 10px; }")
                                   .arg(css(tom(cor, 0.10)), css(tom(cor, 0.55))));
        statusIcone_->setPixmap(pintar(painter, cor, 22));
        // A blocked client without a description therefore reads "Sem situação" in red, beside the
        // block icon.
        statusTexto_->setText(cliente_->descricaoSituacao.value_or(tr("Sem situação")));
        statusTexto_->setStyleSheet(
            QStringLiteral("QLabel { color: %1; font-weight: 700; }").arg(cor.name()));
    }
}

void PedidoClienteWidget::abrirModalBuscaCliente() {
    // busca_ is a QPointer and the sheet deletes itself on closing, so it turns null by itself and
    // the next click can open a new sheet. While one exists, further clicks do nothing.
    if (!caixaClicavel() || busca_)
        return;
    busca_ = new BuscaClienteSheet(clientes_, database_, this);
    busca_->setAttribute(Qt::WA_DeleteOnClose);
    // Only passes the choice on; cliente_ stays as it was until the owner calls setDados.
    connect(busca_, &BuscaClienteSheet::clienteSelecionado, this, [this](const Cliente &cliente) {
        if (onClienteSelecionado)
            onClienteSelecionado(cliente);
    });
    busca_->open();
}

bool PedidoClienteWidget::eventFilter(QObject *watched, QEvent *event) {
    // The event type is tested before the cast, which is valid only for mouse events. A left
    // release on the box is consumed even when the client is locked, since abrirModalBuscaCliente
    // checks that itself; everything else takes the normal path.
    if (watched == caixa_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        abrirModalBuscaCliente();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
