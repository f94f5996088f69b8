/*
 * Sets the default locale, then adds Qt's own translations to the application.
 */
#include "app/AppLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void AppLocale::install(QCoreApplication &app) {
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brazil);
    auto *qtTexts = new QTranslator(&app);
    // When no matching file loads, Qt's texts stay untranslated and startup goes on.
    if (qtTexts->load(brazil, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qtTexts);
}
