#include "modules/order/screens/SelecionarProdutoPage.h"

#include "database/DatabaseHelper.h"
#include "modules/order/widgets/OrderUi.h"
#include "modules/order/widgets/ProdutoPickerRow.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/MessageBar.h"
#include "widgets/PaintedIcons.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace OrderUi;

namespace {

// Rows are built a few at a time (about a screenful), as the list scrolls towards its end.
constexpr int kLote = 6;

} // namespace

SelecionarProdutoPage::SelecionarProdutoPage(DatabaseHelper &database, Pedido pedido, QWidget *parent)
    : QWidget(parent)
    , database_(database)
    , pedido_(std::move(pedido)) {
    setObjectName(QStringLiteral("selecionarProdutoPage"));
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    auto *barra = new QFrame(this);
    barra->setProperty("role", "appBar");
    auto *linhaBarra = new QHBoxLayout(barra);
    linhaBarra->setContentsMargins(ThemeMetrics::kSpaceL, 0, ThemeMetrics::kSpaceS, 0);
    QLabel *titulo = rotulo(tr("Selecione o Produto"));
    titulo->setProperty("role", "appBarTitle");
    linhaBarra->addWidget(titulo, 1);
    auto *fechar = new QToolButton(barra);
    fechar->setObjectName(QStringLiteral("btnFechar"));
    fechar->setIcon(PaintedIcons::check(AppTheme::current().colors.onLeading));
    fechar->setIconSize(QSize(ThemeMetrics::kIconSize, ThemeMetrics::kIconSize));
    fechar->setToolTip(tr("Fechar"));
    connect(fechar, &QToolButton::clicked, this, &SelecionarProdutoPage::fechar);
    linhaBarra->addWidget(fechar);
    raiz->addWidget(barra);

    auto *corpo = new QWidget(this);
    auto *coluna = new QVBoxLayout(corpo);
    coluna->setContentsMargins(ThemeMetrics::kSpaceL, ThemeMetrics::kSpaceM, ThemeMetrics::kSpaceL, 0);
    coluna->setSpacing(ThemeMetrics::kSpaceS);
    QLabel *rotuloBusca = rotulo(tr("Buscar por código de barras ou descrição"));
    rotuloBusca->setProperty("role", "hint");
    coluna->addWidget(rotuloBusca);
    busca_ = new QLineEdit(corpo);
    busca_->setObjectName(QStringLiteral("txtBuscaProduto"));
    busca_->setPlaceholderText(tr("Digite para filtrar..."));
    busca_->addAction(PaintedIcons::search(AppTheme::current().colors.textSecondary),
                      QLineEdit::LeadingPosition);
    busca_->setClearButtonEnabled(true);
    coluna->addWidget(busca_);

    auto *modo = new QHBoxLayout;
    modo->addWidget(rotulo(tr("Tipo de Quantidade:"), QStringLiteral("font-weight: 600;")));
    segUnidade_ = segmento(tr("Unidade"), QStringLiteral("segUnidade"), corpo);
    segCaixa_ = segmento(tr("Caixa"), QStringLiteral("segCaixa"), corpo);
    segUnidade_->setChecked(true);
    modo->addWidget(segUnidade_);
    modo->addWidget(segCaixa_);
    modo->addStretch(1);
    coluna->addLayout(modo);
    infoModo_ = rotulo(QString(), QStringLiteral("color: gray; font-size: 12px;"));
    infoModo_->setObjectName(QStringLiteral("infoModo"));
    infoModo_->setWordWrap(true);
    coluna->addWidget(infoModo_);

    estados_ = new QStackedWidget(corpo);
    vazio_ = rotulo(QString(), QStringLiteral("color: gray;"));
    vazio_->setObjectName(QStringLiteral("produtosVazio"));
    vazio_->setAlignment(Qt::AlignCenter);
    rolagem_ = new QScrollArea(corpo);
    rolagem_->setObjectName(QStringLiteral("listaProdutos"));
    rolagem_->setWidgetResizable(true);
    rolagem_->setFrameShape(QFrame::NoFrame);
    auto *interno = new QWidget(rolagem_);
    linhasLayout_ = new QVBoxLayout(interno);
    linhasLayout_->setContentsMargins(0, 0, 0, ThemeMetrics::kSpaceL);
    linhasLayout_->setSpacing(ThemeMetrics::kSpaceS);
    linhasLayout_->addStretch(1);
    rolagem_->setWidget(interno);
    estados_->addWidget(rolagem_);
    estados_->addWidget(vazio_);
    coluna->addWidget(estados_, 1);
    raiz->addWidget(corpo, 1);

    connect(busca_, &QLineEdit::textChanged, this, &SelecionarProdutoPage::aplicarFiltro);
    connect(segUnidade_, &QPushButton::clicked, this, [this] { setModoCaixa(false); });
    connect(segCaixa_, &QPushButton::clicked, this, [this] { setModoCaixa(true); });
    connect(rolagem_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { completarLinhas(); });
    connect(rolagem_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { completarLinhas(); });
    setModoCaixa(false);
    carregarProdutos();
    busca_->setFocus();
}

