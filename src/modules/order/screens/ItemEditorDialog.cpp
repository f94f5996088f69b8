/*
 * Edits one order item in a dialog and hands back a new PedidoItem through the salvo signal; the
 * database is read once, in abrir, and not written here. The fields hold the typed texts, while
 * the chosen packaging, the box mode and the two adjustment modes say how to read them. Changes to
 * the numbers or modes lead to atualizar, which redraws labels, refusals and preview from that
 * state. itemDigitado converts the same state to units and a unit price, both for salvar and for
 * measuring an R$ discount.
 */
#include "modules/order/screens/ItemEditorDialog.h"

#include "database/DatabaseHelper.h"
#include "modules/order/FinancialPrecision.h"
#include "modules/order/OrderNumberText.h"
#include "modules/order/PedidoCalculosHelper.h"
#include "modules/order/PedidoItemPrecos.h"
#include "modules/order/ValorDigitado.h"
#include "modules/order/widgets/OrderUi.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/CommaToDotValidator.h"
#include "widgets/DialogPlacement.h"
#include "widgets/FlowLayout.h"
#include "widgets/MessageBar.h"
#include "widgets/PaintedIcons.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace OrderUi;

namespace {

// Halves round away from zero, so 2.5 gives "3".
QString semDecimais(double valor) {
    return OrderNumberText::fixed(std::round(valor), 0);
}

// The exact quantity in its shortest form ("2", "2.5"), so an untouched field keeps it.
QString quantidadeExata(double valor) {
    // Format 'f' writes plain digits without an exponent, for large quantities too.
    return QString::number(valor, 'f', QLocale::FloatingPointShortest);
}

// An absent value gives an empty field, which itemDigitado reads back as absent.
QString duasCasas(const std::optional<double> &valor) {
    return valor ? OrderNumberText::fixed(*valor, 2) : QString();
}

} // namespace

