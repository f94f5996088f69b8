/*
 * Runs a modal city search and answers the row the user picks. Typing restarts a debounce timer,
 * whose timeout calls pesquisar; this queries the database, lets the caller's callback load state
 * labels, stores the results and has mostrarResultados rebuild the list. A click or activation
 * passes the row number to escolher, which copies that result and accepts the dialog. Row numbers
 * index resultados_ directly, so list and results must be in the same order. The state map is held
 * by reference and must outlive the sheet.
 */
#include "modules/client/widgets/CidadeSearchSheet.h"

#include "modules/client/services/CidadeBusca.h"
#include "modules/client/services/EstadosIbge.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/BusyIndicator.h"
#include "widgets/PaintedIcons.h"
#include "widgets/PlainToolTip.h"

#include <QAction>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ThemeMetrics;

namespace {

constexpr double kAlturaDaJanela = 0.78;

// A one-line label that ends in "…" when its text does not fit, however wide the sheet is.
class NomeElidido : public QLabel {
public:
    using QLabel::QLabel;
    // QLabel's own minimum width follows the text; four average characters let a long name shrink
    // instead of widening the sheet.
    QSize minimumSizeHint() const override {
        return {fontMetrics().averageCharWidth() * 4, QLabel::minimumSizeHint().height()};
    }

protected:
    // Elides at paint time against the current width, so text() keeps the whole name and a resize
    // needs no extra handling.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()));
    }
};

// One row of the result list: icon, name (elided) with its state, secondary line, arrow.
QWidget *linhaDeCidade(const Cidade &cidade, const std::optional<QString> &uf, QWidget *parent) {
    const AppTheme::Colors &colors = AppTheme::current().colors;
    auto *row = new QWidget(parent);
    // Lets clicks fall through the row and its children to the list, whose itemClicked and
    // itemActivated do the choosing.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *icon = new QLabel(row);
    icon->setPixmap(PaintedIcons::city(colors.accent).pixmap(kIconSize, kIconSize));
    auto *nome = new NomeElidido(cidade.descCidade, row);
    nome->setObjectName(QStringLiteral("cidadeNome"));
    nome->setTextFormat(Qt::PlainText);
    QFont bold = nome->font();
    bold.setBold(true);
    nome->setFont(bold);
    // With Ignored the text's width no longer counts in the layout: the name takes what the state
    // label leaves, and paintEvent elides the rest.
    nome->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nome->setToolTip(plainToolTip(cidade.descCidade));
    auto *ufLabel = new QLabel(uf.value_or(QString()), row);
    ufLabel->setObjectName(QStringLiteral("cidadeUf"));
    ufLabel->setVisible(uf.has_value());
    ufLabel->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: %2px;")
                               .arg(colors.accent.name())
                               .arg(kSmallTextPx));
    auto *secundaria = new QLabel(CidadeBusca::descricaoSecundaria(cidade), row);
    secundaria->setObjectName(QStringLiteral("cidadeDescricao"));
    secundaria->setProperty("role", "hint");
    secundaria->setVisible(!secundaria->text().isEmpty());
    auto *arrow = new QLabel(row);
    arrow->setPixmap(PaintedIcons::chevronRight(colors.textSecondary).pixmap(kIconSize, kIconSize));

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(kSpaceS);
    titleRow->addWidget(nome, 1);
    titleRow->addWidget(ufLabel);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addLayout(titleRow);
    texts->addWidget(secundaria);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(kSpaceM, kSpaceS, kSpaceS, kSpaceS);
    layout->setSpacing(kSpaceM);
    layout->addWidget(icon);
    layout->addLayout(texts, 1);
    layout->addWidget(arrow);
    return row;
}

} // namespace

