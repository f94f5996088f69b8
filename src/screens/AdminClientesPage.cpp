/*
 * Shows the administration screen for clients: a search, a tool that repairs duplicates and a list
 * of cards with a delete menu. A load goes through worker::run and fills clientes_; atualizar()
 * then filters it by busca_, hands the result to the model and picks one of three body pages:
 * loading, empty or list. The delegate paints the cards and reports menu clicks by client id,
 * which abrirMenu() turns into a confirmed delete. A successful delete and a finished repair both
 * end in a fresh load, so clientes_ is replaced as a whole and not edited in place.
 */
#include "screens/AdminClientesPage.h"

#include "database/DatabaseHelper.h"
#include "modules/sync/services/SyncClientes.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "utils/ErrorText.h"
#include "utils/WorkerTask.h"
#include "widgets/AppBar.h"
#include "widgets/BusyDialog.h"
#include "widgets/BusyIndicator.h"
#include "widgets/ColoredButton.h"
#include "widgets/ConfirmDialog.h"
#include "widgets/MessageBar.h"
#include "widgets/MessageDialog.h"
#include "widgets/PaintedIcons.h"
#include "widgets/PlainLabel.h"
#include "widgets/ThemedIcon.h"

#include <QAbstractListModel>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace ThemeMetrics;

namespace {

const QColor kOrange(0xFB, 0x8C, 0x00);
const QColor kDarkOrange(0xE6, 0x51, 0x00);
const QColor kRed(0xD3, 0x2F, 0x2F);
constexpr int kAvatar = 40;
constexpr int kMenuButton = 32;
constexpr int kCardPadding = 12;
constexpr int kLineGap = 2;

// An empty text counts as missing, so a client saved with a blank CNPJ gets no bare "CNPJ: " line.
bool preenchido(const std::optional<QString> &texto) {
    return texto && !texto->isEmpty();
}

// The lines under the name, each with whether it is the small grey one.
QList<QPair<QString, bool>> linhasDetalhe(const Cliente &c) {
    // Both sizeHint() and paint() walk this list, so a line added here is measured and drawn
    // without further changes. The order here is the order on the card.
    QList<QPair<QString, bool>> linhas;
    if (preenchido(c.nomeFantasia))
        linhas.append({*c.nomeFantasia, false});
    if (preenchido(c.cnpj))
        linhas.append({QObject::tr("CNPJ: ") + *c.cnpj, false});
    if (preenchido(c.cpf))
        linhas.append({QObject::tr("CPF: ") + *c.cpf, false});
    if (c.idPessoa)
        linhas.append({QObject::tr("ID Hadrel: ") + QString::number(*c.idPessoa), true});
    return linhas;
}

// Sizes are in pixels, replacing whatever size the view's font has; measuring and drawing must ask
// for the same px and weight, or the text no longer fits the height reserved for it.
QFont fonte(const QFont &base, int px, bool negrito = false) {
    QFont f(base);
    f.setPixelSize(px);
    f.setBold(negrito);
    return f;
}

} // namespace

namespace admin_clientes {

// Holds the rows on show, already filtered, not all clients. Each new list is a full reset, so a
// pointer taken from at() is good only until the next setClientes() and must not be kept across an
// event loop.
class ListaModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    void setClientes(QList<Cliente> clientes) {
        beginResetModel();
        clientes_ = std::move(clientes);
        endResetModel();
    }
    // nullptr for a row the model does not have.
    const Cliente *at(int row) const {
        return row >= 0 && row < clientes_.size() ? &clientes_.at(row) : nullptr;
    }
    int rowCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : int(clientes_.size());
    }
    QVariant data(const QModelIndex &index, int role) const override {
        // Only the display role has a value, the client's name. The delegate does not go through
        // here: it reads the whole client with at().
        const Cliente *c = index.isValid() && role == Qt::DisplayRole ? at(index.row()) : nullptr;
        return c ? QVariant(c->razaoSocial) : QVariant();
    }

private:
    QList<Cliente> clientes_;
};

