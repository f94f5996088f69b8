/*
 * Lists the databases that restores set aside and lets the user restore or delete one.
 * recarregar() empties the rows and starts a read on a worker; when it ends, mostrar() writes the
 * total and adds one row per copy through linha(). The counter leitura_ ties a result to the
 * request that started it, so of overlapping reads the newest alone reaches the screen. Both
 * buttons check the file with aindaExiste() before acting: a restore is announced by signal, while
 * a deletion is confirmed and done here and ends in a new read.
 */
#include "screens/CopiasGuardadasCard.h"

#include "services/BackupRestoreService.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/MessageBar.h"
#include "widgets/MessageDialog.h"
#include "widgets/PlainLabel.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

using namespace ThemeMetrics;

namespace {

// "05/03/2024 às 14:07:09": seconds, since two restores within one minute each keep a copy; a
// second copy of the same second shows its number.
QString quando(const RestoreKeptCopies::Copia &copia) {
    QString texto = QObject::tr("%1 às %2")
                        .arg(copia.guardadaEm.toString(QStringLiteral("dd/MM/yyyy")),
                             copia.guardadaEm.toString(QStringLiteral("HH:mm:ss")));
    // A first copy shows no number; with ordem 2 the text becomes "05/03/2024 às 14:07:09 (2)".
    if (copia.ordem > 1)
        texto += QStringLiteral(" (%1)").arg(copia.ordem);
    return texto;
}

QString nenhumTrabalho() {
    return QObject::tr("Tudo o que guarda de ainda não enviado ao servidor ou que só existe neste aparelho "
                       "também está nos dados em uso.");
}

} // namespace

CopiasGuardadasCard::CopiasGuardadasCard(BackupRestoreService &service, QWidget *parent)
    : QFrame(parent)
    , service_(service) {
    setObjectName(QStringLiteral("keptCopiesCard"));
    setProperty("role", "card");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    layout->setSpacing(kSpaceS);
    layout->addWidget(new PlainLabel(tr("Cópias guardadas"), "cardTitle", this));
    layout->addWidget(new PlainLabel(
        tr("Cada restauração guarda aqui os dados que substituiu. Restaure uma cópia para voltar a "
           "eles, ou exclua as que não forem mais necessárias."),
        nullptr, this));
    resumo_ = new PlainLabel({}, "hint", this);
    resumo_->setObjectName(QStringLiteral("keptCopiesSummary"));
    layout->addWidget(resumo_);
    linhas_ = new QVBoxLayout;
    linhas_->setSpacing(kSpaceS);
    layout->addLayout(linhas_);
    // Comes last because it writes to resumo_ and empties linhas_, which must both exist by then.
    recarregar();
}

QString CopiasGuardadasCard::titulo(const RestoreKeptCopies::Copia &copia) {
    return tr("Guardada em %1").arg(quando(copia));
}

QString CopiasGuardadasCard::conteudo(const RestoreKeptCopies::Copia &copia) {
    // No content means that the copy could not be read, and it must be tested before the
    // dereference below. An empty description is another case: the copy was read and holds nothing
    // that the data in use lack.
    if (!copia.conteudo)
        return tr("Não foi possível ler o que esta cópia guarda.");
    const QString trabalho = BackupRestoreService::descricaoTrabalho(*copia.conteudo);
    return trabalho.isEmpty() ? nenhumTrabalho() : tr("Guarda %1, fora dos dados em uso.").arg(trabalho);
}

void CopiasGuardadasCard::recarregar() {
    loading_ = true;
    // The callback keeps this number by value. Two calls in a row take 1 and 2: when read 1 ends,
    // 1 differs from leitura_ (2), so it shows nothing and loading_ stays true until read 2 ends.
    const int leitura = ++leitura_;
    limparLinhas();
    resumo_->setText(tr("Lendo as cópias guardadas…"));
    // The watcher is this card's child: a reading that ends after the card is gone reports to no one.
    auto *watcher = new QFutureWatcher<QList<RestoreKeptCopies::Copia>>(this);
    connect(watcher, &QFutureWatcher<QList<RestoreKeptCopies::Copia>>::finished, this,
            [this, watcher, leitura] {
                // The watcher is the sender of the signal being handled, so it is deleted later,
                // from the event loop; its result can still be read below.
                watcher->deleteLater();
                if (leitura != leitura_)
                    return;
                loading_ = false;
                mostrar(watcher->result());
                emit carregada();
            });
    // Set after the connection, so that a read that ends quickly is still reported. The worker
    // gets the service and not the card: it may go on after the card is gone, and the service must
    // outlive it.
    watcher->setFuture(QtConcurrent::run([service = &service_] { return service->lerCopiasAnteriores(); }));
}

void CopiasGuardadasCard::showEvent(QShowEvent *event) {
    QFrame::showEvent(event);
    // Copies may have been deleted or moved behind the application's back meanwhile.
    if (exibida_ && !event->spontaneous())
        recarregar();
    exibida_ = true;
}

// Call it right before acting on a copy: the list may have been read long ago. On false the
// message and the new read are already under way, so the caller just returns.
bool CopiasGuardadasCard::aindaExiste(const RestoreKeptCopies::Copia &copia) {
    const QFileInfo info(copia.path);
    // isFile() follows symbolic links, so a link put where the copy was would pass it; the second
    // test makes such a link count as missing.
    if (info.isFile() && !info.isSymLink())
        return true;
    qWarning().noquote() << "⚠️ [BACKUP] Cópia guardada não existe mais (apagada ou movida por fora do "
                            "aplicativo):"
                         << copia.path;
    MessageBar::error(this, tr("A cópia guardada em %1 não existe mais: foi apagada ou movida por fora do "
                               "aplicativo. A lista foi atualizada.")
                                .arg(quando(copia)));
    recarregar();
    return false;
}

