/*
 * Draws each client as a card in an item view and reports clicks on its parts. geometria is the
 * centre: from the item rectangle and the row's data it computes the main rectangles, and
 * sizeHint, paint, area and areaEm all use it, so drawing, height and hit testing agree. Details
 * such as photo and phones may come later: until then paint shows a waiting arc, and
 * detalhesChegaram lays out or repaints the rows once they are there. editorEvent turns a left
 * button release into the acionado signal.
 */
#include "modules/client/widgets/ClienteCardDelegate.h"

#include "modules/client/widgets/ClienteListaModel.h"
#include "shared/theme/AppTheme.h"
#include "widgets/PaintedIcons.h"
#include "widgets/ThemedIcon.h"
#include "widgets/ToggleSwitch.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {

constexpr int kMargemH = 12;
constexpr int kMargemV = 6;
constexpr int kPad = 12;
constexpr int kAvatar = 56;
constexpr int kBotao = 32;
constexpr int kTag = 20;
constexpr int kLinha = 20;
constexpr int kLinhaTelefone = 24;
constexpr int kChip = 26;
constexpr int kVinculo = 32;
constexpr int kSwitchW = 52; // ToggleSwitch's own size
constexpr int kSwitchH = 32;
constexpr int kEspaco = 8;
constexpr int kNomeMax = 600; // two lines never hold more, whatever the width

const QColor kLaranja(0xFB, 0x8C, 0x00);
const QColor kVerde(0x43, 0xA0, 0x47);
const QColor kVermelho(0xE5, 0x39, 0x35);
const QColor kLaranjaProfundo(0xF4, 0x51, 0x1E);
const QColor kAmbarFundo(0xFF, 0xF8, 0xE1);
const QColor kAmbarBorda(0xFF, 0xC1, 0x07);
const QColor kCinza(0x9E, 0x9E, 0x9E);

QFont fonte(int px, QFont::Weight peso = QFont::Normal) {
    QFont f = QApplication::font();
    f.setPixelSize(px);
    f.setWeight(peso);
    return f;
}

// Built on first use and kept for the run, so the name widths cached in larguras_ stay true to the
// font.
const QFont &fonteNome() {
    static const QFont f = fonte(16, QFont::Bold);
    return f;
}
const QFont &fontePequena() {
    static const QFont f = fonte(13);
    return f;
}
const QFont &fonteTag() {
    static const QFont f = fonte(12, QFont::Medium);
    return f;
}

bool preenchido(const std::optional<QString> &v) {
    return v && !v->isEmpty();
}

QColor tom(const QColor &cor, qreal alpha) {
    QColor c = cor;
    c.setAlphaF(float(alpha));
    return c;
}

// A rounded chip with an optional icon; answers its width.
int desenharChip(QPainter *p, QPoint origem, const QString &texto, const QColor &cor, IconPainter icone,
                 bool desenhar = true) {
    const QFontMetrics fm(fonteTag());
    // Padding, icon with its gap, text, padding: a 50 px text takes 66 px alone and 86 px with an
    // icon. The caller adds this width to place the next chip.
    const int largura = 8 + (icone ? 16 + 4 : 0) + fm.horizontalAdvance(texto) + 8;
    if (!desenhar)
        return largura;
    const QRect r(origem, QSize(largura, kChip - 4));
    p->setPen(QPen(tom(cor, 0.5), 1));
    p->setBrush(tom(cor, 0.12));
    p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    int x = r.left() + 8;
    if (icone) {
        icone(cor).paint(p, QRect(x, r.center().y() - 8, 16, 16));
        x += 20;
    }
    p->setFont(fonteTag());
    p->setPen(cor);
    p->drawText(QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft, texto);
    return largura;
}

} // namespace