// Paints a client as a card: avatar with the initial, the name in bold, the detail lines and a
// menu button. A click on the button is reported with the client's id. A row the model does not
// have (an index a view still holds) is neither drawn nor measured.
class CardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CardDelegate(ListaModel &model, QObject *parent)
        : QStyledItemDelegate(parent)
        , model_(model) {}

    // The gap between two cards is part of the item itself: each item gives up kSpaceXs above and
    // below, which sizeHint() adds back to the height.
    QRect cartao(const QRect &item) const { return item.adjusted(kSpaceL, kSpaceXs, -kSpaceL, -kSpaceXs); }
    QRect botaoMenu(const QRect &item) const {
        const QRect c = cartao(item);
        // Measured from the card's right edge: 12 of padding and 32 of button, less 4, put its
        // left side at right() - 40. The 4 and the 2 move the button towards the corner because
        // its icon is drawn 6 px inside it, leaving a 20 px glyph. Painting, the click test and
        // areaMenu() all use this rectangle, so the drawn button and the active area cannot part.
        return QRect(c.right() - kCardPadding - kMenuButton + 4, c.top() + kCardPadding - 2, kMenuButton,
                     kMenuButton);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const Cliente *linha = model_.at(index.row());
        if (!linha)
            return {0, 0};
        const Cliente &c = *linha;
        const QFontMetrics nome(fonte(option.font, kBodyTextPx + 1, true));
        int altura = nome.height();
        // Adds up the same fonts and gaps that paint() steps through. A client with a CNPJ and an
        // ERP id gets the name's height, one normal line and one small line, each of the two with
        // a gap of 2 above it. Change one method and the other must follow.
        for (const auto &[texto, pequeno] : linhasDetalhe(c))
            altura +=
                kLineGap +
                QFontMetrics(fonte(option.font, pequeno ? kSmallTextPx - 1 : kSmallTextPx + 1)).height();
        // A client with only a name would be lower than its avatar; 40 is the least content
        // height, which makes 40 + 2 * 12 = 64 for the smallest card without the outer gap.
        altura = std::max(altura, kAvatar);
        // The width is the view's: cards never scroll sideways.
        return QSize(0, altura + 2 * kCardPadding + 2 * kSpaceXs);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const AppTheme::Colors &cores = AppTheme::current().colors;
        const Cliente *linha = model_.at(index.row());
        if (!linha)
            return;
        const Cliente &c = *linha;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect card = cartao(option.rect);
        QPainterPath borda;
        // The half pixel puts the 1 px pen on pixel centres; on whole coordinates the antialiased
        // border would spread over two pixels and look blurred.
        borda.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), kInputRadius, kInputRadius);
        p->fillPath(borda, cores.card);
        p->setPen(QPen(cores.cardBorder, 1));
        p->drawPath(borda);

        const QRect avatar(card.left() + kCardPadding, card.top() + kCardPadding, kAvatar, kAvatar);
        p->setPen(Qt::NoPen);
        p->setBrush(cores.leading);
        p->drawEllipse(avatar);
        p->setPen(cores.onLeading);
        p->setFont(fonte(option.font, kCardTitleTextPx, true));
        const QString inicial =
            c.razaoSocial.isEmpty() ? QStringLiteral("?") : c.razaoSocial.left(1).toUpper();
        p->drawText(avatar, Qt::AlignCenter, inicial);

        const int x = avatar.right() + kSpaceM;
        // The text column ends before the menu button, on every line and not just beside it, so
        // long names and details are elided and never run under the icon.
        const int largura = botaoMenu(option.rect).left() - kSpaceS - x;
        int y = card.top() + kCardPadding;
        const QFont fNome = fonte(option.font, kBodyTextPx + 1, true);
        p->setFont(fNome);
        p->setPen(cores.onSurface);
        const QFontMetrics mNome(fNome);
        p->drawText(QRect(x, y, largura, mNome.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    mNome.elidedText(c.razaoSocial, Qt::ElideRight, largura));
        y += mNome.height();
        // y moves by the gap before a line and by its height after it, the same sum as in
        // sizeHint().
        for (const auto &[texto, pequeno] : linhasDetalhe(c)) {
            const QFont f = fonte(option.font, pequeno ? kSmallTextPx - 1 : kSmallTextPx + 1);
            const QFontMetrics m(f);
            y += kLineGap;
            p->setFont(f);
            p->setPen(pequeno ? cores.textSecondary : cores.onSurface);
            p->drawText(QRect(x, y, largura, m.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        m.elidedText(texto, Qt::ElideRight, largura));
            y += m.height();
        }
        const QRect menu = botaoMenu(option.rect);
        PaintedIcons::moreVert(cores.textSecondary).paint(p, menu.adjusted(6, 6, -6, -6));
        p->restore();
    }

signals:
    // By id: the receiver is queued, and the list may have changed under the click meanwhile.
    void menuClicado(qint64 idCliente, const QPoint &globalPos);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override {
        // Only the release counts. Returning false for anything else leaves the event to the
        // view's normal handling.
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const Cliente *c = model_.at(index.row());
        if (!c || mouse->button() != Qt::LeftButton ||
            !botaoMenu(option.rect).contains(mouse->position().toPoint()))
            return false;
        // A client without an id cannot be named to the receiver, so its click is taken but
        // nothing is sent.
        if (c->id)
            emit menuClicado(*c->id, mouse->globalPosition().toPoint());
        return true;
    }

private:
    ListaModel &model_;
};

} // namespace admin_clientes

