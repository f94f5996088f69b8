/*
 * Draws one recorded run from RouteExecutionDetailsController and rebuilds the whole body each
 * time the controller reports a change. redesenhar chooses between a spinner, a "not found" text
 * and the three tabs, and passes the new widget to trocarCorpo. The build methods only read the
 * controller's getters; the one piece filled in later is the client on an order card, which a
 * background query supplies. A tap on a client card opens a dialog made from values copied when
 * the card was built, and a tap on an order card opens the order form through the launcher. The
 * connections must exist before carregarDados is called, since the first drawing depends on them.
 */
#include "modules/route/screens/RouteExecutionDetailsPage.h"

#include "database/DatabaseHelper.h"
#include "modules/order/OrderFormLauncher.h"
#include "modules/route/controllers/RouteExecutionDetailsController.h"
#include "modules/route/widgets/ClienteAvatar.h"
#include "modules/route/widgets/RouteDialog.h"
#include "modules/route/widgets/StatusChipWidget.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "utils/WorkerTask.h"
#include "widgets/BusyIndicator.h"
#include "widgets/MessageBar.h"
#include "widgets/PaintedIcons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace ThemeMetrics;

namespace {

// The dark green marks both the "Com Pedido" counter and the order line on a client card, so the
// two read as the same fact.
const QColor kVerdeEscuro(0x38, 0x8E, 0x3C);
const QColor kLaranja(0xFF, 0x98, 0x00);
const QColor kRoxo(0x9C, 0x27, 0xB0);

// Plain text that wraps.
QLabel *plain(const QString &texto, const QString &estilo, QWidget *parent) {
    return RoutePage::plainLabel(texto, estilo, parent, true);
}

// Reads the theme on every call, so a redraw picks up the current look. Widgets already built keep
// the colour that was written into their style sheet.
QString cinza() {
    return AppTheme::current().colors.textSecondary.name();
}

// A card that runs an action when tapped.
class CardToque : public QFrame {
public:
    // The tap is a plain callback, so the class needs no signal and no Q_OBJECT. onTap is called
    // unchecked and must not be empty. The card starts without a parent: the caller gives it one,
    // directly or by adding it to a layout.
    explicit CardToque(std::function<void()> onTap)
        : onTap_(std::move(onTap)) {
        setProperty("role", "card");
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on release and not on press, so a tap can still be abandoned. Qt delivers the release
    // to the widget that was pressed, even when the pointer has left it; in that case the position
    // falls outside rect() and nothing runs.
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onTap_();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> onTap_;
};

// Builds one counter tile: icon, value and label stacked, all derived from a single colour. The
// painter is a plain function pointer so that iconLabel can draw the icon in that colour.
QWidget *statCard(const QString &rotulo, const QString &valor, QIcon (*painter)(const QColor &),
                  const QColor &cor, QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("statCard"));
    // Label and value are also stored as dynamic properties, so a tile can be identified and read
    // without searching its child labels.
    card->setProperty("rotulo", rotulo);
    card->setProperty("valor", valor);
    // The tile uses the accent colour at alpha 26 of 255, about a tenth: the orange #FF9800
    // becomes #1aff9800. The selector by object name keeps the tint and the radius on the tile
    // itself, and the second rule stops the labels from painting their own background over it.
    card->setStyleSheet(QStringLiteral("QFrame#statCard { background: %1; border-radius: 12px; }"
                                       "QFrame#statCard QLabel { background: transparent; }")
                            .arg(QColor(cor.red(), cor.green(), cor.blue(), 26).name(QColor::HexArgb)));
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(kSpaceM, kSpaceM, kSpaceM, kSpaceM);
    v->setSpacing(4);
    v->addWidget(RoutePage::iconLabel(painter, cor, 28, card));
    v->addWidget(
        plain(valor, QStringLiteral("color: %1; font-size: 22px; font-weight: 700;").arg(cor.name()), card));
    v->addWidget(plain(rotulo, QStringLiteral("color: %1; font-size: 12px;").arg(cinza()), card));
    return card;
}

// Builds an "icon label: value" line. With a colour, both the icon and the value take it; with
// nullopt the icon falls back to the theme's secondary text colour and the value keeps the
// inherited one.
QWidget *infoRow(QIcon (*painter)(const QColor &), const QString &rotulo, const QString &valor,
                 std::optional<QColor> cor, QWidget *parent) {
    auto *linha = new QWidget(parent);
    auto *h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 4, 0, 4);
    h->setSpacing(kSpaceS);
    h->addWidget(RoutePage::iconLabel(painter, cor.value_or(QColor(cinza())), 20, linha));
    h->addWidget(plain(rotulo + QStringLiteral(": "), QStringLiteral("color: %1;").arg(cinza()), linha));
    auto *v = plain(valor,
                    QStringLiteral("font-weight: 700;%1")
                        .arg(cor ? QStringLiteral(" color: %1;").arg(cor->name()) : QString()),
                    linha);
    // The name is built from the label as already translated, for example "info_Status", so code
    // that looks the value up has to use the text of the current language.
    v->setObjectName(QStringLiteral("info_") + rotulo);
    h->addWidget(v, 1);
    return linha;
}