// Rectangles share the coordinates of the item rectangle passed to geometria. A part the card does
// not have keeps its default null rectangle, which contains no point, so hit tests need no extra
// check and paint can test isNull before it reads the matching optional field.
struct ClienteCardDelegate::Geometria {
    QRect card;
    QRect avatar;
    QRect nome;
    int linhasNome = 1;
    QRect codigo;
    QRect fantasia;
    QRect nfe;
    QRect erro;
    QRect menu;
    QRect cabecalho;
    QRect vinculo;
    QRect vinculoSwitch;
    QRect corpo;
    QRect documento;
    QRect ie;
    QList<QRect> telefones;
    QRect chips;
    QRect recusa;
    int altura = 0;
};

ClienteCardDelegate::ClienteCardDelegate(ClienteListaModel &model, QObject *parent)
    : QStyledItemDelegate(parent)
    , model_(model) {}

// Walks down the card with y, adding each present part's height, and answers nothing for a row the
// model lacks. Only the top, left and width of itemRect count: the card's bottom is set at the
// end, so sizeHint can pass a height of 0. sizeHint and paint must see the same data here, or the
// card no longer fits its row.
std::optional<ClienteCardDelegate::Geometria> ClienteCardDelegate::geometria(const QRect &itemRect,
                                                                             const QModelIndex &index) const {
    const ClienteListaEstado::Item *linha = model_.item(index.row());
    if (!linha)
        return std::nullopt;
    const ClienteListaEstado::Item &item = *linha;
    const Cliente &c = item.cliente;
    Geometria g;
    g.card = itemRect.adjusted(kMargemH, kMargemV, -kMargemH, 0);
    const int x0 = g.card.left() + kPad;
    const int direita = g.card.right() - kPad;
    int y = g.card.top() + kPad;

    g.avatar = QRect(x0, y, kAvatar, kAvatar);
    int botoes = direita;
    // Buttons are placed from the right edge inwards. QRect::right is the last pixel inside, hence
    // the + 1 here: in a 400 px wide item at 0 the menu spans 344 to 375, and the next button 312
    // to 343.
    g.menu = QRect(botoes - kBotao + 1, y, kBotao, kBotao);
    botoes = g.menu.left();
    if (item.erroEnvio) {
        g.erro = QRect(botoes - kBotao, y, kBotao, kBotao);
        botoes = g.erro.left();
    }
    if (!item.problemasNfe.isEmpty()) {
        g.nfe = QRect(botoes - kBotao, y, kBotao, kBotao);
        botoes = g.nfe.left();
    }
    const int xt = g.avatar.right() + 1 + kPad;
    // Each further button takes 32 px from the name: in that 400 px item 248 px remain with the
    // menu alone and 184 px with all three. The floor of 40 keeps the width positive in very
    // narrow views.
    const int larguraTexto = std::max(40, botoes - 4 - xt);
    const QFontMetricsF fm(fonteNome());
    const qreal avanco = larguraNome(c);
    g.linhasNome = avanco > larguraTexto ? 2 : 1;
    const int alturaNome = int(std::ceil(fm.lineSpacing())) * g.linhasNome;
    g.nome = QRect(xt, y, larguraTexto, alturaNome);
    int yt = g.nome.bottom() + 1;
    if (c.codPessoa) {
        yt += 4;
        g.codigo = QRect(xt, yt, larguraTexto, kTag);
        yt += kTag;
    }
    if (preenchido(c.nomeFantasia)) {
        yt += 2;
        g.fantasia = QRect(xt, yt, larguraTexto, QFontMetrics(fontePequena()).height());
        yt += g.fantasia.height();
    }
    // The avatar or the texts, whichever ends lower, closes the header. Its click area also takes
    // half of the 8 px gap below.
    const int fimCabecalho = std::max(g.avatar.bottom() + 1, yt);
    g.cabecalho =
        QRect(QPoint(g.card.left(), g.card.top()), QPoint(g.card.right(), fimCabecalho + kEspaco / 2));
    y = fimCabecalho;

    if (model_.temLoja()) {
        y += kEspaco;
        g.vinculo = QRect(x0, y, direita - x0, kVinculo);
        // The switch starts after the label, so the text and font measured here must match those
        // paint draws.
        const int xs =
            x0 + QFontMetrics(fontePequena()).horizontalAdvance(QStringLiteral("Vinculado:")) + kEspaco;
        g.vinculoSwitch = QRect(xs, y + (kVinculo - kSwitchH) / 2, kSwitchW, kSwitchH);
        y += kVinculo;
    }

    y += kEspaco;
    const int inicioCorpo = y;
    if (preenchido(c.cnpj) || preenchido(c.cpf)) {
        g.documento = QRect(x0, y, direita - x0, kLinha);
        y += kLinha;
    }
    if (preenchido(c.inscricaoEstadual)) {
        g.ie = QRect(x0, y, direita - x0, kLinha);
        y += kLinha;
    }
    // With details still unread the count comes from the client alone, so the height can change
    // once they arrive; detalhesChegaram handles that.
    const int telefones = int(ClienteListaModel::telefones(model_.detalhesSeLidos(index.row()), c).size());
    for (int i = 0; i < telefones; ++i) {
        g.telefones.append(QRect(x0, y, direita - x0, kLinhaTelefone));
        y += kLinhaTelefone;
    }
    y += 4;
    // The chip row is reserved on every card; the refusal line depends on erroEnvio alone, so a
    // reason that arrives later does not change the height.
    g.chips = QRect(x0, y, direita - x0, kChip);
    y += kChip;
    if (item.erroEnvio) {
        y += 2;
        g.recusa = QRect(x0, y, direita - x0, kLinha);
        y += kLinha;
    }
    g.corpo = QRect(QPoint(g.card.left(), inicioCorpo - kEspaco / 2), QPoint(g.card.right(), y + kPad - 1));
    g.card.setBottom(y + kPad - 1);
    // Without the store strip, a card in an item at top 0 with a one-line name, chips and nothing
    // else ends its header at 74, its chips at 112 and itself at 124; the lower margin makes that
    // 130 px. A document line adds 20, a refusal 22.
    g.altura = g.card.bottom() + 1 - itemRect.top() + kMargemV;
    return g;
}

