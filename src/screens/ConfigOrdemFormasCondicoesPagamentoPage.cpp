/*
 * Loads payment forms and payment conditions together on a worker and shows them as two draggable
 * lists in one scrolling column. formas_ and condicoes_ hold the order; the widgets are filled
 * from them after each read and each drop. A drop changes the member list, redraws it and saves it
 * through the base class, which reads everything again if the write fails. watcher_ marks the read
 * under way and keeps a second one from starting.
 */
#include "screens/ConfigOrdemFormasCondicoesPagamentoPage.h"

#include "database/DatabaseHelper.h"
#include "services/OrdemExibicao.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/MessageBar.h"
#include "widgets/PlainLabel.h"
#include "widgets/ReorderableList.h"
#include "widgets/ScrollColumn.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent>

using namespace ThemeMetrics;

ConfigOrdemFormasCondicoesPagamentoPage::ConfigOrdemFormasCondicoesPagamentoPage(DatabaseHelper &database,
                                                                                 QWidget *parent)
    : ConfigOrdemPage(database, tr("Ordem formas e condições"), parent) {
    setObjectName(QStringLiteral("configOrdemFormasCondicoesPage"));
    content_ = buildContent();
    stack()->addWidget(content_);

    auto *reload = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(reload, &QShortcut::activated, this, &ConfigOrdemFormasCondicoesPagamentoPage::carregar);

    // isLoading() is already true at this point, but watcher_ is still null, so the guard in
    // carregar() lets this first read through.
    carregar();
}

QWidget *ConfigOrdemFormasCondicoesPagamentoPage::buildContent() {
    auto *scroll = new ScrollColumn(this);
    scroll->setObjectName(QStringLiteral("contentScroll"));
    QVBoxLayout *column = scroll->column();

    column->addWidget(
        introducao(tr("A primeira forma e a primeira condição da lista são sugeridas ao iniciar um "
                      "pedido (respeitando o que o cliente pode usar). Arraste para reordenar."),
                   true, scroll));

    // Adds a heading, a list and the text shown in place of an empty list, and hands the last two
    // back through the reference parameters. The connections further down use those pointers, so
    // both sections must be built before them. The text's object name follows the list's:
    // "formasList" gives "formasListEmpty".
    const auto section = [&](const QString &heading, const char *listName, const QString &emptyText,
                             ReorderableList *&list, QLabel *&empty) {
        column->addSpacing(kSpaceXs);
        column->addWidget(new PlainLabel(heading, "cardTitle", scroll));
        list = new ReorderableList(scroll);
        list->setObjectName(QString::fromLatin1(listName));
        list->setFitsContent(true);
        list->setFirstRowChip(tr("Padrão"));
        column->addWidget(list);
        empty = new PlainLabel(emptyText, "hint", scroll);
        empty->setAlignment(Qt::AlignCenter);
        empty->setObjectName(QString::fromLatin1(listName) + QStringLiteral("Empty"));
        column->addWidget(empty);
    };
    section(tr("Formas de pagamento"), "formasList", tr("Nenhuma forma sincronizada."), formasList_,
            formasVazias_);
    section(tr("Condições de pagamento"), "condicoesList", tr("Nenhuma condição sincronizada."),
            condicoesList_, condicoesVazias_);
    column->addStretch();

    // The move is applied to formas_ first, because both the redrawn rows and the saved ids are
    // taken from it.
    connect(formasList_, &ReorderableList::rowMoved, this, [this](int from, int to) {
        OrdemExibicao::mover(formas_, from, to);
        mostrarFormas();
        gravarOrdem(OrdemExibicao::idsParaGravar(formas_), &DatabaseHelper::updateFormasPagamentoOrdem,
                    tr("Ordem das formas salva."));
    });
    connect(condicoesList_, &ReorderableList::rowMoved, this, [this](int from, int to) {
        OrdemExibicao::mover(condicoes_, from, to);
        mostrarCondicoes();
        gravarOrdem(OrdemExibicao::idsParaGravar(condicoes_), &DatabaseHelper::updateCondicoesPagamentoOrdem,
                    tr("Ordem das condições salva."));
    });
    return scroll;
}

