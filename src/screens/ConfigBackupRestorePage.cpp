/*
 * Builds the backup screen and drives its three jobs: saving, restoring, and merging an older
 * database. A click is checked against the busy flags, a file is picked where one is needed, and
 * BackupRestoreService then works through runOnWorker, whose callback returns to the page's thread
 * to clear the flag, call refreshTiles and show the outcome. Restore and import take two worker
 * passes, first a read that feeds the questions, then the change itself. The chosen file travels
 * through these steps as one value, so a staged copy lasts as long as a step holds it. Because
 * dialogs run nested event loops, code after them checks a QPointer before touching the page.
 */
#include "screens/ConfigBackupRestorePage.h"

#include "database/DatabaseHelper.h"
#include "platform/FileDialogs.h"
#include "platform/ProcessControl.h"
#include "platform/ProcessTempFolder.h"
#include "platform/ui/QtFileDialogs.h"
#include "screens/CopiasGuardadasCard.h"
#include "services/BackupRestoreService.h"
#include "services/NativeAppControlService.h"
#include "services/V1BackupValues.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/ActionTile.h"
#include "widgets/AppBar.h"
#include "widgets/BusyDialog.h"
#include "widgets/MessageBar.h"
#include "widgets/MessageDialog.h"
#include "widgets/PaintedIcons.h"
#include "widgets/ScrollColumn.h"

#include <QComboBox>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

using namespace ThemeMetrics;

namespace {

const QColor kSaveColor(0x2E, 0x7D, 0x32);
const QColor kRestoreColor(0x15, 0x65, 0xC0);
const QColor kImportColor(0xEF, 0x6C, 0x00);

// Default for Services::restartApp. It is called from a dialog's aftermath inside Qt's event loop,
// where an escaping exception is not supported, so a failed restart is caught and logged and the
// process goes on running. The process object is static so that it outlives this call.
void restartThisProcess() {
    static SystemProcessControl process;
    try {
        NativeAppControlService(process).restartApp();
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [BACKUP] Não foi possível reiniciar o aplicativo:" << e.what();
    }
}

} // namespace

// Bytes of a chosen backup written to the temporary directory: removed once read.
class ArquivoTemporario {
public:
    // Takes over a file that already exists and ties its life to this object. The class stands
    // outside the unnamed namespace because the header forward-declares it for ArquivoEscolhido;
    // inside, it would be a different type.
    explicit ArquivoTemporario(QString path)
        : path_(std::move(path)) {}
    ~ArquivoTemporario() {
        // A file that is already gone is no problem and stays silent; the warning is for one that
        // could not be removed and still lies on the disk.
        if (!QFile::remove(path_) && QFile::exists(path_))
            qWarning().noquote() << "⚠️ [BACKUP] Arquivo temporário não removido:" << path_;
    }
    // One object per file: a copy would delete the path when it ended, while the other still
    // counted on it. Sharing goes through the shared_ptr in ArquivoEscolhido instead.
    ArquivoTemporario(const ArquivoTemporario &) = delete;
    ArquivoTemporario &operator=(const ArquivoTemporario &) = delete;

private:
    QString path_;
};

// Production use: empty Services, so the other constructor fills in every default.
ConfigBackupRestorePage::ConfigBackupRestorePage(QWidget *parent)
    : ConfigBackupRestorePage(Services{}, parent) {}

ConfigBackupRestorePage::ConfigBackupRestorePage(Services services, QWidget *parent)
    : QWidget(parent)
    , services_(std::move(services)) {
    setObjectName(QStringLiteral("configBackupRestorePage"));
    // Defaults are filled before any child is built, since the copies card below dereferences
    // services_.backup. The page does not own that service, and workers keep its raw pointer even
    // after the page is gone, so a service passed in must outlive both.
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

    copiasCard_ = new CopiasGuardadasCard(*services_.backup, this);
    connect(copiasCard_, &CopiasGuardadasCard::restaurarSolicitado, this,
            [this](const QString &path, const QString &quando) {
                // A kept copy is passed with no temporary guard, so nothing here deletes it after
                // the restore. The second argument is the text the question uses to name that
                // copy.
                perguntarERestaurar({path, nullptr}, quando);
            });

    auto *body = new ScrollColumn(this);
    QVBoxLayout *column = body->column();
    column->setSpacing(kSpaceM);
    column->addWidget(buildInfoCard());
    column->addSpacing(kSpaceS);
    column->addWidget(saveTile_);
    column->addWidget(restoreTile_);
    column->addWidget(importTile_);
    column->addSpacing(kSpaceS);
    column->addWidget(copiasCard_);
    // The stretch takes the spare height, so the cards stay together at the top of a tall window.
    column->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar_);
    layout->addWidget(body, 1);
    // Comes last because it touches the three tiles and the copies card, which must all exist by
    // now.
    refreshTiles();
}