QSize ClienteCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    // The width decides whether the name wraps. Before the view has given one, 400 px stand in.
    const QRect rect(0, 0, option.rect.width() > 0 ? option.rect.width() : 400, 0);
    const std::optional<Geometria> g = geometria(rect, index);
    return g ? QSize(rect.width(), g->altura) : QSize(0, 0);
}

// Answers the rectangle of one part, empty when the card lacks it. For vinculo that is the switch,
// not its whole strip; chips can be asked for here although areaEm never answers it, because a
// click there counts as corpo.
QRect ClienteCardDelegate::area(const QRect &itemRect, const QModelIndex &index, Area area) const {
    const std::optional<Geometria> geometriaDaLinha = geometria(itemRect, index);
    if (!geometriaDaLinha)
        return {};
    const Geometria &g = *geometriaDaLinha;
    switch (area) {
    case Area::cabecalho:
        return g.cabecalho;
    case Area::nfe:
        return g.nfe;
    case Area::erroEnvio:
        return g.erro;
    case Area::menu:
        return g.menu;
    case Area::vinculo:
        return g.vinculoSwitch;
    case Area::corpo:
        return g.corpo;
    case Area::chips:
        return g.chips;
    case Area::recusa:
        return g.recusa;
    case Area::nenhuma:
        break;
    }
    return {};
}

