/*
 * Shows past route runs and rebuilds the whole body whenever the controller reports a change. The
 * refresh action, F5, the filter dialog and the buttons that clear the filter call the controller,
 * whose `changed` signal leads back to `redesenhar`. That method reads the controller's state,
 * builds a new widget tree and hands it to `trocarCorpo`, so no row is ever updated in place.
 * Errors arrive by a separate signal and appear as a message bar. Leaving the page and opening a
 * run's details are only signalled, for the owner of the page to act on.
 */
#include "modules/route/screens/RouteHistoryPage.h"

#include "modules/route/controllers/RouteExecutionDetailsController.h"
#include "modules/route/controllers/RouteHistoryController.h"
#include "modules/route/widgets/ClienteAvatar.h"
#include "modules/route/widgets/FiltroDatasDialog.h"
#include "modules/route/widgets/RoutePage.h"
#include "platform/Clock.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/BusyIndicator.h"
#include "widgets/MessageBar.h"
#include "widgets/PaintedIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ThemeMetrics;

RouteHistoryPage::RouteHistoryPage(DatabaseHelper &db, Clock &clock, QWidget *parent)
    : RoutePage(&PaintedIcons::routeHistory, parent)
    , clock_(clock)
    , controller_(new RouteHistoryController(db, clock, this)) {
    // The page asks for its first load by itself, so whoever creates it only has to show it and
    // connect `sair` and `verDetalhes`.
    setObjectName(QStringLiteral("routeHistoryPage"));
    titleBar()->setTitle(tr("Histórico de Execuções"));
    titleBar()->addAction("atualizarAction", tr("Atualizar"), &PaintedIcons::routeHistory,
                          [this] { controller_->carregarExecucoes(); });
    titleBar()->addAction("filtrosAction", tr("Filtros"), &PaintedIcons::filter,
                          [this] { mostrarFiltros(); });
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, [this] { controller_->carregarExecucoes(); });

    // Signal to signal: the page does not close itself on back, it only passes the request on.
    connect(titleBar(), &RouteTitleBar::backClicked, this, &RouteHistoryPage::sair);
    connect(controller_, &RouteHistoryController::changed, this, &RouteHistoryPage::redesenhar);
    connect(controller_, &RouteHistoryController::erro, this,
            [this](const QString &texto) { MessageBar::error(this, texto); });
    // Comes after the connections, so a `changed` or `erro` emitted during this very call already
    // reaches the page.
    controller_->carregarExecucoes();
}

void RouteHistoryPage::mostrarFiltros() {
    // One clock reading gives both today's date and the upper limit. Two readings around midnight
    // could hand the dialog values from different days.
    const QDateTime agora = clock_.now();
    auto *dialog = new FiltroDatasDialog(controller_->dataInicio(), controller_->dataFim(), agora.date(),
                                         RouteHistoryController::limiteSuperior(agora), this);
    // `exec` runs its own event loop, in which this page may be destroyed and take the dialog, its
    // child, with it. The guarded pointer is then null, and the method must return without
    // touching any member.
    QPointer<FiltroDatasDialog> guarda(dialog);
    const int resultado = dialog->exec();
    if (!guarda)
        return;
    // The dates are copied out while the dialog still exists. It has no delete-on-close here, so
    // it is deleted by hand on both outcomes, and a cancelled dialog leaves the current filter as
    // it was.
    const std::optional<QDate> inicio = dialog->inicio();
    const std::optional<QDate> fim = dialog->fim();
    delete dialog;
    if (resultado == QDialog::Accepted)
        controller_->aplicarFiltros(inicio, fim);
}