// The card is first a child of the page and then moves under the parent of the layout it is added
// to, so Qt's ownership frees it and the caller has nothing to delete.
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

// Derives the state of every entry from the three flags, so it must run after each change to one
// of them. With only importing_ set, the import entry is off while saving and the copies stay
// usable; with restoring_ set, saving, importing and the copies are all off.
void ConfigBackupRestorePage::refreshTiles() {
    saveTile_->setBusy(saving_);
    restoreTile_->setBusy(restoring_);
    importTile_->setBusy(importing_);
    // While a restore runs, nothing else touches the database it replaces: a save would copy the
    // restored data, not what the screen showed, and an import would merge into the file being
    // swapped; a copy is neither restored again nor deleted, maybe that very copy.
    saveTile_->setEnabled(!saving_ && !restoring_);
    importTile_->setEnabled(!importing_ && !restoring_);
    copiasCard_->setEnabled(!restoring_);
}

void ConfigBackupRestorePage::mostrarSnackBar(const QString &message, bool isError) {
    if (isError)
        MessageBar::error(this, message);
    else
        MessageBar::success(this, message);
}

// work runs on a pool thread and cannot be stopped once started, so it must not touch the page:
// callers capture the service, a path or shared pointers in it, not this. done may use the page
// freely, because the connection has the page as its context and is dropped if the page is
// destroyed, in which case the result is simply lost.
void ConfigBackupRestorePage::runOnWorker(std::function<QVariantMap()> work,
                                          std::function<void(const QVariantMap &)> done) {
    auto *watcher = new QFutureWatcher<QVariantMap>(this);
    connect(watcher, &QFutureWatcher<QVariantMap>::finished, this, [watcher, done = std::move(done)] {
        // Deletion is only scheduled, so the watcher can still give its result on the next line.
        // It is asked for first because done may open a dialog and stay there for a long time.
        watcher->deleteLater();
        done(watcher->result());
    });
    // The future is set after the connection is made; in the other order a very short job could
    // finish before anyone listened, and done would not run.
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

// ---- Save ----

void ConfigBackupRestorePage::salvarBackup() {
    // Checked here too, besides the disabled tile, so that a second call cannot start another save
    // or copy a database that is being replaced.
    if (saving_ || restoring_)
        return;
    saving_ = true;
    refreshTiles();
    BackupRestoreService *service = services_.backup;
    // The worker holds its own shared reference, so the dialogs object lasts until the save ends
    // even if the page is closed first.
    std::shared_ptr<FileDialogs> dialogs = services_.fileDialogs;
    runOnWorker([service, dialogs] { return service->salvarBackup(*dialogs); },
                [this](const QVariantMap &result) {
                    // A result without a "success" key reads as false and is shown as an error, so
                    // a missing answer cannot pass for a finished save.
                    mostrarSnackBar(result.value(QStringLiteral("message")).toString(),
                                    !result.value(QStringLiteral("success")).toBool());
                    saving_ = false;
                    refreshTiles();
                });
}

// ---- Restore ----

std::optional<ConfigBackupRestorePage::ArquivoEscolhido>
ConfigBackupRestorePage::selecionarArquivoBackupDb(const QString &title, const QString &prefix) {
    // Opens the picker and turns its answer into a path that can be read. Cancelling gives nothing
    // and no message; a picker error, a wrong extension or unreadable content each show one first.
    // A caller therefore just stops on an empty result and has nothing to report itself.
    std::optional<PickedFile> picked;
    try {
        // Databases first; any other file can still be chosen (and is then refused below).
        picked = services_.fileDialogs->openFile(
            {title, {{tr("Banco de dados"), {QStringLiteral("db")}}, {tr("Todos os arquivos"), {}}}, true});
    } catch (const FileDialogError &e) {
        mostrarSnackBar(
            tr("Não foi possível abrir o seletor de arquivos (%1). Atualize o app ou verifique se há "
               "um gerenciador de arquivos disponível.")
                .arg(e.message().isEmpty() ? e.code() : e.message()),
            true);
        return std::nullopt;
    }
    // An answer with neither name nor path is treated like a cancelled dialog.
    if (!picked || (picked->name.isEmpty() && picked->path.isEmpty()))
        return std::nullopt;

    // Either the name or the path may carry the extension, since a picker can return one without
    // the other. Case is ignored: "LOJA.DB" is accepted, "loja.db.zip" is refused. Only the ending
    // is looked at here, not the content.
    const bool ehArquivoBackupDb = picked->name.toLower().endsWith(QStringLiteral(".db")) ||
                                   picked->path.toLower().endsWith(QStringLiteral(".db"));
    if (!ehArquivoBackupDb) {
        mostrarSnackBar(tr("Escolha um arquivo de backup com extensão .db."), true);
        return std::nullopt;
    }
    // A real path is used in place, with no guard, so the seller's own file is not removed
    // afterwards.
    if (!picked->path.isEmpty())
        return ArquivoEscolhido{picked->path, nullptr};

    // In the process's own folder, which no other user can reach: in the shared temporary folder
    // another could plant a link under the name first.
    const QString folder = ProcessTempFolder::path();
    // Without a path, the picked bytes are the only source. Missing or empty bytes, or no private
    // folder to put them in, fall through to the read error below.
    if (picked->bytes && !picked->bytes->isEmpty() && !folder.isEmpty()) {
        // The prefix tells which action staged the file and the milliseconds set one attempt apart
        // from the next: "restore_backup" at 5000 gives "restore_backup_5000.db".
        const QString staged = QDir(folder).filePath(
            QStringLiteral("%1_%2.db").arg(prefix).arg(QDateTime::currentMSecsSinceEpoch()));
        QFile file(staged);
        // NewOnly makes the open fail if the name is already taken, instead of overwriting it. The
        // guard is created only after the open succeeds, so it is never tied to a file this call
        // did not create.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            auto temporario = std::make_shared<const ArquivoTemporario>(staged);
            // write() may only fill a buffer, so flush() is needed before the staged file counts
            // as complete. A short write or a failed flush, as on a full disk, ends in the error
            // message rather than in a truncated database handed to a restore.
            if (file.write(*picked->bytes) == picked->bytes->size() && file.flush())
                return ArquivoEscolhido{staged, std::move(temporario)};
        }
    }
    mostrarSnackBar(tr("Não foi possível ler o arquivo selecionado."), true);
    return std::nullopt;
}

