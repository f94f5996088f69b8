// The home screen's store card: the store to work in, the seller and the notice when there is
// none, kept in step with the application state.
#include "screens/HomePage.h"
#include "screens/HomePageShared.h"

#include "database/DatabaseHelper.h"
#include "providers/AppStateProvider.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/ElidedLabel.h"
#include "widgets/PaintedIcons.h"
#include "widgets/PlainLabel.h"
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace ThemeMetrics;
using namespace homepage;

// Builds the widgets with empty texts; refreshStoreCard fills them and decides what is visible, so
// it can run only after this.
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
    // The width follows the 12 characters set below and not the longest store name, which could
    // otherwise widen the whole page.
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
    // The rules are tied to the object name set above, so they stop at this frame and the labels
    // inside it. The fill and the border are the same orange at different opacities, 0x22 (34 of
    // 255) and 0x88 (136 of 255); HexArgb is needed because the default name() drops the alpha.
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

// Redraws the card from lojas_, lojaSelecionada_ and the application state, and changes none of
// them, so it can be repeated freely.
void HomePage::refreshStoreCard() {
    const AppStateProvider &app = context_.appState;
    const bool logado = app.usuario().has_value();

    QList<QVariant> ids;
    for (const Loja &loja : lojas_)
        ids << (loja.id ? QVariant(*loja.id) : QVariant());
    QList<QVariant> listados;
    for (int i = 0; i < lojaSelector_->count(); ++i)
        listados << lojaSelector_->itemData(i);
    // The ids are compared in order, a store without one as an invalid QVariant. The items are
    // rebuilt only on a difference, and then follow lojas_ position by position, which
    // escolherLoja relies on.
    if (ids != listados || lojaSelector_->count() != lojas_.size()) {
        lojaSelector_->clear();
        for (const Loja &loja : lojas_)
            lojaSelector_->addItem(loja.nome, loja.id ? QVariant(*loja.id) : QVariant());
    }
    // -1 leaves the selector with nothing chosen: no store selected, a store without an id, or one
    // findData does not find in the list.
    int atual = -1;
    if (lojaSelecionada_ && lojaSelecionada_->id)
        atual = lojaSelector_->findData(QVariant(*lojaSelecionada_->id));
    lojaSelector_->setCurrentIndex(atual);
    // Locked only for a logged-in user without several stores, who has nothing to choose.
    lojaSelector_->setEnabled(temMultiplasLojas_ || !logado);

    // With several stores the label is generic, as the selector names the chosen one. Otherwise it
    // carries the store's own name, from the list first and from the selection when the list is
    // empty.
    QString rotulo = tr("Loja");
    if (!temMultiplasLojas_) {
        if (!lojas_.isEmpty())
            rotulo = lojas_.first().nome;
        else if (lojaSelecionada_)
            rotulo = lojaSelecionada_->nome;
    }
    lojaLabel_->setFullText(rotulo);

    vendedorLine_->setVisible(logado);
    // Staff who do have a seller see the name like anyone else; the prompt is for staff without
    // one.
    vendedorLabel_->setText(app.isStaff() && !app.vendedor() ? tr("Staff: escolha o vendedor no pedido")
                                                             : tr("Vendedor: ") + app.nomeVendedorExibicao());
    vendedorAviso_->setVisible(logado && !app.vendedor());
    vendedorAvisoText_->setText(
        app.isStaff() ? tr("Usuario staff: o vendedor sera escolhido obrigatoriamente em cada novo pedido.")
                      : tr("Vendedor não encontrado. Sincronize os dados primeiro."));
}

// Follows a store set elsewhere, but only one that lojas_ offers; otherwise the selection stays.
// The refresh runs in either case, since the user or the seller may be what changed.
void HomePage::onAppStateChanged() {
    if (!ativa())
        return;
    const std::optional<Loja> loja = context_.appState.loja();
    // With store 3 selected and 5 in the state this is true; with 5 in both it is false. A state
    // store without an id does not replace the selection.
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

// The index is a position in lojas_, and -1 or one past the end of the list is ignored.
void HomePage::escolherLoja(int index) {
    if (!ativa() || index < 0 || index >= lojas_.size())
        return;
    lojaSelecionada_ = lojas_.at(index);
    refresh();
    // The selection is set before this call, so if the change comes back through onAppStateChanged
    // it already matches. The count comes after it, because carregarPedidosAEnviar prefers the
    // state's store and would otherwise count the previous one.
    context_.appState.setLoja(lojaSelecionada_);
    carregarPedidosAEnviar();
}

// A store the reload lost while the application state still holds it is chosen again.
void HomePage::repararLoja(qint64 lojaAntes) {
    // Does nothing if a store is still selected, or if the state holds none or a different one
    // from lojaAntes: a newer choice is not overwritten.
    try {
        const std::optional<Loja> noEstado = context_.appState.loja();
        if (lojaSelecionada_ || !noEstado || noEstado->id != lojaAntes)
            return;
        // Looked up in the database and not in lojas_. If the id is no longer there, the page
        // stays without a store.
        for (const Loja &loja : context_.database.getAllLojas())
            if (loja.id == lojaAntes) {
                lojaSelecionada_ = loja;
                context_.appState.setLoja(loja);
                refresh();
                break;
            }
    } catch (const std::exception &e) {
        // A failed read is only logged, so it does not reach the caller.
        qWarning().noquote() << "⚠️ [HOME] Loja não restaurada após a sincronização:" << texto(e);
    }
}
