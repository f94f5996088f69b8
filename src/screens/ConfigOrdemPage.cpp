/*
 * Gives the ordering screens their common frame and their save step. A derived screen adds its own
 * pages to the stack, calls mostrarCarregando before a read and mostrarConteudo after it, and
 * passes the new order to gravarOrdem when a row is dropped. The reload button and a failed save
 * both go through the virtual carregar(), so each screen supplies its own read.
 */
#include "screens/ConfigOrdemPage.h"

#include "database/DatabaseHelper.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/AppBar.h"
#include "widgets/BusyIndicator.h"
#include "widgets/MessageBar.h"
#include "widgets/PaintedIcons.h"
#include "widgets/PlainLabel.h"
#include "widgets/ThemedIcon.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace ThemeMetrics;

namespace {

constexpr int kSavedMessageMs = 1000;

} // namespace

ConfigOrdemPage::ConfigOrdemPage(DatabaseHelper &database, const QString &titulo, QWidget *parent)
    : QWidget(parent)
    , database_(database) {
    auto *appBar = new AppBar(titulo, this);
    connect(appBar, &AppBar::backClicked, this, &ConfigOrdemPage::backRequested);

    stack_ = new QStackedWidget(this);
    // Has to be the first page, since mostrarCarregando selects index 0.
    stack_->addWidget(BusyIndicator::page(this));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar);
    layout->addWidget(stack_, 1);
}

void ConfigOrdemPage::mostrarCarregando() {
    loading_ = true;
    stack_->setCurrentIndex(0);
}

void ConfigOrdemPage::mostrarConteudo(QWidget *pagina) {
    loading_ = false;
    stack_->setCurrentWidget(pagina);
}

QWidget *ConfigOrdemPage::introducao(const QString &texto, bool recarregar, QWidget *parent) {
    auto *intro = new QWidget(parent);
    auto *row = new QHBoxLayout(intro);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpaceM);
    row->addWidget(new PlainLabel(texto, nullptr, intro), 1);
    if (recarregar) {
        auto *reloadButton = new IconButton(&PaintedIcons::refresh, &AppTheme::Colors::accent, intro);
        reloadButton->setObjectName(QStringLiteral("reloadButton"));
        reloadButton->setToolTip(tr("Recarregar (F5)"));
        connect(reloadButton, &QToolButton::clicked, this, &ConfigOrdemPage::carregar);
        row->addWidget(reloadButton, 0, Qt::AlignTop);
    }
    return intro;
}

// Prefix "tp", id 7 and position 2 give "tp_7_2". The position keeps rows without an id apart from
// each other.
QString ConfigOrdemPage::chave(const char *prefixo, const std::optional<qint64> &id, int posicao) {
    return QStringLiteral("%1_%2_%3")
        .arg(QLatin1String(prefixo), id ? QString::number(*id) : QStringLiteral("null"))
        .arg(posicao);
}

// An absent code, an empty one and one made of blanks all give an empty string, which callers can
// test to leave the line out.
QString ConfigOrdemPage::linhaCodigo(const std::optional<QString> &codigo) {
    const QString aparado = codigo.value_or(QString()).trimmed();
    return aparado.isEmpty() ? QString() : tr("Código: ") + aparado;
}

// `gravar` is the DatabaseHelper method that stores this kind of list, so one routine serves each
// of them. The write runs on the calling thread, and its exceptions end here.
void ConfigOrdemPage::gravarOrdem(const std::optional<QList<qint64>> &ids,
                                  void (DatabaseHelper::*gravar)(const QList<qint64> &),
                                  const QString &mensagem) {
    if (!ids)
        return;
    try {
        (database_.*gravar)(*ids);
    } catch (const std::exception &e) {
        MessageBar::error(this, tr("Erro ao salvar: ") + QString::fromUtf8(e.what()));
        carregar();
        return;
    }
    MessageBar::show(this, mensagem, MessageBar::defaultColor(), kSavedMessageMs);
}
