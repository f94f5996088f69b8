#include "screens/HomePage.h"

#include "app/MainWindow.h"
#include "app/Navigator.h"
#include "database/DatabaseHelper.h"
#include "platform/Clock.h"
#include "providers/AppStateProvider.h"
#include "providers/SyncRateLimitProvider.h"
#include "screens/PendingScreenPage.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "utils/AppVersion.h"
#include "utils/DataHoraRelativa.h"
#include "utils/DrevantHost.h"
#include "widgets/ConfirmDialog.h"
#include "widgets/ElidedLabel.h"
#include "widgets/MenuCard.h"
#include "widgets/PaintedIcons.h"
#include "widgets/PlainLabel.h"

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
#include <QVBoxLayout>
#include <QtConcurrent>

#include <exception>

using namespace ThemeMetrics;

namespace {

const QColor kAvisoLaranja(0xFB, 0x8C, 0x00);
const QColor kBadgeCinza(0x5A, 0x65, 0x68);
const QColor kNuvemProducao(0x81, 0xD4, 0xFA);

std::function<QWidget *(const HomeContext &)> pendente(const QString &title) {
    return [title](const HomeContext &) { return new PendingScreenPage(title); };
}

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
         pendente(tr("Clientes"))},
        {"produtos", &PaintedIcons::inventory, tr("Produtos"), QColor(0x2E, 0x7D, 0x32), false,
         pendente(tr("Produtos"))},
        {"rotas", &PaintedIcons::route, tr("Rotas"), QColor(0xFB, 0x8C, 0x00), false, pendente(tr("Rotas"))},
        {"pedidos", &PaintedIcons::cart, tr("Pedidos"), QColor(0x00, 0x8A, 0x96), true,
         pendente(tr("Pedidos"))},
    };
}

QColor HomePage::badgeColor(int pedidosAEnviar) {
    return pedidosAEnviar == 0 ? kBadgeCinza : kAvisoLaranja;
}

HomePage::HomePage(HomeContext context, QWidget *parent)
    : QWidget(parent)
    , context_(std::move(context)) {
    setObjectName(QStringLiteral("homePage"));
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

    syncButton_ = new QPushButton(tr("Sincronizar"), bottomBar_);
    syncButton_->setObjectName(QStringLiteral("syncButton"));
    syncButton_->setMinimumHeight(48);
    syncButton_->setEnabled(false);
    column->addWidget(syncButton_);
    return bottomBar_;
}

// ---- Loads

void HomePage::carregarDados() {
    if (!ativa())
        return;
    const int geracao = ++geracaoCarga_;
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
    const QString bottomStyle =
        bar.arg(bottomBar_->objectName(), c.primary.name()) +
        QStringLiteral(" #syncButton { background: white; color: %1; border: none; border-radius: %2px; "
                       "font-weight: 600; font-size: %3px; } #syncButton:disabled { background: rgba(255, "
                       "255, 255, 170); color: %4; }")
            .arg(c.primary.name())
            .arg(kButtonRadius)
            .arg(kCardTitleTextPx)
            .arg(QColor(c.primary.red(), c.primary.green(), c.primary.blue(), 150).name(QColor::HexArgb));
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
    syncButton_->setIcon(PaintedIcons::sync(c.primary));
    syncButton_->setIconSize(QSize(kIconSize, kIconSize));
    refresh();
}

void HomePage::refresh() {
    banner_->setVisible(context_.syncRateLimit.sincronizacaoParcialPendente());
    refreshStoreCard();
    refreshMenu();
    refreshBottomBar();
    refreshServerIndicator();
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
