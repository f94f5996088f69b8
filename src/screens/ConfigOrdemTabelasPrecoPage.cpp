/*
 * Shows the price tables as one draggable list, or a hint page when there are none. tabelas_ holds
 * the order: a drop changes it, redraws the rows from it and saves it through the base class.
 * Unlike a drop, carregar() also decides which of the two pages is visible.
 */
#include "screens/ConfigOrdemTabelasPrecoPage.h"

#include "database/DatabaseHelper.h"
#include "services/OrdemExibicao.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/MessageBar.h"
#include "widgets/PlainLabel.h"
#include "widgets/ReorderableList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace ThemeMetrics;

ConfigOrdemTabelasPrecoPage::ConfigOrdemTabelasPrecoPage(DatabaseHelper &database, QWidget *parent)
    : ConfigOrdemPage(database, tr("Ordem das tabelas de preço"), parent) {
    setObjectName(QStringLiteral("configOrdemTabelasPrecoPage"));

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
    // The column takes the width up to this limit, and the stretches on both sides of it share
    // what is left, which keeps it centred in a wide window.
    listColumn->setMaximumWidth(kContentMaxWidth);
    auto *columnLayout = new QVBoxLayout(listColumn);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(kSpaceL);
    columnLayout->addWidget(
        introducao(tr("A primeira da lista é sugerida ao iniciar um pedido quando o cliente não "
                      "tem apenas uma tabela definida pelo retaguarda. Arraste para reordenar."),
                   false, listColumn));
    list_ = new ReorderableList(listColumn);
    list_->setObjectName(QStringLiteral("tabelasList"));
    list_->setFirstRowChip(tr("Padrão"));
    columnLayout->addWidget(list_, 1);
    auto *listLayout = new QHBoxLayout(listPage_);
    listLayout->setContentsMargins(kSpaceXl, kSpaceXl, kSpaceXl, 0);
    listLayout->addStretch();
    listLayout->addWidget(listColumn, 1);
    listLayout->addStretch();

    stack()->addWidget(emptyPage_);
    stack()->addWidget(listPage_);

    // The ids to save are taken from tabelas_, so the move must be applied to it before
    // gravarOrdem is called.
    connect(list_, &ReorderableList::rowMoved, this, [this](int from, int to) {
        OrdemExibicao::mover(tabelas_, from, to);
        mostrar();
        gravarOrdem(OrdemExibicao::idsParaGravar(tabelas_), &DatabaseHelper::updateTabelasPrecoOrdem,
                    tr("Ordem salva."));
    });

    mostrarCarregando();
    // The read runs on this thread, so it waits for the event loop and the constructor returns
    // without it. The timer is bound to the page and does not fire if the page is destroyed first.
    QTimer::singleShot(0, this, &ConfigOrdemTabelasPrecoPage::carregar);
}

void ConfigOrdemTabelasPrecoPage::carregar() {
    mostrarCarregando();
    try {
        // If the read throws, the assignment does not happen and the earlier tables stay, so the
        // page shows them again under the error message.
        tabelas_ = database_.getAllTabelasPreco();
    } catch (const std::exception &e) {
        MessageBar::error(this, tr("Erro ao carregar: ") + QString::fromUtf8(e.what()));
    }
    mostrar();
    mostrarConteudo(tabelas_.isEmpty() ? emptyPage_ : listPage_);
}

// Fills the rows only; the choice between list and hint stays with carregar().
void ConfigOrdemTabelasPrecoPage::mostrar() {
    QList<ReorderableList::Row> rows;
    rows.reserve(tabelas_.size());
    for (int i = 0; i < tabelas_.size(); ++i) {
        const TabelaPreco &t = tabelas_.at(i);
        rows.append({chave("tp", t.id, i), t.nome, linhaCodigo(t.codigo)});
    }
    list_->setRows(rows);
}
