#pragma once

#include <QString>

#include <memory>

class MessageDialog;
class QApplication;

// What a second copy of the application on a data directory tells the user before it ends
// (DataDirectoryLock): the first copy's window is the one to use.
class AlreadyOpenNotice {
public:
    static std::unique_ptr<MessageDialog> dialog(const QString &dataDirectory);
    // Shows the dialog in the default look and waits for its answer.
    static void show(QApplication &app, const QString &dataDirectory);
    // The look of what a copy shows before the data directory is its own: the theme the user
    // chose lives there, and belongs to the other copy.
    static void applyDefaultTheme(QApplication &app);
};
