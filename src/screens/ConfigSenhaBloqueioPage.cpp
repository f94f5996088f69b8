/*
 * Lets the user create, change or remove a lock PIN held by SenhaBloqueioService. The constructor
 * builds every widget once, and atualizar() then shapes them from the page's state flags, so
 * handlers change flags and do not switch widgets one by one. Once the event loop runs,
 * verificarEstado() asks the service whether a PIN exists and the busy page gives way to the form.
 * Saving and removing check the user's input on the UI thread, then hand the write to gravar(),
 * whose callback brings the result back to the page.
 */
#include "screens/ConfigSenhaBloqueioPage.h"

#include "services/SenhaBloqueioService.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/AppBar.h"
#include "widgets/BusyButton.h"
#include "widgets/BusyIndicator.h"
#include "widgets/ColoredButton.h"
#include "widgets/ConfirmDialog.h"
#include "widgets/MessageBar.h"
#include "widgets/PaintedIcons.h"
#include "widgets/PinField.h"
#include "widgets/PlainLabel.h"
#include "widgets/ScrollColumn.h"
#include "widgets/SenhaBloqueioDialog.h"
#include "widgets/ThemedIcon.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

using namespace ThemeMetrics;

namespace {

// Constants, so these accents stay the same whatever theme is active.
const QColor kAmber(0xFF, 0xB3, 0x00);
const QColor kGreen(0x2E, 0x7D, 0x32);
const QColor kRed(0xD3, 0x2F, 0x2F);

} // namespace

ConfigSenhaBloqueioPage::ConfigSenhaBloqueioPage(SenhaBloqueioService &service, QWidget *parent)
    : QWidget(parent)
    , service_(service) {
    setObjectName(QStringLiteral("configSenhaBloqueioPage"));
    auto *appBar = new AppBar(tr("Senha de bloqueio"), this);
    appBar->setTitleIcon(&PaintedIcons::lock);
    connect(appBar, &AppBar::backClicked, this, &ConfigSenhaBloqueioPage::backRequested);

    auto *scroll = new ScrollColumn(this);
    scroll->column()->addWidget(buildWarningCard(scroll));
    scroll->column()->addWidget(buildFormCard(scroll));
    scroll->column()->addStretch();

    // The order of the two pages matters: atualizar() selects them by index, 0 for the busy page
    // and 1 for the cards.
    stack_ = new QStackedWidget(this);
    stack_->addWidget(BusyIndicator::page(this));
    stack_->addWidget(scroll);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar);
    layout->addWidget(stack_, 1);

    // Must come after both the cards and the stack exist, since atualizar() uses their pointers
    // without a null check. As loading_ starts true, this shows the busy page.
    atualizar();
    // Runs from the event loop after the constructor has returned, so an error message appears on
    // a fully built page. With the page as context, the call is dropped if the page is destroyed
    // first.
    QTimer::singleShot(0, this, &ConfigSenhaBloqueioPage::verificarEstado);
}

QWidget *ConfigSenhaBloqueioPage::buildWarningCard(QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("warningCard"));
    QColor fill = kAmber, border = kAmber;
    fill.setAlphaF(0.14f);
    border.setAlphaF(0.5f);
    // Each arg() fills the lowest-numbered marker left, so the nine calls must keep the order of
    // %1 to %9. alpha() is on the 0 to 255 scale: the fill's 0.14 becomes roughly 36 and the
    // border's 0.5 about 128. The #warningCard selector relies on the object name set above.
    card->setStyleSheet(
        QStringLiteral("#warningCard { background: rgba(%1, %2, %3, %4); border: 1px solid rgba(%5, "
                       "%6, %7, %8); border-radius: %9px; } #warningCard QLabel { background: "
                       "transparent; }")
            .arg(fill.red())
            .arg(fill.green())
            .arg(fill.blue())
            .arg(fill.alpha())
            .arg(border.red())
            .arg(border.green())
            .arg(border.blue())
            .arg(border.alpha())
            .arg(kInputRadius));
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    layout->setSpacing(kSpaceM);
    layout->addWidget(new IconLabel(&PaintedIcons::warning, kAmber.darker(115), kIconSize, card), 0,
                      Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(kSpaceXs);
    texts->addWidget(new PlainLabel(tr("Importante"), "sectionTitle", card));
    texts->addWidget(new PlainLabel(
        tr("A senha não poderá ser recuperada caso você esqueça. Guarde esta informação em local seguro."),
        nullptr, card));
    layout->addLayout(texts, 1);
    return card;
}

