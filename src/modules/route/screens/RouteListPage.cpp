/*
 * Lists the store's routes with today's status and starts what can be done with them: edit, run,
 * delete, view history, back up and exchange with the server. The controller holds the data, and
 * its `changed` signal makes `redesenhar` rebuild the body from scratch. Dialogs and pushed pages
 * can outlast this page, so the slots hold a guarded pointer to it and test that before touching
 * members again. Backup and server jobs go through `operar`, which runs them on a worker thread
 * while `processando_` keeps a second one from starting. Coming back from the form or from a run
 * reloads the list.
 */
#include "modules/route/screens/RouteListPage.h"

#include "app/Navigator.h"
#include "modules/order/widgets/DataPedidoDialog.h"
#include "modules/route/controllers/RouteExecutionDetailsController.h"
#include "modules/route/screens/ExecuteRoutePage.h"
#include "modules/route/screens/RouteExecutionDetailsPage.h"
#include "modules/route/screens/RouteFormPage.h"
#include "modules/route/screens/RouteHistoryPage.h"
#include "modules/route/widgets/RouteDialog.h"
#include "modules/route/widgets/RouteListDialogs.h"
#include "platform/Clock.h"
#include "providers/AppStateProvider.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "utils/ErrorText.h"
#include "widgets/BusyIndicator.h"
#include "widgets/MessageBar.h"
#include "widgets/PaintedIcons.h"
#include "widgets/ToggleSwitch.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

using namespace ThemeMetrics;

namespace {

const QColor kVermelho(0xE5, 0x39, 0x35);

// Gives the free functions and helper classes here, which do not derive from RoutePage, the same
// label builder as the page.
QLabel *plain(const QString &texto, const QString &estilo, QWidget *parent) {
    return RoutePage::plainLabel(texto, estilo, parent);
}

// There is no `default` label, so a compiler that checks enum switches can point out a new status.
// Not started shares the grey return after the switch.
QColor corStatus(StatusRota status) {
    switch (status) {
    case StatusRota::emRota:
        return RoutePage::kAzul;
    case StatusRota::finalizada:
        return RoutePage::kVerde;
    case StatusRota::naoIniciada:
        break;
    }
    return RoutePage::kCinza;
}

// A free function has no `tr`, so the context is written out. It has to stay equal to the class
// name for these texts to be found beside the page's other translations.
QString textoStatus(StatusRota status) {
    switch (status) {
    case StatusRota::emRota:
        return QCoreApplication::translate("RouteListPage", "Em Rota");
    case StatusRota::finalizada:
        return QCoreApplication::translate("RouteListPage", "Finalizada");
    case StatusRota::naoIniciada:
        break;
    }
    return QCoreApplication::translate("RouteListPage", "Não Iniciada");
}

// A card that runs `acao` when clicked anywhere but on its own buttons.
class LinhaClicavel : public QFrame {
public:
    LinhaClicavel(std::function<void()> acao, QWidget *parent)
        : QFrame(parent)
        , acao_(std::move(acao)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Qt keeps sending mouse events to the widget that was pressed, even when the pointer has left
    // it. The `rect` test therefore lets the user cancel by dragging off the card before
    // releasing. The tool buttons on the card take their own clicks, so those do not also run
    // `acao_`.
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            acao_();
    }

private:
    std::function<void()> acao_;
};

// A date field of the filter card: its label, the date and a calendar icon.
class CampoData : public QPushButton {
public:
    // The button has no text of its own; labels in a layout on top of it show the content. Each of
    // these children is transparent to the mouse, otherwise a click on the text or icon would land
    // on the label and not on the button.
    CampoData(const QString &rotulo, const QDate &data, QWidget *parent)
        : QPushButton(parent) {
        const AppTheme::Colors &cores = AppTheme::current().colors;
        setProperty("variant", "outlined");
        // A push button works out its size from its own text and icon, not from a layout placed on
        // it. With no text it would come out too low for two lines, hence the explicit minimum.
        setMinimumHeight(56);
        setCursor(Qt::PointingHandCursor);
        auto *linha = new QHBoxLayout(this);
        linha->setContentsMargins(kSpaceM, kSpaceXs, kSpaceM, kSpaceXs);
        auto *textos = new QVBoxLayout;
        textos->setSpacing(0);
        auto *r = plain(rotulo,
                        QStringLiteral("font-size: 12px; color: %1; background: transparent;")
                            .arg(cores.textSecondary.name()),
                        this);
        r->setAttribute(Qt::WA_TransparentForMouseEvents);
        textos->addWidget(r);
        valor_ = plain(data.toString(QStringLiteral("dd/MM/yyyy")),
                       QStringLiteral("font-size: 15px; background: transparent;"), this);
        valor_->setObjectName(QStringLiteral("valorData"));
        valor_->setAttribute(Qt::WA_TransparentForMouseEvents);
        textos->addWidget(valor_);
        linha->addLayout(textos, 1);
        auto *icone = new QLabel(this);
        icone->setPixmap(PaintedIcons::calendar(cores.textSecondary).pixmap(20, 20));
        icone->setAttribute(Qt::WA_TransparentForMouseEvents);
        icone->setStyleSheet(QStringLiteral("background: transparent;"));
        linha->addWidget(icone);
    }
    QString valor() const { return valor_->text(); }

private:
    QLabel *valor_;
};

} // namespace