using admin_clientes::CardDelegate;
using admin_clientes::ListaModel;

AdminClientesPage::AdminClientesPage(DatabaseHelper &database, QWidget *parent)
    : QWidget(parent)
    , database_(database) {
    setObjectName(QStringLiteral("adminClientesPage"));
    auto *appBar = new AppBar(tr("Administração - Clientes"), this);
    appBar->setTitleIcon(&PaintedIcons::adminPanel);
    connect(appBar, &AppBar::backClicked, this, &AdminClientesPage::backRequested);
    QToolButton *botaoAtualizar =
        appBar->addActionButton(&PaintedIcons::refresh, tr("Atualizar"), QStringLiteral("atualizarButton"));
    connect(botaoAtualizar, &QToolButton::clicked, this, &AdminClientesPage::_carregarClientes);

    auto *conteudo = new QWidget(this);
    conteudo->setMaximumWidth(kContentMaxWidth);
    auto *coluna = new QVBoxLayout(conteudo);
    coluna->setContentsMargins(0, kSpaceL, 0, 0);
    coluna->setSpacing(kSpaceM);
    coluna->addWidget(buildBusca(conteudo));
    coluna->addWidget(buildFerramentas(conteudo));
    coluna->addWidget(buildCorpo(conteudo), 1);

    auto *centro = new QHBoxLayout;
    centro->setContentsMargins(0, 0, 0, 0);
    // With stretch 1 against 0 the content gets all the width until it reaches kContentMaxWidth;
    // from there the two side stretches share the rest and keep it in the middle.
    centro->addStretch(0);
    centro->addWidget(conteudo, 1);
    centro->addStretch(0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar);
    layout->addLayout(centro, 1);

    // Both calls reach corpo_, vazioText_ and model_, which buildCorpo() creates, so they must
    // stay after the three build calls.
    atualizar();
    _carregarClientes();
}

AdminClientesPage::~AdminClientesPage() = default;

