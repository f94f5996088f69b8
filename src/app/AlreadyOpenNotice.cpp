/*
 * Puts up the message a copy of the application shows when another copy already uses the same data
 * directory. The dialog is built apart from being shown, so a caller can get it without blocking.
 */
#include "app/AlreadyOpenNotice.h"

#include "app/MainWindow.h"
#include "platform/InMemoryPreferenceStore.h"
#include "providers/ThemeProvider.h"
#include "shared/theme/AppTheme.h"
#include "widgets/MessageDialog.h"

#include <QApplication>
#include <QDir>

std::unique_ptr<MessageDialog> AlreadyOpenNotice::dialog(const QString &dataDirectory) {
    auto dialog = std::make_unique<MessageDialog>(
        QObject::tr("O Tarnelo já está aberto"),
        QObject::tr("O aplicativo já está aberto com a pasta de dados:\n%1")
                .arg(QDir::toNativeSeparators(dataDirectory)) +
            QStringLiteral("\n\n") +
            QObject::tr("Use a janela que já está aberta: duas cópias ao mesmo tempo enviariam os mesmos "
                        "dados ao servidor."));
    dialog->setObjectName(QStringLiteral("alreadyOpenDialog"));
    dialog->setWindowTitle(QString::fromLatin1(MainWindow::kTitle));
    dialog->addButton(QObject::tr("Fechar"), true, MessageDialog::ButtonStyle::Filled,
                      QStringLiteral("closeButton"));
    return dialog;
}

// The theme goes first so the dialog is made under it; exec() blocks until it closes, and the
// temporary pointer then frees it.
void AlreadyOpenNotice::show(QApplication &app, const QString &dataDirectory) {
    applyDefaultTheme(app);
    dialog(dataDirectory)->exec();
}

void AlreadyOpenNotice::applyDefaultTheme(QApplication &app) {
    // An empty store and a provider that is never initialized leave the theme at its initial
    // values.
    InMemoryPreferenceStore nothingChosen;
    AppTheme::apply(app, AppTheme::forActiveTheme(ThemeProvider(nothingChosen).activeTheme()));
}