QWidget *ConfigSenhaBloqueioPage::buildFormCard(QWidget *parent) {
    formCard_ = new QFrame(parent);
    formCard_->setObjectName(QStringLiteral("formCard"));
    formCard_->setProperty("role", "card");
    auto *layout = new QVBoxLayout(formCard_);
    layout->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    layout->setSpacing(kSpaceM);

    tituloCriacao_ = new PlainLabel(tr("Definir senha de 6 dígitos"), "cardTitle", formCard_);
    tituloCriacao_->setObjectName(QStringLiteral("tituloCriacao"));
    layout->addWidget(tituloCriacao_);

    // Wraps the title row and the hint in one widget, so atualizar() can swap the whole header for
    // tituloCriacao_ with a single setVisible().
    cabecalhoAlteracao_ = new QWidget(formCard_);
    cabecalhoAlteracao_->setObjectName(QStringLiteral("cabecalhoAlteracao"));
    auto *header = new QVBoxLayout(cabecalhoAlteracao_);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(kSpaceS);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(kSpaceS);
    titleRow->addWidget(new IconLabel(&PaintedIcons::lock, kGreen, kIconSize, cabecalhoAlteracao_));
    titleRow->addWidget(new PlainLabel(tr("Senha configurada"), "cardTitle", cabecalhoAlteracao_), 1);
    header->addLayout(titleRow);
    header->addWidget(new PlainLabel(
        tr("Para alterar a senha, defina uma nova abaixo. Para remover o bloqueio, use o botão abaixo."),
        "hint", cabecalhoAlteracao_));
    layout->addWidget(cabecalhoAlteracao_);

    // The same two fields serve both cards, so their text survives a removal.
    novaSenha_ = new PinField(tr("Senha"), formCard_);
    novaSenha_->setObjectName(QStringLiteral("novaSenha"));
    confirmacao_ = new PinField(tr("Confirmar senha"), formCard_);
    confirmacao_->setObjectName(QStringLiteral("confirmacaoSenha"));
    layout->addWidget(novaSenha_);
    layout->addWidget(confirmacao_);

    // This caption and the labels of the two fields are only starting values; atualizar() replaces
    // them according to whether a PIN exists.
    salvar_ = new BusyButton(tr("Salvar senha"), formCard_);
    salvar_->setObjectName(QStringLiteral("salvarButton"));
    salvar_->setCursor(Qt::PointingHandCursor);
    connect(salvar_, &QPushButton::clicked, this, &ConfigSenhaBloqueioPage::salvarSenha);

    remover_ = new ColoredButton(tr("Remover"), kRed, ColoredButton::Style::outlined, formCard_);
    remover_->setObjectName(QStringLiteral("removerButton"));
    connect(remover_, &QPushButton::clicked, this, &ConfigSenhaBloqueioPage::removerSenha);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(kSpaceM);
    buttons->addWidget(salvar_, 1);
    buttons->addWidget(remover_);
    layout->addSpacing(kSpaceXs);
    layout->addLayout(buttons);
    return formCard_;
}

// Derives the whole look of the page from loading_, estadoLido_, temSenha_ and saving_. Call it
// after changing one of them, or the widgets keep showing the previous state. It changes no flag
// itself, so repeated calls are harmless.
void ConfigSenhaBloqueioPage::atualizar() {
    stack_->setCurrentIndex(loading_ ? 0 : 1);
    // Without a readable state no form is offered: a new PIN must never replace one unasked.
    formCard_->setVisible(estadoLido_);
    tituloCriacao_->setVisible(!temSenha_);
    cabecalhoAlteracao_->setVisible(temSenha_);
    novaSenha_->setLabel(temSenha_ ? tr("Nova senha") : tr("Senha"));
    confirmacao_->setLabel(temSenha_ ? tr("Confirmar nova senha") : tr("Confirmar senha"));
    // While a write runs the caption is left alone. The callbacks end with setSaving(false), which
    // comes back here and sets the caption for the new state.
    salvar_->setBusy(saving_);
    if (!saving_)
        salvar_->setText(temSenha_ ? tr("Alterar senha") : tr("Salvar senha"));
    remover_->setVisible(temSenha_);
    remover_->setEnabled(!saving_);
}

void ConfigSenhaBloqueioPage::setSaving(bool saving) {
    saving_ = saving;
    atualizar();
}

