#include "screens/ConfigOrdemFormasCondicoesPagamentoPage.h"

#include "database/DatabaseHelper.h"
#include "services/OrdemExibicao.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/AppBar.h"
#include "widgets/BusyIndicator.h"
#include "widgets/MessageBar.h"
#include "widgets/PaintedIcons.h"
#include "widgets/PlainLabel.h"
#include "widgets/ReorderableList.h"
#include "widgets/ScrollColumn.h"
#include "widgets/ThemedIcon.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent>

using namespace ThemeMetrics;

namespace {

constexpr int kSavedMessageMs = 1000;

QString chave(const char *prefixo, const std::optional<qint64> &id, int posicao) {
    return QStringLiteral("%1_%2_%3")
        .arg(QLatin1String(prefixo), id ? QString::number(*id) : QStringLiteral("null"))
        .arg(posicao);
}

QString codigoAparado(const std::optional<QString> &codigo) {
    return codigo.value_or(QString()).trimmed();
}

} // namespace

ConfigOrdemFormasCondicoesPagamentoPage::ConfigOrdemFormasCondicoesPagamentoPage(DatabaseHelper &database,
                                                                                 QWidget *parent)
    : QWidget(parent)
    , database_(database) {
    setObjectName(QStringLiteral("configOrdemFormasCondicoesPage"));
    appBar_ = new AppBar(tr("Ordem formas e condições"), this);
    connect(appBar_, &AppBar::backClicked, this, &ConfigOrdemFormasCondicoesPagamentoPage::backRequested);

    stack_ = new QStackedWidget(this);
    stack_->addWidget(BusyIndicator::page(this));
    stack_->addWidget(buildContent());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar_);
    layout->addWidget(stack_, 1);

    auto *reload = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(reload, &QShortcut::activated, this, &ConfigOrdemFormasCondicoesPagamentoPage::carregar);

    carregar();
}

QWidget *ConfigOrdemFormasCondicoesPagamentoPage::buildContent() {
    auto *scroll = new ScrollColumn(this);
    scroll->setObjectName(QStringLiteral("contentScroll"));
    QVBoxLayout *column = scroll->column();

    auto *introRow = new QHBoxLayout;
    introRow->setSpacing(kSpaceM);
    introRow->addWidget(
        new PlainLabel(tr("A primeira forma e a primeira condição da lista são sugeridas ao iniciar um "
                          "pedido (respeitando o que o cliente pode usar). Arraste para reordenar."),
                       nullptr, scroll),
        1);
    auto *reloadButton = new IconButton(&PaintedIcons::refresh, &AppTheme::Colors::accent, scroll);
    reloadButton->setObjectName(QStringLiteral("reloadButton"));
    reloadButton->setToolTip(tr("Recarregar (F5)"));
    connect(reloadButton, &QToolButton::clicked, this, &ConfigOrdemFormasCondicoesPagamentoPage::carregar);
    introRow->addWidget(reloadButton, 0, Qt::AlignTop);
    column->addLayout(introRow);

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

    connect(formasList_, &ReorderableList::rowMoved, this, [this](int from, int to) {
        OrdemExibicao::mover(formas_, from, to);
        mostrarFormas();
        persistirFormas();
    });
    connect(condicoesList_, &ReorderableList::rowMoved, this, [this](int from, int to) {
        OrdemExibicao::mover(condicoes_, from, to);
        mostrarCondicoes();
        persistirCondicoes();
    });
    return scroll;
}

void ConfigOrdemFormasCondicoesPagamentoPage::setLoading(bool loading) {
    loading_ = loading;
    stack_->setCurrentIndex(loading ? 0 : 1);
}

void ConfigOrdemFormasCondicoesPagamentoPage::carregar() {
    if (loading_ && watcher_)
        return; // a read is under way; its result is the fresh one
    setLoading(true);
    // Reading and merging thousands of synchronised rows runs off the UI thread, so the busy
    // indicator keeps turning meanwhile.
    struct Lido {
        QList<FormaPagamento> formas;
        QList<CondicaoPagamento> condicoes;
        QString erro;
    };
    auto *watcher = new QFutureWatcher<Lido>(this);
    watcher_ = watcher;
    connect(watcher, &QFutureWatcher<Lido>::finished, this, [this, watcher] {
        const Lido lido = watcher->result();
        watcher->deleteLater();
        watcher_ = nullptr;
        if (lido.erro.isNull()) {
            formas_ = lido.formas;
            condicoes_ = lido.condicoes;
        } else {
            MessageBar::error(this, tr("Erro ao carregar: ") + lido.erro);
        }
        mostrarFormas();
        mostrarCondicoes();
        setLoading(false);
    });
    DatabaseHelper *database = &database_;
    watcher->setFuture(QtConcurrent::run([database] {
        Lido lido;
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
        const QString codigo = codigoAparado(f.codigo);
        rows.append(
            {chave("fp", f.id, i), f.descricao, codigo.isEmpty() ? QString() : tr("Código: ") + codigo});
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
        QString subtitulo =
            QString::number(c.parcelas) + tr(" parcela") + (c.parcelas > 1 ? QStringLiteral("s") : QString());
        const QString codigo = codigoAparado(c.codigo);
        if (!codigo.isEmpty())
            subtitulo += tr(" · Código: ") + codigo;
        rows.append({chave("cp", c.id, i), c.descricao, subtitulo});
    }
    condicoesList_->setRows(rows);
    condicoesList_->setVisible(!rows.isEmpty());
    condicoesVazias_->setVisible(rows.isEmpty());
}

void ConfigOrdemFormasCondicoesPagamentoPage::persistirFormas() {
    persistir(OrdemExibicao::idsParaGravar(formas_), &DatabaseHelper::updateFormasPagamentoOrdem,
              tr("Ordem das formas salva."));
}

void ConfigOrdemFormasCondicoesPagamentoPage::persistirCondicoes() {
    persistir(OrdemExibicao::idsParaGravar(condicoes_), &DatabaseHelper::updateCondicoesPagamentoOrdem,
              tr("Ordem das condições salva."));
}

void ConfigOrdemFormasCondicoesPagamentoPage::persistir(const std::optional<QList<qint64>> &ids,
                                                        void (DatabaseHelper::*gravar)(const QList<qint64> &),
                                                        const QString &mensagem) {
    if (!ids)
        return;
    try {
        (database_.*gravar)(*ids);
    } catch (const std::exception &e) {
        MessageBar::error(this, tr("Erro ao salvar: ") + QString::fromUtf8(e.what()));
        // Show what is really stored, not the order that could not be written.
        carregar();
        return;
    }
    MessageBar::show(this, mensagem, MessageBar::defaultColor(), kSavedMessageMs);
}
