/*
 * Draws one product as a card in two stages. The constructor builds the fixed top (picture,
 * description, codes) and a body from the product alone; setDetalhes later stores the details,
 * replaces the picture and builds the body again. montarCorpo is the single place that decides
 * which tables appear, and it always starts by emptying the body. The price and stock cells are
 * small widgets handed to CarrosselTabela, and the static text functions hold the formatting rules
 * they share with the packaging section.
 */
#include "modules/product/widgets/ProdutoCard.h"

#include "modules/order/OrderNumberText.h"
#include "modules/order/widgets/OrderUi.h"
#include "modules/product/ProductListController.h"
#include "modules/product/widgets/CarrosselTabela.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/BusyIndicator.h"
#include "widgets/GlassCard.h"
#include "widgets/PaintedIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace OrderUi;

namespace {

constexpr int kFoto = 64;
constexpr int kMarca = 20;

// A red cancel mark in a round badge (white, or red-tinted).
QPixmap marcaCancelar(const QColor &fundo, int tamanho) {
    // Drawn at twice the resolution for sharp edges on dense screens: a mark of 20 is a 40 by 40
    // pixmap, while the painter still works in coordinates from 0 to 20.
    const qreal dpr = 2;
    QPixmap pixmap(QSize(tamanho, tamanho) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fundo);
    p.drawEllipse(QRectF(0, 0, tamanho, tamanho));
    // A fifth on each side, in whole pixels: size 20 leaves a cross of 12, and size 16 has a
    // margin of 3 and a cross of 10.
    const int margem = tamanho / 5;
    PaintedIcons::close(vermelho())
        .paint(&p, QRect(margem, margem, tamanho - 2 * margem, tamanho - 2 * margem));
    return pixmap;
}

// The style hint lets Qt choose another fixed-width font where no family called "monospace"
// exists.
QLabel *monoespacado(const QString &texto) {
    QLabel *label = rotulo(texto, QStringLiteral("color: gray;"));
    QFont fonte = label->font();
    fonte.setFamily(QStringLiteral("monospace"));
    fonte.setStyleHint(QFont::Monospace);
    label->setFont(fonte);
    return label;
}

QHBoxLayout *linhaComIcone(IconPainter icone, QLabel *texto) {
    auto *linha = new QHBoxLayout;
    linha->setSpacing(ThemeMetrics::kSpaceXs);
    // Qualified because the parameter of the same name hides the OrderUi function. The layout is
    // returned without a parent, and the caller adds it to its own.
    linha->addWidget(OrderUi::icone(icone, cinza(), 14));
    linha->addWidget(texto, 1);
    return linha;
}

} // namespace

QString ProdutoCard::textoPreco(double preco) {
    return OrderNumberText::reais(preco);
}

// Zero and negative balances both read "0.00", so a balance of -3 is not shown as such.
QString ProdutoCard::textoEstoque(double estoque) {
    return estoque > 0 ? OrderNumberText::fixed(estoque, 2) : QStringLiteral("0.00");
}

// A packaging of 12.0 reads "Por caixa: 12 un" and one of 2.5 reads "Por caixa: 2.5 un", before
// translation.
QString ProdutoCard::textoPorCaixa(const ProdutoEmbalagem &embalagem) {
    return tr("Por caixa: ") + ProdutoCardDetalhes::unidadesEmbalagem(embalagem.embalagem) + tr(" un");
}

// A missing package price becomes a dash, which keeps it apart from a price of zero.
QString ProdutoCard::textoPrecoPacote(const ProdutoEmbalagem &embalagem) {
    return embalagem.precoPacote ? OrderNumberText::reais(*embalagem.precoPacote) : QStringLiteral("—");
}

// Package price divided by its units: 30 for 12 units is 2.5 each, formatted with 4 places so that
// small unit prices keep their digits. Without a price, or with units not above 0, the text is
// empty, which also avoids the division; secaoEmbalagens then leaves the line out.
QString ProdutoCard::textoPrecoUnidade(const ProdutoEmbalagem &embalagem) {
    if (!embalagem.precoPacote || embalagem.embalagem <= 0)
        return {};
    return QStringLiteral("R$ ") + OrderNumberText::fixed(*embalagem.precoPacote / embalagem.embalagem, 4) +
           QStringLiteral("/un");
}

