/*
 * Shows the client list with its search, store filter, status footer and card actions, and keeps
 * it in step with the local database. Reads run on workers and come back to the page, which puts
 * them into estado_; the model is then refreshed and atualizarTela copies the state into the
 * widgets. A first load on an empty list goes in two steps, a short preview and then the whole
 * list, and the responsible names and default addresses follow last. cargaAtual_ numbers the
 * loads, while previa_ and carregando_ decide what may be shown meanwhile. Card clicks arrive
 * through the delegate, and returning from a form schedules a reload.
 */
#include "modules/client/screens/ClientListPage.h"

#include "app/Navigator.h"
#include "app/RouteObserver.h"
#include "database/DatabaseHelper.h"
#include "models/ClienteLoja.h"
#include "modules/client/widgets/ClienteListaModel.h"
#include "modules/client/widgets/RodapeStatusClientesWidget.h"
#include "services/SenhaBloqueioService.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "utils/WorkerTask.h"
#include "widgets/BusyIndicator.h"
#include "widgets/GlassCard.h"
#include "widgets/GlassContainer.h"
#include "widgets/MenuAtButton.h"
#include "widgets/MessageBar.h"
#include "widgets/MessageDialog.h"
#include "widgets/PaintedIcons.h"
#include "widgets/SenhaBloqueioDialog.h"
#include "widgets/ToggleSwitch.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ThemeMetrics;