QLabel *titulo(const QString &texto, QWidget *parent) {
    return plain(texto, QStringLiteral("font-size: 16px; font-weight: 700;"), parent);
}

} // namespace

// The controller is a child of the page and is deleted with it, which is why the member is a plain
// pointer.
RouteExecutionDetailsPage::RouteExecutionDetailsPage(RotaExecucao execucao, DatabaseHelper &db,
                                                     OrderFormLauncher &pedidos, QWidget *parent)
    : RoutePage(&PaintedIcons::summary, parent)
    , db_(db)
    , pedidos_(pedidos)
    , controller_(new RouteExecutionDetailsController(std::move(execucao), db, this)) {
    setObjectName(QStringLiteral("routeExecutionDetailsPage"));
    connect(titleBar(), &RouteTitleBar::backClicked, this, &RouteExecutionDetailsPage::sair);
    connect(controller_, &RouteExecutionDetailsController::changed, this,
            &RouteExecutionDetailsPage::redesenhar);
    connect(controller_, &RouteExecutionDetailsController::erro, this,
            [this](const QString &texto) { MessageBar::error(this, texto); });
    // Comes last because the constructor never calls redesenhar itself. A change reported before
    // the connections above were made would be lost, and the body would stay undrawn.
    controller_->carregarDados();
}

// Replaces the body as a whole instead of updating widgets in place. A redraw therefore starts
// with a new tab widget on its first tab.
void RouteExecutionDetailsPage::redesenhar() {
    const RouteExecutionDetailsController &c = *controller_;
    QWidget *novo = nullptr;
    // Cleared before anything is built, so abas() returns null while the spinner or the "not
    // found" text is shown and never points at the tab widget being replaced.
    abas_ = nullptr;
    // The route has to be present before its name is read below. Loading is tested again inside,
    // so a route that is absent merely because the read is still running shows the spinner and not
    // the "not found" text.
    if (c.carregando() || !c.rota()) {
        titleBar()->setTitle(tr("Detalhes da Execução"));
        if (c.carregando()) {
            novo = BusyIndicator::page(this);
        } else {
            novo = new QWidget(this);
            auto *v = new QVBoxLayout(novo);
            auto *texto =
                plain(tr("Rota não encontrada"), QStringLiteral("color: #757575; font-size: 16px;"), novo);
            texto->setObjectName(QStringLiteral("rotaNaoEncontrada"));
            v->addWidget(texto, 0, Qt::AlignCenter);
        }
    } else {
        titleBar()->setTitle(c.rota()->nome);
        const QColor corIcone(0x9E, 0x9E, 0x9E); // readable on both looks
        abas_ = new QTabWidget(this);
        abas_->setObjectName(QStringLiteral("abas"));
        abas_->addTab(buildDashboard(), PaintedIcons::dashboard(corIcone), tr("Dashboard"));
        abas_->addTab(buildClientes(), PaintedIcons::routePeople(corIcone), tr("Clientes"));
        abas_->addTab(buildPedidos(), PaintedIcons::routeCart(corIcone), tr("Pedidos"));
        novo = abas_;
    }
    trocarCorpo(novo);
}

