/*
 * Presents one product as a card whose fields, buttons and packaging chips edit either a candidate
 * for the order or the item already in it. mostrarProduto() reads the product's data and starts
 * the row over; from then on the two fields, the minus and plus buttons and the chips work on one
 * shared state of quantity, prices, mode and chosen packaging. While the product is in the order,
 * accepted edits go straight out through the `enviar_` callback. atualizarTextos() derives the
 * labels, the button and the card's frame from that state, so it has to run after a change of
 * price, packaging, mode or order membership.
 */
#include "modules/order/widgets/ProdutoPickerRow.h"

#include "database/DatabaseHelper.h"
#include "modules/order/FinancialPrecision.h"
#include "modules/order/OrderNumberText.h"
#include "modules/order/PedidoItemPrecos.h"
#include "modules/order/widgets/OrderUi.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/CommaToDotValidator.h"
#include "widgets/FlowLayout.h"
#include "widgets/MessageBar.h"
#include "widgets/PaintedIcons.h"

#include <QButtonGroup>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace OrderUi;

namespace {

constexpr int kFoto = 64;

// std::round takes halves away from zero: 2.5 becomes "3" and 0.08 becomes "0".
QString semDecimais(double v) {
    return QString::number(std::round(v), 'f', 0);
}

} // namespace