namespace {

// Used for the floating button and the icon of the NFe dialog; the deeper tone below marks the
// synchronization error dialog.
const QColor kLaranja(0xFB, 0x8C, 0x00);
const QColor kLaranjaProfundo(0xF4, 0x51, 0x1E);
// Side of the floating button in pixels. Its size, its position and the empty room under the last
// card all derive from it, so they change together.
constexpr int kBotaoNovo = 56;

// Reads the message as UTF-8, so accented text comes out right only if it was thrown in that
// encoding.
QString texto(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

// Forces plain text because QLabel would otherwise detect markup by itself: a client or store name
// containing tags is shown literally, not rendered.
QLabel *rotulo(const QString &texto, QWidget *parent, const char *objectName = nullptr) {
    auto *label = new QLabel(texto, parent);
    label->setTextFormat(Qt::PlainText);
    if (objectName)
        label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

// What one worker read hands back to the page. The linked ids stay empty when no store id was
// given.
struct Carga {
    ClienteListaEstado::Preparo preparo;
    QList<qint64> vinculados;
};

// More than a screenful: the cards a first paint shows, read ahead of the whole list.
constexpr int kPrimeiraTela = 40;

// The clients of a load (the first `limite` only, when given) prepared for the list, and the
// store's linked ids. Runs on a worker.
Carga lerCarga(DatabaseHelper *database, std::optional<qint64> idLoja,
               const QHash<qint64, EnderecoCliente> &enderecos, std::optional<int> limite) {
    Carga carga;
    if (idLoja)
        carga.vinculados = database->getIdsClientesByLoja(*idLoja);
    // With a limit of 40 at most the first 40 clients are asked for; without one, the whole table
    // is read.
    const QList<Cliente> clientes =
        limite ? database->getPrimeirosClientes(*limite) : database->getAllClientes();
    // Left without a value for a full load, which means no restriction by client. An empty list
    // would be something else: a restriction to no client at all.
    std::optional<QList<qint64>> entre;
    if (limite) { // a screenful: its clients' contacts only, not the whole contact tables
        entre.emplace();
        // A client not yet given an id cannot be looked up by it, so it is left out of the
        // restriction but stays in the list.
        for (const Cliente &c : clientes)
            if (c.id)
                entre->append(*c.id);
    }
    // The costly preparation is done here, still on the worker, so the page only has to apply the
    // result.
    carga.preparo =
        ClienteListaEstado::preparar(clientes, enderecos, database->getClientesComContatoRecusado(entre));
    return carga;
}

} // namespace

// Builds the widgets from top to bottom and then starts the first load. The database reference is
// taken from dependencias_, not from the moved parameter, so dependencias_ must stay declared
// before database_ in the class.
ClientListPage::ClientListPage(Dependencias dependencias, QWidget *parent)
    : QWidget(parent)
    , dependencias_(std::move(dependencias))
    , database_(dependencias_.database ? *dependencias_.database : DatabaseHelper::instance()) {
    setObjectName(QStringLiteral("clientListPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopo());
    auto *conteudo = new QVBoxLayout;
    conteudo->setContentsMargins(0, kSpaceS, 0, 0);
    conteudo->setSpacing(kSpaceS);
    conteudo->addWidget(buildBusca());
    resultado_ = rotulo(QString(), this, "resultadoBusca");
    resultado_->setProperty("role", "secondary");
    resultado_->setContentsMargins(kSpaceL + kSpaceXs, 0, kSpaceL, 0);
    conteudo->addWidget(resultado_);
    conteudo->addWidget(buildVinculados());
    conteudo->addWidget(buildCorpo(), 1);
    layout->addLayout(conteudo, 1);

    // The footer calls back with the chosen status, or with no value to lift the filter. The
    // filter works on the clients already in memory, so nothing is read again.
    rodape_ = new RodapeStatusClientesWidget(
        [this](const std::optional<QString> &filtro) {
            estado_.setFiltro(filtro);
            model_->atualizar();
            atualizarTela();
        },
        this);
    rodape_->setObjectName(QStringLiteral("rodapeStatusClientes"));
    layout->addWidget(rodape_);

    // Belongs to no layout: it floats over the list and is placed by posicionarBotaoNovo whenever
    // the page is resized or refreshed.
    novo_ = new QToolButton(this);
    novo_->setObjectName(QStringLiteral("novoClienteButton"));
    novo_->setToolTip(tr("Novo cliente"));
    novo_->setAccessibleName(tr("Novo cliente"));
    novo_->setCursor(Qt::PointingHandCursor);
    novo_->setIcon(PaintedIcons::plus(Qt::white));
    novo_->setIconSize(QSize(28, 28));
    novo_->setFixedSize(kBotaoNovo, kBotaoNovo);
    novo_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 16px; }"
                                        "QToolButton:hover { background: %2; }")
                             .arg(kLaranja.name(), kLaranja.darker(110).name()));
    connect(novo_, &QToolButton::clicked, this, [this] { abrirFormulario(std::nullopt); });

    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // Limits F5 to when the focus is in this page or in one of its children, so it does not fire
    // while another page has it.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &ClientListPage::carregarClientes);

    // A reload is due when the page above goes away and this one is uncovered; pops that reveal
    // other pages are ignored.
    RouteObserver *observador = dependencias_.observador ? dependencias_.observador : &routeObserver();
    connect(observador, &RouteObserver::didPop, this, [this](QWidget *, QWidget *revealed) {
        if (revealed == this)
            agendarRecarga();
    });

    // Both calls touch the widgets, the model and the footer built above, so they have to come
    // last.
    atualizarTela();
    carregarClientes();
}

ClientListPage::~ClientListPage() = default;

// The store is asked for on each call and not kept, so a change of store is seen at the next
// refresh or load. No provider counts as no store.
std::optional<Loja> ClientListPage::lojaAtual() const {
    return dependencias_.loja ? dependencias_.loja() : std::nullopt;
}

// ---- Building

QWidget *ClientListPage::buildTopo() {
    auto *barra = new QFrame(this);
    barra->setObjectName(QStringLiteral("clientesTopo"));
    barra->setProperty("role", "appBar");
    barra->setMinimumHeight(kAppBarHeight);
    const QColor cor = AppTheme::current().colors.onLeading;

    auto *voltar = new QToolButton(barra);
    voltar->setObjectName(QStringLiteral("backButton"));
    voltar->setToolTip(tr("Voltar"));
    voltar->setIcon(PaintedIcons::back(cor));
    voltar->setIconSize(QSize(kIconSize, kIconSize));
    voltar->setCursor(Qt::PointingHandCursor);
    connect(voltar, &QToolButton::clicked, this, &ClientListPage::backRequested);

    auto *icone = new QLabel(barra);
    icone->setPixmap(PaintedIcons::people(cor).pixmap(kIconSize, kIconSize));
    auto *titulo = rotulo(tr("Clientes"), barra, "appBarTitle");
    titulo->setProperty("role", "appBarTitle");
    subtitulo_ = rotulo(QString(), barra, "subtituloLoja");
    subtitulo_->setWordWrap(true);
    // Allows two lines, measured with the font in force before the style below is set, plus 2
    // pixels. A long store name therefore cannot stretch the bar without end.
    subtitulo_->setMaximumHeight(2 * subtitulo_->fontMetrics().lineSpacing() + 2);
    subtitulo_->setAlignment(Qt::AlignCenter);
    subtitulo_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(cor.name()));

    auto *linhaTitulo = new QHBoxLayout;
    linhaTitulo->setSpacing(kSpaceS);
    linhaTitulo->addStretch();
    linhaTitulo->addWidget(icone);
    linhaTitulo->addWidget(titulo);
    linhaTitulo->addStretch();
    auto *centro = new QVBoxLayout;
    centro->setContentsMargins(0, kSpaceXs, 0, kSpaceXs);
    centro->setSpacing(0);
    centro->addLayout(linhaTitulo);
    centro->addWidget(subtitulo_);

    auto *atualizar = new QToolButton(barra);
    atualizar->setObjectName(QStringLiteral("atualizarButton"));
    atualizar->setToolTip(tr("Atualizar lista"));
    atualizar->setAccessibleName(tr("Atualizar lista"));
    atualizar->setIcon(PaintedIcons::refresh(cor));
    atualizar->setIconSize(QSize(kIconSize, kIconSize));
    atualizar->setCursor(Qt::PointingHandCursor);
    connect(atualizar, &QToolButton::clicked, this, &ClientListPage::carregarClientes);

    auto *layout = new QHBoxLayout(barra);
    layout->setContentsMargins(kSpaceS, 0, kSpaceS, 0);
    layout->addWidget(voltar);
    layout->addLayout(centro, 1);
    layout->addWidget(atualizar);
    return barra;
}

