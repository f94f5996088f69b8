/*
 * Builds a page of buttons that erase local data, driven by a table of Acao records that hold a
 * button's look, its dialog texts and the database call behind it. The constructor fills the table
 * and passes the entries to actionButton, which stores a copy in the button's click handler. A
 * click leads to executar, which asks for confirmation, calls the entry's function and shows
 * either the success text or the error in a message bar. The page keeps no state of its own beyond
 * references to the database and the app state, so both must outlive it.
 */
#include "screens/AdminFerramentasPage.h"

#include "database/DatabaseHelper.h"
#include "providers/AppStateProvider.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/AppBar.h"
#include "widgets/ColoredButton.h"
#include "widgets/ConfirmDialog.h"
#include "widgets/MessageBar.h"
#include "widgets/PaintedIcons.h"
#include "widgets/PlainLabel.h"
#include "widgets/ScrollColumn.h"
#include "widgets/ThemedIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace ThemeMetrics;

namespace {

const QColor kRed(0xD3, 0x2F, 0x2F);
const QColor kDarkRed(0xB7, 0x1C, 0x1C);
const QColor kDarkOrange(0xE6, 0x51, 0x00);
const QColor kOrange(0xFB, 0x8C, 0x00);
constexpr int kButtonHeight = 46;
constexpr int kActionRadius = 12;

// A tinted card that reads in both looks: the colour at low opacity over the page.
QFrame *tintedCard(const char *name, const QColor &tint, QWidget *parent) {
    // The object name has to match the #name selector in the style sheet below, otherwise the card
    // stays unstyled. Two cards on one page therefore use different names.
    auto *card = new QFrame(parent);
    card->setObjectName(QString::fromLatin1(name));
    // Turns an opacity from 0 to 1 into the 0 to 255 alpha of the style sheet, cutting off the
    // fraction: 0.12 * 255 = 30.6 becomes 30, and 0.45 * 255 = 114.75 becomes 114. For kRed the
    // background is thus rgba(211, 47, 47, 30).
    const auto rgba = [](const QColor &c, qreal alpha) {
        return QStringLiteral("rgba(%1, %2, %3, %4)")
            .arg(c.red())
            .arg(c.green())
            .arg(c.blue())
            .arg(int(alpha * 255));
    };
    // The first arg call fills %1 to %3 in one go, and the second fills %4. Selecting by name
    // keeps the border off the child widgets, and the QLabel rule lets the tint show through
    // behind the texts.
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: %4px; } "
                                       "#%1 QLabel { background: transparent; }")
                            .arg(QString::fromLatin1(name), rgba(tint, 0.12), rgba(tint, 0.45))
                            .arg(kInputRadius));
    return card;
}

} // namespace

// One action as plain data. botao is the caption of the button; titulo, paragrafos and confirmar
// go to the dialog; sucesso and prefixoErro go to the message bar. executar receives the page as
// an argument instead of capturing it, so an entry can be copied without being tied to a page.
struct AdminFerramentasPage::Acao {
    const char *objectName;
    QString botao;
    QColor cor;
    IconPainter icone;
    QString titulo;
    QStringList paragrafos;
    QString confirmar;
    QString sucesso;
    QString prefixoErro;
    std::function<void(AdminFerramentasPage &)> executar;
};