// The database is held by reference and must outlive the row, while the price table is copied, so
// a table chosen later does not reach a row already built. The three callbacks may be empty: each
// is tested before it is called.
ProdutoPickerRow::ProdutoPickerRow(DatabaseHelper &database, const std::optional<TabelaPreco> &tabela,
                                   Enviar enviar, std::function<void(const Produto &)> remover,
                                   std::function<std::optional<PedidoItem>(qint64)> buscarItem,
                                   QWidget *parent)
    : QFrame(parent)
    , database_(database)
    , tabela_(tabela)
    , enviar_(std::move(enviar))
    , remover_(std::move(remover))
    , buscarItem_(std::move(buscarItem)) {
    setObjectName(QStringLiteral("produtoLivre"));
    setProperty("role", "card");
    coluna_ = new QVBoxLayout(this);
    auto *coluna = coluna_;
    coluna->setContentsMargins(ThemeMetrics::kSpaceM, ThemeMetrics::kSpaceM, ThemeMetrics::kSpaceM,
                               ThemeMetrics::kSpaceM);
    coluna->setSpacing(ThemeMetrics::kSpaceS);

    auto *topo = new QHBoxLayout;
    foto_ = new QLabel(this);
    foto_->setFixedSize(kFoto, kFoto);
    topo->addWidget(foto_, 0, Qt::AlignTop);
    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    descricao_ = rotulo(QString(), QStringLiteral("font-weight: 700;"));
    descricao_->setObjectName(QStringLiteral("lblDescricao"));
    textos->addWidget(descricao_);
    codigoBarras_ = rotulo(QString(), QStringLiteral("color: gray;"));
    codigoBarras_->setObjectName(QStringLiteral("lblCodigoBarras"));
    textos->addWidget(codigoBarras_);
    codigo_ = rotulo(QString(), QStringLiteral("color: gray;"));
    codigo_->setObjectName(QStringLiteral("lblCodigo"));
    textos->addWidget(codigo_);
    precos_ = rotulo(QString());
    precos_->setObjectName(QStringLiteral("lblPrecos"));
    textos->addWidget(precos_);
    topo->addLayout(textos, 1);
    coluna->addLayout(topo);

    auto *campos = new QHBoxLayout;
    campos->setSpacing(ThemeMetrics::kSpaceL);
    auto *blocoQtd = new QVBoxLayout;
    rotuloQuantidade_ = rotulo(QString(), QStringLiteral("font-weight: 600;"));
    rotuloQuantidade_->setObjectName(QStringLiteral("lblQuantidade"));
    multiplo_ =
        rotulo(tr("(Múltiplo = 1)"), QStringLiteral("font-style: italic; color: gray; font-size: 11px;"));
    multiplo_->setObjectName(QStringLiteral("lblMultiplo"));
    blocoQtd->addWidget(rotuloQuantidade_);
    blocoQtd->addWidget(multiplo_);
    auto *linhaQtd = new QHBoxLayout;
    auto *menos = botaoIcone(&PaintedIcons::minus, AppTheme::current().colors.accent, tr("Diminuir"), this);
    menos->setObjectName(QStringLiteral("btnMenos"));
    txtQtd_ = new QLineEdit(QStringLiteral("1"), this);
    txtQtd_->setObjectName(QStringLiteral("txtQtd"));
    txtQtd_->setAlignment(Qt::AlignCenter);
    txtQtd_->setMaximumWidth(110);
    auto *mais = botaoIcone(&PaintedIcons::plus, AppTheme::current().colors.accent, tr("Aumentar"), this);
    mais->setObjectName(QStringLiteral("btnMais"));
    linhaQtd->addWidget(menos);
    linhaQtd->addWidget(txtQtd_);
    linhaQtd->addWidget(mais);
    blocoQtd->addLayout(linhaQtd);
    campos->addLayout(blocoQtd);

    auto *blocoPreco = new QVBoxLayout;
    rotuloPreco_ = rotulo(QString(), QStringLiteral("font-weight: 600;"));
    rotuloPreco_->setObjectName(QStringLiteral("lblPreco"));
    semCaixa_ =
        rotulo(tr("(Sem caixa)"), QStringLiteral("font-style: italic; color: gray; font-size: 11px;"));
    semCaixa_->setObjectName(QStringLiteral("lblSemCaixa"));
    blocoPreco->addWidget(rotuloPreco_);
    blocoPreco->addWidget(semCaixa_);
    auto *linhaPreco = new QHBoxLayout;
    linhaPreco->addWidget(rotulo(QStringLiteral("R$ ")));
    txtPreco_ = new QLineEdit(this);
    txtPreco_->setObjectName(QStringLiteral("txtPreco"));
    txtPreco_->setAlignment(Qt::AlignCenter);
    CommaToDotValidator::attach(txtPreco_);
    linhaPreco->addWidget(txtPreco_, 1);
    blocoPreco->addLayout(linhaPreco);
    campos->addLayout(blocoPreco, 1);
    coluna->addLayout(campos);

    aviso_ =
        rotulo(QString(),
               QStringLiteral("color: %1; font-size: 12px;").arg(AppTheme::current().colors.error.name()));
    aviso_->setObjectName(QStringLiteral("lblAviso"));
    aviso_->setWordWrap(true);
    // Starts hidden with an empty text, the pairing mostrarAviso() relies on when it skips a text
    // that has not changed.
    aviso_->hide();
    coluna->addWidget(aviso_);

    botao_ = new QPushButton(this);
    botao_->setObjectName(QStringLiteral("btnAddRemove"));
    coluna->addWidget(botao_);

    connect(menos, &QToolButton::clicked, this, [this] { somar(-1); });
    connect(mais, &QToolButton::clicked, this, [this] { somar(1); });
    // textEdited fires for the user's typing but not for setText(). The row can therefore fill its
    // own fields without running these handlers, and somar() has to send its new quantity itself.
    connect(txtQtd_, &QLineEdit::textEdited, this, &ProdutoPickerRow::quantidadeEditada);
    connect(txtPreco_, &QLineEdit::textEdited, this, &ProdutoPickerRow::precoEditado);
    connect(botao_, &QPushButton::clicked, this, &ProdutoPickerRow::adicionarOuRemover);
    // Nothing in this class shows the row again, mostrarProduto() included: whoever hands it a
    // product also makes it visible.
    hide();
}