ClienteCardDelegate::Area ClienteCardDelegate::areaEm(const QRect &itemRect, const QModelIndex &index,
                                                      const QPoint &pos) const {
    const std::optional<Geometria> geometriaDaLinha = geometria(itemRect, index);
    if (!geometriaDaLinha)
        return Area::nenhuma;
    const Geometria &g = *geometriaDaLinha;
    // The buttons lie inside the header: they are tested first.
    if (g.nfe.contains(pos))
        return Area::nfe;
    if (g.erro.contains(pos))
        return Area::erroEnvio;
    if (g.menu.contains(pos))
        return Area::menu;
    if (g.vinculoSwitch.contains(pos))
        return Area::vinculo;
    // The refusal line lies inside the lower block, so it must be tested before corpo.
    if (g.recusa.contains(pos))
        return Area::recusa;
    if (g.cabecalho.contains(pos))
        return Area::cabecalho;
    if (g.corpo.contains(pos))
        return Area::corpo;
    // The store strip beside the switch and the margins around the card end up here.
    return Area::nenhuma;
}

QStringList ClienteCardDelegate::linhasNome(const QModelIndex &index, int largura) const {
    const ClienteListaEstado::Item *item = model_.item(index.row());
    if (!item)
        return {};
    const QString nome = item->cliente.razaoSocial.left(kNomeMax);
    const QFontMetrics fm(fonteNome());
    if (fm.horizontalAdvance(nome) <= largura)
        return {nome};
    QTextLayout layout(nome, fonteNome());
    QTextOption opcao;
    // Breaking inside a word is allowed, so a long name without spaces still fills the first line
    // instead of running past it.
    opcao.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opcao);
    layout.beginLayout();
    QTextLine primeira = layout.createLine();
    primeira.setLineWidth(largura);
    layout.endLayout();
    // The first line's length includes the space it broke at: COMERCIAL NORTE LTDA broken after
    // NORTE leaves a space at the end of the first part, and trimmed removes it.
    const QString um = nome.left(primeira.textLength());
    const QString resto = nome.mid(primeira.textLength());
    return {um.trimmed(), fm.elidedText(resto.trimmed(), Qt::ElideRight, largura)};
}