// Shows what is known without reading anything else. The last two calls need the widgets made
// before them: montarCorpo fills corpoLayout_ and atualizarMarca uses marca_.
ProdutoCard::ProdutoCard(const Produto &produto, const std::optional<Loja> &loja, QWidget *parent)
    : QWidget(parent)
    , produto_(produto)
    , loja_(loja) {
    setObjectName(QStringLiteral("produtoCard_%1").arg(produto.id.value_or(0)));
    auto *conteudo = new QWidget;
    auto *coluna = new QVBoxLayout(conteudo);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(ThemeMetrics::kSpaceS);

    auto *topo = new QHBoxLayout;
    topo->setSpacing(ThemeMetrics::kSpaceM);
    auto *miniatura = new QWidget;
    miniatura->setFixedSize(kFoto, kFoto);
    // Picture, spinner and badge overlap, so they are placed by coordinates inside a fixed 64 px
    // square instead of by a layout.
    foto_ = new QLabel(miniatura);
    foto_->setObjectName(QStringLiteral("lblFoto"));
    foto_->setGeometry(0, 0, kFoto, kFoto);
    carregandoFoto_ = new BusyIndicator(miniatura, 20);
    carregandoFoto_->setObjectName(QStringLiteral("carregandoFoto"));
    // A box of 24 centred in 64 starts at (64 - 24) / 2 = 20 on both axes.
    carregandoFoto_->setGeometry((kFoto - 24) / 2, (kFoto - 24) / 2, 24, 24);
    if (!produto.id) {
        // Nothing is read for a product without an id: its picture is the initial at once.
        carregandoFoto_->hide();
        foto_->setPixmap(miniaturaProduto({}, produto.descricao, kFoto));
    }
    marca_ = new QLabel(miniatura);
    marca_->setObjectName(QStringLiteral("marcaSemEstoque"));
    marca_->setPixmap(marcaCancelar(Qt::white, kMarca));
    // Starting at 64 - 20 = 44 puts the badge in the bottom right corner of the picture.
    marca_->setGeometry(kFoto - kMarca, kFoto - kMarca, kMarca, kMarca);
    topo->addWidget(miniatura, 0, Qt::AlignTop);

    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto *titulo = new QHBoxLayout;
    QLabel *descricao = rotulo(produto.descricao, QStringLiteral("font-weight: 700; font-size: 15px;"));
    descricao->setObjectName(QStringLiteral("lblDescricao"));
    descricao->setWordWrap(true);
    titulo->addWidget(descricao, 1);
    if (produto.unidade) {
        QLabel *unidade =
            rotulo(*produto.unidade,
                   QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 1px 6px;"
                                  " font-size: 11px; font-weight: 700;")
                       .arg(css(laranja()), css(tom(laranja(), 0.15))));
        unidade->setObjectName(QStringLiteral("lblUnidade"));
        titulo->addWidget(unidade, 0, Qt::AlignTop);
    }
    textos->addLayout(titulo);
    // The code and the barcode are optional, and each row is created just when its value exists,
    // so a missing one leaves no gap.
    if (produto.codigo) {
        QLabel *codigo = monoespacado(*produto.codigo);
        codigo->setObjectName(QStringLiteral("lblCodigo"));
        textos->addLayout(linhaComIcone(&PaintedIcons::tag, codigo));
    }
    if (produto.codigoBarras) {
        QLabel *barras = monoespacado(tr("Cód. Barras: ") + *produto.codigoBarras);
        barras->setObjectName(QStringLiteral("lblCodigoBarras"));
        textos->addLayout(linhaComIcone(&PaintedIcons::category, barras));
    }
    textos->addStretch(1);
    topo->addLayout(textos, 1);
    coluna->addLayout(topo);

    // The body has a container of its own so that montarCorpo can throw its contents away without
    // touching the picture and texts above.
    corpo_ = new QWidget;
    corpoLayout_ = new QVBoxLayout(corpo_);
    corpoLayout_->setContentsMargins(0, 0, 0, 0);
    corpoLayout_->setSpacing(ThemeMetrics::kSpaceS);
    coluna->addWidget(corpo_);

    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->addWidget(new GlassCard(conteudo, ThemeMetrics::kSpaceM, 14));
    montarCorpo();
    atualizarMarca();
}

// The details are stored before anything is redrawn, since montarCorpo and atualizarMarca both
// read them. The flag also tells the page that this card needs no further read. Calling it again
// replaces the previous details.
void ProdutoCard::setDetalhes(const ProdutoCardDetalhes &detalhes) {
    detalhes_ = detalhes;
    temDetalhes_ = true;
    carregandoFoto_->hide();
    // An empty photo takes the same path as the constructor's call for a product without an id,
    // which draws the initial.
    foto_->setPixmap(miniaturaProduto(detalhes.foto, produto_.descricao, kFoto));
    montarCorpo();
    atualizarMarca();
}