// Builds the search row inside a glass frame, with an outer widget that only supplies the side
// margins.
QWidget *ClientListPage::buildBusca() {
    auto *linha = new QWidget;
    auto *layout = new QHBoxLayout(linha);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpaceXs);
    busca_ = new QLineEdit(linha);
    busca_->setObjectName(QStringLiteral("buscaClientes"));
    busca_->setPlaceholderText(tr("Buscar por nome, CNPJ, bairro, telefone..."));
    busca_->addAction(PaintedIcons::search(AppTheme::current().colors.textSecondary),
                      QLineEdit::LeadingPosition);
    busca_->setFrame(false);
    busca_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    layout->addWidget(busca_, 1);
    limparBusca_ = new QToolButton(linha);
    limparBusca_->setObjectName(QStringLiteral("limparBusca"));
    limparBusca_->setToolTip(tr("Limpar"));
    limparBusca_->setAutoRaise(true);
    limparBusca_->setIcon(PaintedIcons::clear(AppTheme::current().colors.textSecondary));
    limparBusca_->setCursor(Qt::PointingHandCursor);
    // Clearing the field emits textChanged, so the list is refreshed through onBuscaChanged and
    // needs no call of its own here.
    connect(limparBusca_, &QToolButton::clicked, busca_, &QLineEdit::clear);
    layout->addWidget(limparBusca_);
    // textChanged also reports changes made by code, which textEdited would not; the clear button
    // depends on that.
    connect(busca_, &QLineEdit::textChanged, this, &ClientListPage::onBuscaChanged);

    auto *vidro = new GlassContainer(
        linha, {.padding = kSpaceXs, .radius = 16, .background = {}, .borderWidth = 1, .borderColor = {}},
        this);
    vidro->setObjectName(QStringLiteral("buscaContainer"));
    auto *margem = new QWidget(this);
    auto *margemLayout = new QVBoxLayout(margem);
    margemLayout->setContentsMargins(kSpaceS, 0, kSpaceS, 0);
    margemLayout->addWidget(vidro);
    return margem;
}

// Builds the card with the only-linked switch. It returns the outer margin widget, which is also
// what atualizarTela hides without a store, so that the margins vanish along with the card.
QWidget *ClientListPage::buildVinculados() {
    auto *conteudo = new QWidget;
    auto *layout = new QHBoxLayout(conteudo);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpaceM);
    vinculadosIcone_ = new QLabel(conteudo);
    vinculadosIcone_->setObjectName(QStringLiteral("vinculadosIcone"));
    layout->addWidget(vinculadosIcone_);
    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto *titulo = rotulo(tr("Mostrar apenas clientes vinculados"), conteudo);
    titulo->setStyleSheet(QStringLiteral("font-weight: 600;"));
    textos->addWidget(titulo);
    vinculadosContagem_ = rotulo(QString(), conteudo, "contagemVinculados");
    vinculadosContagem_->setProperty("role", "secondary");
    textos->addWidget(vinculadosContagem_);
    layout->addLayout(textos, 1);
    somenteVinculados_ = new ToggleSwitch(conteudo);
    somenteVinculados_->setObjectName(QStringLiteral("somenteVinculados"));
    somenteVinculados_->setAccessibleName(tr("Mostrar apenas clientes vinculados"));
    layout->addWidget(somenteVinculados_);
    // Runs for the user's own toggles only: atualizarTela sets the switch with its signals
    // blocked. The reload afterwards brings the linked ids up to date with the database.
    connect(somenteVinculados_, &ToggleSwitch::toggled, this, [this](bool ligado) {
        estado_.setSomenteVinculados(ligado);
        // The list the switch leaves goes at once: the cards on show may be of clients it drops.
        sincronizarModelo();
        carregarClientes();
    });

    auto *card = new GlassCard(conteudo, kSpaceM, 16);
    card->setObjectName(QStringLiteral("vinculadosCard"));
    vinculadosCard_ = new QWidget(this);
    auto *margem = new QVBoxLayout(vinculadosCard_);
    margem->setContentsMargins(kSpaceS, 0, kSpaceS, 0);
    margem->addWidget(card);
    return vinculadosCard_;
}

