#pragma once

#include "modules/sync/models/SyncRun.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class SyncDirectionArrow;

// Covers the screen while a synchronisation runs: the moving arrow, the warning, the step's
// label, a bar and "n de m etapas". The user cannot close it (Esc and the window's close
// button do nothing); the screen that opened it closes it through close().
class SyncProgressDialog : public QDialog {
    Q_OBJECT
public:
    // What shows until the run reports its first step.
    static SyncProgress inicio() {
        return {QStringLiteral("Iniciando..."), 0, 20, SyncProgressDirection::download};
    }

    explicit SyncProgressDialog(QWidget *parent = nullptr);

    void setProgress(const SyncProgress &progress);
    QString label() const;
    QString etapas() const;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    SyncDirectionArrow *arrow_;
    QLabel *label_;
    QProgressBar *bar_;
    QLabel *etapas_;
};