// The state is stored first because everything below reads it: the chips come from `embalagens_`,
// and recomecar() needs the product, the mode and the order flag.
void ProdutoPickerRow::mostrarProduto(const Produto &produto, bool modoCaixa, bool noPedido) {
    produto_ = produto;
    modoCaixa_ = modoCaixa;
    noPedido_ = noPedido;
    // Set before recomecar(), since atualizarTextos() builds the card's style selector from the
    // object name. A product without an id becomes produto_0.
    setObjectName(QStringLiteral("produto_%1").arg(produto.id.value_or(0)));
    QByteArray bytes;
    // Emptied before the read, so a failed one cannot leave the previous product's packagings
    // under this product.
    embalagens_.clear();
    // A database error costs the row its photo or chips, not the whole card. The photo is read
    // first, so if that throws the packagings are not read either and no chips appear.
    try {
        if (produto.id) {
            if (const auto row = database_.getProdutoFotoPadrao(*produto.id))
                bytes = row->foto.value_or(QByteArray());
            embalagens_ = database_.getEmbalagensByProduto(*produto.id);
        }
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [PICKER] produto não lido:" << error.what();
    }
    foto_->setPixmap(miniaturaProduto(bytes, produto.descricao, kFoto));
    descricao_->setText(produto.descricao);
    codigoBarras_->setText(tr("Cód. Barras: ") + produto.codigoBarras.value_or(QString()));
    codigoBarras_->setVisible(produto.codigoBarras.has_value());
    codigo_->setText(tr("Código: ") + produto.codigo.value_or(QString()));
    codigo_->setVisible(produto.codigo.has_value());
    montarChips();
    recomecar();
}

// Brings a reused row back to one unit or box, with no packaging and no price left from its last
// product. The packaging goes first because emCaixas() depends on it, and that decides which price
// the later steps put in the field.
void ProdutoPickerRow::recomecar() {
    mostrarAviso(QString());
    embalagem_.reset();
    if (chips_ && chips_->button(-1))
        chips_->button(-1)->setChecked(true);
    quantidade_ = 1;
    mostrarQuantidade(1);
    precoUnitario_.reset();
    precoCaixa_.reset();
    txtPreco_->clear();
    if (noPedido_ && produto_.id)
        carregarItemExistente();
    carregarPreco();
    atualizarTextos();
}

void ProdutoPickerRow::setModoCaixa(bool modoCaixa, bool noPedido) {
    if (modoCaixa == modoCaixa_)
        return;
    // Taken before `modoCaixa_` changes, because the conversion below needs to know what the
    // present count stands for.
    const bool eraEmCaixas = emCaixas();
    modoCaixa_ = modoCaixa;
    if (embalagem_) {
        // Packages are neither units nor boxes: the row keeps its count and price as they are.
        atualizarTextos();
        return;
    }
    noPedido_ = noPedido;
    // A product in the order shows its item in the new mode: the exact quantity and the price
    // the order holds, so nothing needs to be sent.
    if (noPedido_ && produto_.id && carregarItemExistente()) {
        mostrarAviso(motivoRecusa());
        atualizarTextos();
        return;
    }
    // Otherwise the row converts its own quantity (3 boxes of 12 are 36 units) and keeps its
    // price, typed or not, shown per box or per unit.
    if (precoUnitario_) {
        // With no packaging chosen and the mode just flipped, the count moves either out of boxes
        // or into them. With 12 to a box, 5 units become 0.4167 boxes and the field shows "0", but
        // the exact value is kept, so flipping back gives 5 units again.
        if (temCaixa())
            quantidade_ = eraEmCaixas ? quantidade_ * fracao() : quantidade_ / fracao();
        mostrarQuantidade(quantidade_);
        if (emCaixas()) {
            // Derived again from the unit price, which does not depend on the mode: 2.50 a unit at
            // 12 to a box shows 30.00.
            precoCaixa_ = FinancialPrecision::roundTo(*precoUnitario_ * fracao());
            mostrarPreco(*precoCaixa_);
        } else {
            mostrarPreco(*precoUnitario_);
        }
    }
    mostrarAviso(motivoRecusa());
    atualizarTextos();
}

// Quantity, prices and packaging are left in place here; recomecar() clears them when the next
// product arrives.
void ProdutoPickerRow::liberar() {
    // Hidden, the row also gives up the focus: typing never goes on into its next product.
    mostrarAviso(QString());
    produto_ = Produto();
    setObjectName(QStringLiteral("produtoLivre"));
    hide();
}

