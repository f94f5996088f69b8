/*
 * Edits a route, new or existing, through RouteFormController, which holds the form's values and
 * state. Input goes one way, from the fields into the controller's setters; the controller's
 * changed signal then runs atualizar, which shows the matching frequency box, the errors, the
 * preview and the client list. The widgets are built once, taking their first values from the
 * controller, and atualizar does not write back into the text fields, so typing is not disturbed.
 * All widgets must exist before changed is connected, because atualizar uses them unchecked. Both
 * save controls go through salvar, and a successful save leaves the page the same way as the back
 * button.
 */
#include "modules/route/screens/RouteFormPage.h"

#include "modules/order/widgets/DataPedidoDialog.h"
#include "modules/route/controllers/RouteFormController.h"
#include "modules/route/widgets/ClientesRotaDelegate.h"
#include "modules/route/widgets/ClientesRotaModel.h"
#include "modules/route/widgets/RouteTitleBar.h"
#include "platform/Clock.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/BusyButton.h"
#include "widgets/BusyIndicator.h"
#include "widgets/MessageBar.h"
#include "widgets/PaintedIcons.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ThemeMetrics;

namespace {

// The preview box keeps this light blue in any theme, which is why its text has a fixed dark blue
// too instead of a theme colour.
const QColor kAzul(0x19, 0x76, 0xD2);
const QColor kAzulClaro(0xE3, 0xF2, 0xFD);

// Plain text format makes names containing markup characters appear literally. Labels do not wrap
// unless the caller turns it on.
QLabel *plain(const QString &texto, const QString &estilo, QWidget *parent) {
    auto *label = new QLabel(texto, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(estilo);
    return label;
}

QLabel *rotuloCampo(const QString &texto, QWidget *parent) {
    return plain(
        texto,
        QStringLiteral("font-size: 12px; color: %1;").arg(AppTheme::current().colors.textSecondary.name()),
        parent);
}

QString dataCurta(const QDateTime &quando) {
    return quando.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

RouteFormPage::RouteFormPage(std::optional<Rota> rota, DatabaseHelper &db, AppStateProvider &appState,
                             const Clock &clock, QWidget *parent)
    : QWidget(parent)
    , clock_(clock)
    , controller_(new RouteFormController(std::move(rota), db, appState, clock, this))
    , titleBar_(new RouteTitleBar(&PaintedIcons::route, this))
    , corpo_(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("routeFormPage"));
    // Asks the controller, since the rota parameter has already been moved into it and can no
    // longer be tested. No route means a new one.
    titleBar_->setTitle(controller_->rota() ? tr("Editar Rota") : tr("Nova Rota"));
    titleBar_->addAction("salvarAction", tr("Salvar rota"), &PaintedIcons::save, [this] { salvar(); });
    connect(titleBar_, &RouteTitleBar::backClicked, this, &RouteFormPage::fechar);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar_);
    layout->addWidget(corpo_, 1);
    // The order matters: atualizar selects these pages by index, 0 for the spinner and 1 for the
    // form.
    corpo_->addWidget(BusyIndicator::page(corpo_));
    corpo_->addWidget(buildFormulario());

    // Connected only after buildFormulario has created the widgets that atualizar touches.
    connect(controller_, &RouteFormController::changed, this, &RouteFormPage::atualizar);
    connect(controller_, &RouteFormController::mensagem, this,
            [this](const QString &texto, bool sucesso, int duracaoMs) {
                MessageBar::show(this, texto, sucesso ? MessageBar::successColor() : MessageBar::errorColor(),
                                 duracaoMs);
            });
    connect(controller_, &RouteFormController::salvo, this, &RouteFormPage::fechar);
    // Runs last, so that the changes, messages and loading state it reports find both the
    // connections and the widgets in place.
    controller_->carregarClientes();
}

// The label starts hidden and takes no room in its layout until mostrarErro shows it. The name is
// decoded as Latin-1, so keep it to plain ASCII.
QLabel *RouteFormPage::erroLabel(const char *nome, QWidget *parent) {
    auto *label = plain(
        QString(), QStringLiteral("font-size: 12px; color: %1;").arg(AppTheme::current().colors.error.name()),
        parent);
    label->setWordWrap(true);
    label->setObjectName(QString::fromLatin1(nome));
    label->hide();
    return label;
}

// The presence of the value decides visibility, not its text. nullopt also clears the old message.
void RouteFormPage::mostrarErro(QLabel *label, const std::optional<QString> &erro) {
    label->setText(erro.value_or(QString()));
    label->setVisible(erro.has_value());
}

// Assembles the scrolling form: name, frequency card, client section and save button. It reads the
// controller for first values, so the controller must already be constructed.
QWidget *RouteFormPage::buildFormulario() {
    auto *scroll = new QScrollArea(corpo_);
    scroll->setObjectName(QStringLiteral("formularioRota"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content is resized to the width of the viewport, so only vertical scrolling is offered.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *conteudo = new QWidget(scroll);
    auto *coluna = new QVBoxLayout(conteudo);
    coluna->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    coluna->setSpacing(kSpaceL);

    auto *nomeBox = new QVBoxLayout;
    nomeBox->setSpacing(kSpaceXs);
    nomeBox->addWidget(rotuloCampo(tr("Nome da Rota *"), conteudo));
    // The text is given in the constructor, before the connection below, so filling the field is
    // not reported to the controller as an edit. The interval and day-of-month fields are built in
    // the same order for the same reason.
    nome_ = new QLineEdit(controller_->nome(), conteudo);
    nome_->setObjectName(QStringLiteral("nomeRotaEdit"));
    connect(nome_, &QLineEdit::textChanged, controller_, &RouteFormController::setNome);
    nomeBox->addWidget(nome_);
    nomeErro_ = erroLabel("nomeErro", conteudo);
    nomeBox->addWidget(nomeErro_);
    coluna->addLayout(nomeBox);

    coluna->addWidget(buildFrequencia(conteudo));
    coluna->addWidget(buildClientes(conteudo));

    salvar_ = new BusyButton(tr("Salvar Rota"), conteudo);
    salvar_->setObjectName(QStringLiteral("salvarRotaButton"));
    salvar_->setIcon(PaintedIcons::save(AppTheme::current().colors.onLeading));
    salvar_->setFixedHeight(50);
    salvar_->setProperty("role", "primary");
    connect(salvar_, &QPushButton::clicked, this, &RouteFormPage::salvar);
    coluna->addWidget(salvar_);
    coluna->addStretch();
    scroll->setWidget(conteudo);
    return scroll;
}

// Builds the inputs of all frequency types up front. atualizar shows at most one box, and none for
// nenhuma; hidden boxes keep what was entered, so switching type and back loses no text.
QWidget *RouteFormPage::buildFrequencia(QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("frequenciaCard"));
    card->setProperty("role", "card");
    auto *coluna = new QVBoxLayout(card);
    coluna->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    coluna->setSpacing(kSpaceS);
    coluna->addWidget(
        plain(tr("Frequência da Rota"), QStringLiteral("font-size: 18px; font-weight: bold;"), card));

    coluna->addWidget(rotuloCampo(tr("Tipo de Frequência"), card));
    tipo_ = new QComboBox(card);
    tipo_->setObjectName(QStringLiteral("tipoFrequenciaCombo"));
    // Each entry carries its enum value as item data, so the order on screen does not have to
    // match the numbers of the enum. Reading and selecting both go through that data.
    for (const TipoFrequenciaRota t : {TipoFrequenciaRota::nenhuma, TipoFrequenciaRota::diaSemana,
                                       TipoFrequenciaRota::aCadaXDias, TipoFrequenciaRota::diaMes})
        tipo_->addItem(RouteFormController::rotuloTipo(t), int(t));
    tipo_->setCurrentIndex(tipo_->findData(int(controller_->tipoFrequencia())));
    // activated fires only for a choice made by the user, unlike currentIndexChanged, so the
    // setCurrentIndex above could not come back as an edit.
    connect(tipo_, &QComboBox::activated, this, [this](int i) {
        controller_->setTipoFrequencia(TipoFrequenciaRota(tipo_->itemData(i).toInt()));
    });
    coluna->addWidget(tipo_);

    diaSemanaBox_ = new QWidget(card);
    {
        auto *box = new QVBoxLayout(diaSemanaBox_);
        box->setContentsMargins(0, kSpaceS, 0, 0);
        box->setSpacing(kSpaceXs);
        box->addWidget(rotuloCampo(tr("Dia da Semana"), diaSemanaBox_));
        diaSemana_ = new QComboBox(diaSemanaBox_);
        diaSemana_->setObjectName(QStringLiteral("diaSemanaCombo"));
        diaSemana_->setPlaceholderText(tr("Dia da Semana"));
        const QStringList &dias = RouteFormController::diasSemana();
        // The day is stored as its position in diasSemana(), counted from 0: the third name
        // carries 2. Reordering that list would change what a stored number means.
        for (int i = 0; i < dias.size(); ++i)
            diaSemana_->addItem(dias.at(i), i);
        // Without a chosen day the index is -1, which shows the placeholder. Falling back to 0
        // would look as if the first day had been picked.
        diaSemana_->setCurrentIndex(controller_->diaSemana() ? diaSemana_->findData(*controller_->diaSemana())
                                                             : -1);
        connect(diaSemana_, &QComboBox::activated, this,
                [this](int i) { controller_->setDiaSemana(diaSemana_->itemData(i).toInt()); });
        box->addWidget(diaSemana_);
        diaSemanaErro_ = erroLabel("diaSemanaErro", diaSemanaBox_);
        box->addWidget(diaSemanaErro_);
    }
    coluna->addWidget(diaSemanaBox_);

    intervaloBox_ = new QWidget(card);
    {
        auto *box = new QVBoxLayout(intervaloBox_);
        box->setContentsMargins(0, kSpaceS, 0, 0);
        box->setSpacing(kSpaceXs);
        box->addWidget(rotuloCampo(tr("Intervalo (dias)"), intervaloBox_));
        intervalo_ = new QLineEdit(controller_->intervaloTexto(), intervaloBox_);
        intervalo_->setObjectName(QStringLiteral("intervaloEdit"));
        intervalo_->setPlaceholderText(tr("Ex: 3 (a cada 3 dias)"));
        // This is only a hint for on-screen keyboards; a hardware keyboard can still enter
        // letters. The raw text therefore goes to the controller, and its error appears in the
        // label below.
        intervalo_->setInputMethodHints(Qt::ImhDigitsOnly);
        connect(intervalo_, &QLineEdit::textChanged, controller_, &RouteFormController::setIntervaloTexto);
        box->addWidget(intervalo_);
        intervaloErro_ = erroLabel("intervaloErro", intervaloBox_);
        box->addWidget(intervaloErro_);
        auto *linha = new QHBoxLayout;
        // Left empty here; atualizar writes the date or "Não definida".
        dataInicio_ = plain(QString(), QString(), intervaloBox_);
        dataInicio_->setObjectName(QStringLiteral("dataInicioLabel"));
        linha->addWidget(dataInicio_, 1);
        auto *calendario = new QToolButton(intervaloBox_);
        calendario->setObjectName(QStringLiteral("dataInicioButton"));
        calendario->setIcon(PaintedIcons::calendar(AppTheme::current().colors.accent));
        calendario->setIconSize(QSize(kIconSize, kIconSize));
        calendario->setAutoRaise(true);
        calendario->setCursor(Qt::PointingHandCursor);
        connect(calendario, &QToolButton::clicked, this, &RouteFormPage::escolherDataInicio);
        linha->addWidget(calendario);
        box->addLayout(linha);
    }
    coluna->addWidget(intervaloBox_);

    diaMesBox_ = new QWidget(card);
    {
        auto *box = new QVBoxLayout(diaMesBox_);
        box->setContentsMargins(0, kSpaceS, 0, 0);
        box->setSpacing(kSpaceXs);
        box->addWidget(rotuloCampo(tr("Dia do Mês (1-31)"), diaMesBox_));
        diaMes_ = new QLineEdit(controller_->diaMesTexto(), diaMesBox_);
        diaMes_->setObjectName(QStringLiteral("diaMesEdit"));
        diaMes_->setPlaceholderText(tr("Ex: 15 (todo dia 15)"));
        diaMes_->setInputMethodHints(Qt::ImhDigitsOnly);
        // Passed on as text like the interval, so empty or out-of-range input can reach the
        // controller; the "1-31" in the label does not limit the field.
        connect(diaMes_, &QLineEdit::textChanged, controller_, &RouteFormController::setDiaMesTexto);
        box->addWidget(diaMes_);
        diaMesErro_ = erroLabel("diaMesErro", diaMesBox_);
        box->addWidget(diaMesErro_);
    }
    coluna->addWidget(diaMesBox_);

    previa_ = new QFrame(card);
    previa_->setObjectName(QStringLiteral("previaProximaExecucao"));
    // Selecting by object name keeps the background and the radius on the frame. The icon and the
    // text set a transparent background of their own so that the blue shows through.
    previa_->setStyleSheet(
        QStringLiteral("QFrame#previaProximaExecucao { background: %1; border-radius: 8px; }")
            .arg(kAzulClaro.name()));
    {
        auto *linha = new QHBoxLayout(previa_);
        linha->setContentsMargins(kSpaceM, kSpaceM, kSpaceM, kSpaceM);
        auto *icone = new QLabel(previa_);
        icone->setPixmap(PaintedIcons::calendar(kAzul).pixmap(20, 20));
        icone->setStyleSheet(QStringLiteral("background: transparent;"));
        linha->addWidget(icone);
        previaTexto_ =
            plain(QString(), QStringLiteral("font-weight: bold; color: #0D47A1; background: transparent;"),
                  previa_);
        previaTexto_->setObjectName(QStringLiteral("previaTexto"));
        linha->addWidget(previaTexto_, 1);
    }
    coluna->addSpacing(kSpaceS);
    coluna->addWidget(previa_);
    return card;
}

// Builds the search field and a two-page stack below it: the client list, and a message for when
// there is nothing to list. atualizar chooses the page and sets the height.
QWidget *RouteFormPage::buildClientes(QWidget *parent) {
    auto *secao = new QWidget(parent);
    auto *coluna = new QVBoxLayout(secao);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(kSpaceS);
    coluna->addWidget(plain(tr("Clientes"), QStringLiteral("font-size: 18px; font-weight: bold;"), secao));
    auto *ajuda = plain(
        tr("Ative na rota com o switch. Use as setas para mudar a ordem de visita."),
        QStringLiteral("font-size: 13px; color: %1;").arg(AppTheme::current().colors.textSecondary.name()),
        secao);
    ajuda->setWordWrap(true);
    coluna->addWidget(ajuda);

    coluna->addWidget(rotuloCampo(tr("Buscar por razão social ou CNPJ/CPF"), secao));
    busca_ = new QLineEdit(secao);
    busca_->setObjectName(QStringLiteral("buscaEdit"));
    busca_->setPlaceholderText(tr("Nome ou números do documento"));
    busca_->setClearButtonEnabled(true);
    busca_->addAction(PaintedIcons::search(AppTheme::current().colors.textSecondary),
                      QLineEdit::LeadingPosition);
    // Every keystroke updates the search in the controller; the list follows when atualizar
    // reloads the model.
    connect(busca_, &QLineEdit::textChanged, controller_, &RouteFormController::setBusca);
    coluna->addWidget(busca_);

    caixa_ = new QStackedWidget(secao);
    caixa_->setObjectName(QStringLiteral("caixaClientes"));
    // This limit holds only until the first atualizar, whose setFixedHeight replaces it. Keep the
    // value equal to the 480 used there.
    caixa_->setMaximumHeight(480);
    caixa_->setStyleSheet(
        QStringLiteral("QStackedWidget#caixaClientes { border: 1px solid %1; border-radius: 8px; }")
            .arg(AppTheme::current().colors.outline.name()));
    clientesView_ = new QListView(caixa_);
    clientesView_->setObjectName(QStringLiteral("clientesView"));
    // Lets the view measure one row and reuse the result. It requires rows of equal height, which
    // the height calculation in atualizar assumes as well.
    clientesView_->setUniformItemSizes(true);
    clientesView_->setSelectionMode(QAbstractItemView::NoSelection);
    clientesView_->setFrameShape(QFrame::NoFrame);
    // Without tracking, the view would receive mouse moves only while a button is held.
    clientesView_->setMouseTracking(true);
    clientesView_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The model works on the controller itself and not on a copied list, so it shows new data only
    // after recarregar.
    model_ = new ClientesRotaModel(*controller_, clientesView_);
    delegate_ = new ClientesRotaDelegate(clientesView_);
    clientesView_->setModel(model_);
    clientesView_->setItemDelegate(delegate_);
    // Queued: the change rebuilds the model, which must not happen inside the view's own click.
    connect(
        delegate_, &ClientesRotaDelegate::alternar, this,
        [this](qint64 idCliente, bool naRota) {
            // The delegate sends only an id, and the controller needs the whole client. If the id
            // is no longer in the list when the queued call arrives, nothing happens.
            for (const Cliente &cliente : controller_->clientes())
                if (cliente.id == idCliente) {
                    // The return right after this call matters: it ends the loop before the list
                    // is read again, in case the call changed it.
                    controller_->definirClienteNaRota(cliente, naRota);
                    return;
                }
        },
        Qt::QueuedConnection);
    // Moves are addressed by client id and not by row, because rows may have shifted by the time
    // the queued call runs.
    connect(
        delegate_, &ClientesRotaDelegate::mover, this,
        [this](qint64 idCliente, bool subir) { controller_->moverOrdemCliente(idCliente, subir); },
        Qt::QueuedConnection);
    caixa_->addWidget(clientesView_);
    clientesVazio_ = plain(
        QString(), QStringLiteral("color: %1;").arg(AppTheme::current().colors.textSecondary.name()), caixa_);
    clientesVazio_->setObjectName(QStringLiteral("clientesVazio"));
    clientesVazio_->setAlignment(Qt::AlignCenter);
    // Matches the 120 pixels that atualizar gives the box when it shows this message.
    clientesVazio_->setMinimumHeight(120);
    caixa_->addWidget(clientesVazio_);
    coluna->addWidget(caixa_);
    return secao;
}

// Lets the user pick a start date within 365 days either side of today, with today taken from the
// injected clock. On 15/06/2023 the range runs from 15/06/2022 to 14/06/2024, one day short of a
// full year because of the leap day.
void RouteFormPage::escolherDataInicio() {
    const QDate hoje = clock_.now().date();
    const QDate inicial = controller_->dataInicio() ? controller_->dataInicio()->date() : hoje;
    // exec() runs its own event loop, during which this page can be destroyed and take its child
    // dialog along. The QPointer then becomes null.
    QPointer<DataPedidoDialog> dialog(
        new DataPedidoDialog(inicial, hoje.addDays(-365), hoje.addDays(365), this));
    dialog->setWindowTitle(tr("Data de Início"));
    const int resultado = dialog->exec();
    // Must come before any use of the dialog or of a member: a vanished dialog can mean that the
    // page is gone too.
    if (!dialog)
        return;
    // Read before the dialog is deleted. A cancelled dialog is deleted as well, but leaves the
    // controller's date unchanged.
    const QDate escolhida = dialog->data();
    delete dialog;
    if (resultado == QDialog::Accepted)
        controller_->setDataInicio(escolhida);
}

// Common entry for the title bar action and the form's button. The check here keeps a second
// trigger from starting another save while one is running, without relying on either control being
// disabled.
void RouteFormPage::salvar() {
    if (controller_->carregando() || controller_->salvando())
        return;
    controller_->salvar();
}

// Brings every state-dependent widget in line with the controller. It can run at any time and any
// number of times, since it derives everything anew and keeps nothing from the previous call.
void RouteFormPage::atualizar() {
    const RouteFormController &c = *controller_;
    corpo_->setCurrentIndex(c.carregando() ? 0 : 1);
    const bool ocupado = c.carregando() || c.salvando();
    if (QToolButton *acao = titleBar_->action("salvarAction"))
        acao->setEnabled(!ocupado);
    // The button reflects saving only; during loading the spinner page covers the form, so it
    // needs no state of its own for that.
    salvar_->setBusy(c.salvando());

    const TipoFrequenciaRota tipo = c.tipoFrequencia();
    diaSemanaBox_->setVisible(tipo == TipoFrequenciaRota::diaSemana);
    intervaloBox_->setVisible(tipo == TipoFrequenciaRota::aCadaXDias);
    diaMesBox_->setVisible(tipo == TipoFrequenciaRota::diaMes);
    dataInicio_->setText(c.dataInicio() ? tr("Data de Início: ") + dataCurta(*c.dataInicio())
                                        : tr("Data de Início: Não definida"));
    // The controller returns no date when there is nothing to preview, and then the whole blue box
    // disappears, not just its text.
    const std::optional<QDateTime> proxima = c.previaProximaExecucao();
    previa_->setVisible(proxima.has_value());
    previaTexto_->setText(proxima ? tr("Próxima execução: ") + dataCurta(*proxima) : QString());

    const RouteFormController::Erros &erros = c.erros();
    // The errors of all types are applied regardless of the chosen one. A label inside a hidden
    // frequency box stays invisible with its box.
    mostrarErro(nomeErro_, erros.nome);
    mostrarErro(diaSemanaErro_, erros.diaSemana);
    mostrarErro(intervaloErro_, erros.intervalo);
    mostrarErro(diaMesErro_, erros.diaMes);

    // Must precede the row count, on which both the choice of page and the height below depend.
    model_->recarregar();
    const bool vazio = model_->rowCount() == 0;
    // Tells two empty cases apart: the store has no clients at all, or it has some and the search
    // matched none.
    clientesVazio_->setText(c.clientes().isEmpty() ? tr("Nenhum cliente vinculado a esta loja")
                                                   : tr("Nenhum cliente encontrado na busca"));
    // The cast gives both branches a common type, as QLabel and QListView pointers do not convert
    // to each other.
    caixa_->setCurrentWidget(vazio ? static_cast<QWidget *>(clientesVazio_) : clientesView_);
    // The box grows with its entries up to 480 pixels, then scrolls.
    if (!vazio)
        clientesView_->setFixedHeight(std::min(480, model_->rowCount() * ClientesRotaDelegate::kAltura + 2));
    // Reads the height just set on the list, so it has to follow that line. Three rows give 3 *
    // kAltura + 2 pixels, as long as that stays below 480.
    caixa_->setFixedHeight(vazio ? 120 : clientesView_->height());
}
