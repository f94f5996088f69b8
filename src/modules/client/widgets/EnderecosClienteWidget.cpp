/*
 * Keeps a working list of addresses and a parallel row of cards, where the card at position i
 * shows entry i of the list. A change runs through EnderecosRegras on the list first, is then
 * mirrored on the cards by adding, taking or moving one, and ends with mostrarCards to refresh
 * them and notificar to pass the list on. The address types arrive after construction through a
 * queued load, which also creates a first address when the list is empty. Card edits come back
 * through callbacks that look up the card's current position.
 */
#include "modules/client/widgets/EnderecosClienteWidget.h"

#include "database/DatabaseHelper.h"
#include "modules/client/services/EnderecosRegras.h"
#include "modules/client/widgets/ClienteSecaoHeader.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/BusyIndicator.h"
#include "widgets/MessageBar.h"
#include "widgets/PagedCardView.h"

#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ThemeMetrics;

// The database reference is settled here, from the dependencies or the shared instance, because
// the member is a reference and cannot be set later.
EnderecosClienteWidget::EnderecosClienteWidget(std::optional<qint64> idCliente, qint64 codFilial,
                                               const std::optional<QList<EnderecoCliente>> &enderecos,
                                               OnChanged onChanged, QWidget *parent,
                                               const EnderecoCardWidget::Dependencias &dependencias)
    : QWidget(parent)
    , idCliente_(idCliente)
    , codFilial_(codFilial)
    , entrada_(enderecos)
    , onChanged_(std::move(onChanged))
    , dependencias_(dependencias)
    , database_(dependencias.database ? *dependencias.database : DatabaseHelper::instance())
    , header_(new ClienteSecaoHeader(tr("Endereços do Cliente"), tr("Adicionar Endereço"), this))
    , progresso_(new BusyIndicator(this))
    , vazio_(new QLabel(tr("Nenhum endereço cadastrado. Aguardando carregamento dos tipos de endereço..."),
                        this))
    , paginas_(new PagedCardView(
          PagedCardView::Options{.placement = PagedCardView::NavigationPlacement::aboveCards,
                                 .navigationMinimumCards = 2,
                                 .previousToolTip = tr("Endereço anterior"),
                                 .nextToolTip = tr("Próximo endereço")},
          this)) {
    setObjectName(QStringLiteral("enderecosClienteWidget"));
    // Writes the settled database back, so that cards built from dependencias_ use the same one as
    // the section.
    dependencias_.database = &database_;
    connect(header_, &ClienteSecaoHeader::adicionar, this, &EnderecosClienteWidget::adicionarEndereco);
    auto *dica = new QLabel(tr("Deslize para o lado para navegar entre os endereços"), this);
    dica->setObjectName(QStringLiteral("enderecosDica"));
    dica->setProperty("role", "hint");
    dica->setWordWrap(true);
    progresso_->setObjectName(QStringLiteral("enderecosCarregando"));
    vazio_->setObjectName(QStringLiteral("semEnderecos"));
    vazio_->setProperty("role", "hint");
    vazio_->setAlignment(Qt::AlignCenter);
    vazio_->setWordWrap(true);
    paginas_->setObjectName(QStringLiteral("enderecosPaginas"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpaceS);
    layout->addWidget(header_);
    layout->addWidget(dica);
    layout->addWidget(progresso_, 0, Qt::AlignHCenter);
    layout->addWidget(vazio_);
    layout->addWidget(paginas_, 1);
    layout->addStretch(); // keeps the header at the top while there are no cards

    // An absent list and an empty one are treated alike: enderecos_ stays empty and the load
    // creates the first address.
    if (enderecos && !enderecos->isEmpty())
        enderecos_ = *enderecos;
    recriarCards();
    // Loaded after the constructor returns: the load hands the list to the form, which may
    // still be holding on to the section it is building.
    carregando_ = true;
    // With carregando_ set, this fills the cards but keeps them hidden and the add button disabled
    // until the load ends.
    mostrarCards();
    // Passing this as context drops the call if the section is destroyed before the event loop
    // reaches it.
    QTimer::singleShot(0, this, &EnderecosClienteWidget::carregarTiposEndereco);
}

void EnderecosClienteWidget::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The filter goes on the top-level window, since its resize events are delivered there and not
    // to this widget. It is installed on show because by then the section sits in its window.
    if (window() != this)
        window()->installEventFilter(this); // installed once: Qt ignores a repeated filter
    ajustarAlturaCartoes();
}

bool EnderecosClienteWidget::eventFilter(QObject *watched, QEvent *event) {
    if (watched == window() && event->type() == QEvent::Resize)
        ajustarAlturaCartoes();
    // The base class returns false, so the window still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void EnderecosClienteWidget::ajustarAlturaCartoes() {
    paginas_->setCardAreaHeight(EnderecosRegras::alturaAreaCartoes(window()->height()));
}

