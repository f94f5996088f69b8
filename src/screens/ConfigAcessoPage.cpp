/*
 * Shows the settings hub as a column of cards made from the table in entries(), and opens the
 * screen behind the card that is clicked. rebuildEntries filters the table by the current user and
 * connects the cards to open, which asks for the lock PIN where the entry wants it, builds the
 * screen from the context and pushes it on the navigator. The screen's backRequested() signal
 * returns to closeOpenedPage, which pops it. The context holds references only, so the services in
 * it must outlive the page.
 */
#include "screens/ConfigAcessoPage.h"

#include "app/Navigator.h"
#include "providers/AppStateProvider.h"
#include "screens/AdminClientesPage.h"
#include "screens/AdminFerramentasPage.h"
#include "screens/ConfigBackupRestorePage.h"
#include "screens/ConfigLogoPedidoPage.h"
#include "screens/ConfigOrdemFormasCondicoesPagamentoPage.h"
#include "screens/ConfigOrdemTabelasPrecoPage.h"
#include "screens/ConfigPostgresPage.h"
#include "screens/ConfigSenhaBloqueioPage.h"
#include "screens/ConfigTemaPage.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/AppBar.h"
#include "widgets/NavigationCard.h"
#include "widgets/PaintedIcons.h"
#include "widgets/ScrollColumn.h"
#include "widgets/SenhaBloqueioDialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace ThemeMetrics;

// Makes a fresh list on each call, so the texts are translated at that moment. The page functions
// capture nothing and get the context only when a card is opened, which lets this be static and
// keeps screens from being built before they are needed.
QList<ConfigAcessoPage::Entry> ConfigAcessoPage::entries() {
    const QString senhaAdministracao = tr("Senha para Administração");
    return {
        {"pivra",
         &PaintedIcons::storage,
         tr("Configuracao do Pivra"),
         tr("Configurar o endpoint do Corvenne Pivra"),
         false,
         {},
         [](const ConfigAcessoContext &) { return new ConfigPostgresPage(); }},
        {"logoPedidos",
         &PaintedIcons::image,
         tr("Logo nos pedidos (PDF)"),
         tr("Imagem exibida nos pedidos impressos e exportados em PDF"),
         false,
         {},
         [](const ConfigAcessoContext &) { return new ConfigLogoPedidoPage(); }},
        // The PIN screen asks for the current PIN itself before a change or removal.
        {"senhaBloqueio",
         &PaintedIcons::lock,
         tr("Senha de bloqueio (rotas e clientes)"),
         tr("Definir senha de bloqueio do app para rotas e vinculação de clientes"),
         false,
         {},
         [](const ConfigAcessoContext &c) { return new ConfigSenhaBloqueioPage(c.senha); }},
        {"tema",
         &PaintedIcons::palette,
         tr("Tema do aplicativo"),
         tr("Escolher padrão, escuro ou personalizar cores"),
         false,
         {},
         [](const ConfigAcessoContext &c) { return new ConfigTemaPage(c.theme); }},
        {"ordemTabelas",
         &PaintedIcons::sort,
         tr("Ordem das tabelas de preço"),
         tr("Definir prioridade: a primeira é sugerida no pedido quando aplicável"),
         false,
         {},
         [](const ConfigAcessoContext &c) { return new ConfigOrdemTabelasPrecoPage(c.database); }},
        {"ordemFormas",
         &PaintedIcons::payments,
         tr("Ordem formas e condições de pagamento"),
         tr("Prioridade da primeira forma e da primeira condição sugeridas no pedido"),
         false,
         {},
         [](const ConfigAcessoContext &c) {
             return new ConfigOrdemFormasCondicoesPagamentoPage(c.database);
         }},
        // A full copy of the data leaves the device: the PIN guards it (none set: opens directly).
        {"backup", &PaintedIcons::backup, tr("Backup e restauração"),
         tr("Salvar ou restaurar cópia total dos dados locais"), false, tr("Senha para backup e restauração"),
         [](const ConfigAcessoContext &) { return new ConfigBackupRestorePage(); }},
        {"adminClientes", &PaintedIcons::adminPanel, tr("Administração - Clientes"),
         tr("Gerenciar clientes e corrigir duplicatas"), true, senhaAdministracao,
         [](const ConfigAcessoContext &c) { return new AdminClientesPage(c.database); }},
        {"adminFerramentas", &PaintedIcons::wrench, tr("Ferramentas Administrativas"),
         tr("Apagar pedidos, formas e condições de pagamento (dados locais)"), true, senhaAdministracao,
         [](const ConfigAcessoContext &c) { return new AdminFerramentasPage(c.database, c.appState); }},
    };
}

// Without a user the result is false before nome is read. Only outer spaces and letter case are
// forgiven; a space inside the name still makes it differ.
bool ConfigAcessoPage::isUsuarioSuporte(const std::optional<Usuario> &usuario) {
    return usuario && usuario->nome.toUpper().trimmed() == QLatin1String(kUsuarioSuporte);
}