// Balance at the store given to the constructor; 0 when there is none.
double ProdutoCard::estoqueLojaSelecionada() const {
    return loja_ ? detalhes_.estoqueDaLoja(*loja_) : 0;
}

// Without a selected store there is nothing to be out of, so the badge stays off. With one, a
// balance of zero or below turns it on.
bool ProdutoCard::marcaSemEstoque() const {
    return loja_.has_value() && estoqueLojaSelecionada() <= 0;
}

// Runs after each change of details. Raising keeps the badge above the photo and the spinner,
// which share its area.
void ProdutoCard::atualizarMarca() {
    marca_->setVisible(marcaSemEstoque());
    marca_->raise();
}

// The label is made without a parent; the table that receives it adopts it through its layout.
QWidget *ProdutoCard::celulaPreco(double preco) {
    QLabel *label =
        rotulo(textoPreco(preco), QStringLiteral("color: %1; font-weight: 700;").arg(css(verde())));
    label->setObjectName(QStringLiteral("lblPreco"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A balance above 0 is a single tinted label; anything else is a cross beside a red "0.00". Both
// forms name their label lblEstoque, so the value can be found the same way in either. As with the
// price cell, the table takes ownership.
QWidget *ProdutoCard::celulaEstoque(double estoque) {
    if (estoque > 0) {
        QLabel *label =
            rotulo(textoEstoque(estoque),
                   QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 2px 8px;"
                                  " font-weight: 700;")
                       .arg(css(azul()), css(tom(azul(), 0.12))));
        label->setObjectName(QStringLiteral("lblEstoque"));
        return label;
    }
    auto *caixa = new QWidget;
    caixa->setObjectName(QStringLiteral("estoqueZerado"));
    auto *linha = new QHBoxLayout(caixa);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->setSpacing(ThemeMetrics::kSpaceXs);
    auto *marca = new QLabel;
    marca->setPixmap(marcaCancelar(tom(vermelho(), 0.15), 16));
    linha->addWidget(marca);
    QLabel *zero =
        rotulo(textoEstoque(estoque), QStringLiteral("color: %1; font-weight: 700;").arg(css(vermelho())));
    zero->setObjectName(QStringLiteral("lblEstoque"));
    linha->addWidget(zero);
    return caixa;
}

// Rebuilds the body from the product and the details held at that moment. Before the details
// arrive their lists are empty, so at most the product's own price is shown.
void ProdutoCard::montarCorpo() {
    // takeAt returns null on an empty layout, which ends the loop. An item taken out no longer
    // belongs to the layout, and deleting it does not delete its widget, so both are deleted here.
    while (QLayoutItem *item = corpoLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const AppTheme::Colors &cores = AppTheme::current().colors;
    const bool inline_ = temDetalhes_ && detalhes_.usarPrecoEstoqueInline(produto_);
    // The combined table reads the product's price and the first store without checks of its own.
    // It relies on usarPrecoEstoqueInline having required a price and exactly one store.
    if (inline_) {
        auto *tabela = new CarrosselTabela(
            tr("Preço e estoque"), cores.primary, {tr("Preço"), tr("Estoque")},
            {celulaPreco(*produto_.preco), celulaEstoque(detalhes_.estoqueDaLoja(detalhes_.lojas.first()))},
            true);
        corpoLayout_->addWidget(tabela);
    } else {
        // Headings and cells are appended in pairs, because CarrosselTabela matches them by index.
        // A product with a price and two table prices gets three columns, with "Revenda" first.
        if (produto_.preco || !detalhes_.precosTabelas.isEmpty()) {
            QStringList cabecalhos;
            QList<QWidget *> celulas;
            if (produto_.preco) {
                cabecalhos << tr("Revenda");
                celulas << celulaPreco(*produto_.preco);
            }
            for (const ProdutoCardDetalhes::Preco &preco : std::as_const(detalhes_.precosTabelas)) {
                cabecalhos << preco.nome;
                celulas << celulaPreco(preco.preco);
            }
            corpoLayout_->addWidget(new CarrosselTabela(tr("Preços"), cores.primary, cabecalhos, celulas));
        }
        // Each store read gets a column, including those without a stock row for this product,
        // which show the zero form.
        if (!detalhes_.lojas.isEmpty()) {
            QStringList cabecalhos;
            QList<QWidget *> celulas;
            for (const Loja &loja : std::as_const(detalhes_.lojas)) {
                cabecalhos << loja.nome;
                celulas << celulaEstoque(detalhes_.estoqueDaLoja(loja));
            }
            corpoLayout_->addWidget(new CarrosselTabela(tr("Estoque"), azul(), cabecalhos, celulas));
        }
    }
    // The packagings come last, below either arrangement of the tables.
    if (!detalhes_.embalagens.isEmpty())
        corpoLayout_->addWidget(secaoEmbalagens());
    // A hidden widget is skipped by the layout, so an empty body does not leave the column's
    // spacing under the top part.
    corpo_->setVisible(corpoLayout_->count() > 0);
}

// Builds a titled frame with one row per packaging: description, units and barcode on the left,
// prices on the right. montarCorpo calls it when there is at least one packaging, so the frame is
// not drawn empty.
QWidget *ProdutoCard::secaoEmbalagens() {
    auto *secao = new QFrame;
    secao->setObjectName(QStringLiteral("secaoEmbalagens"));
    const QColor bege(0xD7, 0xB8, 0x8C);
    // Selected by object name because the labels inside are QFrames too and would otherwise each
    // get the border.
    secao->setStyleSheet(
        QStringLiteral("QFrame#secaoEmbalagens { border: 1px solid %1; border-radius: 8px; }")
            .arg(css(bege)));
    auto *coluna = new QVBoxLayout(secao);
    // One pixel on each side leaves the border uncovered by the title strip, whose corner radius
    // of 7 fits inside the frame's 8.
    coluna->setContentsMargins(1, 1, 1, 1);
    coluna->setSpacing(0);
    auto *faixa = new QFrame;
    faixa->setObjectName(QStringLiteral("faixaEmbalagens"));
    faixa->setStyleSheet(
        QStringLiteral("QFrame#faixaEmbalagens { background: %1; border-top-left-radius: 7px;"
                       " border-top-right-radius: 7px; }")
            .arg(css(tom(bege, 0.45))));
    auto *faixaLinha = new QHBoxLayout(faixa);
    faixaLinha->setContentsMargins(8, 4, 8, 4);
    faixaLinha->addWidget(icone(&PaintedIcons::inventory, QColor(0x8D, 0x6E, 0x63), 16));
    faixaLinha->addWidget(rotulo(tr("Embalagens"), QStringLiteral("font-weight: 700;")), 1);
    coluna->addWidget(faixa);
    for (int i = 0; i < detalhes_.embalagens.size(); ++i) {
        const ProdutoEmbalagem &embalagem = detalhes_.embalagens[i];
        auto *linha = new QWidget;
        linha->setObjectName(QStringLiteral("embalagem_%1").arg(i));
        auto *h = new QHBoxLayout(linha);
        h->setContentsMargins(8, 6, 8, 6);
        auto *esquerda = new QVBoxLayout;
        esquerda->setSpacing(2);
        esquerda->addWidget(rotulo(embalagem.descricaoExibicao(), QStringLiteral("font-weight: 700;")));
        QLabel *porCaixa = rotulo(textoPorCaixa(embalagem), QStringLiteral("color: gray;"));
        porCaixa->setObjectName(QStringLiteral("lblPorCaixa"));
        esquerda->addWidget(porCaixa);
        // An empty barcode is treated like a missing one, so no label is left without a number
        // after it.
        if (embalagem.codBarra && !embalagem.codBarra->isEmpty()) {
            QLabel *barras = monoespacado(tr("Cód. barras: ") + *embalagem.codBarra);
            barras->setObjectName(QStringLiteral("lblCodBarra"));
            esquerda->addWidget(barras);
        }
        h->addLayout(esquerda, 1);
        auto *direita = new QVBoxLayout;
        direita->setSpacing(2);
        QLabel *pacote = rotulo(textoPrecoPacote(embalagem),
                                QStringLiteral("color: %1; font-weight: 700;").arg(css(verde())));
        pacote->setObjectName(QStringLiteral("lblPrecoPacote"));
        pacote->setAlignment(Qt::AlignRight);
        direita->addWidget(pacote);
        const QString unidade = textoPrecoUnidade(embalagem);
        // The text is empty when no unit price can be worked out; the package price, or its dash,
        // then stands alone.
        if (!unidade.isEmpty()) {
            QLabel *porUnidade = rotulo(unidade, QStringLiteral("color: gray; font-size: 11px;"));
            porUnidade->setObjectName(QStringLiteral("lblPrecoUnidade"));
            porUnidade->setAlignment(Qt::AlignRight);
            direita->addWidget(porUnidade);
        }
        h->addLayout(direita);
        coluna->addWidget(linha);
    }
    return secao;
}