void ProdutoPickerRow::montarChips() {
    // The button group, the layout and the chips all belong to this widget and go with it, so
    // `chips_` is only set to null and never deleted by itself.
    delete chipsLinha_;
    chipsLinha_ = nullptr;
    chips_ = nullptr;
    if (embalagens_.isEmpty())
        return;
    chipsLinha_ = new QWidget(this);
    chipsLinha_->setObjectName(QStringLiteral("chipsEmbalagem"));
    auto *fluxo = new FlowLayout(chipsLinha_, ThemeMetrics::kSpaceS);
    chips_ = new QButtonGroup(chipsLinha_);
    QPushButton *unidadeChip = segmento(tr("Unidade"), QStringLiteral("chipUnidade"), chipsLinha_);
    unidadeChip->setChecked(true);
    chips_->addButton(unidadeChip, -1);
    fluxo->addWidget(unidadeChip);
    connect(unidadeChip, &QPushButton::clicked, this, [this] { escolherEmbalagem(std::nullopt); });
    for (int i = 0; i < embalagens_.size(); ++i) {
        const ProdutoEmbalagem &e = embalagens_[i];
        // A packaging without a price still gets its chip, with a dash. Choosing it empties the
        // price field for the user to fill in.
        const QString preco = e.precoPacote ? OrderNumberText::fixed(*e.precoPacote, 2) : QStringLiteral("—");
        QPushButton *chip = segmento(e.descricaoExibicao() + QStringLiteral(" · R$ ") + preco,
                                     QStringLiteral("chipEmbalagem_%1").arg(i), chipsLinha_);
        chips_->addButton(chip, i);
        fluxo->addWidget(chip);
        // The index is captured by value and points into `embalagens_`. It stays valid because
        // mostrarProduto() replaces the list and the chips together; changing the list alone would
        // leave chips pointing at the wrong packaging.
        connect(chip, &QPushButton::clicked, this, [this, i] { escolherEmbalagem(i); });
    }
    // Position 1 lies between the photo and text block and the quantity and price fields.
    coluna_->insertWidget(1, chipsLinha_);
}

// Units in one box; a product without the value counts as 1, which temCaixa() takes as having no
// box. Code that divides by it first checks temCaixa() or emCaixas(), so a stored 0 is never a
// divisor.
double ProdutoPickerRow::fracao() const {
    return produto_.fracaoQtde.value_or(1.0);
}

QString ProdutoPickerRow::unidade() const {
    return produto_.unidade && !produto_.unidade->isEmpty() ? *produto_.unidade : QStringLiteral("UN");
}

// Remembers the exact text it writes, so motivoRecusa() can tell a rounded display from something
// the user typed. It does not touch `quantidade_`: callers set that themselves.
void ProdutoPickerRow::mostrarQuantidade(double q) {
    preenchendo_ = true;
    quantidadeMostrada_ = semDecimais(q);
    txtQtd_->setText(quantidadeMostrada_);
    preenchendo_ = false;
}

void ProdutoPickerRow::mostrarPreco(double v) {
    txtPreco_->setText(FinancialPrecision::formatUnitPrice(v));
}

// When the lookup throws, the prices and the field stay as they were. If there is no price at all
// by then, adicionarOuRemover() asks for one.
void ProdutoPickerRow::carregarPreco() {
    try {
        const double preco = PedidoItemPrecos::obterPrecoProduto(database_, produto_, tabela_);
        precoUnitario_ = FinancialPrecision::roundTo(preco);
        // Multiplied before rounding, so the rounding error of one unit is not repeated for each
        // unit in the box.
        precoCaixa_ = FinancialPrecision::roundTo(preco * fracao());
        mostrarPreco(emCaixas() ? *precoCaixa_ : *precoUnitario_);
    } catch (const std::exception &error) {
        qWarning().noquote() << "⚠️ [PICKER] preço não lido:" << error.what();
    }
}

// Both callers reach this with no packaging chosen, so the mode test below agrees with emCaixas()
// and the count matches the price shown.
bool ProdutoPickerRow::carregarItemExistente() {
    if (!buscarItem_)
        return false;
    const std::optional<PedidoItem> item = buscarItem_(*produto_.id);
    if (!item)
        return false;
    double q = item->quantidade;
    // The order's item counts units: 30 units at 12 to a box are 2.5 boxes, shown as "3" while
    // `quantidade_` holds 2.5.
    if (temCaixa() && modoCaixa_)
        q = q / fracao();
    // A negotiated price takes precedence over the item's regular unit price.
    const double p = item->precoNegociado ? *item->precoNegociado : item->precoUnitario;
    quantidade_ = q; // exact; only the field shows it rounded
    mostrarQuantidade(q);
    precoUnitario_ = FinancialPrecision::roundTo(p);
    precoCaixa_ = FinancialPrecision::roundTo(p * fracao());
    mostrarPreco(emCaixas() ? *precoCaixa_ : *precoUnitario_);
    return true;
}

