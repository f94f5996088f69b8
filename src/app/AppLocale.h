#pragma once

class QCoreApplication;

// Brazilian Portuguese for our texts, number and date formats, and Qt's own dialogs.
class AppLocale {
public:
    static void install(QCoreApplication &app);
};
