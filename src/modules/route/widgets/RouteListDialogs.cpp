/*
 * Builds three confirmation dialogs on top of `RouteDialog` and returns them without opening them.
 * The caller has to run the dialog it gets, for example with `RouteDialog::run`, and go on only
 * when the answer is QDialog::Accepted. Nothing is deleted or downloaded here. All three share the
 * object names "cancelButton" and "confirmButton" and differ in their own object name, their text
 * and how strongly they warn.
 */
#include "modules/route/widgets/RouteListDialogs.h"

#include "modules/route/widgets/RouteDialog.h"
#include "widgets/PaintedIcons.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QColor kVermelho(0xF4, 0x43, 0x36);
const QColor kLaranja(0xFB, 0x8C, 0x00);

// These are free functions without a class `tr`, so this helper gives their texts a fixed
// translation context.
QString tr(const char *text) {
    return QCoreApplication::translate("RouteListDialogs", text);
}

} // namespace

RouteDialog *RouteListDialogs::exclusao(const QString &nomeRota, QWidget *parent) {
    auto *dialog = new RouteDialog(tr("Confirmar exclusão"), parent);
    dialog->setObjectName(QStringLiteral("exclusaoDialog"));
    // The name is joined on after translation, so the translated text must keep its trailing
    // space: "Centro" gives "Deseja realmente excluir a rota Centro?". `addText` uses plain text,
    // so markup in a route name is shown as typed.
    dialog->addText(tr("Deseja realmente excluir a rota ") + nomeRota + QStringLiteral("?"));
    // Cancel is added first and therefore sits to the left of the confirming button.
    dialog->addButton(tr("Cancelar"), QDialog::Rejected, "cancelButton");
    dialog->addColoredButton(tr("Excluir"), kVermelho, QDialog::Accepted, "confirmButton");
    return dialog;
}

RouteDialog *RouteListDialogs::recuperarBackup(QWidget *parent) {
    auto *dialog = new RouteDialog(tr("Atenção!"), parent);
    dialog->setObjectName(QStringLiteral("recuperarBackupDialog"));
    dialog->setTitleIcon(&PaintedIcons::warning, kLaranja);
    dialog->addText(tr("Ao recuperar o backup:"), QStringLiteral("font-weight: 700;"));
    auto *caixa = new QFrame(dialog);
    caixa->setObjectName(QStringLiteral("avisoApagar"));
    // The border is tied to the box's object name because its labels are QFrames too and would
    // otherwise each get one.
    caixa->setStyleSheet(
        QStringLiteral("QFrame#avisoApagar { background: rgba(244, 67, 54, 25); "
                       "border: 1px solid rgba(244, 67, 54, 120); border-radius: 8px; }"
                       "QFrame#avisoApagar QLabel { background: transparent; border: none; }"));
    auto *coluna = new QVBoxLayout(caixa);
    coluna->setContentsMargins(12, 12, 12, 12);
    coluna->setSpacing(6);
    // Adds a wrapping line inside the red box. `addText` would not do, since it places its label
    // straight in the dialog body, outside the box and its style rules.
    const auto linha = [caixa, coluna](const QString &texto, const QString &estilo) {
        auto *label = new QLabel(texto, caixa);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setStyleSheet(estilo);
        coluna->addWidget(label);
    };
    linha(tr("TODAS as rotas atuais serão APAGADAS"), QStringLiteral("color: #C62828; font-weight: 700;"));
    linha(tr("Serão substituídas pelas rotas do backup"), QStringLiteral("color: #C62828;"));
    // The body follows the order of the calls, so the box has to be added here to land between the
    // introduction and the closing question.
    dialog->body()->addWidget(caixa);
    dialog->addText(tr("Deseja continuar?"));
    dialog->addButton(tr("Cancelar"), QDialog::Rejected, "cancelButton");
    dialog->addColoredButton(tr("Sim, Recuperar Backup"), kLaranja, QDialog::Accepted, "confirmButton");
    return dialog;
}

RouteDialog *RouteListDialogs::baixarServidor(QWidget *parent) {
    auto *dialog = new RouteDialog(tr("Baixar do servidor?"), parent);
    dialog->setObjectName(QStringLiteral("baixarServidorDialog"));
    dialog->addText(tr("Todas as rotas locais deste vendedor e loja serão apagadas e substituídas pelas "
                       "guardadas no servidor. Clientes serão reassociados por CNPJ/CPF quando o ID local "
                       "não existir."));
    dialog->addButton(tr("Cancelar"), QDialog::Rejected, "cancelButton");
    // Confirming uses a plain text button here, unlike the other two dialogs, but still answers
    // QDialog::Accepted.
    dialog->addButton(tr("Baixar"), QDialog::Accepted, "confirmButton");
    return dialog;
}
