#include "screens/ConfigBackupRestorePage.h"

#include "platform/FileDialogs.h"
#include "platform/ProcessControl.h"
#include "platform/ui/QtFileDialogs.h"
#include "services/BackupRestoreService.h"
#include "services/NativeAppControlService.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/ActionTile.h"
#include "widgets/AppBar.h"
#include "widgets/MessageBar.h"
#include "widgets/MessageDialog.h"
#include "widgets/PaintedIcons.h"
#include "widgets/ScrollColumn.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

using namespace ThemeMetrics;

namespace {

const QColor kSaveColor(0x2E, 0x7D, 0x32);
const QColor kRestoreColor(0x15, 0x65, 0xC0);
const QColor kImportColor(0xEF, 0x6C, 0x00);

void restartThisProcess() {
    static SystemProcessControl process;
    try {
        NativeAppControlService(process).restartApp();
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [BACKUP] Não foi possível reiniciar o aplicativo:" << e.what();
    }
}

} // namespace

ConfigBackupRestorePage::ConfigBackupRestorePage(QWidget *parent)
    : ConfigBackupRestorePage(Services{}, parent) {}

ConfigBackupRestorePage::ConfigBackupRestorePage(Services services, QWidget *parent)
    : QWidget(parent)
    , services_(std::move(services)) {
    setObjectName(QStringLiteral("configBackupRestorePage"));
    if (!services_.backup)
        services_.backup = &BackupRestoreService::instance();
    if (!services_.fileDialogs)
        services_.fileDialogs = std::make_shared<QtFileDialogs>(this);
    if (!services_.restartApp)
        services_.restartApp = &restartThisProcess;

    appBar_ = new AppBar(tr("Backup e restauração"), this);
    appBar_->setTitleIcon(&PaintedIcons::backup);
    connect(appBar_, &AppBar::backClicked, this, &ConfigBackupRestorePage::backRequested);

    saveTile_ = new ActionTile(&PaintedIcons::save, kSaveColor, tr("Salvar backup"),
                               tr("Salvar cópia dos dados locais em um arquivo"), this);
    saveTile_->setObjectName(QStringLiteral("saveBackupTile"));
    connect(saveTile_, &ActionTile::clicked, this, &ConfigBackupRestorePage::salvarBackup);
    restoreTile_ = new ActionTile(&PaintedIcons::restore, kRestoreColor, tr("Restaurar backup"),
                                  tr("Substituir dados atuais por um backup da mesma versão"), this);
    restoreTile_->setObjectName(QStringLiteral("restoreBackupTile"));
    connect(restoreTile_, &ActionTile::clicked, this, &ConfigBackupRestorePage::restaurarBackup);
    importTile_ = new ActionTile(&PaintedIcons::upload, kImportColor, tr("Importar backup da V1"),
                                 tr("Mesclar backup antigo sem substituir os dados atuais"), this);
    importTile_->setObjectName(QStringLiteral("importV1Tile"));
    connect(importTile_, &ActionTile::clicked, this, &ConfigBackupRestorePage::importarBackupV1);

    auto *body = new ScrollColumn(this);
    QVBoxLayout *column = body->column();
    column->setSpacing(kSpaceM);
    column->addWidget(buildInfoCard());
    column->addSpacing(kSpaceS);
    column->addWidget(saveTile_);
    column->addWidget(restoreTile_);
    column->addWidget(importTile_);
    column->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar_);
    layout->addWidget(body, 1);
    refreshTiles();
}

QWidget *ConfigBackupRestorePage::buildInfoCard() {
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("infoCard"));
    card->setProperty("role", "card");
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    layout->setSpacing(kSpaceS);
    auto *title = new QLabel(tr("Backup total dos dados locais"), card);
    title->setTextFormat(Qt::PlainText);
    title->setProperty("role", "cardTitle");
    auto *text =
        new QLabel(tr("Salva uma cópia completa dos dados do app (clientes, pedidos, rotas, produtos, "
                      "etc.) em um arquivo .db. Use a restauração para recuperar em outro aparelho ou "
                      "após reinstalar o app."),
                   card);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    layout->addWidget(title);
    layout->addWidget(text);
    return card;
}

void ConfigBackupRestorePage::refreshTiles() {
    saveTile_->setBusy(saving_);
    restoreTile_->setBusy(restoring_);
    // The merge of a previous-generation file is not available yet.
    importTile_->setEnabled(false);
}

void ConfigBackupRestorePage::mostrarSnackBar(const QString &message, bool isError) {
    if (isError)
        MessageBar::error(this, message);
    else
        MessageBar::success(this, message);
}

