/*
 * Builds the login's update dialogs and turns the user's click into a yes or no. Both notices
 * share one download button, which opens the address before it closes the dialog with a preset
 * answer. That answer is what separates the cases: downloading an optional update lets the login
 * go on, while downloading a forced or required one does not.
 */
#include "modules/auth/screens/PivraUpdateNotice.h"

#include "platform/UrlOpener.h"
#include "shared/theme/AppTheme.h"
#include "widgets/MessageDialog.h"
#include "widgets/PaintedIcons.h"

#include <QDebug>
#include <QPushButton>
#include <QUrl>

namespace {

// A download address from a server is opened only as a web address (UrlOpener refuses any
// other scheme); a failure to open is logged and the notice still closes.
void openDownload(UrlOpener &opener, const QString &address) {
    try {
        // Strict mode rejects a malformed address instead of mending it, so only spaces around the
        // address are forgiven.
        if (!opener.open(QUrl(address.trimmed(), QUrl::StrictMode)))
            qWarning().noquote() << "⚠️ [UPDATE] Endereço de download não aberto:" << address;
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [UPDATE] Endereço de download não aberto:" << e.what();
    }
}

// A "Baixar" button that opens the address first and then closes the dialog with `answer`.
QPushButton *addDownloadButton(MessageDialog &dialog, const QString &address, bool answer,
                               UrlOpener &opener) {
    QPushButton *button = dialog.addButton(QObject::tr("Baixar"), answer, MessageDialog::ButtonStyle::Filled,
                                           QStringLiteral("downloadButton"));
    // Removes any connection addButton() made from the click to the dialog, leaving the handler
    // below to close it. It must come before connect(), as it would remove that handler too.
    QObject::disconnect(button, &QPushButton::clicked, &dialog, nullptr);
    // The dialog is also the context object, so the handler ends with it; the address is copied.
    QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &opener, address, answer] {
        openDownload(opener, address);
        dialog.done(answer ? QDialog::Accepted : QDialog::Rejected);
    });
    button->setIcon(PaintedIcons::download(AppTheme::current().colors.onLeading));
    // A blank address, as from a decision without a package, leaves the button visible but
    // disabled.
    button->setEnabled(!address.trimmed().isEmpty());
    return button;
}

} // namespace

QString PivraUpdateNotice::text(const PivraManagedAppUpdateDecision &decision) {
    if (!decision.latest)
        return decision.message;
    const PivraManagedAppUpdatePackage &latest = *decision.latest;
    QString text = QStringLiteral("Existe uma nova versao do Tarnelo V2: ") + latest.version;
    if (latest.buildNumber)
        text += QStringLiteral(" build ") + QString::number(*latest.buildNumber);
    // Missing or blank notes give way to the decision's message. With build 45 and no notes, the
    // text ends in " build 45.", an empty line and that message.
    const QString notes = latest.releaseNotes.value_or(QString());
    return text + QStringLiteral(".\n\n") + (notes.trimmed().isEmpty() ? decision.message : notes);
}

bool PivraUpdateNotice::ask(QWidget *parent, const PivraManagedAppUpdateDecision &decision,
                            UrlOpener &opener) {
    MessageDialog dialog(decision.forceUpdate ? QObject::tr("Atualizacao obrigatoria")
                                              : QObject::tr("Atualizacao disponivel"),
                         text(decision), parent);
    dialog.setObjectName(QStringLiteral("updateNotice"));
    dialog.setDismissible(!decision.forceUpdate);
    if (!decision.forceUpdate)
        dialog.addButton(QObject::tr("Continuar"), true, MessageDialog::ButtonStyle::Text,
                         QStringLiteral("continueButton"));
    // The answer is the opposite of forceUpdate: after "Baixar" an optional update returns true
    // and a forced one false.
    addDownloadButton(dialog, decision.latest ? decision.latest->downloadUrl : QString(),
                      !decision.forceUpdate, opener);
    return dialog.exec() == QDialog::Accepted;
}

// Used once the login has already failed, so both buttons answer false and the result of exec() is
// not read.
void PivraUpdateNotice::showRequired(QWidget *parent, const QString &downloadUrl, UrlOpener &opener) {
    MessageDialog dialog(
        QObject::tr("Atualizacao disponivel"),
        QObject::tr("Saiu uma versao nova do app. Baixe e instale a atualizacao para sincronizar."), parent);
    dialog.setObjectName(QStringLiteral("updateRequiredNotice"));
    dialog.addButton(QObject::tr("Fechar"), false, MessageDialog::ButtonStyle::Text,
                     QStringLiteral("closeButton"));
    addDownloadButton(dialog, downloadUrl, false, opener);
    dialog.exec();
}