void ConfigBackupRestorePage::restaurarBackup() {
    if (restoring_)
        return;
    // The picker runs on this thread, before any flag is set, so cancelling it leaves nothing to
    // undo. The empty second argument passed on below selects the question's wording for a file
    // chosen outside the list of copies.
    const std::optional<ArquivoEscolhido> arquivo =
        selecionarArquivoBackupDb(tr("Selecionar arquivo de backup (.db)"), QStringLiteral("restore_backup"));
    if (arquivo)
        perguntarERestaurar(*arquivo, {});
}

// First of two passes, reached from the file picker and from the list of copies. restoring_ covers
// the read of the warning, is cleared for the question, and is set again by executarRestauracao if
// the answer is yes. replacing_ stays false throughout, so closing the window in this phase does
// not wait.
void ConfigBackupRestorePage::perguntarERestaurar(const ArquivoEscolhido &arquivo, const QString &copia) {
    if (restoring_)
        return;
    // What the restore would lose is read first, on a worker, so that the question can name it.
    restoring_ = true;
    refreshTiles();
    BackupRestoreService *service = services_.backup;
    // The callback copies arquivo rather than keeping the reference, because the caller's object
    // is gone by the time the read ends. That copy also keeps a staged file on disk while the
    // question is open.
    runOnWorker(
        [service, path = arquivo.path] {
            return QVariantMap{{QStringLiteral("aviso"), service->avisoDadosNaoEnviados(path)}};
        },
        [this, arquivo, copia](const QVariantMap &contagem) {
            // Cleared before asking, so that a refusal needs no further step to make the page
            // usable again.
            restoring_ = false;
            refreshTiles();
            QPointer<ConfigBackupRestorePage> self(this);
            const bool confirmed =
                confirmarRestauracao(contagem.value(QStringLiteral("aviso")).toString(), copia);
            if (self && confirmed)
                executarRestauracao(arquivo);
        });
}