// The selection of seller and store is looked at here once to decide which controls exist. Without
// it the page has only the title bar and a notice, and `menuBackup_` and `adicionar_` stay unset,
// which is why the other methods test them before use.
RouteListPage::RouteListPage(Contexto contexto, QWidget *parent)
    : RoutePage(&PaintedIcons::route, parent)
    , contexto_(std::move(contexto))
    , controller_(new RouteListController(contexto_.database, contexto_.appState, contexto_.clock, this)) {
    setObjectName(QStringLiteral("routeListPage"));
    titleBar()->setTitle(tr("Rotas"));
    connect(titleBar(), &RouteTitleBar::backClicked, this, &RouteListPage::backRequested);

    if (controller_->temSelecao()) {
        // The empty callback is intended: with `InstantPopup` set below, pressing the button opens
        // the menu and there is nothing else to run.
        menuBackup_ = titleBar()->addAction("backupMenu", tr("Backup de Rotas"), &PaintedIcons::cloud, [] {});
        // `setMenu` does not take ownership, so the button is made the parent to have the menu
        // freed with it.
        auto *menu = new QMenu(menuBackup_);
        menu->setObjectName(QStringLiteral("backupMenuItens"));
        menu->addAction(tr("Salvar Backup"), this, &RouteListPage::salvarBackup)->setObjectName("salvar");
        menu->addAction(tr("Recuperar Backup"), this, &RouteListPage::confirmarRecuperarBackup)
            ->setObjectName("recuperar");
        menu->addSeparator();
        menu->addAction(tr("Enviar (servidor)"), this, &RouteListPage::enviarRotasServidor)
            ->setObjectName("enviar_srv");
        menu->addAction(tr("Baixar (servidor)"), this, &RouteListPage::confirmarBaixarRotasServidor)
            ->setObjectName("baixar_srv");
        menuBackup_->setMenu(menu);
        menuBackup_->setPopupMode(QToolButton::InstantPopup);
        titleBar()->addAction("historicoAction", tr("Histórico de execuções"), &PaintedIcons::history,
                              [this] { abrirHistorico(); });
        // Lists on touch screens reload when pulled down; here the bar's action and F5 do.
        titleBar()->addAction("atualizarAction", tr("Atualizar"), &PaintedIcons::refresh,
                              [this] { controller_->carregarRotas(); });
        auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
        connect(f5, &QShortcut::activated, controller_, &RouteListController::carregarRotas);

        // The button belongs to the page and not to a layout, so it floats above the list and
        // survives each redraw. `posicionarBotaoAdicionar` has to place it by hand.
        adicionar_ = new QToolButton(this);
        adicionar_->setObjectName(QStringLiteral("adicionarRotaButton"));
        adicionar_->setToolTip(tr("Nova Rota"));
        adicionar_->setIcon(PaintedIcons::plus(Qt::white));
        adicionar_->setIconSize(QSize(28, 28));
        adicionar_->setFixedSize(56, 56);
        adicionar_->setCursor(Qt::PointingHandCursor);
        adicionar_->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; border-radius: 16px; border: none; }")
                .arg(AppTheme::current().colors.leading.name()));
        connect(adicionar_, &QToolButton::clicked, this, &RouteListPage::adicionarRota);
    }

    // Connected before the load, so that a `changed` emitted during `carregarRotas` is not lost.
    connect(controller_, &RouteListController::changed, this, &RouteListPage::redesenhar);
    controller_->carregarRotas();
    // Draws the first body whether or not the load has already emitted `changed`; without it the
    // page could stay blank until the first signal.
    redesenhar();
}