// Stacks the three views of the body: spinner, empty message and list. atualizarTela alone chooses
// which of them is on top.
QWidget *ClientListPage::buildCorpo() {
    corpo_ = new QStackedWidget(this);
    corpo_->setObjectName(QStringLiteral("clientesCorpo"));

    carregandoView_ = new QWidget(corpo_);
    carregandoView_->setObjectName(QStringLiteral("carregandoClientes"));
    auto *carregando = new QVBoxLayout(carregandoView_);
    carregando->addStretch();
    carregando->addWidget(new BusyIndicator(carregandoView_), 0, Qt::AlignHCenter);
    carregando->addStretch();
    corpo_->addWidget(carregandoView_);

    vazioView_ = new QWidget(corpo_);
    vazioView_->setObjectName(QStringLiteral("clientesVazio"));
    auto *vazio = new QVBoxLayout(vazioView_);
    vazio->setContentsMargins(kSpaceXl, kSpaceXl, kSpaceXl, kSpaceXl);
    vazio->setSpacing(kSpaceM);
    vazio->addStretch();
    vazioIcone_ = new QLabel(vazioView_);
    vazioIcone_->setAlignment(Qt::AlignCenter);
    vazio->addWidget(vazioIcone_);
    vazioMensagem_ = rotulo(QString(), vazioView_, "mensagemVazia");
    vazioMensagem_->setAlignment(Qt::AlignCenter);
    vazioMensagem_->setWordWrap(true);
    vazioMensagem_->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600;"));
    vazio->addWidget(vazioMensagem_);
    vazioDica_ = rotulo(QString(), vazioView_, "dicaVazia");
    vazioDica_->setAlignment(Qt::AlignCenter);
    vazioDica_->setWordWrap(true);
    vazioDica_->setProperty("role", "secondary");
    vazio->addWidget(vazioDica_);
    vazio->addStretch();
    corpo_->addWidget(vazioView_);

    lista_ = new QListView(corpo_);
    lista_->setObjectName(QStringLiteral("listaClientes"));
    // The model works on estado_, so a change there that alters the rows must be followed by
    // atualizar() or sincronizarModelo(), or the view keeps the old rows.
    model_ = new ClienteListaModel(estado_, database_, this);
    delegate_ = new ClienteCardDelegate(*model_, lista_);
    lista_->setModel(model_);
    lista_->setItemDelegate(delegate_);
    // Cards differ in height, so the view must ask for the size of each row instead of reusing the
    // first one.
    lista_->setUniformItemSizes(false);
    // Lays out 100 rows at a time and returns to the event loop in between, so a list of 30,000
    // clients takes 300 short steps instead of one long freeze.
    lista_->setLayoutMode(QListView::Batched);
    lista_->setBatchSize(100);
    lista_->setSelectionMode(QAbstractItemView::NoSelection);
    lista_->setFocusPolicy(Qt::NoFocus);
    lista_->setFrameShape(QFrame::NoFrame);
    // Cards are tall, and scrolling row by row would jump a whole card at a time; by pixel, one
    // step moves 24.
    lista_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    lista_->verticalScrollBar()->setSingleStep(24);
    lista_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lista_->viewport()->setAutoFillBackground(false);
    // Room under the last card for the floating button.
    lista_->setStyleSheet(QStringLiteral("QListView { background: transparent; padding-bottom: %1px; }")
                              .arg(kBotaoNovo + kSpaceL));
    // Connected before the page's own handler below. Qt calls slots in the order of connection, so
    // the delegate has taken in the new details before a modal dialog can open.
    connect(model_, &ClienteListaModel::detalhesChegaram, delegate_, &ClienteCardDelegate::detalhesChegaram);
    // Second half of mostrarErroEnvio: when the details it was missing arrive, the dialog the user
    // asked for is opened.
    connect(model_, &ClienteListaModel::detalhesChegaram, this, [this](const QList<int> &rows) {
        if (!erroAguardado_)
            return;
        const int row = model_->rowOf(*erroAguardado_);
        if (row < 0) { // no longer on show: nobody waits for its dialog
            erroAguardado_.reset();
            return;
        }
        // Details of other rows have arrived; the request stays pending until its own row is among
        // them.
        if (!rows.contains(row))
            return;
        // Cleared before the dialog opens, because the dialog blocks here while further details
        // can still arrive and would open it again.
        erroAguardado_.reset();
        mostrarErroEnvio(model_->item(row)->cliente);
    });
    connect(
        model_, &ClienteListaModel::detalhesFalharam, this, [this](qint64 idCliente, const QString &motivo) {
            // An optional without a value equals no id, so a failed read is reported only if the
            // user is waiting for that very client.
            if (erroAguardado_ != idCliente)
                return;
            erroAguardado_.reset();
            MessageBar::error(this, tr("Não foi possível ler o erro de sincronização do cliente: ") + motivo);
        });
    connect(delegate_, &ClienteCardDelegate::acionado, this, &ClientListPage::acionado);
    corpo_->addWidget(lista_);
    return corpo_;
}

void ClientListPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    posicionarBotaoNovo();
}

// Puts the button one margin away from the right edge and from the footer's top: on a page 800
// wide its left edge is at 744 less kSpaceL. Does nothing until both widgets exist, and raises the
// button because the list would otherwise cover it.
void ClientListPage::posicionarBotaoNovo() {
    if (!novo_ || !rodape_)
        return;
    novo_->move(width() - kBotaoNovo - kSpaceL, rodape_->y() - kBotaoNovo - kSpaceL);
    novo_->raise();
}

// ---- Loading

void ClientListPage::agendarRecarga() {
    // A closing form reports itself twice (its route and the observer): one load serves both.
    if (recargaAgendada_)
        return;
    recargaAgendada_ = true;
    // A zero timer waits until control is back in the event loop, so the load starts after the
    // navigation in progress has finished.
    QTimer::singleShot(0, this, [this] {
        // Reset before loading, so that a request made from here on schedules a new load instead
        // of being swallowed.
        recargaAgendada_ = false;
        carregarClientes();
    });
}