bool ConfigBackupRestorePage::confirmarRestauracao(const QString &aviso, const QString &copia) {
    // Not "cannot be undone": the replaced database is kept, and restoring that copy undoes it.
    const QString texto =
        copia.isEmpty()
            ? tr("Os dados atuais serão substituídos pelos dados do backup. Uma cópia deles ficará guardada "
                 "e aparecerá na lista \"Cópias guardadas\", no fim desta tela, de onde pode ser "
                 "restaurada.")
            : tr("Os dados atuais serão substituídos pelos da cópia guardada em %1. Uma cópia dos dados "
                 "atuais ficará guardada e aparecerá na lista \"Cópias guardadas\", no fim desta tela, de "
                 "onde pode ser restaurada.")
                  .arg(copia);
    MessageDialog question(tr("Restaurar backup"), texto + QStringLiteral("\n\n") + tr("Deseja continuar?"),
                           this);
    question.setObjectName(QStringLiteral("restoreQuestionDialog"));
    // An empty warning means there is nothing to name, and the question then appears without the
    // red label.
    if (!aviso.isEmpty()) {
        auto *label = new QLabel(aviso, &question);
        label->setObjectName(QStringLiteral("restoreLossWarning"));
        // QLabel guesses the format by default; plain text shows the warning exactly as the
        // service wrote it, even if it contains something that looks like markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setStyleSheet(
            QStringLiteral("color: %1; font-weight: 600;").arg(AppTheme::current().colors.error.name()));
        question.addContentAboveText(label);
    }
    question.addButton(tr("Cancelar"), false, MessageDialog::ButtonStyle::Text,
                       QStringLiteral("cancelButton"));
    question.addButton(tr("Restaurar"), true, MessageDialog::ButtonStyle::Destructive,
                       QStringLiteral("confirmButton"));
    return question.exec() == QDialog::Accepted;
}

// Second pass, entered once the seller has agreed. Both flags go up before the worker starts:
// restoring_ locks the other entries, and replacing_ makes confirmLeave hold back a close until
// the result arrives.
void ConfigBackupRestorePage::executarRestauracao(const ArquivoEscolhido &arquivo) {
    restoring_ = true;
    replacing_ = true;
    refreshTiles();
    BackupRestoreService *service = services_.backup;
    // The worker captures the whole arquivo and not just its path, so a staged file cannot be
    // removed under a running restore, even if the page is destroyed meanwhile.
    runOnWorker([service, arquivo] { return service->restaurarBackup(arquivo.path); },
                [this](const QVariantMap &result) {
                    QPointer<ConfigBackupRestorePage> self(this);
                    const QString message = result.value(QStringLiteral("message")).toString();
                    // Lowered before any dialog opens: the replacement is over, so a close
                    // requested from here on is answered at once instead of being queued with no
                    // one left to answer it.
                    replacing_ = false;
                    // A close is waiting, so this branch takes over completely: no refresh of the
                    // copies, no closing message and no restart.
                    if (!fechamentos_.isEmpty()) {
                        fecharAposRestauracao(result.value(QStringLiteral("success")).toBool(), message);
                        return;
                    }
                    // The copies changed with the restore, or may have with a failed one.
                    copiasCard_->recarregar();
                    if (result.value(QStringLiteral("success")).toBool())
                        mostrarRestauracaoConcluida(message);
                    else
                        mostrarSnackBar(message, true);
                    if (!self)
                        return;
                    // restoring_ stays up while the closing message is on screen, which keeps
                    // saving, importing and the copies locked until it is answered. After a
                    // successful restore this line is reached only if the page still exists and
                    // the restart call returned.
                    restoring_ = false;
                    refreshTiles();
                });
}

