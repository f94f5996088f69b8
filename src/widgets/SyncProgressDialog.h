#pragma once

#include "modules/sync/models/SyncRun.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class SyncDirectionArrow;

// Covers the screen while a synchronisation runs: the moving arrow, the warning, the step's
// label, a bar and "n de m etapas". It is no modal window (the screen that opens it keeps its own
// input off meanwhile): a modal one would keep the system's close request from the main window.
// Esc does nothing; the window's close button is a request, fecharPedido(), which the screen
// answers (the run goes on, or stops and the window closes). The screen closes it through
// accept().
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

signals:
    // The window's close button: the dialog stays until the screen that opened it decides.
    void fecharPedido();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    SyncDirectionArrow *arrow_;
    QLabel *label_;
    QProgressBar *bar_;
    QLabel *etapas_;
};
