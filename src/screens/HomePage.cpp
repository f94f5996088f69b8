#include "screens/HomePage.h"

#include "app/MainWindow.h"
#include "app/Navigator.h"
#include "app/RouteListWiring.h"
#include "database/DatabaseHelper.h"
#include "modules/client/screens/ClientListPage.h"
#include "modules/order/screens/OrderListPage.h"
#include "modules/product/screens/ProductListPage.h"
#include "modules/sync/services/SyncRunner.h"
#include "modules/sync/services/SyncService.h"
#include "platform/Clock.h"
#include "platform/PreferenceStore.h"
#include "providers/AppStateProvider.h"
#include "providers/SyncRateLimitProvider.h"
#include "services/AppUpdateRequiredException.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/PlainError.h"
#include "shared/errors/RateLimitException.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "utils/AppVersion.h"
#include "utils/DataHoraRelativa.h"
#include "utils/DateTimeCodec.h"
#include "utils/DrevantHost.h"
#include "utils/ErrorText.h"
#include "widgets/BusyIndicator.h"
#include "widgets/ConfirmDialog.h"
#include "widgets/ElidedLabel.h"
#include "widgets/MenuCard.h"
#include "widgets/MessageBar.h"
#include "widgets/MessageDialog.h"
#include "widgets/PaintedIcons.h"
#include "widgets/PlainLabel.h"
#include "widgets/SyncProgressDialog.h"

#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <exception>
#include <utility>

using namespace ThemeMetrics;