// Does not refuse a close, it only delays it: both ways the answer is true. Requests made during a
// replacement are queued and answered together by fecharAposRestauracao, so a caller must be ready
// for its callback to run either inside this call or later.
void ConfigBackupRestorePage::confirmLeave(std::function<void(bool)> answer) {
    if (!replacing_) {
        answer(true);
        return;
    }
    fechamentos_.append(std::move(answer));
    if (avisoFechamento_)
        return; // said already: this request waits with the first
    qInfo().noquote() << "💾 [BACKUP] Fechamento pedido durante a restauração: o aplicativo fecha quando ela "
                         "terminar";
    auto *aviso = new BusyDialog(tr("Terminando a restauração; o aplicativo fecha em seguida."), this);
    aviso->setObjectName(QStringLiteral("restauracaoAoFechar"));
    // Deleting the notice when it closes also clears avisoFechamento_, a QPointer, which is what
    // the check above relies on to know whether a notice is showing.
    aviso->setAttribute(Qt::WA_DeleteOnClose);
    avisoFechamento_ = aviso;
    // open() returns at once, unlike exec(), so the caller gets control back and the restore's
    // result arrives through the normal event loop.
    aviso->open();
}

void ConfigBackupRestorePage::fecharAposRestauracao(bool success, const QString &message) {
    QPointer<ConfigBackupRestorePage> self(this);
    // The notice goes first, so it does not stay up beside the failure message that may follow.
    if (avisoFechamento_)
        avisoFechamento_->accept();
    // The restore has logged itself and recorded what the next start reads; the seller asked to
    // close, so no restart follows. A failure leaves the data as it was, and is told before the
    // window goes: nothing else would say it.
    if (success) {
        qInfo().noquote() << "💾 [BACKUP] Restauração concluída com o fechamento do aplicativo pedido durante "
                             "ela: o aplicativo fecha sem reiniciar";
    } else {
        qWarning().noquote()
            << "⚠️ [BACKUP] Restauração não concluída, com o fechamento do aplicativo pedido "
               "durante ela:"
            << message;
        MessageDialog dialog(tr("Restauração não concluída"), message, this);
        dialog.setObjectName(QStringLiteral("restoreFailedDialog"));
        dialog.addButton(tr("Fechar"), true, MessageDialog::ButtonStyle::Filled,
                         QStringLiteral("closeButton"));
        dialog.exec();
        if (!self)
            return;
    }
    restoring_ = false;
    refreshTiles();
    // The list is emptied into a temporary before the loop. An answer may close and destroy the
    // page or call confirmLeave again, and neither then disturbs the list being walked; for the
    // same reason nothing after the loop uses a member.
    for (const std::function<void(bool)> &answer : std::exchange(fechamentos_, {}))
        answer(true);
}

void ConfigBackupRestorePage::mostrarRestauracaoConcluida(const QString &message) {
    QPointer<ConfigBackupRestorePage> self(this);
    // The message names where the replaced data went: it stays until the seller has read it. The
    // database has been replaced under the running screens, so its only answer restarts.
    MessageDialog dialog(
        tr("Restauração concluída"),
        message + QStringLiteral("\n\n") + tr("O aplicativo será reiniciado ao fechar esta mensagem."), this);
    dialog.setObjectName(QStringLiteral("restoreDoneDialog"));
    dialog.setDismissible(false);
    dialog.addButton(tr("Reiniciar agora"), true, MessageDialog::ButtonStyle::Filled,
                     QStringLiteral("restartNowButton"));
    // Only the seller's answer restarts: a stop request of the system (StopSignals) or a close of
    // the application also ends the dialog, and the process must then end, not start anew.
    const bool closedBySeller = dialog.exec() == QDialog::Accepted;
    if (self && closedBySeller)
        services_.restartApp();
    else if (!closedBySeller)
        qInfo().noquote() << "💾 [BACKUP] Aplicativo encerrado com a mensagem da restauração aberta: sem "
                             "reinício";
}

// ---- Import of the previous generation ----

QString ConfigBackupRestorePage::texto(const QVariant &value) {
    // Missing and null values become empty text, so callers need only one test for "nothing
    // there". Text of blanks alone also ends up empty after trimming.
    if (!value.isValid() || value.isNull())
        return {};
    return value.toString().trimmed();
}

