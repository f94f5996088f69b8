/*
 * Builds one card of an order's item list in a single pass: the constructor lays out picture,
 * name, price line, badges, notes, total and buttons, and nothing is refreshed later, so a changed
 * item needs a new card. The picture comes from the product cache's bytes, cut to a circle and
 * shared through the pixmap cache, with fallbacks when no picture can be decoded. Badge texts
 * combine the item's own percentage with the amounts from PedidoCalculosHelper, and an empty text
 * means no badge. Clicks leave through the two callbacks, which the owner assigns after
 * construction.
 */
#include "modules/order/widgets/PedidoItemCardWidget.h"

#include "modules/order/FinancialPrecision.h"
#include "modules/order/OrderNumberText.h"
#include "modules/order/PedidoCalculosHelper.h"
#include "modules/order/ProdutoCache.h"
#include "modules/order/widgets/OrderUi.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/FlowLayout.h"
#include "widgets/PaintedIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QToolButton>
#include <QVBoxLayout>

using namespace OrderUi;

namespace {

// Side of the square photo in pixels; the fallback's corner radius and the number badge's position
// are derived from it.
constexpr int kImagem = 56;

// The test is for presence, not for a positive value: a negotiated price of 0 still replaces the
// unit price.
double precoDe(const PedidoItem &item) {
    return item.precoNegociado ? *item.precoNegociado : item.precoUnitario;
}

// An absent, zero or negative value counts as not given.
bool positivo(const std::optional<double> &v) {
    return v && *v > 0;
}

// What the item's total applies: a percentage in (0, 100] with its amount, else the R$ amount as
// applied (a discount no larger than the item's base); a percentage above 100 counts for nothing.
QString badgeTexto(const char *nome, const char *sinal, const std::optional<double> &percentual,
                   double aplicado, const PedidoItem &item) {
    // A quantity of 2 at 10.00 with 10% gives 20 * 0.10, so the text reads "Desconto: 10.00% (- R$
    // 2.00)". Exactly 100 still takes this branch.
    if (positivo(percentual) && *percentual <= 100.0) {
        const double montante = (item.quantidade * precoDe(item)) * (*percentual / 100.0);
        return QStringLiteral("%1: %2% (%3 R$ %4)")
            .arg(QString::fromUtf8(nome), OrderNumberText::fixed(*percentual, 2), QString::fromLatin1(sinal),
                 OrderNumberText::fixed(montante, 2));
    }
    // Reached when the percentage is absent, not above zero, or above 100; the amount was worked
    // out by the caller, so it is printed as it comes.
    if (aplicado > 0)
        return QStringLiteral("%1: %2 R$ %3")
            .arg(QString::fromUtf8(nome), QString::fromLatin1(sinal), OrderNumberText::fixed(aplicado, 2));
    // The empty text is the signal on which the constructor leaves the badge out.
    return {};
}

// The photo cut to a circle, decoded once per product and kept in Qt's pixmap cache.
QPixmap fotoCircular(qint64 idProduto, const QByteArray &bytes) {
    // The key joins the product id with a hash of the bytes, so a product whose photo changes gets
    // a new entry instead of the old circle.
    const QString chave = QStringLiteral("pedido-item-foto-%1-%2").arg(idProduto).arg(qHash(bytes));
    QPixmap pronto;
    if (QPixmapCache::find(chave, &pronto))
        return pronto;
    QPixmap foto;
    // Empty or undecodable bytes give a null pixmap, on which imagem() falls back to the initial.
    // Nothing is cached for them, so the next card tries again.
    if (!foto.loadFromData(bytes))
        return {};
    // Expanding makes the shorter side fit, so the circle has no gaps: a 200x100 photo becomes
    // 112x56 and is drawn at x = (56 - 112) / 2 = -28, which crops both sides equally.
    foto = foto.scaled(kImagem, kImagem, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap circulo(kImagem, kImagem);
    // A new pixmap starts with undefined content, and the clip keeps later painting inside the
    // circle, so the corners must be made transparent first.
    circulo.fill(Qt::transparent);
    QPainter p(&circulo);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath recorte;
    recorte.addEllipse(QRectF(0, 0, kImagem, kImagem));
    p.setClipPath(recorte);
    // Light grey shows through wherever the photo itself is transparent.
    p.fillRect(circulo.rect(), QColor(0xEE, 0xEE, 0xEE));
    p.drawPixmap((kImagem - foto.width()) / 2, (kImagem - foto.height()) / 2, foto);
    // Painting has to finish before the pixmap is handed to the cache and returned.
    p.end();
    QPixmapCache::insert(chave, circulo);
    return circulo;
}

} // namespace

// The R$ amount from ajustesItem is used only when the percentage doesn't decide the text.
QString PedidoItemCardWidget::textoBadgeDesconto(const PedidoItem &item) {
    const auto ajustes = PedidoCalculosHelper::ajustesItem(PedidoCalculosHelper::valoresDe(item));
    return badgeTexto("Desconto", "-", item.descontoPercentual, ajustes.desconto, item);
}

QString PedidoItemCardWidget::textoBadgeAcrescimo(const PedidoItem &item) {
    const auto ajustes = PedidoCalculosHelper::ajustesItem(PedidoCalculosHelper::valoresDe(item));
    return badgeTexto("Acréscimo", "+", item.acrescimoPercentual, ajustes.acrescimo, item);
}

PedidoItemCardWidget::PedidoItemCardWidget(const PedidoItem &item, const std::optional<Produto> &produto,
                                           int index, bool podeEditar, ProdutoCache &cache, QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("itemCard_%1").arg(index));
    setProperty("role", "card");
    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(ThemeMetrics::kSpaceM, ThemeMetrics::kSpaceM, ThemeMetrics::kSpaceM,
                               ThemeMetrics::kSpaceS);
    auto *topo = new QHBoxLayout;
    topo->setSpacing(ThemeMetrics::kSpaceM);
    topo->addWidget(imagem(produto, index, cache), 0, Qt::AlignTop);