// ---- Drawing

void RouteListPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    posicionarBotaoAdicionar();
}

// Keeps the button `kSpaceL` away from the right and bottom edges. Its top is then 56 + `kSpaceL`
// above the bottom of the page, while the list ends with a margin of 72 + `kSpaceL`, so at full
// scroll at least 16 pixels separate it from the last row when the body reaches the page's bottom.
// `raise` is needed because a newly added body is stacked above older siblings.
void RouteListPage::posicionarBotaoAdicionar() {
    if (!adicionar_)
        return;
    adicionar_->move(width() - adicionar_->width() - kSpaceL, height() - adicionar_->height() - kSpaceL);
    adicionar_->raise();
}

void RouteListPage::redesenhar() {
    // Three bodies exclude each other, tested in this order: no selection, loading, list. The
    // filter card is part of the third, so it is rebuilt too, and takes its switch and dates from
    // the controller each time.
    const RouteListController &c = *controller_;
    auto *novo = new QWidget(this);
    auto *coluna = new QVBoxLayout(novo);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    if (!c.temSelecao()) {
        auto *aviso =
            plain(tr("Selecione um vendedor e uma loja primeiro"), QStringLiteral("font-size: 16px;"), novo);
        aviso->setObjectName(QStringLiteral("semSelecaoTexto"));
        aviso->setAlignment(Qt::AlignCenter);
        coluna->addWidget(aviso, 1);
    } else if (c.carregando()) {
        coluna->addWidget(BusyIndicator::page(novo), 1);
    } else {
        auto *conteudo = new QWidget;
        auto *lista = new QVBoxLayout(conteudo);
        // Room below the last row for the add button.
        lista->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL + 72);
        lista->setSpacing(kSpaceS);
        lista->addWidget(buildFiltro(conteudo));
        if (c.rotasFiltradas().isEmpty())
            lista->addWidget(buildVazio(conteudo), 1);
        else
            for (const Rota &rota : c.rotasFiltradas())
                lista->addWidget(buildLinha(rota, conteudo));
        lista->addStretch();
        QScrollArea *scroll = scrolling(conteudo, novo);
        scroll->setObjectName(QStringLiteral("listaRotas"));
        coluna->addWidget(scroll, 1);
    }
    trocarCorpo(novo);
    // A child created when its parent is already visible starts hidden, so it is shown explicitly.
    novo->show();
    // A redraw may happen while a job is running; reading the flag keeps the menu disabled until
    // the job ends.
    if (menuBackup_)
        menuBackup_->setEnabled(!processando_);
    // The new body now covers the button, so it must be placed and raised again.
    posicionarBotaoAdicionar();
}