int EnderecosClienteWidget::paginaAtual() const {
    return paginas_->currentIndex();
}

EnderecoCardWidget *EnderecosClienteWidget::card(int posicao) const {
    return qobject_cast<EnderecoCardWidget *>(paginas_->card(posicao));
}

// Compares the new list with the last one received, not with the working list, which may already
// hold edits. A form that hands back the same input therefore leaves the cards alone.
void EnderecosClienteWidget::setEnderecos(const std::optional<QList<EnderecoCliente>> &enderecos) {
    // Covers a list appearing or vanishing; when both are present the rows are compared instead.
    bool mudou = entrada_.has_value() != enderecos.has_value();
    if (entrada_ && enderecos)
        mudou = !EnderecosRegras::listasIguais(*entrada_, *enderecos);
    entrada_ = enderecos;
    if (!mudou)
        return;
    if (enderecos && !enderecos->isEmpty()) {
        enderecos_ = *enderecos;
        // Rebuilding discards the old cards, including text on them not yet collected into the
        // list.
        recriarCards();
        mostrarCards();
    } else if (enderecos_.isEmpty()) {
        criarEnderecoPadrao();
    }
}

// Runs synchronously, so a caller can read tiposEndereco_ right after it. An exception from the
// queries leaves the previous types in place, and the section still ends up with an address and
// out of the loading state.
void EnderecosClienteWidget::carregarTiposEndereco() {
    carregando_ = true;
    mostrarCards();
    try {
        QList<TipoEndereco> tipos = database_.getAllTiposEndereco(codFilial_);
        if (tipos.isEmpty()) {
            // A branch without its own types takes every branch's (its own first, should some
            // appear meanwhile).
            const QList<TipoEndereco> todos = database_.getAllTiposEndereco();
            for (const TipoEndereco &tipo : todos)
                if (tipo.codFilial == codFilial_)
                    tipos.append(tipo);
            if (tipos.isEmpty())
                tipos = todos;
        }
        tiposEndereco_ = tipos;
        if (enderecos_.isEmpty()) {
            criarEnderecoPadrao();
        } else {
            EnderecosRegras::garantirTipoPadraoUnico(enderecos_, tiposEndereco_);
            mostrarCards();
            notificar();
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << "❌ [ENDEREÇOS WIDGET] Erro ao carregar tipos de endereço: " +
                                    QString::fromUtf8(e.what());
        if (enderecos_.isEmpty())
            criarEnderecoPadrao();
    }
    carregando_ = false;
    // The refreshes above ran with carregando_ still true; this one reveals the cards and enables
    // the add button.
    mostrarCards();
    emit tiposCarregados();
}

// Every caller first checks that the list is empty, so the new entry and the new card both land at
// position 0. A client without an id gets 0.
void EnderecosClienteWidget::criarEnderecoPadrao() {
    enderecos_.append(
        EnderecosRegras::criarEnderecoPadrao(tiposEndereco_, idCliente_.value_or(0), codFilial_));
    paginas_->addCard(novoCard());
    mostrarCards();
    notificar();
}

void EnderecosClienteWidget::adicionarEndereco() {
    // Retries the load on demand, so types synchronised since the section opened are picked up
    // without reopening it.
    if (tiposEndereco_.isEmpty())
        carregarTiposEndereco();
    if (tiposEndereco_.isEmpty()) {
        MessageBar::warning(
            this, tr("Tipos de endereço não sincronizados. Faça uma sincronização para habilitar."));
        return;
    }
    // There may be at most as many addresses as types: with 3 types, a third address is accepted
    // and a fourth refused.
    if (enderecos_.size() >= tiposEndereco_.size()) {
        MessageBar::warning(this, tr("Limite de endereços atingido para os tipos disponíveis."));
        return;
    }
    const std::optional<TipoEndereco> tipo =
        EnderecosRegras::tipoParaNovoEndereco(enderecos_, tiposEndereco_);
    EnderecoCliente novo;
    novo.idCliente = idCliente_.value_or(0);
    novo.idTipoEnd = tipo->idTipoEnd;
    novo.descTipoEndereco = tipo->descEndereco;
    novo.padrao = false;
    novo.sincronizado = false;
    enderecos_.append(novo);
    paginas_->addCard(novoCard());
    mostrarCards();
    // Moves to the new card, which is the last one; done after mostrarCards has filled it.
    paginas_->setCurrentIndex(paginas_->count() - 1);
    notificar();
}

void EnderecosClienteWidget::atualizarEndereco(EnderecoCardWidget *card, const EnderecoCliente &endereco) {
    const int posicao = posicaoDo(card);
    if (posicao < 0)
        return;
    // True means the rule moved this address to the front of the list, so its card must follow:
    // editing position 2 of A, B, C gives C, A, B in both. Otherwise later refreshes would fill
    // cards with another address's data.
    if (EnderecosRegras::atualizarEndereco(enderecos_, tiposEndereco_, posicao, endereco)) {
        paginas_->insertCard(0, paginas_->takeCard(posicao));
        mostrarCards();
        paginas_->setCurrentIndex(0);
    } else {
        mostrarCards();
    }
    notificar();
}

void EnderecosClienteWidget::definirComoPadrao(EnderecoCardWidget *card) {
    const int posicao = posicaoDo(card);
    if (posicao < 0)
        return;
    EnderecosRegras::definirComoPadrao(enderecos_, tiposEndereco_, posicao);
    // Mirrors the rule's move to the front, keeping list and cards in step before mostrarCards
    // pairs them by position.
    paginas_->insertCard(0, paginas_->takeCard(posicao));
    mostrarCards();
    paginas_->setCurrentIndex(0);
    notificar();
}

void EnderecosClienteWidget::removerEndereco(EnderecoCardWidget *card) {
    const int posicao = posicaoDo(card);
    if (posicao < 0)
        return;
    // On refusal the list is unchanged, so the card must stay too.
    if (!EnderecosRegras::removerEndereco(enderecos_, posicao)) {
        MessageBar::error(this, tr("Não é possível remover o único endereço padrão"));
        return;
    }
    // Read before the card is taken out, then capped to the shortened list: removing the last of
    // three cards from page 2 leaves two, and min(2, 1) shows page 1.
    const int pagina = paginas_->currentIndex();
    // Later: the card's own button asked for the removal.
    paginas_->takeCard(posicao)->deleteLater();
    mostrarCards();
    paginas_->setCurrentIndex(std::min(pagina, int(enderecos_.size()) - 1));
    notificar();
}

void EnderecosClienteWidget::atualizarTodosEnderecos() {
    // Collected into a separate list, so every card is read before enderecos_ changes; a position
    // without a card keeps its stored entry.
    QList<EnderecoCliente> coletados;
    for (int i = 0; i < enderecos_.size(); ++i) {
        EnderecoCardWidget *c = card(i);
        coletados.append(c ? c->getEnderecoAtualizado() : enderecos_[i]);
    }
    enderecos_ = coletados;
    EnderecosRegras::garantirTipoPadraoUnico(enderecos_, tiposEndereco_);
    mostrarCards();
    notificar();
}

// Gives -1 for a card no longer among the pages, which makes a late callback from a removed card
// do nothing.
int EnderecosClienteWidget::posicaoDo(const EnderecoCardWidget *alvo) const {
    for (int i = 0; i < paginas_->count(); ++i)
        if (paginas_->card(i) == alvo)
            return i;
    return -1;
}

// Created without a parent; the caller must hand it to paginas_. Capturing the raw pointer works
// because the callbacks are stored in the card itself.
EnderecoCardWidget *EnderecosClienteWidget::novoCard() {
    auto *c = new EnderecoCardWidget(dependencias_);
    // The card may move or go: each callback finds its position when it runs.
    c->onRemover = [this, c] { removerEndereco(c); };
    c->onDefinirPadrao = [this, c] { definirComoPadrao(c); };
    c->onChanged = [this, c](const EnderecoCliente &endereco) { atualizarEndereco(c, endereco); };
    return c;
}

// Only creates blank cards, one per entry; mostrarCards must follow to fill them.
void EnderecosClienteWidget::recriarCards() {
    while (paginas_->count() > 0)
        paginas_->takeCard(paginas_->count() - 1)->deleteLater();
    for (int i = 0; i < enderecos_.size(); ++i)
        paginas_->addCard(novoCard());
}

// Hands every card its address and what the list allows it.
void EnderecosClienteWidget::mostrarCards() {
    // With two addresses both cards may be removed, but only the second shows the type selector.
    // Both answers, and the blocked types, depend on the whole list, so a change to one address
    // means refreshing all cards.
    const bool podeRemover = enderecos_.size() >= 2;
    for (int i = 0; i < enderecos_.size() && i < paginas_->count(); ++i)
        card(i)->setDados(enderecos_[i], tiposEndereco_, podeRemover, i > 0,
                          EnderecosRegras::tiposBloqueadosParaEndereco(enderecos_, tiposEndereco_, i));
    header_->addButton()->setEnabled(!carregando_);
    progresso_->setVisible(carregando_);
    vazio_->setVisible(!carregando_ && enderecos_.isEmpty());
    paginas_->setVisible(!carregando_ && !enderecos_.isEmpty());
}

void EnderecosClienteWidget::notificar() {
    // The callback is optional, and calling an empty std::function would throw.
    if (onChanged_)
        onChanged_(enderecos_);
}