    auto *info = new QVBoxLayout;
    const QString nome = produto ? produto->descricao : QStringLiteral("Produto #%1").arg(item.idProduto);
    QLabel *nomeLabel = rotulo(nome, QStringLiteral("font-weight: 600;"));
    nomeLabel->setObjectName(QStringLiteral("nomeProduto"));
    nomeLabel->setWordWrap(true);
    // Room for three lines of text plus 4 pixels; a longer name is cut off there.
    nomeLabel->setMaximumHeight(nomeLabel->fontMetrics().lineSpacing() * 3 + 4);
    info->addWidget(nomeLabel);

    auto *linhaPreco = new FlowLayout(nullptr, ThemeMetrics::kSpaceS);
    QLabel *qtd = rotulo(QStringLiteral("Qtd: ") + OrderNumberText::fixed(item.quantidade, 2));
    qtd->setProperty("role", "hint");
    qtd->setObjectName(QStringLiteral("quantidade"));
    const bool negociado = item.precoNegociado.has_value();
    QLabel *preco =
        rotulo(QStringLiteral("Preço: R$ ") + FinancialPrecision::formatUnitPrice(precoDe(item)),
               negociado ? QStringLiteral("color: %1; font-weight: 600;").arg(css(laranja())) : QString());
    // A negotiated price carries its own orange style instead of the hint role.
    if (!negociado)
        preco->setProperty("role", "hint");
    preco->setObjectName(QStringLiteral("preco"));
    linhaPreco->addWidget(qtd);
    linhaPreco->addWidget(preco);
    info->addLayout(linhaPreco);