ConfigAcessoPage::ConfigAcessoPage(ConfigAcessoContext context, QWidget *parent)
    : QWidget(parent)
    , context_(context) {
    setObjectName(QStringLiteral("configAcessoPage"));
    auto *appBar = new AppBar(tr("Configurações"), this);
    appBar->setTitleIcon(&PaintedIcons::settings);
    connect(appBar, &AppBar::backClicked, this, &ConfigAcessoPage::backRequested);

    auto *scroll = new ScrollColumn(this);
    // The cards get a container of their own, so rebuildEntries can empty its whole layout without
    // touching the info card below.
    auto *entries = new QWidget(scroll);
    entriesLayout_ = new QVBoxLayout(entries);
    entriesLayout_->setContentsMargins(0, 0, 0, 0);
    entriesLayout_->setSpacing(kSpaceM);
    scroll->column()->addWidget(entries);

    infoCard_ = new QFrame(scroll);
    infoCard_->setObjectName(QStringLiteral("infoCard"));
    auto *infoLayout = new QHBoxLayout(infoCard_);
    infoLayout->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    infoLayout->setSpacing(kSpaceM);
    infoLayout->addWidget(new IconLabel(&PaintedIcons::info, QColor(Qt::white), kIconSize, infoCard_), 0,
                          Qt::AlignTop);
    auto *infoText =
        new QLabel(tr("As configurações estão disponíveis sem necessidade de login. Os usuários são "
                      "importados quando você sincroniza."),
                   infoCard_);
    infoText->setObjectName(QStringLiteral("infoText"));
    infoText->setTextFormat(Qt::PlainText);
    infoText->setWordWrap(true);
    infoLayout->addWidget(infoText, 1);
    scroll->column()->addSpacing(kSpaceXs);
    scroll->column()->addWidget(infoCard_);
    scroll->column()->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar);
    layout->addWidget(scroll, 1);
    // Both calls need the widgets created above: the first styles infoCard_, the second fills
    // entriesLayout_.
    refreshInfoCard();
    rebuildEntries();
}

void ConfigAcessoPage::showEvent(QShowEvent *event) {
    // The user may have changed while a screen above was open (a login, a logout).
    rebuildEntries();
    QWidget::showEvent(event);
}

// Follows a theme switch while the hub exists. Restyling the card sends a style change to the card
// and its children, not to this page, so the refresh does not trigger itself.
void ConfigAcessoPage::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshInfoCard();
    QWidget::changeEvent(event);
}

// Reads the theme's primary colour anew each time, since the style sheet holds it as fixed text
// and would otherwise keep the old one.
void ConfigAcessoPage::refreshInfoCard() {
    const QColor primary = AppTheme::current().colors.primary;
    infoCard_->setStyleSheet(
        QStringLiteral("#infoCard { background: %1; border: none; border-radius: %2px; } "
                       "#infoCard QLabel { background: transparent; color: white; }")
            .arg(primary.name())
            .arg(kCardRadius));
}

// Throws away the current cards and builds them again, so it can be called any number of times
// without leaving duplicates.
void ConfigAcessoPage::rebuildEntries() {
    // takeAt(0) hands over the first item and returns null once the layout is empty, which ends
    // the loop. The item and its widget are separate objects, and both have to be released.
    while (QLayoutItem *item = entriesLayout_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Removing the parent makes the old card vanish at once, while deleteLater puts off
            // its destruction until control is back in the event loop, in case the card is still
            // handling an event.
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    const bool suporte = isUsuarioSuporte(context_.appState.usuario());
    for (const Entry &entry : entries()) {
        // Of the nine entries two are marked somenteSuporte, so the support user sees nine cards
        // and everyone else, or nobody logged in, sees seven.
        if (entry.somenteSuporte && !suporte)
            continue;
        auto *card =
            new NavigationCard(entry.icon, entry.title, entry.subtitle, entriesLayout_->parentWidget());
        card->setObjectName(QStringLiteral("entry_") + QLatin1String(entry.id));
        // entry is copied into the handler, because the list returned by entries() ends with this
        // loop.
        connect(card, &NavigationCard::clicked, this, [this, entry] { open(entry); });
        entriesLayout_->addWidget(card);
    }
}

void ConfigAcessoPage::open(const Entry &entry) {
    // The PIN prompt can last a while, and the hub may be destroyed during it. The guard turns
    // null in that case and is tested before any member is used again.
    QPointer<ConfigAcessoPage> self(this);
    if (!entry.senhaTitulo.isEmpty() && !verificarSenhaBloqueio(this, entry.senhaTitulo, context_.senha))
        return;
    // Only while the hub is still the screen in front.
    if (!self || context_.navigator.currentPage() != this)
        return;
    // Built only after the checks, so a refused PIN leaves no unused screen behind.
    QWidget *page = entry.page(context_);
    // The screens share no base class that declares backRequested(), so the signal is looked up by
    // name at run time and connected in the string form. A screen that lacks it is still opened,
    // but the hub then has no part in closing it.
    if (page->metaObject()->indexOfSignal("backRequested()") >= 0)
        connect(page, SIGNAL(backRequested()), this, SLOT(closeOpenedPage()));
    context_.navigator.push(page);
}

// Relies on sender(), so it works only when invoked by a signal. If a screen emits backRequested()
// twice, the second one finds another page in front and pops nothing.
void ConfigAcessoPage::closeOpenedPage() {
    // Only the screen this hub opened, and only while it is in front.
    if (context_.navigator.currentPage() == sender())
        context_.navigator.pop();
}
