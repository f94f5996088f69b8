#include "modules/order/screens/OrderListPage.h"

#include "database/DatabaseHelper.h"
#include "modules/order/widgets/DataPedidoDialog.h"
#include "modules/order/widgets/OrderUi.h"
#include "modules/order/widgets/PedidoCardDelegate.h"
#include "modules/order/widgets/PedidoListaModel.h"
#include "platform/Clock.h"
#include "providers/AppStateProvider.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "utils/ErrorText.h"
#include "widgets/BusyIndicator.h"
#include "widgets/MenuAtButton.h"
#include "widgets/MessageBar.h"
#include "widgets/MessageDialog.h"
#include "widgets/PaintedIcons.h"
#include "widgets/pedidos/PedidoAvisoClienteServidorDialog.h"
#include "widgets/pedidos/RodapeStatusPedidosWidget.h"

#include <QApplication>
#include <QDebug>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>
#include <utility>

using namespace ThemeMetrics;

namespace {

const QDate kDataMinima(2020, 1, 1);
const QDate kDataMaxima(2100, 1, 1);

// A load's outcome as it travels back from the worker.
struct Resultado {
    std::optional<PedidoLista::Carga> carga;
    QString erro;
};

QToolButton *botaoBarra(const char *nome, IconPainter icon, const QString &dica, QWidget *parent) {
    auto *botao = new QToolButton(parent);
    botao->setObjectName(QString::fromLatin1(nome));
    botao->setIcon(icon(AppTheme::current().colors.onLeading));
    botao->setIconSize(QSize(kIconSize, kIconSize));
    botao->setToolTip(dica);
    botao->setCursor(Qt::PointingHandCursor);
    botao->setAutoRaise(true);
    return botao;
}

} // namespace