// Paints from back to front: shadow, card, avatar, header, store strip, lower block. codPessoa,
// nomeFantasia and inscricaoEstadual are dereferenced only where geometria set their rectangle,
// which it does only when they hold a value.
void ClienteCardDelegate::paint(QPainter *p, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const {
    const AppTheme::Colors &cores = AppTheme::current().colors;
    const bool escuro = AppTheme::current().dark;
    const std::optional<Geometria> geometriaDaLinha = geometria(option.rect, index);
    if (!geometriaDaLinha)
        return;
    const Geometria &g = *geometriaDaLinha;
    const ClienteListaEstado::Item &item = *model_.item(index.row());
    const Cliente &c = item.cliente;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);

    // Card
    QColor fundo = cores.card;
    QColor borda = cores.cardBorder;
    if (item.erroEnvio) {
        fundo = escuro ? tom(kAmbarBorda, 0.16) : kAmbarFundo;
        borda = kAmbarBorda;
    }
    p->setPen(Qt::NoPen);
    p->setBrush(tom(Qt::black, escuro ? 0.25 : 0.06));
    p->drawRoundedRect(QRectF(g.card).translated(0, 2), 16, 16);
    p->setBrush(fundo);
    p->setPen(QPen(borda, 1));
    p->drawRoundedRect(QRectF(g.card).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);

    // Avatar
    const ClienteListaModel::Detalhes *detalhes = model_.detalhes(index.row());
    QPainterPath quadrado;
    quadrado.addRoundedRect(QRectF(g.avatar), 12, 12);
    if (detalhes && !detalhes->foto.isNull()) {
        p->save();
        p->setClipPath(quadrado);
        const QImage &foto = detalhes->foto;
        // Expanding fills the square and lets the clip cut the rest: a 200 x 100 photo becomes 112
        // x 56 in the 56 px square and loses 28 px on each side.
        const QSizeF alvo =
            QSizeF(foto.size()).scaled(QSizeF(g.avatar.size()), Qt::KeepAspectRatioByExpanding);
        p->drawImage(QRectF(QPointF(g.avatar.center()) - QPointF(alvo.width() / 2, alvo.height() / 2), alvo),
                     foto);
        p->restore();
    } else if (!detalhes) {
        p->fillPath(quadrado, cores.surfaceContainerHigh);
        p->setPen(QPen(cores.accent, 2.5, Qt::SolidLine, Qt::RoundCap));
        p->setBrush(Qt::NoBrush);
        // Qt counts angles in sixteenths of a degree: this starts at twelve o'clock and runs 270
        // degrees counter-clockwise, leaving the upper right quarter open.
        p->drawArc(QRectF(g.avatar.center().x() - 9, g.avatar.center().y() - 9, 18, 18), 90 * 16, 270 * 16);
    } else {
        const QColor cor = c.bloqueado ? kVermelho : c.temPendenciaFinanceira ? kLaranja : cores.primary;
        p->fillPath(quadrado, cor);
        p->setFont(fonte(24, QFont::Bold));
        p->setPen(Qt::white);
        const QString inicial =
            c.razaoSocial.isEmpty() ? QStringLiteral("?") : c.razaoSocial.left(1).toUpper();
        p->drawText(g.avatar, Qt::AlignCenter, inicial);
    }
    if (c.bloqueado) {
        const QRect selo(g.avatar.right() - 17, g.avatar.bottom() - 17, 20, 20);
        // The ring in the card's colour sets the badge off from the avatar, past which it reaches
        // 2 px to the right and below.
        p->setPen(QPen(fundo, 2));
        p->setBrush(kVermelho);
        p->drawEllipse(selo);
        PaintedIcons::block(Qt::white).paint(p, selo.adjusted(3, 3, -3, -3));
    }

    // Name, code, trade name
    p->setFont(fonteNome());
    p->setPen(c.bloqueado ? kVermelho : cores.onSurface);
    const QStringList linhas = linhasNome(index, g.nome.width());
    const int alturaLinha = g.nome.height() / std::max(1, g.linhasNome);
    for (int i = 0; i < linhas.size() && i < g.linhasNome; ++i)
        p->drawText(QRect(g.nome.left(), g.nome.top() + i * alturaLinha, g.nome.width(), alturaLinha),
                    Qt::AlignLeft | Qt::AlignVCenter, linhas.at(i));
    if (!g.codigo.isNull()) {
        const QString codigo = QStringLiteral("Código: %1").arg(*c.codPessoa);
        const QFontMetrics fm(fonteTag());
        const QRect tag(g.codigo.topLeft(), QSize(fm.horizontalAdvance(codigo) + 12, kTag));
        p->setPen(Qt::NoPen);
        p->setBrush(tom(cores.primary, escuro ? 0.3 : 0.12));
        p->drawRoundedRect(tag, 6, 6);
        p->setFont(fonteTag());
        p->setPen(escuro ? cores.onSurface : cores.primary);
        p->drawText(tag, Qt::AlignCenter, codigo);
    }
    if (!g.fantasia.isNull()) {
        p->setFont(fontePequena());
        p->setPen(cores.textSecondary);
        p->drawText(
            g.fantasia, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(fontePequena()).elidedText(*c.nomeFantasia, Qt::ElideRight, g.fantasia.width()));
    }

    // Header buttons
    if (!g.nfe.isNull())
        PaintedIcons::warning(kLaranja).paint(p, g.nfe.adjusted(5, 5, -5, -5));
    if (!g.erro.isNull())
        PaintedIcons::syncProblem(kLaranjaProfundo).paint(p, g.erro.adjusted(5, 5, -5, -5));
    p->setPen(Qt::NoPen);
    p->setBrush(cores.textSecondary);
    for (int i = -1; i <= 1; ++i)
        p->drawEllipse(QPointF(g.menu.center().x() + 0.5, g.menu.center().y() + 0.5 + i * 6), 2, 2);

    // Store link
    if (!g.vinculo.isNull()) {
        p->setFont(fontePequena());
        p->setPen(cores.onSurface);
        p->drawText(g.vinculo, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Vinculado:"));
        // Only a picture of the switch: its click comes through areaEm, which tests the same
        // rectangle.
        ToggleSwitch::paint(*p, g.vinculoSwitch.topLeft(), option.palette, model_.vinculado(index.row()),
                            c.id.has_value());
    }

    // Lower block
    p->setFont(fontePequena());
    const QFontMetrics fmPequena(fontePequena());
    if (!g.documento.isNull()) {
        // The CNPJ wins when both are filled in. The rectangle exists only if at least one is, so
        // the CPF branch has a value.
        const QString doc =
            preenchido(c.cnpj) ? QStringLiteral("CNPJ: ") + *c.cnpj : QStringLiteral("CPF: ") + *c.cpf;
        p->setPen(cores.onSurface);
        p->drawText(g.documento, Qt::AlignLeft | Qt::AlignVCenter,
                    fmPequena.elidedText(doc, Qt::ElideRight, g.documento.width()));
    }
    if (!g.ie.isNull()) {
        p->setPen(cores.onSurface);
        p->drawText(g.ie, Qt::AlignLeft | Qt::AlignVCenter,
                    fmPequena.elidedText(QStringLiteral("IE: ") + *c.inscricaoEstadual, Qt::ElideRight,
                                         g.ie.width()));
    }
    // Painting asks detalhes while geometria asked detalhesSeLidos; stopping at the shorter list
    // keeps a phone without a rectangle from being drawn.
    const QList<ClienteListaModel::Telefone> telefones = ClienteListaModel::telefones(detalhes, c);
    for (int i = 0; i < telefones.size() && i < g.telefones.size(); ++i) {
        const ClienteListaModel::Telefone &t = telefones.at(i);
        const QRect r = g.telefones.at(i);
        const QColor cor = t.celular ? kVerde : (escuro ? cores.accent : cores.primary);
        (t.celular ? PaintedIcons::smartphone(cor) : PaintedIcons::phone(cor))
            .paint(p, QRect(r.left(), r.center().y() - 8, 16, 16));
        const QFontMetrics fm(fonteTag());
        const QRect badge(r.left() + 22, r.center().y() - 9, fm.horizontalAdvance(t.tipo) + 10, 18);
        p->setPen(Qt::NoPen);
        p->setBrush(tom(cor, 0.15));
        p->drawRoundedRect(badge, 5, 5);
        p->setFont(fonteTag());
        p->setPen(cor);
        p->drawText(badge, Qt::AlignCenter, t.tipo);
        p->setFont(fontePequena());
        p->setPen(cores.onSurface);
        const QRect numero(badge.right() + 8, r.top(), r.right() - badge.right() - 8, r.height());
        p->drawText(numero, Qt::AlignLeft | Qt::AlignVCenter,
                    fmPequena.elidedText(t.numero, Qt::ElideRight, numero.width()));
    }

    // Situation and synchronisation tag
    const bool semSituacao = !c.descricaoSituacao;
    const QColor corSituacao = c.bloqueado   ? kVermelho
                               : semSituacao ? kCinza
                                             : (escuro ? cores.accent : cores.primary);
    const QString situacao = semSituacao ? QStringLiteral("Sem situação") : *c.descricaoSituacao;
    // Leaves room for the synchronisation chip: a row 351 px wide cuts the situation text at 175
    // px, to which the chip adds 16 px, or 36 px with the icon.
    const int maxSituacao = g.chips.width() / 2;
    const QString situacaoCurta = QFontMetrics(fonteTag()).elidedText(situacao, Qt::ElideRight, maxSituacao);
    int x = g.chips.left();
    x += desenharChip(p, QPoint(x, g.chips.top() + 2), situacaoCurta, corSituacao,
                      c.bloqueado ? IconPainter(&PaintedIcons::block) : nullptr) +
         kEspaco;
    const QString etiqueta = etiquetaSincronizacao(item);
    // An error hides the status, in the same order as etiquetaSincronizacao. A status outside
    // these three gets no chip.
    if (item.erroEnvio)
        desenharChip(p, QPoint(x, g.chips.top() + 2), etiqueta, kLaranjaProfundo, &PaintedIcons::syncProblem);
    else if (item.status == QLatin1String("novo"))
        desenharChip(p, QPoint(x, g.chips.top() + 2), etiqueta, kLaranja, nullptr);
    else if (item.status == QLatin1String("sincronizado"))
        desenharChip(p, QPoint(x, g.chips.top() + 2), etiqueta, kVerde, &PaintedIcons::check);
    else if (item.status == QLatin1String("modificado"))
        desenharChip(p, QPoint(x, g.chips.top() + 2), etiqueta, escuro ? cores.accent : cores.primary,
                     &PaintedIcons::pencil);

    // The reason, on one line; the error button's dialog shows it whole.
    if (!g.recusa.isNull()) {
        const QString recusa = ClienteListaModel::textoRecusa(item, detalhes);
        p->setFont(fontePequena());
        p->setPen(escuro ? kLaranjaProfundo.lighter(135) : kLaranjaProfundo.darker(115));
        p->drawText(g.recusa, Qt::AlignLeft | Qt::AlignVCenter,
                    fmPequena.elidedText(recusa.isEmpty() ? QStringLiteral("…") : recusa, Qt::ElideRight,
                                         g.recusa.width()));
    }
    p->restore();
}

QString ClienteCardDelegate::etiquetaSincronizacao(const ClienteListaEstado::Item &item) {
    if (item.erroEnvio)
        return QStringLiteral("Erro SYNC");
    if (item.status == QLatin1String("novo"))
        return QStringLiteral("Novo");
    if (item.status == QLatin1String("sincronizado"))
        return QStringLiteral("Sincronizado");
    if (item.status == QLatin1String("modificado"))
        return QStringLiteral("Modificado");
    return {};
}

void ClienteCardDelegate::detalhesChegaram(const QList<int> &rows) {
    // Only a card whose phone lines changed in number changes height.
    for (const int row : rows) {
        const ClienteListaEstado::Item *item = model_.item(row);
        if (!item)
            continue;
        const Cliente &c = item->cliente;
        // Compares the phones known now with those the client alone gives, which is what the
        // height was based on before the details came. Going from 1 to 3 makes the card 48 px
        // taller.
        if (ClienteListaModel::telefones(model_.detalhesSeLidos(row), c).size() !=
            ClienteListaModel::telefones(nullptr, c).size()) {
            emit sizeHintChanged(model_.index(row));
            return; // one relayout serves every row
        }
    }
    for (const int row : rows)
        if (model_.item(row))
            emit model_.dataChanged(model_.index(row), model_.index(row));
}

// Gives the name's width on a single line, which does not depend on the card's width, so resizing
// the view keeps the cache valid. The stored name is compared too: a renamed client is measured
// again and its entry replaced. A client without id is measured every time.
qreal ClienteCardDelegate::larguraNome(const Cliente &c) const {
    // Measured once per client and name: every layout of the list asks for every card's height.
    if (c.id) {
        const auto found = larguras_.constFind(*c.id);
        if (found != larguras_.constEnd() && found->first == c.razaoSocial)
            return found->second;
    }
    const qreal largura = QFontMetricsF(fonteNome()).horizontalAdvance(c.razaoSocial.left(kNomeMax));
    if (c.id)
        larguras_.insert(*c.id, {c.razaoSocial, largura});
    return largura;
}

bool ClienteCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                      const QStyleOptionViewItem &option, const QModelIndex &index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            // The event position and option.rect both use the viewport's coordinates, so the hit
            // test runs on the card as painted.
            const Area hit = areaEm(option.rect, index, mouse->position().toPoint());
            if (hit != Area::nenhuma) {
                emit acionado(index, hit);
                // Marks the release as handled; one outside the card's areas, or from another
                // button, goes on to the base class.
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