// Starts a load on the store selected now. It either goes straight to the full read or shows a
// preview first and lets the preview's completion start the full read.
void ClientListPage::carregarClientes() {
    carregando_ = true;
    // Each load takes the next number. A result carrying a lower number than cargaAtual_ belongs
    // to a load that a newer one has overtaken.
    const int carga = ++cargaAtual_;
    // Shows the spinner at once, unless a preview is on show, which stays visible while the rest
    // is read.
    atualizarTela();
    const std::optional<Loja> loja = lojaAtual();
    const std::optional<qint64> idLoja = loja ? loja->id : std::nullopt;
    // The page's first load shows the first clients by name as soon as they are read, and reads
    // the whole list after them: reading and preparing tens of thousands of clients takes a while.
    // Not under a filter, a search or the only-linked switch, which would show other clients.
    const bool primeiraTela = estado_.totalClientes() == 0 && !estado_.filtro() &&
                              estado_.busca().isEmpty() && !(estado_.somenteVinculados() && idLoja);
    if (!primeiraTela) {
        lerTudo(carga, loja);
        return;
    }
    DatabaseHelper *database = &database_;
    // The worker gets its own copy of the addresses and a plain database pointer, so it never
    // reads the page's state from another thread. The version is noted with the copy and handed to
    // aplicarCarga along with the result prepared from it.
    const QHash<qint64, EnderecoCliente> enderecos = estado_.enderecosPadrao();
    const int versao = estado_.versaoPreparo();
    worker::run(
        this, [database, idLoja, enderecos] { return lerCarga(database, idLoja, enderecos, kPrimeiraTela); },
        [this, loja, carga, versao](WorkerOutcome<Carga> outcome) {
            // A failed read only leaves the spinner until the whole list comes.
            if (outcome.ok() && carga == cargaAtual_ && carregando_) {
                // Set before mostrarCarga, whose refresh relies on it: the list replaces the
                // spinner although loading goes on, and the totals stay untouched.
                previa_ = true;
                mostrarCarga(std::move(outcome.value->preparo), outcome.value->vinculados, versao, loja);
                emit primeiraTelaMostrada();
            }
            // Reached on success and failure alike, since the preview never stands in for the
            // whole list.
            lerTudo(carga, loja);
        });
}

// Reads all clients on a worker and shows them. The addresses and their version are taken afresh
// here, as they may have changed while the preview was being read.
void ClientListPage::lerTudo(int carga, const std::optional<Loja> &loja) {
    const std::optional<qint64> idLoja = loja ? loja->id : std::nullopt;
    DatabaseHelper *database = &database_;
    const QHash<qint64, EnderecoCliente> enderecos = estado_.enderecosPadrao();
    const int versao = estado_.versaoPreparo();
    worker::run(
        this, [database, idLoja, enderecos] { return lerCarga(database, idLoja, enderecos, std::nullopt); },
        [this, loja, versao, carga](WorkerOutcome<Carga> outcome) {
            carregando_ = false;
            // Only the newest load ends the preview: if load 2 began while load 1 was still
            // reading, load 1 leaves the flag set and load 2 clears it.
            if (carga == cargaAtual_)
                previa_ = false;
            if (!outcome.ok()) {
                // The lists of the previous load stay on show.
                try {
                    // The worker's exception arrives stored in the outcome; throwing it again is
                    // the way to get at its type and message. The second handler covers thrown
                    // values that do not derive from std::exception.
                    std::rethrow_exception(outcome.error);
                } catch (const std::exception &e) {
                    MessageBar::error(this, tr("Erro ao carregar clientes: ") + texto(e));
                } catch (...) {
                    MessageBar::error(this, tr("Erro ao carregar clientes: ") + tr("erro desconhecido"));
                }
                atualizarTela();
                return;
            }
            // The clients go on show before the signal is sent and before the names and addresses
            // are requested, so the user does not wait for those.
            mostrarCarga(std::move(outcome.value->preparo), outcome.value->vinculados, versao, loja);
            emit carregamentoConcluido();
            carregarComplementos();
        });
}

// Puts a finished read on show, for the preview and the full list alike. The store is the one the
// load started with, not the one selected now, because the linked ids were read for it.
void ClientListPage::mostrarCarga(ClienteListaEstado::Preparo preparo, const QList<qint64> &vinculados,
                                  int versao, const std::optional<Loja> &loja) {
    temLoja_ = loja && loja->id;
    erroAguardado_.reset(); // its details are read again: a dialog asked before the load stays shut
    estado_.aplicarCarga(std::move(preparo), versao, vinculados, temLoja_);
    // Details read before this load may be out of date, so they are dropped before the rows are
    // renewed.
    model_->limparDetalhes();
    model_->setTemLoja(temLoja_);
    model_->atualizar();
    atualizarTela();
}