// Judges the fields without changing anything. Quantity text that cannot be read is not refused,
// as quantidadeEditada() counts it as 1, and an empty price passes too: adicionarOuRemover() deals
// with a missing price.
QString ProdutoPickerRow::motivoRecusa() const {
    // The field may show the row's own quantity rounded (a twelfth of a box shows 0): that one
    // counts as `quantidade` holds it.
    const std::optional<double> quantidade = txtQtd_->text() == quantidadeMostrada_
                                                 ? std::optional(quantidade_)
                                                 : OrderNumberText::parseDecimal(txtQtd_->text());
    if (quantidade && *quantidade <= 0)
        return tr("A quantidade deve ser maior que zero.");
    if (!txtPreco_->text().trimmed().isEmpty()) {
        const std::optional<double> preco = OrderNumberText::parseDecimal(txtPreco_->text());
        if (!preco || *preco < 0)
            return tr("Preço inválido: digite um número, como 12.50.");
    }
    return {};
}

// Text and visibility change together, so an unchanged text means there is nothing to do.
void ProdutoPickerRow::mostrarAviso(const QString &texto) {
    if (aviso_->text() == texto)
        return;
    aviso_->setText(texto);
    aviso_->setVisible(!texto.isEmpty());
}

// Gives the price of one unit, or nothing when none can be worked out. With a packaging the field
// holds the price of the whole package and is divided by its size: 60.00 for a package of 24 is
// 2.50 a unit. If the field cannot be read, the packaging's own price is used, and a size of 0 or
// less gives nothing rather than a division by zero.
std::optional<double> ProdutoPickerRow::precoParaPedido() const {
    if (!embalagem_)
        return precoUnitario_;
    if (embalagem_->embalagem > 0) {
        if (const auto v = OrderNumberText::parseDecimal(txtPreco_->text()))
            return FinancialPrecision::roundTo(*v / embalagem_->embalagem);
        if (embalagem_->precoPacote)
            return *embalagem_->precoPacote / embalagem_->embalagem;
    }
    return std::nullopt;
}

// Passes on edits of a product already in the order. adicionarOuRemover() has to call `enviar_`
// directly, because `noPedido_` is still false while it adds and this would return early.
void ProdutoPickerRow::enviar(double quantidade) {
    const std::optional<double> preco = precoParaPedido();
    if (!noPedido_ || preenchendo_ || !preco || quantidade <= 0 || !enviar_)
        return;
    // The quantity goes out as the row counts it, in packages, boxes or units; the mode and the
    // packaging go with it so that the receiver can tell which.
    enviar_(produto_, quantidade, *preco, modoCaixa_, embalagem_);
}

void ProdutoPickerRow::quantidadeEditada() {
    // Must come before motivoRecusa(). If the row showed "0" for a twelfth of a box and the user
    // types 0 over it, the text would still match and the zero would pass as 0.083.
    quantidadeMostrada_.clear(); // typed: the text is the user's now
    mostrarAviso(motivoRecusa());
    const std::optional<double> v = OrderNumberText::parseDecimal(txtQtd_->text());
    // An empty or unreadable field counts as 1, and that 1 is also what the order receives.
    const double q = v.value_or(1.0);
    if (q <= 0)
        return; // a quantity of 0 or less is refused: the order and the row keep theirs
    quantidade_ = q;
    enviar(q);
}