namespace {

const QColor kAvisoLaranja(0xFB, 0x8C, 0x00);
const QColor kBadgeCinza(0x5A, 0x65, 0x68);
const QColor kNuvemProducao(0x81, 0xD4, 0xFA);
// Room for the label and the second line (countdown, retry time) under it.
constexpr int kSyncButtonHeight = 52;

QPixmap iconPixmap(IconPainter painter, const QColor &color, int size) {
    return painter(color).pixmap(size, size);
}

QString texto(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

// The content's background: the logo, large and faint, behind whatever scrolls over it.
class Watermarked : public QWidget {
public:
    explicit Watermarked(QWidget *parent)
        : QWidget(parent)
        , logo_(QString::fromLatin1(HomePage::kLogoResource)) {}

protected:
    void paintEvent(QPaintEvent *) override {
        if (logo_.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setOpacity(0.25);
        const qreal width = this->width() * 0.8;
        const QSizeF size(width, width * logo_.height() / logo_.width());
        const QRectF target(QPointF((this->width() - size.width()) / 2, (height() - size.height()) / 2),
                            size);
        p.drawPixmap(target, logo_, QRectF(logo_.rect()));
    }

private:
    QPixmap logo_;
};

} // namespace

QList<HomePage::MenuEntry> HomePage::menu() {
    return {
        {"clientes", &PaintedIcons::people, tr("Clientes"), QColor(0x00, 0x6B, 0x76), false,
         [](const HomeContext &c) -> QWidget * {
             AppStateProvider *appState = &c.appState;
             return new ClientListPage({.database = &c.database,
                                        .loja = [appState] { return appState->loja(); },
                                        .navigator = &c.navigator,
                                        .observador = nullptr,
                                        .senha = nullptr,
                                        .formulario = {}});
         }},
        {"produtos", &PaintedIcons::inventory, tr("Produtos"), QColor(0x2E, 0x7D, 0x32), false,
         [](const HomeContext &c) { return new ProductListPage(c.database, c.appState); }},
        {"rotas", &PaintedIcons::route, tr("Rotas"), QColor(0xFB, 0x8C, 0x00), false, &newRouteListPage},
        {"pedidos", &PaintedIcons::cart, tr("Pedidos"), QColor(0x00, 0x8A, 0x96), true,
         [](const HomeContext &c) -> QWidget * {
             return new OrderListPage(
                 {c.appState, c.database, c.clock, c.formularioPedido, c.exportadorPedidos, {}});
         }},
    };
}

QColor HomePage::badgeColor(int pedidosAEnviar) {
    return pedidosAEnviar == 0 ? kBadgeCinza : kAvisoLaranja;
}

HomePage::HomePage(HomeContext context, QWidget *parent)
    : QWidget(parent)
    , context_(std::move(context))
    , syncRunner_(context_.criarSyncRunner ? context_.criarSyncRunner() : nullptr)
    , progresso_(SyncProgressDialog::inicio()) {
    setObjectName(QStringLiteral("homePage"));
    tickerCooldownManual_ = new QTimer(this);
    tickerCooldownManual_->setInterval(1000);
    connect(tickerCooldownManual_, &QTimer::timeout, this, &HomePage::tickCooldownManual);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTitleBar());
    layout->addWidget(buildBody(), 1);
    layout->addWidget(buildBottomBar());

    connect(&context_.appState, &AppStateProvider::changed, this, &HomePage::onAppStateChanged);
    connect(&context_.syncRateLimit, &SyncRateLimitProvider::changed, this, [this] {
        if (ativa())
            refresh();
    });
    refreshColors();
    refresh();

    // The loads start once the screen is up; the provider re-reads a pending automatic retry
    // and the incomplete-synchronisation flag, which may have changed since the start.
    QTimer::singleShot(0, this, [this] {
        carregarDados();
        carregarUltimaSincronizacao();
        context_.syncRateLimit.initialize();
        carregarCooldownManualSyncPrefs();
    });
}

HomePage::~HomePage() {
    encerrada_ = true;
}

bool HomePage::ativa() const {
    return !encerrada_;
}

// ---- Building

QWidget *HomePage::buildTitleBar() {
    titleBar_ = new QFrame(this);
    titleBar_->setObjectName(QStringLiteral("homeTitleBar"));
    titleBar_->setMinimumHeight(kAppBarHeight);

    logo_ = new QToolButton(titleBar_);
    logo_->setObjectName(QStringLiteral("logoButton"));
    logo_->setAutoRaise(true);
    logo_->setFocusPolicy(Qt::NoFocus);
    const QPixmap logo(QString::fromLatin1(kLogoResource));
    if (logo.isNull()) {
        // Nothing to draw, but the place and its taps stay.
        logo_->setFixedSize(kLogoHeight, kLogoHeight);
    } else {
        const QSize size(kLogoHeight * logo.width() / logo.height(), kLogoHeight);
        logo_->setIcon(QIcon(logo));
        logo_->setIconSize(size);
        logo_->setFixedSize(size);
    }
    connect(logo_, &QToolButton::clicked, this, &HomePage::tocarLogo);

    auto *title = new ElidedLabel(tr("Corvenne Tarnelo"), titleBar_);
    title->setObjectName(QStringLiteral("homeTitle"));
    auto *version = new QLabel(QStringLiteral("v") + AppVersion::version(), titleBar_);
    version->setObjectName(QStringLiteral("homeVersion"));
    version->setTextFormat(Qt::PlainText);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(title);
    titles->addWidget(version);

    serverIndicator_ = new QLabel(titleBar_);
    serverIndicator_->setObjectName(QStringLiteral("serverIndicator"));
    // Decoration only: nothing for screen readers, no action.
    serverIndicator_->setAccessibleName(QString());
    serverIndicator_->setFocusPolicy(Qt::NoFocus);

    auto *settings = new QToolButton(titleBar_);
    settings->setObjectName(QStringLiteral("settingsButton"));
    settings->setToolTip(tr("Configurações"));
    settings->setAccessibleName(tr("Configurações"));
    settings->setIcon(PaintedIcons::settings(Qt::white));
    settings->setIconSize(QSize(kIconSize, kIconSize));
    connect(settings, &QToolButton::clicked, this, &HomePage::abrirConfiguracoes);

    auto *logout = new QToolButton(titleBar_);
    logout->setObjectName(QStringLiteral("logoutButton"));
    logout->setToolTip(tr("Sair"));
    logout->setAccessibleName(tr("Sair"));
    logout->setIcon(PaintedIcons::logout(Qt::white));
    logout->setIconSize(QSize(kIconSize, kIconSize));
    connect(logout, &QToolButton::clicked, this, &HomePage::sair);

    auto *row = new QHBoxLayout(titleBar_);
    row->setContentsMargins(kSpaceL, kSpaceS, kSpaceS, kSpaceS);
    row->setSpacing(kSpaceM);
    row->addWidget(logo_, 0, Qt::AlignVCenter);
    row->addLayout(titles, 1);
    row->addWidget(serverIndicator_, 0, Qt::AlignVCenter);
    row->addWidget(settings, 0, Qt::AlignVCenter);
    row->addWidget(logout, 0, Qt::AlignVCenter);
    return titleBar_;
}

QWidget *HomePage::buildBody() {
    auto *body = new Watermarked(this);
    auto *scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("homeScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);

    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    column->setSpacing(kSpaceL);

    banner_ = new QFrame(content);
    banner_->setObjectName(QStringLiteral("syncBanner"));
    auto *bannerRow = new QHBoxLayout(banner_);
    bannerRow->setContentsMargins(kSpaceL, kSpaceM, kSpaceL, kSpaceM);
    bannerRow->setSpacing(kSpaceM);
    bannerRow->addWidget(new IconLabel(&PaintedIcons::warning, kAvisoLaranja, kIconSize + 6, banner_), 0,
                         Qt::AlignTop);
    auto *bannerTexts = new QVBoxLayout;
    bannerTexts->setSpacing(2);
    auto *bannerTitle =
        new PlainLabel(tr("Opa, alguns dados ainda não foram atualizados!"), "cardTitle", banner_);
    bannerTitle->setObjectName(QStringLiteral("syncBannerTitle"));
    auto *bannerText = new PlainLabel(
        tr("A última sincronização não foi concluída. Sincronize novamente para atualizar todos os dados."),
        nullptr, banner_);
    bannerText->setObjectName(QStringLiteral("syncBannerText"));
    bannerTexts->addWidget(bannerTitle);
    bannerTexts->addWidget(bannerText);
    bannerRow->addLayout(bannerTexts, 1);
    column->addWidget(banner_);

    column->addWidget(buildStoreCard());
    column->addWidget(buildMenu());

    semAcesso_ = new QFrame(content);
    semAcesso_->setObjectName(QStringLiteral("semAcessoCard"));
    semAcesso_->setProperty("role", "card");
    auto *semAcessoColumn = new QVBoxLayout(semAcesso_);
    semAcessoColumn->setContentsMargins(kSpaceXl, kSpaceXl, kSpaceXl, kSpaceXl);
    semAcessoColumn->setSpacing(kSpaceM);
    semAcessoIcon_ = new QLabel(semAcesso_);
    semAcessoIcon_->setAlignment(Qt::AlignCenter);
    semAcessoText_ = new PlainLabel(QString(), nullptr, semAcesso_);
    semAcessoText_->setObjectName(QStringLiteral("semAcessoText"));
    semAcessoText_->setAlignment(Qt::AlignCenter);
    semAcessoColumn->addWidget(semAcessoIcon_);
    semAcessoColumn->addWidget(semAcessoText_);
    column->addWidget(semAcesso_);
    column->addStretch();

    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return body;
}

QWidget *HomePage::buildStoreCard() {
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("lojaCard"));
    card->setProperty("role", "card");
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    column->setSpacing(kSpaceS);

    auto *lojaRow = new QHBoxLayout;
    lojaRow->setSpacing(kSpaceM);
    lojaRow->addWidget(new IconLabel(&PaintedIcons::store, &AppTheme::Colors::accent, kIconSize, card));
    lojaLabel_ = new ElidedLabel(QString(), card);
    lojaLabel_->setObjectName(QStringLiteral("lojaLabel"));
    lojaLabel_->setProperty("role", "hint");
    lojaRow->addWidget(lojaLabel_, 1);
    column->addLayout(lojaRow);

    lojaSelector_ = new QComboBox(card);
    lojaSelector_->setObjectName(QStringLiteral("lojaSelector"));
    lojaSelector_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lojaSelector_->setMinimumContentsLength(12);
    // Only the user's own choice: programmatic updates never come back as a choice.
    connect(lojaSelector_, &QComboBox::activated, this, &HomePage::escolherLoja);
    column->addWidget(lojaSelector_);

    vendedorLine_ = new QWidget(card);
    auto *vendedorRow = new QHBoxLayout(vendedorLine_);
    vendedorRow->setContentsMargins(0, kSpaceXs, 0, 0);
    vendedorRow->setSpacing(kSpaceM);
    vendedorRow->addWidget(
        new IconLabel(&PaintedIcons::person, &AppTheme::Colors::accent, kIconSize, vendedorLine_));
    vendedorLabel_ = new PlainLabel(QString(), nullptr, vendedorLine_);
    vendedorLabel_->setObjectName(QStringLiteral("vendedorLabel"));
    vendedorRow->addWidget(vendedorLabel_, 1);
    column->addWidget(vendedorLine_);

    vendedorAviso_ = new QFrame(card);
    vendedorAviso_->setObjectName(QStringLiteral("vendedorAviso"));
    vendedorAviso_->setStyleSheet(QStringLiteral("#vendedorAviso { background: %1; border: 1px solid %2; "
                                                 "border-radius: 10px; } #vendedorAviso QLabel { color: %3; "
                                                 "background: transparent; font-weight: 600; }")
                                      .arg(QColor(0xFB, 0x8C, 0x00, 0x22).name(QColor::HexArgb),
                                           QColor(0xFB, 0x8C, 0x00, 0x88).name(QColor::HexArgb),
                                           QColor(0xE6, 0x51, 0x00).name()));
    auto *avisoRow = new QHBoxLayout(vendedorAviso_);
    avisoRow->setContentsMargins(kSpaceM, kSpaceS, kSpaceM, kSpaceS);
    avisoRow->setSpacing(kSpaceS);
    avisoRow->addWidget(new IconLabel(&PaintedIcons::warning, kAvisoLaranja, kIconSize - 4, vendedorAviso_),
                        0, Qt::AlignTop);
    vendedorAvisoText_ = new PlainLabel(QString(), nullptr, vendedorAviso_);
    vendedorAvisoText_->setObjectName(QStringLiteral("vendedorAvisoText"));
    avisoRow->addWidget(vendedorAvisoText_, 1);
    column->addWidget(vendedorAviso_);
    return card;
}

QWidget *HomePage::buildMenu() {
    menu_ = new QWidget(this);
    menu_->setObjectName(QStringLiteral("menuGrid"));
    auto *grid = new QGridLayout(menu_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(kSpaceL);
    int i = 0;
    for (const MenuEntry &entry : menu()) {
        auto *card = new MenuCard(entry.icon, entry.title, entry.accent, menu_);
        card->setObjectName(QStringLiteral("menu_") + QLatin1String(entry.id));
        connect(card, &MenuCard::clicked, this, [this, entry] { abrir(entry); });
        if (entry.pedidos)
            pedidosCard_ = card;
        grid->addWidget(card, i / 2, i % 2);
        ++i;
    }
    return menu_;
}

QWidget *HomePage::buildBottomBar() {
    bottomBar_ = new QFrame(this);
    bottomBar_->setObjectName(QStringLiteral("homeBottomBar"));
    auto *column = new QVBoxLayout(bottomBar_);
    column->setContentsMargins(kSpaceL, kSpaceM, kSpaceL, kSpaceL);
    column->setSpacing(kSpaceM);

    auto *row = new QHBoxLayout;
    row->setSpacing(kSpaceS);
    ultimaSincronizacaoIcon_ = new QLabel(bottomBar_);
    ultimaSincronizacaoLabel_ = new QLabel(bottomBar_);
    ultimaSincronizacaoLabel_->setObjectName(QStringLiteral("ultimaSincronizacaoLabel"));
    ultimaSincronizacaoLabel_->setTextFormat(Qt::PlainText);
    row->addStretch();
    row->addWidget(ultimaSincronizacaoIcon_);
    row->addWidget(ultimaSincronizacaoLabel_);
    row->addStretch();
    column->addLayout(row);

    // The button's own text stays empty: its content is a row of the icon (or a spinner) and two
    // lines of text.
    syncButton_ = new QPushButton(bottomBar_);
    syncButton_->setObjectName(QStringLiteral("syncButton"));
    syncButton_->setCursor(Qt::PointingHandCursor);
    syncSpinner_ = new BusyIndicator(syncButton_, 20);
    syncIcon_ = new QLabel(syncButton_);
    syncLabel_ = new QLabel(syncButton_);
    syncLabel_->setObjectName(QStringLiteral("syncButtonLabel"));
    syncLabel_->setTextFormat(Qt::PlainText);
    syncSubLabel_ = new QLabel(syncButton_);
    syncSubLabel_->setObjectName(QStringLiteral("syncButtonSubLabel"));
    syncSubLabel_->setTextFormat(Qt::PlainText);
    for (QWidget *w : {syncSpinner_, static_cast<QWidget *>(syncIcon_), static_cast<QWidget *>(syncLabel_),
                       static_cast<QWidget *>(syncSubLabel_)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(syncLabel_, 0, Qt::AlignHCenter);
    texts->addWidget(syncSubLabel_, 0, Qt::AlignHCenter);
    auto *content = new QHBoxLayout(syncButton_);
    content->setContentsMargins(kSpaceL, kSpaceS, kSpaceL, kSpaceS);
    content->setSpacing(kSpaceS);
    content->addStretch();
    content->addWidget(syncSpinner_, 0, Qt::AlignVCenter);
    content->addWidget(syncIcon_, 0, Qt::AlignVCenter);
    content->addLayout(texts);
    content->addStretch();
    connect(syncButton_, &QPushButton::clicked, this, &HomePage::aoPressionarSync);
    column->addWidget(syncButton_);
    return bottomBar_;
}

// ---- Loads

void HomePage::carregarDados(std::optional<qint64> lojaAReparar) {
    if (!ativa())
        return;
    const int geracao = ++geracaoCarga_;
    reparoLoja_ = lojaAReparar ? std::optional(ReparoLoja{geracao, *lojaAReparar}) : std::nullopt;
    AppStateProvider &app = context_.appState;
    app.carregarVendedorELoja();
    if (app.usuario() && !app.vendedor()) {
        const std::optional<Usuario> usuario = app.usuario();
        app.setUsuarioLogado(usuario);
    }

    QList<Loja> locais;
    try {
        locais = context_.database.getAllLojas();
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [HOME] Lojas não lidas; a tela fica como estava:" << texto(e);
        return;
    }

    // The grant query goes to the ERP: off the user-interface thread. The watcher dies with the
    // page, so a page gone by then hears nothing.
    const std::optional<Usuario> usuario = app.usuario();
    const LojasPermitidas::ConsultaFiliais consulta = context_.consultaFiliais;
    auto *watcher = new QFutureWatcher<LojasPermitidas::Oferta>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, geracao] {
        watcher->deleteLater();
        aplicarOferta(geracao, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(
        [usuario, locais, consulta] { return LojasPermitidas::ofertar(usuario, locais, consulta); }));
}

void HomePage::aplicarOferta(int geracao, const LojasPermitidas::Oferta &oferta) {
    if (!ativa() || geracao != geracaoCarga_)
        return;
    AppStateProvider &app = context_.appState;
    std::optional<Loja> escolhida;
    if (oferta.lojas.size() == 1) {
        escolhida = oferta.lojas.first();
        app.setLoja(escolhida);
    } else if (oferta.temMultiplasLojas && oferta.lojas.size() > 1) {
        const std::optional<Loja> atual = app.loja();
        if (atual && atual->id) {
            for (const Loja &loja : oferta.lojas)
                if (loja.id == atual->id)
                    escolhida = loja;
            // A remembered store the user may no longer use is dropped.
            if (!escolhida)
                app.setLoja(std::nullopt);
        }
    }

    std::optional<ConfigPostgres> config;
    try {
        config = context_.database.getConfigPostgres();
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [HOME] Configuração do servidor não lida; a tela fica como estava:"
                             << texto(e);
        return;
    }
    lojas_ = oferta.lojas;
    lojaSelecionada_ = escolhida;
    temMultiplasLojas_ = oferta.temMultiplasLojas;
    hostDrevant_ = config ? std::optional<QString>(config->host) : std::nullopt;
    refresh();
    if (reparoLoja_ && reparoLoja_->geracao == geracao)
        repararLoja(std::exchange(reparoLoja_, std::nullopt)->loja);
    carregarPedidosAEnviar();
    emit dadosCarregados();
}

void HomePage::carregarPedidosAEnviar() {
    if (!ativa())
        return;
    const AppStateProvider &app = context_.appState;
    const std::optional<Loja> loja = app.loja() ? app.loja() : lojaSelecionada_;
    int pedidos = 0;
    if (loja && loja->id) {
        std::optional<qint64> vendedor;
        if (!app.isStaff() && app.vendedor() && app.vendedor()->id)
            vendedor = app.vendedor()->id;
        try {
            pedidos = context_.database.countPedidosAEnviar(*loja->id, vendedor);
        } catch (const std::exception &e) {
            qWarning().noquote() << "⚠️ [HOME] Pedidos a enviar não contados; fica a contagem anterior:"
                                 << texto(e);
            return;
        }
    }
    pedidosAEnviar_ = pedidos;
    refreshMenu();
}

void HomePage::carregarUltimaSincronizacao() {
    if (!ativa())
        return;
    try {
        ultimaSincronizacao_ = context_.database.getUltimaSincronizacaoGeral();
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [HOME] Última sincronização não lida:" << texto(e);
        return;
    }
    refreshBottomBar();
}

void HomePage::lerHostDrevant() {
    if (!ativa())
        return;
    try {
        const std::optional<ConfigPostgres> config = context_.database.getConfigPostgres();
        hostDrevant_ = config ? std::optional<QString>(config->host) : std::nullopt;
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [HOME] Configuração do servidor não relida:" << texto(e);
        return;
    }
    refresh();
}

// ---- Store

void HomePage::onAppStateChanged() {
    if (!ativa())
        return;
    const std::optional<Loja> loja = context_.appState.loja();
    const bool outra = loja && loja->id && (!lojaSelecionada_ || lojaSelecionada_->id != loja->id);
    if (outra && !lojas_.isEmpty()) {
        for (const Loja &oferecida : lojas_)
            if (oferecida.id == loja->id) {
                lojaSelecionada_ = oferecida;
                break;
            }
    }
    refresh();
}

void HomePage::escolherLoja(int index) {
    if (!ativa() || index < 0 || index >= lojas_.size())
        return;
    lojaSelecionada_ = lojas_.at(index);
    refresh();
    context_.appState.setLoja(lojaSelecionada_);
    carregarPedidosAEnviar();
}

// ---- Navigation

void HomePage::abrir(const MenuEntry &entry) {
    if (!ativa() || context_.navigator.currentPage() != this)
        return;
    QWidget *page = entry.page(context_);
    if (page->metaObject()->indexOfSignal("backRequested()") >= 0)
        connect(page, SIGNAL(backRequested()), this, SLOT(fecharPaginaAberta()));
    Navigator::ResultCallback aoFechar;
    if (entry.pedidos) {
        QPointer<HomePage> self(this);
        aoFechar = [self](const QVariant &) {
            if (self)
                self->carregarPedidosAEnviar();
        };
    }
    context_.navigator.push(page, std::move(aoFechar));
}

void HomePage::fecharPaginaAberta() {
    // Only the screen this page opened, and only while it is in front.
    if (context_.navigator.currentPage() == sender())
        context_.navigator.pop();
}

void HomePage::abrirConfiguracoes() {
    if (!ativa() || context_.navigator.currentPage() != this)
        return;
    // The endpoint may change in the settings: the server indicator follows it.
    QPointer<HomePage> self(this);
    context_.navigator.pushNamed(QString::fromLatin1(MainWindow::kConfigRoute), [self](const QVariant &) {
        if (self)
            self->lerHostDrevant();
    });
}

void HomePage::sair() {
    if (!ativa())
        return;
    QPointer<HomePage> self(this);
    if (!ConfirmDialog::ask(this, tr("Sair"), tr("Deseja realmente sair do aplicativo?"), tr("Sair")) ||
        !self || !ativa())
        return;
    encerrada_ = true;
    // Only the remembered login goes: the database, the ERP tokens and the chosen store and
    // seller stay for the next login.
    try {
        if (context_.esquecerLoginLembrado)
            context_.esquecerLoginLembrado();
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [HOME] Login lembrado não esquecido:" << texto(e);
    }
    context_.appState.setUsuarioLogado(std::nullopt);
    // A rerun planned after a rate limit must not start for a user who has left.
    context_.syncRateLimit.cancelRetry();
    context_.navigator.replaceNamed(QString::fromLatin1(MainWindow::kLoginRoute));
}

// ---- Showing

void HomePage::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        if (titleBar_ && bottomBar_)
            refreshColors();
    }
    QWidget::changeEvent(event);
}

void HomePage::refreshColors() {
    const AppTheme::Colors &c = AppTheme::current().colors;
    const QString bar =
        QStringLiteral("#%1 { background: %2; border: none; } #%1 QLabel { color: white; "
                       "background: transparent; } #%1 QToolButton { background: transparent; "
                       "border: none; border-radius: 18px; padding: 6px; } #%1 QToolButton:hover "
                       "{ background: rgba(255, 255, 255, 40); }");
    const QString titleStyle =
        bar.arg(titleBar_->objectName(), c.primary.name()) +
        QStringLiteral(" #homeTitle { font-size: %1px; font-weight: 600; } #homeVersion "
                       "{ font-size: %2px; color: rgba(255, 255, 255, 200); }")
            .arg(kTitleTextPx)
            .arg(kSmallTextPx);
    if (titleBar_->styleSheet() != titleStyle)
        titleBar_->setStyleSheet(titleStyle);
    const QString bottomStyle = bar.arg(bottomBar_->objectName(), c.primary.name());
    if (bottomBar_->styleSheet() != bottomStyle)
        bottomBar_->setStyleSheet(bottomStyle);
    const QString bannerStyle = QStringLiteral("#syncBanner { background: %1; border: 1px solid %2; "
                                               "border-radius: %3px; } #syncBanner QLabel { background: "
                                               "transparent; }")
                                    .arg(QColor(0xFB, 0x8C, 0x00, 0x26).name(QColor::HexArgb),
                                         QColor(0xFB, 0x8C, 0x00, 0x99).name(QColor::HexArgb))
                                    .arg(kCardRadius);
    if (banner_->styleSheet() != bannerStyle)
        banner_->setStyleSheet(bannerStyle);
    syncButton_->setProperty("estilo", QVariant());
    refresh();
}

void HomePage::refresh() {
    banner_->setVisible(context_.syncRateLimit.sincronizacaoParcialPendente());
    refreshStoreCard();
    refreshMenu();
    refreshBottomBar();
    refreshServerIndicator();
    refreshSyncButton();
}

void HomePage::refreshStoreCard() {
    const AppStateProvider &app = context_.appState;
    const bool logado = app.usuario().has_value();

    QList<QVariant> ids;
    for (const Loja &loja : lojas_)
        ids << (loja.id ? QVariant(*loja.id) : QVariant());
    QList<QVariant> listados;
    for (int i = 0; i < lojaSelector_->count(); ++i)
        listados << lojaSelector_->itemData(i);
    if (ids != listados || lojaSelector_->count() != lojas_.size()) {
        lojaSelector_->clear();
        for (const Loja &loja : lojas_)
            lojaSelector_->addItem(loja.nome, loja.id ? QVariant(*loja.id) : QVariant());
    }
    int atual = -1;
    if (lojaSelecionada_ && lojaSelecionada_->id)
        atual = lojaSelector_->findData(QVariant(*lojaSelecionada_->id));
    lojaSelector_->setCurrentIndex(atual);
    lojaSelector_->setEnabled(temMultiplasLojas_ || !logado);

    QString rotulo = tr("Loja");
    if (!temMultiplasLojas_) {
        if (!lojas_.isEmpty())
            rotulo = lojas_.first().nome;
        else if (lojaSelecionada_)
            rotulo = lojaSelecionada_->nome;
    }
    lojaLabel_->setFullText(rotulo);

    vendedorLine_->setVisible(logado);
    vendedorLabel_->setText(app.isStaff() && !app.vendedor() ? tr("Staff: escolha o vendedor no pedido")
                                                             : tr("Vendedor: ") + app.nomeVendedorExibicao());
    vendedorAviso_->setVisible(logado && !app.vendedor());
    vendedorAvisoText_->setText(
        app.isStaff() ? tr("Usuario staff: o vendedor sera escolhido obrigatoriamente em cada novo pedido.")
                      : tr("Vendedor não encontrado. Sincronize os dados primeiro."));
}

void HomePage::refreshMenu() {
    const AppStateProvider &app = context_.appState;
    const bool temVendedor = app.vendedor() || app.isStaff();
    const bool mostraMenu = temVendedor && lojaSelecionada_.has_value();
    menu_->setVisible(mostraMenu);
    semAcesso_->setVisible(!mostraMenu);
    pedidosCard_->setBadge(tr("%1 a enviar").arg(pedidosAEnviar_), badgeColor(pedidosAEnviar_));
    const QColor cinza = AppTheme::current().colors.textSecondary;
    semAcessoIcon_->setPixmap(
        iconPixmap(temVendedor ? &PaintedIcons::store : &PaintedIcons::personOff, cinza, 48));
    semAcessoText_->setText(temVendedor ? tr("Selecione uma loja para acessar as funcionalidades")
                                        : tr("Vendedor não encontrado. Sincronize os dados primeiro."));
}

void HomePage::refreshBottomBar() {
    if (ultimaSincronizacao_) {
        ultimaSincronizacaoIcon_->setPixmap(iconPixmap(&PaintedIcons::history, Qt::white, 18));
        ultimaSincronizacaoLabel_->setText(
            tr("Última atualização: ") +
            DataHoraRelativa::formatarDataHora(*ultimaSincronizacao_, context_.clock.now()));
    } else {
        ultimaSincronizacaoIcon_->setPixmap(iconPixmap(&PaintedIcons::info, Qt::white, 18));
        ultimaSincronizacaoLabel_->setText(tr("Nenhuma sincronização realizada"));
    }
}

void HomePage::refreshServerIndicator() {
    const bool producao = isDrevantHostProducaoCorvenne(hostDrevant_);
    if (serverIndicator_->property("producao") == QVariant(producao))
        return;
    serverIndicator_->setProperty("producao", producao);
    QColor faint(Qt::white);
    faint.setAlphaF(0.38f);
    serverIndicator_->setPixmap(producao ? iconPixmap(&PaintedIcons::cloudFilled, kNuvemProducao, kIconSize)
                                         : iconPixmap(&PaintedIcons::cloud, faint, kIconSize));
}

void HomePage::refreshSyncButton() {
    const AppTheme::Colors &c = AppTheme::current().colors;
    const bool aguardando = context_.syncRateLimit.isWaitingForRetry();
    const bool bloqueado = manualSyncBloqueadoPorCooldown() && !aguardando;
    syncButton_->setEnabled(!sincronizando_ && !bloqueado && syncRunner_);

    const QColor fundo = aguardando ? c.secondary : QColor(Qt::white);
    const QColor frente = aguardando ? QColor(Qt::white) : c.primary;
    syncButton_->setProperty("fundo", fundo);
    syncButton_->setProperty("frente", frente);
    QColor fundoInativo = fundo;
    fundoInativo.setAlphaF(0.75f);
    // The height is the style's: the application's button padding and minimum would otherwise
    // leave two lines of text no room. Its own layout places the icon and the lines.
    const QString estilo =
        QStringLiteral("#syncButton { background: %1; border: none; border-radius: %2px; padding: 0px; "
                       "min-height: %7px; } "
                       "#syncButton:disabled { background: %3; } #syncButton QLabel { "
                       "color: %4; background: transparent; } #syncButtonLabel { "
                       "font-weight: 600; font-size: %5px; } #syncButtonSubLabel { "
                       "font-size: %6px; }")
            .arg(fundo.name())
            .arg(kButtonRadius)
            .arg(fundoInativo.name(QColor::HexArgb), frente.name())
            .arg(kCardTitleTextPx)
            .arg(kSmallTextPx)
            .arg(kSyncButtonHeight);
    if (syncButton_->styleSheet() != estilo)
        syncButton_->setStyleSheet(estilo);

    IconPainter icone = nullptr;
    if (aguardando)
        icone = &PaintedIcons::clock;
    else if (bloqueado)
        icone = &PaintedIcons::timer;
    else
        icone = drevantSyncButtonIcon(hostDrevant_) == DrevantSyncIcon::CloudSync ? &PaintedIcons::cloudSync
                                                                                  : &PaintedIcons::sync;
    syncSpinner_->setVisible(sincronizando_);
    syncIcon_->setVisible(!sincronizando_);
    syncIcon_->setPixmap(iconPixmap(icone, frente, kIconSize));
    syncIcon_->setProperty("icone", sincronizando_                      ? QStringLiteral("spinner")
                                    : aguardando                        ? QStringLiteral("clock")
                                    : bloqueado                         ? QStringLiteral("timer")
                                    : icone == &PaintedIcons::cloudSync ? QStringLiteral("cloudSync")
                                                                        : QStringLiteral("sync"));

    syncLabel_->setText(sincronizando_ ? tr("Sincronizando...")
                        : aguardando   ? tr("Aguardando retry automático")
                                       : tr("Sincronizar"));
    QString segunda;
    if (aguardando) {
        const QString falta = context_.syncRateLimit.formattedTimeUntilRetry();
        if (!falta.isEmpty())
            segunda = tr("Nova tentativa em: ") + falta;
    } else if (bloqueado) {
        if (const std::optional<QString> contador = formatarContadorCooldown())
            segunda = tr("Disponível em ") + *contador;
    }
    syncSubLabel_->setText(segunda);
    syncSubLabel_->setVisible(!segunda.isEmpty());
}

// ---- Manual synchronisation

bool HomePage::manualSyncEmCooldown() const {
    return cooldownManualAte_ && context_.clock.now() < *cooldownManualAte_;
}

bool HomePage::manualSyncBloqueadoPorCooldown() const {
    return manualSyncEmCooldown() && !cooldownLiberadoUmaVez_;
}

std::optional<QString> HomePage::formatarContadorCooldown() const {
    if (!manualSyncEmCooldown())
        return std::nullopt;
    const qint64 restante = context_.clock.now().msecsTo(*cooldownManualAte_);
    if (restante < 1000)
        return std::nullopt;
    const qint64 segundos = restante / 1000;
    return QStringLiteral("%1:%2").arg(segundos / 60).arg(segundos % 60, 2, 10, QLatin1Char('0'));
}

bool HomePage::sincronizacaoExigeReloginDrevant(std::exception_ptr error) {
    QString texto;
    try {
        std::rethrow_exception(error);
    } catch (const DrevantReauthRequiredException &) {
        return true;
    } catch (const PlainError &e) {
        texto = e.message();
    } catch (const std::exception &e) {
        texto = QString::fromUtf8(e.what());
    } catch (...) {
        return false;
    }
    return texto.contains(QStringLiteral("Token de autenticação não fornecido")) ||
           texto.contains(QStringLiteral("Faça login na API do Drevant")) ||
           (texto.contains(QStringLiteral("Faça login novamente")) &&
            texto.contains(QStringLiteral("Drevant")));
}

void HomePage::aoPressionarSync() {
    if (!ativa() || sincronizando_)
        return;
    const bool aguardando = context_.syncRateLimit.isWaitingForRetry();
    // The user does not wait for the automatic retry: it is dropped and this run goes ahead,
    // cooldown or not.
    if (aguardando)
        context_.syncRateLimit.cancelRetry();
    sincronizar(false, aguardando);
}

void HomePage::sincronizar(bool aposReloginRemote, bool doEsperaRetry) {
    if (!ativa() || sincronizando_)
        return;
    if (!aposReloginRemote) {
        if (manualSyncEmCooldown() && !cooldownLiberadoUmaVez_ && !doEsperaRetry)
            return;
        cooldownLiberadoUmaVez_ = false; // the logo's override is used up
    }
    const bool aplicaCooldown = !aposReloginRemote;
    sincronizando_ = true;
    progresso_ = SyncProgressDialog::inicio();
    auto *dialog = new SyncProgressDialog(this);
    dialog->setProgress(progresso_);
    progressoDialog_ = dialog;
    dialog->open();
    refreshSyncButton();

    const AppStateProvider &app = context_.appState;
    SyncRunArgs args;
    if (app.vendedor()) {
        if (app.vendedor()->idPessoa) {
            args.idPessoa = app.vendedor()->idPessoa;
        } else if (app.vendedor()->codigo) {
            bool ok = false;
            const qint64 codigo = app.vendedor()->codigo->trimmed().toLongLong(&ok);
            if (ok)
                args.idPessoa = codigo;
        }
    }
    if (app.usuario())
        args.nomeUsuario = app.usuario()->nome;
    args.cancelarRetry = true;

    QPointer<HomePage> self(this);
    bool iniciada = false;
    try {
        iniciada = syncRunner_ && syncRunner_->iniciar(
                                      args, this,
                                      [self](const SyncProgress &progress) {
                                          if (self)
                                              self->aoProgresso(progress);
                                      },
                                      [self, aposReloginRemote, aplicaCooldown](const SyncOutcome &outcome) {
                                          if (self)
                                              self->aoTerminar(outcome, aposReloginRemote, aplicaCooldown);
                                      });
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [HOME] Sincronização não iniciada:" << texto(e);
    }
    // A run already under way (the automatic retry) refuses this one: an ordinary failure.
    if (!iniciada)
        aoTerminar({std::nullopt, std::make_exception_ptr(PlainError(SyncService::mensagemEmAndamento()))},
                   aposReloginRemote, aplicaCooldown);
}

void HomePage::aoProgresso(const SyncProgress &progress) {
    // The automatic retry reports here too, with no dialog open: the values are only kept.
    progresso_ = progress;
    if (ativa() && progressoDialog_)
        progressoDialog_->setProgress(progress);
}

void HomePage::fecharProgresso() {
    // This run's own dialog, never "whatever is in front" (that may be another dialog).
    if (SyncProgressDialog *dialog = progressoDialog_) {
        progressoDialog_.clear();
        dialog->accept();
        dialog->deleteLater();
    }
}

void HomePage::aoTerminar(const SyncOutcome &outcome, bool aposReloginRemote, bool aplicaCooldown) {
    if (!ativa())
        return;
    QPointer<HomePage> self(this);
    bool cooldown = aplicaCooldown;
    try {
        fecharProgresso();
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        // A run whose downloads stopped early went through its steps but is not complete: the
        // notice stays on and the message names what is missing.
        if (outcome.result && !outcome.result->sucesso) {
            context_.syncRateLimit.marcarSincronizacaoParcial();
            MessageBar::warning(this, outcome.result->mensagem, 5000);
        } else {
            context_.syncRateLimit.marcarSincronizacaoCompleta();
            MessageBar::success(
                this, outcome.result ? outcome.result->mensagem : SyncService::mensagemConcluida(), 3000);
        }
        carregarDados(lojaSelecionada_ ? lojaSelecionada_->id : std::nullopt);
        carregarUltimaSincronizacao();
        carregarPedidosAEnviar();
    } catch (...) {
        try {
            if (tratarFalha(std::current_exception(), aposReloginRemote))
                return; // the repeat after the re-login runs and ends on its own
        } catch (const std::exception &e) {
            qWarning().noquote() << "⚠️ [HOME] Falha ao mostrar o resultado da sincronização:"
                                 << texto(e);
        } catch (...) {
            qWarning().noquote() << "⚠️ [HOME] Falha ao mostrar o resultado da sincronização.";
        }
    }
    if (!self || !ativa())
        return;
    sincronizando_ = false;
    if (cooldown)
        aplicarCooldownAposSyncManual();
    refreshSyncButton();
}

bool HomePage::tratarFalha(std::exception_ptr error, bool aposReloginRemote) {
    SyncRateLimitProvider &rateLimit = context_.syncRateLimit;
    QString mensagem;
    try {
        std::rethrow_exception(error);
    } catch (const AppUpdateRequiredException &e) {
        rateLimit.marcarSincronizacaoParcial();
        mostrarDialogoAtualizacao(e.message(), e.downloadUrl());
        return false;
    } catch (const RateLimitException &) {
        mensagem = QStringLiteral("429");
    } catch (const DrevantReauthRequiredException &e) {
        mensagem = e.message();
    } catch (const PlainError &e) {
        mensagem = e.message();
    } catch (const std::exception &e) {
        mensagem = errorText(e); // the message of a typed failure, never its type's name
    } catch (...) {
        mensagem = tr("erro desconhecido");
    }

    if (mensagem.contains(QStringLiteral("Muitas requisições")) ||
        mensagem.contains(QStringLiteral("RATE_LIMIT")) || mensagem.contains(QStringLiteral("429"))) {
        rateLimit.setWaitingForRetry();
        rateLimit.marcarSincronizacaoParcial();
        MessageBar::show(this, tr("Muitas requisições. Aguarde o retry automático em 15 minutos."),
                         AppTheme::current().colors.secondary, 5000);
        return false;
    }
    if (sincronizacaoExigeReloginDrevant(error)) {
        rateLimit.marcarSincronizacaoParcial();
        if (aposReloginRemote) {
            MessageBar::error(
                this,
                tr("Ainda não foi possível sincronizar. Verifique usuário, senha e conexão e tente de novo."),
                5000);
            return false;
        }
        const std::optional<Usuario> usuario = context_.appState.usuario();
        QPointer<HomePage> self(this);
        const bool conectado =
            context_.reloginDrevant &&
            context_.reloginDrevant(this, usuario ? std::optional(usuario->usuario) : std::nullopt);
        if (!self || !ativa())
            return true; // gone meanwhile: nothing more to show or to change
        if (conectado) {
            sincronizando_ = false;
            sincronizar(true);
            return true;
        }
        MessageBar::error(
            this, tr("Para sincronizar, é necessário conectar ao servidor com usuário e senha."), 5000);
        return false;
    }
    rateLimit.marcarSincronizacaoParcial();
    MessageBar::error(this, tr("Erro na sincronização: ") + mensagem);
    return false;
}

// A store the reload lost while the application state still holds it is chosen again.
void HomePage::repararLoja(qint64 lojaAntes) {
    try {
        const std::optional<Loja> noEstado = context_.appState.loja();
        if (lojaSelecionada_ || !noEstado || noEstado->id != lojaAntes)
            return;
        for (const Loja &loja : context_.database.getAllLojas())
            if (loja.id == lojaAntes) {
                lojaSelecionada_ = loja;
                context_.appState.setLoja(loja);
                refresh();
                break;
            }
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [HOME] Loja não restaurada após a sincronização:" << texto(e);
    }
}

void HomePage::mostrarDialogoAtualizacao(const QString &mensagem, const QString &downloadUrl) {
    MessageDialog dialog(tr("Atualização necessária para sincronizar"), mensagem, this);
    dialog.setObjectName(QStringLiteral("atualizacaoDialog"));
    dialog.addButton(tr("Fechar"), false, MessageDialog::ButtonStyle::Text, QStringLiteral("fecharButton"));
    dialog.addButton(tr("Baixar atualização"), true, MessageDialog::ButtonStyle::Filled,
                     QStringLiteral("baixarButton"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Only a web address goes to the browser: a server must not make us open files or programs.
    const QUrl url(downloadUrl.trimmed(), QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    if (url.isValid() && (esquema == QLatin1String("http") || esquema == QLatin1String("https")) &&
        !url.host().isEmpty() && context_.abrirUrl)
        context_.abrirUrl(url);
}

void HomePage::aplicarCooldownAposSyncManual() {
    const QDateTime ate = context_.clock.now().addSecs(kCooldownSecs);
    cooldownManualAte_ = ate;
    refreshSyncButton();
    persistirCooldownManualSync(ate);
    agendarTickerCooldownManual();
}

void HomePage::agendarTickerCooldownManual() {
    tickerCooldownManual_->stop();
    if (!cooldownManualAte_)
        return;
    if (context_.clock.now() < *cooldownManualAte_) {
        tickerCooldownManual_->start();
        return;
    }
    cooldownManualAte_.reset();
    if (ativa())
        refreshSyncButton();
    persistirCooldownManualSync(std::nullopt);
}

void HomePage::tickCooldownManual() {
    if (!ativa())
        return;
    if (cooldownManualAte_ && context_.clock.now() < *cooldownManualAte_) {
        refreshSyncButton(); // the counter moves on
        return;
    }
    tickerCooldownManual_->stop();
    cooldownManualAte_.reset();
    refreshSyncButton();
    persistirCooldownManualSync(std::nullopt);
}

void HomePage::persistirCooldownManualSync(const std::optional<QDateTime> &ate) {
    // A preference failure leaves the cooldown in memory only.
    try {
        if (ate)
            context_.preferences.setString(QString::fromLatin1(kCooldownKey),
                                           DateTimeCodec::toIso(ate->toLocalTime()));
        else
            context_.preferences.remove(QString::fromLatin1(kCooldownKey));
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [HOME] Fim do intervalo de sincronização não gravado:" << texto(e);
    }
}

void HomePage::carregarCooldownManualSyncPrefs() {
    if (!ativa())
        return;
    try {
        const QString chave = QString::fromLatin1(kCooldownKey);
        const std::optional<QString> texto = context_.preferences.getString(chave);
        if (!texto)
            return;
        const std::optional<QDateTime> ate = DateTimeCodec::fromIso(*texto);
        const QDateTime agora = context_.clock.now();
        if (!ate || !ate->isValid() || *ate <= agora) {
            context_.preferences.remove(chave);
            return;
        }
        // An end further ahead than one cooldown means the clock was set back: never block longer.
        const QDateTime limite = agora.addSecs(kCooldownSecs);
        cooldownManualAte_ = *ate > limite ? limite : *ate;
        refreshSyncButton();
        agendarTickerCooldownManual();
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [HOME] Intervalo de sincronização não lido:" << texto(e);
    }
}

void HomePage::tocarLogo() {
    if (!ativa())
        return;
    const QDateTime agora = context_.clock.now();
    if (!ultimoToqueLogo_ || ultimoToqueLogo_->msecsTo(agora) > kIntervaloToquesMs)
        toquesLogo_ = 0;
    ultimoToqueLogo_ = agora;
    if (++toquesLogo_ >= kToquesLiberacao) {
        toquesLogo_ = 0;
        ultimoToqueLogo_.reset();
        cooldownLiberadoUmaVez_ = true;
        refreshSyncButton();
    }
}