QWidget *AdminClientesPage::buildBusca(QWidget *parent) {
    auto *linha = new QWidget(parent);
    auto *layout = new QHBoxLayout(linha);
    layout->setContentsMargins(kSpaceL, 0, kSpaceL, 0);
    layout->setSpacing(kSpaceXs);
    buscaField_ = new QLineEdit(linha);
    buscaField_->setObjectName(QStringLiteral("buscaField"));
    buscaField_->setPlaceholderText(tr("Buscar por razão social, CNPJ ou CPF..."));
    buscaField_->addAction(PaintedIcons::search(AppTheme::current().colors.textSecondary),
                           QLineEdit::LeadingPosition);
    layout->addWidget(buscaField_, 1);
    limparBusca_ = new QToolButton(linha);
    limparBusca_->setObjectName(QStringLiteral("limparBuscaButton"));
    limparBusca_->setAutoRaise(true);
    limparBusca_->setIcon(PaintedIcons::clear(AppTheme::current().colors.textSecondary));
    limparBusca_->setCursor(Qt::PointingHandCursor);
    limparBusca_->setVisible(false);
    // Clearing goes through the field, whose textChanged then runs setBusca(): the button needs no
    // filter code of its own, and it hides itself that way.
    connect(limparBusca_, &QToolButton::clicked, buscaField_, &QLineEdit::clear);
    layout->addWidget(limparBusca_);
    connect(buscaField_, &QLineEdit::textChanged, this, &AdminClientesPage::setBusca);
    return linha;
}

QWidget *AdminClientesPage::buildFerramentas(QWidget *parent) {
    auto *margem = new QWidget(parent);
    auto *margemLayout = new QVBoxLayout(margem);
    margemLayout->setContentsMargins(kSpaceL, 0, kSpaceL, 0);
    auto *card = new QFrame(margem);
    card->setObjectName(QStringLiteral("ferramentasCard"));
    // The rules are bound to the object name, so the frame's border and tint do not spread to the
    // button inside. 251, 140, 0 is kOrange (0xFB, 0x8C, 0x00) in decimal; the alpha of 30 out of
    // 255 gives a tint of about 12 percent and 115 a border of about 45 percent.
    card->setStyleSheet(
        QStringLiteral("#ferramentasCard { background: rgba(251, 140, 0, 30); border: 1px solid "
                       "rgba(251, 140, 0, 115); border-radius: %1px; } "
                       "#ferramentasCard QLabel { background: transparent; }")
            .arg(kInputRadius));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(kSpaceL, kSpaceM, kSpaceL, kSpaceM);
    layout->setSpacing(kSpaceS);
    QLabel *titulo = new PlainLabel(tr("Ferramentas Administrativas"), nullptr, card);
    titulo->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: 700;")
                              .arg(kDarkOrange.name())
                              .arg(kBodyTextPx));
    layout->addWidget(titulo);
    auto *corrigir =
        new ColoredButton(tr("Corrigir Duplicatas"), kOrange, ColoredButton::Style::filled, card);
    corrigir->setObjectName(QStringLiteral("corrigirDuplicatasButton"));
    corrigir->setIconPainter(&PaintedIcons::sweep);
    connect(corrigir, &QPushButton::clicked, this, &AdminClientesPage::_corrigirDuplicatas);
    layout->addWidget(corrigir, 0, Qt::AlignLeft);
    margemLayout->addWidget(card);
    return margem;
}