OrderListPage::OrderListPage(Contexto contexto, QWidget *parent)
    : QWidget(parent)
    , contexto_(std::move(contexto))
    , model_(new PedidoListaModel(contexto_.database, this))
    , delegate_(new PedidoCardDelegate(this)) {
    setObjectName(QStringLiteral("orderListPage"));
    if (!contexto_.carregar) {
        DatabaseHelper *db = &contexto_.database;
        // Shared with the workers: a load that ends after the page closed still has it.
        const auto cache = std::make_shared<PedidoLista::CachePeriodo>();
        contexto_.carregar = [db, cache](qint64 vendedor, qint64 loja, const PedidoLista::Filtros &filtros) {
            return PedidoLista::carregar(*db, vendedor, loja, filtros, cache.get());
        };
    }
    const QDate hoje = contexto_.clock.now().date();
    dataInicial_ = hoje;
    dataFinal_ = hoje;

    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    coluna->addWidget(construirAppBar());

    corpo_ = new QStackedWidget(this);
    semSelecaoTexto_ = OrderUi::rotulo(tr("Selecione um vendedor e uma loja primeiro"),
                                       QStringLiteral("font-size: 16px;"), corpo_);
    semSelecaoTexto_->setObjectName(QStringLiteral("semSelecao"));
    semSelecaoTexto_->setAlignment(Qt::AlignCenter);
    corpo_->addWidget(semSelecaoTexto_);

    conteudo_ = new QWidget(corpo_);
    auto *conteudoLayout = new QVBoxLayout(conteudo_);
    conteudoLayout->setContentsMargins(kSpaceM, kSpaceM, kSpaceM, 0);
    conteudoLayout->setSpacing(kSpaceS);
    conteudoLayout->addWidget(construirPeriodo());

    busca_ = new QLineEdit(conteudo_);
    busca_->setObjectName(QStringLiteral("buscaPedidos"));
    busca_->setPlaceholderText(tr("Buscar por cliente (nome ou CNPJ) ou número do pedido"));
    busca_->addAction(PaintedIcons::search(AppTheme::current().colors.textSecondary),
                      QLineEdit::LeadingPosition);
    busca_->setClearButtonEnabled(true);
    busca_->setMinimumHeight(40);
    connect(busca_, &QLineEdit::textChanged, this, [this] { carregarPedidos(); });
    conteudoLayout->addWidget(busca_);

    area_ = new QStackedWidget(conteudo_);
    carregandoView_ = BusyIndicator::page(area_);
    carregandoView_->setObjectName(QStringLiteral("carregandoPedidos"));
    area_->addWidget(carregandoView_);

    vazioView_ = new QWidget(area_);
    vazioView_->setObjectName(QStringLiteral("semPedidos"));
    auto *vazio = new QVBoxLayout(vazioView_);
    vazio->addStretch();
    QLabel *carrinho = OrderUi::icone(&PaintedIcons::cart, QColor(0xBD, 0xBD, 0xBD), 80, vazioView_);
    carrinho->setObjectName(QStringLiteral("semPedidosIcone"));
    // A fixed-size icon sits at the layout's left edge unless it is centred in its row.
    vazio->addWidget(carrinho, 0, Qt::AlignHCenter);
    QLabel *nenhum = OrderUi::rotulo(tr("Nenhum pedido encontrado"),
                                     QStringLiteral("font-size: 17px; color: #9E9E9E;"), vazioView_);
    nenhum->setObjectName(QStringLiteral("semPedidosTexto"));
    nenhum->setAlignment(Qt::AlignCenter);
    vazio->addWidget(nenhum);
    limparBusca_ = new QPushButton(tr("Limpar busca"), vazioView_);
    limparBusca_->setObjectName(QStringLiteral("btnLimparBusca"));
    limparBusca_->setProperty("variant", "text");
    connect(limparBusca_, &QPushButton::clicked, busca_, &QLineEdit::clear);
    vazio->addWidget(limparBusca_, 0, Qt::AlignHCenter);
    vazio->addStretch();
    area_->addWidget(vazioView_);

    lista_ = new QListView(area_);
    lista_->setObjectName(QStringLiteral("listaPedidos"));
    lista_->setModel(model_);
    lista_->setItemDelegate(delegate_);
    lista_->setFrameShape(QFrame::NoFrame);
    lista_->setSelectionMode(QAbstractItemView::NoSelection);
    lista_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Cards follow the view's width, also when its scroll bar comes or goes.
    lista_->setResizeMode(QListView::Adjust);
    lista_->setMouseTracking(true);
    lista_->viewport()->setAutoFillBackground(false);
    lista_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(
        delegate_, &PedidoCardDelegate::acionado, this,
        [this](int row, PedidoCardDelegate::Alvo alvo, const QPoint &) { aoAcionarCartao(row, int(alvo)); });
    area_->addWidget(lista_);
    conteudoLayout->addWidget(area_, 1);
    corpo_->addWidget(conteudo_);
    coluna->addWidget(corpo_, 1);

    novo_ = new QToolButton(conteudo_);
    novo_->setObjectName(QStringLiteral("btnNovoPedido"));
    novo_->setToolTip(tr("Novo Pedido"));
    novo_->setIcon(PaintedIcons::plus(Qt::white));
    novo_->setIconSize(QSize(28, 28));
    novo_->setFixedSize(56, 56);
    novo_->setCursor(Qt::PointingHandCursor);
    novo_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 16px; }")
                             .arg(AppTheme::current().colors.leading.name()));
    connect(novo_, &QToolButton::clicked, this, &OrderListPage::abrirNovoPedido);
    delegate_->setFolgaFinal(novo_->height() + kSpaceL);

    rodape_ =
        new RodapeStatusPedidosWidget([this](const std::optional<QString> &f) { selecionarFiltro(f); }, this);
    coluna->addWidget(rodape_);

    // Pull-to-refresh on a desktop: F5; and a return to the application reloads too.
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &OrderListPage::carregarPedidos);
    // Only a return reloads: the window's first activation comes right after the first load.
    esteveAtivo_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState estado) {
        if (estado != Qt::ApplicationActive) {
            saiuDoPrimeiroPlano_ = esteveAtivo_;
            return;
        }
        esteveAtivo_ = true;
        if (std::exchange(saiuDoPrimeiroPlano_, false))
            carregarPedidos();
    });

    carregarPedidos();
}

OrderListPage::~OrderListPage() = default;