// Tries the strictest reading first and loosens step by step. "2001-02-03 04:05:06" gets a "T" at
// position 10, parses, and gives "03/02/2001". The day is the one written in the text: a time with
// an offset is not converted to local time.
QString ConfigBackupRestorePage::dataCurta(const QVariant &value) {
    const QString text = texto(value);
    if (text.isEmpty())
        return QStringLiteral("-");
    const auto dayMonthYear = [](const QDate &date) { return date.toString(QStringLiteral("dd/MM/yyyy")); };
    // ISO-8601 as written, with "T" or a blank between date and time, or a date alone.
    QString iso = text;
    if (iso.size() > 10 && iso.at(10) == QLatin1Char(' '))
        iso[10] = QLatin1Char('T');
    if (const QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs); parsed.isValid())
        return dayMonthYear(parsed.date());
    if (const QDate date = QDate::fromString(iso, Qt::ISODate); date.isValid())
        return dayMonthYear(date);
    // Catches text shaped like a date that the parsers reject: "2001-02-30" is no real day, yet is
    // shown as "30/02/2001", so the seller sees what the old file holds.
    static const QRegularExpression leadingDate(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})"));
    if (const QRegularExpressionMatch m = leadingDate.match(text); m.hasMatch())
        return QStringLiteral("%1/%2/%3").arg(m.captured(3), m.captured(2), m.captured(1));
    // Last resort for text in no known form: "ontem 10h" gives "ontem".
    static const QRegularExpression separator(QStringLiteral("[T ]"));
    return text.section(separator, 0, 0);
}

QString ConfigBackupRestorePage::valorAmostra(const QVariant &value) {
    // Numeric types are formatted directly; everything else is read as text below, since the total
    // may come stored either way.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toDouble(), 'f', 2);
    default:
        break;
    }
    bool ok = false;
    // Accepts a decimal comma: "12,5" is read as 12.5 and shown as "12.50". Empty text does not
    // parse and takes the fallback.
    const double number = texto(value).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? QString::number(number, 'f', 2) : QStringLiteral("0,00");
}

// For example, clientes = 3 and pedidos = 12 give "clientes: 3" and "pedidos: 12" on two lines. A
// value that cannot be converted to a number counts as 0.
QString ConfigBackupRestorePage::linhas(const QVariantMap &counters) {
    if (counters.isEmpty())
        return tr("Nenhum");
    QStringList lines;
    // QVariantMap keeps its keys in text order.
    for (auto it = counters.constBegin(); it != counters.constEnd(); ++it)
        lines << it.key() + QStringLiteral(": ") + QString::number(it.value().toLongLong());
    return lines.join(QLatin1Char('\n'));
}

// Keeps the flag and the entries in step; the import changes importing_ only through here.
void ConfigBackupRestorePage::setImporting(bool importing) {
    importing_ = importing;
    refreshTiles();
}

// Runs as read, questions, merge. The first worker pass only analyses the file; the seller then
// matches stores and confirms, and a second pass merges. Stopping at any question leaves the
// current data untouched, because the merge has not started.
void ConfigBackupRestorePage::importarBackupV1() {
    if (importing_ || restoring_)
        return;
    const std::optional<ArquivoEscolhido> arquivo =
        selecionarArquivoBackupDb(tr("Selecionar backup da V1 (.db)"), QStringLiteral("import_v1_backup"));
    if (!arquivo)
        return;

    // The entry stays busy while the file is read; nothing is written before the merge.
    setImporting(true);
    BackupRestoreService *service = services_.backup;
    runOnWorker([service, path = arquivo->path] { return service->analisarBackupV1(path); },
                [this, service, arquivo = *arquivo](const QVariantMap &analysis) {
                    setImporting(false);
                    if (!analysis.value(QStringLiteral("success")).toBool()) {
                        mostrarSnackBar(analysis.value(QStringLiteral("message")).toString(), true);
                        return;
                    }
                    QPointer<ConfigBackupRestorePage> self(this);
                    const std::optional<QHash<qint64, qint64>> lojas =
                        resolverLojasV1(analysis.value(QStringLiteral("preview")).toMap());
                    // The order matters: the page is checked before confirmarImportacaoV1 is
                    // called on it, and again after that dialog. An empty optional means the
                    // wizard was ended, while an empty map is a valid answer and goes on.
                    if (!self || !lojas || !confirmarImportacaoV1() || !self)
                        return;
                    setImporting(true);
                    runOnWorker([service, arquivo,
                                 lojas = *lojas] { return service->importarBackupV1(arquivo.path, lojas); },
                                [this](const QVariantMap &result) {
                                    setImporting(false);
                                    if (result.value(QStringLiteral("success")).toBool())
                                        mostrarResumoImportacaoV1(result);
                                    else
                                        mostrarSnackBar(result.value(QStringLiteral("message")).toString(),
                                                        true);
                                });
                });
}

