#pragma once

#include "services/RestoreKeptCopies.h"

#include <QFrame>
#include <QList>

class BackupRestoreService;
class QLabel;
class QVBoxLayout;

// "Cópias guardadas" on the backup screen: the databases restores replaced, newest first, each
// with when it was kept, its size and what it holds that the servers and the data in use lack,
// and the buttons "Restaurar" and "Excluir"; their total size above the list. What each copy
// holds is read on a worker; the list says so meanwhile. The list is read again each time it is
// shown, and a copy removed behind the application's back since is not acted on: the list says
// that it no longer exists and is read again.
class CopiasGuardadasCard : public QFrame {
    Q_OBJECT
public:
    explicit CopiasGuardadasCard(BackupRestoreService &service, QWidget *parent = nullptr);

    // Reads the copies again; a reading still under way is dropped.
    void recarregar();
    bool isLoading() const { return loading_; }

    // "Guardada em 05/03/2024 às 14:07:09".
    static QString titulo(const RestoreKeptCopies::Copia &copia);
    // What the copy holds that the data in use lack, in a sentence of its own.
    static QString conteudo(const RestoreKeptCopies::Copia &copia);

signals:
    // "Restaurar" of a copy: the screen runs its restore flow with that file; `quando` names the
    // copy as its title does ("05/03/2024 às 14:07:09").
    void restaurarSolicitado(const QString &path, const QString &quando);
    // The list shows what it read.
    void carregada();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Whether the copy is still there; when not, says so (logged) and reads the list again.
    bool aindaExiste(const RestoreKeptCopies::Copia &copia);
    void mostrar(const QList<RestoreKeptCopies::Copia> &copias);
    QWidget *linha(const RestoreKeptCopies::Copia &copia, int index);
    void excluir(const RestoreKeptCopies::Copia &copia);
    void limparLinhas();

    BackupRestoreService &service_;
    QLabel *resumo_ = nullptr;
    QVBoxLayout *linhas_ = nullptr;
    bool loading_ = false;
    // The first showing finds the reading the constructor started.
    bool exibida_ = false;
    // Which reading the list waits for: an older one that ends later is dropped.
    int leitura_ = 0;
};
