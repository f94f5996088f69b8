#pragma once

#include <QDialog>

class QPushButton;

// Asks before a destructive action. Only the coloured confirm button says yes: Esc, closing
// the window and Enter all answer no ("Cancelar" is the default button).
class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    ConfirmDialog(const QString &title, const QString &text, const QString &confirmText,
                  QWidget *parent = nullptr);

    static bool ask(QWidget *parent, const QString &title, const QString &text, const QString &confirmText);

    QPushButton *cancelButton() const { return cancel_; }
    QPushButton *confirmButton() const { return confirm_; }

private:
    QPushButton *cancel_;
    QPushButton *confirm_;
};
