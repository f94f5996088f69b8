/*
 * Lists what a customer ordered before, one card per product, and hands the picked products, with
 * adjusted quantity and price, to a callback. Loading reads the rows and their products and
 * rebuilds the cards; after that, clicks and edits change the selection map and atualizarCard
 * repaints from it. Cards, products and selection share the product id as key, and a separate list
 * keeps the order of picking. Map and list must change together, since the hand-over walks the
 * list and looks up each id in the map.
 */
#include "modules/order/screens/PedidoHistoricoProdutosPage.h"

#include "database/DatabaseHelper.h"
#include "modules/order/FinancialPrecision.h"
#include "modules/order/OrderNumberText.h"
#include "modules/order/PedidoCalculosHelper.h"
#include "modules/order/widgets/OrderUi.h"
#include "shared/theme/ThemeMetrics.h"
#include "utils/DateTimeCodec.h"
#include "widgets/BusyIndicator.h"
#include "widgets/FlowLayout.h"
#include "widgets/MessageBar.h"
#include "widgets/PaintedIcons.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace OrderUi;

namespace {

// Keeps "no value" apart from zero: NULL gives nullopt, while a stored 0 gives 0 and so still
// earns a badge on the card.
std::optional<double> numero(const QVariant &valor) {
    if (!valor.isValid() || valor.isNull())
        return std::nullopt;
    bool ok = false;
    const double v = valor.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// A card that toggles its selection when clicked anywhere outside its editors.
class CardFrame : public QFrame {
public:
    std::function<void()> onClique;

protected:
    // Labels let the mouse event through to the frame, so a click on the title or date arrives
    // here, while the check box and the buttons handle their own. The callback runs before the
    // base call, so it must not delete this frame.
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton && onClique)
            onClique();
        QFrame::mouseReleaseEvent(event);
    }
};

} // namespace

// Groups one product's row with the widgets that show it. The widgets belong to the Qt tree under
// frame, not to this struct, so deleting a Card frees none of them and reconstruir has to dispose
// of the frame separately.
struct PedidoHistoricoProdutosPage::Card {
    qint64 idProduto = 0;
    // A copy of the history row. It supplies the values shown while the product is not selected
    // and the starting values when it becomes selected.
    DbRow linha;
    CardFrame *frame = nullptr;
    QCheckBox *check = nullptr;
    QLabel *titulo = nullptr;
    QWidget *editores = nullptr;
    QLineEdit *quantidade = nullptr;
    QLineEdit *preco = nullptr;
    QLabel *infoQuantidade = nullptr;
    QLabel *infoPreco = nullptr;
    QLabel *infoTotal = nullptr;
};

// Builds an item that belongs to no stored order yet, hence the order id 0. A product without an
// id also gives 0.
PedidoItem PedidoHistoricoProdutosPage::ItemSelecionado::toPedidoItem() const {
    PedidoItem item;
    item.idPedido = 0;
    item.idProduto = produto.id.value_or(0);
    item.quantidade = quantidade;
    item.precoUnitario = precoUnitario;
    item.precoNegociado = precoNegociado;
    item.descontoPercentual = descontoPercentual;
    item.descontoValor = descontoValor;
    item.acrescimoPercentual = acrescimoPercentual;
    item.acrescimoValor = acrescimoValor;
    // Must stay after the other assignments: the total is worked out from the quantity, prices,
    // discounts and surcharges already copied into item.
    item.valorTotal = PedidoCalculosHelper::recalcularValorTotalItem(PedidoCalculosHelper::valoresDe(item));
    return item;
}

QString PedidoHistoricoProdutosPage::formatarMoeda(double valor) {
    return OrderNumberText::moeda(valor);
}

// No text gives an empty string. A text that cannot be read as a date is returned unchanged, so it
// stays visible on the card.
QString PedidoHistoricoProdutosPage::formatarData(const std::optional<QString> &texto) {
    if (!texto)
        return {};
    const std::optional<QDateTime> data = DateTimeCodec::fromIso(*texto);
    return data ? data->toString(QStringLiteral("dd/MM/yyyy")) : *texto;
}

