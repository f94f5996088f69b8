#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class RouteDialog;

// The route list's questions, each answering QDialog::Accepted to go on.
namespace RouteListDialogs {

// "Confirmar exclusão" of the named route.
RouteDialog *exclusao(const QString &nomeRota, QWidget *parent);
// "Atenção!": restoring a backup file replaces every route.
RouteDialog *recuperarBackup(QWidget *parent);
// "Baixar do servidor?": the server copy replaces the local routes.
RouteDialog *baixarServidor(QWidget *parent);

} // namespace RouteListDialogs

// A modal progress message that the user cannot dismiss (no close button, Esc ignored); the
// operation it stands for closes it.
class ProgressoRotaDialog : public QDialog {
    Q_OBJECT
public:
    ProgressoRotaDialog(const QString &texto, QWidget *parent = nullptr);
    QString texto() const;

public slots:
    void reject() override {}

private:
    QLabel *texto_;
};