void ProdutoPickerRow::precoEditado() {
    mostrarAviso(motivoRecusa());
    // Text that is no number, or is negative, leaves the stored prices untouched and sends nothing
    // from here.
    const std::optional<double> v = OrderNumberText::parseDecimal(txtPreco_->text());
    if (!v || *v < 0)
        return;
    // In box mode 30.00 typed at 12 to a box is stored as 30.00 a box and 2.50 a unit; in unit
    // mode 2.50 gives the same pair. With a packaging the unit price is left alone, because
    // precoParaPedido() then works from the field itself.
    if (embalagem_ || emCaixas()) {
        precoCaixa_ = FinancialPrecision::roundTo(*v);
        if (!embalagem_)
            precoUnitario_ = FinancialPrecision::roundTo(*v / fracao());
    } else {
        precoUnitario_ = FinancialPrecision::roundTo(*v);
        precoCaixa_ = FinancialPrecision::roundTo(*v * fracao());
    }
    // Refreshes the price lines but writes neither field, so the text being typed and its cursor
    // are not disturbed.
    atualizarTextos();
    // Sends the stored quantity, not the field's text: an item of 2.5 boxes stays 2.5 when only
    // its price changes.
    enviar(quantidade_);
}

// Steps from the number in the field, not from the exact quantity: 2.5 boxes shown as "3" go to 4.
// The minus button stops at 1, so taking a product out of the order is left to the remove button.
void ProdutoPickerRow::somar(int delta) {
    const double atual = OrderNumberText::parseDecimal(txtQtd_->text()).value_or(1.0);
    if (delta < 0 && atual <= 1)
        return;
    const double novo = atual + delta;
    txtQtd_->setText(semDecimais(novo));
    // Set before motivoRecusa(), which reads `quantidade_` whenever the text equals the one the
    // row last wrote.
    quantidade_ = std::round(novo);
    mostrarAviso(motivoRecusa());
    enviar(quantidade_);
}

void ProdutoPickerRow::escolherEmbalagem(std::optional<int> indice) {
    if (!indice) {
        if (!embalagem_)
            return;
        embalagem_.reset();
        // Reading `precoCaixa_` here is sound because each place that sets the unit price sets the
        // box price as well, and recomecar() clears both.
        if (precoUnitario_)
            mostrarPreco(emCaixas() ? *precoCaixa_ : *precoUnitario_);
        atualizarTextos();
        if (noPedido_ && precoUnitario_ && quantidade_ > 0 && enviar_)
            enviar_(produto_, quantidade_, *precoUnitario_, modoCaixa_, std::nullopt);
        return;
    }
    const ProdutoEmbalagem e = embalagens_[*indice];
    // A click on the chip already chosen does nothing; otherwise it would replace a price the user
    // typed with the packaging's own.
    if (embalagem_ && embalagem_->id == e.id)
        return;
    embalagem_ = e;
    if (e.precoPacote)
        mostrarPreco(*e.precoPacote);
    else
        txtPreco_->clear(); // nothing is sent until a package price is typed
    if (noPedido_ && produto_.id && buscarItem_) {
        const std::optional<PedidoItem> item = buscarItem_(*produto_.id);
        // Restates the order's units as packages: 50 units in packages of 24 give 2.08, hence 2.
        // Below one whole package the count stays as it is, since rounding could bring it to 0.
        if (item && e.embalagem > 0 && item->quantidade >= e.embalagem) {
            quantidade_ = std::round(item->quantidade / e.embalagem);
            mostrarQuantidade(quantidade_);
        }
    }
    atualizarTextos();
    // Goes out at once only when the packaging has a price and a size to divide it by. Without a
    // price, the first send waits for precoEditado().
    if (noPedido_ && e.precoPacote && e.embalagem > 0 && enviar_) {
        const double q = OrderNumberText::parseDecimal(txtQtd_->text()).value_or(quantidade_);
        if (q > 0)
            enviar_(produto_, q, *e.precoPacote / e.embalagem, modoCaixa_, embalagem_);
    }
}