PedidoHistoricoProdutosPage::PedidoHistoricoProdutosPage(DatabaseHelper &database,
                                                         std::optional<qint64> idCliente,
                                                         Callback onAdicionar, QWidget *parent)
    : QWidget(parent)
    , database_(database)
    , idCliente_(idCliente)
    , onAdicionar_(std::move(onAdicionar)) {
    setObjectName(QStringLiteral("pedidoHistoricoProdutos"));
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    auto *topo = new QHBoxLayout;
    topo->addStretch(1);
    QToolButton *recarregarBotao = botaoIcone(&PaintedIcons::refresh, azul(), tr("Recarregar"), this);
    recarregarBotao->setObjectName(QStringLiteral("btnRecarregar"));
    connect(recarregarBotao, &QToolButton::clicked, this, &PedidoHistoricoProdutosPage::recarregar);
    topo->addWidget(recarregarBotao);
    raiz->addLayout(topo);
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 fires only while the focus is in this page or one of its children, so another page in the
    // same window can have its own F5.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &PedidoHistoricoProdutosPage::recarregar);

    auto *corpo = new QWidget(this);
    // The order of the addWidget calls fixes the indexes used by carregar and reconstruir: 0 is
    // the message, 1 the busy indicator, 2 the list. A page inserted in between would shift them.
    estados_ = new QStackedLayout(corpo);
    mensagem_ = rotulo({}, QStringLiteral("color: gray; font-size: 15px;"));
    mensagem_->setObjectName(QStringLiteral("lblMensagem"));
    mensagem_->setAlignment(Qt::AlignCenter);
    estados_->addWidget(mensagem_);
    auto *carregando = new QWidget;
    auto *centro = new QVBoxLayout(carregando);
    centro->addWidget(new BusyIndicator(carregando), 0, Qt::AlignCenter);
    estados_->addWidget(carregando);
    auto *rolagem = new QScrollArea;
    rolagem->setWidgetResizable(true);
    lista_ = new QWidget;
    listaLayout_ = new QVBoxLayout(lista_);
    listaLayout_->setSpacing(ThemeMetrics::kSpaceS);
    // The stretch stays the last item of the layout. Cards are inserted before it, so a short list
    // sits at the top instead of spreading over the height.
    listaLayout_->addStretch(1);
    rolagem->setWidget(lista_);
    estados_->addWidget(rolagem);
    raiz->addWidget(corpo, 1);

    adicionar_ = new QPushButton(this);
    adicionar_->setObjectName(QStringLiteral("btnAdicionarSelecionados"));
    adicionar_->setIcon(PaintedIcons::cart(Qt::white));
    connect(adicionar_, &QPushButton::clicked, this, &PedidoHistoricoProdutosPage::adicionarSelecionados);
    raiz->addWidget(adicionar_, 0, Qt::AlignRight);
    adicionar_->hide();
    // Comes last because loading already uses the stack, the list layout and the add button.
    carregar();
}

// Setting the same customer again, or none when there is none, costs no database read. To force a
// read for an unchanged customer, use recarregar.
void PedidoHistoricoProdutosPage::setIdCliente(std::optional<qint64> idCliente) {
    if (idCliente == idCliente_)
        return;
    idCliente_ = idCliente;
    carregar();
}

void PedidoHistoricoProdutosPage::recarregar() {
    carregar();
}

// Switches between picking and viewing without reading the database or rebuilding the cards. The
// flag and the selection are changed before the loop because atualizarCard reads both.
void PedidoHistoricoProdutosPage::setSomenteConsulta(bool somenteConsulta) {
    if (somenteConsulta == somenteConsulta_)
        return;
    somenteConsulta_ = somenteConsulta;
    if (somenteConsulta_) {
        // Entering view mode drops what was picked, and going back to picking does not restore it.
        selecionados_.clear();
        ordemSelecao_.clear();
    }
    for (Card *card : std::as_const(cards_))
        atualizarCard(*card);
    atualizarBotaoAdicionar();
}