QWidget *OrderListPage::construirAppBar() {
    auto *barra = new QFrame(this);
    barra->setObjectName(QStringLiteral("appBar"));
    barra->setProperty("role", "appBar");
    barra->setMinimumHeight(kAppBarHeight);
    auto *linha = new QHBoxLayout(barra);
    linha->setContentsMargins(kSpaceS, kSpaceXs, kSpaceS, kSpaceXs);
    linha->setSpacing(kSpaceS);
    QToolButton *voltar = botaoBarra("btnVoltar", &PaintedIcons::back, tr("Voltar"), barra);
    connect(voltar, &QToolButton::clicked, this, &OrderListPage::backRequested);
    linha->addWidget(voltar);
    const QColor sobre = AppTheme::current().colors.onLeading;
    linha->addWidget(OrderUi::icone(&PaintedIcons::cart, sobre, 20, barra));
    QLabel *titulo =
        OrderUi::rotulo(tr("Pedidos"), QStringLiteral("font-size: 18px; font-weight: 700;"), barra);
    titulo->setObjectName(QStringLiteral("tituloPedidos"));
    linha->addWidget(titulo);

    auto *loja = new QVBoxLayout;
    loja->setSpacing(0);
    auto *primeira = new QHBoxLayout;
    primeira->setSpacing(kSpaceS);
    lojaCodigo_ =
        OrderUi::rotulo(QString(),
                        QStringLiteral("font-size: 11px; font-weight: 700; border: 1px solid "
                                       "rgba(255,255,255,150); border-radius: 6px; padding: 0px 5px;"),
                        barra);
    lojaCodigo_->setObjectName(QStringLiteral("lojaCodigo"));
    primeira->addWidget(lojaCodigo_);
    lojaNome_ = OrderUi::rotulo(QString(), QStringLiteral("font-size: 14px;"), barra);
    lojaNome_->setObjectName(QStringLiteral("lojaNome"));
    lojaNome_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lojaNome_->setMinimumWidth(30);
    primeira->addWidget(lojaNome_, 1);
    loja->addLayout(primeira);
    lojaCnpj_ =
        OrderUi::rotulo(QString(), QStringLiteral("font-size: 12px; color: rgba(255,255,255,190);"), barra);
    lojaCnpj_->setObjectName(QStringLiteral("lojaCnpj"));
    loja->addWidget(lojaCnpj_);
    linha->addLayout(loja, 1);

    finalizarTodos_ =
        botaoBarra("btnFinalizarTodos", &PaintedIcons::checkCircle, tr("Finalizar todos os pedidos"), barra);
    connect(finalizarTodos_, &QToolButton::clicked, this, &OrderListPage::finalizarTodosPedidos);
    linha->addWidget(finalizarTodos_);
    return barra;
}

QWidget *OrderListPage::construirPeriodo() {
    QFrame *card = OrderUi::card(conteudo_);
    card->setObjectName(QStringLiteral("cardPeriodo"));
    auto *coluna = new QVBoxLayout(card);
    coluna->setContentsMargins(kSpaceM, kSpaceS, kSpaceM, kSpaceM);
    coluna->setSpacing(kSpaceS);
    coluna->addWidget(OrderUi::rotulo(tr("Filtrar por Período"), QStringLiteral("font-weight: 700;"), card));
    auto *linha = new QHBoxLayout;
    linha->setSpacing(kSpaceM);
    const auto campo = [&](const QString &rotulo, const char *nome, QPushButton *&botao) {
        auto *bloco = new QVBoxLayout;
        bloco->setSpacing(2);
        bloco->addWidget(OrderUi::rotulo(rotulo, QStringLiteral("font-size: 12px;"), card));
        botao = new QPushButton(card);
        botao->setObjectName(QString::fromLatin1(nome));
        botao->setProperty("variant", "outlined");
        botao->setIcon(PaintedIcons::calendar(AppTheme::current().colors.accent));
        botao->setCursor(Qt::PointingHandCursor);
        bloco->addWidget(botao);
        linha->addLayout(bloco, 1);
    };
    campo(tr("Data Inicial"), "btnDataInicial", dataInicialBotao_);
    campo(tr("Data Final"), "btnDataFinal", dataFinalBotao_);
    connect(dataInicialBotao_, &QPushButton::clicked, this, &OrderListPage::selecionarDataInicial);
    connect(dataFinalBotao_, &QPushButton::clicked, this, &OrderListPage::selecionarDataFinal);
    coluna->addLayout(linha);
    return card;
}

// ---- Loading

void OrderListPage::carregarPedidos() {
    const int sequencia = ++sequencia_;
    carregando_ = true;
    const std::optional<Vendedor> vendedor = contexto_.appState.vendedor();
    const std::optional<Loja> loja = contexto_.appState.loja();
    if (!vendedor || !vendedor->id || !loja || !loja->id) {
        semSelecao_ = true;
        aplicar(sequencia, {}, std::nullopt);
        return;
    }
    semSelecao_ = false;
    atualizarCorpo();
    const Consulta consulta{*vendedor->id, *loja->id,
                            PedidoLista::Filtros{dataInicial_, dataFinal_, busca_->text(), filtroStatus_}};
    auto *watcher = new QFutureWatcher<Resultado>(this);
    connect(watcher, &QFutureWatcher<Resultado>::finished, this, [this, watcher, sequencia, consulta] {
        watcher->deleteLater();
        const Resultado r = watcher->result();
        if (r.carga)
            aplicar(sequencia, *r.carga, consulta);
        else
            falhaCarga(sequencia, r.erro);
    });
    watcher->setFuture(QtConcurrent::run([carregar = contexto_.carregar, consulta]() -> Resultado {
        try {
            return {carregar(consulta.idVendedor, consulta.idLoja, consulta.filtros), {}};
        } catch (const std::exception &e) {
            return {std::nullopt, errorText(e)};
        }
    }));
}