// Reads the responsible names and the default addresses on two separate workers. Either may finish
// first, and each emits complementoCarregado, so a listener gets two signals per full load.
void ClientListPage::carregarComplementos() {
    DatabaseHelper *database = &database_;
    worker::run(
        this, [database] { return database->getNomesResponsaveis(); },
        [this](WorkerOutcome<QHash<qint64, QString>> outcome) {
            // If the names cannot be read, the ones already held stay and no message is shown; the
            // signal is sent all the same.
            if (outcome.ok()) {
                estado_.adicionarResponsaveis(*outcome.value);
                sincronizarModelo();
            }
            emit complementoCarregado();
        });
    worker::run(
        this, [database] { return database->getEnderecosPadrao(); },
        [this](WorkerOutcome<QHash<qint64, EnderecoCliente>> outcome) {
            // A failed read leaves every client without a default address, as the reads one
            // client at a time would.
            estado_.substituirEnderecosPadrao(outcome.ok() ? *outcome.value
                                                           : QHash<qint64, EnderecoCliente>());
            sincronizarModelo();
            emit complementoCarregado();
        });
}

// ---- Search and filters

void ClientListPage::onBuscaChanged(const QString &texto) {
    // Runs at each change of the text, without a delay, since the search goes over the clients
    // already in memory.
    estado_.setBusca(texto);
    model_->atualizar();
    atualizarTela();
}

// Copies the state into the widgets and changes neither estado_ nor the model. Callers therefore
// update those first and call this last.
void ClientListPage::atualizarTela() {
    const AppTheme::Colors &cores = AppTheme::current().colors;
    const std::optional<Loja> loja = lojaAtual();
    const bool comLoja = loja.has_value();
    if (loja) {
        // Code "12" and name "Centro" give "Filial 12 — Centro"; with a missing or empty code the
        // name stands alone.
        const QString codigo = loja->codigo.value_or(QString());
        subtitulo_->setText(codigo.isEmpty() ? loja->nome : tr("Filial %1 — %2").arg(codigo, loja->nome));
    }
    subtitulo_->setVisible(comLoja);

    const bool buscando = !estado_.busca().isEmpty();
    limparBusca_->setVisible(buscando);
    resultado_->setVisible(buscando);
    if (buscando)
        resultado_->setText(tr("%1 resultado(s) encontrado(s)").arg(estado_.exibidos().size()));

    // Visibility follows the store selected now, whereas temLoja_ describes the store of the last
    // load shown and also requires an id.
    vinculadosCard_->setVisible(comLoja);
    const bool somente = estado_.somenteVinculados();
    // While only the first screenful is on show, the counts wait for the whole list.
    if (!previa_)
        vinculadosContagem_->setText(somente ? tr("%1 cliente(s) vinculado(s)").arg(estado_.base().size())
                                             : tr("%1 cliente(s) no total").arg(estado_.totalClientes()));
    vinculadosIcone_->setPixmap(
        (somente ? PaintedIcons::store(cores.accent) : PaintedIcons::people(cores.textSecondary))
            .pixmap(24, 24));
    {
        // Without the blocker, setChecked could emit toggled, whose handler starts another load
        // and comes back here.
        const QSignalBlocker bloqueio(somenteVinculados_);
        somenteVinculados_->setChecked(somente);
    }

    // The spinner wins while a load has nothing to show yet; after it, an empty result gets the
    // message and anything else the list.
    if (carregando_ && !previa_) {
        corpo_->setCurrentWidget(carregandoView_);
    } else if (estado_.exibidos().isEmpty()) {
        // The heading and the hint are chosen separately. With the text "ana" typed and the switch
        // on, the heading names the search, while the hint still explains how to link clients.
        const bool somenteComLoja = somente && comLoja;
        vazioIcone_->setPixmap(
            (buscando ? PaintedIcons::search(cores.textSecondary) : PaintedIcons::people(cores.textSecondary))
                .pixmap(64, 64));
        if (buscando)
            vazioMensagem_->setText(tr("Nenhum cliente encontrado para \"%1\"").arg(estado_.busca()));
        else if (somenteComLoja)
            vazioMensagem_->setText(tr("Nenhum cliente vinculado a esta loja"));
        else
            vazioMensagem_->setText(tr("Nenhum cliente cadastrado"));
        vazioDica_->setText(
            somenteComLoja ? tr("Ative \"Vinculado\" no card de cada cliente para associá-lo a esta filial.")
                           : tr("Os clientes aparecem após a sincronização."));
        corpo_->setCurrentWidget(vazioView_);
    } else {
        corpo_->setCurrentWidget(lista_);
    }

    // Like the count on the card, the footer's figures would cover just the first clients during a
    // preview, so they keep their former values until the full list is in.
    if (!previa_) {
        const ClienteListaEstado::Contadores c = estado_.contadores();
        rodape_->setDados({c.total, c.novos, c.sincronizados, c.modificados, c.incompletos, c.erroSync},
                          estado_.filtro());
    }
    posicionarBotaoNovo();
}

// ---- Card actions