// Visibility and count both come from the selection map, so this has to run after a change to the
// number of selected products. Editing a quantity or price does not need it.
void PedidoHistoricoProdutosPage::atualizarBotaoAdicionar() {
    adicionar_->setVisible(!selecionados_.isEmpty());
    adicionar_->setText(tr("Adicionar %1 produto(s)").arg(selecionados_.size()));
}

// Without a customer the rows are emptied and only the prompt is shown. With one, the rows are
// read first and then the product behind each of them, and the cards are rebuilt from both.
void PedidoHistoricoProdutosPage::carregar() {
    if (!idCliente_) {
        linhas_.clear();
        reconstruir();
        return;
    }
    estados_->setCurrentIndex(1);
    // Reads are synchronous here, so a load is never overtaken by an older one.
    try {
        const DbRows linhas = database_.getUltimosItensPedidosByCliente(*idCliente_);
        produtos_.clear();
        for (const DbRow &linha : linhas) {
            const qint64 id = linha.value(QStringLiteral("id_produto")).toLongLong();
            // A product that occurs in several rows is fetched once. With rows for 7, 9 and 7, the
            // third row finds 7 already in the map.
            if (produtos_.contains(id))
                continue;
            // A product that is not found is left out of the map, and reconstruir then makes no
            // card for its row.
            if (const std::optional<Produto> produto = database_.getProduto(id))
                produtos_.insert(id, *produto);
        }
        linhas_ = linhas;
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [ORDER FORM] histórico de produtos não lido:" << error.what();
    }
    reconstruir();
}