void RouteHistoryPage::redesenhar() {
    // The filter strip is drawn first and does not depend on what follows, so the active dates
    // stay visible and removable while loading and when nothing was found. Below it goes exactly
    // one of three bodies: busy indicator, empty message or list.
    const RouteHistoryController &c = *controller_;
    auto *novo = new QWidget(this);
    auto *coluna = new QVBoxLayout(novo);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    if (c.temFiltro()) {
        auto *faixa = new QFrame(novo);
        faixa->setObjectName(QStringLiteral("faixaFiltro"));
        faixa->setStyleSheet(QStringLiteral("QFrame#faixaFiltro { background: #F5F5F5; }"));
        auto *h = new QHBoxLayout(faixa);
        h->setContentsMargins(kSpaceL, kSpaceS, kSpaceL, kSpaceS);
        auto *chip = new QFrame(faixa);
        chip->setObjectName(QStringLiteral("chipFiltro"));
        chip->setStyleSheet(
            QStringLiteral("QFrame#chipFiltro { background: #E3F2FD; border: 1px solid #90CAF9; "
                           "border-radius: 14px; }"));
        auto *ch = new QHBoxLayout(chip);
        ch->setContentsMargins(kSpaceM, 2, 4, 2);
        auto *texto =
            plainLabel(c.chipTexto(), QStringLiteral("color: #0D47A1; background: transparent;"), chip);
        texto->setObjectName(QStringLiteral("chipTexto"));
        ch->addWidget(texto);
        auto *remover = new QToolButton(chip);
        remover->setObjectName(QStringLiteral("chipRemover"));
        remover->setIcon(PaintedIcons::close(QColor(0x0D, 0x47, 0xA1)));
        remover->setAutoRaise(true);
        connect(remover, &QToolButton::clicked, this, [this] { controller_->limparFiltros(); });
        ch->addWidget(remover);
        h->addWidget(chip);
        h->addStretch();
        coluna->addWidget(faixa);
    }
    // Tested before the empty case: a list that is still empty because it is loading must show the
    // indicator, not "Nenhuma execução encontrada".
    if (c.carregando()) {
        coluna->addWidget(BusyIndicator::page(novo), 1);
    } else if (c.execucoes().isEmpty()) {
        auto *centro = new QWidget(novo);
        auto *meio = new QVBoxLayout(centro);
        meio->addStretch();
        meio->addWidget(iconLabel(&PaintedIcons::routeHistory, QColor(0xBD, 0xBD, 0xBD), 80, centro), 0,
                        Qt::AlignHCenter);
        auto *vazio = plainLabel(tr("Nenhuma execução encontrada"),
                                 QStringLiteral("color: #757575; font-size: 16px;"), centro);
        vazio->setObjectName(QStringLiteral("vazioTexto"));
        meio->addWidget(vazio, 0, Qt::AlignHCenter);
        // With a date window set, the empty result may be due to the window itself, so the way out
        // is offered right under the message.
        if (c.temFiltro()) {
            auto *limpar = new QPushButton(tr("Limpar filtros"), centro);
            limpar->setObjectName(QStringLiteral("limparFiltrosButton"));
            limpar->setProperty("variant", "text");
            connect(limpar, &QPushButton::clicked, this, [this] { controller_->limparFiltros(); });
            meio->addWidget(limpar, 0, Qt::AlignHCenter);
        }
        meio->addStretch();
        coluna->addWidget(centro, 1);
    } else {
        // Created without a parent, like the cards from `buildLinha`. Adding a card to this
        // widget's layout makes the widget its parent, so the cards are freed together with it.
        auto *conteudo = new QWidget;
        auto *lista = new QVBoxLayout(conteudo);
        lista->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
        lista->setSpacing(kSpaceS);
        for (const RouteHistoryController::Linha &linha : c.execucoes())
            if (linha.rota) // a run whose route is gone takes no room
                lista->addWidget(buildLinha(linha.execucao, linha.rota->nome));
        lista->addStretch();
        coluna->addWidget(scrolling(conteudo, novo), 1);
    }
    trocarCorpo(novo);
}

QWidget *RouteHistoryPage::buildLinha(const RotaExecucao &execucao, const QString &nome) {
    // The run has two looks, both chosen by `finalizada`: green with a check and "Finalizada", or
    // blue with a play icon and "Em Rota". Circle, icon, object name and chip must switch
    // together.
    const AppTheme::Colors &cores = AppTheme::current().colors;
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("execucaoLinha"));
    card->setProperty("role", "card");
    auto *h = new QHBoxLayout(card);
    h->setContentsMargins(kSpaceM, kSpaceM, kSpaceM, kSpaceM);
    h->setSpacing(kSpaceM);
    const QColor cor = execucao.finalizada ? kVerde : kAzul;
    auto *circulo = new QLabel(card);
    // The radius of 20 in the style is half of this fixed 40, which makes the square a circle;
    // change both together.
    circulo->setFixedSize(40, 40);
    circulo->setAlignment(Qt::AlignCenter);
    circulo->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px;").arg(cor.name()));
    circulo->setPixmap(
        (execucao.finalizada ? PaintedIcons::routeCheck(Qt::white) : PaintedIcons::play(Qt::white))
            .pixmap(22, 22));
    circulo->setObjectName(execucao.finalizada ? QStringLiteral("circuloFinalizada")
                                               : QStringLiteral("circuloEmRota"));
    h->addWidget(circulo);
    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto *titulo = plainLabel(nome, QStringLiteral("font-weight: 700; font-size: 15px;"), card);
    titulo->setObjectName(QStringLiteral("linhaNome"));
    textos->addWidget(titulo);
    textos->addWidget(plainLabel(
        tr("Data: ") + RouteExecutionDetailsController::dataHora(execucao.dataExecucao), {}, card));
    textos->addWidget(
        plainLabel(tr("Última atualização: ") +
                       RouteExecutionDetailsController::dataHora(execucao.dataUltimaAtualizacao),
                   QStringLiteral("color: %1; font-size: 12px;").arg(cores.textSecondary.name()), card));
    h->addLayout(textos, 1);
    // The chip's background is the text colour at alpha 40 of 255, about 16 percent. `HexArgb` is
    // needed to keep it: 40 is hex 28, so the name starts with "#28", while the plain `name()`
    // would drop the alpha and hide the text in a solid block of its own colour.
    auto *chip =
        plainLabel(execucao.finalizada ? tr("Finalizada") : tr("Em Rota"),
                   QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 2px 8px; "
                                  "font-size: 11px; font-weight: 600;")
                       .arg(cor.name(), QColor(cor.red(), cor.green(), cor.blue(), 40).name(QColor::HexArgb)),
                   card);
    chip->setObjectName(QStringLiteral("linhaChip"));
    h->addWidget(chip);
    auto *ver = new QToolButton(card);
    ver->setObjectName(QStringLiteral("verDetalhesButton"));
    ver->setToolTip(tr("Ver detalhes"));
    ver->setIcon(PaintedIcons::summary(cores.accent));
    ver->setIconSize(QSize(22, 22));
    ver->setAutoRaise(true);
    // The run is captured by value, because the parameter is a reference into the controller's
    // list and the click comes long after this method has returned.
    connect(ver, &QToolButton::clicked, this, [this, execucao] { emit verDetalhes(execucao); });
    h->addWidget(ver);
    return card;
}