void SelecionarProdutoPage::carregarProdutos() {
    try {
        todos_ = database_.getAllProdutos();
        // The lower-cased texts the filter compares, once per opening.
        chaves_.clear();
        chaves_.reserve(todos_.size());
        for (const Produto &p : std::as_const(todos_))
            chaves_.append(p.descricao.toLower() + QChar(u'\0') +
                           p.codigoBarras.value_or(QString()).toLower() + QChar(u'\0') +
                           p.codigo.value_or(QString()).toLower());
    } catch (const std::exception &error) {
        // A failed read ends the loading instead of spinning for ever.
        qWarning().noquote() << "❌ [PICKER] produtos não lidos:" << error.what();
        MessageBar::error(this, tr("Erro ao carregar: ") + QString::fromUtf8(error.what()));
    }
    recentes_.clear();
    termo_.clear();
    filtrados_.clear();
    for (int i = 0; i < chaves_.size(); ++i)
        filtrados_.append(i);
    aplicarFiltro();
}

void SelecionarProdutoPage::aplicarFiltro() {
    constexpr qsizetype kRecentes = 16;
    const QString termo = busca_->text().toLower().trimmed();
    if (const auto recente = recentes_.constFind(termo); recente != recentes_.cend()) {
        filtrados_ = *recente;
    } else {
        // A longer term keeps only products the shorter one kept: narrowing searches those.
        QList<int> achados;
        const auto testar = [&](int i) {
            if (chaves_[i].contains(termo))
                achados.append(i);
        };
        if (termo.contains(termo_))
            for (const int i : std::as_const(filtrados_))
                testar(i);
        else
            for (int i = 0; i < chaves_.size(); ++i)
                testar(i);
        filtrados_ = std::move(achados);
        if (recentes_.size() >= kRecentes)
            recentes_.clear();
        recentes_.insert(termo, filtrados_);
    }
    termo_ = termo;
    reconstruirLinhas();
}

void SelecionarProdutoPage::setModoCaixa(bool caixa) {
    modoCaixa_ = caixa;
    segUnidade_->setChecked(!caixa);
    segCaixa_->setChecked(caixa);
    infoModo_->setText(caixa
                           ? tr("Modo Caixa: Produtos com múltiplo serão adicionados por caixa. Produtos sem "
                                "múltiplo serão adicionados por unidade.")
                           : tr("Modo Unidade: Todos os produtos serão adicionados por unidade."));
    // Rows are built again in the new mode; each reads the order's current item.
    if (busca_)
        reconstruirLinhas();
}

void SelecionarProdutoPage::reconstruirLinhas() {
    for (ProdutoPickerRow *linha : std::as_const(linhas_))
        delete linha;
    linhas_.clear();
    if (filtrados_.isEmpty()) {
        vazio_->setText(termo_.isEmpty() ? tr("Nenhum produto cadastrado") : tr("Nenhum produto encontrado"));
        estados_->setCurrentWidget(vazio_);
        return;
    }
    estados_->setCurrentWidget(rolagem_);
    rolagem_->verticalScrollBar()->setValue(0);
    completarLinhas();
}

void SelecionarProdutoPage::completarLinhas() {
    const QScrollBar *barra = rolagem_->verticalScrollBar();
    const bool pertoDoFim = barra->maximum() - barra->value() < rolagem_->viewport()->height();
    if (linhas_.size() >= filtrados_.size() || (!linhas_.isEmpty() && !pertoDoFim))
        return;
    const QList<qint64> noPedido =
        pedido_.idsProdutosNoPedido ? pedido_.idsProdutosNoPedido() : QList<qint64>{};
    const int fim = int(qMin<qsizetype>(filtrados_.size(), linhas_.size() + kLote));
    for (int i = int(linhas_.size()); i < fim; ++i) {
        const Produto &p = todos_[filtrados_[i]];
        auto *linha = new ProdutoPickerRow(database_, p, pedido_.tabelaPreco, modoCaixa_,
                                           p.id && noPedido.contains(*p.id), pedido_.onAdicionarProduto,
                                           pedido_.onRemoverProduto, pedido_.buscarItemDoPedido);
        linhasLayout_->insertWidget(linhasLayout_->count() - 1, linha);
        linhas_.append(linha);
    }
}

QList<qint64> SelecionarProdutoPage::idsFiltrados() const {
    QList<qint64> ids;
    for (const int i : filtrados_)
        ids.append(todos_[i].id.value_or(0));
    return ids;
}

ProdutoPickerRow *SelecionarProdutoPage::linha(qint64 idProduto) const {
    return findChild<ProdutoPickerRow *>(QStringLiteral("produto_%1").arg(idProduto));
}