void ConfigSenhaBloqueioPage::verificarEstado() {
    loading_ = true;
    atualizar();
    try {
        // If the call throws, neither this flag nor the next is assigned, so estadoLido_ stays
        // false and the form stays hidden with just the warning card on view.
        temSenha_ = service_.hasSenhaCadastrada();
        estadoLido_ = true;
    } catch (const std::exception &e) {
        MessageBar::error(this, tr("Erro ao carregar: ") + QString::fromUtf8(e.what()));
    }
    // Placed after the try block so that success and failure both leave the busy page.
    loading_ = false;
    atualizar();
}

// The checks run in order and each one returns before anything is written: the current PIN if
// there is one, then the length, then the match. Only afterwards does the page enter its saving
// state.
void ConfigSenhaBloqueioPage::salvarSenha() {
    // The current PIN comes first, before the new entries are even looked at.
    if (temSenha_ && !verificarSenhaBloqueio(this, tr("Digite a senha atual para alterar"), service_))
        return;
    const QString nova = novaSenha_->text().trimmed();
    const QString confirmada = confirmacao_->text().trimmed();
    // Only the length is tested here, after trimming, so " 123456" counts as six characters. The
    // message spells out 6 while the test uses PinField::kDigits, so the two must change together.
    if (nova.size() != PinField::kDigits) {
        MessageBar::warning(this, tr("A senha deve ter exatamente 6 dígitos."));
        return;
    }
    if (nova != confirmada) {
        MessageBar::warning(this, tr("As senhas não coincidem."));
        return;
    }
    setSaving(true);
    // The write runs on a worker thread, so it captures the service and a copy of the PIN instead
    // of the page, and must not touch widgets. The service is held by reference and has to outlive
    // the write.
    gravar([&service = service_, nova] { service.salvarSenha(nova); },
           [this](const QString &erro) {
               if (erro.isEmpty()) {
                   novaSenha_->clear();
                   confirmacao_->clear();
                   // Set before setSaving(false), because that call redraws the page from
                   // temSenha_: the header, labels and caption switch to changing a PIN without
                   // asking the service again.
                   temSenha_ = true;
                   setSaving(false);
                   MessageBar::success(this, tr("Senha de bloqueio configurada com sucesso."));
               } else {
                   setSaving(false);
                   MessageBar::error(this, tr("Erro ao salvar: ") + erro);
               }
           });
}

// Two gates stand before the removal: the current PIN, then an explicit confirmation. Declining
// either returns with the state untouched.
void ConfigSenhaBloqueioPage::removerSenha() {
    if (!verificarSenhaBloqueio(this, tr("Digite a senha para remover o bloqueio"), service_))
        return;
    if (!ConfirmDialog::ask(
            this, tr("Remover senha de bloqueio"),
            tr("Deseja remover a senha de bloqueio? As telas de rotas e vinculação de clientes "
               "ficarão desbloqueadas."),
            tr("Remover")))
        return;
    setSaving(true);
    gravar([&service = service_] { service.removerSenha(); },
           [this](const QString &erro) {
               if (erro.isEmpty()) {
                   temSenha_ = false;
                   setSaving(false);
                   MessageBar::success(this, tr("Senha de bloqueio removida."));
               } else {
                   // temSenha_ is left true on failure, so the page still offers to change or
                   // remove the PIN and the user can try again.
                   setSaving(false);
                   MessageBar::error(this, tr("Erro ao remover: ") + erro);
               }
           });
}

// The watcher is a child of the page and the connection has the page as context. If the page goes
// away during a write, `done` is not called, though the write itself carries on in the thread
// pool.
void ConfigSenhaBloqueioPage::gravar(std::function<void()> escrita,
                                     std::function<void(const QString &)> done) {
    auto *watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [watcher, done] {
        // Deletion waits for the event loop, so reading the result on the next line is still
        // valid.
        watcher->deleteLater();
        done(watcher->result());
    });
    // The future is set after the finished signal is connected, so even a write that ends at once
    // is reported.
    watcher->setFuture(QtConcurrent::run([escrita]() -> QString {
        try {
            escrita();
            return {};
        } catch (const std::exception &e) {
            // An empty string means success to `done`, so an exception without text is turned into
            // "?" to keep it a failure.
            const QString texto = QString::fromUtf8(e.what());
            return texto.isEmpty() ? QStringLiteral("?") : texto;
        }
    }));
}
