/*
 * Finds a client as the user types and hands the chosen one over by signal. Each text change goes
 * from the search field through filtrar to the model, which keeps the full client list untouched
 * and only recomputes which positions of it are shown. The sheet then switches between the list
 * and a message page. The delegate paints rows from the model's roles, so the photo lookup stays
 * hidden behind Qt::DecorationRole.
 */
#include "modules/order/widgets/BuscaClienteSheet.h"

#include "database/DatabaseHelper.h"
#include "modules/order/ClienteBusca.h"
#include "modules/order/widgets/ClienteAvatar.h"
#include "modules/order/widgets/OrderUi.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"

#include <QAbstractListModel>
#include <QDebug>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kAvatar = 40;
constexpr int kLinha = 60;

enum Papel { subtituloRole = Qt::UserRole + 1, bloqueadoRole };

// One line per filled field, missing and empty ones left out. The line break is the contract with
// Delegate, which counts it for the row height and splits on it to draw.
QString subtitulo(const Cliente &c) {
    QStringList partes;
    if (c.nomeFantasia && !c.nomeFantasia->isEmpty())
        partes << *c.nomeFantasia;
    if (c.cnpj && !c.cnpj->isEmpty())
        partes << *c.cnpj;
    return partes.join(u'\n');
}

class Delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const int linhas = index.data(subtituloRole).toString().count(u'\n') + 1;
        const bool temSub = !index.data(subtituloRole).toString().isEmpty();
        return QSize(option.rect.width(), temSub ? kLinha + (linhas - 1) * 16 : kLinha - 8);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const AppTheme::Colors &cores = AppTheme::current().colors;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_MouseOver)
            p->fillRect(option.rect, OrderUi::tom(cores.accent, 0.08));
        const QRect r = option.rect.adjusted(ThemeMetrics::kSpaceL, 0, -ThemeMetrics::kSpaceL, 0);
        const QPixmap avatar = index.data(Qt::DecorationRole).value<QPixmap>();
        p->drawPixmap(r.left(), r.center().y() - kAvatar / 2, avatar);
        int direita = r.right();
        if (index.data(bloqueadoRole).toBool()) {
            PaintedIcons::block(OrderUi::vermelho())
                .paint(p, QRect(r.right() - 22, r.center().y() - 11, 22, 22));
            // The icon is 22 wide, so 30 leaves a gap of 8 between it and the text.
            direita -= 30;
        }
        const int x = r.left() + kAvatar + ThemeMetrics::kSpaceM;
        QFont titulo = option.font;
        titulo.setWeight(QFont::DemiBold);
        const QString sub = index.data(subtituloRole).toString();
        // Splitting an empty string would give one empty line and push the name up, hence the
        // test.
        const QStringList subs = sub.isEmpty() ? QStringList() : sub.split(u'\n');
        const int alturaTitulo = QFontMetrics(titulo).height();
        QFont pequena = option.font;
        pequena.setPixelSize(ThemeMetrics::kSmallTextPx);
        const int alturaSub = QFontMetrics(pequena).height();
        // Centres name and lines as one block: heights of 18 and twice 14 make 46, so the name
        // starts 23 above the middle.
        int y = r.center().y() - (alturaTitulo + int(subs.size()) * alturaSub) / 2;
        p->setFont(titulo);
        p->setPen(cores.onSurface);
        const QString nome = QFontMetrics(titulo).elidedText(index.data(Qt::DisplayRole).toString(),
                                                             Qt::ElideRight, direita - x);
        p->drawText(QRect(x, y, direita - x, alturaTitulo), Qt::AlignLeft | Qt::AlignVCenter, nome);
        y += alturaTitulo;
        p->setFont(pequena);
        p->setPen(cores.textSecondary);
        for (const QString &linha : subs) {
            p->drawText(QRect(x, y, direita - x, alturaSub), Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(pequena).elidedText(linha, Qt::ElideRight, direita - x));
            y += alturaSub;
        }
        p->restore();
    }
};

} // namespace

// The filtered clients; a row's photo is read the first time the row is painted.
class ClientesBuscaModel : public QAbstractListModel {
public:
    ClientesBuscaModel(const QList<Cliente> &todos, DatabaseHelper &database, QObject *parent)
        : QAbstractListModel(parent)
        , todos_(todos)
        , indice_(todos)
        , database_(database) {}

    void filtrar(const QString &texto) {
        // The reset makes the view ask for its rows anew. Pictures in avatares_ survive it,
        // because they are kept by client id and not by row.
        beginResetModel();
        posicoes_ = indice_.filtrar(texto);
        endResetModel();
    }
    QList<Cliente> clientes() const {
        QList<Cliente> lista;
        for (const int i : posicoes_)
            lista.append(todos_[i]);
        return lista;
    }
    // A row outside the list yields -1 from the inner value() and a default Cliente from the outer
    // one, instead of an invalid access.
    Cliente cliente(int linha) const { return todos_.value(posicoes_.value(linha, -1)); }
    int leituras() const { return leituras_; }

    int rowCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : int(posicoes_.size());
    }

    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid() || index.row() >= posicoes_.size())
            return {};
        const Cliente &c = todos_[posicoes_[index.row()]];
        switch (role) {
        case Qt::DisplayRole:
            return c.razaoSocial;
        case subtituloRole:
            return subtitulo(c);
        case bloqueadoRole:
            return c.bloqueado;
        case Qt::DecorationRole:
            return avatar(c);
        default:
            return {};
        }
    }