// Asks only about old stores without a CNPJ. If old store 7 has none and the seller picks current
// store 12, the result is {7: 12}. With no such store the map is empty and the import continues
// without a question.
std::optional<QHash<qint64, qint64>> ConfigBackupRestorePage::resolverLojasV1(const QVariantMap &preview) {
    QList<QVariantMap> semCnpj;
    for (const QVariant &entry : preview.value(QStringLiteral("lojas")).toList())
        if (const QVariantMap loja = entry.toMap(); texto(loja.value(QStringLiteral("cnpj"))).isEmpty())
            semCnpj << loja;
    QHash<qint64, qint64> escolhas;
    if (semCnpj.isEmpty())
        return escolhas;

    // Read once before the questions, so each of them offers the same list. With no current store
    // there is nothing to choose from, and the import stops with a message.
    const QList<Loja> lojas = services_.backup->database().getAllLojas();
    if (lojas.isEmpty()) {
        mostrarSnackBar(tr("Sincronize as lojas atuais antes de importar a V1."), true);
        return std::nullopt;
    }
    QPointer<ConfigBackupRestorePage> self(this);
    for (const QVariantMap &loja : std::as_const(semCnpj)) {
        if (!self)
            return std::nullopt;
        // An old store whose id cannot be read as an integer has no key for the map, so it is
        // passed over without a question.
        const std::optional<qint64> id = V1BackupValues::asInt(loja.value(QStringLiteral("id")));
        if (!id)
            continue;
        const std::optional<qint64> escolhida = perguntarLojaDestino(loja, lojas);
        // Cancelling one question ends the whole import; choices already made are dropped rather
        // than merged in part.
        if (!escolhida || !self)
            return std::nullopt;
        escolhas.insert(*id, *escolhida);
    }
    return escolhas;
}