// Fills the first tab from top to bottom: the run's data, the grid of counters and the progress
// card. The content is created without a parent and handed to scrolling at the end.
QWidget *RouteExecutionDetailsPage::buildDashboard() {
    const RouteExecutionDetailsController &c = *controller_;
    const RotaExecucao &e = c.execucao();
    auto *conteudo = new QWidget;
    conteudo->setObjectName(QStringLiteral("dashboard"));
    auto *v = new QVBoxLayout(conteudo);
    v->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    v->setSpacing(kSpaceM);

    auto *info = new QFrame(conteudo);
    info->setProperty("role", "card");
    auto *iv = new QVBoxLayout(info);
    iv->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    iv->addWidget(titulo(tr("Informações da Execução"), info));
    iv->addWidget(infoRow(&PaintedIcons::routeCalendar, tr("Data de Execução"),
                          RouteExecutionDetailsController::dataHora(e.dataExecucao), std::nullopt, info));
    iv->addWidget(infoRow(&PaintedIcons::routeClock, tr("Última Atualização"),
                          RouteExecutionDetailsController::dataHora(e.dataUltimaAtualizacao), std::nullopt,
                          info));
    // The finished flag picks icon, text and colour together: a green "Finalizada" or a blue "Em
    // Rota". The progress bar further down uses the same pair of colours.
    iv->addWidget(infoRow(e.finalizada ? &PaintedIcons::checkCircle : &PaintedIcons::playCircle, tr("Status"),
                          e.finalizada ? tr("Finalizada") : tr("Em Rota"), e.finalizada ? kVerde : kAzul,
                          info));
    v->addWidget(info);

    v->addWidget(titulo(tr("Estatísticas"), conteudo));
    auto *grade = new QGridLayout;
    grade->setSpacing(kSpaceM);
    // The order of this list is the order on screen, because the loop below derives each position
    // from the index.
    const QList<QWidget *> cards = {
        statCard(tr("Total de Clientes"), QString::number(c.clientes().size()), &PaintedIcons::routePeople,
                 kAzul, conteudo),
        statCard(tr("Atendidos"), QString::number(c.atendidos()), &PaintedIcons::checkCircle, kVerde,
                 conteudo),
        statCard(tr("Com Pedido"), QString::number(c.comPedido()), &PaintedIcons::routeCart, kVerdeEscuro,
                 conteudo),
        statCard(tr("Sem Pedido"), QString::number(c.semPedido()), &PaintedIcons::cancelCircle, kLaranja,
                 conteudo),
        statCard(tr("Pendentes"), QString::number(c.pendentes()), &PaintedIcons::pending, kCinza, conteudo),
        statCard(tr("Valor Total"), RouteExecutionDetailsController::dinheiro(c.valorTotalPedidos()),
                 &PaintedIcons::money, kRoxo, conteudo)};
    // Two columns, filled row by row: index 3, "Sem Pedido", lands in row 1, column 1, and the six
    // tiles take three rows.
    for (int i = 0; i < cards.size(); ++i)
        grade->addWidget(cards[i], i / 2, i % 2);
    v->addLayout(grade);

    v->addWidget(titulo(tr("Progresso"), conteudo));
    auto *progresso = new QFrame(conteudo);
    progresso->setProperty("role", "card");
    auto *pv = new QVBoxLayout(progresso);
    pv->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    auto *barra = new QProgressBar(progresso);
    barra->setObjectName(QStringLiteral("progresso"));
    barra->setTextVisible(false);
    barra->setFixedHeight(10);
    // QProgressBar holds integers, so the fraction is scaled to thousandths and the bar moves in
    // finer steps than whole percents.
    barra->setRange(0, 1000);
    // The clamp keeps the value inside the bar's range, since QProgressBar ignores a value outside
    // it. A progress of 0.375 gives 375, and anything above 1.0 gives 1000.
    barra->setValue(int(std::clamp(c.progresso(), 0.0, 1.0) * 1000));
    barra->setStyleSheet(
        QStringLiteral("QProgressBar { background: #E0E0E0; border: none; border-radius: 5px; }"
                       "QProgressBar::chunk { background: %1; border-radius: 5px; }")
            .arg((e.finalizada ? kVerde : kAzul).name()));
    pv->addWidget(barra);
    // Joined from separately translated pieces, giving for example "3 de 8 clientes atendidos".
    // The order of the numbers is fixed here and cannot be changed by a translation.
    auto *texto = plain(QString::number(c.atendidos()) + tr(" de ") + QString::number(c.clientes().size()) +
                            tr(" clientes atendidos"),
                        QStringLiteral("color: %1;").arg(cinza()), progresso);
    texto->setObjectName(QStringLiteral("progressoTexto"));
    pv->addWidget(texto);
    v->addWidget(progresso);
    v->addStretch();
    return scrolling(conteudo, this);
}