void ClientListPage::acionado(const QModelIndex &index, ClienteCardDelegate::Area area) {
    // The index may be invalid or its row may be gone by now; either way there is no item and the
    // click is dropped.
    const ClienteListaEstado::Item *item = index.isValid() ? model_->item(index.row()) : nullptr;
    if (!item)
        return;
    // Copied because the actions below open dialogs and forms, during which a reload can replace
    // the items of the list.
    const Cliente cliente = item->cliente;
    switch (area) {
    case ClienteCardDelegate::Area::cabecalho:
    case ClienteCardDelegate::Area::corpo:
        abrirFormulario(cliente);
        break;
    case ClienteCardDelegate::Area::nfe:
        mostrarProblemasNFe(cliente);
        break;
    case ClienteCardDelegate::Area::erroEnvio:
    case ClienteCardDelegate::Area::recusa:
        mostrarErroEnvio(cliente);
        break;
    case ClienteCardDelegate::Area::vinculo:
        // The click asks for the opposite of the present link. Without a store id or a client id
        // there is no pair to link, and nothing happens.
        if (temLoja_ && cliente.id)
            alterarVinculoLoja(cliente, !estado_.vinculado(*cliente.id));
        break;
    case ClienteCardDelegate::Area::menu: {
        // At most one card menu stays open: the earlier one is closed first, and each deletes
        // itself on closing.
        if (menu_)
            menu_->close();
        menu_ = new QMenu(this);
        menu_->setAttribute(Qt::WA_DeleteOnClose);
        QAction *editar =
            menu_->addAction(PaintedIcons::pencil(AppTheme::current().colors.onSurface), tr("Editar"));
        editar->setObjectName(QStringLiteral("editar"));
        editar->setData(QStringLiteral("editar"));
        connect(editar, &QAction::triggered, this, [this, cliente] { abrirFormulario(cliente); });
        // The delegate paints the menu button, so there is no widget to anchor to; its rectangle
        // is worked out in viewport coordinates, which is why the viewport is passed along with
        // it.
        const QRect botao =
            delegate_->area(lista_->visualRect(index), index, ClienteCardDelegate::Area::menu);
        popupAtButton(*menu_, *lista_->viewport(), botao);
        break;
    }
    case ClienteCardDelegate::Area::chips:
    case ClienteCardDelegate::Area::nenhuma:
        break;
    }
}

// Opens the form for the given client, or an empty one without it. The page must be the current
// one, so a second click arriving after the form was pushed does not open another.
void ClientListPage::abrirFormulario(const std::optional<Cliente> &cliente) {
    Navigator *navigator = dependencias_.navigator;
    if (!navigator || navigator->currentPage() != this)
        return;
    ClientFormPage::Dependencias deps =
        dependencias_.formulario ? dependencias_.formulario() : ClientFormPage::Dependencias{};
    // The store always comes from this page, while the database is filled in only if the supplied
    // dependencies have none.
    deps.loja = lojaAtual();
    if (!deps.database)
        deps.database = &database_;
    auto *form = new ClientFormPage(cliente, deps);
    QPointer<ClientFormPage> pagina(form);
    connect(form, &ClientFormPage::fechar, this, [navigator, pagina] {
        // Pops only if the form still exists and is on top; otherwise a late signal would remove
        // some other page.
        if (pagina && navigator->currentPage() == pagina)
            navigator->pop();
    });
    // The navigator calls this back on its own and knows nothing of the page's lifetime, so the
    // guarded pointer tells whether the page is still there.
    QPointer<ClientListPage> self(this);
    navigator->push(form, [self](const QVariant &) {
        if (self)
            self->agendarRecarga();
    });
}

// Lists what the client lacks for an NFe, one line per problem, in a modal dialog.
void ClientListPage::mostrarProblemasNFe(const Cliente &cliente) {
    const int posicao = [&] {
        for (int i = 0; i < estado_.itens().size(); ++i)
            if (estado_.item(i).cliente.id == cliente.id)
                return i;
        return -1;
    }();
    // Prefers the problems already worked out for the listed item. If a reload has removed the
    // client, position -1, they are computed from the client alone, without an address.
    const QStringList problemas = posicao >= 0 ? estado_.item(posicao).problemasNfe
                                               : ClienteListaRegras::validarDadosNFe(cliente, std::nullopt);
    MessageDialog dialogo(tr("Dados Incompletos para NFe"),
                          tr("Este cliente não possui todos os dados necessários para emissão de NFe:"),
                          this);
    dialogo.setObjectName(QStringLiteral("dialogoNfe"));
    dialogo.setTitleIcon(PaintedIcons::warning(kLaranja));
    // The dialog's own text label is found by its object name; should it not be found, the text
    // merely stays in normal weight.
    if (auto *lead = dialogo.findChild<QLabel *>(QStringLiteral("dialogText")))
        lead->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto *lista = new QWidget(&dialogo);
    lista->setObjectName(QStringLiteral("problemasNfe"));
    auto *linhas = new QVBoxLayout(lista);
    linhas->setContentsMargins(0, 0, 0, 0);
    linhas->setSpacing(kSpaceXs);
    for (const QString &problema : problemas) {
        auto *linha = new QHBoxLayout;
        auto *icone = new QLabel(lista);
        icone->setPixmap(PaintedIcons::error(AppTheme::current().colors.error).pixmap(18, 18));
        linha->addWidget(icone);
        auto *texto = rotulo(problema, lista);
        texto->setObjectName(QStringLiteral("problemaNfe"));
        texto->setWordWrap(true);
        linha->addWidget(texto, 1);
        linhas->addLayout(linha);
    }
    dialogo.addContent(lista);
    auto *dica = rotulo(tr("Edite o cliente para completar os dados faltantes."), &dialogo, "dicaNfe");
    dica->setWordWrap(true);
    dica->setStyleSheet(QStringLiteral("color: gray; font-size: 12px; font-style: italic;"));
    dialogo.addContent(dica);
    dialogo.addButton(tr("Fechar"), true, MessageDialog::ButtonStyle::Text, QStringLiteral("fecharButton"));
    dialogo.exec();
}

