#include "screens/ConfigOrdemTabelasPrecoPage.h"

#include "database/DatabaseHelper.h"
#include "services/OrdemExibicao.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/AppBar.h"
#include "widgets/BusyIndicator.h"
#include "widgets/MessageBar.h"
#include "widgets/PlainLabel.h"
#include "widgets/ReorderableList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace ThemeMetrics;

namespace {

constexpr int kSavedMessageMs = 1000;

} // namespace

ConfigOrdemTabelasPrecoPage::ConfigOrdemTabelasPrecoPage(DatabaseHelper &database, QWidget *parent)
    : QWidget(parent)
    , database_(database) {
    setObjectName(QStringLiteral("configOrdemTabelasPrecoPage"));
    auto *appBar = new AppBar(tr("Ordem das tabelas de preço"), this);
    connect(appBar, &AppBar::backClicked, this, &ConfigOrdemTabelasPrecoPage::backRequested);

    emptyPage_ = new QWidget(this);
    auto *emptyLayout = new QVBoxLayout(emptyPage_);
    emptyLayout->setContentsMargins(kSpaceXl, kSpaceXl, kSpaceXl, kSpaceXl);
    QLabel *empty = new PlainLabel(
        tr("Nenhuma tabela de preço sincronizada. Execute uma sincronização para carregar as tabelas."),
        "hint", emptyPage_);
    empty->setObjectName(QStringLiteral("tabelasListEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(empty, 0, Qt::AlignCenter);

    // The list fills the rest of the page and scrolls by itself.
    listPage_ = new QWidget(this);
    auto *listColumn = new QWidget(listPage_);
    listColumn->setMaximumWidth(kContentMaxWidth);
    auto *columnLayout = new QVBoxLayout(listColumn);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(kSpaceL);
    columnLayout->addWidget(
        new PlainLabel(tr("A primeira da lista é sugerida ao iniciar um pedido quando o cliente não "
                          "tem apenas uma tabela definida pelo retaguarda. Arraste para reordenar."),
                       nullptr, listColumn));
    list_ = new ReorderableList(listColumn);
    list_->setObjectName(QStringLiteral("tabelasList"));
    list_->setFirstRowChip(tr("Padrão"));
    columnLayout->addWidget(list_, 1);
    auto *listLayout = new QHBoxLayout(listPage_);
    listLayout->setContentsMargins(kSpaceXl, kSpaceXl, kSpaceXl, 0);
    listLayout->addStretch();
    listLayout->addWidget(listColumn, 1);
    listLayout->addStretch();

    stack_ = new QStackedWidget(this);
    stack_->addWidget(BusyIndicator::page(this));
    stack_->addWidget(emptyPage_);
    stack_->addWidget(listPage_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar);
    layout->addWidget(stack_, 1);

    connect(list_, &ReorderableList::rowMoved, this, [this](int from, int to) {
        OrdemExibicao::mover(tabelas_, from, to);
        mostrar();
        persistirOrdem();
    });

    setLoading(true);
    QTimer::singleShot(0, this, &ConfigOrdemTabelasPrecoPage::carregar);
}

void ConfigOrdemTabelasPrecoPage::setLoading(bool loading) {
    loading_ = loading;
    if (loading)
        stack_->setCurrentIndex(0);
    else
        stack_->setCurrentWidget(tabelas_.isEmpty() ? emptyPage_ : listPage_);
}

void ConfigOrdemTabelasPrecoPage::carregar() {
    setLoading(true);
    try {
        tabelas_ = database_.getAllTabelasPreco();
    } catch (const std::exception &e) {
        MessageBar::error(this, tr("Erro ao carregar: ") + QString::fromUtf8(e.what()));
    }
    mostrar();
    setLoading(false);
}

void ConfigOrdemTabelasPrecoPage::mostrar() {
    QList<ReorderableList::Row> rows;
    rows.reserve(tabelas_.size());
    for (int i = 0; i < tabelas_.size(); ++i) {
        const TabelaPreco &t = tabelas_.at(i);
        const QString codigo = t.codigo.value_or(QString()).trimmed();
        rows.append(
            {QStringLiteral("tp_%1_%2").arg(t.id ? QString::number(*t.id) : QStringLiteral("null")).arg(i),
             t.nome, codigo.isEmpty() ? QString() : tr("Código: ") + codigo});
    }
    list_->setRows(rows);
}

void ConfigOrdemTabelasPrecoPage::persistirOrdem() {
    const std::optional<QList<qint64>> ids = OrdemExibicao::idsParaGravar(tabelas_);
    if (!ids)
        return;
    try {
        database_.updateTabelasPrecoOrdem(*ids);
    } catch (const std::exception &e) {
        MessageBar::error(this, tr("Erro ao salvar: ") + QString::fromUtf8(e.what()));
        carregar();
        return;
    }
    MessageBar::show(this, tr("Ordem salva."), MessageBar::defaultColor(), kSavedMessageMs);
}