// Does all the database reading before the dialog exists, so the constructor works on plain
// values. open returns at once and the result comes later through salvo, which the caller connects
// on the returned pointer. That pointer must not be used after the dialog closes, since
// WA_DeleteOnClose deletes it.
ItemEditorDialog *ItemEditorDialog::abrir(QWidget *parent, DatabaseHelper &database, const Produto &produto,
                                          const PedidoItem &item, const std::optional<TabelaPreco> &tabela,
                                          qint64 idPedido) {
    const double sugerido = PedidoItemPrecos::obterPrecoProduto(database, produto, tabela);
    // A product without an id has no packagings to look up; the empty list then leaves out the row
    // of chips.
    const QList<ProdutoEmbalagem> embalagens =
        produto.id ? database.getEmbalagensByProduto(*produto.id) : QList<ProdutoEmbalagem>{};
    auto *dialog = new ItemEditorDialog(produto, item, sugerido, embalagens, idPedido, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

// Takes the start modes from the item, builds the widgets from top to bottom, fills the fields and
// only then connects their signals. atualizar touches widgets from nearly all the build methods,
// so it must not run before the last of them.
ItemEditorDialog::ItemEditorDialog(const Produto &produto, const PedidoItem &item, double precoSugerido,
                                   const QList<ProdutoEmbalagem> &embalagens, qint64 idPedido,
                                   QWidget *parent)
    : QDialog(parent)
    , produto_(produto)
    , item_(item)
    , precoSugerido_(precoSugerido)
    , embalagens_(embalagens)
    , idPedido_(idPedido) {
    setObjectName(QStringLiteral("itemEditorDialog"));
    setWindowTitle(tr("Editar Item"));
    setModal(true);
    setMinimumSize(480, 680);
    const double f = fracao();
    // Starts in box mode when the quantity makes whole boxes. With 12 units to a box, 24 leaves no
    // remainder and opens as 2 boxes; 30 leaves 6 and opens in units. The 0.01 tolerates a tiny
    // remainder in the stored number.
    modoCaixa_ = f > 1.0 && std::fmod(item.quantidade, f) < 0.01;
    // The percentage wins when an item carries both kinds, and saving then keeps just the
    // percentage. The increase below follows the same rule.
    modoDesconto_ = item.descontoPercentual ? Modo::percentual
                    : item.descontoValor    ? Modo::valor
                                            : Modo::nenhum;
    modoAcrescimo_ = item.acrescimoPercentual ? Modo::percentual
                     : item.acrescimoValor    ? Modo::valor
                                              : Modo::nenhum;

    auto *raiz = new QVBoxLayout(this);
    QLabel *titulo = rotulo(tr("Editar Item"));
    titulo->setProperty("role", "cardTitle");
    raiz->addWidget(titulo);
    auto *rolagem = new QScrollArea(this);
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    conteudo_ = new QFrame;
    conteudo_->setObjectName(QStringLiteral("conteudoItem"));
    auto *coluna = new QVBoxLayout(conteudo_);
    coluna->setSpacing(ThemeMetrics::kSpaceS);
    QLabel *nome = rotulo(tr("Produto: ") + produto.descricao, QStringLiteral("font-weight: 600;"));
    nome->setObjectName(QStringLiteral("lblProduto"));
    nome->setWordWrap(true);
    coluna->addWidget(nome);
    if (produto.unidade && !produto.unidade->isEmpty()) {
        QLabel *un =
            rotulo(tr("Unidade: ") + *produto.unidade, QStringLiteral("color: gray; font-size: 12px;"));
        un->setObjectName(QStringLiteral("lblUnidade"));
        coluna->addWidget(un);
    }
    // chips_ is created only in construirChips, which is why atualizar tests it before use.
    if (!embalagens_.isEmpty())
        coluna->addWidget(construirChips());
    coluna->addWidget(construirModo());
    info_ = rotulo({}, QStringLiteral("color: %1; font-size: 12px;").arg(css(azul())));
    info_->setObjectName(QStringLiteral("lblInfo"));
    coluna->addWidget(info_);
    coluna->addWidget(construirQuantidade());
    coluna->addWidget(construirPreco());
    coluna->addWidget(construirAjuste(true));
    coluna->addWidget(construirAjuste(false));
    coluna->addWidget(construirPreview());
    QLabel *obsRotulo = rotulo(tr("Observações"));
    obsRotulo->setProperty("role", "hint");
    coluna->addWidget(obsRotulo);
    observacoes_ = new QPlainTextEdit(item.observacoes.value_or(QString()), conteudo_);
    observacoes_->setObjectName(QStringLiteral("txtObservacoesItem"));
    observacoes_->setFixedHeight(observacoes_->fontMetrics().lineSpacing() * 2 + 28);
    coluna->addWidget(observacoes_);
    coluna->addStretch(1);
    rolagem->setWidget(conteudo_);
    raiz->addWidget(rolagem, 1);
    // The refusals of "Salvar" show above the buttons, never over them.
    raiz->addWidget(new MessageBarSlot(this));

    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    auto *cancelar = new QPushButton(tr("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    cancelar->setProperty("variant", "text");
    // With autoDefault off here and on "Salvar", Enter typed in a field clicks neither button.
    cancelar->setAutoDefault(false);
    auto *salvarBotao = new QPushButton(tr("Salvar"), this);
    salvarBotao->setObjectName(QStringLiteral("btnSalvar"));
    salvarBotao->setAutoDefault(false);
    botoes->addWidget(cancelar);
    botoes->addWidget(salvarBotao);
    raiz->addLayout(botoes);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(salvarBotao, &QPushButton::clicked, this, &ItemEditorDialog::salvar);

    // Start values: the exact quantity (in boxes in box mode), the price the item is sold at.
    const double qtd = modoCaixa_ ? item.quantidade / f : item.quantidade;
    quantidade_->setText(quantidadeExata(qtd));
    const double preco = item.precoNegociado.value_or(item.precoUnitario);
    preco_->setText(FinancialPrecision::formatUnitPrice(modoCaixa_ ? preco * f : preco));
    descontoPercentual_->setText(duasCasas(item.descontoPercentual));
    descontoValor_->setText(duasCasas(item.descontoValor));
    acrescimoPercentual_->setText(duasCasas(item.acrescimoPercentual));
    acrescimoValor_->setText(duasCasas(item.acrescimoValor));
    // Connected after the fields are filled, so that the start values do not each trigger
    // atualizar on a half-filled form. The single call below draws the first state.
    for (QLineEdit *edit : QList<QLineEdit *>{quantidade_, preco_} + camposAjuste())
        connect(edit, &QLineEdit::textChanged, this, &ItemEditorDialog::atualizar);
    atualizar();
}

void ItemEditorDialog::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Comes after the base class's handler, which itself positions a dialog that has not been
    // moved and would otherwise have the last word.
    placeInsideWindow(*this);
}

// A missing and an empty unit both become "UN", so the quantity texts have a unit to show.
QString ItemEditorDialog::unidade() const {
    return produto_.unidade && !produto_.unidade->isEmpty() ? *produto_.unidade : QStringLiteral("UN");
}

// Null means that no packaging is chosen. The pointer goes into embalagens_, so that list must not
// change while it is in use; the index comes from the chips, which are numbered over the same
// list.
const ProdutoEmbalagem *ItemEditorDialog::embalagem() const {
    return embalagemSelecionada_ ? &embalagens_[*embalagemSelecionada_] : nullptr;
}

QWidget *ItemEditorDialog::construirChips() {
    auto *linha = new QWidget(conteudo_);
    linha->setObjectName(QStringLiteral("chipsEmbalagem"));
    auto *fluxo = new FlowLayout(linha, ThemeMetrics::kSpaceXs);
    chips_ = new QButtonGroup(this);
    chips_->setExclusive(true);
    QPushButton *unidadeChip = segmento(tr("Unidade"), QStringLiteral("chipUnidade"), linha);
    unidadeChip->setChecked(true);
    fluxo->addWidget(unidadeChip);
    // The unit chip needs an id that no list index can take, and -1 would ask QButtonGroup to
    // assign one. atualizar looks the chip up by this same -2.
    chips_->addButton(unidadeChip, -2);
    connect(unidadeChip, &QPushButton::clicked, this, [this] { escolherEmbalagem(std::nullopt); });
    for (int i = 0; i < embalagens_.size(); ++i) {
        const ProdutoEmbalagem &e = embalagens_[i];
        const QString preco = e.precoPacote ? OrderNumberText::fixed(*e.precoPacote, 2) : QStringLiteral("—");
        // A packaging without a price shows a dash in its place. The object name uses the
        // packaging's id, or its position when it has none.
        QPushButton *chip = segmento(e.descricaoExibicao() + QStringLiteral(" · R$ ") + preco,
                                     QStringLiteral("chipEmbalagem_%1").arg(e.id.value_or(i)), linha);
        fluxo->addWidget(chip);
        // The button id is the index in embalagens_, the same number embalagemSelecionada_ holds,
        // so atualizar can find the chip from the selection.
        chips_->addButton(chip, i);
        connect(chip, &QPushButton::clicked, this, [this, i] { escolherEmbalagem(i); });
    }
    return linha;
}

QWidget *ItemEditorDialog::construirModo() {
    modoWidget_ = new QWidget(conteudo_);
    auto *linha = new QHBoxLayout(modoWidget_);
    linha->setContentsMargins(0, 0, 0, 0);
    segUnidade_ = segmento(tr("Unidade"), QStringLiteral("segUnidade"), modoWidget_);
    segCaixa_ = segmento(tr("Caixa"), QStringLiteral("segCaixa"), modoWidget_);
    linha->addWidget(segUnidade_);
    linha->addWidget(segCaixa_);
    linha->addStretch(1);
    connect(segUnidade_, &QPushButton::clicked, this, [this] { escolherModoCaixa(false); });
    connect(segCaixa_, &QPushButton::clicked, this, [this] { escolherModoCaixa(true); });
    return modoWidget_;
}

QWidget *ItemEditorDialog::construirQuantidade() {
    auto *bloco = new QWidget(conteudo_);
    auto *coluna = new QVBoxLayout(bloco);
    coluna->setContentsMargins(0, 0, 0, 0);
    rotuloQuantidade_ = rotulo({}, QStringLiteral("font-weight: 600;"));
    rotuloQuantidade_->setObjectName(QStringLiteral("lblQuantidade"));
    coluna->addWidget(rotuloQuantidade_);
    auto *linha = new QHBoxLayout;
    QToolButton *menos = botaoIcone(&PaintedIcons::minus, azul(), {}, bloco);
    menos->setObjectName(QStringLiteral("btnMenos"));
    quantidade_ = new QLineEdit(bloco);
    quantidade_->setObjectName(QStringLiteral("txtQuantidade"));
    quantidade_->setAlignment(Qt::AlignCenter);
    // A hint for on-screen keyboards, not a filter: a decimal such as 2.5 can still be in the
    // field, and the code that reads it accepts that.
    quantidade_->setInputMethodHints(Qt::ImhDigitsOnly);
    QToolButton *mais = botaoIcone(&PaintedIcons::plus, azul(), {}, bloco);
    mais->setObjectName(QStringLiteral("btnMais"));
    linha->addWidget(menos);
    linha->addWidget(quantidade_, 1);
    linha->addWidget(mais);
    coluna->addLayout(linha);
    totalUnidades_ = rotulo({}, QStringLiteral("color: gray; font-size: 12px;"));
    totalUnidades_->setObjectName(QStringLiteral("lblTotalUnidades"));
    coluna->addWidget(totalUnidades_);
    connect(menos, &QToolButton::clicked, this, [this] { somar(-1); });
    connect(mais, &QToolButton::clicked, this, [this] { somar(1); });
    return bloco;
}

QWidget *ItemEditorDialog::construirPreco() {
    auto *bloco = new QWidget(conteudo_);
    auto *coluna = new QVBoxLayout(bloco);
    coluna->setContentsMargins(0, 0, 0, 0);
    const CampoDecimal campo = campoDecimal(tr("Preço Unitário"), {}, QStringLiteral("R$"), nullptr, bloco);
    preco_ = campo.edit;
    preco_->setObjectName(QStringLiteral("txtPreco"));
    coluna->addWidget(campo.widget);
    QLabel *sugerido = rotulo(tr("Preço sugerido: R$ ") + OrderNumberText::fixed(precoSugerido_, 2));
    sugerido->setObjectName(QStringLiteral("lblPrecoSugerido"));
    sugerido->setProperty("role", "hint");
    coluna->addWidget(sugerido);
    return bloco;
}

// Builds the discount block or the increase block: three mode buttons, then a percentage field and
// an R$ field. Both fields always exist; atualizar shows the one that matches the mode, which
// keeps the rest of the class free of null checks on them.
QWidget *ItemEditorDialog::construirAjuste(bool desconto) {
    auto *bloco = new QWidget(conteudo_);
    auto *coluna = new QVBoxLayout(bloco);
    coluna->setContentsMargins(0, ThemeMetrics::kSpaceXs, 0, 0);
    auto *linha = new QHBoxLayout;
    auto *grupo = new QButtonGroup(this);
    const QString prefixo = desconto ? QStringLiteral("segDesconto") : QStringLiteral("segAcrescimo");
    const QString textos[3] = {desconto ? tr("Sem Desconto") : tr("Sem Acréscimo"), QStringLiteral("%"),
                               QStringLiteral("R$")};
    const QString sufixos[3] = {QStringLiteral("Nenhum"), QStringLiteral("Percentual"),
                                QStringLiteral("Valor")};
    // The position in this array is also the numeric value of Modo: it is cast to Modo in the
    // click handler and atualizar indexes the array with int(modo). The texts, suffixes and enum
    // values must stay in the same order.
    QPushButton **segs = desconto ? segDesconto_ : segAcrescimo_;
    for (int i = 0; i < 3; ++i) {
        segs[i] = segmento(textos[i], prefixo + sufixos[i], bloco);
        grupo->addButton(segs[i]);
        linha->addWidget(segs[i]);
        connect(segs[i], &QPushButton::clicked, this,
                [this, desconto, i] { escolherModo(desconto, Modo(i)); });
    }
    linha->addStretch(1);
    coluna->addLayout(linha);
    // Builds one field with its hint and a hidden error line, and stores the widget and the edit
    // in the members passed by reference. The widget wraps all of it, so hiding it hides the hint
    // and the error too.
    const auto campo = [&](const QString &titulo, const QString &ajuda, const QString &sufixo,
                           const QString &nome, QWidget *&widget, QLineEdit *&edit) {
        widget = new QWidget(bloco);
        auto *c = new QVBoxLayout(widget);
        c->setContentsMargins(0, 0, 0, 0);
        const CampoDecimal d = campoDecimal(titulo, {}, sufixo, nullptr, widget);
        edit = d.edit;
        edit->setObjectName(nome);
        c->addWidget(d.widget);
        QLabel *dica = rotulo(ajuda);
        dica->setProperty("role", "hint");
        c->addWidget(dica);
        const LinhaErro erro = linhaErro({}, nome + QStringLiteral("Erro"), widget);
        erro.widget->hide();
        // Ties the error label to its edit; atualizar walks this map to refresh the refusals, so a
        // field left out of it would never show its reason.
        errosAjuste_.insert(edit, erro.texto);
        c->addWidget(erro.widget);
        coluna->addWidget(widget);
    };
    if (desconto) {
        campo(tr("Desconto (%)"), tr("Ex: 10 para 10% de desconto"), QStringLiteral("%"),
              QStringLiteral("txtDescontoPercentual"), campoDescontoPercentual_, descontoPercentual_);
        campo(tr("Desconto (R$)"), tr("Valor fixo de desconto"), QStringLiteral("R$"),
              QStringLiteral("txtDescontoValor"), campoDescontoValor_, descontoValor_);
    } else {
        campo(tr("Acréscimo (%)"), tr("Ex: 10 para 10% de acréscimo"), QStringLiteral("%"),
              QStringLiteral("txtAcrescimoPercentual"), campoAcrescimoPercentual_, acrescimoPercentual_);
        campo(tr("Acréscimo (R$)"), tr("Valor fixo de acréscimo"), QStringLiteral("R$"),
              QStringLiteral("txtAcrescimoValor"), campoAcrescimoValor_, acrescimoValor_);
    }
    return bloco;
}

QWidget *ItemEditorDialog::construirPreview() {
    preview_ = new QFrame(conteudo_);
    preview_->setObjectName(QStringLiteral("previewPanel"));
    // The selector names this one object because QLabel is a QFrame as well: a plain QFrame rule
    // would draw the border around the labels inside too.
    preview_->setStyleSheet(
        QStringLiteral("QFrame#previewPanel { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(css(tom(azul(), 0.06)), css(tom(azul(), 0.3))));
    auto *coluna = new QVBoxLayout(preview_);
    // Each title and value pair gets a widget of its own, so that atualizar can hide the whole row
    // through the value label's parent.
    const auto linha = [&](const QString &titulo, const QString &nome, const QString &estilo) {
        auto *w = new QWidget(preview_);
        auto *l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(rotulo(titulo, estilo));
        l->addStretch(1);
        QLabel *valor = rotulo({}, estilo);
        valor->setObjectName(nome);
        l->addWidget(valor);
        coluna->addWidget(w);
        return valor;
    };
    previewSubtotal_ = linha(tr("Subtotal:"), QStringLiteral("previewSubtotal"), {});
    previewDesconto_ = linha(tr("Desconto:"), QStringLiteral("previewDesconto"),
                             QStringLiteral("color: %1;").arg(css(vermelho())));
    previewAcrescimo_ = linha(tr("Acréscimo:"), QStringLiteral("previewAcrescimo"),
                              QStringLiteral("color: %1;").arg(css(verde())));
    previewDivisor_ = divisor(preview_);
    coluna->addWidget(previewDivisor_);
    previewTotal_ = linha(tr("Total:"), QStringLiteral("previewTotal"), QStringLiteral("font-weight: 700;"));
    return preview_;
}

void ItemEditorDialog::escolherEmbalagem(std::optional<int> indice) {
    // Clicking the chip already chosen must not put the quantity back to 1 or overwrite a price
    // typed since.
    if (indice == embalagemSelecionada_)
        return;
    embalagemSelecionada_ = indice;
    if (indice) {
        const ProdutoEmbalagem &e = embalagens_[*indice];
        quantidade_->setText(QStringLiteral("1"));
        // The price field holds a unit price while a packaging is chosen: a package of 12 at 60.00
        // fills in 5.0000. A missing package price, or a size that is not above 0, gives 0 and
        // avoids the division.
        const double preco = e.precoPacote && e.embalagem > 0 ? *e.precoPacote / e.embalagem : 0.0;
        preco_->setText(OrderNumberText::fixed(preco, 4));
    }
    atualizar();
}

// Rewrites quantity and price for the other mode so that they describe the same goods: with 12 to
// a box, 24 units at 5.00 become 2 boxes at 60.00, and back. The quantity is rounded to a whole
// number.
void ItemEditorDialog::escolherModoCaixa(bool caixa) {
    const double f = fracao();
    if (caixa == modoCaixa_ || f <= 1.0) {
        atualizar(); // puts the switch back where it was
        return;
    }
    // An unreadable quantity counts as 1 and an unreadable price as the suggested one, so the
    // switch always leaves numbers in both fields.
    const double q = OrderNumberText::parseDecimal(quantidade_->text()).value_or(1.0);
    const double p = OrderNumberText::parseDecimal(preco_->text()).value_or(precoSugerido_);
    quantidade_->setText(semDecimais(caixa ? q / f : q * f));
    preco_->setText(FinancialPrecision::formatUnitPrice(caixa ? p * f : p / f));
    modoCaixa_ = caixa;
    // The setText calls above may already have run atualizar with the old mode still set, so this
    // run is needed to bring the labels and the preview in line with the new one.
    atualizar();
}

// Empties the fields the new mode does not use, both of them for "none", so that no old value
// reappears when the user switches back. The closing atualizar is needed because clearing an
// already empty field sends no signal, and one that is sent arrives before the mode changes.
void ItemEditorDialog::escolherModo(bool desconto, Modo modo) {
    QLineEdit *percentual = desconto ? descontoPercentual_ : acrescimoPercentual_;
    QLineEdit *valor = desconto ? descontoValor_ : acrescimoValor_;
    if (modo != Modo::percentual)
        percentual->clear();
    if (modo != Modo::valor)
        valor->clear();
    (desconto ? modoDesconto_ : modoAcrescimo_) = modo;
    atualizar();
}

void ItemEditorDialog::somar(int delta) {
    const double q = OrderNumberText::parseDecimal(quantidade_->text()).value_or(1.0);
    // The minus button stops at 1. An unreadable quantity counts as 1 here, so minus leaves the
    // text alone and plus turns it into 2.
    if (delta < 0 && q <= 1.0)
        return;
    // The buttons land on whole numbers: plus on 2.5 gives 3.5, written as "4". The change of text
    // runs atualizar through textChanged.
    quantidade_->setText(semDecimais(q + delta));
}

// Redraws everything that depends on the typed state. It sets no text in the editable fields, so
// it cannot set itself off again through textChanged.
void ItemEditorDialog::atualizar() {
    const double f = fracao();
    const ProdutoEmbalagem *e = embalagem();
    // A chosen packaging takes precedence over box mode, whose flag stays set meanwhile. This is
    // why the branches below test e before modoCaixa_.
    const bool caixa = modoCaixa_ && f > 1.0 && !e;
    if (chips_)
        if (QAbstractButton *chip = chips_->button(embalagemSelecionada_.value_or(-2)))
            chip->setChecked(true);
    modoWidget_->setVisible(f > 0.0 && !e);
    segUnidade_->setChecked(!modoCaixa_);
    segCaixa_->setChecked(modoCaixa_);
    conteudo_->setStyleSheet(
        e ? QStringLiteral(
                "QFrame#conteudoItem { background: %1; border: 1px solid %2; border-radius: 10px; }")
                .arg(css(tom(laranja(), 0.06)), css(tom(laranja(), 0.4)))
          : QString());
    const QString un = unidade();
    if (e)
        info_->setText(QStringLiteral("1 ") + e->descricaoExibicao() + QStringLiteral(" = ") +
                       semDecimais(e->embalagem) + u' ' + un + QStringLiteral(" · R$ ") +
                       (e->precoPacote ? OrderNumberText::fixed(*e->precoPacote, 2) : QStringLiteral("—")));
    else if (modoCaixa_)
        info_->setText(tr("1 caixa = ") + semDecimais(f) + u' ' + un);
    info_->setVisible(e || modoCaixa_);
    rotuloQuantidade_->setText(e            ? tr("Quantidade (caixas):")
                               : modoCaixa_ ? tr("Quantidade (Caixas):")
                                            : tr("Quantidade (%1):").arg(un));
    // Only feeds the total in units: 2 boxes of 12 read as 24. Unreadable text counts as 0 here,
    // whereas the preview below assumes 1.
    const double q = OrderNumberText::parseDecimal(quantidade_->text()).value_or(0.0);
    if (e)
        totalUnidades_->setText(tr("Total: ") + OrderNumberText::quantidade(q * e->embalagem) + u' ' + un);
    else if (modoCaixa_)
        totalUnidades_->setText(tr("Total: ") + OrderNumberText::quantidade(q * f) + u' ' + un);
    totalUnidades_->setVisible(e || modoCaixa_);

    segDesconto_[int(modoDesconto_)]->setChecked(true);
    segAcrescimo_[int(modoAcrescimo_)]->setChecked(true);
    campoDescontoPercentual_->setVisible(modoDesconto_ == Modo::percentual);
    campoDescontoValor_->setVisible(modoDesconto_ == Modo::valor);
    campoAcrescimoPercentual_->setVisible(modoAcrescimo_ == Modo::percentual);
    campoAcrescimoValor_->setVisible(modoAcrescimo_ == Modo::valor);

    QSet<const QLineEdit *> recusados;
    // Runs before the preview because the preview leaves out the refused fields, and before its
    // early return so that a reason disappears when the mode goes back to none.
    for (auto it = errosAjuste_.constBegin(); it != errosAjuste_.constEnd(); ++it) {
        const QString motivo = motivoRecusa(it.key());
        it.value()->setText(motivo);
        // Toggles the label's parent rather than the label, so that the whole error line goes and
        // not just its text.
        it.value()->parentWidget()->setVisible(!motivo.isEmpty());
        if (!motivo.isEmpty())
            recusados.insert(it.key());
    }

    // The preview follows the typed price, even where "Salvar" keeps no negotiated price.
    const bool comPreview = modoDesconto_ != Modo::nenhum || modoAcrescimo_ != Modo::nenhum;
    preview_->setVisible(comPreview);
    if (!comPreview)
        return;
    // An unreadable quantity counts as 1, so the preview can show what one unit, box or package
    // costs while the field is being retyped.
    double qBase = OrderNumberText::parseDecimal(quantidade_->text()).value_or(1.0);
    double p = OrderNumberText::parseDecimal(preco_->text()).value_or(0.0);
    if (e)
        qBase *= e->embalagem;
    else if (caixa) {
        qBase *= f;
        p /= f;
    }
    // The subtotal, always units times unit price: 2 boxes of 12 at 60.00 are 24 units at 5.00, so
    // 120.00. Discount and increase are both taken from this amount, not one after the other: 10%
    // off is 12.00, 5% on top is 6.00, and the total is 114.00.
    const double b = qBase * p;
    // A refused value takes no part: "Salvar" would not store it, so no total is built on it.
    const auto ajuste = [b, &recusados](Modo modo, QLineEdit *pct, QLineEdit *valor, bool limitar) {
        QLineEdit *campo = modo == Modo::percentual ? pct : modo == Modo::valor ? valor : nullptr;
        if (!campo || recusados.contains(campo))
            return 0.0;
        const double v = OrderNumberText::parseDecimal(campo->text()).value_or(0.0);
        if (v <= 0 || (modo == Modo::percentual && v > 100))
            return 0.0;
        // The cap keeps an R$ discount from pushing the total below the increase alone. It matters
        // when motivoRecusa had no item value to compare with, for example while the quantity is
        // blank, or when the excess is less than a cent.
        return modo == Modo::percentual ? v / 100.0 * b : (limitar && v > b ? b : v);
    };
    const double d = ajuste(modoDesconto_, descontoPercentual_, descontoValor_, true);
    const double a = ajuste(modoAcrescimo_, acrescimoPercentual_, acrescimoValor_, false);
    previewSubtotal_->setText(OrderNumberText::reais(b));
    previewDesconto_->setText(QStringLiteral("- ") + OrderNumberText::reais(d));
    previewDesconto_->parentWidget()->setVisible(d > 0);
    previewAcrescimo_->setText(QStringLiteral("+ ") + OrderNumberText::reais(a));
    previewAcrescimo_->parentWidget()->setVisible(a > 0);
    previewDivisor_->setVisible(d > 0 || a > 0);
    // With a refused value the rows above still show the rest, but the total is a dash, as no
    // amount would match what is typed.
    previewTotal_->setText(recusados.isEmpty() ? OrderNumberText::reais(b - d + a) : QStringLiteral("R$ —"));
}

// The order decides which refusal salvar reports first: discount before increase.
QList<QLineEdit *> ItemEditorDialog::camposAjuste() const {
    return {descontoPercentual_, descontoValor_, acrescimoPercentual_, acrescimoValor_};
}

QString ItemEditorDialog::motivoRecusa(const QLineEdit *campo) const {
    const bool desconto = campo == descontoPercentual_ || campo == descontoValor_;
    const bool percentual = campo == descontoPercentual_ || campo == acrescimoPercentual_;
    // A field whose mode is not chosen is hidden and is not saved, so it has nothing to refuse.
    // Without this test, salvar could stop on a field the user cannot see.
    if ((desconto ? modoDesconto_ : modoAcrescimo_) != (percentual ? Modo::percentual : Modo::valor))
        return {};
    // An R$ discount is measured against the item as "Salvar" would store it, while that reads.
    std::optional<double> valorDoItem;
    // Without a readable quantity and price there is no item value, and the discount is then
    // checked only for being a number and not negative. itemDigitado does not call back into this
    // method, so the two cannot loop.
    if (campo == descontoValor_)
        if (const std::optional<PedidoItem> item = itemDigitado())
            valorDoItem = PedidoCalculosHelper::ajustesItem(PedidoCalculosHelper::valoresDe(*item)).base;
    return ValorDigitado::motivoRecusa(desconto ? ValorDigitado::Tipo::desconto
                                                : ValorDigitado::Tipo::acrescimo,
                                       campo->text(), percentual, valorDoItem);
}

// Reads the form as the item to be stored, always in units and unit price whatever the mode on
// screen. Gives nothing when the quantity is not above 0 or the price is unreadable or negative; a
// price of 0 is allowed. Refused adjustments are not reported here: an unusable one is left out or
// kept as typed, so salvar has to call motivoRecusa first.
std::optional<PedidoItem> ItemEditorDialog::itemDigitado() const {
    const std::optional<double> qtd = OrderNumberText::parseDecimal(quantidade_->text());
    const std::optional<double> precoDigitado = OrderNumberText::parseDecimal(preco_->text());
    if (!qtd || *qtd <= 0 || !precoDigitado || *precoDigitado < 0)
        return std::nullopt;
    double quantidade = *qtd;
    double preco = *precoDigitado;
    const double f = fracao();
    if (const ProdutoEmbalagem *e = embalagem())
        quantidade *= e->embalagem; // the price typed for a packaging is already a unit price
    else if (modoCaixa_ && f > 1.0) {
        // 2 boxes at 60.00 with 12 to a box become 24 units at 5.00.
        quantidade *= f;
        preco /= f;
    }
    const double r = FinancialPrecision::roundTo(preco);
    // A price equal to the suggested one is stored as no negotiated price. The comparison uses the
    // rounded unit price, so the remainder of dividing a box price does not count as a negotiation
    // by itself.
    const std::optional<double> negociado =
        FinancialPrecision::sameUnitPrice(r, precoSugerido_) ? std::nullopt : std::optional<double>(r);
    // Gives the value only when its mode is the chosen one, so at most one discount and one
    // increase reach the item. Blank, unreadable, zero and negative texts, and percentages above
    // 100, give no value rather than 0.
    const auto lido = [](Modo modo, Modo esperado, QLineEdit *edit,
                         bool percentual) -> std::optional<double> {
        if (modo != esperado)
            return std::nullopt;
        const double v = OrderNumberText::parseDecimal(edit->text()).value_or(0.0);
        if (v <= 0 || (percentual && v > 100))
            return std::nullopt;
        return v;
    };
    // Starts from an empty item, not a copy of item_: a field added to PedidoItem has to be
    // carried over here, or editing an item will drop it.
    PedidoItem novo;
    novo.id = item_.id;
    novo.idPedido = idPedido_;
    novo.idProduto = produto_.id.value_or(item_.idProduto);
    novo.quantidade = quantidade;
    // The item's own unit price is kept, only rounded; what the user types goes to precoNegociado
    // and never replaces it.
    novo.precoUnitario = FinancialPrecision::roundTo(item_.precoUnitario);
    novo.precoNegociado = negociado;
    novo.descontoPercentual = lido(modoDesconto_, Modo::percentual, descontoPercentual_, true);
    novo.descontoValor = lido(modoDesconto_, Modo::valor, descontoValor_, false);
    novo.acrescimoPercentual = lido(modoAcrescimo_, Modo::percentual, acrescimoPercentual_, true);
    novo.acrescimoValor = lido(modoAcrescimo_, Modo::valor, acrescimoValor_, false);
    // Has to come after the quantity, prices and adjustments are set, since the total is
    // calculated from them.
    novo.valorTotal = PedidoCalculosHelper::recalcularValorTotalItem(PedidoCalculosHelper::valoresDe(novo));
    // Notes of blanks alone are left unset rather than stored as an empty text.
    const QString obs = observacoes_->toPlainText().trimmed();
    if (!obs.isEmpty())
        novo.observacoes = obs;
    return novo;
}

// Checks in the order the user reads the form and stops at the first problem, leaving the dialog
// open with everything as typed.
void ItemEditorDialog::salvar() {
    const std::optional<double> qtd = OrderNumberText::parseDecimal(quantidade_->text());
    if (!qtd || *qtd <= 0) {
        MessageBar::show(this, tr("Quantidade inválida"));
        return;
    }
    const std::optional<double> precoDigitado = OrderNumberText::parseDecimal(preco_->text());
    if (!precoDigitado || *precoDigitado < 0) {
        MessageBar::show(this, tr("Preço inválido"));
        return;
    }
    for (QLineEdit *campo : camposAjuste()) {
        // Only the field of a chosen mode can give a reason, so the focus goes to one that is
        // visible.
        if (const QString motivo = motivoRecusa(campo); !motivo.isEmpty()) {
            MessageBar::error(this, motivo);
            campo->setFocus();
            return;
        }
    }
    // The dereference relies on the two checks above being the same ones that make itemDigitado
    // return nothing; a new condition there needs its counterpart here. salvo goes out before
    // accept, so receivers get the item while the dialog is still open and not yet due for
    // deletion.
    emit salvo(*itemDigitado());
    accept();
}