// Works in up to two passes. If the details of a listed client are not there yet, it notes the id
// and returns, and the detalhesChegaram handler calls it again once they are.
void ClientListPage::mostrarErroEnvio(const Cliente &cliente) {
    // The client's own reason, then each address, e-mail or phone the ERP refused with its own.
    const int row = cliente.id ? model_->rowOf(*cliente.id) : -1;
    const ClienteListaModel::Detalhes *detalhes = row >= 0 ? model_->detalhes(row) : nullptr;
    if (row >= 0 && !detalhes) { // asked for just now: the dialog opens when they arrive
        // Only one request can wait: asking for client 7 and then for client 9 opens the dialog of
        // 9 alone.
        erroAguardado_ = cliente.id;
        return;
    }
    // Each in the notice's words, then the server's own words as the detail.
    QStringList textos;
    if (const std::optional<RegistroRecusado> proprio = RegistroRecusado::doCliente(cliente))
        textos.append(RegistroRecusado::comDetalhe(*proprio));
    // A client no longer in the list has no details, so only its own reason can be shown.
    if (detalhes)
        for (const RegistroRecusado &r : detalhes->recusados)
            textos.append(RegistroRecusado::comDetalhe(r));
    MessageDialog dialogo(tr("Erro na sincronização"), textos.join(QStringLiteral("\n\n")), this);
    dialogo.setObjectName(QStringLiteral("dialogoErroEnvio"));
    dialogo.setTitleIcon(PaintedIcons::syncProblem(kLaranjaProfundo));
    dialogo.setScrollingText(true);
    dialogo.addButton(tr("Fechar"), true, MessageDialog::ButtonStyle::Text, QStringLiteral("fecharButton"));
    dialogo.exec();
}

// ---- Store link

void ClientListPage::alterarVinculoLoja(const Cliente &cliente, bool vincular) {
    // Store and client ids are both needed to identify the link, so without either nothing is
    // asked or written.
    const std::optional<Loja> loja = lojaAtual();
    if (!loja || !loja->id || !cliente.id)
        return;
    // The password dialog runs its own event loop, in which this page can be destroyed. The check
    // after it must come before any further use of a member.
    QPointer<ClientListPage> self(this);
    SenhaBloqueioService &senha =
        dependencias_.senha ? *dependencias_.senha : SenhaBloqueioService::instance();
    if (!verificarSenhaBloqueio(this, tr("Senha para vinculação de clientes"), senha) || !self)
        return;
    const qint64 idCliente = *cliente.id;
    try {
        if (vincular) {
            // Asked again here, because a load that finished while the password dialog was open
            // may already have brought in the link.
            if (estado_.vinculado(idCliente)) {
                MessageBar::warning(this, tr("Este cliente já está vinculado a esta loja."));
                return;
            }
            // The database is written before estado_. If the write throws, the state is left alone
            // and the card goes on showing the stored link.
            database_.insertClienteLoja({.idCliente = idCliente,
                                         .idLoja = *loja->id,
                                         .dataVinculacao = QDateTime::currentDateTime(),
                                         .ativo = 1});
            MessageBar::success(this, tr("Cliente vinculado à filial."));
            estado_.vincular(idCliente);
        } else {
            database_.deleteClienteLoja(idCliente, *loja->id);
            MessageBar::success(this, tr("Cliente desvinculado desta filial."));
            estado_.desvincular(idCliente);
        }
    } catch (const std::exception &e) {
        MessageBar::error(this, tr("Erro ao alterar vínculo: ") + texto(e));
        return;
    }
    // With the only-linked switch on, unlinking can take the client's row away, so the rows are
    // compared and not merely repainted.
    sincronizarModelo();
}

// Brings the view up to date after a change that may or may not alter the rows, such as a new link
// or the arrival of names and addresses.
void ClientListPage::sincronizarModelo() {
    // The same rows keep the scroll position; only their drawing may have changed.
    if (model_->linhasMudaram())
        model_->atualizar();
    else
        lista_->viewport()->update();
    atualizarTela();
}