private:
    // Draws the picture once per id and keeps it. No row, no photo and a failed read all leave
    // foto empty, and that result is cached too, so a failed read is not repeated while the sheet
    // lives.
    QPixmap avatar(const Cliente &c) const {
        const qint64 id = c.id.value_or(0);
        if (auto found = avatares_.constFind(id); found != avatares_.constEnd())
            return *found;
        QByteArray foto;
        if (c.id) {
            ++leituras_;
            try {
                if (const auto row = database_.getClienteFotoPadrao(*c.id))
                    foto = row->foto.value_or(QByteArray());
            } catch (const std::exception &error) {
                qWarning().noquote() << "⚠️ [ORDER FORM] foto do cliente não lida:" << error.what();
            }
        }
        const QPixmap pixmap = ClienteAvatar::desenhar(foto, c.razaoSocial, kAvatar);
        avatares_.insert(id, pixmap);
        return pixmap;
    }

    const QList<Cliente> todos_;
    const ClienteBusca::Indice indice_;
    QList<int> posicoes_;
    DatabaseHelper &database_;
    // mutable, because data() is const but fills the cache on demand.
    mutable QHash<qint64, QPixmap> avatares_;
    mutable int leituras_ = 0;
};

BuscaClienteSheet::BuscaClienteSheet(const QList<Cliente> &clientes, DatabaseHelper &database,
                                     QWidget *parent)
    : QDialog(parent)
    , model_(new ClientesBuscaModel(clientes, database, this))
    , busca_(new QLineEdit(this))
    , lista_(new QListView(this))
    , vazio_(OrderUi::rotulo(QString(), QStringLiteral("color: gray;"), this))
    , estados_(new QStackedLayout) {
    setObjectName(QStringLiteral("buscaClienteSheet"));
    setWindowTitle(tr("Buscar cliente"));
    setSizeGripEnabled(true);

    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, ThemeMetrics::kSpaceM, 0, 0);
    coluna->setSpacing(ThemeMetrics::kSpaceS);
    auto *topo = new QHBoxLayout;
    topo->setContentsMargins(ThemeMetrics::kSpaceL, 0, ThemeMetrics::kSpaceS, 0);
    busca_->setObjectName(QStringLiteral("txtBuscaCliente"));
    busca_->setPlaceholderText(tr("CNPJ, fantasia ou razão social"));
    busca_->addAction(PaintedIcons::search(AppTheme::current().colors.textSecondary),
                      QLineEdit::LeadingPosition);
    busca_->setClearButtonEnabled(true);
    topo->addWidget(busca_, 1);
    auto *fechar =
        OrderUi::botaoIcone(&PaintedIcons::close, AppTheme::current().colors.onSurface, tr("Fechar"), this);
    fechar->setObjectName(QStringLiteral("btnFecharBusca"));
    topo->addWidget(fechar);
    coluna->addLayout(topo);
    coluna->addWidget(OrderUi::divisor(this));

    lista_->setObjectName(QStringLiteral("listaClientesBusca"));
    lista_->setModel(model_);
    // The view does not take ownership of a delegate, so lista_ is made its parent.
    lista_->setItemDelegate(new Delegate(lista_));
    lista_->setUniformItemSizes(false);
    lista_->setMouseTracking(true);
    lista_->setFrameShape(QFrame::NoFrame);
    lista_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    vazio_->setObjectName(QStringLiteral("buscaVazia"));
    vazio_->setAlignment(Qt::AlignCenter);
    auto *pilha = new QWidget(this);
    pilha->setLayout(estados_);
    estados_->addWidget(lista_);
    estados_->addWidget(vazio_);
    coluna->addWidget(pilha, 1);

    connect(busca_, &QLineEdit::textChanged, this, &BuscaClienteSheet::filtrar);
    connect(fechar, &QToolButton::clicked, this, &QDialog::reject);
    connect(lista_, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (!index.isValid())
            return;
        // A copy, so a slot that changes the sheet cannot invalidate it. The signal goes out
        // before accept(), so receivers have the client by the time the dialog reports its end.
        const Cliente cliente = model_->cliente(index.row());
        emit clienteSelecionado(cliente);
        accept();
    });

    if (parent) {
        // In a window 1000 wide and 800 high the sheet opens at 640 by 560, and its height stays
        // between 320 and 760.
        const int altura = parent->window()->height();
        setMinimumHeight(altura * 40 / 100);
        setMaximumHeight(altura * 95 / 100);
        resize(qMin(parent->window()->width(), 640), altura * 70 / 100);
    } else {
        resize(560, 560);
    }
    // No textChanged has fired yet, so this first call fills the list and picks the page.
    filtrar();
}

QList<Cliente> BuscaClienteSheet::resultado() const {
    return model_->clientes();
}

int BuscaClienteSheet::leiturasDeFoto() const {
    return model_->leituras();
}

void BuscaClienteSheet::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Focus is set at each showing, so typing goes to the search field without a click.
    busca_->setFocus();
}

void BuscaClienteSheet::filtrar() {
    const QString texto = busca_->text();
    model_->filtrar(texto);
    if (model_->rowCount() > 0) {
        estados_->setCurrentWidget(lista_);
        return;
    }
    // With nothing to list, blank text asks for input and other text says nothing matched.
    // Trimming serves only this choice; the model gets the text as typed.
    vazio_->setText(texto.trimmed().isEmpty() ? tr("Digite para buscar") : tr("Nenhum cliente encontrado"));
    estados_->setCurrentWidget(vazio_);
}