// Throws away the old cards and builds new ones from linhas_ and produtos_, without touching the
// database.
void PedidoHistoricoProdutosPage::reconstruir() {
    for (Card *card : std::as_const(cards_)) {
        card->frame->hide();
        card->frame->setParent(nullptr);
        // Hiding and unparenting take the frame out of view and out of the layout at once. The
        // deletion itself waits for the event loop, so a frame with a signal still being delivered
        // is not destroyed underneath it.
        card->frame->deleteLater();
        delete card;
    }
    // The pointers in the map dangle after the loop, and the duplicate test below relies on an
    // empty map, so this must come before new cards are made.
    cards_.clear();
    if (!idCliente_) {
        mensagem_->setText(tr("Selecione um cliente para ver o histórico"));
        estados_->setCurrentIndex(0);
    } else if (linhas_.isEmpty()) {
        mensagem_->setText(tr("Nenhum produto pedido anteriormente"));
        estados_->setCurrentIndex(0);
    } else {
        estados_->setCurrentIndex(2);
    }
    // Counts cards built, not rows read, so skipped rows leave no hole and each insertion lands
    // just above the stretch.
    int posicao = 0;
    for (const DbRow &linha : std::as_const(linhas_)) {
        const qint64 id = linha.value(QStringLiteral("id_produto")).toLongLong();
        const auto produto = produtos_.constFind(id);
        // The first row of a product wins. Rows for 7, 9 and 7 give two cards, and the card of 7
        // shows the values of the first row.
        if (produto == produtos_.constEnd() || cards_.contains(id))
            continue;
        auto *card = new Card;
        card->idProduto = id;
        card->linha = linha;
        card->frame = new CardFrame;
        card->frame->setObjectName(QStringLiteral("historicoItem_%1").arg(id));
        card->frame->setProperty("role", "card");
        // The handlers capture the id rather than a pointer to the selection entry, because that
        // entry comes and goes as the card is toggled. Each editor handler looks it up again and
        // does nothing if it is gone.
        card->frame->onClique = [this, id] { alternar(id); };
        auto *coluna = new QVBoxLayout(card->frame);
        auto *cabecalho = new QHBoxLayout;
        card->check = new QCheckBox(card->frame);
        card->check->setObjectName(QStringLiteral("chkSelecionar"));
        connect(card->check, &QCheckBox::clicked, this, [this, id] { alternar(id); });
        cabecalho->addWidget(card->check);
        card->titulo = rotulo(produto->descricao, QStringLiteral("font-weight: 700;"));
        card->titulo->setObjectName(QStringLiteral("lblDescricao"));
        card->titulo->setWordWrap(true);
        cabecalho->addWidget(card->titulo, 1);
        QLabel *data =
            rotulo(formatarData(linha.value(QStringLiteral("data_ultimo_pedido")).isNull()
                                    ? std::nullopt
                                    : std::optional<QString>(
                                          linha.value(QStringLiteral("data_ultimo_pedido")).toString())),
                   QStringLiteral("background: %1; border-radius: 8px; padding: 2px 8px; font-size: 12px;")
                       .arg(css(tom(azul(), 0.12))));
        data->setObjectName(QStringLiteral("lblData"));
        cabecalho->addWidget(data);
        coluna->addLayout(cabecalho);

        card->editores = new QWidget(card->frame);
        auto *editores = new QHBoxLayout(card->editores);
        editores->setContentsMargins(0, 0, 0, 0);
        auto *qtdBloco = new QVBoxLayout;
        QLabel *qtdRotulo = rotulo(tr("Quantidade"));
        qtdRotulo->setProperty("role", "hint");
        qtdBloco->addWidget(qtdRotulo);
        auto *qtdLinha = new QHBoxLayout;
        QToolButton *menos = botaoIcone(&PaintedIcons::minus, azul(), {}, card->editores);
        menos->setObjectName(QStringLiteral("btnMenos"));
        card->quantidade = new QLineEdit(card->editores);
        card->quantidade->setObjectName(QStringLiteral("txtQuantidade"));
        card->quantidade->setAlignment(Qt::AlignCenter);
        QToolButton *mais = botaoIcone(&PaintedIcons::plus, azul(), {}, card->editores);
        mais->setObjectName(QStringLiteral("btnMais"));
        qtdLinha->addWidget(menos);
        qtdLinha->addWidget(card->quantidade, 1);
        qtdLinha->addWidget(mais);
        qtdBloco->addLayout(qtdLinha);
        editores->addLayout(qtdBloco, 1);
        const CampoDecimal preco =
            campoDecimal(tr("Preço Unitário"), QStringLiteral("R$ "), {}, nullptr, card->editores);
        card->preco = preco.edit;
        card->preco->setObjectName(QStringLiteral("txtPreco"));
        editores->addWidget(preco.widget, 1);
        coluna->addWidget(card->editores);
        // At 1 the button does nothing, so a whole quantity goes 3, 2, 1 and never reaches zero.
        // Taking the product out is done by toggling the card.
        connect(menos, &QToolButton::clicked, this, [this, id] {
            if (const auto s = selecionados_.constFind(id);
                s != selecionados_.constEnd() && s->quantidade > 1)
                atualizarQuantidade(id, s->quantidade - 1);
        });
        connect(mais, &QToolButton::clicked, this, [this, id] {
            if (const auto s = selecionados_.constFind(id); s != selecionados_.constEnd())
                atualizarQuantidade(id, s->quantidade + 1);
        });
        // Connected to textEdited, which only typing triggers. atualizarQuantidade rewrites the
        // field with setText, and with textChanged that would call this handler again.
        connect(card->quantidade, &QLineEdit::textEdited, this, [this, id](const QString &texto) {
            auto s = selecionados_.find(id);
            if (s == selecionados_.end())
                return;
            bool ok = false;
            const qlonglong lido = texto.trimmed().toLongLong(&ok);
            // Text that is not a whole number falls back to the current quantity, which is then
            // written back: with 5 selected, typing "5x" restores "5".
            const double valor = ok ? double(lido) : std::trunc(s->quantidade);
            if (valor <= 0)
                return; // the field keeps what was typed
            atualizarQuantidade(id, valor);
        });
        connect(card->preco, &QLineEdit::textEdited, this, [this, id](const QString &texto) {
            auto s = selecionados_.find(id);
            if (s == selecionados_.end())
                return;
            // A decimal comma is accepted as well as a point, so "12,5" is read as 12.5.
            // Unreadable text falls back to the price in force: the negotiated one if set,
            // otherwise the unit price.
            const std::optional<double> lido =
                OrderNumberText::parseDecimal(QString(texto).replace(u',', u'.'));
            const double valor = lido.value_or(s->precoNegociado.value_or(s->precoUnitario));
            // Written as a negated comparison so that NaN is rejected too. The selection keeps its
            // previous price, and the field is left as typed for now.
            if (!(valor > 0) || !std::isfinite(valor))
                return;
            // Typing only ever sets the negotiated price. The unit price stays as it came from the
            // row, so the order receives both.
            s->precoNegociado = FinancialPrecision::roundTo(valor);
            atualizarCard(*cards_[id]);
        });
        // The price is rewritten in its 4-decimal form once editing ends, not under the caret.
        connect(card->preco, &QLineEdit::editingFinished, this, [this, id] {
            // Text that was not accepted is also replaced here: after typing 0 over a price of
            // 9.50, leaving the field brings 9.50 back.
            const auto s = selecionados_.constFind(id);
            if (s != selecionados_.constEnd())
                cards_[id]->preco->setText(
                    FinancialPrecision::formatUnitPrice(s->precoNegociado.value_or(s->precoUnitario)));
        });

        auto *info = new QHBoxLayout;
        // Adds a caption with a value label under it and returns that label. It starts blank
        // because atualizarCard fills it in.
        const auto infoItem = [&](const QString &legenda, const QString &nome, bool destaque) {
            auto *bloco = new QVBoxLayout;
            QLabel *l = rotulo(legenda, QStringLiteral("color: gray; font-size: 11px;"));
            bloco->addWidget(l);
            QLabel *v = rotulo({}, destaque ? QStringLiteral("font-weight: 700; color: %1;").arg(css(azul()))
                                            : QString());
            v->setObjectName(nome);
            bloco->addWidget(v);
            info->addLayout(bloco, 1);
            return v;
        };
        card->infoQuantidade = infoItem(tr("Quantidade"), QStringLiteral("infoQuantidade"), false);
        card->infoPreco = infoItem(tr("Preço Unit."), QStringLiteral("infoPreco"), false);
        card->infoTotal = infoItem(tr("Total"), QStringLiteral("infoTotal"), true);
        coluna->addLayout(info);

        const std::optional<double> dp = numero(linha.value(QStringLiteral("desconto_percentual")));
        const std::optional<double> dv = numero(linha.value(QStringLiteral("desconto_valor")));
        const std::optional<double> ap = numero(linha.value(QStringLiteral("acrescimo_percentual")));
        const std::optional<double> av = numero(linha.value(QStringLiteral("acrescimo_valor")));
        // No editor changes discounts or surcharges, so the badges are built once from the row and
        // atualizarCard leaves them alone. A percentage and an amount can both be present, each
        // with its own badge.
        if (dp || dv || ap || av) {
            auto *badges = new FlowLayout(nullptr, ThemeMetrics::kSpaceXs);
            const auto badge = [&](const QString &rotuloTexto, const QString &valor, const QColor &cor,
                                   const QString &nome) {
                QLabel *b =
                    rotulo(rotuloTexto + QStringLiteral(": ") + valor,
                           QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 2px 8px;"
                                          " font-size: 12px;")
                               .arg(css(tom(cor, 0.12)), css(cor)));
                b->setObjectName(nome);
                badges->addWidget(b);
            };
            if (dp)
                badge(tr("Desconto"), OrderNumberText::fixed(*dp, 1) + u'%', verde(),
                      QStringLiteral("badgeDescontoPercentual"));
            if (dv)
                badge(tr("Desconto"), formatarMoeda(*dv), verde(), QStringLiteral("badgeDescontoValor"));
            if (ap)
                badge(tr("Acréscimo"), OrderNumberText::fixed(*ap, 1) + u'%', laranja(),
                      QStringLiteral("badgeAcrescimoPercentual"));
            if (av)
                badge(tr("Acréscimo"), formatarMoeda(*av), laranja(), QStringLiteral("badgeAcrescimoValor"));
            coluna->addLayout(badges);
        }
        listaLayout_->insertWidget(posicao++, card->frame);
        cards_.insert(id, card);
        // Needs the finished card, since it writes through the check box, title, editor and info
        // pointers without testing them.
        atualizarCard(*card);
    }
    atualizarBotaoAdicionar();
}

