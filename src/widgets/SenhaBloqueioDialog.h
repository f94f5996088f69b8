#pragma once

#include "services/SenhaBloqueioService.h"

#include <QDialog>

class PinField;
class QPushButton;

// Asks for the lock PIN before a guarded action. Only the right PIN confirms; Cancelar, Esc and
// closing the window answer no. Attempts are unlimited.
class SenhaBloqueioDialog : public QDialog {
    Q_OBJECT
public:
    SenhaBloqueioDialog(const QString &title, SenhaBloqueioService &service, QWidget *parent = nullptr);

    PinField *field() const { return field_; }
    QPushButton *confirmButton() const { return confirm_; }
    QPushButton *cancelButton() const { return cancel_; }

private:
    void confirmar();
    void mostrarErro(const QString &texto);

    SenhaBloqueioService &service_;
    PinField *field_;
    QPushButton *cancel_;
    QPushButton *confirm_;
};

// Whether the guarded action may go on: true at once, without a dialog, when no PIN is set;
// otherwise true only after the right PIN. A database failure never lets the action through.
bool verificarSenhaBloqueio(QWidget *parent, const QString &title,
                            SenhaBloqueioService &service = SenhaBloqueioService::instance());