QWidget *AdminClientesPage::buildCorpo(QWidget *parent) {
    // atualizar() chooses the pages by number, so the order in which they are added is fixed: 0 is
    // loading, 1 the empty text, 2 the list.
    corpo_ = new QStackedWidget(parent);
    corpo_->setObjectName(QStringLiteral("corpo"));

    auto *carregando = new QWidget(corpo_);
    auto *carregandoLayout = new QVBoxLayout(carregando);
    carregandoLayout->addWidget(new BusyIndicator(carregando), 0, Qt::AlignCenter);
    corpo_->addWidget(carregando);

    auto *vazio = new QWidget(corpo_);
    auto *vazioLayout = new QVBoxLayout(vazio);
    vazioLayout->addStretch();
    vazioLayout->addWidget(new IconLabel(&PaintedIcons::people, &AppTheme::Colors::textSecondary, 64, vazio),
                           0, Qt::AlignHCenter);
    vazioText_ = new PlainLabel(QString(), nullptr, vazio);
    vazioText_->setObjectName(QStringLiteral("vazioText"));
    vazioText_->setAlignment(Qt::AlignCenter);
    vazioText_->setProperty("role", "hint");
    vazioLayout->addWidget(vazioText_);
    vazioLayout->addStretch();
    corpo_->addWidget(vazio);

    model_ = new ListaModel(this);
    lista_ = new QListView(corpo_);
    lista_->setObjectName(QStringLiteral("clientesList"));
    lista_->setModel(model_);
    delegate_ = new CardDelegate(*model_, lista_);
    lista_->setItemDelegate(delegate_);
    lista_->setFrameShape(QFrame::NoFrame);
    lista_->setSelectionMode(QAbstractItemView::NoSelection);
    lista_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Card heights differ with the number of detail lines, so the view has to ask sizeHint() for
    // each row instead of reusing the first answer.
    lista_->setUniformItemSizes(false);
    lista_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lista_->setResizeMode(QListView::Adjust);
    lista_->setMouseTracking(true);
    lista_->viewport()->setAutoFillBackground(false);
    lista_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // Queued: the menu and what follows it (a delete reloads the list) run after the view has
    // finished with the click.
    connect(delegate_, &CardDelegate::menuClicado, this, &AdminClientesPage::abrirMenu, Qt::QueuedConnection);
    corpo_->addWidget(lista_);
    return corpo_;
}

// Gives the clients whose name, trade name, CNPJ or CPF contains the search text, ignoring case
// and keeping the loaded order; without a search it gives them all. The text may stand anywhere,
// so "ana" finds "Banana Ltda". Document numbers are compared as stored, punctuation included.
QList<Cliente> AdminClientesPage::_clientesFiltrados() const {
    if (!busca_)
        return clientes_;
    const QString s = busca_->toLower();
    QList<Cliente> filtrados;
    for (const Cliente &c : clientes_) {
        const auto contem = [&](const std::optional<QString> &t) { return t && t->toLower().contains(s); };
        if (c.razaoSocial.toLower().contains(s) || contem(c.nomeFantasia) || contem(c.cnpj) || contem(c.cpf))
            filtrados << c;
    }
    return filtrados;
}

// The row counts within the filtered list, and the rectangle is in the coordinates of the list's
// viewport, not of the page.
QRect AdminClientesPage::areaMenu(int linha) const {
    return delegate_->botaoMenu(lista_->visualRect(model_->index(linha)));
}

void AdminClientesPage::setBusca(const QString &texto) {
    // No search is kept as an empty optional, not as an empty text; atualizar() relies on this to
    // tell "nothing found" from "nothing registered".
    busca_ = texto.isEmpty() ? std::nullopt : std::optional(texto);
    limparBusca_->setVisible(busca_.has_value());
    atualizar();
}

void AdminClientesPage::atualizar() {
    // While a load runs the model is left alone and only the busy page shows. Text typed meanwhile
    // is not lost: setBusca() has stored it, and the call at the end of the load filters by it.
    if (carregando_) {
        corpo_->setCurrentIndex(0);
        return;
    }
    QList<Cliente> filtrados = _clientesFiltrados();
    if (filtrados.isEmpty()) {
        vazioText_->setText(busca_ ? tr("Nenhum cliente encontrado") : tr("Nenhum cliente cadastrado"));
        corpo_->setCurrentIndex(1);
    } else {
        corpo_->setCurrentIndex(2);
    }
    model_->setClientes(std::move(filtrados));
}

void AdminClientesPage::_carregarClientes() {
    carregando_ = true;
    atualizar();
    // Each load takes the next number and compares it when it returns. With load 5 still running,
    // a click on refresh starts 6; the answer to 5 is then ignored, and carregando_ stays set
    // until 6 answers.
    const int geracao = ++geracao_;
    // The work gets only this pointer and touches no member of the page; clientes_ and the widgets
    // are used in the second function alone.
    DatabaseHelper *database = &database_;
    worker::run(
        this, [database] { return database->getAllClientes(); },
        [this, geracao](WorkerOutcome<QList<Cliente>> resultado) {
            // Only the newest load speaks; an older one still running is dropped.
            if (geracao != geracao_)
                return;
            carregando_ = false;
            // A failed load keeps the previous clients, so the list comes back as it was, next to
            // the error message.
            if (resultado.ok())
                clientes_ = std::move(*resultado.value);
            else
                MessageBar::error(this, tr("Erro ao carregar clientes: ") + errorText(resultado.error));
            atualizar();
            emit carregamentoConcluido();
        });
}