void ConfigOrdemFormasCondicoesPagamentoPage::carregar() {
    // Both tests are needed: loading is also true before the first read, when there is no watcher
    // yet.
    if (isLoading() && watcher_)
        return; // a read is under way; its result is the fresh one
    mostrarCarregando();
    // Reading and merging thousands of synchronised rows runs off the UI thread, so the busy
    // indicator keeps turning meanwhile.
    struct Lido {
        // Carries both lists, or the error text, from the worker to the page in one value.
        QList<FormaPagamento> formas;
        QList<CondicaoPagamento> condicoes;
        QString erro;
    };
    auto *watcher = new QFutureWatcher<Lido>(this);
    watcher_ = watcher;
    // Whatever the outcome, watcher_ is cleared and the content page shown, so F5 works again
    // after a failure. A failed read leaves the two lists as they were.
    connect(watcher, &QFutureWatcher<Lido>::finished, this, [this, watcher] {
        const Lido lido = watcher->result();
        watcher->deleteLater();
        watcher_ = nullptr;
        // Null, not empty, means success: an exception with an empty message yields an empty but
        // non-null string and still counts as a failure.
        if (lido.erro.isNull()) {
            formas_ = lido.formas;
            condicoes_ = lido.condicoes;
        } else {
            MessageBar::error(this, tr("Erro ao carregar: ") + lido.erro);
        }
        mostrarFormas();
        mostrarCondicoes();
        mostrarConteudo(content_);
    });
    // Only this pointer goes to the worker, not the page, so the database object has to outlive
    // the read.
    DatabaseHelper *database = &database_;
    watcher->setFuture(QtConcurrent::run([database] {
        Lido lido;
        // The two reads succeed or fail together: if the second throws, the page ignores the first
        // one's rows as well.
        try {
            // No branch: every branch of the tenant comes back, and the copies are merged here.
            lido.formas = OrdemExibicao::deduplicarFormas(database->getAllFormasPagamento());
            lido.condicoes = OrdemExibicao::deduplicarCondicoes(database->getAllCondicoesPagamento());
        } catch (const std::exception &e) {
            lido.erro = QString::fromUtf8(e.what());
        }
        return lido;
    }));
}

void ConfigOrdemFormasCondicoesPagamentoPage::mostrarFormas() {
    QList<ReorderableList::Row> rows;
    rows.reserve(formas_.size());
    for (int i = 0; i < formas_.size(); ++i) {
        const FormaPagamento &f = formas_.at(i);
        // With id 12 in the first row the key is "fp_12_0"; without an id in the fourth it is
        // "fp_null_3".
        rows.append({chave("fp", f.id, i), f.descricao, linhaCodigo(f.codigo)});
    }
    formasList_->setRows(rows);
    formasList_->setVisible(!rows.isEmpty());
    formasVazias_->setVisible(rows.isEmpty());
}

void ConfigOrdemFormasCondicoesPagamentoPage::mostrarCondicoes() {
    QList<ReorderableList::Row> rows;
    rows.reserve(condicoes_.size());
    for (int i = 0; i < condicoes_.size(); ++i) {
        const CondicaoPagamento &c = condicoes_.at(i);
        // Three instalments with code 30 read "3 parcelas · Código: 30". One instalment without a
        // code reads "1 parcela", with no trailing dot.
        QString subtitulo =
            QString::number(c.parcelas) + tr(" parcela") + (c.parcelas > 1 ? QStringLiteral("s") : QString());
        const QString codigo = linhaCodigo(c.codigo);
        if (!codigo.isEmpty())
            subtitulo += QStringLiteral(" · ") + codigo;
        rows.append({chave("cp", c.id, i), c.descricao, subtitulo});
    }
    condicoesList_->setRows(rows);
    condicoesList_->setVisible(!rows.isEmpty());
    condicoesVazias_->setVisible(rows.isEmpty());
}
