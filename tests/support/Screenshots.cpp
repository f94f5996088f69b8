#include "support/Screenshots.h"

#include "providers/ThemeProvider.h"
#include "shared/theme/AppTheme.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QWidget>

namespace Screenshots {

QList<Rendered> renderLightAndDark(QWidget &widget, const QString &name) {
    const QString dir = qEnvironmentVariable("TARNELO_SCREENSHOT_DIR");
    QList<Rendered> rendered;
    for (const bool dark : {false, true}) {
        AppTheme::apply(
            *qApp,
            dark ? AppTheme::darkTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary)
                 : AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary));
        QApplication::processEvents();
        // A dialog takes the size its content asks for in this look, as when it opens.
        if (qobject_cast<QDialog *>(&widget))
            widget.adjustSize();
        const QImage image = widget.grab().toImage();
        if (!dir.isEmpty())
            image.save(QDir(dir).filePath(
                name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"))));
        rendered.append({dark, image});
    }
    AppTheme::apply(*qApp,
                    AppTheme::lightTheme(ThemeProvider::kDefaultPrimary, ThemeProvider::kDefaultSecondary));
    return rendered;
}

} // namespace Screenshots