// Joins the route's clients with three maps keyed by client id: visit status, justification and
// order. The maps are fetched once before the loop, and a client missing from a map still gets a
// card.
QWidget *RouteExecutionDetailsPage::buildClientes() {
    const RouteExecutionDetailsController &c = *controller_;
    const QHash<qint64, StatusVisita> status = c.statusMap();
    const QHash<qint64, QString> justificativas = c.justificativasMap();
    const QHash<qint64, Pedido> pedidos = c.pedidosMap();
    auto *conteudo = new QWidget;
    auto *v = new QVBoxLayout(conteudo);
    v->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    v->setSpacing(kSpaceS);
    for (const Cliente &cliente : c.clientes()) {
        // A client without an id is looked up under 0, so it shows no status, justification or
        // order unless a map has an entry for that key.
        const qint64 id = cliente.id.value_or(0);
        // QHash::value returns a default-constructed value for a missing key, which would look
        // like a real status. Testing contains first turns "no entry" into nullopt; the next two
        // lookups do the same.
        const std::optional<StatusVisita> st =
            status.contains(id) ? std::optional<StatusVisita>(status.value(id)) : std::nullopt;
        const std::optional<QString> just =
            justificativas.contains(id) ? std::optional<QString>(justificativas.value(id)) : std::nullopt;
        const std::optional<Pedido> pedido =
            pedidos.contains(id) ? std::optional<Pedido>(pedidos.value(id)) : std::nullopt;
        // Captured by value, because the loop variables and the local maps are gone by the time
        // the card is tapped. The dialog thus shows the same data as the card.
        auto *card = new CardToque(
            [this, cliente, st, just, pedido] { mostrarDetalhesCliente(cliente, st, just, pedido); });
        card->setObjectName(QStringLiteral("clienteCard"));
        card->setParent(conteudo);
        auto *h = new QHBoxLayout(card);
        h->setContentsMargins(kSpaceM, kSpaceM, kSpaceM, kSpaceM);
        h->setSpacing(kSpaceM);
        auto *avatar = new QLabel(card);
        avatar->setFixedSize(40, 40);
        avatar->setPixmap(ClienteAvatar::letraEmCirculo(cliente.razaoSocial, 40, kAzul, 16));
        h->addWidget(avatar, 0, Qt::AlignTop);
        auto *textos = new QVBoxLayout;
        textos->setSpacing(4);
        textos->addWidget(plain(cliente.razaoSocial, QStringLiteral("font-weight: 700;"), card));
        // An absent name and an empty one are treated alike, so the card has no blank line.
        if (cliente.nomeFantasia && !cliente.nomeFantasia->isEmpty())
            textos->addWidget(plain(*cliente.nomeFantasia,
                                    QStringLiteral("color: %1; font-size: 12px;").arg(cinza()), card));
        textos->addWidget(new StatusChipWidget(st, just, card), 0, Qt::AlignLeft);
        // Only clients with an order get this line. An order without an id is shown as number 0.
        if (pedido) {
            auto *linha = new QHBoxLayout;
            linha->addWidget(RoutePage::iconLabel(&PaintedIcons::routeCart, kVerdeEscuro, 16, card));
            auto *p = plain(tr("Pedido #") + QString::number(pedido->id.value_or(0)) + QStringLiteral(" - ") +
                                RouteExecutionDetailsController::dinheiro(pedido->valorTotal),
                            QStringLiteral("color: %1; font-size: 12px;").arg(kVerdeEscuro.name()), card);
            p->setObjectName(QStringLiteral("clientePedido"));
            linha->addWidget(p, 1);
            textos->addLayout(linha);
        }
        h->addLayout(textos, 1);
        h->addWidget(RoutePage::iconLabel(&PaintedIcons::chevronRight, QColor(cinza()), 20, card));
        v->addWidget(card);
    }
    v->addStretch();
    return scrolling(conteudo, this);
}

