#include "modules/route/widgets/ListaClientesFiltradosWidget.h"

#include "modules/route/widgets/CardClienteListaWidget.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace ThemeMetrics;

ListaClientesFiltradosWidget::ListaClientesFiltradosWidget(
    QList<Cliente> clientesFiltrados, QHash<qint64, StatusVisita> statusClientes,
    QList<Cliente> todosClientes, std::function<void(int)> onClienteSelecionado,
    EnderecoVisitaUtils::Fallback formatarEndereco, QHash<qint64, std::optional<QString>> justificativas,
    DatabaseHelper &db, UrlOpener &opener, QWidget *parent)
    : QWidget(parent)
    , todosClientes_(std::move(todosClientes))
    , onClienteSelecionado_(std::move(onClienteSelecionado)) {
    setObjectName(QStringLiteral("listaClientesFiltrados"));

    auto *dica = new QFrame(this);
    dica->setObjectName(QStringLiteral("dicaLista"));
    dica->setStyleSheet(
        QStringLiteral("QFrame#dicaLista { background: #E3F2FD; border: none; }"
                       "QFrame#dicaLista QLabel { background: transparent; color: #0D47A1; }"));
    auto *dicaLinha = new QHBoxLayout(dica);
    dicaLinha->setContentsMargins(kSpaceL, kSpaceS, kSpaceL, kSpaceS);
    dicaLinha->setSpacing(kSpaceS);
    auto *icone = new QLabel(dica);
    icone->setFixedSize(18, 18);
    icone->setPixmap(PaintedIcons::info(QColor(0x1E, 0x88, 0xE5)).pixmap(18, 18));
    dicaLinha->addWidget(icone);
    auto *texto = new QLabel(tr("Toque em um cliente para visualizar detalhes e ações"), dica);
    texto->setTextFormat(Qt::PlainText);
    texto->setWordWrap(true);
    dicaLinha->addWidget(texto, 1);

    auto *conteudo = new QWidget;
    auto *coluna = new QVBoxLayout(conteudo);
    coluna->setContentsMargins(kSpaceL, kSpaceM, kSpaceL, kSpaceM);
    coluna->setSpacing(kSpaceS);
    for (const Cliente &cliente : clientesFiltrados) {
        // A client without an id is looked up under key 0 in both maps.
        const qint64 id = cliente.id.value_or(0);
        // `contains` is asked first because `QHash::value` would return a default status for an
        // absent id, hiding the difference between "no status" and a real one. The callback copies
        // `cliente`, since the list being looped over ends with the constructor.
        auto *card = new CardClienteListaWidget(
            cliente, statusClientes.contains(id) ? std::optional(statusClientes.value(id)) : std::nullopt,
            [this, cliente] { selecionar(cliente); }, formatarEndereco,
            justificativas.value(id, std::nullopt), db, opener, conteudo);
        cards_.append(card);
        coluna->addWidget(card);
    }
    // The trailing stretch takes up spare height, so a few cards stay together at the top.
    coluna->addStretch();
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("listaScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(conteudo);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(dica);
    layout->addWidget(scroll, 1);
}

void ListaClientesFiltradosWidget::selecionar(const Cliente &cliente) {
    // If the filter shows the route's clients 2 and 5, a tap on the second card reports 5, not 1.
    // A client that is not in the route reports nothing.
    for (int i = 0; i < todosClientes_.size(); ++i) {
        if (todosClientes_.at(i).id == cliente.id) {
            if (onClienteSelecionado_)
                onClienteSelecionado_(i);
            return;
        }
    }
}