    const QString desconto = textoBadgeDesconto(item);
    const QString acrescimo = textoBadgeAcrescimo(item);
    if (!desconto.isEmpty() || !acrescimo.isEmpty()) {
        auto *badges = new FlowLayout(nullptr, ThemeMetrics::kSpaceS);
        const auto badge = [&](const QString &texto, const QColor &cor, IconPainter icon,
                               const char *nomeObjeto) {
            auto *caixa = new QFrame(this);
            caixa->setObjectName(QString::fromLatin1(nomeObjeto));
            // The selector names the object because QLabel is itself a QFrame: a plain QFrame rule
            // would also draw the border around the icon and text inside.
            caixa->setStyleSheet(
                QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }")
                    .arg(QString::fromLatin1(nomeObjeto), css(tom(cor, 0.1)), css(tom(cor, 0.4))));
            auto *l = new QHBoxLayout(caixa);
            l->setContentsMargins(6, 2, 8, 2);
            l->setSpacing(4);
            l->addWidget(icone(icon, cor, 14));
            QLabel *t = rotulo(texto, QStringLiteral("color: %1; font-size: 12px;").arg(css(cor)));
            t->setObjectName(QStringLiteral("texto"));
            l->addWidget(t);
            badges->addWidget(caixa);
        };
        if (!desconto.isEmpty())
            badge(desconto, vermelho(), &PaintedIcons::tag, "badgeDesconto");
        if (!acrescimo.isEmpty())
            badge(acrescimo, verde(), &PaintedIcons::plusCircle, "badgeAcrescimo");
        info->addLayout(badges);
    }
    if (item.observacoes && !item.observacoes->isEmpty()) {
        QLabel *obs = rotulo(*item.observacoes, QStringLiteral("font-style: italic;"));
        obs->setProperty("role", "hint");
        obs->setObjectName(QStringLiteral("observacoes"));
        obs->setWordWrap(true);
        info->addWidget(obs);
    }
    topo->addLayout(info, 1);
    coluna->addLayout(topo);
    coluna->addWidget(divisor(this));

    auto *rodape = new QHBoxLayout;
    // The total is the item's stored valorTotal and isn't recalculated here, so the caller must
    // pass an item whose total is up to date with its price and adjustments.
    QLabel *total = rotulo(OrderNumberText::reais(item.valorTotal),
                           QStringLiteral("color: %1; font-weight: 700; font-size: 16px;").arg(css(verde())));
    total->setObjectName(QStringLiteral("total"));
    rodape->addWidget(total);
    rodape->addStretch(1);
    if (podeEditar) {
        QToolButton *editar = botaoIcone(&PaintedIcons::pencil, azul(), tr("Editar"), this);
        editar->setObjectName(QStringLiteral("btnEditarItem"));
        // Without its product the item can't be edited, but it can still be removed.
        editar->setEnabled(produto.has_value());
        // The callback is looked up at the click, not now, since it can only be assigned once the
        // card exists; left unset, the click does nothing.
        connect(editar, &QToolButton::clicked, this, [this] {
            if (onEditar)
                onEditar();
        });
        QToolButton *remover = botaoIcone(&PaintedIcons::trash, vermelho(), tr("Remover"), this);
        remover->setObjectName(QStringLiteral("btnRemoverItem"));
        connect(remover, &QToolButton::clicked, this, [this] {
            if (onRemover)
                onRemover();
        });
        rodape->addWidget(editar);
        rodape->addWidget(remover);
    }
    coluna->addLayout(rodape);
}

// Without a product, or with one that has no id, there is no key for a photo, so the number alone
// is shown in a 32 pixel circle. Otherwise the result is a frame holding the photo or its
// substitute, with the number in the corner. The index counts from zero and the number from one.
QWidget *PedidoItemCardWidget::imagem(const std::optional<Produto> &produto, int index, ProdutoCache &cache) {
    const QString numero = QString::number(index + 1);
    if (!produto || !produto->id) {
        QLabel *circulo = rotulo(numero, QStringLiteral("background: %1; color: %2; font-weight: 700;"
                                                        " border-radius: 16px;")
                                             .arg(css(tom(azul(), 0.15)), css(azul())));
        circulo->setObjectName(QStringLiteral("imagemProduto"));
        circulo->setFixedSize(32, 32);
        circulo->setAlignment(Qt::AlignCenter);
        return circulo;
    }
    auto *moldura = new QWidget(this);
    moldura->setObjectName(QStringLiteral("imagemProduto"));
    // The 4 extra pixels let the number badge stick out past the photo: it starts at 56 - 18 = 38
    // and is 22 wide, ending at 60, the edge of the frame. A smaller frame would clip it.
    moldura->setFixedSize(kImagem + 4, kImagem + 4);
    auto *foto = new QLabel(moldura);
    foto->setObjectName(QStringLiteral("foto"));
    foto->setGeometry(0, 0, kImagem, kImagem);
    foto->setAlignment(Qt::AlignCenter);
    const QPixmap pixmap = fotoCircular(*produto->id, cache.fotoPadrao(*produto->id));
    if (!pixmap.isNull()) {
        foto->setPixmap(pixmap);
        // Set only when a real photo is shown, which tells it apart from the initial or the icon.
        foto->setProperty("temFoto", true);
    } else {
        foto->setStyleSheet(
            QStringLiteral("QLabel { background: #E0E0E0; color: #757575; border-radius: %1px;"
                           " font-size: 24px; font-weight: 700; }")
                .arg(kImagem / 2));
        // The first letter stands in for the photo, so "caneta" shows "C"; an empty description
        // has no letter and gets a generic picture icon.
        const QString descricao = produto->descricao;
        if (descricao.isEmpty())
            foto->setPixmap(PaintedIcons::image(QColor(0x75, 0x75, 0x75)).pixmap(28, 28));
        else
            foto->setText(descricao.left(1).toUpper());
    }
    auto *badge = new QLabel(numero, moldura);
    badge->setObjectName(QStringLiteral("numeroItem"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border: 2px solid white;"
                                        " border-radius: 11px; font-size: 10px; font-weight: 700; }")
                             .arg(css(azul())));
    badge->setGeometry(kImagem - 18, kImagem - 18, 22, 22);
    return moldura;
}