std::optional<qint64> ConfigBackupRestorePage::perguntarLojaDestino(const QVariantMap &loja,
                                                                    const QList<Loja> &lojas) {
    QStringList amostras;
    // Up to four orders help the seller recognise the old store. A line reads like "101 -
    // 03/02/2001 - Ana - R$ 12.50".
    for (const QVariant &entry : loja.value(QStringLiteral("pedidosAmostra")).toList().mid(0, 4)) {
        const QVariantMap pedido = entry.toMap();
        amostras << texto(pedido.value(QStringLiteral("codigo"))) + QStringLiteral(" - ") +
                        dataCurta(pedido.value(QStringLiteral("dataPedido"))) + QStringLiteral(" - ") +
                        texto(pedido.value(QStringLiteral("cliente"))) + QStringLiteral(" - R$ ") +
                        valorAmostra(pedido.value(QStringLiteral("valorTotal")));
    }
    // Both values go into one arg() call, which replaces them in a single pass, so a "%2" inside a
    // store's code is not taken for a placeholder.
    QString text =
        tr("Loja antiga: codigo %1, id %2.")
            .arg(texto(loja.value(QStringLiteral("codigo"))), texto(loja.value(QStringLiteral("id"))));
    text += QStringLiteral("\n\n") + tr("Pedidos de amostra:");
    for (const QString &line : std::as_const(amostras))
        text += QLatin1Char('\n') + line;

    MessageDialog dialog(tr("Qual loja real e %1?").arg(texto(loja.value(QStringLiteral("nome")))), text,
                         this);
    dialog.setObjectName(QStringLiteral("lojaDestinoDialog"));
    dialog.setDismissible(false);
    auto *label = new QLabel(tr("Loja real no V2/Hadrel"), &dialog);
    label->setTextFormat(Qt::PlainText);
    auto *choice = new QComboBox(&dialog);
    choice->setObjectName(QStringLiteral("lojaDestinoCombo"));
    choice->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Sized for a usual entry, not the longest one: the dialog keeps its width and a long
    // name is elided in the closed box (the list shows it whole).
    choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    choice->setMinimumContentsLength(44);
    const auto orDash = [](const std::optional<QString> &value) {
        return value && !value->trimmed().isEmpty() ? *value : QStringLiteral("-");
    };
    // Each entry carries the local id as its data, which is what the method returns. CNPJ and code
    // help tell apart stores with the same name, and a missing or blank one shows as "-".
    for (const Loja &atual : lojas)
        choice->addItem(
            tr("%1 - CNPJ %2 - codigo %3").arg(atual.nome, orDash(atual.cnpj), orDash(atual.codigo)),
            atual.id.value_or(0));
    choice->setPlaceholderText(tr("Escolha a loja"));
    // Adding the first item to an empty combo box selects it, so the selection is cleared again.
    // The placeholder then shows, and the seller has to choose rather than accept whichever store
    // came first.
    choice->setCurrentIndex(-1);
    auto *field = new QWidget(&dialog);
    auto *fieldLayout = new QVBoxLayout(field);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    fieldLayout->setSpacing(kSpaceXs);
    fieldLayout->addWidget(label);
    fieldLayout->addWidget(choice);
    dialog.addContent(field);
    dialog.addButton(tr("Cancelar"), false, MessageDialog::ButtonStyle::Text, QStringLiteral("cancelButton"));
    QPushButton *confirm = dialog.addButton(tr("Confirmar"), true, MessageDialog::ButtonStyle::Filled,
                                            QStringLiteral("confirmButton"));
    // Confirming stays blocked until an entry is selected; the first entry has index 0, hence the
    // test for zero or more.
    confirm->setEnabled(false);
    connect(choice, &QComboBox::currentIndexChanged, confirm,
            [confirm](int index) { confirm->setEnabled(index >= 0); });
    // The index is tested again besides the button, because with nothing selected currentData() is
    // invalid and would turn into store id 0.
    if (dialog.exec() != QDialog::Accepted || choice->currentIndex() < 0)
        return std::nullopt;
    return choice->currentData().toLongLong();
}

// Last stop before anything is written, asked after the stores are matched so that a yes leads
// straight to the merge.
bool ConfigBackupRestorePage::confirmarImportacaoV1() {
    MessageDialog question(tr("Importar backup da V1"),
                           tr("Os dados atuais serão mantidos. O backup antigo será lido e mesclado por "
                              "chaves confiáveis: lojas por "
                              "CNPJ quando existir ou por confirmação assistida, clientes por CPF/CNPJ e "
                              "produtos pelo código interno "
                              "do Hadrel. Pedidos com item sem produto identificável por código do Hadrel "
                              "serão ignorados para evitar "
                              "totais incorretos.") +
                               QStringLiteral("\n\n") + tr("Deseja continuar?"),
                           this);
    question.setObjectName(QStringLiteral("importConfirmDialog"));
    question.addButton(tr("Cancelar"), false, MessageDialog::ButtonStyle::Text,
                       QStringLiteral("cancelButton"));
    question.addButton(tr("Importar"), true, MessageDialog::ButtonStyle::Filled,
                       QStringLiteral("confirmButton"));
    return question.exec() == QDialog::Accepted;
}

void ConfigBackupRestorePage::mostrarResumoImportacaoV1(const QVariantMap &result) {
    // Puts the service's message first, then the counters of what was merged and what was left
    // out. Both headings appear even when their map is empty, since linhas then supplies "Nenhum".
    const QString text = result.value(QStringLiteral("message")).toString() + QStringLiteral("\n\n") +
                         tr("Importados/atualizados:") + QLatin1Char('\n') +
                         linhas(result.value(QStringLiteral("imported")).toMap()) + QStringLiteral("\n\n") +
                         tr("Ignorados:") + QLatin1Char('\n') +
                         linhas(result.value(QStringLiteral("skipped")).toMap());
    MessageDialog summary(tr("Importação concluída"), text, this);
    summary.setObjectName(QStringLiteral("importSummaryDialog"));
    summary.setScrollingText(true);
    summary.addButton(tr("Fechar"), true, MessageDialog::ButtonStyle::Filled, QStringLiteral("closeButton"));
    summary.exec();
}