void ProdutoPickerRow::adicionarOuRemover() {
    if (noPedido_) {
        // The product is removed by its identity, so one without an id stays in the order and the
        // button does not change.
        if (!produto_.id) {
            MessageBar::warning(this, tr("Não foi possível remover: produto sem identificação."), 4000);
            return;
        }
        if (remover_)
            remover_(produto_);
        // Quantity, price and packaging are kept, so the product can be added again just as it
        // stands.
        noPedido_ = false;
        atualizarTextos();
        return;
    }
    // Refused with its reason in the row: a quantity of 0 or less, a price that is no number,
    // or no price at all (a packaging without one, until it is typed).
    QString motivo = motivoRecusa();
    // motivoRecusa() may have judged only the field's text, while `quantidade_` is the number sent
    // below, so it is checked on its own.
    if (motivo.isEmpty() && quantidade_ <= 0)
        motivo = tr("A quantidade deve ser maior que zero.");
    const std::optional<double> preco = precoParaPedido();
    if (motivo.isEmpty() && !preco)
        motivo = tr("Informe o preço.");
    mostrarAviso(motivo);
    if (!motivo.isEmpty())
        return;
    // `preco` holds a value here: without one `motivo` would have been filled in and the method
    // would have returned.
    if (enviar_)
        enviar_(produto_, quantidade_, *preco, modoCaixa_, embalagem_);
    noPedido_ = true;
    atualizarTextos();
}

// Works only from the row's state and leaves the quantity and price fields alone, so it can run in
// the middle of typing.
void ProdutoPickerRow::atualizarTextos() {
    const double f = fracao();
    if (embalagem_) {
        // Comes from the packaging's own price, not from what is typed in the field, with four
        // decimals because the division seldom ends evenly: 10.00 for 3 units shows 3.3333.
        const QString unitario =
            embalagem_->precoPacote && embalagem_->embalagem > 0
                ? QString::number(*embalagem_->precoPacote / embalagem_->embalagem, 'f', 4)
                : QStringLiteral("—");
        const QString pacote = embalagem_->precoPacote ? OrderNumberText::fixed(*embalagem_->precoPacote, 2)
                                                       : QStringLiteral("—");
        precos_->setText(
            tr("Preço (%1): R$ %2/un · Pacote R$ %3").arg(embalagem_->descricaoExibicao(), unitario, pacote));
    } else {
        QStringList linhas;
        if (precoUnitario_)
            linhas << tr("Preço Unitário: R$ ") + FinancialPrecision::formatUnitPrice(*precoUnitario_);
        if (temCaixa() && precoCaixa_)
            linhas << tr("Preço Caixa (%1 %2): R$ %3")
                          .arg(QString::number(f, 'f', 0), unidade(),
                               FinancialPrecision::formatUnitPrice(*precoCaixa_));
        if (!temCaixa() && embalagens_.isEmpty())
            linhas << tr("Múltiplo: 1 (sem caixa disponível)");
        precos_->setText(linhas.join(u'\n'));
    }
    if (embalagem_)
        rotuloQuantidade_->setText(tr("Quantidade (caixas)"));
    else if (modoCaixa_ && temCaixa())
        rotuloQuantidade_->setText(tr("Quantidade (Caixas)"));
    else
        rotuloQuantidade_->setText(tr("Quantidade (%1)").arg(unidade()));
    multiplo_->setVisible(modoCaixa_ && !temCaixa() && !embalagem_);
    rotuloPreco_->setText(embalagem_ || (modoCaixa_ && temCaixa()) ? tr("Preço (Caixa)")
                                                                   : tr("Preço (Unitário)"));
    semCaixa_->setVisible(modoCaixa_ && !temCaixa());
    // Style sheets are set only on a change: each one restyles the row's every child.
    if (botaoRemover_ != noPedido_) {
        botaoRemover_ = noPedido_;
        if (noPedido_) {
            botao_->setText(tr("REMOVER DO PEDIDO"));
            botao_->setIcon(PaintedIcons::trash(Qt::white));
            botao_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                                 "border-radius: 10px; padding: 8px; font-weight: 700; }")
                                      .arg(css(vermelho())));
        } else {
            botao_->setText(tr("Adicionar ao Pedido"));
            botao_->setIcon(PaintedIcons::cart(Qt::white));
            botao_->setStyleSheet(QString());
        }
    }
    // The selector names this row, so the blue frame stays on the card and does not spread to the
    // widgets inside it.
    const QString estilo =
        embalagem_ ? QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                         .arg(objectName(), css(tom(azul(), 0.08)), css(tom(azul(), 0.6)))
                   : QString();
    if (estilo != estiloCartao_) {
        estiloCartao_ = estilo;
        setStyleSheet(estilo);
    }
}
