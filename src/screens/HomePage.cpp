// The home screen ("/home"): its frame (title bar, scrolling body over the watermark, bottom bar),
// the incomplete-synchronisation banner, the loads and the repaint. The title bar, store card,
// menu, sync bar, manual synchronisation and the notice of refused records are in
// HomePageTitleBar.cpp, HomePageStoreCard.cpp, HomePageMenu.cpp, HomePageSyncBar.cpp,
// HomePageManualSync.cpp and HomePageRecusas.cpp.
#include "screens/HomePage.h"
#include "screens/HomePageShared.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncRunner.h"
#include "providers/AppStateProvider.h"
#include "providers/SyncRateLimitProvider.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"
#include "widgets/PlainLabel.h"
#include "widgets/SyncProgressDialog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <exception>
#include <utility>

using namespace ThemeMetrics;
using namespace homepage;

namespace {

// The content's background: the logo, large and faint, behind whatever scrolls over it.
class Watermarked : public QWidget {
public:
    explicit Watermarked(QWidget *parent)
        : QWidget(parent)
        , logo_(QString::fromLatin1(HomePage::kLogoResource)) {}

protected:
    void paintEvent(QPaintEvent *) override {
        // Besides having nothing to draw, a null pixmap has width 0, by which the height below is
        // divided.
        if (logo_.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setOpacity(0.25);
        // The width sets the size and the height follows the logo's proportions. In a widget of
        // 1000 by 600, a logo of 400 by 100 is drawn 800 by 200 with its corner at (100, 200),
        // which centres it.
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

// context_ is declared before syncRunner_, so it is filled first and the factory is read from the
// member, not from the parameter already moved from. Without a factory the runner stays null.
HomePage::HomePage(HomeContext context, QWidget *parent)
    : QWidget(parent)
    , context_(std::move(context))
    , syncRunner_(context_.criarSyncRunner ? context_.criarSyncRunner() : nullptr)
    , progresso_(SyncProgressDialog::inicio()) {
    setObjectName(QStringLiteral("homePage"));
    tickerCooldownManual_ = new QTimer(this);
    // One tick a second, since the countdown is shown in minutes and seconds.
    tickerCooldownManual_->setInterval(1000);
    connect(tickerCooldownManual_, &QTimer::timeout, this, &HomePage::tickCooldownManual);
    relogioUltimaSincronizacao_ = new QTimer(this);
    relogioUltimaSincronizacao_->setObjectName(QStringLiteral("relogioUltimaSincronizacao"));
    relogioUltimaSincronizacao_->setInterval(kRelogioUltimaSincronizacaoMs);
    connect(relogioUltimaSincronizacao_, &QTimer::timeout, this, &HomePage::refreshBottomBar);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTitleBar());
    layout->addWidget(buildBody(), 1);
    layout->addWidget(buildBottomBar());

    connect(&context_.appState, &AppStateProvider::changed, this, &HomePage::onAppStateChanged);
    // The provider is not owned by the page and may still notify while the page is being torn
    // down, hence the ativa() test.
    connect(&context_.syncRateLimit, &SyncRateLimitProvider::changed, this, [this] {
        if (ativa())
            refresh();
    });
    // Needs the three build calls above: it uses the bars, the notices and their object names
    // without testing the pointers.
    refreshColors();
    refresh();
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &HomePage::pararSincronizacao);
    connect(this, &HomePage::recusasCarregadas, this, &HomePage::trazerAvisosAoAlcance);

    // The loads start once the screen is up; the provider re-reads a pending automatic retry
    // and the incomplete-synchronisation flag, which may have changed since the start.
    QTimer::singleShot(0, this, [this] {
        carregarDados();
        if (!isVisible()) // a shown screen has read it already
            carregarUltimaSincronizacao();
        context_.syncRateLimit.initialize();
        carregarCooldownManualSyncPrefs();
    });
}

HomePage::~HomePage() {
    // Set before anything is closed, so that whatever the dialog or the runner still triggers
    // finds ativa() false.
    encerrada_ = true;
    // Its runner waits for a run under way to stop: the dialog goes first, not left frozen.
    fecharProgresso();
    // Reset here and not left to the members' own destruction: while the runner winds down, the
    // page's other members and its child widgets still exist.
    syncRunner_.reset();
}

bool HomePage::ativa() const {
    return !encerrada_;
}

// ---- Building

QWidget *HomePage::buildBody() {
    // The logo is painted by this outermost widget. The scroll area, its viewport and the content
    // must all stay without a background of their own, or they would cover it.
    auto *body = new Watermarked(this);
    auto *scroll = scroll_ = new QScrollArea(body);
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
    // Adds its notices to the same column, so the place of this call puts them between the banner
    // and the store card.
    buildAvisosRegistros(column);

    column->addWidget(buildStoreCard());
    column->addWidget(buildMenu());

    // Only the frame is made here: its icon has no picture yet and its text is empty.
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
    // Takes the spare height, so that the cards stay at the top of a tall window instead of
    // spreading out.
    column->addStretch();

    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return body;
}

// ---- Loads

void HomePage::carregarDados(std::optional<qint64> lojaAReparar) {
    if (!ativa())
        return;
    // Raised before anything can fail. A load started now makes an older one still on the worker
    // obsolete, even if this one stops at the local read below.
    const int geracao = ++geracaoCarga_;
    // Written at every load, with or without a store. Load 4 with store 7 leaves {4, 7}; a load 5
    // without a store then empties it, so the repair cannot pass to a later load.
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
    // User, stores and query are copied into the worker's function, which therefore touches
    // neither the page nor the application state from its thread.
    const LojasPermitidas::ConsultaFiliais consulta = context_.consultaFiliais;
    auto *watcher = new QFutureWatcher<LojasPermitidas::Oferta>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, geracao] {
        watcher->deleteLater();
        aplicarOferta(geracao, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(
        [usuario, locais, consulta] { return LojasPermitidas::ofertar(usuario, locais, consulta); }));
}

// Back on the user-interface thread with the worker's answer. It settles the store first, then
// reads the server configuration, and only then replaces what the screen shows. An answer from an
// older load is dropped whole.
void HomePage::aplicarOferta(int geracao, const LojasPermitidas::Oferta &oferta) {
    if (!ativa() || geracao != geracaoCarga_)
        return;
    AppStateProvider &app = context_.appState;
    std::optional<Loja> escolhida;
    // A single store is chosen without asking. Among several, the one in the application state is
    // kept if its id is offered: with stores 3 and 5 offered, a current 5 stays chosen, while a
    // current 8 is cleared and the user has to choose. An empty offer leaves the application state
    // alone.
    if (oferta.lojas.size() == 1) {
        escolhida = oferta.lojas.first();
        app.setLoja(escolhida);
    } else if (oferta.temMultiplasLojas && oferta.lojas.size() > 1) {
        const std::optional<Loja> atual = app.loja();
        // A store without an id cannot be compared with the offer, so it is neither chosen nor
        // dropped here.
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
    // The four values change together, after the last step that can fail, so the screen never
    // mixes the stores of one load with the host of another.
    lojas_ = oferta.lojas;
    lojaSelecionada_ = escolhida;
    temMultiplasLojas_ = oferta.temMultiplasLojas;
    hostDrevant_ = config ? std::optional<QString>(config->host) : std::nullopt;
    refresh();
    // The request is emptied before repararLoja() gets its store, so a load started from there
    // does not find it again.
    if (reparoLoja_ && reparoLoja_->geracao == geracao)
        repararLoja(std::exchange(reparoLoja_, std::nullopt)->loja);
    // Asked for after the store is settled, since the orders counted are those of the store and
    // seller in effect.
    carregarPedidosAEnviar();
    emit dadosCarregados();
}

// Reads just the host again, without a full load. It leaves geracaoCarga_ alone, so a load under
// way still applies; when the read fails, the host known so far stays.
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

// ---- Showing

void HomePage::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // Qt can send these events while the page is still being built; until both bars exist
        // there is nothing to colour, and the constructor calls refreshColors() itself.
        if (titleBar_ && bottomBar_)
            refreshColors();
    }
    QWidget::changeEvent(event);
}

void HomePage::refreshColors() {
    const AppTheme::Colors &c = AppTheme::current().colors;
    // Shared by both bars: %1 is the frame's object name and %2 its background. The name in each
    // selector keeps these rules from reaching other frames.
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
    // Setting a style sheet makes Qt polish the frame and its children again, even when the text
    // is the same, so an unchanged one is not set.
    if (titleBar_->styleSheet() != titleStyle)
        titleBar_->setStyleSheet(titleStyle);
    const QString bottomStyle = bar.arg(bottomBar_->objectName(), c.primary.name());
    if (bottomBar_->styleSheet() != bottomStyle)
        bottomBar_->setStyleSheet(bottomStyle);
    // The notices above the menu: a faint fill of their colour, bordered with more of it.
    const auto aviso = [](QFrame *frame, QColor cor, int fundo) {
        // The colour arrives by value, so changing its alpha leaves the caller's as it was. The
        // border gets 0x99, 153 of 255 or 60 %; a fill of 0x26 is 38 of 255, about 15 %. HexArgb
        // below is needed to write that alpha into the style, as a plain name() would drop it.
        QColor borda = cor;
        borda.setAlpha(0x99);
        cor.setAlpha(fundo);
        const QString style =
            QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: %4px; } "
                           "#%1 QLabel { background: transparent; }")
                .arg(frame->objectName(), cor.name(QColor::HexArgb), borda.name(QColor::HexArgb))
                .arg(kCardRadius);
        if (frame->styleSheet() != style)
            frame->setStyleSheet(style);
    };
    aviso(banner_, kAvisoLaranja, 0x26);
    // The error colour is lighter on the dark page: more of it there. What only waits for the ERP
    // is no problem: a calm tone.
    aviso(recusasAviso_.frame, c.error, AppTheme::current().dark ? 0x40 : 0x1F);
    aviso(esperasAviso_.frame, AppTheme::espera(), AppTheme::current().dark ? 0x40 : 0x1F);
    // A pixmap does not follow the palette, so the icon is painted again whenever the colours
    // change.
    esperasIcone_->setPixmap(iconPixmap(&PaintedIcons::clock, AppTheme::espera(), kIconSize + 6));
    // An invalid QVariant removes the dynamic property. This comes before refresh(), so that
    // refreshSyncButton() finds no value left from the earlier colours.
    syncButton_->setProperty("estilo", QVariant());
    refresh();
}

// The repaint shared by the loads, the rate limit's notification and a change of colours. It also
// runs in the constructor, before the first load, so each part has to cope with the members'
// initial values: no stores, no host, no records.
void HomePage::refresh() {
    banner_->setVisible(context_.syncRateLimit.sincronizacaoParcialPendente());
    refreshRecusas();
    refreshStoreCard();
    refreshMenu();
    refreshBottomBar();
    refreshServerIndicator();
    refreshSyncButton();
}