void AdminClientesPage::abrirMenu(qint64 idCliente, const QPoint &globalPos) {
    // The click arrives queued, so the client is looked up again by id in the list as it is now
    // filtered; a row number could by this time mean another client.
    const QList<Cliente> filtrados = _clientesFiltrados();
    const auto clicado = std::find_if(filtrados.cbegin(), filtrados.cend(),
                                      [&](const Cliente &c) { return c.id == idCliente; });
    if (clicado == filtrados.cend()) // no longer on show
        return;
    const Cliente cliente = *clicado;
    QPointer<AdminClientesPage> self(this);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("clienteMenu"));
    menu.setStyleSheet(QStringLiteral("QMenu::item { color: %1; }").arg(kRed.name()));
    QAction *excluir = menu.addAction(PaintedIcons::trash(kRed), tr("Excluir Cliente"));
    // The choice is recognised by this data and not by the label, which is translated. A menu
    // closed without a choice gives no action and ends here.
    excluir->setData(QStringLiteral("deletar"));
    QAction *escolhida = menu.exec(globalPos);
    if (self && escolhida && escolhida->data().toString() == QLatin1String("deletar"))
        _deletarCliente(cliente);
}

void AdminClientesPage::_deletarCliente(const Cliente &cliente) {
    if (!cliente.id)
        return;
    const QString texto = tr("Tem certeza que deseja excluir o cliente \"%1\"?").arg(cliente.razaoSocial) +
                          QStringLiteral("\n\n") +
                          QStringList{tr("Esta ação não pode ser desfeita e irá remover:"),
                                      tr("- Dados do cliente"),
                                      tr("- Responsável associado"),
                                      tr("- Formas e condições de pagamento"),
                                      tr("- Fotos"),
                                      tr("- Vínculos com lojas")}
                              .join(QLatin1Char('\n'));
    // The question waits for the user, and the page may be destroyed before the answer. The
    // pointer then becomes null, and it is tested before any member is used.
    QPointer<AdminClientesPage> self(this);
    const bool confirmado = ConfirmDialog::ask(this, tr("Confirmar Exclusão"), texto, tr("Excluir"));
    if (!self || !confirmado)
        return;
    try {
        excluir(*cliente.id);
    } catch (const std::exception &e) {
        MessageBar::error(this, tr("Erro ao excluir cliente: ") + errorText(e));
        // No reload here: the failed delete was rolled back as a whole, so the list on screen
        // still matches it.
        return;
    }
    MessageBar::success(this, tr("Cliente excluído com sucesso"));
    _carregarClientes();
}

// Deletes the client and what hangs on it in one outer transaction. An exception from the client
// row's own delete passes through to the caller, while those of the dependent steps end in the
// log.
void AdminClientesPage::excluir(qint64 id) {
    // Held until the end so that the reference taken from it stays valid during the whole
    // transaction.
    const std::shared_ptr<Database> conexao = database_.database();
    Database &db = *conexao;
    // Each dependent step runs under its own savepoint and may fail alone; the client row's
    // delete decides for all: refused, nothing of the client is gone.
    const auto passo = [&](const char *oque, const auto &fn) {
        try {
            // Runs inside the outer transaction, so a failure undoes this step alone. If removing
            // the photos fails, the seller links are still removed afterwards, and the responsible
            // person removed before stays removed.
            db.transaction(fn);
        } catch (const std::exception &e) {
            qWarning().noquote() << "⚠️ [ADMIN CLIENTES] Cliente" << id << "- falha ao remover" << oque
                                 << ":" << e.what();
        }
    };
    db.transaction([&] {
        passo("responsável", [&] {
            // Having no responsible person is normal and not a failure: the step then does
            // nothing.
            if (const std::optional<Responsavel> r = database_.getResponsavelByCliente(id); r && r->id)
                database_.deleteResponsavel(*r->id);
        });
        passo("formas e condições de pagamento", [&] {
            // Forms and conditions share one step, so if the second delete throws, the first is
            // undone with it.
            database_.deleteClienteFormasPagamento(id);
            database_.deleteClienteCondicoesPagamento(id);
        });
        passo("fotos", [&] { database_.deleteClienteFotosByCliente(id); });
        passo("vínculos com lojas",
              [&] { db.remove(QStringLiteral("DELETE FROM clientes_lojas WHERE id_cliente = ?"), {id}); });
        // Stands last and outside passo() on purpose: its exception must leave the outer
        // transaction, which then rolls back the steps that had succeeded.
        database_.deleteCliente(id);
    });
}