// Without orders, the message is returned directly and not inside a scroll area; the stretches
// above and below it keep it centred in the tab.
QWidget *RouteExecutionDetailsPage::buildPedidos() {
    const RouteExecutionDetailsController &c = *controller_;
    if (c.pedidos().isEmpty()) {
        auto *vazio = new QWidget;
        auto *v = new QVBoxLayout(vazio);
        v->addStretch();
        v->addWidget(RoutePage::iconLabel(&PaintedIcons::routeCart, QColor(0xBD, 0xBD, 0xBD), 80, vazio), 0,
                     Qt::AlignHCenter);
        auto *texto =
            plain(tr("Nenhum pedido encontrado"), QStringLiteral("color: #757575; font-size: 16px;"), vazio);
        texto->setObjectName(QStringLiteral("semPedidos"));
        v->addWidget(texto, 0, Qt::AlignHCenter);
        v->addStretch();
        return vazio;
    }
    auto *conteudo = new QWidget;
    auto *v = new QVBoxLayout(conteudo);
    v->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    v->setSpacing(kSpaceS);
    // The cards come back without a parent. The layout is already installed on conteudo, so adding
    // a card makes conteudo its owner.
    for (const Pedido &pedido : c.pedidos())
        v->addWidget(buildPedidoCard(pedido));
    v->addStretch();
    return scrolling(conteudo, this);
}

// Returns a card that is usable at once and completes itself: it first shows the client's number,
// then the background query at the end replaces it with the name and stores the client for the
// order form.
QWidget *RouteExecutionDetailsPage::buildPedidoCard(const Pedido &pedido) {
    // Shared by the tap handler and the query's callback. The handler holds the pointer and not a
    // copy of the client, so it sees whatever has arrived by the time of the tap; a tap before
    // that opens the form with no initial client.
    auto cliente = std::make_shared<std::optional<Cliente>>();
    const std::optional<qint64> idRota = controller_->execucao().idRota;
    // Taking the address lets the handler capture the launcher without capturing the page. The
    // launcher must outlive the card.
    OrderFormLauncher *launcher = &pedidos_;
    auto *card = new CardToque([launcher, pedido, cliente, idRota] {
        OrderFormLauncher::Abertura abertura;
        abertura.pedido = pedido;
        abertura.clienteInicial = *cliente;
        abertura.idRota = idRota;
        // The form's result is ignored: closing it does not reload the controller or redraw this
        // page.
        launcher->abrir(std::move(abertura), [](OrderFormLauncher::Resultado) {});
    });
    card->setObjectName(QStringLiteral("pedidoCard"));
    // Only venda is tested, so any other order type gets the gift icon, the blue colour and the
    // "BONIFICAÇÃO" text.
    const bool venda = pedido.tipo == TipoPedido::venda;
    auto *h = new QHBoxLayout(card);
    h->setContentsMargins(kSpaceM, kSpaceM, kSpaceM, kSpaceM);
    h->setSpacing(kSpaceM);
    auto *circulo = new QLabel(card);
    circulo->setFixedSize(40, 40);
    circulo->setAlignment(Qt::AlignCenter);
    // The radius is half of the label's fixed 40 pixels, which makes the square a circle. Change
    // both together.
    circulo->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 20px;").arg((venda ? kVerde : kAzul).name()));
    circulo->setPixmap(
        (venda ? PaintedIcons::routeCart(Qt::white) : PaintedIcons::gift(Qt::white)).pixmap(22, 22));
    h->addWidget(circulo);
    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    // A provisional text such as "Cliente #12", which stays on the card if the query fails or
    // finds no client.
    auto *nome =
        plain(tr("Cliente #") + QString::number(pedido.idCliente), QStringLiteral("font-weight: 700;"), card);
    nome->setObjectName(QStringLiteral("pedidoCliente"));
    textos->addWidget(nome);
    textos->addWidget(plain(tr("Pedido #") + QString::number(pedido.id.value_or(0)) + QStringLiteral("  ") +
                                RouteExecutionDetailsController::dataHora(pedido.dataPedido),
                            QStringLiteral("color: %1; font-size: 12px;").arg(cinza()), card));
    const QColor corTipo = venda ? kVerde : kAzul;
    textos->addWidget(
        plain(venda ? tr("VENDA") : tr("BONIFICAÇÃO"),
              QStringLiteral("color: %1; font-size: 10px; font-weight: 700;").arg(corTipo.name()), card),
        0, Qt::AlignLeft);
    h->addLayout(textos, 1);
    auto *direita = new QVBoxLayout;
    auto *valor = plain(RouteExecutionDetailsController::dinheiro(pedido.valorTotal),
                        QStringLiteral("color: %1; font-weight: 700;").arg(kVerde.name()), card);
    valor->setAlignment(Qt::AlignRight);
    direita->addWidget(valor);
    // The comparison is case-sensitive against the stored lower-case text, and any other status
    // turns grey. Upper case is applied below for display only.
    const QColor corStatus = pedido.status == QLatin1String("finalizado")     ? kVerde
                             : pedido.status == QLatin1String("sincronizado") ? kAzul
                                                                              : kCinza;
    auto *status =
        plain(pedido.status.toUpper(),
              QStringLiteral("color: %1; font-size: 10px; font-weight: 700;").arg(corStatus.name()), card);
    status->setObjectName(QStringLiteral("pedidoStatus"));
    status->setAlignment(Qt::AlignRight);
    direita->addWidget(status);
    h->addLayout(direita);

    // The client is read for the card; a card already gone drops the answer.
    DatabaseHelper *database = &db_;
    // The id and the database pointer are copied so that the query captures neither the page nor
    // the pedido reference, which may be gone when it runs.
    const qint64 idCliente = pedido.idCliente;
    QPointer<QLabel> guarda(nome);
    worker::run(
        card,
        [database, idCliente] { return DatabaseClientes::getCliente(*database->database(), idCliente); },
        [guarda, cliente](WorkerOutcome<std::optional<Cliente>> outcome) {
            // ok() has to be tested first, because the value may be read only after a success. The
            // second test covers a query that worked but found no client. Both cases leave the
            // card as it is, without a message.
            if (!outcome.ok() || !*outcome.value)
                return;
            *cliente = *outcome.value;
            // The guard protects only the label; the shared holder above can be filled even when
            // the card no longer exists.
            if (guarda)
                guarda->setText((*cliente)->razaoSocial);
        });
    return card;
}

