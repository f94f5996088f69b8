#pragma once

#include "models/Loja.h"
#include "widgets/LeaveCheck.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ActionTile;
class AppBar;
class ArquivoTemporario;
class BackupRestoreService;
class BusyDialog;
class CopiasGuardadasCard;
class FileDialogs;

// "Backup e restauração": saves a copy of the local database, restores one (the application
// then restarts itself once the seller closes the message), imports a database of the previous
// product generation, and lists the copies earlier restores kept ("Cópias guardadas"), each of
// which restores through the same question. Each action runs on a worker; its entry shows a
// spinner meanwhile. The others stay usable, except while a restore runs: then saving, importing
// and the copies wait for it, shown disabled.
//
// Closing the window while a restore replaces the database waits for it to end (LeaveCheck),
// saying so on screen: left to finish as the process ends, it would be in no log line, and what
// the next start reads of it would be missing. The window then closes, without the restart.
class ConfigBackupRestorePage : public QWidget, public LeaveCheck {
    Q_OBJECT
public:
    struct Services {
        BackupRestoreService *backup = nullptr;   // none: BackupRestoreService::instance()
        std::shared_ptr<FileDialogs> fileDialogs; // none: the desktop's dialogs over this page
        std::function<void()> restartApp;         // none: restart this process
    };

    explicit ConfigBackupRestorePage(QWidget *parent = nullptr);
    explicit ConfigBackupRestorePage(Services services, QWidget *parent = nullptr);

    bool isSaving() const { return saving_; }
    bool isRestoring() const { return restoring_; }
    bool isImporting() const { return importing_; }

    // At once while no restore replaces the database; otherwise once it has ended.
    void confirmLeave(std::function<void(bool mayLeave)> answer) override;

    // Texts of the import wizard.
    static QString texto(const QVariant &value);
    // A date as day/month/year ("-" for none); other text up to its first "T" or blank.
    static QString dataCurta(const QVariant &value);
    // A sample order's total with two decimals; "0,00" when it is not a number.
    static QString valorAmostra(const QVariant &value);
    // "key: count" lines in key order, or "Nenhum".
    static QString linhas(const QVariantMap &counters);

signals:
    // The app bar's back button; whoever opened the page closes it.
    void backRequested();

private:
    // The file a restore or an import reads. Bytes a picker hands out without a path are
    // written to the temporary directory, and that file goes when the last copy of this does.
    struct ArquivoEscolhido {
        QString path;
        std::shared_ptr<const ArquivoTemporario> temporario;
    };

    QWidget *buildInfoCard();
    void refreshTiles();

    void salvarBackup();
    void restaurarBackup();
    // The question (with what would be lost), then the restore of that file; `copia` names a kept
    // copy chosen from the list as its title does (empty for a backup chosen elsewhere).
    void perguntarERestaurar(const ArquivoEscolhido &arquivo, const QString &copia);
    // The restore's question, with what would be lost above it (none: nothing is pending).
    bool confirmarRestauracao(const QString &aviso, const QString &copia);
    void executarRestauracao(const ArquivoEscolhido &arquivo);
    void importarBackupV1();
    // The stores chosen for the file's stores without CNPJ (file id -> local id); none when
    // the wizard ends here.
    std::optional<QHash<qint64, qint64>> resolverLojasV1(const QVariantMap &preview);
    std::optional<qint64> perguntarLojaDestino(const QVariantMap &loja, const QList<Loja> &lojas);
    bool confirmarImportacaoV1();
    void mostrarResumoImportacaoV1(const QVariantMap &result);
    // Lets the user pick a ".db" file. None after a message saying why.
    std::optional<ArquivoEscolhido> selecionarArquivoBackupDb(const QString &title, const QString &prefix);
    void mostrarSnackBar(const QString &message, bool isError = false);
    void mostrarRestauracaoConcluida(const QString &message);
    // The restore a close waited for has ended: the window may go (a failure is told first).
    void fecharAposRestauracao(bool success, const QString &message);
    // Runs work on a worker and hands its result to done on this thread, unless the page
    // has been closed meanwhile.
    void setImporting(bool importing);
    void runOnWorker(std::function<QVariantMap()> work, std::function<void(const QVariantMap &)> done);

    Services services_;
    AppBar *appBar_ = nullptr;
    ActionTile *saveTile_ = nullptr;
    ActionTile *restoreTile_ = nullptr;
    ActionTile *importTile_ = nullptr;
    CopiasGuardadasCard *copiasCard_ = nullptr;
    bool saving_ = false;
    bool restoring_ = false;
    bool importing_ = false;
    bool replacing_ = false; // the restore itself runs (not the read before its question)
    QList<std::function<void(bool)>> fechamentos_; // the close requests waiting for its end
    QPointer<BusyDialog> avisoFechamento_;
};