CidadeSearchSheet::CidadeSearchSheet(DatabaseHelper &database, const QString &textoInicial,
                                     const QHash<qint64, QString> &ufsPorIdUf, CarregarUfs onCarregarUfs,
                                     QWidget *parent)
    : QDialog(parent)
    , database_(database)
    , ufsPorIdUf_(ufsPorIdUf)
    , onCarregarUfs_(std::move(onCarregarUfs))
    , icon_(new QLabel(this))
    , busca_(new QLineEdit(this))
    , status_(new QLabel(this))
    , conteudo_(new QStackedWidget(this))
    , busy_(new BusyIndicator(conteudo_))
    , vazio_(new QLabel(tr("Nenhuma cidade encontrada. Sincronize as cidades ou confira o termo digitado."),
                        conteudo_))
    , lista_(new QListWidget(conteudo_))
    , debounce_(new QTimer(this)) {
    setObjectName(QStringLiteral("cidadeSearchSheet"));
    setWindowTitle(tr("Selecionar cidade"));
    setModal(true);

    auto *title = new QLabel(tr("Selecionar cidade"), this);
    title->setProperty("role", "cardTitle");
    icon_->setFixedSize(kIconSize, kIconSize);
    auto *fechar = new QToolButton(this);
    fechar->setObjectName(QStringLiteral("fecharButton"));
    fechar->setToolTip(tr("Fechar"));
    fechar->setAutoRaise(true);
    fechar->setIconSize(QSize(kIconSize, kIconSize));
    fechar->setIcon(PaintedIcons::close(AppTheme::current().colors.onSurface));
    connect(fechar, &QToolButton::clicked, this, &QDialog::reject);
    auto *header = new QHBoxLayout;
    header->setSpacing(kSpaceS);
    header->addWidget(icon_);
    header->addWidget(title, 1);
    header->addWidget(fechar);

    auto *label = new QLabel(tr("Buscar cidade"), this);
    label->setProperty("role", "sectionTitle");
    busca_->setObjectName(QStringLiteral("buscaCidadeEdit"));
    busca_->setPlaceholderText(tr("Nome, IBGE ou codigo"));
    busca_->setText(textoInicial);
    searchAction_ = busca_->addAction(QIcon(), QLineEdit::LeadingPosition);
    clearAction_ = busca_->addAction(QIcon(), QLineEdit::TrailingPosition);
    clearAction_->setObjectName(QStringLiteral("limparBuscaAction"));
    clearAction_->setToolTip(tr("Limpar busca"));
    connect(clearAction_, &QAction::triggered, this, &CidadeSearchSheet::limpar);
    // textEdited reports only the user's typing, so setText and clear do not start the timer;
    // textChanged covers both and keeps the clear button right.
    connect(busca_, &QLineEdit::textEdited, this, &CidadeSearchSheet::agendarPesquisa);
    connect(busca_, &QLineEdit::textChanged, this,
            [this](const QString &texto) { clearAction_->setVisible(!texto.isEmpty()); });
    // The initial text was set before textChanged was connected, so the button's first state is
    // set by hand.
    clearAction_->setVisible(!textoInicial.isEmpty());

    status_->setObjectName(QStringLiteral("buscaStatus"));
    status_->setProperty("role", "hint");
    auto *divider = new QFrame(this);
    divider->setProperty("role", "divider");

    vazio_->setObjectName(QStringLiteral("semCidades"));
    vazio_->setWordWrap(true);
    vazio_->setAlignment(Qt::AlignCenter);
    lista_->setObjectName(QStringLiteral("cidadesList"));
    lista_->setFrameShape(QFrame::NoFrame);
    lista_->setUniformItemSizes(false);
    connect(lista_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { escolher(lista_->row(item)); });
    // Activation also brings in the keyboard, such as Enter on the current row.
    connect(lista_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { escolher(lista_->row(item)); });
    auto *busyBox = new QWidget(conteudo_);
    auto *busyLayout = new QVBoxLayout(busyBox);
    busyLayout->addWidget(busy_, 0, Qt::AlignCenter);
    // mostrarResultados picks pages by number, so the order here counts: 0 busy, 1 no result, 2
    // list.
    conteudo_->addWidget(busyBox);
    conteudo_->addWidget(vazio_);
    conteudo_->addWidget(lista_);

    debounce_->setObjectName(QStringLiteral("debounceTimer"));
    debounce_->setSingleShot(true);
    debounce_->setInterval(kDebounceMs);
    connect(debounce_, &QTimer::timeout, this, [this] { pesquisar(busca_->text()); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    layout->setSpacing(kSpaceS);
    layout->addLayout(header);
    layout->addWidget(label);
    layout->addWidget(busca_);
    layout->addWidget(status_);
    layout->addWidget(divider);
    layout->addWidget(conteudo_, 1);

    // Under a window 1000 px high the sheet gets 780 px; its width follows the window's up to
    // kContentMaxWidth. The fixed size serves a sheet without parent.
    if (QWidget *janela = parent ? parent->window() : nullptr)
        resize(std::min(janela->width(), kContentMaxWidth), int(janela->height() * kAlturaDaJanela));
    else
        resize(520, 600);
    // Needs searchAction_ and clearAction_, which are assigned only in this constructor's body.
    refreshLook();
    busca_->setFocus();
    // The first search runs before the sheet is shown, so the caller's callback can be called
    // during construction.
    pesquisar(textoInicial);
}

std::optional<Cidade> CidadeSearchSheet::escolher(QWidget *parent, DatabaseHelper &database,
                                                  const QString &textoInicial,
                                                  const QHash<qint64, QString> &ufsPorIdUf,
                                                  CarregarUfs onCarregarUfs) {
    // exec blocks until the sheet closes, so the references handed in need to live only as long as
    // this call. The answer is returned as a copy, since the sheet dies here.
    CidadeSearchSheet sheet(database, textoInicial, ufsPorIdUf, std::move(onCarregarUfs), parent);
    if (sheet.exec() != QDialog::Accepted)
        return std::nullopt;
    return sheet.cidadeEscolhida();
}

void CidadeSearchSheet::setDebounceInterval(int ms) {
    debounce_->setInterval(ms);
}

std::optional<QString> CidadeSearchSheet::ufDaCidade(const Cidade &cidade,
                                                     const QHash<qint64, QString> &ufsPorIdUf) {
    // An id missing from the map falls through to the IBGE code just like a city without idUf, so
    // a label can appear before the map is filled.
    if (cidade.idUf) {
        const auto cached = ufsPorIdUf.constFind(*cidade.idUf);
        if (cached != ufsPorIdUf.cend())
            return *cached;
    }
    return EstadosIbge::ufPorCodigoMunicipio(cidade.ibge.value_or(QString()));
}

void CidadeSearchSheet::agendarPesquisa() {
    // start on a running timer begins the wait anew: keys at 0, 100 and 200 ms with the 250 ms
    // interval give one search, at 450 ms.
    debounce_->start();
}

void CidadeSearchSheet::limpar() {
    busca_->clear();
    // clear does not emit textEdited, so the empty search is run directly; stopping the timer
    // drops one still waiting from earlier typing, which would only repeat it.
    debounce_->stop();
    pesquisar(QString());
}

void CidadeSearchSheet::pesquisar(const QString &texto) {
    ++pesquisas_;
    carregando_ = true;
    mostrarResultados();
    const QList<Cidade> encontradas = CidadeBusca::pesquisar(database_, texto);
    // Called before the rows are built, because ufDaCidade reads the map this may fill. A
    // std::exception is only logged: the cities still appear, with the labels that can be had
    // without it.
    if (onCarregarUfs_) {
        try {
            onCarregarUfs_(encontradas);
        } catch (const std::exception &e) {
            qWarning().noquote() << "⚠️ Erro ao carregar UFs das cidades:" << e.what();
        }
    }
    resultados_ = encontradas;
    carregando_ = false;
    mostrarResultados();
}

void CidadeSearchSheet::mostrarResultados() {
    if (carregando_) {
        status_->setText(tr("Buscando cidades..."));
        conteudo_->setCurrentIndex(0);
        return;
    }
    status_->setText(tr("%1 cidade(s) encontrada(s)").arg(resultados_.size()));
    lista_->clear();
    for (const Cidade &cidade : resultados_) {
        // The constructor appends the item to the list, which keeps row i on resultados_[i].
        auto *item = new QListWidgetItem(lista_);
        item->setText(QString()); // the row widget draws it
        item->setData(Qt::AccessibleTextRole, cidade.descCidade);
        QWidget *row = linhaDeCidade(cidade, ufDaCidade(cidade, ufsPorIdUf_), lista_);
        // The item has no text to measure, so its height must come from the row widget.
        item->setSizeHint(row->sizeHint());
        lista_->setItemWidget(item, row);
    }
    conteudo_->setCurrentIndex(resultados_.isEmpty() ? 1 : 2);
}

void CidadeSearchSheet::escolher(int linha) {
    // QListWidget::row answers -1 for an item it does not hold; such a number must not reach the
    // results.
    if (linha < 0 || linha >= resultados_.size())
        return;
    escolhida_ = resultados_[linha];
    accept();
}

// These icons are painted in a given colour, so a palette change has to paint them again.
void CidadeSearchSheet::refreshLook() {
    const AppTheme::Colors &colors = AppTheme::current().colors;
    icon_->setPixmap(PaintedIcons::city(colors.accent).pixmap(kIconSize, kIconSize));
    searchAction_->setIcon(PaintedIcons::search(colors.textSecondary));
    clearAction_->setIcon(PaintedIcons::clear(colors.textSecondary));
}

void CidadeSearchSheet::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange)
        refreshLook();
    QDialog::changeEvent(event);
}
