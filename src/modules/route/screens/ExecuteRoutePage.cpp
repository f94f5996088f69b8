/*
 * Draws a route run from the state of an ExecuteRouteController and passes the user's actions back
 * to it. Each changed() signal leads to redesenhar, which sets the title and its actions and
 * builds a new body: loading, no clients, one client's card, a filtered list or an empty filter
 * result. The widgets get values and callbacks when they are built and are not updated afterwards,
 * so a change of state shows only through the next redraw. Messages and requests to leave arrive
 * as separate signals.
 */
#include "modules/route/screens/ExecuteRoutePage.h"

#include "modules/route/widgets/BarraProgressoWidget.h"
#include "modules/route/widgets/BotoesAcaoWidget.h"
#include "modules/route/widgets/CardClienteDetalhadoWidget.h"
#include "modules/route/widgets/ExecuteRouteDialogsUi.h"
#include "modules/route/widgets/ListaClientesFiltradosWidget.h"
#include "modules/route/widgets/RodapeResumosWidget.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/BusyIndicator.h"
#include "widgets/MessageBar.h"
#include "widgets/PaintedIcons.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace ThemeMetrics;

namespace {

QLabel *textoCentral(const QString &texto, QWidget *parent) {
    QLabel *label =
        RoutePage::plainLabel(texto, QStringLiteral("color: #757575; font-size: 16px;"), parent, true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

ExecuteRoutePage::ExecuteRoutePage(Rota rota, DatabaseHelper &db, AppStateProvider &appState, Clock &clock,
                                   UrlOpener &opener, OrderFormLauncher &pedidos,
                                   ExecuteRouteDialogs *dialogs, QWidget *parent)
    : RoutePage(&PaintedIcons::playCircle, parent)
    , db_(db)
    , opener_(opener) {
    setObjectName(QStringLiteral("executeRoutePage"));
    // Without dialogs from the caller the page makes its own and owns them; a set passed in stays
    // the caller's and must outlive the controller's use of it.
    if (!dialogs) {
        dialogsProprios_ = std::make_unique<ExecuteRouteDialogsUi>(this);
        dialogs = dialogsProprios_.get();
    }
    controller_ = new ExecuteRouteController(std::move(rota), db, appState, clock, *dialogs, pedidos, this);

    // The signals are connected before carregar() is called, so what the load emits reaches the
    // page. The redraw just before it gives the page a body for the controller's initial state.
    connect(titleBar(), &RouteTitleBar::backClicked, this, &ExecuteRoutePage::sair);
    connect(controller_, &ExecuteRouteController::changed, this, &ExecuteRoutePage::redesenhar);
    connect(controller_, &ExecuteRouteController::mensagem, this, &ExecuteRoutePage::mostrarMensagem);
    connect(controller_, &ExecuteRouteController::fecharTela, this, &ExecuteRoutePage::sair);
    connect(controller_, &ExecuteRouteController::voltarAoInicio, this, &ExecuteRoutePage::voltarAoInicio);
    redesenhar();
    controller_->carregar();
}

// The call belongs in this body, where the controller and the page's own dialogs still exist.
// dialogsProprios_ is destroyed right after it, and the controller, a child object, later still by
// the base class.
ExecuteRoutePage::~ExecuteRoutePage() {
    // Leaving the screen keeps the position of an open run.
    controller_->aoFecharTela();
}

QString ExecuteRoutePage::titulo() const {
    return titleBar()->title();
}

void ExecuteRoutePage::mostrarMensagem(const QString &texto, ExecuteRouteController::Cor cor, int duracaoMs) {
    // Starts with the error colour so that a value outside the switch still has a background.
    QColor fundo = MessageBar::errorColor();
    switch (cor) {
    case ExecuteRouteController::Cor::erro:
        fundo = MessageBar::errorColor();
        break;
    case ExecuteRouteController::Cor::aviso:
        fundo = MessageBar::warningColor();
        break;
    case ExecuteRouteController::Cor::roxo:
        fundo = MessageBar::purpleColor();
        break;
    case ExecuteRouteController::Cor::cinza:
        fundo = MessageBar::greyColor();
        break;
    }
    MessageBar::show(this, texto, fundo, duracaoMs);
}

void ExecuteRoutePage::redesenhar() {
    const ExecuteRouteController &c = *controller_;
    const QString nome = c.rota().nome;
    // Every pass adds its actions anew, so the old ones go first or they would pile up with each
    // change.
    titleBar()->clearActions();
    QWidget *novo = nullptr;
    // Loading is tested before the empty list, as a route whose clients are not read yet would
    // otherwise be announced as having none.
    if (c.carregando()) {
        titleBar()->setTitle(tr("Executar: ") + nome);
        novo = buildCarregando();
    } else if (c.clientes().isEmpty()) {
        titleBar()->setTitle(tr("Executar: ") + nome);
        novo = buildVazia();
    } else {
        const QList<Cliente> filtrados = c.clientesFiltrados();
        const QString rotulo = ExecuteRouteController::filtroLabel(c.filtro());
        const auto resumo = [this] { controller_->mostrarResumo(); };
        const auto encerrar = [this] { controller_->encerrarRota(); };
        const auto limpar = [this] { controller_->limparFiltro(); };
        // A filter that matches nobody offers only its own removal in the title bar; the summary
        // and closing actions come back with the other views.
        if (c.filtro() && filtrados.isEmpty()) {
            titleBar()->setTitle(nome + QStringLiteral(" - ") + rotulo);
            titleBar()->addAction("limparFiltroAction", tr("Limpar filtro"), &PaintedIcons::filterOff,
                                  limpar);
            novo = buildFiltroVazio();
        } else if (!c.filtro()) {
            // The position counts from 0 and the title from 1: position 0 of 5 clients shows
            // "(1/5)".
            titleBar()->setTitle(nome + QStringLiteral(" (") + QString::number(c.posicaoMostrada() + 1) +
                                 QStringLiteral("/") + QString::number(c.clientes().size()) +
                                 QStringLiteral(")"));
            titleBar()->addAction("resumoAction", tr("Resumo da rota"), &PaintedIcons::summary, resumo);
            titleBar()->addAction("encerrarAction", tr("Encerrar rota"), &PaintedIcons::checkCircle,
                                  encerrar);
            novo = buildCartao();
        } else {
            // The number here is that of the matches, not of the whole route: 3 matches among 10
            // clients show "(3)".
            titleBar()->setTitle(nome + QStringLiteral(" - ") + rotulo + QStringLiteral(" (") +
                                 QString::number(filtrados.size()) + QStringLiteral(")"));
            titleBar()->addAction("limparFiltroAction", tr("Limpar filtro"), &PaintedIcons::filterOff,
                                  limpar);
            titleBar()->addAction("resumoAction", tr("Resumo da rota"), &PaintedIcons::summary, resumo);
            titleBar()->addAction("encerrarAction", tr("Encerrar rota"), &PaintedIcons::checkCircle,
                                  encerrar);
            novo = buildLista(filtrados);
        }
    }
    // Each branch above has set novo, so a body is always handed over.
    trocarCorpo(novo);
}

// Like the other body builders, records in apresentacao_ which view is being shown; a new view
// needs its own word.
QWidget *ExecuteRoutePage::buildCarregando() {
    apresentacao_ = QStringLiteral("carregando");
    return BusyIndicator::page(this);
}

QWidget *ExecuteRoutePage::buildVazia() {
    apresentacao_ = QStringLiteral("vazia");
    auto *pagina = new QWidget(this);
    auto *coluna = new QVBoxLayout(pagina);
    coluna->addWidget(textoCentral(tr("Esta rota não possui clientes"), pagina), 0, Qt::AlignCenter);
    return pagina;
}

// Needs at least one client, since at() requires a valid position; redesenhar calls it only after
// ruling out the empty list.
QWidget *ExecuteRoutePage::buildCartao() {
    apresentacao_ = QStringLiteral("cartao");
    const ExecuteRouteController &c = *controller_;
    const int a = c.posicaoMostrada();
    const int n = int(c.clientes().size());
    // A copy, which the button callbacks below capture by value: they stay tied to the client
    // drawn on this card even if the controller's list changes.
    const Cliente cliente = c.clientes().at(a);
    // A client without an id is looked up as 0 in the status, justification and order queries
    // below.
    const qint64 id = cliente.id.value_or(0);

    auto *pagina = new QWidget(this);
    auto *coluna = new QVBoxLayout(pagina);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    coluna->addWidget(new BarraProgressoWidget(a, n, pagina));

    auto *conteudo = new QWidget;
    auto *margem = new QVBoxLayout(conteudo);
    margem->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    margem->addWidget(new CardClienteDetalhadoWidget(cliente, c.statusVisitas().value(id),
                                                     &ExecuteRouteController::formatarEnderecoCompleto,
                                                     c.justificativa(id), db_, opener_, conteudo));
    // Takes up the spare height so a short card stays at the top.
    margem->addStretch();
    QScrollArea *scroll = scrolling(conteudo, pagina);
    scroll->setObjectName(QStringLiteral("cartaoScroll"));
    // Only the card scrolls. The stretch of 1 gives it the remaining height, and the progress bar,
    // buttons and footer keep their places around it.
    coluna->addWidget(scroll, 1);

    using PedidoDoCliente = BotoesAcaoWidget::Pedido;
    // The presence of an order is tested first, so pedidoSomenteConsulta is asked only about a
    // client that has one.
    const PedidoDoCliente pedido = !c.pedidosPorCliente().contains(id) ? PedidoDoCliente::nenhum
                                   : c.pedidoSomenteConsulta(id)       ? PedidoDoCliente::somenteConsulta
                                                                       : PedidoDoCliente::editavel;
    // The second argument is true on the last client: with 5 clients, at position 4. The order
    // callbacks carry the card's client, while skipping takes none and relies on the controller's
    // current position.
    coluna->addWidget(new BotoesAcaoWidget(
        pedido, a + 1 == n, [this, cliente] { controller_->marcarSemPedido(cliente); },
        [this, cliente] { controller_->iniciarPedido(cliente); }, [this] { controller_->pularCliente(); },
        [this] { controller_->encerrarRota(); }, pagina));
    coluna->addWidget(buildRodape(true));
    return pagina;
}

// Expects a non-empty list, as the empty result has its own view.
QWidget *ExecuteRoutePage::buildLista(const QList<Cliente> &filtrados) {
    apresentacao_ = QStringLiteral("lista");
    const ExecuteRouteController &c = *controller_;
    auto *pagina = new QWidget(this);
    auto *coluna = new QVBoxLayout(pagina);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    // Gets the matches and also the full client list, along with the statuses and justifications,
    // all as they stand at this redraw. A chosen position goes straight to the controller.
    auto *lista = new ListaClientesFiltradosWidget(
        filtrados, c.statusVisitas().toHash(), c.clientes(),
        [this](int posicao) { controller_->selecionarDaLista(posicao); },
        &ExecuteRouteController::formatarEnderecoCompleto, c.justificativas(), db_, opener_);
    QScrollArea *scroll = scrolling(lista, pagina);
    scroll->setObjectName(QStringLiteral("listaScroll"));
    coluna->addWidget(scroll, 1);
    coluna->addWidget(buildRodape(false));
    return pagina;
}

QWidget *ExecuteRoutePage::buildFiltroVazio() {
    apresentacao_ = QStringLiteral("filtroVazio");
    auto *pagina = new QWidget(this);
    auto *coluna = new QVBoxLayout(pagina);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    auto *centro = new QWidget(pagina);
    auto *meio = new QVBoxLayout(centro);
    meio->setSpacing(kSpaceL);
    // This stretch and the one after the button share the free height, which centres the icon,
    // text and button vertically.
    meio->addStretch();
    meio->addWidget(iconLabel(&PaintedIcons::filterOff, kCinza, 64, centro), 0, Qt::AlignHCenter);
    auto *texto =
        textoCentral(tr("Nenhum cliente encontrado para ") + QStringLiteral("\"") +
                         ExecuteRouteController::filtroLabel(controller_->filtro()) + QStringLiteral("\""),
                     centro);
    texto->setObjectName(QStringLiteral("filtroVazioTexto"));
    meio->addWidget(texto);
    auto *todos = new QPushButton(tr("Ver todos os clientes"), centro);
    todos->setObjectName(QStringLiteral("verTodosButton"));
    todos->setCursor(Qt::PointingHandCursor);
    // Does the same as the title bar's clear action; the redraw follows from the controller's
    // signal.
    connect(todos, &QPushButton::clicked, this, [this] { controller_->limparFiltro(); });
    meio->addWidget(todos, 0, Qt::AlignHCenter);
    meio->addStretch();
    coluna->addWidget(centro, 1);
    // The footer stays under an empty result, so another filter can be chosen without clearing
    // this one first.
    coluna->addWidget(buildRodape(false));
    return pagina;
}

// The counts are taken once, at this call, and stay correct because the footer is rebuilt with
// each redraw.
QWidget *ExecuteRoutePage::buildRodape(bool modoCartao) {
    const ResumoExecucao r = controller_->resumo();
    // Made without a parent: the layout it is added to gives it the page as parent, and with that
    // its owner. Skipped clients have a callback of their own besides the one that chooses a
    // filter.
    Q_UNUSED(modoCartao) // the controller knows whether one client or a list is shown
    auto *rodape = new RodapeResumosWidget(
        r.pendentes, r.comPedido, r.semPedido, r.pulados, controller_->filtro(),
        [this](std::optional<QString> filtro) { controller_->escolherFiltro(std::move(filtro)); },
        [this] { controller_->mostrarClientesPulados(); });
    rodape->setObjectName(QStringLiteral("rodape"));
    return rodape;
}
