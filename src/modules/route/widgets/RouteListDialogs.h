#pragma once

#include <QString>

class QWidget;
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