// Repaints one card from the current state. Quantity and negotiated price come from the selection
// if the product is selected, otherwise from the row; the rest is read from the row in both cases.
// It never writes to the two edit fields, so the price handler can call it on each keystroke
// without moving the caret.
void PedidoHistoricoProdutosPage::atualizarCard(Card &card) {
    const DbRow &linha = card.linha;
    const auto s = selecionados_.constFind(card.idProduto);
    const bool selecionado = s != selecionados_.constEnd();
    PedidoCalculosHelper::ValoresItem v;
    v.quantidade = selecionado ? s->quantidade : linha.value(QStringLiteral("quantidade")).toDouble();
    v.precoUnitario = FinancialPrecision::roundTo(linha.value(QStringLiteral("preco_unitario")).toDouble());
    if (selecionado)
        v.precoNegociado = s->precoNegociado;
    else if (const auto n = numero(linha.value(QStringLiteral("preco_negociado"))))
        v.precoNegociado = FinancialPrecision::roundTo(*n);
    v.descontoPercentual = numero(linha.value(QStringLiteral("desconto_percentual")));
    v.descontoValor = numero(linha.value(QStringLiteral("desconto_valor")));
    v.acrescimoPercentual = numero(linha.value(QStringLiteral("acrescimo_percentual")));
    v.acrescimoValor = numero(linha.value(QStringLiteral("acrescimo_valor")));
    // setChecked does not emit clicked, the signal wired to alternar, so bringing the mark in line
    // with the selection cannot toggle it again.
    card.check->setChecked(selecionado);
    card.check->setVisible(!somenteConsulta_);
    card.check->setEnabled(!somenteConsulta_);
    card.editores->setVisible(selecionado);
    // The object name in the selector keeps the border on the card itself. QLabel derives from
    // QFrame, so a plain QFrame rule would also draw it around the labels inside.
    card.frame->setStyleSheet(
        selecionado
            ? QStringLiteral("QFrame#%1 { background: %2; border: 2px solid %3; border-radius: 16px; }")
                  .arg(card.frame->objectName(), css(tom(azul(), 0.08)), css(azul()))
            : QString());
    card.titulo->setStyleSheet(
        selecionado ? QStringLiteral("QLabel { font-weight: 700; color: %1; }").arg(css(azul().darker(130)))
                    : QStringLiteral("QLabel { font-weight: 700; }"));
    card.infoQuantidade->setText(OrderNumberText::fixed(v.quantidade, 2));
    // The negotiated price takes precedence: with a unit price of 10 and a negotiated price of
    // 9.5, the card shows 9.5.
    card.infoPreco->setText(QStringLiteral("R$ ") +
                            FinancialPrecision::formatUnitPrice(v.precoNegociado.value_or(v.precoUnitario)));
    card.infoTotal->setText(formatarMoeda(PedidoCalculosHelper::recalcularValorTotalItem(v)));
}