QWidget *RouteListPage::buildFiltro(QWidget *parent) {
    const RouteListController &c = *controller_;
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("filtroCard"));
    card->setProperty("role", "card");
    auto *coluna = new QVBoxLayout(card);
    coluna->setContentsMargins(kSpaceL, kSpaceM, kSpaceL, kSpaceM);
    coluna->setSpacing(kSpaceS);
    auto *topo = new QHBoxLayout;
    topo->addWidget(
        plain(tr("Filtrar por Período"), QStringLiteral("font-weight: bold; font-size: 16px;"), card), 1);
    auto *interruptor = new ToggleSwitch(card);
    interruptor->setObjectName(QStringLiteral("filtroSwitch"));
    // Set before the connection below, so a `toggled` caused by restoring the state cannot reach
    // the controller and start another redraw in the middle of this one.
    interruptor->setChecked(c.filtroAtivo());
    connect(interruptor, &ToggleSwitch::toggled, controller_, &RouteListController::setFiltroAtivo);
    topo->addWidget(interruptor);
    coluna->addLayout(topo);
    auto *datas = new QHBoxLayout;
    datas->setSpacing(kSpaceM);
    // Both dates stay visible and clickable when the filter is off; the hint below tells the user
    // that they have no effect on the list until the switch is on.
    auto *inicial = new CampoData(tr("Data Inicial"), c.dataInicial(), card);
    inicial->setObjectName(QStringLiteral("dataInicialButton"));
    connect(inicial, &QPushButton::clicked, this, &RouteListPage::selecionarDataInicial);
    auto *final = new CampoData(tr("Data Final"), c.dataFinal(), card);
    final->setObjectName(QStringLiteral("dataFinalButton"));
    connect(final, &QPushButton::clicked, this, &RouteListPage::selecionarDataFinal);
    datas->addWidget(inicial, 1);
    datas->addWidget(final, 1);
    coluna->addLayout(datas);
    if (!c.filtroAtivo()) {
        auto *dica = plain(
            tr("Mostrando todas as rotas. Ative o filtro para ver apenas rotas com execuções no período."),
            QStringLiteral("font-style: italic; font-size: 12px; color: %1;")
                .arg(AppTheme::current().colors.textSecondary.name()),
            card);
        dica->setObjectName(QStringLiteral("filtroDica"));
        dica->setWordWrap(true);
        coluna->addWidget(dica);
    }
    return card;
}

QWidget *RouteListPage::buildVazio(QWidget *parent) {
    auto *centro = new QWidget(parent);
    auto *meio = new QVBoxLayout(centro);
    meio->setContentsMargins(0, 48, 0, 0);
    meio->setSpacing(kSpaceM);
    auto *icone = new QLabel(centro);
    icone->setObjectName(QStringLiteral("vazioIcone"));
    icone->setPixmap(PaintedIcons::route(kCinza).pixmap(80, 80));
    icone->setFixedSize(80, 80);
    icone->setAlignment(Qt::AlignCenter);
    meio->addWidget(icone, 0, Qt::AlignHCenter);
    // `rotas()` is the list before filtering. With five routes stored and none in the period the
    // second text appears; the first is kept for a store that has no routes at all.
    auto *texto = plain(controller_->rotas().isEmpty() ? tr("Nenhuma rota cadastrada")
                                                       : tr("Nenhuma rota encontrada no período selecionado"),
                        QStringLiteral("color: #757575; font-size: 16px;"), centro);
    texto->setObjectName(QStringLiteral("vazioTexto"));
    meio->addWidget(texto, 0, Qt::AlignHCenter);
    // The spare height goes below the text, so the icon stays right above it.
    meio->addStretch();
    return centro;
}

