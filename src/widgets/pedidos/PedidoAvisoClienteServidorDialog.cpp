/*
 * Builds a message dialog with a fixed explanatory text and one button, opens it and hands it back
 * while it is still showing.
 */
#include "widgets/pedidos/PedidoAvisoClienteServidorDialog.h"

#include "widgets/MessageDialog.h"
#include "widgets/PaintedIcons.h"

#include <QCoreApplication>

QDialog *showPedidoAvisoClienteServidorDialog(QWidget *parent) {
    const auto tr = [](const char *t) {
        return QCoreApplication::translate("PedidoAvisoClienteServidor", t);
    };
    const QString texto =
        tr("O sistema da empresa deixou de enviar este cliente na lista oficial de cadastros (por exemplo, o "
           "cadastro pode estar inativo lá, ou houve alguma falha na sincronização).") +
        QStringLiteral("\n\n") +
        tr("Para não perder seus pedidos, o aplicativo manteve o cliente só neste aparelho. Por isso o nome "
           "do cliente continua aparecendo normalmente aqui.") +
        QStringLiteral("\n\n") +
        tr("Quando o cliente voltar a constar na lista do servidor, este aviso some sozinho.") +
        QStringLiteral("\n\n") + tr("Se a situação continuar estranha, procure o suporte da sua empresa.");
    auto *dialog = new MessageDialog(tr("Anotação sobre este pedido"), texto, parent);
    dialog->setObjectName(QStringLiteral("dialogoAvisoClienteServidor"));
    // Closing destroys the dialog, so a caller that keeps the returned pointer must not use it
    // after that without tracking the object's lifetime.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitleIcon(PaintedIcons::note(QColor(0x21, 0x96, 0xF3)), 36,
                         MessageDialog::IconPlacement::AboveTitle);
    dialog->setMinimumWidth(420); // the scrolling area takes its height at this width
    dialog->setLineHeight(140);
    dialog->setScrollingText(true);
    dialog->addButton(tr("Entendi"), true, MessageDialog::ButtonStyle::Filled, QStringLiteral("btnEntendi"));
    // open() returns at once, so the function ends before the user has answered; the dialog is
    // fully set up by then.
    dialog->open();
    return dialog;
}