// Selects or deselects a product, from a click on the card or on its check box.
void PedidoHistoricoProdutosPage::alternar(qint64 idProduto) {
    // The mode is tested here as well because view mode hides only the check box, and clicks on
    // the frame still arrive. The map tests matter because operator[] below would insert a null
    // card for an unknown id.
    if (somenteConsulta_ || !produtos_.contains(idProduto) || !cards_.contains(idProduto))
        return;
    Card &card = *cards_[idProduto];
    // remove tells whether the product was selected, so one call both tests and deselects. Edits
    // made to quantity and price are dropped with the entry.
    if (selecionados_.remove(idProduto)) {
        ordemSelecao_.removeAll(idProduto);
    } else {
        const DbRow &linha = card.linha;
        // The entry takes its own copy of the product and the row's values, so later edits leave
        // the row untouched and selecting again starts from the history values.
        ItemSelecionado s;
        s.produto = produtos_[idProduto];
        s.quantidade = linha.value(QStringLiteral("quantidade")).toDouble();
        s.precoUnitario =
            FinancialPrecision::roundTo(linha.value(QStringLiteral("preco_unitario")).toDouble());
        if (const auto n = numero(linha.value(QStringLiteral("preco_negociado"))))
            s.precoNegociado = FinancialPrecision::roundTo(*n);
        s.descontoPercentual = numero(linha.value(QStringLiteral("desconto_percentual")));
        s.descontoValor = numero(linha.value(QStringLiteral("desconto_valor")));
        s.acrescimoPercentual = numero(linha.value(QStringLiteral("acrescimo_percentual")));
        s.acrescimoValor = numero(linha.value(QStringLiteral("acrescimo_valor")));
        selecionados_.insert(idProduto, s);
        ordemSelecao_.append(idProduto);
        // The field shows whole units only, while the entry keeps the stored quantity: 2.5 appears
        // as 2 here and stays 2.5 in the selection until it is edited.
        card.quantidade->setText(OrderNumberText::fixed(std::trunc(s.quantidade), 0));
        card.preco->setText(FinancialPrecision::formatUnitPrice(s.precoNegociado.value_or(s.precoUnitario)));
    }
    atualizarCard(card);
    atualizarBotaoAdicionar();
}