void OrderListPage::aplicar(int sequencia, const PedidoLista::Carga &carga,
                            const std::optional<Consulta> &consulta) {
    // An older load that ends late would show what the user no longer asked for.
    if (sequencia != sequencia_)
        return;
    consulta_ = consulta;
    contadores_ = carga.contadores;
    model_->definir(carga);
    carregando_ = false;
    atualizarCorpo();
    emit pedidosCarregados();
}

void OrderListPage::falhaCarga(int sequencia, const QString &erro) {
    if (sequencia != sequencia_)
        return;
    qWarning().noquote() << "❌ [PEDIDOS] carga:" << erro;
    carregando_ = false;
    atualizarCorpo();
    MessageBar::error(this, tr("Erro ao carregar pedidos: ") + erro);
    emit pedidosCarregados();
}

QList<qint64> OrderListPage::idsMostrados() const {
    return model_->carga().ids();
}

void OrderListPage::atualizarAppBar() {
    const std::optional<Loja> loja = semSelecao_ ? std::nullopt : contexto_.appState.loja();
    const QString codigo = loja && loja->codigo ? loja->codigo->trimmed() : QString();
    lojaCodigo_->setText(codigo);
    lojaCodigo_->setVisible(!codigo.isEmpty());
    lojaNome_->setText(loja ? loja->nome : QString());
    lojaNome_->setVisible(bool(loja));
    const QString cnpj = loja && loja->cnpj ? *loja->cnpj : QString();
    lojaCnpj_->setText(cnpj);
    lojaCnpj_->setVisible(!cnpj.trimmed().isEmpty());
    finalizarTodos_->setVisible(!semSelecao_);
}

void OrderListPage::atualizarCorpo() {
    atualizarAppBar();
    corpo_->setCurrentWidget(semSelecao_ ? static_cast<QWidget *>(semSelecaoTexto_) : conteudo_);
    rodape_->setVisible(!semSelecao_);
    novo_->setVisible(!semSelecao_);
    dataInicialBotao_->setText(dataInicial_.toString(QStringLiteral("dd/MM/yyyy")));
    dataFinalBotao_->setText(dataFinal_.toString(QStringLiteral("dd/MM/yyyy")));
    if (carregando_)
        area_->setCurrentWidget(carregandoView_);
    else if (model_->rowCount() == 0)
        area_->setCurrentWidget(vazioView_);
    else
        area_->setCurrentWidget(lista_);
    limparBusca_->setVisible(!busca_->text().isEmpty());
    rodape_->setDados(contadores_, filtroStatus_);
    posicionarBotaoNovo();
}

void OrderListPage::setDataInicial(QDate data) {
    dataInicial_ = data;
    carregarPedidos();
}

void OrderListPage::setDataFinal(QDate data) {
    dataFinal_ = data;
    carregarPedidos();
}