QWidget *RouteListPage::buildStatusChip(StatusRota status, QWidget *parent) {
    auto *chip = plain(textoStatus(status),
                       QStringLiteral("color: white; background: %1; border-radius: 6px; padding: 1px 8px; "
                                      "font-size: 10px; font-weight: 600;")
                           .arg(corStatus(status).name()),
                       parent);
    chip->setObjectName(QStringLiteral("statusChip"));
    // The fixed policy keeps the chip as small as its text; otherwise the layouts could stretch
    // the coloured background.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

QWidget *RouteListPage::buildLinha(const Rota &rota, QWidget *parent) {
    const AppTheme::Colors &cores = AppTheme::current().colors;
    // A route without an id is looked up as 0, which is used only for reading here; `excluirRota`
    // tests the id itself before deleting.
    const qint64 id = rota.id.value_or(0);
    const StatusRota status = controller_->statusRota(id);
    // Empty when there is no run today, and then the "Última" text is left out of the row.
    const std::optional<RotaExecucao> hoje = controller_->execucaoHoje(id);
    // Empty means the count is not known yet and shows "Carregando...", whereas a known count of
    // zero shows "0 cliente(s)". The two must not be merged.
    const std::optional<int> clientes = controller_->numeroClientes(id);

    // The route is copied into the callback, as it is into those of the buttons and menu below, so
    // a click does not depend on the reference received here.
    auto *card = new LinhaClicavel([this, rota] { executarRota(rota); }, parent);
    card->setObjectName(QStringLiteral("rotaLinha"));
    card->setProperty("role", "card");
    card->setProperty("idRota", id);
    auto *h = new QHBoxLayout(card);
    h->setContentsMargins(kSpaceM, kSpaceM, kSpaceS, kSpaceM);
    h->setSpacing(kSpaceM);
    auto *badge = new QLabel(card);
    badge->setObjectName(QStringLiteral("rotaBadge"));
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 20px;").arg(corStatus(status).name()));
    badge->setPixmap(PaintedIcons::route(Qt::white).pixmap(22, 22));
    h->addWidget(badge);

    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto *nome = plain(rota.nome, QStringLiteral("font-weight: 700; font-size: 15px;"), card);
    nome->setObjectName(QStringLiteral("rotaNome"));
    textos->addWidget(nome);
    auto *quantidade =
        plain(clientes ? QString::number(*clientes) + tr(" cliente(s)") : tr("Carregando..."), {}, card);
    quantidade->setObjectName(QStringLiteral("rotaClientes"));
    textos->addWidget(quantidade);
    auto *linha2 = new QHBoxLayout;
    linha2->setSpacing(kSpaceS);
    linha2->addWidget(buildStatusChip(status, card));
    if (hoje) {
        auto *ultima =
            plain(tr("Última: ") + RouteExecutionDetailsController::dataHora(hoje->dataUltimaAtualizacao),
                  QStringLiteral("color: %1; font-size: 11px;").arg(cores.textSecondary.name()), card);
        ultima->setObjectName(QStringLiteral("rotaUltima"));
        linha2->addWidget(ultima);
    }
    linha2->addStretch();
    textos->addLayout(linha2);
    h->addLayout(textos, 1);

    auto *play = new QToolButton(card);
    play->setObjectName(QStringLiteral("executarButton"));
    play->setToolTip(tr("Executar rota"));
    play->setIcon(PaintedIcons::playCircle(kVerde));
    play->setIconSize(QSize(32, 32));
    play->setAutoRaise(true);
    play->setCursor(Qt::PointingHandCursor);
    connect(play, &QToolButton::clicked, this, [this, rota] { executarRota(rota); });
    h->addWidget(play);

    auto *mais = new QToolButton(card);
    mais->setObjectName(QStringLiteral("rotaMenuButton"));
    mais->setIcon(PaintedIcons::routeMoreVert(cores.onSurface));
    mais->setIconSize(QSize(22, 22));
    mais->setAutoRaise(true);
    mais->setPopupMode(QToolButton::InstantPopup);
    // Owned by the button, and so freed with the card at the next redraw.
    auto *menu = new QMenu(mais);
    menu->addAction(tr("Editar"), this, [this, rota] { editarRota(rota); })->setObjectName("editar");
    QAction *excluir = menu->addAction(PaintedIcons::routeTrash(kVermelho), tr("Excluir"), this,
                                       [this, rota] { excluirRota(rota); });
    excluir->setObjectName("excluir");
    mais->setMenu(menu);
    h->addWidget(mais);
    return card;
}

// ---- Navigation

void RouteListPage::adicionarRota() {
    // The password check is a callback that may keep an event loop running, during which this page
    // can be destroyed. `||` evaluates left to right, so `self` is tested after the check has
    // returned and before any member is used.
    const QPointer<RouteListPage> self(this);
    if (!contexto_.verificarSenha(this, tr("Senha para criar rota")) || !self)
        return;
    abrirFormulario(std::nullopt);
}

void RouteListPage::editarRota(const Rota &rota) {
    const QPointer<RouteListPage> self(this);
    if (!contexto_.verificarSenha(this, tr("Senha para editar rota")) || !self)
        return;
    // Passing a route opens the form for editing; `adicionarRota` passes no route, which makes it
    // a new one.
    abrirFormulario(rota);
}

void RouteListPage::abrirFormulario(std::optional<Rota> rota) {
    Navigator &nav = contexto_.navigator;
    auto *form = new RouteFormPage(std::move(rota), contexto_.database, contexto_.appState, contexto_.clock);
    // The form is popped only while it is the current page. If `fechar` came twice, the second one
    // would otherwise remove the page beneath it, which is this list.
    connect(form, &RouteFormPage::fechar, &nav, [&nav, form] {
        if (nav.currentPage() == form)
            nav.pop();
    });
    const QPointer<RouteListPage> self(this);
    // The result value is ignored and the list reloads in either case, since the form reports save
    // and back through the same signal. `self` covers a list that was destroyed while the form was
    // open.
    nav.push(form, [self](const QVariant &) {
        if (self)
            self->controller_->carregarRotas();
    });
}

// Unlike creating, editing and deleting, running a route asks for no password. `opener` and
// `pedidos` are dereferenced here, so the context must supply both.
void RouteListPage::executarRota(const Rota &rota) {
    Navigator &nav = contexto_.navigator;
    auto *pagina = new ExecuteRoutePage(rota, contexto_.database, contexto_.appState, contexto_.clock,
                                        *contexto_.opener, *contexto_.pedidos);
    connect(pagina, &ExecuteRoutePage::sair, &nav, [&nav, pagina] {
        if (nav.currentPage() == pagina)
            nav.pop();
    });
    const QPointer<RouteListPage> self(this);
    // A finished run goes back to the home screen: the run and this list both close.
    connect(pagina, &ExecuteRoutePage::voltarAoInicio, this, [&nav, pagina, self] {
        // The order matters: the run lies on top of this list, so it has to leave the stack before
        // the list asks to be closed. `self` is tested after the pop, which may run other code.
        if (nav.currentPage() == pagina)
            nav.pop();
        if (self)
            emit self->backRequested();
    });
    nav.push(pagina, [self](const QVariant &) {
        if (self)
            self->controller_->carregarRotas();
    });
}

void RouteListPage::abrirHistorico() {
    Navigator &nav = contexto_.navigator;
    auto *historico = new RouteHistoryPage(contexto_.database, contexto_.clock);
    connect(historico, &RouteHistoryPage::sair, &nav, [&nav, historico] {
        if (nav.currentPage() == historico)
            nav.pop();
    });
    // The slot below lives as long as the history page, with the navigator as its context, and may
    // run after this list is gone. The copied shared pointer keeps the launcher alive for it.
    const std::shared_ptr<OrderFormLauncher> pedidos = contexto_.pedidos;
    // `nav` and `db` are references, so capturing them by reference binds the objects behind them
    // and not these local names, which end with the method. The objects themselves must outlive
    // the pages.
    DatabaseHelper &db = contexto_.database;
    connect(historico, &RouteHistoryPage::verDetalhes, &nav,
            [&nav, &db, pedidos](const RotaExecucao &execucao) {
                auto *detalhes = new RouteExecutionDetailsPage(execucao, db, *pedidos);
                QObject::connect(detalhes, &RouteExecutionDetailsPage::sair, &nav, [&nav, detalhes] {
                    if (nav.currentPage() == detalhes)
                        nav.pop();
                });
                // Neither the details nor the history push passes a callback, so closing them does
                // not reload the route list.
                nav.push(detalhes);
            });
    nav.push(historico);
}

// ---- Filter

std::optional<QDate> RouteListPage::escolherData(const QDate &inicial) {
    // The date can be picked from 1 January 2020 to 1 January 2100. The dialog is a child of this
    // page and goes with it, which the test after `exec` detects.
    QPointer<DataPedidoDialog> dialog(
        new DataPedidoDialog(inicial, QDate(2020, 1, 1), QDate(2100, 1, 1), this));
    dialog->setWindowTitle(tr("Filtrar por Período"));
    const int resultado = dialog->exec();
    if (!dialog)
        return std::nullopt;
    // Read before the dialog is deleted, then returned only if it was accepted. Cancelling gives
    // an empty result, which callers take as no change.
    const QDate escolhida = dialog->data();
    delete dialog;
    if (resultado != QDialog::Accepted)
        return std::nullopt;
    return escolhida;
}

void RouteListPage::selecionarDataInicial() {
    const QPointer<RouteListPage> self(this);
    const std::optional<QDate> dia = escolherData(controller_->dataInicial());
    // `self` comes first because `escolherData` also returns an empty value when the page has been
    // destroyed, and `controller_` is gone then.
    if (self && dia)
        controller_->setDataInicial(*dia);
}

void RouteListPage::selecionarDataFinal() {
    const QPointer<RouteListPage> self(this);
    const std::optional<QDate> dia = escolherData(controller_->dataFinal());
    if (self && dia)
        controller_->setDataFinal(*dia);
}

// ---- Deletion

void RouteListPage::excluirRota(const Rota &rota) {
    // Two steps guard the deletion, the password and then the confirmation, and each may outlast
    // the page. A route that was never stored has no id and stops after the first.
    const QPointer<RouteListPage> self(this);
    if (!contexto_.verificarSenha(this, tr("Senha para excluir rota")) || !self || !rota.id)
        return;
    const std::optional<int> resposta = RouteDialog::run(RouteListDialogs::exclusao(rota.nome, this));
    // A dialog that ended without an answer counts as refused, so only an explicit acceptance
    // deletes.
    if (!self || resposta.value_or(QDialog::Rejected) != QDialog::Accepted)
        return;
    try {
        // Runs directly on the interface thread, unlike the jobs given to `operar`. A failure is
        // shown with its reason and goes no further, as an exception must not escape into Qt's
        // event loop.
        controller_->excluirRota(*rota.id);
    } catch (const std::exception &e) {
        MessageBar::error(this, tr("Erro ao excluir rota: ") + errorText(e));
    }
}

// ---- Backups and the server copy

void RouteListPage::operar(const QString &textoProgresso, std::function<QVariantMap()> trabalho,
                           int duracaoMs, bool recarregarAoSucesso) {
    // Carries the outcome from the worker to the interface thread. `resultado` counts only when
    // `erro` is null. Keeping the exception in a pointer preserves its exact type, which the
    // handler below needs to tell an expired login from other errors.
    struct Desfecho {
        QVariantMap resultado;
        std::exception_ptr erro;
    };
    // Set and read only on the interface thread, so it needs no lock. The four entry points return
    // at once while it is true; `operar` itself does not check it, so a new caller must.
    processando_ = true;
    if (menuBackup_)
        menuBackup_->setEnabled(false);
    progresso_ = new BusyDialog(textoProgresso, this);
    // `open` returns at once, unlike `exec`, so the method can go on to start the job.
    progresso_->open();
    // The watcher is a child of the page. If the page is destroyed first, the handler never runs
    // and the outcome is dropped, but the job already started carries on to its end.
    auto *watcher = new QFutureWatcher<Desfecho>(this);
    connect(
        watcher, &QFutureWatcher<Desfecho>::finished, this, [this, watcher, duracaoMs, recarregarAoSucesso] {
            // Deferred because this code runs inside the watcher's own signal, and its result is
            // still read on the next line.
            watcher->deleteLater();
            const Desfecho d = watcher->result();
            if (progresso_) {
                progresso_->hide();
                progresso_->deleteLater();
            }
            if (d.erro) {
                try {
                    // Rethrowing is the way to recover the type from the pointer. The need to log
                    // in again is shown as a warning with its own text; everything else is an
                    // error.
                    std::rethrow_exception(d.erro);
                } catch (const DrevantReauthRequiredException &e) {
                    MessageBar::warning(this, e.message());
                } catch (...) {
                    MessageBar::error(this, errorText(std::current_exception()));
                }
            } else {
                // A key missing from the map reads as false or as empty text, so a job that
                // returns no "success" is reported as failed.
                const bool sucesso = d.resultado.value(QStringLiteral("success")).toBool();
                MessageBar::show(this, d.resultado.value(QStringLiteral("message")).toString(),
                                 sucesso ? MessageBar::successColor() : MessageBar::errorColor(), duracaoMs);
                // Requested by the two jobs that bring routes in, restoring and downloading; a
                // failed one leaves the displayed list alone.
                if (sucesso && recarregarAoSucesso)
                    controller_->carregarRotas();
            }
            // A redraw caused by the reload above still finds the flag set and disables the menu,
            // so the menu is enabled here explicitly after the flag is cleared.
            processando_ = false;
            if (menuBackup_)
                menuBackup_->setEnabled(true);
        });
    // Started last, after the handler is connected, so the end of even a very short job is
    // noticed. `trabalho` runs on a pool thread and must not touch widgets or this page. Nothing
    // is thrown out of it: each exception travels back in the result.
    watcher->setFuture(QtConcurrent::run([trabalho = std::move(trabalho)] {
        Desfecho d;
        try {
            d.resultado = trabalho();
        } catch (...) {
            d.erro = std::current_exception();
        }
        return d;
    }));
}

void RouteListPage::salvarBackup() {
    if (processando_)
        return;
    if (!controller_->temSelecao()) {
        MessageBar::error(this, tr("Selecione um vendedor e uma loja primeiro"));
        return;
    }
    // The ids are read here, on the interface thread, and passed by value, so changing the
    // selection while the job runs does not affect it. The dereferences rely on the `temSelecao`
    // test above.
    const qint64 vendedor = *contexto_.appState.vendedor()->id;
    const qint64 loja = *contexto_.appState.loja()->id;
    // The capture copies the function out of the context and not `this`, so the job can outlive
    // the page. Saving does not alter the routes, hence no reload.
    operar(
        tr("Salvando backup..."), [f = contexto_.salvarBackup, vendedor, loja] { return f(vendedor, loja); },
        MessageBar::kDefaultDurationMs, false);
}

void RouteListPage::confirmarRecuperarBackup() {
    if (processando_)
        return;
    if (!controller_->temSelecao()) {
        MessageBar::error(this, tr("Selecione um vendedor e uma loja primeiro"));
        return;
    }
    const QPointer<RouteListPage> self(this);
    const std::optional<int> resposta = RouteDialog::run(RouteListDialogs::recuperarBackup(this));
    // The selection is tested a second time because it may have changed while the dialog was open,
    // and the lines below dereference it.
    if (!self || resposta.value_or(QDialog::Rejected) != QDialog::Accepted || !controller_->temSelecao())
        return;
    const qint64 vendedor = *contexto_.appState.vendedor()->id;
    const qint64 loja = *contexto_.appState.loja()->id;
    operar(
        tr("Recuperando backup..."),
        [f = contexto_.recuperarBackup, vendedor, loja] { return f(vendedor, loja); },
        MessageBar::kDefaultDurationMs, true);
}

std::optional<RouteListController::ParametrosServidor> RouteListPage::parametrosServidor() {
    QString erro;
    std::optional<RouteListController::ParametrosServidor> p = controller_->parametrosServidor(&erro);
    // An empty result with no error text stays silent. Either way the caller has to stop when
    // nothing is returned.
    if (!p && !erro.isEmpty())
        MessageBar::error(this, erro);
    return p;
}

void RouteListPage::enviarRotasServidor() {
    if (processando_)
        return;
    const std::optional<RouteListController::ParametrosServidor> p = parametrosServidor();
    if (!p)
        return;
    // The message stays for 4000 ms, and the list is not reloaded because sending leaves the local
    // routes as they are.
    operar(
        tr("Enviando rotas ao servidor..."), [f = contexto_.enviar, p = *p] { return f(p); }, 4000, false);
}

void RouteListPage::confirmarBaixarRotasServidor() {
    if (processando_)
        return;
    const QPointer<RouteListPage> self(this);
    const std::optional<int> resposta = RouteDialog::run(RouteListDialogs::baixarServidor(this));
    if (!self || resposta.value_or(QDialog::Rejected) != QDialog::Accepted)
        return;
    // Collected after the confirmation, so the job uses the values in force when the user agreed
    // and not those from before the dialog.
    const std::optional<RouteListController::ParametrosServidor> p = parametrosServidor();
    if (!p)
        return;
    // The list reloads on success, since the downloaded routes have to appear in it; the message
    // stays for 5000 ms.
    operar(
        tr("Baixando rotas..."), [f = contexto_.baixar, p = *p] { return f(p); }, 5000, true);
}