void PedidoHistoricoProdutosPage::atualizarQuantidade(qint64 idProduto, double quantidade) {
    auto s = selecionados_.find(idProduto);
    if (s == selecionados_.end())
        return;
    // Edited quantities are whole numbers, with halves rounded away from zero: 3.5 becomes 4.
    s->quantidade = std::round(quantidade);
    Card &card = *cards_[idProduto];
    card.quantidade->setText(OrderNumberText::fixed(s->quantidade, 0));
    atualizarCard(card);
}

// Hands the picked products to the callback in the order they were picked, then reports how many
// were added.
void PedidoHistoricoProdutosPage::adicionarSelecionados() {
    if (selecionados_.isEmpty())
        return;
    // The items are copied out first so that the selection, cards and button are already reset
    // when the callback runs. The loop then depends on nothing that the callback could change
    // through this page.
    QList<ItemSelecionado> entregues;
    for (const qint64 id : std::as_const(ordemSelecao_))
        entregues.append(selecionados_.value(id));
    selecionados_.clear();
    ordemSelecao_.clear();
    for (Card *card : std::as_const(cards_))
        atualizarCard(*card);
    adicionar_->hide();
    // Only what the order took is told: a refusal is the order's to say, and a product already
    // there waits for the seller's answer to its question.
    int adicionados = 0;
    for (const ItemSelecionado &s : entregues) {
        // Without a callback the first item counts as refused, so nothing is reported as added.
        const Entrega entrega = onAdicionar_ ? onAdicionar_(s.toPedidoItem(), s.produto) : Entrega::recusado;
        // A refusal ends the run: the products after it are not offered, and the success message
        // is not shown.
        if (entrega == Entrega::recusado)
            return;
        // The comparison adds 1 or 0. For three products of which the second was neither added nor
        // refused, the count is 2.
        adicionados += entrega == Entrega::adicionado;
    }
    if (adicionados > 0)
        MessageBar::success(this, tr("%1 produto(s) adicionado(s) ao pedido").arg(adicionados), 2000);
}