void CopiasGuardadasCard::limparLinhas() {
    // takeAt() hands the item over to the caller, and deleting a layout item does not delete its
    // widget, hence both deletes. The row's labels and buttons go with it as its children.
    while (QLayoutItem *item = linhas_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void CopiasGuardadasCard::mostrar(const QList<RestoreKeptCopies::Copia> &copias) {
    limparLinhas();
    if (copias.isEmpty()) {
        resumo_->setText(tr("Nenhuma cópia guardada."));
        return;
    }
    qint64 total = 0;
    for (const RestoreKeptCopies::Copia &copia : copias)
        total += copia.bytes;
    resumo_->setText((copias.size() == 1 ? tr("1 cópia") : tr("%1 cópias").arg(copias.size())) +
                     tr(", %1 no total").arg(BackupRestoreService::textoTamanho(total)));
    // The index only names the row (keptCopy0, keptCopy1 and so on). It is given anew at each
    // read, so it tells a position and does not identify a copy.
    for (int i = 0; i < copias.size(); ++i)
        linhas_->addWidget(linha(copias.at(i), i));
}

QWidget *CopiasGuardadasCard::linha(const RestoreKeptCopies::Copia &copia, int index) {
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("keptCopy%1").arg(index));
    auto *outer = new QVBoxLayout(row);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(kSpaceS);
    // The divider tops the row, so the first copy is also set apart from the summary above it.
    auto *divider = new QFrame(row);
    divider->setProperty("role", "divider");
    outer->addWidget(divider);

    auto *layout = new QHBoxLayout;
    layout->setSpacing(kSpaceM);
    auto *textos = new QVBoxLayout;
    textos->setSpacing(kSpaceXs);
    textos->addWidget(new PlainLabel(titulo(copia), "sectionTitle", row));
    textos->addWidget(new PlainLabel(BackupRestoreService::textoTamanho(copia.bytes), "hint", row));
    textos->addWidget(new PlainLabel(conteudo(copia), nullptr, row));
    layout->addLayout(textos, 1);

    auto *restaurar = new QPushButton(tr("Restaurar"), row);
    restaurar->setObjectName(QStringLiteral("restoreKeptCopyButton"));
    restaurar->setProperty("variant", "outlined");
    // The record is captured by value, because the list the rows are built from is gone once
    // mostrar() returns.
    connect(restaurar, &QPushButton::clicked, this, [this, copia] {
        if (aindaExiste(copia))
            emit restaurarSolicitado(copia.path, quando(copia));
    });
    auto *excluir = new QPushButton(tr("Excluir"), row);
    excluir->setObjectName(QStringLiteral("deleteKeptCopyButton"));
    excluir->setProperty("variant", "text");
    // The explicit this-> is needed: the local button of the same name hides the method.
    connect(excluir, &QPushButton::clicked, this, [this, copia] { this->excluir(copia); });
    layout->addWidget(restaurar, 0, Qt::AlignVCenter);
    layout->addWidget(excluir, 0, Qt::AlignVCenter);
    outer->addLayout(layout);
    return row;
}

void CopiasGuardadasCard::excluir(const RestoreKeptCopies::Copia &copia) {
    if (!aindaExiste(copia))
        return;
    QString perda;
    // Unreadable content gets words of its own, so that the question never presents an unknown
    // loss as no loss.
    if (!copia.conteudo)
        perda = tr("Não foi possível ler o que ela guarda.");
    else if (const QString trabalho = BackupRestoreService::descricaoTrabalho(*copia.conteudo);
             trabalho.isEmpty())
        perda = tr("Tudo o que ela guarda de ainda não enviado ao servidor ou que só existe neste aparelho "
                   "também está nos dados em uso.");
    else
        perda = tr("Ela guarda %1, fora dos dados em uso. Tudo isso será perdido.").arg(trabalho);
    MessageDialog question(tr("Excluir cópia guardada"),
                           tr("A cópia guardada em %1 (%2) será apagada deste aparelho.")
                                   .arg(quando(copia), BackupRestoreService::textoTamanho(copia.bytes)) +
                               QStringLiteral("\n\n") + perda + QStringLiteral("\n\n") +
                               tr("Deseja excluir?"),
                           this);
    question.setObjectName(QStringLiteral("deleteKeptCopyDialog"));
    question.addButton(tr("Cancelar"), false, MessageDialog::ButtonStyle::Text,
                       QStringLiteral("cancelButton"));
    question.addButton(tr("Excluir"), true, MessageDialog::ButtonStyle::Destructive,
                       QStringLiteral("confirmButton"));
    // exec() runs an event loop of its own, in which the card can be destroyed and the file
    // removed. The order of the tests below matters: self is checked before aindaExiste() uses the
    // card, and the file is looked up again only after a yes.
    QPointer<CopiasGuardadasCard> self(this);
    if (question.exec() != QDialog::Accepted || !self || !aindaExiste(copia))
        return;
    if (service_.excluirCopia(copia.path))
        MessageBar::success(this, tr("Cópia excluída."));
    else
        MessageBar::error(this, tr("Não foi possível excluir por completo a cópia %1, que continua na pasta "
                                   "%2. Tente de novo; se não der certo, apague-a por essa pasta.")
                                    .arg(QFileInfo(copia.path).fileName(),
                                         QDir::toNativeSeparators(QFileInfo(copia.path).absolutePath())));
    // Read again after a failure too, since an incomplete deletion may have changed what is on
    // disk.
    recarregar();
}