void ConfigBackupRestorePage::runOnWorker(std::function<QVariantMap()> work,
                                          std::function<void(const QVariantMap &)> done) {
    auto *watcher = new QFutureWatcher<QVariantMap>(this);
    connect(watcher, &QFutureWatcher<QVariantMap>::finished, this, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

// ---- Save ----

void ConfigBackupRestorePage::salvarBackup() {
    if (saving_)
        return;
    saving_ = true;
    refreshTiles();
    BackupRestoreService *service = services_.backup;
    std::shared_ptr<FileDialogs> dialogs = services_.fileDialogs;
    runOnWorker([service, dialogs] { return service->salvarBackup(*dialogs); },
                [this](const QVariantMap &result) {
                    mostrarSnackBar(result.value(QStringLiteral("message")).toString(),
                                    !result.value(QStringLiteral("success")).toBool());
                    saving_ = false;
                    refreshTiles();
                });
}

// ---- Restore ----

std::optional<QString> ConfigBackupRestorePage::selecionarArquivoBackupDb(const QString &title,
                                                                          const QString &prefix) {
    std::optional<PickedFile> picked;
    try {
        picked = services_.fileDialogs->openFile({title, {}, true});
    } catch (const FileDialogError &e) {
        mostrarSnackBar(
            tr("Não foi possível abrir o seletor de arquivos (%1). Atualize o app ou verifique se há "
               "um gerenciador de arquivos disponível.")
                .arg(e.message().isEmpty() ? e.code() : e.message()),
            true);
        return std::nullopt;
    }
    if (!picked || (picked->name.isEmpty() && picked->path.isEmpty()))
        return std::nullopt;

    const bool ehArquivoBackupDb = picked->name.toLower().endsWith(QStringLiteral(".db")) ||
                                   picked->path.toLower().endsWith(QStringLiteral(".db"));
    if (!ehArquivoBackupDb) {
        mostrarSnackBar(tr("Escolha um arquivo de backup com extensão .db."), true);
        return std::nullopt;
    }
    if (!picked->path.isEmpty())
        return picked->path;

    if (picked->bytes && !picked->bytes->isEmpty()) {
        const QString staged =
            QDir(QDir::tempPath())
                .filePath(QStringLiteral("%1_%2.db").arg(prefix).arg(QDateTime::currentMSecsSinceEpoch()));
        QFile file(staged);
        if (file.open(QIODevice::WriteOnly) && file.write(*picked->bytes) == picked->bytes->size() &&
            file.flush())
            return staged;
        file.remove();
    }
    mostrarSnackBar(tr("Não foi possível ler o arquivo selecionado."), true);
    return std::nullopt;
}

void ConfigBackupRestorePage::restaurarBackup() {
    if (restoring_)
        return;
    const std::optional<QString> path =
        selecionarArquivoBackupDb(tr("Selecionar arquivo de backup (.db)"), QStringLiteral("restore_backup"));
    if (!path)
        return;
    MessageDialog question(
        tr("Restaurar backup"),
        tr("Os dados atuais serão substituídos pelos dados do backup. Essa ação não pode ser desfeita.") +
            QStringLiteral("\n\n") + tr("Deseja continuar?"),
        this);
    question.setObjectName(QStringLiteral("restoreQuestionDialog"));
    question.addButton(tr("Cancelar"), false, MessageDialog::ButtonStyle::Text,
                       QStringLiteral("cancelButton"));
    question.addButton(tr("Restaurar"), true, MessageDialog::ButtonStyle::Destructive,
                       QStringLiteral("confirmButton"));
    if (question.exec() != QDialog::Accepted)
        return;

    restoring_ = true;
    refreshTiles();
    BackupRestoreService *service = services_.backup;
    runOnWorker([service, path = *path] { return service->restaurarBackup(path); },
                [this](const QVariantMap &result) {
                    QPointer<ConfigBackupRestorePage> self(this);
                    const QString message = result.value(QStringLiteral("message")).toString();
                    if (result.value(QStringLiteral("success")).toBool())
                        mostrarRestauracaoConcluida(message);
                    else
                        mostrarSnackBar(message, true);
                    if (!self)
                        return;
                    restoring_ = false;
                    refreshTiles();
                });
}

void ConfigBackupRestorePage::mostrarRestauracaoConcluida(const QString &message) {
    QPointer<ConfigBackupRestorePage> self(this);
    MessageDialog dialog(tr("Restauração concluída"),
                         message + QStringLiteral("\n\n") +
                             tr("O aplicativo será reiniciado automaticamente em 2 segundos."),
                         this);
    dialog.setObjectName(QStringLiteral("restoreDoneDialog"));
    dialog.setDismissible(false);
    dialog.addButton(tr("Reiniciar agora"), true, MessageDialog::ButtonStyle::Filled,
                     QStringLiteral("restartNowButton"));
    // The database has been replaced under the running screens: the restart happens whether
    // or not the user answers.
    QTimer::singleShot(services_.restartDelayMs, &dialog, [&dialog] {
        if (dialog.isVisible())
            dialog.accept();
    });
    const bool restart = dialog.exec() == QDialog::Accepted;
    if (restart && self)
        services_.restartApp();
}

// ---- Import of the previous generation ----

void ConfigBackupRestorePage::importarBackupV1() {}