AdminFerramentasPage::AdminFerramentasPage(DatabaseHelper &database, AppStateProvider &appState,
                                           QWidget *parent)
    : QWidget(parent)
    , database_(database)
    , appState_(appState) {
    setObjectName(QStringLiteral("adminFerramentasPage"));
    auto *appBar = new AppBar(tr("Ferramentas Administrativas"), this);
    appBar->setTitleIcon(&PaintedIcons::wrench);
    connect(appBar, &AppBar::backClicked, this, &AdminFerramentasPage::backRequested);

    const QString continuar = tr("Deseja continuar?");
    const QString irreversivel = tr("Esta ação é IRREVERSÍVEL e apaga apenas os dados locais do app.");
    const QString apagarTudo = tr("Sim, Apagar Tudo");
    // Position matters here: entry 0 goes into the red card and entries 1 to 3 go below the second
    // heading, so adding or moving an entry also means adjusting the index and the loop bound
    // further down. The array lives only as long as the constructor runs.
    const Acao acoes[] = {
        {"limparBancoLocalButton",
         tr("Apagar dados locais"),
         kDarkRed,
         &PaintedIcons::warning,
         tr("Apagar dados locais"),
         {tr("ATENÇÃO: esta ação apaga todos os dados salvos neste aparelho."),
          tr("Serão removidos clientes, produtos, pedidos, usuários, configurações e demais informações do "
             "app."),
          tr("Esta ação é irreversível."), continuar},
         tr("Sim, Limpar Tudo"),
         tr("Dados locais apagados com sucesso. Sincronize para baixar tudo de novo."),
         tr("Erro ao apagar dados locais: "),
         [](AdminFerramentasPage &page) {
             // The new file numbers its rows afresh: a remembered store or seller id would
             // name another one after the next synchronisation.
             page.appState_.limparSelecoesApos([&page] { page.database_.resetLocalDatabase(); });
         }},
        {"apagarPedidosButton",
         tr("Apagar Pedidos"),
         kRed,
         &PaintedIcons::sweep,
         tr("Apagar Todos os Pedidos"),
         {tr("ATENÇÃO: Esta ação irá apagar TODOS os pedidos e seus itens do aplicativo."), irreversivel,
          tr("Os pedidos já sincronizados no hadrel NÃO serão afetados."), continuar},
         apagarTudo,
         tr("Todos os pedidos foram apagados com sucesso!"),
         tr("Erro ao apagar pedidos: "),
         [](AdminFerramentasPage &page) { page.database_.deleteAllPedidos(); }},
        {"apagarFormasButton",
         tr("Apagar Formas de Pagamento"),
         kDarkOrange,
         &PaintedIcons::payments,
         tr("Apagar Todas as Formas de Pagamento"),
         {tr("ATENÇÃO: Esta ação irá apagar TODAS as formas de pagamento do aplicativo."), irreversivel,
          tr("As formas de pagamento serão sincronizadas novamente na próxima sincronização."), continuar},
         apagarTudo,
         tr("Todas as formas de pagamento foram apagadas com sucesso!"),
         tr("Erro ao apagar formas de pagamento: "),
         [](AdminFerramentasPage &page) { page.database_.deleteAllFormasPagamento(); }},
        {"apagarCondicoesButton",
         tr("Apagar Condições de Pagamento"),
         kDarkOrange,
         &PaintedIcons::creditCard,
         tr("Apagar Todas as Condições de Pagamento"),
         {tr("ATENÇÃO: Esta ação irá apagar TODAS as condições de pagamento e seus detalhes do aplicativo."),
          irreversivel,
          tr("As condições de pagamento serão sincronizadas novamente na próxima sincronização."), continuar},
         apagarTudo,
         tr("Todas as condições de pagamento foram apagadas com sucesso!"),
         tr("Erro ao apagar condições de pagamento: "),
         [](AdminFerramentasPage &page) { page.database_.deleteAllCondicoesPagamento(); }},
    };

    // The column scrolls on its own, while the app bar sits outside it in the page layout and
    // stays in view.
    auto *scroll = new ScrollColumn(this);
    QVBoxLayout *column = scroll->column();
    column->addWidget(buildNote(scroll));
    column->addSpacing(kSpaceXs);
    column->addWidget(new PlainLabel(tr("Limpar dados locais"), "cardTitle", scroll));
    QFrame *critical = tintedCard("criticalCard", kRed, scroll);
    auto *criticalLayout = new QVBoxLayout(critical);
    criticalLayout->setContentsMargins(kSpaceL, kSpaceM, kSpaceL, kSpaceL);
    criticalLayout->setSpacing(kSpaceM);
    QLabel *criticalTitle = new PlainLabel(tr("Ação crítica"), nullptr, critical);
    criticalTitle->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; font-weight: 700;").arg(kRed.name()).arg(kSmallTextPx));
    criticalLayout->addWidget(criticalTitle);
    criticalLayout->addWidget(actionButton(acoes[0], critical));
    column->addWidget(critical);
    column->addSpacing(kSpaceXs);
    column->addWidget(new PlainLabel(tr("Limpezas específicas"), "sectionTitle", scroll));
    // Starts at 1 because entry 0 already has its button in the red card; the bound 4 is the size
    // of acoes.
    for (int i = 1; i < 4; ++i)
        column->addWidget(actionButton(acoes[i], scroll));
    // Takes up the spare height, so the content stays at the top on a tall window.
    column->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar);
    layout->addWidget(scroll, 1);
}

QWidget *AdminFerramentasPage::buildNote(QWidget *parent) {
    QFrame *note = tintedCard("noteCard", kOrange, parent);
    auto *layout = new QHBoxLayout(note);
    layout->setContentsMargins(kSpaceL, kSpaceM, kSpaceL, kSpaceM);
    layout->setSpacing(kSpaceM);
    // Aligned to the top so that the icon stays beside the first line when the text runs over
    // several.
    layout->addWidget(new IconLabel(&PaintedIcons::info, kDarkOrange, kIconSize, note), 0, Qt::AlignTop);
    layout->addWidget(
        new PlainLabel(tr("Estas ações apagam apenas dados locais do app. Os dados serão sincronizados "
                          "novamente na próxima sincronização."),
                       nullptr, note),
        1);
    return note;
}

QWidget *AdminFerramentasPage::actionButton(const Acao &acao, QWidget *parent) {
    auto *button = new ColoredButton(acao.botao, acao.cor, ColoredButton::Style::filled, parent);
    button->setObjectName(QString::fromLatin1(acao.objectName));
    button->setIconPainter(acao.icone);
    button->setBarShape(kButtonHeight, kActionRadius);
    // acao is captured by value because the reference points into the constructor's local array,
    // which is gone by the time of a click. Passing this as the context ends the connection
    // together with the page.
    connect(button, &QPushButton::clicked, this, [this, acao] { executar(acao); });
    return button;
}

// Runs one action from question to result. If the dialog is declined, nothing is called and no
// message appears.
void AdminFerramentasPage::executar(const Acao &acao) {
    // An empty line separates the paragraphs, so an entry with four of them becomes one text with
    // three gaps.
    if (!ConfirmDialog::ask(this, acao.titulo, acao.paragrafos.join(QStringLiteral("\n\n")), acao.confirmar))
        return;
    // The database calls report failure by throwing, and an exception must not travel from a slot
    // into Qt's event loop. The return in the handler keeps the success message from following an
    // error.
    try {
        acao.executar(*this);
    } catch (const std::exception &e) {
        MessageBar::error(this, acao.prefixoErro + QString::fromUtf8(e.what()));
        return;
    }
    MessageBar::success(this, acao.sucesso);
}