// Static and free of page state, so the dialog can be built from plain values alone;
// mostrarDetalhesCliente is what runs it.
RouteDialog *RouteExecutionDetailsPage::detalhesClienteDialog(const Cliente &cliente,
                                                              std::optional<StatusVisita> status,
                                                              const std::optional<QString> &justificativa,
                                                              const std::optional<Pedido> &pedido,
                                                              QWidget *parent) {
    auto *dialog = new RouteDialog(cliente.razaoSocial, parent);
    dialog->setObjectName(QStringLiteral("detalhesClienteDialog"));
    // Skips absent values. A value that is present but empty still prints its label, unlike the
    // trade name on the client card.
    const auto linha = [dialog](const QString &rotulo, const std::optional<QString> &valor) {
        if (valor)
            dialog->addText(rotulo + *valor);
    };
    linha(tr("Nome Fantasia: "), cliente.nomeFantasia);
    linha(tr("CNPJ: "), cliente.cnpj);
    linha(tr("IE: "), cliente.inscricaoEstadual);
    linha(tr("Endereço: "), cliente.endereco);
    linha(tr("Cidade: "), cliente.cidade);
    dialog->body()->addWidget(new StatusChipWidget(status, justificativa, dialog), 0, Qt::AlignLeft);
    // The full justification gets its own line in addition to being passed to the chip. An empty
    // one is left out.
    if (justificativa && !justificativa->isEmpty())
        dialog->addText(tr("Justificativa: ") + *justificativa,
                        QStringLiteral("color: %1; font-size: 12px;").arg(cinza()));
    // The divider belongs to the order section, so a client without an order ends with the visit's
    // outcome and the close button.
    if (pedido) {
        auto *divisor = new QFrame(dialog);
        divisor->setFrameShape(QFrame::HLine);
        dialog->body()->addWidget(divisor);
        dialog->addText(tr("Pedido Realizado:"), QStringLiteral("font-weight: 700;"));
        dialog->addText(tr("Pedido #") + QString::number(pedido->id.value_or(0)));
        dialog->addText(tr("Valor: ") + RouteExecutionDetailsController::dinheiro(pedido->valorTotal));
        dialog->addText(tr("Data: ") + RouteExecutionDetailsController::dataHora(pedido->dataPedido));
    }
    dialog->addButton(tr("Fechar"), QDialog::Accepted, "fecharButton");
    return dialog;
}

void RouteExecutionDetailsPage::mostrarDetalhesCliente(const Cliente &cliente,
                                                       std::optional<StatusVisita> status,
                                                       const std::optional<QString> &justificativa,
                                                       const std::optional<Pedido> &pedido) {
    RouteDialog::run(detalhesClienteDialog(cliente, status, justificativa, pedido, this));
}