void AdminClientesPage::_corrigirDuplicatas() {
    MessageDialog pergunta(
        tr("Corrigir Duplicatas"),
        QStringList{tr("Esta ação irá:"), tr("1. Detectar clientes duplicados (mesmo idPessoa, CNPJ ou CPF)"),
                    tr("2. Consolidar dados dos duplicados no registro principal"),
                    tr("3. Remover os registros duplicados"), QString(), tr("Deseja continuar?")}
            .join(QLatin1Char('\n')),
        this);
    pergunta.setObjectName(QStringLiteral("corrigirDialog"));
    pergunta.addButton(tr("Cancelar"), false, MessageDialog::ButtonStyle::Text,
                       QStringLiteral("cancelButton"));
    pergunta.addButton(tr("Corrigir"), true, MessageDialog::ButtonStyle::Filled,
                       QStringLiteral("confirmButton"));
    QPointer<AdminClientesPage> self(this);
    if (pergunta.exec() != QDialog::Accepted || !self)
        return;

    // Made on the heap because this method returns while the repair is still running: open() does
    // not wait, unlike exec(), and the completion function closes and deletes the dialog later.
    auto *progresso = new BusyDialog(tr("Corrigindo duplicatas..."), this);
    progresso->open();
    DatabaseHelper *database = &database_;
    // The page owns the answer: a page closed meanwhile hears nothing (the work itself, a
    // series of transactions, runs to its end).
    worker::run(
        this, [database] { return SyncClientes::corrigirDuplicatas(*database); },
        [this, progresso](WorkerOutcome<SyncClientes::Resultado> resultado) {
            // Closed before the outcome is looked at, so neither the error message nor the result
            // dialog appears behind the progress dialog.
            progresso->close();
            progresso->deleteLater();
            if (!resultado.ok()) {
                MessageBar::error(this, tr("Erro ao corrigir duplicatas: ") + errorText(resultado.error));
                return;
            }
            const int removidos = resultado.value->clientesRemovidos;
            const int consolidados = resultado.value->clientesConsolidados;
            // The number of removed clients alone decides the text: 3 removed and 2 consolidated
            // shows both figures, while 0 removed reports that no duplicate was found, whatever
            // the other figure is.
            const QString texto = removidos > 0
                                      ? QStringList{tr("Duplicatas corrigidas com sucesso!"), QString(),
                                                    tr("Clientes consolidados: %1").arg(consolidados),
                                                    tr("Clientes removidos: %1").arg(removidos)}
                                            .join(QLatin1Char('\n'))
                                      : tr("Nenhuma duplicata encontrada.");
            MessageDialog concluido(tr("Correção Concluída"), texto, this);
            concluido.setObjectName(QStringLiteral("correcaoConcluidaDialog"));
            concluido.addButton(tr("OK"), true, MessageDialog::ButtonStyle::Filled,
                                QStringLiteral("okButton"));
            QPointer<AdminClientesPage> self(this);
            concluido.exec();
            if (self)
                _carregarClientes();
        });
}

#include "AdminClientesPage.moc"