void OrderListPage::selecionarDataInicial() {
    auto *dialog = new DataPedidoDialog(dataInicial_, kDataMinima, kDataMaxima, this);
    dialog->setObjectName(QStringLiteral("dataInicialPicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] { setDataInicial(dialog->data()); });
    abrirDialogo(dialog);
}

void OrderListPage::selecionarDataFinal() {
    auto *dialog = new DataPedidoDialog(dataFinal_, kDataMinima, kDataMaxima, this);
    dialog->setObjectName(QStringLiteral("dataFinalPicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] { setDataFinal(dialog->data()); });
    abrirDialogo(dialog);
}

void OrderListPage::selecionarFiltro(const std::optional<QString> &filtro) {
    filtroStatus_ = filtro;
    carregarPedidos();
}

void OrderListPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    posicionarBotaoNovo();
}

void OrderListPage::posicionarBotaoNovo() {
    if (!novo_ || !area_)
        return;
    const QRect area = area_->geometry();
    novo_->move(area.right() - novo_->width() - kSpaceL, area.bottom() - novo_->height() - kSpaceL);
    novo_->raise();
}

QDialog *OrderListPage::abrirDialogo(QDialog *dialog) {
    dialogo_ = dialog;
    dialog->open();
    return dialog;
}

// ---- Cards

void OrderListPage::aoAcionarCartao(int row, int alvo) {
    if (row < 0 || row >= model_->rowCount())
        return;
    const CartaoPedido cartao = model_->cartao(row);
    switch (PedidoCardDelegate::Alvo(alvo)) {
    case PedidoCardDelegate::Alvo::cartao:
        abrirPedido(cartao.pedido);
        break;
    case PedidoCardDelegate::Alvo::erro:
        mostrarErroEnvio(cartao.pedido);
        break;
    case PedidoCardDelegate::Alvo::aviso:
        dialogo_ = showPedidoAvisoClienteServidorDialog(this);
        break;
    case PedidoCardDelegate::Alvo::menu: {
        const QRect linha = lista_->visualRect(model_->index(row));
        const QRect botao =
            PedidoCardDelegate::geometria(linha, PedidoLista::temErroEnvio(cartao.pedido),
                                          cartao.cliente && cartao.cliente->avisoClienteServidor)
                .menu;
        popupAtButton(*criarMenu(cartao.pedido), *lista_->viewport(), botao);
        break;
    }
    }
}

void OrderListPage::mostrarErroEnvio(const Pedido &pedido) {
    auto *dialog = new MessageDialog(tr("Erro no envio"), pedido.erroEnvio.value_or(QString()), this);
    dialog->setObjectName(QStringLiteral("dialogoErroEnvio"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitleIcon(PaintedIcons::warning(QColor(0xFF, 0xA0, 0x00)));
    dialog->setScrollingText(true);
    dialog->addButton(tr("Fechar"), false, MessageDialog::ButtonStyle::Text, QStringLiteral("btnFechar"));
    abrirDialogo(dialog);
}

QMenu *OrderListPage::criarMenu(const Pedido &pedido) {
    struct Entrada {
        const char *chave;
        QString rotulo;
        IconPainter icone;
        QColor cor;
    };
    const QColor padrao = AppTheme::current().colors.onSurface;
    const bool fechado = pedido.status == QLatin1String("fechado");
    const QColor azul(0x21, 0x96, 0xF3), verde(0x4C, 0xAF, 0x50), vermelho(0xF4, 0x43, 0x36),
        laranja(0xFF, 0x98, 0x00);
    const Entrada entradas[] = {
        {"editar", fechado ? tr("Consultar") : tr("Editar"),
         fechado ? &PaintedIcons::eye : &PaintedIcons::pencil, padrao},
        {"duplicar", tr("Duplicar"), &PaintedIcons::copy, azul},
        {"finalizar", tr("Finalizar"), &PaintedIcons::checkCircle, verde},
        {"excluir", tr("Excluir"), &PaintedIcons::trash, vermelho},
        {"refinalizar", tr("Re-finalizar"), &PaintedIcons::refresh, azul},
        {"cancelar", tr("Cancelar"), &PaintedIcons::cancelCircle, vermelho},
        {"salvar_pdf", tr("Salvar PDF"), &PaintedIcons::save, azul},
        {"imprimir", tr("Imprimir"), &PaintedIcons::print, laranja},
        {"compartilhar", tr("Compartilhar"), &PaintedIcons::share, laranja},
        {"email", tr("Enviar por Email"), &PaintedIcons::mail, azul},
    };
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("menuPedido"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString &chave : PedidoLista::entradasMenu(pedido.status, pedido.idPedVendaHadrel)) {
        if (chave.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        for (const Entrada &e : entradas) {
            if (chave != QLatin1String(e.chave))
                continue;
            QAction *acao = menu->addAction(e.icone(e.cor), e.rotulo);
            acao->setData(chave);
            acao->setObjectName(QStringLiteral("acao_") + chave);
            connect(acao, &QAction::triggered, this, [this, pedido, chave] { executarAcao(pedido, chave); });
        }
    }
    return menu;
}

void OrderListPage::executarAcao(const Pedido &pedido, const QString &chave) {
    using A = PedidoExportador::Acao;
    if (chave == QLatin1String("editar"))
        abrirPedido(pedido);
    else if (chave == QLatin1String("duplicar"))
        duplicarPedido(pedido);
    else if (chave == QLatin1String("finalizar"))
        finalizarPedido(pedido);
    else if (chave == QLatin1String("refinalizar"))
        refinalizarPedido(pedido);
    else if (chave == QLatin1String("cancelar"))
        cancelarPedido(pedido);
    else if (chave == QLatin1String("excluir"))
        deletarPedido(pedido);
    else {
        const A acao = chave == QLatin1String("salvar_pdf")     ? A::salvarPdf
                       : chave == QLatin1String("imprimir")     ? A::imprimir
                       : chave == QLatin1String("compartilhar") ? A::escolherCompartilhamento
                                                                : A::email;
        const QPointer<OrderListPage> self(this);
        escolherLayoutExportacao([self, pedido, acao](std::optional<PedidoExportador::Layout> layout) {
            if (self && layout)
                self->exportar(pedido, acao, *layout);
        });
    }
}

// ---- Order actions

void OrderListPage::depoisDoFormulario() {
    carregarPedidos();
}

void OrderListPage::abrirPedido(const Pedido &pedido) {
    if (!contexto_.formulario)
        return;
    const QPointer<OrderListPage> self(this);
    contexto_.formulario->abrir({.pedido = pedido, .clienteInicial = {}, .idRota = {}, .onSaved = {}},
                                [self](OrderFormLauncher::Resultado) {
                                    if (self)
                                        self->depoisDoFormulario();
                                });
}

void OrderListPage::duplicarPedido(const Pedido &pedido) {
    std::optional<Pedido> copia;
    try {
        const qint64 id = PedidoLista::duplicar(contexto_.database, pedido, contexto_.clock.now());
        MessageBar::success(this, tr("Pedido duplicado com sucesso!"));
        copia = contexto_.database.getPedido(id);
    } catch (const std::exception &e) {
        MessageBar::error(this, tr("Erro ao duplicar pedido: ") + errorText(e));
        return;
    }
    if (copia)
        abrirPedido(*copia);
}

void OrderListPage::finalizarPedido(const Pedido &pedido) {
    try {
        if (!pedido.id || contexto_.database.getPedidoItensByPedido(*pedido.id).isEmpty()) {
            MessageBar::warning(this, tr("Não é possível finalizar um pedido sem itens."));
            return;
        }
    } catch (const std::exception &e) {
        MessageBar::error(this, tr("Erro ao finalizar pedido: ") + errorText(e));
        return;
    }
    auto *dialog = new MessageDialog(
        tr("Finalizar Pedido"),
        tr("Deseja finalizar este pedido? Após finalizado, ele poderá ser sincronizado."), this);
    dialog->setObjectName(QStringLiteral("dialogoFinalizar"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addButton(tr("Cancelar"), false, MessageDialog::ButtonStyle::Text, QStringLiteral("btnCancelar"));
    dialog->addButton(tr("Finalizar"), true, MessageDialog::ButtonStyle::Filled,
                      QStringLiteral("btnFinalizar"));
    connect(dialog, &QDialog::accepted, this, [this, pedido] {
        try {
            PedidoLista::escreverStatus(contexto_.database, pedido, QStringLiteral("finalizado"));
        } catch (const std::exception &e) {
            MessageBar::error(this, tr("Erro ao finalizar pedido: ") + errorText(e));
            return;
        }
        MessageBar::success(this, tr("Pedido finalizado com sucesso!"));
        carregarPedidos();
    });
    abrirDialogo(dialog);
}

void OrderListPage::refinalizarPedido(const Pedido &pedido) {
    auto *dialog =
        new MessageDialog(tr("Re-finalizar Pedido"),
                          tr("Deseja re-finalizar este pedido?\n\nO pedido voltará para a lista de "
                             "sincronização e será atualizado no Hadrel na próxima sincronização."),
                          this);
    dialog->setObjectName(QStringLiteral("dialogoRefinalizar"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitleIcon(PaintedIcons::refresh(QColor(0x21, 0x96, 0xF3)));
    dialog->addButton(tr("Cancelar"), false, MessageDialog::ButtonStyle::Text, QStringLiteral("btnCancelar"));
    QPushButton *sim = dialog->addButton(tr("Sim, Re-finalizar"), true, MessageDialog::ButtonStyle::Filled,
                                         QStringLiteral("btnRefinalizar"));
    sim->setStyleSheet(QStringLiteral("background: #2196F3; color: white;"));
    connect(dialog, &QDialog::accepted, this, [this, pedido] {
        try {
            PedidoLista::escreverStatus(contexto_.database, pedido, QStringLiteral("finalizado"));
        } catch (const std::exception &e) {
            MessageBar::error(this, tr("Erro ao re-finalizar pedido: ") + errorText(e));
            return;
        }
        MessageBar::show(this, tr("Pedido re-finalizado! Sincronize para atualizar no Hadrel."),
                         MessageBar::infoColor());
        carregarPedidos();
    });
    abrirDialogo(dialog);
}

void OrderListPage::cancelarPedido(const Pedido &pedido) {
    auto *dialog = new MessageDialog(
        tr("Cancelar Pedido"),
        tr("Deseja realmente cancelar este pedido? O cancelamento será sincronizado com o hadrel."), this);
    dialog->setObjectName(QStringLiteral("dialogoCancelar"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addButton(tr("Não"), false, MessageDialog::ButtonStyle::Text, QStringLiteral("btnNao"));
    QPushButton *sim = dialog->addButton(tr("Sim, Cancelar"), true, MessageDialog::ButtonStyle::Filled,
                                         QStringLiteral("btnSimCancelar"));
    sim->setStyleSheet(QStringLiteral("background: #F44336; color: white;"));
    connect(dialog, &QDialog::accepted, this, [this, pedido] {
        try {
            PedidoLista::escreverStatus(contexto_.database, pedido, QStringLiteral("cancelado"));
        } catch (const std::exception &e) {
            MessageBar::error(this, tr("Erro ao cancelar pedido: ") + errorText(e));
            return;
        }
        MessageBar::warning(this, tr("Pedido cancelado! Sincronize para atualizar no hadrel."));
        carregarPedidos();
    });
    abrirDialogo(dialog);
}

void OrderListPage::deletarPedido(const Pedido &pedido) {
    auto *dialog =
        new MessageDialog(tr("Confirmar exclusão"), tr("Deseja realmente excluir este pedido?"), this);
    dialog->setObjectName(QStringLiteral("dialogoExcluir"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addButton(tr("Cancelar"), false, MessageDialog::ButtonStyle::Text, QStringLiteral("btnCancelar"));
    dialog->addButton(tr("Excluir"), true, MessageDialog::ButtonStyle::Destructive,
                      QStringLiteral("btnExcluir"));
    connect(dialog, &QDialog::accepted, this, [this, pedido] {
        try {
            if (pedido.id)
                contexto_.database.deletePedido(*pedido.id);
        } catch (const std::exception &e) {
            MessageBar::error(this, tr("Erro ao excluir pedido: ") + errorText(e));
        }
        carregarPedidos();
    });
    abrirDialogo(dialog);
}

void OrderListPage::escolherLayoutExportacao(
    std::function<void(std::optional<PedidoExportador::Layout>)> escolhido) {
    using L = PedidoExportador::Layout;
    auto *dialog = new MessageDialog(
        tr("Layout do relatório"),
        tr("Padrão: relatório tabular (recomendado).\nCom fotos: layout com fotos dos produtos."), this);
    dialog->setObjectName(QStringLiteral("dialogoLayout"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto escolha = std::make_shared<std::optional<L>>();
    dialog->addButton(tr("Cancelar"), false, MessageDialog::ButtonStyle::Text, QStringLiteral("btnCancelar"));
    QPushButton *padrao = dialog->addButton(tr("Padrão"), true, MessageDialog::ButtonStyle::Filled,
                                            QStringLiteral("btnPadrao"));
    QPushButton *fotos = dialog->addButton(tr("Com fotos"), true, MessageDialog::ButtonStyle::Text,
                                           QStringLiteral("btnComFotos"));
    // pressed comes before the click that closes the dialog.
    connect(padrao, &QPushButton::pressed, dialog, [escolha] { *escolha = L::padrao; });
    connect(fotos, &QPushButton::pressed, dialog, [escolha] { *escolha = L::comFotos; });
    connect(dialog, &QDialog::finished, this, [escolha, escolhido](int resultado) {
        escolhido(resultado == QDialog::Accepted ? *escolha : std::nullopt);
    });
    abrirDialogo(dialog);
}

void OrderListPage::exportar(const Pedido &pedido, PedidoExportador::Acao acao,
                             PedidoExportador::Layout layout) {
    using A = PedidoExportador::Acao;
    if (!contexto_.exportador)
        return;
    try {
        contexto_.exportador->exportar(this, pedido, acao, layout,
                                       [self = QPointer<OrderListPage>(this), acao](const QString &erro) {
                                           if (self)
                                               self->mostrarErroDocumento(acao, erro);
                                       });
    } catch (const std::exception &e) {
        qWarning().noquote() << "❌ [PEDIDOS] documento:" << e.what();
        mostrarErroDocumento(acao, errorText(e));
        return;
    }
    if (acao == A::imprimir)
        MessageBar::success(this, tr("Impressão iniciada"), 2000);
}

void OrderListPage::mostrarErroDocumento(PedidoExportador::Acao acao, const QString &erro) {
    using A = PedidoExportador::Acao;
    if (acao == A::salvarPdf)
        MessageBar::error(this, tr("Erro ao salvar PDF: ") + erro);
    else if (acao == A::imprimir)
        MessageBar::error(this, tr("Erro ao imprimir pedido: ") + erro);
    else if (acao == A::email)
        MessageBar::error(this, tr("Erro ao compartilhar por email: ") + erro);
}

// ---- Screen actions

void OrderListPage::finalizarTodosPedidos() {
    // Every shown draft, also those on pages not read yet, under the filters of the load shown.
    QList<qint64> rascunhos;
    if (consulta_) {
        try {
            rascunhos = PedidoLista::rascunhosMostrados(contexto_.database, consulta_->idVendedor,
                                                        consulta_->idLoja, consulta_->filtros);
        } catch (const std::exception &e) {
            MessageBar::error(this, tr("Erro ao carregar pedidos: ") + errorText(e));
            return;
        }
    }
    if (rascunhos.isEmpty()) {
        MessageBar::warning(this, tr("Não há pedidos em rascunho para finalizar"));
        return;
    }
    auto *dialog = new MessageDialog(tr("Finalizar Todos os Pedidos"),
                                     tr("Deseja finalizar ") + QString::number(rascunhos.size()) +
                                         tr(" pedido(s) em rascunho?\n\nApenas pedidos em rascunho serão "
                                            "finalizados. Outros status não serão alterados."),
                                     this);
    dialog->setObjectName(QStringLiteral("dialogoFinalizarTodos"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addButton(tr("Cancelar"), false, MessageDialog::ButtonStyle::Text, QStringLiteral("btnCancelar"));
    QPushButton *todos = dialog->addButton(tr("Finalizar Todos"), true, MessageDialog::ButtonStyle::Filled,
                                           QStringLiteral("btnFinalizarTodos"));
    todos->setStyleSheet(QStringLiteral("background: #4CAF50; color: white;"));
    connect(dialog, &QDialog::accepted, this, [this, rascunhos] {
        // A modal progress that the user cannot close while the orders are written.
        auto *progresso = new MessageDialog(tr("Finalizar Todos os Pedidos"), QString(), this);
        progresso->setObjectName(QStringLiteral("progressoFinalizarTodos"));
        progresso->setAttribute(Qt::WA_DeleteOnClose);
        progresso->setDismissible(false);
        progresso->addContent(new BusyIndicator(progresso, 48));
        progresso->open();
        DatabaseHelper *db = &contexto_.database;
        auto *watcher = new QFutureWatcher<PedidoLista::ResultadoFinalizarTodos>(this);
        const QPointer<QDialog> guarda(progresso);
        connect(watcher, &QFutureWatcher<PedidoLista::ResultadoFinalizarTodos>::finished, this,
                [this, watcher, guarda] {
                    watcher->deleteLater();
                    if (guarda)
                        guarda->done(QDialog::Accepted);
                    const PedidoLista::ResultadoFinalizarTodos r = watcher->result();
                    const bool limpo = r.ignorados == 0 && r.erros == 0;
                    MessageBar::show(this, r.mensagem(),
                                     limpo ? MessageBar::successColor() : MessageBar::warningColor());
                    carregarPedidos();
                    emit finalizacaoConcluida();
                });
        watcher->setFuture(QtConcurrent::run([db, rascunhos] {
            QList<Pedido> pedidos;
            try {
                pedidos = db->getPedidosByIds(rascunhos);
            } catch (const std::exception &e) {
                qWarning().noquote() << "❌ [PEDIDOS] finalizar todos:" << e.what();
                return PedidoLista::ResultadoFinalizarTodos{0, 0, int(rascunhos.size())};
            }
            PedidoLista::ResultadoFinalizarTodos r = PedidoLista::finalizarTodos(*db, pedidos);
            r.erros += int(rascunhos.size() - pedidos.size()); // gone since the load
            return r;
        }));
    });
    abrirDialogo(dialog);
}

void OrderListPage::abrirNovoPedido() {
    if (contexto_.appState.isStaff()) {
        QList<Vendedor> validos;
        try {
            validos = PedidoLista::vendedoresLocaisValidos(contexto_.database);
        } catch (const std::exception &e) {
            qWarning().noquote() << "❌ [PEDIDOS] vendedores:" << e.what();
        }
        if (validos.isEmpty()) {
            auto *dialog = new MessageDialog(tr("Vendedor obrigatorio"),
                                             tr("Usuario staff precisa escolher um vendedor local para criar "
                                                "pedido. Sincronize os vendedores antes de fazer pedidos."),
                                             this);
            dialog->setObjectName(QStringLiteral("dialogoVendedorObrigatorio"));
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->addButton(tr("Entendi"), true, MessageDialog::ButtonStyle::Filled,
                              QStringLiteral("btnEntendi"));
            abrirDialogo(dialog);
            return;
        }
    }
    if (!contexto_.appState.vendedor()) {
        MessageBar::warning(this, tr("Vendedor nao encontrado. Sincronize os dados primeiro."));
        return;
    }
    if (!contexto_.formulario)
        return;
    const QPointer<OrderListPage> self(this);
    contexto_.formulario->abrir({}, [self](OrderFormLauncher::Resultado) {
        if (self)
            self->depoisDoFormulario();
    });
}
